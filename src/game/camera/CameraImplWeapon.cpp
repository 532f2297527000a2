/*
 * Runs three weapon shots, in which Start picks a pass and a subject and Update plays them. The
 * gun view advances its own pass time in HandleInput, while the two missile views leave that to
 * PlayPass in Update. Those two take their subject from the director's event context and use it
 * up: the chase clears the chased weapon in Stop, the impact clears the target in Start after
 * copying it. A trial Start sets up the view but skips the HUD flags, the notices to the world and
 * that clearing.
 */
#include "game/camera/CameraImplWeapon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImplHud.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraViewMath.h"
#include "game/camera/CameraViewState.h"
#include "game/camera/CameraViewStateWords.h"
#include "game/object/core/HudRequests.h"
#include "game/object/core/ObjBase.h"
#include "game/mission/ObjHandle.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

constexpr uint32_t kHudMissileCamera = 0x40000u;

float Param(size_t uOffset, float fDefault) {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  return p ? p->GetFloat(uOffset) : fDefault;
}

// Rotation with no translation: the world position goes to the anchor, so row 3 of a pose stays an
// offset from it.
Matrix44 At(const Matrix34& r) {
  Matrix44 m;
  m.SetRotationTranslation(r, 0.0f, 0.0f, 0.0f);
  return m;
}

Matrix34 RotationOf(const Matrix44& m) {
  Matrix34 r;
  r.row[0] = m.row[0];
  r.row[1] = m.row[1];
  r.row[2] = m.row[2];
  return r;
}

float Len(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector4 Cross(const Vector4& a, const Vector4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// Unit length unless (nearly) zero.
Vector4 Normalised(const Vector4& v) {
  // The exact zeros let callers test for a missing direction with Len(...) == 0.0f.
  const float f = Len(v);
  return f > 1e-6f ? Vector4{v.x / f, v.y / f, v.z / f, 0.0f} : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

void SetNumberedPass(COrv7CameraImpl* pView, int32_t nSlot, int32_t nPass) {
  char szLabel[64];
  std::snprintf(szLabel, sizeof(szLabel), "PassLabelNo. %d", nPass);
  pView->SetPass(nSlot, nPass, szLabel);
}

// A random whole number in [0, n).
int32_t RandomBelow(ORV::CameraDirectorWorld* pWorld, int32_t n) {
  // Without a world the draw is 0, so the caller gets the first pass of its range, such as 35 from
  // 35 and 36.
  const int32_t r = pWorld ? pWorld->CrtRand() : 0;
  return n > 0 ? (r < 0 ? -r : r) % n : 0;
}

}  // namespace

// ---- gun ----

float COrv7CameraImpl_Gun::GetDuration() const {
  // Counts one interval per key: 30 keys at 0.1 s give 3 s. No pass gives 0, and Update replaces a
  // 0 by 1 before dividing.
  const CameraPassRecord* p = m_apPass[0];
  return p ? static_cast<float>(p->GetKeyCount()) * p->GetKeyInterval() : 0.0f;
}

bool COrv7CameraImpl_Gun::Start(const CameraView&, int32_t nPrevious, bool) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  if (pPlayer && pPlayer->GetDfm()) {
    const ORV::COrv7CameraPassDataBase* pBase = ORV::COrv7CameraPassDataBase::GetInstance();
    const CameraPassRecord* pDfm = pBase ? pBase->GetPass(ORV::COrv7CameraPassDataBase::kSpecialPassNumbers[2]) : nullptr;
    SetPassData(0, pDfm, "DFM GunCamera");
  }
  const bool bHoldEnd = (nPrevious == 5 || nPrevious == 14 || nPrevious == 56) && m_apPass[0];
  m_fPassTime = bHoldEnd ? GetDuration() : 0.0f;
  m_bAtEnd = 0;
  return m_apPass[0] != nullptr;
}

void COrv7CameraImpl_Gun::HandleInput(float fDelta, const GameInputRecord*, bool, bool) {
  const float fRate = m_nMode == 2 ? Param(124, 1.0f) : 1.0f;
  // Time stops at the end, so the last pose holds. The flag needs time to run past the end:
  // landing exactly on it, or a frame of 0 s there, leaves it 0.
  m_fPassTime = std::max(0.0f, m_fPassTime + fDelta * fRate);
  const float fDuration = GetDuration();
  if (m_fPassTime > fDuration) {
    m_fPassTime = fDuration;
    m_bAtEnd = 1;
  } else {
    m_bAtEnd = 0;
  }
}

int32_t COrv7CameraImpl_Gun::Update(float) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  if (pPlayer) {
    m_mtxPose = At(pPlayer->m_current.m_mtxRotation);
    SetAnchorPosition(pPlayer->m_current.m_vPosition);
  } else {
    m_mtxPose.SetIdentity();
  }
  const CameraPassRecord* pPass = m_apPass[0];
  if (pPass && pPass->IsValid() && pPass->GetKind() == 0) {
    CameraPassSample s0, st;
    ORV::COrv7CameraPassDataBase::Sample(pPass, 0.0f, false, &s0);
    ORV::COrv7CameraPassDataBase::Sample(pPass, m_fPassTime, false, &st);
    CameraPassSample d;
    d.Subtract(st, s0);
    CameraPassSample pose = s0;
    pose.Add(d);
    Matrix44 m;
    PoseToMatrix(pose, &m);
    m_mtxPose.PreMultiply(m);
    m_fFieldOfView = pose.fFieldOfView;
    ORV::COrv7CameraGameDirector* pDirector = GetDirector();
    ORV::CameraDirectorWorld* pWorld = pDirector ? pDirector->World() : nullptr;
    Vector4 gun;
    if (pPlayer && (ORV::GetPlayerFlagWord(pPlayer) & 0x180u) && pWorld && pWorld->GetPlayerGunPosition(&gun)) {
      float fDuration = GetDuration();
      if (fDuration == 0.0f) fDuration = 1.0f;
      const Vector4& p = pPlayer->m_current.m_vPosition;
      Matrix44 turn;
      // The share of the turn toward the gun position grows with the pass: 1 s into a 4 s pass
      // gives 0.25, the end gives 1.
      PartialLookRotation(RotationOf(m_mtxPose), {gun.x - p.x, gun.y - p.y, gun.z - p.z, 0.0f}, m_fPassTime / fDuration,
                          &turn);
      m_mtxPose.PreMultiply(turn);
    }
    pose.lens.afValue[3] = Len(m_mtxPose.row[3]);
    if (m_nMode == 2) m_slow.Update(&pose.timeScale.fTimeScale, &pose.timeScale.bTimeScale);
    ApplySampleLens(pose);
  }
  CommitView();
  return 0;
}

