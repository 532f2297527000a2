// The terrain's per-view draw: visible blocks, far bits and shader ids, levels and height-texture
// pools, seams, order, and the recorded instanced draws replayed on the stand-in device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "TerrainTestPackages.h"
#include "d3d9/sim.h"
#include "engine/draw/DeviceLostAware.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/vgpu/CommandBuffer.h"
#include "engine/vgpu/VirtualGPU.h"
#include "game/map/MapMesh.h"
#include "game/map/MapSet.h"
#include "render/RenderTexturePool.h"

using terraintest::Held;
using terraintest::Rec;
using terraintest::Terrain;

namespace {

float HeightAt(uint32_t, uint32_t r, uint32_t c) { return static_cast<float>(r * 100 + c) + (c % 2 ? 7.0f : 0.0f); }

class MapMeshDrawTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_pHost = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x100000);
    VirtualGPU::SetCurrentDevice(QxSystemGetDevice());
    terraintest::InstallRecordingOps();
    COrv7MapSet::Create();
    COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
    std::memset(cams.m_aafFrustum, 0, sizeof(cams.m_aafFrustum));
    cams.m_vCameraPosition = {100.0f, 50.0f, 100.0f, 1.0f};
    cams.m_nViewIndex = 0;
  }
  void TearDown() override {
    m_mesh.Release();
    SetMapMeshOps(nullptr);
    VirtualGPU::SetCurrentDevice(nullptr);
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_pHost;
  }
  // A map of one height block everywhere and one tile block; uPacks packs, tiles of pack i
  // in row i.
  void Load(uint32_t uPacks = 1) {
    Terrain t;
    t.heights = terraintest::Heights(1, 0.0f, HeightAt);
    t.tiles.assign(64, 0);
    for (uint32_t i = 0; i < 64; ++i) t.tiles[i] = static_cast<uint16_t>(((i / 8) % uPacks) << 8);
    for (uint32_t i = 0; i < uPacks; ++i) t.packs.push_back(terraintest::PackItem(3584, 1056));
    m_held = std::make_unique<Held>(t.Build());
    ASSERT_TRUE(m_mesh.LoadFromPackage(m_held->Get()));
  }
  static void Flush() {
    QxSystemPresent();
    QxDrawWaitIdle();
  }
  static uint32_t Level(const SMapVisibleBlock& v) { return (v.uBlockWord >> 9) & 7; }

  enginetest::TestHost* m_pHost = nullptr;
  std::unique_ptr<Held> m_held;
  COrv7MapMesh m_mesh;
};

}  // namespace

TEST_F(MapMeshDrawTest, EightyOneBlocksTakeTheirLevelsFromThePoolsRingByRing) {
  Load();
  m_mesh.Draw(nullptr);
  ASSERT_EQ(m_mesh.GetVisibleCount(), 81u);
  // Camera block (8, 8).
  uint32_t aCount[5][4] = {};
  for (uint32_t i = 0; i < 81; ++i) {
    const SMapVisibleBlock& v = m_mesh.GetVisibleBlocks()[i];
    const int32_t x = static_cast<int32_t>(std::floor(v.fCentreX / 8192.0f)) + 8;
    const int32_t z = static_cast<int32_t>(std::floor(v.fCentreZ / 8192.0f)) + 8;
    const int32_t ring = std::max(std::abs(x - 8), std::abs(z - 8));
    ++aCount[ring][Level(v)];
  }
  EXPECT_EQ(aCount[0][0], 1u);
  EXPECT_EQ(aCount[1][0], 8u);
  EXPECT_EQ(aCount[2][1], 9u);  // ring 2: 9 level-1 textures, the rest level 2
  EXPECT_EQ(aCount[2][2], 7u);
  EXPECT_EQ(aCount[3][2], 6u);
  EXPECT_EQ(aCount[3][3], 18u);
  EXPECT_EQ(aCount[4][3], 32u);
  // Each texture once, from the first set's pools taken from the top.
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < 81; ++i) ids.push_back(m_mesh.GetVisibleBlocks()[i].uTextureId);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
  const uint32_t uSet = m_mesh.m_uHeightSet;
  EXPECT_EQ(m_mesh.GetVisibleBlocks()[0].uTextureId, (uSet ? 181u : 85u) + 8);
  // The next Draw takes the other set.
  m_mesh.Draw(nullptr);
  EXPECT_NE(m_mesh.m_uHeightSet, uSet);
  EXPECT_EQ(m_mesh.GetVisibleBlocks()[0].uTextureId, (uSet ? 85u : 181u) + 8);
}

