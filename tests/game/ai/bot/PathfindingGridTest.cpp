/*
 * Builds raw grid blocks in memory, loads them with SetGrid and checks the costs read back, which
 * come out as the base cost plus ten times the cell's byte. Further cases cover cells beyond the
 * edges, extents that are no multiple of the 20 m cell, blocks that must be refused, and clearing.
 * The last test leaves the grid and checks the search nodes: their starting values and the fixed
 * pool that hands them out.
 */
#include "game/ai/bot/PathfindingGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "game/ai/bot/PathfindingNode.h"

namespace {

using ORV::COrv7PathfindingGrid;

// A path grid block: extents (max x, min x, max z, min z), base cost, then the cell bytes.
std::vector<uint8_t> GridBlock(float fMaxX, float fMinX, float fMaxZ, float fMinZ, float fBase,
                               const std::vector<uint8_t>& cells) {
  // Each maximum comes before its minimum. These five floats make a 20-byte header, and the cells
  // start right behind it.
  const float af[5] = {fMaxX, fMinX, fMaxZ, fMinZ, fBase};
  std::vector<uint8_t> block(sizeof(af) + cells.size());
  std::memcpy(block.data(), af, sizeof(af));
  std::copy(cells.begin(), cells.end(), block.begin() + sizeof(af));
  return block;
}

TEST(PathfindingGrid, CellCosts) {
  // 3 x 2 cells of 20 m from (-100, 40).
  const auto block = GridBlock(-40.0f, -100.0f, 80.0f, 40.0f, 1.0f, {0, 1, 255, 7, 8, 9});
  COrv7PathfindingGrid grid;
  ASSERT_TRUE(grid.SetGrid(block.data(), block.size()));
  EXPECT_EQ(grid.GetWidth(), 3);
  EXPECT_EQ(grid.GetDepth(), 2);
  EXPECT_EQ(grid.GetMinX(), -100.0f);
  EXPECT_EQ(grid.GetMinZ(), 40.0f);
  struct Case {
    int32_t x, y;
    float fCost;
  } const cases[] = {
      {0, 0, 1.0f}, {1, 0, 11.0f}, {2, 0, 2551.0f}, {0, 1, 71.0f}, {2, 1, 91.0f},
  };
  // Cells are stored row by row along x, so (2, 1) is byte 1 * 3 + 2 = 5, which holds 9: 1 + 10 *
  // 9 = 91.
  for (const Case& c : cases) {
    EXPECT_EQ(grid.PathGridCost(c.x, c.y), c.fCost) << c.x << " " << c.y;
    EXPECT_EQ(grid.GetCellHeight(c.x, c.y), c.fCost);
  }
}

TEST(PathfindingGrid, OutsideTheGrid) {
  const auto block = GridBlock(60.0f, 0.0f, 40.0f, 0.0f, 2.5f, {1, 2, 3, 4, 5, 6});
  COrv7PathfindingGrid grid;
  ASSERT_TRUE(grid.SetGrid(block.data(), block.size()));
  // The grid is 3 x 2, so the first two pairs lie just past the far edges and the next two just
  // before the near ones. The last pair would overflow a cell index computed ahead of the bounds
  // check.
  const std::pair<int32_t, int32_t> outside[] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {INT32_MAX, INT32_MIN}};
  for (const auto& [x, y] : outside) {
    EXPECT_FALSE(grid.IsInside(x, y));
    EXPECT_EQ(grid.PathGridCost(x, y), 3.4028235e38f) << x << " " << y;
    EXPECT_EQ(grid.PathGridCost(x, y), COrv7PathfindingGrid::kImpassable);
  }
  // Outside cells now cost the bare base, while inside cells keep their own share: byte 6 gives
  // 2.5 + 60.
  grid.SetOutsidePassable(true);
  for (const auto& [x, y] : outside) EXPECT_EQ(grid.PathGridCost(x, y), 2.5f);
  EXPECT_EQ(grid.PathGridCost(2, 1), 62.5f);
}

TEST(PathfindingGrid, ExtentsRoundUp) {
  // 41 m wide and 0.5 m deep: 3 columns of one row.
  const auto block = GridBlock(41.0f, 0.0f, 0.5f, 0.0f, 0.0f, {1, 2, 3});
  COrv7PathfindingGrid grid;
  ASSERT_TRUE(grid.SetGrid(block.data(), block.size()));
  // 41 / 20 = 2.05 rounds up to 3 columns and 0.5 / 20 to one row, so the block must carry three
  // cell bytes.
  EXPECT_EQ(grid.GetWidth(), 3);
  EXPECT_EQ(grid.GetDepth(), 1);
  EXPECT_EQ(grid.PathGridCost(2, 0), 30.0f);
}

