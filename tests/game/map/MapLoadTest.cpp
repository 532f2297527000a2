// The map's load from its packages, its texture slots, unload, render slots and parts fade.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "MapTestPackages.h"
#include "app/info/InfoTables.h"
#include "core/RelOffset.h"
#include "game/effect/Effect.h"
#include "game/map/AstralBodySet.h"
#include "game/map/Map.h"
#include "game/map/MapAreaTable.h"
#include "game/map/MapSet.h"
#include "render/PostProcessChain.h"
#include "render/PostProcessScene.h"
#include "render/RenderPass.h"

using maptest::Data;
using maptest::Package;
using maptest::Slot;

namespace {

constexpr uint32_t kCommonId = 0x75000001u;
constexpr uint32_t kMapId = 0x4D415031u;
constexpr uint32_t kPartsId = 0x4D415032u;
constexpr int32_t kMission = 5;

std::vector<std::pair<uint32_t, uint8_t>> g_created;
int g_nGroupReleases = 0;

void RecordCreate(void* pPack, uint32_t, void*, uint32_t, uint32_t uFirstId) {
  g_created.emplace_back(uFirstId, *static_cast<uint8_t*>(pPack));
}
void RecordRelease(uint32_t) { ++g_nGroupReleases; }

// One mission record: id, map package and parts package DPL ids.
std::vector<uint8_t> MissionBlob(int32_t nId, uint32_t uMap, uint32_t uParts) {
  using ORV::COrv7MissionInformation;
  const size_t r = COrv7MissionInformation::kHeaderSize;
  const size_t nTable = r + COrv7MissionInformation::kRecordSize;
  std::vector<uint8_t> b(nTable + 16 + 56, 0);
  auto put = [&](size_t at, uint32_t v) { ORV::RelWriteU32(&b[at], v); };
  put(8, 1);
  put(r + 0x20, static_cast<uint32_t>(nId));
  put(r + 0x30, uMap);
  put(r + 0x78, uParts);
  put(r + 0x38, static_cast<uint32_t>(nTable));
  put(r + 0x54, static_cast<uint32_t>(nTable + 16));
  return b;
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> v(words.size() * 4);
  size_t at = 0;
  for (uint32_t w : words) {
    std::memcpy(&v[at], &w, 4);
    at += 4;
  }
  return v;
}

// "edlc" data: cell 0 holds three entries of effect 7, cell 1 one of effect 3.
std::vector<uint8_t> EdlcData() {
  std::vector<uint8_t> v(32 + 16 * 256 + 4 * 32, 0);
  std::memcpy(v.data(), "edlc0000", 8);
  const uint32_t uFirst = 32 + 16 * 256;
  const uint32_t cells[2][2] = {{3, uFirst}, {1, uFirst + 96}};
  std::memcpy(&v[32], cells[0], 8);
  std::memcpy(&v[48], cells[1], 8);
  for (uint32_t n = 0; n < 4; ++n) {
    const uint32_t uNumber = n < 3 ? 7 : 3;
    std::memcpy(&v[uFirst + 32 * n + 24], &uNumber, 4);
  }
  return v;
}

// An empty map-area grid: c = 8, every block's list at offset 1056 with 0 entries.
std::vector<uint8_t> EmptyGrid() {
  std::vector<uint8_t> v(32 + 1024 + 4, 0);
  const uint32_t c = 8, uAt = 1056;
  std::memcpy(&v[8], &c, 4);
  for (uint32_t b = 0; b < 256; ++b) std::memcpy(&v[32 + 4 * b], &uAt, 4);
  return v;
}

ORV::DplBuildItem CommonPackage() {
  std::vector<ORV::DplBuildItem> items;
  items.push_back(Data({0}));
  for (uint8_t n = 1; n <= 9; ++n) items.push_back(Slot(n));
  return Package(items);
}

// The map package: main package (placement list, no mask, empty grid), an empty sky record,
// an environment record, texture slot 4 of its own and an empty slot 5.
ORV::DplBuildItem MapPackage() {
  std::vector<ORV::DplBuildItem> main(19, Data({}));
  main[0] = Data(EdlcData());
  main[18] = Data(EmptyGrid());
  std::vector<ORV::DplBuildItem> top;
  top.push_back(Package(main));
  top.push_back(Data({}));
  top.push_back(Data(std::vector<uint8_t>(COrv7Map::kEnvironmentSize, 0)));
  top.push_back(Data({0}));
  top.push_back(Slot(0x44));
  top.push_back(Package());
  return Package(top);
}

class MapLoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7RenderPass::Create();
    COrv7MapSet::Create();
    g_created.clear();
    g_nGroupReleases = 0;
    const SMapTextureOps ops{&RecordCreate, &RecordRelease};
    SetMapTextureOps(&ops);
    maptest::ClearAll();
    maptest::MissionGroup();
    maptest::RegisterListNumber(75, kCommonId);
    maptest::AddPackage(CommonKey(), CommonPackage());
    blob = MissionBlob(kMission, kMapId, kPartsId);
    ASSERT_EQ(ORV::COrv7MissionInformation::GetInstance().SetTable(blob.data(), blob.size()), 0);
    COrv7Map::Create();
    ASSERT_TRUE(COrv7Map::Exists());
  }
  void TearDown() override {
    COrv7Map::Destroy();
    SetMapTextureOps(nullptr);
    COrv7Map::SetPackageWaitLimit(30000);
    maptest::ClearAll();
    ORV::COrv7MissionInformation::GetInstance().ReleaseTable();
    COrv7RenderPass::Destroy();
  }
  static ORV::ResourceKey CommonKey() { return ORV::MakeDplListResourceKey(75); }
  static int32_t RefCount(ORV::ResourceKey uKey) {
    ORV::COrv7Resource* r = maptest::MissionGroup()->FindResource(uKey, true);
    return r ? r->GetRefCount() : -1;
  }
  std::vector<uint8_t> blob;
};

}  // namespace