TEST_F(MapMeshDrawTest, AHeightTextureFilledAlikeKeepsItsTexelsUntilTheNextLoad) {
  Load();
  m_mesh.Draw(nullptr);
  const uint32_t uId = m_mesh.GetVisibleBlocks()[0].uTextureId;
  m_mesh.Draw(nullptr);
  // The same set again, the same block in the same texture: the copy is not made again.
  Rec().texels[uId][0] = 12345.0f;
  m_mesh.Draw(nullptr);
  ASSERT_EQ(m_mesh.GetVisibleBlocks()[0].uTextureId, uId);
  EXPECT_EQ(Rec().texels[uId][0], 12345.0f);
  EXPECT_EQ(Rec().texels[uId][1], HeightAt(0, 0, 1));
  // So does a device reset.
  Rec().texels[uId][0] = 12345.0f;
  QX::System::TellDeviceLostAwareReset();
  m_mesh.Draw(nullptr);
  m_mesh.Draw(nullptr);
  ASSERT_EQ(m_mesh.GetVisibleBlocks()[0].uTextureId, uId);
  EXPECT_EQ(Rec().texels[uId][0], HeightAt(0, 0, 0));
  // A load fills every texture again.
  Rec().texels[uId][0] = 12345.0f;
  Load();
  m_mesh.Draw(nullptr);
  m_mesh.Draw(nullptr);
  ASSERT_EQ(m_mesh.GetVisibleBlocks()[0].uTextureId, uId);
  EXPECT_EQ(Rec().texels[uId][0], HeightAt(0, 0, 0));
}

TEST_F(MapMeshDrawTest, FarBitsShaderIdsAndOrder) {
  Load();
  m_mesh.Draw(nullptr);
  const SMapVisibleBlock* v = m_mesh.GetVisibleBlocks();
  const uint32_t n = m_mesh.GetVisibleCount();
  ASSERT_GT(n, 2u);
  bool bPrevFar = false;
  uint32_t uNear = 0, uFar = 0;
  for (uint32_t i = 0; i < n; ++i) {
      if (i > 0) {
      EXPECT_LE(v[i - 1].fDistance, v[i].fDistance);  // nearest first
    }
    const bool bFar = (v[i].uBlockWord & 0x100) != 0;
    EXPECT_EQ(bFar, v[i].fDistance - m_mesh.m_fBlockRadius > 2000.0f) << i;
    // Shader id 0 while the far bit repeats (the first compares with near).
    EXPECT_EQ(v[i].uShaderId, bFar == bPrevFar ? 0u : 0x2F000000u) << i;
    bPrevFar = bFar;
    (bFar ? uFar : uNear) += 1;
  }
  EXPECT_GT(uNear, 0u);
  EXPECT_GT(uFar, 0u);
}

