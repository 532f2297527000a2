// The map's calls the game installs (src/game/object/MapWorldCalls.cpp): the effect bridge's
// placed effects and their capacity from the map's effect list, and the camera manager's target
// as the trees' level of detail reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../map/EDLTestData.h"
#include "../map/MapDemoFixture.h"
#include "../map/MapLoadFixture.h"
#include "../map/trees/TreeManagerFixture.h"
#include "engine/model/ModelRenderMode.h"
#include "game/camera/CameraManager.h"
#include "effector/cloud/CloudManager.h"
#include "game/effect/Effect.h"
#include "game/map/AstralBodySet.h"
#include "game/map/EDL.h"
#include "game/map/MapAreaTable.h"

namespace mapworldedl {

using edltest::Collect;
using edltest::Edlc;
using edltest::Seen;

TEST(EDL, TheCountPassSetsThePlacedEffectCapacityToTheLargestCount) {
  ORV::CEDL list;
  std::vector<uint8_t> d = Edlc("0000", {{{1, 2, 3, 7}, {0, 0, 0, 3}}, {}, {{0, 0, 0, 7}, {0, 0, 0, 7}, {0, 0, 0, 3}}});
  ASSERT_EQ(list.SetData(d.data(), static_cast<uint32_t>(d.size())), 0);
  CEffect::SetPlacedEffectCapacity(0);
  const int32_t nBefore = CEffect::GetRequestCount();
  list.Start(1);
  EXPECT_EQ(CEffect::GetPlacedEffectCapacity(), 3);
  EXPECT_EQ(CEffect::GetRequestCount(), nBefore + 5);
  std::vector<Seen> seen;
  list.ForEachEntry(&Collect, &seen);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].nCell, 0);
  EXPECT_EQ(seen[0].y, 2.0f);
  EXPECT_EQ(seen[2].nCell, 2);
}

TEST(EDL, EmptyNegativeAndOutOfRangeCellsAreSkipped) {
  // Older format: cell 0 count -2, cell 1 one entry, cell 2 an entry list past the end.
  std::vector<uint8_t> v(16 * 256 + 16, 0);
  const int32_t head[3][2] = {{-2, 4096}, {1, 16 * 256}, {1, 0x7FFFFFF0}};
  for (int c = 0; c < 3; ++c) std::memcpy(&v[16 * c], head[c], 8);
  const uint32_t uNumber = 9;
  std::memcpy(&v[16 * 256 + 12], &uNumber, 4);
  ORV::CEDL list;
  EXPECT_NE(list.SetData(v.data(), static_cast<uint32_t>(v.size())), 0);
  std::vector<Seen> seen;
  list.ForEachEntry(&Collect, &seen);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].nCell, 1);
  EXPECT_EQ(seen[0].uNumber, 9u);
  // The older format has no count pass.
  CEffect::SetPlacedEffectCapacity(-5);
  list.Start(0);
  EXPECT_EQ(CEffect::GetPlacedEffectCapacity(), -5);
  // Data cut inside the cell table keeps only the cells that fit.
  ORV::CEDL cut;
  cut.SetData(v.data(), 16 * 2);
  seen.clear();
  cut.ForEachEntry(&Collect, &seen);
  EXPECT_TRUE(seen.empty());
}

}  // namespace mapworldedl

namespace mapworldload {

using namespace maploadtest;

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

}  // namespace mapworldload

