// The tree generator: block readers, counting, copies and the seeded type-map placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "game/map/trees/TreeGenerator.h"
#include "TreeBlockWriter.h"

using namespace treetest;

namespace {

struct Blocks {
  std::vector<uint8_t> type, a, b, free;
};

// The generator borrows the blocks: they are kept here for the rest of the program.
void Feed(COrv7TreeGenerator& g, Blocks blocks, const std::vector<uint32_t>& record) {
  static std::list<Blocks> s_kept;
  s_kept.push_back(std::move(blocks));
  const Blocks& bl = s_kept.back();
  auto p = [](const std::vector<uint8_t>& v) { return v.empty() ? nullptr : v.data(); };
  auto n = [](const std::vector<uint8_t>& v) { return static_cast<uint32_t>(v.size()); };
  g.SetBlocks(p(bl.type), n(bl.type), p(bl.a), n(bl.a), p(bl.b), n(bl.b), p(bl.free), n(bl.free), record.data());
}

// A placement block that only sets the extent.
std::vector<uint8_t> ExtentBlock(float w, float h) { return ListBlock("wpdc1000", w, h, {Record{}}, {}); }

std::vector<int16_t> Elements(const STreeInstanceList& l) {
  std::vector<int16_t> v(2 * l.uCount);
  if (l.uCount) std::memcpy(v.data(), l.pData, 4 * l.uCount);
  return v;
}

TEST(TreeGenerator, ExtentGivesSpacingAndStoredRange) {
  struct Case {
    float w;
    float fSpacing;
  } cases[] = {{8192.0f, 64.0f}, {4096.0f, 32.0f}, {2048.0f, 16.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    // Cell centres: neighbouring columns and rows lie d apart.
    {
      COrv7TreeGenerator g;
      std::vector<uint32_t> rec = TreeRecord(1, 1);
      rec[68] = 0;
      Feed(g, {TypeMap(1), ExtentBlock(c.w, c.w), {}, {}}, rec);
      ASSERT_EQ(g.Generate(), 1 + 2);
      const STreeTile* t = g.GetTileOfCell(0);
      ASSERT_EQ(t->anCount[1], 16384);
      const std::vector<int16_t> e = Elements(t->pBuffer->aList[1]);
      const float fScale = c.w / 2 / 32768.0f;
      EXPECT_FLOAT_EQ((e[2] - e[0]) * fScale, c.fSpacing);               // column 1 minus column 0
      EXPECT_FLOAT_EQ((e[2 * 128 + 1] - e[1]) * fScale, c.fSpacing);     // row 1 minus row 0
      EXPECT_FLOAT_EQ(e[0] * fScale, -c.w / 2 + c.fSpacing / 2);
    }
    // Random placement spans the whole tile.
    COrv7TreeGenerator g;
    Feed(g, {TypeMap(1), ExtentBlock(c.w, c.w), {}, {}}, TreeRecord(1, 4));
    ASSERT_NE(g.Generate(), 0);
    const std::vector<int16_t> e = Elements(g.GetTileOfCell(0)->pBuffer->aList[1]);
    ASSERT_EQ(e.size(), 2u * 4 * 16384);
    const int16_t step = static_cast<int16_t>(32768 / (c.w / 2));
    EXPECT_EQ(*std::min_element(e.begin(), e.end()), -32768);
    EXPECT_EQ(*std::max_element(e.begin(), e.end()), 32768 - step);
  }
}

TEST(TreeGenerator, TwoRunsAreByteIdentical) {
  COrv7TreeGenerator g;
  Feed(g, {TypeMap(1), ExtentBlock(8192, 8192), {}, {}}, TreeRecord(1, 3));
  ASSERT_NE(g.Generate(), 0);
  const std::vector<int16_t> first = Elements(g.GetTileOfCell(0)->pBuffer->aList[1]);
  ASSERT_NE(g.Generate(), 0);
  EXPECT_EQ(Elements(g.GetTileOfCell(0)->pBuffer->aList[1]), first);
  // Another generator over the same blocks gives the same trees.
  COrv7TreeGenerator h;
  Feed(h, {TypeMap(1), ExtentBlock(8192, 8192), {}, {}}, TreeRecord(1, 3));
  ASSERT_NE(h.Generate(), 0);
  EXPECT_EQ(Elements(h.GetTileOfCell(0)->pBuffer->aList[1]), first);
}

TEST(TreeGenerator, CellsWithOneOffsetShareAnItem) {
  std::vector<uint8_t> type = TypeMap(1, 2);
  for (uint32_t c = 128; c < 256; ++c) PutU32(type, 4 * c, 1024 + 8192);
  Record r0, r1;
  AddXZ(r0, 0, 1, 2);
  AddXZ(r1, 1, 3, 4);
  std::vector<int> cells(256, 0);
  cells[5] = 1;
  COrv7TreeGenerator g;
  Feed(g, {type, ListBlock("wpdc1100", 8192, 8192, {r0, r1}, cells), {}, {}}, TreeRecord());
  ASSERT_EQ(g.Generate(), 3);
  EXPECT_EQ(g.GetItemCount(COrv7TreeGenerator::kTile), 2u);
  EXPECT_EQ(g.GetTileOfCell(0), g.GetTileOfCell(127));
  EXPECT_NE(g.GetTileOfCell(0), g.GetTileOfCell(128));
  EXPECT_EQ(g.GetItemIndex(COrv7TreeGenerator::kTile, 200), 1);
  EXPECT_EQ(g.GetItemCount(COrv7TreeGenerator::kBlockA), 2u);
  EXPECT_EQ(g.GetListOfCell(1, 0), g.GetListOfCell(1, 255));
  EXPECT_EQ(g.GetListOfCell(1, 5)->auCount[1], 1u);
}

TEST(TreeGenerator, ListEntriesInBothLayouts) {
  Record r;
  AddXZ(r, 0, -32768, 32767);
  AddXZ(r, 0, 5, 6);
  AddXZ(r, 15, 7, 8);
  r.auOffset[3] = 40;  // count 0: no data whatever the offset
  COrv7TreeGenerator g;
  // Block A in the wide layout, block B in the narrow one: the later extent wins.
  Feed(g, {{}, ListBlock("wpdc1100", 4096, 4096, {r}, {}), ListBlock("wpdc1000", 2048, 1024, {r}, {}), {}},
       TreeRecord());
  ASSERT_EQ(g.Generate(), 2 + 3);
  EXPECT_EQ(g.m_fWidth, 2048.0f);
  EXPECT_EQ(g.m_fHeight, 1024.0f);
  EXPECT_EQ(g.m_fHalfHeight, 512.0f);
  for (int b : {1, 2}) {
    SCOPED_TRACE(b);
    const STreeListItem* p = g.GetListOfCell(b, 9);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->auCount[0], 2u);
    EXPECT_EQ(p->auCount[15], 1u);
    EXPECT_EQ(p->apData[3], nullptr);
    // List 15 gets room but is not copied; list j lands in header pair j + 1.
    EXPECT_EQ(p->pBuffer->aList[0].pData, nullptr);
    EXPECT_EQ(p->pBuffer->aList[1].uCount, 2u);
    EXPECT_EQ(Elements(p->pBuffer->aList[1]), (std::vector<int16_t>{-32768, 32767, 5, 6}));
    const int16_t* pRoom = reinterpret_cast<const int16_t*>(p->pBuffer->aList[1].pData) + 4;
    EXPECT_EQ(pRoom[0], 0);
    EXPECT_EQ(pRoom[1], 0);
  }
}

TEST(TreeGenerator, HeaderlessBlockKeepsTheExtent) {
  Record r;
  AddXZ(r, 2, 1, 1);
  COrv7TreeGenerator g;
  Feed(g, {{}, ExtentBlock(4096, 4096), ListBlock("", 0, 0, {r}, {}), {}}, TreeRecord());
  ASSERT_EQ(g.Generate(), 5);
  EXPECT_EQ(g.m_fWidth, 4096.0f);
  EXPECT_EQ(g.GetListOfCell(2, 0)->auCount[2], 1u);
}

TEST(TreeGenerator, FreeBlockMagic) {
  Record r;
  AddXYZ(r, 1, 10.0f, 20.0f, 30.0f);
  std::vector<uint8_t> good = ListBlock("wfdc1000", 8192, 8192, {r}, {});
  std::vector<uint8_t> bad = good;
  bad[3] = 'x';
  {
    COrv7TreeGenerator g;
    Feed(g, {{}, {}, {}, good}, TreeRecord());
    ASSERT_EQ(g.Generate(), 4);
    const STreeListItem* p = g.GetListOfCell(3, 0);
    ASSERT_NE(p, nullptr);
    float f[4];
    std::memcpy(f, p->pBuffer->aList[2].pData, 16);
    EXPECT_EQ(f[1], 20.0f);
  }
  COrv7TreeGenerator g;
  Feed(g, {{}, {}, {}, bad}, TreeRecord());
  EXPECT_EQ(g.Generate(), 0);
  EXPECT_EQ(g.m_bFreePresent, 1);
  EXPECT_EQ(g.GetBlock(3), nullptr);
  EXPECT_EQ(g.GetItemCount(3), 0u);
  Feed(g, {{}, {}, {}, {}}, TreeRecord());
  g.Generate();
  EXPECT_EQ(g.m_bFreePresent, 0);
}

TEST(TreeGenerator, TypeValuesAndTableEntries) {
  struct Case {
    uint8_t value;
    int kind, count;
    int expectKind;
    int expect;
  } cases[] = {
      {1, 1, 2, 1, 2 * 16384}, {1, 4, 1, 4, 16384}, {1, 15, 1, 15, 16384},
      {9, 1, 1, 1, 0},  {15, 1, 1, 1, 0},           // values without entries
      {1, 1, 0, 1, 0},  {1, 1, -3, 1, 0},           // counts of 0 and below
      {1, 16, 1, 1, 0}, {1, -1, 1, 1, 0}, {1, 0, 1, 0, 0},  // kinds outside 1..15
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.value) << " " << c.kind << " " << c.count);
    COrv7TreeGenerator g;
    Feed(g, {TypeMap(c.value), ExtentBlock(8192, 8192), {}, {}}, TreeRecord(c.kind, c.count));
    ASSERT_NE(g.Generate(), 0);
    const STreeTile* t = g.GetTileOfCell(0);
    EXPECT_EQ(t->nNonZero, 16384);
    int total = 0;
    for (int n : t->anCount) total += n;
    EXPECT_EQ(total, c.expect);
    EXPECT_EQ(t->anCount[c.expectKind], c.expect);
    ASSERT_NE(t->pBuffer, nullptr);  // a tile always has a buffer
    EXPECT_EQ(t->pBuffer->aList[c.expectKind].uCount, static_cast<uint32_t>(c.expect));
  }
}

