/*
 * Turns the eye from the player's own view toward the director's focus target while a focus pass
 * plays, in a cockpit, a HUD and a chase form. Start puts the own view's pass in slot 0 and,
 * through SetFocusPass, the focus pass in slot 1, which also fixes m_fEndTime, the time at which
 * the turn is complete. Each Update samples the focus pass, blends own view and target by a weight
 * that grows toward 1, and leaves through Finish, which alone advances m_fPassTime. Once the focus
 * pass stops playing, Finish tells the director a single time and returns 1.
 */
#include "game/camera/CameraImplRound.h"

#include <algorithm>
#include <cmath>

#include "game/camera/CameraFocus.h"
#include "game/camera/CameraFocusPasses.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraViewMath.h"
#include "game/camera/CameraViewState.h"
#include "game/camera/CameraViewStateWords.h"
#include "game/object/core/ObjBase.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kMinEndTime = 0.1f;

float Clamp01(float f) { return std::clamp(f, 0.0f, 1.0f); }
float Len(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The translation stays zero because the player's position is set as the anchor; the eye distances
// below rely on it.
Matrix44 At(const Matrix34& r) {
  Matrix44 m;
  m.SetRotationTranslation(r, 0.0f, 0.0f, 0.0f);
  return m;
}

}  // namespace

// ---- shared ----

ORV::CameraDirectorWorld* COrv7CameraImpl_RoundBase::World() const {
  return GetDirector() ? GetDirector()->World() : nullptr;
}

// Must run before NotifyStart, which reports the active pass number. On failure slot 1 and the end
// time are left as they were.
bool COrv7CameraImpl_RoundBase::SetFocusPass(bool bFloor) {
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  ORV::CameraDirectorWorld* pWorld = World();
  if (!pDirector || !pWorld) return false;
  const int32_t nPass = GetFirstFocusPass(*pDirector);
  const CameraPassRecord* pRecord = nPass >= 0 ? pWorld->FindPass(nPass) : nullptr;
  if (!pRecord || !pRecord->IsValid()) return false;
  SetPassData(1, pRecord, "round");
  m_anPassNumber[1] = nPass;
  // For example, 90 keys at 0.05 less a lead-out of 0.5 give 4.0: the turn is complete there, and
  // the pass plays on for another 0.5.
  m_fEndTime = static_cast<float>(pRecord->GetKeyCount()) * pRecord->GetKeyInterval() - pWorld->GetPassLeadOut(nPass);
  // An end time of 0 makes the cockpit and HUD updates use full weight at once; the floor gives
  // them a short turn instead of a jump.
  if (bFloor && m_fEndTime == 0.0f) m_fEndTime = kMinEndTime;
  return true;
}

// The result tells whether the focus pass is still playing, and it is what Finish needs. The look
// point is written only when there is a target, so callers check the target before using it.
bool COrv7CameraImpl_RoundBase::SampleFocus(CameraPassSample* pSample, Vector4* pLookPoint,
                                            ORV::COrv7ObjBase** ppTarget) const {
  const bool bPlaying = m_apPass[1] && ORV::COrv7CameraPassDataBase::Sample(m_apPass[1], m_fPassTime, false, pSample);
  ORV::COrv7ObjBase* pTarget = GetDirector() ? GetDirector()->m_focus.target.Get() : nullptr;
  *ppTarget = pTarget;
  if (pTarget) {
    const Vector4& t = pTarget->m_current.m_vPosition;
    *pLookPoint = {t.x + pSample->vTarget.x, t.y + pSample->vTarget.y, t.z + pSample->vTarget.z, 1.0f};
  }
  return bPlaying;
}

// Called last in each Update, since the pose is worked out from the time before the step. The time
// stands still once the pass is over, which keeps the final weight.
int32_t COrv7CameraImpl_RoundBase::Finish(bool bPlaying, float fDelta) {
  if (bPlaying) {
    m_fPassTime += fDelta;
    return 0;
  }
  if (!m_bDone) {
    // Set before the event goes out, so further updates return 1 without raising it again.
    m_bDone = 1;
    if (ORV::COrv7CameraGameDirector* pDirector = GetDirector()) {
      // Written ahead of RaiseEvent so that whatever handles the event finds the new shot index.
      pDirector->m_focus.shotIndex = 1;
      pDirector->RaiseEvent(33);
    }
  }
  return 1;
}

