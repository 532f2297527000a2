/*
 * Picks a target for an NPC aircraft in two stages. Select gathers objects by the order and the
 * rules and passes them to Offer, which files them in slots by aircraft class, ground and nearest
 * overall. BuildList then reads the slots in an order set by the role, and Choose runs both stages
 * and returns the first entry. Slots keep their contents between calls until Clear empties them,
 * so candidates of an earlier search still compete in the next one.
 */
#include "game/object/ObjNpcTargetSelector.h"

#include "game/mission/MissionData.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"

namespace ORV {
namespace {

constexpr uint32_t kDeadMask = 0x80007Fu;

bool IsAlive(const COrv7ObjBase* p) { return p && !p->m_life.IsDead(); }

float Distance2(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

int32_t ClassSlot(const COrv7ObjBase* p) {
  switch (p->m_nAircraftClass) {
    case 1: return COrv7Obj_NpcTargetSelector::kClass1;
    case 2: return COrv7Obj_NpcTargetSelector::kClass2;
    case 3: return COrv7Obj_NpcTargetSelector::kClass3;
    case 5: return COrv7Obj_NpcTargetSelector::kClass5;
    default: return COrv7Obj_NpcTargetSelector::kOther;
  }
}

bool IsPlayerKind(const COrv7ObjBase* p) { return p->IsPlayer() || p->IsOtherPlayer(); }

}  // namespace

void COrv7Obj_NpcTargetSelector::Clear() {
  for (int32_t i = 0; i < kSlots; ++i) {
    m_apSlot[i] = nullptr;
    // The empty distance is far above ordinary squared distances, so the first object offered
    // takes the slot without a special case.
    m_afDistance[i] = kEmpty;
  }
  for (COrv7ObjBase*& p : m_apList) p = nullptr;
  m_nList = 0;
  m_nWord = 0;
}

void COrv7Obj_NpcTargetSelector::Offer(COrv7ObjBase* pObj, float d) {
  if (!pObj) return;
  if (pObj->m_nKind == kObjKindGround) {
    m_apSlot[kGround] = pObj;
    m_afDistance[kGround] = d;
  } else {
    const int32_t s = ClassSlot(pObj);
    const COrv7ObjBase* pHeld = m_apSlot[s];
    // A player or bot takes a class slot from any other holder even when it is farther away. With
    // an NPC held at 100, a bot offered at 400 takes the slot, and an NPC offered later at 300
    // wins it back by distance. The nearest slot goes by distance alone and still holds the one at
    // 100.
    const bool bWins = pObj->IsPlayerOrBot() && !(pHeld && pHeld->IsPlayerOrBot());
    if (d < m_afDistance[s] || bWins) {
      m_apSlot[s] = pObj;
      m_afDistance[s] = d;
    }
  }
  if (d < m_afDistance[kNearest]) {
    m_apSlot[kNearest] = pObj;
    m_afDistance[kNearest] = d;
  }
}

int32_t COrv7Obj_NpcTargetSelector::CountCandidates() const {
  int32_t n = 0;
  // The nearest slot is left out because its object was also offered to one of these slots and
  // would be counted twice.
  for (int32_t s : {kClass1, kClass3, kClass2, kClass5, kGround, kOther}) n += m_apSlot[s] ? 1 : 0;
  return n;
}

// Rebuilds the list from the filled slots and returns its length; empty slots leave no gaps.
// Online, role 8 with only kClass5 and kOther filled gives those two in that order and returns 2.
int32_t COrv7Obj_NpcTargetSelector::BuildList(int32_t nRole) {
  static constexpr int32_t kRole1[] = {kClass2, kClass3, kClass5, kClass1, kGround, kOther};
  static constexpr int32_t kOnline[] = {kClass1, kGround, kClass5, kClass3, kClass2, kOther};
  static constexpr int32_t kOffline[] = {kNearest};
  static constexpr int32_t kDefault[] = {kClass2, kClass3, kClass5, kGround, kClass1, kOther};
  for (COrv7ObjBase*& p : m_apList) p = nullptr;
  m_nList = 0;
  const int32_t* pOrder = kDefault;
  int32_t nOrder = 6;
  if (nRole == 1) {
    pOrder = kRole1;
  } else if ((nRole >= 6 && nRole <= 14) || nRole == 17) {
    if (COrv7PlayMode::IsOnline()) {
      pOrder = kOnline;
    } else {
      pOrder = kOffline;
      // This order has a single entry, so the count must drop with it or the loop would read past
      // the array.
      nOrder = 1;
    }
  }
  for (int32_t i = 0; i < nOrder && m_nList < kListMax; ++i)
    if (COrv7ObjBase* p = m_apSlot[pOrder[i]]) m_apList[m_nList++] = p;
  return m_nList;
}

// A key other than 0 must be among the six. Key 0 passes only when all six are 0: with {7, 0, 0,
// 0, 0, 0} key 7 is allowed and key 0 is not.
bool COrv7Obj_NpcTargetSelector::IsAllowedKey(const SOrv7TargetRules& rules, int32_t nKey) {
  bool bAllZero = true;
  for (int32_t k : rules.anKeys) {
    if (k == nKey && k != 0) return true;
    bAllZero = bAllZero && k == 0;
  }
  return nKey == 0 && bAllZero;
}

bool COrv7Obj_NpcTargetSelector::IsAllowedTarget(const SOrv7TargetRules& rules, COrv7ObjBase* pObj) {
  return pObj && IsAllowedKey(rules, pObj->GetDfmValueA());
}

bool COrv7Obj_NpcTargetSelector::IsAllowedTarget(const COrv7Unit* pUnit, COrv7ObjBase* pObj) {
  SOrv7TargetRules rules;
  if (const COrv7MissionData* pData = COrv7MissionData::GetInstance(); pData && pUnit) {
    SOrv7TargetRules fromData;
    // Read into a separate record, so a failed lookup leaves the defaults untouched.
    if (pData->GetUnitTargetRules(pUnit->GetUnitId(), &fromData)) rules = fromData;
  }
  return IsAllowedTarget(rules, pObj);
}

// Measures from the unit's position, not the owner's. Control bits 0x5 are tested first, so a
// value such as 0x3 takes the member search and not the player branch.
void COrv7Obj_NpcTargetSelector::GatherFromMembers(const COrv7Unit* pUnit, const SOrv7TargetRules& rules) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pUnit || !pManager || !m_pOwner) return;
  const float r2 = rules.fSearchRadius * rules.fSearchRadius;
  const zylib::Vector4& at = pUnit->m_current.m_vPosition;
  const uint32_t uControl = m_pOwner->m_attribute.m_uControl;
  if ((uControl & 0x5u) != 0) {
    for (int32_t i = 0; i < COrv7ObjManager::kMembers; ++i) {
      COrv7ObjBase* p = pManager->GetMemberObj(i);
      if (!IsAlive(p) || !p->HasState(COrv7ObjBase::kActive)) continue;
      const float d = Distance2(p->m_current.m_vPosition, at);
      if (d <= r2) Offer(p, d);
    }
  } else if ((uControl & 0xAu) != 0) {
    COrv7ObjBase* p = pManager->GetPlayerObj();
    // The search radius is not applied here: the player is offered at whatever distance it is.
    if (IsAlive(p) && p->HasState(COrv7ObjBase::kActivated)) Offer(p, Distance2(p->m_current.m_vPosition, at));
  }
}

