// The terrain's load: grid mode, height and tile data, height textures, patch strips, instance
// groups, release and the per-step update.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "TerrainTestPackages.h"
#include "game/map/MapAreaTable.h"
#include "game/map/MapMesh.h"
#include "game/map/MapSet.h"
#include "online/OnlineNetworkUpdate.h"

using terraintest::Held;
using terraintest::Rec;
using terraintest::Terrain;

namespace {

// The operations are a global hook, so TearDown takes the recording set out again before another
// fixture runs.
class MapMeshTest : public ::testing::Test {
protected:
  void SetUp() override { terraintest::InstallRecordingOps(); }
  void TearDown() override { SetMapMeshOps(nullptr); }
};

// Makes one flat height block and packs of equal size. Every tile word is 0, meaning pack 0 and
// tile 0. 64 words fill one 8 x 8 tile block; tests that need more blocks replace the tiles
// afterwards.
Terrain FlatTerrain(uint16_t uAtlasWidth, uint32_t uTilesPerBlock, uint32_t uPacks = 1) {
  Terrain t;
  t.heights = terraintest::Heights(1, 0.0f, [](uint32_t, uint32_t, uint32_t) { return 0.0f; });
  t.tiles.assign(uTilesPerBlock, 0);
  for (uint32_t i = 0; i < uPacks; ++i) t.packs.push_back(terraintest::PackItem(uAtlasWidth, 1056));
  return t;
}

}  // namespace

TEST_F(MapMeshTest, TheAtlasWidthSelectsTheGridMode) {
  struct Case {
    uint16_t uWidth;
    int32_t nMode;
    float fBlock;
    uint32_t uTiles, uCells, uPerRow, uRows;
  };
  // Only the exact width 3120 selects mode 1; 3121 and even 0 fall to mode 2 with its fixed seven
  // tiles per row. Both modes split a block side into 64 cells, 4 x 16 or 8 x 8, and both make a
  // tile 1024 units wide.
  const Case cases[] = {
      {3120, 1, 4096.0f, 4, 16, 3, 1},  // 1056 / (1024 + 16)
      {3584, 2, 8192.0f, 8, 8, 7, 2},   // 1056 / (512 + 16)
      {3121, 2, 8192.0f, 8, 8, 7, 2},
      {0, 2, 8192.0f, 8, 8, 7, 2},
  };
  for (const Case& c : cases) {
    Held h(FlatTerrain(c.uWidth, 64).Build());
    COrv7MapMesh m;
    ASSERT_TRUE(m.LoadFromPackage(h.Get()));
    EXPECT_EQ(m.m_nGridMode, c.nMode) << c.uWidth;
    EXPECT_EQ(m.m_fBlockSize, c.fBlock) << c.uWidth;
    EXPECT_EQ(m.m_uTilesPerSide, c.uTiles) << c.uWidth;
    EXPECT_EQ(m.m_uPatchCells, c.uCells) << c.uWidth;
    EXPECT_EQ(m.m_uTilesPerRow, c.uPerRow) << c.uWidth;
    EXPECT_EQ(m.m_uAtlasRows, c.uRows) << c.uWidth;
    EXPECT_EQ(m.m_uAtlasWidth, c.uWidth);
    m.Release();
  }
}

