/*
 * Tests the ranking list in two ways. The first group fills a simulated Steam leaderboard, lets
 * COrv7Ranking download a range through the Steam callbacks and has BuildRows turn the result into
 * rows, with the cursor on the player. The paging tests need no Steam: Window sets the list's
 * fields by hand, and the checks follow the cursor, the page top and the start of the next range
 * it asks for. One test passes single lines to FillRow to check which values each kind of board
 * shows.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "save/platform/Ranking.h"
#include "steam/content.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_user_stats.h"
#include "ui/UISelectListRanking.h"

namespace {

constexpr uint64_t kPlayer = 0x0110000100000888ull;

class UISelectListRankingTest : public ::testing::Test {
protected:
  // The simulation is emptied and given its user before SteamAPI_Init, so each test starts with no
  // board entries and a known player.
  void SetUp() override {
    steamsim::Reset();
    steamsim::ResetCallbacks();
    steamsim::ResetUserStats();
    steamsim::SetUserId(kPlayer);
    ASSERT_TRUE(SteamAPI_Init());
  }
  void TearDown() override {
    // The ranking object is dropped while the Steam API is still up.
    COrv7Ranking::Destroy();
    steamsim::ResetCallbacks();
    steamsim::ResetUserStats();
    SteamAPI_Shutdown();
  }
  // Downloads ranks 31 to 40 of a 40-entry total board with the player at nRank.
  static void DownloadPage(int nRank) {
    for (int r = 1; r <= 40; ++r) {
      const int32_t d[3] = {r, 0x70000 + r, 3};
      // Scores fall from 999 at rank 1 to 960 at rank 40, so the board order equals r. The other
      // ids are a different base plus r and cannot equal kPlayer.
      steamsim::SetLeaderboardEntry("BOARD_TOTAL_MS5", r == nRank ? kPlayer : 0x0110000100200000ull + r, 1000 - r, d, 3);
    }
    COrv7Ranking* p = COrv7Ranking::GetInstance();
    ASSERT_NE(p, nullptr);
    const int32_t nIndex = 0, nNumber = 5, nStart = 31, nCount = 10;
    ASSERT_EQ(p->RequestRange(&nIndex, &nNumber, &nStart, &nCount), 0);
    // 1 means the download is still running. The limit of 100 turns makes a download that does not
    // end fail the test instead of hanging it.
    int32_t n = 1;
    for (int i = 0; i < 100 && n == 1; ++i) {
      SteamAPI_RunCallbacks();
      n = p->UpdateDownload();
    }
    ASSERT_EQ(n, 0);
  }
};

TEST_F(UISelectListRankingTest, TheSelectionAndPageFollowThePlayersRank) {
  DownloadPage(37);
  COrv7UISelectListRanking list;
  EXPECT_EQ(list.BuildRows(0), 0);
  EXPECT_EQ(list.m_nCount, 10);
  // The page starts at rank 31, so 37 - 31 = 6.
  EXPECT_EQ(list.m_nCursor, 6) << "rank 37 is the seventh row";
  EXPECT_EQ(list.m_nTop, 0);
  EXPECT_EQ(list.m_nRows, 10);
  EXPECT_EQ(list.m_nTrackLength, 310);
  EXPECT_EQ(list.m_nBoardTotal, 40);
  EXPECT_EQ(list.m_own.nRank, 37);
  // The own entry carries its score: 1000 - 37 = 963.
  EXPECT_EQ(list.m_own.nValueA, 963);
  EXPECT_EQ(list.m_aRows[6].nValueB, 0x70000 + 37);
  // The index counts from 0: rank 31 is 30.
  EXPECT_EQ(list.m_aRows[0].nRankIndex, 30);
  EXPECT_EQ(list.m_nRestoreCursor, -1);

  // Outside the page: row 0 and no page start.
  TearDown();
  SetUp();
  DownloadPage(5);
  COrv7UISelectListRanking outside;
  EXPECT_EQ(outside.BuildRows(0), -1);
  EXPECT_EQ(outside.m_nCursor, 0);
  EXPECT_EQ(outside.m_nTop, 0);
  // Without a download nothing is listed.
  COrv7Ranking::Destroy();
  EXPECT_EQ(outside.BuildRows(0), -1);
  EXPECT_EQ(outside.m_nCount, 0);
}

TEST_F(UISelectListRankingTest, ValuesByBoardKind) {
  ORV::RANKING::SSteamLineData l;
  l.Clear();
  std::strcpy(l.name, "Pilot");
  l.rank = 3;
  l.score = 500;
  l.detail1 = 0x00120000 | 30;
  l.detail2 = 0;
  SUIRankingRow r;
  const struct {
    // The kind, the four details, then the three values expected. For kind 1, value B is d1 x 1000
    // / d2 with a zero d2 counted as 1: 12 / 4 gives 3000 and 30 / 0 gives 30000, with a limit of
    // 999999. Kinds 2 and 3 take value A from the upper half of d1: 0x00120000 gives 0x12.
    int32_t nKind, d1, d2, d3, d4, a, b, c;
  } kCases[] = {
      {1, 30, 0, 0, 0, 0, 30000, 30000},
      {1, 1500000, 1, 0, 0, 1, 999999, 999999},
      {1, 12, 4, 9, 3, 1, 3000, 0},
      {1, -1, 1, 0, 0, 1, 999999, 999999},  // details read unsigned
      {2, 0x00120000, 77, 0, 0, 0x12, 77, 500},
      {3, 0x00340000, 0, 0, 0, 0x34, 500, 0},
      {0, 8, 9, 0, 0, 500, 8, 9},
  };
  for (const auto& c : kCases) {
    l.detail1 = c.d1, l.detail2 = c.d2, l.detail3 = c.d3, l.detail4 = c.d4;
    // Cleared for each case, so a value FillRow leaves out cannot pass on what the case before
    // wrote.
    r = {};
    COrv7UISelectListRanking::FillRow(&r, c.nKind, l);
    EXPECT_EQ(r.nValueA, c.a) << c.nKind << " " << c.d1;
    EXPECT_EQ(r.nValueB, c.b) << c.nKind << " " << c.d1;
    EXPECT_EQ(r.nValueC, c.c) << c.nKind << " " << c.d1;
    EXPECT_EQ(r.nRankIndex, 2);
    EXPECT_STREQ(r.szName, "Pilot");
  }
}

// A loaded window of positions nFirst.. with the cursor on row nCursor.
COrv7UISelectListRanking Window(int32_t nFirst, int32_t nLines, int32_t nTotal, int32_t nCursor) {
  COrv7UISelectListRanking list;
  list.m_nRows = COrv7UISelectListRanking::kRowsPerPage;
  list.m_nCount = nLines;
  list.m_nBoardTotal = nTotal;
  for (int32_t i = 0; i < nLines; ++i) list.m_aRows[i].nRankIndex = nFirst + i, list.m_aRows[i].nRank = nFirst + i + 1;
  list.m_nCursor = nCursor;
  // The top is the cursor rounded down to a full page of ten: row 12 gives 10.
  list.m_nTop = nCursor - nCursor % 10;
  // m_nCursor counts loaded rows and m_nRankCursor counts places on the whole board; the two
  // differ by nFirst.
  list.m_nRankCursor = nFirst + nCursor;
  return list;
}

TEST(UISelectListRankingPaging, MovesByPositionAndAsksForTheWindowItLeaves) {
  const struct {
    int32_t nStep, nCursor, nTop, nWantedStart, nPosition, bUp, bDown;
  } kCases[] = {
      {2, 7, 0, -1, 107, 0, 0},
      {-10, 5, 0, 40, 95, 1, 0},     // the page of 90 is not loaded: the cursor stays
      {20, 5, 0, 70, 125, 0, 1},
      {-1000, 5, 0, 0, 0, 1, 0},     // never before the board's top, nor a start below 0
      {1000, 5, 0, 440, 499, 0, 1},  // nor past its last line
  };
  for (const auto& c : kCases) {
    // Rows 0 to 9 are positions 100 to 109, with the cursor at 105. A step of 20 leads to 125, on
    // the page at 120, and the wanted start is 50 before that page: 70. A step of 1000 stops at
    // 499, page 490, start 440.
    COrv7UISelectListRanking list = Window(100, 10, 500, 5);
    list.MoveCursor(c.nStep);
    EXPECT_EQ(list.m_nCursor, c.nCursor) << c.nStep;
    EXPECT_EQ(list.m_nTop, c.nTop) << c.nStep;
    EXPECT_EQ(list.m_nRestoreCursor, c.nWantedStart) << c.nStep;
    EXPECT_EQ(list.m_nRankCursor, c.nPosition) << c.nStep;
    EXPECT_EQ(list.m_bPageWentUp, c.bUp) << c.nStep;
    EXPECT_EQ(list.m_bPageWentDown, c.bDown) << c.nStep;
  }
  // Thumb and arrows: page 10 of 50; a single page; no valid cursor.
  const COrv7UISelectListRanking mid = Window(100, 10, 500, 5);
  // The last page has index 49, so it puts the thumb at the full track of 310; page 10 gives 63.
  EXPECT_EQ(mid.GetThumbPosition(), 10 * 310 / 49);
  EXPECT_EQ(mid.GetPageUpArrow(), 1);
  EXPECT_EQ(mid.GetPageDownArrow(), 1);
  const COrv7UISelectListRanking one = Window(0, 10, 10, 3);
  EXPECT_EQ(one.GetThumbPosition(), -1);
  EXPECT_EQ(one.GetPageUpArrow(), 0);
  EXPECT_EQ(one.GetPageDownArrow(), 0);
  // With no rows the arrows answer -1, unlike the 0 of a single page, and the cursor stays at 0 in
  // both modes.
  COrv7UISelectListRanking none = Window(0, 0, 0, 0);
  EXPECT_EQ(none.GetThumbPosition(), -1);
  EXPECT_EQ(none.GetPageUpArrow(), -1);
  EXPECT_EQ(none.GetPageDownArrow(), -1);
  none.MoveCursor(3);
  EXPECT_EQ(none.m_nCursor, 0);
  none.m_bPagingMode = 1;
  none.MoveCursor(-3);
  EXPECT_EQ(none.m_nCursor, 0);
  EXPECT_EQ(none.FindRank(0), -1);
}

TEST(UISelectListRankingPaging, PagingModeMovesWithinTheLoadedRows) {
  // The first position, 7, is not a multiple of ten, which shows that page tops count loaded rows
  // and not board positions.
  COrv7UISelectListRanking list = Window(7, 25, 900, 5);
  list.m_bPagingMode = 1;
  list.MoveCursor(7);
  EXPECT_EQ(list.m_nCursor, 12);
  EXPECT_EQ(list.m_nTop, 10);
  EXPECT_EQ(list.m_bPageWentDown, 1);
  list.MoveCursor(100);
  // 12 + 100 stops at the last loaded row, 24, whose page starts at 20.
  EXPECT_EQ(list.m_nCursor, 24);
  EXPECT_EQ(list.m_nTop, 20);
  list.MoveCursor(-100);
  EXPECT_EQ(list.m_nCursor, 0);
  EXPECT_EQ(list.m_nTop, 0);
  EXPECT_EQ(list.m_bPageWentUp, 1);
  EXPECT_EQ(list.m_bPageWentDown, 0);
  list.MoveCursor(1);
  // A step inside the page clears both flags, so they tell about the latest move alone.
  EXPECT_EQ(list.m_bPageWentUp + list.m_bPageWentDown, 0);
  // Paging mode asks for no new range, even when the step goes past the loaded rows.
  EXPECT_EQ(list.m_nRestoreCursor, -1);
}

}  // namespace
