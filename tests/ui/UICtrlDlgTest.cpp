// The dialog controller over a UI manager whose movies record their script calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/UICtrlDlg.h"
#include "ui/UIManager.h"

namespace {

// The tests queue dialog requests, run Update and compare the movie's script calls, while time and
// pad input come from these globals. The time is in seconds and moves only when a test adds to it,
// so timeouts pass without waiting.
double g_dNow = 100.0;
double TestClock() { return g_dNow; }
// Bit 15 alone means that nothing has been captured yet. TearDown puts this value back for the
// next test.
int32_t g_nPadCapture = 0x8000;
int32_t PadCapture() { return g_nPadCapture; }

class UICtrlDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test starts at the same time: an earlier test's steps would change the rounding of
    // the sums the timeouts compare.
    g_dNow = 100.0;
    COrv7UICtrlDlg::SetClock(TestClock);
    COrv7UICtrlDlg::SetCaptureSources(PadCapture, nullptr);
    ui.Initialize(1);
    dlg = ui.GetDlgCtrl();
    ASSERT_NE(dlg, nullptr);
  }
  void TearDown() override {
    // The manager goes down while the test clock and capture source are still installed. The
    // clock, sources, input flag and accumulator are static and outlive the fixture, so they are
    // reset by hand.
    ui.Finalize();
    COrv7UICtrlDlg::SetClock(nullptr);
    COrv7UICtrlDlg::SetCaptureSources(nullptr, nullptr);
    COrv7UICtrlDlg::SetDialogInputFlag(false);
    COrv7UIManager::SetAccumulator(0.0f);
    g_nPadCapture = 0x8000;
  }
  // The dialog movie's calls since the last look, as "function(args)".
  std::vector<std::string> Calls() {
    std::vector<std::string> v;
    COrv7UIMovie* p = ui.FindMovie(dlg->GetDialogMovie());
    if (!p) return v;
    for (uint32_t i = m_uSeen; i < p->uCalls; ++i) {
      // The log is a ring of kCallLog entries. A test must look before more calls than that pile
      // up, or the oldest ones are overwritten and read back wrongly.
      const COrv7UIMovie::SCall& c = p->aCalls[i % COrv7UIMovie::kCallLog];
      v.push_back(std::string(c.szFunction) + "(" + c.szArgs + ")");
    }
    m_uSeen = p->uCalls;
    return v;
  }
  void Message(int32_t nId, std::vector<int32_t> args, SUIMovieValue* pAnswer = nullptr) {
    std::vector<SUIMovieValue> v;
    for (int32_t n : args) v.push_back(SUIMovieValue::Int(n));
    // A message needs a movie as its sender. Until the controller has a dialog movie, movie 1 is
    // loaded to stand in.
    const uint32_t h = dlg->GetDialogMovie() ? dlg->GetDialogMovie() : ui.LoadMovie(1, 0, nullptr, 0);
    ui.DispatchMovieMessage(h, nId, pAnswer, static_cast<int32_t>(v.size()), v.data());
  }
  COrv7UIManager ui;
  COrv7UICtrlDlg* dlg = nullptr;
  uint32_t m_uSeen = 0;
};

TEST_F(UICtrlDlgTest, PrioritiesShowSmallestFirstNewestAmongEquals) {
  // The third argument is the priority. 502 has 1 and is shown first; 501 and 503 share 3, so the
  // newer 503 comes before 501.
  ASSERT_EQ(dlg->OpenDlg(501, 1, 3, 0), 0);
  ASSERT_EQ(dlg->OpenDlg(502, 1, 1, 0), 0);
  ASSERT_EQ(dlg->OpenDlg(503, 1, 3, 0), 0);
  std::vector<int32_t> order;
  for (int i = 0; i < 3; ++i) {
    dlg->Update();
    ASSERT_NE(dlg->GetShown(), nullptr);
    const int32_t nId = dlg->GetShown()->nMessageId;
    order.push_back(nId);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ctrl_ShowYesNoDlg(" + std::to_string(nId) + ")"}));
    EXPECT_TRUE(COrv7UICtrlDlg::GetDialogInputFlag());
    dlg->AnswerDlg(nId, 1);
    EXPECT_EQ(dlg->GetDlgResult(nId), 1);
  }
  EXPECT_EQ(order, (std::vector<int32_t>{502, 503, 501}));
}

TEST_F(UICtrlDlgTest, NinthRequestIsRefused) {
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(dlg->OpenDlg(600 + i, 0, 3, 0), 0);
  // Ids 600 to 607 fill the eight places. Priority 0 does not push out a waiting request of
  // priority 3.
  EXPECT_EQ(dlg->OpenDlg(700, 0, 0, 0), -1);
  EXPECT_FALSE(dlg->IsDlgQueued(700));
  // The answer starts at 5 so that the -1 must have been written by the handler, which meets the
  // same full queue as OpenDlg.
  SUIMovieValue answer{5};
  Message(1110, {701, 0, 0, 0}, &answer);
  EXPECT_EQ(answer.nValue, -1);
}

