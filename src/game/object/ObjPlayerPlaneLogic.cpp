// The player plane's road from input to motion: input mapping, the flight step with its pose
// overrides and engine post-steps, the cockpit instruments and the target focus.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/arms/ObjEquipment.h"
#include "game/camera/CameraFocus.h"
#include "game/input/PlaneInputSettings.h"
#include "game/input/StickAxes.h"
#include "game/input/ThrottleMode.h"
#include "game/mission/MissionData.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "game/object/ObjPlayerPlane.h"

namespace ORV {

namespace {

using zylib::Vector4;

constexpr float kTiny = zylib::kTinyThreshold;
constexpr uint32_t kDyingMask = COrv7Obj_Life::kDeadMask;

bool IsDying(const COrv7ObjBase* p) { return p && (p->m_life.m_uFlags & kDyingMask) != 0; }
bool IsVisible(const COrv7ObjBase* p) { return p && (p->m_uState & COrv7ObjBase::kActivated) != 0; }

// Copies the bit pattern without converting the value, so 1.0f becomes 1065353216. The control
// record is an integer array, and its reader has to reverse this.
int32_t FloatBits(float f) {
  int32_t n;
  std::memcpy(&n, &f, sizeof(n));
  return n;
}

// v in the frame of a rotation (the transpose applied).
Vector4 ToLocal(const zylib::Matrix34& m, const Vector4& v) {
  // Each component is the dot product with one axis of the rotation. This undoes the rotation only
  // while the rows are unit length and perpendicular. The result is a direction, hence w = 0.
  return {v.x * m.row[0].x + v.y * m.row[0].y + v.z * m.row[0].z, v.x * m.row[1].x + v.y * m.row[1].y + v.z * m.row[1].z,
          v.x * m.row[2].x + v.y * m.row[2].y + v.z * m.row[2].z, 0.0f};
}

}  // namespace

void COrv7ObjPlayerPlane::UpdateLogic(float fDelta, int32_t /*nWord*/) {
  MapInput(fDelta);
  // The snapshot sits between MapInput and FlightStep on purpose: the effects and the control
  // record below should show this frame's mapped commands and the engine outputs from before the
  // step.
  m_afFrameInputs[0] = m_engine.m_pitchInput;
  m_afFrameInputs[1] = m_engine.m_rollInput;
  m_afFrameInputs[2] = m_engine.m_yawInput;
  m_afFrameInputs[3] = m_engine.m_throttleInput;
  m_afFrameInputs[4] = m_engine.m_brakeInput;
  m_fFrameThrust = m_engine.m_thrustLevel;
  m_fFrameAfterburner = m_engine.m_afterburner;
  const float fLength = m_partAnimation.m_fLength;
  // Share of the gear animation already played: 1 s of 4 s gives 0.25. A model without a gear
  // animation has length 0 and would divide by zero. StepGearSequence runs later, so the engine
  // sees the previous frame's gear time.
  SetEngineValue(fLength > 0.0f ? m_fGearTime / fLength : 0.0f);
  FlightStep(fDelta);
  // Target selection is skipped while a target is forced on the plane or the DFM refuses a start;
  // otherwise the choice made by SelectStep would replace the target.
  if (IsTargetForced() || !CanStartDfm()) {
    m_lockon.IdleStep(fDelta);
  } else {
    Vector4 forward;
    GetForwardAxis(&forward);
    m_lockon.SelectStep(fDelta, forward);
    SetTarget(m_lockon.m_target.Get());
  }
  m_weapons.UpdateAll(fDelta);
  UpdateInstruments(fDelta);
  const float fSpeed2 = m_engine.m_speed * 2.0f;
  const int32_t nDrift = (m_engine.m_flags & COrv6FlightEnginePlayer::kDrifting) ? 1 : 0;
  const float* in = m_afFrameInputs;
  if (COrv7Obj_PlayerEffect* pEffect = m_effect.m_pPlayerEffect) {
    pEffect->Update(fDelta, in[3], in[4], m_fFrameThrust, m_fFrameAfterburner, fSpeed2, in[0], in[1], in[2], nDrift);
  }
  // Marks that a complete logic frame has run; PlaceAt then no longer measures the ground height
  // itself.
  m_uRequest |= kReqFrameRun;
  // Slots 2 to 10 repeat what the player effect received, with floats stored as bits. Slots 0 and
  // 1 are not written here.
  int32_t* r = m_anControlRecord;
  r[2] = nDrift;
  r[3] = FloatBits(in[3]);
  r[4] = FloatBits(in[4]);
  r[5] = FloatBits(fSpeed2);
  r[6] = FloatBits(in[0]);
  r[7] = FloatBits(in[1]);
  r[8] = FloatBits(in[2]);
  r[9] = FloatBits(m_fFrameThrust);
  r[10] = FloatBits(m_fFrameAfterburner);
}

void COrv7ObjPlayerPlane::MapInput(float fDelta) {
  const COrv7InputRecord* pIn = m_pInput ? m_pInput : &GetPlayerFlightRecord();
  // Returns before the engine's setters, so the engine keeps its last inputs, and neither focus
  // nor weapons are processed in such a frame.
  if (m_nControlsEnabled == 0) {
    StickAxes = {};
    return;
  }
  const PlaneInputSettings& settings = GetPlaneInputSettings();
  const float* a = pIn->afAnalog;
  const uint32_t uHeld = pIn->uHeld;
  const uint32_t uPressed = pIn->uPressed;
  float fThrottle, fBrake;
  if (settings.bAnalogThrottle) {
    // Throttle mode 1 passes the analog values on as they are; other modes bend them through the
    // engine's input curve.
    if (g_nThrottleMode == 1) {
      fThrottle = a[4];
      fBrake = a[5];
    } else {
      fThrottle = COrv6FlightEnginePlayer::InputCurve(a[4], 1);
      fBrake = COrv6FlightEnginePlayer::InputCurve(a[5], 1);
    }
  } else {
    fThrottle = (uHeld & 0x10u) ? 1.0f : 0.0f;
    fBrake = (uHeld & 0x20u) ? 1.0f : 0.0f;
  }
  float fYawA, fYawB;
  if (settings.bAnalogYaw) {
    // The two yaw directions stay separate until they reach the engine, because pressing both
    // together is a command of its own further down.
    fYawA = a[2];
    fYawB = a[3];
  } else {
    fYawA = (uHeld & 0x4u) ? 1.0f : 0.0f;
    fYawB = (uHeld & 0x8u) ? 1.0f : 0.0f;
  }
  float fPitch = a[0];
  float fRoll = a[1];
  // The stick as deflected, before holds and locks (a tail spin reads it under its lock).
  StickAxes = {std::clamp(fRoll, -1.0f, 1.0f), std::clamp(fPitch, -1.0f, 1.0f)};
  const bool bHold = HasState(kControlHold);
  if (bHold) {
    fPitch = fRoll = fThrottle = fBrake = 0.0f;
    // Setting both yaws imitates a pilot holding both, so a control hold goes through the
    // levelling branch below.
    fYawA = fYawB = 1.0f;
  }
  // Comes after the hold so that a full lock also removes the imitated yaws; reversing the two
  // blocks would let a locked plane level itself.
  if (m_uInputLock & (kLockFlightSpin | kLockFlightDestruct | kLockFlightAll)) {
    fPitch = fRoll = fYawA = fYawB = fThrottle = fBrake = 0.0f;
  } else if (m_uInputLock & kLockThrottle) {
    fThrottle = 0.0f;
  }
  if (m_engine.m_standardControl) {
    const bool bIdle = std::fabs(fPitch) < kTiny && std::fabs(fRoll) < kTiny && std::fabs(fYawA) < kTiny &&
                       std::fabs(fYawB) < kTiny;
    // Counting starts at -0.2, so the time becomes positive only after more than 0.2 s without
    // input. A control hold sets the yaws to 1 and therefore does not count as idle.
    m_engine.m_idleInputTime = bIdle ? m_engine.m_idleInputTime + fDelta : -0.2f;
  }
  const bool bAuto = IsAutoControlActive();
  if (fYawA != 0.0f && fYawB != 0.0f) {
    fYawA = fYawB = fThrottle = fBrake = 0.0f;
    // The time grows only in the air, and levelling begins once it passes 0.2 s. On the ground it
    // keeps its value, and it returns to 0 in the branch below when the yaws are no longer both
    // pressed and auto control is off.
    if (!(m_engine.m_flags & COrv6FlightEnginePlayer::kOnGround)) m_fBothYawTime += fDelta;
    if (m_fBothYawTime > 0.2f) m_engine.m_flags |= COrv6FlightEnginePlayer::kLevelHeld;
    else m_engine.m_flags &= ~COrv6FlightEnginePlayer::kLevelHeld;
  } else if (!bAuto) {
    m_fBothYawTime = 0.0f;
    m_engine.m_flags &= ~COrv6FlightEnginePlayer::kLevelHeld;
  } else {
    // Auto control drops yaw, throttle and brake, but pitch and roll still travel on to the
    // engine's setters and the DFM.
    fYawA = fYawB = fThrottle = fBrake = 0.0f;
  }
  const int32_t nCategory = AircraftCategory();
  if (nCategory == 5) {
    // For category 5 with this bit set, the controls move m_fThrottleDriven instead of the
    // throttle. Throttle or negative pitch raises it, brake or positive pitch lowers it, and both
    // at once partly cancel. With rise 1 and an upper bound of 1, 0.99 plus 0.02 s ends at 1.
    if (m_dfm.m_asm.m_tube.m_uFlags & 0x1u) {
      if (m_partAnimation.m_anValue[1] == 2) {
        if (fThrottle != 0.0f || fPitch < 0.0f) m_fThrottleDriven += m_fDrivenRise * fDelta;
        if (fBrake != 0.0f || fPitch > 0.0f) m_fThrottleDriven -= m_fDrivenFall * fDelta;
        m_fThrottleDriven = std::clamp(m_fThrottleDriven, m_fDrivenLow, m_fDrivenHigh);
        fThrottle = fBrake = 0.0f;
      } else {
        // In any other animation state the plane accepts no flight input at all until the value
        // can be driven.
        fPitch = fRoll = fYawA = fYawB = fThrottle = fBrake = 0.0f;
      }
    } else {
      m_fThrottleDriven = 0.0f;
    }
  }
  m_engine.SetPitchInput(fPitch);
  m_engine.SetRollInput(fRoll);
  // Opposing analog yaws subtract: 1.0 against 0.25 gives 0.75. Two digital presses cannot meet
  // here, as the branch above has already zeroed them.
  m_engine.SetYawInput(fYawA - fYawB);
  m_engine.SetThrottleInput(fThrottle);
  m_engine.SetBrakeInput(fBrake);
  m_dfm.RecordInputs(fPitch, fRoll, fYawA - fYawB, fThrottle, fBrake);
  // DFM actions: presses of this frame, the break-off bit 16 while held.
  m_dfm.SetActionMask(uPressed | (uHeld & (1u << 16)));
  UpdateTargetFocus(fDelta, uHeld, uPressed);
  // When this is skipped the fire flags on the equipment are not rewritten, and a pending
  // kReqFireCurrent waits, since only MapWeapons consumes it.
  if (!bAuto && !bHold) MapWeapons(uHeld, uPressed, bHold, nCategory);
  COrv7Obj_PlayerEffect* pEffect = m_effect.m_pPlayerEffect;
  // The pilot's press is subject to hold, lock and auto control, while a requested shot bypasses
  // all three.
  const bool bGunEffect =
      ((uPressed & 0x40u) && !bHold && !(m_uInputLock & kLockGun) && !bAuto) || (m_uRequest & kReqFireGun);
  if (pEffect) {
    if (bGunEffect) pEffect->StartEffect14();
    else pEffect->StopEffect14();
  }
  // Cleared last because both MapWeapons and the gun effect read these bits; each request lasts
  // one frame.
  m_uRequest &= ~(kReqFireGun | kReqFireSpecial);
}

void COrv7ObjPlayerPlane::MapWeapons(uint32_t uHeld, uint32_t uPressed, bool /*bHold*/, int32_t nCategory) {
  COrv7ObjEquipmentPlayerUnit& w = m_weapons;
  const bool bGunLocked = (m_uInputLock & kLockGun) != 0;
  // A scripted request fires even under the gun lock, which holds back only the pilot's button.
  const bool bGunPressed = ((uPressed & 0x40u) && !bGunLocked) || (m_uRequest & kReqFireGun);
  const bool bGunHeld = (uHeld & 0x40u) && !bGunLocked;
  if (w.m_pGun) {
    // Zero is written as well as one, so letting go of the button ends the fire on the next call.
    w.m_pGun->m_bFirePressed = bGunPressed ? 1 : 0;
    w.m_pGun->m_bFireHeld = bGunHeld ? 1 : 0;
  }
  if ((uPressed & 0x200u) && !(m_uInputLock & kLockSlotSwitch) && nCategory != 5)
    w.SelectSlot(w.GetCurrentSlotIndex() == 0 ? 1 : 0);
  // Read after a possible switch, so the lock and the trigger both apply to the slot that is
  // selected now. Slot 0 has a lock of its own and other slots share one.
  const uint32_t uSlotLock = w.GetCurrentSlotIndex() == 0 ? kLockSlot0 : kLockOtherSlots;
  const bool bCurrentLocked = (m_uInputLock & uSlotLock) != 0;
  const bool bCurrentPressed = ((uPressed & 0x80u) && !bCurrentLocked) || (m_uRequest & kReqFireCurrent);
  if (bCurrentPressed) m_uRequest &= ~kReqFireCurrent;
  // Category 5 releases flares with the gun trigger too, so its special button obeys the gun lock
  // instead of the special lock.
  const uint32_t uSpecialLock = nCategory == 5 ? kLockGun : kLockSpecial;
  const bool bSpecialPressed = ((uPressed & 0x100u) && !(m_uInputLock & uSpecialLock)) || (m_uRequest & kReqFireSpecial);
  const bool bCurrentHeld = (uHeld & 0x80u) && !bCurrentLocked;
  if (::COrv7ObjEquipment* pSlot = w.GetSelectedSlot()) {
    pSlot->m_bFirePressed = bCurrentPressed ? 1 : 0;
    pSlot->m_bFireHeld = bCurrentHeld ? 1 : 0;
  }
  // The countermeasure trigger (the bomber's gun trigger too) releases flares.
  if (w.m_pFlare && (bSpecialPressed || (nCategory == 5 && bGunPressed))) w.m_pFlare->m_bFirePressed = 1;
}

void COrv7ObjPlayerPlane::FlightStep(float fDelta) {
  const bool bAuto = IsAutoControlActive();
  // The pilot has control only if auto control is off and bit 0x1 is clear in both the DFM and its
  // air-strike part.
  const bool bControls = !(bAuto || (m_dfm.m_uFlags & 0x1u) || (m_dfm.m_asm.m_uFlags & 0x1u));
  m_engine.Step(fDelta, bControls);
  m_engine.UpdateHeightAboveGround();
  // Something else moves the plane, so the engine is brought into line with the object: direction,
  // speed and, in standard control, pose. When control returns, it continues from there and not
  // from a stale state.
  if (m_dfm.IsBusy() || bAuto) {
    const Vector4& f = m_current.m_mtxRotation.row[2];
    m_engine.m_travelDir = {f.x, f.y, f.z, 0.0f};
    SetMoveSpeed(GetMoveSpeed());
    if (m_engine.m_standardControl) m_engine.m_pose.Assign(m_current);
  }
  m_dfm.Step(fDelta);
  m_autoControl.Update(fDelta);

  // Uses the mode read at the top, before the auto control's own update, so the whole step goes by
  // one answer.
  if (bAuto) {
    ApplyPose(m_autoControl.m_vPosition, m_autoControl.m_vAngles);
    m_vVelocity = m_autoControl.m_vVelocity;
  } else if (m_dfm.m_uFlags & 0x400u) {
    // A scripted attack overrides only the rotation and keeps the position already computed. The
    // ordinary DFM branch always takes the speed, but the pose only when flag 0x800 is set.
    if (m_nAttackActive) {
      m_attackCounter.Update(fDelta, this);
      Vector4 angles;
      m_attackCounter.Rotate(&angles);
      ApplyPose(m_next.m_vPosition, angles);
      m_attackTimer.Update(fDelta);
      if (m_attackTimer.IsStopped()) m_nAttackActive = 0;
    } else {
      Vector4 position, angles;
      m_dfm.GetPose(&position, &angles);
      SetMoveSpeed(m_dfm.m_fDesiredSpeed);
      if (m_dfm.m_uFlags & 0x800u) ApplyPose(position, angles);
    }
  }

  m_engine.ClearFrameOffsets(true);
  m_engine.ApplyShake(m_next, fDelta);
  // In a chase the ground pitch is scaled to nothing, and GetAttachOffset returns a zero wheel
  // offset as well.
  const float fWheelScale = (m_dfm.m_uFlags & 0x2u) ? 0.0f : 1.0f;
  Vector4 wheel;
  GetAttachOffset(377, &wheel);
  m_engine.ApplyGroundPitch(fWheelScale, m_next, &wheel);
  zylib::Matrix34 identity, stagger;
  identity.SetIdentity();
  m_stagger.Update(identity, &stagger, fDelta);
  // Copied first because the product goes back into m_engine.m_offset; the stagger then combines
  // with the shake and ground pitch already in it.
  const zylib::Matrix34 offset = m_engine.m_offset;
  m_engine.m_offset.Multiply(offset, stagger);
  // The captures wait until the overrides and offsets above are done; taken earlier, they would
  // show a pose the plane does not have this frame.
  m_engine.CapturePoses(m_current, m_startLocator);
  m_engine.CopyPose(m_next, &m_startLocator);
  m_engine.CaptureOffsetPose(m_startLocator);
  m_engine.CaptureRearPose(m_next);
  // Comes after the captures, so a held position freezes the object alone: the rotation still
  // changes and the captured poses keep the computed place.
  if (m_bPositionHold) m_next.m_vPosition = m_current.m_vPosition;
}

void COrv7ObjPlayerPlane::StepGearSequence(float fDelta) {
  const float fLength = m_partAnimation.m_fLength;
  switch (m_nGearState) {
    case kGearRetracting:
      m_fGearTime -= fDelta;
      if (m_fGearTime < 0.0f) {
        m_fGearTime = 0.0f;
        m_nGearState = kGearUp;
      }
      break;
    case kGearExtending:
      m_fGearTime += fDelta;
      // The state becomes down after a third of the animation: with a length of 3 s, once 1 s is
      // passed. The kGearDown case plays the rest and stops at the full length.
      if (m_fGearTime > fLength * 0.33333334f) m_nGearState = kGearDown;
      break;
    case kGearDown:
      m_fGearTime = std::min(m_fGearTime + fDelta, fLength);
      break;
    default:
      break;
  }
}

void COrv7ObjPlayerPlane::UpdateInstruments(float fDelta) {
  // Must come first so that the gauges below show this frame's gear state and time.
  StepGearSequence(fDelta);
  const float fLength = m_partAnimation.m_fLength;

  COrv7ObjAnimation::Gauges& g = m_partAnimation.m_gauges;
  m_engine.GetAnimState(&g.anim);
  const zylib::Matrix34& rot = m_next.m_mtxRotation;
  // Travel seen from the plane: x to the side, y up, z along the nose. Both the angle-of-attack
  // indicator and the sideslip are taken from it.
  Vector4 t = ToLocal(rot, m_engine.m_travelDir);
  float fAoaIndicator = 0.0f;
  // With almost no travel in the vertical plane the division by n would blow up, so the indicator
  // stays 0.
  if (!(std::fabs(t.y) < kTiny && std::fabs(t.z) < kTiny)) {
    const float n = std::sqrt(t.y * t.y + t.z * t.z);
    float fAngle = std::acos(std::clamp(t.z / n, -1.0f, 1.0f));
    if (t.y > 0.0f) fAngle = -fAngle;
    // The divisor is 10 degrees in radians, which makes full scale 10 degrees: travel 5 degrees
    // below the nose shows 0.5, and 20 degrees is cut to 1.
    fAoaIndicator = std::clamp(fAngle / 0.17453293f, -1.0f, 1.0f);
  }
  g.fAoaIndicator = fAoaIndicator;
  g.nGearState = m_nGearState;
  g.fGearRatio = fLength > 0.0f ? m_fGearTime / fLength : 0.0f;
  g.uFlags = m_partAnimation.m_anValue[0] == 2 ? (g.uFlags | 0x4u) : (g.uFlags & ~0x4u);

  m_engine.GetControlSurfaceState(&g.surfaces);
  const float y = m_next.m_vPosition.y;
  g.fAltitude = y;
  m_fAltitude = y;
  g.fRadarAltitude = y - GetGroundHeight(m_next.m_vPosition);
  // A frame without time keeps the last climb rate.
  if (fDelta != 0.0f) g.fClimbRate = (y - m_fLastAltitude) / fDelta * 60.0f;
  // Stored even in a frame without time, so the next climb rate starts from here. It is per
  // minute: 1 unit up in 0.02 s reads 3000.
  m_fLastAltitude = y;
  // Metres per second to kilometres per hour, so 100 shows as 360.
  g.fSpeed = m_engine.m_speed * 3.6f;
  if (g_pMissionManager) {
    const COrv7MissionData* pData = COrv7MissionData::GetInstance();
    g.fClock = (pData ? pData->GetStartClock() : 0.0f) + g_pMissionManager->GetMissionTime();
  }
  g.fDamagePercent = m_life.GetDamagePercent();
  g.fMach = COrv6FlightEnginePlayer::GetMach(y, GetMoveSpeed());
  g.fNose = m_engine.GetElevator() * 2.1f + rot.row[1].y;
  g.fAoa = std::clamp(m_engine.m_aoa, -3.0f, 9.0f);
  // Sideslip: nose against travel in the aircraft's frame, y dropped.
  float fSlip = 0.0f;
  if (!(std::fabs(t.x) < kTiny && std::fabs(t.z) < kTiny)) {
    const float n = std::sqrt(t.x * t.x + t.z * t.z);
    fSlip = std::acos(std::clamp(t.z / n, -1.0f, 1.0f));
    // acos gives only the size of the angle; the side comes from t.x. The result is in radians
    // and, unlike the indicator above, is not limited.
    if (t.x < 0.0f) fSlip = -fSlip;
  }
  g.fSideslip = fSlip;
  // Runs last because it works with the gauges filled in above.
  m_partAnimation.Update(fDelta, GetActor());
}

bool COrv7ObjPlayerPlane::FocusTestPasses(COrv7ObjBase* pObj) const {
  if (!pObj) return false;
  // Refused only when 0x40 is set and the extra bit 0x1 is clear; that extra bit lifts the
  // refusal.
  const bool bRefused = (pObj->m_attribute.m_uFlags & 0x40u) && !(pObj->m_attribute.m_auExtra[0] & 0x1u);
  return !bRefused;
}

// The hold time and the request bits are left to the callers, which need different values for
// them.
void COrv7ObjPlayerPlane::StopTargetFocus() {
  m_nFocusState = 0;
  m_fFocusDyingTime = 0.0f;
  m_fFocusState3Time = 0.0f;
  m_focus = COrv7ObjHandle();
  m_vFocusPosition = {0.0f, 0.0f, 0.0f, 0.0f};
}

// One button has two meanings: a short press cycles the target, a long one focuses on it. State 0
// is no focus, 1 a remembered target, 2 following it and 3 waiting after it stopped being visible.
void COrv7ObjPlayerPlane::UpdateTargetFocus(float fDelta, uint32_t uHeld, uint32_t uPressed) {
  m_uRequest &= ~kReqFocusCycled;
  if (HasState(kControlHold)) return;
  CameraFocus* pCameraFocus = GetDirectorFocus();
  if (pCameraFocus && pCameraFocus->state == CameraFocus::kFocusing) {
    m_fFocusHoldTime = 0.0f;
    m_uRequest &= ~(kReqFocusCycled | kReqFocusTracking);
    StopTargetFocus();
    return;
  }
  // While the camera's own focus is active the button belongs to it, so the press is handed over
  // and the target focus ends.
  if (pCameraFocus && pCameraFocus->IsActive()) {
    if (uPressed & 0x400u) pCameraFocus->Request();
    m_uRequest &= ~kReqFocusTracking;
    StopTargetFocus();
    return;
  }
  if (m_uInputLock & kLockFlightAll) return;
  COrv7ObjBase* pCandidate = GetTarget();
  COrv7ObjBase* pFocused = m_focus.Get();
  // Adds up only while the focused object is dying and falls back to 0 otherwise. The states below
  // give up after more than 15 s.
  m_fFocusDyingTime = IsDying(pFocused) ? m_fFocusDyingTime + fDelta : 0.0f;
  const bool bHeld = (uHeld & 0x400u) != 0;
  const uint32_t uDfm = m_dfm.m_uFlags;
  const float fHoldLimit = CameraFocus::GetHoldTime();
  if (bHeld) {
    m_fFocusHoldTime += fDelta;
    if (m_nFocusState == 1) {
      if (m_fFocusHoldTime > fHoldLimit && !(uDfm & 0x7u) && !(uDfm & 0x8000000u) && !IsTargetForced()) {
        if (!pFocused || !IsVisible(pFocused) || m_fFocusDyingTime > 15.0f || !FocusTestPasses(pFocused)) {
          StopTargetFocus();
        } else {
          m_nFocusState = 2;
          if (uDfm & 0x4u) m_uRequest |= kReqFocusTracking;
        }
      }
    } else if (m_nFocusState == 2) {
      // A dying target may be followed for up to 15 s without the radar test; a live one must be
      // on radar and pass FocusTestPasses.
      const bool bGoesOn = pFocused && ((IsDying(pFocused) && m_fFocusDyingTime <= 15.0f) ||
                                        (pFocused->IsOnRadar(nullptr) && FocusTestPasses(pFocused)));
      if (!bGoesOn) {
        StopTargetFocus();
      } else if (IsVisible(pFocused)) {
        m_vFocusPosition = pFocused->GetPosition();
      } else {
        // m_vFocusPosition is no longer refreshed from here on and keeps the last place where the
        // target was visible. State 3 lasts a little over 3 s before the focus ends.
        m_nFocusState = 3;
        m_fFocusState3Time = 0.0f;
      }
    } else if (m_nFocusState == 3) {
      if (m_fFocusDyingTime > 15.0f || m_fFocusState3Time > 3.0f) StopTargetFocus();
      else m_fFocusState3Time += fDelta;
    }
  } else {
    m_uRequest &= ~kReqFocusTracking;
    // With the button up, the current target replaces the remembered one when it qualifies.
    // Otherwise the old focus is kept at state 1 as long as it is visible, on radar and not dying
    // for too long.
    if (pCandidate && IsVisible(pCandidate) &&
        ((pCandidate->m_uState & 0x400u) || pCandidate->GetCategory() == 19)) {
      m_focus.Set(pCandidate);
      m_nFocusState = 1;
    } else if (!pFocused || !IsVisible(pFocused)) {
      StopTargetFocus();
    } else if (!(pFocused->IsOnRadar(nullptr) && FocusTestPasses(pFocused)) || m_fFocusDyingTime > 15.0f) {
      StopTargetFocus();
    } else {
      m_nFocusState = 1;
    }
  }
  if ((m_nFocusState == 2 || m_nFocusState == 3) &&
      ((uDfm & 0x40u) || ((uDfm & 0x4u) && !(m_uRequest & kReqFocusTracking)))) {
    StopTargetFocus();
  }
  // Cycling happens on release, because only then is it known whether the press was short. With a
  // limit of 0.5 s, a press of 0.2 s cycles and one of 0.8 s does not.
  if ((m_bFocusLastFrame && !bHeld) || (m_uRequest & kReqForcedCycle)) {
    if (m_fFocusHoldTime < fHoldLimit || (m_uRequest & kReqForcedCycle)) {
      COrv7ObjBase* pTarget = GetTarget();
      // In a chase, a target with the extra bit 0x1000 pins the lock, and cycling is refused.
      const bool bChaseLock =
          pTarget && (uDfm & 0x2u) && (pTarget->m_attribute.m_auExtra[0] & 0x1000u);
      if (!bChaseLock && CanStartDfm() && !IsTargetForced() && !(m_dfm.m_asm.m_uFlags & 0x8u)) {
        m_lockon.CycleNext();
        m_uRequest |= kReqFocusCycled;
      }
    }
    // The forced request is used up even if the cycle was refused, so it does not fire later by
    // surprise.
    m_uRequest &= ~kReqForcedCycle;
    m_fFocusHoldTime = 0.0f;
  }
  // Stored at the very end, since the release test above needs the previous frame's value.
  m_bFocusLastFrame = bHeld ? 1 : 0;
}

}  // namespace ORV
