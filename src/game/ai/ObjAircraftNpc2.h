// The computer-piloted fixed-wing aircraft (object kind 8, category 4): its flight engine, DFM
// component and fire control, the three-level state machine of its pilot with one object of
// every state, the selection of the main state from the unit's orders, the steering that turns
// the states' wishes into engine requests, threats and countermeasures, and the frame step.
#pragma once
#include <cstdint>

#include <memory>

#include "core/Clock.h"
#include "core/math/Matrix.h"
#include "game/ai/npc/NpcFollowers.h"
#include "game/ai/npc/NpcStates.h"
#include "game/flight/NpcFireControl.h"
#include "game/object/ObjAOA.h"
#include "game/object/ObjAircraftNpc.h"
#include "game/object/ObjImbalance.h"
#include "game/flight/ObjMayaManeuver.h"
#include "game/mission/ObjHandle.h"

namespace ORV {

struct NpcFlightSpec;
struct SNpcCommand;
struct SNpcAircraftData;
class NpcActionPatternTable;
class COrv7FlightEngineNpc;
class COrv7Obj_DfmNpc;
class COrv7IntersectRequest;

// The pilot's copy of the unit's current order entry.
struct NpcOrderSnapshot {
  uint8_t uKind = 255;        // 2 flight entry, 3 formation entry, 255 none
  uint8_t uAction = 255;      // action of a kind-2 entry
  uint8_t uMode = 0;          // 1 free flight with flags, 2 path
  uint32_t uFlags = 0;        // kind 2: bit 16 follow, bit 21 scripted path, bit 23 ignore floor
  uint8_t uKind3Action = 255;
  float fFloor = 0.0f;
  float fCeiling = 0.0f;
  int32_t nHasTarget = 0;
  int32_t nIgnoreFloor = 0;
  zylib::Vector4 vFollow = {0.0f, 0.0f, 0.0f, 1.0f};  // the kind-2 entry's point
  int32_t nHasUnit = 0;  // 0: no unit, floor and ceiling unknown
  // Kind 2: speed (km/h), path id and sub-id (the reference unit and member fields of a path
  // entry), target unit id and member index.
  float fSpeed = 0.0f;
  int32_t nPathId = 0;
  int32_t nPathSubId = 0;
  uint16_t uTargetUnit = 0xFFFF;
  uint16_t uTargetMember = 0xFFFF;
};

// Values of the pilot's dogfight tuning (defaults until a tuning record names their places).
struct SNpcPilotTuning {
  float afHitStrength[2] = {0.5f, 1.0f};
  float fFarDistance = 2000.0f;
  float fNearDistance = 500.0f;
  float fPursuedControlFactor = 1.0f;
  float fPursuedSpeedFactor = 1.0f;
  float fMoveWithObjDeceleration = 1.5f;
  float fMoveWithObjAcceleration = 1.5f;
  float fFollowThreshold = 500.0f;
  float fPursuedEvasionSpeed = 333.33334f;
};
SNpcPilotTuning& NpcPilotTuning();

// Selection results.
enum ENpcAvoidance : int32_t { kAvoidNone = 0, kAvoidFloor = 1, kAvoidTerrain = 2, kAvoidCentre = 3, kAvoidCeiling = 4, kAvoidArea = 5 };
enum ENpcMainMode : int32_t {
  kModeNone = 0,
  kModeIdle = 1,
  kModeMove = 2,
  kModePath = 3,
  kModeBezier = 4,
  kModeWithObj = 5,
  kModeStop = 6,
  kModeStopWithLeader = 7,
};

class COrv7ObjAircraftNpc2 : public COrv7ObjAircraftNpc {
public:
  // Cruise speed (m/s) of an engine without a performance record.
  static constexpr float kDefaultCruise = 166.66667f;
  // Control bit 8: the aircraft holds still; bits 1 and 14 together: pose effects.
  static constexpr uint32_t kControlHoldMovement = 0x100u;
  static constexpr uint32_t kControlPoseEffects = 0x4002u;
  static constexpr int32_t kEvasionCounterStart = 2147483646;
  static constexpr float kNoThreat = 1.0e12f;
  static constexpr int32_t kActionTimers = 16;
  // Behaviour flag bits.
  enum : uint32_t {
    kBehaveCommand = 0x1,
    kBehaveLevelBomb = 0x10,
    kBehaveStrafe = 0x20,
    kBehaveVapour = 0x40,
    kBehaveGearDown = 0x200,
    kBehaveGearUp = 0x400,
  };
  // Dogfight flag bits read by the pilot.
  enum : uint32_t {
    kDfmManoeuvres = 0x2,
    kDfmPatterns = 0x4,
    kDfmNoAoa = 0x40,
    kDfmForcedPose = 0x400,
  };