TEST_F(MapMeshTest, TheBlockCountRoundsDownAndTheHighestHeightFollowsTheBlocks) {
  struct Case {
    uint32_t uBlocks, uExtra, uExpected;
  };
  // 16899 extra bytes are one short of another block of 65 x 65 floats (16900 bytes), so the count
  // stays at 2.
  const Case cases[] = {{1, 0, 1}, {2, 0, 2}, {2, 16899, 2}, {3, 5, 3}};
  for (const Case& c : cases) {
    Terrain t = FlatTerrain(3584, 64);
    t.heights = terraintest::Heights(c.uBlocks, 300.0f, [](uint32_t b, uint32_t, uint32_t) { return b * 1.0f; },
                                     c.uExtra);
    // The highest height lies right after the whole blocks.
    std::memcpy(&t.heights[c.uExpected * COrv7MapMesh::kHeightBlockBytes], "\0\0\x96\x43", 4);
    Held h(t.Build());
    COrv7MapMesh m;
    ASSERT_TRUE(m.LoadFromPackage(h.Get()));
    EXPECT_EQ(m.m_uBlockCount, c.uExpected) << c.uBlocks << "+" << c.uExtra;
    EXPECT_EQ(m.m_fHighest, 300.0f);
    // The radius reaches from the block's centre to a corner at the highest height: half the
    // diagonal is about 5792.6, and with 300 of height the result is about 5800.4.
    const float r = 8192.0f * 0.5f * 1.4142135f;
    EXPECT_FLOAT_EQ(m.m_fBlockRadius, std::sqrt(r * r + 300.0f * 300.0f));
    m.Release();
  }
  // Too short for one block, or no index table: no blocks.
  Terrain t = FlatTerrain(3584, 64);
  // One block needs 16900 bytes plus 4 for the highest height after it, 16904 in all, so this is a
  // single byte short. The load still succeeds, only without blocks.
  t.heights.resize(16903);
  Held h(t.Build());
  COrv7MapMesh m;
  ASSERT_TRUE(m.LoadFromPackage(h.Get()));
  EXPECT_EQ(m.m_uBlockCount, 0u);
  EXPECT_EQ(m.GetHeightBlock(0), nullptr);
}

TEST_F(MapMeshTest, AHeightIndexPastTheBlocksGivesNoBlock) {
  Terrain t = FlatTerrain(3584, 64);
  t.heights = terraintest::Heights(2, 0.0f, [](uint32_t b, uint32_t, uint32_t) { return b + 1.0f; });
  // Block b is filled with b + 1, so reading 2.0 below proves that position 0 was led to block 1
  // by the index table.
  t.heightIndex[0] = 1;
  t.heightIndex[1] = 2;  // B = 2
  t.heightIndex[2] = 255;
  Held h(t.Build());
  COrv7MapMesh m;
  ASSERT_TRUE(m.LoadFromPackage(h.Get()));
  ASSERT_NE(m.GetHeightBlock(0), nullptr);
  float f;
  std::memcpy(&f, m.GetHeightBlock(0), 4);
  EXPECT_EQ(f, 2.0f);
  EXPECT_EQ(m.GetHeightBlock(1), nullptr);
  EXPECT_EQ(m.GetHeightBlock(2), nullptr);
  // The grid has 16 x 16 positions, so 256 is the first one outside it. GetHeightBlockByNumber
  // skips the index table and checks the block number itself.
  EXPECT_EQ(m.GetHeightBlock(256), nullptr);
  EXPECT_NE(m.GetHeightBlockByNumber(1), nullptr);
  EXPECT_EQ(m.GetHeightBlockByNumber(2), nullptr);
}

TEST_F(MapMeshTest, HeightTexturesAreMadeOncePerProcessInTheBestFormat) {
  struct Case {
    std::vector<uint32_t> renderable;
    uint32_t uFormat;
  };
  const Case cases[] = {
      {{D3DFMT_R32F, D3DFMT_G32R32F}, D3DFMT_R32F},
      {{D3DFMT_G32R32F}, D3DFMT_G32R32F},
      {{}, D3DFMT_A32B32G32R32F},
  };
  for (const Case& c : cases) {
    // Installing the operations again lets each case make its textures anew in its own format; a
    // plain second load makes none, as the end of the loop checks.
    terraintest::InstallRecordingOps();
    Rec().renderable = c.renderable;
    Held h(FlatTerrain(3584, 64).Build());
    COrv7MapMesh m;
    ASSERT_TRUE(m.LoadFromPackage(h.Get()));
    EXPECT_EQ(COrv7MapMesh::GetHeightTextureFormat(), c.uFormat);
    ASSERT_EQ(Rec().textureSize.size(), 190u);
    for (uint32_t set = 0; set < 2; ++set) {
      const uint32_t uFirst = set ? 181 : 85;
      for (uint32_t id = uFirst; id < uFirst + 95; ++id) {
        // Each set has 95 textures: 9 of side 65, 9 of 33, 13 of 17 and 64 of 9. The side is 64 /
        // 2^level + 1, so id 94, the tenth of the first set, has side 33. The sets take ids 85 to
        // 179 and 181 to 275, which leaves 180 unused.
        const uint32_t s = id < uFirst + 9 ? 65 : id < uFirst + 18 ? 33 : id < uFirst + 31 ? 17 : 9;
        ASSERT_EQ(Rec().textureSize.count(id), 1u) << id;
        EXPECT_EQ(Rec().textureSize[id], std::make_pair(s, s)) << id;
        EXPECT_EQ(Rec().textureFormat[id], c.uFormat);
      }
    }
    EXPECT_EQ(Rec().textureSize.count(180), 0u);
    // A second load makes none.
    Rec().textureSize.clear();
    COrv7MapMesh m2;
    ASSERT_TRUE(m2.LoadFromPackage(h.Get()));
    EXPECT_TRUE(Rec().textureSize.empty());
    m.Release();
    m2.Release();
  }
}

