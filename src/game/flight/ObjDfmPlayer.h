// The player's side of the dogfight mode: the button filters, the entry window, the chase angle
// and target status, threats and reversals, the manoeuvre choice and the pose the component
// flies, with an eleven-state machine deciding when the player may enter, approach, chase,
// attack, escape, reverse, fly an air-strike run or play a tail spin.
#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "core/math/Vector.h"
#include "game/flight/Hsm.h"
#include "game/flight/ObjAsm.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmCirclePlayer.h"
#include "game/flight/ObjDfmPlayerDistChange.h"
#include "game/flight/ObjFlightPathTube.h"
#include "game/flight/OnlineDfmPlayer.h"
#include "game/flight/Queue.h"
#include "game/flight/ObjFollowSupport.h"
#include "game/mission/ObjHandle.h"
#include "game/flight/ObjReplayBlend.h"
#include "game/flight/ObjGearSpin.h"
#include "game/flight/ObjTailSpin.h"

class COrv7AsmPath;

namespace ORV {

class COrv7ObjBase;

// Filters one action bit: a press within 0.1665 s of the last, or one of a machine-regular rhythm
// (the last ten intervals' variance above 0 and at most 0.0005), is refused.
struct SDfmButtonPress {
  void Reset(int32_t nBit);
  void Step(float dt, uint32_t uActionMask);

  int32_t m_nBit = 0;
  uint32_t m_uPressed = 0;
  int32_t m_bAccepted = 0;
  Util::CTimer m_repeatTimer;
  float m_fLastPressTime = 0.0f;
  Util::CQueueRelease<float, 10> m_intervals;
};

class COrv7Obj_DfmPlayer : public COrv7Obj_Dfm, public Util::CHsm<COrv7Obj_DfmPlayer, 8> {
public:
  enum : uint32_t {
    kBreakOff = 0x80,
    kDrivesPose = 0x400,
    kDrivesAll = 0x800,
    kTargetManeuver = 0x1000,
    kReversalPending = 0x20000,
    kTailSpin = 0x80000,
    kEntryRequest = 0x100000,
    kSkillAction = 0x200000,
    kAsmRequest = 0x400000,
    kReversalState = 0x8000000,
  };
  static constexpr int32_t kNoManeuver = 42;
  static constexpr float kEmptyScore = 6.2831855f;
  static constexpr float kCruise = 166.66667f;
  struct SCandidate {
    COrv7ObjHandle h;
    float fScore = kEmptyScore;
  };
  // What the chase reads of the player's level record (its positions are not known yet): escape
  // distance, aim-error limit at the start and the end (degrees), horizontal and vertical
  // tolerances at the start and the end (degrees), change start and duration (seconds).
  struct SChaseLimits {
    float fEscapeDistance = 1500.0f;
    float fAimLimitStart = 30.0f, fAimLimitEnd = 30.0f;
    float fTolHStart = 10.0f, fTolVStart = 10.0f, fTolHEnd = 10.0f, fTolVEnd = 10.0f;
    float fChangeStart = 0.0f, fChangeDuration = 0.0f;
  };

  COrv7Obj_DfmPlayer();
  ~COrv7Obj_DfmPlayer() override;

  void Bind(COrv7ObjBase* pOwner);