  COrv7ObjAircraftNpc2();
  ~COrv7ObjAircraftNpc2() override;
  COrv7ObjAircraftNpc2(const COrv7ObjAircraftNpc2&) = delete;
  COrv7ObjAircraftNpc2& operator=(const COrv7ObjAircraftNpc2&) = delete;

  // Gives the aircraft an engine (owned from now on, bound to this aircraft); the previous one
  // is deleted.
  void AdoptFlightEngine(COrv7FlightEngineNpc* pEngine);

  // ---- replaced operations of the object and aircraft bases
  void UpdateLogic(float fDelta, int32_t nWord) override;
  int32_t OnDamage(SArmsImpactData* pImpact, int32_t nWord, int32_t nSender = COrv7Obj_Life::kSenderLocal) override;
  float GetActionTimer(int32_t nIndex) override;
  float GetMoveSpeed() override;
  void SetMoveSpeed(float fValue) override;
  void SetNextPosition(const zylib::Vector4& v) override;
  void Rotate(const zylib::Vector4& angles, bool bReset) override;
  void SetNextMatrix(const zylib::Matrix34& m) override;
  zylib::Vector4* GetNextPosition(zylib::Vector4* pOut) override;
  zylib::Vector4* GetRotationAngles(zylib::Vector4* pOut) override;
  void ResetMoveCurve() override {}
  void SetThrottle(float fValue) override { m_fPitchRateLevel = fValue; }
  float GetThrottle() override;
  COrv7Obj_Dfm* GetDfm() override;
  bool IsNpcModeOneOrTwo() override;
  bool IsOnPathEntry() override;
  bool IsOnPathFinal() override;
  bool IsOnScriptedPath() override;
  bool IsAvoidCenterIdle() override;
  bool HasAttackOrder() override;
  void Reset() override;
  void BindComponents() override;
  int32_t UpdateMovement(float fDelta) override;
  void UpdateAfterMove(float fDelta) override;
  void OnShotDown() override;
  // The weapon system's notice by serial: counted only (the threat record form below acts).
  void NotifyThreat(int32_t nValue) override;
  void Fire(const void* pShot) override;
  void UpdateActionTimers(float fDelta) override;
  void StartActionTimer(float fValue) override;
  bool UpdateState(float fDelta) override;
  void PreUpdate(float fDelta, int32_t nWord) override;
  float GetNpcValueA() override;
  float GetNpcValueB() override;
  float GetNpcValueC() override;
  void ForwardToFlightA(float fValue) override;
  void ForwardToFlightB(float fValue) override;
  void ForwardToFlightC(float fValue) override;

  // ---- the pilot's own virtual operations
  virtual void ReadUnitOrder();
  virtual void SelectAvoidance();
  virtual void SelectMainMode();
  virtual void SelectAttack();
  virtual void SelectEvasion();
  virtual void ApplyTransitions(float fDelta);
  virtual void UpdateFlightMotion(float fDelta);
  virtual void UpdateTargeting(float fDelta);
  virtual bool GetFormationPoint(zylib::Vector4* pOut, int32_t nIndex);
  bool CanAttackTarget() override;

  // ---- state machine
  void ChangeState(IOrv7AircraftNpcState* pNew);
  void ChangeSubState(IOrv7AircraftNpcSubState* pNew, bool bForce = false);
  void ChangeCommandState(IOrv7AircraftNpcCommandState* pNew);
  // The command state that flies a command kind; null for kinds of 16 or more.
  IOrv7AircraftNpcCommandState* GetCommandStateForKind(int32_t nKind);
  IOrv7AircraftNpcState* GetMainState() const { return m_pCurrentState; }
  IOrv7AircraftNpcSubState* GetSubState() const { return m_pSubState; }
  IOrv7AircraftNpcCommandState* GetCommandState() const { return m_pCommandState; }

