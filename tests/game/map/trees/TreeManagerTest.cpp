// The tree manager: package items, models and textures, height textures, item vertex buffers,
// cell counts, the environment's tree fields, draw-parameter backup and release; the near-tree
// batch bodies and the height look-up.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../MapTestPackages.h"
#include "../TerrainTestPackages.h"
#include "TreeBlockWriter.h"
#include "TreeManagerFixture.h"
#include "d3d9/sim.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxTexture.h"
#include "engine/model/ModelRenderMode.h"
#include "engine/vgpu/CommandBuffer.h"
#include "engine/vgpu/VirtualGPU.h"
#include "game/map/MapMesh.h"
#include "game/map/MapSet.h"
#include "game/map/trees/TreeManager.h"
#include "render/CameraFrustums.h"
#include "render/RenderTexturePool.h"

using namespace treetest;
using namespace treemanagertest;

namespace {

// Model ids are 0x30000000 plus the kind, so the gap at kind 1 must survive in the ids. Each
// texture package holds items of 3 and 1 bytes; the recorded size of 3 shows that the first one is
// passed on.
TEST_F(TreeManagerTest, LoadRegistersModelsAndTextures) {
  Build({}, {0, 2});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  EXPECT_EQ(C().models, (std::vector<uint32_t>{0x30000000, 0x30000002}));
  EXPECT_EQ(C().textures, (std::vector<uint32_t>{3, 3}));
  EXPECT_EQ(m_trees->m_abModel[0], 1);
  EXPECT_EQ(m_trees->m_abModel[1], 0);
  // The size is the larger of b1 and b3. Kind 2 has 2 + 2 = 4 against 3 and gives 4; kind 0 has 2
  // against 3 and gives 3.
  EXPECT_EQ(m_trees->m_afModelSize[2], 4.0f);
  EXPECT_EQ(m_trees->m_afModelSize[0], 3.0f);
  // No blocks: Generate still makes the quad and the declarations, and no item buffers.
  m_trees->Generate();
  EXPECT_NE(m_trees->m_pQuadVertices, nullptr);
  EXPECT_NE(m_trees->m_pQuadIndices, nullptr);
  EXPECT_NE(m_trees->m_pPlacementDecl, nullptr);
  EXPECT_NE(m_trees->m_pFreeDecl, nullptr);
  EXPECT_EQ(m_trees->GetItemBuffer(0, 0), nullptr);
}

// A package whose kinds are all without data and a null package both make Load return false.
TEST_F(TreeManagerTest, LoadWithoutModelsIsFalse) {
  Build({}, {});
  EXPECT_FALSE(m_trees->Load(m_held->Get(), 1));
  EXPECT_FALSE(m_trees->Load(nullptr, 1));
}

// Each of the three height blocks becomes a texture of 64 x 64 texels with four floats each. Block
// 2 is read because its leading digit tells it from the other two.
TEST_F(TreeManagerTest, HeightTexelsHoldTheFourCorners) {
  Build({});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  ASSERT_EQ(m_trees->m_uHeightTextures, 3u);
  VirtualGPU::CVertexTexture* t = m_trees->m_apHeightTexture[2];
  ASSERT_NE(t, nullptr);
  const float* p = static_cast<const float*>(t->Lock(0, 0, 0));
  ASSERT_NE(p, nullptr);
  for (int r : {0, 17, 63})
    for (int c : {0, 5, 63}) {
      // A texel holds the corners in the order (r, c), (r + 1, c), (r + 1, c + 1), (r, c + 1). For
      // r = 17 and c = 5 these are 21705, 21805, 21806 and 21706. At r = c = 63 they reach row and
      // column 64, past the texture's own size.
      const float* x = p + 4 * (r * 64 + c);
      EXPECT_EQ(x[0], H(2, r, c));
      EXPECT_EQ(x[1], H(2, r + 1, c));
      EXPECT_EQ(x[2], H(2, r + 1, c + 1));
      EXPECT_EQ(x[3], H(2, r, c + 1));
    }
  t->Unlock();
}

// Follows one map from its blocks to vertex buffers and counts. The first argument of the getters
// is the source (0 type map, 1 block a, 2 block b, 3 free block); the second is a list for the
// buffers and a cell for GetCellCount.
TEST_F(TreeManagerTest, ItemBuffersAndCellCounts) {
  Record r;
  AddXZ(r, 0, 1, 2);
  AddXZ(r, 1, 3, 4);
  AddXZ(r, 5, 5, 6);  // stored, not drawn
  Record f;
  AddXYZ(f, 0, 1.0f, 2.0f, 3.0f);
  Record none;
  // Each cell names the list it uses: cell 1 takes the empty second list and the others take the
  // first.
  std::vector<int> cells(256, 0);
  cells[1] = 1;
  Build({TypeMap(1), ListBlock("wpdc1100", 8192, 8192, {r, none}, cells), {},
         ListBlock("wfdc1000", 8192, 8192, {f}, {})});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  EXPECT_TRUE(m_trees->UsesSmallTileConstant() == false);
  // Type map: kind value 1 is drawn kind 0, one tree per type value.
  EXPECT_EQ(m_trees->GetDrawable(0, 0), 16384u);
  EXPECT_EQ(m_trees->GetItemBufferSize(0, 0), 4u * 16384);
  // Kinds 0 and 1 are counted and the tree of kind 5 is not, which leaves 2 trees of 4 bytes each,
  // or 8 bytes.
  EXPECT_EQ(m_trees->GetDrawable(1, 0), 2u);
  EXPECT_EQ(m_trees->GetItemBufferSize(1, 0), 8u);
  // The second list has no trees, so no buffer is made for it.
  EXPECT_EQ(m_trees->GetItemBuffer(1, 1), nullptr);
  // A free tree keeps x, y and z as floats, so one takes 12 bytes.
  EXPECT_EQ(m_trees->GetItemBufferSize(3, 0), 12u);
  // Cell counts take the kinds with a model distance (0 and 1 here).
  EXPECT_EQ(m_trees->GetCellCount(0, 0), 16384);  // tile kind 1
  EXPECT_EQ(m_trees->GetCellCount(1, 0), 2);
  // Cell 1 uses the empty list, and in the next line source 2 has no block at all; both count 0
  // rather than fail.
  EXPECT_EQ(m_trees->GetCellCount(1, 1), 0);
  EXPECT_EQ(m_trees->GetCellCount(2, 0), 0);
  EXPECT_EQ(m_trees->GetCellCount(3, 0), 1);
}

// The first Release returns both models and one texture group. The second must not return the
// models again, so the recorded list stays at two.
TEST_F(TreeManagerTest, ReleasingTwiceIsHarmless) {
  Build({TypeMap(1), ListBlock("wpdc1000", 4096, 4096, {Record{}}, {}), {}, {}});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  EXPECT_TRUE(m_trees->UsesSmallTileConstant());
  m_trees->Release();
  EXPECT_EQ(C().released, (std::vector<uint32_t>{0x30000000, 0x30000001}));
  EXPECT_EQ(C().groups, (std::vector<uint32_t>{0x41}));
  m_trees->Release();
  EXPECT_EQ(C().released.size(), 2u);
  EXPECT_EQ(m_trees->m_uHeightTextures, 0u);
  EXPECT_EQ(m_trees->m_apTree[0], nullptr);
  EXPECT_EQ(m_trees->m_pQuadVertices, nullptr);
  EXPECT_EQ(m_trees->GetItemBuffer(0, 0), nullptr);
  EXPECT_EQ(m_trees->m_generator.GetItemCount(0), 0u);
  // A later map loads again.
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  EXPECT_NE(m_trees->GetItemBuffer(0, 0), nullptr);
}

// The small map comes first, so a flag that stayed set from the map before would make the second
// half fail.
TEST_F(TreeManagerTest, SmallTileConstantIsDecidedPerMap) {
  Build({TypeMap(0), ListBlock("wpdc1000", 4096, 4096, {Record{}}, {}), {}, {}});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  EXPECT_TRUE(m_trees->UsesSmallTileConstant());
  // Released before Build, because Build replaces the package the manager was loaded from.
  m_trees->Release();
  Build({TypeMap(0), ListBlock("wpdc1000", 8192, 8192, {Record{}}, {}), {}, {}});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  EXPECT_FALSE(m_trees->UsesSmallTileConstant());
}

// The changes touch a single value, an element inside an array and a shader value; the comparison
// then covers the whole structure, not just these three.
TEST_F(TreeManagerTest, RestoreUndoesACutScenesChanges) {
  Build({});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  const COrv7TreeGenerator::SDrawParameters before = m_trees->m_generator.m_draw;
  m_trees->SaveDrawParameters();
  m_trees->m_generator.m_draw.fSpriteDistance = 1.0f;
  m_trees->m_generator.m_draw.afModelDistance[3] = 99.0f;
  m_trees->m_generator.m_draw.fSpriteShader = 7.0f;
  m_trees->RestoreDrawParameters();
  EXPECT_EQ(std::memcmp(&before, &m_trees->m_generator.m_draw, sizeof(before)), 0);
}

// Writes values at byte offsets of an environment record and checks where they arrive in the map
// set's tree record and in the manager's light settings. Many offsets, such as 0x59A, are not
// multiples of four, so the fields cannot be read through an aligned float pointer.
TEST_F(TreeManagerTest, EnvironmentFillsTheTreeFields) {
  std::vector<uint8_t> env(kTreeEnvironmentSize, 0);
  PutF32(env, 0x554, 2500.0f);
  PutF32(env, 0x59A, 1.5f);
  PutF32(env, 0x5B6, 3.0f);     // type entry 1, first kind
  // The type entries run from 0x5B6 to 0x672, which is 188 bytes or 47 words further on. They fill
  // words 3 to 50 of the tree record without a gap, so checking the first and the last value fixes
  // both ends.
  PutF32(env, 0x672, 9.0f);     // type entry 8, last count
  // The environment stores the scales before the heights, but the tree record has the heights
  // first: 0x676 goes to word 59 and 0x696 to word 51.
  PutF32(env, 0x676, 1.25f);    // scale of kind 0
  PutF32(env, 0x696, 150.0f);   // height of kind 0
  PutF32(env, 0x5A2, 700.0f);   // model distance of kind 0
  PutF32(env, 0x566, 0.5f);
  PutF32(env, 0x5B2, 0.75f);
  PutF32(env, 0x58A, 3.5f);
  PutF32(env, 0x58E, 2.6f);
  PutF32(env, 0x596, 4.4f);
  // The colour is stored in the opposite order from the result: 0x572 arrives in element 2 and
  // 0x57A in element 0. Both are divided by 255, so 51 becomes 0.2 and 255 becomes 1.
  PutF32(env, 0x572, 255.0f);
  PutF32(env, 0x57A, 51.0f);
  PutF32(env, 0x6B2, 0.25f);
  PutU32(env, 0x6CA, 0x11223344u);
  PutU32(env, 0x6B6, 7u);
  PutU16(env, 0x560, 1);
  PutU16(env, 0x59E, 0);
  uint32_t* w = COrv7MapSet::GetInstance()->GetTreeRecord(0);
  // Filled beforehand so that the 0 expected later proves the word was written and not just left
  // alone.
  w[75] = Bits(5.0f);
  m_trees->ApplyEnvironment(env.data(), static_cast<uint32_t>(env.size()));
  // The record is an array of 32-bit words, so the bits of a float are copied out instead of
  // converting the integer.
  auto F = [&](int n) {
    float f;
    std::memcpy(&f, &w[n], 4);
    return f;
  };
  EXPECT_EQ(F(0), 2500.0f);
  EXPECT_EQ(F(2), 1.5f);
  EXPECT_EQ(F(3), 3.0f);
  EXPECT_EQ(F(50), 9.0f);
  EXPECT_EQ(F(59), 1.25f);
  EXPECT_EQ(F(51), 150.0f);
  EXPECT_EQ(F(71), 700.0f);
  EXPECT_EQ(F(75), 0.0f);
  EXPECT_EQ(F(79), 0.5f);
  EXPECT_EQ(F(82), 0.75f);
  EXPECT_EQ(w[67], 2u);
  EXPECT_EQ(w[68], 1u);
  EXPECT_EQ(w[69], 1u);
  EXPECT_EQ(w[70], 1u);
  EXPECT_EQ(m_trees->m_modelLight.fD, 3.5f);
  // The whole-number fields are rounded to the nearest value: 2.6 becomes 3 and 4.4 becomes 4,
  // while fD above keeps its 3.5.
  EXPECT_EQ(m_trees->m_modelLight.nC, 3);
  EXPECT_EQ(m_trees->m_modelLight.nA, 4);
  EXPECT_FLOAT_EQ(m_trees->m_light.afColour3[0], 0.2f);
  EXPECT_FLOAT_EQ(m_trees->m_light.afColour3[2], 1.0f);
  EXPECT_EQ(m_trees->m_light.afColour3[3], 1.0f);
  EXPECT_EQ(m_trees->m_light.afColour1[3], 0.25f);
  EXPECT_EQ(m_trees->m_light.auLight[0], 0x11223344u);
  EXPECT_EQ(m_trees->m_light.auLight[1], 7u);
  EXPECT_EQ(m_trees->m_light.auLight[7], 0u);
  // A short record changes nothing.
  PutF32(env, 0x554, 1.0f);
  m_trees->ApplyEnvironment(env.data(), kTreeEnvironmentSize - 1);
  EXPECT_EQ(F(0), 2500.0f);
}

// Near-tree batches over a generator set up by hand.
class TreeBatchTest : public ::testing::Test {
protected:
  // Sets up the generator with block a alone. A distance of 0 leaves its kind without near trees,
  // which is the default for kind 1.
  void Generate(const std::vector<uint8_t>& a, float fDistance0, float fDistance1 = 0.0f) {
    // SetBlocks takes a raw pointer, so the bytes are kept in the fixture for as long as the
    // generator.
    m_a = a;
    std::vector<uint32_t> rec = TreeRecord();
    rec[71] = Bits(fDistance0);
    rec[72] = Bits(fDistance1);
    g.SetBlocks(nullptr, 0, m_a.data(), static_cast<uint32_t>(m_a.size()), nullptr, 0, nullptr, 0, rec.data());
    ASSERT_EQ(g.Generate(), 2);
  }
  STreeBatchInput Input() const {
    // Starting from zeros leaves the frustum planes at 0, so no tree is culled by them until a
    // test sets one. The camera distance then is measured from the origin.
    STreeBatchInput in{};
    in.uCell = 0;
    in.nSource = 1;
    in.fLod = 1.0f;
    // The spacing of the height grid: 8192 / 64 = 128.
    in.fSpacing = 128.0f;
    in.apData[1] = g.GetListOfCell(1, 0)->pBuffer->aList[1].pData;
    return in;
  }
  std::vector<uint8_t> m_a;
  COrv7TreeGenerator g;
  STreeBatchOutput out{};
};

// Both distances are far larger than the block, so only the limit can cut the list. Kind 0 alone
// has 600 trees and fills all 511 places; the five of kind 1 follow it and find no room.
TEST_F(TreeBatchTest, AtMost511ListedAndLaterKindsAddNothing) {
  Record r;
  for (int i = 0; i < 600; ++i) AddXZ(r, 0, static_cast<int16_t>(i), 0);
  for (int i = 0; i < 5; ++i) AddXZ(r, 1, 0, static_cast<int16_t>(i));
  Generate(ListBlock("wpdc1100", 8192, 8192, {r}, {}), 100000.0f, 100000.0f);
  COrv7TreeManager::RunBatch(Input(), &out, g);
  EXPECT_EQ(out.uCount, 511u);
  for (uint32_t i = 0; i < out.uCount; ++i) EXPECT_EQ(out.anKind[i], 0);
}

// The trees of all kinds lie one after another in a list. Skipping kind 0 must also step over its
// element, or kind 1 would be given the position stored for (100, 100).
TEST_F(TreeBatchTest, KindWithoutModelDistanceIsSkippedWithItsElements) {
  Record r;
  AddXZ(r, 0, 100, 100);
  AddXZ(r, 1, 3276, -3276);  // 409.5, -409.5 (W/2 = 4096)
  Generate(ListBlock("wpdc1100", 8192, 8192, {r}, {}), 0.0f, 100000.0f);
  COrv7TreeManager::RunBatch(Input(), &out, g);
  ASSERT_EQ(out.uCount, 1u);
  EXPECT_EQ(out.anKind[0], 1);
  // Stored coordinates are fractions of 32768 of the half extent: 3276 / 32768 * 4096 = 409.5.
  EXPECT_FLOAT_EQ(out.aafInstance[0][0], 3276.0f / 32768.0f * 4096.0f);
  EXPECT_FLOAT_EQ(out.aafInstance[0][2], -3276.0f / 32768.0f * 4096.0f);
}

TEST_F(TreeBatchTest, TreeAtExactlyDPlusRIsNotListed) {
  // Height parameter 100: stored 10, hk = 100, r = 95. Tree at x = 512 (stored 4096).
  Record r;
  AddXZ(r, 0, 4096, 0);
  Generate(ListBlock("wpdc1100", 8192, 8192, {r}, {}), 417.0f);
  STreeBatchInput in = Input();
  COrv7TreeManager::RunBatch(in, &out, g);
  EXPECT_EQ(out.uCount, 0u);  // 512 - 417 = 95: not below r
  // The factor lengthens the model distance: 417 * 1.01 = 421.17, and 512 - 421.17 = 90.83 is
  // below 95, so the tree is listed now.
  in.fLod = 1.01f;
  COrv7TreeManager::RunBatch(in, &out, g);
  EXPECT_EQ(out.uCount, 1u);
  EXPECT_EQ(out.afOrigin[0], 0.0f);
}

TEST_F(TreeBatchTest, FrustumCullsTheTreeSphere) {
  Record r;
  AddXZ(r, 0, 0, 0);
  Generate(ListBlock("wpdc1100", 8192, 8192, {r}, {}), 1000.0f);
  STreeBatchInput in = Input();
  // One plane along x is set and the other five stay zero. For the tree at x = 0 the signed
  // distance equals the fourth value: -200 lies below -95 and is culled, while -90 does not and is
  // kept.
  in.aafFrustum[0][0] = 1.0f;
  in.aafFrustum[0][3] = -200.0f;  // x >= 200 - r
  COrv7TreeManager::RunBatch(in, &out, g);
  EXPECT_EQ(out.uCount, 0u);
  in.aafFrustum[0][3] = -90.0f;
  COrv7TreeManager::RunBatch(in, &out, g);
  EXPECT_EQ(out.uCount, 1u);
}

TEST(TreeHeightAt, CornersAndClamping) {
  // 65 samples per side span 64 steps of 128, the 8192 of the block. The value is row * 1000 +
  // column, so a step along z weighs a thousand times a step along x and swapped axes are noticed.
  std::vector<float> grid(65 * 65);
  for (int r = 0; r < 65; ++r)
    for (int c = 0; c < 65; ++c) grid[r * 65 + c] = static_cast<float>(r * 1000 + c);
  COrv7TreeGenerator g;
  g.m_fWidth = g.m_fHeight = 8192.0f;
  g.m_fHalfWidth = g.m_fHalfHeight = 4096.0f;
  struct Case {
    // Positions are relative to the block's centre. With x 32 past the first corner, 32 / 128
    // gives 0.25 of a column; with z 64 past it, half a row gives 500.
    float x, z, expect;
  } cases[] = {
      {-4096.0f, -4096.0f, 0.0f},          // first corner
      {-4096.0f + 128.0f, -4096.0f, 1.0f}, // next column
      {-4096.0f + 32.0f, -4096.0f, 0.25f}, // a quarter along
      {-4096.0f, -4096.0f + 64.0f, 500.0f},
      {4095.0f, 4095.0f, 63.0f * 1000 + 63 + (127.0f / 128) * 1001},  // far edge, inside
      {9000.0f, 9000.0f, 63.0f * 1000 + 63 + (127.0f / 128) * 1001},  // held to the far edge
      {-9000.0f, -9000.0f, 0.0f},
  };
  // Positions outside are held to 0 and to 8191, one unit before the edge. There 8191 / 128 is 63
  // + 127 / 128, so cell 63 is used and row and column 64 are the last ones read, even for x = z =
  // 9000.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.z);
    const float p[3] = {c.x, 0.0f, c.z};
    EXPECT_NEAR(COrv7TreeManager::HeightAt(grid.data(), 128.0f, p, g), c.expect, 0.01f);
  }
  const float p[3] = {};
  // Without a height grid the result is 0.
  EXPECT_EQ(COrv7TreeManager::HeightAt(nullptr, 128.0f, p, g), 0.0f);
}

}  // namespace

