/*
 * These views anchor at the player's aircraft and turn the cockpit pose toward an event's target
 * for as long as a timing pass runs. Start picks the target and pass from the director's focus or
 * event context and, outside a trial, announces the camera event; Stop sends the matching finish.
 * Update samples the pose, applies the lens and commits. The one-shot and impact views return 1
 * when they end by themselves, while the helicopter view runs until it is replaced.
 */
#include "game/camera/CameraImplCockpitEvent.h"

#include <algorithm>
#include <cmath>

#include "game/camera/CameraFocusPasses.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraHeliReadings.h"
#include "game/camera/CameraImplHud.h"
#include "game/camera/CameraImplOneshotAnimation.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraViewMath.h"
#include "game/camera/CameraViewState.h"
#include "game/object/core/ObjBase.h"

using zylib::Matrix44;
using zylib::Vector4;

namespace {

constexpr float kCockpitLensDistance = 0.44f;
constexpr float kHeliStickRate = 1.5f;
constexpr float kHeliYawBound = 0.5f;

ORV::CameraDirectorWorld* WorldOf(const COrv7CameraImpl& view) {
  return view.GetDirector() ? view.GetDirector()->World() : nullptr;
}

// The sample is taken by value, so replacing its lens distance here does not change the caller's
// copy.
void ApplyCockpitSample(COrv7CameraImpl* pView, CameraPassSample s) {
  pView->m_fFieldOfView = s.fFieldOfView;
  s.lens.afValue[3] = kCockpitLensDistance;
  pView->ApplySampleLens(s);
}

// Dotting with each row undoes RotateVector, provided the matrix is a pure rotation. If row 2
// points along world x, the world vector (5, 0, 0) becomes (0, 0, 5).
Vector4 IntoFrame(const zylib::Matrix34& r, const Vector4& w) {
  return {w.x * r.row[0].x + w.y * r.row[0].y + w.z * r.row[0].z,
          w.x * r.row[1].x + w.y * r.row[1].y + w.z * r.row[1].z,
          w.x * r.row[2].x + w.y * r.row[2].y + w.z * r.row[2].z, 0.0f};
}

// Sequence words 1 to 4 and 9 to 18 start their own camera event.
bool SequenceClearsEvents(int32_t w) { return (w >= 1 && w <= 4) || (w >= 9 && w <= 18); }

}  // namespace

// ---- plane one-shot ----

bool COrv7CameraImpl_CockpitOneshotAnimation::Start(const CameraView&, int32_t, bool bTrial) {
  m_fPassTime = 0.0f;
  m_limits.Init(m_apPass[0]);
  m_bFocusPassStarted = 0;
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  // Variant 2 skips this block, so its target and all three passes must be set before Start.
  if (m_nVariant != 2 && pDirector) {
    if (ORV::COrv7ObjBase* pLook = pDirector->m_eventContext.GetLookObject()) SetFollowedObject(pLook);
    const int32_t nPass = GetFirstFocusPass(*pDirector);
    // A refusal fails the start before the follow set is triggered or the event announced.
    if (!IsFocusPassAllowed(nPass)) return false;
    if (nPass != -1 && IsFocusLabelOpen(pDirector->m_focus.passLabel)) {
      // Replaces the look object set above, because the focus target belongs to the pass being
      // taken.
      SetFollowedObject(pDirector->m_focus.target.Get());
      SetNumberedPass(this, 2, nPass);
      pDirector->m_followSet.Trigger(nPass);
      m_bFocusPassStarted = 1;
      if (!bTrial)
        if (ORV::CameraDirectorWorld* pWorld = pDirector->World())
          pWorld->CameraEventStartForPass(GetActivePassNumber(), 0, 0);
    }
  }
  return m_apPass[0] && m_apPass[1] && m_apPass[2];
}

void COrv7CameraImpl_CockpitOneshotAnimation::Stop(const CameraView&) {
  // A view that took no focus pass announced no event, so there is none to finish.
  if (m_bFocusPassStarted)
    if (ORV::CameraDirectorWorld* pWorld = WorldOf(*this)) pWorld->CameraEventFinish(0, 0, 0);
}

