// The lobby's leaderboard window over the real leaderboard front end and the stand-in's shared
// boards: two users upload their versus totals, then the lobby reads the board, lists its lines
// and pages them, asking for a new window when the cursor leaves the loaded one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "LobbyMessages.h"
#include "net/KelvNetUtil.h"
#include "online/NetworkError.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/platform/Ranking.h"
#include "save/progression/SavePropertyStats.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"
#include "steam/sim_user_stats.h"
#include "ui/UiInputLevel.h"
#include "ui/online/UICtrlOnline.h"

namespace {

constexpr uint64_t kAce = 0x0110000100000a01ull;
constexpr uint64_t kPlayer = 0x0110000100000a02ull;
uint64_t Other(int n) { return 0x0110000100300000ull + uint64_t(n); }

float g_fNow = 500.0f;
uint64_t g_uProfile = kPlayer;

using lobbytest::QueuedError;
using lobbytest::Send;

class LobbyRankingTest : public ::testing::Test {
protected:
  void SetUp() override {
    steamsim::Reset();
    steamsim::ResetCallbacks();
    steamsim::ResetUserStats();
    steamsim::ResetMatchmaking();
    ASSERT_TRUE(SteamAPI_Init());
    g_fNow = 500.0f;
    COrv7Ranking::SetClockSource([] { return g_fNow; });
    SOrv7RankingWorld w;
    w.pfnRankingNumber = [](int32_t) { return 10000; };
    w.pfnRoomMember = [](int32_t i, int32_t* pnStatus, uint64_t* puId, uint8_t* pbFlag) {
      if (i != 0) return false;
      *pnStatus = 16, *puId = g_uProfile, *pbFlag = 1;
      return true;
    };
    w.pfnInJoinedRoom = [] { return true; };
    w.pfnProfileValue = [] { return 5; };
    w.pfnProfileUserId = [](uint64_t* p) {
      *p = g_uProfile;
      return true;
    };
    SetRankingWorld(w);
    // The property object made on first use resets the save record the statistics live in.
    COrv7Property::GetInstance();
    steamsim::SetPersonaName(kAce, "Ace&larg0=9");
    steamsim::SetPersonaName(kPlayer, "Me");
    steamsim::SetPersonaName(Other(30), "Wing");
    // Forty pilots already on the board: 9900 down to 6000.
    for (int r = 1; r <= 40; ++r) {
      const int32_t d[3] = {1, r, 0};
      steamsim::SetLeaderboardEntry("BOARD_TOTAL_MS5", Other(r), 10000 - 100 * r, d, 3);
    }
  }
  void TearDown() override {
    COrv7Ranking::Destroy();
    COrv7Ranking::SetAdapterFactory(nullptr);
    COrv7Ranking::SetClockSource(nullptr);
    SetRankingWorld({});
    GetSaveRecord().GetStats().Reset();
    g_uProfile = kPlayer;
    g_nLobbyBusy = 0;
    COrv7NetworkError::Destroy();
    steamsim::ResetCallbacks();
    steamsim::ResetUserStats();
    steamsim::ResetMatchmaking();
    SteamAPI_Shutdown();
  }
  // One user's versus battle upload, as that user's own game does it after the battle.
  static void Upload(uint64_t uUser, int32_t nTotal, int32_t nSecond, int32_t nResult) {
    steamsim::SetUserId(uUser);
    g_uProfile = uUser;
    COrv7Ranking* p = COrv7Ranking::GetInstance();
    ASSERT_NE(p, nullptr);
    COrv7SavePropertyStats& stats = GetSaveRecord().GetStats();
    stats.Reset();
    const int32_t nRule = 1;
    std::memcpy(stats.GetRuleSnapshot(), &nRule, 4);
    stats.SetCounter(4008, nTotal);
    stats.SetCounter(4009, nSecond);
    stats.SetResult(0, 8, nResult);
    const int32_t nMode = 1;
    ASSERT_EQ(p->RequestUpload(&nMode), 0);
    int32_t n = 1;
    for (int i = 0; i < 200 && n == 1; ++i) {
      SteamAPI_RunCallbacks();
      n = p->UpdateUpload();
    }
    ASSERT_EQ(n, 0);
    COrv7Ranking::Destroy();
  }
  // Posts a board read and runs the lobby's frames until the movie's poll answers.
  int32_t Read(std::initializer_list<int32_t> args) {
    Send(lobby, 5021, args);
    int32_t n = 0;
    for (int i = 0; i < 200 && n == 0; ++i) {
      SteamAPI_RunCallbacks();
      lobby.Update();
      n = Send(lobby, 5022);
    }
    return n;
  }
  std::string Row(int32_t k) {
    char sz[128];
    lobby.BuildRankingRow(k, sz, sizeof sz);
    return sz;
  }
  static std::string Country(int32_t n) {
    char sz[4] = {};
    KelvFormatCountry(n, sz, 4);
    return sz;
  }
  COrv7UICtrlOnline lobby;
};

TEST_F(LobbyRankingTest, TheLobbyReadsTheUploadedBoardAndPagesItsLines) {
  Upload(kAce, 9850, 11, 3);   // rank 2
  Upload(kPlayer, 7050, 7, 1);  // below 29 pilots and the ace: rank 31
  steamsim::SetUserId(kPlayer);
  ASSERT_EQ(steamsim::LeaderboardEntries("BOARD_TOTAL_MS5").size(), 42u);

  // Nothing read yet: an empty window.
  EXPECT_EQ(Send(lobby, 5024), 1);
  EXPECT_EQ(Send(lobby, 5014, {0}), 1);
  EXPECT_EQ(Row(1), "larg0=undefined");
  Send(lobby, 5013);
  EXPECT_EQ(lobby.m_ranking.GetThumbPosition(), -1);

  // The lines around the player (no wanted start): the cursor and page land on its rank.
  ASSERT_EQ(Read({1, -1, 5, 0}), 1);
  EXPECT_EQ(lobby.GetCurrent(), 0);
  Send(lobby, 5010, {0, 0});
  const COrv7UISelectListRanking& list = lobby.m_ranking;
  EXPECT_EQ(list.m_nCount, 42);
  EXPECT_EQ(list.m_nCursor, 30);
  EXPECT_EQ(list.m_nTop, 30);
  EXPECT_EQ(Send(lobby, 5024), 0);
  EXPECT_EQ(Send(lobby, 5025), 1);
  EXPECT_EQ(Row(0), "larg0=31&larg1=42&larg2=Me&larg3=7050&larg4=7&larg5=1&larg6=0");
  EXPECT_EQ(Row(1), "larg0=31&larg1=" + Country(5) + "&larg2=Me&larg3=7050&larg4=7&larg5=1&larg6=1");
  EXPECT_EQ(Row(2), "larg0=32&larg1=" + Country(1) + "&larg2=Wing&larg3=7000&larg4=30&larg5=0&larg6=0");
  EXPECT_EQ(Row(13), "larg0=undefined");
  EXPECT_EQ(list.GetThumbPosition(), 3 * 310 / 4);
  EXPECT_EQ(list.GetPageUpArrow(), 1);
  EXPECT_EQ(list.GetPageDownArrow(), 1);

  // Up a page, then past the end of the board; the remote name holds no variable syntax.
  EXPECT_EQ(Send(lobby, 5011, {-10}), -1);
  EXPECT_EQ(list.m_nCursor, 20);
  EXPECT_EQ(list.m_nTop, 20);
  EXPECT_EQ(list.GetThumbPosition(), 155);
  EXPECT_EQ(list.GetPageUpArrow(), 11);
  EXPECT_EQ(list.GetPageDownArrow(), 1);
  Send(lobby, 5011, {-19});
  EXPECT_EQ(Send(lobby, 5014, {0}), 0);
  Send(lobby, 5011, {-1});
  EXPECT_EQ(Send(lobby, 5014, {0}), 1);
  const std::string ace = Row(2);
  EXPECT_EQ(ace.find("larg0=2&"), 0u) << ace;
  EXPECT_EQ(ace.find("larg0=9"), std::string::npos) << ace;
  EXPECT_EQ(ace.find("&larg3=9850&larg4=11&larg5=3&"), ace.find("Ace") + 11) << ace;
  Send(lobby, 5011, {100});
  EXPECT_EQ(list.m_nCursor, 41);
  EXPECT_EQ(list.m_nTop, 40);
  EXPECT_EQ(Send(lobby, 5014, {1}), 1);
  EXPECT_EQ(list.GetPageDownArrow(), 10);
  EXPECT_EQ(list.GetThumbPosition(), 310);

  // A window from rank 31 keeps the wanted line; leaving it asks for the window 50 lines
  // before the wanted page, and the cursor stays until that window arrives.
  ASSERT_EQ(Read({0, 30, 5, 0}), 1);
  Send(lobby, 5010, {0, 0});
  EXPECT_EQ(list.m_nCount, 12);
  EXPECT_EQ(list.m_nCursor, 11);
  EXPECT_EQ(list.m_nTop, 10);
  EXPECT_EQ(Send(lobby, 5011, {-20}), 0);
  EXPECT_EQ(list.m_nCursor, 11);
  ASSERT_EQ(Read({0, 0, 5, 0}), 1);
  Send(lobby, 5010, {0, 0});
  EXPECT_EQ(list.m_nCursor, 21);
  EXPECT_EQ(list.m_nTop, 20);

  // Around the player the cursor pages the loaded rows; its ends are the window's.
  ASSERT_EQ(Read({1, -1, 5, 0, 30}), 1);
  Send(lobby, 5010, {0, 1});
  EXPECT_EQ(list.m_nCursor, 30);
  Send(lobby, 5011, {-100});
  EXPECT_EQ(list.m_nCursor, 0);
  EXPECT_EQ(list.m_nTop, 0);
  EXPECT_EQ(Send(lobby, 5014, {0}), 1);
  EXPECT_EQ(Send(lobby, 5014, {1}), 0);
  Send(lobby, 5011, {100});
  EXPECT_EQ(Send(lobby, 5014, {1}), 1);
}

TEST_F(LobbyRankingTest, FailedReadsReportTheirErrorAndLeaveTheLobbyFree) {
  const struct {
    steamsim::ELeaderboardFault eFault;
    std::initializer_list<int32_t> args;
  } kCases[] = {
      {steamsim::kBoardNotFound, {0, 0, 5, 0}},
      {steamsim::kDownloadFails, {2, 0, 5, 0}},
      {steamsim::kBoardFaultNone, {7, 0, 5, 0}},   // no such read
      {steamsim::kBoardFaultNone, {0, 0, 5, 9}},   // no such board
  };
  steamsim::SetUserId(kPlayer);
  for (const auto& c : kCases) {
    steamsim::SetLeaderboardFault(c.eFault);
    EXPECT_EQ(Read(c.args), -1) << c.eFault;
    EXPECT_TRUE(QueuedError(78)) << c.eFault;
    EXPECT_EQ(lobby.GetCurrent(), 0);
    COrv7NetworkError::Destroy();
  }
  steamsim::SetLeaderboardFault(steamsim::kBoardFaultNone);

  // A read that never answers times out after 120 s.
  Send(lobby, 5021, {0, 0, 5, 0});
  lobby.Update();
  EXPECT_EQ(lobby.GetCurrent(), 70);
  g_fNow += 121.0f;
  int32_t n = 0;
  for (int i = 0; i < 20 && n == 0; ++i) {
    lobby.Update();
    n = Send(lobby, 5022);
  }
  EXPECT_EQ(n, -1);
  EXPECT_EQ(COrv7Ranking::Find()->GetLastError(), COrv7RankingTarget::kErrorDownloadTimeout);
  EXPECT_TRUE(QueuedError(78));

  // Without a ranking service the read fails at once.
  COrv7Ranking::Destroy();
  COrv7Ranking::SetAdapterFactory([]() -> COrv7RankingTarget* { return nullptr; });
  Send(lobby, 5021, {0, 0, 5, 0});
  lobby.Update();
  EXPECT_EQ(lobby.GetCurrent(), 0);
  EXPECT_EQ(Send(lobby, 5022), -1);
}

TEST_F(LobbyRankingTest, KillRatioRowsShowRatiosAndLinesPastTheBoardAreMarked) {
  COrv7UISelectListRanking& list = lobby.m_ranking;
  const struct {
    int32_t nB, nC;
    const char* pszValues;
  } kCases[] = {
      {3000, -1500, "003.000:1&larg4=-001.500&larg5="},
      {999999, 999999, "999.999:1&larg4=+999.999&larg5="},
      {0, 0, "000.000:1&larg4=+000.000&larg5="},
  };
  for (const auto& c : kCases) {
    list.m_nCount = 1;
    list.m_nTop = list.m_nCursor = 0;
    list.m_nBoardTotal = 4;
    list.m_aRows[0] = {1, 4, 5, 1, "K", 1, c.nB, c.nC};
    EXPECT_EQ(Row(1), "larg0=5&larg1=" + Country(1) + "&larg2=K&larg3=" + c.pszValues + "&larg6=3") << c.nB;
  }
}

}  // namespace