TEST(TreeGenerator, ExtentOutsideRangePlacesNoTypeMapTrees) {
  for (float w : {0.0f, -4096.0f, 8193.0f, 16384.0f, 100.0f}) {
    SCOPED_TRACE(w);
    COrv7TreeGenerator g;
    Feed(g, {TypeMap(1), ExtentBlock(w, 4096), {}, {}}, TreeRecord(1, 1));
    ASSERT_EQ(g.Generate(), 3);
    EXPECT_FALSE(g.HasValidExtent());
    EXPECT_EQ(g.GetTileOfCell(0)->anCount[1], 0);
    EXPECT_EQ(g.GetTileOfCell(0)->pBuffer->aList[1].uCount, 0u);
  }
  // No header at all: the extent is 0 after construction.
  COrv7TreeGenerator g;
  Feed(g, {TypeMap(1), {}, {}, {}}, TreeRecord(1, 1));
  ASSERT_EQ(g.Generate(), 1);
  EXPECT_EQ(g.GetTileOfCell(0)->anCount[1], 0);
}

TEST(TreeGenerator, ItemsWithoutCountsHaveNoBuffer) {
  Record empty, one;
  AddXZ(one, 0, 1, 1);
  COrv7TreeGenerator g;
  std::vector<int> cells(256, 1);
  cells[0] = 0;
  std::vector<uint8_t> a = ListBlock("wpdc1000", 8192, 8192, {empty, one}, cells);
  Feed(g, {TypeMap(0), a, {}, {}}, TreeRecord());
  ASSERT_EQ(g.Generate(), 3);
  EXPECT_EQ(g.GetListOfCell(1, 0)->pBuffer, nullptr);
  EXPECT_NE(g.GetListOfCell(1, 1)->pBuffer, nullptr);
  EXPECT_NE(g.GetTileOfCell(0)->pBuffer, nullptr);
}

