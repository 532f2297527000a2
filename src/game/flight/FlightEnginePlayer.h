// The player aircraft's flight engine: the frame step over the aircraft's flight parameters,
// in standard control (the engine keeps its own pose and copies it to the owner) or expert
// control (it moves the owner's next transform directly).
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "game/flight/AircraftAnimState.h"
#include "game/flight/FlightEngineBase.h"
#include "game/flight/FlightEngineParts.h"
#include "game/flight/FlightParameters.h"
#include "game/mission/ObjHandle.h"

namespace ORV {

// The first hit of the owner's airframe sweep, as the collision response reads it.
struct FlightCollisionHit {
  enum : uint32_t { kObjectHit = 0x1, kMarkedPart = 0x1000000 };
  uint32_t uFlags;
  zylib::Vector4 point;
  zylib::Vector4 normal;
  zylib::Vector4 second;
  COrv7ObjHandle object;
  int32_t nSurfaceKind;
};

class COrv6FlightEnginePlayer : public COrv7FlightEngineBase {
public:
  enum : uint32_t {
    kControlsOff = 0x2,
    kLevelHeld = 0x4,
    kLevelForced = 0x8,
    kLevelReached = 0x10,
    kStalled = 0x20,
    kBuffet = 0x40,
    kDrifting = 0x80,
    kGearDown = 0x100,
    kOnGround = 0x200,
    kLandingApproach = 0x400,
    kRollout = 0x800,
    kTakeoffRun = 0x1000,
    kInLandingZone = 0x2000,
    kNoGroundHeight = 0x4000,
    kLiftedOff = 0x8000,
    kCollisionPush = 0x10000,
    kHitTimer = 0x20000,
  };

  COrv6FlightEnginePlayer();
  ~COrv6FlightEnginePlayer() override = default;

  void SetSpeed(float v) override;
  float GetRotRate0() override { return m_params.speedRot[5].x; }
  float GetRotRate1() override { return m_params.speedRot[5].z; }
  float GetRotRate2() override { return m_params.speedRot[5].y; }
  void GetStatus(FlightEngineStatus* pOut) override;
  void ResetState() override;
  void Reset() override;
  void SetPitchInput(float v) override;
  void SetRollInput(float v) override;

  // The frame step.
  void Step(float dt, bool bControlsEnabled);

  // Mission script: scales the speed-rotation graph's pitch (a) and roll (b), the standard yaw
  // (c) and the artificial roll (d); only the first call acts.
  void ScaleEngineParameters(float a, float b, float c, float d);
  void SetStallAltitudeOverride(float fAltitude);
  // The owner's life maximum from the record, then the life refilled.
  void ApplyMaxHp();
  void ClearStallAltitudeOverride();
  // With bDoIt, the pursuit bias back to idle (its applied boost stays).
  void ResetSpecBias(bool bDoIt) {
    if (bDoIt) m_specBias.ResetBias();
  }

  // The module-level stick-sensitivity level (0 to 3; others act as 3) used by the input setters.
  static int32_t GetStickSensitivityLevel();
  // Pitch and roll sensitivity of a level under a control scheme.
  static float PitchSensitivity(int32_t nLevel, bool bStandard);
  static float RollSensitivity(int32_t nLevel, bool bStandard);
  // The last artificial-roll angle (standard control; 0 after a state reset).
  static float GetArtificialRoll();
  // The input curve: (u^2 + u) 2/3 above 0, (u - u^2) 2/3 below.
  static float InputCurve(float u);
  // Sound speed at an altitude, and the Mach number of a speed there (0 for a speed <= 0).
  static float SoundSpeed(float fAltitude);
  static float MachNumber(float fSpeed, float fAltitude);
  static float GetSoundSpeed(float fAltitude) { return SoundSpeed(fAltitude); }
  static float GetMach(float fAltitude, float fSpeed) { return MachNumber(fSpeed, fAltitude); }
  // The effect power level of a thrust level (below -1 the previous value stays), and the
  // signed power.
  static float PowerLevel(float fThrustLevel, float fPrevious);
  static float SignedPower(float fThrustLevel);
  // The analogue-input curve of the player plane: x clamped to 0..1; kind 1 bends it.
  static float InputCurve(float x, int32_t nKind);