  // ---- selection helpers
  bool IsEvasionAllowed() const;
  int32_t ChooseEvasionCode();
  bool TestTerrain();
  bool TestFloor() const;
  bool TestCombatArea();
  bool TestCentre() const;
  bool TestCeiling() const;
  int32_t GetAction() const { return m_order.uKind == 2 ? m_order.uAction : 255; }
  bool IsAnyFollowerActive() const { return m_relativePath.IsActive() || m_bezier.IsActive(); }

  // ---- steering
  // Flies to a locator (its forward axis and position); true only when the aim point is on the
  // aircraft, then nothing is commanded.
  bool SteerToLocator(const zylib::CZyLocator& target, float fTargetSpeed, float* pfCosine, const zylib::Vector4* pOffset,
                      float fLeadTime, float fStrength, bool bNoFlip, bool bFloor);
  // True when the point lies in the nose cone (nothing commanded then).
  bool TurnTowardPoint(const zylib::Vector4& point, float fStrength, bool bNoFlip, bool bLevel);
  float GetControlFactor();
  void HoldCommandSpeed();
  void UpdatePursuedSpeed();
  bool IsPursuedOffAxis() const;
  bool IsHeldInDogfight() const;
  bool IsAwayFromFollowPoint() const;

  // ---- threats and attacks
  void NotifyThreat(const SNpcThreat& threat) override;
  void OnThreatened(const COrv7ObjBase* pWeaponOwner, const COrv7ObjBase* pWeaponTarget);
  void StartMissileEvasion(int32_t nKind);
  void UpdateCountermeasures();
  void RunFlagCommands();
  void DropPilotTarget();
  bool IsEntryTimerDue() const;
  void SpecialCommandHook(int32_t nValue);
  void AssignTarget(COrv7ObjBase* pTarget) { SetTarget(pTarget); }

  // ---- frame update
  // Told the number (1..25) of every step of the frame as it begins (diagnostics; null: none).
  using StepTrace = void (*)(const COrv7ObjAircraftNpc2& aircraft, int32_t nStep);
  static void SetStepTrace(StepTrace pfn);
  void ApplyPoseEffects();
  void RequestForwardProbe();
  void FetchForwardProbe();
  bool IsPlayerTarget() const;
  void UpdateLandingGear(bool bDown);
  void UpdateDamageModel();
  void ForceDamageStage();
  void ArmShotTimer();
  // Ages the current, sub- and command states; with bPreUpdate the first two also run PreUpdate.
  void AgeStates(float fDelta, bool bPreUpdate);
  // Runs the command state, else the sub-state, else the current state.
  void RunTopState();
  // With no state at all: wings level, then the nose, so an unsteered aircraft flies on level.
  void HoldLevel();
  // Eases the pitch-rate and accelerator levels toward the flight engine's.
  void EaseControlLevels();
  // Once out of play, asks for the segment this frame's fall sweeps.
  void RequestCrashSegment(bool bInPlay);

  // ---- data
  float GetCruiseSpeed() const;
  bool IsFlatTurning() const override;
  // The performance record the engine flies on (the default one without own data).
  const NpcFlightSpec* GetEngineSpec() const;
  const SNpcAircraftData* GetAircraftData() const;
  // The member's place in its formation (x right, y up, z forward; zero without mission data).
  zylib::Vector4 GetFormationOffset() const;

