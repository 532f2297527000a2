// The demo's screen movies (data/demo/*.vxb.txt) played by the UI manager with its controllers:
// each reports its result through the movie message channel, from its own bytecode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/input/Orv7Input.h"
#include "save/SaveProperty.h"
#include "save/SavePropertySetting.h"
#include "ui/UICtrlDlg.h"
#include "ui/UICtrlLoading.h"
#include "ui/UICtrlSetting.h"
#include "ui/UIManager.h"
#include "ui/UiInputLevel.h"
#include "ui/UiTestPackages.h"
#include "ui/VexilMovie.h"
#include "vxbmovie/VxbWriter.h"

namespace {

std::vector<uint8_t> DemoMovie(const char* pszName) {
  std::ifstream in(std::string(ORV_TEST_DIR) + "/../../data/demo/" + pszName, std::ios::binary);
  EXPECT_TRUE(in.good()) << pszName;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(vxbmovie::BuildMovie(text, bytes, &error)) << pszName << ": " << error;
  return bytes;
}

class DemoMoviesTest : public ::testing::Test {
protected:
  void SetUp() override {
    nSavedId = COrv7VexilMovie::GetNextId();
    unsetenv("ORV_UI_SCRIPT");
    ui.Initialize(1);
    ui.SetScript(nullptr);
    ClearMenuResults();
  }
  void TearDown() override {
    ui.Finalize();
    COrv7UICtrlDlg::SetDialogInputFlag(false);
    COrv7UIManager::SetAccumulator(0.0f);
    ClearMenuResults();
    COrv7VexilMovie::SetNextId(nSavedId);
  }
  // Loads the movie as UI data under its data id, plays it and hands its key input the state.
  COrv7UIMovie* Play(const char* pszName, int32_t nDataId) {
    uitest::Bytes header{'V', 'X', 'R', ' '};
    for (int32_t v : {nDataId, 0, 0, 1, -1}) uitest::Put32(header, static_cast<uint32_t>(v));
    pkg = std::make_unique<uitest::LoadedPackage>(
        uitest::Package({uitest::Package({uitest::Item(header), uitest::Item(DemoMovie(pszName))})}));
    EXPECT_TRUE(pkg->ok);
    EXPECT_EQ(ui.LoadUIData(&pkg->node, 0), 1);
    const uint32_t uHandle = ui.LoadMovie(nDataId, 0, nullptr, 1);
    COrv7UIMovie* p = ui.FindMovie(uHandle);
    if (!p || !ui.GetPlayerMovie(p)) return nullptr;
    ui.GetPlayerMovie(p)->GetKeyInput().SetInputState(&state);
    return p;
  }
  // One movie step a frame.
  void Step(int32_t nFrames) {
    for (int32_t i = 0; i < nFrames; ++i) ui.Advance(0.04f);
  }
  int32_t nSavedId = 1;
  COrv7UIManager ui;
  std::unique_ptr<uitest::LoadedPackage> pkg;
  MenuInputState state;
};

TEST_F(DemoMoviesTest, StartupReportsZeroOnItsThirtiethFrame) {
  COrv7UIMovie* p = Play("startup.vxb.txt", 100000);
  ASSERT_NE(p, nullptr);
  // The load ran frame 0; frames 1 to 28 only draw.
  Step(28);
  EXPECT_EQ(p->bResultReported, 0);
  Step(1);
  EXPECT_EQ(p->bResultReported, 1);
  EXPECT_EQ(p->nResult, 0);
  // It stops there and reports once.
  Step(40);
  EXPECT_EQ(p->bResultReported, 1);
  EXPECT_EQ(p->nResult, 0);
}

TEST_F(DemoMoviesTest, PressStartReportsOneOnlyForStart) {
  // Menu inputs: 16 Start, 5 A, 7 B, 0 up.
  const struct {
    int32_t nInput;
    bool bReports;
  } kCases[] = {{16, true}, {5, false}, {7, false}, {0, false}};
  for (const auto& c : kCases) {
    COrv7UIMovie* p = Play("press_start.vxb.txt", 101000);
    ASSERT_NE(p, nullptr);
    state = MenuInputState{};
    Step(45);
    EXPECT_EQ(p->bResultReported, 0) << c.nInput;
    // The menu map's trigger word: the press and its repeats.
    state.uTrigger = 1u << c.nInput;
    Step(1);
    state.uTrigger = 0;
    Step(2);
    EXPECT_EQ(p->bResultReported, c.bReports ? 1 : 0) << c.nInput;
    if (c.bReports) {
      EXPECT_EQ(p->nResult, 1);
    }
    ui.UnloadAllMovies();
    ui.ReleaseUIData();
  }
}

TEST_F(DemoMoviesTest, TheLoadingMovieAsksTheLoadingControllerForItsImages) {
  COrv7UIMovie* p = Play("loading.vxb.txt", 100300);
  ASSERT_NE(p, nullptr);
  Step(3);
  EXPECT_EQ(p->bResultReported, 0);
  // The controller, idle: a frame's update releases it while no one holds it.
  ASSERT_NE(ui.GetLoadingCtrl(), nullptr);
  // No image slot is filled: the controller answers 1 (nothing changed) through the channel.
  for (const char* pszFunction : {"ctrl_ShowLoadingImage", "ctrl_ChangeLoadingImage"}) {
    char sz[16] = {};
    ui.CallMovieFunction(p->uHandle, pszFunction, "", sz, sizeof(sz));
    EXPECT_STREQ(sz, "1") << pszFunction;
  }
}

TEST_F(DemoMoviesTest, ACutMenuMovieIsRefusedAndGivesNoScreen) {
  const std::vector<uint8_t> whole = DemoMovie("top_menu.vxb.txt");
  for (size_t nKeep : {size_t{0}, size_t{63}, size_t{64}, whole.size() / 2, whole.size() - 4}) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(nKeep));
    if (cut.empty()) cut.push_back(0);
    uitest::Bytes header{'V', 'X', 'R', ' '};
    for (int32_t v : {2000, 0, 0, 1, -1}) uitest::Put32(header, static_cast<uint32_t>(v));
    pkg = std::make_unique<uitest::LoadedPackage>(
        uitest::Package({uitest::Package({uitest::Item(header), uitest::Item(cut)})}));
    ASSERT_TRUE(pkg->ok);
    ASSERT_EQ(ui.LoadUIData(&pkg->node, 0), 1);
    testing::internal::CaptureStderr();
    const uint32_t uHandle = ui.LoadMovie(2000, 0, nullptr, 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("COrv7UIManager: movie 2000 refused by the UI player (" + std::to_string(cut.size()) +
                       " bytes of movie data)"),
              std::string::npos)
        << nKeep << ": " << err;
    // A failed load: no handle, no record, nothing that reports.
    EXPECT_EQ(uHandle, 0u) << nKeep;
    EXPECT_EQ(ui.FindMovieByDataId(2000), nullptr) << nKeep;
    Step(60);
    EXPECT_EQ(TakeMenuResult(5, -1), -1) << nKeep;
    ui.UnloadAllMovies();
    ui.ReleaseUIData();
  }
}

