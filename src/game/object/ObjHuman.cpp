/*
 * Runs a soldier: orders, script calls and damage become states of an action machine, and those
 * states walk, turn, seat, fell or animate him. UpdateMotion ties it together: it ticks the
 * machine, whose states mostly write the coming pose into m_next through WalkStep and TurnStep,
 * then advances the motion tree and applies its root motion to that same pose. States tell the
 * script side what happens through a table of functions, and without a table or link those calls
 * are dropped. A soldier with an order driver gets his script parts on activation and takes goals
 * from orders; one without gets them when his components are bound. The states share the path
 * walker's route, the asked speed in ground parameter A and the recorded damage, so these have to
 * be set before a state is entered.
 */
#include "game/object/ObjHuman.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/math/Random.h"
#include "core/math/Rotation.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/motion/MotionSet.h"
#include "engine/motion/tree/MotionNode_Crossfade.h"
#include "engine/motion/tree/MotionNode_Oneshot.h"
#include "engine/motion/tree/MotionPlayer.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjHumanScriptLinkOps.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjMissionItem.h"
#include "game/object/ObjOneshotMotion.h"
#include "game/object/ObjPhysics.h"
#include "game/mission/ScriptPathWalker.h"
#include "game/unit/UnitManager.h"

namespace ORV {

namespace {
constexpr float kActionFade = 0.2f;  // seconds from the soldier root to the one-shot
}  // namespace

void COrv7ObjHuman::PlayMotion(int32_t nKind, const char* pszName, float fCrossfade, bool bLoop, float fSwitch,
                               int32_t nLast) {
  SOrv7HumanMotionCall call;
  call.nKind = nKind;
  // A null name becomes an empty one, and a name longer than the buffer is cut. The soldier root
  // below is given this same copy, so both receivers see the same text.
  std::snprintf(call.szName, sizeof(call.szName), "%s", pszName ? pszName : "");
  call.fCrossfade = fCrossfade;
  call.fProgress = m_fOneshotProgress;
  call.fRate = m_fOneshotRate;
  call.bLoop = bLoop;
  call.nLast = nLast;
  call.fSwitch = fSwitch;
  m_motion.Play(call);
  if (m_pSoldierRoot)
    m_pSoldierRoot->Request(nKind, call.szName, fCrossfade, m_fOneshotProgress, m_fOneshotRate, bLoop,
                            nKind == 0 || nKind == 4 ? nLast : 0, fSwitch);
  // Rate and progress hold for one call: whoever wants a motion to start part way in or at another
  // rate sets them just before PlayMotion, and the next motion starts at 0 and normal rate again.
  m_fOneshotRate = 1.0f;
  m_fOneshotProgress = 0.0f;
}

void COrv7ObjHuman::SetMeshGroupState(int32_t nGroup, int32_t nState) {
  // The request is remembered even when there is no actor to show it on. With one, it goes to the
  // model in each filled slot, not only to the first.
  m_nLastMeshGroup = nGroup;
  m_nLastMeshGroupState = nState;
  COrv7Actor* pActor = GetActor();
  if (!pActor) return;
  for (int32_t i = 0; i < COrv7Actor::kSlotCount; ++i) {
    if (COrv7ActorModel* pModel = pActor->GetSlot(i)) pModel->SetGroupState(static_cast<uint16_t>(nGroup), nState);
  }
}

namespace {

const SOrv7HumanScriptLinkOps* g_pLinkOps = nullptr;
// The soldier motion set in the current mission's package.
constexpr uint32_t kSoldierMotionItem = 26;
// The same outside missions, in the hangar package.
constexpr uint32_t kHangarSoldierMotionItem = 2;
// The seat point of a vehicle's model.
constexpr int32_t kSeatKey = 0x8006;

}  // namespace

// The pointer is kept, not the table's contents, so the table has to outlive its use. It should be
// in place before soldiers create their script parts, as the link is asked for only then, and stay
// until they are released, as the link is destroyed through it.
void SetHumanScriptLinkOps(const SOrv7HumanScriptLinkOps* pOps) { g_pLinkOps = pOps; }
const SOrv7HumanScriptLinkOps* GetHumanScriptLinkOps() { return g_pLinkOps; }

void COrv7ObjHuman::CallScriptState(const char* pszName) {
  if (m_pScriptLink && g_pLinkOps) g_pLinkOps->pfnCallState(m_pScriptLink, pszName);
}

void COrv7ObjHuman::DispatchScriptEvent(int32_t nCode) {
  if (m_pScriptLink && g_pLinkOps) g_pLinkOps->pfnDispatch(m_pScriptLink, nCode);
}

void COrv7ObjHuman::EnterScriptState(const char* pszName) {
  if (m_pScriptLink && g_pLinkOps) g_pLinkOps->pfnEnterState(m_pScriptLink, pszName);
}

void COrv7ObjHuman::CreateScriptParts() {
  // The crossfade marks that the parts exist, so a second call changes nothing. To rebuild them,
  // ReleaseScriptParts has to run first, as Activate does.
  if (m_pActionCrossfade) return;
  m_pMotionPlayer = new COrv7MotionPlayer();
  m_pMotionPlayer->Bind(GetActor());
  // In a mission the mission package's soldier motion set, else the hangar package's: the game
  // script's motion table when it has one.
  MotionSet* pTable = g_pLinkOps && g_pLinkOps->pfnMotionTable ? g_pLinkOps->pfnMotionTable() : nullptr;
  size_t nSize = 0;
  const MissionItemFinder pfnFind = g_pMissionManager ? MissionItemLookup() : HangarItemLookup();
  if (void* pItem = !pTable && pfnFind
                        ? pfnFind(g_pMissionManager ? kSoldierMotionItem : kHangarSoldierMotionItem, &nSize)
                        : nullptr)
    pTable = MotionSet::Prepare(pItem, nSize);
  // With neither a script table nor a package item the library stays empty. HasMotions is then
  // false, and IsMotionDone reports each motion as finished.
  if (pTable) m_pMotionPlayer->m_library.AddSet(pTable);
  m_pSoldierRoot = new COrv7MotionNode_SoldierRoot(m_pMotionPlayer, this);
  m_pActionCrossfade = new COrv7MotionNode_CinemaCrossfade(m_pMotionPlayer, m_pSoldierRoot);
  // The link has to exist before m_action.Start below. Start enters the init state, which at once
  // calls State_Init and then stands the soldier up, and both reach the script through
  // m_pScriptLink.
  if (g_pLinkOps) m_pScriptLink = g_pLinkOps->pfnCreate(this, m_nMotionScriptType);
  m_action.Bind(this);
  m_action.Start();
}

void COrv7ObjHuman::ReleaseScriptParts() {
  // The link goes first, while the soldier's motion nodes and player still exist. The whole method
  // can run again with nothing left to free, which happens when Release is followed by the
  // destructor.
  if (m_pScriptLink && g_pLinkOps) g_pLinkOps->pfnDestroy(this, m_pScriptLink);
  m_pScriptLink = nullptr;
  delete m_pActionCrossfade;  // and the soldier root, its first child
  m_pActionCrossfade = nullptr;
  // These two describe what the deleted one-shot node was playing. Left as they were, they would
  // be taken for the state of the node created next.
  m_uOneshotSet = 0;
  m_bOneshotKeepRoot = 0;
  m_pSoldierRoot = nullptr;
  delete m_pMotionPlayer;
  m_pMotionPlayer = nullptr;
}

void COrv7ObjHuman::ReturnToIdleMotion() {
  // Acts only while the fade leads to the one-shot side, and switches back with no fade time.
  // EnterActionMotion is the counterpart; its check keeps a repeated call from starting the 0.2 s
  // fade over.
  if (m_pActionCrossfade && m_pActionCrossfade->GetNextNode() == m_pActionCrossfade->GetCinemaNode())
    m_pActionCrossfade->StartCrossfade(0.0f, false);
}

void COrv7ObjHuman::EnterActionMotion() {
  if (m_pActionCrossfade && m_pActionCrossfade->GetNextNode() == m_pSoldierRoot)
    m_pActionCrossfade->StartCrossfade(kActionFade, true);
}

void COrv7ObjHuman::PlayOneshotMotion(int32_t nMotionSet, int32_t /*nIgnored*/, int32_t nKeepRoot) {
  COrv7MotionNode_Oneshot* pNode = m_pActionCrossfade ? m_pActionCrossfade->GetCinemaNode() : nullptr;
  DropStale(pNode, &m_uOneshotSet);
  // The handle and the keep-root flag change only when the set really started. A failed call
  // therefore leaves SetMotionProgress working in the mode of the motion played before.
  if (const uint32_t u = PlayHandleSet(m_pMotionPlayer, pNode, nMotionSet, nKeepRoot)) {
    m_uOneshotSet = u;
    m_bOneshotKeepRoot = nKeepRoot != 0 ? 1 : 0;
  }
}

void COrv7ObjHuman::SetMotionProgress(float fFrame) {
  COrv7MotionNode_Oneshot* pNode = m_pActionCrossfade ? m_pActionCrossfade->GetCinemaNode() : nullptr;
  DropStale(pNode, &m_uOneshotSet);
  // There are two ways to drive the one-shot by frame. Normally FollowOneshot does all of it; with
  // the root kept, the frame is set directly on the clip and the soldier is placed on the player
  // below.
  if (!m_bOneshotKeepRoot) {
    FollowOneshot(this, pNode, fFrame);
    return;
  }
  if (!pNode || !pNode->m_pClip || !std::isfinite(fFrame)) return;
  pNode->SetOverrideFrame(fFrame);
  const COrv7ObjManager* pManager = CurrentObjManager();
  const COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  if (!pPlayer) return;
  // Both poses are set to the player's, so the jump leaves no difference between the current and
  // the next pose that could look like movement.
  m_next.Assign(pPlayer->m_current);
  m_current.Assign(m_next);
}

bool COrv7ObjHuman::HasMotions() const { return m_pMotionPlayer && m_pMotionPlayer->m_library.GetCount() > 0; }

bool COrv7ObjHuman::IsLatentRunning() const {
  return m_pScriptLink && g_pLinkOps && g_pLinkOps->pfnIsLatentRunning(m_pScriptLink);
}

void COrv7ObjHuman::StopUnboundScriptTasks() {
  if (g_pLinkOps) g_pLinkOps->pfnStopUnboundTasks(this);
}

int32_t COrv7ObjHuman::RunNodeScript(const COrv7ScriptNode* pNode) {
  return g_pLinkOps ? g_pLinkOps->pfnRunNodeScript(this, pNode) : -1;
}

// The straight distance a motion carries its root from start to end; a detour on the way does not
// count. An end at (3, 0, 4) gives 5. Missing motions and non-finite results give 0, with which
// the brake code never starts a brake motion, because no distance to the goal is below 0.
float COrv7ObjHuman::MotionTravel(const char* pszName) const {
  if (!m_pSoldierRoot || !HasMotions() || !pszName || !pszName[0]) return 0.0f;
  LocalTransform end;
  m_pSoldierRoot->GetEndRootTransform(pszName, &end);
  const zylib::Vector4& t = end.vTranslation;
  const float l = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
  return std::isfinite(l) ? l : 0.0f;
}

// The order control's physics wins when there is an order driver, else the script control's is
// used. Null is a normal answer for a soldier with neither, so callers test it.
COrv7Obj_Physics* COrv7ObjHuman::GetPhysics() {
  if (m_pOrderDriver) return m_orderControl.m_pPhysics;
  return m_pScriptControl ? m_pScriptControl->m_pPhysics : nullptr;
}

int32_t COrv7ObjHuman::UpdateMovement(float fDelta) {
  if (m_pOrderDriver) {
    // The script control steps its own physics.
    if (!m_pScriptControl) {
      m_orderControl.ReadPhysics();
      m_orderControl.StepPhysics(fDelta);
    }
    m_pOrderDriver->UpdateMovement(fDelta);
  }
  using AS = COrv7ObjHuman_ActionState;
  // A rider takes his place from the parent before the base's movement step runs at the end. The
  // dying state is included, so a soldier who dies on his seat or attach point is still carried
  // along; he no longer turns or aims.
  COrv7ObjBase* pParent = m_action.m_link.Get();
  if (pParent && (m_action.IsIn(AS::kStateAttached) || m_action.IsIn(AS::kStateVehicle) || m_action.IsIn(AS::kStateDie))) {
    // Attach leaves m_bInVehicle as it was, so the flag alone does not decide. A soldier who sat
    // in a vehicle and was then attached to something has to use the attach offset, not the old
    // seat.
    if (m_bInVehicle && !m_action.IsIn(AS::kStateAttached)) {
      SeatStep(fDelta, *pParent);
      if (m_action.IsIn(AS::kStateVehicle)) AimVehicle(fDelta, *pParent);
    } else {
      FollowParent(*pParent);
      if (m_action.IsIn(AS::kStateAttached) && m_life.IsAlive() && GetTarget())
        TurnStep(fDelta, m_next, GetTargetAimPoint(), false);
    }
  }
  return COrv7ObjGround::UpdateMovement(fDelta);
}

void COrv7ObjHuman::SeatStep(float fDelta, const COrv7ObjBase& vehicle) {
  const zylib::Matrix34& r = vehicle.m_next.m_mtxRotation;
  const zylib::Vector4& o = m_vSeatOffset;
  const zylib::Vector4& v = vehicle.m_next.m_vPosition;
  // The seat offset is given along the vehicle's own axes, the rows of its rotation. For an
  // unturned vehicle at (10, 0, 5), an offset of (0, 2, 1) gives a seat at (10, 2, 6). The
  // vehicle's next pose is used, so the rider does not trail behind it.
  const zylib::Vector4 seat = {v.x + o.x * r.row[0].x + o.y * r.row[1].x + o.z * r.row[2].x,
                               v.y + o.x * r.row[0].y + o.y * r.row[1].y + o.z * r.row[2].y,
                               v.z + o.x * r.row[0].z + o.y * r.row[1].z + o.z * r.row[2].z, 1.0f};
  if (m_life.IsAlive() && GetTarget()) {
    // The turn starts from the soldier's present facing but is measured from the seat, since his
    // own position may still be that of the last step.
    zylib::CZyLocator at = m_current;
    at.m_vPosition = seat;
    TurnStep(fDelta, at, GetTargetAimPoint(), false);
  }
  // TurnStep has already written the new facing, so this has to come after it. The soldier stands
  // 0.7 behind the seat along that facing: facing +z with the seat at z = 6, he is at z = 5.3.
  const zylib::Vector4& f = m_next.m_mtxRotation.row[2];
  m_next.m_vPosition = {seat.x - 0.7f * f.x, seat.y - 0.7f * f.y, seat.z - 0.7f * f.z, 1.0f};
}

void COrv7ObjHuman::AttachToVehicle(COrv7ObjBase* pVehicle) {
  if (!pVehicle || pVehicle == this) return;
  m_bInVehicle = 1;
  m_action.m_link.Set(pVehicle);
  // Zero is the fallback: with no actor or no seat point on the model, the soldier is placed
  // relative to the vehicle's own origin.
  m_vSeatOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  if (const COrv7Actor* pActor = pVehicle->GetActor()) {
    zylib::Matrix44* pSeat = nullptr;
    if (pActor->GetAttachPointMatrix(0, &pSeat, kSeatKey, -1, -1) > 0 && pSeat)
      m_vSeatOffset = {pSeat->row[3].x, pSeat->row[3].y, pSeat->row[3].z, 0.0f};
  }
  SeatStep(0.0f, *pVehicle);
  m_next.m_mtxRotation = pVehicle->m_next.m_mtxRotation;
  UpdateTransform(true);
  AimVehicle(0.0f, *pVehicle);
  if (pVehicle->m_pScriptControl) pVehicle->m_pScriptControl->AddRider(this);
}

void COrv7ObjHuman::Attach(COrv7ObjBase* pParent, const zylib::Vector4& offset, float fYaw) {
  if (!pParent || pParent == this) return;
  m_action.m_link.Set(pParent);
  m_action.m_vAttachOffset = {offset.x, offset.y, offset.z, 0.0f};
  // The yaw is in radians, because FollowParent hands it to YawRows unconverted. The offset is
  // along the parent's axes, as with a seat.
  m_action.m_vAttachRotation = {0.0f, fYaw, 0.0f, 0.0f};
  FollowParent(*pParent);
  UpdateTransform(true);
  if (pParent->m_pScriptControl) pParent->m_pScriptControl->AddRider(this);
}

void COrv7ObjHuman::AimVehicle(float fDelta, COrv7ObjBase& vehicle) {
  // Only a gunner vehicle has a gun for the soldier to lead, and without a target its angles stay
  // as they are.
  if (!GetTarget() || vehicle.m_nKind != kObjKindGunnerGround) return;
  const zylib::Matrix34& r = vehicle.m_current.m_mtxRotation;
  const zylib::Vector4& f = m_current.m_mtxRotation.row[2];
  const float x = f.Dot3(r.row[0]), z = f.Dot3(r.row[2]);
  // The soldier's forward direction in the vehicle's axes becomes a yaw relative to the vehicle:
  // straight ahead (x = 0, z = 1) gives 0, and along the vehicle's x axis (x = 1, z = 0) gives
  // pi/2.
  vehicle.SetGroundParamB(std::numbers::pi_v<float> * 0.5f - std::atan2(z, x));
  const zylib::Vector4 eye = GetEyePosition();
  const zylib::Vector4* pCentre = GetTarget()->GetAimPosition();
  const zylib::Vector4 t = pCentre ? *pCentre : GetTarget()->m_current.m_vPosition;
  const zylib::Vector4 d = {t.x - eye.x, t.y - eye.y, t.z - eye.z, 0.0f};
  const float l = std::sqrt(d.Dot3(d));
  // Elevation from the eye to the target: a target 10 away and 5 higher gives asin(0.5), about
  // 0.52 rad. The clamp catches rounding just past 1, and a target exactly at the eye leaves the
  // old elevation.
  if (l > 0.0f) vehicle.SetGroundParamC(std::asin(std::clamp(d.y / l, -1.0f, 1.0f)));
  vehicle.UpdateBonePose(fDelta);
}

void COrv7ObjHuman::FollowParent(const COrv7ObjBase& parent) {
  const zylib::Matrix34& r = parent.m_next.m_mtxRotation;
  const zylib::Vector4& o = m_action.m_vAttachOffset;
  const zylib::Vector4& v = parent.m_next.m_vPosition;
  m_next.m_vPosition = {v.x + o.x * r.row[0].x + o.y * r.row[1].x + o.z * r.row[2].x,
                        v.y + o.x * r.row[0].y + o.y * r.row[1].y + o.z * r.row[2].y,
                        v.z + o.x * r.row[0].z + o.y * r.row[1].z + o.z * r.row[2].z, 1.0f};
  zylib::Matrix34 turned;
  turned.Multiply(r, YawRows(m_action.m_vAttachRotation.y));
  m_next.m_mtxRotation = turned;
}

bool COrv7ObjHuman::IsMotionDone(float fFraction) const {
  // Without motions the answer is true, so that states waiting for a motion to end move on instead
  // of hanging. StTurn, which needs more than that, asks HasMotions first.
  if (!m_pActionCrossfade || !HasMotions()) return true;
  return m_pActionCrossfade->HasReached(fFraction);
}

void COrv7ObjHuman::BindComponents() {
  COrv7ObjGround::BindComponents();
  // With an order driver the script parts wait for Activate; LateSetup also throws away any made
  // before then.
  if (m_pOrderDriver) m_pOrderDriver->Bind();
  else CreateScriptParts();
  if (COrv7Actor* pActor = GetActor(); pActor && g_pMissionManager) pActor->m_uFlags |= COrv7Actor::kOwnMatrix;
}

void COrv7ObjHuman::LateSetup() {
  if (m_pOrderDriver) ReleaseScriptParts();
}

void COrv7ObjHuman::Release() {
  COrv7ObjGround::Release();
  ReleaseScriptParts();
  delete m_pOrderDriver;
  m_pOrderDriver = nullptr;
}

void COrv7ObjHuman::Activate() {
  if (m_pOrderDriver) {
    // Activation builds the parts afresh, which rebinds the action machine and starts it in its
    // init state. States or routes set earlier are lost, so callers activate first and attach or
    // move afterwards.
    ReleaseScriptParts();
    CreateScriptParts();
    m_pOrderDriver->Activate();
    // Coming into play: the order control places the soldier at its boarding point.
    if (!HasState(kActivated)) m_orderControl.Board();
  }
  COrv7ObjGround::Activate();
}

}  // namespace ORV

