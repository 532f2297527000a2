/*
 * Builds the outside view of the player from a pass sampled by steering and look input.
 * HandleInput must run before Update in a frame for fresh input to count: it smooths the turn
 * value into m_fSway and feeds the relay and m_look, which Update then reads. Update samples the
 * pass, blends in the free look, places the result in the follow frame and finally swings it
 * toward a locked target. The pose stays relative to the player's position, which is set as the
 * anchor.
 */
#include "game/camera/CameraImplThirdPerson.h"

#include <algorithm>
#include <cmath>

#include "game/camera/CameraGame.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraViewMath.h"
#include "game/object/core/ObjBase.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

float Clamp01(float f) { return std::clamp(f, 0.0f, 1.0f); }

float Param(size_t uOffset, float fDefault) {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  return p ? p->GetFloat(uOffset) : fDefault;
}

Matrix34 Rotation(const Matrix44& m) {
  Matrix34 r;
  r.row[0] = m.row[0];
  r.row[1] = m.row[1];
  r.row[2] = m.row[2];
  return r;
}

Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float Len(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 0.0f};
}

}  // namespace

COrv7CameraImpl_ThirdPerson::COrv7CameraImpl_ThirdPerson(COrv7CameraGame* pOwner,
                                                         ORV::COrv7CameraGameDirector* pDirector)
    : COrv7CameraImpl(pOwner, pDirector) {
  m_mtxFrame.SetIdentity();
  m_mtxTargetLook.SetIdentity();
}

bool COrv7CameraImpl_ThirdPerson::Start(const CameraView&, int32_t, bool) {
  m_look.Reset();
  m_fSwayVelocity = 0.0f;
  m_fSway = 0.5f;
  m_mtxFrame.SetIdentity();
  m_endTimer.m_fTimer = 0.0f;
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  // Latched for the whole view. Update also tests the flag itself, so a view started with 0 here
  // still takes the locator's rotation while the flag is set, and otherwise keeps its last frame.
  m_bFollowViewLocator = ORV::GetPlayerPlane(pPlayer) && !ORV::TestDfmCameraFlag(pPlayer) ? 1 : 0;
  return m_apPass[0] != nullptr;
}

void COrv7CameraImpl_ThirdPerson::HandleInput(float fDelta, const GameInputRecord* pInput, bool bFreeLookActive,
                                              bool bFreeLookAllowed) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  if (!ORV::GetPlayerPlane(pPlayer) || !pInput) return;
  m_relay.Update(fDelta, pInput, bFreeLookActive);
  if (bFreeLookAllowed) {
    Vector4 target;
    const Vector4* pTarget = nullptr;
    const int32_t nLock = ORV::GetPlayerLockState(pPlayer);
    // Lock states 2 and 3 supply a target position; in other states m_look gets null. The pointer
    // refers to a local copy, valid for this call.
    if (nLock == 2 || nLock == 3) {
      if (const ORV::COrv7ObjBase* pLocked = ORV::GetPlayerLockedTarget(pPlayer)) {
        target = pLocked->m_current.m_vPosition;
        pTarget = &target;
      }
    }
    // The subject the simple communication names is not offered yet (IsPlayerFlagD reads false).
    m_look.Update(pTarget, Param(144, 0.2f), fDelta, pInput, true);
  }
  // Clamping the gain to 1 stops a long frame from overshooting. With the fallback parameters, a
  // delta of 0.1, a turn value of 1 and a view at rest, the velocity becomes 0.1 and the sway
  // drops from 0.5 to 0.4; the recentring below then brings it to 0.41.
  const float g = Clamp01(Param(832, 1.0f) * fDelta);
  m_fSwayVelocity = (1.0f - g) * m_fSwayVelocity + g * Param(836, 1.0f) * ORV::GetPlayerTurnValue(pPlayer);
  m_fSway = Clamp01(m_fSway - m_fSwayVelocity);
  const float r = Clamp01(Param(840, 1.0f) * fDelta);
  m_fSway = (1.0f - r) * m_fSway + r * 0.5f;
}