TEST_F(DemoMoviesTest, BackLeavesTheViewerAndTheFreeMissionSelect) {
  // Menu inputs: 7 B, 5 A, 16 Start. B posts the result 1 of kind 5 (the top menu again); the
  // aircraft screen's A posts 2 (the aircraft shown is flown, where the campaign chooses one).
  for (const auto& [pszName, nId] : {std::pair{"aircraft_viewer.vxb.txt", 3000}, {"free_mission.vxb.txt", 7000}}) {
    for (int32_t nInput : {5, 16, 7}) {
      const int32_t nExpected = nInput == 7 ? 1 : nInput == 5 && nId == 3000 ? 2 : -1;
      COrv7UIMovie* p = Play(pszName, nId);
      ASSERT_NE(p, nullptr) << pszName;
      Step(2);
      state.uTrigger = 1u << nInput;
      Step(1);
      state.uTrigger = 0;
      Step(2);
      EXPECT_EQ(TakeMenuResult(5, -1), nExpected) << pszName << " input " << nInput;
      EXPECT_EQ(p->bResultReported, 0) << pszName;
      ui.UnloadAllMovies();
      ui.ReleaseUIData();
    }
  }
}

TEST_F(DemoMoviesTest, TheScriptStillStandsInWhenSet) {
  ui.SetScript("101000=7");
  COrv7UIMovie* p = Play("press_start.vxb.txt", 101000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->bResultReported, 1);
  EXPECT_EQ(p->nResult, 7);
}