int32_t COrv7CameraImpl_CockpitOneshotAnimation::Update(float fDelta) {
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!m_apPass[0]) {
    if (pDirector) pDirector->m_eventContext.ResetPoint();
    return 1;
  }
  if (const ORV::COrv7ObjBase* pPlayer = GetPlayerObject()) {
    const Vector4& p = pPlayer->m_current.m_vPosition;
    SetAnchorPosition(p);
    Vector4 target = {0.0f, 0.0f, 0.0f, 1.0f};
    if (m_bFixedOffset) {
      // The offset is stored in the aircraft's frame and turned back into the world each frame, so
      // the target keeps its bearing from the cockpit while the aircraft manoeuvres.
      const Vector4 w = pPlayer->m_current.m_mtxRotation.RotateVector(m_vFixedOffset);
      target = {p.x + w.x, p.y + w.y, p.z + w.z, 1.0f};
    } else {
      GetFollowedPosition(&target);
    }
    CameraPassSample s;
    if (m_nVariant == 1) {
      m_limits.LookStraight(m_fPassTime, m_apPass[0], m_apPass[2], &m_mtxPose, &s);
      // Writes the time scale into the sample, so it has to run before the sample is applied.
      m_slowMotion.Update(&s.timeScale.fTimeScale, &s.timeScale.bTimeScale);
    } else {
      m_limits.LookAt(target, m_fPassTime, m_apPass[0], m_apPass[2], &m_mtxPose, &s);
    }
    ApplyCockpitSample(this, s);
  }
  m_fPassTime += fDelta;
  CommitView();
  // Variant 1 and a running focus pass do not end here. Otherwise a pass of length 3.0 with a
  // lead-out of 0.5 ends on the first update that takes the time above 2.5.
  if (m_nVariant == 1 || m_bFocusPassStarted || m_fPassTime <= GetPassDuration(m_apPass[2]) - m_fLeadOut) return 0;
  if (pDirector) pDirector->m_eventContext.ResetPoint();
  return 1;
}

COrv7CameraIF* COrv7CameraImpl_CockpitOneshotAnimation::Clone() const {
  auto* pClone = new COrv7CameraImpl_CockpitOneshotAnimation(*this);
  const ORV::COrv7ObjBase* pFollowed = GetFollowedObject();
  const ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  // The copy stores where the target is now relative to the aircraft, so its Update no longer
  // reads the followed object.
  if (m_nVariant == 2 && pFollowed && ORV::IsGameObjKind(pFollowed) && pPlayer) {
    Vector4 f = pFollowed->m_current.m_vPosition;
    // f already holds the object's own position, which stands if this call writes nothing.
    GetFollowedPosition(&f);
    const Vector4& p = pPlayer->m_current.m_vPosition;
    pClone->m_vFixedOffset = IntoFrame(pPlayer->m_current.m_mtxRotation, {f.x - p.x, f.y - p.y, f.z - p.z, 0.0f});
    pClone->m_bFixedOffset = 1;
  }
  return pClone;
}

bool COrv7CameraImpl_CockpitOneshotAnimation::SaveState(CameraViewState* pState) const {
  return SaveOneshotState(*this, pState);
}

bool COrv7CameraImpl_CockpitOneshotAnimation::LoadState(const CameraViewState& state) {
  return LoadOneshotState(*this, state);
}

// ---- helicopter one-shot ----

bool COrv7CameraImpl_CockpitHeliOneshotAnimation::Start(const CameraView&, int32_t, bool bTrial) {
  m_fPassTime = 0.0f;
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  // Without a director no focus pass can be chosen, so the start depends on slot 1 having been
  // filled beforehand.
  if (!pDirector) return m_apPass[1] != nullptr;
  const int32_t nPass = GetFirstFocusPass(*pDirector);
  if (nPass != -1 && IsFocusLabelOpen(pDirector->m_focus.passLabel)) {
    // The limits are read only when a focus pass is taken; at their initial zero, Update leaves
    // the yaw centred.
    GetHeliPassLookLimits(m_apPass[0], &m_fLimitLeft, &m_fLimitRight);
    SetFollowedObject(pDirector->m_focus.target.Get());
    SetNumberedPass(this, 1, nPass);
    pDirector->m_followSet.Trigger(nPass);
    if (!bTrial)
      if (ORV::CameraDirectorWorld* pWorld = pDirector->World())
        pWorld->CameraEventStartForPass(GetActivePassNumber(), 0, 0);
  }
  return m_apPass[1] != nullptr;
}

void COrv7CameraImpl_CockpitHeliOneshotAnimation::Stop(const CameraView&) {
  if (ORV::CameraDirectorWorld* pWorld = WorldOf(*this)) pWorld->CameraEventFinish(0, 0, 0);
}

