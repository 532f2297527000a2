/*
 * Poses the camera for three gunner views. The door-gunner view writes straight into m_pOwner,
 * while the two gunship views build m_mtxPose, an anchor and a field of view and pass them on
 * through CommitView. Input reaches only the gunship side view: HandleInput moves its look state
 * and sway, and the following Update turns them into a pose. Player state is read afresh in each
 * Update through CameraPlayerReadings, and tuning values come from Param. All three Update methods
 * return 0, so none of these views reports an end of its own.
 */
#include "game/camera/CameraImplGunner.h"

#include <algorithm>
#include <cmath>

#include "core/math/Locator.h"
#include "core/math/Rotation.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/camera/CameraViewMath.h"
#include "game/input/GameInputRecord.h"

using zylib::Matrix34;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;
constexpr float kPi = 3.1415927f;
constexpr float kSwayDecay = 0.95f;
constexpr float kSwayLimit = 0.2f;
constexpr float kSwayRate = 1.0f;
constexpr float kLookBlendTime = 1.0f;

// The default applies only while there is no parameter instance; a stored 0 is returned as 0, so
// callers that divide by the result check it themselves.
float Param(size_t uOffset, float fDefault) {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  return p ? p->GetFloat(uOffset) : fDefault;
}

// A gunner seat's camera seat: its two world poses and their fields of view.
struct Seat {
  // Pose A is the one shown at blend 0, outside the seat view; pose B is reached at blend 1, when
  // IsGunnerSeatView has held for the full blend time.
  zylib::CZyLocator locatorA;
  float fFovA = 0.0f;
  zylib::CZyLocator locatorB;
  float fFovB = 0.0f;
};

// Flags 1, 1 and the four values at the offsets.
LensBlock GunnerLens(size_t u0, size_t u1, size_t u2, size_t u3) {
  LensBlock b;
  b.nEnable = 1;
  b.nFlag = 1;
  b.afValue[0] = Param(u0, 0.0f);
  b.afValue[1] = Param(u1, 0.0f);
  b.afValue[2] = Param(u2, 0.0f);
  b.afValue[3] = Param(u3, 0.0f);
  return b;
}

