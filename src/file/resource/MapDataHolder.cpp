#include "file/resource/MapDataHolder.h"

#include <cstring>

namespace ORV {

void CMapDataHolder::SetData(const void* pItem, uint32_t uSize) {
  Clear();
  if (!pItem || uSize < 4 || std::memcmp(pItem, "SBT2", 4) != 0) return;
  m_pData = pItem;
  m_uSize = uSize;
}

void CMapDataHolder::Clear() {
  m_pData = nullptr;
  m_uSize = 0;
}

CMapDataHolder& GetMapDataHolder() {
  static CMapDataHolder s_holder;
  return s_holder;
}

}  // namespace ORV
