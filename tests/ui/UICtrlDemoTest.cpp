// The cut-scene overlay controller: one-frame requests turned into calls on its movie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/UICtrlACSelect.h"
#include "ui/UICtrlDemo.h"
#include "ui/UIManager.h"

namespace {

// Each test feeds requests to the manager, runs the controller's Update and compares the script
// calls the overlay movie has recorded since the last look. The controller belongs to the manager,
// so demo must not be used after Finalize.
class UICtrlDemoTest : public ::testing::Test {
protected:
  void SetUp() override {
    ui.Initialize(1);
    demo = static_cast<COrv7UICtrlDemo*>(ui.CreateCtrl(9));
    ASSERT_NE(demo, nullptr);
  }
  void TearDown() override { ui.Finalize(); }
  // The calls the overlay movie got since the last look.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    // The handle is read again at each look because the movie is loaded during a test. Without a
    // movie the list is empty and m_uSeen stays put.
    const COrv7UIMovie* p = ui.FindMovie(static_cast<uint32_t>(demo->GetMovieHandle()));
    if (!p) return out;
    for (uint32_t i = m_uSeen; i < p->GetCallCount(); ++i)
      out.push_back(std::string(p->GetCall(i)->szFunction) + "(" + p->GetCall(i)->szArgs + ")");
    m_uSeen = p->GetCallCount();
    return out;
  }
  using Calls_t = std::vector<std::string>;
  COrv7UIManager ui;
  COrv7UICtrlDemo* demo = nullptr;
  uint32_t m_uSeen = 0;
};

TEST_F(UICtrlDemoTest, AHeldShowCallsOnceAndADroppedOneHides) {
  // The first frame with a request only loads the movie.
  ui.RequestDemoUi(3);
  demo->Update();
  ASSERT_GT(demo->GetMovieHandle(), 0);
  EXPECT_EQ(ui.FindMovie(static_cast<uint32_t>(demo->GetMovieHandle()))->nMovieId, 100250);
  EXPECT_EQ(Calls(), Calls_t{});
  // A request lasts one frame, so it is renewed before each Update. Two held frames still give a
  // single show call.
  for (int32_t i = 0; i < 2; ++i) {
    ui.RequestDemoUi(3);
    demo->Update();
  }
  EXPECT_EQ(Calls(), Calls_t{"ctrl_ShowGazeButton(1)"});
  // No request precedes this Update, so the show counts as dropped and one hide goes out. The
  // Update after it has nothing left to hide.
  demo->Update();
  EXPECT_EQ(Calls(), Calls_t{"ctrl_HideGazeButton(1)"});
  demo->Update();
  EXPECT_EQ(Calls(), Calls_t{});
}

TEST_F(UICtrlDemoTest, HideSkipWinsAndSkipIsReported) {
  demo->Open();
  EXPECT_FALSE(ui.IsDemoSkipPressed());
  ui.DispatchMovieMessage(static_cast<uint32_t>(demo->GetMovieHandle()), 1200, nullptr, 0, nullptr);
  EXPECT_TRUE(ui.IsDemoSkipPressed());
  ui.RequestDemoUi(9);
  EXPECT_FALSE(ui.IsDemoSkipPressed());
  ui.RequestDemoUi(10);
  ui.RequestDemoUi(4);
  ui.RequestDemoUi(7);
  // Four requests are pending here, the 9 made above included, yet only three calls come out: the
  // skip display gets a hide and no show.
  demo->Update();
  EXPECT_EQ(Calls(), (Calls_t{"ctrl_ShowFreeCamera()", "ctrl_ShowGazeButtonPress(1)", "ctrl_HideDemoSkip()"}));
}

// Requests 12 and 11 open the aircraft-selection screen, with or without the overlay: its
// controller in the selection's mode (no linked mission: 5 for 12, 3 for 11) and its movie
// 3000, once while it plays.
TEST(UICtrlDemoSelectionTest, RequestsElevenAndTwelveOpenTheAircraftSelection) {
  for (const auto& [nKind, nMode] : {std::pair{12, 5}, {11, 3}}) {
    COrv7UIManager ui;
    ui.Initialize(1);
    EXPECT_EQ(ui.FindCtrl(4), nullptr);
    EXPECT_EQ(ui.RequestDemoUi(nKind), nullptr) << "no overlay";
    auto* pSelect = static_cast<COrv7UICtrlACSelect*>(ui.FindCtrl(4));
    ASSERT_NE(pSelect, nullptr) << nKind;
    EXPECT_EQ(pSelect->m_selectMode, nMode);
    COrv7UIMovie* pMovie = ui.FindMovieByDataId(3000);
    ASSERT_NE(pMovie, nullptr) << nKind;
    // The data id alone could not tell a kept movie from one loaded again, so the handle is
    // compared.
    const uint32_t uHandle = pMovie->uHandle;
    ui.RequestDemoUi(nKind);
    EXPECT_EQ(ui.FindMovieByDataId(3000)->uHandle, uHandle) << "the playing screen is kept";
    ui.RequestDemoUi(3);
    ui.Finalize();
  }
}

TEST_F(UICtrlDemoTest, SceneTextRows) {
  demo->SelectSceneText(12, 1);
  EXPECT_EQ(demo->GetSceneTextRow(), 15);
  demo->Open();
  ui.RequestDemoUi(8);
  demo->Update();
  EXPECT_EQ(Calls(), Calls_t{"ctrl_ShowSceneChangeText(15)"});
  // A new selection replaces the old one: row 15 becomes 0 with (13, 0), then 20 with (16, 1).
  // Request 8 sends the row that is current at the Update.
  demo->SelectSceneText(13, 0);
  EXPECT_EQ(demo->GetSceneTextRow(), 0);
  demo->SelectSceneText(16, 1);
  ui.RequestDemoUi(8);
  demo->Update();
  EXPECT_EQ(Calls(), Calls_t{"ctrl_ShowSceneChangeText(20)"});
}

}  // namespace