namespace {

// Kind 1 is the only kind with a model. Its 10000 trees are split into 4096, 4096 and 1808, which
// gives three draws.
TEST_F(TreeRenderTest, TenThousandInstancesDrawInChunksOf4096) {
  Record r;
  for (int i = 0; i < 10000; ++i) AddXZ(r, 1, static_cast<int16_t>(i), 0);
  AddXZ(r, 0, 1, 1);  // kind 0 comes first in the buffer
  Build({{}, ListBlock("wpdc1100", 8192, 8192, {r}, {}), {}, {}}, {1});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  Show({0});
  m_trees->BakeSprites();
  m_trees->Render(nullptr);
  EXPECT_EQ(m_trees->m_auSpriteDraws[0], 3u);
  VirtualGPU::CD3DCommandBuffer* p = m_trees->m_apTree[0];
  ASSERT_EQ(p->m_nState, 2);
  const std::vector<std::string> calls = Replay(p);
  // Each draw is one quad of 4 vertices and 2 triangles; the number of trees comes from the stream
  // frequency, not from this call.
  EXPECT_EQ(Count(calls, "DrawIndexedPrimitive 4 0 0 4 0 2"), 3u);
  // The top bits mark stream 0 as indexed data drawn repeatedly, and the low bits hold the
  // instance count: 0x1000 is 4096 and 0x710 is 1808.
  const std::string kFreq[3] = {"SetStreamSourceFreq 0 0x40001000", "SetStreamSourceFreq 0 0x40001000",
                                "SetStreamSourceFreq 0 0x40000710"};
  // The offset starts at 4 to pass the single tree of kind 0, then grows by 4096 * 4 = 16384 bytes
  // per chunk.
  const std::string kOffset[3] = {"SetStreamSource 1 buffer 4 4", "SetStreamSource 1 buffer 16388 4",
                                  "SetStreamSource 1 buffer 32772 4"};
  int nDraw = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].rfind("DrawIndexedPrimitive ", 0) != 0) continue;
    // The two checks keep calls[i - 2] and the arrays of three within bounds, because a draw must
    // follow its stream offset and its instance count directly.
    ASSERT_GE(i, 2u);
    ASSERT_LT(nDraw, 3);
    EXPECT_EQ(calls[i - 1], kFreq[nDraw]);
    EXPECT_EQ(calls[i - 2], kOffset[nDraw]);
    ++nDraw;
  }
  // The next frame records the other half.
  m_trees->BakeSprites();
  m_trees->Render(nullptr);
  EXPECT_EQ(m_trees->m_apTree[1]->m_nState, 2);
}

