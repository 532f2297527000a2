// The operations behind the HumanIF, GunnerIF, VehicleIF, AircraftIF and ObjectGroupIF methods.
// Each resolves its object first: an empty interface, an object that is gone, or one without the
// human's parts does nothing, and queries give false, 0 or "".
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/mission/GunnerMissionControl.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjGunner.h"
#include "game/object/ObjHuman.h"
#include "script/GameScript.h"
#include "script/ScriptObjectGroup.h"
#include "script/HumanScriptLink.h"
#include "script/ScriptInterfaces.h"

namespace ORV::Script {
namespace {

// Pi over 180, so 90 degrees becomes about 1.5708 radians. Script headings and node rotations are
// in degrees, while std::sin and std::cos take radians.
constexpr float kDegToRad = 0.017453292f;

// Tests one to four values in a call. The ones left out default to 0, which is finite, so they
// cannot fail the test. The setters use it to keep NaN and infinity out of the human, since either
// would spread through later arithmetic.
bool Finite(float a, float b = 0.0f, float c = 0.0f, float d = 0.0f) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}


// Null when there is no game script, so callers need one null test for that and for a lookup that
// finds nothing.
COrv7ScriptNode* FindNodeByName(const char* pszNode) {
  COrv7GameScript* pScript = COrv7GameScript::GetInstance();
  return pScript ? pScript->GetNodeRegistry().FindNodeByName(pszNode) : nullptr;
}

// Unlike the lookup by text, this one takes the hash of a name and passes the current objective
// along with it.
COrv7ScriptNode* FindNode(NameHash uName) {
  COrv7GameScript* pScript = COrv7GameScript::GetInstance();
  if (!pScript) return nullptr;
  return pScript->GetNodeRegistry().FindNode(uName, COrv7ScriptNodeRegistry::CurrentObjective());
}

// The human's current node, looked up again each time (the registry may have moved it).
const COrv7ScriptNode* CurrentNode(const COrv7ObjHuman& h) {
  // The flag alone tells whether there is a current node. While it is false the hash is not read,
  // so a leftover value there does no harm.
  return h.m_action.m_bHasCurrentNode ? FindNode(h.m_action.m_uCurrentNode) : nullptr;
}

}  // namespace

// Resolved anew on each call and not kept, so a method acts on what the interface refers to at
// that moment. Callers must test the result for null.
COrv7ObjHuman* HumanIF::GetHuman() const { return COrv7ObjHuman::Cast(GetObject()); }

// The base class places the object first. The node is then recorded as the human's current one,
// which HasNodeAttribute and RotateToNodeDirection go by. When the name finds no node, the former
// current node stays recorded.
void HumanIF::Locate(const char* pszNode) {
  ObjectIF::Locate(pszNode);
  COrv7ObjHuman* h = GetHuman();
  if (!h) return;
  const COrv7ScriptNode* pNode = FindNodeByName(pszNode);
  if (!pNode) return;
  // Only the name's hash is kept, not the pointer. The flag must be set with it, because
  // CurrentNode needs both to find the node again.
  h->m_action.m_uCurrentNode = pNode->m_uName;
  h->m_action.m_bHasCurrentNode = true;
}

void HumanIF::SetPhysics(int32_t nType) {
  // The human is only a condition here; the base class does the work on the same object.
  if (GetHuman()) ObjectIF::SetPhysics(nType);
}

int32_t HumanIF::GetPhysics() const { return GetHuman() ? ObjectIF::GetPhysics() : 0; }

void HumanIF::SetUpwardAcceleration(float fValue) {
  // A value that is not finite leaves the former one in force. Finite values are stored as they
  // come, with no clamping, so zero and negative ones pass too. The three setters that follow keep
  // the same rule.
  if (COrv7ObjHuman* h = GetHuman(); h && Finite(fValue)) h->m_fUpwardAcceleration = fValue;
}

void HumanIF::SetDownwardAcceleration(float fValue) {
  if (COrv7ObjHuman* h = GetHuman(); h && Finite(fValue)) h->m_fDownwardAcceleration = fValue;
}

void HumanIF::SetCorneringRadius(float fValue) {
  if (COrv7ObjHuman* h = GetHuman(); h && Finite(fValue)) h->m_fCorneringRadius = fValue;
}

void HumanIF::SetRotSpeed(float fValue) {
  if (COrv7ObjHuman* h = GetHuman(); h && Finite(fValue)) h->m_fRotSpeed = fValue;
}