int32_t COrv7CameraImpl_ThirdPerson::Update(float fDelta) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  const CameraPassRecord* pPass = m_apPass[0];
  if (!pPlayer || !pPass) {
    m_mtxPose.SetIdentity();
    CommitView();
    return 0;
  }
  float fA = m_relay.GetA();
  // For a plane, the control element replaces the relay's value and is remapped from -1..1 to
  // 0..1, so a neutral 0 samples the middle at 0.5.
  if (ORV::GetPlayerPlane(pPlayer)) fA = (ORV::GetPlayerControlElement(pPlayer, 7) + 1.0f) * 0.5f;
  if (m_bFollowViewLocator || ORV::TestDfmCameraFlag(pPlayer)) ORV::GetViewLocatorRotation(pPlayer, true, &m_mtxFrame);
  m_mtxPose = m_mtxFrame;
  SetAnchorPosition(pPlayer->m_current.m_vPosition);

  CameraPassSample pose;
  SampleViaPass(pPass, m_fSway, m_relay.GetB(), fA, &pose);
  ApplyCameraParameterTilt(&pose);
  CameraPassSample look;
  m_look.SampleLook(&look, true);
  CameraPassSample blended = pose;
  CameraPassSample::Blend(pose, look, m_look.GetWeight(), &blended);
  pose = blended;

  Matrix44 poseMatrix;
  PoseToMatrix(pose, &poseMatrix);
  m_mtxPose.PreMultiply(poseMatrix);
  float fFov = pose.fFieldOfView;

  const float w = m_look.GetTargetBlend();
  if (w > 0.0f) {
    CameraPassSample target;
    m_look.SampleTarget(&target);
    Matrix44 player;
    // No translation is set because the anchor already carries the player's position; adding it
    // here would count it twice.
    player.SetRotationTranslation(pPlayer->m_current.m_mtxRotation, 0.0f, 0.0f, 0.0f);
    Matrix44 targetMatrix;
    PoseToMatrix(target, &targetMatrix);
    m_mtxTargetLook = player;
    m_mtxTargetLook.PreMultiply(targetMatrix);
    BlendToTargetLook(&m_mtxPose, m_mtxTargetLook, w);
    // Moves toward the target look's field of view by the same weight: from 60 to the fallback 45
    // at w = 0.5 gives 52.5.
    fFov += (Param(148, 45.0f) - fFov) * Clamp01(w);
  }
  m_fFieldOfView = fFov;
  // Measured after the target blend, so the lens gets the final distance between camera and
  // anchor.
  pose.lens.afValue[3] = Len(m_mtxPose.row[3]);
  ApplySampleLens(pose);
  CommitView();
  // The end timer advances for camera 9 alone; other camera numbers never end from here.
  if (GetCameraNumber() == 9 && !m_endTimer.Update(pPlayer, fDelta)) return 1;
  return 0;
}

// Blends rotation and position separately so that the camera swings around a moving pivot instead
// of cutting straight across. Each position is split into pivot, distance along row 2 and a
// remainder; the parts are blended and then reassembled along the blended row 2. Distances of 10
// and 20 at w = 0.5 give 15.
void COrv7CameraImpl_ThirdPerson::BlendToTargetLook(Matrix44* pView, const Matrix44& target, float w) const {
  if (!pView || !GetPlayerObject()) return;
  Matrix44 r;
  SlerpRotationToMatrix(Rotation(*pView), Rotation(target), w, &r);
  const float c = Clamp01(w);
  const Vector4& p0 = m_look.m_vPivotNear;
  const Vector4& p1 = m_look.m_vPivotFar;
  const Vector4 d0 = Sub(pView->row[3], p0);
  const Vector4 d1 = Sub(target.row[3], p1);
  const float k = Len(d0), o = Len(d1);
  const Vector4 f0 = pView->row[2], f1 = target.row[2];
  // The remainder is whatever the distance along row 2 does not explain. Keeping it makes weights
  // 0 and 1 reproduce the two original positions, even when the pivot is off the view's axis.
  const Vector4 r0 = {d0.x - k * f0.x, d0.y - k * f0.y, d0.z - k * f0.z, 0.0f};
  const Vector4 r1 = {d1.x - o * f1.x, d1.y - o * f1.y, d1.z - o * f1.z, 0.0f};
  const float fDist = k + (o - k) * c;
  const Vector4 res = Lerp(r0, r1, c), piv = Lerp(p0, p1, c);
  const Vector4& f = r.row[2];
  r.row[3] = {f.x * fDist + res.x + piv.x, f.y * fDist + res.y + piv.y, f.z * fDist + res.z + piv.z, 1.0f};
  *pView = r;
}