TEST(MapMeshStrips, LevelCountsAreTheBitsOfThePatchSize) {
  // Each level halves the cells per side until one is left: 16, 8, 4, 2, 1 makes five levels.
  EXPECT_EQ(COrv7MapMesh::LevelCount(16), 5u);
  EXPECT_EQ(COrv7MapMesh::LevelCount(8), 4u);
}

TEST(MapMeshStrips, TheStripsOfAnEightCellPatch) {
  // Vertices are numbered row * 9 + column. A row of cells alternates between its upper and lower
  // edge and repeats its last vertex; three copies of the next row's first vertex then join the
  // rows. At level 1 that is 4 rows of 11 plus 3 joins of 3, or 53 indices.
  const std::vector<std::vector<uint16_t>> golden = {
      {},  // level 0: checked by its shape below
      {0,  18, 2,  20, 4,  22, 6,  24, 8,  26, 26, 18, 18, 18, 18, 36, 20, 38, 22, 40, 24, 42, 26, 44, 44, 36, 36,
       36, 36, 54, 38, 56, 40, 58, 42, 60, 44, 62, 62, 54, 54, 54, 54, 72, 56, 74, 58, 76, 60, 78, 62, 80, 80},
      {0, 36, 4, 40, 8, 44, 44, 36, 36, 36, 36, 72, 40, 76, 44, 80, 80},
      {0, 72, 8, 80, 80},
  };
  for (uint32_t k = 0; k < 4; ++k) {
    const uint32_t n = COrv7MapMesh::LevelStripCount(8, k);
    std::vector<uint16_t> v(n + 8, 0xFFFF);
    ASSERT_EQ(COrv7MapMesh::BuildLevelStrip(8, k, v.data(), n), n) << k;
    v.resize(n);
    if (k > 0) {
      EXPECT_EQ(v, golden[k]) << k;
    }
    // Every triangle that is not degenerate keeps the first one's winding.
    int nSign = 0;
    for (uint32_t i = 2; i < n; ++i) {
      const int a = v[i - 2], b = v[i - 1], c = v[i];
      // Triangles with a repeated vertex come from the joins between rows and cover no area, so
      // they have no winding to compare.
      if (a == b || b == c || a == c) continue;
      const int ax = a % 9, ay = a / 9, bx = b % 9, by = b / 9, cx = c % 9, cy = c / 9;
      int s = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
      ASSERT_NE(s, 0) << k << " at " << i;
      // A strip reverses the winding of every second triangle, so odd positions are negated. At
      // level 1, 0, 18, 2 gives -4 and thus -1; the next, 18, 2, 20, gives +4, which the odd
      // position also turns into -1.
      s = (s > 0 ? 1 : -1) * (i % 2 ? -1 : 1);
      if (nSign == 0) nSign = s;
      EXPECT_EQ(s, nSign) << "level " << k << " triangle at " << i;
    }
  }
  // Eight rows of 19 indices, two for each of 9 columns and one repeat, plus seven joins of 3 make
  // 173.
  EXPECT_EQ(COrv7MapMesh::LevelStripCount(8, 0), 8u * 19 + 7 * 3);
  EXPECT_EQ(COrv7MapMesh::LevelStripCount(16, 4), 5u);
}