void HumanIF::Attach(const ObjectIF& parent, float x, float y, float z, float fHeading) {
  COrv7ObjHuman* h = GetHuman();
  // A human cannot be attached to itself. An empty parent is not refused here: its null object
  // goes on to the action's Attach.
  if (!h || !Finite(x, y, z, fHeading) || parent.GetObject() == h) return;
  // The heading is turned into radians on the way, so 180 from a script arrives as about 3.1416.
  // The fourth component of the offset is 0, where RotateToNodeDirection gives its target point a
  // 1.
  h->m_action.Attach(parent.GetObject(), {x, y, z, 0.0f}, fHeading * kDegToRad);
}

void HumanIF::SetMotionScriptType(int32_t nType) {
  if (COrv7ObjHuman* h = GetHuman()) h->m_nMotionScriptType = nType;
}

int32_t HumanIF::GetMotionScriptType() const {
  const COrv7ObjHuman* h = GetHuman();
  return h ? h->m_nMotionScriptType : 0;
}

void HumanIF::SetMotionVariationType(int32_t nType) {
  if (COrv7ObjHuman* h = GetHuman()) h->m_nMotionVariationType = nType;
}

int32_t HumanIF::GetMotionVariationType() const {
  const COrv7ObjHuman* h = GetHuman();
  return h ? h->m_nMotionVariationType : 0;
}

// The attribute is compared as a whole number and not as a set of bits: a node with attribute 3
// does not answer to 1. A human without a current node gives false for every attribute.
bool HumanIF::HasNodeAttribute(int32_t nAttribute) const {
  const COrv7ObjHuman* h = GetHuman();
  const COrv7ScriptNode* pNode = h ? CurrentNode(*h) : nullptr;
  return pNode && pNode->m_nAttribute == nAttribute;
}

void HumanIF::EnableAutoBrake(bool bEnable) {
  if (COrv7ObjHuman* h = GetHuman()) h->m_action.m_bAutoBrake = bEnable;
}

void HumanIF::EnableAutoBrakeAdjustSpeed(bool bEnable) {
  if (COrv7ObjHuman* h = GetHuman()) h->m_action.m_bAutoBrakeAdjustSpeed = bEnable;
}

void HumanIF::EnableRandomIdlingMotion(bool bEnable) {
  if (COrv7ObjHuman* h = GetHuman()) h->m_bRandomIdling = bEnable;
}

bool HumanIF::IsRandomIdlingMotion() const {
  const COrv7ObjHuman* h = GetHuman();
  return h && h->m_bRandomIdling;
}

bool HumanIF::IsCourch() const {
  const COrv7ObjHuman* h = GetHuman();
  return h && h->m_action.m_bCrouching;
}

void HumanIF::Crouch(float fRate) {
  COrv7ObjHuman* h = GetHuman();
  if (!h) return;
  if (!Finite(fRate)) return;
  // The rate is stored in the human as well as handed to the action, so it replaces what
  // SetOneshotMotionRate set before.
  h->m_fOneshotRate = fRate;
  h->m_action.Crouch(fRate);
}

// Stands up without a rate and without testing the state. Stand does both and then ends here.
void HumanIF::StandUp() {
  COrv7ObjHuman* h = GetHuman();
  if (h) h->m_action.Stand();
}

void HumanIF::Stand(float fRate) {
  COrv7ObjHuman* h = GetHuman();
  // The rate is changed only when the human is in the crouch state. Without that test a stray call
  // would alter the rate of whatever one-shot motion is in use.
  if (!h || !h->m_action.IsIn(COrv7ObjHuman_ActionState::kStateCrouch) || !Finite(fRate)) return;
  h->m_fOneshotRate = fRate;
  StandUp();
}

void HumanIF::SetActMotion(const char* pszName, float fFirst, bool bLoop, bool bSecond, float fBlend, int32_t nLast) {
  COrv7ObjHuman* h = GetHuman();
  // The order differs from the script's: the blend value moves ahead of the two flags.
  if (h) h->m_action.SetActMotion(pszName, fFirst, fBlend, bLoop, bSecond, nLast);
}

void HumanIF::SetMotion(const char* pszName, float fCrossfade, bool bLoop, float fSwitch, int32_t nLast) {
  // Kind 0 stands for the plain motion, so both calls take one path and share its test for finite
  // values.
  SetBlendMotion(0, pszName, fCrossfade, bLoop, fSwitch, nLast);
}

void HumanIF::SetBlendMotion(int32_t nKind, const char* pszName, float fCrossfade, bool bLoop, float fSwitch,
                             int32_t nLast) {
  if (COrv7ObjHuman* h = GetHuman(); h && Finite(fCrossfade, fSwitch))
    h->PlayMotion(nKind, pszName, fCrossfade, bLoop, fSwitch, nLast);
}

