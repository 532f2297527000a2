// The online sortie mode over fakes of the room, the battle set-up and the game resources.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/ModeTable.h"
#include "app/modes/ModeOfflineResult.h"
#include "app/modes/ModeOnlineSortie.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "save/ProfileManager.h"
#include "save/SaveLoadManager.h"
#include "save/platform/Ranking.h"
#include "save/Property.h"
#include "ui/MessageWindow.h"
#include "ui/UICtrlACSelect.h"
#include "ui/UICtrlMenuBG.h"
#include "ui/UIManager.h"

namespace {

// Holds the answers and the log behind the fake calls. Tests change a field to change what the
// mode sees on its next call, and assigning a fresh FakeSortie() resets everything, the log
// included. The log keeps only the launch preparation and the resource request, cancel and release
// calls, in the order made, so tests can compare it exactly.
struct FakeSortie {
  bool bHost = false;
  // Handed to the mode as raw bytes. The tests fill only element 0, which they use as the battle
  // rule, and the rest stays zero.
  int32_t anRoom[21] = {};
  bool bRoom = true;
  int32_t nHostState = 1;
  int32_t nRoomEntries = 0;
  // Indexed by resource kind. Only kinds 1 and 2 are looked up, so element 0 is never read.
  int32_t anResource[3] = {0, 0, 0};
  std::vector<std::string> calls;
  bool bReleaseDone = true;
};
FakeSortie g_sortie;
// The time the message window sees. It moves only in Frame(), so the tests don't depend on how
// fast they run.
double g_dSortieClock = 0.0;

// Builds the call table the mode runs on. The lambdas capture nothing and read g_sortie when they
// are called, so a test can change an answer in the middle of a run without installing the table
// again. The steps that a test doesn't vary answer at once with true or 1.
SOrv7SortieCalls FakeSortieCalls() {
  SOrv7SortieCalls c;
  c.pfnIsHost = [] { return g_sortie.bHost; };
  c.pfnRoomGameParam = []() -> const uint8_t* {
    // The pointer leads into g_sortie itself. Assigning a new FakeSortie keeps that address, so
    // later writes to anRoom show through it.
    return g_sortie.bRoom ? reinterpret_cast<const uint8_t*>(g_sortie.anRoom) : nullptr;
  };
  c.pfnHostMemberState = [] { return g_sortie.nHostState; };
  c.pfnBeginRoomEntry = [] { ++g_sortie.nRoomEntries; };
  c.pfnIsRoomReady = [] { return true; };
  c.pfnStepMemberSync = [] { return int32_t{1}; };
  c.pfnPublishRoomState = [](bool) { return true; };
  c.pfnUpdateRoomRequest = [] { return int32_t{1}; };
  c.pfnPrepareLaunch = [] { g_sortie.calls.push_back("prepare launch"); };
  c.pfnIsLaunchReady = [] { return true; };
  c.pfnStepLaunchRequest = [] { return int32_t{1}; };
  c.pfnBeginTimeSync = [] { return true; };
  c.pfnStepTimeSync = [] { return int32_t{1}; };
  c.pfnRequestResource = [](int32_t nKind) { g_sortie.calls.push_back("request " + std::to_string(nKind)); };
  // Kinds 1 and 2 report what the test has set. Any other kind, such as 0 or 3, reports 2, the
  // state of a failed request, so a wrong kind can't pass as loaded.
  c.pfnResourceState = [](int32_t nKind) { return nKind >= 1 && nKind <= 2 ? g_sortie.anResource[nKind] : 2; };
  c.pfnCancelResources = [] {
    g_sortie.calls.push_back("cancel");
    return true;
  };
  c.pfnRequestRelease = [](int32_t nSlot) { g_sortie.calls.push_back("release " + std::to_string(nSlot)); };
  // One flag answers for all slots, so the releases finish together.
  c.pfnIsReleaseDone = [](int32_t) { return g_sortie.bReleaseDone; };
  return c;
}

// Finds a mode's row by name. The table ends at the row without a pfnCreate, and an unknown name
// gives nullptr, which Start() doesn't check, so callers must pass a name that exists.
const SModeDescriptor* SortieRow(const char* pszRow) {
  for (const SModeDescriptor* e = GetGameModeTable(); e->pfnCreate; ++e)
    if (std::strcmp(e->pszName, pszRow) == 0) return e;
  return nullptr;
}

// Turns a finish index into the name of the mode that follows, so the tests can check the
// destination rather than a bare number. An unnamed link and a missing row both give an empty
// string. The index isn't checked against the size of aLinks.
std::string SortieTarget(int32_t nIndex) {
  for (const SModeTransitions* t = GetGameTransitionTable(); t->pszName; ++t)
    if (std::strcmp(t->pszName, "OnlineSortie") == 0)
      return t->aLinks[nIndex].pszName ? t->aLinks[nIndex].pszName : "";
  return "";
}

using SortieState = CFsm<COrv7ModeOnlineSortie>::State;

// Puts the process-wide state that the mode touches into a known condition around each test. The
// mode objects themselves are locals of the tests, which call Leave() on them.
class OnlineSortieModeTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_sortie = FakeSortie();
    g_dSortieClock = 0.0;
    COrv7MessageWindow::SetClock([] { return g_dSortieClock; });
    // A message another test left open would hold the result steps.
    COrv7MessageWindow::GetInstance().Close(-1, 1);
    SetSortieCalls(FakeSortieCalls());
    // Results are posted without naming a mode, so one left from another test could answer this
    // test's screens.
    ClearMenuResults();
    COrv7NetGame::SetPhase(0);
  }
  void TearDown() override {
    // An empty table takes out the fakes, so later tests don't run on g_sortie.
    SetSortieCalls({});
    ClearMenuResults();
    COrv7NetworkError::Destroy();
    COrv7Ranking::Destroy();
    COrv7NetGame::ErrorReported() = 0;
    COrv7NetGame::SetPhase(0);
    COrv7MessageWindow::GetInstance().Close(-1, 1);
    COrv7MessageWindow::SetClock(nullptr);
    COrv7UIManager::GetInstance().Finalize();
    COrv7Property::GetInstance().m_nOnlineRule = 0;
    GetProfileManager().m_anPendingEvent[1] = 0;
    // Leaves the upload switched off for the tests that follow, whatever this one chose.
    COrv7ModeOfflineResult::SkipStatsUpload() = 1;
    // Save data left idle for the next test, whatever request this one queued.
    GetSaveLoadManager().m_bBusy = 0;
    GetSaveLoadManager().m_nPendingJob = 0;
    GetSaveLoadManager().m_nJob = 0;
  }
  // Enters the mode directly from its table row. The descriptor and argument have to be set before
  // Enter(). The rows "OnlineSortie" and "OnlineResult" run the same class but lead to different
  // states.
  static void Start(COrv7ModeOnlineSortie& mode, const char* pszRow) {
    mode.m_pDescriptor = SortieRow(pszRow);
    mode.m_nArgument = mode.m_pDescriptor->nArgument;
    mode.Enter();
  }
  // One frame: the mode ticks first, then the clock moves on by 1.0, and the message window
  // updates last so that it sees the new time.
  static void Frame(COrv7ModeOnlineSortie& mode) {
    mode.Tick();
    g_dSortieClock += 1.0;
    COrv7MessageWindow::GetInstance().Update();
  }
  // Runs frames until the mode is in the wanted state, has finished, or nMax frames have passed.
  // The state is compared between frames, so one that is entered and left within a single Tick()
  // is missed. If the mode is already there, no frame runs.
  static bool FramesTo(COrv7ModeOnlineSortie& mode, SortieState pfnState, int32_t nMax = 60) {
    for (int32_t n = 0; n < nMax && !mode.m_bFinished && mode.GetState() != pfnState; ++n) Frame(mode);
    return mode.GetState() == pfnState;
  }
  static bool FramesToEnd(COrv7ModeOnlineSortie& mode) {
    for (int32_t n = 0; n < 60 && !mode.m_bFinished; ++n) Frame(mode);
    return mode.m_bFinished != 0;
  }
};