TEST_F(TreeRenderTest, RenderDrawsOnlyAfterABake) {
  Record r;
  AddXZ(r, 0, 1, 1);
  Build({{}, ListBlock("wpdc1100", 8192, 8192, {r}, {}), {}, {}}, {0});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  Show({0});
  // Without a bake Render records nothing and does not change halves either: the draw after the
  // bake still goes into half 0.
  m_trees->Render(nullptr);
  EXPECT_EQ(m_trees->m_apTree[0]->m_nState, 0);
  m_trees->BakeSprites();
  m_trees->Render(nullptr);
  EXPECT_EQ(m_trees->m_auSpriteDraws[0], 1u);
  EXPECT_EQ(m_trees->m_apTree[0]->m_nState, 2);
  // The bake serves one Render. This second call finds it used up and leaves half 1 unrecorded.
  m_trees->Render(nullptr);  // consumed
  EXPECT_EQ(m_trees->m_apTree[1]->m_nState, 0);
}

TEST_F(TreeRenderTest, SpriteDistanceZeroRunsNeitherBakeNorPass) {
  std::vector<uint32_t> rec = TreeRecord();
  // Word 0 is the sprite distance. The record is replaced before Load and Generate, so that they
  // work with the new value.
  rec[0] = Bits(0.0f);
  COrv7MapSet::GetInstance()->SetTreeRecord(rec.data(), 0);
  Record r;
  AddXZ(r, 0, 1, 1);
  Build({{}, ListBlock("wpdc1100", 8192, 8192, {r}, {}), {}, {}});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  Show({0});
  m_trees->BakeSprites();
  EXPECT_EQ(m_trees->m_bSpriteBaked, 0);
  EXPECT_EQ(m_trees->m_uBakedKinds, 0u);
  m_trees->Render(nullptr);
  EXPECT_EQ(m_trees->m_apTree[0]->m_nState, 0);
}