void HumanIF::SetOneshotMotionProgress(float fProgress) {
  if (COrv7ObjHuman* h = GetHuman(); h && Finite(fProgress)) h->m_fOneshotProgress = fProgress;
}

void HumanIF::SetOneshotMotionRate(float fRate) {
  if (COrv7ObjHuman* h = GetHuman(); h && Finite(fRate)) h->m_fOneshotRate = fRate;
}

void HumanIF::SetBrakeMotion(const char* pszName, float a, float b, float c, int32_t nMode) {
  COrv7ObjHuman* h = GetHuman();
  if (!h || !Finite(a, b, c)) return;
  // Any mode other than 0 counts as true, so 2 and -1 act like 1.
  h->m_action.SetBrakeMotion(pszName, a, b, c, nMode != 0);
}

void HumanIF::SetOneshotBrakeMotion(const char* pszName, float fValue) {
  COrv7ObjHuman* h = GetHuman();
  if (!h || !Finite(fValue)) return;
  h->m_action.SetOneshotBrakeMotion(pszName, fValue);
}

void HumanIF::StepBack(float fSpeed, float fSeconds) {
  COrv7ObjHuman* h = GetHuman();
  if (h) h->m_action.StepBack(fSpeed, fSeconds);
}

void HumanIF::SetAction(const char* pszName, float fRate) {
  COrv7ObjHuman* h = GetHuman();
  if (h) h->m_action.SetAction(pszName, fRate);
}

// The text belongs to the human's action state and is not copied here. A caller that needs it
// later must take its own copy.
const char* HumanIF::GetActionName() const {
  const COrv7ObjHuman* h = GetHuman();
  return h ? h->m_action.m_szAction : "";
}

LatestDamageInfo HumanIF::GetLatestDamageInfo() const {
  // Starts out zeroed, so a missing human gives a record of zeros and not stray values.
  LatestDamageInfo info{};
  if (const COrv7ObjHuman* h = GetHuman()) {
    const SOrv7HumanDamageRecord& d = h->m_latestDamage;
    // Filled by position: the order here must follow the order of the fields in LatestDamageInfo.
    info = {d.nDamage, d.nDir, d.nDying, d.fX, d.fY, d.fZ};
  }
  return info;
}

int32_t HumanIF::GetMoveDirection() const {
  const COrv7ObjHuman* h = GetHuman();
  return h ? h->m_action.m_nMoveDirection : 0;
}

void HumanIF::ResetRotSpeed() {
  // Undoes SetRotSpeed, which leaves the base value alone and so keeps it available for this.
  if (COrv7ObjHuman* h = GetHuman()) h->m_fRotSpeed = h->m_fBaseRotSpeed;
}

void HumanIF::SetAttentionType(int32_t nType) {
  if (COrv7ObjHuman* h = GetHuman()) h->SetAttention(nType);
}

int32_t HumanIF::GetAttentionType() const {
  const COrv7ObjHuman* h = GetHuman();
  return h ? h->m_nAttention : 0;
}

void HumanIF::SetDyingType(int32_t nType) {
  if (COrv7ObjHuman* h = GetHuman()) h->m_nDyingType = nType;
}

int32_t HumanIF::GetDyingType() const {
  const COrv7ObjHuman* h = GetHuman();
  return h ? h->m_nDyingType : 0;
}

int32_t HumanIF::GetFootstepType() const {
  const COrv7ObjHuman* h = GetHuman();
  return h ? h->m_action.m_nFootstepType : 0;
}

void HumanIF::SetFootstepMoveSpeed(float fSpeed) {
  if (COrv7ObjHuman* h = GetHuman(); h && Finite(fSpeed)) h->m_action.m_fFootstepMoveSpeed = fSpeed;
}

void HumanIF::SetMotionScale(float fScale) {
  if (COrv7ObjHuman* h = GetHuman(); h && Finite(fScale)) h->m_fMotionScale = fScale;
}

void HumanIF::SetAutoMotionScale(float a, float b, float c) {
  COrv7ObjHuman* h = GetHuman();
  if (!h || !Finite(a, b, c)) return;
  // The fixed scale goes back to 1, so a value from an earlier SetMotionScale does not stay in
  // force beside the automatic ones.
  h->m_fMotionScale = 1.0f;
  h->m_action.m_afAutoMotionScale[0] = a;
  // The last two arguments change places in the array: a call with 1, 2, 3 is stored as 1, 3, 2.
  // Code that reads the array must use this order.
  h->m_action.m_afAutoMotionScale[1] = c;
  h->m_action.m_afAutoMotionScale[2] = b;
}

