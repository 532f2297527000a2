// The online menu mode over fakes of the session and the platform: invitations, the link check,
// the lobby's room entry and the sign-in check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/ModeTable.h"
#include "app/modes/ModeOnlineMenu.h"
#include "net/KelvNetwork2.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "ui/MessageWindow.h"
#include "ui/UICtrl.h"
#include "ui/UICtrlDlg.h"
#include "ui/online/UICtrlOnline.h"
#include "ui/UIManager.h"

namespace {

// Runs the online menu mode against a fake session and platform whose answers a test sets in
// g_menuFake. FakeMenuCalls hands the mode functions that read or count in that global, and the
// fixture installs them before each test. Frame ticks the mode, moves a hand-driven clock on by
// one second and updates the message window, so no real time passes. The tests follow the mode
// through connecting, the link check, the menu and the lobby, then look up its finish index in the
// game's transition table.
struct FakeMenuOnline {
  int32_t nConnectResult = 1;
  int32_t nSignIn = 2;
  bool bPrivilege = true;
  uint64_t nInvite = 0;
  int32_t nJoins = 0;
  KELV::SLobbyJoinRecord join{};
  bool bLinkKnown = false;
  int32_t nLinkTests = 0;
  bool bInRoom = false;
  uint8_t abyRoom[84] = {};
  bool bRoom = false;
};
// The functions read this when they are called, so a test can assign a new fake halfway through
// without installing the calls again.
FakeMenuOnline g_menuFake;
double g_dMenuMessageClock = 0.0;

SOrv7OnlineModeCalls FakeMenuCalls() {
  SOrv7OnlineModeCalls c;
  c.pfnBeginConnect = [] {};
  c.pfnStepConnect = [] {};
  c.pfnConnectResult = [] { return g_menuFake.nConnectResult; };
  c.pfnSignInState = [] { return g_menuFake.nSignIn; };
  c.pfnHasOnlinePrivilege = [] { return g_menuFake.bPrivilege; };
  // Hands an invitation out once: the id is cleared as it is taken, so a second call gives 0.
  c.pfnTakeInviteLobby = [] {
    const uint64_t n = g_menuFake.nInvite;
    g_menuFake.nInvite = 0;
    return n;
  };
  c.pfnJoinLobby = [](const KELV::SLobbyJoinRecord& r) {
    g_menuFake.join = r;
    ++g_menuFake.nJoins;
  };
  c.pfnLinkKnown = [] { return g_menuFake.bLinkKnown; };
  c.pfnStartLinkTest = [] { ++g_menuFake.nLinkTests; };
  // Reports state 1 from the first query on, so the link check does not hold the mode up; only the
  // number of started tests matters.
  c.pfnLinkTestState = [] { return 1; };
  c.pfnIsInRoom = [] { return g_menuFake.bInRoom; };
  // The return type is spelled out because the conditional alone would yield a pointer to
  // non-const bytes.
  c.pfnRoomGameParam = []() -> const uint8_t* { return g_menuFake.bRoom ? g_menuFake.abyRoom : nullptr; };
  return c;
}

const SModeDescriptor* MenuRow(const char* pszRow) {
  for (const SModeDescriptor* e = GetGameModeTable(); e->pfnCreate; ++e)
    if (std::strcmp(e->pszName, pszRow) == 0) return e;
  return nullptr;
}

// The index is used without a range check, so pass only one that lies within the row's link list.
std::string MenuTarget(int32_t nIndex) {
  for (const SModeTransitions* t = GetGameTransitionTable(); t->pszName; ++t)
    if (std::strcmp(t->pszName, "OnlineMenu") == 0)
      return t->aLinks[nIndex].pszName ? t->aLinks[nIndex].pszName : "";
  return "";
}

class OnlineMenuModeTest : public ::testing::Test {
protected:
  // Resets the fake and the clock before the mode can read them, and clears an invitation or menu
  // answer left by an earlier test.
  void SetUp() override {
    g_menuFake = FakeMenuOnline();
    g_dMenuMessageClock = 0.0;
    COrv7MessageWindow::SetClock([] { return g_dMenuMessageClock; });
    SetOnlineModeCalls(FakeMenuCalls());
    ClearMenuResults();
    GetProfileManager().SetPendingInvite(0, 0);
  }
  void TearDown() override {
    SetOnlineModeCalls({});
    ClearMenuResults();
    GetProfileManager().SetPendingInvite(0, 0);
    COrv7NetworkError::Destroy();
    COrv7NetGame::ErrorReported() = 0;
    COrv7MessageWindow::GetInstance().Close(-1, 1);
    COrv7MessageWindow::SetClock(nullptr);
    COrv7UIManager::GetInstance().Finalize();
    COrv7Property::GetInstance().m_nSequenceMode = 0;
    COrv7Property::GetInstance().m_nOnlineRule = 0;
  }
  static void Start(COrv7ModeOnlineMenu& mode) {
    mode.m_pDescriptor = MenuRow("OnlineMenu");
    mode.m_nArgument = 0;
    mode.Enter();
  }
  // One frame: the mode, then the message window a second later.
  static void Frame(COrv7ModeOnlineMenu& mode) {
    mode.Tick();
    // A whole second per frame lets the window's timed parts pass within the frame limits of the
    // helpers below.
    g_dMenuMessageClock += 1.0;
    COrv7MessageWindow::GetInstance().Update();
  }
  // True only when the state itself is reached; a mode that finishes elsewhere gives false. The
  // state is tested once more after the last frame.
  static bool FramesTo(COrv7ModeOnlineMenu& mode, CFsm<COrv7ModeOnlineMenu>::State pfnState, int32_t nMax = 40) {
    for (int32_t n = 0; n < nMax; ++n) {
      if (mode.m_bFinished || mode.GetState() == pfnState) return mode.GetState() == pfnState;
      Frame(mode);
    }
    return mode.GetState() == pfnState;
  }
  static bool FramesToEnd(COrv7ModeOnlineMenu& mode) {
    for (int32_t n = 0; n < 40 && !mode.m_bFinished; ++n) Frame(mode);
    return mode.m_bFinished != 0;
  }
};

TEST_F(OnlineMenuModeTest, InvitationJoinsWithPrivilegeElseShows751) {
  // With the privilege the invited lobby is joined with {1, id} and the menu comes up.
  GetProfileManager().SetPendingInvite(0, 1);
  g_menuFake.nInvite = 0x0186000100001234ull;
  {
    COrv7ModeOnlineMenu mode;
    Start(mode);
    EXPECT_EQ(COrv7Property::GetInstance().m_nSequenceMode, 3);
    ASSERT_TRUE(FramesTo(mode, &COrv7ModeOnlineMenu::StateMenu));
    EXPECT_EQ(g_menuFake.nJoins, 1);
    EXPECT_EQ(g_menuFake.join.nFlag, 1);
    const uint64_t nJoined = g_menuFake.join.nLobbyId;  // a packed field: read by value
    EXPECT_EQ(nJoined, 0x0186000100001234ull);
    EXPECT_FALSE(GetProfileManager().HasPendingInvite(0));
    // The menu waits for an answer, so the interrupt is used to end this first mode before the
    // second one starts.
    mode.RequestInterrupt();
    ASSERT_TRUE(FramesToEnd(mode));
    mode.Leave();
  }
  // Without it message 751 is shown; once answered the mode ends at "OnlineMenuExit".
  g_menuFake = FakeMenuOnline();
  // The fake was just replaced, so the join count starts at 0 again and must stay there. The
  // pending invitation is dropped all the same.
  g_menuFake.bPrivilege = false;
  g_menuFake.nInvite = 0x0186000100001234ull;
  GetProfileManager().SetPendingInvite(0, 1);
  COrv7ModeOnlineMenu mode;
  Start(mode);
  ASSERT_TRUE(FramesTo(mode, &COrv7ModeOnlineMenu::StateNoPrivilege));
  EXPECT_EQ(g_menuFake.nJoins, 0);
  EXPECT_FALSE(GetProfileManager().HasPendingInvite(0));
  EXPECT_EQ(COrv7MessageWindow::GetInstance().GetMessageId(), COrv7ModeOnlineMenu::kMsgNoPrivilege);
  for (int32_t n = 0; n < 5; ++n) Frame(mode);
  EXPECT_EQ(mode.GetState(), &COrv7ModeOnlineMenu::StateNoPrivilege) << "waits for the answer";
  ASSERT_NE(COrv7UIManager::GetInstance().GetDlgCtrl(), nullptr);
  // Answers the dialog as a player would. The mode then ends without reporting a network error,
  // which the check of ErrorReported confirms.
  COrv7UIManager::GetInstance().GetDlgCtrl()->AnswerDlg(COrv7ModeOnlineMenu::kMsgNoPrivilege, 1);
  ASSERT_TRUE(FramesToEnd(mode));
  EXPECT_FALSE(COrv7NetGame::ErrorReported());
  EXPECT_EQ(MenuTarget(mode.m_nFinishIndex), "OnlineMenuExit");
  mode.Leave();
}

// A known link starts no test and an unknown one starts exactly one; both ways lead to the menu,
// where the posted answer ends the mode at "OnlineMenuExit".
TEST_F(OnlineMenuModeTest, AKnownLinkSkipsTheMeasurement) {
  for (bool bKnown : {true, false}) {
    g_menuFake = FakeMenuOnline();
    g_menuFake.bLinkKnown = bKnown;
    COrv7ModeOnlineMenu mode;
    Start(mode);
    ASSERT_TRUE(FramesTo(mode, &COrv7ModeOnlineMenu::StateMenu)) << bKnown;
    EXPECT_EQ(g_menuFake.nLinkTests, bKnown ? 0 : 1);
    PostMenuResult(5, 1);
    ASSERT_TRUE(FramesToEnd(mode));
    EXPECT_EQ(MenuTarget(mode.m_nFinishIndex), "OnlineMenuExit");
    mode.Leave();
  }
}

TEST_F(OnlineMenuModeTest, ARoomFromTheLobbySetsTheRuleAndEndsAtSortie) {
  // The room's rule and the online rule it becomes: 4 turns into 1, 2 and 3 stay, and 1 and 7 give
  // 0.
  const struct {
    int32_t nRule, nOnlineRule;
  } cases[] = {{4, 1}, {1, 0}, {2, 2}, {3, 3}, {7, 0}};
  for (const auto& c : cases) {
    g_menuFake = FakeMenuOnline();
    g_menuFake.bInRoom = true;
    g_menuFake.bRoom = true;
    // The rule lies in the first four bytes of the room's game parameters; the remaining bytes
    // stay 0.
    std::memcpy(g_menuFake.abyRoom, &c.nRule, 4);
    COrv7ModeOnlineMenu mode;
    Start(mode);
    ASSERT_TRUE(FramesTo(mode, &COrv7ModeOnlineMenu::StateLobby)) << c.nRule;
    ASSERT_NE(mode.m_pLobby, nullptr);
    EXPECT_EQ(mode.m_pLobby->m_nLastPosted, 18);
    EXPECT_EQ(mode.m_pLobby->m_nInLobby, 1);
    Frame(mode);
    EXPECT_EQ(mode.GetState(), &COrv7ModeOnlineMenu::StateLobby) << "waits for the lobby's outcome";
    // Stands in for the lobby's outcome. Until it is set the mode stays in the lobby state, as the
    // frame before shows.
    mode.m_pLobby->SetResult(20, 1);
    ASSERT_TRUE(FramesToEnd(mode));
    EXPECT_EQ(COrv7Property::GetInstance().m_nOnlineRule, c.nOnlineRule) << c.nRule;
    EXPECT_EQ(MenuTarget(mode.m_nFinishIndex), "OnlineSortie");
    mode.Leave();
  }
}

// The connection itself succeeds here, so only the sign-in error 18 may be queued and not 14. The
// mode then stays at step 12 with the connecting message shown; the interrupt ends it with index
// 0.
TEST_F(OnlineMenuModeTest, NotSignedInPushes18AndWaitsOnTheConnectingMessage) {
  g_menuFake.nSignIn = 0;
  COrv7ModeOnlineMenu mode;
  Start(mode);
  for (int32_t n = 0; n < 20; ++n) Frame(mode);
  EXPECT_EQ(mode.GetState(), &COrv7ModeOnlineMenu::StateConnect);
  EXPECT_EQ(mode.m_nConnectStep, 12);
  const COrv7NetworkError* pError = COrv7NetworkError::GetInstance();
  ASSERT_NE(pError, nullptr);
  EXPECT_TRUE(pError->IsQueued(18));
  EXPECT_FALSE(pError->IsQueued(14));
  EXPECT_EQ(COrv7MessageWindow::GetInstance().GetMessageId(), COrv7ModeOnlineMenu::kMsgConnecting);
  mode.RequestInterrupt();
  ASSERT_TRUE(FramesToEnd(mode));
  EXPECT_EQ(mode.m_nFinishIndex, 0);
  mode.Leave();
}

// Connect result 2 stands for failure. Ten frames are enough to reach step 12 and queue error 14;
// as above, the test needs an interrupt to end the mode.
TEST_F(OnlineMenuModeTest, AFailedConnectionPushes14) {
  g_menuFake.nConnectResult = 2;
  COrv7ModeOnlineMenu mode;
  Start(mode);
  for (int32_t n = 0; n < 10; ++n) Frame(mode);
  EXPECT_EQ(mode.m_nConnectStep, 12);
  ASSERT_NE(COrv7NetworkError::GetInstance(), nullptr);
  EXPECT_TRUE(COrv7NetworkError::GetInstance()->IsQueued(14));
  mode.RequestInterrupt();
  ASSERT_TRUE(FramesToEnd(mode));
  mode.Leave();
}

}  // namespace
