/*
 * Drives the player aircraft's flight for one frame and keeps its parameters, reset and input
 * scaling. Inputs are set first, then Step levels off if needed, runs the standard or expert
 * scheme, scrubs bad numbers, checks the ground and raises HUD messages. Both schemes share
 * StepAssistsAndMotion, where the assists bend the inputs before rates, force and movement are
 * worked out. Standard control treats m_pose as the master and writes it to the owner's next pose;
 * expert control works on the owner's next pose and Step copies it back. File-level globals hold
 * the stick level, artificial roll and pose flag, which fits a single player aircraft.
 */
#include "game/flight/FlightEnginePlayer.h"

#include <cmath>
#include <initializer_list>

#include "game/resource/GameResource.h"
#include "file/resource/ResourceDpl.h"
#include "game/camera/CameraGameDirector.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/object/core/HudRequests.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"
#include "save/SavePropertySetting.h"

namespace ORV {

namespace {

// One player aircraft at a time: whether the standard pose was taken from the owner since the
// last state reset, the last artificial-roll angle, and the stick-sensitivity level.
bool g_bStandardPoseInit = false;
float g_fArtificialRoll = 0.0f;
// Refreshed from the settings in ResetState and at the end of Step, so a change made during a
// frame scales the inputs set after it.
int32_t g_nStickLevel = 3;

// Indexed by stick level. Level 3 passes the input unchanged and level 0 multiplies it by 0;
// LevelIndex maps levels outside 0 to 3 to 3.
constexpr float kPitchStandard[4] = {0.0f, 0.8f, 0.83f, 1.0f};
constexpr float kPitchExpert[4] = {0.0f, 0.72f, 0.8f, 1.0f};
constexpr float kRollStandard[4] = {0.0f, 0.8f, 0.88f, 1.0f};
constexpr float kRollExpert[4] = {0.0f, 0.84f, 0.88f, 1.0f};

int32_t LevelIndex(int32_t nLevel) { return nLevel >= 0 && nLevel <= 3 ? nLevel : 3; }

// A missing resource becomes an empty item, so LoadParameters can pass both lookups on without
// testing them.
FlightBlobItem ItemOf(COrv7ResourceDpl* pResource, uint32_t uIndex) {
  if (!pResource) return {nullptr, 0};
  const CDplPackage* pPackage = pResource->GetPackage();
  return {pPackage->GetItemData(uIndex), pPackage->GetItemSize(uIndex)};
}

// NaN, or so large that adding 1 changes nothing.
void ScrubFloat(float& f) {
  // NaN compares unequal to everything, so it needs its own test. Infinity is caught by the second
  // one, as are single-precision values from about 16.8 million up, where a step of 1 is lost to
  // rounding.
  if (std::isnan(f) || f + 1.0f == f) f = 0.0f;
}

void ScrubVector(zylib::Vector4& v) {
  ScrubFloat(v.x);
  ScrubFloat(v.y);
  ScrubFloat(v.z);
  ScrubFloat(v.w);
}

void SetIdentityPose(zylib::CZyLocator& pose) {
  pose.m_mtxRotation.SetIdentity();
  pose.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
}

// The player object's DFM player component, or null.
COrv7Obj_DfmPlayer* PlayerDfm() {
  COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pPlayer = PlayerByKind(pManager ? pManager->GetPlayerObj() : nullptr);
  return pPlayer ? ObjWorld().GetPlayerPlaneReadings().GetDfmPlayer(pPlayer) : nullptr;
}

// The player object's DFM state word; 0 without a player object or a DFM component.
uint32_t PlayerDfmState() {
  const COrv7Obj_DfmPlayer* pDfm = PlayerDfm();
  return pDfm ? pDfm->m_uFlags : 0;
}

}  // namespace

bool IsPlayerChasing() { return (PlayerDfmState() & 0x2u) != 0; }
bool IsPlayerEscaping() { return (PlayerDfmState() & 0x4u) != 0; }
bool IsPlayerInTailSpin() { return (PlayerDfmState() & 0x80000u) != 0; }
// Joins two separate flag words: the DFM state word and that of its m_asm member.
bool IsPlayerEngagedOrAsmEntering() {
  if (PlayerDfmState() & 0x1u) return true;
  const COrv7Obj_DfmPlayer* pDfm = PlayerDfm();
  return pDfm && (pDfm->m_asm.m_uFlags & 0x1u) != 0;
}
bool IsPlayerAsmLevelHold() {
  const COrv7Obj_DfmPlayer* pDfm = PlayerDfm();
  return pDfm && (pDfm->m_asm.m_tube.m_uFlags & 0x1u) != 0;
}
bool IsPlayerInAsmRun() {
  const COrv7Obj_DfmPlayer* pDfm = PlayerDfm();
  return pDfm && (pDfm->m_asm.m_uFlags & 0x60u) != 0;
}

bool IsPlayerSpecialMissionView() {
  const COrv7CameraGameDirector* pDirector = COrv7CameraGameDirector::GetInstance();
  return pDirector && pDirector->IsSpecialMissionView();
}

// LoadParameters follows Reset because ResetState copies speeds and caps out of m_params; the load
// then puts the aircraft's own limits in place.
COrv6FlightEnginePlayer::COrv6FlightEnginePlayer() {
  m_pitchCap = 5.0f;
  m_yawCap = 1.4f;
  m_rollCap = 5.4f;
  m_speedBreak = 555.5556f;
  m_speedMax = 500.00003f;
  m_speedCruise = 166.66667f;
  m_speedStall = 55.555557f;
  m_speedMin = 41.666668f;
  m_engineParamApplied = false;
  m_standardControl = true;
  COrv6FlightEnginePlayer::Reset();
  LoadParameters();
  ClearStallAltitudeOverride();
}

// Starts from the defaults and lets the two resource items fill in over them. It copies the caps
// and speed limits out of m_params because the steps derive new values in those members while the
// parameters stay as the reference.
void COrv6FlightEnginePlayer::LoadParameters() {
  m_params = GetDefaultFlightParameters();
  // The pointer goes to a member that is filled in place, so binding before the load still gives
  // the drift the loaded values.
  m_drift.Bind(&m_params.drift);
  LoadFlightParameterSources(m_params, ItemOf(FindPlayerAircraftDpl(), 3), ItemOf(FindPlayerAircraftDplA(), 7));
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  // Without the aircraft information there is no afterburner.
  m_hasAfterburner = pInfo && pInfo->HasAttribute(COrv7Property::GetPlayerAircraftId(), 0x40);
  m_speedBreak = m_params.speedBreak;
  m_speedMax = m_params.speedMax;
  m_speedCruise = m_params.speedCrusing;
  m_speedStall = m_params.speedStall;
  m_speedMin = m_params.speedMin;
  m_pitchCap = m_params.speedRot[5].x;
  m_yawCap = m_params.speedRot[5].y;
  m_rollCap = m_params.speedRot[5].z;
}

// Scales the forward velocity by the ratio of new to old speed, so 150 halved to 75 halves z;
// sideways and vertical parts are left alone. From near standstill the ratio would divide by
// almost nothing, so z is set directly.
void COrv6FlightEnginePlayer::SetSpeed(float v) {
  if (std::fabs(m_speed) < zylib::kTinyThreshold) {
    m_localVelocity.z = v;
  } else {
    m_localVelocity.z *= v / m_speed;
  }
  m_speed = m_localVelocity.z;
  // The stall state depends on speed, so it is brought up to date here rather than at the next
  // step.
  UpdateStallState(m_owner ? m_owner->GetPosition().y : m_pose.m_vPosition.y);
}

void COrv6FlightEnginePlayer::GetStatus(FlightEngineStatus* pOut) {
  // Without an owner the caller's struct is left as it was, so it should be filled with defaults
  // beforehand.
  if (!pOut || !m_owner) return;
  pOut->speed = m_owner->GetMoveSpeed();
  pOut->maxSpeed = m_speedMax;
  pOut->breakSpeed = m_speedBreak;
  pOut->thrustLevel = m_thrustLevel;
  pOut->spool = m_spool;
  pOut->powerLevel = m_powerLevel;
}

// Restores the physical constants and clears the inputs, then does the per-flight reset.
// ResetState on its own leaves mass, thrust force and pilot inputs alone; neither touches the
// control scheme or the stall altitude override.
void COrv6FlightEnginePlayer::Reset() {
  m_thrustForce = 1000.0f;
  m_liftIncidence = 0.06108652f;
  m_liftHeading = 0.0f;
  m_mass = 14000.0f;
  m_bleedFactor = 2.0f;
  m_airbrakeThreshold = 0.99f;
  m_pitchInput = m_rollInput = m_yawInput = m_throttleInput = m_brakeInput = 0.0f;
  for (int i = 0; i < 3; ++i) m_command[i] = m_command2[i] = 0.0f;
  m_aileronVisual = m_elevatorVisual = m_autoBankRate = 0.0f;
  m_autoBank = 0.0f;
  ResetState();
}

void COrv6FlightEnginePlayer::ResetState() {
  const zylib::Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
  m_flags = 0;
  m_throttleSmooth = m_brakeSmooth = m_airbrakeDeploy = m_netThrottle = 0.0f;
  m_thrustLevel = m_afterburner = m_accel = 0.0f;
  m_buffet = m_stall = m_slipAngle = 0.0f;
  m_travelDir = {0.0f, 0.0f, -1.0f, 0.0f};
  // The travel direction starts along the owner's nose, so a fresh flight has no slip between nose
  // and path.
  if (m_owner) {
    const zylib::Vector4& f = m_owner->m_next.m_mtxRotation.row[2];
    m_travelDir = {f.x, f.y, f.z, 0.0f};
  }
  m_spinPhase = m_spinSpeed = 0.0f;
  m_drift.Init();
  // Init drops the parameter pointer; without this Bind no drift could start after a reset.
  m_drift.Bind(&m_params.drift);
  m_takeoffPitch = m_groundPitch = m_climbOutAltitude = 0.0f;
  m_rollDistance = m_groundTimeTotal = 0.0f;
  m_autoBank = 0.0f;
  m_levelPitchTrim = m_levelRollTrim = 0.0f;
  m_gearDownRequest = m_gearUpRequest = m_gearInstant = 0;
  m_attitude = zero;
  m_localVelocity.x = m_localVelocity.y = 0.0f;
  m_force = zero;
  m_pushVelocity = zero;
  m_impulseAxis = zero;
  m_gravPitchRate = m_gravYawRate = 0.0f;
  m_bodyPitchRate = m_bodyYawRate = m_bodyRollRate = 0.0f;
  m_appliedPitch = m_appliedYaw = m_appliedRoll = 0.0f;
  // The flight begins at cruising speed. Both values must agree, because SetSpeed scales one by
  // the other.
  m_localVelocity.z = m_params.speedCrusing;
  m_speed = m_params.speedCrusing;
  m_driftSpinLatched = 0;
  m_driftSpinSign = 1;
  m_diveTime = m_heightAboveGround = 0.0f;
  m_noseFollow = 4.0f;
  m_impulseAngle = 0.0f;
  m_aoa = 0.0f;
  m_shakeX = m_shakeY = m_shakePhaseX = m_shakePhaseY = 0.0f;
  m_disturbance = nullptr;
  m_prevOffset.SetIdentity();
  m_offset.SetIdentity();
  SetIdentityPose(m_poseCurrent);
  SetIdentityPose(m_poseDisplay);
  SetIdentityPose(m_poseOffset);
  SetIdentityPose(m_poseRear);
  m_crashPos = zero;
  m_hitVelocity = zero;
  m_hitOffset = zero;
  m_hitLift = m_hitAltitude = m_hitTimer = 0.0f;
  m_hitSpeedCap = 2160.0f;
  m_surfaceKind = -1;
  m_crashPrevention.Reset();
  m_stallPrevention.Reset();
  m_specBias.Reset();
  m_powerLevel = 0.1f;
  m_powerSigned = -0.6f;
  m_netThrottleLag = m_netThrottleLag2 = 0.0f;
  m_spool = m_spoolVelocity = 0.0f;
  m_groundTime = 0.0f;
  m_timeSinceDfm = 0.0f;
  for (uint32_t& u : m_statistics) u = 0;
  // Per flight as well: the rotation caps, speed limits and speed segment that the steps derive,
  // back to what the parameter load leaves, and the stick level of the current setting (not the
  // last flight's).
  m_pitchCap = m_params.speedRot[5].x;
  m_yawCap = m_params.speedRot[5].y;
  m_rollCap = m_params.speedRot[5].z;
  m_speedBreak = m_params.speedBreak;
  m_speedMax = m_params.speedMax;
  m_speedCruise = m_params.speedCrusing;
  m_speedStall = m_params.speedStall;
  m_speedMin = m_params.speedMin;
  m_speedSegment = 0;
  m_pitchStepBits = 0;
  // Makes the next StandardStep take its pose from the owner again; otherwise it would carry on
  // from the last flight's position.
  g_bStandardPoseInit = false;
  g_fArtificialRoll = 0.0f;
  g_nStickLevel = COrv7SavePropertySetting::GetAircraftSensitivity();
}

int32_t COrv6FlightEnginePlayer::GetStickSensitivityLevel() { return g_nStickLevel; }
float COrv6FlightEnginePlayer::GetArtificialRoll() { return g_fArtificialRoll; }

float COrv6FlightEnginePlayer::PitchSensitivity(int32_t nLevel, bool bStandard) {
  return (bStandard ? kPitchStandard : kPitchExpert)[LevelIndex(nLevel)];
}

float COrv6FlightEnginePlayer::RollSensitivity(int32_t nLevel, bool bStandard) {
  return (bStandard ? kRollStandard : kRollExpert)[LevelIndex(nLevel)];
}

void COrv6FlightEnginePlayer::SetPitchInput(float v) {
  // Scaled before clamping: at level 1 with standard control, an input of 0.5 becomes 0.4.
  m_pitchInput = ClampInput(v * PitchSensitivity(g_nStickLevel, m_standardControl), -1.0f, 1.0f);
}

void COrv6FlightEnginePlayer::SetRollInput(float v) {
  m_rollInput = ClampInput(v * RollSensitivity(g_nStickLevel, m_standardControl), -1.0f, 1.0f);
}

// Takes effect once: the flag stops a second call from multiplying already scaled values.
// ResetState leaves both flag and parameters alone, so the scaling lasts through a restart. The
// yaw column of speedRot is not scaled; c goes to standardYawNormal instead.
void COrv6FlightEnginePlayer::ScaleEngineParameters(float a, float b, float c, float d) {
  if (m_engineParamApplied) return;
  for (zylib::Vector4& r : m_params.speedRot) {
    r.x *= a;
    r.z *= b;
  }
  m_params.standardYawNormal *= c;
  m_params.stdArtificialRoll *= d;
  m_engineParamApplied = true;
}

void COrv6FlightEnginePlayer::SetStallAltitudeOverride(float fAltitude) {
  m_stallAltOverride = true;
  m_stallAltOverrideValue = fAltitude;
}

void COrv6FlightEnginePlayer::ClearStallAltitudeOverride() {
  m_stallAltOverride = false;
  m_stallAltOverrideValue = 0.0f;
}

void COrv6FlightEnginePlayer::Step(float dt, bool bControlsEnabled) {
  if (bControlsEnabled) {
    m_flags &= ~kControlsOff;
  } else {
    m_flags |= kControlsOff;
    // With the controls off, level hold, stall and buffet are dropped at once, so their effects
    // don't outlast the pilot's control.
    m_flags &= ~(kLevelHeld | kStalled | kBuffet);
    m_buffet = 0.0f;
    m_stall = 0.0f;
  }
  if (IsPlayerChasing()) {
    m_timeSinceDfm = 0.0f;
  } else {
    m_timeSinceDfm += dt;
  }
  // Runs before the control step, so the flags it leaves are those the assists see in this frame.
  if (LevelOff(dt)) {
    m_flags |= kLevelReached;
  } else {
    m_flags &= ~kLevelReached;
  }
  if (m_standardControl) {
    StandardStep(dt);
  } else {
    ExpertStep(dt);
    // Keeps m_pose current under expert control. StandardStep reads the owner's pose just once per
    // reset, so after a change of scheme it would otherwise jump back to an old pose.
    if (m_owner) m_pose.Assign(m_owner->m_next);
  }
  // Comes after the motion and before the ground check, so a NaN from this frame is not used to
  // look for contact.
  Scrub();
  CheckGroundContact(dt);
  // The takeoff run ends once the aircraft is off the ground and above m_climbOutAltitude. The
  // gear flag is cleared here, ahead of SyncGear, so the gear follows in the same frame.
  if ((m_flags & (kTakeoffRun | kOnGround)) == kTakeoffRun && m_owner &&
      m_owner->m_next.m_vPosition.y > m_climbOutAltitude) {
    m_flags &= ~(kTakeoffRun | kGearDown);
  }
  SyncGear();
  m_hitTimer -= dt;
  // The flag is dropped one step after an exact 0, since the test is for below zero; the timer is
  // then held at 0.
  if (m_hitTimer < 0.0f) {
    m_hitTimer = 0.0f;
    m_flags &= ~kHitTimer;
  }
  m_specBias.Update(dt, IsPlayerChasing(), IsPlayerEscaping(), m_heightAboveGround, m_owner);
  const uint32_t uCrash = m_crashPrevention.m_flags;
  const bool bCrashEngaged = (uCrash & COrv7FlightAssistAirCrashPrevention::kEngaged) != 0;
  const bool bForcedPull = (uCrash & COrv7FlightAssistAirCrashPrevention::kForcedPull) != 0;
  // Shown for a level hold that is not forced, and withheld while crash prevention is steering.
  if ((m_flags & (kLevelHeld | kLevelForced)) == kLevelHeld && !bCrashEngaged && !bForcedPull) {
    RequestHudMessage(10);
  }
  // A warning for danger that the assist is not acting on; message 8 needs kEngaged set, this one
  // needs it clear. The ground, landing and chase tests repeat the gate in StepAssistsAndMotion:
  // where that skips crash prevention, kDanger could be left from an earlier frame.
  if (!(m_flags & (kControlsOff | kOnGround | kLandingApproach)) && !IsPlayerChasing() &&
      (uCrash & COrv7FlightAssistAirCrashPrevention::kDanger) && !bCrashEngaged) {
    RequestHudMessage(9);
  }
  g_nStickLevel = COrv7SavePropertySetting::GetAircraftSensitivity();
}

// The part both control schemes share: assists, rates, force, translation or the ground step,
// attitude and the drift check.
void COrv6FlightEnginePlayer::StepAssistsAndMotion(float dt) {
  // The assist stays out of chases, tail spins and landings, where flying close to the ground or
  // an object can be intended. Level-off in progress counts as forced.
  if (!IsPlayerChasing() && !IsPlayerInTailSpin() && !(m_flags & (kOnGround | kLandingApproach))) {
    ApplyCrashPrevention(dt, (m_flags & (kLevelHeld | kLevelForced)) != 0);
    if ((m_crashPrevention.m_flags & COrv7FlightAssistAirCrashPrevention::kEngaged) && !(m_flags & kLevelForced)) {
      RequestHudMessage(8);
    }
  }
  // The assists come first because they change the inputs from which acceleration, rates and force
  // are then derived.
  ApplyStallPrevention(dt);
  if (m_flags & kLandingApproach) ApplyLandingAssist(dt);
  UpdateAccelScale(dt);
  UpdateRotationRates(dt);
  ComputeForce(dt);
  if (!(m_flags & kOnGround)) {
    Translate(dt);
    // In the air the path is integrated freely; on the ground one of three steps replaces it, with
    // landing taking priority over takeoff and plain rollout last. Each ground branch zeroes the
    // dive time.
    UpdateSpinPhase(dt);
  } else if (m_flags & kLandingApproach) {
    m_diveTime = 0.0f;
    LandingApproachGroundStep(dt);
  } else if (m_flags & kTakeoffRun) {
    m_diveTime = 0.0f;
    TakeoffRunStep(dt);
  } else {
    m_diveTime = 0.0f;
    RolloutStep(dt);
  }
  IntegrateAttitude(dt);
  CheckDrift(dt);
}

void COrv6FlightEnginePlayer::StandardStep(float dt) {
  if (m_owner) {
    zylib::Matrix34& next = m_owner->m_next.m_mtxRotation;
    // The offset goes into the next pose before anything reads it; on the first step after a
    // reset, m_pose starts from that result.
    next.Multiply(next, m_offset);
    if (!g_bStandardPoseInit) {
      m_pose.Assign(m_owner->m_next);
      g_bStandardPoseInit = true;
    }
  }
  ShapeInputStandard(dt);
  ShapeSecondChannel(dt);
  StepAssistsAndMotion(dt);
  UpdateStandardVisuals(dt);
  const float fAltitude = m_pose.m_vPosition.y;
  // Stall state, speed limits and rotation caps are refreshed in this order, from the altitude
  // reached after the motion.
  UpdateStallState(fAltitude);
  UpdateSpeedLimits(fAltitude);
  UpdateRotationCaps();
  // Comes after the last use of the inputs, so an input that is not set again does not carry over
  // to the next frame.
  ClearFrameInputs();
  // Proportional to the roll rate of this step and 0 on the ground, so the wheels stay level.
  g_fArtificialRoll = (m_flags & kOnGround) ? 0.0f : m_params.stdArtificialRoll * m_bodyRollRate;
  // A row of the zero pose (no owner yet) stays zero.
  for (zylib::Vector4& row : m_pose.m_mtxRotation.row) {
    // Repeated small rotations slowly change the length of the axes; this brings them back to 1.
    if (row.Length3() >= zylib::kTinyThreshold) row.Normalize3();
  }
  // From here the owner moves to m_pose, which replaces whatever its next pose held.
  if (m_owner) m_owner->m_next.Assign(m_pose);
}

void COrv6FlightEnginePlayer::ExpertStep(float dt) {
  if (m_owner) {
    zylib::Matrix34& next = m_owner->m_next.m_mtxRotation;
    next.Multiply(next, m_offset);
  }
  ShapeInputExpert(dt);
  ShapeSecondChannel(dt);
  StepAssistsAndMotion(dt);
  // When levelling is not in charge, or crash prevention has taken over, the trims fade by a
  // factor of 1 - 3dt, about 0.95 per frame at 60 frames a second. This avoids a jerk when the
  // level hold lets go.
  if (!(m_flags & (kLevelHeld | kLevelForced)) ||
      (m_crashPrevention.m_flags & COrv7FlightAssistAirCrashPrevention::kEngaged)) {
    const float k = 1.0f - 3.0f * dt;
    if (std::fabs(m_levelPitchTrim) >= zylib::kTinyThreshold) m_levelPitchTrim *= k;
    if (std::fabs(m_levelRollTrim) >= zylib::kTinyThreshold) m_levelRollTrim *= k;
  }
  // Read from the owner, because Step copies the new pose into m_pose after this call.
  const float fAltitude = m_owner ? m_owner->m_next.m_vPosition.y : m_pose.m_vPosition.y;
  UpdateStallState(fAltitude);
  UpdateSpeedLimits(fAltitude);
  UpdateRotationCaps();
  ClearFrameInputs();
}

// Much of this state feeds the next frame, so one NaN would spread and stay. A bad value becomes 0
// on its own, and its neighbours keep theirs.
void COrv6FlightEnginePlayer::Scrub() {
  ScrubFloat(m_travelDir.x);
  ScrubFloat(m_travelDir.y);
  ScrubFloat(m_travelDir.z);
  ScrubFloat(m_bodyPitchRate);
  ScrubFloat(m_bodyYawRate);
  ScrubFloat(m_bodyRollRate);
  ScrubVector(m_pushVelocity);
  ScrubVector(m_impulseAxis);
  ScrubFloat(m_impulseAngle);
  ScrubFloat(m_speed);
  ScrubVector(m_localVelocity);
  ScrubVector(m_force);
  for (float* p : {&m_throttleSmooth, &m_brakeSmooth, &m_airbrakeDeploy, &m_netThrottle, &m_thrustLevel,
                   &m_afterburner, &m_accel, &m_buffet, &m_stall}) {
    ScrubFloat(*p);
  }
  if (!m_owner) return;
  for (zylib::Vector4& row : m_owner->m_next.m_mtxRotation.row) ScrubVector(row);
  ScrubVector(m_owner->m_next.m_vPosition);
}

}  // namespace ORV