namespace ORV {

namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kCos45 = 0.70710678f;
constexpr float kCos135 = -0.70710678f;
constexpr float kBoundary = 1.0e-6f;
// 30 degrees, the tilt of the soldier's up axis at which a run changes to the footstep state and
// below which that state ends.
constexpr float kFootstepSlope = 0.5235988f;
constexpr uint32_t kVehicleKeepsRider = 848;
constexpr uint32_t kFallWeapon = 75;
constexpr uint32_t kCauseAhead = 0x8;  // destruction cause: the soldier dies as if hit from ahead

// Flattened and normalised; false when there is no horizontal length.
bool Flat(float x, float z, zylib::Vector4* pOut) {
  const float l = std::sqrt(x * x + z * z);
  // On failure pOut is left untouched. Callers rely on this: they fill it with a fallback
  // direction first and often ignore the result.
  if (!(l > 0.0f)) return false;
  *pOut = {x / l, 0.0f, z / l, 0.0f};
  return true;
}

}  // namespace

COrv7ObjHuman::COrv7ObjHuman() {
  m_nKind = kObjKindHuman;
  m_nCategory = 6;
  m_action.Bind(this);
  m_orderControl.Init(this);
  // Decided once, here: a soldier follows orders in a mission that has no path registry, or in a
  // pilot mission. In other missions, and outside missions, he is left to the script.
  if (g_pMissionManager && (!COrv7ScriptPathWalker::MissionRegistry() || COrv7PlayMode::IsPilotMission()))
    m_pOrderDriver = new COrv7HumanOrderDriver(this);
}

