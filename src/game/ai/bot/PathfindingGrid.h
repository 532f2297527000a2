// The path search's cost grid over the mission's terrain height grid. The search reads a cell's
// cost as its terrain height: the base height plus 10 m per height step of the cell.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>

namespace ORV {

// Path grid block (read-only data from the mission's package), little-endian:
//   0 float maximum x, 4 float minimum x, 8 float maximum z, 12 float minimum z (metres)
//   16 float base cost (the base height, metres)
//   20 uint8 cell bytes [depth x width], row after row along z: cell (i, j) is byte j x width + i
// Cells are 20 m squares from (minimum x, minimum z). The grid does not copy the block; it must
// outlive the grid's use of it.
class COrv7PathfindingGrid {
public:
  static constexpr size_t kHeaderSize = 20;
  static constexpr float kCellSize = 20.0f;
  static constexpr float kInverseCellSize = 0.05f;
  // The cost of a cell the search may not enter (the largest finite float).
  static constexpr float kImpassable = std::numeric_limits<float>::max();

  // Takes the block and derives width = ceil((maximum x - minimum x) x 0.05) and depth likewise
  // along z; the outside-passable flag stays. A null block clears every field and succeeds. A
  // block whose extents or base cost are not finite, whose extents are reversed, or that needs
  // more cell bytes than nBlockSize holds is refused: every field is cleared and false returned.
  bool SetGrid(const void* pBlock, size_t nBlockSize);
  void Clear();
  bool HasGrid() const { return m_pGridData != nullptr; }

  // Cell cost: inside the grid the base cost plus 10 x the cell byte (the product converted to
  // float before the addition); outside, the base cost when outside cells are passable, else
  // kImpassable. Without a grid every cell is outside at base cost 0.
  float PathGridCost(int32_t nX, int32_t nY) const;
  // The search's name for the same lookup: the terrain height of cell (i, j).
  float GetCellHeight(int32_t nI, int32_t nJ) const { return PathGridCost(nI, nJ); }
  bool IsInside(int32_t nX, int32_t nY) const;

  // Set per search: cells outside the grid cost the base cost instead of being impassable.
  void SetOutsidePassable(bool bPassable) { m_nOutsidePassable = bPassable ? 1 : 0; }
  bool IsOutsidePassable() const { return m_nOutsidePassable != 0; }

  int32_t GetWidth() const { return m_nWidth; }
  int32_t GetDepth() const { return m_nDepth; }
  float GetMaxX() const { return m_fMaxX; }
  float GetMinX() const { return m_fMinX; }
  float GetMaxZ() const { return m_fMaxZ; }
  float GetMinZ() const { return m_fMinZ; }
  float GetBaseCost() const;

private:
  // Grid data as the cost lookup reads it: the base cost, then the width x depth cell bytes.
  const uint8_t* m_pGridData = nullptr;
  int32_t m_nWidth = 0;
  int32_t m_nDepth = 0;
  int32_t m_nOutsidePassable = 0;
  float m_fMaxX = 0.0f;
  float m_fMinX = 0.0f;
  float m_fMaxZ = 0.0f;
  float m_fMinZ = 0.0f;
};

}  // namespace ORV
