// Objects of camera tests registered with a current object manager for the life of the scope.
#pragma once
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace camerafakes {

// Makes object manager 0 current; registers objects and removes them at the end.
class ObjectScope {
public:
  ObjectScope() {
    m_pManager = ORV::GetObjManager(0);
    ORV::SetCurrentObjManager(m_pManager);
  }
  // The objects may be gone already: their slots are emptied without touching them.
  ~ObjectScope() {
    for (int32_t i = 0; i < m_nCount; ++i) {
      if (m_anSlots[i] >= 0 && m_pManager->m_apObjects[m_anSlots[i]] == m_apObjects[i]) {
        m_pManager->m_apObjects[m_anSlots[i]] = nullptr;
        --m_pManager->m_nCount;
      }
      if (m_pManager->m_pPlayer == m_apObjects[i]) m_pManager->m_pPlayer = nullptr;
      for (ORV::COrv7ObjBase*& p : m_pManager->m_apMembers)
        if (p == m_apObjects[i]) p = nullptr;
    }
    ORV::SetCurrentObjManager(nullptr);
  }
  ObjectScope(const ObjectScope&) = delete;
  ObjectScope& operator=(const ObjectScope&) = delete;

  void Add(ORV::COrv7ObjBase* pObj) {
    const int32_t nSlot = m_pManager->RegisterObj(pObj, ORV::kObjIdAnyFree);
    if (m_nCount < 8) {
      m_anSlots[m_nCount] = nSlot;
      m_apObjects[m_nCount++] = pObj;
    }
  }
  void Remove(ORV::COrv7ObjBase* pObj) {
    if (pObj->m_nObjId >= 0) m_pManager->UnregisterObj(pObj, ORV::kObjIdNone);
  }

private:
  ORV::COrv7ObjManager* m_pManager = nullptr;
  ORV::COrv7ObjBase* m_apObjects[8] = {};
  int32_t m_anSlots[8] = {};
  int32_t m_nCount = 0;
};

}  // namespace camerafakes