  // Disturbance pattern index 0 or 1 on, or off.
  void SetDisturbance(int32_t nIndex, bool bOn);
  // After the owner's move: the disturbance or buffet shake on the pose, undone by the offset.
  void ApplyShake(zylib::CZyLocator& pose, float dt);
  // The shake on a view (reticle false) or reticle locator.
  void ShakeLocator(zylib::CZyLocator& locator, bool bReticle) const;

  // Outputs.
  float GetElevator();
  float GetAileron();
  void GetAnimState(AircraftAnimState* pOut);
  void GetControlSurfaceState(ControlSurfaceState* pOut);
  void ClearFrameOffsets(bool bKeepOffset);
  void CapturePoses(const zylib::CZyLocator& current, const zylib::CZyLocator& display);
  void CopyPose(zylib::CZyLocator& next, zylib::CZyLocator* pOut) const;
  void CaptureOffsetPose(const zylib::CZyLocator& pose);
  void CaptureRearPose(const zylib::CZyLocator& next);
  // World offset of wheel point 73 + index (0 to 2); the origin when the point is missing.
  void GetWheelPoint(zylib::Vector4* pOut, int32_t nIndex) const;

  // Ground operations.
  void StartLandingApproach();
  void StartTakeoff(float fClimbOutAltitude);
  bool IsStoppedOnGround() const;
  bool HasClimbedOut() const;
  void SetGearLever(bool bDown, bool bInstant);
  void SetInLandingZone(bool bIn);
  void UpdateHeightAboveGround();
  // The collision response to this frame's first sweep hit (null: none); the damage to apply.
  float ResolveCollision(float dt, const zylib::Vector4& velocity, const FlightCollisionHit* pHit);
  void ClearHitState();
  // Flare and rotation pitch after the owner's move; the wheel offset may be null.
  void ApplyGroundPitch(float fScale, zylib::CZyLocator& next, const zylib::Vector4* pWheelOffset);
  // The assists' and the plane's view of the ground height (ground height unknown: false).
  bool HasWheelContact() const;

  // DFM terms of the rotation step: the damping factor (axis 0 pitch, 1 yaw) for a rate, and the
  // tracking term (axis 0 yaw, 1 roll).
  float DfmDampingFactor(int32_t nAxis, float fRate) const;
  float DfmTrackingTerm(int32_t nAxis) const;

  zylib::Vector4 m_travelDir{};
  int32_t m_speedSegment{};
  float m_bodyPitchRate{}, m_bodyYawRate{}, m_bodyRollRate{};
  float m_gravPitchRate{}, m_gravYawRate{};
  zylib::Vector4 m_pushVelocity{};
  zylib::Vector4 m_impulseAxis{};
  float m_appliedPitch{}, m_appliedYaw{}, m_appliedRoll{};
  zylib::Vector4 m_localVelocity{};
  zylib::Vector4 m_force{};
  float m_command[3]{};
  float m_command2[3]{};
  float m_noseFollow{};
  float m_impulseAngle{};
  uint32_t m_flags{};
  float m_buffet{};
  float m_stall{};
  float m_slipAngle{};
  float m_aoa{};
  float m_heightAboveGround{};
  float m_spinPhase{}, m_spinSpeed{};
  // The throttle chain, m_throttleSmooth to m_accel.
  float m_throttleSmooth{}, m_brakeSmooth{};
  float m_airbrakeDeploy{};
  float m_netThrottle{};
  float m_thrustLevel{};
  float m_afterburner{};
  float m_accel{};
  float m_thrustForce{};
  float m_liftIncidence{}, m_liftHeading{};
  float m_mass{};
  float m_bleedFactor{};
  float m_airbrakeThreshold{};
  float m_levelPitchTrim{}, m_levelRollTrim{};
  uint8_t m_gearDownRequest{}, m_gearUpRequest{}, m_gearInstant{};
  float m_climbOutAltitude{};
  float m_rollDistance{}, m_groundTimeTotal{};
  float m_groundPitch{};
  float m_takeoffPitch{};
  COrv6FlightEngineDrift m_drift;
  float m_pitchCap{}, m_yawCap{}, m_rollCap{};
  float m_speedBreak{}, m_speedMax{}, m_speedCruise{}, m_speedStall{}, m_speedMin{};
  float m_netThrottleLag{}, m_netThrottleLag2{};
  float m_spool{}, m_spoolVelocity{};
  float m_powerLevel{}, m_powerSigned{};
  FlightParameters m_params;
  bool m_hasAfterburner{};
  bool m_engineParamApplied{};
  bool m_standardControl{};
  bool m_stallAltOverride{};
  float m_stallAltOverrideValue{};
  float m_autoBank{};
  float m_diveTime{};
  uint8_t m_driftSpinLatched{}, m_driftSpinSign{};
  zylib::CZyLocator m_pose;
  float m_aileronVisual{}, m_elevatorVisual{}, m_autoBankRate{};
  int32_t m_pitchStepBits{};
  float m_shakeX{}, m_shakeY{}, m_shakePhaseX{}, m_shakePhaseY{};
  const float* m_disturbance{};
  zylib::Vector4 m_crashPos{};
  zylib::Vector4 m_hitVelocity{}, m_hitOffset{};
  float m_hitLift{}, m_hitAltitude{}, m_hitTimer{};
  float m_hitSpeedCap{};
  int32_t m_surfaceKind{};
  float m_groundTime{};
  zylib::CZyLocator m_poseCurrent, m_poseDisplay, m_poseOffset, m_poseRear;
  zylib::Matrix34 m_prevOffset{}, m_offset{};
  COrv7FlightAssistAirCrashPrevention m_crashPrevention;
  COrv7FlightAssistAutoStallPrevention m_stallPrevention;
  COrv7FlightAssistLanding m_landingAssist;
  COrv7FlightEngineSpecBias m_specBias;
  float m_timeSinceDfm{};
  // Written by the owner: the gear ratio (gear time / sequence length) and the idle-input timer
  // of standard control.
  float m_gearRatio{};
  float m_idleInputTime{};
  // The statistics words the online reports read (nothing counts them yet).
  uint32_t m_statistics[4]{};

private:
  void LoadParameters();
  void StandardStep(float dt);
  void ExpertStep(float dt);
  void StepAssistsAndMotion(float dt);
  void Scrub();