COrv7ObjHuman::~COrv7ObjHuman() {
  // Destroying the script link passes this soldier along, so it comes first, while the rest of the
  // object is still intact.
  ReleaseScriptParts();
  m_orderControl.Release();
  delete m_pOrderDriver;
  m_pOrderDriver = nullptr;
}

void COrv7ObjHuman::Reset() {
  COrv7ObjGround::Reset();
  // Degrees per second; TurnStep converts it to radians.
  m_fTurnRate = 180.0f;
  m_fAccel = 10.0f;
  m_fDecel = 10.0f;
  m_fBrakeDecel = 15.0f;
  m_fLookahead = 3.0f;
  m_fPendingBlendB = 1.0f;
  m_fPendingBlendA = 0.0f;
  m_bInVehicle = 0;
  m_fMotionRate = 1.0f;
  m_nDamageKind = m_nDamageDir = m_nDyingType = 0;
  m_vDamagePoint = {0.0f, 0.0f, 0.0f, 0.0f};
  m_nAttention = m_nDefaultDyingType = 0;
  m_vSeatOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  m_pMuzzleNode = nullptr;
  m_fTurnTime = m_fTurnAngle = 0.0f;
  m_bTurning = m_bTurnPositive = 0;
  if (m_pOrderDriver) m_pOrderDriver->Reset();
  m_orderControl.Reset();
}

void COrv7ObjHuman::UpdateLogic(float fDelta, int32_t nWord) {
  // Outside a mission the base logic is skipped and just the motion runs, so a soldier in the
  // hangar still animates.
  if (g_pMissionManager) COrv7ObjGround::UpdateLogic(fDelta, nWord);
  UpdateMotion(fDelta);
}

void COrv7ObjHuman::PostMoveCheck(float fDelta) {
  COrv7ObjGround::PostMoveCheck(fDelta);
  UpdateMotion(fDelta);
}

bool COrv7ObjHuman::HasMissionControl() { return g_pMissionManager != nullptr; }

bool COrv7ObjHuman::IsPoseThinned() {
  const COrv7Actor* pActor = GetActor();
  return pActor && (pActor->m_uFlags & (COrv7Actor::kNoLevel | COrv7Actor::kCulled)) != 0;
}

uint32_t COrv7ObjHuman::GetMissionFrame() {
  const int32_t n = g_pMissionManager ? g_pMissionManager->GetFrameCount() : -1;
  return n > 0 ? static_cast<uint32_t>(n) : 0u;
}

void COrv7ObjHuman::UpdateMotion(float fDelta) {
  // TurnStep raises this flag again during the tick. The turn time therefore counts one unbroken
  // turn, and the first tick without turning sets time and angle back to 0.
  m_bTurning = 0;
  m_action.Tick(fDelta);
  if (m_bTurning) {
    m_fTurnTime += fDelta;
  } else {
    m_fTurnTime = m_fTurnAngle = 0.0f;
    m_bTurnPositive = 0;
  }
  if (!m_pSoldierRoot) return;
  const zylib::Vector4 eye = GetEyePosition();
  const zylib::Vector4& f = m_current.m_mtxRotation.row[2];
  // With no target the soldier aims at a point 1000 units ahead of his eyes.
  zylib::Vector4 aim = {eye.x + f.x * 1000.0f, eye.y + f.y * 1000.0f, eye.z + f.z * 1000.0f, 1.0f};
  zylib::Vector4 dir = f;
  if (GetTarget()) {
    aim = GetTargetAimPoint();
    const float l = std::sqrt(m_vVelocity.Dot3(m_vVelocity));
    // With a target, the direction of travel is given separately from the aim, because he may walk
    // sideways or backwards while facing it. Standing still, his facing is used.
    if (l > 0.0f) dir = {m_vVelocity.x / l, m_vVelocity.y / l, m_vVelocity.z / l, 0.0f};
  }
  m_pSoldierRoot->SetAimFrame(eye, aim, dir);
  // Crossfade and soldier root are made and deleted together, so the null check on the root above
  // covers both. Root motion goes last, onto the m_next the state has just written.
  m_pActionCrossfade->Advance(m_fMotionRate * fDelta);
  m_pSoldierRoot->ApplyRootMotion(m_next);
}

void COrv7ObjHuman::Update(float fDelta) {
  COrv7ObjGround::Update(fDelta);
  if (m_pOrderDriver) {
    m_pOrderDriver->Update(fDelta);
    m_orderControl.Update(fDelta);
  }
}

bool COrv7ObjHuman::IsFlag10Target() {
  if (m_pOrderDriver && m_pOrderDriver->m_bSuppressSnap) return false;
  return COrv7ObjGround::IsFlag10Target();
}

void COrv7ObjHuman::ForgetObject(COrv7ObjBase* pObj) {
  if (m_pOrderDriver) m_pOrderDriver->ForgetObject(pObj);
}

void COrv7ObjHuman::OnTargetChanged() {
  COrv7ObjGround::OnTargetChanged();
  // With an order driver, attention is not touched here. Fire then asks for attack attention, so
  // having a target is not enough for such a soldier to shoot.
  if (!m_pOrderDriver) SetAttention(GetTarget() ? ATTENTION_ATTACK : ATTENTION_NONE);
}

void COrv7ObjHuman::FollowUnitRoute(float fDelta) {
  if (m_pOrderDriver) m_pOrderDriver->OrderStep(fDelta);
}

int32_t COrv7ObjHuman::SteerToPoint(const zylib::Vector4& goal, float fArrival, float fHeading, float fCruise) {
  if (m_pOrderDriver) m_pOrderDriver->m_vGoal = goal;
  return COrv7ObjGround::SteerToPoint(goal, fArrival, fHeading, fCruise);
}

void COrv7ObjHuman::SetAttention(int32_t nKind) {
  // The script hears only of real changes, so the same attention can be set repeatedly without
  // restarting its reaction.
  if (nKind == m_nAttention) return;
  m_nAttention = nKind;
  CallScriptState("OnChangeAttention");
}

int32_t COrv7ObjHuman::GetHeldWeaponGroups(int32_t nKind, int32_t anGroups[2]) {
  struct Kind {
    int32_t anKinds[3];
    int32_t anGroups[2];
    int32_t nMuzzle;
  };
  static constexpr Kind kKinds[] = {
      {{31, 32, 64}, {182, 184}, 183},
      {{33, 34, 65}, {170, -1}, 171},
      {{35, 36, -1}, {194, -1}, 195},
  };
  anGroups[0] = anGroups[1] = -1;
  // The third table row uses -1 as filler among its kinds. Without this check a soldier with no
  // weapon (-1) would match that row and be given its mesh group.
  if (nKind < 0) return -1;
  for (const Kind& k : kKinds) {
    if (std::find(std::begin(k.anKinds), std::end(k.anKinds), nKind) == std::end(k.anKinds)) continue;
    // Kind 32, for instance, is in the first row: groups 182 and 184 are shown and 183 is returned
    // as the muzzle's attach point. A group of -1 means there is none.
    anGroups[0] = k.anGroups[0];
    anGroups[1] = k.anGroups[1];
    return k.nMuzzle;
  }
  return -1;
}

void COrv7ObjHuman::SetHeldWeapon(int32_t nKind) {
  if (COrv7Actor* pActor = GetActor()) {
    for (int32_t nGroup : {170, 182, 194, 184}) pActor->SetMeshGroupState(nGroup, 0, -1);
  }
  int32_t anGroups[2];
  const int32_t nMuzzle = GetHeldWeaponGroups(nKind, anGroups);
  for (int32_t nGroup : anGroups)
    if (nGroup >= 0) SetMeshGroupState(nGroup, 1);
  // The script is told only when a weapon with a muzzle was held before, and while m_pMuzzleNode
  // is still set. After that the pointer is cleared, so a weapon without an attach point makes
  // GetFireLocator fall back to the body.
  if (m_pMuzzleNode) CallScriptState("OnChangeAttention");
  m_pMuzzleNode = nullptr;
  COrv7Actor* pActor = GetActor();
  if (nMuzzle >= 0 && pActor && pActor->GetSlot(0)) {
    zylib::Matrix44* pMatrix = nullptr;
    if (pActor->GetAttachPointMatrix(0, &pMatrix, nMuzzle, -1, -1) > 0) m_pMuzzleNode = pMatrix;
  }
}

int32_t COrv7ObjHuman::ClassifyDirection(const zylib::Vector4& forward, const zylib::Vector4& position,
                                         const zylib::Vector4& point) {
  zylib::Vector4 d, f;
  if (!Flat(point.x - position.x, point.z - position.z, &d) || !Flat(forward.x, forward.z, &f)) return DIR_FRONT;
  // A direction exactly on a boundary stays on the boundary's side through the rounding of the
  // normalisation.
  const float c = std::clamp(f.Dot3(d), -1.0f, 1.0f);
  if (c <= kCos135 + kBoundary) return DIR_REAR;
  if (c <= kCos45 + kBoundary) return d.x * f.z - d.z * f.x > 0.0f ? DIR_LEFT : DIR_RIGHT;
  return DIR_FRONT;
}

void COrv7ObjHuman::RecordDamage(const zylib::Vector4& point, int32_t nDamageKind, int32_t nDyingType) {
  m_vDamagePoint = point;
  m_nDamageKind = nDamageKind;
  m_nDyingType = nDyingType;
  // The direction is taken from the pose at this moment. ChooseDying passes the stored point back
  // in to change the dying type, which also works the direction out again.
  m_nDamageDir = ClassifyDirection(m_current.m_mtxRotation.row[2], m_current.m_vPosition, point);
}