// Kind 1 has trees but no model and must cause no draw, although its trees lie between those of
// kinds 0 and 2 in the buffer.
TEST_F(TreeRenderTest, KindsWithoutModelAreSkipped) {
  Record r;
  AddXZ(r, 0, 1, 1);
  AddXZ(r, 1, 2, 2);
  AddXZ(r, 2, 3, 3);
  Record f;
  AddXYZ(f, 2, 1.0f, 2.0f, 3.0f);
  Build({{}, ListBlock("wpdc1100", 8192, 8192, {r}, {}), {}, ListBlock("wfdc1000", 8192, 8192, {f}, {})}, {0, 2});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  Show({0, 1});
  m_trees->BakeSprites();
  // This is a number of kinds, not a mask of them: kinds 0 and 2 give 2.
  EXPECT_EQ(m_trees->m_uBakedKinds, 2u);
  m_trees->Render(nullptr);
  EXPECT_EQ(m_trees->m_auSpriteDraws[0], 4u);  // kinds 0 and 2 in two blocks
  // The free block has kind 2 only, which gives one draw in each of the two visible blocks.
  EXPECT_EQ(m_trees->m_auSpriteDraws[1], 2u);
  const std::vector<std::string> calls = Replay(m_trees->m_apFree[0]);
  EXPECT_EQ(Count(calls, "SetStreamSource 1 buffer 0 12"), 2u);
}

