// A person on foot (kind 19): a ground object that walks, turns, rides, fires and dies through its
// locomotion primitives and its action machine. Its script parts (motion player, blend tree,
// action crossfade and the script link) hand every change of action to the motion script.
#pragma once
#include <cstdint>
#include <memory>

#include "core/Fsm.h"
#include "core/NameHash.h"
#include "core/math/Vector.h"
#include "engine/motion/tree/MotionNode_Soldier.h"
#include "game/object/ObjGround.h"
#include "game/object/ObjHumanOrderControl.h"

class COrv7ScriptPathWalker;
class COrv7HumanScriptLink;
class COrv7ScriptNode;

namespace ORV {

class COrv7ObjHuman;
class COrv7Obj_Physics;

// The soldier's action machine. The script interface enters states by number (Enter); the states
// that move the soldier tick through the locomotion primitives. States without a motion tree to
// wait for (one-shot actions, deaths, falls) only record that they were entered.
class COrv7ObjHuman_ActionState : public CFsm<COrv7ObjHuman_ActionState> {
public:
  enum EState : int32_t {
    kStateIdle = 0,
    kStateCrouch,
    kStateActMotion,
    kStateAction,
    kStateStepBack,
    kStateRotate,
    kStateVehicle,
    kStateAttached,
    kStateDie,
    kStateDieDirectional,
    kStateBlendToNode,
    kStateFall,
    kStateInit,
    kStateWalk,
    kStateRun,
    kStateDash,
    kStateTurn,
    kStateSideStep,
    kStateStop,
    kStateBrake,
    kStateFootstep,
    kStateOrderMove,
    kStateLabeling,
    kStateLanding,
    kStateCount,
  };
  // Script event codes sent on entering a state.
  enum EEvent : int32_t {
    EVENT_NONE = -100, EVENT_IDLE = -99, EVENT_CROUCH = -98, EVENT_WALK = -97, EVENT_RUN = -96, EVENT_DASH = -95,
    EVENT_BRAKE = -94, EVENT_TURN = -93, EVENT_TURNWALK = -92, EVENT_STEPBACK = -91, EVENT_SIDESTEP = -90,
    EVENT_ONESHOTACTION = -89, EVENT_ACTIONGMOTION = -88, EVENT_DIE = -87, EVENT_ROTATE = -86, EVENT_FALL = -85,
    EVENT_GUNTURRET = -84, EVENT_LABELING = -83, EVENT_LANDING = -82, EVENT_FOOTSTEP = -81, EVENT_END = -80,
  };
  static constexpr int32_t kNameSize = 128;
  static constexpr int32_t kActionNameSize = 128;
  static constexpr float kRunSpeed = 2.5f;
  static constexpr float kDashSpeed = 5.0f;
  static constexpr float kStandNodeRadius = 3.0f;
  // The tag an order's node route searches with: the name hash of the soldier's unit (0, every
  // node, for a soldier of no unit or a unit without a name).
  NameHash UnitNodeTag() const;

  COrv7ObjHuman_ActionState();
  ~COrv7ObjHuman_ActionState() override;
  COrv7ObjHuman_ActionState(const COrv7ObjHuman_ActionState&) = delete;
  COrv7ObjHuman_ActionState& operator=(const COrv7ObjHuman_ActionState&) = delete;