TEST_F(UICtrlDlgTest, ResultIsZeroThenTheAnswerOnceThenMinusOne) {
  dlg->OpenDlg(750, 1, 3, 0);
  dlg->Update();
  EXPECT_EQ(dlg->GetDlgResult(750), 0);
  EXPECT_TRUE(dlg->IsDlgQueued(750));
  Message(1100, {750, 2});
  SUIMovieValue peek{9};
  // Message 10010 reads the result without using it up, so GetDlgResult still gets the 2
  // afterwards. Once that has taken it, the message leaves its answer slot alone and the preset 9
  // remains.
  Message(10010, {750}, &peek);
  EXPECT_EQ(peek.nValue, 2);
  EXPECT_EQ(dlg->GetDlgResult(750), 2);
  EXPECT_EQ(dlg->GetDlgResult(750), -1);
  SUIMovieValue untouched{9};
  Message(10010, {750}, &untouched);
  EXPECT_EQ(untouched.nValue, 9);
}

TEST_F(UICtrlDlgTest, AutoRemoveFreesAnsweredRequests) {
  // The last argument turns on automatic removal. Both requests are answered before the first
  // Update, which then clears them though nobody read their results.
  dlg->OpenDlg(801, 1, 3, 1);
  dlg->OpenDlg(802, 1, 3, 1);
  dlg->AnswerDlg(801, 0);
  dlg->AnswerDlg(802, 1);
  dlg->Update();
  EXPECT_EQ(dlg->GetCount(), 0);
}

TEST_F(UICtrlDlgTest, ResolutionDialogClosesAfterFifteenSeconds) {
  dlg->OpenDlg(900, 11, 3, 0);
  dlg->Update();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ctrl_ShowResChangeDlg(900)"}));
  // The clock goes from 100 to 114.9 and then to 115: nothing at 14.9 seconds, the close at 15,
  // and no second close on the Update after that.
  g_dNow += 14.9;
  dlg->Update();
  EXPECT_TRUE(Calls().empty());
  g_dNow += 0.1;
  dlg->Update();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ctrl_CloseDlg(900)"}));
  dlg->Update();
  EXPECT_TRUE(Calls().empty());
}

TEST_F(UICtrlDlgTest, KeySelectCapturesAfterItsDelay) {
  dlg->OpenDlg(910, 10, 3, 0);
  dlg->Update();
  // Drops the show call, so the comparisons below see only what follows.
  Calls();
  g_dNow += 0.2;
  dlg->Update();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ctrl_delayCB()"}));
  dlg->Update();  // bit 15: nothing yet
  EXPECT_EQ(dlg->Find(910)->nAnswer, 0);
  // Capture 4 is stored as answer 5, while 0 is what an unanswered request holds.
  g_nPadCapture = 4;
  dlg->Update();
  EXPECT_EQ(dlg->Find(910)->nAnswer, 5);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ctrl_CloseDlg(910)"}));
  // The request is still queued after its close call, and capture goes on: this later value
  // replaces the 5 with -1.
  g_nPadCapture = 0xFFFF;  // Escape
  dlg->Update();
  EXPECT_EQ(dlg->Find(910)->nAnswer, -1);
}

TEST_F(UICtrlDlgTest, DialogInputDropsThreeFramesAfterTheLastDialog) {
  dlg->OpenDlg(920, 1, 3, 0);
  dlg->Update();
  // The movie key input reads the flag as the dialog-open flag of its level.
  EXPECT_EQ(GetUiInputLevelGlobals().bDialogOpen, 1);
  EXPECT_EQ(GetEffectiveInputLevel(), 9);  // the UI kept active over the new dialog's first frames
  dlg->RemoveDlg(920);
  for (int i = 0; i < 2; ++i) {
    dlg->Update();
    EXPECT_TRUE(COrv7UICtrlDlg::GetDialogInputFlag()) << i;
  }
  // The flag outlasts the removal by two Updates and falls on the third. The movie is then hidden
  // but still loaded, so FindMovie below still finds it.
  dlg->Update();
  EXPECT_FALSE(COrv7UICtrlDlg::GetDialogInputFlag());
  EXPECT_EQ(GetUiInputLevelGlobals().bDialogOpen, 0);
  EXPECT_FALSE(ui.FindMovie(dlg->GetDialogMovie())->bVisible);
}

TEST_F(UICtrlDlgTest, IconsShowOnceAndWorkingDialogsClose) {
  dlg->ShowIcon(2);
  dlg->ShowIcon(2);
  EXPECT_EQ(dlg->IsIconShown(2), 1);
  COrv7UIMovie* pIcon = ui.FindMovie(dlg->GetIconMovie());
  ASSERT_NE(pIcon, nullptr);
  EXPECT_EQ(pIcon->GetCallCount(), 1u);
  EXPECT_STREQ(pIcon->GetCall(0)->szFunction, "ctrl_ShowIcon");
  dlg->CloseIcon(2);
  EXPECT_EQ(dlg->IsIconShown(2), 0);
  // 930 is of kind 3, a working dialog, and 931 is a yes/no dialog of kind 1. CloseWorkingDlg must
  // pass over the second, so one close call is expected from two attempts.
  dlg->OpenDlg(930, 3, 3, 0);
  dlg->OpenDlg(931, 1, 3, 0);
  Calls();
  dlg->CloseWorkingDlg(931);
  dlg->CloseWorkingDlg(930);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ctrl_CloseDlg(930)"}));
  Message(1114, {930});
  EXPECT_FALSE(dlg->IsDlgQueued(930));
  EXPECT_TRUE(dlg->IsDlgQueued(931));
}

}  // namespace