// ---- missile chase ----

bool COrv7CameraImpl_MissileChase::Start(const CameraView& view, int32_t, bool bTrial) {
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!pDirector) return false;
  ORV::CameraDirectorWorld* pWorld = pDirector->World();
  ORV::COrv7ObjBase* pMissile = pDirector->m_eventContext.GetChasedWeapon();
  if (pMissile) {
    int32_t nState = 0, nType = 0;
    uint32_t uFlags = 0;
    Vector4 target;
    if (pWorld) pWorld->GetMissileReadings(pMissile, &nState, &uFlags, &nType, &target);
    if (nState == 1) {
      // The outgoing view picks the side: a camera 3 units along the missile's row 0 gives a dot
      // product of 3 and mirrors the pass, one on the other side leaves it alone.
      const Vector4 c = view.GetWorldPosition();
      const Vector4& m = pMissile->m_current.m_vPosition;
      const Vector4 d = {c.x - m.x, c.y - m.y, c.z - m.z, 0.0f};
      // Into the missile's frame: its rows are its axes.
      if (Dot(d, pMissile->m_current.m_mtxRotation.row[0]) > 0.0f) SetMirror(true);
    }
    SetFollowedObject(pMissile);
    // State 2 gives notice with argument 0; other states use argument 1 and give notice when bit
    // 0x10 is set. Stop reuses this pair, so the finish matches the start even when the missile's
    // readings have changed.
    if (nState == 2) {
      m_bNotify = 1;
      m_bNotifyArgument = 0;
    } else {
      m_bNotify = (uFlags & 0x10u) ? 1 : 0;
      m_bNotifyArgument = 1;
    }
    if (!bTrial) {
      ::SetHudFlag(kHudMissileCamera);
      if (pWorld) {
        pWorld->MissileCameraStart(pMissile);
        if (m_bNotify) pWorld->CameraEventStartFlag(1, 1, m_bNotifyArgument);
      }
    }
  }
  return m_apPass[0] && pMissile;
}