float Len(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

// ---- door-gunner seat ----

int32_t COrv7CameraImpl_Gunner::Update(float fDelta) {
  if (!m_pOwner) return 0;
  // The manager's current view is copied first, so without a gunner seat the owner camera simply
  // carries that view; with a seat, rotation, anchor, position and field of view are overwritten
  // below.
  if (const COrv7CameraManager* pManager = COrv7CameraManager::GetInstance()) {
    const CameraView& v = pManager->GetView();
    m_pOwner->m_locator.m_mtxRotation = v.m_locator.m_mtxRotation;
    m_pOwner->m_locator.m_vPosition = v.m_locator.m_vPosition;
    m_pOwner->m_vAnchor = v.m_vAnchor;
    m_pOwner->m_fFieldOfView = v.m_fFieldOfView;
  }
  const ORV::ICameraPlayerReadings& r = ORV::CameraPlayerReadings();
  ORV::COrv7ObjBase* pSeat = GetPlayerObject();
  Seat seat;
  if (r.GetGunnerCameraSeat(pSeat, &seat.locatorA, &seat.fFovA, &seat.locatorB, &seat.fFovB)) {
    const bool bSeatView = r.IsGunnerSeatView(pSeat);
    // The timer runs up in the seat view and down outside it, so a change of mind halfway turns
    // back from the current blend without a jump. With the 0.1 second blend time and a fDelta of
    // 0.025, the change takes four updates.
    m_fBlendTimer = std::clamp(m_fBlendTimer + (bSeatView ? fDelta : -fDelta), 0.0f, m_fBlendTime);
    // A blend time of 0 would divide by zero, so it switches between the two poses at once
    // instead.
    const float d = m_fBlendTime > 0.0f ? EaseInOut(-10.0f, m_fBlendTimer / m_fBlendTime, 0.5f, 0.5f)
                                        : (bSeatView ? 1.0f : 0.0f);
    const Vector4 q = zylib::QuaternionSlerpNormalized(zylib::RotationMatrixToQuaternion(seat.locatorA.m_mtxRotation),
                                                       zylib::RotationMatrixToQuaternion(seat.locatorB.m_mtxRotation), d);
    zylib::QuaternionToMatrix34(&m_pOwner->m_locator.m_mtxRotation, q);
    const Vector4& a = seat.locatorA.m_vPosition;
    const Vector4& b = seat.locatorB.m_vPosition;
    // The seat's locators are world poses: the anchor moves onto the blended position.
    m_pOwner->m_vAnchor = {(1.0f - d) * a.x + d * b.x, (1.0f - d) * a.y + d * b.y, (1.0f - d) * a.z + d * b.z, 1.0f};
    // The anchor now carries the whole position, so the offset copied from the manager's view has
    // to go.
    m_pOwner->m_locator.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_pOwner->m_fFieldOfView = (1.0f - d) * seat.fFovA + d * seat.fFovB;
    // The last offset of each group, 640 and 656, fills lens value 3 although it is the lowest of
    // its four.
    LensBlock::Blend(GunnerLens(644, 648, 652, 640), GunnerLens(660, 664, 668, 656), d, &m_pOwner->m_lens);
  }
  if (const ORV::COrv7ObjBase* pPlayer = GetPlayerObject()) {
    const Vector4& p = pPlayer->m_current.m_vPosition;
    constexpr float e = 1.0f / 65536.0f;
    // This runs after the seat blend and overrides it: a player within 1/65536 of the origin on
    // all three axes, such as (0, 0.00001, 0), gets a field of view of 0.
    if (std::fabs(p.x) < e && std::fabs(p.y) < e && std::fabs(p.z) < e) m_pOwner->m_fFieldOfView = 0.0f;
  }
  return 0;
}

float COrv7CameraImpl_Gunner::GetFocalLength() const {
  Seat seat;
  // Only the result of the call matters here; the poses it fills are dropped.
  if (ORV::CameraPlayerReadings().GetGunnerCameraSeat(GetPlayerObject(), &seat.locatorA, &seat.fFovA, &seat.locatorB,
                                                      &seat.fFovB))
    return COrv7CameraImpl::GetFocalLength();
  return FovToFocalLengthScaled(GetFieldOfView() * kRadToDeg);
}

// ---- gunship side view ----

void COrv7CameraImpl_GunShip::HandleInput(float fDelta, const GameInputRecord* pInput, bool, bool bFreeLookAllowed) {
  float b = 0.0f, c = 0.0f;
  if (bFreeLookAllowed && pInput) {
    m_look.Update(nullptr, kLookBlendTime, fDelta, pInput, true);
    b = GameInputAxis(pInput->fLookB);
    c = GameInputAxis(pInput->fLookC);
  }
  // The decay is applied once per call, not scaled by fDelta. With no input, 0.2 falls to 0.19 and
  // then 0.1805. A steady axis value of 0.5 at a fDelta of 1/60 settles near 0.158, while a value
  // of 1 would settle near 0.317 and is held at 0.2.
  m_fSwayX = std::clamp((m_fSwayX + kSwayRate * b * fDelta) * kSwayDecay, -kSwayLimit, kSwayLimit);
  m_fSwayY = std::clamp((m_fSwayY - kSwayRate * c * fDelta) * kSwayDecay, -kSwayLimit, kSwayLimit);
}

int32_t COrv7CameraImpl_GunShip::Update(float fDelta) {
  ORV::COrv7ObjBase* pPlayer = GetPlayerObject();
  const CameraPassRecord* pPass = m_apPass[0];
  // Without a player or a pass in slot 0 an identity pose is committed, and the zoom blend stays
  // where it was.
  if (!pPlayer || !pPass) {
    m_mtxPose.SetIdentity();
    CommitView();
    return 0;
  }
  const float fZoomTime = Param(256, 0.3f);
  // The step is the share of the zoom time that has passed: 0.03 seconds of 0.3 moves the blend by
  // 0.1. A zoom time of 0 gives a step of 1, which completes the zoom in one update.
  const float fStep = fZoomTime > 0.0f ? fDelta / fZoomTime : 1.0f;
  m_fZoomBlend = std::clamp(m_fZoomBlend + (ORV::CameraPlayerReadings().IsGunnerZoomView(pPlayer) ? fStep : -fStep), 0.0f, 1.0f);

  Matrix34 heading, yaw, pitch, rows;
  HeadingRotation(pPlayer->m_current.m_mtxRotation, &heading);
  yaw.SetRotationY(Param(268, 90.0f) * kDegToRad);
  pitch.SetRotationX(Param(264, 0.0f) * kDegToRad);
  rows.Multiply(heading, yaw);  // yaw then the heading
  Matrix34 turned;
  turned.Multiply(rows, pitch);  // pitch first
  SetAnchorPosition(pPlayer->m_current.m_vPosition);
  // The sway is used twice, here as a shift in the view's plane and below as yaw and pitch in
  // radians. At its limit it shifts by 0.2 units and turns by about 11.5 degrees, so changing
  // kSwayLimit changes both.
  m_mtxPose.SetRotationTranslation(turned, m_fSwayX, m_fSwayY, 0.0f);

  CameraPassSample look;
  m_look.SampleLook(&look, false);
  Matrix44 lookMatrix;
  PoseToMatrix(look, &lookMatrix);
  m_mtxPose.PreMultiply(lookMatrix);
  Matrix34 swayYaw, swayPitch, sway;
  swayYaw.SetRotationY(m_fSwayX);
  swayPitch.SetRotationX(m_fSwayY);
  sway.Multiply(swayPitch, swayYaw);  // yaw, then pitch
  Matrix44 swayMatrix;
  swayMatrix.SetRotationTranslation(sway, 0.0f, 0.0f, 0.0f);
  m_mtxPose.PreMultiply(swayMatrix);

  CameraPassSample pose;
  // Only the field of view and the lens are taken from this sample; the direction comes from the
  // heading, the look state and the sway.
  SampleGunshipLook(pPass, 0.0f, 0.0f, &pose);
  const float fZoomFov = Param(260, FocalLengthToFov(9.0f));
  m_fFieldOfView = pose.fFieldOfView + (fZoomFov - pose.fFieldOfView) * m_fZoomBlend;
  // The length is read after both multiplications, so it includes any offset that the look pose
  // adds to the sway.
  pose.lens.afValue[3] = Len(m_mtxPose.row[3]);
  ApplySampleLens(pose);
  CommitView();
  return 0;
}

// ---- gunship weapon monitor ----

int32_t COrv7CameraImpl_GunShipGunnerVision::Update(float) {
  static constexpr size_t kMonitorFov[3] = {164, 188, 212};
  static constexpr float kMonitorFocal[3] = {2.0f, 7.0f, 13.0f};
  // The constructor turns a monitor number outside 0 to 2 into 0, which keeps this index inside
  // both arrays; code that sets m_nMonitor later must keep to that range.
  float fFov = Param(kMonitorFov[m_nMonitor], FocalLengthToFov(kMonitorFocal[m_nMonitor]));
  zylib::CZyLocator sight;
  if (ORV::CameraPlayerReadings().GetAimLocator(GetPlayerObject(), &sight, -1, 0)) {
    // The owner's lens returns to its default block only when an aim locator was found; otherwise
    // it stays as it is and the sight falls back to the world origin, unturned.
    if (m_pOwner) m_pOwner->m_lens = LensBlock{};
  } else {
    sight.m_mtxRotation.SetIdentity();
    sight.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  }
  m_fFieldOfView = fFov;
  m_mtxPose.SetRotationTranslation(sight.m_mtxRotation, 0.0f, 0.0f, 0.0f);
  SetAnchorPosition(Vector4{sight.m_vPosition.x, sight.m_vPosition.y, sight.m_vPosition.z, 1.0f});
  CommitView();
  if (m_pOwner) {
    Matrix34 half;
    // The half turn goes onto the owner's rotation after CommitView, so m_mtxPose keeps the
    // sight's own direction.
    half.SetRotationY(kPi);
    Matrix34 rows;
    rows.Multiply(m_pOwner->m_locator.m_mtxRotation, half);  // the half turn first
    m_pOwner->m_locator.m_mtxRotation = rows;
  }
  return 0;
}