// The save-load dialogs' movie, opened by the dialog controller: the pad answers each dialog the
// controller shows, a message without a text of its own in the movie as well (its text is the
// label of its id).
TEST_F(DemoMoviesTest, TheDialogMovieAnswersTheSaveLoadDialogsByThePad) {
  uitest::Bytes header{'V', 'X', 'R', ' '};
  for (int32_t v : {COrv7UICtrlDlg::kDialogMovie, 0, 2, 1, -1}) uitest::Put32(header, static_cast<uint32_t>(v));
  pkg = std::make_unique<uitest::LoadedPackage>(
      uitest::Package({uitest::Package({uitest::Item(header), uitest::Item(DemoMovie("dialog.vxb.txt"))})}));
  ASSERT_TRUE(pkg->ok);
  ASSERT_EQ(ui.LoadUIData(&pkg->node, 0), 1);
  COrv7UICtrlDlg* pDlg = ui.GetDlgCtrl();
  ASSERT_NE(pDlg, nullptr);
  pDlg->Open();
  COrv7VexilMovie* pMovie = ui.GetPlayerMovie(ui.FindMovie(pDlg->GetDialogMovie()));
  ASSERT_NE(pMovie, nullptr);
  pMovie->GetKeyInput().SetInputState(&state);
  Step(2);
  // Menu inputs: 0 up, 1 down, 5 A, 7 B. Types: 0 a notice, 1 a question (the cursor on its
  // second choice), 2 a question that defaults to yes. The answer 0: not answered.
  const struct {
    int32_t nMessage, nType;
    std::vector<int32_t> presses;
    int32_t nAnswer;
  } kCases[] = {
      {204, 0, {5}, 1},    {205, 0, {7}, 1},       {208, 1, {5}, 2},    {208, 1, {1, 5}, 1},
      {209, 1, {0, 0, 5}, 2}, {203, 2, {5}, 1}, {203, 1, {7}, 2}, {221, 0, {5}, 1},
      {853, 0, {7}, 1},    {301, 1, {1, 5}, 1},    {801, 2, {7}, 2},
  };
  for (const auto& c : kCases) {
    ASSERT_EQ(pDlg->OpenDlg(c.nMessage, c.nType, 2, 0), 0);
    Step(2);
    for (int32_t nInput : c.presses) {
      state.uTrigger = 1u << nInput;
      Step(1);
      state.uTrigger = 0;
      Step(2);
    }
    EXPECT_EQ(pDlg->GetDlgResult(c.nMessage), c.nAnswer) << c.nMessage << " type " << c.nType;
    pDlg->RemoveDlg(c.nMessage);
    Step(2);
  }
}

// A working dialog shown by the dialog movie holds the keys at the dialog's level until its
// requester closes it: then the request is freed and the screens under it take their keys again.
TEST_F(DemoMoviesTest, AClosedWorkingDialogGoesAndReleasesTheDialogLevel) {
  uitest::Bytes header{'V', 'X', 'R', ' '};
  for (int32_t v : {COrv7UICtrlDlg::kDialogMovie, 0, 2, 1, -1}) uitest::Put32(header, static_cast<uint32_t>(v));
  pkg = std::make_unique<uitest::LoadedPackage>(
      uitest::Package({uitest::Package({uitest::Item(header), uitest::Item(DemoMovie("dialog.vxb.txt"))})}));
  ASSERT_TRUE(pkg->ok);
  ASSERT_EQ(ui.LoadUIData(&pkg->node, 0), 1);
  COrv7UICtrlDlg* pDlg = ui.GetDlgCtrl();
  ASSERT_NE(pDlg, nullptr);
  pDlg->Open();
  Step(2);
  for (int32_t nType : {3, 4}) {
    ASSERT_EQ(pDlg->OpenDlg(801, nType, 1, 0), 0);
    Step(2);
    EXPECT_EQ(GetUiInputLevelGlobals().bDialogOpen, 1) << nType;
    pDlg->CloseWorkingDlg(801);
    Step(5);
    EXPECT_FALSE(pDlg->IsDlgQueued(801)) << nType;
    EXPECT_EQ(GetUiInputLevelGlobals().bDialogOpen, 0) << nType;
  }
}