TEST_F(TreeRenderTest, NearTreesTakeAtMost64BatchesFromTheFirst64Blocks) {
  std::vector<uint32_t> rec = TreeRecord();
  rec[70] = 1;
  // A distance far beyond the 70 cells, so that none of the trees is left out for being too far
  // away.
  rec[71] = Bits(1.0e6f);
  COrv7MapSet::GetInstance()->SetTreeRecord(rec.data(), 0);
  Record r;
  AddXZ(r, 0, 1, 1);
  // -1 gives a cell no list. Cells 0 to 69 have one tree in block a and one in block b.
  std::vector<int> withTrees(256, -1);
  for (int c = 0; c < 70; ++c) withTrees[c] = 0;
  Build({{}, ListBlock("wpdc1100", 8192, 8192, {r}, withTrees), ListBlock("wpdc1100", 8192, 8192, {r}, withTrees),
         {}});
  std::vector<uint32_t> drawn;
  // The drawing operation cannot capture, so it reaches the test's vector through a static
  // pointer.
  static std::vector<uint32_t>* s_pDrawn;
  s_pDrawn = &drawn;
  STreeManagerOps ops = kRecording;
  ops.pfnDrawModel = [](uint32_t uId, const float*) { s_pDrawn->push_back(uId); };
  SetTreeManagerOps(&ops);
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  std::vector<uint32_t> cells;
  for (uint32_t c = 0; c < 70; ++c) cells.push_back(c);
  Show(cells);
  m_trees->BakeSprites();
  m_trees->Render(nullptr);
  // Batches are filled block by block, with both sources of a block together. The last one, number
  // 63, therefore belongs to cell 31, and with one tree per batch 64 models are drawn.
  ASSERT_EQ(m_trees->m_uBatches, 64u);  // two sources of the first 32 blocks
  EXPECT_EQ(m_trees->m_aBatchIn[63].uCell, 31u);
  EXPECT_EQ(drawn.size(), 64u);
  // With room for all, blocks past the 64th still get none.
  m_mesh.m_uVisible = 0;
  Show({});
  // The first 64 entries show cell 255, which has no trees, and cells 64 to 69 with trees come
  // after them. No batch is in use, so a result of 0 can come only from the limit on blocks.
  for (uint32_t c = 0; c < 70; ++c) m_mesh.m_aVisible[c] = {0, 0, 0, 0, 0, c < 64 ? 255u : c};
  m_mesh.m_uVisible = 70;
  m_trees->BakeSprites();
  m_trees->Render(nullptr);
  EXPECT_EQ(m_trees->m_uBatches, 0u);
}

TEST_F(TreeRenderTest, LodFactorFollowsCameras36To39) {
  Build({});
  std::vector<uint32_t> rec = TreeRecord();
  rec[70] = 1;
  COrv7MapSet::GetInstance()->SetTreeRecord(rec.data(), 0);
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  // Cameras 36 to 39 take reference / value: 3 / 2 = 1.5 and 3 / 4 = 0.75. Cameras 35 and 40 must
  // give 0.75 and not 8 / 2 = 4, a value of 0 must not be divided by, and without a query the
  // factor is 1.
  struct Case {
    int32_t nCamera;
    bool bQuery;
    float fValue, fReference, fExpect;
  } cases[] = {
      {36, true, 2.0f, 3.0f, 1.5f}, {39, true, 4.0f, 3.0f, 0.75f}, {35, true, 2.0f, 8.0f, 0.75f},
      {40, true, 2.0f, 8.0f, 0.75f}, {37, true, 0.0f, 8.0f, 0.75f}, {12, false, 2.0f, 8.0f, 1.0f},
  };
  for (const Case& c : cases) {
    m_trees->UpdateLod(c.nCamera, c.bQuery, c.fValue, c.fReference);
    EXPECT_EQ(m_trees->m_fLod, c.fExpect) << c.nCamera;
  }
}

}  // namespace

