// The local player's aircraft as a game object: the input-lock word, controls-enabled, the
// checkpoint record, the mission-end handling and the operations the cameras, HUD, missions and
// weapons call without knowing the kind of aircraft. Abstract: the plane and helicopter derive.
#pragma once
#include <cstdint>

#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/arms/ObjLockon.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/mission/replay/ReplayRecords.h"
#include "game/object/ObjAircraft.h"
#include "game/object/ObjAnimation.h"
#include "game/object/ObjOnlineStealth.h"

class COrv7ObjEquipment;

namespace ORV {

class COrv7FlightEngineBase;

// The player plane's flight-model readings the vibration takes.
struct COrv7PlayerFlightReadings {
  float m_fBrakeRamp = 0.0f;
  float m_fNetThrottle = 0.0f;
  uint8_t m_bBoostCapable = 0;
  float m_fBoostLevel = 0.0f;
  float m_fStallWarning = 0.0f;
  float m_fStallLevel = 0.0f;
  uint32_t m_uFlags = 0;  // bit 7 drifting
};

// What the flight HUD reads of the player aircraft, its gun and its turret; nothing fills them
// yet (the plane, helicopter and gun components will).
struct COrv7PlayerHudReadings {
  // Plane: layout blend (-1..1), the value and ratio that show the speed-limit symbol, and the
  // state word (0x200 and 0x10000 take the speed without smoothing).
  float fLayoutBlend = 0.0f;
  float fPlaneValue = 0.0f;
  float fPlaneRatio = 0.0f;
  uint32_t uPlaneState = 0;
  // The forward axis of the flight frame (w 0).
  zylib::Vector4 vFlightDirection = {0.0f, 0.0f, 1.0f, 0.0f};
  // Gun: trigger held, overheated, heat ratio 0..1, single barrel.
  uint8_t bGunTrigger = 0;
  uint8_t bGunOverheat = 0;
  uint8_t bGunSingleBarrel = 0;
  float fGunHeat = 0.0f;
  // Helicopter: the aim point on screen (pixels) and the turret's aim state.
  zylib::Vector2 heliAim = {0.0f, 0.0f};
  int32_t bTurretAiming = 0;
  int32_t nTurretCount = 0;
  // Helicopter: the special manoeuvre can be started, and its target's point on screen (pixels).
  uint8_t bCanStartManeuver = 0;
  zylib::Vector2 maneuverPoint = {0.0f, 0.0f};
  // The heading direction (w 0) and whether the ASM aim markers stay level (not turned by the roll).
  zylib::Vector4 vHeading = {0.0f, 0.0f, 1.0f, 0.0f};
  uint8_t bLevelAimMarkers = 0;
};

class COrv7ObjPlayer : public COrv7ObjAircraft {
public:
  static COrv7ObjPlayer* Cast(COrv7ObjBase* p) { return p && p->IsPlayer() ? static_cast<COrv7ObjPlayer*>(p) : nullptr; }
  static const COrv7ObjPlayer* Cast(const COrv7ObjBase* p) {
    return p && p->IsPlayer() ? static_cast<const COrv7ObjPlayer*>(p) : nullptr;
  }
  enum : uint32_t {
    kLockGun = 0x01,
    kLockSlot0 = 0x02,
    kLockOtherSlots = 0x04,
    kLockSlotSwitch = 0x08,
    kLockFlightSpin = 0x10,
    kLockFlightDestruct = 0x20,
    kLockFlightAll = 0x40,
    kLockDfmEntry = 0x80,
    kLockThrottle = 0x100,
    kLockSpecial = 0x200,
    kLockEvasive = 0x400,
  };
  static constexpr uint32_t kControlHold = 0x800;  // state-word bit
  static constexpr uint32_t kSelfDestructCause = 0x200000u | 0x2000u | 0x800u | 0x8u;
  static constexpr int32_t kSettingDisplayMode = 900;

  // Hit points, then the ammunition of the missile, flare and special-weapon slots.
  struct CheckpointRecord {
    float fHitPoints;
    int32_t anAmmo[3];
  };

  COrv7ObjPlayer();
  ~COrv7ObjPlayer() override;

  // The object as a player object (kinds 2 to 6: this class, plane, helicopter, gunner seats), or
  // null.
  static COrv7ObjPlayer* From(COrv7ObjBase* pObj) {
    if (!pObj) return nullptr;
    const int32_t n = pObj->GetKind();
    return n >= kObjKindPlayer && n <= kObjKindGunshipGunner ? static_cast<COrv7ObjPlayer*>(pObj) : nullptr;
  }