void HumanIF::SetDashBrakeDist(float fDistance) {
  if (COrv7ObjHuman* h = GetHuman(); h && Finite(fDistance)) h->m_action.m_fDashBrakeDist = fDistance;
}

void HumanIF::RotateTo(const char* pszNode, float fSpeed) {
  COrv7ObjHuman* h = GetHuman();
  const COrv7ScriptNode* pNode = h ? FindNodeByName(pszNode) : nullptr;
  // Nothing turns when the name finds no node; the rotation under way is left as it is.
  if (pNode) h->m_action.RotateTo(fSpeed, pNode->m_vPosition);
}

void HumanIF::RotateTo(const ObjectIF& target, float fSpeed) {
  COrv7ObjHuman* h = GetHuman();
  const COrv7ObjBase* pTarget = target.GetObject();
  // The action is given the target's position and not the object, the same form as for a node.
  if (h && pTarget) h->m_action.RotateTo(fSpeed, pTarget->GetPosition());
}

// The node keeps its heading in degrees about the vertical axis; its forward axis is the third
// row of that rotation.
void HumanIF::RotateToNodeDirection(float fSpeed) {
  COrv7ObjHuman* h = GetHuman();
  const COrv7ScriptNode* pNode = h ? CurrentNode(*h) : nullptr;
  if (!pNode) return;
  const float a = pNode->m_vRotation.y * kDegToRad;
  const zylib::Vector4& p = pNode->m_vPosition;
  // The human turns to a point 1000 units ahead of the node, not to the node itself. With a
  // heading of 90 degrees that is p.x + 1000 with p.z nearly unchanged; with 0 it is p.z + 1000.
  // The long distance keeps the error small for a human who is not exactly on the node: 10 units
  // to the side shifts the direction by only about 0.6 degrees.
  h->m_action.RotateTo(fSpeed, {p.x + std::sin(a) * 1000.0f, p.y, p.z + std::cos(a) * 1000.0f, 1.0f});
}

void HumanIF::DispatchEvent(int32_t nEvent) {
  const COrv7ObjHuman* h = GetHuman();
  // A human can be without a script link, and the event is then dropped.
  if (h && h->GetScriptLink()) h->GetScriptLink()->DispatchEvent(nEvent);
}

void HumanIF::AttachToVehicle(const ObjectIF& vehicle) {
  COrv7ObjHuman* h = GetHuman();
  // As in Attach, a human is refused as its own vehicle, while an empty vehicle is passed on as
  // null.
  if (!h || vehicle.GetObject() == h) return;
  h->m_action.AttachToVehicle(vehicle.GetObject());
}

// No unit gives a human orders yet: always NODEACTION_IDLING.
int32_t HumanIF::GetNodeActionType() const { return 0; }

int32_t HumanIF::GetStateVariable(int32_t nIndex) const {
  const COrv7ObjHuman* h = GetHuman();
  return h ? h->GetStateVariable(nIndex) : 0;
}

void HumanIF::SetStateVariable(int32_t nIndex, int32_t nValue) {
  if (COrv7ObjHuman* h = GetHuman()) h->SetStateVariable(nIndex, nValue);
}

// The part number is ignored, because one mesh group holds what is switched here. Hiding part 1
// and then showing part 2 therefore leaves the whole group shown.
void HumanIF::SetPartsDraw(int32_t, bool bVisible) {
  if (COrv7ObjHuman* h = GetHuman()) h->SetMeshGroupState(COrv7ObjHuman::kPartsMeshGroup, bVisible ? 1 : 0);
}

void HumanIF::EnableMotionUpdate(bool bEnable) {
  if (COrv7ObjHuman* h = GetHuman()) h->m_motion.m_bUpdate = bEnable;
}

namespace {
// The gunner figure's crossfade under its motion root (null for another object or without a tree).
COrv7MotionNode_GunnerCrossfade* FigureCrossfade(COrv7ObjBase* pObj) {
  COrv7ObjGunner* g = CastByKind<COrv7ObjGunner, kObjKindGunner>(pObj);
  return g && g->m_pMotionRoot ? g->m_pMotionRoot->GetGunnerCrossfade() : nullptr;
}
}  // namespace

// The action motion of the figure's crossfade, looped with the flag, faded in over the value.
void GunnerIF::SetMotion(const char* pszName, float fValue, bool bFlag) {
  COrv7MotionNode_GunnerCrossfade* c = FigureCrossfade(GetObject());
  // A null name or a fade time that is not finite is refused before the crossfade is touched, so
  // the motion being played goes on.
  if (!c || !pszName || !Finite(fValue)) return;
  c->PlayAction(pszName, bFlag, fValue);
}

