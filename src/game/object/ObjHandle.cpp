/*
 * Stores an object as id and generation and looks it up again on each use, so a handle whose
 * generation no longer matches gives null and not a different object. Three reserved ids stand for
 * static proxies.
 */
#include "game/object/ObjHandle.h"

#include "game/object/ObjBase.h"
#include "game/object/ObjManager.h"

namespace ORV {

namespace {
// Constructed before main and destroyed at exit.
COrv7ObjBase g_playerSideProxy;
COrv7ObjBase g_oppositeSideProxy;
COrv7ObjBase g_neutralProxy;
}  // namespace

COrv7ObjBase& GetPlayerSideProxy() { return g_playerSideProxy; }
COrv7ObjBase& GetOppositeSideProxy() { return g_oppositeSideProxy; }
COrv7ObjBase& GetNeutralProxy() { return g_neutralProxy; }

void COrv7ObjHandle::Set(const COrv7ObjBase* pObj) {
  if (pObj) {
    m_nId = static_cast<int16_t>(pObj->m_nObjId & 0xFFFF);
    m_uGeneration = static_cast<uint8_t>(pObj->m_nGeneration & 0xFF);
  } else {
    m_nId = -1;
    m_uGeneration = 0xFF;
  }
  m_uZero = 0;
}

COrv7ObjBase* COrv7ObjHandle::Get() const {
  // The proxies live outside the manager, so they resolve without one and without a generation
  // check.
  switch (m_nId) {
    case kObjIdPlayerSide: return &g_playerSideProxy;
    case kObjIdOppositeSide: return &g_oppositeSideProxy;
    case kObjIdNeutral: return &g_neutralProxy;
    default: break;
  }
  if (m_nId < 0) return nullptr;
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pObj = pManager ? pManager->GetObj(m_nId) : nullptr;
  if (!pObj || static_cast<uint32_t>(m_uGeneration) != static_cast<uint32_t>(pObj->m_nGeneration)) return nullptr;
  return pObj;
}

// Two handles that resolve to nothing are not the same, even with equal ids.
bool COrv7ObjHandle::IsSame(const COrv7ObjHandle& other) const {
  const COrv7ObjBase* pObj = Get();
  return pObj && pObj == other.Get();
}

bool COrv7ObjHandle::IsObject(const COrv7ObjBase* pObj) const {
  const COrv7ObjBase* pMine = Get();
  return pMine && pMine == pObj;
}

bool IsGameObjKind(const COrv7Obj* pObj) { return pObj && pObj->m_nKind >= 1 && pObj->m_nKind <= 31; }

}  // namespace ORV
