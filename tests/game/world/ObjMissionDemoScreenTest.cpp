// The game's mission event services hand the hub's demo screens to the UI's demo overlay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/mission/event/MissionEventServices.h"
#include "game/world/ObjMissionEventServices.h"
#include "ui/UICtrlDemo.h"
#include "ui/UIManager.h"

namespace {

class ObjMissionDemoScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7UIManager::GetInstance().Initialize(1);
    ORV::COrv7ObjMissionEvents::Install(true);
  }
  void TearDown() override {
    ORV::COrv7ObjMissionEvents::Install(false);
    COrv7UIManager::GetInstance().Finalize();
  }
  static std::vector<std::string> Calls(const COrv7UICtrlDemo* pDemo) {
    std::vector<std::string> out;
    const COrv7UIMovie* p = COrv7UIManager::GetInstance().FindMovie(static_cast<uint32_t>(pDemo->GetMovieHandle()));
    for (uint32_t i = 0; p && i < p->GetCallCount(); ++i)
      out.push_back(std::string(p->GetCall(i)->szFunction) + "(" + p->GetCall(i)->szArgs + ")");
    return out;
  }
};

// Screen 8 (the first objective's hold) shows the scene-change caption of the overlay's row;
// screens 4 and 6 (a focus kept) press the gaze buttons.
TEST_F(ObjMissionDemoScreenTest, TheHubsScreensReachTheOverlayMovie) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  auto* pDemo = static_cast<COrv7UICtrlDemo*>(ui.CreateCtrl(9));
  ASSERT_NE(pDemo, nullptr);
  pDemo->SelectSceneText(3, 1);
  COrv7MissionEventServices& services = COrv7MissionEventServices::Get();
  services.RequestDemoScreen(8);
  pDemo->Update();  // the first request loads the overlay movie
  ASSERT_GT(pDemo->GetMovieHandle(), 0);
  services.RequestDemoScreen(8);
  pDemo->Update();
  services.RequestDemoScreen(4);
  services.RequestDemoScreen(6);
  pDemo->Update();
  EXPECT_EQ(Calls(pDemo), (std::vector<std::string>{"ctrl_ShowSceneChangeText(3)", "ctrl_ShowGazeButtonPress(1)",
                                                     "ctrl_ShowGazeButtonPress(2)"}));
}

}  // namespace
