// The five unit classes the factory makes: computer units (NPC, online NPC), the local player's
// unit with its hold reasons, a remote player's unit and a computer player's (bot) unit.
#pragma once
#include <cstdint>

#include "core/Fsm.h"
#include "core/Clock.h"
#include "game/unit/UnitManager.h"

namespace ORV {


// A computer unit and its state machine: standby until an order, a spawn or its own appear check
// brings it in; active while it steps its orders; leaving once it is done; then a respawn wait or
// finished for good.
class COrv7UnitNpc : public COrv7Unit, public CFsm<COrv7UnitNpc> {
public:
  enum : int32_t { kStateNone = 0, kStateStandby = 1, kStateActive = 2, kStateRespawnWait = 3, kStateLeaving = 4 };

  COrv7UnitNpc();
  bool StartOrder(int32_t nList) override;
  void SwitchOrder(int32_t nList) override;
  void Reset() override;
  void Update(float fDelta) override;
  void ExecuteCommand(const uint8_t* pCommand) override;
  void Spawn(const uint8_t* pSpawn, float fStartOffset) override;
  bool StartOrderFromCommand(const uint8_t* pCommand) override;
  void StopOrders() override;
  void OnTrigger(int32_t nSide) override;
  int32_t OnSideChanged() override;

  int32_t StateStandby(int32_t nEvent);
  int32_t StateActive(int32_t nEvent);
  int32_t StateRespawnWait(int32_t nEvent);
  int32_t StateLeaving(int32_t nEvent);
  int32_t StateFinished(int32_t nEvent);
  // Destruction flags 0x2801 and the exit list.
  void MarkDone();
  void CheckCarrier();
  bool IsInState(State pfnState) const { return GetState() == pfnState; }

  int32_t m_nState = kStateNone;
  float m_fFrameTime = 0.0f;
  Util::CTimer m_respawnTimer;
};

// A computer unit mirrored from the session's host: it follows its members unless a catch-up pass
// marks its orders for processing.
class COrv7UnitOnlineNpc : public COrv7UnitNpc {
public:
  bool IsOnlineNpcUnit() const override { return true; }
  void Update(float fDelta) override;
};

// A seat held by a remote human, or a player seat no session player holds (slot -1: not free).
class COrv7UnitOtherPlayer : public COrv7UnitOnlineNpc {
public:
  COrv7UnitOtherPlayer() { m_bOtherPlayer = 1; }
  bool IsOnlineNpcUnit() const override { return false; }
  bool IsFree() const override { return m_nSessionPlayer != -1; }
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
  // The player aircraft: member 0.
  COrv7ObjBase* GetAircraft() const;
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
  void Update(float fDelta) override;
  // Immediate: respawn at once (a computer player joins); otherwise after the slot's wait.
  void StartRespawn(bool bImmediate);
  void ChangeAircraft();
  void RespawnStep(float fDelta);

  int32_t m_nBotSlot = -1;
  float m_fRespawnTime = 0.0f;
};

}  // namespace ORV
