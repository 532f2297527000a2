// The helicopter the player flies: a player object that embeds the helicopter flight engine,
// the target snap, the body-motion and collision parts and the helicopter data; it aims a chin
// gun, evades incoming weapons in a chain, bounces off what it hits and takes the story weapon's
// wind. Declared here, built in the flight library (which links both).
#pragma once
#include <cstdint>

#include "game/arms/ArmsHandle.h"
#include "game/flight/FlightEngineHeli.h"
#include "game/flight/HeliData.h"
#include "game/input/Orv7Input.h"
#include "game/flight/ObjMayaManeuver.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjPlayerHeliBehavior.h"
#include "game/object/ObjPlayerHeliCollision.h"
#include "game/object/ObjPlayerHeliSnap.h"

namespace ORV {

class COrv7ObjPlayerHeli : public COrv7ObjPlayer, public COrv7HeliFlightOwner, public COrv7HeliSnapOwner {
public:
  static COrv7ObjPlayerHeli* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjPlayerHeli, kObjKindPlayerHeli>(p); }
  static const COrv7ObjPlayerHeli* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjPlayerHeli, kObjKindPlayerHeli>(p); }
  static constexpr float kGunRestPitch = -0.12217305f;
  static constexpr float kStunTime = 0.5f;
  static constexpr float kStunControlsOff = 0.19999999f;
  static constexpr int32_t kMaxChain = 4;
  static constexpr uint32_t kWindWeaponKind = 75;

  COrv7ObjPlayerHeli();
  ~COrv7ObjPlayerHeli() override;

  // Object overrides.
  void UpdateLogic(float dt, int32_t nWord) override;
  int32_t UpdateMovement(float dt) override;
  // The crash spin: turns about the vertical and sinks to 5 above the ground.
  void PostMoveCheck(float dt) override;
  void UpdateBonePose(float dt) override;
  int32_t OnDamage(SArmsImpactData* pImpact, int32_t nWord, int32_t nSender) override;
  float GetGroundParamB() override { return m_fViewYawOffset; }
  float GetMoveSpeed() override { return m_engine.m_speed; }
  void Setup() override;
  void Reset() override;

  // Player overrides.
  void SetStandardControl(bool /*bOn*/) override {}
  bool IsStandardControl() override { return false; }
  void GetControlVector(zylib::Vector4* pOut) override { *pOut = m_engine.m_direction; }
  void GetForwardAxis(zylib::Vector4* pOut) override { *pOut = m_aimDirection; }
  void GetAimLocator(zylib::CZyLocator* pOut, int32_t nLauncher, int32_t nMode) override;
  void SetEngineValue(float /*fValue*/) override {}
  void SetGearDown(bool /*bOn*/) override {}
  void ResetFlightEngine() override {}
  bool IsAutoControlActive() override { return m_bInputLocked; }
  bool IsGunFiring() override;
  // Max hit points and attribute rate in bytes 0 and 1, then the first four 32-bit values 0.
  void FillStatsRecord(void* pOut) override;
  void LockInput(bool a, bool b, bool c) override;
  void UnlockInput(bool a, bool b, bool c) override;
  void CommitStartTransform() override;
  void Activate() override;
  // The player's handling; a detection by anything but a player object also plays the firing
  // effect with the current weapon slot. nBy carries the detector's object handle.
  void OnDetected(int32_t nBy, int32_t nHow) override;
  // The eye: the current camera's world position (the helicopter's own without a camera).
  void CaptureEyePosition();

  // Flight-engine owner readings.
  const zylib::CZyLocator* GetHeliFlightPose() const override { return &m_flightPose; }
  float GetHeliCachedGroundHeight() const override;
  float GetHeliMinGroundClearance() const override { return m_data.fMinGroundClearance; }
  bool IsHeliBandExempt() override { return (m_uContacts & 0x4u) != 0 || m_collision.IsRaisedBodyHit(); }
  bool IsHeliSnapActive() const override { return m_snap.IsActive(); }

  // Snap owner readings.
  zylib::Vector4 GetSnapEyePosition() const override { return m_eyePosition; }
  zylib::Vector4 GetSnapGunDirection() const override { return m_gunDirection; }
  float GetSnapGunPitch() const override { return m_fGunPitch; }
  float GetSnapGunPitchUpper() const override { return m_data.fGunPitchUpper; }
  float GetSnapGunPitchLower() const override { return m_data.fGunPitchLower; }
  int32_t CollectSnapTargets(COrv7ObjPlayerHeliSnapPtr* pOut, int32_t n) override;

  // The helicopter data: copied when the record is whole, else everything stays as it was.
  bool LoadHeliData();
  bool ApplyHeliData(const SOrv7HeliData& data);

  // The frame's controls from the helicopter input view: gun and view, cyclic relative to the
  // view, weapons, the incoming-weapon search and the evasion. Skipped without a map, with the
  // controls off or under the control hold.
  void ApplyInput(float dt);
  // The right stick on the gun (or the snap offset); returns a collective override.
  float UpdateGun(float dt);
  // Moves the view yaw offset into the heading along the ease curve.
  void EaseViewYaw(float dt);
  // The closest weapon coming at the helicopter inside the time window; sets the window flag.
  void FindIncomingWeapon();
  // Pushes the helicopter out of other visible helicopters' ellipsoids.
  void SeparateFromHelis(float dt);
  // Landing, settling and bounces from the body and probe hits.
  void ResolveContacts(float dt);
  // The aim point and the aim direction from it (or from the gun when there is none).
  void UpdateAimDirection();
  // Cockpit readings: altitude, radar altitude, vertical speed (kept when dt is 0), speed, clock,
  // damage and G.
  void UpdateInstruments(float dt);
  // The turret track's normalised frame for a gun pitch (0.5 level, 0 at +7 degrees, 1 at -10).
  static float TurretTrackValue(float fGunPitch);
  // The nose follows the gun in the gun cameras.
  void UpdateNosePitch(int32_t nCamera);
  // The turret's yaw point turned by the view yaw and the gun's pitch point by the view pitch
  // against the body, in the active model (or the four first slots of an aircraft model).
  void PoseTurretPoints(COrv7Actor& actor);
  static constexpr uint32_t kTurretYawPoint = 32794;
  static constexpr uint32_t kGunPitchPoint = 32795;
  // The reticle on the screen: the aim point with the sight option on, else the snap aim
  // direction; kept on the screen along the ray from its centre.
  zylib::Vector2 GetReticleScreenPos() const;
  // What the HUD reads: the reticle, the evasion prompt and the tracked weapon's screen point.
  void UpdateHudReadings();

  // The map ApplyInput reads (tests); null reads the game's flight map.
  void SetInputMap(const zylib::CZyUserInput* pMap) { m_pInputMap = pMap; }
  const zylib::CZyUserInput* GetInputMap() const;
  // The current camera director's camera number (-1 without one).
  virtual int32_t GetHeliCameraNumber() const;

  // Hands the frame's stick values to the engine; dead while the stun from a bounce lasts.
  void ApplyControls(float fPitch, float fRoll, float fYaw, float fCollective, float dt);
  bool CanEvade();
  // Starts an evasion to the side of the stick (left below 0), stepping the chain.
  void StartEvasion(float fStickX);
  // The auto-evasion skill step; true when it triggers this step.
  bool StepEvasionSkill(float dt);
  void BounceOff(const zylib::Vector4& point, const zylib::Vector4& normal, float fDepth);
  void ApplySnapCorrection(float dt);
  // While the evasion plays: toward the target point, the gun turning to it.
  void StepEvasionManeuver(float dt);
  void UpdateGunDirections();
  // The special manoeuvre can start: its playback is idle, the special weapon is there, the
  // manoeuvre counter exceeds the current level's threshold and the manoeuvre switch is on.
  bool CanStartManeuver() const;
  // The screen point of the manoeuvre target (the current target), moved onto the screen border
  // along the ray from the centre when outside; false without a target in front of the camera.
  bool GetManeuverScreenPoint(zylib::Vector2* pOut);
  // Fills the HUD's manoeuvre readings from the two above.
  void UpdateManeuverReadings();

  COrv7FlightEnginePlayerHeli m_engine;
  SOrv7HeliData m_data;
  SHeliCollisionSizes m_sizes = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_afRecordedInputs[5] = {0, 0, 0, 0, 0};
  COrv7Obj_MayaManeuver m_maneuver;
  COrv7ObjPlayerHeli_Snap m_snap;
  COrv7ArmsHandle m_trackedWeapon;
  COrv7ObjBase* m_pEvasionShooter = nullptr;
  // The shooter's handle: the target point follows it only while it still resolves.
  COrv7ObjHandle m_hEvasionShooter;
  zylib::Vector4 m_aimDirection = {0, 0, 0, 0};
  zylib::Vector4 m_snapAimDirection = {0, 0, 0, 0};
  zylib::Vector4 m_gunDirection = {0, 0, 0, 0};
  float m_fHeadingChange = 0.0f;
  bool m_bInputLocked = false;
  bool m_bEvasionWindow = false;
  uint32_t m_uContacts = 0;
  float m_fSinceEvasion;
  int32_t m_nChain = 0;
  float m_fSkillTimer = 0.0f;
  COrv7ObjPlayerHeli_Behavior m_behavior;
  COrv7ObjPlayerHeli_Collision m_collision;
  float m_fStun = 0.0f;
  float m_fFrameTimer = 0.0f;
  zylib::CZyLocator m_flightPose;
  zylib::CZyLocator m_nextFlightPose;
  zylib::Vector4 m_viewPosition = {0, 0, 0, 1};
  zylib::Vector4 m_eyePosition = {0, 0, 0, 1};
  float m_fGunPitch = kGunRestPitch;
  float m_fViewYawOffset = 0.0f;
  float m_fGunRestPitch = kGunRestPitch;
  int32_t m_nEvasionSide = 0;
  // The manoeuvre counter, the threshold of the current level and the manoeuvre switch; nothing
  // drives them yet.
  int32_t m_nManeuverCounter = 0;
  int32_t m_nManeuverThreshold = 0;
  uint8_t m_bManeuverSwitch = 0;

  // Input, gun and view state.
  COrv7InputHeli m_input;
  const zylib::CZyUserInput* m_pInputMap = nullptr;
  bool m_bGunReturn = false;
  bool m_bYawStickFree = false;
  bool m_bViewEaseAllowed = false;
  bool m_bSeparationAllowed = false;
  bool m_bSeparationActive = false;
  float m_fViewEaseStart = 0.0f;
  float m_fViewEaseTime = 1.0f;
  float m_fViewPitch = kGunRestPitch;
  float m_fViewYaw = 0.0f;
  float m_fGunPitchSpeed = 0.0f;
  float m_fInputFactor = 1.0f;
  float m_fSeparationTimer = 0.0f;
  zylib::Vector4 m_aimPoint;
  zylib::Vector4 m_evasionTarget = {0, 0, 0, 1};
  int32_t m_nLastHeliCamera = -1;
  // The player's sight option (no setting feeds it yet: off).
  uint8_t m_bSightOption = 0;
  // The G reading (the other instruments are the part animation's gauges).
  float m_fGForce = 1.0f;
  // The body-lean reading of the figure's animation: the flight engine's body lean.
  float m_fBodyLean = 0.0f;
};

}  // namespace ORV