// The dialog controller opened before the screens' UI data is loaded: once the data holds the
// dialog movie, the next dialog is shown on it and answered by the pad.
TEST_F(DemoMoviesTest, ADialogMovieMadeBeforeItsDataPlaysOnceTheDataIsLoaded) {
  COrv7UICtrlDlg* pDlg = ui.GetDlgCtrl();
  ASSERT_NE(pDlg, nullptr);
  pDlg->Open();
  ASSERT_EQ(ui.GetPlayerMovie(ui.FindMovie(pDlg->GetDialogMovie())), nullptr);
  uitest::Bytes header{'V', 'X', 'R', ' '};
  for (int32_t v : {COrv7UICtrlDlg::kDialogMovie, 0, 2, 1, -1}) uitest::Put32(header, static_cast<uint32_t>(v));
  pkg = std::make_unique<uitest::LoadedPackage>(
      uitest::Package({uitest::Package({uitest::Item(header), uitest::Item(DemoMovie("dialog.vxb.txt"))})}));
  ASSERT_TRUE(pkg->ok);
  ASSERT_EQ(ui.LoadUIData(&pkg->node, 0), 1);
  ASSERT_EQ(pDlg->OpenDlg(853, 0, 3, 0), 0);
  Step(2);
  COrv7VexilMovie* pMovie = ui.GetPlayerMovie(ui.FindMovie(pDlg->GetDialogMovie()));
  ASSERT_NE(pMovie, nullptr);
  pMovie->GetKeyInput().SetInputState(&state);
  Step(1);
  state.uTrigger = 1u << 5;
  Step(1);
  state.uTrigger = 0;
  Step(2);
  EXPECT_EQ(pDlg->GetDlgResult(853), 1);
}

// The result screen: its rows come from the result lists, A goes on once and no key acts after.
TEST_F(DemoMoviesTest, TheResultScreenShowsItsRowsAndGoesOnOnce) {
  COrv7UIMovie* p = Play("result.vxb.txt", 7200);
  ASSERT_NE(p, nullptr);
  Step(2);
  // Menu inputs: 5 A, 7 B; the answer -1: no result.
  const struct {
    int32_t nInput, nResult;
  } kPresses[] = {{7, -1}, {5, 1}, {5, -1}};
  int32_t n = 0;
  for (const auto& c : kPresses) {
    state.uTrigger = 1u << c.nInput;
    Step(1);
    state.uTrigger = 0;
    Step(2);
    EXPECT_EQ(TakeMenuResult(5, -1), c.nResult) << "press " << n++;
  }
}

// The top menu and the mission select in one UI package, as the title loads them.
class DemoMenuTest : public DemoMoviesTest {
protected:
  void SetUp() override {
    DemoMoviesTest::SetUp();
    ui.CreateCtrl(8);
    auto movie = [](int32_t nId, int32_t nDraw, const char* pszName) {
      uitest::Bytes header{'V', 'X', 'R', ' '};
      for (int32_t v : {nId, 0, nDraw, 1, -1}) uitest::Put32(header, static_cast<uint32_t>(v));
      return uitest::Package({uitest::Item(header), uitest::Item(DemoMovie(pszName))});
    };
    pkg = std::make_unique<uitest::LoadedPackage>(
        uitest::Package({movie(2000, 0, "top_menu.vxb.txt"), movie(2100, 1, "mission_select.vxb.txt"),
                         movie(2300, 1, "options.vxb.txt"), movie(2400, 1, "replay_list.vxb.txt")}));
    ASSERT_TRUE(pkg->ok);
    ASSERT_EQ(ui.LoadUIData(&pkg->node, 0), 1);
    top = ui.LoadMovie(2000, 0, nullptr, 1);
    ASSERT_NE(ui.GetPlayerMovie(ui.FindMovie(top)), nullptr);
    ui.GetPlayerMovie(ui.FindMovie(top))->GetKeyInput().SetInputState(&state);
    Step(2);
  }
  // One press of a menu input (0 up, 1 down, 5 A, 7 B) and two quiet frames; a movie that the
  // press opened is handed the same input after it (it reads none on its first step).
  void Press(int32_t nInput) {
    state.uTrigger = 1u << nInput;
    Step(1);
    state.uTrigger = 0;
    for (int32_t nChild : {2100, 2300, 2400})
      if (COrv7UIMovie* p = ui.FindMovieByDataId(nChild))
        if (COrv7VexilMovie* m = ui.GetPlayerMovie(p)) m->GetKeyInput().SetInputState(&state);
    Step(2);
  }
  std::string Cursor(uint32_t uHandle) {
    char sz[16] = {};
    ui.CallMovieFunction(uHandle, "ctrl_GetCursor", "", sz, sizeof(sz));
    return sz;
  }
  uint32_t top = 0;
};