  // Binds the soldier; the walker works on the mission script's node registry (an empty one
  // without a mission script).
  void Bind(COrv7ObjHuman* pOwner);
  // Enters Init (the script state "State_Init", then Stand).
  void Start();
  // Leaves the current state and enters the new one.
  void Enter(int32_t nState);
  bool IsIn(int32_t nState) const { return m_nState == nState; }
  void Tick(float fDelta);
  // Walker goal (the node when non-zero; false when the node is unknown), then the locomotion
  // choice, a turn first for a goal behind, or a side step.
  bool MoveTo(float fSpeed, const zylib::Vector4& point, NameHash uNode);
  // Along the links from the first node to the second, then as MoveTo; false when either node is
  // unknown.
  bool MoveAlongLinks(float fSpeed, NameHash uFrom, NameHash uTo);
  // The node the soldier stands at (null when none or unknown).
  const COrv7ScriptNode* StandNode() const;
  // The walker's target node becomes the stand node within 3 m; the stand node is dropped once
  // farther than that.
  void UpdateStandNode();
  bool IsMoving() const;
  void Stand();
  // The script's action calls; each refuses a value that is not finite (false, nothing changes).
  bool StepBack(float fSpeed, float fDuration);
  // The soldier's pending blend value B takes the value; enter Crouch.
  bool Crouch(float fValue);
  // The name (cut to 127 characters) and rate; enter OneshotAction.
  bool SetAction(const char* pszName, float fRate);
  // The motion call (kind 0) with the blend as crossfade time, then ActionMotion at the rate; it
  // ends on its own when bEnds.
  bool SetActMotion(const char* pszName, float fRate, float fBlend, bool bLoop, bool bEnds, int32_t nLast);
  bool RotateTo(float fRate, const zylib::Vector4& point);
  // Walker goal for the order driver, then OrderMove (unless current).
  bool OrderMoveTo(float fSpeed, const zylib::Vector4& point, NameHash uNode);
  void EnterLabeling() { Enter(kStateLabeling); }
  // The soldier's riding and attaching, then GunTurret or AttachedIdle (an inactive soldier is
  // activated first).
  void AttachToVehicle(COrv7ObjBase* pVehicle);
  void Attach(COrv7ObjBase* pParent, const zylib::Vector4& offset, float fYaw);
  // An empty name clears the brake motion; the travel is the motion's root translation.
  void SetBrakeMotion(const char* pszName, float fHigh, float fLow, float fBlend, bool bDirectional);
  void SetOneshotBrakeMotion(const char* pszName, float fBlend);
  // The motion rate for the speed from the automatic-scale speeds (1 when they are unset).
  float AutoMotionRate(float fSpeed) const;
  void ApplyAutoMotionScale();
  // Opens or closes the brake window by the speed.
  void UpdateBrakeWindow();
  // Enters Brake when a brake motion may start this close to the goal; true when it did.
  bool StartBrakeMotion();
  // Saves the state and enters Footstep on a slope of 30 degrees or more.
  void CheckFootstep();
  float DistanceToGoal() const;
  float GetAutoScaleRef() const { return m_afAutoMotionScale[0]; }
  float GetAutoScaleLow() const { return m_afAutoMotionScale[1]; }
  float GetAutoScaleHigh() const { return m_afAutoMotionScale[2]; }
  // The locomotion state for the target speed (nothing changes when it is current).
  void ChooseLocomotion();
  void ClassifyMoveDir();
  // A route to the node (non-zero; false when unknown) or straight for the point (false when not
  // finite).
  bool SetWalkerGoal(const zylib::Vector4& point, NameHash uNode, NameHash uUnitTag);
  // After a walker goal: classify, target speed, then Turn, SideStep or the locomotion choice.
  bool StartMove(float fSpeed);

  int32_t StIdle(int32_t nEvent);
  int32_t StCrouch(int32_t nEvent);
  int32_t StActMotion(int32_t nEvent);
  int32_t StAction(int32_t nEvent);
  int32_t StStepBack(int32_t nEvent);
  int32_t StRotate(int32_t nEvent);
  int32_t StVehicle(int32_t nEvent);
  int32_t StAttached(int32_t nEvent);
  int32_t StDie(int32_t nEvent);
  int32_t StFall(int32_t nEvent);
  int32_t StBlendToNode(int32_t nEvent);
  int32_t StInit(int32_t nEvent);
  int32_t StWalk(int32_t nEvent);
  int32_t StRun(int32_t nEvent);
  int32_t StDash(int32_t nEvent);
  int32_t StTurn(int32_t nEvent);
  int32_t StSideStep(int32_t nEvent);
  int32_t StStop(int32_t nEvent);
  int32_t StBrake(int32_t nEvent);
  int32_t StFootstep(int32_t nEvent);
  int32_t StOrderMove(int32_t nEvent);
  int32_t StLabeling(int32_t nEvent);
  int32_t StLanding(int32_t nEvent);