void COrv7CameraImpl_RoundBase::NotifyStart(bool bTrial) {
  if (!bTrial && World()) World()->CameraEventStartForPass(GetActivePassNumber(), 0, 0);
}

void COrv7CameraImpl_RoundBase::Stop(const CameraView&) {
  if (World()) World()->CameraEventFinish(0, 0, 0);
}

bool COrv7CameraImpl_RoundBase::SaveState(CameraViewState* pState) const {
  return SaveFocusState(GetDirector(), GetCameraNumber(), pState);
}

bool COrv7CameraImpl_RoundBase::LoadState(const CameraViewState& state) {
  return LoadFocusState(GetDirector(), GetCameraNumber(), state, false);
}

// ---- cockpit ----

bool COrv7CameraImpl_CockpitYRound::Start(const CameraView&, int32_t, bool bTrial) {
  // A restarted view must not begin with the pitch held from its last run.
  m_fHeldPitch = 0.0f;
  m_bDone = 0;
  m_fPassTime = 0.0f;
  const ORV::COrv7CameraPassDataBase* pBase = ORV::COrv7CameraPassDataBase::GetInstance();
  SetPassData(0, pBase ? pBase->GetCockpitPass(0) : nullptr, "round");
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  // Failing here comes before NotifyStart, so no start event goes out for a view that cannot run.
  if (!pPlayer || !SetFocusPass(true)) return false;
  // The limits are read from the pass in slot 0, which therefore has to be set first. Helicopter
  // and other passes need different readers.
  if (pPlayer->GetCategory() == ORV::kObjCategoryHeli) GetHeliPassLookLimits(m_apPass[0], &m_fLimitLeft, &m_fLimitRight);
  else GetPassLookLimits(m_apPass[0], &m_fLimitLeft, &m_fLimitRight);
  NotifyStart(bTrial);
  return true;
}

int32_t COrv7CameraImpl_CockpitYRound::Update(float fDelta) {
  CameraPassSample focus;
  ORV::COrv7ObjBase* pTarget = nullptr;
  const bool bPlaying = SampleFocus(&focus, &m_vLookPoint, &pTarget);
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  const CameraPassRecord* pPass = m_apPass[0];
  // With anything missing the view shows an identity pose but still goes through Finish, so the
  // focus shot runs out and its end is reported.
  if (!pPlayer || !pPass || !m_apPass[1] || !pTarget) {
    m_mtxPose.SetIdentity();
    CommitView();
    return Finish(bPlaying, fDelta);
  }
  SetAnchorPosition(pPlayer->m_current.m_vPosition);
  m_mtxPose = At(pPlayer->m_current.m_mtxRotation);
  // The weight rises linearly and stays at 1 after the end time: 1.0 of 4.0 gives 0.25.
  const float w = m_fEndTime != 0.0f ? Clamp01(m_fPassTime / m_fEndTime) : 1.0f;
  GetTargetBearingFractions(*pPlayer, m_vLookPoint, &m_fPitchFraction, &m_fYawFraction);
  CameraPassSample pose;
  if (pPlayer->GetCategory() == ORV::kObjCategoryHeli) {
    const Vector4 d = GetTargetLocalDirection(*pPlayer, m_vLookPoint);
    const float y = std::atan2(d.x, d.z);
    float f = 0.0f;
    // The bearing in radians is divided by the limit on its own side, with the sign turned: 0.5
    // against a left limit of 1.0 gives -0.5, halved below to -0.25. If either limit is 0 the yaw
    // stays 0, which also avoids dividing by zero.
    if (m_fLimitLeft != 0.0f && m_fLimitRight != 0.0f) f = y > 0.0f ? -y / m_fLimitLeft : y / m_fLimitRight;
    m_fYawFraction = std::clamp(f, -1.0f, 1.0f) * 0.5f;
    SampleHeliCockpit(pPass, 0.5f, 0.5f, 0.5f, 0.5f, 2.0f * m_fPitchFraction, m_fYawFraction, w, &pose);
  } else {
    float f = 0.0f;
    // Here the yaw is a fraction of pi, so the limits are scaled the same way: 0.25 against a left
    // limit of half pi gives -0.5.
    if (m_fLimitLeft != 0.0f && m_fLimitRight != 0.0f)
      f = m_fYawFraction > 0.0f ? -m_fYawFraction / (m_fLimitLeft / kPi) : m_fYawFraction / (m_fLimitRight / kPi);
    // Pitch follows the target only while its yaw is within the limits. Beyond them the last pitch
    // is held, so the gaze does not go on tilting with the head at its stop.
    if (f >= -1.0f && f <= 1.0f) m_fHeldPitch = m_fPitchFraction;
    m_fYawFraction = std::clamp(f, -1.0f, 1.0f);
    CameraPassSample turned, neutral;
    SampleCockpitGaze(pPass, 2.0f * m_fHeldPitch, m_fYawFraction, &turned);
    SampleCockpitLook(pPass, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, &neutral);
    pose = neutral;
    CameraPassSample::Blend(neutral, turned, w, &pose);
  }
  Matrix44 m;
  PoseToMatrix(pose, &m);
  m_mtxPose.PreMultiply(m);
  m_fFieldOfView = pose.fFieldOfView;
  CameraPassSample lens;
  lens.Lerp(focus, pose, 1.0f - w);
  // The pose is relative to the player, so the length of its translation row is the eye's distance
  // from the anchor.
  lens.lens.afValue[3] = Len(m_mtxPose.row[3]);
  ApplySampleLens(lens);
  CommitView();
  return Finish(bPlaying, fDelta);
}

