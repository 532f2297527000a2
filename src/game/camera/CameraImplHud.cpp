/*
 * Builds the camera pose for the plane HUD, the helicopter HUD and the HUD impact view. Start
 * checks or picks the camera passes, HandleInput eases control values into members, and Update
 * samples a pass, stacks the result on the player's rotation in m_mtxPose and ends with
 * CommitView. The impact view takes its resting pose from pass slot 0 and its timed animation from
 * slot 2, and shares its target, label and flags with the director's event context. An Update
 * result of 1 means that the view has finished. The impact helpers for pass kinds and saved
 * targets work on any COrv7CameraImpl, not just the HUD one.
 */
#include "game/camera/CameraImplHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/math/Rotation.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraHeliReadings.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraViewMath.h"
#include "game/camera/CameraViewState.h"
#include "game/camera/CameraViewStateWords.h"
#include "game/object/core/ObjBase.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

// Goes into lens value 3 for the plane HUD and the impact view, while the helicopter HUD measures
// the length of its pose offset instead.
constexpr float kHudLensDistance = 0.44f;
constexpr float kAimFollow = 0.3f;

float Param(size_t uOffset, float fDefault) {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  return p ? p->GetFloat(uOffset) : fDefault;
}

float Clamp01(float f) { return std::clamp(f, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

Matrix34 RotationOf(const Matrix44& m) {
  Matrix34 r;
  r.row[0] = m.row[0];
  r.row[1] = m.row[1];
  r.row[2] = m.row[2];
  return r;
}

Matrix44 At(const Matrix34& r) {
  Matrix44 m;
  m.SetRotationTranslation(r, 0.0f, 0.0f, 0.0f);
  return m;
}

float Len(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void SetNumberedPass(COrv7CameraImpl* pView, int32_t nSlot, int32_t nPass) {
  char szLabel[64];
  std::snprintf(szLabel, sizeof(szLabel), "PassLabelNo. %d", nPass);
  pView->SetPass(nSlot, nPass, szLabel);
}

// Sequence words 1, 3 and 9 to 18 start their own camera event.
bool SequenceClearsNotify(int32_t w) { return w == 1 || w == 3 || (w >= 9 && w <= 18); }

}  // namespace

// ---- HUD ----

bool COrv7CameraImpl_Hud::Start(const CameraView&, int32_t, bool) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  // The lens choice is fixed here for the whole run of the view: it needs a player plane, a Dfm
  // and flag bit 0x40, and a later change of that bit has no effect until the next Start.
  m_bDfmLens = ORV::GetPlayerPlane(pPlayer) && pPlayer->GetDfm() && (ORV::GetPlayerFlagWord(pPlayer) & 0x40u) ? 1 : 0;
  m_endTimer.m_fTimer = 0.0f;
  m_look.Reset();
  return m_apPass[0] != nullptr;
}

void COrv7CameraImpl_Hud::HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive,
                                      bool bFreeLookAllowed) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  if (!ORV::GetPlayerPlane(pPlayer) || !pInput) return;
  // The relay follows the input even while free look is not allowed, because Update feeds its
  // values to the cockpit pass in either case.
  m_relay.Update(fDelta, pInput, bFreeLookActive);
  if (bFreeLookAllowed) {
    Vector4 target;
    const Vector4* pTarget = nullptr;
    const int32_t nLock = ORV::GetPlayerLockState(pPlayer);
    // Only lock states 2 and 3 with a locked object give the look control a target; otherwise it
    // receives null.
    if (nLock == 2 || nLock == 3) {
      if (const ORV::COrv7ObjBase* pLocked = ORV::GetPlayerLockedTarget(pPlayer)) {
        target = pLocked->m_current.m_vPosition;
        pTarget = &target;
      }
    }
    m_look.Update(pTarget, Param(872, 0.2f), fDelta, pInput, false);
  }
  // This stands outside the free look test, so a look at rest raises pendingLook even when free
  // look is not allowed.
  if (m_look.IsAtRest() && GetDirector()) GetDirector()->m_eventContext.pendingLook = 1;
}