void COrv7Obj_NpcTargetSelector::GatherFromUnits(const SOrv7TargetOrder& order, const SOrv7TargetRules& rules) {
  if (!m_pOwner) return;
  const float f2 = order.fRange * order.fRange;
  const float r2 = rules.fSearchRadius * rules.fSearchRadius;
  const COrv7UnitManager& units = COrv7UnitManager::GetInstance();
  for (int32_t u = 0; u < COrv7UnitManager::kUnits; ++u) {
    const COrv7Unit* pUnit = units.GetUnit(u);
    if (!pUnit || pUnit->GetMemberCount() <= 0) continue;
    // Sides are compared as bit masks, so one shared bit rules the unit out. The flags rule it out
    // only when both bits of 0x5 are set.
    if ((pUnit->m_nSide & m_pOwner->m_nSide) != 0 || (pUnit->GetFlags() & 0x5u) == 0x5u) continue;
    for (int32_t m = pUnit->GetMemberCount() - 1; m >= 0; --m) {
      COrv7ObjBase* p = pUnit->GetMemberObj(m);
      if (!p) continue;
      // Under the NPC restriction a player is still let through when its key is among the allowed
      // ones.
      if (rules.bNpcOnly && IsPlayerKind(p) && !IsAllowedTarget(rules, p)) continue;
      if (!p->m_pFlight || !p->IsTargetable()) continue;
      const float d = Distance2(p->m_current.m_vPosition, m_pOwner->m_current.m_vPosition);
      // Either radius is enough here, so the larger one decides.
      if (d <= f2 || d <= r2) Offer(p, d);
    }
  }
}

