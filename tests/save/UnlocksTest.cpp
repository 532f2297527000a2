/*
 * Exercises the saved unlock list and the table-driven unlock database, which both read progress
 * from the one global save record. A test puts sorties, stats or campaign results into that
 * record, lets Update or one of the Collect calls work out what is new, and then reads levels,
 * announcement codes or results back. In the list a level of 1 means new and still to be
 * announced, and 2 means noted. The database must be given a table through SetTable before its
 * conditions can be checked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fakes/SkillTables.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/progression/ProgressionWorld.h"
#include "save/progression/UnlockList.h"

namespace {

// Packs the base number into the upper 16 bits with 1 below it: base 4 gives 0x40001.
constexpr int32_t Aircraft(int32_t nBase) { return (nBase << 16) | 1; }

struct UnlocksTest : ::testing::Test {
  void SetUp() override { GetSaveRecord().Reset(); }
  // The progression world, the unlock database and the save record are global, so whatever a test
  // installs would carry over into the next one.
  void TearDown() override {
    SetProgressionWorld(SOrv7ProgressionWorld{});
    COrv7StatsManager::GetInstance().GetUnlockDataBase().Clear();
    GetSaveRecord().Reset();
  }
  // Bound while the fixture is constructed, before SetUp resets the record, so the tests rely on
  // Reset keeping the same list object.
  COrv7SavePropertyUnlockList& list = GetSaveRecord().GetUnlockList();
};

TEST_F(UnlocksTest, RaiseNeverLowersAndAnnouncementsGoLowestKeyFirst) {
  list.Raise(21, 2);
  list.Raise(21, 1);
  EXPECT_EQ(list.GetLevel(21), 2);
  list.Raise(30, 0);
  list.Raise(30, 1);
  // An entry first stored at level 0 can still be raised.
  EXPECT_EQ(list.GetLevel(30), 1);
  list.Clear();
  list.Raise(54, 1);
  list.Raise(20, 1);  // never announced
  list.Raise(2, 1);
  int32_t nCode = 0;
  // The keys went in as 54, 20, 2. Key 2 is found first because it is the lowest key with a code,
  // not the first added.
  EXPECT_EQ(list.FindAnnouncement(&nCode), 2);
  EXPECT_EQ(nCode, 1001);
  // Keys 2 and 54 count; key 20 is at level 1 too but has no announcement.
  EXPECT_EQ(list.CountNew(nullptr), 2);
  list.Raise(2, 2);
  EXPECT_EQ(list.FindAnnouncement(&nCode), 54);
  EXPECT_EQ(nCode, 1006);
  list.Raise(54, 2);
  EXPECT_EQ(list.FindAnnouncement(&nCode), -1);
  // With nothing left to announce, the code is set to -1 as well, so the 1006 from the call before
  // does not linger.
  EXPECT_EQ(nCode, -1);
  const struct {
    int32_t nKey, nCode;
  } codes[] = {{19, 1002}, {22, 1003}, {23, 1004}, {159, 1004}, {53, 1005}, {151, 1007}, {157, 1013}, {1, 0}, {158, 0}};
  for (const auto& c : codes) EXPECT_EQ(COrv7SavePropertyUnlockList::GetAnnouncementCode(c.nKey), c.nCode) << c.nKey;
}

TEST_F(UnlocksTest, SavedFormAndHostileCounts) {
  std::vector<uint8_t> buf(2052, 0xEE);
  uint32_t uAt = 0;
  list.Write(buf.data(), &uAt);
  // The saved size does not depend on how much is held: 2052 is 4 + 256 * 8, and 257 is the count
  // refused further down.
  EXPECT_EQ(uAt, 2052u);
  // The buffer started as 0xEE, so an empty list has written every byte, unused room included.
  EXPECT_EQ(buf, std::vector<uint8_t>(2052, 0));
  list.Raise(7, 1);
  list.Raise(8, 2);
  uAt = 0;
  list.Write(buf.data(), &uAt);
  COrv7SavePropertyUnlockList copy;
  copy.Raise(99, 1);  // replaced
  uAt = 0;
  ASSERT_TRUE(copy.Read(buf.data(), &uAt, 0));
  EXPECT_EQ(uAt, 2052u);
  EXPECT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(copy.GetLevel(8), 2);
  EXPECT_EQ(copy.GetLevel(99), 0);
  const uint32_t uBad = 257;
  std::memcpy(buf.data(), &uBad, 4);
  uAt = 0;
  EXPECT_FALSE(copy.Read(buf.data(), &uAt, 0));
  // A refused read leaves the two entries of the earlier good read in place.
  EXPECT_EQ(copy.GetCount(), 2);
}

// Three aircraft in unlock order: base 4 (order 1), base 9 (order 2), base 6 (order 3, flagged).
SOrv7ProgressionWorld ThreeAircraft() {
  SOrv7ProgressionWorld w;
  // Orders count from 1, and -1 answers for an order with no aircraft.
  w.pfnAircraftByUnlockOrder = [](int32_t n) { return n == 1 ? Aircraft(4) : n == 2 ? Aircraft(9) : n == 3 ? Aircraft(6) : -1; };
  w.pfnAircraftFlagB8 = [](int32_t id) { return id == Aircraft(6); };
  return w;
}

TEST_F(UnlocksTest, OfTwoNewAircraftOnlyTheFirstIsAnnounced) {
  SetProgressionWorld(ThreeAircraft());
  COrv7SavePropertyStats& stats = GetSaveRecord().GetStats();
  stats.AddAircraftSortie(Aircraft(4), 1);
  stats.AddAircraftSortie(Aircraft(9), 1);
  list.Update();
  EXPECT_EQ(list.GetLevel(18), 0);
  int32_t n;
  // GetState tells a held key from a missing one, which GetLevel cannot, as it gives 0 for both.
  // Key 23 is new, while key 24 goes straight to 2 and so is never announced.
  ASSERT_TRUE(list.GetState(23, &n));
  EXPECT_EQ(n, 1);
  ASSERT_TRUE(list.GetState(24, &n));
  EXPECT_EQ(n, 2);
  EXPECT_FALSE(list.GetState(159, &n));
  // Once one was announced, the next aircraft flown is noted without an announcement.
  list.Raise(23, 2);
  stats.AddAircraftSortie(Aircraft(6), 1);
  list.Update();
  // The flagged aircraft shows under key 159, already at level 2.
  EXPECT_EQ(list.GetLevel(159), 2);
  int32_t nCode;
  EXPECT_EQ(list.FindAnnouncement(&nCode), -1) << nCode;
}

TEST_F(UnlocksTest, AnEmptyMissionTableIsNoProgress) {
  SOrv7ProgressionWorld w;
  w.pfnMissionCount = [] { return 0; };
  w.pfnMissionIdAt = [](int32_t) { return 0; };
  SetProgressionWorld(w);
  list.Update();
  EXPECT_EQ(list.GetCount(), 0);  // no "every mission played" (key 53)
  COrv7UnlockDataBase& db = COrv7StatsManager::GetInstance().GetUnlockDataBase();
  std::vector<int32_t> t = {0, 0, 1, 4, 3, 22, 0};  // call sign 3 when every mission has rank 3
  // Seven words: two leading zeros, a count of 1, then one entry of kind 4, item 3, condition 22,
  // threshold 0. With no missions, "every mission" must not come out true.
  ASSERT_TRUE(db.SetTable(t.data(), t.size() * 4));
  EXPECT_FALSE(db.CheckCondition(0));
}

TEST_F(UnlocksTest, CampaignClearRaisesItsKeys) {
  GetSaveRecord().GetCampaign().m_nClearCount = 1;
  GetSaveRecord().GetCampaign().m_nClearedHard = 1;
  list.Update();
  const int32_t kStates[][2] = {{1, 0}, {21, 1}, {22, 2}, {54, 1}, {20, 1}, {19, 1}, {158, 0}};
  for (const auto& k : kStates) {
    // Starts at -1 so that a key GetState did not fill in shows up in the comparison.
    int32_t n = -1;
    EXPECT_TRUE(list.GetState(k[0], &n)) << k[0];
    EXPECT_EQ(n, k[1]) << k[0];
  }
  int32_t nCode;
  // Keys 19, 20, 21 and 54 are all at level 1. Key 19 is the lowest, and it has a code.
  EXPECT_EQ(list.FindAnnouncement(&nCode), 19);
  EXPECT_EQ(nCode, 1002);
}

// Builds the form SetTable takes: two zero words, the entry count, then four words per entry. Five
// entries make 3 + 5 * 4 = 23 words.
std::vector<int32_t> Table(const std::vector<COrv7UnlockDataBase::Entry>& entries) {
  std::vector<int32_t> t = {0, 0, static_cast<int32_t>(entries.size())};
  for (const auto& e : entries) t.insert(t.end(), {e.nItemKind, e.nItemId, e.nCondition, e.nThreshold});
  return t;
}

TEST_F(UnlocksTest, ConditionsCollectAndApply) {
  COrv7UnlockDataBase& db = COrv7StatsManager::GetInstance().GetUnlockDataBase();
  COrv7SavePropertyStats& stats = GetSaveRecord().GetStats();
  stats.AddStat(4004, 3);
  stats.AddAircraftExperience(Aircraft(5), 40);
  // Call sign 7 at 3 hero titles; aircraft 5 past 40 experience (not reached); an unknown kind;
  // an unknown condition; call sign 8 once every call sign is in (condition 26).
  std::vector<int32_t> t = Table({{4, 7, 2, 3}, {3, Aircraft(5), 17, 40}, {9, 1, 2, 0}, {4, 9, 99, 0}, {4, 8, 26, 0}});
  ASSERT_TRUE(db.SetTable(t.data(), t.size() * 4));
  // The argument is the entry's index in the table. Here the stat of 3 meets the threshold of 3,
  // whereas condition 17 in the next entry needs more than its threshold.
  EXPECT_TRUE(db.CheckCondition(0));
  EXPECT_FALSE(db.CheckCondition(1));  // equal is not greater
  EXPECT_FALSE(db.CheckCondition(3));
  db.CollectNewUnlocks();
  ASSERT_EQ(db.GetResultCount(), 1);  // 26 waits for call sign 9, which never comes
  EXPECT_EQ(db.GetNewUnlockAt(0)->nItemId, 7);
  EXPECT_EQ(db.GetNewUnlockAt(1), nullptr);
  db.ApplyNewUnlocks();
  EXPECT_TRUE(GetSaveRecord().GetOnline().IsCallSignUnlocked(7));
  EXPECT_FALSE(db.IsItemUnlocked(2));
  // A table whose count its bytes cannot hold loads as empty.
  t[2] = 6;
  // Six entries would need 27 words and 23 are given. The failed load also drops the table that
  // was there before.
  EXPECT_FALSE(db.SetTable(t.data(), t.size() * 4));
  EXPECT_EQ(db.GetEntryCount(), 0);
  db.CollectNewUnlocks();
  EXPECT_EQ(db.GetResultCount(), 0);
}

TEST_F(UnlocksTest, TheResultListRefusesWhatItCannotHold) {
  COrv7UnlockDataBase& db = COrv7StatsManager::GetInstance().GetUnlockDataBase();
  std::vector<COrv7UnlockDataBase::Entry> many;
  for (int32_t i = 0; i < 300; ++i) many.push_back({4, 1000 + i, 0, 0});  // level 0 reached by anyone
  std::vector<int32_t> t = Table(many);
  ASSERT_TRUE(db.SetTable(t.data(), t.size() * 4));
  db.CollectNewUnlocks();
  // All 300 entries are met, so the count stops at the capacity and the rest are left out.
  EXPECT_EQ(db.GetResultCount(), COrv7UnlockDataBase::kResultCapacity);
  db.CollectContentItems();
  // Collecting again starts a new result list; no kind 4 entry counts as a content item.
  EXPECT_EQ(db.GetResultCount(), 0);
}

TEST_F(UnlocksTest, PurchaseSkillNeedsThePoints) {
  fakes::SkillRow r{40};
  r.nPrice = 100;
  fakes::SkillRow next{41};
  fakes::LoadedSkills skills({r, next});
  COrv7UnlockDataBase& db = COrv7StatsManager::GetInstance().GetUnlockDataBase();
  // Skill 41 can be bought once one skill to buy is held.
  std::vector<int32_t> t = Table({{2, 40, 16, 0}, {2, 41, 16, 1}});
  ASSERT_TRUE(db.SetTable(t.data(), t.size() * 4));
  COrv7SavePropertyStats& stats = GetSaveRecord().GetStats();
  COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  stats.SetPoints(99);
  // One point short: neither the points nor the skill's state may change.
  EXPECT_FALSE(db.PurchaseSkill(40));
  EXPECT_EQ(stats.GetPoints(), 99);
  EXPECT_FALSE(online.IsSkillStateTwo(40));
  stats.SetPoints(150);
  EXPECT_TRUE(db.PurchaseSkill(40));
  EXPECT_EQ(stats.GetPoints(), 50);
  EXPECT_TRUE(online.IsSkillStateTwo(40));
  // Buying skill 40 also brings skill 41 up for sale, since its threshold of one held skill is now
  // met.
  EXPECT_TRUE(online.IsSkillStateOne(41));
  EXPECT_TRUE(db.IsListed(41));
  db.CollectPurchasedSkills();
  EXPECT_EQ(db.GetResultAt(0), 40);
  // Skill 41 is listed but not bought, so it is missing here; -1 marks the end of the results.
  EXPECT_EQ(db.GetResultAt(1), -1);
}

TEST_F(UnlocksTest, TheSaveRecordCarriesTheUnlockList) {
  list.Raise(53, 1);
  std::vector<uint8_t> buf(COrv7SaveProperty::kRecordSize);
  uint32_t uAt = 0;
  GetSaveRecord().Write(buf.data(), &uAt);
  GetSaveRecord().Reset();
  // Shows that the reset reached the list, so the level found after loading can have come from the
  // buffer alone.
  EXPECT_EQ(COrv7SavePropertyUnlockList::GetInstance().GetLevel(53), 0);
  ASSERT_EQ(LoadSaveRecord(buf.data(), static_cast<uint32_t>(buf.size())), 1);
  EXPECT_EQ(COrv7SavePropertyUnlockList::GetInstance().GetLevel(53), 1);
}

}  // namespace