TEST(MapTables, PackageListNumbersByMapNumber) {
  const struct {
    int32_t nMap;
    uint32_t uMap, uParts;
  } kCases[] = {{0, 20, 21}, {1, 20, 21}, {2, 22, 23}, {3, 25, 26}, {8, 36, 37}, {9, 39, 40},
                {10, 41, 42}, {26, 73, 74}, {27, 20, 21}, {-1, 20, 21}};
  for (const auto& c : kCases) {
    uint32_t a = 0, b = 0;
    GetMapPackageListNumbers(c.nMap, &a, &b);
    EXPECT_EQ(a, c.uMap) << c.nMap;
    EXPECT_EQ(b, c.uParts) << c.nMap;
  }
}

TEST(MapTables, ShadowKindsByMapNumber) {
  const int32_t kCases[][2] = {{0, 0}, {2, 4}, {8, 4}, {4, 3}, {13, 3}, {1, 1}, {3, 1}, {12, 1}, {26, 1}};
  for (const auto& c : kCases) EXPECT_EQ(GetMapShadowKind(c[0]), c[1]) << c[0];
}

TEST(MapTables, PartsFadeAndMapDepthBiasByAltitude) {
  const float kFade[][2] = {{0, 1}, {999, 1}, {1000, 1}, {2000, 0.5f}, {3000, 0}, {4000, 0}};
  for (const auto& c : kFade) EXPECT_FLOAT_EQ(COrv7Map::PartsFadeAt(&c[0]), c[1]) << c[0];
  EXPECT_FLOAT_EQ(COrv7Map::PartsFadeAt(nullptr), 1.0f);
  const float kBias[][2] = {{2400, 0}, {2500, 0}, {3750, -0.000025f}, {5000, -0.00005f}, {5001, -0.00005f}};
  for (const auto& c : kBias) EXPECT_NEAR(COrv7Map::DepthBiasAt(&c[0]), c[1], 1e-10f) << c[0];
  EXPECT_EQ(COrv7Map::DepthBiasAt(nullptr), 0.0f);
}

TEST(MapTables, MissionPackagesOfAnUnknownMissionAreNone) {
  uint32_t a = 1, b = 1;
  EXPECT_FALSE(GetMissionMapPackages(77, &a, &b));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 0u);
}

