/*
 * Runs an aircraft's DFM engagement as phase bits in m_uFlags: the Begin and End methods change a
 * phase's bits, hand the work to the auto-move, manoeuvre or attack counter, and report the change
 * to the mission events. CanStart and GetTargetStatus both rest on IsValidTarget. BeginDfm enters
 * the owner in its target's pursuer list, but EndDfm does not take it out; the target's own
 * ValidatePursuers drops it later. Step therefore cleans that list first, then calls the derived
 * class's update hooks and last runs the block timers.
 */
#include "game/flight/ObjDfm.h"

#include "game/flight/DfmRecorder.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfmNpc.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/mission/MissionDfmEvent.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"

namespace ORV {

namespace {

constexpr uint32_t kExtraNoDfm = 0x200;

COrv7MissionDfmEvent& Events() { return COrv7MissionDfmEvent::Get(); }

bool IsAircraft(const COrv7ObjBase* p) { return p && p->GetCategory() == kObjCategoryAircraft; }

}  // namespace

// During construction virtual calls stay in the base, so the ResetChase reached from here is the
// base one as well. A derived class must set up its own state itself.
COrv7Obj_Dfm::COrv7Obj_Dfm() { COrv7Obj_Dfm::Reset(); }

COrv7Obj_Dfm::~COrv7Obj_Dfm() = default;

void COrv7Obj_Dfm::SetOwner(COrv7ObjBase* pOwner) {
  m_pOwner = pOwner;
  m_autoMove.SetOwner(pOwner);
  m_maneuver.SetOwner(pOwner);
  m_start.SetOwner(pOwner);
}

void COrv7Obj_Dfm::Reset() {
  m_uFlags = 0;
  m_vPosition.x = m_vPosition.y = m_vPosition.z = 0.0f;
  m_vRotation.x = m_vRotation.y = m_vRotation.z = 0.0f;
  m_attackCounter.Reset();
  m_hChaseTarget = COrv7ObjHandle();
  m_fChaseDelay = 0.5f;
  m_fFrameTime = 0.0f;
  // On a finished object this reaches the derived override, which sees the flags and chase target
  // already cleared but the pursuers and auto-move still as they were.
  ResetChase();
  for (COrv7ObjHandle& h : m_hPursuer) h = COrv7ObjHandle();
  m_nPursuerCount = 0;
  m_autoMove.Reset();
  m_hStartTarget = COrv7ObjHandle();
  m_hSpecialOffer = COrv7ObjHandle();
  for (SBlockedTarget& b : m_blockedTargets) {
    b.hObj = COrv7ObjHandle();
    b.timer.m_fTime = 0.0f;
    b.timer.m_fStartTime = 0.0f;
    b.timer.m_nFlags = (b.timer.m_nFlags & ~(Util::CTimer::kCountUp | Util::CTimer::kPaused)) | Util::CTimer::kRunning;
  }
  m_start.Reset();
  m_nChasedKind = 0;
  for (float& f : m_vSpare) f = 0.0f;
}

bool COrv7Obj_Dfm::IsValidTarget(COrv7ObjBase* pTarget, bool bSkipRecordCheck) {
  if (!IsAircraft(m_pOwner)) return false;
  if (!pTarget) return false;
  COrv7Obj_Dfm* pDfm = pTarget->GetDfm();
  if (!pDfm) return false;
  if (pTarget->m_life.IsDead() || !pTarget->HasState(COrv7ObjBase::kActivated) || !IsAircraft(pTarget) ||
      pTarget->m_nSide == m_pOwner->m_nSide || (pTarget->m_attribute.m_uStatusExtra & kExtraNoDfm) != 0)
    return false;
  if (pDfm->m_uFlags & kEngaged) return false;
  // A target flying a manoeuvre is refused to everyone except a player who is already chasing.
  if ((pDfm->m_uFlags & kManeuver) && !(m_pOwner->IsPlayer() && (m_uFlags & kChase))) return false;
  if (!pTarget->IsPlayer()) {
    const int32_t nContext = 0;
    if (!pTarget->CanLockOn(&nContext) || !pTarget->IsLockable()) return false;
  }
  // An NPC owner may take a target that is not the player only if it is another player, and then
  // only with authority and its control bit 0 set.
  if (m_pOwner->IsNpc() && !pTarget->IsPlayer()) {
    if (!pTarget->IsOtherPlayer() || !COrv7PlayMode::HasAuthority() || (m_pOwner->m_attribute.m_uControl & 0x1u) == 0)
      return false;
  }
  if (m_pOwner->IsBot() && !pTarget->IsPlayerOrBot()) return false;
  COrv7ObjHandle h;
  h.Set(pTarget);
  for (const SBlockedTarget& b : m_blockedTargets)
    if (b.hObj.IsSame(h)) return false;
  // The auto-move follows recorded states with a lag, so a target without a record older than 0.12
  // seconds, or a missing recorder, is refused.
  if (!bSkipRecordCheck) {
    const COrv7DFM_Recorder* pRecorder = COrv7DFM_Recorder::GetInstance();
    if (!pRecorder || !pRecorder->HasRecordOlderThan(pTarget, 0.12f)) return false;
  }
  return true;
}

bool COrv7Obj_Dfm::IsCurrentTargetValid() {
  if (!IsAircraft(m_pOwner)) return false;
  return IsValidTarget(m_pOwner->GetTarget(), false);
}

// bSkipStartCheck drops only the range test; the entry angle must fit in every case.
bool COrv7Obj_Dfm::CanStart(bool bIgnoreEscape, bool bSkipStartCheck) {
  if (m_uFlags & (kEngaged | kChase)) return false;
  if (!IsAircraft(m_pOwner)) return false;
  COrv7ObjBase* pTarget = m_pOwner->GetTarget();
  if (!IsValidTarget(pTarget, false)) return false;
  if (!bIgnoreEscape && (m_uFlags & kEscape)) return false;
  if (!bSkipStartCheck && !m_start.IsInEntryRange(pTarget, false)) return false;
  return m_start.IsInEntryAngle(pTarget, false);
}

// Gives 1 without a valid target, 0 when the valid target is the one being chased and 2 when it is
// a different one.
int32_t COrv7Obj_Dfm::GetTargetStatus() {
  if (!IsAircraft(m_pOwner)) return 1;
  COrv7ObjBase* pTarget = m_pOwner->GetTarget();
  if (!IsValidTarget(pTarget, false)) return 1;
  return m_hChaseTarget.RefersTo(pTarget) ? 0 : 2;
}

// Gives 0 when added, 1 when already listed and 2 for null or when all four slots hold live
// aircraft.
int32_t COrv7Obj_Dfm::AddPursuer(COrv7ObjBase* pAircraft) {
  if (!pAircraft) return 2;
  for (const COrv7ObjHandle& h : m_hPursuer)
    if (h.Get() == pAircraft) return 1;
  for (COrv7ObjHandle& h : m_hPursuer) {
    if (h.Get()) continue;
    // A stale entry was counted while it held its aircraft; it is counted again only now.
    const bool bStale = h.m_nId != -1;
    h.Set(pAircraft);
    if (!bStale) ++m_nPursuerCount;
    return 0;
  }
  return 2;
}

void COrv7Obj_Dfm::ClearPursuers() {
  for (COrv7ObjHandle& h : m_hPursuer) h = COrv7ObjHandle();
  m_nPursuerCount = 0;
}

// An entry stays only while its aircraft lives, still targets this owner and is chasing or
// engaged. A handle whose object is gone keeps its id and was counted, so it is dropped and
// subtracted; an id of -1 marks a slot that was never counted.
void COrv7Obj_Dfm::ValidatePursuers() {
  for (COrv7ObjHandle& h : m_hPursuer) {
    COrv7ObjBase* p = h.Get();
    bool bDrop;
    if (p) {
      const COrv7Obj_Dfm* pDfm = p->GetDfm();
      bDrop = p->GetTarget() != m_pOwner || p->m_life.IsDead() || !pDfm || (pDfm->m_uFlags & (kChase | kEngaged)) == 0;
    } else {
      bDrop = h.m_nId != -1;
    }
    if (!bDrop) continue;
    h = COrv7ObjHandle();
    --m_nPursuerCount;
  }
  if (m_nPursuerCount <= 0) ClearPursuers();
}

// Slots are not packed: with a count of 1 the pursuer may sit in slot 2, so callers must go
// through all four and expect empty handles.
COrv7ObjHandle* COrv7Obj_Dfm::GetPursuerHandle(uint32_t i) {
  if (m_nPursuerCount == 0 || i > 3) return nullptr;
  return &m_hPursuer[i];
}

void COrv7Obj_Dfm::BeginDfm(float fDelta, int32_t nApproachKind, int32_t nEventValue, int32_t nFlag) {
  // These are the three start bits 0x4000, 0x8000 and 0x10000, copied for the start event; EndDfm
  // clears them.
  uint32_t uStartBits = m_uFlags & 0x1C000u;
  m_uFlags |= kEngaged;
  if (!m_pOwner) return;
  COrv7ObjBase* pTarget = m_pOwner->GetTarget();
  // An online aircraft goes on only if m_hStartTarget names its current target. Otherwise no
  // pursuer is added and no event is sent, though kEngaged is already set.
  if (m_pOwner->IsOnlineAircraft() && !m_hStartTarget.RefersTo(pTarget)) return;
  zylib::Vector4 startOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  if (m_pOwner->IsPlayer()) {
    GetStartPose(&startOffset);
    // Any start bit discards the offset just fetched, so the auto-move gets a zero aim offset.
    if (uStartBits != 0) {
      startOffset.x = startOffset.y = startOffset.z = 0.0f;
      OnStartVariant();
    }
  } else if (m_pOwner->IsOtherPlayer()) {
    if (m_uFlags & 0x4000u) OnStartVariant();
    else if (m_uFlags & 0x18000u) OnStartVariantAt(pTarget);
  }
  if (!m_pOwner->IsOnlineAircraft()) m_autoMove.Start(fDelta, static_cast<float>(nApproachKind), &startOffset, nFlag);
  if (pTarget) {
    if (COrv7Obj_Dfm* pTargetDfm = pTarget->GetDfm()) pTargetDfm->AddPursuer(m_pOwner);
    // The online forecast part has no clear step yet.
  }
  Events().OnDfmStart(m_pOwner, pTarget, nEventValue, &uStartBits, &nFlag);
}

void COrv7Obj_Dfm::EndDfm() {
  m_uFlags &= ~(kEngaged | 0x4000u | 0x8000u | 0x10000u);
  // The lag and the state below must be read before Stop, which resets the auto-move.
  m_fChaseDelay = m_autoMove.GetDelay();
  bool bMoved = false;
  if (m_pOwner) {
    COrv7ObjBase* pTarget = m_pOwner->GetTarget();
    m_pOwner->SetMoveSpeed(pTarget ? pTarget->GetMoveSpeed() : 83.333336f);
    // True for kRunning and kGivenUp, false for kDone.
    bMoved = m_autoMove.GetState() != 1;
  }
  m_hStartTarget = COrv7ObjHandle();
  m_autoMove.Stop();
  Events().OnDfmEnd(m_pOwner, bMoved);
}

void COrv7Obj_Dfm::BeginChase() {
  COrv7ObjBase* pTarget = m_pOwner ? m_pOwner->GetTarget() : nullptr;
  // Without a target no bit changes, yet the event still goes out with null.
  if (pTarget) {
    ResetChase();
    m_uFlags = (m_uFlags & ~(kEscape | kLockedAttack)) | kChase;
    m_hChaseTarget.Set(pTarget);
  }
  Events().OnChaseStart(m_pOwner, pTarget);
}

void COrv7Obj_Dfm::EndChase() {
  // Sent first because the event needs the chase target that is cleared below.
  Events().OnChaseEnd(m_pOwner, m_hChaseTarget.Get());
  m_uFlags &= ~(kChase | kAttack | 0x1000u | 0x20000u | kLockedAttack);
  m_hChaseTarget = COrv7ObjHandle();
}

void COrv7Obj_Dfm::BeginEscape() {
  // Chase and escape replace each other, but m_hChaseTarget is kept here; only EndChase or Reset
  // empties it.
  m_uFlags = (m_uFlags & ~kChase) | kEscape;
  Events().OnEscapeStart(m_pOwner);
}

void COrv7Obj_Dfm::EndEscape() {
  m_uFlags &= ~kEscape;
  // The event must get the played bit before it is cleared. BeginManeuver sets it and EndManeuver
  // leaves it, so it tells whether a manoeuvre was flown before the escape ended.
  Events().OnEscapeEnd(m_pOwner, m_uFlags & kManeuverPlayed);
  m_uFlags &= ~kManeuverPlayed;
}

void COrv7Obj_Dfm::BeginManeuver(int32_t nKind, COrv7ObjBase* pAircraft) {
  m_uFlags |= kManeuver | kManeuverPlayed;
  Events().OnManeuverStart(m_pOwner, nKind);
  m_maneuver.Start(nKind, pAircraft);
}

void COrv7Obj_Dfm::EndManeuver() {
  m_uFlags &= ~kManeuver;
  Events().OnManeuverEnd(m_pOwner);
  m_maneuver.Stop();
}

void COrv7Obj_Dfm::BeginAttack() {
  m_uFlags |= kAttack;
  if (m_uFlags & kLockedAttack) m_attackCounter.BeginLocked(&m_fFrameTime, m_pOwner);
  else m_attackCounter.BeginFree(&m_fFrameTime, m_pOwner);
  // The locked bit is used up by one attack; the next starts free unless it is set again.
  m_uFlags &= ~kLockedAttack;
  Events().OnAttackStart(m_pOwner);
}

void COrv7Obj_Dfm::EndAttack(const int32_t* pnKeepCamera) {
  m_uFlags &= ~kAttack;
  m_attackCounter.Reset();
  Events().OnAttackEnd(m_pOwner, pnKeepCamera);
}

void COrv7Obj_Dfm::UpdateManeuverPose(float fDelta) {
  if (!m_maneuver.IsPlaying()) return;
  m_maneuver.Update(fDelta);
  m_vPosition = m_maneuver.m_vPosition;
  m_vRotation = DfmAnglesOfRows(m_maneuver.m_mtxRotation.row);
  // Called last so that an override sees the new position and angles.
  OnManeuverPose();
}

void COrv7Obj_Dfm::Step(float fDelta) {
  ValidatePursuers();
  Update(fDelta);
  UpdateCircle(fDelta);
  UpdateMovement(fDelta);
  StepBlockedTargets(fDelta);
}

// A target already blocked keeps its running time: a second call with 10 seconds does not extend
// it. With four live entries the request is dropped.
void COrv7Obj_Dfm::BlockTarget(COrv7ObjBase* pAircraft, float fSeconds) {
  if (!pAircraft) return;
  for (const SBlockedTarget& b : m_blockedTargets)
    if (b.hObj.Get() == pAircraft) return;
  for (SBlockedTarget& b : m_blockedTargets) {
    if (b.hObj.Get()) continue;
    b.hObj.Set(pAircraft);
    b.timer.Start(fSeconds, 1);
    return;
  }
}

void COrv7Obj_Dfm::StepBlockedTargets(float fDelta) {
  for (SBlockedTarget& b : m_blockedTargets) {
    if (!b.timer.IsRunning() || b.timer.IsPaused()) continue;
    b.timer.Update(fDelta);
    // Emptying the handle both lifts the block in IsValidTarget and frees the slot.
    if (b.timer.IsStopped()) b.hObj = COrv7ObjHandle();
  }
}

float COrv7Obj_Dfm::GetPursuitTime() const {
  // The chase time is the second spare float of a computer pilot's component and the first of a
  // player's (whose second counts the time it has been chased).
  if (dynamic_cast<const COrv7Obj_DfmNpc*>(this)) return m_vSpare[1];
  if (dynamic_cast<const COrv7Obj_DfmPlayer*>(this)) return m_vSpare[0];
  return 0.0f;
}

float COrv7Obj_Dfm::GetPressMinTime() const {
  // The tuning's minimum pursuit time: the same figure that gates a pursuer's threat to the player.
  return GetDfmTuning(m_pOwner).Get(kDfmPosMinPursuitTime);
}

}  // namespace ORV
