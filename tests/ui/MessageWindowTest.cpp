// The message window over a real dialog controller, on a clock the test moves.
#include <gtest/gtest.h>

#include "ui/MessageWindow.h"
#include "ui/UIManager.h"

namespace {

double g_dNow = 50.0;
double TestClock() { return g_dNow; }

class MessageWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7MessageWindow::SetClock(TestClock);
    COrv7UICtrlDlg::SetClock(TestClock);
    g_dNow = 50.0;
    ui.Initialize(1);
    dlg = ui.GetDlgCtrl();
    ASSERT_NE(dlg, nullptr);
  }
  void TearDown() override {
    ui.Finalize();
    COrv7MessageWindow::SetClock(nullptr);
    COrv7UICtrlDlg::SetClock(nullptr);
    COrv7UICtrlDlg::SetDialogInputFlag(false);
    COrv7UIManager::SetAccumulator(0.0f);
  }
  void Step(double dSeconds) {
    g_dNow += dSeconds;
    win.Update();
  }
  COrv7UIManager ui;
  COrv7UICtrlDlg* dlg = nullptr;
  COrv7MessageWindow win{&ui};
};

TEST_F(MessageWindowTest, StyleTakesTheFirstMatchingFlag) {
  const struct { int32_t flags, style; } cases[] = {
      {0x401 | 0x200 | 0x8, 2}, {0x201 | 0x8, 1}, {0x19, 0}, {0x11, 4}, {0x1, 3}, {0x20, 13}, {0, 13}};
  for (const auto& c : cases) {
    SMessageWindowRequest r;
    r.messageId = 700;
    r.flags = c.flags;
    win.Request(r);
    EXPECT_EQ(win.GetStyle(), c.style) << std::hex << c.flags;
    if (c.flags & 1) {
      ASSERT_NE(dlg->Find(700), nullptr);
      EXPECT_EQ(dlg->Find(700)->nType, c.style);
    }
  }
}

TEST_F(MessageWindowTest, PriorityOf0x40WinsOver0x80) {
  SMessageWindowRequest r;
  r.messageId = 10;
  r.flags = 0xC1;
  win.Request(r);
  ASSERT_NE(dlg->Find(10), nullptr);
  EXPECT_EQ(dlg->Find(10)->nPriority, 2);
  win.ShowPriority(11, true);
  EXPECT_EQ(dlg->Find(11)->nPriority, 1);
  EXPECT_EQ(dlg->Find(10), nullptr);  // the new request removed the old one
  win.ShowStyle0(12);
  EXPECT_EQ(dlg->Find(12)->nPriority, 3);
}

TEST_F(MessageWindowTest, DelayedOpenAfterFourSecondsAndResultZeroWhileWaiting) {
  SMessageWindowRequest r;
  r.messageId = 20;
  r.flags = 0x3;
  win.Request(r);
  EXPECT_EQ(dlg->Find(20), nullptr);
  EXPECT_EQ(win.GetResult(-1), 0);
  Step(3.9);
  EXPECT_EQ(dlg->Find(20), nullptr);
  Step(0.2);
  EXPECT_NE(dlg->Find(20), nullptr);
  EXPECT_EQ(win.IsOpen(-1), 1);
  EXPECT_EQ(win.GetResult(-1), 0);  // unanswered
  dlg->AnswerDlg(20, 1);
  EXPECT_EQ(win.GetResult(20), 1);
}

TEST_F(MessageWindowTest, DelayedRequestWithoutOpenFlagNeverOpens) {
  SMessageWindowRequest r;
  r.messageId = 21;
  r.flags = 0x2;
  win.Request(r);
  for (int i = 0; i < 600; ++i) Step(1.0 / 60);
  EXPECT_EQ(dlg->Find(21), nullptr);
  EXPECT_EQ(win.GetMessageId(), 21);
}

TEST_F(MessageWindowTest, TimedCloseTwoSecondsAfterOpening) {
  SMessageWindowRequest r;
  r.messageId = 30;
  r.flags = 0x5;
  win.Request(r);
  EXPECT_NE(dlg->Find(30), nullptr);
  Step(1.9);
  EXPECT_EQ(win.GetMessageId(), 30);
  Step(0.2);
  EXPECT_EQ(win.GetMessageId(), -1);
  EXPECT_EQ(win.IsOpen(-1), -1);
}

TEST_F(MessageWindowTest, CloseOnRequestWaitsTwoSecondsAndClosesTheIcon) {
  win.ShowWithIcon(40, COrv7MessageWindow::kCloseOnRequest);
  EXPECT_EQ(dlg->IsIconShown(1), 1);
  win.RequestClose();
  Step(1.0);
  EXPECT_EQ(win.GetMessageId(), 40);
  Step(1.1);
  EXPECT_EQ(win.GetMessageId(), -1);
  EXPECT_EQ(dlg->IsIconShown(1), 0);
}

TEST_F(MessageWindowTest, CloseRequestBeforeADelayedOpenClosesAtTheNextUpdate) {
  win.ShowWithIconClosable(41);
  win.RequestClose();
  Step(0.01);
  EXPECT_EQ(win.GetMessageId(), -1);
  EXPECT_EQ(dlg->Find(41), nullptr);
  EXPECT_EQ(dlg->IsIconShown(1), 0);
}

TEST_F(MessageWindowTest, IconOnlyPersistsUntilCloseOrNextRequest) {
  win.ShowIconOnly();
  for (int i = 0; i < 300; ++i) Step(1.0 / 60);
  EXPECT_EQ(win.GetIconKind(), 1);
  EXPECT_EQ(dlg->IsIconShown(1), 1);
  win.ShowStyle4(50, false);
  EXPECT_EQ(dlg->IsIconShown(1), 0);
  EXPECT_EQ(win.GetIconKind(), 4);
}

TEST_F(MessageWindowTest, ForgottenOnceTheDialogNoLongerHoldsIt) {
  win.ShowStyle4WithIcon(60);
  dlg->RemoveDlg(60);
  Step(0.01);
  EXPECT_EQ(win.GetMessageId(), -1);
  EXPECT_EQ(dlg->IsIconShown(1), 0);
}

TEST_F(MessageWindowTest, WithTheUiDownRequestKeepsThePreviousAndCloseStillClears) {
  win.ShowStyle1or2(70, true);
  ui.Finalize();
  win.ShowStyle0(71);
  EXPECT_EQ(win.GetMessageId(), 70);
  EXPECT_EQ(win.IsOpen(-1), 0);
  EXPECT_EQ(win.GetResult(-1), -1);
  win.Close(-1, 0);
  EXPECT_EQ(win.GetMessageId(), -1);
  EXPECT_EQ(win.GetIconKind(), 4);
}

}  // namespace