namespace {

// The trees alternate between two kinds with different distances. They reach about 1758 from the
// origin, past the 900 of kind 1 but within the 2000 of kind 0, so the comparison covers listed
// and rejected trees.
TEST_F(TreeBatchTest, TheBatchJobGivesTheSameResult) {
  Record r;
  for (int i = 0; i < 40; ++i) AddXZ(r, i % 2, static_cast<int16_t>(i * 300), static_cast<int16_t>(-i * 200));
  Generate(ListBlock("wpdc1100", 8192, 8192, {r}, {}), 2000.0f, 900.0f);
  const STreeBatchInput in = Input();
  COrv7TreeManager::RunBatch(in, &out, g);
  STreeBatchOutput viaJob{};
  COrv7TreeRenderNonSpriteTreesJob job;
  // The job is given pointers, so input, generator and output must live until Run has finished.
  job.Set(&in, &g, &viaJob);
  job.Run();
  // Two empty results would compare equal, so at least one tree must be listed.
  ASSERT_GT(out.uCount, 0u);
  ASSERT_EQ(viaJob.uCount, out.uCount);
  EXPECT_EQ(std::memcmp(viaJob.aafInstance, out.aafInstance, sizeof(float) * 4 * out.uCount), 0);
  EXPECT_EQ(std::memcmp(viaJob.anKind, out.anKind, sizeof(int32_t) * out.uCount), 0);
}

}  // namespace

namespace {

// Lets the drawing operation, which cannot capture, reach the vector of the running test.
std::vector<std::pair<uint32_t, std::vector<float>>>* g_pNearDraws = nullptr;

TEST_F(TreeRenderTest, NearTreeScaleAndPosition) {
  std::vector<uint32_t> rec = TreeRecord();
  rec[2] = Bits(1.5f);     // size variation c = 0.5
  rec[60] = Bits(2.0f);    // model scale of kind 1
  COrv7MapSet::GetInstance()->SetTreeRecord(rec.data(), 0);
  Build({{}, ListBlock("wpdc1100", 8192, 8192, {Record{}}, {}), {}, {}});
  std::vector<std::pair<uint32_t, std::vector<float>>> draws;
  g_pNearDraws = &draws;
  STreeManagerOps ops = kRecording;
  // Copies the 16 floats during the call instead of keeping the pointer.
  ops.pfnDrawModel = [](uint32_t uId, const float* m) { g_pNearDraws->push_back({uId, {m, m + 16}}); };
  SetTreeManagerOps(&ops);
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  const float origin[4] = {8192.0f, 0.0f, -8192.0f, 0.0f};
  // Worked through, the first tree has a scale of (0.1875 + 0.5) * 20 = 13.75. The second has v =
  // 0, so half of 20 remains, doubled to 20 by the model scale of its kind.
  struct Case {
    int kind;
    float x, y, z;
    float fScale;
  } cases[] = {
      // x + W/2 = 4099 (mod 8: 3), z + H/2 = 4098 (mod 6: 0): v = 0.375.
      {0, 3.0f, 7.0f, 2.0f, (0.375f * 0.5f + 0.5f) * 20.0f},
      // x + W/2 = -4 (mod 8 keeps the sign: -4), z + H/2 = 4101 (mod 6: 3): v = 0.5 - 0.5 = 0.
      {1, -4100.0f, 0.0f, 5.0f, 0.5f * 20.0f * 2.0f},
  };
  for (const Case& c : cases) {
    const float p[4] = {c.x, c.y, c.z, 0.0f};
    m_trees->DrawNearTree(c.kind, p, origin);
  }
  ASSERT_EQ(draws.size(), 2u);
  for (size_t i = 0; i < draws.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    EXPECT_EQ(draws[i].first, 0x30000000u + static_cast<uint32_t>(c.kind));
    const std::vector<float>& m = draws[i].second;
    // The matrix has the same scale on its diagonal and the position in elements 12 to 14, where
    // the block's origin is added to the tree's own place.
    EXPECT_FLOAT_EQ(m[0], c.fScale);
    EXPECT_FLOAT_EQ(m[5], c.fScale);
    EXPECT_FLOAT_EQ(m[10], c.fScale);
    EXPECT_FLOAT_EQ(m[12], c.x + 8192.0f);
    EXPECT_FLOAT_EQ(m[13], c.y);
    EXPECT_FLOAT_EQ(m[14], c.z - 8192.0f);
  }
  g_pNearDraws = nullptr;
}

}  // namespace

