// The DFM component of an aircraft: the phase bits of one engagement, the chase target, the
// pursuers, the pose it computes for its owner and its five parts. Derived classes decide when a
// phase begins or ends; the base decides what each phase change does.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/Clock.h"
#include "core/math/Vector.h"
#include "game/flight/ObjAutoMove.h"
#include "game/flight/ObjDfmAttackCounter.h"
#include "game/flight/ObjDfmStart.h"
#include "game/mission/ObjHandle.h"
#include "game/flight/ObjMayaManeuver.h"

namespace ORV {

class COrv7ObjBase;
class COrv7Obj_DfmCircle;
class COrv7Obj_OnlineDfm;

class COrv7Obj_Dfm {
public:
  enum : uint32_t {
    kEngaged = 0x1,
    kChase = 0x2,
    kKillInDfm = 0x4,
    kEscape = 0x4,
    kResetChase = 0x10,
    kAttack = 0x20,
    kManeuver = 0x40,
    kManeuverRequest = 0x800000,
    kLockedAttack = 0x1000000,
    // The quick communication asks for the co-operative special offer.
    kSpecialOfferRequest = 0x2000000,
    kManeuverPlayed = 0x4000000,
  };
  struct SBlockedTarget {
    Util::CTimer timer;
    COrv7ObjHandle hObj;
  };

  COrv7Obj_Dfm();
  virtual ~COrv7Obj_Dfm();
  COrv7Obj_Dfm(const COrv7Obj_Dfm&) = delete;
  COrv7Obj_Dfm& operator=(const COrv7Obj_Dfm&) = delete;

  virtual bool CanAcceptPursuer() { return m_nPursuerCount < 4; }
  virtual bool CanStart(bool bIgnoreEscape, bool bSkipStartCheck);
  virtual bool Hook3() { return false; }
  virtual bool Hook4() { return false; }
  // The derived class's circle part; the base has none.
  virtual COrv7Obj_DfmCircle* GetCircle() { return nullptr; }
  virtual void SetSyncValueA(const float* /*pValue*/) {}
  virtual COrv7Obj_OnlineDfm* GetOnlineDfmA() { return nullptr; }
  virtual COrv7Obj_OnlineDfm* GetOnlineDfmB() { return nullptr; }
  virtual void* GetPlayerRecordA() { return nullptr; }
  virtual void* GetPlayerRecordB() { return nullptr; }
  virtual COrv7ObjBase* GetCircleTarget() { return nullptr; }
  virtual void SetCircleTarget(COrv7ObjBase* /*pTarget*/) {}
  virtual float GetSyncValueB() { return 0.0f; }
  virtual void SetSyncValueB(const float* /*pValue*/) {}
  virtual int32_t GetTargetStatus();
  virtual bool IsFree() { return m_nPursuerCount <= 0 && (m_uFlags & (kManeuver | kManeuverRequest)) == 0; }
  // Seconds a lost target stays blocked; the base gives 0.
  virtual float GetEntryValue() { return 0.0f; }
  virtual void SetOwner(COrv7ObjBase* pOwner);
  // Online: the object the component's online part (if any) is made for.
  virtual void SetupOnline(COrv7ObjBase* /*pAircraft*/) {}
  virtual void Reset();
  virtual int32_t AddPursuer(COrv7ObjBase* pAircraft);
  virtual void OnCircle() {}
  virtual void RequestManeuver(int32_t /*nKind*/) {}
  virtual void OnManeuverStarted(COrv7ObjBase* /*pAircraft*/, const int32_t* /*pnKind*/) {}
  virtual void OnManeuverEnded(COrv7ObjBase* /*pAircraft*/) {}
  virtual void OnDfmEvent(const void* /*pRecord*/) {}
  virtual void OnOwnerDestroyed() {}
  virtual void OnOwnerDeactivated() {}
  virtual void OnWeaponHit() {}
  virtual void Abort() {}
  virtual void StartCooldown() {}
  virtual void ResetChase() { m_uFlags &= ~kResetChase; }
  virtual void Update(float /*fDelta*/) {}
  virtual void UpdateCircle(float /*fDelta*/) {}
  virtual void UpdateMovement(float /*fDelta*/) {}
  virtual void OnManeuverPose() {}
  virtual void GetStartPose(zylib::Vector4* /*pOut*/) {}
  virtual void OnStartVariant() {}
  virtual void OnStartVariantAt(COrv7ObjBase* /*pTarget*/) {}

  bool IsValidTarget(COrv7ObjBase* pTarget, bool bSkipRecordCheck);
  bool IsCurrentTargetValid();
  void BeginDfm(float fDelta, int32_t nApproachKind, int32_t nEventValue, int32_t nFlag);
  void EndDfm();
  void BeginChase();
  void EndChase();
  void BeginEscape();
  void EndEscape();
  void BeginManeuver(int32_t nKind, COrv7ObjBase* pAircraft);
  void EndManeuver();
  void BeginAttack();
  void EndAttack(const int32_t* pnKeepCamera);
  void UpdateManeuverPose(float fDelta);
  void ClearPursuers();
  void ValidatePursuers();
  COrv7ObjHandle* GetPursuerHandle(uint32_t i);
  void PostMoveCheck(float fValue) { m_autoMove.PostMoveCheck(fValue); }
  void Step(float fDelta);
  void BlockTarget(COrv7ObjBase* pAircraft, float fSeconds);
  void StepBlockedTargets(float fDelta);
  // As a pursuer: the seconds of its current chase (kept by the computer pilot's and the player's
  // components; the base keeps none and answers 0), and its owner's tuning minimum of pursuit time
  // before it may press.
  float GetPursuitTime() const;
  float GetPressMinTime() const;
  // Takes the DFM part of a remote player's status record (the bytes after the first two).
  void InitRemoteBlock(const uint8_t* pRecord) { std::memcpy(m_auRemote, pRecord + 2, sizeof(m_auRemote)); }

  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vRotation = {0.0f, 0.0f, 0.0f, 0.0f};
  COrv7ObjBase* m_pOwner = nullptr;
  uint32_t m_uFlags = 0;
  COrv7ObjHandle m_hChaseTarget;
  float m_fChaseDelay = 0.5f;
  float m_fFrameTime = 0.0f;
  COrv7ObjHandle m_hPursuer[4];
  int32_t m_nPursuerCount = 0;
  COrv7Obj_AutoMove m_autoMove;
  COrv7ObjHandle m_hStartTarget;
  COrv7Obj_MayaManeuver m_maneuver;
  COrv7Obj_DfmAttackCounter m_attackCounter;
  COrv7Obj_DfmStart m_start;
  SBlockedTarget m_blockedTargets[4];
  float m_vSpare[3] = {0.0f, 0.0f, 0.0f};
  int32_t m_nChasedKind = 0;
  uint8_t m_auRemote[14] = {};
  // The co-operative special offer's aircraft (online co-operative play), none when empty.
  COrv7ObjHandle m_hSpecialOffer;
};

}  // namespace ORV
