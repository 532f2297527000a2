/*
 * Drives the ranking front end and its adapter against simulated Steam leaderboards, covering
 * trimmed downloads, uploads by mode, errors, timeouts and release. A test starts work with a
 * Request call, then Run pumps the Steam callbacks and steps the matching Update; 1 means still
 * busy, 0 done and -1 failed. The front end sees the game through the clock and world callbacks,
 * which read globals here, so a test moves time or leaves the room by assigning them. Stats and
 * the setup record live outside the fixture, so SetUp and TearDown both reset them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "save/CurrentSetup.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/platform/Ranking.h"
#include "save/progression/ProgressionWorld.h"
#include "save/progression/SavePropertyStats.h"
#include "steam/content.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"
#include "steam/sim_user_stats.h"

using ORV::RANKING::SSteamDownloadData;

namespace {

constexpr uint64_t kPlayer = 0x0110000100000777ull;
// FillBoard gives rank n to Other(n), so Other(17) is also the expected holder of rank 17.
uint64_t Other(int n) { return 0x0110000100100000ull + uint64_t(n); }

// The front end's clock in seconds. It moves only when a test adds to it, which makes the 20 s
// upload spacing exact.
float g_fNow = 1000.0f;
// Picks the boards for uploads only; downloads pass their number as an argument. 0 stands for a
// mission without a board.
int32_t g_nRankingNumber = 0;
bool g_bInRoom = true;
bool g_bHasProfile = true;

bool ProfileId(uint64_t* p) {
  *p = kPlayer;
  return g_bHasProfile;
}
// A room of three: index 1 is the player, 0 and 2 are Other(90) and Other(92). Past index 2, or
// outside the room, it answers false and leaves the outputs unwritten.
bool Member(int32_t i, int32_t* pnStatus, uint64_t* puId, uint8_t* pbFlag) {
  if (i > 2 || !g_bInRoom) return false;
  *pnStatus = 16;
  *puId = i == 1 ? kPlayer : Other(90 + i);
  *pbFlag = 1;
  return true;
}

class LeaderboardsTest : public ::testing::Test {
protected:
  void SetUp() override {
    steamsim::Reset();
    steamsim::ResetCallbacks();
    steamsim::ResetUserStats();
    steamsim::ResetMatchmaking();
    steamsim::SetUserId(kPlayer);
    ASSERT_TRUE(SteamAPI_Init());
    g_fNow = 1000.0f;
    g_nRankingNumber = 0;
    g_bInRoom = g_bHasProfile = true;
    // The clock and the world are set before the first Ranking() call of a test, which is what
    // brings the front end into being.
    COrv7Ranking::SetClockSource([] { return g_fNow; });
    SOrv7RankingWorld w;
    w.pfnRankingNumber = [](int32_t) { return g_nRankingNumber; };
    w.pfnRoomMember = Member;
    w.pfnInJoinedRoom = [] { return g_bInRoom; };
    w.pfnProfileValue = [] { return 77; };
    w.pfnProfileUserId = ProfileId;
    SetRankingWorld(w);
    GetSaveRecord().GetStats().Reset();
    COrv7Property::GetInstance().m_nSequenceMode = 2;
    // The mission whose stored best the free mission test sets through SetMissionScore(12, ...).
    // It is separate from g_nRankingNumber, which happens to be 12 there too.
    COrv7Property::GetInstance().GetPlayRecord().m_nMissionId = 12;
    GetCurrentSetupRecord() = {};
  }
  void TearDown() override {
    // The front end goes before the world is cleared, because its adapter calls into the world
    // when it is released.
    COrv7Ranking::Destroy();
    COrv7Ranking::SetClockSource(nullptr);
    SetRankingWorld({});
    SetProgressionWorld({});
    GetSaveRecord().GetStats().Reset();
    COrv7Property::GetInstance().GetPlayRecord().m_nMissionId = 0;
    COrv7Property::GetInstance().m_nSequenceMode = 0;
    GetCurrentSetupRecord() = {};
    steamsim::ResetCallbacks();
    steamsim::ResetUserStats();
    steamsim::ResetMatchmaking();
    SteamAPI_Shutdown();
  }
  // A board of n entries ranked by descending score, the player at rank nPlayerRank (0: absent).
  static void FillBoard(const char* pszBoard, int n, int nPlayerRank) {
    for (int r = 1; r <= n; ++r) {
      // Rank and details can be worked out from each other: rank 31 has the score 99969 and the
      // details 31, 62, 93.
      const int32_t d[3] = {r, 2 * r, 3 * r};
      steamsim::SetLeaderboardEntry(pszBoard, r == nPlayerRank ? kPlayer : Other(r), 100000 - r, d, 3);
    }
  }
  // Steps a machine once a frame (the platform pump first) until it stops answering 1.
  template <class F>
  static int32_t Run(F step) {
    // The limit turns a machine that never finishes into a returned 1, which the callers' checks
    // for 0 or -1 report, instead of a hang.
    for (int i = 0; i < 200; ++i) {
      SteamAPI_RunCallbacks();
      const int32_t n = step();
      if (n != 1) return n;
    }
    return 1;
  }
  static COrv7Ranking& Ranking() {
    // No Create call is needed first: GetInstance makes the front end when there is none.
    COrv7Ranking* p = COrv7Ranking::GetInstance();
    EXPECT_NE(p, nullptr);
    return *p;
  }
  static std::vector<int32_t> Ranks(const SSteamDownloadData& d) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < d.lineCount; ++i) v.push_back(d.lines[i].rank);
    return v;
  }
  // Both ends are included.
  static std::vector<int32_t> Seq(int a, int b) {
    std::vector<int32_t> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
  }
};

TEST_F(LeaderboardsTest, PagesAroundThePlayerAreTrimmedToWholeTens) {
  struct Case {
    int nEntries, nPlayerRank, nCount;
    std::vector<int32_t> ranks;
  } kCases[] = {
      {30, 15, 20, Seq(11, 20)},  // ranks 5 to 24 keep the player's decade
      {24, 15, 20, Seq(11, 24)},  // the board's last entry keeps its incomplete ten
      {30, 5, 10, Seq(1, 10)},    // ranks 1 to 10 stay
  };
  for (const Case& c : kCases) {
    // Clears the previous row's board; otherwise its ranks 25 to 30 would remain when the next row
    // fills only 24.
    steamsim::ResetUserStats();
    FillBoard("BOARD_TOTAL_MS5", c.nEntries, c.nPlayerRank);
    const int32_t nIndex = 0, nNumber = 5;
    // Index 0 and number 5 together name BOARD_TOTAL_MS5, the board filled above.
    ASSERT_EQ(Ranking().RequestAroundUser(&nIndex, &nNumber, &c.nCount), 0);
    ASSERT_EQ(Run([] { return Ranking().UpdateDownload(); }), 0) << c.nEntries;
    const SSteamDownloadData* d = Ranking().GetDownloadData();
    EXPECT_EQ(Ranks(*d), c.ranks) << c.nEntries << " " << c.nPlayerRank;
    // The total counts the whole board and not the lines kept: the first row keeps 10 lines of 30
    // entries.
    EXPECT_EQ(d->boardTotal, c.nEntries);
    EXPECT_EQ(d->boardIndex, 0);
    EXPECT_EQ(d->ownLine.rank, c.nPlayerRank);
    EXPECT_EQ(d->ownLine.steamId, kPlayer);
    EXPECT_EQ(d->ownLine.score, 100000 - c.nPlayerRank);
    EXPECT_EQ(d->ownLine.detail0, c.nPlayerRank);
    EXPECT_EQ(d->ownLine.detail2, 3 * c.nPlayerRank);
    EXPECT_EQ(Ranking().GetLastError(), 0);
  }
}

TEST_F(LeaderboardsTest, RangesFriendsAndTheKillRatioBoard) {
  FillBoard("BOARD_KILL_RATIO_MS6", 40, 0);
  const int32_t nIndex = 1, nNumber = 6, nStart = 31, nCount = 10;
  ASSERT_EQ(Ranking().RequestRange(&nIndex, &nNumber, &nStart, &nCount), 0);
  ASSERT_EQ(Run([] { return Ranking().UpdateDownload(); }), 0);
  const SSteamDownloadData* d = Ranking().GetDownloadData();
  EXPECT_EQ(Ranks(*d), Seq(31, 40));
  float f;
  // The score field is an integer, so the float is read back from its bits; converting the integer
  // would give a different number.
  std::memcpy(&f, &d->lines[0].score, 4);
  EXPECT_FLOAT_EQ(f, 100000.0f - 31.0f) << "the kill-ratio score is kept as a float";
  EXPECT_EQ(d->lines[0].detail1, 62);
  // The player has no entry: its own line stays all zero.
  EXPECT_EQ(d->ownLine.rank, 0);
  EXPECT_EQ(d->ownLine.steamId, 0u);
  EXPECT_EQ(d->ownLine.name[0], 0);

  // Friends: every received entry, untrimmed, with the persona names.
  steamsim::SetFriends({Other(3), Other(17), Other(24)});
  steamsim::SetPersonaName(Other(17), "Wingman");
  ASSERT_EQ(Ranking().RequestFriends(&nIndex, &nNumber), 0);
  ASSERT_EQ(Run([] { return Ranking().UpdateDownload(); }), 0);
  // The ranks are those on the whole board, not places among the friends. The pointer d was taken
  // before this request and is read again here, so the front end has to reuse the same download
  // data.
  EXPECT_EQ(Ranks(*d), (std::vector<int32_t>{3, 17, 24}));
  EXPECT_STREQ(d->lines[1].name, "Wingman");
}

TEST_F(LeaderboardsTest, DownloadsAreCappedAndNamesBoundedOnWholeCharacters) {
  FillBoard("BOARD_FREE_MISSION_MS12", 80, 0);
  // 126 ASCII bytes then a two-byte character: it cannot end whole within 127 bytes.
  const std::string sLong = std::string(126, 'a') + "\xC3\xA9" + "tail";
  for (int r = 1; r <= 80; ++r) steamsim::SetPersonaName(Other(r), sLong.c_str());
  const int32_t nIndex = 2, nNumber = 12, nStart = 1, nCount = 80;
  ASSERT_EQ(Ranking().RequestRange(&nIndex, &nNumber, &nStart, &nCount), 0);
  ASSERT_EQ(Run([] { return Ranking().UpdateDownload(); }), 0);
  const SSteamDownloadData* d = Ranking().GetDownloadData();
  // Ranks 61 to 65 form an incomplete ten. They are dropped because the board goes on to 80,
  // unlike the 24-entry board above, whose last lines stay.
  EXPECT_EQ(d->lineCount, 60) << "65 lines at most, trimmed to whole tens";
  EXPECT_EQ(d->boardIndex, 2);
  EXPECT_EQ(std::string(d->lines[0].name), std::string(126, 'a'));
}

TEST_F(LeaderboardsTest, ABoardNotFoundOrAnUnansweredCallFails) {
  const int32_t nIndex = 3, nNumber = 4, nCount = 10;
  // BOARD_COOP_MS4 has not been filled yet, so the lookup finds nothing. The request is still
  // accepted and the error comes out of the update.
  ASSERT_EQ(Ranking().RequestAroundUser(&nIndex, &nNumber, &nCount), 0);
  EXPECT_EQ(Run([] { return Ranking().UpdateDownload(); }), -1);
  EXPECT_EQ(Ranking().GetLastError(), COrv7RankingTarget::kErrorBoardNotFound);

  // Held results: 120 s of step time cancel the download with error 6.
  FillBoard("BOARD_COOP_MS4", 10, 3);
  steamsim::SetCallResultsHeld(true);
  ASSERT_EQ(Ranking().RequestAroundUser(&nIndex, &nNumber, &nCount), 0);
  COrv7RankingTarget* a = Ranking().GetAdapter();
  // Stepping the adapter directly passes the elapsed seconds by hand, whatever g_fNow says. 60 +
  // 59 = 119 s is still busy, and the next second reaches the limit.
  EXPECT_EQ(a->UpdateDownload(60.0f), 1);
  EXPECT_EQ(a->UpdateDownload(59.0f), 1);
  EXPECT_EQ(Run([a] { return a->UpdateDownload(1.0f); }), -1);
  EXPECT_EQ(a->GetLastError(), COrv7RankingTarget::kErrorDownloadTimeout);
  // The next case needs its results delivered again.
  steamsim::SetCallResultsHeld(false);

  // A refused download call fails at once.
  steamsim::SetLeaderboardFault(steamsim::kDownloadFails);
  ASSERT_EQ(Ranking().RequestAroundUser(&nIndex, &nNumber, &nCount), 0);
  EXPECT_EQ(Run([] { return Ranking().UpdateDownload(); }), -1);
}

// Index and kind are different numberings: index 2 is kind 4, while index 3 is kind 3. An index
// outside 0 to 3 becomes kind 0, which still has a board name.
TEST_F(LeaderboardsTest, BoardIndicesAndNames) {
  char sz[64];
  const struct {
    int32_t nIndex, nKind;
    const char* pszName;
  } kCases[] = {{0, 1, "BOARD_TOTAL_MS5"},
                {1, 2, "BOARD_KILL_RATIO_MS5"},
                {2, 4, "BOARD_FREE_MISSION_MS5"},
                {3, 3, "BOARD_COOP_MS5"},
                {4, 0, "BOARD_NONE_MS5"},
                {-1, 0, "BOARD_NONE_MS5"}};
  for (const auto& c : kCases) {
    EXPECT_EQ(ORV::RANKING::KindOfBoardIndex(c.nIndex), c.nKind);
    ORV::RANKING::MakeBoardName(c.nKind, 5, sz, sizeof sz);
    EXPECT_STREQ(sz, c.pszName);
    // Kind 0 does not lead back to its index: 4 and -1 both become kind 0, and kind 0 gives -1.
    if (c.nKind != 0) {
      EXPECT_EQ(ORV::RANKING::BoardIndexOfKind(c.nKind), c.nIndex);
    }
  }
  EXPECT_EQ(ORV::RANKING::BoardIndexOfKind(0), -1);
}

// The online versus battle: the total board first, then the kill-ratio board.
TEST_F(LeaderboardsTest, AVersusBattleUploadsToTheTotalThenTheKillRatioBoard) {
  g_nRankingNumber = 10000;
  COrv7SavePropertyStats& stats = GetSaveRecord().GetStats();
  const int32_t nRule = 1;
  std::memcpy(stats.GetRuleSnapshot(), &nRule, 4);
  // Counter 4008 becomes the score on the total board, counter 4009 and result (1, 8) its second
  // and third details. Counters 4001 and 4002 are the kills and deaths for the ratio board.
  stats.SetCounter(4008, 5000);
  stats.SetCounter(4009, 7000);
  stats.SetResult(1, 8, 321);
  stats.SetCounter(4001, 12);
  stats.SetCounter(4002, 4);
  const int32_t nMode = 1;
  ASSERT_EQ(Ranking().RequestUpload(&nMode), 0);
  ASSERT_EQ(Run([] { return Ranking().UpdateUpload(); }), 0);
  // Neither board was filled beforehand, so both names come from the upload itself. The number
  // 10000 leads to MS5 for the total and MS6 for the ratio.
  EXPECT_EQ(steamsim::LeaderboardNames(), (std::vector<std::string>{"BOARD_TOTAL_MS5", "BOARD_KILL_RATIO_MS6"}));
  const auto total = steamsim::LeaderboardEntries("BOARD_TOTAL_MS5");
  ASSERT_EQ(total.size(), 1u);
  EXPECT_EQ(total[0].uUser, kPlayer);
  EXPECT_EQ(total[0].nScore, 5000);
  // The leading 77 is what pfnProfileValue answers; it heads the details on both boards.
  EXPECT_EQ(total[0].details, (std::vector<int32_t>{77, 7000, 321}));
  const auto ratio = steamsim::LeaderboardEntries("BOARD_KILL_RATIO_MS6");
  ASSERT_EQ(ratio.size(), 1u);
  // The ratio is stored in ten-millionths: 12 / 4 = 3 gives 30000000.
  EXPECT_EQ(ratio[0].nScore, 30000000);
  EXPECT_EQ(ratio[0].details, (std::vector<int32_t>{77, 12, 4, 0, 0}));

  // Within 20 s of that upload a new one is refused; after them it runs.
  g_fNow += 19.0f;
  // The last upload was at 1000 s, so 1019 s is refused by the request itself, while 1020 s is
  // just far enough.
  EXPECT_EQ(Ranking().RequestUpload(&nMode), -1);
  g_fNow += 1.0f;
  // 9 kills and no deaths build no kill-ratio record; a total whose result is 0 none either.
  stats.SetCounter(4001, 9);
  stats.SetCounter(4002, 0);
  stats.SetResult(1, 8, 0);
  ASSERT_EQ(Ranking().RequestUpload(&nMode), 0);
  // Having no record to send counts as success. Only the unchanged upload count shows that nothing
  // went out.
  EXPECT_EQ(Run([] { return Ranking().UpdateUpload(); }), 0);
  EXPECT_EQ(steamsim::LeaderboardUploads(), 2);

  // Outside a session nothing is uploaded, and that is a failure.
  g_fNow += 30.0f;
  g_bInRoom = false;
  stats.SetCounter(4001, 30);
  // The request is taken even outside the room; the failure is reported by the update.
  ASSERT_EQ(Ranking().RequestUpload(&nMode), 0);
  EXPECT_EQ(Run([] { return Ranking().UpdateUpload(); }), -1);
  EXPECT_EQ(steamsim::LeaderboardUploads(), 2);
}

TEST_F(LeaderboardsTest, KillRatioScoresSaturate) {
  // Zero deaths count as one, so 10 / 0 gives 100000000. Fractions are cut off, as 1 / 3 shows.
  // 215 / 1 would be 2150000000, above the int32_t maximum of 2147483647, so it stops there.
  const struct {
    uint32_t a, b;
    int32_t n;
  } kCases[] = {{12, 4, 30000000}, {10, 0, 100000000}, {1, 3, 3333333}, {215, 1, 2147483647}, {4000000000u, 1, 2147483647}};
  for (const auto& c : kCases) EXPECT_EQ(COrv7SteamRankingAdapter::KillRatioScore(c.a, c.b), c.n) << c.a << "/" << c.b;
}

TEST_F(LeaderboardsTest, FreeMissionUploadsThePlayOrTheStoredBest) {
  g_nRankingNumber = 12;
  SOrv7ProgressionWorld pw;
  // Category 5 is the bomber case. Only 0x50001 is in it, so 0x20001 and 0x30001 may be uploaded.
  pw.pfnAircraftCategory = [](int32_t id) { return id == 0x50001 ? 5 : 1; };
  SetProgressionWorld(pw);
  COrv7SavePropertyStats& stats = GetSaveRecord().GetStats();
  COrv7Property& property = COrv7Property::GetInstance();
  property.GetPlayRecord().m_nLevel = 3;
  // Flown in a bomber: the second aircraft goes up with the play's score and level.
  GetCurrentSetupRecord().anWord[5] = 0x50001;
  // Word 5 holds the first aircraft and word 24 the second, which is expected in the details
  // because the first is a bomber.
  GetCurrentSetupRecord().anWord[24] = 0x20001;
  stats.SetResult(0, 9, 4200);
  const int32_t nMode = 2;
  ASSERT_EQ(Ranking().RequestUpload(&nMode), 0);
  ASSERT_EQ(Run([] { return Ranking().UpdateUpload(); }), 0);
  auto e = steamsim::LeaderboardEntries("BOARD_FREE_MISSION_MS12");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].nScore, 4200);
  EXPECT_EQ(e[0].details, (std::vector<int32_t>{77, 0x20001, 3}));

  // Below the stored best, the best goes up; a best flown in a bomber is not uploaded.
  ASSERT_TRUE(stats.SetMissionScore(12, 9000));
  // FindMissionRecord returns a pointer to const, so the cast is what lets the test write the
  // aircraft and level that belong to the best score.
  const_cast<COrv7SavePropertyStats::MissionRecord*>(stats.FindMissionRecord(12))->nBestScoreAircraft = 0x30001;
  const_cast<COrv7SavePropertyStats::MissionRecord*>(stats.FindMissionRecord(12))->nBestScoreLevel = 2;
  // 25 s clears the 20 s spacing; without it the next request would answer -1.
  g_fNow += 25.0f;
  ASSERT_EQ(Ranking().RequestUpload(&nMode), 0);
  ASSERT_EQ(Run([] { return Ranking().UpdateUpload(); }), 0);
  e = steamsim::LeaderboardEntries("BOARD_FREE_MISSION_MS12");
  // The play's 4200 is below the stored 9000, so the best replaces it, together with the aircraft
  // and level of the best and not those of the play.
  EXPECT_EQ(e[0].nScore, 9000);
  EXPECT_EQ(e[0].details, (std::vector<int32_t>{77, 0x30001, 2}));
  const_cast<COrv7SavePropertyStats::MissionRecord*>(stats.FindMissionRecord(12))->nBestScoreAircraft = 0x50001;
  g_fNow += 25.0f;
  ASSERT_EQ(Ranking().RequestUpload(&nMode), 0);
  ASSERT_EQ(Run([] { return Ranking().UpdateUpload(); }), 0);
  // Still the two earlier uploads: the bomber best ended with 0 and sent nothing.
  EXPECT_EQ(steamsim::LeaderboardUploads(), 2);

  // A mission without a board leaves the machine idle: the request is taken, nothing runs.
  g_nRankingNumber = 0;
  g_fNow += 25.0f;
  EXPECT_EQ(Ranking().RequestUpload(&nMode), 0);
  // A single step without Run is enough, since an idle machine answers 0 at once.
  EXPECT_EQ(Ranking().UpdateUpload(), 0);
  const int32_t nBad = 3;
  // The mode is checked by the adapter, which takes it by value and answers with its own code.
  EXPECT_EQ(Ranking().GetAdapter()->RequestUpload(nBad), COrv7RankingTarget::kBadMode);
}

TEST_F(LeaderboardsTest, UploadFailuresAnswerMinusOne) {
  g_nRankingNumber = 12;
  GetSaveRecord().GetStats().SetResult(0, 9, 10);
  const int32_t nMode = 2;
  // The first two faults end with -1 but leave the last error at 0, so a caller has to go by the
  // update's answer and not by the error code.
  const struct {
    steamsim::ELeaderboardFault eFault;
    int32_t nError;
  } kCases[] = {{steamsim::kUploadUnsuccessful, 0},
                {steamsim::kUploadHandleZero, 0},
                {steamsim::kBoardNotFound, COrv7RankingTarget::kErrorBoardNotFound}};
  for (const auto& c : kCases) {
    steamsim::SetLeaderboardFault(c.eFault);
    // Keeps each pass clear of the spacing, so that a refused request cannot be mistaken for the
    // fault under test.
    g_fNow += 30.0f;
    ASSERT_EQ(Ranking().RequestUpload(&nMode), 0);
    EXPECT_EQ(Run([] { return Ranking().UpdateUpload(); }), -1) << c.eFault;
    EXPECT_EQ(Ranking().GetLastError(), c.nError) << c.eFault;
  }
  // A failed upload does not start the 20 s spacing.
  steamsim::SetLeaderboardFault(steamsim::kBoardFaultNone);
  // No time is added before this request. It would be refused if the failed uploads above had
  // started the spacing.
  ASSERT_EQ(Ranking().RequestUpload(&nMode), 0);
  EXPECT_EQ(Run([] { return Ranking().UpdateUpload(); }), 0);

  // Held results: 120 s of step time give error 9.
  steamsim::SetCallResultsHeld(true);
  // The upload that just succeeded did start the spacing, so the clock has to move on first.
  g_fNow += 30.0f;
  ASSERT_EQ(Ranking().RequestUpload(&nMode), 0);
  COrv7RankingTarget* a = Ranking().GetAdapter();
  // With results held the machine cannot advance, so only the step time counts: 119 s is still
  // busy and 119 + 1 reaches the limit.
  EXPECT_EQ(a->UpdateUpload(119.0f), 1);
  EXPECT_EQ(Run([a] { return a->UpdateUpload(1.0f); }), -1);
  EXPECT_EQ(a->GetLastError(), COrv7RankingTarget::kErrorUploadTimeout);
}

// At namespace scope so that a lambda without captures can count in it.
int g_nFriendResets = 0;

TEST_F(LeaderboardsTest, ReleaseAfterACancelTakesTwoSteps) {
  // Starts from the world the fixture installed, so its other callbacks stay in place.
  SOrv7RankingWorld w = GetRankingWorld();
  g_nFriendResets = 0;
  w.pfnResetFriendQuery = [] { ++g_nFriendResets; };
  SetRankingWorld(w);
  // 0 means there is nothing to release. After a cancel, 1 comes back twice, the second time with
  // the front end already gone, so a caller repeats the call until it gets 0.
  EXPECT_EQ(COrv7Ranking::Release(), 0);
  ASSERT_EQ(COrv7Ranking::Create(), 0);
  COrv7Ranking::Find()->Cancel();
  EXPECT_EQ(COrv7Ranking::Release(), 1);
  EXPECT_EQ(COrv7Ranking::Release(), 1);
  // Find looks without creating; GetInstance here would make a new front end.
  EXPECT_EQ(COrv7Ranking::Find(), nullptr);
  EXPECT_EQ(g_nFriendResets, 1) << "the adapter resets the friend-list query when it goes";
  EXPECT_EQ(COrv7Ranking::Release(), 0);
  // A factory that gives nothing, or an adapter whose start fails, leaves no front end.
  COrv7Ranking::SetAdapterFactory([]() -> COrv7RankingTarget* { return nullptr; });
  EXPECT_EQ(COrv7Ranking::Create(), -1);
  EXPECT_EQ(COrv7Ranking::GetInstance(), nullptr);
  // TearDown does not touch the factory, so the test has to take it out itself or later tests
  // would get no front end.
  COrv7Ranking::SetAdapterFactory(nullptr);
}

}  // namespace