TEST(PathfindingGrid, RefusesBadBlocks) {
  const float kNan = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  // The ±3e38 extents are finite, but their difference overflows a float. The 1e9 m square would
  // need 2.5e15 cells, more than a 32-bit count holds. The last two blocks have a matching cell
  // byte, leaving the base cost as the sole reason to refuse.
  const std::vector<uint8_t> bad[] = {
      GridBlock(60.0f, 0.0f, 40.0f, 0.0f, 1.0f, {1, 2, 3, 4, 5}),  // one cell byte short
      GridBlock(0.0f, 60.0f, 40.0f, 0.0f, 1.0f, {1, 2, 3, 4, 5, 6}),  // reversed extents
      GridBlock(kNan, 0.0f, 40.0f, 0.0f, 1.0f, {}),
      GridBlock(kInf, 0.0f, 40.0f, 0.0f, 1.0f, {}),
      GridBlock(3e38f, -3e38f, 40.0f, 0.0f, 1.0f, {}),
      GridBlock(1e9f, 0.0f, 1e9f, 0.0f, 1.0f, {}),
      GridBlock(20.0f, 0.0f, 20.0f, 0.0f, kNan, {4}),  // base cost not finite
      GridBlock(20.0f, 0.0f, 20.0f, 0.0f, -kInf, {4}),
  };
  for (const auto& block : bad) {
    COrv7PathfindingGrid grid;
    const auto good = GridBlock(20.0f, 0.0f, 20.0f, 0.0f, 1.0f, {4});
    // A valid grid goes in first, to show that a refused block also drops the grid loaded before
    // it.
    ASSERT_TRUE(grid.SetGrid(good.data(), good.size()));
    EXPECT_FALSE(grid.SetGrid(block.data(), block.size()));
    EXPECT_FALSE(grid.HasGrid());
    EXPECT_EQ(grid.GetWidth(), 0);
    EXPECT_EQ(grid.PathGridCost(0, 0), COrv7PathfindingGrid::kImpassable);
  }
  COrv7PathfindingGrid grid;
  const auto header = GridBlock(20.0f, 0.0f, 20.0f, 0.0f, 1.0f, {});
  // One byte less than the header, so not even the extents and base cost can be read whole.
  EXPECT_FALSE(grid.SetGrid(header.data(), 19));
}

TEST(PathfindingGrid, NullGridClearsEverything) {
  const auto block = GridBlock(20.0f, 0.0f, 20.0f, 0.0f, 1.0f, {4});
  COrv7PathfindingGrid grid;
  ASSERT_TRUE(grid.SetGrid(block.data(), block.size()));
  // Set so that the check below proves clearing also resets this flag.
  grid.SetOutsidePassable(true);
  // A null block counts as a successful clear and returns true, unlike a refused block, which
  // leaves the grid just as empty but returns false.
  EXPECT_TRUE(grid.SetGrid(nullptr, 0));
  EXPECT_FALSE(grid.HasGrid());
  EXPECT_FALSE(grid.IsOutsidePassable());
  EXPECT_EQ(grid.GetWidth(), 0);
  EXPECT_EQ(grid.GetDepth(), 0);
  EXPECT_EQ(grid.GetMinX(), 0.0f);
}

TEST(PathfindingNode, InitialiserAndAllocator) {
  ORV::Orv7PathfindingNode node;
  // The junk fill makes a field that PathNodeInit leaves unwritten fail its check, even where zero
  // is expected.
  std::memset(&node, 0xAB, sizeof(node));
  ORV::PathNodeInit(&node);
  EXPECT_EQ(node.position.x, 0.0f);
  EXPECT_EQ(node.position.y, 0.0f);
  EXPECT_EQ(node.position.z, 0.0f);
  EXPECT_EQ(node.position.w, 1.0f);
  EXPECT_EQ(node.pParent, nullptr);
  EXPECT_EQ(node.fG, 0.0f);
  EXPECT_EQ(node.fF, 0.0f);
  EXPECT_FALSE(node.bInOpenList);
  EXPECT_EQ(node.nStep, 1);

  ORV::COrv7PathfindingNodeAllocator allocator;
  ORV::Orv7PathfindingNode* pFirst = allocator.Allocate();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(pFirst->nStep, 1);
  EXPECT_EQ(pFirst->position.w, 1.0f);
  // Nodes come from one contiguous array in order. With pFirst already taken, the loop takes the
  // other 1023, and the next request gets null.
  for (int32_t i = 1; i < 1024; ++i) ASSERT_EQ(allocator.Allocate(), pFirst + i);
  EXPECT_EQ(allocator.GetCount(), 1024);
  EXPECT_EQ(allocator.Allocate(), nullptr);
}

}  // namespace