  bool CanAcceptPursuer() override;
  bool CanStart(bool bIgnoreEscape, bool bSkipStartCheck) override;
  COrv7Obj_DfmCircle* GetCircle() override { return &m_circle; }
  COrv7Obj_OnlineDfm* GetOnlineDfmA() override { return &m_online; }
  COrv7Obj_OnlineDfm* GetOnlineDfmB() override { return &m_online; }
  void OnStartVariant() override { m_online.OnStartVariant(); }
  void OnStartVariantAt(COrv7ObjBase* pTarget) override { m_online.OnStartVariantAt(pTarget); }
  void* GetPlayerRecordA() override { return m_asm.m_pPath; }
  void* GetPlayerRecordB() override { return m_asm.m_pPath; }
  COrv7ObjBase* GetCircleTarget() override { return m_hCircleTarget.Get(); }
  void SetCircleTarget(COrv7ObjBase* p) override { m_hCircleTarget.Set(p); }
  int32_t GetTargetStatus() override;
  float GetEntryValue() override;
  void Reset() override;
  int32_t AddPursuer(COrv7ObjBase* pAircraft) override;
  void OnCircle() override { ++m_nCircleNotices; }
  void OnManeuverStarted(COrv7ObjBase* pAircraft, const int32_t* pnKind) override;
  void OnManeuverEnded(COrv7ObjBase* pAircraft) override;
  void OnOwnerDestroyed() override;
  void OnOwnerDeactivated() override;
  void OnWeaponHit() override { m_followSupport.OnHit(); }
  void OnManeuverPose() override { m_followSupport.OnManeuverPose(m_vRotation); }
  void Abort() override;
  void Update(float dt) override;
  void UpdateCircle(float dt) override;
  void UpdateMovement(float dt) override;

  // The plane's per-frame call: Update, UpdateCircle and UpdateMovement.
  void Step(float dt);
  // The frame's five engine inputs (the stick is pitch and roll) and the action mask.
  void RecordInputs(float fPitch, float fRoll, float fYaw, float fThrottle, float fBrake);
  void SetActionMask(uint32_t u) { m_uActionMask = u; }
  // The pose the component flies while it drives the plane.
  void GetPose(zylib::Vector4* pPosition, zylib::Vector4* pAngles) const;
  void CommitPose() {}

  bool CanEnterDfm() const;
  float GetAngleRatio() const;
  float GetDistanceRatio() const;
  float GetTargetDistance() const;
  bool HasTargetInRange() const;
  bool IsEntryWindowOpen() const;
  bool IsEntryReady() const;
  bool IsAttackRunning() const;
  bool IsChaseDelayOver() const;
  bool CanBreakOff() const;
  bool CanStartAsm();
  bool IsBusy() const;
  bool IsUpright() const;
  void RequestEntry() { m_uFlags |= kEntryRequest; }
  void RequestAction() { m_uFlags |= kSkillAction; }
  void RequestAsm() { m_uFlags |= kAsmRequest; }
  void OnTargetHit(COrv7ObjBase* pTarget, int32_t nWeaponKind);
  void PickNextTarget();
  bool HasNextTarget() const { return m_hNextTarget.Get() != nullptr; }
  COrv7ObjBase* GetCandidate(int32_t i) const;
  void StartTailSpin(const char* pszGroup, const char* pszPath, float fDuration);
  bool IsHoldRequested() const { return false; }
  void IsInReversalWatch(const float* pfEntry);

  void FindCandidates();
  void UpdateEntry(float dt);
  void UpdateChaseAngle(float dt);
  void UpdateThreat();
  int32_t SelectManeuverKind() const;
  void BlockChaseTarget();
  float GetAimLimit() const;
  float ChaseTime() const { return m_vSpare[0]; }

  State StateIdle(int32_t e, int32_t a);
  State StateActive(int32_t e, int32_t a);
  State StateReady(int32_t e, int32_t a);
  State StateApproach(int32_t e, int32_t a);
  State StateChase(int32_t e, int32_t a);
  State StateAttack(int32_t e, int32_t a);
  State StateReversal(int32_t e, int32_t a);
  State StateAirStrike(int32_t e, int32_t a);
  State StateEscape(int32_t e, int32_t a);
  State StateManeuver(int32_t e, int32_t a);
  State StateTailSpin(int32_t e, int32_t a);

