// The gunship gunner seat: view toggle, fire, weapon cycle, aim, the three mounts and the hook
// animation.
#include "game/object/ObjPlayerGunnerGunship.h"

#include <algorithm>
#include <cmath>

#include "game/arms/ObjEquipment.h"
#include "engine/model/Actor.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraGunnerParameters.h"
#include "game/input/PlaneInputSettings.h"
#include "game/object/core/IntersectManager.h"

namespace ORV {

namespace {

using zylib::Vector4;

constexpr float kDegToRad = 0.017453292f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTiny = zylib::kTinyThreshold;
constexpr float kHookFrameRate = 29.999998f;

// Animation ranges of the mounts in degrees: horizontal min, max, vertical min, max.
constexpr float kMountRanges[COrv7ObjPlayerGunnerGunship::kMounts][4] = {
    {-5.0f, 25.0f, -5.0f, 25.0f}, {-5.0f, 5.0f, -5.0f, 5.0f}, {-20.0f, 20.0f, -5.0f, 35.0f}};

// The channel of the two with the larger magnitude (the first on a tie).
float Larger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// A value mapped from [lo, hi] to [-1, 1], clamped.
float ToUnit(float v, float lo, float hi) { return std::clamp((v - lo) / (hi - lo) * 2.0f - 1.0f, -1.0f, 1.0f); }

// When both components are tiny the direction is only rounding noise, so the angle is fixed at 0
// instead of swinging about.
float Atan2Or0(float y, float x) { return std::fabs(y) < kTiny && std::fabs(x) < kTiny ? 0.0f : std::atan2(y, x); }

// Clamp into [-a, -b] (the ordered pair of the negated limits).
float ClampNeg(float v, float a, float b) { return std::clamp(v, std::min(-a, -b), std::max(-a, -b)); }

// The rotation turned about its own Y axis by fYaw, then about its own X axis by fPitch.
void TurnYawPitch(zylib::Matrix34* pRows, float fYaw, float fPitch) {
  zylib::Matrix34 ry, rx, turn;
  ry.SetRotationY(fYaw);
  rx.SetRotationX(fPitch);
  turn.Multiply(ry, rx);
  // pRows is both a factor and the result, so the old rotation is copied before it is overwritten.
  const zylib::Matrix34 m = *pRows;
  pRows->Multiply(m, turn);
}

}  // namespace

COrv7ObjPlayerGunnerGunship::COrv7ObjPlayerGunnerGunship() {
  m_nKind = kObjKindGunshipGunner;
  ResetGunship();
}

COrv7ObjPlayerGunnerGunship::~COrv7ObjPlayerGunnerGunship() = default;

// Shared by the constructor and Restart. The initial angles are negated because the stored angles
// run opposite in sign to the camera parameters, as ClampNeg does for the limits.
void COrv7ObjPlayerGunnerGunship::ResetGunship() {
  const SGunshipCameraParameters& cp = GunshipCameraParameters();
  m_fAimPitch = -cp.fInitialPitch;
  m_fAimYaw = -cp.fInitialYaw;
  for (auto& a : m_afMountAngles) a[0] = a[1] = 0.0f;
  for (Vector4& v : m_avMountPositions) v = {0.0f, 0.0f, 0.0f, 1.0f};
  m_fViewPitch = m_fAimPitch;
  m_fViewYaw = m_fAimYaw;
  m_fAimRate = cp.aafGunViewRate[0][0];
  m_nAimHit = 0;
  m_vAimPoint = {0.0f, 0.0f, 0.0f, 0.0f};
  m_pAimRequest = nullptr;
  // The held and zoom flags last only until the next UpdateLogic, which derives both from the
  // input again.
  m_bHeldView = 1;
  m_bZoomView = m_bHeldView;
  m_bGunView = 1;
  m_bHeavyWeaponEnabled = 1;
  m_bThirdPersonAllowed = 1;
  m_bHookRunning = 0;
  m_fHookTime = 0.0f;
  if (COrv7Actor* pActor = GetActor()) pActor->SetPartAnimFrame(kHookTrack, 0.0f, 0);
}

void COrv7ObjPlayerGunnerGunship::Restart() {
  COrv7ObjPlayerGunner::Restart();
  ResetGunship();
}

void COrv7ObjPlayerGunnerGunship::BindComponents() {
  COrv7ObjPlayerGunner::BindComponents();
  m_nSide = 1;
}

bool COrv7ObjPlayerGunnerGunship::IsGunnerViewActive() {
  COrv7CameraGameDirector* p = COrv7CameraGameDirector::GetInstance();
  CameraDirectorWorld* pWorld = p ? p->World() : nullptr;
  return pWorld && pWorld->GetGunnerViewFlag();
}

void COrv7ObjPlayerGunnerGunship::RaiseCameraEvent(int32_t nEvent) {
  if (COrv7CameraGameDirector* p = COrv7CameraGameDirector::GetInstance()) p->RaiseEvent(nEvent);
}

// Reads the input, moves the aim, poses the mounts and then queues the aim ray. UpdateMovement
// collects that ray's result and turns it into the mount angles that UpdateBonePose shows on a
// later call.
void COrv7ObjPlayerGunnerGunship::UpdateLogic(float fDelta, int32_t nWord) {
  COrv7ObjPlayerGunner::UpdateLogic(fDelta, nWord);
  const COrv7InputRecord& in = m_pGunnerInput ? *m_pGunnerInput : GetPlayerGunnerRecord();
  const bool bGunnerView = IsGunnerViewActive();
  if (bGunnerView && (in.uPressed & kToggleView) && m_bThirdPersonAllowed) {
    m_bGunView = m_bGunView ? 0 : 1;
    RaiseCameraEvent(m_bGunView ? kEventGunView : kEventThirdPerson);
  }
  // The trigger is written before the weapon cycle, so a fire press in the same frame as a weapon
  // change goes to the slot selected before the change.
  if (::COrv7ObjEquipment* pSlot = m_weapons.GetSelectedSlot()) {
    pSlot->m_bFirePressed = (in.uPressed & kFire) ? 1 : 0;
    pSlot->m_bFireHeld = (in.uHeld & kFire) ? 1 : 0;
  }
  if (bGunnerView && (in.uPressed & kCycle)) CycleWeapon();
  // Held view exists in third person alone; in the gun view this is 0 whatever the button does.
  m_bHeldView = !m_bGunView && (in.uHeld & kHeldView) ? 1 : 0;
  m_bZoomView = m_bHeldView;  // the side view zooms while it is held
  Aim(fDelta, in);

  const COrv7Actor* pActor = GetActor();
  for (int32_t i = 0; i < kMounts; ++i) {
    zylib::Matrix44* pm = nullptr;
    Vector4& v = m_avMountPositions[i];
    // Row 3 of the attach point's matrix is its position. If the actor or the matrix is absent the
    // mount falls back to the origin instead of keeping its last position.
    if (pActor && pActor->GetAttachPointRenderMatrix(0, &pm, kMountKeys[i], -1, 0) > 0 && pm)
      v = {pm->row[3].x, pm->row[3].y, pm->row[3].z, 1.0f};
    else
      v = {0.0f, 0.0f, 0.0f, 1.0f};
  }
  UpdateBonePose(fDelta);

  // Cleared first so that UpdateMovement finds no request, rather than an earlier one, when there
  // is no intersect manager.
  m_pAimRequest = nullptr;
  if (COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance()) {
    zylib::CZyLocator view;
    ViewLocator(&view);
    const Vector4& p = view.m_vPosition;
    const Vector4& f = view.m_mtxRotation.row[2];
    const Vector4 end = {p.x + f.x * kAimReach, p.y + f.y * kAimReach, p.z + f.z * kAimReach, 1.0f};
    m_pAimRequest = pManager->RequestSegment(p, end, 1.0f, kAimSegmentFlags, m_nObjId, false);
  }
  m_weapons.UpdateAll(fDelta);
  if (m_bHookRunning) {
    // The time grows for as long as the flag is set, without wrapping; two seconds give a frame of
    // about 60. ResetGunship sets both the flag and the time back.
    m_fHookTime += fDelta;
    if (COrv7Actor* pModel = GetActor()) pModel->SetPartAnimFrame(kHookTrack, m_fHookTime * kHookFrameRate, 0);
  }
}

// With the heavy weapon enabled the order is 0, 1, 2, 0. Without it slots 1 and 2 alternate, and
// slot 0 stays where it is with no event raised.
void COrv7ObjPlayerGunnerGunship::CycleWeapon() {
  const int32_t n = m_weapons.GetCurrentSlotIndex();
  int32_t nNext;
  if (m_bHeavyWeaponEnabled) nNext = n == 0 ? 1 : n == 1 ? 2 : 0;
  else if (n == 0) return;
  else nNext = n == 1 ? 2 : 1;
  RaiseCameraEvent(kEventWeaponCycled);
  m_weapons.SelectSlot(nNext);
}

// Input moves the view angles, and the aim angles are derived from them under their own yaw
// limits. In third person the view can therefore turn on where the aim has already stopped.
void COrv7ObjPlayerGunnerGunship::Aim(float fDelta, const COrv7InputRecord& in) {
  const SGunshipCameraParameters& cp = GunshipCameraParameters();
  float fRate = cp.fThirdPersonRate;
  const int32_t nWeapon = m_weapons.GetCurrentSlotIndex();
  if (m_bGunView && nWeapon >= 0 && nWeapon <= 2) {
    // Sensitivity is forced into 1 to 5 before it becomes the index 0 to 4, so an odd setting
    // can't read past the rate table.
    const int32_t nLevel = std::clamp(GetJoystickSensitivity(), 1, 5);
    fRate = cp.aafGunViewRate[nWeapon][nLevel - 1];
  }
  m_fAimRate = fRate;
  const float* ch = in.afAnalog;
  const float fPitchIn = Larger(ch[2], ch[4]);
  const float fYawIn = Larger(ch[3], ch[5]);
  // A non-finite sample is skipped, since once added it would stay in the accumulated angle. With
  // rate 1, delta 0.1 and input 0.5 the angle changes by -0.05.
  if (std::isfinite(fPitchIn)) m_fViewPitch += fRate * fDelta * -fPitchIn;
  if (std::isfinite(fYawIn)) m_fViewYaw += fRate * fDelta * -fYawIn;
  // Limits apply with their signs turned: limits of -0.5 and 1.0 allow -1.0 to 0.5, so an angle of
  // -1.2 becomes -1.0.
  m_fViewPitch = ClampNeg(m_fViewPitch, cp.fPitchLimit1, cp.fPitchLimit2);
  m_fViewYaw = ClampNeg(m_fViewYaw, cp.fViewYawLimit1, cp.fViewYawLimit2);
  m_fAimPitch = ClampNeg(m_fViewPitch, cp.fPitchLimit1, cp.fPitchLimit2);
  m_fAimYaw = ClampNeg(m_fViewYaw, cp.fAimYawLimit1, cp.fAimYawLimit2);
  // In the gun view the view angles are pulled back to the aim, so input beyond the aim limit does
  // not pile up and have to be undone before the gun turns back.
  if (m_bGunView) {
    m_fViewPitch = m_fAimPitch;
    m_fViewYaw = m_fAimYaw;
  }
}

// Finds the point being aimed at and works out the two angles each mount needs to face it.
int32_t COrv7ObjPlayerGunnerGunship::UpdateMovement(float fDelta) {
  const int32_t nResult = COrv7ObjPlayerGunner::UpdateMovement(fDelta);
  zylib::CZyLocator view;
  ViewLocator(&view);
  const Vector4& p = view.m_vPosition;
  const Vector4& f = view.m_mtxRotation.row[2];
  // Without a hit the aim point is the far end of the reach, so the mounts have something to turn
  // to even over open sky.
  m_vAimPoint = {p.x + f.x * kAimReach, p.y + f.y * kAimReach, p.z + f.z * kAimReach, 1.0f};
  m_nAimHit = 0;
  if (m_pAimRequest) {
    if (const COrv7IntersectManager* pManager = COrv7IntersectManager::GetInstance()) {
      // The result has to be fetched before HasHit and the hit position are read.
      pManager->FetchResult(m_pAimRequest);
      if (m_pAimRequest->HasHit()) {
        const Vector4& h = m_pAimRequest->m_vHitPosition;
        m_vAimPoint = {h.x, h.y, h.z, 1.0f};
        m_nAimHit = 1;
      }
    }
  }
  const zylib::Matrix34& r = m_current.m_mtxRotation;
  for (int32_t i = 0; i < kMounts; ++i) {
    const Vector4& m = m_avMountPositions[i];
    const Vector4 d = {m_vAimPoint.x - m.x, m_vAimPoint.y - m.y, m_vAimPoint.z - m.z, 0.0f};
    // Dot products with the rows of the rotation bring the offset into the aircraft's own axes, so
    // the mount angles don't depend on its heading or bank.
    const float x = d.x * r.row[0].x + d.y * r.row[0].y + d.z * r.row[0].z;
    const float y = d.x * r.row[1].x + d.y * r.row[1].y + d.z * r.row[1].z;
    const float z = d.x * r.row[2].x + d.y * r.row[2].y + d.z * r.row[2].z;
    // Angle zero lies along the aircraft's X axis, out of the side. A target on its Z axis gives
    // minus a quarter turn.
    const float h = Atan2Or0(-z, x);
    m_afMountAngles[i][1] = h;
    // The second argument is the horizontal distance after turning by h. For x 3, y -5, z -4 it is
    // 5, so the vertical angle is atan2(5, 5), or 45 degrees; targets below give positive angles.
    m_afMountAngles[i][0] = Atan2Or0(-y, x * std::cos(h) - z * std::sin(h));
  }
  return nResult;
}

void COrv7ObjPlayerGunnerGunship::UpdateBonePose(float fDelta) {
  COrv7Actor* pActor = GetActor();
  if (pActor) {
    for (int32_t i = 0; i < kMounts; ++i) {
      const float* range = kMountRanges[i];
      // Each range maps onto -1 to 1: on the first mount, which runs from -5 to 25 degrees, 10
      // degrees gives 0 and anything from 25 up gives 1.
      const float h = ToUnit(m_afMountAngles[i][1], range[0] * kDegToRad, range[1] * kDegToRad);
      const float v = ToUnit(m_afMountAngles[i][0], range[2] * kDegToRad, range[3] * kDegToRad);
      pActor->SetPartAnimFrameNormalized(kMountKeys[i], h, 100.0f);
      // The vertical track is the mount's key plus one, and it runs against the sign of the angle.
      pActor->SetPartAnimFrameNormalized(kMountKeys[i] + 1, -v, 100.0f);
    }
  }
  StepGearSequence(fDelta);
  COrv7ObjAnimation::Gauges& g = m_partAnimation.m_gauges;
  g.nGearState = m_nGearState;
  g.fGearRatio = GetGearRatio();
  // Bit 0x4 follows the part value in both directions while the other flag bits are kept. The
  // gauges must be filled before the part animation is updated below.
  g.uFlags = m_partAnimation.m_anValue[0] == 2 ? (g.uFlags | 0x4u) : (g.uFlags & ~0x4u);
  m_partAnimation.Update(fDelta, pActor);
}

// The eye offset is given in the aircraft's axes, so each component is laid along the matching row
// of its rotation before it is added to the position.
void COrv7ObjPlayerGunnerGunship::ViewLocator(zylib::CZyLocator* pOut) const {
  pOut->Assign(m_current);
  const Vector4& e = GunshipCameraParameters().eyeOffset;
  const zylib::Matrix34& m = m_current.m_mtxRotation;
  Vector4& p = pOut->m_vPosition;
  p = {p.x + e.x * m.row[0].x + e.y * m.row[1].x + e.z * m.row[2].x,
       p.y + e.x * m.row[0].y + e.y * m.row[1].y + e.z * m.row[2].y,
       p.z + e.x * m.row[0].z + e.y * m.row[1].z + e.z * m.row[2].z, 1.0f};
  // The quarter turn makes a yaw of zero look out of the side instead of forward, the same zero
  // the mount angles use.
  TurnYawPitch(&pOut->m_mtxRotation, m_fAimYaw + kHalfPi, m_fAimPitch);
}

// Launcher -1 asks for the gunner's view. Any other number gives the mount of the current weapon
// slot, not of the launcher named.
void COrv7ObjPlayerGunnerGunship::GetAimLocator(zylib::CZyLocator* pOut, int32_t nLauncher, int32_t /*nMode*/) {
  if (nLauncher == -1) {
    ViewLocator(pOut);
    return;
  }
  pOut->Assign(m_current);
  const int32_t n = m_weapons.GetCurrentSlotIndex();
  // With no slot that matches a mount, the caller gets the plain aircraft transform.
  if (n < 0 || n >= kMounts) return;
  pOut->m_vPosition = m_avMountPositions[n];
  TurnYawPitch(&pOut->m_mtxRotation, m_afMountAngles[n][1] + kHalfPi, m_afMountAngles[n][0]);
}

float COrv7ObjPlayerGunnerGunship::GetAimPitchRatio() const {
  const SGunshipCameraParameters& cp = GunshipCameraParameters();
  const float d = cp.fPitchLimit2 - cp.fPitchLimit1;
  // The aim lies between the negated limits, so adding the second limit moves it to start at zero.
  // With limits -0.5 and 1.0, an aim of -1.0 gives 0, -0.25 gives 0.5 and 0.5 gives 1.
  return d != 0.0f ? (m_fAimPitch + cp.fPitchLimit2) / d : 0.0f;
}

float COrv7ObjPlayerGunnerGunship::GetAimYawRatio() const {
  const SGunshipCameraParameters& cp = GunshipCameraParameters();
  const float d = cp.fAimYawLimit2 - cp.fAimYawLimit1;
  return d != 0.0f ? (m_fAimYaw + cp.fAimYawLimit2) / d : 0.0f;
}

// View and aim are set together because Aim derives the aim from the view; setting the aim alone
// would be undone by the next step. The limits are applied there, not here.
void COrv7ObjPlayerGunnerGunship::SetGunAngles(float fPitch, float fYaw) {
  if (!std::isfinite(fPitch) || !std::isfinite(fYaw)) return;
  m_fAimPitch = m_fViewPitch = fPitch;
  m_fAimYaw = m_fViewYaw = fYaw;
}

void COrv7ObjPlayerGunnerGunship::EnableHeavyWeapon(bool bOn) {
  m_bHeavyWeaponEnabled = bOn ? 1 : 0;
  // The heavy weapon is slot 0. Leaving it selected would trap the player, since CycleWeapon does
  // nothing on slot 0 while the weapon is disabled.
  if (!bOn && m_weapons.GetCurrentSlotIndex() == 0) {
    RaiseCameraEvent(kEventWeaponCycled);
    m_weapons.SelectSlot(1);
  }
}

void COrv7ObjPlayerGunnerGunship::EnableThirdPersonView(bool bOn) {
  m_bThirdPersonAllowed = bOn ? 1 : 0;
  // Goes back to the gun view at once, because UpdateLogic refuses the toggle from now on and the
  // player could not leave third person.
  if (!bOn && !m_bGunView) {
    m_bGunView = 1;
    RaiseCameraEvent(kEventGunView);
  }
}

int32_t COrv7ObjPlayerGunnerGunship::GetWeaponType() const {
  const int32_t n = m_weapons.GetCurrentSlotIndex();
  return n == 0 ? 3 : n == 1 ? 2 : 1;
}

}  // namespace ORV