TEST(TreeGenerator, OffsetsOutsideTheBlockSkipCellsAndLists) {
  Record r;
  AddXZ(r, 0, 1, 1);
  AddXZ(r, 1, 2, 2);
  r.auOffset[1] = 60000;  // past the end
  std::vector<int> cells(256, 0);
  cells[7] = -1;  // table entry past the end
  std::vector<uint8_t> a = ListBlock("wpdc1100", 8192, 8192, {r}, cells);
  std::vector<uint8_t> type = TypeMap(1);
  PutU32(type, 4 * 3, static_cast<uint32_t>(type.size() - 100));  // tile runs past the end
  COrv7TreeGenerator g;
  Feed(g, {type, a, {}, {}}, TreeRecord());
  ASSERT_EQ(g.Generate(), 3);
  EXPECT_EQ(g.GetItemIndex(1, 7), -1);
  EXPECT_EQ(g.GetItemIndex(0, 3), -1);
  EXPECT_EQ(g.GetItemIndex(0, 4), 0);
  const STreeListItem* p = g.GetListOfCell(1, 0);
  EXPECT_EQ(p->auCount[0], 1u);
  EXPECT_EQ(p->auCount[1], 0u);
  EXPECT_EQ(p->apData[1], nullptr);
  // A block cut inside its cell table keeps the cells before the cut.
  a.resize(32 + 4 * 10);
  Feed(g, {{}, a, {}, {}}, TreeRecord());
  ASSERT_EQ(g.Generate(), 2);
  EXPECT_EQ(g.GetItemIndex(1, 0), -1);  // its record lay past the cut
  EXPECT_EQ(g.GetItemCount(1), 0u);
}