  COrv7ObjHuman* m_pOwner = nullptr;
  std::unique_ptr<COrv7ScriptPathWalker> m_pWalker;
  float m_fDt = 0.0f;
  float m_fSideStepWindow = 0.0f;
  float m_fSavedTurnRate = 0.0f;
  int32_t m_nState = kStateIdle;
  // The task of the node action the game script started for the soldier, -1 when none.
  int32_t m_nNodeActionTask = -1;
  int32_t m_nStateChanges = 0;
  bool m_bCrouching = false;
  bool m_bAutoBrake = false;
  bool m_bAutoBrakeAdjustSpeed = false;
  NameHash m_uCurrentNode = 0;  // 0: no current node
  bool m_bHasCurrentNode = false;
  int32_t m_nMoveDirection = 0;
  int32_t m_nFootstepType = 0;
  float m_fFootstepMoveSpeed = 0.0f;
  float m_fDashBrakeDist = 0.0f;
  float m_afAutoMotionScale[3] = {0.0f, 0.0f, 0.0f};  // reference, low, high
  char m_szBrakeMotion[kNameSize] = {};
  int32_t m_nBrakeMode = 0;                    // directional when not 0
  float m_afBrake[3] = {0.0f, 0.0f, 1.0f};     // high speed, low speed, blend
  float m_fBrakeTravel = 0.0f;
  float m_fBrakeFactor = 0.0f;
  bool m_bBrakeReady = false;
  char m_szOneshotBrake[kNameSize] = {};
  float m_fOneshotBrakeValue = 0.0f;
  float m_fOneshotBrakeTravel = 0.0f;
  bool m_bOneshotBrakeSet = false;
  // Footstep: what it restores and the state it returns to.
  float m_fFootSavedSpeed = 0.0f;
  float m_fFootSavedTarget = 0.0f;
  bool m_bFootDescending = false;
  int32_t m_nFootReturn = kStateIdle;
  // Blend to the death node: the node's place is copied on entry, as the registry's nodes may go
  // while the soldier dies.
  const COrv7ScriptNode* m_pDeathNode = nullptr;
  bool m_bBlendToNode = false;
  zylib::Vector4 m_vDeathNodePosition = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fDeathNodeYaw = 0.0f;  // degrees
  float m_fBlendDuration = 0.1f;
  float m_fBlendElapsed = 0.0f;
  zylib::CZyLocator m_blendStart;
  char m_szAction[kActionNameSize] = {};
  float m_fActionRate = 1.0f;
  float m_fSavedRate = 1.0f;
  float m_fActFirst = 0.0f;
  bool m_bActSecond = false;
  float m_fStepBackTime = 0.0f;
  zylib::Vector4 m_vRotateTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fRotateSpeed = 0.0f;
  COrv7ObjHandle m_link;  // the vehicle ridden or the parent attached to
  zylib::Vector4 m_vAttachOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vAttachRotation = {0.0f, 0.0f, 0.0f, 0.0f};
};

// One motion request: kinds 0 plain, 1 vertical blend, 2 seven-way, 3 eight-way, 4 three-way.
struct SOrv7HumanMotionCall {
  static constexpr int32_t kNameSize = 64;
  int32_t nKind = -1;
  char szName[kNameSize] = {};
  float fCrossfade = 0.0f;
  float fProgress = 0.0f;
  float fRate = 1.0f;
  bool bLoop = false;
  int32_t nLast = 0;
  float fSwitch = 0.0f;
};

class COrv7ObjHuman_Motion {
public:
  void Play(const SOrv7HumanMotionCall& call) {
    m_last = call;
    ++m_nCalls;
  }
  SOrv7HumanMotionCall m_last;
  int32_t m_nCalls = 0;
  bool m_bUpdate = true;
};

struct SOrv7HumanDamageRecord {
  int32_t nDamage = 0;
  int32_t nDir = 0;
  int32_t nDying = 0;
  float fX = 0.0f;
  float fY = 0.0f;
  float fZ = 0.0f;
};

// Reads the unit's orders for a soldier outside script control. Least form: it tracks no task and
// no object and never suppresses the ground snap.
class COrv7HumanOrderDriver {
public:
  explicit COrv7HumanOrderDriver(COrv7ObjBase* pSoldier) : m_pSoldier(pSoldier) {}
  void Reset() {}
  void Bind() {}
  void Activate() {}
  void Update(float /*fDelta*/) {}
  void UpdateMovement(float /*fDelta*/) {}
  void OrderStep(float /*fDelta*/) {}
  void ForgetObject(const COrv7ObjBase* /*pObj*/) {}