TEST_F(DemoMenuTest, TheCursorMovesWithThePadAndWraps) {
  EXPECT_EQ(Cursor(top), "0");
  const struct {
    int32_t nInput;
    const char* pszCursor;
  } kSteps[] = {{1, "1"}, {1, "2"}, {1, "3"}, {1, "4"}, {1, "5"},
                {1, "0"}, {0, "5"}, {0, "4"}, {5 + 2, "4"}};
  for (const auto& s : kSteps) {
    Press(s.nInput);
    EXPECT_EQ(Cursor(top), s.pszCursor) << "input " << s.nInput;
  }
}

// A dialog over the top menu takes the keys at its level: the menu's own bindings stay still
// under it, and move the cursor again once the answered dialog has gone.
TEST_F(DemoMenuTest, TheMenuTakesNoKeysUnderADialog) {
  uitest::Bytes header{'V', 'X', 'R', ' '};
  for (int32_t v : {COrv7UICtrlDlg::kDialogMovie, 0, 2, 1, -1}) uitest::Put32(header, static_cast<uint32_t>(v));
  uitest::LoadedPackage dialogs(uitest::Package({uitest::Package({uitest::Item(header), uitest::Item(DemoMovie("dialog.vxb.txt"))})}));
  ASSERT_TRUE(dialogs.ok);
  ASSERT_EQ(ui.LoadUIData(&dialogs.node, 1), 1);
  COrv7UICtrlDlg* pDlg = ui.GetDlgCtrl();
  ASSERT_NE(pDlg, nullptr);
  pDlg->Open();
  COrv7VexilMovie* pMovie = ui.GetPlayerMovie(ui.FindMovie(pDlg->GetDialogMovie()));
  ASSERT_NE(pMovie, nullptr);
  pMovie->GetKeyInput().SetInputState(&state);
  ASSERT_EQ(pDlg->OpenDlg(853, 0, 3, 0), 0);
  Step(5);
  Press(1);
  EXPECT_EQ(Cursor(top), "0") << "the menu moved under the dialog";
  Press(5);
  EXPECT_EQ(pDlg->GetDlgResult(853), 1);
  EXPECT_EQ(Cursor(top), "0");
  Step(3);
  EXPECT_EQ(GetUiInputLevelGlobals().bDialogOpen, 0);
  Press(1);
  EXPECT_EQ(Cursor(top), "1");
  pDlg->Close();
  ui.ReleaseUIData();
}

// The fourth item opens the replay list as the menu's child, which posts nothing by itself.
TEST_F(DemoMenuTest, TheReplaysItemOpensTheReplayListAsTheMenusChild) {
  for (int32_t i = 0; i < 3; ++i) Press(1);
  EXPECT_EQ(Cursor(top), "3");
  Press(5);
  COrv7UIMovie* pList = ui.FindMovieByDataId(2400);
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(pList->uParent, top);
  EXPECT_EQ(ui.FindMovieByDataId(2300), nullptr);
  Step(10);
  EXPECT_EQ(TakeMenuResult(5, -1), -1);
  Press(1);
  EXPECT_EQ(Cursor(top), "3");
}

TEST_F(DemoMenuTest, AChoosesTheItemUnderTheCursor) {
  // Free mission (second item) gives 5, the aircraft viewer (third) 4, online (fifth, past the
  // replays) 3.
  Press(1);
  Press(5);
  EXPECT_EQ(TakeMenuResult(5, -1), 5);
  Press(1);
  Press(5);
  EXPECT_EQ(TakeMenuResult(5, -1), 4);
  Press(1);
  Press(1);
  EXPECT_EQ(Cursor(top), "4");
  Press(5);
  EXPECT_EQ(TakeMenuResult(5, -1), 3);
  EXPECT_EQ(ui.FindMovieByDataId(2100), nullptr);
}

