/*
 * Keeps a pointer to the map's grid block and turns world positions into cell indices. AttachGrid
 * checks the header once and derives the mask; width and cell size are read from the block again
 * on each call, so the caller must keep its memory alive until Clear or another AttachGrid.
 */
#include "file/resource/MapDataHolder.h"

#include <cmath>
#include <cstring>

namespace ORV {
namespace {
uint16_t U16(const void* p, uint32_t uAt) {
  const uint8_t* b = static_cast<const uint8_t*>(p) + uAt;
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

bool Cell(double fCoordinate, double fHalfWidth, double fCell, uint32_t uMask, int32_t* pOut) {
  // With width 8 and cell size 100 the half width is 400: position 0 gives 4.005, so cell 4, and
  // position -450 gives -0.495, floored to -1 and masked by 7 to cell 7.
  const double v = std::floor((fHalfWidth + 0.5 + fCoordinate) / fCell);
  // The limit lies below 2^63, so the cast to int64_t is defined.
  if (!std::isfinite(v) || std::fabs(v) >= 9.0e18) return false;
  *pOut = static_cast<int32_t>(static_cast<uint64_t>(static_cast<int64_t>(v)) & uMask);
  return true;
}
}  // namespace

bool CMapDataHolder::AttachGrid(const void* pData, uint32_t uSize) {
  Clear();
  if (!pData || uSize < kHeaderSize || std::memcmp(pData, "SBT2", 4) != 0) return false;
  const uint32_t uWidth = U16(pData, 4);
  if (uWidth == 0 || (uWidth & (uWidth - 1)) != 0 || U16(pData, 8) == 0) return false;
  m_pData = pData;
  m_uSize = uSize;
  m_uMask = (uWidth & (0u - uWidth)) - 1u;
  return true;
}

void CMapDataHolder::Clear() {
  m_pData = nullptr;
  m_uSize = 0;
  m_uMask = 0;
}

uint16_t CMapDataHolder::GetWidth() const { return m_pData ? U16(m_pData, 4) : 0; }
uint16_t CMapDataHolder::GetCellSize() const { return m_pData ? U16(m_pData, 8) : 0; }

bool CMapDataHolder::GetGridCell(const float* pPosition, int32_t* pX, int32_t* pZ) const {
  if (!m_pData) return false;
  const double fCell = GetCellSize();
  const double fHalfWidth = static_cast<double>(GetWidth() / 2) * fCell;
  int32_t x = 0, z = 0;
  if (!Cell(pPosition[0], fHalfWidth, fCell, m_uMask, &x) || !Cell(pPosition[2], fHalfWidth, fCell, m_uMask, &z))
    return false;
  *pX = x;
  *pZ = z;
  return true;
}

CMapDataHolder& GetMapDataHolder() {
  static CMapDataHolder s_holder;
  return s_holder;
}

}  // namespace ORV