namespace {

// The block is 4096 by 2048, so exchanged axes would show: the half extents in constant 92 are
// 2048 and 1024.
TEST_F(TreeRenderTest, SpriteConstantsFollowTheExtentAndModelDistance) {
  std::vector<uint32_t> rec = TreeRecord();
  rec[71] = Bits(1500.0f);  // kind 0 beyond 1000
  COrv7MapSet::GetInstance()->SetTreeRecord(rec.data(), 0);
  Record r;
  AddXZ(r, 0, 1, 1);
  Record f;
  AddXYZ(f, 0, 1.0f, 2.0f, 3.0f);
  Build({{}, ListBlock("wpdc1100", 4096, 2048, {r}, {}), {}, ListBlock("wfdc1000", 4096, 2048, {f}, {})}, {0});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  Show({0});
  m_trees->BakeSprites();
  m_trees->Render(nullptr);
  IDirect3DDevice9* pDevice = QxSystemGetDevice();
  // The constants stay on the device after a replay, so the tree pass is checked before the free
  // pass writes 92 and 96 again.
  Replay(m_trees->m_apTree[0]);
  EXPECT_EQ(d3d9sim::VertexConstant(pDevice, 92), (std::array<float, 4>{2048.0f, 1024.0f, 6.0f, 4.0f}));
  EXPECT_EQ(d3d9sim::VertexConstant(pDevice, 80)[3], 5.0f);
  EXPECT_EQ(d3d9sim::VertexConstant(pDevice, 80)[2], 3000.0f);
  EXPECT_EQ(d3d9sim::VertexConstant(pDevice, 96), (std::array<float, 4>{0.0f, 0.0f, 2048.0f / 64, 0.875f}));
  EXPECT_EQ(d3d9sim::VertexConstant(pDevice, 84), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
  Replay(m_trees->m_apFree[0]);
  // The free trees carry their own y. Their pass expects 0 in the third value of constants 92 and
  // 96, where the tree pass has 6 and 32.
  EXPECT_EQ(d3d9sim::VertexConstant(pDevice, 92), (std::array<float, 4>{2048.0f, 1024.0f, 0.0f, 4.0f}));
  EXPECT_EQ(d3d9sim::VertexConstant(pDevice, 96), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.875f}));
}

}  // namespace

namespace {

// Reached by the bake operation, which cannot capture; SetUp aims it at the fixture's list and
// TearDown clears it.
std::vector<uint32_t>* g_pBaked = nullptr;

// The sprite bake over real render textures: a 64 x 64 bake target and 32 x 32 sprites of three
// levels.
class TreeBakeTest : public TreeRenderTest {
protected:
  void SetUp() override {
    TreeRenderTest::SetUp();
    ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
    // The table is a member, so it is still there while TearDown releases the manager.
    m_ops = kRecording;
    m_ops.pfnDrawBakeModel = [](uint32_t uId) { g_pBaked->push_back(uId); };
    g_pBaked = &m_baked;
    SetTreeManagerOps(&m_ops);
  }
  void TearDown() override {
    g_pBaked = nullptr;
    // Render textures are destroyed before the base class shuts the engine down. The list holds
    // only those that were created, so a test without targets destroys none.
    for (uint32_t id : m_targets) QxSystemDestroyRenderTexture(id);
    TreeRenderTest::TearDown();
  }
  void MakeTargets() {
    ASSERT_EQ(QxSystemCreateRenderTexture(0x4010009, 64, 64, 0x10001, 0), 0x4010009u);
    m_targets.push_back(0x4010009);
    for (uint32_t k = 0; k < 4; ++k) {
      // Three levels starting at 32 x 32 are 32, 16 and 8 on a side, the sizes expected of the
      // reductions.
      ASSERT_EQ(QxSystemCreateRenderTexture2(0x4010101 + k, 32, 32, 3, 1, 0), 0x4010101 + k);
      m_targets.push_back(0x4010101 + k);
    }
  }
  static void Flush() {
    // Drawing is queued, so the frame is presented and the queue drained before the recorded
    // device calls are read.
    QxSystemPresent();
    QxDrawWaitIdle();
  }
  STreeManagerOps m_ops;
  std::vector<uint32_t> m_baked, m_targets;
};

TEST_F(TreeBakeTest, EachKindWithAModelIsBakedAndItsMipsReduced) {
  MakeTargets();
  Build({}, {0, 2});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  m_trees->m_modelLight.nA = 3;
  // Finishes what loading queued, so that the list cleared next holds the bake's own calls.
  Flush();
  d3d9sim::ClearCalls();
  m_trees->BakeSprites();
  EXPECT_EQ(m_baked, (std::vector<uint32_t>{0x30000000, 0x30000002}));
  EXPECT_EQ(m_trees->m_bSpriteBaked, 1);
  Flush();
  const std::vector<std::string> calls = d3d9sim::Calls();
  // Per kind: the bake target's viewport, then one reduction per sprite level.
  std::vector<std::string> viewports;
  // Viewports of the 1280 x 720 display also start at 0 0; they are left out by their height.
  for (const std::string& c : calls)
    if (c.rfind("SetViewport 0 0 ", 0) == 0 && c.find(" 720 ") == std::string::npos) viewports.push_back(c);
  const std::vector<std::string> kViewports = {"SetViewport 0 0 64 64 0 1", "SetViewport 0 0 32 32 0 1",
                                               "SetViewport 0 0 16 16 0 1", "SetViewport 0 0 8 8 0 1"};
  std::vector<std::string> expect = kViewports;
  expect.insert(expect.end(), kViewports.begin(), kViewports.end());
  EXPECT_EQ(viewports, expect);
  // Three reductions for each of two kinds, each drawn as two triangles.
  EXPECT_EQ(Count(calls, "DrawPrimitive 4 0 2"), 6u);
  // Flags 3 clear colour and depth together. The count is a lower bound because the frame may add
  // clears of its own with the same values.
  EXPECT_GE(Count(calls, "Clear flags=3 color=0x00000000 z=0"), 2u);
  // The sampler's mip limits are reset after the last kind.
  IDirect3DDevice9* pDevice = QxSystemGetDevice();
  EXPECT_EQ(d3d9sim::SamplerState(pDevice, 0, D3DSAMP_MAXMIPLEVEL), 0u);
  EXPECT_EQ(d3d9sim::SamplerState(pDevice, 0, D3DSAMP_MIPMAPLODBIAS), 0u);
  EXPECT_EQ(d3d9sim::RenderState(pDevice, D3DRS_ALPHATESTENABLE), 0u);
  // Kind 0 (size 3, distance 500) seen from z = -32.5 under the identity camera: its base
  // (0, -3, 0) lands at y = -3 cot / 32.5.
  const float fCot = 1.0f / std::tan(0.8028514f / (500.0f * 0.35714287f) / 2.0f);
  EXPECT_EQ(m_trees->m_aafSpriteOffset[0][0], 0.0f);
  EXPECT_NEAR(m_trees->m_aafSpriteOffset[0][1], -3.0f * fCot / 32.5f, 1e-3f);
  EXPECT_EQ(m_trees->m_aafSpriteOffset[1][1], 0.0f);  // no model
}

// Without render textures the bake draws no model, yet it still marks the sprites as baked. Tests
// of the sprite passes depend on this, as they call BakeSprites without making targets.
TEST_F(TreeBakeTest, WithoutTheBakeTargetNoModelIsDrawn) {
  Build({}, {0, 1});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  m_trees->BakeSprites();
  EXPECT_TRUE(m_baked.empty());
  EXPECT_EQ(m_trees->m_bSpriteBaked, 1);
  Flush();
}

TEST_F(TreeBakeTest, ASpriteDistanceOfZeroBakesNothing) {
  // The targets exist here, so an empty result comes from the sprite distance and not from missing
  // textures.
  MakeTargets();
  std::vector<uint32_t> rec = TreeRecord();
  rec[0] = Bits(0.0f);
  COrv7MapSet::GetInstance()->SetTreeRecord(rec.data(), 0);
  Build({}, {0});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  Flush();
  d3d9sim::ClearCalls();
  m_trees->BakeSprites();
  Flush();
  EXPECT_TRUE(m_baked.empty());
  EXPECT_EQ(Count(d3d9sim::Calls(), "DrawPrimitive "), 0u);
}

}  // namespace

