#include "game/arms/classes/ArmsOwnerData.h"

#include "game/arms/Arms.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/mission/PlayMode.h"

namespace ORV {

void GatherArmsOwnerData(const COrv7Arms& weapon, SArmsOwnerData* pOut) {
  *pOut = SArmsOwnerData{};
  pOut->nShotSerial = weapon.m_nShotSerial;
  pOut->bAuthority = COrv7PlayMode::HasAuthority();
  const COrv7ObjBase* pOwner = weapon.GetOwner();
  if (!pOwner) return;
  pOut->bHasOwner = true;
  pOut->bPlayer = pOwner->IsPlayer();
  pOut->bBot = pOwner->IsBot();
  pOut->bSupport = pOwner->IsSupportAircraft();
  pOut->nUnitId = pOwner->m_nUnitId;
  pOut->nMemberIndex = pOwner->m_nMemberIndex;
}

}  // namespace ORV