TEST(TreeGenerator, ReleasesResetCounts) {
  COrv7TreeGenerator g;
  Feed(g, {TypeMap(1), ExtentBlock(8192, 8192), {}, {}}, TreeRecord());
  ASSERT_NE(g.Generate(), 0);
  g.ReleaseTiles();
  g.ReleaseLists();
  g.ReleaseFreeLists();
  g.ReleaseTiles();
  EXPECT_EQ(g.GetItemCount(0), 0u);
  EXPECT_EQ(g.GetTileOfCell(0), nullptr);
}

TEST(TreeGenerator, ParameterRecordFields) {
  std::vector<uint32_t> rec = TreeRecord(2, 5);
  rec[2] = Bits(1.25f);
  rec[71] = Bits(800.0f);
  rec[78] = Bits(7.0f);
  rec[82] = Bits(0.5f);
  rec[70] = 1;
  COrv7TreeGenerator g;
  Feed(g, {}, rec);
  EXPECT_FLOAT_EQ(g.m_draw.fSizeVariation, 0.25f);
  EXPECT_EQ(g.m_draw.afModelDistance[0], 800.0f);
  EXPECT_EQ(g.m_draw.afModelDistance[7], 7.0f);
  EXPECT_EQ(g.m_draw.afModelDistance[8], 0.0f);
  EXPECT_EQ(g.m_draw.fSpriteShader, 0.5f);
  EXPECT_FLOAT_EQ(g.m_afTreeHeight[0], 10.0f);
  EXPECT_EQ(g.m_afTreeHeight[8], 1.0f);
  EXPECT_EQ(g.m_aanTypeTable[1][0][0], 2);
  EXPECT_EQ(g.m_aanTypeTable[1][0][1], 5);
  EXPECT_EQ(g.m_bNearModels, 1);
  EXPECT_EQ(g.Generate(), 0);
}

}  // namespace

