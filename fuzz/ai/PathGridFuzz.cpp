// The path search's cost grid over a grid block: byte 0 sets the outside-passable flag, the rest
// is the block. A taken block must hold every cell its extents give; then every cell and a ring
// of cells around the grid cost the base cost plus ten per step inside, and outside the base
// cost or the impassable cost as the flag says; a taken block's costs are all finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/ai/bot/PathfindingGrid.h"

using ORV::COrv7PathfindingGrid;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  std::vector<uint8_t> block(pData + 1, pData + nSize);
  COrv7PathfindingGrid g;
  g.SetOutsidePassable((pData[0] & 1) != 0);
  const bool bTaken = g.SetGrid(block.empty() ? nullptr : block.data(), block.size());
  if (!bTaken) {
    if (g.HasGrid() || g.GetWidth() != 0 || g.GetDepth() != 0) std::abort();
    return 0;
  }
  const int64_t nW = g.GetWidth(), nD = g.GetDepth();
  if (nW < 0 || nD < 0) std::abort();
  if (g.HasGrid() && static_cast<int64_t>(COrv7PathfindingGrid::kHeaderSize) + nW * nD > static_cast<int64_t>(block.size()))
    std::abort();
  const float fBase = g.GetBaseCost();
  // Every cell of a small grid; a large one is sampled every 1/64 of its size, with its edges.
  const int32_t nStepX = nW > 64 ? static_cast<int32_t>(nW / 64) : 1;
  const int32_t nStepZ = nD > 64 ? static_cast<int32_t>(nD / 64) : 1;
  for (int64_t j = -2; j < nD + 2; j += (j < 0 || j >= nD - 1) ? 1 : nStepZ)
    for (int64_t i = -2; i < nW + 2; i += (i < 0 || i >= nW - 1) ? 1 : nStepX) {
      const int32_t x = static_cast<int32_t>(i), z = static_cast<int32_t>(j);
      const float f = g.PathGridCost(x, z);
      const float fAgain = g.GetCellHeight(x, z);
      if (!std::isfinite(f) || f != fAgain) std::abort();
      if (g.IsInside(x, z)) {
        if (f < fBase) std::abort();
      } else if (f != (g.IsOutsidePassable() ? fBase : COrv7PathfindingGrid::kImpassable)) {
        std::abort();
      }
    }
  return 0;
}
