/*
 * Takes a snapshot of a launched weapon's shooter, target and mission for ApplyArmsReset to read.
 * The output goes back to its defaults first, then gets the play-wide and target values, then the
 * shooter's, so a weapon without an owner still carries the former. The record and gunner pointers
 * borrow the shooter's memory.
 */
#include "game/arms/classes/ArmsOwnerData.h"

#include "app/info/InfoTables.h"
#include "game/arms/Arms.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/mission/MissionData.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjComponents.h"

namespace ORV {

const SArmsWeaponRecord* GetOwnerWeaponRecord(const COrv7ObjBase* pOwner, int32_t nSlot) {
  const COrv7Obj_Flight* pFlight = pOwner ? pOwner->m_pFlight : nullptr;
  if (!pFlight || !pFlight->m_pWeaponRecords || nSlot < 0 || nSlot >= pFlight->m_nWeaponRecords) return nullptr;
  return &pFlight->m_pWeaponRecords[nSlot];
}

void GatherArmsOwnerData(const COrv7Arms& weapon, SArmsOwnerData* pOut) {
  *pOut = SArmsOwnerData{};
  pOut->nShotSerial = weapon.m_nShotSerial;
  pOut->bAuthority = COrv7PlayMode::HasAuthority();
  if (const COrv7MissionData* pMission = COrv7MissionData::GetInstance()) {
    pOut->fHeliGunSpread = pMission->GetHeliGunSpread();
    pOut->fHeliGunValue = pMission->GetHeliGunValue();
  }
  const int32_t nMission = COrv7PlayMode::GetCurrentMissionId();
  // A negative mission id skips the lookup and leaves the flag false.
  pOut->bMissionKind5 = nMission >= 0 && COrv7MissionInformation::GetInstance().GetPlayType(nMission) == 5;
  if (COrv7ObjBase* pTarget = weapon.GetTarget()) pOut->bTargetLocalPlayerInDfm = pTarget->IsPlayer() && pTarget->IsInDfm();
  COrv7ObjBase* pOwner = weapon.GetOwner();
  // Leaves bHasOwner false and both pointers null; the reset rules test those pointers before
  // reading through them.
  if (!pOwner) return;
  pOut->bLocalPlayerInDfm = pOwner->IsPlayer() && pOwner->IsInDfm();
  pOut->nCategory = pOwner->m_nCategory;
  pOut->bHasOwner = true;
  pOut->bPlayer = pOwner->IsPlayer();
  pOut->bBot = pOwner->IsBot();
  pOut->bSupport = pOwner->IsSupportAircraft();
  pOut->nAirframeClass = pOwner->m_nAircraftClass;
  pOut->nUnitId = pOwner->m_nUnitId;
  pOut->nMemberIndex = pOwner->m_nMemberIndex;
  pOut->pRecord = GetOwnerWeaponRecord(pOwner, weapon.m_uSalvoIndex);
  pOut->pGunner = pOwner->m_pGunnerValues;
}

}  // namespace ORV