// Records that overlap others would make every cell a new item copying the whole block: the
// distinct records' lists stop at the block's size and the tiles at the type map's.
TEST(TreeGenerator, OverlappingRecordsAreBoundedByTheBlockSize) {
  // A 16 KB free block whose 256 cells name 256 records 16 bytes apart, each listing the rest of
  // the block in one kind.
  const uint32_t uSize = 16384;
  std::vector<uint8_t> free(uSize, 0);
  std::memcpy(free.data(), "wfdc1000", 8);
  PutF32(free, 20, 8192.0f);
  PutF32(free, 24, 8192.0f);
  for (uint32_t c = 0; c < 256; ++c) {
    const uint32_t at = 32 + 1024 + 16 * c;
    PutU32(free, 32 + 4 * c, at);
    for (int k = 0; k < 16; ++k) PutU32(free, at + 8 * k + 4, k == 0 ? (uSize - at - 128) / 16 : 0);
  }
  // A type map of one tile's bytes whose 256 cells name 256 tiles one byte apart.
  std::vector<uint8_t> type(1024 + 8192 + 255, 0x11);
  for (uint32_t c = 0; c < 256; ++c) PutU32(type, 4 * c, 1024 + c);
  COrv7TreeGenerator g;
  Feed(g, {type, {}, {}, free}, TreeRecord(1, 1));
  testing::internal::CaptureStderr();
  ASSERT_EQ(g.Generate(), 1 + 4);
  const std::string log = testing::internal::GetCapturedStderr();
  // The refusals are counted and reported once for the load.
  EXPECT_GE(g.GetRefusedCount(), 255u + 1u);
  EXPECT_EQ(log, "trees: " + std::to_string(g.GetRefusedCount()) + " cells and tiles refused past the generator's bounds\n");
  EXPECT_EQ(g.GetItemCount(COrv7TreeGenerator::kTile), 1u);
  EXPECT_EQ(g.GetItemIndex(COrv7TreeGenerator::kTile, 1), -1);
  uint64_t uBytes = 0;
  for (uint32_t u = 0; u < g.GetItemCount(COrv7TreeGenerator::kFree); ++u)
    for (uint32_t n : g.GetList(COrv7TreeGenerator::kFree, u)->auCount) uBytes += 16ull * n;
  EXPECT_GT(uBytes, 0u);
  EXPECT_LE(uBytes, uSize);
  EXPECT_LT(g.GetItemCount(COrv7TreeGenerator::kFree), 256u);
}

// The type-map trees of all tiles stop at the generator's total.
TEST(TreeGenerator, TilesPastTheTotalTreeCountPlaceNone) {
  // 16 tiles of 16384 type values, each value placing 24 trees (3 pairs of 8): 393216 trees a
  // tile, so the eleventh tile would pass the total.
  const uint32_t uTiles = 16;
  std::vector<uint8_t> type = TypeMap(1, uTiles);
  for (uint32_t c = 0; c < 256; ++c) PutU32(type, 4 * c, 1024 + 8192 * (c % uTiles));
  std::vector<uint32_t> rec = TreeRecord(1, 8);
  for (int p = 1; p < 3; ++p) {
    rec[3 + 2 * p] = Bits(1.0f);
    rec[4 + 2 * p] = Bits(8.0f);
  }
  COrv7TreeGenerator g;
  Feed(g, {type, ExtentBlock(8192, 8192), {}, {}}, rec);
  ASSERT_NE(g.Generate(), 0);
  ASSERT_EQ(g.GetItemCount(COrv7TreeGenerator::kTile), uTiles);
  int64_t nTotal = 0;
  for (uint32_t u = 0; u < uTiles; ++u) nTotal += g.GetTile(u)->anCount[1];
  EXPECT_EQ(g.GetTile(0)->anCount[1], 24 * 16384);
  EXPECT_EQ(nTotal, 10 * 24 * 16384);
  EXPECT_LE(nTotal, COrv7TreeGenerator::kMaxTrees);
  EXPECT_EQ(g.GetRefusedCount(), 6u);
  // A load within the bounds refuses nothing and says nothing.
  COrv7TreeGenerator h;
  Feed(h, {TypeMap(1, 1), ExtentBlock(8192, 8192), {}, {}}, TreeRecord(1, 1));
  testing::internal::CaptureStderr();
  ASSERT_NE(h.Generate(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(h.GetRefusedCount(), 0u);
}
