/*
 * Drives the network error handler through push, choose and update, and checks which code ends up
 * current and what follows from it. A pushed code waits in a queue, choosing turns the queue into
 * one candidate, and an update in a suitable mode makes the candidate current, which can show a
 * message, leave the session or return to the lobby. The session state is static and outlives a
 * test, so the fixture resets it together with the handler.
 */
#include <gtest/gtest.h>

#include "online/NetGame.h"
#include "online/NetworkError.h"

namespace {

class NetworkErrorTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7NetworkError::Destroy();
    p = COrv7NetworkError::Create();
    COrv7NetGame::GetState() = COrv7NetGame::State();
    SetNetGameCalls({});
  }
  void TearDown() override {
    COrv7NetworkError::Destroy();
    SetNetGameCalls({});
  }
  // Makes code current through the queue.
  void MakeCurrent(int32_t nCode) {
    // Without this the code would stay queued, since a new handler starts in mode 0.
    p->SetMode(2);
    p->Push(nCode);
    p->Update();
    // A fatal assertion returns from this helper alone, so the calling test would still go on.
    ASSERT_NE(p->GetCurrent(), nullptr);
    ASSERT_EQ(p->GetCurrent()->nCode, nCode);
  }
  COrv7NetworkError* p = nullptr;
};

TEST_F(NetworkErrorTest, TableRowsAndLookUp) {
  const COrv7NetworkError::Row* t = COrv7NetworkError::Table();
  EXPECT_EQ(t[COrv7NetworkError::kTableRows - 1].nCode, 0);
  struct Case {
    int32_t nCode, nMessage, nLevel, nKind;
  };
  for (const Case& c : {Case{1, 711, 4, 1}, Case{15, 700, 4, 5}, Case{61, 724, 1, 1}, Case{70, 709, 3, 3},
                        Case{72, 729, 2, 2}, Case{93, 725, 4, 6}}) {
    const COrv7NetworkError::Row* r = COrv7NetworkError::Find(c.nCode);
    ASSERT_NE(r, nullptr) << c.nCode;
    EXPECT_EQ(r->nMessage, c.nMessage) << c.nCode;
    EXPECT_EQ(r->nLevel, c.nLevel) << c.nCode;
    EXPECT_EQ(r->nAction, c.nKind) << c.nCode;
  }
  EXPECT_EQ(COrv7NetworkError::Find(90), nullptr);
  EXPECT_EQ(COrv7NetworkError::Find(-5), nullptr);
}

TEST_F(NetworkErrorTest, DuplicatesQueueOnceAndChooseEmptiesTheQueue) {
  p->Push(12);
  p->Push(12);
  // A code without a row still takes a place in the queue, hence the count of 2: 12 once and 999
  // once. It drops out when Choose looks for a candidate.
  p->Push(999);  // no row
  EXPECT_EQ(p->GetQueuedCount(), 2);
  EXPECT_EQ(p->Choose(), 1);
  EXPECT_EQ(p->GetQueuedCount(), 0);
  ASSERT_TRUE(p->HasCandidate());
  EXPECT_EQ(p->GetCandidate()->nCode, 12);
  p->Push(999);
  EXPECT_EQ(p->Choose(), 0);
  EXPECT_EQ(p->GetQueuedCount(), 0);
}

TEST_F(NetworkErrorTest, ModeOneTakesOnlyLevelFour) {
  p->SetMode(1);
  p->Push(12);  // level 3
  p->Update();
  EXPECT_EQ(p->GetCurrent(), nullptr);
  ASSERT_TRUE(p->HasCandidate());
  EXPECT_TRUE(p->IsSevere());
  // The candidate outlasts the refused update, so changing the mode is enough and 12 need not be
  // pushed again.
  p->SetMode(2);
  p->Update();
  ASSERT_NE(p->GetCurrent(), nullptr);
  EXPECT_EQ(p->GetCurrent()->nCode, 12);
  EXPECT_EQ(COrv7NetGame::GetState().nSessionState, 3) << "a severe error leaves the session";
  EXPECT_FALSE(p->IsLeaving()) << "offline the leave ends in the same step";
  EXPECT_EQ(p->GetMode(), 2);
}