void COrv7CameraImpl_CockpitHeliOneshotAnimation::HandleInput(float fDelta, const GameInputRecord*, bool, bool) {
  const ORV::COrv7ObjBase* pHeli = GetPlayerObject();
  if (!pHeli || pHeli->GetCategory() != ORV::kObjCategoryHeli) return;
  ORV::HeliCameraReadings h;
  ORV::GetHeliCameraReadings(pHeli, &h);
  // The pilot's head follows the helicopter's own controls, not the input record. At 1/60 s each
  // value closes 0.025 of its gap, and the clamp keeps a long frame from passing the reading.
  const float k = std::clamp(kHeliStickRate * fDelta, 0.0f, 1.0f);
  const auto step = [k](float from, float to) { return std::clamp(from + (to - from) * k, -1.0f, 1.0f); };
  m_fStickX = step(m_fStickX, h.fStickX);
  m_fStickY = step(m_fStickY, h.fStickY);
  m_fCollective = step(m_fCollective, h.fCollective);
}

int32_t COrv7CameraImpl_CockpitHeliOneshotAnimation::Update(float fDelta) {
  m_fPassTime += fDelta;
  const ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  const ORV::COrv7ObjBase* pFollowed = GetFollowedObject();
  if (!pPlayer || !m_apPass[0] || !pFollowed) {
    m_mtxPose.SetIdentity();
    CommitView();
    return 0;
  }
  m_mtxPose.SetRotationTranslation(pPlayer->m_current.m_mtxRotation, 0.0f, 0.0f, 0.0f);
  SetAnchorPosition(pPlayer->m_current.m_vPosition);
  CameraPassSample s;
  // Slot 1 supplies the target offset, field of view and lens; the eye's pose comes from slot 0
  // further down.
  if (m_apPass[1]) ORV::COrv7CameraPassDataBase::Sample(m_apPass[1], m_fPassTime, false, &s);
  const Vector4& f = pFollowed->m_current.m_vPosition;
  // The pass's offset is added along world axes; it does not turn with the followed object.
  const Vector4 target = {f.x + s.vTarget.x, f.y + s.vTarget.y, f.z + s.vTarget.z, 1.0f};
  const Vector4& p = pPlayer->m_current.m_vPosition;
  const Vector4 d = IntoFrame(pPlayer->m_current.m_mtxRotation, {target.x - p.x, target.y - p.y, target.z - p.z, 0.0f});
  const float y = std::atan2(d.x, d.z);
  float t = 0.0f;
  // Either limit at zero would divide by zero, so the yaw then stays centred. The result lies
  // within 0.25 of zero: with a limit of magnitude 1.2, a bearing of 0.3 gives a magnitude of
  // 0.125, and 1.2 gives 1, cut to 0.5 and halved to 0.25.
  if (m_fLimitLeft != 0.0f && m_fLimitRight != 0.0f)
    t = std::clamp(y > 0.0f ? -y / m_fLimitLeft : y / m_fLimitRight, -kHeliYawBound, kHeliYawBound) * 0.5f;
  GetTargetBearingFractions(*pPlayer, target, &m_fTargetPitch, &m_fTargetYaw);
  CameraPassSample h;
  // The stick's range of -1 to 1 is mapped to 0 to 1, with Y reversed: a centred stick gives 0.5
  // on both, and Y = 1 gives 0.
  SampleHeliCockpit(m_apPass[0], 0.5f, 0.5f, (m_fStickX + 1.0f) * 0.5f, (1.0f - m_fStickY) * 0.5f,
                    m_fTargetPitch * 2.0f, t, 1.0f, &h);
  Matrix44 m;
  PoseToMatrix(h, &m);
  m_mtxPose.PreMultiply(m);
  // Applies s, not h: the atlas sample contributes the pose alone.
  ApplyCockpitSample(this, s);
  CommitView();
  return 0;
}

// ---- impact ----