TEST_F(OnlineSortieModeTest, ATeamBattleGuestNeedsTheHostInState1) {
  // Rule 3 is refused for host states 2 and 0 and let in for 1. The last row shows that rule 1
  // doesn't look at the host state: 2 is accepted there.
  const struct {
    int32_t nRule, nHostState;
    bool bError41;
  } cases[] = {{3, 2, true}, {3, 0, true}, {3, 1, false}, {1, 2, false}};
  for (const auto& c : cases) {
    g_sortie = FakeSortie();
    g_sortie.anRoom[0] = c.nRule;
    g_sortie.nHostState = c.nHostState;
    // The error object outlives a mode. Without this, error 41 from the second case would still be
    // queued when the third expects none.
    COrv7NetworkError::Destroy();
    COrv7ModeOnlineSortie mode;
    Start(mode, "OnlineSortie");
    ASSERT_TRUE(FramesTo(mode, &COrv7ModeOnlineSortie::StateRoom));
    for (int32_t n = 0; n < 12; ++n) Frame(mode);
    const COrv7NetworkError* p = COrv7NetworkError::GetInstance();
    SCOPED_TRACE(testing::Message() << "rule " << c.nRule << " host state " << c.nHostState);
    EXPECT_EQ(p != nullptr && p->IsQueued(41), c.bError41);
    // Exactly one entry over the twelve frames: the mode must not begin the room entry again on
    // each tick.
    EXPECT_EQ(g_sortie.nRoomEntries, c.bError41 ? 0 : 1);
    if (c.bError41) EXPECT_EQ(mode.GetState(), &COrv7ModeOnlineSortie::StateRoom) << "no room screen";
    mode.RequestInterrupt();
    ASSERT_TRUE(FramesToEnd(mode));
    mode.Leave();
  }
}

