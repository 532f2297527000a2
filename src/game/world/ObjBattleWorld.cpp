/*
 * Gives the online rules two views of the running game: a battle world object and a table of plain
 * functions for the respawn control. Both fetch the current object manager anew on each call that
 * needs it, so they hold no pointer to it across missions, and answer null, 0 or false while there
 * is none. They share one rule for finding a member slot's aircraft. The state kept here is the
 * set of marker flags, which StartPointEffects writes and SetPointEffect reads, so the former has
 * to run first.
 */
#include "game/world/ObjBattleWorld.h"

#include "core/math/Random.h"
#include "game/effect/Effect.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/info/AircraftInformation.h"
#include "game/flight/ObjDfm.h"
#include "game/object/ObjPlayer.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "save/progression/SkillManager.h"

namespace ORV {

namespace {

COrv7ObjBattleWorld g_world;

// The battle-royale target value: the room block's setting at offset 56 (the copy begins at the
// block's offset 4).
constexpr int32_t kTargetScoreSetting = (56 - 4) / 4;
// Bounds the slot checks and the search in Describe; valid slots are 0 to 15.
constexpr int32_t kMemberSlots = 16;

COrv7ObjManager* Objects() { return CurrentObjManager(); }

COrv7UnitManager* Units() { return &COrv7UnitManager::GetInstance(); }

// A member slot's aircraft; the local player's aircraft fills its own slot when the member
// table has no aircraft there (the player's aircraft has no online part to file it).
COrv7ObjBase* MemberSlotObj(const COrv7ObjManager& m, int32_t nSlot) {
  // The member table takes precedence; the local player's aircraft is a fallback for its own slot
  // alone. Callers check the slot range beforehand.
  if (COrv7ObjBase* p = m.GetMemberSlotObj(nSlot)) return p;
  return nSlot == COrv7NetGame::GetOwnPlayerNo() ? m.GetPlayerObj() : nullptr;
}

int32_t RespawnBalanceClass(int32_t nSlot) {
  const SOrv7OnlinePlayerRecord* r = COrv7OnlineGameInfo::GetInstance().GetPlayerOrNull(nSlot);
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  // Class 0 also stands for a slot without a player record and for absent aircraft information.
  if (!r || !pInfo) return 0;
  return pInfo->GetBalanceClass(COrv7AircraftInformation::MakeAircraftId(static_cast<uint32_t>(r->nBaseNumber),
                                                                         static_cast<uint32_t>(r->nVariant)));
}

// Fills pOut in part: the spawn time is written for player aircraft alone and the pursuit fields
// when there is such a component. The caller must therefore pass a freshly initialised struct. On
// false nothing has been written.
bool RespawnObject(COrv7ObjBase* pObj, SOrv7RespawnObject* pOut) {
  const COrv7ObjManager* m = Objects();
  if (!pObj || !m) return false;
  pOut->bExists = true;
  pOut->uState = pObj->m_uState;
  pOut->bLocalPlayer = pObj == m->GetPlayerObj();
  // A player's aircraft keeps the mission clock of its last reset.
  if (const COrv7ObjPlayer* p = pObj->IsPlayer() ? dynamic_cast<const COrv7ObjPlayer*>(pObj) : nullptr)
    pOut->fSpawnTime = p->m_fSpawnTime;
  // A pursuit runs while the component chases or escapes, attacks or plays a manoeuvre.
  if (const COrv7Obj_Dfm* d = pObj->GetDfm()) {
    pOut->bHasDfm = true;
    pOut->bDfmRunning = (d->m_uFlags & (COrv7Obj_Dfm::kChase | COrv7Obj_Dfm::kEscape | COrv7Obj_Dfm::kAttack |
                                        COrv7Obj_Dfm::kManeuver)) != 0;
  }
  return true;
}

bool RespawnSlotObject(int32_t nSlot, SOrv7RespawnObject* pOut) {
  const COrv7ObjManager* m = Objects();
  // The order matters: the manager is tested before it is dereferenced, and the slot range before
  // the lookup. The bot mark below is added once the object itself has been described.
  if (!m || nSlot < 0 || nSlot >= kMemberSlots || !RespawnObject(MemberSlotObj(*m, nSlot), pOut)) return false;
  const SOrv7OnlinePlayerRecord* r = COrv7OnlineGameInfo::GetInstance().GetPlayerOrNull(nSlot);
  pOut->bBot = r && r->nKind == 2;
  return true;
}

bool RespawnLocalObject(SOrv7RespawnObject* pOut) {
  const COrv7ObjManager* m = Objects();
  return m && RespawnObject(m->GetPlayerObj(), pOut);
}

float RespawnMissionTime() { return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f; }

// The local player's respawn-wait skill (effect 42) and its scale.
bool RespawnSkill(float* pfValue) {
  COrv7SkillManager& skills = COrv7SkillManager::Get();
  if (!skills.CheckEffect(42)) return false;
  // GetEffectValue takes no effect number, so it is read directly after the check for effect 42.
  // On false *pfValue keeps its old value, and a null pointer just asks whether the skill applies.
  if (pfValue) *pfValue = skills.GetEffectValue();
  return true;
}

}  // namespace

const SOrv7RespawnWorld& GetObjRespawnWorld() {
  // Built once, on the first call. The table holds function pointers and no game state, so the
  // reference stays valid for the whole run and can be handed out before any mission exists.
  static const SOrv7RespawnWorld s_world = [] {
    SOrv7RespawnWorld w;
    w.pfnBalanceClass = RespawnBalanceClass;
    w.pfnSlotObject = RespawnSlotObject;
    w.pfnLocalObject = RespawnLocalObject;
    w.pfnMissionTime = RespawnMissionTime;
    w.pfnRespawnSkill = RespawnSkill;
    w.pfnRandomUnit = RandomUnit;
    return w;
  }();
  return s_world;
}

void COrv7ObjBattleWorld::Install(bool bOn) {
  // Uninstalling takes effect only while this world is the installed one, so another world set in
  // the meantime stays in place. The marker flags are not reset by either direction.
  if (bOn) SetBattleWorld(&g_world);
  else if (&GetBattleWorld() == &g_world) SetBattleWorld(nullptr);
}

int32_t COrv7ObjBattleWorld::GetObjectCount() const {
  const COrv7ObjManager* m = Objects();
  // An upper bound for slot numbers, not a tally of objects. GetObj applies the same bound and
  // returns null from there on.
  return m ? m->GetUsedSlotBound() : 0;
}

COrv7ObjBase* COrv7ObjBattleWorld::GetObj(int32_t nSlot) const {
  const COrv7ObjManager* m = Objects();
  return m && nSlot >= 0 && nSlot < m->GetUsedSlotBound() ? m->GetObj(nSlot) : nullptr;
}

bool COrv7ObjBattleWorld::Describe(const COrv7ObjBase* pObj, SOrv7BattleObject* pOut) const {
  const COrv7ObjManager* m = Objects();
  // Registration is tested before any field of the object is read here. When the test fails, pOut
  // is left as it was.
  if (!pObj || !pOut || !m || !m->IsRegistered(pObj)) return false;
  SOrv7BattleObject& o = *pOut;
  // Clears what an earlier call left in a reused struct; nPlayerSlot in particular keeps its
  // default when the search below finds no slot.
  o = SOrv7BattleObject{};
  o.uRole = pObj->m_attribute.m_uControl;
  o.uRole2 = pObj->m_attribute.m_uRole2;
  // Sides are signed and teams unsigned: side -1 is reported as 0xFFFFFFFF, and SetObjTeam casts
  // it back.
  o.uTeam = static_cast<uint32_t>(pObj->m_nSide);
  o.nKind = pObj->GetKind();
  o.nId = pObj->m_nObjId;
  o.nSerial = pObj->m_nSerial;
  o.nMemberIndex = pObj->m_nMemberIndex;
  o.pUnit = Units()->GetUnit(pObj->m_nUnitId);
  // These are the life component's flags, whereas the respawn view's uState copies the object's
  // own state word. That word supplies just the active bit here.
  o.uState = pObj->m_life.m_uFlags;
  o.bActive = (pObj->m_uState & COrv7ObjBase::kActivated) != 0;
  const zylib::Vector4& v = pObj->GetPosition();
  o.afPosition[0] = v.x;
  o.afPosition[1] = v.y;
  o.afPosition[2] = v.z;
  // Row 2 of the rotation serves as the forward axis.
  const zylib::Vector4& f = pObj->m_current.m_mtxRotation.row[2];
  o.afForward[0] = f.x;
  o.afForward[1] = f.y;
  o.afForward[2] = f.z;
  o.fLife = pObj->m_life.m_fHitPoints;
  // Searches through the shared slot rule, so the local player's aircraft gets its slot even when
  // the member table does not list it. The first match wins.
  for (int32_t s = 0; s < kMemberSlots; ++s)
    if (MemberSlotObj(*m, s) == pObj) {
      o.nPlayerSlot = s;
      break;
    }
  o.bBot = pObj->IsBot();
  return true;
}

COrv7ObjBase* COrv7ObjBattleWorld::GetMemberSlotObj(int32_t nSlot) const {
  const COrv7ObjManager* m = Objects();
  return m && nSlot >= 0 && nSlot < kMemberSlots ? MemberSlotObj(*m, nSlot) : nullptr;
}

COrv7ObjBase* COrv7ObjBattleWorld::GetLocalPlayerObj() const {
  const COrv7ObjManager* m = Objects();
  return m ? m->GetPlayerObj() : nullptr;
}

void COrv7ObjBattleWorld::SetObjTeam(COrv7ObjBase* pObj, uint32_t uTeam) {
  if (!pObj) return;
  pObj->m_nSide = static_cast<int32_t>(uTeam);
  // Called after the side is stored, so the unit manager sees the object with its new side.
  Units()->OnObjectSideChanged(*pObj);
}

// A fixed capacity, independent of how many units are in use; the unit methods below accept a null
// unit.
int32_t COrv7ObjBattleWorld::GetUnitCount() const { return COrv7UnitManager::kUnits; }

COrv7Unit* COrv7ObjBattleWorld::GetUnit(int32_t n) const {
  return Units()->GetUnit(n);
}

int32_t COrv7ObjBattleWorld::GetUnitMemberCount(const COrv7Unit* pUnit) const { return pUnit ? pUnit->GetMemberCount() : 0; }

COrv7ObjBase* COrv7ObjBattleWorld::GetUnitMember(const COrv7Unit* pUnit, int32_t n) const {
  // A member is looked up only while an object manager exists, even though the unit itself may
  // outlive it.
  return pUnit && Objects() ? pUnit->GetMemberObj(n) : nullptr;
}

uint32_t COrv7ObjBattleWorld::GetUnitTeam(const COrv7Unit* pUnit) const {
  return pUnit ? static_cast<uint32_t>(pUnit->m_nSide) : 0u;
}

void COrv7ObjBattleWorld::SetUnitTeam(COrv7Unit* pUnit, uint32_t uTeam) {
  if (pUnit) pUnit->SetSide(static_cast<int32_t>(uTeam));
}

void COrv7ObjBattleWorld::StopUnitOrders(COrv7Unit* pUnit) {
  if (pUnit) pUnit->StopOrders();
}

uint32_t COrv7ObjBattleWorld::GetUnitActionFlags(const COrv7Unit* pUnit) const { return pUnit ? pUnit->m_uActionFlags : 0u; }

void COrv7ObjBattleWorld::SetUnitActionFlags(COrv7Unit* pUnit, uint32_t uFlags) {
  if (pUnit) pUnit->SetActionFlags(uFlags, -1.0f);
}

float COrv7ObjBattleWorld::GetUnitDamage(const COrv7Unit* pUnit) const { return pUnit ? pUnit->m_fDamagePercent : 0.0f; }

void COrv7ObjBattleWorld::TriggerUnits(uint32_t uTeam) {
  Units()->OnCapture(static_cast<int32_t>(uTeam));
}

bool COrv7ObjBattleWorld::GetCaptureSkill(int32_t nSlot, float* pfValue) const {
  // Requires a player record for the slot before the skill is asked for. As with the respawn
  // skill, the value is read right after its check and stays unwritten on false.
  if (nSlot < 0 || nSlot >= kMemberSlots || !COrv7OnlineGameInfo::GetInstance().GetPlayerOrNull(nSlot)) return false;
  COrv7SkillManager& skills = COrv7SkillManager::Get();
  if (!skills.CheckPlayerEffect(nSlot, 44)) return false;
  if (pfValue) *pfValue = skills.GetEffectValue();
  return true;
}

void COrv7ObjBattleWorld::StartPointEffects(COrv7ObjBase* const* apBases3) {
  CEffect* pEffect = CEffect::GetInstance();
  if (!pEffect || !apBases3) return;
  const COrv7Obj* apBase[3] = {apBases3[0], apBases3[1], apBases3[2]};
  // Rewritten in full on each start: bases {A, null, C} give true, false, true, after which
  // SetPointEffect ignores point 1. With no effect instance the function returns earlier and the
  // old flags remain. The array must have three entries, though each may be null.
  for (int32_t i = 0; i < 3; ++i) m_abMarker[i] = apBases3[i] != nullptr;
  pEffect->StartSlotEffects(apBase);
}

void COrv7ObjBattleWorld::SetPointEffect(int32_t nPoint, int32_t nColour) {
  // A point with no base in its marker's place shows no area effect rather than one at the
  // origin.
  CEffect* pEffect = CEffect::GetInstance();
  if (pEffect && nPoint >= 0 && nPoint < 3 && m_abMarker[nPoint]) pEffect->SetSlotEffect(nPoint, nColour);
}

int32_t COrv7ObjBattleWorld::GetTargetScore() const {
  // The index is (56 - 4) / 4 = 13, counted in 4-byte settings.
  return COrv7OnlineGameInfo::GetInstance().m_anRoomSettings[kTargetScoreSetting];
}

}  // namespace ORV
