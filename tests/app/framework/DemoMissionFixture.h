// A fixture over the demo data folder: campaign mission 1 set up for the real mode manager, and
// everything it loaded released after the test.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/framework/DemoMission.h"
#include "app/framework/GameModeHarness.h"
#include "app/info/InfoTables.h"
#include "file/FileManager.h"
#include "file/dpl/DplList.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/resource/CutsceneResourceManager.h"
#include "game/object/info/AircraftInformation.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "render/RenderPass.h"
#include "save/CurrentSetup.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "save/SaveLoadTestUtil.h"
#include "save/SaveProperty.h"

namespace demomission {

class CDemoMissionTest : public ::testing::Test {
  savetest::Dialogs m_dialogs;
  std::unique_ptr<savetest::Scope> m_pSaves;

protected:
  void SetUp() override {
    // No save or load job an earlier test left behind holds the game, and the jobs posted here
    // answer themselves.
    m_dialogs.nQuestionDefault = 1;
    m_dialogs.dAutoStep = 10.0;  // the minimum display times pass at once
    m_pSaves = std::make_unique<savetest::Scope>(m_dialogs);
    const char* pszError = EnterDemoMission(setup, ORV_DEMO_DATA, szOldDir, sizeof(szOldDir));
    ASSERT_EQ(pszError, nullptr) << pszError << " (" << ORV_DEMO_DATA << ")";
  }
  void TearDown() override {
    m_pSaves.reset();
    GetGameResource().GetLoader()->CancelAll(false);
    ORV::COrv7AircraftInformation::SetInstance(nullptr);
    ORV::COrv7MissionInformation::GetInstance().ReleaseTable();
    ORV::COrv7ResourceManager::GetRoot().ClearGroup(false);
    COrv7Property::GetInstance() = COrv7Property{};
    // A mission's checkpoint marks the save record's campaign suspended: the next test starts anew.
    GetSaveRecord().Reset();
    GetCurrentSetupRecord().anWord[5] = 0;
    ORV::COrv7ResourceLoaderDpl::CloseStaleFiles();
    ORV::FileSystemStop();
    ORV::GetDplList().Shutdown();
    COrv7RenderPass::Destroy();
    EXPECT_EQ(chdir(szOldDir), 0);
  }
  // One frame of the main loop as far as the modes need it.
  static void Frame(modetest::CGameModeHarness& m) {
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->BeginFrame();
    m.Update();
    GetGameResource().Update();
    COrv7CutsceneResourceManager::GetInstance().Update();
    GetSaveLoadManager().Update();  // as the profile manager's update steps it
    GetProfileManager().ForwardInterrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  char szOldDir[4096] = {};
  ORV::CFileDplSetup setup;
};

}  // namespace demomission
