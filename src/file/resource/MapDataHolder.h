// The holder of the map's "SBT2" block (map package item 21, the map-object grid) and the grid
// index over it. The block begins with
//   0  "SBT2"
//   4  u16  grid width in cells (a power of two)
//   8  u16  cell size in world units
// The objects in the cells are not read yet.
#pragma once
#include <cstdint>

namespace ORV {

class CMapDataHolder {
public:
  static constexpr uint32_t kHeaderSize = 10;

  // Keeps the block and computes the index mask (width - 1) when the uSize bytes hold the header,
  // begin with "SBT2", and give a power-of-two width and a cell size above 0; otherwise the holder
  // is cleared and false is returned.
  bool AttachGrid(const void* pData, uint32_t uSize);
  // The map loader's name for AttachGrid.
  void SetData(const void* pItem, uint32_t uSize) { AttachGrid(pItem, uSize); }
  void Clear();
  const void* GetData() const { return m_pData; }
  uint32_t GetSize() const { return m_uSize; }
  uint32_t GetMask() const { return m_uMask; }
  uint16_t GetWidth() const;
  uint16_t GetCellSize() const;

  // The cell under a position: x = ((width / 2) x cell size + 0.5 + position x) / cell size rounded
  // down, masked (so positions wrap around the grid, also below its start), z likewise with
  // position z. False without a grid, or when a position is not finite or too large to convert.
  bool GetGridCell(const float* pPosition, int32_t* pX, int32_t* pZ) const;

private:
  const void* m_pData = nullptr;
  uint32_t m_uSize = 0;
  uint32_t m_uMask = 0;
};

// Created on first use, empty, kept for the process.
CMapDataHolder& GetMapDataHolder();

}  // namespace ORV
