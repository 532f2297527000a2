/*
 * Tracks where a view looks, both by the player's free look and toward a target, and turns that
 * into camera samples. Update runs per frame: it optionally reloads offsets from the camera
 * parameter, steps the smoothed look angles, moves the target blend and, while there is a target,
 * refreshes the aim angles. SampleLook and SampleTarget only read that state, so they reflect the
 * last update.
 */
#include "game/camera/ViewLookState.h"

#include <algorithm>
#include <cmath>

#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraViewMath.h"
#include "game/input/GameInputRecord.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

using zylib::Vector4;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// Seven times the distance a second; a frame of 1/7 s or more reaches the goal (a longer one
// would overshoot it), and a frame time that is not finite leaves the value.
float Follow(float fValue, float fGoal, float fDelta) {
  const float fShare = std::isfinite(fDelta) && fDelta > 0.0f ? std::min(fDelta * 7.0f, 1.0f) : 0.0f;
  fValue += fShare * (fGoal - fValue);
  // Snapping near zero lets a released look end at exactly 0 instead of shrinking forever.
  if (std::fabs(fValue) < 0.001f) fValue = 0.0f;
  if (fValue > kPi)
    fValue -= kTwoPi;
  else if (fValue < -kPi)
    fValue += kTwoPi;
  return fValue;
}

Vector4 LookTriple(const float* pLook, size_t uOffset, float w) {
  // Offsets are bytes: 36, 48, 64 and 76 start at floats 9, 12, 16 and 19. Float 15, between the
  // triples, is the field of view SampleLook reads.
  const float* p = pLook + uOffset / 4;
  return Vector4{p[0], p[1], p[2], w};
}

}  // namespace

float FreeLookWeight(float m) {
  if (m > 0.5f) return 1.0f;
  if (m < 0.1f) return 0.0f;
  return (m - 0.1f) / 0.4f;
}

void CameraLookAngles::Step(float fDelta, float fX, float fY) {
  fX = std::clamp(fX, -1.0f, 1.0f);
  fY = std::clamp(fY, -1.0f, 1.0f);
  // For negative input the minus cancels the stick's sign, so the limit's own sign sets the
  // direction: fX = -0.5 aims at half of fYawLeft.
  const float fGoalYaw = fX > 0.0f ? fYawRight * fX : -(fYawLeft * fX);
  const float fGoalPitch = fY > 0.0f ? fPitchUp * fY : -(fPitchDown * fY);
  fYaw = Follow(fYaw, fGoalYaw, fDelta);
  fPitch = Follow(fPitch, fGoalPitch, fDelta);
}

void ViewLookState::Reset() {
  m_angles = CameraLookAngles{};
  m_fWeight = 0.0f;
  m_fAimPitch = m_fAimYaw = 0.0f;
  m_fTarget = m_fTargetEased = 0.0f;
  m_vLookOffset = Vector4{0.0f, 1.0f, 25.0f, 1.0f};
  m_vTargetOffset = Vector4{0.0f, 1.0f, 25.0f, 1.0f};
  m_vPivotNear = Vector4{0.0f, 0.0f, 5.0f, 1.0f};
  m_vPivotFar = Vector4{0.0f, 0.5f, 8.0f, 1.0f};
}

void ViewLookState::UpdateLook(float fDelta, float fX, float fY) {
  m_angles.Step(fDelta, fX, fY);
  // Taken from the smoothed angles, not the stick, so the weight fades as the view swings back. A
  // largest angle of 0.3 gives 0.5.
  m_fWeight = FreeLookWeight(std::max(std::fabs(m_angles.fYaw), std::fabs(m_angles.fPitch)));
}

void ViewLookState::Update(const Vector4* pTarget, float fBlendTime, float fDelta, const GameInputRecord* pInput,
                           bool bReload) {
  if (bReload) {
    if (const COrv7CameraParameter* pParam = COrv7CameraParameter::GetInstance()) {
      const float* pLook = pParam->GetLook();
      m_vLookOffset = LookTriple(pLook, 36, 1.0f);
      m_vTargetOffset = LookTriple(pLook, 64, 1.0f);
      m_vPivotNear = LookTriple(pLook, 48, 1.0f);
      m_vPivotFar = LookTriple(pLook, 76, 1.0f);
    }
  }
  if (pInput) UpdateLook(fDelta, GameInputAxis(pInput->fFreeLookX), -GameInputAxis(pInput->fFreeLookY));
  const float fSign = pTarget ? 1.0f : -1.0f;
  if (fBlendTime > 0.0f)
    m_fTarget = std::clamp(m_fTarget + fSign * fDelta / fBlendTime, 0.0f, 1.0f);
  else
    m_fTarget = pTarget ? 1.0f : 0.0f;
  m_fTargetEased = EaseInOutPow20(m_fTarget);
  const ORV::COrv7ObjBase* pPlayer = nullptr;
  if (const ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager()) pPlayer = pManager->GetPlayerObj();
  // Without a target the last aim angles stay, so the view holds its direction while the blend
  // runs out.
  if (pPlayer && pTarget) AimAt(pPlayer, *pTarget, nullptr);
}

void ViewLookState::AimAt(const ORV::COrv7ObjBase* pObj, const Vector4& point, const zylib::Matrix34* pFrame) {
  if (!pObj) return;
  // A given frame replaces only the axes; the position still comes from the object.
  const zylib::Matrix34& r = pFrame ? *pFrame : pObj->m_current.m_mtxRotation;
  const Vector4 d = {point.x - pObj->m_current.m_vPosition.x, point.y - pObj->m_current.m_vPosition.y,
                     point.z - pObj->m_current.m_vPosition.z, 0.0f};
  // Into the frame: the rows are the frame's axes.
  Vector4 l = {d.x * r.row[0].x + d.y * r.row[0].y + d.z * r.row[0].z,
               d.x * r.row[1].x + d.y * r.row[1].y + d.z * r.row[1].z,
               d.x * r.row[2].x + d.y * r.row[2].y + d.z * r.row[2].z, 0.0f};
  const float fLen = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
  // Written as a negation so that a NaN length is also rejected, leaving the previous angles.
  if (!(fLen > 0.0f)) return;
  l = {l.x / fLen, l.y / fLen, l.z / fLen, 0.0f};
  m_fAimPitch = std::asin(std::clamp(l.y, -1.0f, 1.0f));
  m_fAimYaw = std::atan2(l.x, l.z);
}

void ViewLookState::SampleLook(CameraPassSample* pOut, bool bLimitYaw) const {
  if (!pOut) return;
  float fYaw = m_angles.fYaw;
  if (bLimitYaw && fYaw > 0.16f && ORV::IsPlayerLookRestricted(ORV::CurrentObjManager()
                                                                     ? ORV::CurrentObjManager()->GetPlayerObj()
                                                                     : nullptr))
    fYaw = 0.16f;
  MakeOrbitPose(m_angles.fPitch, fYaw, m_vLookOffset, Vector4{0.0f, 0.0f, 0.0f, 1.0f}, pOut);
  const COrv7CameraParameter* pParam = COrv7CameraParameter::GetInstance();
  pOut->fFieldOfView = pParam ? pParam->GetLook()[15] : 27.0f;
}

void ViewLookState::SampleTarget(CameraPassSample* pOut) const {
  if (!pOut) return;
  // Orbits the far pivot and leaves the sample's field of view as the caller had it.
  MakeOrbitPose(m_fAimPitch, m_fAimYaw, m_vTargetOffset, m_vPivotFar, pOut);
}
