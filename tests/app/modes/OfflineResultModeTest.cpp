// The offline-result mode: its way to the results screen and back to the flow, the
// statistics switch, the leaderboard's upload interval and the play statistics commit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/ModeTable.h"
#include "app/modes/ModeOfflineResult.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "save/platform/Ranking.h"
#include "save/CommitPlayStatistics.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/progression/SavePropertyStats.h"
#include "steam/content.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_user_stats.h"
#include "ui/UICtrlMenuBG.h"
#include "ui/UIManager.h"

namespace {

// Drives the offline-result mode by hand, without a mode manager, and checks where it ends and
// what it leaves in the shared objects. Start takes a row from the game's table and enters the
// mode, TickTo and TickToEnd advance it for at most 30 ticks, and Target turns its finish index
// into the name of the next mode. Some tests jump straight into the ranking state or call a single
// step. The property, ranking, error and UI objects are shared by the whole process, so the
// fixture resets them around each test.
const SModeDescriptor* Row(const char* pszRow) {
  for (const SModeDescriptor* e = GetGameModeTable(); e->pfnCreate; ++e)
    if (std::strcmp(e->pszName, pszRow) == 0) return e;
  return nullptr;
}

// Gives "" for an unknown row, an index outside the list or an unfilled link, so a failed lookup
// shows up as a wrong name in the comparison.
std::string Target(const char* pszRow, int32_t nIndex) {
  for (const SModeTransitions* t = GetGameTransitionTable(); t->pszName; ++t) {
    if (std::strcmp(t->pszName, pszRow) != 0) continue;
    // kMaxLinks is cast to a signed type so that a negative index is compared as negative and
    // never reaches the array.
    if (nIndex < 0 || nIndex >= static_cast<int32_t>(SModeTransitions::kMaxLinks)) return "";
    return t->aLinks[nIndex].pszName ? t->aLinks[nIndex].pszName : "";
  }
  return "";
}

class OfflineResultModeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearMenuResults();
    // A campaign result without a first clear finishes as soon as it is entered; with 1 the tests
    // can reach the results screen.
    COrv7Property::GetInstance().m_bFirstClear = 1;
  }
  void TearDown() override {
    ClearMenuResults();
    // Also drops the last upload time, which would make an upload in a following test count as too
    // early.
    COrv7Ranking::Destroy();
    COrv7NetworkError::Destroy();
    COrv7NetGame::ErrorReported() = 0;
    COrv7Property::GetInstance().m_bFirstClear = 0;
    COrv7Property::GetInstance().m_nResultKind = 0;
    COrv7UIManager::GetInstance().Finalize();
  }
  static void Start(COrv7ModeOfflineResult& mode, const char* pszRow) {
    mode.m_pDescriptor = Row(pszRow);
    // Row returns null for a name the table does not hold, so callers must pass an existing row.
    // Descriptor and argument are set before Enter, so the enter event already finds them.
    mode.m_nArgument = mode.m_pDescriptor->nArgument;
    mode.Enter();
  }
  // Ticks until the mode is in the state or has finished; false when neither within 30 ticks.
  static bool TickTo(COrv7ModeOfflineResult& mode, CFsm<COrv7ModeOfflineResult>::State pfnState) {
    for (int32_t n = 0; n < 30; ++n) {
      // Tested before each tick, so a state already reached costs no tick. A finished mode also
      // gives true; a caller that needs the state itself has to check m_bFinished as well.
      if (mode.m_bFinished || mode.GetState() == pfnState) return true;
      mode.Tick();
    }
    return false;
  }
  static bool TickToEnd(COrv7ModeOfflineResult& mode) {
    for (int32_t n = 0; n < 30 && !mode.m_bFinished; ++n) mode.Tick();
    return mode.m_bFinished != 0;
  }
};

// No tick is needed: the enter event finishes the mode with an index that leads to the campaign's
// next stop.
TEST_F(OfflineResultModeTest, ACampaignWithoutAFirstClearEndsOnEntering) {
  COrv7Property::GetInstance().m_bFirstClear = 0;
  COrv7ModeOfflineResult mode;
  Start(mode, "CampaignResult");
  EXPECT_TRUE(mode.m_bFinished);
  EXPECT_EQ(Target("CampaignResult", mode.m_nFinishIndex), "CampaignClearPoint");
  mode.Leave();
}