int32_t COrv7CameraImpl_MissileChase::Update(float fDelta) {
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!pDirector || !pDirector->m_eventContext.GetChasedWeapon()) {
    if (pDirector) pDirector->RaiseEvent(24);
    return 0;
  }
  if (!PlayPass(fDelta, 0, nullptr, nullptr, false)) m_fPassTime = 0.0f;
  return 0;
}

void COrv7CameraImpl_MissileChase::Stop(const CameraView&) {
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!pDirector) return;
  pDirector->m_eventContext.ClearChasedWeapon();
  ::ClearHudFlag(kHudMissileCamera);
  if (m_bNotify && pDirector->World()) pDirector->World()->CameraEventFinish(1, m_bNotifyArgument, 0);
}

void COrv7CameraImpl_MissileChase::AdjustViewMatrix(Matrix44* pOut) const {
  ORV::COrv7ObjBase* pMissile = GetFollowedObject();
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  ORV::CameraDirectorWorld* pWorld = pDirector ? pDirector->World() : nullptr;
  int32_t nState = 0, nType = 0;
  uint32_t uFlags = 0;
  Vector4 target;
  // The readings have to be fetched before nType is tested; the || chain evaluates from left to
  // right, so the type is filled in by then and null pointers have been ruled out.
  if (!pOut || !pMissile || !pWorld || !pWorld->GetMissileReadings(pMissile, &nState, &uFlags, &nType, &target) ||
      (nType != 12 && nType != 13)) {
    COrv7CameraImpl::AdjustViewMatrix(pOut);
    return;
  }
  Vector4 position;
  GetFollowedPosition(&position);
  const Vector4 forward = Normalised({target.x - position.x, target.y - position.y, target.z - position.z, 0.0f});
  if (Len(forward) == 0.0f) {  // target at the missile: no direction
    COrv7CameraImpl::AdjustViewMatrix(pOut);
    return;
  }
  // For a forward of (0, 0, 1) this gives the side (1, 0, 0), and row 1 below becomes (0, 1, 0).
  Vector4 side = Normalised(Cross({0.0f, 1.0f, 0.0f, 0.0f}, forward));
  // A vertical shot has no side from the up axis: take it from the world z axis instead.
  if (Len(side) == 0.0f) side = Normalised(Cross({0.0f, 0.0f, 1.0f, 0.0f}, forward));
  Matrix34 r;
  r.row[0] = side;
  r.row[1] = Cross(forward, side);
  r.row[2] = forward;
  pOut->SetRotationTranslationV(r, {position.x, position.y, position.z, 1.0f});
}

// ---- missile impact ----

