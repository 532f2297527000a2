// The five unit classes the factory makes: computer units (NPC, online NPC), the local player's
// unit with its hold reasons, a remote player's unit and a computer player's (bot) unit.
#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "game/unit/UnitManager.h"

namespace ORV {

class COrv7ObjPlayer;

// A computer unit: while locally controlled it steps its orders and keeps its damage percent.
class COrv7UnitNpc : public COrv7Unit {
public:
  void Update(float fDelta) override;
};

// A computer unit mirrored from the session's host.
class COrv7UnitOnlineNpc : public COrv7UnitNpc {
public:
  bool IsOnlineNpcUnit() const override { return true; }
};

// A seat held by a remote human, or a player seat no session player holds.
class COrv7UnitOtherPlayer : public COrv7Unit {
public:
  COrv7UnitOtherPlayer() { m_bOtherPlayer = 1; }
};

class COrv7UnitPlayer : public COrv7Unit {
public:
  // Hold reasons; kRespawn and kMissionEnd leave the aircraft's control-hold bit clear.
  enum : uint32_t {
    kRespawn = 0x1,
    kReason2 = 0x2,
    kReason4 = 0x4,
    kMissionEnd = 0x8,
    kInputLock = 0x10,
    kUnlockDelay = 0x20,
  };

  COrv7UnitPlayer() { m_bPlayer = 1; }
  void Reset() override;
  void Update(float fDelta) override;
  void OnMissionEnd() override;

  void Hold(uint32_t uReasons);
  void HoldTimed(uint32_t uReasons, float fSeconds);
  void HoldForRespawn(float fSeconds, bool bActionBit0);
  void Release(uint32_t uReasons);
  void ReleaseAll();
  void LockInput(bool a, bool b, bool c);
  void UnlockInput(bool a, bool b, bool c);
  void HoldReason2() { Hold(kReason2); }
  void HoldReason4() { Hold(kReason4); }
  void ReleaseReason2() { Release(kReason2); }
  void ReleaseReason4() { Release(kReason4); }
  void StartPhase(int32_t nPhase);
  void RespawnAt(const zylib::Vector4& position, float fYaw);
  void AllowRelease() { m_nReleaseAllowed = 1; }
  uint32_t GetHoldReasons() const { return m_uHoldReasons; }

  int32_t m_nSessionSlot = 0;
  uint32_t m_uHoldReasons = 0;
  uint32_t m_uRespawnHold = 0;
  Util::CTimer m_holdTimer;
  int32_t m_nReleaseAllowed = 0;

protected:
  COrv7ObjPlayer* GetAircraft() const;
  void SetAircraftHold(bool bOn) const;
};

class COrv7UnitBot : public COrv7UnitPlayer {
public:
  COrv7UnitBot() {
    m_bPlayer = 0;
    m_bBot = 1;
  }
  bool IsPlayerUnit() const override { return false; }
  bool IsBotUnit() const override { return true; }

  int32_t m_nBotSlot = -1;
  float m_fRespawnTime = 0.0f;
};

}  // namespace ORV