// The three aim motions of the base name into the figure's aim blend, crossfaded over the time.
void GunnerIF::SetBlendMotion(const char* pszName, float fCrossfade) {
  COrv7MotionNode_GunnerCrossfade* c = FigureCrossfade(GetObject());
  if (!c || !pszName || !Finite(fCrossfade)) return;
  c->SetAimMotions(pszName, fCrossfade);
}

void GunnerIF::SetExplosionMotion() {}

void GunnerIF::SetOffset(float, float, float, float) {}

// Writes three names, so the caller must supply three buffers of 64 characters. The base "aim"
// gives "aim_d45", "aim_0" and "aim_u45", in that order. A null base counts as an empty text.
// Longer names are cut but still terminated: a base of up to 59 characters leaves room for the
// longest suffix.
void GunnerIF::FormAimMotionNames(const char* pszBase, char (*pszOut)[64]) {
  static constexpr const char* kSuffix[3] = {"d45", "0", "u45"};
  for (int k = 0; k < 3; ++k) std::snprintf(pszOut[k], 64, "%s_%s", pszBase ? pszBase : "", kSuffix[k]);
}

void VehicleIF::SetUpwardAcceleration(float fValue) {
  // The value lives in the script control component, not in the object, so an object without that
  // component ignores the call. The other vehicle and aircraft setters work the same way.
  if (COrv7ObjBase* p = GetObject(); p && p->m_pScriptControl) p->m_pScriptControl->m_fUpwardAcceleration = fValue;
}

void VehicleIF::SetDownwardAcceleration(float fValue) {
  if (COrv7ObjBase* p = GetObject(); p && p->m_pScriptControl) p->m_pScriptControl->m_fDownwardAcceleration = fValue;
}

void VehicleIF::SetCorneringRadius(float fValue) {
  if (COrv7ObjBase* p = GetObject(); p && p->m_pScriptControl) p->m_pScriptControl->m_fCorneringRadius = fValue;
}

void VehicleIF::SetRotSpeed(float fValue) {
  if (COrv7ObjBase* p = GetObject(); p && p->m_pScriptControl) p->m_pScriptControl->m_fRotSpeed = fValue;
}

// Writes the same component field as the vehicle's setter: aircraft have no separate storage for
// it.
void AircraftIF::SetCorneringRadius(float fValue) {
  if (COrv7ObjBase* p = GetObject(); p && p->m_pScriptControl) p->m_pScriptControl->m_fCorneringRadius = fValue;
}

void AircraftIF::SetRotSpeed(float fValue) {
  if (COrv7ObjBase* p = GetObject(); p && p->m_pScriptControl) p->m_pScriptControl->m_fRotSpeed = fValue;
}

namespace {

// The interface holds only a key, and the group is looked up for each call. A script may therefore
// keep the interface after the group is gone, and its calls then find null.
COrv7ScriptObjectGroup* Group(uint32_t uKey) {
  COrv7GameScript* pScript = COrv7GameScript::GetInstance();
  return pScript ? pScript->FindObjectGroup(uKey) : nullptr;
}

}  // namespace

int32_t ObjectGroupIF::GetCount() const {
  const COrv7ScriptObjectGroup* g = Group(m_nKey);
  return g ? g->GetCount() : 0;
}

int32_t ObjectGroupIF::GetDeadCount() const {
  const COrv7ScriptObjectGroup* g = Group(m_nKey);
  return g ? g->GetDeadCount() : 0;
}

// Three members with two dead give false. A missing group has both counts at 0 and so gives true,
// which a script that waits for this must allow for.
bool ObjectGroupIF::IsAllDead() const { return GetDeadCount() == GetCount(); }

// An empty interface adds no member.
void ObjectGroupIF::Add(const ObjectIF& object) {
  if (COrv7ScriptObjectGroup* g = Group(m_nKey)) g->Add(object.GetObject());
}

void ObjectGroupIF::EnableLocator(bool bEnable) {
  if (COrv7ScriptObjectGroup* g = Group(m_nKey)) g->EnableLocator(bEnable);
}

void ObjectGroupIF::EnableEscortContainer(bool bEnable) {
  if (COrv7ScriptObjectGroup* g = Group(m_nKey)) g->EnableEscortContainer(bEnable);
}

void ObjectGroupIF::SetEscortContainerId(const char* pszName) {
  if (COrv7ScriptObjectGroup* g = Group(m_nKey)) g->SetEscortContainerId(pszName);
}

float ObjectGroupIF::GetDamageRate() const {
  const COrv7ScriptObjectGroup* g = Group(m_nKey);
  return g ? g->GetDamageRate() : 0.0f;
}

}  // namespace ORV::Script
