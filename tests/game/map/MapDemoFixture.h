// The demo mission's packages from the demo data folder, loaded into the mission resource group
// with the mission table, and the map's texture creations recorded.
#pragma once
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
#include "game/map/Map.h"
#include "game/map/MapSet.h"
#include "render/RenderPass.h"

namespace mapdemotest {

using namespace ORV;

inline std::vector<uint32_t> g_ids;
inline void Record(void*, uint32_t, void*, uint32_t, uint32_t uFirstId) { g_ids.push_back(uFirstId); }

inline int32_t Load(COrv7ResourceManager& g) {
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

}  // namespace mapdemotest