  // The pose the step moves: the engine's own in standard control, the owner's next transform
  // in expert control (null without an owner).
  zylib::CZyLocator* MovePose();

  // Input shaping and rotation.
  void ThrottleChain(float dt);
  void ShapeChannel(float* pCommand, const zylib::Vector4& add, const zylib::Vector4& dec, float dt);
  void ShapeInputStandard(float dt);
  void ShapeInputExpert(float dt);
  void ShapeSecondChannel(float dt);
  void UpdateRotationRates(float dt);
  void IntegrateAttitude(float dt);
  void UpdateStandardVisuals(float dt);
  void UpdateRotationCaps();
  // Thrust, speed, stall and translation.
  void UpdateAccelScale(float dt);
  void ComputeForce(float dt);
  void Translate(float dt);
  void UpdateStallState(float fAltitude);
  void UpdateSpeedLimits(float fAltitude);
  float TargetSpeed(float n) const;
  float StallBandFraction(float fAltitude) const;

  // Assists, level-off, drift, ground operations, outputs.
  bool LevelOff(float dt);
  void ApplyCrashPrevention(float dt, bool bForced);
  void ApplyStallPrevention(float dt);
  void ApplyLandingAssist(float dt);
  void UpdateEffectValues(float dt);
  void UpdateSpinPhase(float dt);
  void SpinByDistance(float fDistance, float dt);
  void LandingApproachGroundStep(float dt);
  void TakeoffRunStep(float dt);
  void RolloutStep(float dt);
  void CheckDrift(float dt);
  void CheckGroundContact(float dt);
  void SyncGear();
  void GroundRecovery(zylib::CZyLocator& pose, float dt);
  void AlignToGround(zylib::CZyLocator& pose);
  void GroundCrashCheck(float dt);
  void StartSurfaceEffect(const zylib::Vector4& position) const;
  int32_t DfmStage(int32_t nPosition) const;
  bool DfmTargetDirection(zylib::Vector4* pOut) const;
};

// Player-state queries over the player object's DFM component, its air-strike part and that
// part's flight-path tube; false without a player object or a DFM component.
bool IsPlayerChasing();
bool IsPlayerEscaping();
bool IsPlayerInTailSpin();
bool IsPlayerEngagedOrAsmEntering();
bool IsPlayerAsmLevelHold();
bool IsPlayerInAsmRun();
bool IsPlayerSpecialMissionView();

}  // namespace ORV