TEST_F(OnlineSortieModeTest, TheBattleStartsOnlyWithBothResourceKindsLoaded) {
  g_sortie.bHost = true;
  g_sortie.anRoom[0] = 1;
  COrv7ModeOnlineSortie mode;
  Start(mode, "OnlineSortie");
  // The online menus' background: the movie only, its start parameter 2.
  auto* pBg = static_cast<COrv7UICtrlMenuBG*>(COrv7UIManager::GetInstance().FindCtrl(10));
  ASSERT_NE(pBg, nullptr);
  EXPECT_EQ(pBg->m_nMode, 3);
  EXPECT_EQ(pBg->m_nStartParameter, 2);
  ASSERT_TRUE(FramesTo(mode, &COrv7ModeOnlineSortie::StateBriefing));
  PostMenuResult(6, 4);  // start
  ASSERT_TRUE(FramesTo(mode, &COrv7ModeOnlineSortie::StateLoadGame));
  // Each pair leaves at least one kind at 0, so the mode must stay in the load state. {1, 0} and
  // {0, 1} show that neither kind alone is enough.
  const struct {
    int32_t a, b;
  } waits[] = {{0, 0}, {1, 0}, {0, 1}};
  for (const auto& w : waits) {
    g_sortie.anResource[1] = w.a;
    g_sortie.anResource[2] = w.b;
    for (int32_t n = 0; n < 5; ++n) Frame(mode);
    EXPECT_EQ(mode.GetState(), &COrv7ModeOnlineSortie::StateLoadGame) << w.a << " " << w.b;
  }
  g_sortie.anResource[1] = g_sortie.anResource[2] = 1;
  ASSERT_TRUE(FramesToEnd(mode));
  EXPECT_EQ(SortieTarget(mode.m_nFinishIndex), "OnlineGame");
  EXPECT_EQ(mode.m_bBattleStarted, 1);
  EXPECT_EQ(COrv7NetGame::GetState().nPhase, 1);
  // The start prepares the launch (the members' sessions) before the battle's resources load.
  const std::vector<std::string> want = {"request 1", "prepare launch", "request 2"};
  // The exact comparison also shows that nothing was cancelled or released on the way into the
  // battle. "request 1" comes before the start, since the briefing has already logged it.
  EXPECT_EQ(g_sortie.calls, want) << "the battle keeps its resources";
  mode.Leave();
}