TEST_F(MapMeshDrawTest, SeamsBlendOddSamplesAwayFromTheCameraBlock) {
  Load();
  m_mesh.Draw(nullptr);
  const SMapVisibleBlock* v = m_mesh.GetVisibleBlocks();
  auto texels = [&](const SMapVisibleBlock& b) { return Rec().texels[b.uTextureId]; };
  auto find = [&](int32_t x, int32_t z) -> const SMapVisibleBlock* {
    for (uint32_t i = 0; i < m_mesh.GetVisibleCount(); ++i) {
      const int32_t bx = static_cast<int32_t>(std::floor(v[i].fCentreX / 8192.0f)) + 8;
      const int32_t bz = static_cast<int32_t>(std::floor(v[i].fCentreZ / 8192.0f)) + 8;
      if (bx == x && bz == z) return &v[i];
    }
    return nullptr;
  };
  // The camera's block: every height as stored.
  const SMapVisibleBlock* pCam = find(8, 8);
  ASSERT_NE(pCam, nullptr);
  std::vector<float> t = texels(*pCam);
  ASSERT_EQ(t.size(), 4225u);
  for (uint32_t r = 0; r < 65; ++r)
    for (uint32_t c = 0; c < 65; ++c) ASSERT_EQ(t[r * 65 + c], HeightAt(0, r, c)) << r << "," << c;
  // The block below it (dz = 1): its first row is linear, its columns are not.
  const SMapVisibleBlock* pBelow = find(8, 7);
  ASSERT_NE(pBelow, nullptr);
  t = texels(*pBelow);
  for (uint32_t c = 1; c < 64; c += 2) EXPECT_EQ(t[c], (t[c - 1] + t[c + 1]) * 0.5f) << c;
  EXPECT_EQ(t[65 + 1], HeightAt(0, 1, 1));
  EXPECT_EQ(t[64 * 65 + 1], HeightAt(0, 64, 1));
  // A diagonal block (dx = dz = -1): its last row and last column.
  const SMapVisibleBlock* pDiag = find(9, 9);
  ASSERT_NE(pDiag, nullptr);
  t = texels(*pDiag);
  for (uint32_t c = 1; c < 64; c += 2) EXPECT_EQ(t[64 * 65 + c], (t[64 * 65 + c - 1] + t[64 * 65 + c + 1]) * 0.5f);
  for (uint32_t r = 1; r < 64; r += 2) EXPECT_EQ(t[r * 65 + 64], (t[(r - 1) * 65 + 64] + t[(r + 1) * 65 + 64]) * 0.5f);
  EXPECT_EQ(t[1], HeightAt(0, 0, 1));
  // A level-1 block of ring 2 (33 samples at step 2) on the camera's row, to the left.
  const SMapVisibleBlock* pLeft = find(6, 8);
  ASSERT_NE(pLeft, nullptr);
  ASSERT_EQ(Level(*pLeft), 1u);
  t = texels(*pLeft);
  ASSERT_EQ(t.size(), 33u * 33);
  EXPECT_EQ(t[1], HeightAt(0, 0, 2));
  for (uint32_t r = 1; r < 32; r += 2) EXPECT_EQ(t[r * 33], (t[(r - 1) * 33] + t[(r + 1) * 33]) * 0.5f) << r;
  EXPECT_EQ(t[33 + 32], HeightAt(0, 2, 64));
}

TEST_F(MapMeshDrawTest, OutsideTheMapBlocksClampToTheEdge) {
  Load();
  COrv7CameraSet::GetInstance().m_vCameraPosition = {-200000.0f, 0.0f, 1000.0f, 1.0f};
  m_mesh.Draw(nullptr);
  ASSERT_EQ(m_mesh.GetVisibleCount(), 81u);
  for (uint32_t i = 0; i < 81; ++i) EXPECT_EQ(m_mesh.GetVisibleBlocks()[i].uBlockWord & 0x0F, 0u);
}

TEST_F(MapMeshDrawTest, AFrustumDropsBlocksBehindIt) {
  Load();
  // Keep x >= 0 only.
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  cams.m_aafFrustum[1][0][0] = 1.0f;
  m_mesh.Draw(nullptr);
  for (uint32_t i = 0; i < m_mesh.GetVisibleCount(); ++i)
    EXPECT_GE(m_mesh.GetVisibleBlocks()[i].fCentreX + m_mesh.m_fBlockRadius, 0.0f);
  EXPECT_LT(m_mesh.GetVisibleCount(), 81u);
  std::memset(cams.m_aafFrustum, 0, sizeof(cams.m_aafFrustum));
}