int32_t COrv7CameraImpl_Hud::Update(float fDelta) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  if (pPlayer) {
    m_mtxPose = At(pPlayer->m_current.m_mtxRotation);
    SetAnchorPosition(pPlayer->m_current.m_vPosition);
  } else {
    m_mtxPose.SetIdentity();
  }
  if (const CameraPassRecord* pPass = m_apPass[0]; pPass && pPlayer) {
    CameraPassSample pose;
    // The second relay value is reversed for the pass, so 0.25 is sampled as 0.75.
    SampleCockpitLook(pPass, m_relay.GetC(), 1.0f - m_relay.GetB(), m_relay.GetA(), 0.0f, 0.0f, &pose);
    CameraPassSample look;
    m_look.SampleLook(&look, true);
    CameraPassSample final = pose;
    CameraPassSample::Blend(pose, look, m_look.GetWeight(), &final);
    // The pass's position is put back after the blend, so the look control turns the view without
    // moving the eye. The target pose below gets the same position for the same reason.
    final.vPosition = pose.vPosition;
    Matrix44 m;
    PoseToMatrix(final, &m);
    m_mtxPose.PreMultiply(m);
    float fFov = pose.fFieldOfView;
    const float w = m_look.GetTargetBlend();
    if (w > 0.0f) {
      CameraPassSample target;
      m_look.SampleTarget(&target);
      target.vPosition = pose.vPosition;
      // The target pose starts again from the player's rotation, since m_mtxPose already contains
      // the pass and the look; the two finished poses are then mixed by w.
      Matrix44 t = At(pPlayer->m_current.m_mtxRotation);
      Matrix44 tm;
      PoseToMatrix(target, &tm);
      t.PreMultiply(tm);
      InterpolateMatrix(&m_mtxPose, t, w);
      fFov = Lerp(fFov, Param(876, FocalLengthToFov(37.8492f)), Clamp01(w));
    }
    // This comes last so that the Dfm lens wins over both the pass's field of view and the one
    // blended in for a target.
    if (m_bDfmLens) fFov = FocalLengthToFov(Param(868, 29.0f));
    m_fFieldOfView = fFov;
    final.lens.afValue[3] = kHudLensDistance;
    ApplySampleLens(final);
  }
  CommitView();
  // Only camera number 11 can finish by itself. For other numbers the test stops before the
  // timer's Update, so their timer does not advance.
  if (GetCameraNumber() == 11 && !m_endTimer.Update(pPlayer, fDelta)) return 1;
  return 0;
}

// ---- helicopter HUD ----

bool COrv7CameraImpl_HudHeli::Start(const CameraView&, int32_t, bool) {
  // Makes the first Update take its aim directly instead of easing from the m_qAim of an earlier
  // run.
  m_bFirstFrame = 1;
  return m_apPass[0] != nullptr;
}

void COrv7CameraImpl_HudHeli::HandleInput(float fDelta, const GameInputRecord*, bool, bool) {
  ORV::COrv7ObjBase* pHeli = GetPlayerObject();
  if (!pHeli || pHeli->GetCategory() != ORV::kObjCategoryHeli) return;
  ORV::HeliCameraReadings h;
  ORV::GetHeliCameraReadings(pHeli, &h);
  // Each control value covers this share of its remaining distance: 0.025 at a fDelta of 1/60. The
  // clamp stops a long frame, above about 0.67 seconds, from overshooting.
  const float f = Clamp01(1.5f * fDelta);
  for (int32_t i = 0; i < 3; ++i) m_afControl[i] = std::clamp(Lerp(m_afControl[i], h.afControl[i], f), -1.0f, 1.0f);
  float fLimit = Param(688, 0.5f);
  // A stored 0 would make the division below undefined, so it counts as 0.5.
  if (fLimit == 0.0f) fLimit = 0.5f;
  // The timer runs back down when the pull back ends, so the view returns along the same curve.
  // With a limit of 0.5, a timer of 0.25 gives the curve an input of 0.5.
  m_fPullBackTimer = std::clamp(m_fPullBackTimer + (h.bPullBack ? fDelta : -fDelta), 0.0f, fLimit);
  m_fPullBack = EaseInOutPow20(m_fPullBackTimer / fLimit);
}