bool COrv7CameraImpl_MissileImpact::Start(const CameraView&, int32_t nPrevious, bool bTrial) {
  m_bNotify = 1;
  m_bNotifyArgument = 1;
  m_bScaleBySize = 0;
  m_bKeepTimeScale = 1;
  m_bSpecialPass = 0;
  m_bKeepFixedFrame = 0;
  m_bEnded = 0;
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!pDirector) return false;
  ORV::CameraDirectorWorld* pWorld = pDirector->World();
  ORV::CameraEventContext& context = pDirector->m_eventContext;
  const int32_t k = context.passLabel;
  const int32_t nImpactPass = PassLabelToPassNumber(k);
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  const bool bSizeCondition =
      pPlayer && (pDirector->m_abEventFlags[14] || (ORV::GetPlayerFlagWord(pPlayer) & 0x180u) != 0);
  ORV::COrv7ObjBase* pSubject = nullptr;
  // Pass 337 keeps a helicopter player out of this branch and goes on to the anchor or target
  // shot.
  if (pPlayer && pPlayer->GetCategory() == ORV::kObjCategoryHeli && nImpactPass != 337) {
    m_nShotKind = kShotHeli;
    if (k != 0) {
      pSubject = context.target.Get();
      SetNumberedPass(this, 0, nImpactPass);
      m_bFollowUp = 1;
      // Leaving here skips the shared tail, so the target stays in the context and nothing is
      // announced.
      if (pDirector->m_followSet.Query(nImpactPass) == 0) return false;
    } else {
      pSubject = &context.smoothObject;
      // After cameras 19 and 22 the pass is 35 or 36 with notice argument 0; otherwise it is 37,
      // 38 or 39.
      if (nPrevious == 19 || nPrevious == 22) {
        m_bNotifyArgument = 0;
        SetNumberedPass(this, 0, 35 + RandomBelow(pWorld, 2));
      } else {
        SetNumberedPass(this, 0, 37 + RandomBelow(pWorld, 3));
      }
    }
  } else if (nPrevious == 65) {
    m_nShotKind = kShotAnchor;
    SetNumberedPass(this, 0, 44);
    pSubject = &context.anchorObject;
  } else {
    m_nShotKind = kShotTarget;
    pSubject = context.target.Get();
    const bool bGameSubject = ORV::IsGameObjKind(pSubject);
    const int32_t w = context.sequenceWord;
    // Words 2 and 4 force their own pass; 1, 3 and 9 to 18 leave the choice to the label and flags
    // below. All of these run without a notice.
    if (w == 2 || w == 4) {
      if (w == 2) {
        SetNumberedPass(this, 0, 222);
        m_bSpecialPass = 1;
      } else {
        SetNumberedPass(this, 0, 224);
        m_bKeepFixedFrame = 1;
      }
      m_bNotify = 0;
    } else {
      if (w == 1 || w == 3 || (w >= 9 && w <= 18)) m_bNotify = 0;
      if (k != 0) {
        if (bSizeCondition) {
          if (const zylib::CZyLocator* pPose = ORV::CameraPlayerReadings().GetEngineLocator(pPlayer, false)) {
            // The heading comes from row 2 of the engine locator, without its pitch: (0, 0, 1)
            // gives 0, (1, 0, 0) gives a quarter turn.
            const Vector4& f = pPose->m_mtxRotation.row[2];
            SetFixedHeading(std::atan2(f.x, f.z));
          }
        }
        SetNumberedPass(this, 0, nImpactPass);
        m_bFollowUp = 1;
        if (pDirector->m_followSet.Query(nImpactPass) == 0) return false;
      } else {
        // With this member at 0, Update switches off the owner's time scale after each played
        // frame.
        m_bKeepTimeScale = context.targetFlags[1] ? 1 : 0;
        // First match wins: pass 25 for flag 0, 26 to 29 for a game subject of category 4, 17 to
        // 24 for the rest, which alone scale the field of view by size.
        if (context.targetFlags[0]) {
          SetNumberedPass(this, 0, 25);
        } else if (bGameSubject && pSubject->GetCategory() == 4) {
          SetNumberedPass(this, 0, 26 + RandomBelow(pWorld, 4));
        } else {
          SetNumberedPass(this, 0, 17 + RandomBelow(pWorld, 8));
          m_bScaleBySize = 1;
        }
      }
    }
  }
  SetFollowedObject(pSubject);
  if (!bTrial) {
    // The copies come before ClearTarget below, because SaveState writes the target, label and
    // flags from them.
    m_chasedCopy = context.chasedWeapon;
    m_targetCopy = context.target;
    m_nPassLabelCopy = context.passLabel;
    for (int32_t i = 0; i < 3; ++i) m_abTargetFlagsCopy[i] = context.targetFlags[i];
    if (pWorld && ORV::IsGameObjKind(pSubject))
      pWorld->ImpactCameraStart(pSubject, m_anPassNumber[0], context.targetFlags[2] != 0);
    if (m_bNotify && pWorld) pWorld->CameraEventStartForPass(GetActivePassNumber(), 0, m_bNotifyArgument);
    context.SetHudHide(m_bSpecialPass != 0);
    context.ClearTarget();
  }
  return m_apPass[0] != nullptr;
}

int32_t COrv7CameraImpl_MissileImpact::Update(float fDelta) {
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  ORV::COrv7ObjBase* pFollowed = GetFollowedObject();
  bool bPlaying;
  if (pDirector && pDirector->m_focus.passLabel == 1 && pFollowed) {
    // An identity rotation at the subject's position keeps the pass from turning with the subject.
    Matrix44 at;
    at.SetIdentity();
    Vector4 p;
    GetFollowedPosition(&p);
    at.row[3] = {p.x, p.y, p.z, 1.0f};
    bPlaying = PlayPass(fDelta, 0, &at, nullptr, false);
  } else {
    bPlaying = PlayPass(fDelta, 0, nullptr, nullptr, m_bKeepFixedFrame != 0);
  }
  if (m_bScaleBySize && ORV::IsGameObjKind(pFollowed) && pDirector && pDirector->World()) {
    m_fFieldOfView *= pDirector->World()->GetTargetSizeScale(pFollowed);
    CommitView();
  }
  if (!m_bKeepTimeScale && m_pOwner) m_pOwner->m_flags.bTimeScale = 0;
  if (bPlaying) return 0;
  // Pass 384 hands over to 385 inside the same view: time restarts and 0 is returned, so the
  // caller sees the shot as still playing.
  if (GetActivePassNumber() == 384) {
    SetNumberedPass(this, 0, 385);
    m_bFollowUp = 1;
    m_fPassTime = 0.0f;
    return 0;
  }
  // Tells Stop that the pass ran out; a shot cut short finishes with 1 as its last argument
  // instead of 0.
  m_bEnded = 1;
  return 1;
}

