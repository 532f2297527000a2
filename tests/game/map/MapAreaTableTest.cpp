// The map-area table's build and look-ups, and the surface mask.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "MapTestPackages.h"
#include "game/map/Map.h"
#include "game/map/MapAreaTable.h"

namespace {

struct Grid {
  std::vector<uint8_t> v;
  explicit Grid(uint32_t c) : v(32 + 1024, 0) { std::memcpy(&v[8], &c, 4); }
  void Put32(size_t at, uint32_t u) {
    if (v.size() < at + 4) v.resize(at + 4, 0);
    std::memcpy(&v[at], &u, 4);
  }
  // Appends block b's list of (cell, model) entries.
  void Block(uint32_t b, const std::vector<std::pair<uint16_t, uint16_t>>& entries) {
    const uint32_t at = static_cast<uint32_t>(v.size());
    Put32(32 + 4 * b, at);
    Put32(at, static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries) {
      const uint32_t w = e.first | static_cast<uint32_t>(e.second) << 16;
      Put32(v.size(), w);
    }
  }
  // Every block without a list points at an empty one.
  void Finish() {
    const uint32_t at = static_cast<uint32_t>(v.size());
    Put32(at, 0);
    for (uint32_t b = 0; b < 256; ++b) {
      uint32_t u;
      std::memcpy(&u, &v[32 + 4 * b], 4);
      if (u == 0) Put32(32 + 4 * b, at);
    }
  }
};

// World x, z of the centre of the 1024-unit cell with this slot in an 8-cell grid.
void SlotPosition(int32_t nSlot, float* x, float* z) {
  const int32_t block = nSlot / 64, within = nSlot % 64;
  const int32_t fx = (block & 15) * 8 + within % 8, fz = (block >> 4) * 8 + within / 8;
  *x = fx * 1024.0f - 65536.0f + 512.0f;
  *z = fz * 1024.0f - 65536.0f + 512.0f;
}

void BuildInto(MapAreaTable& t, const Grid& g) {
  t.Build(g.v.data(), static_cast<uint32_t>(g.v.size()), 8192.0f, 1024.0f, nullptr);
}

}  // namespace

TEST(MapAreaTable, AnEmptyGridGivesNoAreaAnywhere) {
  Grid g(8);
  g.Finish();
  static MapAreaTable t;
  t.Reset();
  t.Build(g.v.data(), static_cast<uint32_t>(g.v.size()), 8192.0f, 1024.0f, nullptr);
  EXPECT_EQ(t.GetRecordCount(), 0);
  for (float x : {-70000.0f, -65536.0f, 0.0f, 512.0f, 65535.0f, 90000.0f}) EXPECT_EQ(t.CellOfPosition(x, 0, x), -1) << x;
  EXPECT_EQ(t.GetArea(0), nullptr);
  EXPECT_EQ(t.GetAreaModel(0), nullptr);
}

TEST(MapAreaTable, RecordsAboveOneHundredTwentySevenAreFoundAndTheCountStopsAt255) {
  Grid g(8);
  std::vector<std::pair<uint16_t, uint16_t>> e;
  for (uint16_t k = 0; k < 300; ++k) e.emplace_back(k, k % 7);
  g.Block(0, e);
  g.Finish();
  static MapAreaTable t;
  BuildInto(t, g);
  EXPECT_EQ(t.GetRecordCount(), 255);
  for (int32_t k : {0, 127, 128, 200, 254}) {
    float x, z;
    SlotPosition(k, &x, &z);
    EXPECT_EQ(t.CellOfPosition(x, 0, z), k) << k;
  }
  float x, z;
  SlotPosition(255, &x, &z);
  EXPECT_EQ(t.CellOfPosition(x, 0, z), -1);
  // Record 150: cell 150 of block 0 (x 6, z 18 in 1024-unit cells from the block's corner).
  ASSERT_NE(t.GetArea(150), nullptr);
  EXPECT_EQ(t.GetArea(150)[12], 1024.0f * 6 + 512 - 65536);
  EXPECT_EQ(t.GetArea(150)[14], 1024.0f * 18 + 512 - 65536);
  EXPECT_EQ(t.GetArea(150)[0], 1.0f);
  EXPECT_EQ(t.GetArea(255), nullptr);
  t.Reset();
}

TEST(MapAreaTable, CellsAndListsBeyondTheItemAreSkipped) {
  // c = 200: every cell slot of block 1 lies beyond the 16384-byte table.
  Grid g(200);
  g.Block(1, {{0, 0}, {5, 1}});
  g.Finish();
  static MapAreaTable t;
  BuildInto(t, g);
  EXPECT_EQ(t.GetRecordCount(), 2);
  for (float y : {0.0f, 1.0f, 16383.0f, 16384.0f, -1.0f, 1e30f}) EXPECT_EQ(t.CellOfPosition(0, y, 0), -1) << y;
  t.Reset();

  // A list offset past the end and a count larger than the item skip their blocks.
  Grid h(8);
  h.Block(2, {{3, 0}});
  h.Put32(32 + 4 * 0, 0x7FFFFFF0u);
  h.Put32(32 + 4 * 1, static_cast<uint32_t>(h.v.size()));
  h.Put32(h.v.size(), 0x40000000u);
  h.Finish();
  BuildInto(t, h);
  EXPECT_EQ(t.GetRecordCount(), 1);
  t.Reset();

  // A grid shorter than its block table builds nothing.
  t.Build(h.v.data(), 100, 8192.0f, 1024.0f, nullptr);
  EXPECT_EQ(t.GetRecordCount(), 0);
  t.Reset();
}