int32_t COrv7CameraImpl_HudHeli::Update(float) {
  ORV::COrv7ObjBase* pHeli = GetPlayerObject();
  const CameraPassRecord* pPass = m_apPass[0];
  if (!pHeli || pHeli->GetCategory() != ORV::kObjCategoryHeli || !pPass) {
    m_mtxPose.SetIdentity();
    CommitView();
    return 0;
  }
  ORV::HeliCameraReadings h;
  ORV::GetHeliCameraReadings(pHeli, &h);
  const Vector4& pos = pHeli->m_current.m_vPosition;
  m_mtxPose = At(pHeli->m_current.m_mtxRotation);
  SetAnchorPosition(pos);
  CameraPassSample pose;
  // The controls run from -1 to 1 and the pass expects 0 to 1, with the second axis reversed: 0.5
  // becomes 0.75 on the first and 0.25 on the second.
  SampleHeliCockpit(pPass, 0.5f, 0.5f, (m_afControl[0] + 1.0f) * 0.5f, (1.0f - m_afControl[1]) * 0.5f, 0.0f, 0.0f,
                    m_fPullBack, &pose);
  Matrix44 m;
  PoseToMatrix(pose, &m);
  m_mtxPose.PreMultiply(m);

  Matrix44 g;
  if (h.nLockMode == 2) {
    // While lock mode 2 looks straight at its target, m_vSmoothed goes stale. This flag makes the
    // first update after that mode copy the target instead of easing from the old point.
    m_bSnap = 1;
    Matrix34 r;
    LookRotationLocal(h.vSnapTarget, RotationOf(m_mtxPose), &r);
    g = At(r);
  } else {
    // In other snap states the last stored target is kept and still followed.
    if (h.nSnapState == 1) m_vTarget = h.vSnapStored;
    if (m_bSnap) {
      m_vSmoothed = {m_vTarget.x, m_vTarget.y, m_vTarget.z, 0.0f};
      m_bSnap = 0;
    } else {
      // The share of the way moved per update is 0.05 by default. Lock mode 1 goes there at once
      // and is tested first, so it wins over a pending helicopter, which freezes the smoothed
      // point.
      float k = Param(692, 0.05f);
      if (h.nLockMode == 1) k = 1.0f;
      else if (h.nPendingCategory == ORV::kObjCategoryHeli) k = 0.0f;
      m_vSmoothed = {Lerp(m_vSmoothed.x, m_vTarget.x, k), Lerp(m_vSmoothed.y, m_vTarget.y, k),
                     Lerp(m_vSmoothed.z, m_vTarget.z, k), m_vSmoothed.w};
    }
    const Vector4 d = {m_vSmoothed.x - pos.x, m_vSmoothed.y - pos.y, m_vSmoothed.z - pos.z, 1.0f};
    PartialLookAt(m_mtxPose, d, 1.0f, &g);
  }
  const Vector4 q = zylib::RotationMatrixToQuaternion(RotationOf(g));
  if (m_bFirstFrame) {
    m_qAim = q;
    m_bFirstFrame = 0;
    m_mtxPose.PreMultiply(g);
  } else {
    // A second easing, on the angle, follows the one on the target point. For a fixed aim, 10
    // degrees of difference shrink to 7 and then 4.9, whatever fDelta is.
    m_qAim = zylib::QuaternionSlerp(m_qAim, q, kAimFollow);
    Matrix34 r;
    zylib::QuaternionToMatrix34(&r, m_qAim);
    m_mtxPose.PreMultiply(At(r));
  }
  m_fFieldOfView = pose.fFieldOfView;
  pose.lens.afValue[3] = Len(m_mtxPose.row[3]);
  ApplySampleLens(pose);
  CommitView();
  return 0;
}

// ---- HUD impact ----