TEST_F(MapMeshTest, TileWordsGroupInstancesByTexturePack) {
  Terrain t = FlatTerrain(3584, 64, 4);
  t.tiles.assign(128, 0);  // two tile blocks
  t.tiles[64 + 9] = 0x0312;  // block 1, row 1, column 1: pack 3, tile 0x12
  t.tiles[64 + 10] = 0x0300;
  t.tiles[64 + 11] = 0x0400;  // pack 4 of 4: none
  t.tiles[64 + 12] = 0x1000;  // pack 16: none
  t.tileIndex[5] = 1;
  t.tileIndex[6] = 2;  // past T = 2
  Held h(t.Build());
  COrv7MapMesh m;
  ASSERT_TRUE(m.LoadFromPackage(h.Get()));
  EXPECT_EQ(m.m_uTileBlocks, 2u);
  EXPECT_EQ(m.m_uPackCount, 4u);
  // A block whose tiles all use pack 0 has one group.
  EXPECT_EQ(m.GetGroup(0, 0)->uCount, 64u);
  EXPECT_EQ(m.GetGroup(0, 0)->uOffset, 0u);
  for (uint32_t p = 1; p < 16; ++p) EXPECT_EQ(m.GetGroup(0, p)->uCount, 0u) << p;
  // All four changed words leave pack 0's group. The two with a pack number past the loaded packs
  // join no group, so the groups of block 1 add up to 62, not 64.
  EXPECT_EQ(m.GetGroup(1, 0)->uCount, 60u);
  EXPECT_EQ(m.GetGroup(1, 3)->uCount, 2u);
  // Each block reserves 64 instances of 4 bytes for each of 16 packs, whatever the number loaded.
  // Block 1, pack 3 therefore starts at (192 + 1024) * 4 = 4864.
  EXPECT_EQ(m.GetGroup(1, 3)->uOffset, (3u * 64 + 16 * 1 * 64) * 4);
  // An empty group is still a valid pointer with count 0; null is returned only for a block or
  // pack number out of range.
  EXPECT_EQ(m.GetGroup(1, 4)->uCount, 0u);
  EXPECT_EQ(m.GetGroup(2, 0), nullptr);
  EXPECT_EQ(m.GetGroup(0, 16), nullptr);
  EXPECT_EQ(m.m_uInstanceBytes, 2u * 64 * 16 * 4);
  EXPECT_EQ(m.GetTileRow(5), 1);
  EXPECT_EQ(m.GetTileRow(6), -1);
}

TEST_F(MapMeshTest, TileBlocksStopAtForty) {
  Terrain t = FlatTerrain(3584, 64);
  t.tiles.assign(64 * 41, 0);
  // Number 40 names the 41st block, which the data holds but the load leaves out, so the position
  // has no tile row.
  t.tileIndex[0] = 40;
  Held h(t.Build());
  COrv7MapMesh m;
  ASSERT_TRUE(m.LoadFromPackage(h.Get()));
  EXPECT_EQ(m.m_uTileBlocks, 40u);
  EXPECT_EQ(m.GetTileRow(0), -1);
}

TEST_F(MapMeshTest, EachTexturePackRunsTheNetworkStepsAndReleaseDropsEverything) {
  Terrain t = FlatTerrain(3584, 64, 3);
  t.uModels = 2;
  Held h(t.Build());
  // These counters run on across tests, so only their growth during the load is compared.
  const uint32_t uUpdates = GetOnlineNetworkUpdateCount(), uSteps = GetOnlineSessionStepCount();
  COrv7MapMesh m;
  ASSERT_TRUE(m.LoadFromPackage(h.Get()));
  EXPECT_EQ(GetOnlineNetworkUpdateCount() - uUpdates, 3u);
  EXPECT_EQ(GetOnlineSessionStepCount() - uSteps, 3u);
  EXPECT_EQ(Rec().packSizes.size(), 3u);
  EXPECT_EQ(Rec().models, (std::vector<uint32_t>{0x90001000, 0x90001001}));
  m.Release();
  EXPECT_EQ(Rec().releasedGroups, (std::vector<uint32_t>{64}));
  // The models are released by the same ids the load recorded, in the same order.
  EXPECT_EQ(Rec().releasedModels, (std::vector<uint32_t>{0x90001000, 0x90001001}));
  EXPECT_EQ(m.m_uPackCount, 0u);
  EXPECT_EQ(m.m_pHeights, nullptr);
  EXPECT_EQ(m.m_pTileWords, nullptr);
  EXPECT_EQ(m.GetHeightBlock(0), nullptr);
}

