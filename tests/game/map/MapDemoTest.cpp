// The demo mission's map from the demo data folder: its placement list, surface mask, empty
// map-area grid and environment record, and the common package's texture packs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/info/InfoTables.h"
#include "file/ContentPack.h"
#include "file/FileManager.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/effect/Effect.h"
#include "game/map/Map.h"
#include "game/map/MapAreaTable.h"
#include "game/map/MapMesh.h"
#include "game/map/MapSet.h"
#include "render/RenderPass.h"
#include "render/RenderTexturePool.h"

using namespace ORV;

namespace {

std::vector<uint32_t> g_ids;
void Record(void*, uint32_t, void*, uint32_t, uint32_t uFirstId) { g_ids.push_back(uFirstId); }

int32_t Load(COrv7ResourceManager& g) {
  g.BeginLoad();
  int32_t rc = 0;
  for (int i = 0; i < 5000 && (rc = g.UpdateLoad()) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return rc;
}

class MapDemoTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(getcwd(szOldDir, sizeof(szOldDir)), szOldDir);
    ASSERT_EQ(chdir(ORV_DEMO_DATA), 0) << ORV_DEMO_DATA;
    GetDplList().Shutdown();
    FileSystemStart();
    ASSERT_EQ(setup.MountMainPack(600, false), 0);
    COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
    root.MakeGroup("Mission");
    COrv7ResourceManager* pGroup = COrv7ResourceManager::GetMissionResourceGroup();
    const ResourceKey uTables = pGroup->RequestDpl(0xE82647A1);
    pGroup->RequestDpl(0x4D415031);
    pGroup->RequestDpl(0x4D415032);
    pGroup->RequestDplListEntry(75);
    ASSERT_EQ(Load(*pGroup), 1);
    auto* pTables = static_cast<COrv7ResourceDpl*>(pGroup->FindResource(uTables, false));
    ASSERT_NE(pTables, nullptr);
    CDplPackage* p = pTables->GetPackage();
    ASSERT_EQ(COrv7MissionInformation::GetInstance().SetTable(p->GetItemData(1), p->GetItemSize(1)), 0);
    COrv7RenderPass::Create();
    COrv7MapSet::Create();
    g_ids.clear();
    const SMapTextureOps ops{&Record, nullptr};
    SetMapTextureOps(&ops);
  }
  void TearDown() override {
    COrv7Map::Destroy();
    SetMapTextureOps(nullptr);
    COrv7RenderPass::Destroy();
    COrv7MissionInformation::GetInstance().ReleaseTable();
    COrv7ResourceManager::GetRoot().ClearGroup(false);
    COrv7ResourceLoaderDpl::CloseStaleFiles();
    FileSystemStop();
    GetDplList().Shutdown();
    EXPECT_EQ(chdir(szOldDir), 0);
  }
  char szOldDir[4096] = {};
  CFileDplSetup setup;
};

}  // namespace

TEST_F(MapDemoTest, TheDemoMissionLoadsItsMap) {
  COrv7CameraSet::GetInstance().SetAspect(1.7777778f);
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
  EXPECT_EQ(b[183], 135.0f);
  EXPECT_EQ(b[184], 40.0f);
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
  g_pMap->Unload();
  EXPECT_EQ(MapSurfaceMask::IsMarkedAt(100.0f, 100.0f), -1);
  EXPECT_EQ(g_pMap->m_uMapKey, 0u);
}

// The demo map's flat height block, tile block and sky record: each frame of the map's slots
// records one terrain draw per visible (block, pack) and queues the sky draw.
TEST_F(MapDemoTest, TheDemoMapDrawsItsTerrainAndSkyEveryFrame) {
  const SMapMeshOps meshOps{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  SetMapMeshOps(&meshOps);
  COrv7Map::Create();
  ASSERT_TRUE(COrv7Map::Exists());
  g_pMap->Load(COrv7MissionInformation::GetInstance().GetMapId(1), 1, 0);
  ASSERT_TRUE(g_pMap->m_bTerrainLoaded);
  ASSERT_TRUE(g_pMap->m_bSkyLoaded);
  const COrv7MapMesh& t = g_pMap->m_terrain;
  EXPECT_EQ(t.m_uBlockCount, 1u);
  EXPECT_EQ(t.m_uTileBlocks, 1u);
  ASSERT_EQ(t.m_uPackCount, 1u);
  EXPECT_EQ(t.GetGroup(0, 0)->uCount, 64u);
  EXPECT_FLOAT_EQ(g_pMap->m_sky.GetAltitudeThreshold(1), 2000.0f);
  // Every block in view: no frustum left by another test culls them.
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  const COrv7CameraSet saved = cams;
  ClearFrustums(cams);
  cams.m_vCameraPosition = {0.0f, 300.0f, 0.0f, 1.0f};
  for (uint32_t uFrame = 1; uFrame <= 3; ++uFrame) {
    g_pMap->OnFrameStart();
    g_pMap->OnPrepareScene();
    g_pMap->SetupSceneConstants(nullptr);
    g_pMap->DrawSky();
    g_pMap->DrawTerrain(nullptr);
    EXPECT_EQ(t.GetVisibleCount(), 81u);
    EXPECT_EQ(t.m_uRecordedDraws, t.GetVisibleCount()) << uFrame;
    EXPECT_EQ(g_pMap->m_sky.m_uDraws, uFrame);
  }
  cams = saved;
  g_pMap->Unload();
  SetMapMeshOps(nullptr);
}