// ---- HUD ----

bool COrv7CameraImpl_HudYRound::Start(const CameraView&, int32_t, bool bTrial) {
  m_bDone = 0;
  m_fPassTime = 0.0f;
  const ORV::COrv7CameraPassDataBase* pBase = ORV::COrv7CameraPassDataBase::GetInstance();
  SetPassData(0, pBase ? pBase->GetCockpitPass(0) : nullptr, "round");
  if (!SetFocusPass(true)) return false;
  NotifyStart(bTrial);
  return true;
}

int32_t COrv7CameraImpl_HudYRound::Update(float fDelta) {
  CameraPassSample focus;
  Vector4 look = {0.0f, 0.0f, 0.0f, 1.0f};
  ORV::COrv7ObjBase* pTarget = nullptr;
  const bool bPlaying = SampleFocus(&focus, &look, &pTarget);
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  const CameraPassRecord* pPass = m_apPass[0];
  if (!pPlayer || !pPass || !m_apPass[1] || !pTarget) {
    m_mtxPose.SetIdentity();
    CommitView();
    return Finish(bPlaying, fDelta);
  }
  const Vector4& p = pPlayer->m_current.m_vPosition;
  SetAnchorPosition(p);
  m_mtxPose = At(pPlayer->m_current.m_mtxRotation);
  const float w = m_fEndTime != 0.0f ? Clamp01(m_fPassTime / m_fEndTime) : 1.0f;
  CameraPassSample neutral;
  if (pPlayer->GetCategory() == ORV::kObjCategoryHeli)
    SampleHeliCockpit(pPass, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, &neutral);
  else
    SampleCockpitLook(pPass, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, &neutral);
  Matrix44 m;
  PoseToMatrix(neutral, &m);
  m_mtxPose.PreMultiply(m);
  Matrix44 turn;
  // The weight sets how much of the turn to the target is made, and the point is relative to the
  // player like the pose.
  PartialLookAt(m_mtxPose, {look.x - p.x, look.y - p.y, look.z - p.z, 1.0f}, w, &turn);
  m_mtxPose.PreMultiply(turn);
  CameraPassSample lens;
  lens.Lerp(focus, neutral, 1.0f - w);
  // The field of view comes from the blend with the focus pass; the cockpit view takes it from its
  // own pose instead.
  m_fFieldOfView = lens.fFieldOfView;
  lens.lens.afValue[3] = 0.44f;
  ApplySampleLens(lens);
  CommitView();
  return Finish(bPlaying, fDelta);
}