TEST_F(MapMeshDrawTest, TheRecordingHasOneInstancedDrawPerBlockAndPack) {
  Load(3);
  m_mesh.Draw(nullptr);
  VirtualGPU::CD3DCommandBuffer* p = m_mesh.m_apCommands[m_mesh.m_nBufferIndex & 1][0];
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->m_nState, 2);
  IDirect3DDevice9* pDevice = QxSystemGetDevice();
  pDevice->BeginScene();  // the stand-in draws only inside a scene
  d3d9sim::ClearCalls();
  p->m_pBuffer->Execute(pDevice);
  pDevice->EndScene();
  const std::vector<std::string> calls = d3d9sim::Calls();
  size_t nDraws = 0;
  for (const std::string& c : calls) nDraws += c.rfind("DrawIndexedPrimitive ", 0) == 0;
  EXPECT_EQ(nDraws, 81u * 3);
  // Each draw: the pack's rows (8 x 8 tiles, pack i in rows i, i + 3, ...), instance stream
  // frequencies, then the strip of the block's level.
  const int nFirst = enginetest::FindCall(calls, "DrawIndexedPrimitive ");
  ASSERT_GT(nFirst, 4);
  EXPECT_EQ(calls[nFirst - 4], "SetStreamSource 1 buffer 0 4");
  EXPECT_EQ(calls[nFirst - 3], "SetStreamSourceFreq 0 0x40000018");  // 3 rows of 8
  EXPECT_EQ(calls[nFirst - 2], "SetStreamSourceFreq 1 0x80000001");
  EXPECT_EQ(calls[nFirst - 1], "SetIndices buffer");
  const uint32_t uCount = COrv7MapMesh::LevelStripCount(8, 0);
  EXPECT_EQ(calls[nFirst].rfind("DrawIndexedPrimitive 5 0 0 81 0 " + std::to_string(uCount - 2), 0), 0u)
      << calls[nFirst];
  // The end: stream frequencies of streams 0..2 reset, the vertex texture unbound.
  const size_t n = calls.size() - 1;  // before EndScene
  ASSERT_GE(n, 4u);
  EXPECT_EQ(calls[n - 4], "SetStreamSourceFreq 0 0x00000001");
  EXPECT_EQ(calls[n - 3], "SetStreamSourceFreq 1 0x00000001");
  EXPECT_EQ(calls[n - 2], "SetStreamSourceFreq 2 0x00000001");
  EXPECT_EQ(calls[n - 1], "SetTexture 257 null");
}

TEST_F(MapMeshDrawTest, TheRenderThreadRunsStatesReplayAndDepthBiasReset) {
  Load();
  COrv7MapSet::GetInstance()->GetOceanBlock(1)[33] = 0.5f;
  d3d9sim::ClearCalls();
  QxDrawBeginScene();
  m_mesh.Draw(nullptr);
  QxDrawEndScene();
  Flush();
  const std::vector<std::string> calls = d3d9sim::Calls();
  const int nStates = enginetest::FindCall(calls, "SetSamplerState 0 8 0x3F000000");  // mip bias 0.5
  const int nDraw = enginetest::FindCall(calls, "DrawIndexedPrimitive ");
  const int nReset = enginetest::FindCall(calls, "SetRenderState 195 0x00000000", nDraw > 0 ? nDraw : 0);
  EXPECT_GE(nStates, 0);
  EXPECT_GT(nDraw, nStates);
  EXPECT_GT(nReset, nDraw);
  EXPECT_GE(enginetest::FindCall(calls, "SetRenderState 23 0x00000007"), 0);  // greater-or-equal
  EXPECT_GE(enginetest::FindCall(calls, "SetRenderState 22 0x00000002"), 0);  // clockwise culling
  COrv7MapSet::GetInstance()->GetOceanBlock(1)[33] = 0.0f;
}

TEST_F(MapMeshDrawTest, ABlockWithoutHeightsOrTilesIsNotDrawn) {
  Terrain t;
  t.heights = terraintest::Heights(1, 0.0f, HeightAt);
  t.tiles.assign(64, 0);
  t.packs.push_back(terraintest::PackItem(3584, 1056));
  t.heightIndex[8 + 16 * 8] = 9;  // the camera's block: past B
  t.tileIndex[9 + 16 * 8] = 1;    // its right neighbour: past T
  m_held = std::make_unique<Held>(t.Build());
  ASSERT_TRUE(m_mesh.LoadFromPackage(m_held->Get()));
  m_mesh.Draw(nullptr);
  EXPECT_EQ(m_mesh.GetVisibleCount(), 79u);
  for (uint32_t i = 0; i < m_mesh.GetVisibleCount(); ++i) {
    const uint32_t g = m_mesh.GetVisibleBlocks()[i].uBlockWord & 0xFF;
    EXPECT_NE(g, 8u + 16 * 8);
    EXPECT_NE(g, 9u + 16 * 8);
  }
}
