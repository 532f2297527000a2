/*
 * Turns object handles into objects and back. The ids of the three sides lead to proxies held
 * here, other non-negative ids to the current manager's slots, and what matches nothing gives
 * null. InstallObjHandleResolver hands both directions to the handle code, so it has to run before
 * handles are resolved this way.
 */
#include "game/object/core/ObjProxies.h"

#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

namespace {
// Constructed before main and destroyed at exit.
COrv7ObjBase g_playerSideProxy;
COrv7ObjBase g_oppositeSideProxy;
COrv7ObjBase g_neutralProxy;

void IdentifyObj(const COrv7ObjBase* pObj, int32_t& nId, int32_t& nGeneration) {
  nId = pObj->m_nObjId;
  nGeneration = pObj->m_nGeneration;
}

COrv7ObjBase* FindObj(int16_t nId, uint8_t uGeneration) {
  switch (nId) {
    case kObjIdPlayerSide: return &g_playerSideProxy;
    case kObjIdOppositeSide: return &g_oppositeSideProxy;
    case kObjIdNeutral: return &g_neutralProxy;
    default: break;
  }
  if (nId < 0) return nullptr;
  const COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pObj = pManager ? pManager->GetObj(nId) : nullptr;
  // A handle whose generation differs from that of the object now in the slot resolves to null.
  if (!pObj || static_cast<uint32_t>(uGeneration) != static_cast<uint32_t>(pObj->m_nGeneration)) return nullptr;
  return pObj;
}
}  // namespace

COrv7ObjBase& GetPlayerSideProxy() { return g_playerSideProxy; }
COrv7ObjBase& GetOppositeSideProxy() { return g_oppositeSideProxy; }
COrv7ObjBase& GetNeutralProxy() { return g_neutralProxy; }

void InstallObjHandleResolver() {
  SObjHandleResolver resolver;
  resolver.pfnIdentify = &IdentifyObj;
  resolver.pfnFind = &FindObj;
  SetObjHandleResolver(resolver);
}

bool IsGameObjKind(const COrv7Obj* pObj) { return pObj && pObj->m_nKind >= 1 && pObj->m_nKind <= 31; }

}  // namespace ORV