void COrv7CameraImpl_MissileImpact::Stop(const CameraView& view) {
  ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!pDirector) return;
  ORV::CameraEventContext& context = pDirector->m_eventContext;
  ORV::COrv7ObjBase* pFollowed = GetFollowedObject();
  if (pDirector->m_focus.passLabel == 1 && pFollowed) {
    Vector4 f;
    GetFollowedPosition(&f);
    const Vector4 p = view.GetWorldPosition();
    context.lookSlot.poseRows.SetIdentity();
    // Offset from the camera to the subject: a subject at x 10 seen from x 4 leaves 6.
    context.lookSlot.posePosition = {f.x - p.x, f.y - p.y, f.z - p.z, 1.0f};
    context.lookSlot.poseValid = 1;
  }
  context.smoothOn = 0;
  ORV::CameraDirectorWorld* pWorld = pDirector->World();
  if (m_bNotify && pWorld) pWorld->CameraEventFinish(0, m_bNotifyArgument, m_bEnded ? 0 : 1);
  context.ClearHudHide(m_bSpecialPass != 0);
  if (pWorld && ORV::IsGameObjKind(pFollowed)) pWorld->ImpactCameraEnd();
}

bool COrv7CameraImpl_MissileImpact::OverridePassKinds(int32_t* pFirst, int32_t* pSecond, int32_t* pThird) {
  return OverrideImpactPassKinds(*this, pFirst, pSecond, pThird);
}

// Kind 0 is left alone and returns false. Other kinds return true, and become 7 for a follow-up
// pass while the effective view is 2 or lower.
bool COrv7CameraImpl_MissileImpact::AdjustPassKind(int32_t* pKind) {
  if (!pKind || *pKind == 0) return false;
  const ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (pDirector && pDirector->m_nEffectiveView <= 2 && m_bFollowUp) *pKind = 7;
  return true;
}

bool COrv7CameraImpl_MissileImpact::SaveState(CameraViewState* pState) const {
  const ORV::COrv7CameraGameDirector* pDirector = GetDirector();
  if (!pState || !pDirector) return false;
  // Built in a local state, so a failed write leaves the caller's untouched. Four-byte words:
  // camera at 0, kind at 4, then for a target shot the handle at 8, label at 12, flags at 16 and
  // sequence word at 20, the offsets LoadState relies on.
  CameraViewState out;
  bool bOk = out.PutI32(GetCameraNumber()) && out.PutI32(m_nShotKind);
  if (m_nShotKind == kShotTarget) {
    bOk = bOk && out.PutI32(ViewStateHandleWord(m_targetCopy)) && out.PutI32(m_nPassLabelCopy) &&
          out.PutI32(m_abTargetFlagsCopy[0] | (m_abTargetFlagsCopy[1] << 8)) &&
          out.PutI32(pDirector->m_eventContext.sequenceWord);
  }
  if (!bOk) return false;
  *pState = out;
  return true;
}

bool COrv7CameraImpl_MissileImpact::LoadState(const CameraViewState& state) {
  int32_t nCamera = -1, nKind = 0;
  if (!state.GetI32(0, &nCamera) || nCamera != GetCameraNumber() || !state.GetI32(4, &nKind)) return false;
  if (nKind != 0 && nKind != kShotHeli && nKind != kShotAnchor && nKind != kShotTarget) return false;
  if (nKind == kShotTarget) {
    int32_t nWord = 0;
    // Read first, so a state too short for it fails before LoadImpactTarget runs. m_nShotKind is
    // likewise set last.
    if (!state.GetI32(20, &nWord)) return false;
    if (!LoadImpactTarget(*this, state, 8)) return false;
    GetDirector()->m_eventContext.SetSequenceWord(nWord);
  }
  m_nShotKind = nKind;
  return true;
}
