// The holder of the map's "SBT2" block (the map-object grid). The grid itself is not read yet:
// the holder keeps the block when it begins with the magic and says whether one is held.
#pragma once
#include <cstdint>

namespace ORV {

class CMapDataHolder {
public:
  // Keeps the block when it is at least 4 bytes and begins with "SBT2", else holds nothing.
  void SetData(const void* pItem, uint32_t uSize);
  void Clear();
  const void* GetData() const { return m_pData; }
  uint32_t GetSize() const { return m_uSize; }

private:
  const void* m_pData = nullptr;
  uint32_t m_uSize = 0;
};

// Created on first use, empty.
CMapDataHolder& GetMapDataHolder();

}  // namespace ORV