namespace mapworlddemo {

using namespace mapdemotest;

TEST_F(MapDemoTest, TheDemoMissionLoadsItsMap) {
  COrv7CameraSet::GetInstance().SetAspect(1.7777778f);
  const bool bEffect = CEffect::Exists();
  CEffect::Create();
  COrv7Map::Create();
  ASSERT_TRUE(COrv7Map::Exists());
  const int32_t nMap = COrv7MissionInformation::GetInstance().GetMapId(1);
  ASSERT_EQ(nMap, 3);
  g_pMap->Load(nMap, 1, 0);
  EXPECT_TRUE(g_pMap->m_bPlacementLoaded);
  EXPECT_EQ(g_pMap->m_placement.m_fCellWidthX, 8192.0f);
  // Every texture slot comes from the common package, then the sun's and the moon's.
  EXPECT_EQ(g_ids, (std::vector<uint32_t>{0x04010113, 0x04010115, 0x04010117, 0x0401011B, 0x04010118, 0x04010119,
                                          0x0401011A, 0x04010111, 0x04010112}));
  // The environment record: the sun's place and size, the camera clips.
  const float* b = COrv7MapSet::GetInstance()->GetParameterBlock(2, 1);
  EXPECT_EQ(b[183], 150.0f);
  EXPECT_EQ(b[184], 30.0f);
  EXPECT_EQ(b[185], 10.5f);
  EXPECT_EQ(COrv7CameraSet::GetInstance().m_afFar[0], 60000.0f);
  EXPECT_FLOAT_EQ(COrv7CameraSet::GetInstance().m_afNear[0], 0.1f);
  EXPECT_EQ(COrv7CameraSet::GetInstance().m_afFar[1], 40000.0f);
  // The mask's one bitmap is marked on its diagonal in every cell; the grid holds no area.
  EXPECT_EQ(MapSurfaceMask::IsMarkedAt(-65536.0f + 4, -65536.0f + 4), 1);
  EXPECT_EQ(MapSurfaceMask::IsMarkedAt(-65536.0f + 12, -65536.0f + 4), 0);
  EXPECT_EQ(MapSurfaceMask::IsMarkedAt(100.0f, 100.0f), 1);
  ASSERT_NE(GetMapAreaTable(), nullptr);
  EXPECT_EQ(GetMapAreaTable()->CellOfPosition(100.0f, 0.0f, 100.0f), -1);
  CEffect::SetPlacedEffectCapacity(0);
  g_pMap->StartPlacedEffects(0);
  EXPECT_EQ(CEffect::GetPlacedEffectCapacity(), 1);
  // The map's effect data: its clouds, built at the cloud parameters' heights the environment
  // record gives, and the effect constants.
  EXPECT_TRUE(g_pMap->m_bEffectsLoaded);
  const Effector::CCloudManager& clouds = Effector::CCloudManager::Get();
  EXPECT_TRUE(clouds.IsLoaded());
  EXPECT_EQ(clouds.GetObjectCloudCount(), 6);
  EXPECT_EQ(clouds.GetFlatCloudCount(), 3);
  EXPECT_EQ(clouds.GetParameters()[14], 3300.0f);
  EXPECT_NE(CEffect::GetInstance()->GetMapBlock(), nullptr);
  g_pMap->Unload();
  EXPECT_FALSE(clouds.IsLoaded());
  if (!bEffect) CEffect::Destroy();
  EXPECT_EQ(MapSurfaceMask::IsMarkedAt(100.0f, 100.0f), -1);
  EXPECT_EQ(g_pMap->m_uMapKey, 0u);
}

}  // namespace mapworlddemo

namespace mapworldtrees {

using namespace treemanagertest;

TEST_F(TreeRenderTest, NearTreesPassTheModelLightValuesAndTheCameraResetsTheLod) {
  std::vector<uint32_t> rec = TreeRecord();
  rec[70] = 1;
  COrv7MapSet::GetInstance()->SetTreeRecord(rec.data(), 0);
  Build({});
  ASSERT_TRUE(m_trees->Load(m_held->Get(), 1));
  m_trees->Generate();
  m_trees->m_modelLight = {4, 2, 6, 1.5f};
  Show({0});
  m_trees->m_fLod = 0.5f;
  m_trees->BakeSprites();
  m_trees->Render(nullptr);
  // Without a camera manager the factor stays.
  EXPECT_EQ(m_trees->m_fLod, 0.5f);
  QX::Model::SetMipParams(0.0f, 0, 0);
  QX::Model::CommitRenderParams();
  const uint32_t uRing = QX::Model::GetRenderParamRingIndex();
  m_trees->BakeSprites();
  COrv7CameraManager::Create();
  m_trees->Render(nullptr);
  // The camera has no target: the factor goes back to 1.
  EXPECT_EQ(m_trees->m_fLod, 1.0f);
  COrv7CameraManager::Destroy();
  QX::Model::CommitRenderParams();
  const QX::Model::RenderParamRecord* p = QX::Model::GetCommittedRenderParams(uRing);
  EXPECT_EQ(p->fMipBias, 1.5f);
  EXPECT_EQ(p->nMipCountTerm, 2);
  EXPECT_EQ(p->nMaxMipLevel, 6u);
}

}  // namespace mapworldtrees
