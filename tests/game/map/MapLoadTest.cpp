// The map's load from its packages, its texture slots, unload, render slots and parts fade.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "MapLoadFixture.h"
#include "MapTestPackages.h"
#include "app/info/InfoTables.h"
#include "core/RelOffset.h"
#include "game/map/AstralBodySet.h"
#include "game/map/Map.h"
#include "game/map/MapAreaTable.h"
#include "game/map/MapSet.h"
#include "render/PostProcessChain.h"
#include "render/PostProcessScene.h"
#include "render/RenderPass.h"
#include "TimeBounds.h"

using maptest::Data;
using maptest::Package;
using maptest::Slot;

using namespace maploadtest;

// Map numbers outside the table, here 27 and -1, get the pair 20 and 21, the same as maps 0 and 1.
// The pairs follow no formula: map 2 gives 22 and 23, but map 3 gives 25 and 26.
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

// Both values are linear between two altitudes and constant outside them. The fade runs from 1 at
// 1000 to 0 at 3000, so 2000 gives (3000 - 2000) / 2000 = 0.5. The bias runs from 0 at 2500 to
// -0.00005 at 5000, so 3750 gives half of it. Without an altitude the parts show fully and the
// bias is 0.
TEST(MapTables, PartsFadeAndMapDepthBiasByAltitude) {
  const float kFade[][2] = {{0, 1}, {999, 1}, {1000, 1}, {2000, 0.5f}, {3000, 0}, {4000, 0}};
  for (const auto& c : kFade) EXPECT_FLOAT_EQ(COrv7Map::PartsFadeAt(&c[0]), c[1]) << c[0];
  EXPECT_FLOAT_EQ(COrv7Map::PartsFadeAt(nullptr), 1.0f);
  const float kBias[][2] = {{2400, 0}, {2500, 0}, {3750, -0.000025f}, {5000, -0.00005f}, {5001, -0.00005f}};
  for (const auto& c : kBias) EXPECT_NEAR(COrv7Map::DepthBiasAt(&c[0]), c[1], 1e-10f) << c[0];
  EXPECT_EQ(COrv7Map::DepthBiasAt(nullptr), 0.0f);
}

TEST(MapTables, MissionPackagesOfAnUnknownMissionAreNone) {
  // Starting at 1 shows that the failed lookup writes zeros itself and does not just leave the
  // outputs alone.
  uint32_t a = 1, b = 1;
  EXPECT_FALSE(GetMissionMapPackages(77, &a, &b));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 0u);
}

TEST_F(MapLoadTest, MapZeroStillRequestsTheCommonPackageAndCreatesItsTextures) {
  g_pMap->Load(0, 0, 0);
  EXPECT_EQ(g_pMap->m_uCommonKey, CommonKey());
  EXPECT_EQ(RefCount(CommonKey()), 2);  // the request referenced it
  // The vector comparison also fixes the order of creation, in which slot 2 comes before slot 1.
  const std::vector<std::pair<uint32_t, uint8_t>> want = {
      {0x04010113, 2}, {0x04010115, 1}, {0x04010117, 3}, {0x0401011B, 4}, {0x04010118, 5},
      {0x04010119, 6}, {0x0401011A, 7}, {0x04010111, 8}, {0x04010112, 9}};
  EXPECT_EQ(g_created, want);
  EXPECT_EQ(g_pMap->m_pAstral, nullptr);
  EXPECT_EQ(PostProcessSceneSlot::GetScene(), &g_pMap->m_scene);
}

TEST_F(MapLoadTest, MissionIdsOutsideOneToNineHundredNinetyNineLoadByMapNumber) {
  // Map 3 uses list numbers 25 and 26, so these two entries must be registered before its keys can
  // be resolved.
  maptest::RegisterListNumber(25, 0xB0000025u);
  maptest::RegisterListNumber(26, 0xB0000026u);
  for (int32_t nMission : {0, 1000, 4000}) {
    g_pMap->Load(3, nMission, 0);
    EXPECT_EQ(g_pMap->m_uMapKey, ORV::MakeDplResourceKey(0xB0000025u)) << nMission;
    EXPECT_EQ(g_pMap->m_uPartsKey, ORV::MakeDplResourceKey(0xB0000026u)) << nMission;
    // Unloading zeroes the map key, so the next mission id cannot pass on the key left by the one
    // before.
    g_pMap->Unload();
  }
}

TEST_F(MapLoadTest, AMapNumberOutsideTheTableLoadsAsNoMap) {
  maptest::AddPackage(ORV::MakeDplResourceKey(kMapId), MapPackage());
  // The same mission and package do load with map number 3 in the tests below, so the number 27
  // alone stops the map here. The common package and its nine textures do not depend on it.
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
  // One reference to the common package is held outside the map, so it survives at 1, while the
  // map's own package goes away with its last reference.
  EXPECT_EQ(RefCount(CommonKey()), 1);
  EXPECT_EQ(RefCount(uMap), -1);  // unreferenced, so purged
  EXPECT_EQ(g_nGroupReleases, 1);
  EXPECT_EQ(GetMapAreaTable(), nullptr);
  EXPECT_EQ(PostProcessSceneSlot::GetScene(), nullptr);
  // The keys are already zero here. Releasing again would take the common package from 1 to 0 and
  // count a second group release.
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
  // The buffer index flips on each run of the slot. Run once per eye it would flip twice and be
  // back at 0, so reading 1 after one frame proves a single run.
  EXPECT_EQ(g_pMap->m_pAstral->m_nCurrentBuffer, 1);
  pPass->Render();
  EXPECT_EQ(g_pMap->m_pAstral->m_nCurrentBuffer, 0);
  g_pMap->DisableRenderEvents();
  pPass->Render();
  EXPECT_EQ(g_pMap->m_pAstral->m_nCurrentBuffer, 0);
  g_pMap->EnableRenderEvents();
  pPass->Render();
  EXPECT_EQ(g_pMap->m_pAstral->m_nCurrentBuffer, 1);
  // The flag is static and would leave stereo on for later tests.
  COrv7StereoScopic3D::s_bEnabled = 0;
  COrv7StereoScopic3D::Destroy();
  COrv7Map::Destroy();
  // The render pass outlives the map, so Destroy has to leave no active event that could call into
  // the deleted object.
  for (uint32_t n : {21u, 28u, 29u, 30u, 31u, 32u, 34u}) EXPECT_FALSE(pPass->PeekEvent(n)->IsActive()) << n;
}

TEST_F(MapLoadTest, ThePackageWaitIsBounded) {
  maptest::RegisterListNumber(25, 0xB0000025u);  // listed, but no file holds it
  COrv7Map::SetPackageWaitLimit(50);
  const auto t0 = std::chrono::steady_clock::now();
  g_pMap->LoadMapNumber(3);
  // Ten seconds is a loose bound that only tells a wait that ends from one that hangs, and it is
  // checked only where TimeBounded() allows timing.
  if (orv_test::TimeBounded()) { EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10)); }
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
  // The mask tests one bit, so other scene flags may be set as well.
  EXPECT_EQ(g_pMap->m_scene.m_uFlags & 2u, 2u);
}