int32_t COrv7ObjHuman::DamageKindOf(uint32_t uWeaponType, int32_t nTemplateClass) {
  // The weapon type is asked before the template class, so type 2 counts as a gun even with class
  // 1. What neither test knows ends as DAMAGE_SMG.
  if (uWeaponType == 2 || uWeaponType == 3) return DAMAGE_GUN;
  if (uWeaponType == 4 || uWeaponType == 5) return DAMAGE_EXPLOSION;
  if (nTemplateClass == 1 || nTemplateClass == 2) return DAMAGE_EXPLOSION;
  return DAMAGE_SMG;
}

bool COrv7ObjHuman::Destroy(uint32_t uCause, float fEffectScale) {
  if ((uCause & kCauseAhead) != 0) {
    const zylib::Vector4& p = m_current.m_vPosition;
    const zylib::Vector4& f = m_current.m_mtxRotation.row[2];
    // There is no real hit here, so a point 10 units ahead stands in for it; it classifies as
    // front.
    RecordDamage({p.x + f.x * 10.0f, p.y + f.y * 10.0f, p.z + f.z * 10.0f, 1.0f}, DAMAGE_SMG, 0);
    m_action.Enter(COrv7ObjHuman_ActionState::kStateDieDirectional);
  }
  return COrv7ObjGround::Destroy(uCause, fEffectScale);
}

bool COrv7ObjHuman::ChooseDying(uint32_t uWeaponType) {
  using AS = COrv7ObjHuman_ActionState;
  // A soldier on foot dies by the map: at a node with a dying type, else inside a dying area, else
  // by the direction of the hit. A rider dies according to his vehicle and the weapon, further
  // below.
  const bool bRiding = m_action.IsIn(AS::kStateVehicle) || m_action.IsIn(AS::kStateAttached);
  if (!bRiding) {
    // The node the soldier stands at when it has a dying type, else the dying area it is in.
    const COrv7ScriptNode* pNode = m_action.StandNode();
    if (!pNode || pNode->m_nDyingType == 0)
      pNode = m_action.m_pWalker ? m_action.m_pWalker->FindDyingAreaNode(m_current.m_vPosition) : nullptr;
    if (pNode) {
      RecordDamage(m_vDamagePoint, m_nDamageKind, pNode->m_nDyingType);
      // The node has to be stored before Enter, because the blend state reads it on entry and then
      // clears it.
      m_action.m_pDeathNode = pNode;
      m_action.Enter(AS::kStateBlendToNode);
    } else {
      m_action.Enter(AS::kStateDieDirectional);
    }
    return true;
  }
  const COrv7ObjBase* pVehicle = m_action.m_link.Get();
  const bool bKeepsRider = pVehicle && pVehicle->GetTypeId() == kVehicleKeepsRider;
  // A rider normally dies in place. In a vehicle moving at 12 he falls with DYING_FALL_VEHICLE, at
  // 9 he stays on it. The vehicle type that keeps its rider ignores speed, and there only the fall
  // weapon brings him down.
  int32_t nDying = DYING_ATTACH;
  if (bKeepsRider) {
    if (uWeaponType == kFallWeapon) nDying = DYING_FALL_ATTACH;
  } else if (m_bInVehicle) {
    if (uWeaponType == kFallWeapon) nDying = DYING_FALL_ATTACH;
    else if (pVehicle && pVehicle->GetSpeed() >= 10.0f) nDying = DYING_FALL_VEHICLE;
  }
  m_nDyingType = nDying;
  m_action.Enter(nDying == DYING_ATTACH ? AS::kStateDie : AS::kStateFall);
  return true;
}

int32_t COrv7ObjHuman::OnDamage(SArmsImpactData* pImpact, int32_t nWord, int32_t nSender) {
  if (!pImpact) return 0;
  const bool bWasAlive = m_life.IsAlive();
  const uint32_t uWeapon = pImpact->uKind;
  int32_t nClass = -1;
  if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance())
    if (const SArmsTemplate* pTemplate = pArms->GetTemplate(uWeapon)) nClass = pTemplate->nClass;
  // The hit is recorded before the base handles it, because the base may kill the soldier and the
  // death is chosen from this record. Hits on a dead soldier are not recorded, so they cannot
  // alter a death that is already playing.
  if (bWasAlive)
    RecordDamage({pImpact->fX, pImpact->fY, pImpact->fZ, 1.0f}, DamageKindOf(uWeapon, nClass), m_nDefaultDyingType);
  const int32_t nResult = COrv7ObjGround::OnDamage(pImpact, nWord, nSender);
  // Only the step from alive to dead chooses a death; later hits on the body do not start another.
  if (bWasAlive && m_life.IsDead()) ChooseDying(uWeapon);
  return nResult;
}

zylib::Vector4 COrv7ObjHuman::GetEyePosition() const {
  zylib::Vector4 p = m_current.m_vPosition;
  p.y += 1.8f;
  return p;
}

zylib::CZyLocator* COrv7ObjHuman::GetFireLocator(zylib::CZyLocator* pOut, int32_t /*nWeaponType*/) {
  // A seated soldier fires from the vehicle's own locator, without the script offset. Otherwise
  // the muzzle is used, or, lacking one, a point 1 unit above his position, and the script offset
  // is added to either.
  COrv7ObjBase* pVehicle = m_bInVehicle ? m_action.m_link.Get() : nullptr;
  if (pVehicle) return pVehicle->GetFireLocator(pOut, -1);
  pOut->Assign(m_current);
  if (m_pMuzzleNode) {
    zylib::Matrix34 rotation;
    zylib::Vector4 position;
    zylib::MatrixDecompose(*m_pMuzzleNode, &rotation, &position);
    // The muzzle node's axes turned by a yaw of -pi/2.
    zylib::Matrix34 yaw = YawRows(-std::numbers::pi_v<float> * 0.5f);
    pOut->m_mtxRotation.Multiply(rotation, yaw);
    pOut->m_vPosition = {position.x, position.y, position.z, 1.0f};
  } else {
    pOut->m_vPosition.y += 1.0f;
  }
  AddScriptFireOffset(*this, pOut);
  return pOut;
}

void COrv7ObjHuman::Fire(const void* pShot) {
  if (!pShot || (m_pOrderDriver && m_nAttention != ATTENTION_ATTACK)) return;
  // The shot record is the caller's own.
  auto* pInfo = const_cast<COrv7ArmsLaunchInfo*>(static_cast<const COrv7ArmsLaunchInfo*>(pShot));
  // The muzzle pose is written into the caller's launch record before the base fires it, so pShot
  // has to point to a writable COrv7ArmsLaunchInfo.
  GetFireLocator(&pInfo->locator, -1);
  COrv7ObjBase::Fire(pShot);
  const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  const SArmsTemplate* pTemplate =
      pArms && pInfo->nWeaponType >= 0 ? pArms->GetTemplate(static_cast<uint32_t>(pInfo->nWeaponType)) : nullptr;
  if (pTemplate && pTemplate->nClass == 1) CallScriptState("OnFire");
}

// One horizontal step toward the goal, with the height left unchanged. The arrival test uses the
// place this step would reach, and the result reports arrival without stopping the soldier; that
// is left to the calling state.
bool COrv7ObjHuman::WalkStep(float fDelta, const zylib::Vector4& goal, bool bCheckArrival) {
  const zylib::Vector4& p = m_current.m_vPosition;
  zylib::Vector4 d = {0.0f, 0.0f, 1.0f, 0.0f};
  // With the goal right above or below him there is no horizontal direction, so he goes on along
  // his facing, or along +z if that has none either.
  if (!Flat(goal.x - p.x, goal.z - p.z, &d)) Flat(m_current.m_mtxRotation.row[2].x, m_current.m_mtxRotation.row[2].z, &d);
  const float fNew = std::clamp(m_fSpeed + m_fAccel * fDelta, 0.0f, std::max(m_fTargetSpeed, 0.0f));
  bool bArrived = false;
  if (bCheckArrival) {
    const float rx = goal.x - (p.x + d.x * fNew * fDelta);
    const float rz = goal.z - (p.z + d.z * fNew * fDelta);
    const float fRemain = std::sqrt(rx * rx + rz * rz);
    const bool bStill = m_vVelocity.IsZero3() || m_fSpeed < zylib::kTinyThreshold;
    // Three ways to arrive: the step lands on the goal, a standing soldier is within 0.5 of it, or
    // a moving one is within 2 and his velocity already points away from what remains. The last
    // catches a goal he has just passed, which he would otherwise circle.
    if (std::fabs(rx) < zylib::kTinyThreshold && std::fabs(rz) < zylib::kTinyThreshold) bArrived = true;
    else if (bStill) bArrived = fRemain < 0.5f;
    else bArrived = fRemain < 2.0f && m_vVelocity.x * rx + m_vVelocity.z * rz < 0.0f;
  }
  // Slowing down needs its own branch, because fNew is cut to the target at once. At speed 5 with
  // target 2, deceleration 10 and a step of 0.1 s, fNew is 2 but the speed only drops to 4.
  if (m_fSpeed > m_fTargetSpeed) m_fSpeed = std::max(m_fSpeed - m_fDecel * fDelta, m_fTargetSpeed);
  else m_fSpeed = fNew;
  m_next.m_vPosition = {p.x + d.x * m_fSpeed * fDelta, p.y, p.z + d.z * m_fSpeed * fDelta, p.w};
  return bArrived;
}

bool COrv7ObjHuman::ShouldBrake(const zylib::Vector4& goal, float* pDecel) const {
  if (!(m_fBrakeDecel > 0.0f) || std::fabs(m_fTargetSpeed - m_fSpeed) >= 0.1f) return false;
  const float t = m_fSpeed / m_fBrakeDecel;
  const float dx = goal.x - m_current.m_vPosition.x, dz = goal.z - m_current.m_vPosition.z;
  const float s = std::sqrt(dx * dx + dz * dz);
  // Brakes only if the stopping distance, a * t * t / 2, exceeds the way left. At speed 5 and
  // deceleration 15, t is a third of a second and the distance about 0.83, so a goal 0.5 away
  // counts and one 1 away does not.
  if (!(m_fBrakeDecel * 0.5f * t * t > s)) return false;
  if (pDecel) *pDecel = std::max(2.0f * s / (t * t), 4.0f);
  return true;
}

// Slows down along the present velocity, not toward the goal. True means stopped, and a velocity
// without a horizontal part counts as that too.
bool COrv7ObjHuman::BrakeStep(float fDelta) {
  m_fSpeed = std::clamp(m_fSpeed - m_fBrakeDecel * fDelta, 0.0f, std::max(m_fTargetSpeed, 0.0f));
  zylib::Vector4 v;
  if (!Flat(m_vVelocity.x, m_vVelocity.z, &v)) return true;
  const zylib::Vector4& p = m_current.m_vPosition;
  m_next.m_vPosition = {p.x + v.x * m_fSpeed * fDelta, p.y, p.z + v.z * m_fSpeed * fDelta, p.w};
  return m_fSpeed == 0.0f;
}

