// The helicopter of a bot (object kind 28, category 5): the player helicopter's flight model and
// manoeuvre playback flown by the bot's own AI, whose control record it applies each frame the
// way the player helicopter applies controller input.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/Clock.h"
#include "game/ai/bot/ObjBotHeliAI.h"
#include "game/arms/ArmsHandle.h"
#include "game/arms/ObjEquipmentHeliBotUnit.h"
#include "game/flight/FlightEngineHeli.h"
#include "game/flight/HeliData.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjBase.h"
#include "game/flight/ObjMayaManeuver.h"
#include "game/object/ObjPlayerHeliBehavior.h"
#include "game/object/ObjPlayerHeliSnap.h"

namespace ORV {

class COrv7Arms;

class COrv7ObjBotHeli : public COrv7ObjBase, public COrv7HeliFlightOwner, public COrv7HeliSnapOwner {
public:
  static constexpr float kAimPitchRest = -0.12217305f;
  static constexpr float kNoEvasive = 3.4028235e38f;
  static constexpr int32_t kMaxEvasiveStep = 4;
  static constexpr int32_t kActionTimers = 16;

  static COrv7ObjBotHeli* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjBotHeli, kObjKindBotHeli>(p); }
  static const COrv7ObjBotHeli* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjBotHeli, kObjKindBotHeli>(p); }

  COrv7ObjBotHeli();
  ~COrv7ObjBotHeli() override;

  bool IsBot() const override { return true; }
  // The AI decides, its controls are applied, the flight model steps; the evasive clock and the
  // action timers run.
  void UpdateLogic(float fDelta, int32_t nWord) override;
  float GetActionTimer(int32_t nIndex) override;
  float GetGroundParamB() override { return m_fAimYaw; }
  // Base set-up, then the helicopter data record: item 1 of the member's game resource with an
  // online component, item 7 of the default one otherwise.
  void Setup() override;
  void Reset() override;
  // Base binding, then the equipment is built for the bot.
  void BindComponents() override;
  // Base movement, then the transform snapshot follows.
  int32_t UpdateMovement(float fDelta) override;
  // Base activation, then both transform snapshots are taken.
  void Activate() override;
  // Only with authority (offline or the session host): running timers count.
  void UpdateActionTimers(float fDelta) override;
  void StartActionTimer(float fValue) override;

  static constexpr size_t kStatusRecordSize = 20;
  // Max hit points and attribute rate as bytes 0 and 1 of a 20-byte status record, the rest 0.
  virtual void GetStatusRecord(uint8_t* pOut);
  // The position into the current snapshot.
  virtual void StoreCurrentPosition() { m_snapshot.m_vPosition = m_current.m_vPosition; }

  // Flight-engine owner readings: the committed pose, the ground under it, the data's clearance;
  // no band exemption or snap (those parts are not built).
  const zylib::CZyLocator* GetHeliFlightPose() const override { return &m_current; }
  float GetHeliCachedGroundHeight() const override;
  float GetHeliMinGroundClearance() const override { return m_data.fMinGroundClearance; }
  bool IsHeliBandExempt() override { return false; }
  bool IsHeliSnapActive() const override { return m_snap.IsActive(); }

  // Snap owner readings: the aim sits at the body's position, along the weapon direction.
  zylib::Vector4 GetSnapEyePosition() const override { return m_current.m_vPosition; }
  zylib::Vector4 GetSnapGunDirection() const override { return m_vWeaponDirection; }
  float GetSnapGunPitch() const override { return m_fAimPitch; }
  float GetSnapGunPitchUpper() const override { return m_data.fGunPitchUpper; }
  float GetSnapGunPitchLower() const override { return m_data.fGunPitchLower; }
  int32_t CollectSnapTargets(COrv7ObjPlayerHeliSnapPtr*, int32_t) override { return 0; }

  // True while the gun's trigger is held and its heat lock is clear.
  virtual bool IsGunFiring() const;
  // The snap part's corrections into the aim: pitch within the data's limits; a yaw beyond the
  // aim's limit turns the body instead.
  void UpdateAim();
  // The weapon direction from the aim pitch and the heading turned by the aim yaw (plus offsets).
  void UpdateWeaponDirection(float fPitchOffset, float fYawOffset);

  // Takes a helicopter data record (its item of the package): the data and the flight model's
  // parameters; a record too short or with a non-finite value changes nothing.
  bool ApplyHeliDataRecord(const void* pRecord, size_t uSize);
  // The AI's control record into the flight model, weapons and evasion (skipped under the
  // control-hold flag).
  void ApplyControls(float fDelta);
  // Of the missiles aimed at the bot and approaching, the soonest inside the data's window.
  void FindThreat();
  // While the aim yaw is off the nose, the body turns after it along the data's ease curve.
  void HoldHeading(float fDelta);
  // No manoeuvre playback, a threat, and the time since the last evasive above the threshold of
  // the current evasive step.
  bool CanStartEvasive();
  // Starts an evasive manoeuvre to the side of the roll stick, stepping the evasive count.
  void StartEvasive();

  COrv7ObjBotHeliAI m_ai;
  COrv7FlightEnginePlayerHeli m_engine;
  COrv7ObjEquipmentHeliBotUnit m_equipment;
  COrv7Obj_Online m_online;
  COrv7Obj_MayaManeuver m_maneuver;
  COrv7ObjPlayerHeli_Snap m_snap;
  COrv7ArmsHandle m_threat;
  COrv7ObjPlayerHeli_Behavior m_behavior;
  SOrv7HeliData m_data = {};
  // The previous and current transform snapshots.
  zylib::CZyLocator m_previous;
  zylib::CZyLocator m_snapshot;
  Util::CTimer m_aActionTimers[kActionTimers];
  float m_fAimPitch = kAimPitchRest;
  float m_fAimYaw = 0.0f;
  int32_t m_nEvasiveStep = 0;
  float m_fSinceEvasive = kNoEvasive;
  float m_fHoldPhase = 1.0f;
  float m_fHoldStartYaw = 0.0f;
  // Body-rotation accumulators of the frame (pitch, yaw, roll).
  float m_afTurn[3] = {0.0f, 0.0f, 0.0f};
  uint8_t m_bHeadingHold = 1;
  uint8_t m_bYawAllowed = 1;
  zylib::Vector4 m_vThreatPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vWeaponDirection = {0.0f, 0.0f, 1.0f, 0.0f};
  // Object flag 0x800: the controls are held.
  static constexpr uint32_t kControlHold = 0x800u;
  uint32_t m_uObjFlags = 0x2000000u;
};

}  // namespace ORV
