/*
 * Applies the mission data's online adjustments to live units. Apply hands a temporary target to
 * the mission data, which then drives the changes through it. Values and radii reach a unit's
 * member objects by a walk over its members, while an order change gets a writable pointer into
 * the order data together with its byte limit.
 */
#include "game/unit/UnitAdjustTarget.h"

#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/unit/UnitManager.h"

namespace ORV {
namespace {

// An unknown unit or an empty member slot is passed over silently, so the setters need no checks
// of their own.
template <class F>
void ForMembers(int32_t nUnit, F f) {
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(nUnit);
  if (!pUnit) return;
  for (int32_t i = 0; i < pUnit->GetMemberCount(); ++i)
    if (COrv7ObjBase* p = pUnit->GetMemberObj(i)) f(*p);
}

}  // namespace

void COrv7UnitAdjustTarget::SetMembersValueAndRadius(int32_t nUnit, float fValue) {
  ForMembers(nUnit, [fValue](COrv7ObjBase& o) {
    if (o.m_pFlight) o.m_pFlight->m_missionData.m_fCoopValue = fValue;
    o.m_model.SetRadius(fValue);
  });
}

void COrv7UnitAdjustTarget::SetMembersSecondValue(int32_t nUnit, float fValue) {
  ForMembers(nUnit, [fValue](COrv7ObjBase& o) {
    if (o.m_pFlight) o.m_pFlight->m_missionData.m_fCoopSecondValue = fValue;
  });
}

uint8_t* COrv7UnitAdjustTarget::GetOrderEntry(int32_t nUnit, int32_t nList, int32_t nEntry, int32_t nKind,
                                              size_t* pnBytes) {
  *pnBytes = 0;
  COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(nUnit);
  // The requested kind must match the stored step, so a caller never writes one kind's fields over
  // another kind's record.
  if (!pUnit || nKind < 0 || pUnit->m_mainOrder.GetStepKind(nList, nEntry) != nKind) return nullptr;
  const COrv7Unit_MainOrder& order = pUnit->m_mainOrder;
  const uint8_t* p = order.GetStepData(nList, nEntry, 1);
  if (!p) return nullptr;
  *pnBytes = order.m_bounds.BytesAfter(p);
  // The order data is the mission's loaded tree, which the adjustments change in place.
  return const_cast<uint8_t*>(p);
}

void COrv7UnitAdjustTarget::Apply() {
  const COrv7MissionData* pData = COrv7MissionData::GetInstance();
  if (!pData) return;
  COrv7UnitAdjustTarget target;
  pData->ApplyOnlineUnitAdjustments(target);
}

}  // namespace ORV