bool COrv7ObjHuman::TurnStep(float fDelta, const zylib::CZyLocator& locator, const zylib::Vector4& point,
                             bool bInstant) {
  m_bTurning = 1;
  const zylib::Vector4& p = locator.m_vPosition;
  zylib::Vector4 f = {0.0f, 0.0f, 1.0f, 0.0f};
  Flat(locator.m_mtxRotation.row[2].x, locator.m_mtxRotation.row[2].z, &f);
  // Starting from the facing itself means that a point with no horizontal offset asks for no turn.
  zylib::Vector4 d = f;
  Flat(point.x - p.x, point.z - p.z, &d);
  // An instant turn sets a pure yaw and so drops any pitch or roll. The gradual turn below adds
  // its yaw to the existing rotation and keeps them.
  if (bInstant) {
    m_next.m_mtxRotation = YawRows(HeadingOf(d));
    return true;
  }
  // The angle is cut to what the turn rate allows in this step: 180 degrees per second over 1/60 s
  // is at most 3 degrees. The sign is set below: facing +z, a point toward +x turns by a positive
  // angle.
  float fAngle = std::min(std::acos(std::clamp(f.Dot3(d), -1.0f, 1.0f)), m_fTurnRate * kDegree * fDelta);
  if (f.z * d.x - f.x * d.z < 0.0f) fAngle = -fAngle;
  m_fTurnAngle = fAngle;
  m_bTurnPositive = fAngle > 0.0f ? 1 : 0;
  zylib::Matrix34 turned;
  turned.Multiply(locator.m_mtxRotation, YawRows(fAngle));
  m_next.m_mtxRotation = turned;
  return std::fabs(fAngle) < 0.01f;
}

}  // namespace ORV

// ---------------------------------------------------------------------------------------------
// The action machine.