// An offline user goes straight to the results screen; its answer picks the way on, after the
// session was closed, and the play's statistics are committed as the mode leaves.
TEST_F(OfflineResultModeTest, TheResultsScreenAnswerEndsTheMode) {
  const struct {
    const char* pszRow;
    int32_t nKind;
    const char* pszTo;
  } cases[] = {{"CampaignResult", 6, "CampaignClearPoint"}, {"FreeMissionResult", 5, "FreeMissionCheckPoint"}};
  for (const auto& c : cases) {
    GetPlayStatistics() = {};
    // A known count that must turn up in auTotal[2] once the mode has left: 0 + 7 = 7, with the
    // counter back at 0.
    GetPlayStatistics().uPlayCounter = 7;
    COrv7ModeOfflineResult mode;
    Start(mode, c.pszRow);
    ASSERT_TRUE(TickTo(mode, &COrv7ModeOfflineResult::StateResult)) << c.pszRow;
    ASSERT_FALSE(mode.m_bFinished);
    EXPECT_EQ(COrv7Property::GetInstance().m_nResultKind, c.nKind);
    EXPECT_EQ(mode.m_bResultActive, 1);
    // The screen's background: the cut-scene, its movie started by the background itself.
    auto* pBg = static_cast<COrv7UICtrlMenuBG*>(COrv7UIManager::GetInstance().FindCtrl(10));
    ASSERT_NE(pBg, nullptr);
    EXPECT_EQ(pBg->m_nMode, 2);
    EXPECT_EQ(pBg->m_bAutoStart, 1);
    EXPECT_EQ(pBg->m_nStartParameter, 0);
    // Without a posted answer the mode has to stay on the screen, so the end that follows is due
    // to PostMenuResult.
    for (int32_t n = 0; n < 5; ++n) mode.Tick();
    EXPECT_EQ(mode.GetState(), &COrv7ModeOfflineResult::StateResult) << "waits for an answer";
    PostMenuResult(5, 1);
    ASSERT_TRUE(TickToEnd(mode)) << c.pszRow;
    EXPECT_EQ(mode.m_bResultActive, 0);
    EXPECT_EQ(Target(c.pszRow, mode.m_nFinishIndex), c.pszTo);
    // The commit belongs to leaving, so the statistics are read only after this call.
    mode.Leave();
    EXPECT_EQ(GetPlayStatistics().auTotal[2], 7u);
    EXPECT_EQ(GetPlayStatistics().uPlayCounter, 0u);
  }
}

TEST_F(OfflineResultModeTest, AnInterruptLeavesWithIndexZero) {
  COrv7ModeOfflineResult mode;
  Start(mode, "FreeMissionResult");
  ASSERT_TRUE(TickTo(mode, &COrv7ModeOfflineResult::StateResult));
  mode.RequestInterrupt();
  ASSERT_TRUE(TickToEnd(mode));
  EXPECT_EQ(mode.m_nFinishIndex, 0);
  mode.Leave();
}

// A pending network error turns the session close into a leave.
TEST_F(OfflineResultModeTest, APendingNetworkErrorLeavesFromTheSessionClose) {
  COrv7ModeOfflineResult mode;
  Start(mode, "FreeMissionResult");
  ASSERT_TRUE(TickTo(mode, &COrv7ModeOfflineResult::StateResult));
  COrv7NetworkError::Create()->SetCurrent({14, 100, 1, 5});
  COrv7NetGame::ErrorReported() = 1;
  // Starts the close sequence from its first step. CloseSession is called directly because a Tick
  // would hide its return value.
  mode.m_nCloseStep = 0;
  EXPECT_EQ(mode.CloseSession(), -1);
  EXPECT_EQ(mode.GetState(), &COrv7ModeOfflineResult::StateLeave);
  EXPECT_EQ(COrv7NetworkError::GetInstance(), nullptr) << "leaving deletes the error object";
  mode.Leave();
}

// CloseSession does one step per call and returns 0 while it is under way. With no session open it
// returns 1 on the fourth call; the limit of 10 keeps a sequence that never ends from hanging the
// test.
TEST_F(OfflineResultModeTest, CloseSessionSteps) {
  COrv7ModeOfflineResult mode;
  mode.m_nCloseStep = 0;
  int32_t nResult = 0, nCalls = 0;
  while (nResult == 0 && nCalls < 10) {
    nResult = mode.CloseSession();
    ++nCalls;
  }
  EXPECT_EQ(nResult, 1) << "no session is open: it reads closed";
  EXPECT_EQ(nCalls, 4);
  mode.m_nCloseStep = 4;
  EXPECT_EQ(mode.CloseSession(), -1);
}