TEST_F(MapMeshTest, OceanOffsetsScrollByTheStepAndWrapAt512) {
  COrv7MapSet::Create();
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  ASSERT_NE(pSet, nullptr);
  // Element 13 is the scroll direction in degrees: 0 moves the offset along x, 90 along z.
  pSet->GetOceanBlock(1)[13] = 0.0f;  // along x
  COrv7MapMesh m;
  float k;
  // The factor is given by its bits because it lies one float step below 30, which the literal
  // 30.0f would miss.
  const uint32_t u = 0x41EFFFFF;
  std::memcpy(&k, &u, 4);
  m.Update(0.5f, 10.0f, -4.0f);
  EXPECT_FLOAT_EQ(m.m_afOceanScroll[0], 0.5f * k * 10.0f);
  EXPECT_FLOAT_EQ(m.m_afOceanScroll[1], 0.0f);
  EXPECT_FLOAT_EQ(m.m_afOceanScroll[2], -0.5f * k * 4.0f);
  for (int i = 0; i < 10; ++i) m.Update(0.5f, 10.0f, -4.0f);
  // One step adds about 150, so eleven make about 1650, and taking off three times 512 leaves
  // about 114. The tolerance covers rounding that builds up over the repeated additions.
  EXPECT_NEAR(m.m_afOceanScroll[0], std::fmod(11 * (0.5f * k * 10.0f), 512.0f), 1e-3f);
  EXPECT_GE(m.m_afOceanScroll[0], 0.0f);
  EXPECT_LT(m.m_afOceanScroll[0], 512.0f);
  // The wrap keeps the sign, as fmod does: eleven steps of about -60 make -660, which becomes
  // about -148 and not 364.
  EXPECT_LT(m.m_afOceanScroll[2], 0.0f);  // negatives stay negative
  EXPECT_GT(m.m_afOceanScroll[2], -512.0f);
  pSet->GetOceanBlock(1)[13] = 90.0f;  // along z
  COrv7MapMesh m2;
  m2.Update(1.0f, 2.0f, 0.0f);
  // The cosine of 90 degrees is not exactly zero in floating point, hence a tolerance here.
  EXPECT_NEAR(m2.m_afOceanScroll[0], 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(m2.m_afOceanScroll[1], 2.0f * k);
  // The map set is shared, so the direction goes back to 0 for whatever runs next.
  pSet->GetOceanBlock(1)[13] = 0.0f;
}

namespace {
// The hook is a plain function pointer that cannot carry state, so the calls are gathered in a
// global that the test must clear first.
std::vector<std::vector<uint32_t>> g_bodies;
void RecordBody(COrv7CollisionModel*, const float* pMatrix, uint32_t uOwner, uint32_t uCategory, uint32_t uMask,
                uint32_t bOneFrame, uint32_t uValue) {
  g_bodies.push_back({uOwner, uCategory, uMask, bOneFrame, uValue, static_cast<uint32_t>(pMatrix[12])});
}
}  // namespace

TEST_F(MapMeshTest, WithoutAreaModelsTheUpdateRegistersNothing) {
  g_bodies.clear();
  SetMapFrameModelBodyHook(&RecordBody);
  COrv7MapMesh m;
  // The first update runs with no area table at all and the second with one that has no entries;
  // neither may reach the hook.
  DestroyMapAreaTable();
  m.Update(0.1f, 1.0f, 1.0f);
  CreateMapAreaTable();
  m.Update(0.1f, 1.0f, 1.0f);  // an empty table
  EXPECT_TRUE(g_bodies.empty());
  // The table and the hook are global, so both are removed before the next test.
  DestroyMapAreaTable();
  SetMapFrameModelBodyHook(nullptr);
}