  // The object as an AI aircraft (object kind 8); null otherwise.
  static const COrv7ObjAircraftNpc2* CastConst(const COrv7ObjBase* pObj) { return Cast(pObj); }
  static COrv7ObjAircraftNpc2* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjAircraftNpc2, kObjKindAircraftNpc2, kObjKindBotAircraft>(p); }
  static const COrv7ObjAircraftNpc2* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjAircraftNpc2, kObjKindAircraftNpc2, kObjKindBotAircraft>(p); }

  // What the engine, the DFM component and the follow support read.
  const IOrv7AircraftNpcState* GetCurrentState() const { return m_pCurrentState; }
  bool IsFarFromMoveTarget() const override { return m_bFarFromMoveTarget; }
  bool IsDfmOpponentOfAnyPlayer() const override { return m_bDfmOpponent; }
  bool IsBusy() const override { return m_anSpecialState[0] != 0 || m_anSpecialState[1] != 0; }
  bool IsManeuverPlaying() const override { return m_maneuver.IsPlaying(); }
  int32_t SelectedMainMode() const override { return m_nMainMode; }
  // Resets the relative path, keeping its reference object.
  void ResetRelativeFlightPath() override {
    ++m_nRelativePathResets;
    m_relativePath.Reset(true);
  }
  bool IsMovingWithObj() const override { return m_pCurrentState == &m_stateMoveWithObj; }
  bool IsAttackingBack() const override { return m_pCurrentState == &m_stateAttackBack; }
  COrv7FlightEngineNpc* GetFlightEngine() const override { return m_pFlightEngine; }
  zylib::Matrix34& GetMotionMatrix() override { return m_mtxMotion; }
  const void* GetFlightPathData() const override { return m_pFlightPath; }
  const COrv7FlightPathBase* GetRelativePath() const override { return m_relativePath.GetPath(); }
  uint32_t GetDfmRole() const override { return m_uDfmRole; }

  // 1, 2: the pose (position w 1; pitch, heading, bank).
  zylib::Vector4 m_vPosePosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vPoseAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  // 3: the flight engine (owned).
  COrv7FlightEngineNpc* m_pFlightEngine = nullptr;
  bool m_bEngineSeeded = false;
  // 4, 5: bank and pitch smoothing (target, current, rate).
  float m_afBank[3] = {0.0f, 0.0f, 0.7853982f};
  float m_afPitch[3] = {0.0f, 0.0f, 3.1415927f};
  float m_fReRollTimer = 0.0f;
  // 7, 8: the type's action patterns and its own performance record (null when none).
  const NpcActionPatternTable* m_pPatterns = nullptr;
  const NpcFlightSpec* m_pSpec = nullptr;
  float m_fAiTime = 0.0f;
  float m_fGroundHeight = 0.0f;
  int32_t m_nEvasionCounter = kEvasionCounterStart;
  uint32_t m_uBehaviour = 0;
  int32_t m_nAoaPoseOn = 1;
  zylib::Matrix34 m_mtxPoseOffset = {};
  COrv7IntersectRequest* m_pForwardProbe = nullptr;
  zylib::Vector4 m_vProbeHit = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vProbeNormal = {0.0f, 0.0f, 0.0f, 0.0f};
  // The ground's normal under the aircraft (straight up until the map answers one).
  zylib::Vector4 m_vGroundNormal = {0.0f, 1.0f, 0.0f, 0.0f};
  int32_t m_nProbeHit = 0;
  // 19-21: threats, [0] published, [1] collecting.
  float m_afNearestThreat[2] = {kNoThreat, kNoThreat};
  int32_t m_anClass1Threat[2] = {0, 0};
  int32_t m_anMissileThreat[2] = {0, 0};
  int32_t m_nCountermeasures = 0;
  float m_fCountermeasureCooldown = 0.0f;
  float m_fPitchRateLevel = 0.0f;
  float m_fAcceleratorLevel = 0.0f;
  int32_t m_nWeaponEntry = 0;
  float m_afFurtherLevels[2] = {0.0f, 0.0f};
  int32_t m_nCountermeasureRequest = 0;
  // 29: the spare words (the follow support reads them as the special state).
  int32_t m_anSpecialState[2] = {0, 0};
  COrv7IntersectRequest* m_pCrashSegment = nullptr;
  int32_t m_anFormationPoints[4] = {-1, -1, -1, -1};
  int32_t m_nAttackSuppressed = 0;
  Util::CTimer m_aActionTimers[kActionTimers];
  // 34-36: state pointers.
  IOrv7AircraftNpcState* m_pCurrentState = nullptr;
  IOrv7AircraftNpcSubState* m_pSubState = nullptr;
  IOrv7AircraftNpcCommandState* m_pCommandState = nullptr;
  float m_fFrameStep = 0.0f;
  // 38: one object of every state, in construction order.
  COrv7AircraftNpcStateNone m_stateNone;
  COrv7AircraftNpcStateAvoidLowest m_stateAvoidLowest;
  COrv7AircraftNpcStateAvoidMesh m_stateAvoidMesh;
  COrv7AircraftNpcStateAvoidHighest m_stateAvoidHighest;
  COrv7AircraftNpcStateAvoidCenter m_stateAvoidCenter;
  COrv7AircraftNpcStateAvoidCombatArea m_stateAvoidCombatArea;
  COrv7AircraftNpcStateAvoidDfm m_stateAvoidDfm;
  COrv7AircraftNpcStateAvoidNormal m_stateAvoidNormal;
  COrv7AircraftNpcStateCommandSlalom m_stateCommandSlalom;
  COrv7AircraftNpcStateCommandStraight m_stateCommandStraight;
  COrv7AircraftNpcStateCommandLevel m_stateCommandLevel;
  COrv7AircraftNpcStateCommandTurn m_stateCommandTurn;
  COrv7AircraftNpcStateCommandBreak m_stateCommandBreak;
  COrv7AircraftNpcStateCommandBarrel m_stateCommandBarrel;
  COrv7AircraftNpcStateCommandYaw m_stateCommandYaw;
  COrv7AircraftNpcStateCommandRoll m_stateCommandRoll;
  COrv7AircraftNpcStateCommandPitch m_stateCommandPitch;
  COrv7AircraftNpcStateCommandSpecial m_stateCommandSpecial;
  COrv7AircraftNpcStateActFlagCommand m_stateActFlagCommand;
  COrv7AircraftNpcStateActCommand m_stateActCommand;
  COrv7AircraftNpcStateActDirectPos m_stateActDirectPos;
  COrv7AircraftNpcStateMoveOnPath m_stateMoveOnPath;
  COrv7AircraftNpcStateMoveOnBezier m_stateMoveOnBezier;
  COrv7AircraftNpcStateMove m_stateMove;
  COrv7AircraftNpcStateMoveWithObj m_stateMoveWithObj;
  COrv7AircraftNpcStateStop m_stateStop;
  COrv7AircraftNpcStateStopWithLeader m_stateStopWithLeader;
  COrv7AircraftNpcStateAttackLevelBomb m_stateAttackLevelBomb;
  COrv7AircraftNpcStateAttackStrafe m_stateAttackStrafe;
  COrv7AircraftNpcStateAttackA2G m_stateAttackA2G;
  COrv7AircraftNpcStateAttackBack m_stateAttackBack;
  // 39: selection results.
  int32_t m_nAvoidance = 0;
  int32_t m_nMainMode = 0;
  int32_t m_nAttackKind = 0;
  int32_t m_nEvasionCode = 0;
  NpcOrderSnapshot m_order;
  // 41: the running command's record; the flag-command list ActFlagCommand runs.
  const SNpcCommand* m_pCommand = nullptr;
  const void* m_pFlagCommandList = nullptr;
  zylib::Vector4 m_vAreaCentre = {0.0f, 0.0f, 0.0f, 1.0f};
  // 43-50: the components.
  std::unique_ptr<COrv7Obj_DfmNpc> m_pDfm;
  COrv7NpcFireControl m_fireControl;  // the shot timer and the entries' fire control
  COrv7Obj_MayaManeuver m_maneuver;
  COrv7Obj_RelativeFlightPath m_relativePath;
  COrv7Obj_MoveOnBezier m_bezier;
  COrv7ObjAircraftVirtualNpc2 m_virtualNpc;
  COrv7Obj_Imbalance m_imbalance;
  COrv7Obj_AOA m_aoa;

  // The object's type flags (bits 0 and 1 from the sub-kind at binding) and second flag word
  // (bit 0: the action timers run locally).
  uint32_t m_uTypeFlags = 0;
  // The object's leader value: a formation order with one selects StopWithLeader.
  int32_t m_nLeaderValue = 0;
  uint32_t m_uSecondFlags = 0;
  // The damage model's stage (0, 1, 5, 6).
  int32_t m_nDamageStage = 0;
  // The aircraft base's mode value (3 after reset, 4 during gear orders, else 0).
  int32_t m_nModeValue = 0;
  // Pilot answers refreshed each frame for the engine and the DFM component.
  bool m_bFarFromMoveTarget = false;
  bool m_bDfmOpponent = false;
  uint32_t m_uDfmRole = 0x1;  // bit 0 DFM allowed
  int32_t m_nRelativePathResets = 0;
  // The engine's motion rotation (the pose rotation is the current locator's); the unit's path.
  zylib::Matrix34 m_mtxMotion = {};
  const void* m_pFlightPath = nullptr;

private:
  void ConstructComponents();
  void EndCommandState();
  // The threat object's kind and class as NotifyThreat reads them.
  void HoldSpeed(float fStrength, float fTarget);
  float DesiredSpeed(float t, float c, float f, float fDist, float dt) const;
};

}  // namespace ORV