TEST(MapAreaTable, CellsOfFourCellBlocksUseTheSmallerMap) {
  Grid g(4);
  g.Block(17, {{5, 2}});  // block x 1, z 1; cell x 1, z 1
  g.Finish();
  static MapAreaTable t;
  t.Reset();
  t.Build(g.v.data(), static_cast<uint32_t>(g.v.size()), 4096.0f, 1024.0f, nullptr);
  const float x = (4 + 1) * 1024.0f - 32768.0f + 10.0f, z = (4 + 1) * 1024.0f - 32768.0f + 10.0f;
  EXPECT_EQ(t.CellOfPosition(x, 0, z), 0);
  EXPECT_EQ(t.CellOfPosition(x + 1024.0f, 0, z), -1);
  t.Reset();
}

namespace {

struct Mask {
  std::vector<uint8_t> blocks = std::vector<uint8_t>(16 + 256, 0);
  std::vector<uint8_t> cells = std::vector<uint8_t>(16 + 512, 0);
  std::vector<uint8_t> bitmaps = std::vector<uint8_t>(16 + 512, 0);
  Mask() {
    cells[8] = 1;  // one block
    std::memcpy(bitmaps.data(), "MCD", 4);
    bitmaps[8] = 1;          // one bitmap
    bitmaps[16] = 0x80;      // sub-cell 0 marked
    bitmaps[16 + 8] = 0x01;  // row 1, column 7
  }
  SMapSurfaceMaskItems Items() const {
    SMapSurfaceMaskItems m;
    m.pBlocks = blocks.data();
    m.uBlockSize = static_cast<uint32_t>(blocks.size());
    m.pCells = cells.data();
    m.uCellSize = static_cast<uint32_t>(cells.size());
    m.pBitmaps = bitmaps.data();
    m.uBitmapSize = static_cast<uint32_t>(bitmaps.size());
    return m;
  }
};

int32_t At(const SMapSurfaceMaskItems& m, float x, float z) {
  return MapSurfaceMask::IsMarkedIn(m, 65536.0f, 512.0f, 8.0f, x, z);
}

}  // namespace

TEST(MapSurfaceMask, MarksAndWrapsOutsideTheMap) {
  const Mask mask;
  const SMapSurfaceMaskItems m = mask.Items();
  EXPECT_EQ(At(m, -65536.0f, -65536.0f), 1);
  EXPECT_EQ(At(m, -65536.0f + 8, -65536.0f), 0);
  EXPECT_EQ(At(m, -65536.0f + 7 * 8, -65536.0f + 8), 1);
  EXPECT_EQ(At(m, 65536.0f, 65536.0f), 1);                   // wraps to cell 0
  EXPECT_EQ(At(m, -65536.0f - 131072.0f, -65536.0f), 1);     // and from below
  EXPECT_EQ(At(m, -65536.0f + 512.0f, -65536.0f), 1);        // every cell uses bitmap 0
}

TEST(MapSurfaceMask, MissingDataGivesMinusOne) {
  Mask mask;
  SMapSurfaceMaskItems m = mask.Items();
  m.pBitmaps = nullptr;
  EXPECT_EQ(At(m, 0, 0), -1);
  Mask badBlock;
  badBlock.blocks[16] = 1;  // block 1 of a one-block table
  EXPECT_EQ(At(badBlock.Items(), -65536.0f, -65536.0f), -1);
  Mask badBitmap;
  badBitmap.cells[16] = 3;  // bitmap 3 of one
  EXPECT_EQ(At(badBitmap.Items(), -65536.0f, -65536.0f), -1);
  Mask shortCells;
  shortCells.cells[8] = 2;  // two blocks claimed, one present
  shortCells.blocks[16] = 1;
  EXPECT_EQ(At(shortCells.Items(), -65536.0f, -65536.0f), -1);
  EXPECT_EQ(MapSurfaceMask::IsMarkedAt(0, 0), -1);  // no map
}

// The terrain's load takes the mask items of the main package; bitmaps without "MCD" are
// dropped, so every query gives -1.
TEST(MapSurfaceMask, BitmapsWithoutTheMagicAreDropped) {
  for (bool bMagic : {true, false}) {
    Mask mask;
    if (!bMagic) mask.bitmaps[2] = 'X';
    ORV::DplBuildItem main = maptest::Package(
        {maptest::Data({}), maptest::Data(mask.blocks), maptest::Data(mask.bitmaps), maptest::Data(mask.cells)});
    ORV::DplBuiltPackage built;
    ORV::BuildDplPackage(maptest::Package({main}), built);
    ORV::COrv7ResourceDpl r;
    ASSERT_TRUE(r.SetupMemory(&built.header, built.blocks.data()));
    ASSERT_EQ(r.GetPackage()->Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())), 0);
    COrv7MapMesh mesh;
    EXPECT_TRUE(mesh.LoadFromPackage(r.GetPackage()));  // a main package loads, without heights
    EXPECT_EQ(At(mesh.m_mask, -65536.0f, -65536.0f), bMagic ? 1 : -1) << bMagic;
    EXPECT_EQ(mesh.m_mask.pBitmaps == nullptr, !bMagic);
    mesh.Release();
    EXPECT_EQ(At(mesh.m_mask, -65536.0f, -65536.0f), -1);
  }
  COrv7MapMesh none;
  EXPECT_FALSE(none.LoadFromPackage(nullptr));
  EXPECT_EQ(none.m_mask.pBitmaps, nullptr);
}