  // Overrides.
  bool IsPlayer() const override { return true; }
  zylib::CZyLocator* GetSavedPose() override { return &m_savedPose; }
  int32_t SetTarget(COrv7ObjBase* pObj) override;
  int32_t SetTargetByUnit(int32_t nUnit, int32_t nMember) override;
  int32_t SetTargetBySlot(int32_t nId) override;
  COrv7ObjBase* GetTarget() override { return m_lockon.m_target.Get(); }
  int32_t UpdateMovement(float fDelta) override;
  void SetModeFlag() override;
  void ClearModeFlag() override;
  // The engine's speed; the class that embeds the engine overrides these (no engine here: 0).
  float GetMoveSpeed() override { return 0.0f; }
  void SetMoveSpeed(float /*fValue*/) override {}
  void SetModelVisible(bool bShow, bool bSecond) override;
  void Reset() override;
  void BindComponents() override;
  void Update(float fDelta) override;
  void Activate() override;
  void PreUpdate(float fDelta, int32_t nWord) override;
  void UpdateBody(float /*fDelta*/, int32_t /*nWord*/) override {}
  // Marks the stealth component detected; with a detecting object (`DetectedByValue`) the player
  // effect plays the detection effect of its kind with the second value.
  void OnDetected(int32_t nBy, int32_t nHow) override;
  // The stealth component's level (the aircraft's attribute rate with the stealth skill, up to 2).
  int32_t GetStealth() override { return static_cast<int32_t>(m_stealth.GetStealthLevel()); }

  // Added operations.
  virtual void ResetPartAnimation() {}
  virtual void ResetSpecBias(bool /*bFlag*/) {}
  virtual void SetControlHold(bool bOn) {
    if (bOn) m_uState |= kControlHold;
  }
  virtual void ClearControlHold(bool bOn) {
    if (bOn) m_uState &= ~kControlHold;
  }
  virtual void SetStandardControl(bool bOn) = 0;
  virtual bool IsStandardControl() = 0;
  virtual void GetControlVector(zylib::Vector4* pOut) = 0;
  virtual zylib::CZyLocator* GetEngineLocatorA() { return &m_current; }
  virtual zylib::CZyLocator* GetEngineLocatorB() { return &m_startLocator; }
  virtual void GetForwardAxis(zylib::Vector4* pOut) = 0;
  virtual void GetAimLocator(zylib::CZyLocator* pOut, int32_t nLauncher, int32_t nMode) = 0;
  virtual COrv7Obj_DfmPlayer* GetDfmPlayer() { return nullptr; }
  // While true weapons do not hit the player; nothing raises it yet.
  bool IsPlayerFlagB() const { return false; }
  virtual bool IsGunFiring() { return false; }
  virtual void SetEngineValue(float fValue) = 0;
  virtual void SetGearDown(bool bOn) = 0;
  virtual void FillStatsRecord(void* /*pOut*/) {}
  virtual void SetLevelForced(bool /*bOn*/) {}
  virtual bool IsAutoControlActive() { return false; }
  virtual bool IsOnGround() { return false; }
  virtual bool IsTargetForced() { return false; }
  virtual bool CanStartDfm() { return true; }
  virtual void ResetFlightEngine() = 0;
  virtual void LockInput(bool a, bool b, bool c);
  virtual void UnlockInput(bool a, bool b, bool c);
  virtual void CommitStartTransform();
  void CallCommitStartTransform() { CommitStartTransform(); }
  // The engine's Reset and ResetState, forwarded by the class that embeds the engine.
  virtual void ResetEngine() {}
  virtual void ResetEngineState() {}

  // Display mode of the actor, then the part animation re-bound.
  void SetDisplayMode(int32_t nMode);
  // 1 and 2 select those modes, anything else 0.
  void SetDisplayModeFromSetting(int32_t nValue);
  // The display mode Reset picks from aircraft parameter 0 and setting 900.
  static int32_t ChooseDisplayMode(int32_t nParam0, int32_t nSetting);
  void SetAnimationValue0(int32_t n) { m_partAnimation.m_anValue[0] = n; }
  void SetAnimationValue1(int32_t n) { m_partAnimation.m_anValue[1] = n; }
  void SetAnimationValue2(int32_t n) { m_partAnimation.m_anValue[2] = n; }
  void SetAnimationFlag(int32_t nBit, bool bOn) { m_partAnimation.SetFlag(nBit, bOn); }
  // The motion a gunner scene's curve set gives the player: unless dead or hidden, the set and
  // the frame are kept and the locator is taken and committed.
  void SetFollowedMotion(const zylib::CZyLocator& locator, const void* pCurves, float fFrame);
  const void* m_pFollowedCurves = nullptr;
  float m_fFollowedFrame = 0.0f;

  void SaveCheckpointState(CheckpointRecord* pOut) const;
  void RestoreCheckpointState(const CheckpointRecord& in);
  void OnMissionEnd(int32_t nCode);
  void SelfDestruct();

  // Readings of the input layer and the vibration.
  // The player's vehicle type: 2 a plane, 3 a helicopter (the flight map's helicopter rules, the
  // helicopter's lock-on samplers); each player class sets its own at construction. The lock-on
  // also reads 4 (a bomber's), which no class sets.
  enum : int32_t { kPlayerTypePlane = 2, kPlayerTypeHeli = 3 };
  int32_t GetPlayerType() const { return m_nPlayerType; }
  // True while the DFM player component attacks or plays a manoeuvre (state bits 0x20, 0x40).
  bool IsDfmEngaged() const;
  // The object's state code (4: the pattern-12 state).
  int32_t GetStateCode() const { return 0; }
  // The player plane's flight-model readings, taken from its flight engine at the call (null
  // without a plane's flight engine).
  const COrv7PlayerFlightReadings* GetFlightEngine() const;
  // The assist mode the gun and lock values, the chase weights and the auto-move follow: the
  // player plane's standard control (never for a helicopter, whose standard control is off).
  bool GetAssistMode() const { return const_cast<COrv7ObjPlayer*>(this)->IsStandardControl(); }

