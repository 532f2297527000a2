/*
 * Builds a unit's aircraft with the installed maker and files it in the current object manager,
 * giving the caller either a registered object or null.
 */
#include "game/unit/UnitAircraftObject.h"

#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"

namespace ORV {

namespace {
UnitAircraftMaker g_pfnMaker = nullptr;
}  // namespace

void SetUnitAircraftMaker(UnitAircraftMaker pfnMaker) { g_pfnMaker = pfnMaker; }

COrv7ObjBase* CreateUnitAircraftObject(int32_t nUnit, int32_t nKind, int32_t nSlot) {
  COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager || !g_pfnMaker || !COrv7UnitManager::GetInstance().GetUnit(nUnit)) return nullptr;
  COrv7ObjBase* pObj = g_pfnMaker(nUnit, nKind);
  if (!pObj) return nullptr;
  pObj->m_nUnitId = nUnit;
  pObj->m_nMemberIndex = 0;
  if (pManager->RegisterObj(pObj, nSlot) < 0) {
    // After a refused registration the caller gets just null, so the new object has to be
    // destroyed here.
    DestroyObj(pObj);
    return nullptr;
  }
  return pObj;
}

}  // namespace ORV