namespace ORV {

namespace {

using AS = COrv7ObjHuman_ActionState;

// Enter uses the state number as the index, so the order here has to match the State enum. StDie
// stands twice because two dying states share it; it tells them apart with IsIn.
constexpr AS::State kStates[AS::kStateCount] = {
    &AS::StIdle,  &AS::StCrouch, &AS::StActMotion, &AS::StAction, &AS::StStepBack,    &AS::StRotate,
    &AS::StVehicle, &AS::StAttached, &AS::StDie,   &AS::StDie,    &AS::StBlendToNode, &AS::StFall,
    &AS::StInit,  &AS::StWalk,   &AS::StRun,       &AS::StDash,   &AS::StTurn,        &AS::StSideStep,
    &AS::StStop,  &AS::StBrake,  &AS::StFootstep,  &AS::StOrderMove, &AS::StLabeling, &AS::StLanding,
};

}  // namespace

COrv7ObjHuman_ActionState::COrv7ObjHuman_ActionState() = default;
COrv7ObjHuman_ActionState::~COrv7ObjHuman_ActionState() = default;

void COrv7ObjHuman_ActionState::Bind(COrv7ObjHuman* pOwner) {
  m_pOwner = pOwner;
  // Each binding makes a new walker, so a route or goal set earlier is gone, and the registry used
  // is the mission's at this moment.
  m_pWalker = std::make_unique<COrv7ScriptPathWalker>(COrv7ScriptPathWalker::MissionRegistry());
}

void COrv7ObjHuman_ActionState::Start() { Enter(kStateInit); }

// The old state's exit runs first, while m_nState still names it; then the number changes before
// SetState, so that a shared handler such as StDie finds the new state through IsIn. Entering the
// present state again restarts it, so callers who do not want that ask IsIn first. Numbers out of
// range are ignored.
void COrv7ObjHuman_ActionState::Enter(int32_t nState) {
  if (nState < 0 || nState >= kStateCount) return;
  if (HasState()) Call(kFsmExit);
  m_nState = nState;
  ++m_nStateChanges;
  // Only a bound machine runs its states.
  if (m_pOwner) SetState(kStates[nState]);
}

void COrv7ObjHuman_ActionState::Tick(float fDelta) {
  // Handlers receive only the event, so the time step is left here for them to read.
  m_fDt = fDelta;
  if (!m_pOwner) return;
  Call(kFsmTick);
  UpdateStandNode();
  ClassifyMoveDir();
  // Held at 0.3 s while there is a target and counted down once it is gone. For that short time
  // afterwards StartMove may answer a sideways start with a side step.
  if (m_pOwner->GetTarget()) m_fSideStepWindow = 0.3f;
  else m_fSideStepWindow = std::max(m_fSideStepWindow - fDelta, 0.0f);
}

void COrv7ObjHuman_ActionState::ClassifyMoveDir() {
  if (!m_pOwner || !m_pWalker) return;
  const zylib::Vector4& p = m_pOwner->m_current.m_vPosition;
  const zylib::Vector4& t = m_pWalker->GetSteeringPoint();
  const float dx = t.x - p.x, dy = t.y - p.y, dz = t.z - p.z;
  // Almost on the steering point a direction would be mere noise, so the last one is kept.
  if (std::fabs(dx) < zylib::kTinyThreshold && std::fabs(dy) < zylib::kTinyThreshold &&
      std::fabs(dz) < zylib::kTinyThreshold)
    return;
  m_nMoveDirection = COrv7ObjHuman::DIR_FRONT;
  const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
  const zylib::Vector4 d = {dx / l, dy / l, dz / l, 0.0f};
  const zylib::Vector4& f = m_pOwner->m_current.m_mtxRotation.row[2];
  const float c = f.Dot3(d);
  if (c < kCos135) m_nMoveDirection = COrv7ObjHuman::DIR_REAR;
  else if (c < kCos45)
    m_nMoveDirection = f.x * d.z - f.z * d.x > 0.0f ? COrv7ObjHuman::DIR_RIGHT : COrv7ObjHuman::DIR_LEFT;
}

bool COrv7ObjHuman_ActionState::MoveTo(float fSpeed, const zylib::Vector4& point, NameHash uNode) {
  if (!m_pOwner || !std::isfinite(fSpeed)) return false;
  if (!SetWalkerGoal(point, uNode, 0)) return false;
  return StartMove(fSpeed);
}

bool COrv7ObjHuman_ActionState::StartMove(float fSpeed) {
  ClassifyMoveDir();
  m_pOwner->SetGroundParamA(fSpeed);
  const bool bTarget = m_pOwner->GetTarget() != nullptr;
  const zylib::Vector4& p = m_pOwner->m_current.m_vPosition;
  const zylib::Vector4& t = m_pWalker->GetSteeringPoint();
  const float fFar = std::sqrt((t.x - p.x) * (t.x - p.x) + (t.y - p.y) * (t.y - p.y) + (t.z - p.z) * (t.z - p.z));
  // Without a target, a goal behind him starts a turn, and one well to the side starts a side step
  // if he is to run, it is over 6 units away and the target was lost a moment ago. A soldier with
  // a target goes straight to locomotion.
  if (!bTarget && m_nMoveDirection == COrv7ObjHuman::DIR_REAR) {
    Enter(kStateTurn);
  } else if (!bTarget && m_fSideStepWindow > 0.0f && fSpeed >= kRunSpeed &&
             (m_nMoveDirection == COrv7ObjHuman::DIR_LEFT || m_nMoveDirection == COrv7ObjHuman::DIR_RIGHT) &&
             fFar > 6.0f) {
    Enter(kStateSideStep);
  } else {
    ChooseLocomotion();
  }
  return true;
}

bool COrv7ObjHuman_ActionState::SetWalkerGoal(const zylib::Vector4& point, NameHash uNode, NameHash uUnitTag) {
  // A non-zero node wins and the point is then ignored. With node 0 the point is used, provided it
  // is finite.
  if (uNode != 0) return m_pWalker->SetRouteToNode(m_pOwner->m_current, m_pWalker->FindNode(uNode), uUnitTag);
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return false;
  m_pWalker->SetGoalPoint(point);
  return true;
}

bool COrv7ObjHuman_ActionState::MoveAlongLinks(float fSpeed, NameHash uFrom, NameHash uTo) {
  if (!m_pOwner || !std::isfinite(fSpeed)) return false;
  const COrv7ScriptNode* pFrom = m_pWalker->FindNode(uFrom);
  const COrv7ScriptNode* pTo = m_pWalker->FindNode(uTo);
  // Both nodes must exist and a route between them must be found; otherwise the present state goes
  // on unchanged.
  if (!pFrom || !pTo || !m_pWalker->SetRoute(m_pOwner->m_current, pFrom, pTo)) return false;
  return StartMove(fSpeed);
}

void COrv7ObjHuman_ActionState::UpdateStandNode() {
  if (!m_pWalker) return;
  const zylib::Vector4& p = m_pOwner->m_current.m_vPosition;
  const auto within3 = [&p](const COrv7ScriptNode& n) {
    const float dx = n.m_vPosition.x - p.x, dy = n.m_vPosition.y - p.y, dz = n.m_vPosition.z - p.z;
    return dx * dx + dy * dy + dz * dz <= kStandNodeRadius * kStandNodeRadius;
  };
  // The route's target node becomes the stand node as soon as he is within the radius. He keeps it
  // when the route changes and loses it only by leaving the radius or reaching another target
  // node. The node is stored by its name hash and looked up anew each time.
  if (const COrv7ScriptNode* pNode = m_pWalker->GetTargetNode(); pNode && within3(*pNode)) {
    m_uCurrentNode = pNode->m_uName;
    m_bHasCurrentNode = true;
  } else if (const COrv7ScriptNode* pStand = StandNode(); pStand && !within3(*pStand)) {
    m_bHasCurrentNode = false;
    m_uCurrentNode = 0;
  }
}

const COrv7ScriptNode* COrv7ObjHuman_ActionState::StandNode() const {
  return m_bHasCurrentNode && m_pWalker ? m_pWalker->FindNode(m_uCurrentNode) : nullptr;
}

bool COrv7ObjHuman_ActionState::IsMoving() const {
  return IsIn(kStateWalk) || IsIn(kStateRun) || IsIn(kStateDash) || IsIn(kStateSideStep) || IsIn(kStateTurn) ||
         IsIn(kStateStop) || IsIn(kStateBrake) || IsIn(kStateFootstep);
}

NameHash COrv7ObjHuman_ActionState::UnitNodeTag() const {
  const COrv7Unit* pUnit = m_pOwner ? COrv7UnitManager::GetInstance().GetUnit(m_pOwner->m_nUnitId) : nullptr;
  return pUnit ? pUnit->GetNameHash() : 0;
}

bool COrv7ObjHuman_ActionState::OrderMoveTo(float fSpeed, const zylib::Vector4& point, NameHash uNode) {
  if (!m_pOwner || !std::isfinite(fSpeed)) return false;
  if (!SetWalkerGoal(point, uNode, UnitNodeTag())) return false;
  ClassifyMoveDir();
  m_pOwner->SetGroundParamA(fSpeed);
  // If he is already moving by order only the goal and speed change, so the run event is not sent
  // again. Unlike StartMove, an order never picks a turn or a side step.
  if (!IsIn(kStateOrderMove)) Enter(kStateOrderMove);
  return true;
}

void COrv7ObjHuman_ActionState::AttachToVehicle(COrv7ObjBase* pVehicle) {
  if (!m_pOwner || !pVehicle || pVehicle == m_pOwner) return;
  // Activation comes first: with an order driver it rebuilds the script parts and starts this
  // machine in its init state, which would undo the vehicle state if it ran later.
  if (!m_pOwner->HasState(COrv7ObjBase::kActivated)) m_pOwner->Activate();
  m_pOwner->AttachToVehicle(pVehicle);
  Enter(kStateVehicle);
}

void COrv7ObjHuman_ActionState::Attach(COrv7ObjBase* pParent, const zylib::Vector4& offset, float fYaw) {
  if (!m_pOwner || !pParent || pParent == m_pOwner) return;
  if (!m_pOwner->HasState(COrv7ObjBase::kActivated)) m_pOwner->Activate();
  m_pOwner->Attach(pParent, offset, fYaw);
  Enter(kStateAttached);
}

void COrv7ObjHuman_ActionState::SetBrakeMotion(const char* pszName, float fHigh, float fLow, float fBlend,
                                               bool bDirectional) {
  // Not ready until UpdateBrakeWindow has compared the speed with the limits given here. An empty
  // name switches this brake motion off.
  m_bBrakeReady = false;
  m_nBrakeMode = bDirectional ? 1 : 0;
  m_afBrake[0] = fHigh;
  m_afBrake[1] = fLow;
  m_afBrake[2] = fBlend;
  if (!pszName || !pszName[0]) {
    m_szBrakeMotion[0] = '\0';
    m_fBrakeTravel = 0.0f;
    return;
  }
  std::snprintf(m_szBrakeMotion, sizeof(m_szBrakeMotion), "%s", pszName);
  // The extra room holds the seven-character direction suffix. A directional motion is first
  // measured by its "_f_stop" variant, until UpdateBrakeWindow knows the actual direction.
  char szName[kNameSize + 8];
  std::snprintf(szName, sizeof(szName), bDirectional ? "%s_f_stop" : "%s", m_szBrakeMotion);
  m_fBrakeTravel = m_pOwner ? m_pOwner->MotionTravel(szName) : 0.0f;
}

void COrv7ObjHuman_ActionState::SetOneshotBrakeMotion(const char* pszName, float fBlend) {
  std::snprintf(m_szOneshotBrake, sizeof(m_szOneshotBrake), "%s", pszName ? pszName : "");
  m_fOneshotBrakeValue = fBlend;
  m_fOneshotBrakeTravel = m_pOwner ? m_pOwner->MotionTravel(m_szOneshotBrake) : 0.0f;
  // A one-shot brake takes precedence over the automatic one and works even with automatic braking
  // off. Leaving the brake state uses it up.
  m_bOneshotBrakeSet = true;
}

// Maps speed to a playback rate in two straight pieces: 0.5 at low, 1 at the reference, 1.5 at
// high. With 2, 4 and 8, a speed of 3 gives 0.75 and 6 gives 1.25. Speeds outside the limits are
// clamped, and a reference that is not positive switches scaling off.
float COrv7ObjHuman_ActionState::AutoMotionRate(float fSpeed) const {
  const float ref = GetAutoScaleRef(), low = GetAutoScaleLow(), high = GetAutoScaleHigh();
  if (!(ref > 0.0f)) return 1.0f;
  const float v = std::clamp(fSpeed, std::min(low, high), std::max(low, high));
  if (v <= ref) return ref > low ? 1.0f - (1.0f - (v - low) / (ref - low)) * 0.5f : 1.0f;
  return high > ref ? 1.0f + (v - ref) / (high - ref) * 0.5f : 1.0f;
}

void COrv7ObjHuman_ActionState::ApplyAutoMotionScale() {
  if (GetAutoScaleRef() > 0.0f) m_pOwner->m_fMotionRate = AutoMotionRate(m_pOwner->GetMoveSpeed());
}

void COrv7ObjHuman_ActionState::UpdateBrakeWindow() {
  if (!m_szBrakeMotion[0]) return;
  const float fSpeed = m_pOwner->GetMoveSpeed();
  const float high = m_afBrake[0], low = m_afBrake[1];
  if (fSpeed < low) {
    m_bBrakeReady = false;
    return;
  }
  m_bBrakeReady = true;
  // How far the speed lies between the two limits: with low 2 and high 6, a speed of 5 gives 0.75,
  // and anything above 6 counts as 1.
  m_fBrakeFactor = high > low ? (std::min(fSpeed, high) - low) / (high - low) : 1.0f;
  if (m_nBrakeMode != 0) {
    // The direction may change while he moves, so the matching left, right or front stop is
    // measured again each time; its travel decides when braking starts.
    const int32_t nDir = m_pOwner->m_pSoldierRoot ? m_pOwner->m_pSoldierRoot->GetSector() : 0;
    char szName[kNameSize + 8];
    std::snprintf(szName, sizeof(szName), nDir == 2 ? "%s_l_stop" : nDir == 6 ? "%s_r_stop" : "%s_f_stop",
                  m_szBrakeMotion);
    m_fBrakeTravel = m_pOwner->MotionTravel(szName);
  }
}

float COrv7ObjHuman_ActionState::DistanceToGoal() const {
  const zylib::Vector4& p = m_pOwner->m_current.m_vPosition;
  // The end of the whole route, not the steering point the walking states head for, so a corner on
  // the way does not set off a brake.
  const zylib::Vector4& g = m_pWalker->GetDestinationPoint();
  return std::sqrt((g.x - p.x) * (g.x - p.x) + (g.z - p.z) * (g.z - p.z));
}

bool COrv7ObjHuman_ActionState::StartBrakeMotion() {
  const bool bAuto = m_bAutoBrake && m_bBrakeReady && m_szBrakeMotion[0] && m_fBrakeTravel > 0.0f;
  if (!m_bOneshotBrakeSet && !bAuto) return false;
  const float fTravel = m_bOneshotBrakeSet ? m_fOneshotBrakeTravel : m_fBrakeTravel;
  // Braking starts in the first tick in which the motion's travel covers the way left: a motion
  // that travels 2.5 starts once the goal is nearer than 2.5.
  if (!(DistanceToGoal() < fTravel)) return false;
  Enter(kStateBrake);
  return true;
}

void COrv7ObjHuman_ActionState::CheckFootstep() {
  if (IsIn(kStateFootstep)) return;
  const zylib::Vector4& up = m_pOwner->m_current.m_mtxRotation.row[1];
  const float l = std::sqrt(up.Dot3(up));
  if (!(l > 0.0f)) return;
  if (std::acos(std::clamp(up.y / l, -1.0f, 1.0f)) < kFootstepSlope) return;
  // Remembered so that the footstep state can return to it. The check at the top keeps that state
  // from recording itself and never getting back.
  m_nFootReturn = m_nState;
  Enter(kStateFootstep);
}

void COrv7ObjHuman_ActionState::ChooseLocomotion() {
  const float v = m_pOwner->GetGroundParamA();
  // Twice the asked speed makes a stop from that speed take half a second: 5 gives a deceleration
  // of 10. From a speed of 10 upwards the limit of 20 holds and stops take longer.
  m_pOwner->m_fBrakeDecel = std::clamp(2.0f * v, 0.0f, 20.0f);
  const int32_t nState = v >= kDashSpeed ? kStateDash : v >= kRunSpeed ? kStateRun : kStateWalk;
  if (!IsIn(nState)) Enter(nState);
}

void COrv7ObjHuman_ActionState::Stand() {
  const COrv7ScriptNode* pNode = StandNode();
  Enter(pNode && pNode->m_nAttribute == 1 ? kStateCrouch : kStateIdle);
}

bool COrv7ObjHuman_ActionState::StepBack(float fSpeed, float fDuration) {
  if (!m_pOwner || !std::isfinite(fSpeed) || !std::isfinite(fDuration)) return false;
  // A repeated call replaces the time left and the speed without starting the state again.
  m_fStepBackTime = fDuration;
  m_pOwner->SetGroundParamA(fSpeed);
  if (!IsIn(kStateStepBack)) Enter(kStateStepBack);
  return true;
}

bool COrv7ObjHuman_ActionState::Crouch(float fValue) {
  if (!m_pOwner || !std::isfinite(fValue)) return false;
  m_pOwner->m_fPendingBlendB = fValue;
  Enter(kStateCrouch);
  return true;
}

bool COrv7ObjHuman_ActionState::SetAction(const char* pszName, float fRate) {
  if (!m_pOwner || !std::isfinite(fRate)) return false;
  std::snprintf(m_szAction, sizeof(m_szAction), "%s", pszName ? pszName : "");
  m_fActionRate = fRate;
  Enter(kStateAction);
  return true;
}

bool COrv7ObjHuman_ActionState::SetActMotion(const char* pszName, float fRate, float fBlend, bool bLoop, bool bEnds,
                                             int32_t nLast) {
  if (!m_pOwner || !std::isfinite(fRate) || !std::isfinite(fBlend)) return false;
  m_pOwner->PlayMotion(0, pszName, fBlend, bLoop, 0.0f, nLast);
  // Set before Enter, because the state copies the rate to the soldier as it is entered.
  m_fActFirst = m_fActionRate = fRate;
  // When bEnds is false, the state does not finish with its motion; it lasts until something else
  // enters another state.
  m_bActSecond = bEnds;
  Enter(kStateActMotion);
  return true;
}

bool COrv7ObjHuman_ActionState::RotateTo(float fRate, const zylib::Vector4& point) {
  if (!m_pOwner || !std::isfinite(fRate) || !std::isfinite(point.x) || !std::isfinite(point.y) ||
      !std::isfinite(point.z))
    return false;
  // In degrees per second, since it takes the place of m_fTurnRate while the state lasts.
  m_fRotateSpeed = fRate;
  m_vRotateTarget = {point.x, point.y, point.z, 1.0f};
  Enter(kStateRotate);
  return true;
}

int32_t COrv7ObjHuman_ActionState::StInit(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    m_pOwner->EnterScriptState("State_Init");
    // Moves on during its own entry, so the machine never rests in the init state.
    Stand();
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StIdle(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    // StAction reads this flag to choose between crouching and standing once its motion is done.
    m_bCrouching = false;
    m_pOwner->SetMoveSpeed(0.0f);
    m_pOwner->DispatchScriptEvent(EVENT_IDLE);
  } else if (nEvent == kFsmTick && m_pOwner->GetTarget() && m_pOwner->m_nAttention == COrv7ObjHuman::ATTENTION_ATTACK) {
    m_pOwner->TurnStep(m_fDt, m_pOwner->m_current, m_pOwner->GetTargetAimPoint(), false);
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StCrouch(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    m_bCrouching = true;
    m_pOwner->SetMoveSpeed(0.0f);
    m_pOwner->DispatchScriptEvent(EVENT_CROUCH);
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StActMotion(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  if (nEvent == kFsmEnter) {
    // StAction uses the same field. That works because Enter runs the old state's exit, which
    // restores the rate, before the new state saves it.
    m_fSavedRate = h.m_fMotionRate;
    h.m_fMotionRate = m_fActionRate;
    h.DispatchScriptEvent(EVENT_ACTIONGMOTION);
  } else if (nEvent == kFsmTick) {
    if (m_bActSecond && h.IsMotionDone(1.0f)) Stand();
  } else if (nEvent == kFsmExit) {
    h.m_fMotionRate = m_fSavedRate;
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StAction(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  if (nEvent == kFsmEnter) {
    m_fSavedRate = h.m_fMotionRate;
    h.m_fMotionRate = m_fActionRate;
    h.DispatchScriptEvent(EVENT_ONESHOTACTION);
  } else if (nEvent == kFsmTick) {
    if (h.IsMotionDone(1.0f)) {
      if (m_bCrouching) Enter(kStateCrouch);
      else Stand();
    }
  } else if (nEvent == kFsmExit) {
    h.m_fMotionRate = m_fSavedRate;
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StStepBack(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  if (nEvent == kFsmEnter) {
    h.DispatchScriptEvent(EVENT_STEPBACK);
  } else if (nEvent == kFsmTick) {
    if (h.GetTarget()) h.TurnStep(m_fDt, h.m_current, h.GetTargetAimPoint(), false);
    const zylib::Vector4& p = h.m_current.m_vPosition;
    const zylib::Vector4& f = h.m_current.m_mtxRotation.row[2];
    // The goal lies 100 units behind and arrival is not tested, so only the timer ends the step.
    // The turn above may keep him facing his target as he backs away.
    h.WalkStep(m_fDt, {p.x - f.x * 100.0f, p.y, p.z - f.z * 100.0f, 1.0f}, false);
    m_fStepBackTime -= m_fDt;
    if (m_fStepBackTime < 0.0f) Stand();
  } else if (nEvent == kFsmExit) {
    h.SetMoveSpeed(0.0f);
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StRotate(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  if (nEvent == kFsmEnter) {
    h.DispatchScriptEvent(EVENT_ROTATE);
    m_fSavedTurnRate = h.m_fTurnRate;
    h.m_fTurnRate = m_fRotateSpeed;
  } else if (nEvent == kFsmTick) {
    if (h.TurnStep(m_fDt, h.m_current, m_vRotateTarget, false)) Stand();
  } else if (nEvent == kFsmExit) {
    h.m_fTurnRate = m_fSavedTurnRate;
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StVehicle(int32_t nEvent) {
  // Riding needs no work on the tick: UpdateMovement keeps seated and attached soldiers on their
  // parent.
  if (nEvent == kFsmEnter) m_pOwner->DispatchScriptEvent(EVENT_GUNTURRET);
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StAttached(int32_t nEvent) {
  if (nEvent == kFsmEnter) m_pOwner->DispatchScriptEvent(EVENT_IDLE);
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StDie(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  // An explosion throws the soldier away from the hit while its death motion plays.
  const bool bThrown = IsIn(kStateDieDirectional) && h.m_nDamageKind == COrv7ObjHuman::DAMAGE_EXPLOSION &&
                       h.m_nDyingType != 7 && h.m_nDyingType != 8;
  if (nEvent == kFsmEnter) {
    if (IsIn(kStateDieDirectional)) h.SetMoveSpeed(0.0f);
    h.DispatchScriptEvent(EVENT_DIE);
    if (bThrown) {
      const zylib::Vector4& p = h.m_current.m_vPosition;
      const zylib::Vector4& q = h.m_vDamagePoint;
      // The goal extends the line from the hit through the soldier: hit at x = 4 and standing at x
      // = 5, he is driven toward x = 105. The push on the tick stops once 70 percent of the motion
      // has played.
      m_pWalker->SetGoalPoint({p.x + (p.x - q.x) * 100.0f, p.y + (p.y - q.y) * 100.0f, p.z + (p.z - q.z) * 100.0f, 1.0f});
    }
  } else if (nEvent == kFsmTick && bThrown && !h.IsMotionDone(0.7f)) {
    h.WalkStep(m_fDt, m_pWalker->GetSteeringPoint(), false);
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StFall(int32_t nEvent) {
  if (nEvent != kFsmEnter) return 0;
  COrv7ObjHuman& h = *m_pOwner;
  h.DispatchScriptEvent(EVENT_FALL);
  COrv7Obj_Physics* pPhysics = h.GetPhysics();
  // Without physics only the script event is sent and the body stays where it is.
  if (!pPhysics) return 0;
  const zylib::Vector4& p = h.m_current.m_vPosition;
  const zylib::Vector4& v = h.m_vVelocity;
  zylib::Vector4 start = {0.0f, 0.0f, 0.0f, 0.0f};
  if (h.m_nDyingType == COrv7ObjHuman::DYING_FALL) {
    zylib::Vector4 d = {0.0f, 0.0f, 0.0f, 0.0f};
    Flat(p.x - h.m_vDamagePoint.x, p.z - h.m_vDamagePoint.z, &d);
    // Thrown 3 away from the hit and 2 upward. A hit with no horizontal offset leaves just the
    // upward part, and dying types not handled here start the fall at rest.
    start = {d.x * 3.0f, 2.0f, d.z * 3.0f, 0.0f};
  } else if (h.m_nDyingType == COrv7ObjHuman::DYING_FALL_VEHICLE) {
    // Keeps 80 percent of the soldier's own horizontal velocity: carried along at 20, he leaves
    // the vehicle at 16.
    start = {v.x * 0.8f, 1.0f + RandomUnit(), v.z * 0.8f, 0.0f};
  } else if (h.m_nDyingType == COrv7ObjHuman::DYING_FALL_ATTACH) {
    const float r = RandomUnit(), r2 = RandomUnit();
    zylib::Vector4 d = {0.0f, 0.0f, 0.0f, 0.0f};
    if (const COrv7ObjBase* pParent = m_link.Get())
      Flat(p.x - pParent->m_current.m_vPosition.x, p.z - pParent->m_current.m_vPosition.z, &d);
    // A fifth of his own velocity plus a random push away from the parent, so he does not drop
    // straight through it. With no parent left, the sideways push is missing.
    start = {v.x * 0.2f + d.x * 2.0f * (r + 1.0f), v.y * 0.2f + 2.0f * (r2 + 1.0f), v.z * 0.2f + d.z * 2.0f * (r + 1.0f),
             0.0f};
  }
  pPhysics->SetType(COrv7Obj_Physics::kFalling);
  pPhysics->Launch(start, 1.0f);
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StBlendToNode(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  if (nEvent == kFsmEnter) {
    m_fBlendDuration = 0.1f;
    m_fBlendElapsed = 0.0f;
    m_blendStart = h.m_current;
    m_bBlendToNode = m_pDeathNode != nullptr;
    if (m_pDeathNode) {
      // The pose is copied and the pointer cleared, so later ticks do not depend on the node;
      // m_bBlendToNode remembers that there was one.
      m_vDeathNodePosition = m_pDeathNode->m_vPosition;
      m_fDeathNodeYaw = m_pDeathNode->m_vRotation.y;
    }
    m_pDeathNode = nullptr;
  } else if (nEvent == kFsmTick) {
    // The clamp lets the last step land exactly on the node. With 0.1 s in all and steps of 0.04
    // s, t runs 0.4, 0.8, 1, and then the fall begins.
    m_fBlendElapsed = std::min(m_fBlendElapsed + m_fDt, m_fBlendDuration);
    const float t = m_fBlendElapsed / m_fBlendDuration;
    if (m_bBlendToNode) {
      const zylib::Vector4& a = m_blendStart.m_vPosition;
      const zylib::Vector4& b = m_vDeathNodePosition;
      h.m_next.m_vPosition = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 1.0f};
      const zylib::Vector4 qa = zylib::RotationMatrixToQuaternion(m_blendStart.m_mtxRotation);
      const zylib::Vector4 qb =
          zylib::RotationMatrixToQuaternion(COrv7ObjGround::YawRows(m_fDeathNodeYaw * kDegree));
      zylib::QuaternionToMatrix34(&h.m_next.m_mtxRotation, zylib::QuaternionSlerpNormalized(qa, qb, t));
    }
    if (m_fBlendElapsed >= m_fBlendDuration) Enter(kStateFall);
  }
  return 0;
}

namespace {

// The locomotion tick of Walk, Run and Dash: false when it changed the state.
bool LocomotionTick(AS& m, COrv7ObjHuman& h, bool bAim, int32_t nState) {
  m.ApplyAutoMotionScale();
  if (nState != AS::kStateWalk) m.UpdateBrakeWindow();
  const zylib::Vector4 target = m.m_pWalker->GetSteeringPoint();
  // Arrival is tested only on the last leg, so a corner of the route does not stop him.
  if (h.WalkStep(m.m_fDt, target, m.m_pWalker->IsOnLastLeg())) {
    m.Stand();
    return false;
  }
  // The walker advances from the position WalkStep has just written. The turn follows, so that it
  // already aims at the new steering point.
  m.m_pWalker->Step(m.m_fDt, h.m_next, h.GetMoveSpeed(), h.m_fLookahead);
  if (h.GetTarget() && bAim) h.TurnStep(m.m_fDt, h.m_current, h.GetTargetAimPoint(), false);
  else h.TurnStep(m.m_fDt, h.m_current, m.m_pWalker->GetSteeringPoint(), false);
  if (nState != AS::kStateWalk && m.StartBrakeMotion()) return false;
  if (nState == AS::kStateRun) {
    m.CheckFootstep();
    // CheckFootstep does not say whether it changed the state, so this asks. The caller must not
    // choose a state after a false, or it would replace the one just entered.
    if (!m.IsIn(nState)) return false;
  }
  if (m.m_bAutoBrakeAdjustSpeed && nState != AS::kStateDash && m.m_pWalker->IsOnLastLeg()) {
    float fDecel = 0.0f;
    if (h.ShouldBrake(m.m_pWalker->GetSteeringPoint(), &fDecel)) {
      m.Enter(AS::kStateStop);
      return false;
    }
  }
  return true;
}

void LocomotionExit(AS& m, COrv7ObjHuman& h) {
  h.m_fMotionRate = 1.0f;
  // Automatic scaling lasts for one state. Exit runs before the next state sends its event, so the
  // script can set a new scale in reply without it being cleared.
  m.m_afAutoMotionScale[0] = m.m_afAutoMotionScale[1] = m.m_afAutoMotionScale[2] = 0.0f;
}

}  // namespace

int32_t COrv7ObjHuman_ActionState::StWalk(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  if (nEvent == kFsmEnter) {
    h.DispatchScriptEvent(EVENT_WALK);
  } else if (nEvent == kFsmTick) {
    if (!LocomotionTick(*this, h, h.m_nAttention == COrv7ObjHuman::ATTENTION_ATTACK, kStateWalk)) return 0;
    if (h.GetGroundParamA() >= kRunSpeed && h.GetMoveSpeed() >= kRunSpeed) Enter(kStateRun);
  } else if (nEvent == kFsmExit) {
    LocomotionExit(*this, h);
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StRun(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  if (nEvent == kFsmEnter) {
    h.DispatchScriptEvent(EVENT_RUN);
  } else if (nEvent == kFsmTick) {
    if (!LocomotionTick(*this, h, h.m_nAttention == COrv7ObjHuman::ATTENTION_ATTACK, kStateRun)) return 0;
    const float v = h.GetGroundParamA(), s = h.GetMoveSpeed();
    // Asked and actual speed must both cross the limit. A soldier told to dash keeps running until
    // he is fast enough, and one told to slow down keeps running until he really is slow, so the
    // states do not flicker at the border.
    if (v >= kDashSpeed && s >= kDashSpeed) Enter(kStateDash);
    else if (v < kRunSpeed && s < kRunSpeed) Enter(kStateWalk);
  } else if (nEvent == kFsmExit) {
    LocomotionExit(*this, h);
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StDash(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  if (nEvent == kFsmEnter) {
    h.DispatchScriptEvent(EVENT_DASH);
  } else if (nEvent == kFsmTick) {
    // The blend tree does not report aiming yet: a dash turns toward the route.
    if (!LocomotionTick(*this, h, false, kStateDash)) return 0;
    if (h.GetGroundParamA() < kDashSpeed && h.GetMoveSpeed() < kDashSpeed) Enter(kStateRun);
  } else if (nEvent == kFsmExit) {
    LocomotionExit(*this, h);
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StTurn(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  if (nEvent == kFsmEnter) {
    h.DispatchScriptEvent(h.GetGroundParamA() < kRunSpeed ? EVENT_TURNWALK : EVENT_TURN);
  } else if (nEvent == kFsmTick) {
    if (h.WalkStep(m_fDt, m_pWalker->GetSteeringPoint(), true)) {
      Stand();
      return 0;
    }
    // With a turn motion the turn ends with it; without one, once the soldier faces the route.
    if (h.HasMotions()) {
      if (h.IsMotionDone(0.9f)) ChooseLocomotion();
    } else if (h.TurnStep(m_fDt, h.m_current, m_pWalker->GetSteeringPoint(), false)) {
      ChooseLocomotion();
    }
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StSideStep(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  if (nEvent == kFsmEnter) {
    h.DispatchScriptEvent(EVENT_SIDESTEP);
  } else if (nEvent == kFsmTick) {
    if (h.WalkStep(m_fDt, m_pWalker->GetSteeringPoint(), true)) Stand();
    else if (h.IsMotionDone(1.0f)) ChooseLocomotion();
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StStop(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  if (nEvent == kFsmEnter) {
    float fDecel = 0.0f;
    // Replaces the deceleration BrakeStep works with. ChooseLocomotion sets it anew when he next
    // moves off.
    if (m_pWalker->IsOnLastLeg() && h.ShouldBrake(m_pWalker->GetSteeringPoint(), &fDecel)) h.m_fBrakeDecel = fDecel;
  } else if (nEvent == kFsmTick) {
    if (h.BrakeStep(m_fDt)) Stand();
  } else if (nEvent == kFsmExit) {
    h.m_fMotionRate = 1.0f;
    h.SetMoveSpeed(0.0f);
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StBrake(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  if (nEvent == kFsmEnter) {
    h.m_fMotionRate = 1.0f;
    h.DispatchScriptEvent(EVENT_BRAKE);
    char szName[kNameSize + 8];
    float fTravel = m_fBrakeTravel;
    if (m_bOneshotBrakeSet) {
      std::snprintf(szName, sizeof(szName), "%s", m_szOneshotBrake);
      fTravel = m_fOneshotBrakeTravel;
    } else if (m_nBrakeMode != 0) {
      const int32_t nDir = h.m_pSoldierRoot ? h.m_pSoldierRoot->GetSector() : 0;
      std::snprintf(szName, sizeof(szName), nDir == 2 ? "%s_l_stop" : nDir == 6 ? "%s_r_stop" : "%s_f_stop",
                    m_szBrakeMotion);
    } else {
      std::snprintf(szName, sizeof(szName), "%s", m_szBrakeMotion);
    }
    // Skips the part of the motion he no longer has room for: with 2 units to go and a motion that
    // travels 2.5, it starts at 0.2.
    const float fStart = fTravel > 0.0f ? 1.0f - std::clamp(DistanceToGoal() / fTravel, 0.0f, 1.0f) : 0.0f;
    if (h.m_pSoldierRoot) h.m_pSoldierRoot->Request(0, szName, 0.1f, fStart, 1.0f, false, 1, -1.0f);
  } else if (nEvent == kFsmTick) {
    if (h.IsMotionDone(1.0f)) Stand();
  } else if (nEvent == kFsmExit) {
    h.SetMoveSpeed(0.0f);
    // One brake uses up both names, so the script has to set a brake motion again for the next
    // stop.
    m_szBrakeMotion[0] = m_szOneshotBrake[0] = '\0';
    m_bBrakeReady = m_bOneshotBrakeSet = false;
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StFootstep(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  if (nEvent == kFsmEnter) {
    // Both speeds are overwritten on each tick below and put back on exit, so he leaves the slope
    // at the speed he came with. A speed set from outside during this state does not last.
    m_fFootSavedSpeed = h.GetMoveSpeed();
    m_fFootSavedTarget = h.GetGroundParamA();
    m_bFootDescending = h.m_vVelocity.y < 0.0f;
    h.DispatchScriptEvent(EVENT_FOOTSTEP);
  } else if (nEvent == kFsmTick) {
    ApplyAutoMotionScale();
    h.SetMoveSpeed(m_fFootstepMoveSpeed);
    h.SetGroundParamA(m_fFootstepMoveSpeed);
    h.WalkStep(m_fDt, m_pWalker->GetSteeringPoint(), false);
    m_pWalker->Step(m_fDt, h.m_next, h.GetMoveSpeed(), h.m_fLookahead);
    const zylib::Vector4& up = h.m_current.m_mtxRotation.row[1];
    const float l = std::sqrt(up.Dot3(up));
    if (l > 0.0f && std::acos(std::clamp(up.y / l, -1.0f, 1.0f)) < kFootstepSlope) Enter(m_nFootReturn);
  } else if (nEvent == kFsmExit) {
    h.SetMoveSpeed(m_fFootSavedSpeed);
    h.SetGroundParamA(m_fFootSavedTarget);
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StOrderMove(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  if (nEvent == kFsmEnter) {
    h.StopUnboundScriptTasks();
    ClassifyMoveDir();
    h.DispatchScriptEvent(EVENT_RUN);
  } else if (nEvent == kFsmTick) {
    if (h.WalkStep(m_fDt, m_pWalker->GetSteeringPoint(), true)) {
      const COrv7ScriptNode* pNode = m_pWalker->IsOnLastLeg() ? m_pWalker->GetTargetNode() : nullptr;
      // Idle is entered before the node's script runs; the other way round it would override any
      // state that script starts.
      Enter(kStateIdle);
      if (pNode) h.RunNodeScript(pNode);
      return 0;
    }
    m_pWalker->Step(m_fDt, h.m_next, h.GetMoveSpeed(), h.m_fLookahead);
    if (h.GetTarget() && h.m_nAttention == COrv7ObjHuman::ATTENTION_ATTACK)
      h.TurnStep(m_fDt, h.m_current, h.GetTargetAimPoint(), false);
    else
      h.TurnStep(m_fDt, h.m_current, m_pWalker->GetSteeringPoint(), false);
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StLabeling(int32_t nEvent) {
  COrv7ObjHuman& h = *m_pOwner;
  COrv7Obj_Physics* pPhysics = h.GetPhysics();
  if (nEvent == kFsmEnter) {
    h.DispatchScriptEvent(EVENT_LABELING);
    if (pPhysics) {
      pPhysics->SetType(COrv7Obj_Physics::kLabeling);
      pPhysics->Launch({0.0f, -5.0f, 0.0f, 0.0f}, 1.0f);
    }
  } else if (nEvent == kFsmTick && pPhysics && pPhysics->GetType() == COrv7Obj_Physics::kStanding) {
    // The physics returning to standing is the sign that he has touched down. Without physics the
    // state waits until another is entered from outside.
    Enter(kStateLanding);
  }
  return 0;
}

int32_t COrv7ObjHuman_ActionState::StLanding(int32_t nEvent) {
  // Landing lasts as long as the script still has waiting work. With no script link none is
  // reported, and he stands up on the first tick.
  if (nEvent == kFsmEnter) m_pOwner->DispatchScriptEvent(EVENT_LANDING);
  else if (nEvent == kFsmTick && !m_pOwner->IsLatentRunning()) Stand();
  return 0;
}

zylib::Vector4 COrv7ObjHuman::GetTargetAimPoint() {
  COrv7ObjBase* pTarget = GetTarget();
  // With no target this is his own position, which gives TurnStep no direction and therefore no
  // turn.
  if (!pTarget) return m_current.m_vPosition;
  const zylib::Vector4* pAim = pTarget->GetAimPosition();
  return pAim ? *pAim : pTarget->m_current.m_vPosition;
}

}  // namespace ORV
