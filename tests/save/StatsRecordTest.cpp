/*
 * Tests the statistics record by itself: its counters, its stored form, the commit of an online
 * result and the values that live for one mission. A fixture gives each test a reset record of its
 * own, but the level table belongs to the global statistics manager, so it is cleared afterwards.
 * Two tests at the end stand apart from the fixture: one uses a local level database, the other
 * sends the statistics through the whole save record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/progression/LevelDataBase.h"
#include "save/progression/SavePropertyStats.h"

namespace {

// Ten levels, level k from 1000 * (k - 1) experience.
std::vector<int32_t> TenLevels() {
  // Three words of head with the row count last, then rows of level, 0 and starting experience.
  // Level 10 starts at 9000, which is also the highest experience the commit test can reach.
  std::vector<int32_t> t = {0, 0, 10};
  for (int32_t k = 1; k <= 10; ++k) t.insert(t.end(), {k, 0, 1000 * (k - 1)});
  return t;
}

std::vector<uint8_t> Saved(COrv7SavePropertyStats& s) {
  uint32_t uSize = 0;
  s.Write(nullptr, &uSize);
  // The buffer is filled with 0xEE beforehand, so bytes that Write skips would show up. The test
  // of an empty record relies on this when it expects nothing but zeros.
  std::vector<uint8_t> buf(uSize, 0xEE);
  uint32_t uAt = 0;
  s.Write(buf.data(), &uAt);
  EXPECT_EQ(uAt, uSize);
  return buf;
}

struct StatsRecordTest : ::testing::Test {
  void SetUp() override { s.Reset(); }
  void TearDown() override { COrv7StatsManager::GetInstance().GetLevelDataBase().SetTable(nullptr, 0); }
  COrv7SavePropertyStats s;
};

// Counters stop at 999999999 instead of running on: 999999995 + 10 would pass it. ResetStat sets
// the value to 0 but keeps the entry, so the count stays 2. Ids 0x00050001 and 0x00050002 share
// the upper half 5 and therefore one aircraft record.
TEST_F(StatsRecordTest, CountersSaturateAndResetKeepsTheEntry) {
  s.AddStat(2001, 999999995);
  s.AddStat(2001, 10);
  EXPECT_EQ(s.GetStat(2001), 999999999);
  s.AddStat(9001, 7);
  s.ResetStat(9001);
  EXPECT_EQ(s.GetStat(9001), 0);
  EXPECT_EQ(s.GetStatCount(), 2);
  s.AddAircraftSortie(0x00050001, 999999999);
  s.AddAircraftSortie(0x00050002, 5);  // same base
  EXPECT_EQ(s.GetAircraftSorties(5), 999999999);
  EXPECT_EQ(s.GetAircraftRecordCount(), 1);
  // Five stats of 400000000 are each below the limit, but their sum of 2000000000 is not, so the
  // total is limited as well.
  for (int32_t k = 1001; k <= 1005; ++k) s.AddStat(k, 400000000);
  EXPECT_EQ(s.GetTotalMissionExperience(), 999999999);
}

// The names are keys of the upload and must match letter for letter, the spelling of
// "mvp-survivo-num" included. Numbers without a name give null, which callers have to expect.
TEST_F(StatsRecordTest, KindsAndTheirUploadKeys) {
  EXPECT_STREQ(COrv7SavePropertyStats::GetKindName(1001), "mission-experience");
  EXPECT_STREQ(COrv7SavePropertyStats::GetKindName(4007), "mvp-survivo-num");
  EXPECT_STREQ(COrv7SavePropertyStats::GetKindName(10001), "play-second");
  EXPECT_EQ(COrv7SavePropertyStats::GetKindName(4010), nullptr);
  EXPECT_STREQ(COrv7SavePropertyStats::GetAircraftCounterName(16), "attack-counter-destroy_num");
  EXPECT_EQ(COrv7SavePropertyStats::GetAircraftCounterName(27), nullptr);
  // Every kind fits the list.
  for (int32_t i = 0; i < COrv7SavePropertyStats::kKindCount; ++i)
    EXPECT_TRUE(s.AddStat(COrv7SavePropertyStats::GetKindNames()[i].nKind, 1));
}

// The stat list takes 516 bytes: a count and 64 pairs of kind and value. Three stats fill 4 + 3 *
// 8 = 28 bytes and the rest must be zero. The third pair starts at 4 + 2 * 8 = 20, where 3001 is
// expected.
TEST_F(StatsRecordTest, SavedFormIsFixedAndRoundTrips) {
  std::vector<uint8_t> empty = Saved(s);
  ASSERT_EQ(empty.size(), 4372u);
  EXPECT_EQ(std::vector<uint8_t>(4372, 0), empty);

  s.AddStat(2001, 1);
  s.AddStat(2002, 2);
  s.AddStat(3001, 3);
  s.AddAircraftKill(0x00070001, 4);
  s.AddMissionPlayed(12, 2);
  s.SetMissionGroup(12, 3);
  s.SetExperience(5000);
  s.SetPoints(77);
  s.SetResult(0, 9, 123);  // mission part: not saved
  std::vector<uint8_t> buf = Saved(s);
  int32_t w[4];
  std::memcpy(w, buf.data(), 16);
  EXPECT_EQ(w[0], 3);
  EXPECT_EQ(w[1], 2001);
  std::memcpy(w, buf.data() + 20, 8);
  EXPECT_EQ(w[0], 3001);
  for (size_t i = 28; i < 516; ++i) ASSERT_EQ(buf[i], 0) << i;

  COrv7SavePropertyStats r;
  r.AddStat(4444, 1);  // replaced, never appended to
  uint32_t uAt = 0;
  ASSERT_TRUE(r.Read(buf.data(), &uAt, 0));
  EXPECT_EQ(uAt, 4372u);
  EXPECT_EQ(r.GetStatCount(), 3);
  EXPECT_EQ(r.GetStat(4444), 0);
  EXPECT_EQ(r.GetAircraftKills(0x00070003), 4);
  EXPECT_EQ(r.FindMissionRecord(12)->nMissionGroup, 3);
  EXPECT_EQ(r.GetExperience(), 5000);
  EXPECT_EQ(r.GetPoints(), 77);
  EXPECT_EQ(r.GetResult(0, 9), 0);
  // Reading also sets mission value 2 to the stored experience, so that gains in the mission can
  // be measured from it.
  EXPECT_EQ(r.GetMissionValue(2), 5000);  // the experience at the mission start
}

// The three lists have their counts at 0, 516 and 1544. 65 is one above the 64 stats; 0x80000000
// would be negative as a signed number and so slip past a plain signed upper limit. After the
// refusal the old stat 2001 must still be 9.
TEST_F(StatsRecordTest, StoredCountsAboveTheirListsAreRefusedWhole) {
  s.AddStat(2001, 9);
  for (uint32_t uAt : {0u, 516u, 1544u}) {
    std::vector<uint8_t> buf(4372, 0);
    const uint32_t uBad = uAt == 0 ? 65 : 0x80000000u;
    std::memcpy(buf.data() + uAt, &uBad, 4);
    uint32_t uOffset = 0;
    EXPECT_FALSE(s.Read(buf.data(), &uOffset, 0)) << uAt;
    EXPECT_EQ(s.GetStat(2001), 9);
  }
}

TEST_F(StatsRecordTest, CommitOnlineResultValuesOnce) {
  const struct {
    int32_t nKills, nDeaths, nPoints, nValuation;
  } cases[] = {{3, 0, 1000, 2000}, {1, 4, 1000, 625}, {0, 0, 0, 0}, {400, 1, 1000, 100000}};
  std::vector<int32_t> levels = TenLevels();
  COrv7StatsManager::GetInstance().GetLevelDataBase().SetTable(levels.data(), levels.size() * 4);
  for (const auto& c : cases) {
    s.Reset();
    s.SetOwnSlot(3);
    s.GetRuleSnapshot()[0] = 1;  // capital battle
    s.SetResult(3, 2, c.nKills);
    s.SetResult(3, 3, c.nDeaths);
    s.SetResult(3, 10, c.nPoints);
    s.SetExperience(8800);
    s.CommitOnlineResult();
    EXPECT_EQ(s.GetResult(3, 8), c.nValuation) << c.nKills << "/" << c.nDeaths;
    EXPECT_EQ(s.GetStat(4008), c.nValuation);
    EXPECT_EQ(s.GetStat(4009), c.nValuation);
    EXPECT_EQ(s.GetStat(1003), c.nPoints);
    // 8800 + 1000 = 9800 lies above the last level's start, so 9000 is kept, while the points are
    // added in full.
    EXPECT_EQ(s.GetExperience(), c.nPoints ? 9000 : 8800);  // capped at the level-10 threshold
    EXPECT_EQ(s.GetPoints(), c.nPoints);
    s.CommitOnlineResult();  // the second changes nothing once point-total is set
    if (c.nPoints) {
      EXPECT_EQ(s.GetStat(4008), c.nValuation);
      EXPECT_EQ(s.GetPoints(), c.nPoints);
    }
  }
  s.Reset();
  // Slots run from 0 to 15. With own slot 16 there is no result to commit, and the 5 points in
  // slot 0 belong to someone else.
  s.SetOwnSlot(16);
  s.SetResult(0, 10, 5);
  s.CommitOnlineResult();
  EXPECT_EQ(s.GetPoints(), 0);
}

TEST_F(StatsRecordTest, MissionPartSlotsAndSkills) {
  // On a tie the lower slot wins, so 2 comes before 5. A column in which no slot has a value, such
  // as 15, gives -1.
  s.SetResult(2, 14, 8);
  s.SetResult(5, 14, 8);
  EXPECT_EQ(s.FindTopSlot(14), 2);
  EXPECT_EQ(s.FindTopSlot(38), -1);
  EXPECT_EQ(s.FindTopSlot(15), -1);
  s.SetOwnSlot(9);
  // Column 27 is special: the own slot 9 is returned with 1, although slot 4 holds 50.
  s.SetResult(9, 27, 1);
  s.SetResult(4, 27, 50);
  EXPECT_EQ(s.FindTopSlot(27), 9);
  s.SetResult(16, 0, 1);
  EXPECT_EQ(s.GetResult(16, 0), 0);
  s.AddMissionValue(5, 3);
  EXPECT_EQ(s.GetMissionValue(5), 0);
  // There are two places for new skills. The repeated 7 is dropped as a duplicate and the 9
  // because both places are taken; an index without a skill gives -1.
  s.RegisterNewSkill(7);
  s.RegisterNewSkill(7);
  s.RegisterNewSkill(8);
  s.RegisterNewSkill(9);
  EXPECT_EQ(s.GetNewSkillCount(), 2);
  EXPECT_EQ(s.GetNewSkill(1), 8);
  EXPECT_EQ(s.GetNewSkill(2), -1);
  s.AddAircraftCounter(0, 1);
  // Restoring takes back what was added after the snapshot: 1 + 4 returns to 1.
  s.SnapshotAircraftCounters();
  s.AddAircraftCounter(0, 4);
  s.RestoreAircraftCounters();
  EXPECT_EQ(s.GetAircraftCountersAt(0)->anCounter[0], 1);
}

// A level begins exactly at its threshold: 999 is still level 1 and 1000 is level 2. Progress is
// the part of the way to the next level, (1250 - 1000) / 1000 = 0.25, and the top level counts as
// complete with 1.0.
TEST(LevelDataBaseTest, LevelsProgressAndBadTables) {
  COrv7LevelDataBase db;
  EXPECT_EQ(db.GetLevel(123456), 1);  // no table
  std::vector<int32_t> t = TenLevels();
  ASSERT_TRUE(db.SetTable(t.data(), t.size() * 4));
  EXPECT_EQ(db.GetLevel(999), 1);
  EXPECT_EQ(db.GetLevel(1000), 2);
  EXPECT_EQ(db.GetLevel(9500), 10);
  EXPECT_FLOAT_EQ(db.GetProgress(9500), 1.0f);
  EXPECT_FLOAT_EQ(db.GetProgress(1250), 0.25f);
  EXPECT_EQ(db.GetMaxExperience(), 9000);
  // A count the blob cannot hold, a negative count and a short blob load as empty.
  t[2] = 11;
  EXPECT_FALSE(db.SetTable(t.data(), t.size() * 4));
  EXPECT_EQ(db.GetCount(), 0);
  t[2] = -1;
  EXPECT_FALSE(db.SetTable(t.data(), t.size() * 4));
  EXPECT_FALSE(db.SetTable(t.data(), 8));
  EXPECT_EQ(db.GetLevel(5000), 1);
}

// GetStatsRecord refers to the statistics inside the running save record, so resetting the save
// clears stat 7001 and loading the buffer brings the 12 back. The final Reset leaves the global
// record fresh for other tests.
TEST(StatsRecordSaveTest, TheSaveRecordCarriesTheStatistics) {
  COrv7SaveProperty& save = GetSaveRecord();
  save.Reset();
  GetStatsRecord().AddStat(7001, 12);
  std::vector<uint8_t> buf(COrv7SaveProperty::kRecordSize);
  uint32_t uAt = 0;
  save.Write(buf.data(), &uAt);
  save.Reset();
  EXPECT_EQ(GetStatsRecord().GetStat(7001), 0);
  ASSERT_EQ(LoadSaveRecord(buf.data(), static_cast<uint32_t>(buf.size())), 1);
  EXPECT_EQ(GetStatsRecord().GetStat(7001), 12);
  save.Reset();
}

}  // namespace
