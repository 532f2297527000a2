// The player's jet: a player object that embeds the player flight engine and the DFM player
// component, maps the frame's input record to engine inputs, weapon triggers and effects, sweeps
// the airframe against the world, turns ground penetration and collisions into self-damage and
// feeds the cockpit instruments of the part animation. Declared here, where the object code reads
// it; built in the flight library, which links both (see docs/player-plane.md).
#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "game/flight/FlightEnginePlayer.h"
#include "game/flight/ObjDfmAttackCounter.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/object/ObjAutoControl.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjStagger.h"

namespace ORV {

class COrv7IntersectRequest;
struct COrv7InputRecord;

class COrv7ObjPlayerPlane : public COrv7ObjPlayer {
public:
  static COrv7ObjPlayerPlane* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjPlayerPlane, kObjKindPlayerPlane>(p); }
  static const COrv7ObjPlayerPlane* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjPlayerPlane, kObjKindPlayerPlane>(p); }
  // Gear states: 1 up, 2 retracting, 3 extending, 4 down.
  enum : int32_t { kGearUp = 1, kGearRetracting = 2, kGearExtending = 3, kGearDown = 4 };
  // Request flags.
  enum : uint32_t {
    kReqFocusCycled = 0x1,
    kReqTargetForced = 0x4,
    kReqFireCurrent = 0x8,
    kReqFireGun = 0x10,
    kReqFireSpecial = 0x20,
    kReqForcedCycle = 0x40,
    kReqFocusTracking = 0x80,
    kReqCamera = 0x100,
    kReqFrameRun = 0x200,
  };
  static constexpr int32_t kSweepSegments = 8;
  static constexpr uint32_t kSweepFlags = 66;
  static constexpr uint32_t kImpactGround = 1003;
  static constexpr uint32_t kImpactDisplayMode2 = 1004;
  static constexpr int32_t kImpactIdentifier = 11111;
  static constexpr int32_t kSettingStandardControl = 110;

  // Statistics record of the online reports: two bytes, two reserved, five 32-bit values.
  struct StatsRecord {
    uint8_t uMaxHp;
    uint8_t uAttributeRate;
    uint8_t auReserved[2];
    uint32_t auValues[5];
  };

  COrv7ObjPlayerPlane();
  ~COrv7ObjPlayerPlane() override;

  // The object as a player plane (kinds 3, 5 and 6: the plane and the gunner seats on it), or null.
  static COrv7ObjPlayerPlane* From(COrv7ObjBase* pObj) {
    if (!pObj) return nullptr;
    const int32_t n = pObj->GetKind();
    return n == kObjKindPlayerPlane || n == kObjKindPlayerGunner || n == kObjKindGunshipGunner
               ? static_cast<COrv7ObjPlayerPlane*>(pObj)
               : nullptr;
  }

  // Object slots.
  void UpdateLogic(float fDelta, int32_t nWord) override;
  float GetMoveSpeed() override;
  void SetMoveSpeed(float fValue) override;
  zylib::Vector4* GetRotationAngles(zylib::Vector4* pOut) override;
  COrv7Obj_Dfm* GetDfm() override { return &m_dfm; }
  // While an air-strike run of the DFM player component is active (against a container or free).
  bool IsInDfm() override;
  int32_t GetDfmValueA() override;
  float GetAttributeRate() override;
  void Restart() override;
  void Reset() override;
  void BindComponents() override;
  void Update(float fDelta) override;
  int32_t UpdateMovement(float fDelta) override;
  void UpdateAfterMove(float fDelta) override;
  // The shot-down plane falls by its crash motion from the pose and velocity it had.
  void PostMoveCheck(float fDelta) override;
  // The script control's check, then next position = position + velocity x dt (a seat that
  // rides its carrier keeps its velocity).
  void KeepVelocity(float fDelta);

  // Player operations.
  void ResetPartAnimation() override { m_partAnimation.Reset(); }
  void ResetSpecBias(bool bFlag) override { m_engine.ResetSpecBias(bFlag); }
  void ClearControlHold(bool bOn) override;
  void SetStandardControl(bool bOn) override;
  bool IsStandardControl() override { return m_engine.m_standardControl; }
  void GetControlVector(zylib::Vector4* pOut) override { *pOut = m_engine.m_travelDir; }
  zylib::CZyLocator* GetEngineLocatorA() override { return &m_engine.m_pose; }
  zylib::CZyLocator* GetEngineLocatorB() override { return &m_engine.m_poseDisplay; }
  zylib::CZyLocator* GetEngineLocatorC() { return &m_engine.m_poseCurrent; }
  void GetForwardAxis(zylib::Vector4* pOut) override;
  void GetAimLocator(zylib::CZyLocator* pOut, int32_t nLauncher, int32_t nMode) override;
  COrv7Obj_DfmPlayer* GetDfmPlayer() override { return &m_dfm; }
  bool IsGunFiring() override;
  void SetEngineValue(float fValue) override { m_engine.m_gearRatio = fValue; }
  void SetGearDown(bool bOn) override;
  void FillStatsRecord(void* pOut) override;
  void SetLevelForced(bool bOn) override;
  bool IsAutoControlActive() override { return m_autoControl.GetMode() != 0; }
  bool IsOnGround() override { return (m_engine.m_flags & COrv6FlightEnginePlayer::kOnGround) != 0; }
  bool IsTargetForced() override { return (m_uRequest & kReqTargetForced) != 0; }
  bool CanStartDfm() override;
  void ResetFlightEngine() override;
  void LockInput(bool a, bool b, bool c) override;
  void UnlockInput(bool a, bool b, bool c) override;
  void CommitStartTransform() override;
  void ResetEngine() override { m_engine.Reset(); }
  void ResetEngineState() override { m_engine.ResetState(); }

  // (down, immediate): (true, true) down at once at the full length, (true, false) extending,
  // (false, true) up at once with the gear time 0, (false, false) retracting.
  void SetGearSequence(bool bDown, bool bImmediate);
  int32_t GetGearState() const { return m_nGearState; }
  // The gear sequence's time and state by a frame (the instruments' first step).
  void StepGearSequence(float fDelta);
  // Measured by the plane's ground probe; outside -10 to 9999 it counts as unknown.
  float GetCachedGroundHeight() const { return m_fCachedGroundHeight; }
  bool IsTouchdownDisabled() const { return m_bTouchdownDisabled != 0; }
  int32_t GetSurfaceKind() const { return m_nSurfaceKind; }

  void PlaceAt(float x, float y, float z, float fHeading);
  void StartScriptedAttack(COrv7ObjBase* pTarget, float fDuration);
  void OnCrash();
  void StopTargetFocus();
  // Pitch and yaw (and roll while chasing) into the next rotation, with the position; also the
  // engine's own pose in standard control.
  void ApplyPose(const zylib::Vector4& position, const zylib::Vector4& angles);
  // The local offset of an attach point of the model, scaled for keys 375 and 376.
  void GetAttachOffset(int32_t nKey, zylib::Vector4* pOut) const;
  // The frame's input record; the process-wide flight record unless a test hands its own.
  void SetInputRecord(const COrv7InputRecord* pRecord) { m_pInput = pRecord; }

  COrv6FlightEnginePlayer m_engine;
  COrv7Obj_DfmPlayer m_dfm;
  zylib::Vector4 m_vSlowAnchorPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vSlowAnchorVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fSlowTime = -1.0f;
  float m_fGearTime = 0.0f;
  int32_t m_nGearState = kGearUp;
  const FlightCollisionHit* m_pHit = nullptr;
  COrv7IntersectRequest* m_apSweep[kSweepSegments] = {};
  float m_fThrottleDriven = 0.0f;
  uint32_t m_uRequest = 0;
  uint8_t m_bFocusLastFrame = 0;
  uint8_t m_bPositionHold = 0;
  COrv7Obj_AutoControl m_autoControl;
  COrv7Obj_Stagger m_stagger;
  float m_fFocusHoldTime = 0.0f;
  int32_t m_nFocusState = 0;
  float m_fFocusDyingTime = 0.0f;
  float m_fFocusState3Time = 0.0f;
  COrv7ObjHandle m_focus;
  zylib::Vector4 m_vFocusPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  Util::CTimer m_attackTimer;
  COrv7Obj_DfmAttackCounter m_attackCounter;
  int32_t m_nAttackActive = 0;

  // Object-base fields the flight engine and the map read.
  float m_fCachedGroundHeight = -65536.0f;
  uint8_t m_bTouchdownDisabled = 0;
  int32_t m_nSurfaceKind = 0;
  float m_fAltitude = 0.0f;  // as the map's fade reads it
  // Player flag word: 0x200 allows a scripted gear spin.
  uint32_t m_uPlayerFlags = 0;
  // The two object-base fields Reset sets to 1000 and 2.
  float m_fBaseRange = 0.0f;
  int32_t m_nBaseMode = 0;
  // The display-mode-2 hit of this frame's sweep.
  uint8_t m_bDisplayMode2Hit = 0;
  // Rates and bounds of the throttle-driven value (aircraft category 5).
  float m_fDrivenRise = 1.0f, m_fDrivenFall = 1.0f, m_fDrivenLow = 0.0f, m_fDrivenHigh = 1.0f;
  // The five engine inputs and two outputs remembered before this frame's step.
  float m_afFrameInputs[5] = {};
  float m_fFrameThrust = 0.0f, m_fFrameAfterburner = 0.0f;

  // Speed added along the plane's velocity to the shots it fires (no tuning sets it yet).
  float m_fLaunchSpeedAddend = 0.0f;

private:
  void MapInput(float fDelta);
  void FlightStep(float fDelta);
  void UpdateInstruments(float fDelta);
  void UpdateTargetFocus(float fDelta, uint32_t uHeld, uint32_t uPressed);
  void MapWeapons(uint32_t uHeld, uint32_t uPressed, bool bHold, int32_t nCategory);
  void SweepAirframe();
  bool FirstSweepHit(FlightCollisionHit* pOut) const;
  bool GroundCheck();
  bool FocusTestPasses(COrv7ObjBase* pObj) const;
  float ScaledDelta(float fDelta) const;
  int32_t AircraftCategory() const;

  const COrv7InputRecord* m_pInput = nullptr;
  FlightCollisionHit m_hit{};
};

}  // namespace ORV
