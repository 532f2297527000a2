/*
 * Reads terrain heights out of a mission's path grid block without copying it. SetGrid checks the
 * header and the size before it stores a pointer into the block, and later lookups rely on the
 * stored width and depth alone, so the block must stay in place while in use.
 */
#include "game/ai/bot/PathfindingGrid.h"

#include <cmath>
#include <cstring>

namespace ORV {
namespace {

float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof(f));
  return f;
}

// Cells along one axis, or -1 for extents that do not make a grid.
int64_t CellCount(float fMax, float fMin) {
  // Rounded up so that a part cell counts: 990 m gives 49.5, hence 50. The cap below keeps each
  // count within int32 and the product of two within 64 bits.
  const float fCells = std::ceil((fMax - fMin) * COrv7PathfindingGrid::kInverseCellSize);
  if (!std::isfinite(fCells) || fCells < 0.0f || fCells > static_cast<float>(INT32_MAX / 2)) return -1;
  return static_cast<int64_t>(fCells);
}

}  // namespace

bool COrv7PathfindingGrid::SetGrid(const void* pBlock, size_t nBlockSize) {
  if (pBlock == nullptr || nBlockSize < kHeaderSize) {
    Clear();
    return pBlock == nullptr;
  }
  const auto* p = static_cast<const uint8_t*>(pBlock);
  const float fMaxX = ReadFloat(p), fMinX = ReadFloat(p + 4);
  const float fMaxZ = ReadFloat(p + 8), fMinZ = ReadFloat(p + 12);
  const int64_t nWidth = CellCount(fMaxX, fMinX);
  const int64_t nDepth = CellCount(fMaxZ, fMinZ);
  // A base cost that is not finite would make every cell's cost undefined.
  if (nWidth < 0 || nDepth < 0 || !std::isfinite(ReadFloat(p + 16)) ||
      static_cast<uint64_t>(nWidth) * static_cast<uint64_t>(nDepth) > nBlockSize - kHeaderSize) {
    Clear();
    return false;
  }
  m_pGridData = p + 16;
  m_nWidth = static_cast<int32_t>(nWidth);
  m_nDepth = static_cast<int32_t>(nDepth);
  m_fMaxX = fMaxX;
  m_fMinX = fMinX;
  m_fMaxZ = fMaxZ;
  m_fMinZ = fMinZ;
  return true;
}

void COrv7PathfindingGrid::Clear() { *this = COrv7PathfindingGrid(); }

float COrv7PathfindingGrid::GetBaseCost() const { return m_pGridData ? ReadFloat(m_pGridData) : 0.0f; }

bool COrv7PathfindingGrid::IsInside(int32_t nX, int32_t nY) const {
  return nX >= 0 && nX < m_nWidth && nY >= 0 && nY < m_nDepth;
}

float COrv7PathfindingGrid::PathGridCost(int32_t nX, int32_t nY) const {
  const float fBase = GetBaseCost();
  if (!IsInside(nX, nY)) return m_nOutsidePassable ? fBase : kImpassable;
  // With a width of 50, cell (3, 2) is byte 4 + 100 + 3 = 107; the first four bytes hold the base
  // cost. A cell byte of 12 over a base of 30 gives 150.
  const uint8_t uCell = m_pGridData[4 + static_cast<size_t>(nY) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(nX)];
  return fBase + static_cast<float>(10 * static_cast<int32_t>(uCell));
}

}  // namespace ORV