  COrv7ObjBase* m_pSoldier;
  zylib::Vector4 m_vGoal = {0.0f, 0.0f, 0.0f, 1.0f};
  bool m_bSuppressSnap = false;
};

class COrv7ObjHuman : public COrv7ObjGround, public COrv7MotionSoldierOwner {
public:
  static constexpr int32_t kStateVariables = 32;
  static constexpr int32_t kPartsMeshGroup = 170;  // the held weapon

  enum EDamage : int32_t { DAMAGE_GUN = 0, DAMAGE_SMG = 1, DAMAGE_EXPLOSION = 2 };
  enum EDir : int32_t { DIR_FRONT = 0, DIR_REAR = 1, DIR_LEFT = 2, DIR_RIGHT = 3 };
  enum EDying : int32_t { DYING_FALL = 1, DYING_FALL_VEHICLE = 5, DYING_FALL_ATTACH = 6, DYING_ATTACH = 9 };
  enum EAttention : int32_t { ATTENTION_NONE = 0, ATTENTION_CAUTION, ATTENTION_ATTACK, ATTENTION_SURRENDER,
                              ATTENTION_WAISTHOLD };

  static COrv7ObjHuman* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjHuman, kObjKindHuman>(p); }
  static const COrv7ObjHuman* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjHuman, kObjKindHuman>(p); }

  COrv7ObjHuman();
  ~COrv7ObjHuman() override;

  void UpdateLogic(float fDelta, int32_t nWord) override;
  void PostMoveCheck(float fDelta) override;
  // The action machine's tick and the turn bookkeeping (alive or dying).
  void UpdateMotion(float fDelta);
  int32_t OnDamage(SArmsImpactData* pImpact, int32_t nWord, int32_t nSender = COrv7Obj_Life::kSenderLocal) override;
  bool IsFlag10Target() override;
  zylib::CZyLocator* GetFireLocator(zylib::CZyLocator* pOut, int32_t nWeaponType) override;
  void Reset() override;
  void Update(float fDelta) override;
  void Fire(const void* pShot) override;
  void ForgetObject(COrv7ObjBase* pObj) override;
  void OnTargetChanged() override;
  void UpdateHullMove(float /*fDelta*/) override {}
  // Cause flag 8: a hit 10 m ahead (SMG, dying type 0) and the directional death; then the ground
  // object's destruction.
  bool Destroy(uint32_t uCause, float fEffectScale) override;
  void FollowUnitRoute(float fDelta) override;
  int32_t SteerToPoint(const zylib::Vector4& goal, float fArrival, float fHeading, float fCruise) override;

  // Stores the attention kind when it changes (the script state hears "OnChangeAttention").
  void SetAttention(int32_t nKind);
  // Shows the mesh groups of the weapon kind and takes its muzzle node.
  void SetHeldWeapon(int32_t nKind);
  // The mesh groups (-1 none) and the muzzle attachment point (-1 none) of a weapon kind.
  static int32_t GetHeldWeaponGroups(int32_t nKind, int32_t anGroups[2]);
  void RecordDamage(const zylib::Vector4& point, int32_t nDamageKind, int32_t nDyingType);
  // DIR_* of a point relative to a forward axis (both flattened).
  static int32_t ClassifyDirection(const zylib::Vector4& forward, const zylib::Vector4& position,
                                   const zylib::Vector4& point);
  // DAMAGE_* of a weapon type and its template class (-1 without a template).
  static int32_t DamageKindOf(uint32_t uWeaponType, int32_t nTemplateClass);
  // The dying type and the state chosen for a killing hit of the weapon type; false when the
  // soldier has no action controller.
  bool ChooseDying(uint32_t uWeaponType);
  zylib::Vector4 GetEyePosition() const;
  // The order control's physics under an order driver, else the script control's (or null).
  COrv7Obj_Physics* GetPhysics();
  int32_t UpdateMovement(float fDelta) override;
  // The root travel of a motion of the soldier's library (0 without one).
  float MotionTravel(const char* pszName) const;
  bool HasMotions() const;
  // Through the script link and the game script (nothing without them).
  bool IsLatentRunning() const;
  void StopUnboundScriptTasks();
  int32_t RunNodeScript(const COrv7ScriptNode* pNode);
  // Riding: the seat of the vehicle, turned toward the target; attached: the parent's pose with
  // the attach offset and yaw.
  void SeatStep(float fDelta, const COrv7ObjBase& vehicle);
  void FollowParent(const COrv7ObjBase& parent);
  // Takes the seat of the vehicle (its attachment point 0x8006) and rides it; registers with the
  // vehicle's script control.
  void AttachToVehicle(COrv7ObjBase* pVehicle);
  // Follows the parent at the offset turned by the yaw (radians).
  void Attach(COrv7ObjBase* pParent, const zylib::Vector4& offset, float fYaw);
  // While in the gun turret of a ground gunner: its turret follows the soldier's aim.
  void AimVehicle(float fDelta, COrv7ObjBase& vehicle);

  // Locomotion primitives of the action states.
  bool WalkStep(float fDelta, const zylib::Vector4& goal, bool bCheckArrival);
  bool ShouldBrake(const zylib::Vector4& goal, float* pDecel) const;
  bool BrakeStep(float fDelta);
  bool TurnStep(float fDelta, const zylib::CZyLocator& locator, const zylib::Vector4& point, bool bInstant);

  // The soldier's script link (nothing without one): a function of the current script state,
  // the event of an entered action state, a change to a named script state.
  virtual void CallScriptState(const char* pszName);
  virtual void DispatchScriptEvent(int32_t nCode);
  virtual void EnterScriptState(const char* pszName);

  // Motion player, blend tree, action crossfade and script link; the action machine starts in
  // Init. Release stops the soldier's script tasks first.
  void CreateScriptParts();
  void ReleaseScriptParts();
  bool HasScriptParts() const { return m_pActionCrossfade != nullptr; }
  COrv7HumanScriptLink* GetScriptLink() const { return m_pScriptLink; }
  // The one-shot of the action crossfade has reached the fraction (nothing to wait for without
  // one or without a clip).
  bool IsMotionDone(float fFraction) const;
  // The action crossfade: back to the soldier root at once, or to the one-shot over 0.2 s.
  void ReturnToIdleMotion() override;
  void EnterActionMotion() override;
  // Motion 0 of the handle's set on the one-shot, driven by frames; a progress places the soldier
  // at the one-shot's root pose, or at the player object's locator while the root is kept.
  void PlayOneshotMotion(int32_t nMotionSet, int32_t nIgnored, int32_t nKeepRoot) override;
  void SetMotionProgress(float fFrame) override;
  void BindComponents() override;
  void LateSetup() override;
  void Release() override;
  void Activate() override;
  // What the soldier's blend tree reads of the soldier.
  zylib::CZyLocator& GetMotionTransform() override { return m_current; }
  // The direction of travel (zero while standing: the tree then faces the forward axis).
  zylib::Vector4 GetFacing() override { return m_vVelocity; }
  void OnMotionFinished() override { CallScriptState("OnMotionFinished"); }
  bool HasMissionControl() override;
  // The gunner component runs no actions yet.
  bool IsInCombatAction() override { return false; }
  // Its actor is not drawn (actor flags 0x200 or 0x4); no global thinning switch is kept.
  bool IsPoseThinned() override;
  // The current mission control's frame counter (0 without one).
  uint32_t GetMissionFrame() override;
  int32_t GetObjectSlot() override { return m_nObjId; }

  // The target's model centre (the gunner component's aim point is not kept yet).
  zylib::Vector4 GetTargetAimPoint();

  float m_fTurnRate = 180.0f;
  float m_fAccel = 10.0f;
  float m_fDecel = 10.0f;
  float m_fBrakeDecel = 15.0f;
  float m_fLookahead = 3.0f;
  float m_fPendingBlendB = 1.0f;
  float m_fPendingBlendA = 0.0f;
  uint8_t m_bInVehicle = 0;
  float m_fMotionRate = 1.0f;
  int32_t m_nDamageKind = 0;
  int32_t m_nDamageDir = 0;
  zylib::Vector4 m_vDamagePoint = {0.0f, 0.0f, 0.0f, 0.0f};
  int32_t m_nDefaultDyingType = 0;
  COrv7HumanOrderDriver* m_pOrderDriver = nullptr;
  // The unit-order side of a soldier under unit orders (stepped while the order driver exists).
  COrv7HumanOrderControl m_orderControl;
  zylib::Vector4 m_vSeatOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Matrix44* m_pMuzzleNode = nullptr;
  float m_fTurnTime = 0.0f;
  float m_fTurnAngle = 0.0f;
  uint8_t m_bTurning = 0;
  uint8_t m_bTurnPositive = 0;

  // The motion call: hands the one-shot rate and progress to the motion part, then resets them,
  // so they serve the next call only.
  void PlayMotion(int32_t nKind, const char* pszName, float fCrossfade, bool bLoop, float fSwitch, int32_t nLast);
  // Draw state of a mesh group in every model slot of the actor.
  void SetMeshGroupState(int32_t nGroup, int32_t nState);
  // Index outside the table: 0, and a write does nothing.
  int32_t GetStateVariable(int32_t nIndex) const {
    return nIndex >= 0 && nIndex < kStateVariables ? m_anStateVariables[nIndex] : 0;
  }
  bool SetStateVariable(int32_t nIndex, int32_t nValue) {
    if (nIndex < 0 || nIndex >= kStateVariables) return false;
    m_anStateVariables[nIndex] = nValue;
    return true;
  }

  COrv7ObjHuman_ActionState m_action;
  COrv7ObjHuman_Motion m_motion;
  COrv7MotionPlayer* m_pMotionPlayer = nullptr;
  COrv7MotionNode_SoldierRoot* m_pSoldierRoot = nullptr;  // child of the action crossfade
  COrv7MotionNode_CinemaCrossfade* m_pActionCrossfade = nullptr;
  uint32_t m_uOneshotSet = 0;  // handle of the set the one-shot plays (0 none)
  uint8_t m_bOneshotKeepRoot = 0;
  COrv7HumanScriptLink* m_pScriptLink = nullptr;
  int32_t m_anStateVariables[kStateVariables] = {};
  int32_t m_nAttention = 0;
  int32_t m_nDyingType = 0;
  int32_t m_nMotionScriptType = 0;
  int32_t m_nMotionVariationType = 0;
  bool m_bRandomIdling = false;
  float m_fMotionScale = 1.0f;
  float m_fOneshotRate = 1.0f;
  float m_fOneshotProgress = 0.0f;
  float m_fRotSpeed = 0.0f;
  float m_fBaseRotSpeed = 0.0f;
  float m_fUpwardAcceleration = 0.0f;
  float m_fDownwardAcceleration = 0.0f;
  float m_fCorneringRadius = 0.0f;
  SOrv7HumanDamageRecord m_latestDamage;
  // The last mesh-group request (the actor, when there is one, gets it too).
  int32_t m_nLastMeshGroup = -1;
  int32_t m_nLastMeshGroupState = -1;
};

}  // namespace ORV