// The digits 0 to 2 give 1 to 3, so 0 is free to mean "no valid option". An empty size gives 0
// even when the data holds a digit, and so does a null pointer with a size of 4.
TEST_F(OfflineResultModeTest, ParseOptionDigit) {
  const struct {
    const char* pData;
    uint32_t uSize;
    int32_t nDigit;
  } cases[] = {{"0", 1, 1}, {"\x8F", 1, 1}, {"1", 1, 2}, {"2", 1, 3}, {"3", 1, 0}, {"x", 1, 0}, {"1", 0, 0}, {nullptr, 4, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(COrv7ModeOfflineResult::ParseOptionDigit(c.pData, c.uSize), c.nDigit) << (c.pData ? c.pData : "null");
}

// '1' and '2' close the statistics service with errors 84 and 85; other values allow the upload.
TEST_F(OfflineResultModeTest, TheStatisticsSwitchPushesItsErrors) {
  const struct {
    const char* pData;
    uint32_t uSize;
    int32_t nError;  // 0: none
    int32_t nStep;
  } cases[] = {{"1", 1, 84, 16}, {"2", 1, 85, 16}, {"0", 1, 0, 10}, {"", 0, 0, 10}};
  for (const auto& c : cases) {
    // The error object outlives a mode, so an error queued by the case before would spoil the
    // expected count of 1.
    COrv7NetworkError::Destroy();
    COrv7ModeOfflineResult mode;
    // Starts at 0, so a 1 afterwards can only come from ReadStatsSwitch.
    mode.m_bUploadAllowed = 0;
    mode.ReadStatsSwitch(c.pData, c.uSize);
    EXPECT_EQ(mode.m_nStatsStep, c.nStep) << c.pData;
    const COrv7NetworkError* pError = COrv7NetworkError::GetInstance();
    if (c.nError) {
      ASSERT_NE(pError, nullptr);
      EXPECT_TRUE(pError->IsQueued(c.nError));
      EXPECT_EQ(pError->GetQueuedCount(), 1);
    } else {
      // Having no error object and having one with an empty queue both count as no error.
      EXPECT_TRUE(!pError || pError->GetQueuedCount() == 0);
      EXPECT_EQ(mode.m_bUploadAllowed, 1);
    }
  }
}

// In the mode a refused upload (within 20 s of the last one) goes straight to releasing the
// request.
TEST_F(OfflineResultModeTest, ARefusedUploadGoesToReleasingTheRequest) {
  // The clock stands still at 100, so 0 seconds lie between the two runs and the second falls
  // within the 20-second interval.
  COrv7Ranking::SetClockSource([] { return 100.0f; });
  ASSERT_EQ(COrv7Ranking::Create(), 0);
  // The first run is accepted and goes from step 8 to 9 and then 12; the second goes from 8
  // straight to 12. The mode is new each time, but the ranking object stays and remembers the last
  // upload.
  for (int32_t nRun = 0; nRun < 2; ++nRun) {
    COrv7ModeOfflineResult mode;
    mode.m_pDescriptor = Row("FreeMissionResult");
    mode.m_nArgument = 2;
    mode.ChangeState(&COrv7ModeOfflineResult::StateRanking);
    // Written after ChangeState, so that the state's enter event cannot replace it.
    mode.m_nRankingStep = 8;
    mode.Tick();
    EXPECT_EQ(mode.m_nRankingStep, nRun == 0 ? 9 : 12) << nRun;
    if (nRun == 0) {
      mode.Tick();
      EXPECT_EQ(mode.m_nRankingStep, 12);
    }
    mode.Leave();
  }
  COrv7Ranking::SetClockSource(nullptr);
}

// The free-mission result's upload reaches the mission's board on the platform: the mode's
// steps over the leaderboard front end, its Steam adapter and the Steam stand-in.
TEST_F(OfflineResultModeTest, AFreeMissionResultUploadsToItsBoard) {
  constexpr uint64_t kPlayer = 0x0110000100000555ull;
  steamsim::Reset();
  steamsim::ResetCallbacks();
  steamsim::ResetUserStats();
  steamsim::SetUserId(kPlayer);
  ASSERT_TRUE(SteamAPI_Init());
  SOrv7RankingWorld w;
  // Mission 7 has ranking number 3, which selects the board whose name ends in MS3; other missions
  // give 0.
  w.pfnRankingNumber = [](int32_t nMission) { return nMission == 7 ? 3 : 0; };
  w.pfnProfileUserId = [](uint64_t* p) {
    *p = kPlayer;
    return true;
  };
  SetRankingWorld(w);
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nMode = property.m_nSequenceMode;
  property.m_nSequenceMode = 2;
  property.GetPlayRecord().m_nMissionId = 7;
  // The score to upload; the board's single entry must show the same 2500.
  GetSaveRecord().GetStats().SetResult(0, 9, 2500);
  {
    COrv7ModeOfflineResult mode;
    mode.m_pDescriptor = Row("FreeMissionResult");
    mode.m_nArgument = 2;
    mode.ChangeState(&COrv7ModeOfflineResult::StateRanking);
    mode.m_nRankingStep = 8;
    // Callbacks run before each tick, so an answer from the platform has arrived when the mode
    // looks for it. The limit of 100 ends the loop if the step never comes.
    for (int i = 0; i < 100 && mode.m_nRankingStep != 12; ++i) {
      SteamAPI_RunCallbacks();
      mode.Tick();
    }
    EXPECT_EQ(mode.m_nRankingStep, 12) << "uploaded: on to releasing the request";
    mode.Leave();
  }
  const auto entries = steamsim::LeaderboardEntries("BOARD_FREE_MISSION_MS3");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].uUser, kPlayer);
  EXPECT_EQ(entries[0].nScore, 2500);
  // From here on the test undoes its changes to the save record, the property and the platform,
  // which the fixture's TearDown does not cover.
  GetSaveRecord().GetStats().SetResult(0, 9, 0);
  property.GetPlayRecord().m_nMissionId = 0;
  property.m_nSequenceMode = nMode;
  SetRankingWorld({});
  steamsim::ResetCallbacks();
  steamsim::ResetUserStats();
  SteamAPI_Shutdown();
}