// Works through the order's forms in turn: the own unit's member search, then no given unit, then
// a named unit with or without a named member. Results go into the slots, and finding nothing
// leaves them as they were.
void COrv7Obj_NpcTargetSelector::Select(const SOrv7TargetOrder& order, const SOrv7TargetRules& rules) {
  if (!m_pOwner) return;
  const COrv7Unit* pOwnUnit = COrv7UnitManager::GetInstance().GetUnit(m_pOwner->m_nUnitId);
  const float f2 = order.fRange * order.fRange;
  const float r2 = rules.fSearchRadius * rules.fSearchRadius;
  if (order.uUnit == 0xFFFE && order.uMember == 0xFFFE) {
    GatherFromMembers(pOwnUnit, rules);
    return;
  }
  if (order.uUnit == 0xFFFF) {
    const COrv7ObjManager* pManager = CurrentObjManager();
    COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
    if (pPlayer && pPlayer->m_nSide != m_pOwner->m_nSide && m_pOwner->m_nCategory != 4 && IsAlive(pPlayer) &&
        order.nMode != 2) {
      const float d = Distance2(pPlayer->m_current.m_vPosition, m_pOwner->m_current.m_vPosition);
      if (d < f2 && d < r2) {
        // A player within both radii is the only candidate of this call, as the search through the
        // units is skipped.
        Offer(pPlayer, d);
        return;
      }
    }
    GatherFromUnits(order, rules);
    return;
  }
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(static_cast<int32_t>(order.uUnit));
  if (!pUnit) return;
  const bool bModeOk = order.nMode == 0 || (order.nMode == 1 && !rules.bNpcOnly) || (order.nMode == 2 && rules.bNpcOnly);
  if (!bModeOk) return;
  if (order.uMember != 0xFFFF) {
    COrv7ObjBase* p = pUnit->GetMemberObj(static_cast<int32_t>(order.uMember));
    if (!IsAlive(p) || !p->HasState(COrv7ObjBase::kActivated)) return;
    // A named member is measured from its own unit's position and against the search radius only.
    // The loop below measures from the owner and needs both radii.
    const float d = Distance2(p->m_current.m_vPosition, pUnit->m_current.m_vPosition);
    if (d <= r2) Offer(p, d);
    return;
  }
  for (int32_t m = 0; m < pUnit->GetMemberCount(); ++m) {
    COrv7ObjBase* p = pUnit->GetMemberObj(m);
    if (!p) continue;
    if (p->m_pFlight && p->m_pFlight->m_missionData.m_pMember &&
        p->m_pFlight->m_missionData.m_pMember->nHoldValue == 0x7FFFFFFF)
      continue;
    const float d = Distance2(p->m_current.m_vPosition, m_pOwner->m_current.m_vPosition);
    if (d <= f2 && d <= r2) Offer(p, d);
  }
}

COrv7ObjBase* COrv7Obj_NpcTargetSelector::Choose(int32_t nRole) {
  if (!m_pOwner || !m_pOwner->m_pFlight) return nullptr;
  SOrv7TargetOrder order;
  // The order keeps its default of no given unit, so Select tries the player first. With an engage
  // distance of 5000 and a data radius of 3000, a player at 4000 fails that test, but the unit
  // search may still offer it, since 4000 is within 5000.
  order.fRange = m_pOwner->m_pFlight->m_fEngageDistance;
  SOrv7TargetRules rules;
  rules.fSearchRadius = m_pOwner->m_pFlight->m_fEngageDistance;
  // The owner's unit data may give its own allowed keys and search radius.
  if (const COrv7MissionData* pData = COrv7MissionData::GetInstance()) {
    SOrv7TargetRules fromData;
    if (pData->GetUnitTargetRules(m_pOwner->m_nUnitId, &fromData)) rules = fromData;
  }
  Select(order, rules);
  return BuildList(nRole) > 0 ? m_apList[0] : nullptr;
}

}  // namespace ORV