bool COrv7CameraImpl_HudImpact::Start(const CameraView&, int32_t, bool bTrial) {
  m_fPassTime = 0.0f;
  m_bSpecialPass = 0;
  m_bEnded = 0;
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!pDirector) return false;
  ORV::CameraEventContext& context = pDirector->m_eventContext;
  const int32_t w = context.sequenceWord;
  // Sequence words 2 and 4 bypass the pass choice by label below. They also drop the camera event,
  // as do words 1, 3 and 9 to 18, which still choose a pass.
  const bool bSkip = w == 2 || w == 4;
  if (bSkip || SequenceClearsNotify(w)) m_bNotify = 0;
  SetFollowedObject(context.target.Get());
  // With words 2 and 4 but no target object, slot 2 keeps what it already held, and that decides
  // the result of Start.
  if (GetFollowedObject()) {
    if (w == 2) {
      SetNumberedPass(this, 2, 222);
      m_bSpecialPass = 1;
    } else if (w == 4) {
      SetNumberedPass(this, 2, 224);
    }
  }
  if (!bSkip) {
    const int32_t k = context.passLabel;
    if (k != 0) {
      SetPassByLabelNumber(k);
      // A labelled pass must also be known to the follow set. The refusal comes before the world
      // is told anything, so there is no event to undo.
      if (pDirector->m_followSet.Query(PassLabelToPassNumber(k)) == 0) return false;
    } else {
      m_bNormalSpeed = context.targetFlags[1] ? 1 : 0;
      if (m_bNormalSpeed) SetPass(2, 31, "cockpit impact normal");
      else SetPass(2, 30, "cockpit impact slow");
    }
  }
  // A trial start skips the world events and the HUD hiding, but the pass choice and the flags set
  // above remain in the view.
  if (!bTrial) {
    ORV::CameraDirectorWorld* pWorld = pDirector->World();
    if (m_bNotify && pWorld) pWorld->CameraEventStartForPass(GetActivePassNumber(), 0, 0);
    // The same m_bSpecialPass value is handed to ClearHudHide in Stop, so it must not change in
    // between.
    context.SetHudHide(m_bSpecialPass != 0);
    if (pWorld) pWorld->ImpactCameraStart(context.target.Get(), m_anPassNumber[2], context.targetFlags[2] != 0);
  }
  return m_apPass[2] != nullptr;
}

bool OverrideImpactPassKinds(const COrv7CameraImpl& view, int32_t* pFirst, int32_t* pSecond, int32_t* pThird) {
  const CameraPassRecord* pPass = view.GetPassData(0);
  // A missing pass gives -1, which matches none of the kinds below.
  const int32_t nKind = pPass ? pPass->GetKind() : -1;
  ORV::COrv7CameraGameDirector* pDirector = view.GetDirector();
  ORV::CameraDirectorWorld* pWorld = pDirector ? pDirector->World() : nullptr;
  const bool bEasing =
      nKind == 2 || nKind == 17 || nKind == 25 || (pWorld && pWorld->HasPassAssignEntry(view.GetActivePassNumber()));
  // The three outputs become 7 for these kinds or when the world has an assign entry for the
  // active pass. Null outputs are skipped, and the result is false either way, so a change shows
  // only in the outputs.
  if (bEasing) {
    if (pFirst) *pFirst = 7;
    if (pSecond) *pSecond = 7;
    if (pThird) *pThird = 7;
  }
  return false;
}

bool COrv7CameraImpl_HudImpact::OverridePassKinds(int32_t* pFirst, int32_t* pSecond, int32_t* pThird) {
  return OverrideImpactPassKinds(*this, pFirst, pSecond, pThird);
}

int32_t COrv7CameraImpl_HudImpact::Update(float fDelta) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  CameraPassSample s;
  // Sampling comes before the time is advanced, so the first update shows time 0. Without a pass
  // in slot 2 the view finishes on its first update.
  const bool bPlaying =
      m_apPass[2] && ORV::COrv7CameraPassDataBase::Sample(m_apPass[2], m_fPassTime, false, &s);
  if (pPlayer) {
    m_mtxPose = At(pPlayer->m_current.m_mtxRotation);
    SetAnchorPosition(pPlayer->m_current.m_vPosition);
    if (m_apPass[0]) {
      CameraPassSample n;
      // Fixed values of 0.5 keep the resting pose independent of the player's controls.
      SampleCockpitLookAxes(m_apPass[0], 0.5f, 0.5f, 0.5f, &n);
      Matrix44 m;
      PoseToMatrix(n, &m);
      m_mtxPose.PreMultiply(m);
    }
    if (m_apPass[2] && GetFollowedObject()) {
      Vector4 f;
      GetFollowedPosition(&f);
      const Vector4& p = pPlayer->m_current.m_vPosition;
      // The direction runs from the player to the followed object, shifted by the pass's animated
      // target: with f.x 100, p.x 80 and a shift of 5, x is 25.
      const Vector4 look = {f.x - p.x + s.vTarget.x, f.y - p.y + s.vTarget.y, f.z - p.z + s.vTarget.z, 1.0f};
      Matrix44 l;
      PartialLookAt(m_mtxPose, look, 1.0f, &l);
      m_mtxPose.PreMultiply(l);
    }
  } else {
    m_mtxPose.SetIdentity();
  }
  if (m_apPass[2]) {
    m_fFieldOfView = s.fFieldOfView;
    s.lens.afValue[3] = kHudLensDistance;
    ApplySampleLens(s);
    // Cleared in every update with a pass, except at normal speed.
    if (!m_bNormalSpeed && m_pOwner) m_pOwner->m_flags.bTimeScale = 0;
  }
  m_fPassTime += fDelta;
  CommitView();
  if (bPlaying) return 0;
  // Set only when the pass has run out; Stop then reports 0 to the world, and 1 when the view was
  // cut short.
  m_bEnded = 1;
  return 1;
}