TEST_F(MapLoadTest, MapZeroStillRequestsTheCommonPackageAndCreatesItsTextures) {
  g_pMap->Load(0, 0, 0);
  EXPECT_EQ(g_pMap->m_uCommonKey, CommonKey());
  EXPECT_EQ(RefCount(CommonKey()), 2);  // the request referenced it
  const std::vector<std::pair<uint32_t, uint8_t>> want = {
      {0x04010113, 2}, {0x04010115, 1}, {0x04010117, 3}, {0x0401011B, 4}, {0x04010118, 5},
      {0x04010119, 6}, {0x0401011A, 7}, {0x04010111, 8}, {0x04010112, 9}};
  EXPECT_EQ(g_created, want);
  EXPECT_EQ(g_pMap->m_pAstral, nullptr);
  EXPECT_EQ(PostProcessSceneSlot::GetScene(), &g_pMap->m_scene);
}

TEST_F(MapLoadTest, AMissionLoadsItsOwnPackagesAndFillsMissingSlotsFromTheCommonOne) {
  maptest::AddPackage(ORV::MakeDplResourceKey(kMapId), MapPackage());
  g_pMap->Load(3, kMission, 0);
  EXPECT_EQ(g_pMap->m_uMapKey, ORV::MakeDplResourceKey(kMapId));
  EXPECT_EQ(g_pMap->m_uPartsKey, ORV::MakeDplResourceKey(kPartsId));
  EXPECT_TRUE(g_pMap->m_bPlacementLoaded);
  EXPECT_TRUE(g_pMap->m_bTerrainLoaded);  // a main package without heights: no blocks
  EXPECT_FALSE(g_pMap->m_bPartsLoaded);
  EXPECT_FALSE(g_pMap->m_bSkyLoaded);
  EXPECT_FALSE(g_pMap->m_bTreesPresent);
  EXPECT_NE(g_pMap->m_pAstral, nullptr);
  EXPECT_EQ(g_pMap->m_scene.m_pSunData, &g_pMap->m_pAstral->m_aBody[0]);
  EXPECT_EQ(g_pMap->m_scene.m_pColourCurves, nullptr);  // no item 11
  const uint8_t kPresent[7] = {1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(g_pMap->m_abTexturePresent, kPresent, 7), 0);
  ASSERT_EQ(g_created.size(), 9u);
  EXPECT_EQ(g_created[0], std::make_pair(0x04010113u, uint8_t{0x44}));
  EXPECT_EQ(g_created[1], std::make_pair(0x04010115u, uint8_t{1}));
  // The empty grid gives no area anywhere.
  ASSERT_NE(GetMapAreaTable(), nullptr);
  EXPECT_EQ(GetMapAreaTable()->CellOfPosition(0, 0, 0), -1);
  // Placed effects: the count pass sets the capacity to the largest count of one effect.
  CEffect::SetPlacedEffectCapacity(0);
  const int32_t nRequests = CEffect::GetRequestCount();
  g_pMap->StartPlacedEffects(0);
  EXPECT_EQ(CEffect::GetPlacedEffectCapacity(), 3);
  EXPECT_EQ(CEffect::GetRequestCount(), nRequests + 4);
}

TEST_F(MapLoadTest, MissionIdsOutsideOneToNineHundredNinetyNineLoadByMapNumber) {
  maptest::RegisterListNumber(25, 0xB0000025u);
  maptest::RegisterListNumber(26, 0xB0000026u);
  for (int32_t nMission : {0, 1000, 4000}) {
    g_pMap->Load(3, nMission, 0);
    EXPECT_EQ(g_pMap->m_uMapKey, ORV::MakeDplResourceKey(0xB0000025u)) << nMission;
    EXPECT_EQ(g_pMap->m_uPartsKey, ORV::MakeDplResourceKey(0xB0000026u)) << nMission;
    g_pMap->Unload();
  }
}