// A battle package that failed (the loader's request state 2) is a content load error: the
// profile manager gets it, the load steps stop (a package loaded later starts nothing), and the
// interrupt it hands on ends the mode towards the online menu.
TEST_F(OnlineSortieModeTest, AFailedBattlePackageEndsTheLoadWithTheContentLoadError) {
  CProfileManagerSteam& profile = GetProfileManager();
  // The flags and the forwarder belong to the whole process and TearDown() doesn't restore them,
  // so the test keeps both and puts them back at the end.
  const uint32_t uFlags = profile.m_uFlags;
  const InterruptForwarder pfnForwarder = GetInterruptForwarder();
  // Static, so that the lambda below can reach it without a capture. It keeps its contents between
  // cases and is therefore cleared for each.
  static std::vector<int32_t> s_forwarded;
  SetInterruptForwarder([](int32_t nKind) { s_forwarded.push_back(nKind); });
  // One failed kind is enough, whichever it is. {0, 2} shows that the failure counts while the
  // other kind is still loading, and {2, 2} that two failures are handled as one error.
  const struct {
    int32_t a, b;
  } cases[] = {{1, 2}, {2, 1}, {0, 2}, {2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kinds " << c.a << " " << c.b);
    g_sortie = FakeSortie();
    g_sortie.bHost = true;
    g_sortie.anRoom[0] = 1;
    profile.AllowAllInterrupts();
    profile.m_anPendingEvent[1] = 0;
    s_forwarded.clear();
    COrv7ModeOnlineSortie mode;
    Start(mode, "OnlineSortie");
    ASSERT_TRUE(FramesTo(mode, &COrv7ModeOnlineSortie::StateBriefing));
    PostMenuResult(6, 4);  // start
    ASSERT_TRUE(FramesTo(mode, &COrv7ModeOnlineSortie::StateLoadGame));
    // Set only after the load state is reached. Until then both kinds read 0, so the failure
    // arrives during the load.
    g_sortie.anResource[1] = c.a;
    g_sortie.anResource[2] = c.b;
    for (int32_t n = 0; n < 5; ++n) Frame(mode);
    // Pending while its message waits for an answer, or handed on at once.
    const bool bHandedOn = s_forwarded == std::vector<int32_t>{COrv7ProfileManager::kContentLoadError};
    EXPECT_TRUE(profile.GetRecordedInterrupt() == COrv7ProfileManager::kContentLoadError || bHandedOn);
    EXPECT_EQ(mode.m_nLoadStep, 7);
    // Both kinds now look loaded, the very condition that starts a battle in the normal case. The
    // stopped load step must ignore it.
    g_sortie.anResource[1] = g_sortie.anResource[2] = 1;
    for (int32_t n = 0; n < 5; ++n) Frame(mode);
    EXPECT_EQ(mode.GetState(), &COrv7ModeOnlineSortie::StateLoadGame) << "no battle starts";
    mode.RequestInterrupt();  // what the profile manager hands on once the player saw the message
    ASSERT_TRUE(FramesToEnd(mode));
    EXPECT_EQ(SortieTarget(mode.m_nFinishIndex), "OnlineMenu");
    EXPECT_EQ(mode.m_bBattleStarted, 0);
    mode.Leave();
  }
  profile.m_anPendingEvent[1] = 0;
  profile.m_uFlags = uFlags;
  SetInterruptForwarder(pfnForwarder);
}

TEST_F(OnlineSortieModeTest, SkippedStatisticsGoStraightToStep20) {
  COrv7ModeOfflineResult::SkipStatsUpload() = 1;
  COrv7ModeOnlineSortie mode;
  Start(mode, "OnlineResult");
  ASSERT_TRUE(FramesTo(mode, &COrv7ModeOnlineSortie::StateResultUpload));
  std::vector<int32_t> steps;
  // Notes the step before each frame and skips repeats. A step passed through within one Tick()
  // doesn't appear in the list.
  for (int32_t n = 0; n < 40 && mode.GetState() == &COrv7ModeOnlineSortie::StateResultUpload; ++n) {
    if (steps.empty() || steps.back() != mode.m_nResultStep) steps.push_back(mode.m_nResultStep);
    EXPECT_EQ(mode.m_pUploader, nullptr);
    Frame(mode);
  }
  EXPECT_EQ(mode.GetState(), &COrv7ModeOnlineSortie::StateResultScreen);
  const std::vector<int32_t> want = {0, 9, 11, 12, 20, 21, 25, 28};
  EXPECT_EQ(steps, want);
  mode.RequestInterrupt();
  ASSERT_TRUE(FramesToEnd(mode));
  mode.Leave();
}

TEST_F(OnlineSortieModeTest, LeavingReleasesSlots1And5First) {
  g_sortie.bHost = true;
  g_sortie.anRoom[0] = 2;
  g_sortie.bReleaseDone = false;
  COrv7ModeOnlineSortie mode;
  Start(mode, "OnlineSortie");
  ASSERT_TRUE(FramesTo(mode, &COrv7ModeOnlineSortie::StateBriefing));
  PostMenuResult(5, 1);  // leave towards the online menu
  ASSERT_TRUE(FramesTo(mode, &COrv7ModeOnlineSortie::StateLeave));
  // Ten frames with the release unfinished. The log checked below must still hold each release
  // once, so the mode may not repeat its requests while it waits.
  for (int32_t n = 0; n < 10; ++n) Frame(mode);
  EXPECT_FALSE(mode.m_bFinished) << "waits for the release";
  const std::vector<std::string> want = {"request 1", "cancel", "release 1", "release 5"};
  EXPECT_EQ(g_sortie.calls, want);
  g_sortie.bReleaseDone = true;
  ASSERT_TRUE(FramesToEnd(mode));
  EXPECT_EQ(SortieTarget(mode.m_nFinishIndex), "OnlineMenu");
  mode.Leave();
}

TEST_F(OnlineSortieModeTest, LeavingEndsTheHangarBeforeTheGroupsAreReleased) {
  // The release empties the hangar group; a hangar still playing from it would read freed blocks.
  g_sortie.bHost = true;
  g_sortie.anRoom[0] = 2;
  COrv7ModeOnlineSortie mode;
  Start(mode, "OnlineSortie");
  ASSERT_TRUE(FramesTo(mode, &COrv7ModeOnlineSortie::StateBriefing));
  // The dynamic_cast gives nullptr if control 4 is some other type, which the next line catches
  // before the fields are written.
  auto* pScreen = dynamic_cast<COrv7UICtrlACSelect*>(COrv7UIManager::GetInstance().FindCtrl(4));
  ASSERT_NE(pScreen, nullptr);
  int scene = 0;
  pScreen->m_selectMode = 0;
  pScreen->m_hangarState = 2;  // the hangar's scene runs
  // Only a non-null address is needed to make the hangar look occupied; no real scene stands
  // behind it.
  pScreen->m_hangarObjects = &scene;
  PostMenuResult(5, 1);
  ASSERT_TRUE(FramesTo(mode, &COrv7ModeOnlineSortie::StateLeave));
  for (int32_t n = 0; n < 10; ++n) Frame(mode);
  const std::vector<std::string> before = {"request 1"};
  ASSERT_EQ(g_sortie.calls, before) << "nothing is released while the hangar plays";
  ASSERT_FALSE(mode.m_bFinished);
  EXPECT_EQ(pScreen->m_closeRequested, 1) << "the screen is asked to end its hangar";
  // The test ends the hangar by hand, which lifts the wait. The screen isn't touched after this,
  // because the mode may finish in the frames that follow.
  pScreen->m_hangarState = 0;  // the hangar has ended
  pScreen->m_hangarObjects = nullptr;
  ASSERT_TRUE(FramesToEnd(mode));
  const std::vector<std::string> want = {"request 1", "cancel", "release 1", "release 5"};
  EXPECT_EQ(g_sortie.calls, want);
  mode.Leave();
}

}  // namespace
