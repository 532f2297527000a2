/*
 * Fills a target descriptor from an object, a unit member or a slot; each route ends in Set.
 */
#include "game/object/ObjComponents.h"

#include "game/object/ObjBase.h"
#include "game/object/ObjManager.h"

namespace ORV {

void COrv7Obj_TargetDesc::Set(const COrv7ObjBase* pObj) {
  m_handle.Set(pObj);
  m_nId = pObj ? pObj->m_nObjId : -1;
  m_nGeneration = pObj ? pObj->m_nGeneration : -1;
}

void COrv7Obj_TargetDesc::SetByUnit(int32_t nUnit, int32_t nMember) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  // Without a current manager Set gets null, so the old target goes as in Reset, not kept.
  Set(pManager ? pManager->GetUnitMemberObj(nUnit, nMember) : nullptr);
}

void COrv7Obj_TargetDesc::SetBySlot(int32_t nId) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  Set(pManager ? pManager->GetObj(nId) : nullptr);
}

void COrv7Obj_TargetDesc::Reset() { Set(nullptr); }

}  // namespace ORV