// The second case adds up to 1000000010 and is held at 999999999. In the third a 32-bit sum would
// wrap to 999999998, just below the cap, so a cap applied to the wrapped sum would miss it.
TEST_F(OfflineResultModeTest, CommitPlayStatisticsCapsTheTotal) {
  const struct {
    uint32_t uTotal, uPlay, uAfter;
  } cases[] = {{0, 5, 5}, {999999990u, 20, 999999999u}, {999999999u, 0xFFFFFFFFu, 999999999u}};
  for (const auto& c : cases) {
    GetPlayStatistics() = {};
    GetPlayStatistics().auTotal[2] = c.uTotal;
    GetPlayStatistics().uPlayCounter = c.uPlay;
    CommitPlayStatistics();
    EXPECT_EQ(GetPlayStatistics().auTotal[2], c.uAfter);
    EXPECT_EQ(GetPlayStatistics().uPlayCounter, 0u);
  }
}

}  // namespace

// Entering the results unlocks what the unlock table's conditions reached, then the unlock keys
// follow the save record.
TEST_F(OfflineResultModeTest, EnteringUnlocksWhatTheMissionReached) {
  GetSaveRecord().Reset();
  // Two reaches the condition for call sign 5 but not the three needed for call sign 6, so one
  // entering shows both outcomes.
  GetSaveRecord().GetStats().AddStat(4004, 2);
  // Call sign 5 at two hero titles, call sign 6 at three.
  static constexpr int32_t kTable[] = {0, 0, 2, 4, 5, 2, 2, 4, 6, 2, 3};
  COrv7UnlockDataBase& db = COrv7StatsManager::GetInstance().GetUnlockDataBase();
  // The size is in bytes: 11 values of 4 bytes, 44 in all.
  ASSERT_TRUE(db.SetTable(kTable, sizeof(kTable)));
  COrv7ModeOfflineResult mode;
  Start(mode, "FreeMissionResult");
  EXPECT_TRUE(GetSaveRecord().GetOnline().IsCallSignUnlocked(5));
  EXPECT_FALSE(GetSaveRecord().GetOnline().IsCallSignUnlocked(6));
  EXPECT_EQ(COrv7SavePropertyUnlockList::GetInstance().GetLevel(91), 2);  // the first call-sign key
  mode.Leave();
  // The unlock table and the save record are shared by the process, so both are emptied again for
  // the tests that follow.
  db.Clear();
  GetSaveRecord().Reset();
}
