/*
 * Checks which grid tables a CMapDataHolder accepts and how it turns a world position into a cell.
 * The tests build small tables in memory, attach them and read pointer, mask and cells back. The
 * holder hands back the caller's own pointer, so the byte vectors have to outlive its use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "file/resource/MapDataHolder.h"

using ORV::CMapDataHolder;

namespace {
// Writes the magic at 0, the width at 4 and the cell size at 8. A field that does not fit into
// nSize is left out, so 9 bytes give a header without a cell size.
std::vector<uint8_t> Grid(uint16_t uWidth, uint16_t uCell, const char* pszMagic = "SBT2", size_t nSize = 16) {
  std::vector<uint8_t> b(nSize, 0);
  std::memcpy(b.data(), pszMagic, std::min<size_t>(4, nSize));
  if (nSize >= 6) std::memcpy(&b[4], &uWidth, 2);
  if (nSize >= 10) std::memcpy(&b[8], &uCell, 2);
  return b;
}
}  // namespace

TEST(MapDataHolder, AttachGridTable) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    bool ok;
    uint32_t mask;
  };
  // The mask is the width minus 1 and replaces a modulus, which works for powers of two only: 64
  // gives 63, 1 gives 0, 48 is refused.
  const Case kCases[] = {
      {"width 64", Grid(64, 100), true, 63},
      {"width 1", Grid(1, 8), true, 0},
      {"header of exactly 10 bytes", Grid(16, 4, "SBT2", 10), true, 15},
      {"short header", Grid(16, 4, "SBT2", 9), false, 0},
      {"another magic", Grid(16, 4, "SBT1"), false, 0},
      {"width 0", Grid(0, 4), false, 0},
      {"width not a power of two", Grid(48, 4), false, 0},
      {"cell size 0", Grid(16, 0), false, 0},
  };
  for (const Case& c : kCases) {
    CMapDataHolder h;
    // Attached first, so that a refused table can be seen to clear the older pointer and its mask
    // 7.
    const std::vector<uint8_t> keep = Grid(8, 8);
    ASSERT_TRUE(h.AttachGrid(keep.data(), static_cast<uint32_t>(keep.size())));
    EXPECT_EQ(h.AttachGrid(c.data.data(), static_cast<uint32_t>(c.data.size())), c.ok) << c.name;
    EXPECT_EQ(h.GetData(), c.ok ? c.data.data() : nullptr) << c.name;
    EXPECT_EQ(h.GetMask(), c.mask) << c.name;
  }
  CMapDataHolder h;
  EXPECT_FALSE(h.AttachGrid(nullptr, 16));
}

TEST(MapDataHolder, GridCellsWrapAroundTheGrid) {
  const std::vector<uint8_t> g = Grid(16, 100);  // 1600 units across, centred on 0
  CMapDataHolder h;
  int32_t x = -1, z = -1;
  const float kAt[3] = {0, 0, 0};
  EXPECT_FALSE(h.GetGridCell(kAt, &x, &z));
  ASSERT_TRUE(h.AttachGrid(g.data(), static_cast<uint32_t>(g.size())));
  struct Case {
    float px, pz;
    int32_t x, z;
  };
  // x = floor((8 * 100 + 0.5 + p) / 100) & 15
  const Case kCases[] = {
      {0, 0, 8, 8},      {-800.5f, 0, 0, 8},     {99.4f, -100.4f, 8, 7}, {99.6f, -100.6f, 9, 6},
      {799.5f, 0, 0, 8}, {-801, -1000, 15, 14},  {1600, 3200, 8, 8},
  };
  // For -801 the sum is -0.5; floor gives -1 and -1 & 15 is 15, where truncation would give cell
  // 0.
  for (const Case& c : kCases) {
    const float p[3] = {c.px, 123.0f, c.pz};
    ASSERT_TRUE(h.GetGridCell(p, &x, &z));
    EXPECT_EQ(x, c.x) << c.px;
    EXPECT_EQ(z, c.z) << c.pz;
    // One grid width away: the same cell.
    for (float d : {1600.0f, -1600.0f}) {
      int32_t x2 = -1, z2 = -1;
      const float q[3] = {c.px + d, 0.0f, c.pz + d};
      ASSERT_TRUE(h.GetGridCell(q, &x2, &z2));
      EXPECT_EQ(x2, x) << c.px << " " << d;
      EXPECT_EQ(z2, z) << c.pz << " " << d;
    }
  }
  const float bad[3] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
  EXPECT_FALSE(h.GetGridCell(bad, &x, &z));
  const float huge[3] = {0, 0, 3.0e38f};
  EXPECT_FALSE(h.GetGridCell(huge, &x, &z));
}

TEST(MapDataHolder, OneHolderForTheProcess) {
  EXPECT_EQ(&ORV::GetMapDataHolder(), &ORV::GetMapDataHolder());
}
