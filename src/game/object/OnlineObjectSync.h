// The game's side of online object sync: what the aircraft-state pass reads of the objects, and the
// appliers of the received unit, forecast, target, weapon, ASM and blend-level packets. A peer acts
// only for what it controls: another player's aircraft for its member, every other object for the
// session host; records about anything else, with non-finite values or out-of-range indices and
// counts, are refused and counted.
#pragma once
#include <cstdint>

#include "online/mission/ObjSendInterval.h"

namespace ORV {

class COrv7ObjBase;
class COrv7ObjManager;

// Whether session member nSender controls the object here.
bool IsOnlineControlledBy(const COrv7ObjBase* pObj, int32_t nSender);

// The aircraft's state for the serialised form: position, rotation, velocity and the state kind
// and tail of its situation.
void ReadForecastAircraft(const COrv7ObjBase& obj, OnlineGame::SForecastAircraft* pOut, bool bDogfightPart);

// The appliers of packet types 1 to 11, 13 to 17, 20 and 41, and the state pass's world over the
// current object manager; installed for an online mission, removed after it.
void InstallOnlineObjectSync();
void RemoveOnlineObjectSync();

// Received records refused since the last reset (bad values, indices, counts or senders).
int32_t GetRefusedOnlineRecords();
void ResetRefusedOnlineRecords();

class CGameObjectStateWorld final : public OnlineGame::IOrv7ObjectStateWorld {
public:
  bool IsSendingHeld() const override;
  float GetMissionTime() const override;
  bool IsHost() const override;
  bool IsCoop() const override;
  float GetRadarRange() const override { return m_fRadarRange; }
  bool GetLocalAircraft(OnlineGame::SSyncObjectView* pOut) const override;
  bool GetPlayerObject(int32_t n, OnlineGame::SSyncObjectView* pOut) const override;
  // Another member playing the battle whose member slot holds no aircraft of its here.
  bool IsPlayingWithoutAircraft(int32_t n) const override;
  bool GetLocalDfm(OnlineGame::SSyncDfmView* pOut) const override;
  int32_t CollectBots(uint32_t* puHandles, int32_t nCapacity) const override;
  // A bot whose timer for n the pass never started is due.
  float GetActionTimer(uint32_t uBot, int32_t n) const override;
  void StartActionTimer(uint32_t uBot, int32_t n) override;
  uint32_t GetPlayerTarget(int32_t n) const override;
  bool ReadAircraft(uint32_t uHandle, OnlineGame::SForecastAircraft* pOut, bool bDogfightPart) override;
  int32_t* DogfightMarker() override { return &m_nDogfightMarker; }
  void Clear();

  // The HUD's radar range the class 4 and 5 limits come from (no HUD reading reaches here).
  float m_fRadarRange = 13000.0f;

private:
  static constexpr int32_t kSlots = 1024;
  uint16_t m_auStarted[kSlots] = {};
  int32_t m_nDogfightMarker = 0;
};

}  // namespace ORV
