/*
 * Answers the radio code's questions about the game world by reading the managers at the moment of
 * each call, so no game state is cached here. One static instance is handed to the base class as
 * the current world, and its queries go on to the object manager, unit manager, HUD, arms manager
 * and flight-path database. Where a manager or object is absent the answer is neutral: false, 0 or
 * -1. References to other objects leave as ids, not pointers, and pass through one helper that
 * filters them.
 */
#include "game/object/ObjRadioWorld.h"

#include "game/ai/path/AsmPath.h"
#include "game/ai/path/FlightPathDataBase.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/flight/ObjDfm.h"
#include "game/hud/Hud.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjManager.h"
#include "game/unit/UnitManager.h"

namespace ORV {

namespace {
COrv7ObjRadioWorld g_radioWorld;

// Accepts 0 to 65534, which fit the 16-bit id of the snapshot; 65535, anything outside and a null
// object become -1.
int32_t IdOf(const COrv7ObjBase* p) { return p && p->m_nObjId >= 0 && p->m_nObjId < 0xFFFF ? p->m_nObjId : -1; }
}  // namespace

void COrv7ObjRadioWorld::Install(bool bOn) {
  // Uninstalling clears the instance only while it is still this one, so a world that other code
  // has set since stays in place.
  if (bOn) COrv7RadioWorld::SetInstance(&g_radioWorld);
  else if (&COrv7RadioWorld::Get() == &g_radioWorld) COrv7RadioWorld::SetInstance(nullptr);
}

int32_t COrv7ObjRadioWorld::ObjSlotCount() const { return CurrentObjManager() ? COrv7ObjManager::kSlots : 0; }

bool COrv7ObjRadioWorld::GetObj(int32_t nId, SRadioObj* pOut) const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager || nId < 0 || nId >= COrv7ObjManager::kSlots) return false;
  COrv7ObjBase* p = pManager->GetObj(nId);
  if (!p) return false;
  SRadioObj& o = *pOut;
  // Start from the defaults, so a reused output carries nothing over from another object; the DFM
  // fields below are written only when the component exists. The early returns above leave the
  // output untouched.
  o = SRadioObj();
  o.id = static_cast<uint16_t>(nId);
  const zylib::Vector4& at = p->GetPosition();
  o.x = at.x;
  o.y = at.y;
  o.z = at.z;
  o.stateFlags = p->m_attribute.m_uFlags;
  o.lifeFlags = p->m_life.m_uFlags;
  o.controlFlags = p->m_attribute.m_uStatus;
  o.activeFlags = p->m_uState;
  o.category = p->GetCategory();
  o.aircraftClass = p->m_nAircraftClass;
  o.kind = p->GetKind();
  o.type = static_cast<int32_t>(p->GetTypeId());
  o.team = static_cast<uint32_t>(p->m_nSide);
  o.targetId = IdOf(p->GetTarget());
  o.unitIndex = p->m_nUnitId >= 0 && p->m_nUnitId < 0xFFFF ? p->m_nUnitId : -1;
  o.onlineSlot = p->m_pOnline ? p->m_pOnline->m_nMemberIndex : -1;
  o.talkerName = p->m_attribute.m_uNameKey;
  o.secondKey = p->m_attribute.m_uSecondNameKey;
  o.isPlayer = p->IsPlayer() ? 1 : 0;
  o.inDfm = p->IsInDfm() ? 1 : 0;
  if (COrv7Obj_Dfm* pDfm = p->GetDfm()) {
    o.hasDfm = 1;
    o.dfmFlags = pDfm->m_uFlags;
    o.dfmActive = (pDfm->m_uFlags & 0x1) != 0;
  }
  o.damagePercent = p->m_life.GetDamagePercent();
  return true;
}

int32_t COrv7ObjRadioWorld::PlayerId() const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? IdOf(pManager->GetPlayerObj()) : -1;
}

int32_t COrv7ObjRadioWorld::MemberSlotObj(int32_t nSlot) const {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager && nSlot >= 0 && nSlot < COrv7ObjManager::kMembers ? IdOf(pManager->GetMemberSlotObj(nSlot)) : -1;
}

namespace {
COrv7Unit* UnitAt(int32_t n) { return COrv7UnitManager::GetInstance().GetUnit(n); }
}  // namespace

int32_t COrv7ObjRadioWorld::UnitCount() const { return COrv7UnitManager::kUnits; }
bool COrv7ObjRadioWorld::UnitExists(int32_t n) const { return UnitAt(n) != nullptr; }
bool COrv7ObjRadioWorld::UnitActive(int32_t n) const {
  const COrv7Unit* p = UnitAt(n);
  return p && (p->GetFlags() & COrv7Unit::kAppeared) != 0;
}
uint32_t COrv7ObjRadioWorld::UnitTeam(int32_t n) const {
  const COrv7Unit* p = UnitAt(n);
  return p ? static_cast<uint32_t>(p->m_nSide) : 0;
}
int32_t COrv7ObjRadioWorld::UnitMemberCount(int32_t n) const {
  const COrv7Unit* p = UnitAt(n);
  return p ? p->GetMemberCount() : 0;
}
int32_t COrv7ObjRadioWorld::UnitMember(int32_t n, int32_t i) const {
  const COrv7Unit* p = UnitAt(n);
  // The index is held against the current member count first, so a stale one gives -1, the same
  // answer as an empty member.
  return p && i >= 0 && i < p->GetMemberCount() ? IdOf(p->GetMemberObj(i)) : -1;
}
bool COrv7ObjRadioWorld::UnitPosition(int32_t n, float* pXyz) const {
  const COrv7Unit* p = UnitAt(n);
  if (!p) return false;
  pXyz[0] = p->m_current.m_vPosition.x;
  pXyz[1] = p->m_current.m_vPosition.y;
  pXyz[2] = p->m_current.m_vPosition.z;
  return true;
}

uint32_t COrv7ObjRadioWorld::HudDisplayFlags() const {
  const COrv7Hud* p = COrv7Hud::GetInstance();
  return p ? const_cast<COrv7Hud*>(p)->GetParameter().GetFlags() : 0;
}

bool COrv7ObjRadioWorld::HasTrackedWeaponType(uint32_t uType) const {
  const COrv7ArmsManager* p = COrv7ArmsManager::GetInstance();
  if (!p) return false;
  // Null entries are skipped, and the first weapon of the type settles the answer.
  for (int32_t i = 0; i < p->GetTrackedCount(); ++i)
    if (const COrv7Arms* a = p->GetTrackedArmsAt(i); a && a->GetType() == uType) return true;
  return false;
}

int32_t COrv7ObjRadioWorld::AsmPathAllFlagged(uint32_t uPath) const {
  const COrv7FlightPathDataBase* pBase = COrv7FlightPathDataBase::GetInstance();
  const COrv7AsmPath* pPath = pBase ? pBase->FindAsmPath(static_cast<int32_t>(uPath)) : nullptr;
  if (!pPath) return -1;
  // Keep 0 and -1 apart: 0 means the course exists but is not fully flagged.
  return pPath->IsAllFlagged() ? 1 : 0;
}

void COrv7ObjRadioWorld::ShowSubtitle(uint32_t uSpeakerText, uint32_t uArgb, uint32_t uLineText) {
  if (COrv7Hud* p = COrv7Hud::GetInstance()) p->ShowRadioSubtitle(uSpeakerText, uArgb, uLineText);
}

}  // namespace ORV
