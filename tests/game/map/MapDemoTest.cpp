// The demo mission's map from the demo data folder: each frame's terrain and sky draws. Its load
// with the placed effects is tested with the map's calls (tests/game/object/MapWorldCallsTest.cpp).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "MapDemoFixture.h"
#include "app/info/InfoTables.h"
#include "file/ContentPack.h"
#include "file/FileManager.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/map/Map.h"
#include "game/map/MapAreaTable.h"
#include "game/map/MapMesh.h"
#include "game/map/MapSet.h"
#include "render/RenderPass.h"
#include "render/RenderTexturePool.h"

using namespace ORV;

using namespace mapdemotest;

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
  // The imported terrain: the flat block outside it and its 4 x 4 blocks, as many tile blocks.
  EXPECT_EQ(t.m_uBlockCount, 17u);
  EXPECT_EQ(t.m_uTileBlocks, 17u);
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