namespace {

// Camera 0's matrices in the sprite constants: the projection at 64 and 108, the view at 104,
// the view-projection at 218.
TEST_F(TreeRenderTest, SpriteConstantsTakeCameraZerosMatrices) {
  Record r;
  AddXZ(r, 0, 1, 1);
  Build({{}, ListBlock("wpdc1100", 8192, 8192, {r}, {}), {}, {}}, {0});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  Show({0});
  COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  // Camera 0 at (10, 20, 30) looking down -z; a projection that scales by 2, 3, 4.
  COrv7CameraSet::SCameraRecord& c = cameras.m_aCameras[0];
  // The last row of the view holds the negated camera position.
  c.mtxView = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-10, -20, -30, 1}}};
  c.mtxReversedProjection = {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}};
  // The view times the projection, written out by hand: the last row is -10 * 2, -20 * 3 and -30 *
  // 4.
  c.mtxViewProjection = {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {-20, -60, -120, 1}}};
  cameras.m_vCameraPosition = {0, 0, 0, 1};  // constant 130 takes the position as it is
  m_trees->BakeSprites();
  m_trees->Render(nullptr);
  IDirect3DDevice9* pDevice = QxSystemGetDevice();
  Replay(m_trees->m_apTree[0]);
  using V = std::array<float, 4>;
  // Each matrix fills four constants, one row each. 64 is the projection's first row, 109 the
  // second row of its copy at 108, and 107 and 221 are the last rows of the view and the
  // view-projection, which hold the translation.
  EXPECT_EQ(d3d9sim::VertexConstant(pDevice, 64), (V{2, 0, 0, 0}));
  EXPECT_EQ(d3d9sim::VertexConstant(pDevice, 109), (V{0, 3, 0, 0}));
  EXPECT_EQ(d3d9sim::VertexConstant(pDevice, 67), (V{0, 0, 0, 1}));
  EXPECT_EQ(d3d9sim::VertexConstant(pDevice, 104), (V{1, 0, 0, 0}));
  EXPECT_EQ(d3d9sim::VertexConstant(pDevice, 107), (V{-10, -20, -30, 1}));
  EXPECT_EQ(d3d9sim::VertexConstant(pDevice, 221), (V{-20, -60, -120, 1}));
  EXPECT_EQ(d3d9sim::VertexConstant(pDevice, 130), (V{0, 0, 0, 1}));
}

// Blocks are culled against camera 1 narrowed to the sprite distance, and camera 1 comes back.
TEST_F(TreeRenderTest, BlockCullingNarrowsCameraOneToTheSpriteDistanceAndRestoresIt) {
  COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  // Camera 1 at the origin looking down -z.
  const zylib::Matrix44 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  for (int32_t n = 0; n < COrv7CameraSet::kCameraCount; ++n) cameras.SetViewMatrix(identity, n);
  cameras.SetLens(0.8f, 16.0f / 9.0f, 1);
  cameras.m_afNear[1] = 0.1f;
  cameras.m_afFar[1] = 24000.0f;
  // The frustum planes are computed from the matrices, so the matrices must be updated first.
  cameras.UpdateMatrices();
  ComputeCameraFrustums(cameras);
  float afBefore[6][4];
  std::memcpy(afBefore, cameras.m_aafFrustum[1], sizeof(afBefore));
  m_mesh.m_fBlockRadius = 10.0f;
  // The first two values are x and z, and the last is the cell. With a radius of 10 none of the
  // three blocks lies near a limit.
  const SMapVisibleBlock blocks[3] = {
      {0.0f, -300.0f, 0, 0, 0, 0},   // inside the sprite distance
      {0.0f, -5000.0f, 0, 0, 0, 1},  // past it, inside camera 1's own far
      {0.0f, 300.0f, 0, 0, 0, 2},    // behind
  };
  m_trees->m_generator.m_draw.fSpriteDistance = 500.0f;
  m_trees->CullBlocks(blocks, 3);
  ASSERT_EQ(m_trees->m_uTreeVisible, 1u);
  EXPECT_EQ(m_trees->m_auTreeVisible[0], 0u);
  // Compared exactly, together with the field of view and all six planes: culling must leave
  // camera 1 as it was, not just close to it.
  EXPECT_EQ(cameras.m_afFar[1], 24000.0f);
  EXPECT_EQ(cameras.m_afFieldOfView[1], 0.8f);
  EXPECT_EQ(std::memcmp(afBefore, cameras.m_aafFrustum[1], sizeof(afBefore)), 0);
  // A sprite distance past camera 1's far culls against the camera as it is.
  m_trees->m_generator.m_draw.fSpriteDistance = 30000.0f;
  m_trees->CullBlocks(blocks, 3);
  ASSERT_EQ(m_trees->m_uTreeVisible, 2u);
  EXPECT_EQ(m_trees->m_auTreeVisible[1], 1u);
}

}  // namespace