TEST_F(DemoMenuTest, BackLeavesTheMissionSelectForTheTopMenu) {
  Press(5);
  COrv7UIMovie* pSelect = ui.FindMovieByDataId(2100);
  ASSERT_NE(pSelect, nullptr);
  EXPECT_EQ(pSelect->uParent, top);
  EXPECT_EQ(TakeMenuResult(5, -1), -1);
  // The menu holds still under its child.
  Press(1);
  EXPECT_EQ(Cursor(top), "0");
  Press(7);
  EXPECT_EQ(ui.FindMovieByDataId(2100), nullptr);
  EXPECT_EQ(TakeMenuResult(5, -1), -1);
  Press(1);
  EXPECT_EQ(Cursor(top), "1");
  // Back to the campaign, and A there chooses it.
  Press(0);
  Press(5);
  ASSERT_NE(ui.FindMovieByDataId(2100), nullptr);
  Press(5);
  EXPECT_EQ(TakeMenuResult(5, -1), 2);
}

// The mission select opened by A reads the menu map from its next step: the press that opened
// it is not its own, so it stands until A is pressed again.
TEST_F(DemoMenuTest, AMovieOpenedByAPressDoesNotActOnIt) {
  zylib::CZyUserInput& menu = ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kMenu];
  const zylib::CZyUserInput saved = menu;
  menu.m_bSuspended = false;
  menu.m_uPulses = menu.m_uPressed = menu.m_uCurrent = 1u << 5;
  state.uTrigger = 1u << 5;
  ui.Advance(0.04f);
  state.uTrigger = 0;
  ASSERT_NE(ui.FindMovieByDataId(2100), nullptr);
  EXPECT_EQ(TakeMenuResult(5, -1), -1);
  // The next step: A still held, no new press.
  menu.m_uPulses = menu.m_uPressed = 0;
  Step(3);
  EXPECT_EQ(TakeMenuResult(5, -1), -1);
  ASSERT_NE(ui.FindMovieByDataId(2100), nullptr);
  // A pressed again chooses the campaign.
  menu.m_uPulses = menu.m_uPressed = 1u << 5;
  ui.Advance(0.04f);
  menu = saved;
  EXPECT_EQ(TakeMenuResult(5, -1), 2);
}

TEST_F(DemoMenuTest, TheOptionsOpenAsTheMenusChildAndBackReturns) {
  // The sixth and last item; up from the first wraps to it.
  Press(0);
  EXPECT_EQ(Cursor(top), "5");
  Press(5);
  COrv7UIMovie* pOptions = ui.FindMovieByDataId(2300);
  ASSERT_NE(pOptions, nullptr);
  EXPECT_EQ(pOptions->uParent, top);
  EXPECT_EQ(ui.FindMovieByDataId(2100), nullptr);
  // A there chooses nothing, and the menu holds still under it.
  Press(5);
  Press(1);
  EXPECT_EQ(Cursor(top), "5");
  EXPECT_EQ(TakeMenuResult(5, -1), -1);
  Press(7);
  EXPECT_EQ(ui.FindMovieByDataId(2300), nullptr);
  EXPECT_EQ(TakeMenuResult(5, -1), -1);
  Press(1);
  EXPECT_EQ(Cursor(top), "0");
}

// The options rows by the pad: right steps brightness up within its range, down and left the
// music volume down; Back commits the working copy into the save record's settings.
TEST_F(DemoMenuTest, TheOptionsStepTheSettingsWithinTheirRangesAndBackCommits) {
  auto* pSetting = static_cast<COrv7UICtrlSetting*>(ui.FindCtrl(5));
  ASSERT_NE(pSetting, nullptr);
  COrv7SavePropertySetting& setting = GetSaveRecord().GetSetting();
  setting.Reset();
  Press(0);
  Press(5);
  ASSERT_NE(ui.FindMovieByDataId(2300), nullptr);
  EXPECT_EQ(pSetting->m_working.GetValue(300), 10);
  Press(3);
  EXPECT_EQ(pSetting->m_working.GetValue(300), 11);
  for (int32_t i = 0; i < 12; ++i) Press(3);
  EXPECT_EQ(pSetting->m_working.GetValue(300), 20);  // the top of the range holds
  Press(1);
  Press(2);
  EXPECT_EQ(pSetting->m_working.GetValue(402), 14);
  EXPECT_EQ(setting.GetCurrent().GetValue(300), 10);  // not committed yet
  Press(7);
  EXPECT_EQ(ui.FindMovieByDataId(2300), nullptr);
  EXPECT_EQ(setting.GetCurrent().GetValue(300), 20);
  EXPECT_EQ(setting.GetCurrent().GetValue(402), 14);
  setting.Reset();
}

}  // namespace
