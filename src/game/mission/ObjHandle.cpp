/*
 * Fills and resolves object handles through installed callbacks, which keeps this code independent
 * of the object library; without them handles resolve to null.
 */
#include "game/mission/ObjHandle.h"

namespace ORV {

namespace {
SObjHandleResolver g_resolver;
}  // namespace

void SetObjHandleResolver(const SObjHandleResolver& resolver) { g_resolver = resolver; }

void COrv7ObjHandle::Set(const COrv7ObjBase* pObj) {
  if (pObj && g_resolver.pfnIdentify) {
    int32_t nId = -1;
    int32_t nGeneration = 0;
    g_resolver.pfnIdentify(pObj, nId, nGeneration);
    // Only the low bits are kept: generation 260 is stored as 4, and id -1 stays -1.
    m_nId = static_cast<int16_t>(nId & 0xFFFF);
    m_uGeneration = static_cast<uint8_t>(nGeneration & 0xFF);
  } else {
    m_nId = -1;
    m_uGeneration = 0xFF;
  }
  m_uZero = 0;
}

COrv7ObjBase* COrv7ObjHandle::Get() const {
  return g_resolver.pfnFind ? g_resolver.pfnFind(m_nId, m_uGeneration) : nullptr;
}

// Two handles that both resolve to nothing are not the same.
bool COrv7ObjHandle::IsSame(const COrv7ObjHandle& other) const {
  const COrv7ObjBase* pObj = Get();
  return pObj && pObj == other.Get();
}

bool COrv7ObjHandle::IsObject(const COrv7ObjBase* pObj) const {
  const COrv7ObjBase* pMine = Get();
  return pMine && pMine == pObj;
}

}  // namespace ORV