void COrv7CameraImpl_HudImpact::Stop(const CameraView&) {
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!pDirector) return;
  ORV::CameraDirectorWorld* pWorld = pDirector->World();
  if (m_bNotify && pWorld) pWorld->CameraEventFinish(0, 0, m_bEnded ? 0 : 1);
  pDirector->m_eventContext.ClearHudHide(m_bSpecialPass != 0);
  if (pWorld) pWorld->ImpactCameraEnd();
}

bool SaveImpactTarget(const COrv7CameraImpl& view, CameraViewState* pOut) {
  const ORV::COrv7CameraGameDirector* pDirector = view.GetDirector();
  if (!pDirector || !pOut) return false;
  const ORV::CameraEventContext& c = pDirector->m_eventContext;
  // Writes three words: target handle, pass label and two flags packed into separate bytes, so
  // both flags set give 0x101. The third target flag is not stored, and loading passes false in
  // its place.
  return pOut->PutI32(ViewStateHandleWord(c.target)) && pOut->PutI32(c.passLabel) &&
         pOut->PutI32(c.targetFlags[0] | (c.targetFlags[1] << 8));
}

bool LoadImpactTarget(COrv7CameraImpl& view, const CameraViewState& state, uint32_t uAt) {
  ORV::COrv7CameraGameDirector* pDirector = view.GetDirector();
  int32_t nHandle = 0, nLabel = 0, nFlags = 0;
  if (!pDirector || !state.GetI32(uAt, &nHandle) || !state.GetI32(uAt + 4, &nLabel) ||
      !state.GetI32(uAt + 8, &nFlags))
    return false;
  ORV::COrv7ObjBase* pTarget = nullptr;
  if (!ReadResolvedViewStateHandle(nHandle, &pTarget)) return false;
  // Labels outside 0 to 255 and flag bits other than 0x001 and 0x100 are refused. The checks all
  // come before the first write, so a refused state leaves the event context as it was.
  if (nLabel < 0 || nLabel > 255 || (static_cast<uint32_t>(nFlags) & ~0x0101u) != 0) return false;
  ORV::CameraEventContext& c = pDirector->m_eventContext;
  c.SetTarget(pTarget, (nFlags & 1) != 0, (nFlags & 0x100) != 0, false);
  c.passLabel = nLabel;
  return true;
}

bool COrv7CameraImpl_HudImpact::SaveState(CameraViewState* pState) const {
  if (!pState || !GetDirector()) return false;
  // The words are gathered in a local state, so a failure halfway leaves the caller's state
  // untouched.
  CameraViewState out;
  if (!out.PutI32(GetCameraNumber()) || !SaveImpactTarget(*this, &out)) return false;
  *pState = out;
  return true;
}

bool COrv7CameraImpl_HudImpact::LoadState(const CameraViewState& state) {
  int32_t nCamera = -1;
  // A state saved under another camera number is refused. That number fills the first four bytes,
  // which is why the target words start at 4.
  if (!state.GetI32(0, &nCamera) || nCamera != GetCameraNumber()) return false;
  return LoadImpactTarget(*this, state, 4);
}