TEST_F(MapLoadTest, AMapNumberOutsideTheTableLoadsAsNoMap) {
  maptest::AddPackage(ORV::MakeDplResourceKey(kMapId), MapPackage());
  g_pMap->Load(27, kMission, 0);
  EXPECT_EQ(g_pMap->m_uMapKey, 0u);
  EXPECT_FALSE(g_pMap->m_bPlacementLoaded);
  EXPECT_EQ(g_pMap->m_pAstral, nullptr);
  EXPECT_EQ(g_pMap->m_uCommonKey, CommonKey());
  EXPECT_EQ(g_created.size(), 9u);
}

TEST_F(MapLoadTest, ASecondUnloadReleasesNothing) {
  maptest::AddPackage(ORV::MakeDplResourceKey(kMapId), MapPackage());
  const ORV::ResourceKey uMap = ORV::MakeDplResourceKey(kMapId);
  g_pMap->Load(3, kMission, 0);
  EXPECT_EQ(RefCount(CommonKey()), 2);
  g_pMap->Unload();
  EXPECT_EQ(g_pMap->m_uMapKey, 0u);
  EXPECT_EQ(g_pMap->m_uCommonKey, 0u);
  EXPECT_EQ(RefCount(CommonKey()), 1);
  EXPECT_EQ(RefCount(uMap), -1);  // unreferenced, so purged
  EXPECT_EQ(g_nGroupReleases, 1);
  EXPECT_EQ(GetMapAreaTable(), nullptr);
  EXPECT_EQ(PostProcessSceneSlot::GetScene(), nullptr);
  g_pMap->Unload();
  EXPECT_EQ(RefCount(CommonKey()), 1);
  EXPECT_EQ(g_nGroupReleases, 1);
}

TEST_F(MapLoadTest, WithTwoViewsSlot28RunsOnce) {
  maptest::AddPackage(ORV::MakeDplResourceKey(kMapId), MapPackage());
  g_pMap->Load(3, kMission, 0);
  ASSERT_NE(g_pMap->m_pAstral, nullptr);
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  // Stereo: two eyes.
  COrv7StereoScopic3D::Create();
  COrv7StereoScopic3D::s_bEnabled = 1;
  pPass->Render();
  EXPECT_EQ(g_pMap->m_pAstral->m_nCurrentBuffer, 1);
  pPass->Render();
  EXPECT_EQ(g_pMap->m_pAstral->m_nCurrentBuffer, 0);
  g_pMap->DisableRenderEvents();
  pPass->Render();
  EXPECT_EQ(g_pMap->m_pAstral->m_nCurrentBuffer, 0);
  g_pMap->EnableRenderEvents();
  pPass->Render();
  EXPECT_EQ(g_pMap->m_pAstral->m_nCurrentBuffer, 1);
  COrv7StereoScopic3D::s_bEnabled = 0;
  COrv7StereoScopic3D::Destroy();
  COrv7Map::Destroy();
  for (uint32_t n : {21u, 28u, 29u, 30u, 31u, 32u, 34u}) EXPECT_FALSE(pPass->PeekEvent(n)->IsActive()) << n;
}

TEST_F(MapLoadTest, ThePackageWaitIsBounded) {
  maptest::RegisterListNumber(25, 0xB0000025u);  // listed, but no file holds it
  COrv7Map::SetPackageWaitLimit(50);
  const auto t0 = std::chrono::steady_clock::now();
  g_pMap->LoadMapNumber(3);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
  EXPECT_FALSE(g_pMap->m_bPlacementLoaded);
  EXPECT_EQ(g_pMap->m_abTexturePresent[0], 0);
}

TEST_F(MapLoadTest, TheConstructorPutsOceanDefaultsIntoTheCommittedBlock) {
  const float* o = COrv7MapSet::GetInstance()->GetOceanBlock(1);
  EXPECT_EQ(o[10], 5.0f);
  EXPECT_EQ(o[11], 1.0f);
  EXPECT_EQ(o[12], 2000.0f);
  EXPECT_EQ(o[8], 64.0f);
  EXPECT_EQ(o[19], 0.5f);
  EXPECT_EQ(g_pMap->m_scene.m_uFlags & 2u, 2u);
}