  COrv7FlightEngineBase* m_pFlightEngine = nullptr;
  mutable COrv7PlayerFlightReadings m_flightReadings;
  int32_t m_nControlScheme = 2;  // 1 expert, 2 standard, 3 fixed
  zylib::CZyLocator m_startLocator;
  zylib::CZyLocator m_savedPose;  // the last pose committed with the velocity reset
  COrv7ObjAnimation m_partAnimation;
  // The extra actors the actor factory builds: the cockpit, then up to four from the aircraft
  // package. Owned; deleted with the player.
  COrv7Actor* m_apExtraActor[5] = {};
  uint8_t m_bHidden = 0;
  uint8_t m_bSecondModel = 0;
  COrv7ObjEquipmentPlayerUnit m_weapons;
  // The session member the player's aircraft stands for (also the object's online component).
  COrv7Obj_Online m_online;
  COrv7Obj_Lockon m_lockon;
  // The online stealth of the player's own aircraft: hidden while no member's target locks it.
  COrv7Obj_OnlineStealth m_stealth;
  int32_t m_anControlRecord[11] = {-1, -1};
  float m_fBothYawTime = 0.0f;
  float m_fLastAltitude = 0.0f;
  uint8_t m_bResetDone = 0;
  uint32_t m_uInputLock = 0;
  // The flare equipment (not owned), null until the weapons set one up.
  COrv7ObjEquipment* m_pFlareEquipment = nullptr;
  int32_t m_nControlsEnabled = 1;
  int32_t m_nKillCount = 0;
  float m_fSpawnTime = 0.0f;
  // The replay's player-state block D: cleared at the reset, rebuilt in every update and, while a
  // recording runs, recorded when it changed (and once as the recording first sees it).
  ORV::Replay::SReplayPlayerBlockD m_replayBlock{-1, -1, 0, 0, {}, 0, 0};
  bool m_bReplayBlockRecorded = false;
  enum : uint32_t {
    kBlockTakeoff = 0x1,         // the flight mission's take-off control is running
    kBlockLandingAssist = 0x8,   // the special-manoeuvre part's landing assist is on
    kBlockFlagB = 0x4000,
  };
  void CaptureReplayBlock();
  // The gun readings of the flight HUD from the gun slot: trigger held, overheated, heat ratio.
  void CaptureGunReadings();
  int32_t m_nPlayerType = 0;
  COrv7PlayerHudReadings m_hud;
  // The player's mode number (4: special-weapon run) and its special-attack phase.
  int32_t m_nModeNumber = 0;
  int32_t m_nSpecialAttackPhase = 0;
  // Special-mode flags (0x20 pressed, 0x200 weapons of the run released) and the second mode word.
  uint32_t m_uSpecialModeFlags = 0;
  uint32_t m_uSecondModeWord = 0;
  // The loadout variant of the special slot, written by its set-up.
  int32_t m_nSpecialVariant = 0;
  // The warning the HUD display raises: seconds it still applies (0 none) and its level (2, 3 or
  // 4); the plane's status bits 0x20 and 0x40 raise message 4. Nothing sets them yet.
  float m_fWarningTimer = 0.0f;
  int32_t m_nWarningLevel = 0;
  uint32_t m_uWarningStatus = 0;

  // Weapon activity words (gun, missile, special): 0 idle, 2 active, 3 idle and 1 active while
  // inhibited; the slots write them, the HUD and sounds read them. The missile and special slots
  // decide their launches on the reported copies, refreshed after each weapon step.
  enum : int32_t { kWeaponGun = 0, kWeaponMissile = 1, kWeaponSpecial = 2 };
  enum : uint32_t {
    kInhibitGun = 0x10000,
    kInhibitMissile = 0x20000,
    kInhibitSpecial = 0x40000,
    kInhibitSpecialVariant0 = 0x80000,  // then 0x100000, 0x200000 for variants 1 and 2
  };
  void SetGunState(int32_t n) { m_anWeaponState[kWeaponGun] = n; }
  void SetMissileState(int32_t n) { m_anWeaponState[kWeaponMissile] = n; }
  void SetSpecialState(int32_t n) { m_anWeaponState[kWeaponSpecial] = n; }
  void RefreshReportedWeaponStates() {
    for (int32_t i = 0; i < 3; ++i) m_anReportedWeaponState[i] = m_anWeaponState[i];
  }
  int32_t m_anWeaponState[3] = {};
  int32_t m_anReportedWeaponState[3] = {};
  uint32_t m_uWeaponInhibit = 0;
};

}  // namespace ORV