  COrv7ObjBase* m_pPlayer = nullptr;
  float m_fDesiredSpeed = kCruise;
  SDfmButtonPress m_entryButton, m_reversalButton, m_attackButton;
  float m_fEntryHold = 0.0f;
  float m_fEntryRangeTime = 0.0f;
  COrv7ObjBase* m_pEntryTarget = nullptr;
  int32_t m_bEntryByButton = 0;
  float m_fEntryBlend = 1.0f;
  Util::CTimer m_entryWindow;
  Util::CTimer m_entryCooldown;
  float m_fAngleError = 0.0f;
  COrv7Obj_DfmCirclePlayer m_circle;
  COrv7Obj_ReplayBlend m_replayBlend;
  Util::CTimer m_chaseDelay;
  Util::CTimer m_attackWindow;
  COrv7Obj_DfmPlayerDistChange m_distChange;
  COrv7Obj_FollowSupport m_followSupport;
  int32_t m_nChaseOutcome = 0;
  int32_t m_bLevel20Hit = 0;
  int32_t m_nAttackCount = 0;
  COrv7ObjHandle m_hNextTarget;
  SCandidate m_candidates[4];
  int32_t m_nCircleNotices = 0;
  int32_t m_nManeuverKind = kNoManeuver;
  float m_fThreat[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  COrv7ObjHandle m_hCircleTarget;
  int32_t m_nManeuverCount = 0;
  COrv7Obj_Asm m_asm;
  COrv7Obj_TailSpin m_tailSpin;
  COrv7Obj_OnlineDfmPlayer m_online;

  uint32_t m_uActionMask = 0;
  float m_fStickX = 0.0f, m_fStickY = 0.0f;
  float m_fSkillTimer = 0.0f;
  SChaseLimits m_limits;

  // What the HUD reads: the state byte (0x02 chase, 0x04 pursued; the component's phase bits),
  // whether the circle's lock runs, the engagement on a live target, the circle time, the entry
  // gauge and the ASM readings.
  uint8_t m_uHudState = 0;
  uint8_t m_bTimerRunning = 0;
  uint8_t m_bEngagedLive = 0;
  COrv7Obj_DfmCirclePlayer& m_circlePlayer = m_circle;
  float m_fCircleTime = 0.0f;
  float m_fAngleRatio = 0.0f;
  float m_fChaseTime = 0.0f;
  COrv7ObjHandle* GetTargetHandle(uint32_t i) { return GetPursuerHandle(i); }
  bool HasEntryTarget() const { return m_bHasEntryTarget != 0; }
  float GetEntryTimeValue() const { return m_fEntryTimeValue; }
  // The escape distance from a pursuer (handle index 0..3).
  float GetEscapeDistance(int32_t nIndex, const COrv7ObjBase* /*pPursuer*/) const {
    return nIndex >= 0 && nIndex < 4 ? m_afEscapeDistance[nIndex] : 0.0f;
  }
  float m_fEntryGauge = 0.0f;
  float m_fEntryElapsed = 0.0f;
  float m_fEntryTimeValue = 0.0f;
  float m_afEscapeDistance[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint8_t m_bHasEntryTarget = 0;
  bool CanEnterAsm() const { return (m_uHudState & 0x07) == 0 && m_asm.m_bAllowsEntry != 0; }
  float m_fAsmEntryProgress = 0.0f;
  float m_fTubeEscape = 0.0f;
  const ::COrv7AsmPath* m_pAsmPath = nullptr;

  // The mission script's landing assist: flag 0x2 of the assist word and its two values.
  enum : uint32_t { kLandingAssistFlag = 0x2 };
  void EnableLandingAssist(float fFirst, float fSecond) {
    m_uAssistFlags |= kLandingAssistFlag;
    m_afLandingAssist[0] = fFirst;
    m_afLandingAssist[1] = fSecond;
  }
  uint32_t m_uAssistFlags = 0;
  float m_afLandingAssist[2] = {0.0f, 0.0f};

private:
  void ResetReadyFields();
  void UpdateHudReadings();
  bool PlayerDfmInputEnabled() const;
  // Online, against another player or a bot, the host grants the entry.
  bool IsOnlineEntry(const COrv7ObjBase* pTarget) const;
};

}  // namespace ORV
