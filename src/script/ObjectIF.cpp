// The operations behind the ObjectIF methods. Every one resolves the interface's handle first:
// an empty interface, or one whose object is gone, does nothing.
#include <cmath>

#include "app/info/InfoTables.h"
#include "engine/model/Actor.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjGunnerGround.h"
#include "game/object/ObjHuman.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPhysics.h"
#include "script/GameScript.h"
#include "script/ScriptGame.h"
#include "script/ScriptInterfaces.h"
#include "script/ScriptResource.h"
#include "game/mission/ScriptPathWalker.h"
#include "script/ScriptWrapper.h"
#include "sound/ObjSound.h"
#include "sound/SoundWorld.h"

namespace ORV::Script {
namespace {

// Angles arrive in degrees and are kept in radians, so a heading of 90 becomes about 1.5708.
constexpr float kDegToRad = 0.017453292f;
// The three masks are bits of m_attribute.m_uFlags and must be combined with the bits already
// there, never assigned over them.
constexpr uint32_t kModeContainer = 0x40;
constexpr uint32_t kModeAttached = 0x800;
constexpr uint32_t kModeChainExplosion = 0x8000000;

// The defaults let one test serve one to four values. A single NaN or infinity makes it false, and
// the callers then return before any of the values reaches the object.
bool Finite(float a, float b = 0.0f, float c = 0.0f, float d = 0.0f) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Gives null both for a null object and for an object without a script part. A caller that has
// checked the result may therefore use the object pointer without a check of its own.
COrv7Obj_Gunner* Control(COrv7ObjBase* pObj) { return pObj ? pObj->m_pScriptControl : nullptr; }

// Hands a move order to the object's action machine (the ground gunner's or the soldier's). A node
// goal is a route over the node network; a soldier's order from a start node follows the links
// from it.
void StartMove(COrv7ObjBase* pObj, const COrv7Obj_Gunner::MoveOrder& move) {
  // A ground gunner may have no action state; the order then stays only in the script part's
  // m_move, where the caller stored it.
  if (auto* pGunner = dynamic_cast<COrv7ObjGunnerGround*>(pObj)) {
    if (pGunner->m_pActionState) pGunner->m_pActionState->MoveTo(move.fSpeed, move.vPoint, move.uNode);
  } else if (auto* pHuman = COrv7ObjHuman::Cast(pObj)) {
    // A start node of 0 means that none was given, and the order goes to the point or node
    // directly.
    if (move.uFromNode != 0) pHuman->m_action.MoveAlongLinks(move.fSpeed, move.uFromNode, move.uNode);
    else pHuman->m_action.MoveTo(move.fSpeed, move.vPoint, move.uNode);
  }
}

// The action state or the soldier's action machine keeps ownership of the walker. The result is
// null when there is none or when the object is of another type.
COrv7ScriptPathWalker* WalkerOf(COrv7ObjBase* pObj) {
  if (auto* pGunner = dynamic_cast<COrv7ObjGunnerGround*>(pObj))
    return pGunner->m_pActionState ? pGunner->m_pActionState->m_pWalker.get() : nullptr;
  if (auto* pHuman = COrv7ObjHuman::Cast(pObj)) return pHuman->m_action.m_pWalker.get();
  return nullptr;
}

// Having a model or carrying the set-up state each counts as done, so an object is not set up
// twice. The object must not be null.
void SetUpUnlessDone(COrv7ObjBase* pObj) {
  if (!pObj->GetActor() && !pObj->HasState(COrv7ObjBase::kSetUp)) pObj->Setup();
}

// An unknown name and the absence of a running script both give null, which the callers take as no
// order at all.
COrv7ScriptNode* FindScriptNode(const char* pszNode) {
  COrv7GameScript* pScript = COrv7GameScript::GetInstance();
  if (!pScript) return nullptr;
  return pScript->GetNodeRegistry().FindNodeByName(pszNode);
}

// The play type of the current mission. A negative mission id or one without a record gives 0, and
// the record is looked up first so that GetPlayType is asked only about a known mission.
int32_t CurrentPlayType() {
  const int32_t nId = COrv7PlayMode::GetCurrentMissionId();
  const COrv7MissionInformation& info = COrv7MissionInformation::GetInstance();
  return nId >= 0 && info.FindRecord(nId) ? info.GetPlayType(nId) : 0;
}

// Forced damage goes through the object's own OnDamage instead of lowering the hit points
// directly, so the object reacts as that method decides.
void ApplyImpact(COrv7ObjBase* pObj, SArmsImpactData& impact) { pObj->OnDamage(&impact, 0); }

}  // namespace

// Turns a script weapon number into a template number for the current mission. For weapons 1 and 2
// a pilot mission wins over play type 5: weapon 1 gives 33 for a pilot, 65 in type 5 without one
// and 34 otherwise. Weapons 4, 5 and 8 look at the play type alone, so 5 and 8 share 44 outside
// type 5 but give 61 and 62 in it. An unknown number gives -1.
int32_t WeaponTemplate(int32_t nWeapon) {
  const bool bPilot = COrv7PlayMode::IsPilotMission();
  const bool bType5 = CurrentPlayType() == 5;
  switch (nWeapon) {
    case 1: return bType5 && !bPilot ? 65 : (bPilot ? 33 : 34);
    case 2: return bType5 && !bPilot ? 64 : (bPilot ? 31 : 32);
    case 3: return bPilot ? 36 : 35;
    case 4: return bType5 ? 63 : 55;
    case 5: return bType5 ? 61 : 44;
    case 6: return 54;
    case 7: return 56;
    case 8: return bType5 ? 62 : 44;
    default: return -1;
  }
}

// Two interfaces that hold no object compare as the same, since both sides are null.
bool ObjectIF::IsSame(const ObjectIF& other) const { return GetObject() == other.GetObject(); }

// False for a dead object and equally for one that is gone, so a script cannot tell the two apart
// here.
bool ObjectIF::IsAlive() const {
  const COrv7ObjBase* pObj = GetObject();
  return pObj && !pObj->m_life.IsDead();
}

// Places the object upright at a point and activates it. Unlike Locate, it also moves an object
// that is already active. A value that is not finite cancels the whole call.
void ObjectIF::LocateSub(float x, float y, float z, float fHeading) {
  COrv7ObjBase* pObj = GetObject();
  if (!pObj || !Finite(x, y, z, fHeading)) return;
  // Set-up comes before the pose is written, so whatever it does to the pose is replaced by the
  // values given here.
  SetUpUnlessDone(pObj);
  pObj->m_next.m_vPosition = {x, y, z, 1.0f};
  const float a = fHeading * kDegToRad;
  const float c = std::cos(a), s = std::sin(a);
  zylib::Matrix34& m = pObj->m_next.m_mtxRotation;
  // A turn about the y axis, with row 2 as the forward direction. Heading 0 gives forward (0, 0,
  // 1); heading 90 gives c = 0 and s = 1, hence forward (1, 0, 0) and row 0 (0, 0, -1).
  m.row[0] = {c, 0.0f, -s, 0.0f};
  m.row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  m.row[2] = {s, 0.0f, c, 0.0f};
  // The pose above is only the next one until this call takes it over; activation follows so that
  // the object comes up in its new place.
  pObj->UpdateTransform(true);
  pObj->Activate();
}

void ObjectIF::Locate(const char* pszNode) {
  COrv7ObjBase* pObj = GetObject();
  // An object already activated stays where it is. From the node only the position and the y
  // rotation are used, the latter in degrees as LocateSub expects.
  if (!pObj || pObj->HasState(COrv7ObjBase::kActivated)) return;
  if (const COrv7ScriptNode* pNode = FindScriptNode(pszNode))
    LocateSub(pNode->m_vPosition.x, pNode->m_vPosition.y, pNode->m_vPosition.z, pNode->m_vRotation.y);
}

// An object without a model takes the one of the number from the script resources, then is set
// up; a number the package does not hold leaves it without a model.
void ObjectIF::SetModel(int32_t nModel) {
  COrv7ObjBase* pObj = GetObject();
  // The first model stays: a later call with another number changes nothing once the object has an
  // actor.
  if (!pObj || pObj->GetActor()) return;
  COrv7ScriptResource::SetObjectModel(pObj, nModel);
  // An object may have been set up earlier without a model, and it must not go through Setup a
  // second time.
  if (!pObj->HasState(COrv7ObjBase::kSetUp)) pObj->Setup();
}

// Works as SetModel does but takes the hangar model of the number. Whichever of the two gives the
// object an actor first makes the other one do nothing.
void ObjectIF::SetHangarModel(int32_t nModel) {
  COrv7ObjBase* pObj = GetObject();
  if (!pObj || pObj->GetActor()) return;
  COrv7ScriptResource::SetObjectHangarModel(pObj, nModel);
  if (!pObj->HasState(COrv7ObjBase::kSetUp)) pObj->Setup();
}

// A type outside PHYSICS_NONE .. PHYSICS_LABELING gives PHYSICS_NONE.
void ObjectIF::SetPhysics(int32_t nType) {
  COrv7Obj_Gunner* pControl = Control(GetObject());
  if (!pControl) return;
  pControl->m_nPhysicsType = nType >= 0 && nType <= 4 ? nType : 0;
  if (pControl->m_pPhysics) pControl->m_pPhysics->SetType(nType);
}

int32_t ObjectIF::GetPhysics() const {
  const COrv7Obj_Gunner* pControl = Control(GetObject());
  if (!pControl) return 0;
  // The physics component answers when it exists. Before that the number kept on the script part
  // is returned, so a type set early can still be read.
  return pControl->m_pPhysics ? pControl->m_pPhysics->GetType() : pControl->m_nPhysicsType;
}

void ObjectIF::SetHP(int32_t nHp, bool bForce) {
  COrv7ObjBase* pObj = GetObject();
  if (!pObj) return;
  const float fHp = static_cast<float>(nHp);
  pObj->m_life.m_fHitPoints = fHp;
  // The maximum follows when forced or when the new value exceeds it. With a maximum of 100,
  // setting 50 leaves it alone, setting 150 passes 150 on as the maximum, and setting 50 with
  // bForce passes on 50.
  if (bForce || fHp > pObj->m_life.m_fMaxHp) pObj->m_life.SetMaxHp(fHp);
}

// An empty interface also gives 0, the same as an object with no hit points left.
int32_t ObjectIF::GetHP() const {
  const COrv7ObjBase* pObj = GetObject();
  return pObj ? ORV::Lua::Binding::ToInt(pObj->m_life.m_fHitPoints) : 0;
}

void ObjectIF::SetTarget(const ObjectIF& target, float x, float y, float z) {
  COrv7Obj_Gunner* pControl = Control(GetObject());
  if (!pControl) return;
  // The plain SetTarget clears the aim offset, so it has to run before the offset is written. If
  // the offset is not finite, the target is still taken, with a zero offset.
  SetTarget(target);
  if (Finite(x, y, z)) pControl->m_vTargetOffset = {x, y, z, 0.0f};
}

void ObjectIF::SetTarget(const ObjectIF& target) {
  COrv7ObjBase* pObj = GetObject();
  COrv7Obj_Gunner* pControl = Control(pObj);
  if (!pControl) return;
  // An empty target interface hands on null. The offset is cleared next, so that one meant for the
  // previous target does not carry over to the new one.
  pObj->SetTarget(target.GetObject());
  pControl->m_vTargetOffset = {0.0f, 0.0f, 0.0f, 0.0f};
}

// Needs no script part, unlike SetTarget, and leaves the stored aim offset as it is.
void ObjectIF::ResetTarget() {
  if (COrv7ObjBase* pObj = GetObject()) pObj->ClearTarget();
}

bool ObjectIF::HasTarget() const {
  COrv7ObjBase* pObj = GetObject();
  return pObj && pObj->GetTarget() != nullptr;
}

// The two values have no field on the object yet: only the flag is kept.
void ObjectIF::SetChainExplosion(float, float) {
  if (COrv7ObjBase* pObj = GetObject()) pObj->m_attribute.m_uFlags |= kModeChainExplosion;
}

// Works without a script part. The impact carries no position, so use ForceDamageEx where the
// direction of the hit matters.
void ObjectIF::ForceDamage(float fDamage) {
  COrv7ObjBase* pObj = GetObject();
  if (!pObj || !std::isfinite(fDamage)) return;
  SArmsImpactData impact;
  // Clear gives the fields that are not filled in below a known state before the impact is handed
  // on.
  impact.Clear();
  impact.uKind = 1002;
  impact.fDamage = fDamage;
  ApplyImpact(pObj, impact);
}

// Damages the object as if hit from a chosen side, by placing the impact point 10 units along its
// turned forward direction. It needs a script part.
void ObjectIF::ForceDamageEx(float fDamage, int32_t nKind, int32_t nDir) {
  COrv7ObjBase* pObj = GetObject();
  if (!Control(pObj) || !std::isfinite(fDamage)) return;
  SArmsImpactData impact;
  impact.Clear();
  // Kind 0 becomes impact kind 2 and kind 2 becomes 75; 1 and all other values become 33.
  impact.uKind = nKind == 0 ? 2u : (nKind == 2 ? 75u : 33u);
  // DIR_FRONT 0 (and any other value), DIR_REAR 1, DIR_LEFT 2, DIR_RIGHT 3.
  float fTurn = 0.0f;
  if (nDir == 1) fTurn = 3.14159265f;
  else if (nDir == 2) fTurn = 1.57079633f;
  else if (nDir == 3) fTurn = -1.57079633f;
  // The forward row of the current pose is turned about y by fTurn. For an object facing (0, 0,
  // 1), DIR_FRONT gives (0, 0, 1), DIR_REAR (0, 0, -1), DIR_LEFT (1, 0, 0) and DIR_RIGHT (-1, 0,
  // 0).
  const zylib::Vector4& f = pObj->m_current.m_mtxRotation.row[2];
  const float c = std::cos(fTurn), s = std::sin(fTurn);
  const float dx = f.x * c + f.z * s, dz = -f.x * s + f.z * c;
  const zylib::Vector4& p = pObj->m_current.m_vPosition;
  impact.fX = p.x + dx * 10.0f;
  // The height part of the forward row is not turned, so a pitched object gets the same height
  // offset for all four directions.
  impact.fY = p.y + f.y * 10.0f;
  impact.fZ = p.z + dz * 10.0f;
  impact.fDamage = fDamage;
  ApplyImpact(pObj, impact);
}

// Hits the object with a very large explosion impact at the given point. It uses the same impact
// kind, 75, that ForceDamageEx uses for its kind 2, but needs no script part.
void ObjectIF::ForceExplosionDamage(float x, float y, float z) {
  COrv7ObjBase* pObj = GetObject();
  if (!pObj || !Finite(x, y, z)) return;
  SArmsImpactData impact;
  impact.Clear();
  impact.uKind = 75;
  impact.fDamage = 999999.0f;
  impact.fDealt = 11111.0f;
  impact.fX = x;
  impact.fY = y;
  impact.fZ = z;
  impact.uFlags &= ~0x1u;
  const COrv7ObjManager* pManager = CurrentObjManager();
  // The player is entered as the attacker, or nobody when there is no object manager.
  impact.attacker.Set(pManager ? pManager->GetPlayerObj() : nullptr);
  impact.target.Set(pObj);
  ApplyImpact(pObj, impact);
}

// Makes the object follow a parent at an offset and heading given relative to it, and activates it
// if needed.
void ObjectIF::Attach(const ObjectIF& parent, float x, float y, float z, float fHeading) {
  COrv7ObjBase* pObj = GetObject();
  if (!pObj || !Finite(x, y, z, fHeading)) return;
  COrv7ObjBase* pParent = parent.GetObject();
  if (pParent == pObj) return;  // an object never follows itself
  SetUpUnlessDone(pObj);
  // The flag, the parent and the offsets must all be in place before FollowParent, which takes no
  // arguments and has only these fields to work from.
  pObj->m_attribute.m_uFlags |= kModeAttached;
  pObj->m_pParent = pParent;
  pObj->m_vAttachOffset = {x, y, z, 0.0f};
  pObj->m_afAttachExtra[0] = 0.0f;
  // Only the second of the four extra values is used, for the heading in radians; the others are
  // zeroed so that nothing remains from an earlier attachment.
  pObj->m_afAttachExtra[1] = fHeading * kDegToRad;
  pObj->m_afAttachExtra[2] = 0.0f;
  pObj->m_afAttachExtra[3] = 0.0f;
  pObj->FollowParent();
  pObj->UpdateTransform(true);
  // The parent's option word is inherited only by an object that has none. With 0 on the object
  // and 5 on the parent it becomes 5, while an object that already has 3 keeps it.
  if (pParent && pObj->m_nOptionWord == 0 && pParent->m_nOptionWord != 0) pObj->m_nOptionWord = pParent->m_nOptionWord;
  // Activation comes last, when the object already stands at its place on the parent.
  if (!pObj->HasState(COrv7ObjBase::kActivated)) pObj->Activate();
}

// Names are compared by their CRC32 key, the one SetDDName writes. A null name counts as the empty
// string in both places.
bool ObjectIF::IsSameMissionEditorName(const char* pszName) const {
  const COrv7ObjBase* pObj = GetObject();
  return pObj && pObj->m_attribute.m_uNameKey == CalcCrc32(pszName ? pszName : "");
}

void ObjectIF::SetName(const char* pszName) {
  if (COrv7Obj_Gunner* pControl = Control(GetObject())) pControl->SetName(pszName);
}

void ObjectIF::SetDDName(const char* pszName) {
  if (COrv7ObjBase* pObj = GetObject()) pObj->m_attribute.m_uNameKey = CalcCrc32(pszName ? pszName : "");
}

// Maps the script's number to the side code: 0 to 0, 2 to 1, 3 to 0x80000000, and 1 or any other
// number to 2. GetBelong maps back, so 2 is stored as 1 and read as 2, while 7 is stored as 2 and
// read as 1.
void ObjectIF::SetBelong(int32_t nBelong) {
  COrv7ObjBase* pObj = GetObject();
  COrv7Obj_Gunner* pControl = Control(pObj);
  if (!pControl) return;
  int32_t nCode = 2;
  if (nBelong == 0) nCode = 0;
  else if (nBelong == 2) nCode = 1;
  else if (nBelong == 3) nCode = static_cast<int32_t>(0x80000000u);
  // ApplyBelong gets no argument, so the new side has to be stored before it runs.
  pObj->m_nSide = nCode;
  pControl->ApplyBelong();
  // The marks depend on the play type of the current mission; with no mission the side alone is
  // applied.
  if (COrv7PlayMode::GetCurrentMissionId() < 0) return;
  pControl->ApplyMissionMarks(CurrentPlayType());
}

int32_t ObjectIF::GetBelong() const {
  const COrv7ObjBase* pObj = GetObject();
  if (!pObj) return 0;
  // The cast to unsigned lets the side code with only the top bit set match its case label. An
  // empty interface has already returned 0, the same answer as side 0.
  switch (static_cast<uint32_t>(pObj->m_nSide)) {
    case 0: return 0;
    case 1: return 2;
    case 0x80000000u: return 3;
    default: return 1;
  }
}

// The category and per-type value follow the id only once object data exists.
void ObjectIF::SetObjectID(int32_t nId) {
  if (COrv7ObjBase* pObj = GetObject()) pObj->m_nTypeId = nId;
}

int32_t ObjectIF::GetObjectID() const {
  const COrv7ObjBase* pObj = GetObject();
  return pObj ? pObj->m_nTypeId : 0;
}

void ObjectIF::SetSphereHitSize(float fRadius) {
  COrv7ObjBase* pObj = GetObject();
  if (!pObj || !std::isfinite(fRadius)) return;
  SetUpUnlessDone(pObj);
  // Through the setters: the radius override survives the component's next reset.
  pObj->m_model.SetActorMode(0);
  pObj->m_model.SetRadius(fRadius);
}

// Does not set the object up, unlike SetSphereHitSize.
void ObjectIF::SetGunHitScale(float fScale) {
  COrv7ObjBase* pObj = GetObject();
  if (!pObj || !std::isfinite(fScale)) return;
  pObj->m_model.SetGunHitScale(fScale);
}

// Makes a running script task the controller of the object, in place of the tasks that belonged to
// it. An unknown, finished or aborted task changes nothing.
void ObjectIF::SetController(int32_t nTask) {
  COrv7ObjBase* pObj = GetObject();
  COrv7Obj_Gunner* pControl = Control(pObj);
  COrv7GameScript* pScript = COrv7GameScript::GetInstance();
  if (!pControl || !pScript || nTask < 0) return;
  COrv7ScriptTaskManager& tasks = pScript->GetTaskManager();
  COrv7ScriptCoroutine* pTask = tasks.FindActiveTask(nTask);
  if (!pTask || pTask->m_bAborted) return;
  // The old tasks go before the new owner is set; in the reverse order the new controller would be
  // among the tasks aborted here.
  tasks.AbortObjectTasks(pObj, true);
  // The given task may already have belonged to this object and been aborted by the call above, so
  // it is checked again before it is made the controller.
  if (pTask->m_bAborted) return;
  pTask->SetOwner(pObj);
  pControl->m_nControllerTask = nTask;
}

void ObjectIF::SetWeapon(int32_t nWeapon) {
  if (COrv7Obj_Gunner* pControl = Control(GetObject())) pControl->SetWeapon(nWeapon);
}

void ObjectIF::SetWeaponPower(float fPower) {
  if (COrv7Obj_Gunner* pControl = Control(GetObject())) pControl->m_fWeaponPower = fPower;
}

int32_t ObjectIF::GetWeaponType() const {
  COrv7ObjBase* pObj = GetObject();
  // The weapon code is translated to the script's own type number. An object that is neither under
  // script control nor a soldier gives 0.
  if (const COrv7Obj_Gunner* pControl = Control(pObj)) return GetArmsScriptType(pControl->m_nWeaponCode);
  // A soldier without a script part holds the weapon its orders gave it.
  const COrv7ObjHuman* pHuman = pObj ? COrv7ObjHuman::Cast(pObj) : nullptr;
  return pHuman ? GetArmsScriptType(pHuman->m_orderControl.m_nWeaponClass) : 0;
}

void ObjectIF::EnableWeaponIntercept(bool bEnable) {
  if (COrv7Obj_Gunner* pControl = Control(GetObject())) pControl->m_bIntercept = bEnable;
}

void ObjectIF::EnableWeaponHitEffect(bool bEnable) {
  // The field has the opposite sense, so enabling the effect stores false.
  if (COrv7Obj_Gunner* pControl = Control(GetObject())) pControl->m_bNoHitEffect = !bEnable;
}

void ObjectIF::SetDestroyMotionFrame(int32_t nFirst, int32_t nSecond) {
  COrv7ObjBase* pObj = GetObject();
  // The frames are kept only for an object that has a model, so this has to come after SetModel.
  if (!pObj || !pObj->GetActor()) return;
  pObj->m_model.m_afDestroyMotionFrame[0] = static_cast<float>(nFirst);
  pObj->m_model.m_afDestroyMotionFrame[1] = static_cast<float>(nSecond);
}

void ObjectIF::SetDisappearTime(float fSeconds) {
  if (COrv7ObjBase* pObj = GetObject()) pObj->m_attribute.m_fDisappearTime = fSeconds;
}

void ObjectIF::SetViewClipDisappearTime(float fSeconds) {
  if (COrv7Obj_Gunner* pControl = Control(GetObject())) {
    pControl->m_afViewClipDisappear[0] = fSeconds;
    pControl->m_afViewClipDisappear[1] = fSeconds;
  }
}

void ObjectIF::SetMoveTargetSpeed(float fSpeed) {
  if (COrv7ObjBase* pObj = GetObject(); pObj && std::isfinite(fSpeed)) pObj->SetGroundParamA(fSpeed);
}

void ObjectIF::EnableInvincibility(bool bEnable) {
  COrv7ObjBase* pObj = GetObject();
  if (!pObj) return;
  const uint32_t uStatus = pObj->m_attribute.m_uStatus;
  // SetStatusFlags is given the whole status word, so the other bits must be carried along: 0x5 is
  // passed on as 0x7 when enabling, and 0x7 as 0x5 when disabling.
  pObj->m_attribute.SetStatusFlags(bEnable ? uStatus | 0x2u : uStatus & ~0x2u);
}

void ObjectIF::EnableGroundSnap(bool bEnable) {
  if (COrv7Obj_Gunner* pControl = Control(GetObject())) pControl->m_bGroundSnap = bEnable;
}

void ObjectIF::Disappear() {
  COrv7ObjBase* pObj = GetObject();
  // The player's object is never taken away by a script through this method.
  if (pObj && !pObj->IsPlayer()) pObj->Deactivate();
}

void ObjectIF::Appear() {
  if (COrv7ObjBase* pObj = GetObject()) pObj->Activate();
}

void ObjectIF::EnableContainer(bool bEnable) {
  COrv7ObjBase* pObj = GetObject();
  if (!pObj) return;
  if (bEnable) pObj->m_attribute.m_uFlags |= kModeContainer;
  else pObj->m_attribute.m_uFlags &= ~kModeContainer;
}

// The container is remembered by the CRC32 key of its name, not by object, so no such object has
// to exist yet. SetSecondContainer fills the other slot in the same way.
void ObjectIF::SetFirstContainer(const char* pszName) {
  if (COrv7ObjBase* pObj = GetObject()) pObj->m_attribute.m_auExtra[0] = CalcCrc32(pszName ? pszName : "");
}

void ObjectIF::SetSecondContainer(const char* pszName) {
  if (COrv7ObjBase* pObj = GetObject()) pObj->m_attribute.m_auExtra[1] = CalcCrc32(pszName ? pszName : "");
}

void ObjectIF::Fire(float fAngle, float fFirst, float fSecond, int32_t nCount, bool bWarning) {
  COrv7Obj_Gunner* pControl = Control(GetObject());
  if (!pControl || !Finite(fAngle, fFirst, fSecond)) return;
  pControl->AddFireRequest(fFirst, fSecond, nCount, bWarning);
  // The angle is a single field of the script part and not an argument of the request, so the next
  // call replaces it.
  pControl->m_fFireAngle = fAngle * kDegToRad;
}

void ObjectIF::Fire(float fAngle) {
  COrv7ObjBase* pObj = GetObject();
  // A soldier without a script part fires through its order control, where the angle plays no
  // part. Anything else falls through to a single request with both times zero and no warning.
  if (COrv7ObjHuman* pHuman = pObj && !pObj->m_pScriptControl ? COrv7ObjHuman::Cast(pObj) : nullptr) {
    pHuman->m_orderControl.Fire();
    return;
  }
  Fire(fAngle, 0.0f, 0.0f, 1, false);
}

void ObjectIF::SetFireOffset(float x, float y, float z) {
  COrv7Obj_Gunner* pControl = Control(GetObject());
  if (pControl && Finite(x, y, z)) pControl->m_vFireOffset = {x, y, z, 0.0f};
}

void ObjectIF::MoveTo(float x, float y, float z, float fSpeed) {
  COrv7Obj_Gunner* pControl = Control(GetObject());
  if (!pControl || !Finite(x, y, z, fSpeed)) return;
  // The order is stored before it is handed on, so an object that is neither a ground gunner nor a
  // soldier still keeps it in m_move. Both node fields are 0 here, which marks a free point as the
  // goal.
  pControl->m_move = {true, {x, y, z, 1.0f}, 0, 0, fSpeed};
  StartMove(GetObject(), pControl->m_move);
}

void ObjectIF::MoveTo(const char* pszNode, float fSpeed) {
  COrv7Obj_Gunner* pControl = Control(GetObject());
  if (!pControl || !std::isfinite(fSpeed)) return;
  const COrv7ScriptNode* pNode = FindScriptNode(pszNode);
  // With an unknown node the previous order stays in force.
  if (!pNode) return;
  pControl->m_move = {true, pNode->m_vPosition, pNode->m_uName, 0, fSpeed};
  StartMove(GetObject(), pControl->m_move);
}

void ObjectIF::MoveTo(const char* pszNode, const char* pszFrom, float fSpeed) {
  COrv7ObjBase* pObj = GetObject();
  COrv7Obj_Gunner* pControl = Control(pObj);
  // Only soldiers can walk from a start node along the links. The non-zero start node in the order
  // is what makes StartMove choose that route.
  if (!pControl || pObj->m_nKind != kObjKindHuman || !std::isfinite(fSpeed)) return;
  const COrv7ScriptNode* pNode = FindScriptNode(pszNode);
  const COrv7ScriptNode* pFrom = FindScriptNode(pszFrom);
  if (!pNode || !pFrom) return;
  pControl->m_move = {true, pNode->m_vPosition, pNode->m_uName, pFrom->m_uName, fSpeed};
  StartMove(pObj, pControl->m_move);
}

void ObjectIF::StopMoving() {
  COrv7ObjBase* pObj = GetObject();
  COrv7Obj_Gunner* pControl = Control(pObj);
  if (!pControl) return;
  // For a ground gunner only the order's active flag and the stop count change here; a soldier is
  // also told at once to stand. The goal and speed stay in m_move.
  if (pObj->m_nKind == kObjKindHuman || pObj->m_nKind == kObjKindGunnerGround) {
    pControl->m_move.bActive = false;
    ++pControl->m_nStopRequests;
    if (COrv7ObjHuman* pHuman = COrv7ObjHuman::Cast(pObj)) pHuman->m_action.Stand();
  }
}

void ObjectIF::SetDestinationNodeOffset(float fFirst, float fSecond) {
  COrv7ObjBase* pObj = GetObject();
  COrv7Obj_Gunner* pControl = Control(pObj);
  if (!pControl || (pObj->m_nKind != kObjKindHuman && pObj->m_nKind != kObjKindGunnerGround)) return;
  if (!Finite(fFirst, fSecond)) return;
  pControl->m_afDestinationOffset[0] = fFirst;
  pControl->m_afDestinationOffset[1] = fSecond;
  // The stored offset alone would not reach a walk already under way, so a walker that exists is
  // told directly. Without one the values just stay on the script part.
  if (COrv7ScriptPathWalker* pWalker = WalkerOf(pObj)) pWalker->SetDestinationOffset(fFirst, fSecond);
}

void ObjectIF::PlayModelMotion() {
  // The byte also starts the clock of the model's clock part.
  if (COrv7Obj_Gunner* pControl = Control(GetObject())) pControl->m_bPlayModelMotion = pControl->m_bClockEnabled = true;
}

// The owner is carried on the parent from now on (its pose relative to the parent is kept).
void ObjectIF::SetDdParent(const ObjectIF& parent) {
  COrv7Obj_Gunner* pControl = Control(GetObject());
  // An object cannot be made its own parent, as with Attach. An empty parent interface passes null
  // to both calls below.
  if (!pControl || parent.GetObject() == GetObject()) return;
  pControl->m_ddParent.Set(parent.GetObject());
  pControl->SetHost(parent.GetObject());
}

// An empty interface gives 0, which cannot be told from a real coordinate of 0. The y and z
// getters behave the same.
float ObjectIF::GetPositionX() const {
  const COrv7ObjBase* pObj = GetObject();
  return pObj ? pObj->GetPosition().x : 0.0f;
}

float ObjectIF::GetPositionY() const {
  const COrv7ObjBase* pObj = GetObject();
  return pObj ? pObj->GetPosition().y : 0.0f;
}

float ObjectIF::GetPositionZ() const {
  const COrv7ObjBase* pObj = GetObject();
  return pObj ? pObj->GetPosition().z : 0.0f;
}

// With the option word at 0, a later Attach may fill it again from the parent.
void ObjectIF::BelongToGlobal() {
  if (COrv7ObjBase* pObj = GetObject()) pObj->m_nOptionWord = 0;
}

void ObjectIF::ChangeToDestroyModel() {
  if (COrv7ObjBase* pObj = GetObject()) pObj->OnCreateCompleted();
}

// A cue of bank index 0..2 that follows the object while it runs.
void ObjectIF::PlayObjSound(int32_t nSound, const char* pszCue) {
  const ISoundWorld* w = GetSoundWorld();
  COrv7ObjBase* pObj = GetObject();
  // The sound gets the object's handle instead of a pointer. A cue asked for before the mission
  // sound is ready is dropped, not kept for later.
  if (pObj && w && w->IsMissionSoundReady()) COrv7ObjScriptSound::Create(w->HandleOf(pObj), nSound, pszCue);
}

// Part 0, the gear: mesh group 279 in every model slot.
void ObjectIF::SetPartsVisibility(int32_t nPart, bool bVisible) {
  COrv7ObjBase* pObj = GetObject();
  // Other part numbers are ignored, and so is a call made before the object has a model.
  if (nPart != 0 || !pObj) return;
  if (COrv7Actor* pActor = pObj->GetActor()) pActor->SetMeshGroupState(279, bVisible ? 1 : 0, -1);
}

}  // namespace ORV::Script
