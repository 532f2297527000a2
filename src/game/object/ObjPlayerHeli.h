// The helicopter the player flies: a player object that embeds the helicopter flight engine,
// the target snap, the body-motion and collision parts and the helicopter data; it aims a chin
// gun, evades incoming weapons in a chain, bounces off what it hits and takes the story weapon's
// wind. Declared here, built in the flight library (which links both).
#pragma once
#include <cstdint>

#include "game/arms/ArmsHandle.h"
#include "game/flight/FlightEngineHeli.h"
#include "game/flight/HeliData.h"
#include "game/object/ObjMayaManeuver.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjPlayerHeliBehavior.h"
#include "game/object/ObjPlayerHeliCollision.h"
#include "game/object/ObjPlayerHeliSnap.h"

namespace ORV {

class COrv7ObjPlayerHeli : public COrv7ObjPlayer, public COrv7HeliFlightOwner, public COrv7HeliSnapOwner {
public:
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

  // Hands the frame's stick values to the engine; dead while the stun from a bounce lasts.
  void ApplyControls(float fPitch, float fRoll, float fYaw, float fCollective, float dt);
  bool CanEvade();
  // Starts an evasion to the side of the stick (left below 0), stepping the chain.
  void StartEvasion(float fStickX);
  // The auto-evasion skill step; true when it triggers this step.
  bool StepEvasionSkill(float dt);
  void BounceOff(const zylib::Vector4& point, const zylib::Vector4& normal, float fDepth);
  void ApplySnapCorrection(float dt);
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
};

}  // namespace ORV
