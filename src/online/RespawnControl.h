// The respawn bookkeeping of online battles: the current rule control's bases mirrored as respawn
// points with the local player's choice; for each of the 16 session player slots the respawn
// countdown and the aircraft-change handshake (a changed aircraft may come back only once every
// player who was in the game has confirmed the change); and when the local player may destroy his
// own aircraft. The mission owns one (GetInstance) and steps it once a frame.
#pragma once
#include <cstdint>

#include "game/mission/FlightMissionControl.h"
#include "game/mission/OnlineBattleControl.h"

// What the control reads of the slot's aircraft and of the mission; the game installs it (without
// one a slot has no aircraft, balance class 0, mission time 0 and no skill).
struct SOrv7RespawnObject {
  bool bExists = false;
  uint32_t uState = 0;
  int32_t nRespawnCause = 0;
  bool bLocalPlayer = false;
  bool bBot = false;
  float fSpawnTime = 0.0f;
  // The pursuit (DFM) component: present, running, its last pursuit time stamp.
  bool bHasDfm = false;
  bool bDfmRunning = false;
  float fLastPursuit = 0.0f;
};
struct SOrv7RespawnWorld {
  int32_t (*pfnBalanceClass)(int32_t nSlot) = nullptr;
  bool (*pfnSlotObject)(int32_t nSlot, SOrv7RespawnObject* pOut) = nullptr;
  // The local player's aircraft (false when there is none).
  bool (*pfnLocalObject)(SOrv7RespawnObject* pOut) = nullptr;
  float (*pfnMissionTime)() = nullptr;
  // The skill effect 42 of the local player: true with its value.
  bool (*pfnRespawnSkill)(float* pfValue) = nullptr;
  // A float in 0..1.
  float (*pfnRandomUnit)() = nullptr;
  // A member's game state (the network game object's without it).
  int32_t (*pfnMemberGameState)(int32_t nMember) = nullptr;
};

class COrv7RespawnControl {
public:
  static constexpr int32_t kSlots = 16;
  static constexpr int32_t kPoints = 16;
  static constexpr size_t kNameSize = 128;
  enum : uint32_t { kSnapshotTaken = 4, kImmediate = 8 };
  enum : uint32_t { kRunning = 1, kCountsUp = 2, kPaused = 4 };
  static constexpr float kBotExtra = 3.0f;
  static constexpr float kSelfDestructLock = 15.0f;
  static constexpr float kPursuitLock = 4.0f;

  struct SPlayer {
    uint32_t uHandshake = 0;
    uint32_t uConfirmed = 0;
    float fRemaining = 0.0f;
    float fTotal = 0.0f;
    uint32_t uCountdown = kCountsUp;
    char aacNames[kSlots][kNameSize] = {};
  };

  COrv7RespawnControl() { Reset(); }
  static COrv7RespawnControl& GetInstance();
  static void SetWorld(const SOrv7RespawnWorld* pWorld);
  static const SOrv7RespawnWorld* GetWorld();

  void Reset();
  void ResetPlayer(int32_t nSlot);
  // Kept for the unit tests' fixtures: the same as Reset.
  void Clear() { Reset(); }
  void SetSource(const COrv7OnlineBattleControl* pSource) { m_pSource = pSource; }
  const COrv7OnlineBattleControl* GetSource() const { return m_pSource; }
  int32_t GetPointCount() const;
  const SBaseInfo* GetPoint(int32_t n) const { return n >= 0 && n < kPoints ? &m_aPoints[n] : nullptr; }
  const SBaseInfo* GetSelectedPoint() const { return GetPoint(m_nSelected); }
  int32_t GetSelectedIndex() const { return m_nSelected; }
  void SelectPoint(int32_t n);
  SPlayer* GetPlayerRecord(int32_t nSlot);
  bool IsLocallyControlled(int32_t nSlot) const;
  bool IsLocalMemberOutOfGame() const;
  float GetRespawnWait(int32_t nSlot) const;
  void StartCountdown(int32_t nSlot);
  float GetRemaining(int32_t nSlot) const;
  void TakeSnapshot(int32_t nSlot);
  void Confirm(int32_t nSlot, int32_t nConfirmer);
  void RequestImmediate();
  bool AllConfirmed(int32_t nSlot) const;
  bool CanRespawn(int32_t nSlot) const;
  void ClearName(int32_t n);
  void Update(float fDelta);
  float GetSelfDestructWait() const;
  bool CanSelfDestruct() const { return GetSelfDestructWait() == 0.0f; }

  // The local player's remaining wait while its countdown runs, else -1 (the respawn text).
  float GetRemainingTime() const;

  // The running online battle's respawn control; null outside online play.
  static COrv7RespawnControl* GetCurrent() { return s_pCurrent; }
  static void SetCurrent(COrv7RespawnControl* p) { s_pCurrent = p; }
  // The mission's spawn points (the flight mission control's; none without one).
  static int32_t GetRespawnPointCount() {
    const COrv7FlightMissionControl* c = COrv7FlightMissionControl::GetCurrent();
    return c ? static_cast<int32_t>(c->m_spawnPoints.size()) : 0;
  }
  // Null outside 0 .. count - 1.
  static const SOrv7SpawnPoint* GetRespawnPoint(int32_t n) {
    const COrv7FlightMissionControl* c = COrv7FlightMissionControl::GetCurrent();
    return c && n >= 0 && n < GetRespawnPointCount() ? &c->m_spawnPoints[static_cast<size_t>(n)] : nullptr;
  }

private:
  int32_t LocalSlot() const;
  int32_t Resolve(int32_t nSlot) const { return nSlot == -1 ? LocalSlot() : nSlot; }

  int32_t m_nSelected = 0;
  const COrv7OnlineBattleControl* m_pSource = nullptr;
  SBaseInfo m_aPoints[kPoints];
  SPlayer m_aPlayers[kSlots];
  static inline COrv7RespawnControl* s_pCurrent = nullptr;
};