TEST_F(NetworkErrorTest, HigherLevelReplacesTheCurrentAndOnlySomeLeave) {
  struct Case {
    int32_t nCode;
    bool bLeaves;
  };
  for (const Case& c : {Case{2, true}, Case{4, false}}) {
    // Each case needs a new handler and a cleared state, because the first one leaves its own code
    // current.
    SetUp();
    MakeCurrent(5);  // level 3: leaves
    while (p->IsLeaving()) p->Update();  // offline: the leave ends at once
    // Code 5 has already left the session, so the state is cleared and the leave counter read
    // here. A state of 3 or a higher count afterwards can then come only from the second code.
    COrv7NetGame::GetState().nSessionState = 0;
    const int32_t nLeaves = COrv7NetGame::GetSessionState().nLeaves;
    p->Push(c.nCode);
    p->Update();
    EXPECT_EQ(COrv7NetGame::GetSessionState().nLeaves - nLeaves, c.bLeaves ? 1 : 0) << c.nCode;
    ASSERT_NE(p->GetCurrent(), nullptr) << c.nCode;
    EXPECT_EQ(p->GetCurrent()->nCode, c.nCode);
    EXPECT_EQ(COrv7NetGame::GetState().nSessionState == 3, c.bLeaves) << c.nCode;
  }
}

TEST_F(NetworkErrorTest, LostLinkWhileShowingTheLinkErrorBringsItBack) {
  MakeCurrent(93);
  while (p->IsLeaving()) p->Update();
  // With 93 current, 62 does not become the candidate itself: Choose clears the current error and
  // offers 93 again.
  p->Push(62);
  EXPECT_EQ(p->Choose(), 1);
  EXPECT_EQ(p->GetCurrent(), nullptr);
  ASSERT_TRUE(p->HasCandidate());
  EXPECT_EQ(p->GetCandidate()->nCode, 93);
}

TEST_F(NetworkErrorTest, MessageShownWithItsPriorityAndTheLobbyReturn) {
  // Lambdas without captures can reach these locals only because they are static.
  static int32_t s_nShown = -1;
  static bool s_bHigh = false;
  static bool s_bPageOpen = false;
  static bool s_bClosed = false;
  s_nShown = -1, s_bHigh = false, s_bPageOpen = false, s_bClosed = false;  // a repeated run starts afresh
  SNetGameCalls calls;
  calls.pfnShowMessage = [](int32_t n, bool b) { s_nShown = n, s_bHigh = b; };
  calls.pfnHoldsMessage = [](int32_t) { return true; };
  calls.pfnMessageClosed = [](int32_t) { return s_bClosed; };
  calls.pfnIsLobbyPageOpen = [](int32_t n) { return n == 7 && s_bPageOpen; };
  SetNetGameCalls(calls);
  MakeCurrent(4);
  EXPECT_EQ(s_nShown, 798);
  EXPECT_TRUE(s_bHigh);
  EXPECT_TRUE(p->IsShowingDialog());
  p->Update();
  EXPECT_TRUE(p->IsShowingDialog()) << "open until the window reports it closed";
  s_bClosed = true;
  // This update just ends the dialog. The return to the lobby is a later step, so the handler
  // stays busy until page 7 is open.
  p->Update();
  EXPECT_FALSE(p->IsShowingDialog());
  p->Update();  // kind 6 waits for the lobby page
  EXPECT_TRUE(p->IsBusy());
  s_bPageOpen = true;
  p->Update();
  EXPECT_FALSE(p->IsBusy());
  EXPECT_EQ(COrv7NetGame::GetState().nSessionState, 5);
  EXPECT_EQ(COrv7NetGame::GetState().bErrorReturn, 1);
}

TEST_F(NetworkErrorTest, ModeZeroLetsCodesWait) {
  p->Push(12);
  p->Update();
  EXPECT_EQ(p->GetQueuedCount(), 1);
  EXPECT_EQ(p->GetCurrent(), nullptr);
}

}  // namespace
