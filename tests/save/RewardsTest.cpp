/*
 * Runs the experience, battle-royal, title and achievement code against a made-up session instead
 * of a network game. The static values in Session are read by the callbacks that the set-up
 * installs as the reward world, and whatever the code sends is kept there as bytes. A test sets
 * those values, fills a slot's block of words or reports hits, triggers a commit or an update, and
 * then checks the save record, the blocks or the captured messages. The property, the statistics
 * manager and the save record are shared by the tests, so the fixture puts them back after each
 * one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "save/BattleRoyalPoint.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/platform/AchievementManager.h"
#include "save/progression/ExpManager.h"
#include "save/progression/GameAchievement.h"
#include "save/progression/GameMvp.h"
#include "save/progression/GameStats.h"
#include "save/progression/ProgressionWorld.h"
#include "save/progression/RewardWorld.h"
#include "save/progression/SavePropertyStats.h"

namespace {

// The session as the tests set it: play, own slot, slot kinds and teams, what went out.
struct Session {
  // The callbacks in Make capture nothing, so they can reach only static state. That is also why
  // Reset has to run before each test: the values would otherwise carry over from the one before.
  static inline bool bOnline = false, bHost = true, bRules = false;
  static inline int32_t nRule = 0, nOwn = 0, nScoring = 0, nPhase = 0;
  static inline int32_t anKind[16] = {};
  static inline int32_t anTeam[16] = {};
  static inline float fClock = 0.0f;
  static inline std::vector<std::vector<uint8_t>> sent;
  static inline std::vector<int32_t> destinations;
  static inline std::vector<std::vector<uint8_t>> results;
  static inline std::vector<uint8_t> parameters, achievements;
  static inline std::vector<std::pair<std::string, int32_t>> flags;

  static void Reset() {
    bOnline = false, bHost = true, bRules = false;
    nRule = nOwn = nScoring = nPhase = 0;
    for (int32_t i = 0; i < 16; ++i) anKind[i] = anTeam[i] = 0;
    fClock = 0.0f;
    sent.clear(), destinations.clear(), results.clear(), parameters.clear(), achievements.clear(), flags.clear();
  }
  // Each callback reads Session when it is called, not when it is installed. A test can therefore
  // change bHost or nOwn after SetRewardWorld, and the next call into the tested code sees the new
  // value.
  static SOrv7RewardWorld Make() {
    SOrv7RewardWorld w;
    w.pfnIsOnline = [] { return bOnline; };
    w.pfnHasAuthority = [] { return bHost; };
    w.pfnMissionRules = [] { return bRules; };
    w.pfnRule = [] { return nRule; };
    w.pfnOwnSlot = [] { return nOwn; };
    w.pfnSlotKind = [](int32_t n) { return anKind[n]; };
    w.pfnSlotTeam = [](int32_t n) { return anTeam[n]; };
    w.pfnScoringOption = [] { return nScoring; };
    w.pfnMissionClock = [] { return fClock; };
    // A point message is four bytes, with the slot in byte 0 and the bonus kind in byte 1. The
    // bytes are copied because the pointer belongs to the caller, and destinations grows in step
    // with sent, so equal indices belong together.
    w.pfnSendPointMessage = [](const uint8_t* p, int32_t nDest) {
      sent.emplace_back(p, p + 4);
      destinations.push_back(nDest);
      return true;
    };
    w.pfnSendResult = [](const uint8_t* p, uint32_t n) {
      results.emplace_back(p, p + n);
      return true;
    };
    // Entry 9 gives the parameters and entry 10 the achievement table. An empty table counts as
    // absent: the result is null and the size is left unwritten. The pointer leads into the
    // vector, so the vector must not change while a caller still uses it.
    w.pfnMissionData = [](int32_t nEntry, uint32_t* pu) -> const void* {
      std::vector<uint8_t>* v = nEntry == 9 ? &parameters : nEntry == 10 ? &achievements : nullptr;
      if (!v || v->empty()) return nullptr;
      *pu = static_cast<uint32_t>(v->size());
      return v->data();
    };
    w.pfnPhaseIndex = [] { return nPhase; };
    // The first flag with a matching name wins, and a name that is not listed reads as 0, the same
    // as a flag that is not set.
    w.pfnMissionFlagValue = [](const char* psz) {
      for (const auto& f : flags)
        if (f.first == psz) return f.second;
      return 0;
    };
    return w;
  }
  // Slots below nPlayers get kind 1, in use, and the rest kind 0; with 3 players these are slots 0
  // to 2. The rule becomes 1, so a test that needs another rule sets it after this call. The teams
  // keep their values.
  static void Versus(bool bAsHost, int32_t nOwnSlot, int32_t nPlayers) {
    bOnline = true, bHost = bAsHost, bRules = false, nRule = 1, nOwn = nOwnSlot;
    for (int32_t i = 0; i < 16; ++i) anKind[i] = i < nPlayers ? 1 : 0;
  }
};

// Builds a table with a 12-byte header, whose count is at offset 8, followed by 8 bytes for each
// pair. Three pairs give 12 + 3 x 8 = 36 bytes.
std::vector<uint8_t> PairTable(std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
  std::vector<uint8_t> v(12 + 8 * pairs.size());
  const int32_t n = static_cast<int32_t>(pairs.size());
  std::memcpy(v.data() + 8, &n, 4);
  size_t at = 12;
  for (const auto& p : pairs) {
    std::memcpy(v.data() + at, &p.first, 4);
    std::memcpy(v.data() + at + 4, &p.second, 4);
    at += 8;
  }
  return v;
}

// The order in the set-up matters: the world is installed before Begin, so the objects created for
// the mission start with these callbacks, and exp is fetched after Begin. A test that ends the
// mission and begins another has to fetch exp again.
struct RewardsTest : ::testing::Test {
  void SetUp() override {
    Session::Reset();
    SetRewardWorld(Session::Make());
    GetSaveRecord().Reset();
    ResetUnlockedAchievements();
    m_nSavedKind = property.m_nSequenceMode;
    // The play record depends on the kind, so the kind changes first. The mission id saved next is
    // that of kind 3, and the tear-down selects kind 3 again before it writes the id back.
    property.m_nSequenceMode = 3;
    m_nSavedMission = property.GetPlayRecord().m_nMissionId;
    property.GetPlayRecord().m_nMissionId = 40;
    stats.Begin();
    exp = stats.GetExpManager();
    ASSERT_NE(exp, nullptr);
  }
  void TearDown() override {
    // The play record of the kind the set-up changed, then the kind.
    property.m_nSequenceMode = 3;
    property.GetPlayRecord().m_nMissionId = m_nSavedMission;
    property.m_nSequenceMode = m_nSavedKind;
    // The mission ends while the test's callbacks are still installed; the empty worlds replace
    // them only afterwards.
    stats.End();
    stats.Clear();
    stats.GetLevelDataBase().SetTable(nullptr, 0);
    COrv7BattleRoyalPoint::Clear();
    SetRewardWorld(SOrv7RewardWorld{});
    SetProgressionWorld(SOrv7ProgressionWorld{});
    COrv7ExpManager::SetRoyalPointsSink(nullptr);
    ResetUnlockedAchievements();
    GetSaveRecord().Reset();
  }
  COrv7Property& property = COrv7Property::GetInstance();
  COrv7StatsManager& stats = COrv7StatsManager::GetInstance();
  COrv7SavePropertyStats& record = GetSaveRecord().GetStats();
  COrv7ExpManager* exp = nullptr;
  int32_t m_nSavedKind = 0;
  int32_t m_nSavedMission = 0;
};

TEST_F(RewardsTest, ValuationOfTheVersusCommit) {
  struct Case {
    int32_t nKills, nDeaths, nPoints, nValuation;
  };
  // The four results fit points x (1 + kills / deaths) / 2. Four kills to one death give 2000 x
  // 2.5 = 5000, and 100 to 1 would give 101000 but stops at 100000. No kills and no deaths count
  // as a ratio of 0, which leaves half the points.
  for (const Case& c : {Case{4, 1, 2000, 5000}, Case{0, 0, 2000, 1000}, Case{1, 4, 2000, 1250}, Case{100, 1, 2000, 100000}}) {
    SCOPED_TRACE(c.nKills);
    EXPECT_EQ(ComputeOnlineValuation(c.nKills, c.nDeaths, c.nPoints), c.nValuation);
  }
  Session::Versus(true, 0, 2);
  // Words 24 and 25 feed the kills and deaths and word 0 the points, the same numbers as the first
  // case above. The valuation goes to result 8 alone; the statistic, the experience and the points
  // each grow by the plain 2000.
  exp->SetWord(0, 24, 4);
  exp->SetWord(0, 25, 1);
  exp->SetWord(0, 0, 2000);
  exp->Commit();
  EXPECT_EQ(record.GetResult(0, 9), 2000);
  EXPECT_EQ(record.GetResult(0, 8), 5000);
  EXPECT_EQ(record.GetStat(1003), 2000);
  EXPECT_EQ(record.GetExperience(), 2000);
  EXPECT_EQ(record.GetPoints(), 2000);
}

TEST_F(RewardsTest, BlockWordsSaturateAndTheQueueSendsThreeAFrame) {
  Session::Versus(true, 0, 4);
  exp->GetParameter().SetInt(9, 50);
  // A bonus is kept in word 3 + its kind. Here 9990 + 50 would be 10040, and the word stops at
  // 10000.
  exp->SetWord(2, 5, 9990);  // word 3 + revenge
  exp->AwardBonus(2, COrv7ExpManager::kBonusRevenge, 50);
  EXPECT_EQ(exp->GetWord(2, 5), 10000);
  // Slots above 15 and unknown kinds change nothing.
  exp->AwardBonus(16, COrv7ExpManager::kBonusRevenge, 50);
  exp->ApplyPointMessage(3, 77, 50);
  for (int32_t k = 0; k < 3; ++k) exp->AwardBonus(3, COrv7ExpManager::kBonusJumpIn, 10);
  // One revenge and three jump-in awards are queued; the slot 16 and kind 77 calls added nothing.
  // The first update sends three of the four in the order they were made, and the second sends the
  // one left.
  EXPECT_EQ(exp->GetQueuedCount(), 4);
  exp->Update(1.0f / 60);
  ASSERT_EQ(Session::sent.size(), 3u);
  EXPECT_EQ(Session::sent[0][0], 2);
  EXPECT_EQ(Session::sent[0][1], COrv7ExpManager::kBonusRevenge);
  EXPECT_EQ(Session::destinations[0], 2);  // the host sends to the slot's owner
  exp->Update(1.0f / 60);
  ASSERT_EQ(Session::sent.size(), 4u);
  EXPECT_EQ(Session::sent[3][0], 3);
  EXPECT_EQ(exp->GetQueuedCount(), 0);
  // A full queue drops new messages.
  for (int32_t k = 0; k < 130; ++k) exp->AwardBonus(1, COrv7ExpManager::kBonusCut, 1);
  EXPECT_EQ(exp->GetQueuedCount(), COrv7ExpManager::kQueueSize);
}

TEST_F(RewardsTest, CampaignClearPaysTheFullRunValue) {
  // The kind selects another play record than the set-up filled, so mission 40 has to be set
  // again. The mission flag callback answers for that mission and bit 1 only.
  property.m_nSequenceMode = 1;
  property.GetPlayRecord().m_nMissionId = 40;
  SOrv7ProgressionWorld pw;
  pw.pfnMissionFlag = [](int32_t nMission, int32_t nBit) { return nMission == 40 && nBit == 1; };
  SetProgressionWorld(pw);
  COrv7SavePropertyCampaign& camp = GetSaveRecord().GetCampaign();
  camp.m_nFullRun = 1;
  camp.m_nFullRunLevel = 2;
  // The clear pays 1000 x 1.5 = 1500, which reaches word 18, results 9 and 30, statistic 1001 and
  // the experience. Had the 300 kill points counted as well, the experience would be 1800.
  exp->GetParameter().SetInt(56, 1000);
  exp->GetParameter().SetFloat(5, 1.5f);
  // A kill and its points: the result screen's counts, not experience.
  exp->SetWord(0, 21, 1);
  exp->SetWord(0, 2, 300);
  exp->CommitClear();
  EXPECT_EQ(exp->GetWord(0, 18), 1500);
  EXPECT_EQ(record.GetResult(0, 9), 1500);
  EXPECT_EQ(record.GetResult(0, 30), 1500);
  EXPECT_EQ(record.GetResult(0, 0), 1);
  EXPECT_EQ(record.GetResult(0, 13), 300);
  EXPECT_EQ(record.GetStat(1001), 1500);
  EXPECT_EQ(record.GetExperience(), 1500);
}

// The table has a 12-byte header with the count at offset 8, then 12-byte entries of level, 0 and
// threshold. Level k needs (k - 1) x 1000, and since k starts at 1, 12 x k lands just past the
// header.
TEST_F(RewardsTest, LevelsByThreshold) {
  std::vector<uint8_t> t(12 + 12 * 10);
  const int32_t nCount = 10;
  std::memcpy(t.data() + 8, &nCount, 4);
  for (int32_t k = 1; k <= 10; ++k) {
    const int32_t e[3] = {k, 0, (k - 1) * 1000};
    std::memcpy(t.data() + 12 * k, e, 12);
  }
  COrv7LevelDataBase& lv = stats.GetLevelDataBase();
  ASSERT_TRUE(lv.SetTable(t.data(), static_cast<uint32_t>(t.size())));
  // A threshold belongs to the level it opens: 999 is still level 1 and 1000 is level 2. Past the
  // last threshold, 9000, the level stays 10 and the progress reads full.
  for (auto [nExp, nLevel] : {std::pair{999, 1}, {1000, 2}, {8999, 9}, {9000, 10}, {50000, 10}}) EXPECT_EQ(lv.GetLevel(nExp), nLevel);
  EXPECT_FLOAT_EQ(lv.GetProgress(50000), 1.0f);
  // Experience stops at the last threshold.
  Session::Versus(true, 0, 1);
  // These points would bring the experience to 10000, so the 9000 that is recorded comes from the
  // table's last threshold and not from the points.
  exp->SetWord(0, 0, 10000);
  exp->Commit();
  EXPECT_EQ(record.GetExperience(), 9000);
}

TEST_F(RewardsTest, TheHostsResultReachesTheClient) {
  Session::Versus(true, 0, 3);
  Session::anTeam[1] = 1;
  exp->SetWord(0, 21, 3);
  exp->SetWord(1, 22, 2);
  exp->SetWord(2, 0, 700);
  exp->SetWord(9, 33, 44);  // a slot not in use carries only its battle-royal value
  exp->SetWord(9, 0, 55);
  uint32_t auTitles[16] = {};
  auTitles[2] = COrv7GameMvp::kPilot;
  // Parameter 53 is what the pilot title pays. It shows up later as 300 in word 15 of slot 2, on
  // top of the 700 points already in that slot's word 0.
  exp->GetParameter().SetInt(53, 300);
  exp->ComputeBattleResult(1, auTitles, nullptr, nullptr);
  ASSERT_EQ(Session::results.size(), 1u);
  const std::vector<uint8_t> r = Session::results[0];
  ASSERT_EQ(r.size(), COrv7ExpManager::kResultSize);
  EXPECT_EQ(r.size(), 812u);
  // The record has a fixed size, and its last 76 bytes, 736 to 811, stay zero.
  for (size_t i = 736; i < 812; ++i) ASSERT_EQ(r[i], 0) << i;

  // The client takes the words back and commits its own slot.
  stats.End();
  // With the record reset and a new mission begun, the values checked below can only come from the
  // 812 bytes. Slot 9 is not in use, so its word 33 arrives as 44 while its word 0 stays 0.
  GetSaveRecord().Reset();
  Session::Versus(false, 2, 3);
  stats.Begin();
  exp = stats.GetExpManager();
  EXPECT_TRUE(stats.OnResultRecord(r.data(), static_cast<uint32_t>(r.size())));
  EXPECT_EQ(exp->GetWord(0, 21), 3);
  EXPECT_EQ(exp->GetWord(1, 22), 2);
  EXPECT_EQ(exp->GetWord(2, 15), 300);
  EXPECT_EQ(exp->GetWord(9, 33), 44);
  EXPECT_EQ(exp->GetWord(9, 0), 0);
  EXPECT_EQ(record.GetResult(2, 9), 1000);  // 700 points and the pilot title
  // The host never takes a result; a short record is refused.
  EXPECT_FALSE(stats.OnResultRecord(r.data(), 811));
  // The 811-byte record was refused while this side was still a client, so its length was the
  // cause. With the full length on the host, the authority is the cause.
  Session::bHost = true;
  EXPECT_FALSE(stats.OnResultRecord(r.data(), 812));
}

// The online snapshot at a sortie: the room's rule record, the players' kinds and teams, the
// room members' ids and the own slot; offline every part is zero again.
TEST_F(RewardsTest, TheOnlineSnapshotTakesTheRoomsRuleAndMembers) {
  Session::Versus(true, 1, 3);
  Session::anTeam[2] = 1;
  SOrv7RewardWorld w = Session::Make();
  // The callback fills only the first eight bytes: the rule at offset 0, which GetSnapshotRule
  // gives back, and the second setting at offset 4.
  w.pfnRuleRecord = [](uint8_t* p84) {
    const int32_t an[2] = {2, 77};  // battle royale, a second setting
    std::memcpy(p84, an, sizeof an);
  };
  w.pfnMemberUserId = [](int32_t i) -> uint64_t { return i < 3 ? 0x0110000100000000ull + i : 0; };
  SetRewardWorld(w);
  // This call takes the snapshot as well. Called again offline, it clears the rule, own slot, slot
  // kinds and member ids, so nothing of the last room stays in the record.
  exp->CountAircraftClasses();
  EXPECT_EQ(record.GetSnapshotRule(), 2);
  int32_t nSecond = 0;
  std::memcpy(&nSecond, record.GetRuleSnapshot() + 4, 4);
  EXPECT_EQ(nSecond, 77);
  EXPECT_EQ(record.GetOwnSlot(), 1);
  for (int32_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record.m_anSlotKind[i], i < 3 ? 1 : 0);
    EXPECT_EQ(record.m_anTeam[i], i == 2 ? 1 : 0);
    EXPECT_EQ(record.GetMemberId(i), i < 3 ? 0x0110000100000000ull + i : 0u);
  }
  Session::bOnline = false;
  exp->CountAircraftClasses();
  EXPECT_EQ(record.GetSnapshotRule(), 0);
  EXPECT_EQ(record.GetOwnSlot(), 0);
  for (int32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(record.m_anSlotKind[i], 0);
    EXPECT_EQ(record.GetMemberId(i), 0u);
  }
}

TEST_F(RewardsTest, PointMessagesAreTakenOnlyFromTheirAuthority) {
  struct Case {
    bool bHost;
    int32_t nSender, nSlot, nKind;
    bool bTaken;
  };
  // The host is slot 0, the own slot of the client side is 2.
  const Case cases[] = {
      {false, 0, 2, COrv7ExpManager::kBonusRevenge, true},   // the host's award to this client
      {false, 1, 2, COrv7ExpManager::kBonusRevenge, false},  // another client
      {false, 0, 3, COrv7ExpManager::kBonusRevenge, false},  // another player's points
      {false, 0, 16, COrv7ExpManager::kBonusRevenge, false},
      {true, 2, 2, COrv7ExpManager::kBonusOccupation, true},  // a client's own detected bonus
      {true, 2, 2, COrv7ExpManager::kBonusDfmChain, true},
      {true, 2, 2, COrv7ExpManager::kBonusRevenge, false},    // not the client's to claim
      {true, 2, 3, COrv7ExpManager::kBonusOccupation, false},  // another player's slot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nSlot * 100 + c.nKind);
    // The host plays in slot 0 and the client in slot 2. Versus sets rule 1, so rule 4 is set
    // after it, and the restart clears the blocks that the case before may have filled.
    Session::Versus(c.bHost, c.bHost ? 0 : 2, 4);
    Session::nRule = 4;
    exp->Restart(false);
    const uint8_t ab[4] = {static_cast<uint8_t>(c.nSlot), static_cast<uint8_t>(c.nKind), 25, 0};
    EXPECT_EQ(exp->ReceivePointMessage(ab, 4, c.nSender, 0), c.bTaken);
  }
  // Taken on the host: the points are in the sender's block.
  Session::Versus(true, 0, 4);
  exp->Restart(false);
  const uint8_t ab[4] = {2, COrv7ExpManager::kBonusDfmChain, 25, 0};
  ASSERT_TRUE(exp->ReceivePointMessage(ab, 4, 2, 0));
  // The chain points land in word 2 of the sender's block. The queue stays empty, so a message
  // that was received is not sent on again.
  EXPECT_EQ(exp->GetWord(2, 2), 25);
  EXPECT_EQ(exp->GetQueuedCount(), 0);
}

TEST_F(RewardsTest, ChainKillAfterTheWindowStartsANewChain) {
  property.m_nSequenceMode = 2;
  SOrv7ProgressionWorld pw;
  pw.pfnMissionPlayType = [](int32_t) { return 3; };
  SetProgressionWorld(pw);
  // The window is 5 seconds and each link is worth 100. The second kill comes after 2 seconds and
  // pays 100 x 1, and word 31 then holds the chain length, 2.
  exp->GetParameter().SetFloat(20, 5.0f);
  exp->GetParameter().SetInt(19, 100);
  SOrv7HitFacts hit;
  hit.nAttackerSlot = 0;
  exp->KillPoints(hit);  // starts the chain
  exp->Update(2.0f);
  exp->KillPoints(hit);  // within the window: 100 x 1
  EXPECT_EQ(exp->GetWord(0, 3 + COrv7ExpManager::kBonusChainKill), 100);
  EXPECT_EQ(exp->GetWord(0, 31), 2);
  // Four updates of 2 seconds make 8, past the window of 5. The next kill pays nothing, leaves the
  // earlier 100 alone and sets the chain length back to 0.
  for (int32_t i = 0; i < 4; ++i) exp->Update(2.0f);
  exp->KillPoints(hit);  // the window passed: nothing, a new chain
  EXPECT_EQ(exp->GetWord(0, 3 + COrv7ExpManager::kBonusChainKill), 100);
  EXPECT_EQ(exp->GetWord(0, 31), 0);
}

TEST_F(RewardsTest, BattleRoyalRanksAndNeighbours) {
  Session::bOnline = true, Session::nRule = 2;
  for (int32_t i = 0; i < 3; ++i) Session::anKind[i] = 1;
  // Equal points share a rank and the next rank skips ahead: 10, 10 and 4 give ranks 1, 1 and 3.
  // Slot 5 is not in use, so its 99 points are not kept and it has no rank. Of the two slots at
  // rank 1, the lookup returns the lower one.
  COrv7BattleRoyalPoint::AddPoint(0, 10);
  COrv7BattleRoyalPoint::AddPoint(1, 10);
  COrv7BattleRoyalPoint::AddPoint(2, 4);
  COrv7BattleRoyalPoint::AddPoint(5, 99);  // a slot not in use
  COrv7BattleRoyalPoint::UpdateRanks();
  EXPECT_EQ(COrv7BattleRoyalPoint::GetRank(0), 1);
  EXPECT_EQ(COrv7BattleRoyalPoint::GetRank(1), 1);
  EXPECT_EQ(COrv7BattleRoyalPoint::GetRank(2), 3);
  EXPECT_EQ(COrv7BattleRoyalPoint::GetRank(5), 0);
  EXPECT_EQ(COrv7BattleRoyalPoint::GetPoint(5), 0);
  EXPECT_EQ(COrv7BattleRoyalPoint::FindNextAbove(2), -1);
  EXPECT_EQ(COrv7BattleRoyalPoint::FindNextAbove(4), 2);
  EXPECT_EQ(COrv7BattleRoyalPoint::FindNextBelow(1), 2);
  EXPECT_EQ(COrv7BattleRoyalPoint::FindPlayerByRank(1), 0);
  EXPECT_EQ(COrv7BattleRoyalPoint::GetPoint(16), 0);

  // A client takes the host's points; the host refuses them.
  uint8_t ab[48];
  // The packet holds two bytes per slot in this part, so offset 4 is slot 2. Its 30 points beat
  // the 10 of the leaders, and the new rank 1 shows that applying a packet also ranks again. The
  // host keeps its own points, and 47 bytes are too few.
  COrv7BattleRoyalPoint::BuildPacket(ab);
  const int16_t v = 30;
  std::memcpy(ab + 4, &v, 2);
  EXPECT_FALSE(COrv7BattleRoyalPoint::ApplyPacket(ab, 48));
  Session::bHost = false;
  EXPECT_FALSE(COrv7BattleRoyalPoint::ApplyPacket(ab, 47));
  EXPECT_TRUE(COrv7BattleRoyalPoint::ApplyPacket(ab, 48));
  EXPECT_EQ(COrv7BattleRoyalPoint::GetRank(2), 1);

  // Seven players: rank 4 is the lower half.
  for (int32_t i = 0; i < 7; ++i) Session::anKind[i] = 1;
  COrv7BattleRoyalPoint::Clear();
  // The points fall from 70 to 10, so slot i has rank i + 1. The own slot 3 is then at rank 4 and
  // the own slot 2 at rank 3.
  for (int32_t i = 0; i < 7; ++i) COrv7BattleRoyalPoint::AddPoint(i, 70 - 10 * i);
  COrv7BattleRoyalPoint::UpdateRanks();
  Session::nOwn = 3;
  EXPECT_EQ(COrv7BattleRoyalPoint::GetLocalResultCode(5), 15);
  Session::nOwn = 2;
  EXPECT_EQ(COrv7BattleRoyalPoint::GetLocalResultCode(6), 16);
}

TEST_F(RewardsTest, BattleRoyalScoringOnTheHost) {
  Session::bOnline = true, Session::nRule = 2, Session::nScoring = 1;
  Session::anKind[0] = Session::anKind[1] = 1;
  exp->GetParameter().SetFloat(59, 2.0f);
  exp->GetParameter().SetFloat(60, 1.0f);
  exp->GetParameter().SetInt(61, 5);
  exp->GetParameter().SetFloat(62, 1.0f);
  SOrv7RoyalObject a, b;
  a.nSlot = 0, a.bActive = true;
  b.nSlot = 1, b.bActive = true, b.fValue = 100.0f, b.fMaxLife = 50.0f;
  COrv7BattleRoyalPoint::OnDamage(&a, &b, 25.0f);  // half its life: 100 x 1 x 0.5
  EXPECT_EQ(COrv7BattleRoyalPoint::GetPoint(0), 50);
  COrv7BattleRoyalPoint::OnDamage(&a, &a, 25.0f);  // self-damage
  EXPECT_EQ(COrv7BattleRoyalPoint::GetPoint(0), 50);
  b.bDown = true;
  // Bringing the target down pays 100 x 2 = 200 through parameter 59 even with no damage in the
  // hit, so 50 becomes 250.
  COrv7BattleRoyalPoint::OnDamage(&a, &b, 0.0f);
  EXPECT_EQ(COrv7BattleRoyalPoint::GetPoint(0), 250);
  // Only slot 0 has an object; the other entries are null. Four steps of 0.25 s make exactly one
  // second, which pays the 5 points of parameter 61 once.
  const SOrv7RoyalObject* apSlots[16] = {&a};
  for (int32_t i = 0; i < 4; ++i) COrv7BattleRoyalPoint::Update(0.25f, apSlots);
  EXPECT_EQ(COrv7BattleRoyalPoint::GetPoint(0), 255);
}

TEST_F(RewardsTest, MvpTitlesGoToTheLeaders) {
  Session::Versus(true, 0, 4);
  COrv7GameMvp* mvp = stats.GetMvp();
  ASSERT_NE(mvp, nullptr);
  SOrv7HitFacts kill;
  kill.bAttackerAircraft = kill.bTargetPlayerAircraft = kill.bTargetDestroyed = kill.bOtherTeam = true;
  kill.nTargetSlot = 3;
  // Slots 0 and 1 get three kills each and slot 2 gets one. The tie is not broken: both leaders
  // receive the title.
  for (int32_t a : {0, 0, 0, 1, 1, 1, 2}) {
    kill.nAttackerSlot = a;
    mvp->CountHit(kill, false);
  }
  // A slot not in use never leads, whatever its count.
  kill.nAttackerSlot = 9;
  for (int32_t i = 0; i < 5; ++i) mvp->CountHit(kill, false);
  // Flying 0.6 s, destroyed, then 0.6 s counts nothing.
  bool abFlying[16] = {};
  // The two flights last 1.2 s together, but the update with the flag off drops the started
  // second, so no whole second is reached.
  abFlying[2] = true;
  for (int32_t i = 0; i < 6; ++i) mvp->Update(0.1f, abFlying);
  abFlying[2] = false;
  mvp->Update(0.1f, abFlying);
  abFlying[2] = true;
  for (int32_t i = 0; i < 6; ++i) mvp->Update(0.1f, abFlying);
  EXPECT_EQ(mvp->GetCount(2, COrv7GameMvp::kSeconds), 0);
  mvp->SelectMvp();
  EXPECT_EQ(mvp->GetTitles(0), COrv7GameMvp::kPilot);
  EXPECT_EQ(mvp->GetTitles(1), COrv7GameMvp::kPilot);
  EXPECT_EQ(mvp->GetTitles(2), 0u);
  EXPECT_EQ(mvp->GetTitles(9), 0u);
  // Nobody with a count of 0 gets a title.
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(mvp->GetTitles(i) & ~COrv7GameMvp::kPilot, 0u) << i;
}

TEST_F(RewardsTest, AchievementThresholdsAndWatches) {
  // Achievement 21 is listed twice and the later entry, 7, wins. The table is set before Begin so
  // that the achievement object made for this mission can find it. A number that is not listed,
  // such as 30, has threshold 0.
  Session::achievements = PairTable({{21, 5}, {21, 7}, {24, 2}});
  property.m_nSequenceMode = 2;
  stats.Begin();
  COrv7GameAchievement* a = stats.GetAchievement();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetThreshold(21), 7);
  EXPECT_EQ(a->GetThreshold(30), 0);
  // The count of 5 is below the threshold of 7, and 5 + 2 reaches it exactly, which is enough.
  record.AddStat(7001, 5);
  a->CheckCounter(7001);
  EXPECT_FALSE(IsAchievementUnlocked(21));
  record.AddStat(7001, 2);
  a->CheckCounter(7001);
  EXPECT_TRUE(IsAchievementUnlocked(21));

  // Watches: one per achievement, three at most; phase -1 any phase, phase 2 only at index 1.
  EXPECT_TRUE(COrv7GameAchievement::AddFlagWatch("f_any", 1, 2, -1));
  EXPECT_FALSE(COrv7GameAchievement::AddFlagWatch("f_other", 1, 2, -1));
  EXPECT_TRUE(COrv7GameAchievement::AddFlagWatch("f_two", 1, 3, 2));
  // Achievement 77 is accepted here although it is out of range, and it takes up the third place.
  // The range is checked when a watch fires, so this one ends without unlocking anything.
  EXPECT_TRUE(COrv7GameAchievement::AddFlagWatch("f_bad", 1, 77, -1));
  EXPECT_FALSE(COrv7GameAchievement::AddFlagWatch("f_four", 1, 4, -1));
  Session::flags = {{"f_any", 1}, {"f_two", 1}, {"f_bad", 1}};
  Session::nPhase = 0;
  a->Update();
  EXPECT_TRUE(IsAchievementUnlocked(2));
  EXPECT_FALSE(IsAchievementUnlocked(3));
  Session::nPhase = 1;
  a->Update();
  EXPECT_TRUE(IsAchievementUnlocked(3));
  EXPECT_TRUE(stats.m_records.empty());  // the out-of-range watch fired and did nothing
  // Numbers 50 and -1 are out of range and ignored. The three pending unlocks are 21, 2 and 3.
  COrv7GameAchievement::UnlockAchievement(50);
  COrv7GameAchievement::UnlockAchievement(-1);
  EXPECT_EQ(GetAchievementManager().GetPendingCount(), 3);
}

TEST_F(RewardsTest, KillAchievementsAndTheCheckpoint) {
  property.m_nSequenceMode = 2;
  SOrv7ProgressionWorld pw;
  pw.pfnMissionPlayType = [](int32_t) { return 5; };
  SetProgressionWorld(pw);
  COrv7GameAchievement* a = stats.GetAchievement();
  SOrv7AchievementKill k;
  k.bByPlayer = k.bVictimDestroyed = k.bOtherTeam = true;
  // The progress is a set of bits, so the second kill with kind 3 adds nothing. Kinds 3 and 4
  // together give 3, kind 6 adds 4, and at 7 achievement 23 unlocks. The checkpoint was taken at
  // 3, which is what the restart brings back.
  for (int32_t w : {3, 4, 3}) {
    k.nWeaponKind = w;
    a->CheckKill(k);
  }
  EXPECT_FALSE(IsAchievementUnlocked(23));
  a->SaveCheckpointCopy();
  k.nWeaponKind = 6;
  a->CheckKill(k);
  EXPECT_TRUE(IsAchievementUnlocked(23));
  EXPECT_EQ(a->GetKillProgress(), 7);
  a->Restart(true);
  EXPECT_EQ(a->GetKillProgress(), 3);
  // A kill by someone else earns nothing.
  k.bByPlayer = false;
  k.nWeaponKind = 24;
  a->CheckKill(k);
  EXPECT_FALSE(IsAchievementUnlocked(49));
}

// The statistics manager's mission events reach the per-mission objects under the counting guard.
TEST_F(RewardsTest, MissionEventsReachTheRewardObjects) {
  SOrv7StatsWorld sw;
  sw.pfnMissionRunning = [] { return true; };
  COrv7GameStats::SetWorld(sw);
  // A failed ASSERT leaves the test at once, so the statistics world is put back by a destructor
  // and not by a last line.
  struct Restore {
    ~Restore() { COrv7GameStats::SetWorld(SOrv7StatsWorld{}); }
  } restore;
  for (auto [nCode, nOutcome] : {std::pair{1, 1}, {4, 2}, {5, 3}, {10, 1}, {11, 2}, {12, 3}, {15, 0}, {0, 0}})
    EXPECT_EQ(COrv7StatsManager::BattleOutcome(nCode), nOutcome) << nCode;

  // A checkpoint keeps the blocks; the restart from it brings them back.
  exp->SetWord(0, 21, 4);
  stats.OnCheckpoint();
  exp->SetWord(0, 21, 9);
  stats.Restart(true);
  EXPECT_EQ(exp->GetWord(0, 21), 4);

  // A focus success counts and earns achievement 21 at its threshold (none listed: at once).
  stats.OnFocusSuccess();
  EXPECT_TRUE(IsAchievementUnlocked(21));

  // A player who leaves loses his block; the host's battle result is computed and sent.
  Session::Versus(true, 0, 3);
  // Slot 1 leaves and its 55 points go with it, while slot 2 keeps its 700. The own slot is 0, so
  // the result of slot 2 shows that the commit covers the other players too.
  exp->SetWord(2, 0, 700);
  exp->SetWord(1, 0, 55);
  stats.OnPlayerLeft(1);
  EXPECT_EQ(exp->GetWord(1, 0), 0);
  stats.OnBattleResult(2);
  ASSERT_EQ(Session::results.size(), 1u);
  EXPECT_EQ(record.GetResult(2, 9), 700);

  // Nothing counts outside the guard.
  sw.pfnMissionRunning = [] { return false; };
  COrv7GameStats::SetWorld(sw);
  stats.OnBattleResult(2);
  EXPECT_EQ(Session::results.size(), 1u);
}

}  // namespace