bool COrv7CameraImpl_CockpitImpact::Start(const CameraView&, int32_t, bool bTrial) {
  m_bKeepTimeScale = 1;
  m_fPassTime = 0.0f;
  m_bHudVariant = 0;
  m_bEndedByItself = 0;
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!pDirector) return false;
  ORV::CameraEventContext& context = pDirector->m_eventContext;
  const int32_t k = context.sequenceWord;
  // These sequences announce their own event, so this view sends neither the start nor the finish.
  if (SequenceClearsEvents(k)) m_bSendEvents = 0;
  m_limits.Init(m_apPass[0]);
  SetFollowedObject(context.target.Get());
  // The sequence word is tested first, then the event's label, and the two general impact passes
  // are the fallback. Without a target, slot 2 stays as it was and the final test decides.
  if (GetFollowedObject()) {
    if (k == 2) {
      SetNumberedPass(this, 2, 222);
      m_bHudVariant = 1;
    } else if (k == 4) {
      SetNumberedPass(this, 2, 224);
    } else if (const int32_t nLabel = context.passLabel; nLabel != 0) {
      SetPassByLabelNumber(nLabel);
      // Refusing here leaves the world and the HUD untouched, since both are told further down.
      if (pDirector->m_followSet.Query(PassLabelToPassNumber(nLabel)) == 0) return false;
    } else {
      m_bKeepTimeScale = context.targetFlags[1] ? 1 : 0;
      if (m_bKeepTimeScale) SetPass(2, 31, "cockpit impact normal");
      else SetPass(2, 30, "cockpit impact slow");
    }
  }
  // A trial only finds out whether the view could start, so it must not announce events or hide
  // the HUD.
  if (!bTrial) {
    ORV::CameraDirectorWorld* pWorld = pDirector->World();
    if (m_bSendEvents && pWorld) pWorld->CameraEventStartForPass(GetActivePassNumber(), 0, 0);
    context.SetHudHide(m_bHudVariant != 0);
    if (pWorld) pWorld->ImpactCameraStart(context.target.Get(), m_anPassNumber[2], context.targetFlags[2] != 0);
  }
  return m_apPass[2] != nullptr;
}

void COrv7CameraImpl_CockpitImpact::Stop(const CameraView&) {
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!pDirector) return;
  ORV::CameraDirectorWorld* pWorld = pDirector->World();
  // The last argument is 0 when Update ran the pass to its end and 1 when the view was cut short.
  if (m_bSendEvents && pWorld) pWorld->CameraEventFinish(0, 0, m_bEndedByItself ? 0 : 1);
  // Passes the same flag as SetHudHide in Start, so m_bHudVariant must not change while the view
  // runs.
  pDirector->m_eventContext.ClearHudHide(m_bHudVariant != 0);
  if (pWorld) pWorld->ImpactCameraEnd();
}

bool COrv7CameraImpl_CockpitImpact::OverridePassKinds(int32_t* pFirst, int32_t* pSecond, int32_t* pThird) {
  return OverrideImpactPassKinds(*this, pFirst, pSecond, pThird);
}

int32_t COrv7CameraImpl_CockpitImpact::Update(float fDelta) {
  // Stays false without a player, so the view then ends on its first update.
  bool bRunning = false;
  if (const ORV::COrv7ObjBase* pPlayer = GetPlayerObject()) {
    SetAnchorPosition(pPlayer->m_current.m_vPosition);
    Vector4 target = {0.0f, 0.0f, 0.0f, 1.0f};
    GetFollowedPosition(&target);
    CameraPassSample s;
    // Sampled before the time advances, so the first frame shows the pass at time 0.
    bRunning = m_limits.LookAt(target, m_fPassTime, m_apPass[0], m_apPass[2], &m_mtxPose, &s);
    ApplyCockpitSample(this, s);
    // Cleared after the sample is applied, so nothing applied there can leave the flag set for
    // this frame.
    if (!m_bKeepTimeScale && m_pOwner) m_pOwner->m_flags.bTimeScale = 0;
  }
  m_fPassTime += fDelta;
  CommitView();
  if (bRunning) return 0;
  m_bEndedByItself = 1;
  return 1;
}

bool COrv7CameraImpl_CockpitImpact::SaveState(CameraViewState* pState) const {
  if (!pState || !GetDirector()) return false;
  // Built in a local and copied out at the end, so a failed save leaves the caller's state
  // unchanged.
  CameraViewState out;
  if (!out.PutI32(GetCameraNumber()) || !SaveImpactTarget(*this, &out)) return false;
  *pState = out;
  return true;
}

bool COrv7CameraImpl_CockpitImpact::LoadState(const CameraViewState& state) {
  int32_t nCamera = -1;
  // A state saved by another camera is refused before the target is touched.
  if (!state.GetI32(0, &nCamera) || nCamera != GetCameraNumber()) return false;
  // Offset 4 is just past the 32-bit camera number that SaveState writes first, so the two must
  // keep the same order.
  return LoadImpactTarget(*this, state, 4);
}