// ---- chase ----

bool COrv7CameraImpl_ThirdPersonYRound::Start(const CameraView&, int32_t, bool bTrial) {
  m_bDone = 0;
  m_fPassTime = 0.0f;
  ORV::CameraDirectorWorld* pWorld = World();
  // Category 3 uses pass 100 as its own view and the others pass 0. Update makes the same test to
  // choose how to sample it, so the two must agree.
  const bool bHeli = pWorld && pWorld->GetAircraftCategory() == 3;
  const int32_t nOwn = bHeli ? 100 : 0;
  SetPassData(0, pWorld ? pWorld->FindPass(nOwn) : nullptr, "round");
  m_anPassNumber[0] = nOwn;
  m_look.Reset();
  // No floor here: an end time of 0 is handed on to m_look as it is. Slot 1 decides below whether
  // the start succeeded.
  SetFocusPass(false);
  NotifyStart(bTrial);
  return m_apPass[1] != nullptr;
}

int32_t COrv7CameraImpl_ThirdPersonYRound::Update(float fDelta) {
  CameraPassSample focus;
  Vector4 look = {0.0f, 0.0f, 0.0f, 1.0f};
  ORV::COrv7ObjBase* pTarget = nullptr;
  const bool bPlaying = SampleFocus(&focus, &look, &pTarget);
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  const CameraPassRecord* pPass = m_apPass[0];
  if (!pPlayer || !pPass || !m_apPass[1] || !pTarget) {
    m_mtxPose.SetIdentity();
    CommitView();
    return Finish(bPlaying, fDelta);
  }
  SetAnchorPosition(pPlayer->m_current.m_vPosition);
  // The owner gets the target's bare position, without the pass offset that the look point
  // includes.
  if (m_pOwner) m_pOwner->m_vTarget = pTarget->m_current.m_vPosition;
  CameraPassSample own;
  ORV::CameraDirectorWorld* pWorld = World();
  if (pWorld && pWorld->GetAircraftCategory() == 3) {
    // Sampled at one fixed time, so the helicopter's own view does not move along its pass as the
    // shot plays.
    ORV::COrv7CameraPassDataBase::Sample(pPass, 16.833334f, false, &own);
  } else {
    SampleViaPass(pPass, 0.5f, 0.5f, 0.5f, &own);
    ApplyCameraParameterTilt(&own);
  }
  Matrix44 ownView = At(pPlayer->m_current.m_mtxRotation);
  Matrix44 m;
  PoseToMatrix(own, &m);
  ownView.PreMultiply(m);
  // The look state has to be stepped before its blend and target sample are read. The weight comes
  // from it here, not from m_fPassTime.
  m_look.Update(&look, m_fEndTime, fDelta, nullptr, true);
  const float w = m_look.GetTargetBlend();
  CameraPassSample target;
  m_look.SampleTarget(&target);
  m_mtxPose = At(pPlayer->m_current.m_mtxRotation);
  PoseToMatrix(target, &m);
  m_mtxPose.PreMultiply(m);
  // Pulls the target pose back toward the own view by what is left of the turn.
  InterpolateMatrix(&m_mtxPose, ownView, 1.0f - w);
  // With 0.6 in the focus pass, 1.0 in the own view and a weight of 0.25, the result is 0.9. The
  // clamp keeps it between the two.
  m_fFieldOfView = focus.fFieldOfView + (own.fFieldOfView - focus.fFieldOfView) * Clamp01(1.0f - w);
  CameraPassSample lens;
  lens.Lerp(focus, own, 1.0f - w);
  lens.lens.afValue[3] = Len(m_mtxPose.row[3]);
  ApplySampleLens(lens);
  CommitView();
  return Finish(bPlaying, fDelta);
}
