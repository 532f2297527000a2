// The mission, tips and keyed-table accessors and the tips picker over blobs built here.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "app/info/InfoTables.h"
#include "core/RelOffset.h"
#include "core/math/Random.h"
#include "game/object/info/AircraftInformation.h"
#include "save/CurrentSetup.h"

using ORV::COrv7MissionInformation;
using ORV::COrv7TipsInformation;

namespace {

// Builds small information tables byte by byte and reads them back through the accessors, so that
// each expected number can be traced to an offset written here. Put and PutF write single words;
// TipsBlob, MissionBlob and Keyed lay out whole blobs with them. A test hands its blob to a table,
// queries it, and keeps the blob alive for as long as the table is attached, since the tables work
// on the caller's memory. Some tests use local tables, others the shared instances, which they
// detach at the end.
void Put(std::vector<uint8_t>& b, size_t at, int32_t v) { ORV::RelWriteU32(&b[at], static_cast<uint32_t>(v)); }
// The float's bits are copied with memcpy because reading them through a cast pointer would break
// the aliasing rules.
void PutF(std::vector<uint8_t>& b, size_t at, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  ORV::RelWriteU32(&b[at], u);
}

// Tips: category c holds anCounts[c] entries with ids 1000 c + i (flags from uRestricted, bit
// per entry of category 0), then the mission entries.
struct MissionTips {
  int32_t nMission;
  int32_t anTip[6];
  float fChance;
  int32_t nValue;
};
// The blob is a 48-byte header, with the category counts from offset 8 and the mission count at
// 36, then 12-byte tips, then 36-byte mission entries. Pass at most seven counts: an eighth would
// land on the mission count. Two tips and two missions give 48 + 24 + 72 = 144 bytes.
std::vector<uint8_t> TipsBlob(const std::vector<int32_t>& counts, uint32_t uRestricted,
                              const std::vector<MissionTips>& missions) {
  int32_t nTotal = 0;
  for (int32_t n : counts) nTotal += n;
  std::vector<uint8_t> b(48 + nTotal * 12 + missions.size() * 36, 0);
  for (size_t c = 0; c < counts.size(); ++c) Put(b, 8 + c * 4, counts[c]);
  Put(b, 36, static_cast<int32_t>(missions.size()));
  size_t at = 48;
  for (size_t c = 0; c < counts.size(); ++c) {
    for (int32_t i = 0; i < counts[c]; ++i, at += 12) {
      // Ids start at 1 within a category because the picker answers 0 for no tip. The first tip of
      // category 1 is 1001, and restriction bit i belongs to id i + 1.
      Put(b, at, static_cast<int32_t>(1000 * c) + i + 1);
      if (c == 0 && (uRestricted >> i) & 1u) Put(b, at + 8, 1);
    }
  }
  for (const MissionTips& m : missions) {
    Put(b, at, m.nMission);
    for (int i = 0; i < 6; ++i) Put(b, at + 4 + i * 4, m.anTip[i]);
    PutF(b, at + 28, m.fChance);
    Put(b, at + 32, m.nValue);
    at += 36;
  }
  return b;
}

class Tips : public testing::Test {
protected:
  void TearDown() override {
    tips.ReleaseTable();  // writes the loaded slots back: the blob must still be alive
    // The selector is global: a 3 left behind would let restricted tips into later tests.
    ORV::GameModeSelector = 0;
  }
  // Declared before tips, so it is destroyed after it.
  std::vector<uint8_t> blob;
  COrv7TipsInformation tips;
};

TEST_F(Tips, CountsAndMissionEntries) {
  blob = TipsBlob({2, 3, 0, 0, 0, 0, 1}, 0, {{5, {5, 9, 0, 7, 0, 0}, 0.0f, 4}, {6, {1, 2, 3, 4, 5, 6}, 0.0f, 0}});
  ASSERT_EQ(tips.SetTable(blob.data(), blob.size()), ORV::kInfoTableOk);
  EXPECT_EQ(tips.GetTotalCount(), 6);
  EXPECT_EQ(tips.GetCategoryCount(1), 3);
  EXPECT_EQ(tips.GetCategoryCount(7), 0);
  EXPECT_EQ(tips.GetMissionEntryCount(), 2);
  // Counting stops at the first zero. Mission 5 has 5, 9, 0, 7, 0, 0, so the 7 is not reached.
  EXPECT_EQ(tips.GetMissionTipCount(5), 2);
  EXPECT_EQ(tips.GetMissionTipCount(6), 6);
  EXPECT_EQ(tips.GetMissionTipCount(7), 0);
  EXPECT_EQ(tips.GetMissionEntryValue(5), 4);
  EXPECT_EQ(tips.GetMissionEntryValue(7), 1);  // absent
  EXPECT_EQ(tips.GetMissionEntryText(5), 5);
  tips.ReleaseTable();
  EXPECT_EQ(tips.GetMissionEntryValue(5), 1);  // no table
  EXPECT_EQ(tips.PickCategoryTip(0), 0);
  EXPECT_EQ(tips.PickTip(5), 0);
}

TEST_F(Tips, TwoTipsNeverRepeat) {
  blob = TipsBlob({2, 1}, 0, {});
  ASSERT_EQ(tips.SetTable(blob.data(), blob.size()), ORV::kInfoTableOk);
  ORV::CrtSeed(1);
  int32_t nLast = tips.PickCategoryTip(0);
  // With two tips, barring the last one leaves a single choice, so the picks must alternate.
  for (int i = 0; i < 200; ++i) {
    const int32_t n = tips.PickCategoryTip(0);
    ASSERT_NE(n, nLast) << i;
    nLast = n;
  }
  // A category of one tip gives it every time, remembered as index 0.
  EXPECT_EQ(tips.PickCategoryTip(1), 1001);
  EXPECT_EQ(tips.PickCategoryTip(1), 1001);
  EXPECT_EQ(tips.m_nLastCategory, 1);
  EXPECT_EQ(tips.m_nLastIndex, 0);
}

TEST_F(Tips, RestrictedTipsOnlyWhileTheSelectorIsThree) {
  blob = TipsBlob({4}, 0x4u, {});  // tip 3 is restricted
  ASSERT_EQ(tips.SetTable(blob.data(), blob.size()), ORV::kInfoTableOk);
  ORV::CrtSeed(7);
  std::set<int32_t> seen;
  // 300 draws leave practically no chance that an allowed tip fails to turn up, so the set can be
  // compared exactly.
  for (int i = 0; i < 300; ++i) seen.insert(tips.PickCategoryTip(0));
  EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 4}));
  ORV::GameModeSelector = 3;
  seen.clear();
  for (int i = 0; i < 300; ++i) seen.insert(tips.PickCategoryTip(0));
  EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 3, 4}));
}

TEST_F(Tips, TheMissionChanceDecidesBetweenMissionAndCategoryTips) {
  blob =
      TipsBlob({2}, 0, {{5, {51, 52, 0, 0, 0, 0}, 1.0f, 0}, {6, {61, 62, 0, 0, 0, 0}, 0.0f, 0}});
  ASSERT_EQ(tips.SetTable(blob.data(), blob.size()), ORV::kInfoTableOk);
  ORV::CrtSeed(3);
  // A chance of 1 takes the mission's own tips and 0 never does, so both outcomes are certain
  // whatever the random numbers are. Mission 9, below, has no entry and gets 0 rather than a
  // category tip.
  for (int i = 0; i < 100; ++i) {
    const int32_t a = tips.PickTip(5);
    EXPECT_TRUE(a == 51 || a == 52) << a;
    const int32_t b = tips.PickTip(6);  // no aircraft: category 0
    EXPECT_TRUE(b == 1 || b == 2) << b;
  }
  EXPECT_EQ(tips.PickTip(9), 0);
}

TEST(TipsCategory, ThePlayerAircraftsCategoryPicksTheTipCategory) {
  // One aircraft table: a 16-byte header with the count in word 2, then a 208-byte record that
  // starts with its id.
  std::vector<uint32_t> block((16 + 208) / 4, 0);
  block[2] = 1;
  block[4] = 0x30001;
  ORV::CreateAircraftInformation(block.data(), block.size() * 4);
  GetCurrentSetupRecord().anWord[5] = 0x30001;
  const struct {
    int32_t nCategory, nTips;
  } kCases[] = {{2, 1}, {3, 3}, {4, 4}, {5, 2}, {6, 5}, {0, 0}, {7, 0}};
  for (const auto& c : kCases) {
    // Offset 88 of the record is word 4 + 22 = 26. The block is changed after the table was
    // created, and the lookup sees each new value because the table reads this memory and not a
    // copy.
    block[4 + 88 / 4] = static_cast<uint32_t>(c.nCategory);
    EXPECT_EQ(ORV::CategoryForPlayerAircraft(), c.nTips) << c.nCategory;
  }
  // Category 1 is drawn by chance between tip categories 0 and 1, so it is called often enough to
  // see both.
  block[4 + 88 / 4] = 1;
  std::set<int32_t> seen;
  for (int i = 0; i < 50; ++i) seen.insert(ORV::CategoryForPlayerAircraft());
  EXPECT_EQ(seen, (std::set<int32_t>{0, 1}));
  // No record here has id 0, so the answer falls back to category 0. This also clears the shared
  // setup record for later tests.
  GetCurrentSetupRecord().anWord[5] = 0;
  EXPECT_EQ(ORV::CategoryForPlayerAircraft(), 0);
  ORV::DestroyAircraftInformation();
}

// Missions: ids 10, 20, 30; names "M10".. ; categories 1, 2, 1; next mission of 10 is 20; mission
// 20 has two aircraft entries.
std::vector<uint8_t> MissionBlob() {
  const size_t kRec = COrv7MissionInformation::kRecordSize;
  // The aircraft entries, 56 bytes each, follow directly after the three mission records.
  const size_t nList = 12 + 3 * kRec;
  std::vector<uint8_t> b(nList + 2 * 56, 0);
  Put(b, 8, 3);
  const int32_t kCategory[3] = {1, 2, 1};
  for (int i = 0; i < 3; ++i) {
    const size_t r = 12 + i * kRec;
    std::snprintf(reinterpret_cast<char*>(&b[r]), 32, "M%d", 10 * (i + 1));
    Put(b, r + 32, 10 * (i + 1));
    Put(b, r + 40, kCategory[i]);
    // The link of mission 30 names 40, which has no record.
    Put(b, r + 100, 10 * (i + 2));
    PutF(b, r + 148, 1.0f + i);
  }
  std::memset(&b[12 + 2 * kRec], 'x', 32);  // a name of all 32 bytes, not terminated
  // Mission 20 is record 1: its entry count goes to 80 and the entries' offset, measured from the
  // start of the blob, to 84. Missions 10 and 30 keep 0 there and so have empty lists.
  Put(b, 12 + kRec + 80, 2);
  Put(b, 12 + kRec + 84, static_cast<int32_t>(nList));
  for (int e = 0; e < 2; ++e) {
    const size_t at = nList + e * 56;
    Put(b, at, 500 + e);
    Put(b, at + 4, e);
    // Four pairs of key and value fill offsets 12 to 43, just below the word at 44. The last pair
    // of entry 1 is 63 and 613.
    for (int k = 0; k < 4; ++k) {
      Put(b, at + 12 + k * 8, 60 + k);
      Put(b, at + 16 + k * 8, 600 + 10 * e + k);
    }
    Put(b, at + 44, 44);
    Put(b, at + 52, 0x52);
  }
  return b;
}

TEST(MissionAccessors, NamesCountsAndLinks) {
  std::vector<uint8_t> blob = MissionBlob();
  COrv7MissionInformation info;
  ASSERT_EQ(info.SetTable(blob.data(), blob.size()), ORV::kInfoTableOk);
  EXPECT_EQ(info.GetCount(), 3);
  EXPECT_EQ(info.CountCategory1(), 2);
  EXPECT_EQ(info.CountCategory2(), 1);
  EXPECT_EQ(info.CountCategory3(), 0);
  EXPECT_EQ(info.FirstCategory1Id(), 10);
  EXPECT_TRUE(info.IsCategory2(20));
  EXPECT_EQ(info.FindIdByName("M20"), 20);
  EXPECT_EQ(info.FindIdByName(std::string(32, 'x').c_str()), 30);
  // Names match as a whole, and M2 is only the start of M20. Likewise 40 letters fail below
  // although their first 32 equal the name of mission 30.
  EXPECT_EQ(info.FindIdByName("M2"), 0);
  EXPECT_EQ(info.FindIdByName(std::string(40, 'x').c_str()), 0);
  EXPECT_STREQ(info.GetName(10), "M10");
  EXPECT_EQ(info.GetName(99), nullptr);
  // This finds the mission whose link names the given one: 10 links to 20, and nothing links to
  // 10.
  EXPECT_EQ(info.FindPreviousMission(20), 10);
  EXPECT_EQ(info.FindPreviousMission(10), 0);
  EXPECT_EQ(info.GetFollowingRecordId(10), 20);
  EXPECT_EQ(info.GetFollowingRecordId(30), 0);  // the last record is not searched
  ASSERT_NE(info.GetVectorA(20), nullptr);
  EXPECT_EQ(info.GetVectorA(20)[0], 2.0f);
  info.ReleaseTable();
}

TEST(MissionAccessors, AircraftEntriesByIndex) {
  std::vector<uint8_t> blob = MissionBlob();
  COrv7MissionInformation info;
  ASSERT_EQ(info.SetTable(blob.data(), blob.size()), ORV::kInfoTableOk);
  EXPECT_EQ(info.GetAircraftEntryCount(20), 2);
  EXPECT_EQ(info.GetAircraftEntryKey(20, 1), 501);
  EXPECT_TRUE(info.IsAircraftEntryFlag(20, 1));
  EXPECT_FALSE(info.IsAircraftEntryFlag(20, 0));
  // 600 + 10 * 1 + 3 for entry 1, pair 3. Pairs run from 0 to 3, so index 4 gives 0.
  EXPECT_EQ(info.GetAircraftEntryPairValue(20, 1, 3), 613);
  EXPECT_EQ(info.GetAircraftEntryPairValue(20, 1, 4), 0);
  // Here the last argument is a pair's key, not its position: 62 is the key of pair 2.
  EXPECT_EQ(info.FindAircraftEntryPair(20, 0, 62), 602);
  EXPECT_EQ(info.FindAircraftEntryPair(20, 0, 99), 0);
  EXPECT_EQ(info.GetAircraftEntry44(20, 0), 44);
  EXPECT_EQ(info.GetAircraftEntryFlags(20, 1), 0x52);
  EXPECT_EQ(info.GetAircraftEntryKey(20, 2), 0);  // outside the list
  EXPECT_EQ(info.FindAircraftEntryIndex(20, 501), 1);
  // An absent key gives 0, which is also the index of the first entry, so a 0 alone does not prove
  // that the key is there.
  EXPECT_EQ(info.FindAircraftEntryIndex(20, 999), 0);
  EXPECT_EQ(info.FindAircraftEntryIndex(10, 501), 0);  // an empty list
  EXPECT_EQ(info.FindAircraftEntryIndex(0, 501), 0);
  info.ReleaseTable();
}

TEST(MissionAccessors, TableColumnCountsStopAtTheBlobsEnd) {
  std::vector<uint8_t> blob = MissionBlob();
  // Mission 10's table: its last two words of the blob.
  Put(blob, 12 + 0x38, static_cast<int32_t>(blob.size() - 8));
  COrv7MissionInformation info;
  ASSERT_EQ(info.SetTable(blob.data(), blob.size()), ORV::kInfoTableOk);
  // Two words of room cut larger counts to 2. 0x7FFFFFFF columns of four bytes overflow 32 bits,
  // so the limit has to hold for such a count as well. Counts below 1 and an unknown mission give
  // 0.
  const struct {
    int32_t nMission, nCount, nColumns;
  } cases[] = {{10, 1, 1}, {10, 2, 2}, {10, 3, 2}, {10, 0x7FFFFFFF, 2}, {10, 0, 0}, {10, -5, 0}, {99, 1, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(info.CountTableColumns(c.nMission, c.nCount), c.nColumns) << c.nMission << " " << c.nCount;
  info.ReleaseTable();
}

// The count is written as given, not taken from the records, so a test can claim more records than
// the blob holds. Words that are not listed stay 0.
std::vector<uint8_t> Keyed(size_t nRecord, int32_t nCount, const std::vector<std::vector<int32_t>>& records) {
  std::vector<uint8_t> b(12 + records.size() * nRecord, 0);
  Put(b, 8, nCount);
  for (size_t i = 0; i < records.size(); ++i)
    for (size_t w = 0; w < records[i].size(); ++w) Put(b, 12 + i * nRecord + w * 4, records[i][w]);
  return b;
}

TEST(KeyedTables, ThirtyTwoByteRecordsKeyedAtFour) {
  float f = 2.5f;
  int32_t nBits;
  std::memcpy(&nBits, &f, 4);
  // Word w lands at offset 4 * w: the key 7 at 4, 16 at 0x10 and the float's bits at 0x1C.
  const std::vector<uint8_t> b = Keyed(32, 2, {{0, 7, 8, 0, 16, 20, 5, nBits}, {0, 9, 1, 0, 0, 0, -1, 0}});
  ORV::COrv7ObjectivesUpdateInformation& t = ORV::COrv7ObjectivesUpdateInformation::GetInstance();
  t.SetTable(b.data(), b.size());
  EXPECT_EQ(t.GetCount(), 2);
  EXPECT_TRUE(t.Exists(7));
  EXPECT_FALSE(t.Exists(8));
  EXPECT_EQ(t.GetValue08(7), 8);
  EXPECT_EQ(t.GetValue10(7), 16);
  EXPECT_EQ(t.GetValue14(7), 20);
  EXPECT_EQ(t.GetValue18(7), 5u);
  EXPECT_EQ(t.GetValue18(9), 10u);  // -1 read as unsigned, at most 10
  EXPECT_FLOAT_EQ(t.GetValue1C(7), 2.5f);
  // One missing byte rejects the whole table, so even key 7 is gone although its own record still
  // fits.
  t.SetTable(b.data(), b.size() - 1);  // the second record does not fit: no records
  EXPECT_FALSE(t.Exists(7));
  // The shared instance is detached before the local blob goes.
  t.SetTable(nullptr, 0);
  EXPECT_EQ(t.GetCount(), 0);
}

TEST(KeyedTables, SixteenByteAndTextKeyedRecords) {
  const std::vector<uint8_t> b16 = Keyed(16, 2, {{3, 30, 31, 1}, {4, 40, 41, 2}});
  const ORV::CKeyedTable16 t16(b16.data(), b16.size());
  EXPECT_EQ(t16.GetValue4(4), 40);
  EXPECT_EQ(t16.GetValue8(3), 31);
  EXPECT_TRUE(t16.GetFlag(3));
  // The fourth word is 2 here, so the flag is more than a test for non-zero.
  EXPECT_FALSE(t16.GetFlag(4));
  EXPECT_EQ(t16.FindRecord(5), nullptr);
  const std::vector<uint8_t> bt = Keyed(8, 2, {{0x1234, 7}, {0x5678, 8}});
  const ORV::CKeyedTableText tt(bt.data(), bt.size());
  EXPECT_EQ(tt.GetValue(0x5678), 8);
  // The reverse lookup goes from value to key, with 0 for none.
  EXPECT_EQ(tt.FindKey(7), 0x1234);
  EXPECT_EQ(tt.FindKey(9), 0);
  const ORV::CKeyedTableText bad(bt.data(), 12 + 8);  // count 2 in room for one
  EXPECT_EQ(bad.GetValue(0x1234), 0);
}

}  // namespace

namespace {

// Start-up and downloadable content attach the package's items; what is missing keeps or clears
// its table as each table's rule says.
TEST(AttachTables, MissingItemsKeepOrClearTheirTables) {
  std::vector<uint32_t> aircraft((16 + 2 * 208) / 4, 0);
  aircraft[2] = 2;
  std::vector<uint8_t> missions(12, 0);
  static const uint8_t objects[12] = {}, objectives[12] = {};
  std::vector<uint8_t> tips = TipsBlob({1}, 0, {});
  ORV::SInfoTableItem items[6] = {{aircraft.data(), aircraft.size() * 4}, {missions.data(), missions.size()},
                                  {nullptr, 0}, {const_cast<uint8_t*>(objects), sizeof objects},
                                  {tips.data(), tips.size()}, {const_cast<uint8_t*>(objectives), sizeof objectives}};
  // The result is the number of aircraft, 2, and not the number of items attached, which is 5.
  EXPECT_EQ(ORV::AttachInformationTables(items), 2);
  EXPECT_EQ(COrv7MissionInformation::GetInstance().GetTable(), missions.data());
  EXPECT_EQ(COrv7TipsInformation::GetInstance().GetTable(), tips.data());

  // The content's package lacks items 1, 3, 4 and 5 and has a table of one aircraft.
  std::vector<uint32_t> content((16 + 208) / 4, 0);
  content[2] = 1;
  ORV::SInfoTableItem later[6] = {{content.data(), content.size() * 4}, {nullptr, 0}, {nullptr, 0},
                                  {nullptr, 0}, {nullptr, 0}, {nullptr, 0}};
  // Missions, objects and tips stay on the first package's memory, which must therefore outlive
  // this call; only the objectives are cleared.
  EXPECT_EQ(ORV::AttachInformationTables(later), 1);
  EXPECT_EQ(ORV::COrv7AircraftInformation::GetInstance()->GetCount(), 1);
  EXPECT_EQ(COrv7MissionInformation::GetInstance().GetTable(), missions.data());
  EXPECT_EQ(ORV::COrv7ObjectInformation::GetInstance().GetTable(), objects);
  EXPECT_EQ(COrv7TipsInformation::GetInstance().GetTable(), tips.data());
  EXPECT_EQ(ORV::COrv7ObjectivesUpdateInformation::GetInstance().GetTable(), nullptr);

  // An aircraft table whose count does not fit its item answers empty.
  content[2] = 5;
  // Five records need 16 + 5 * 208 = 1056 bytes and the item has 224. Its one record is zeroed and
  // would match id 0, so the false below comes from the rejected count.
  EXPECT_EQ(ORV::AttachInformationTables(later), 0);
  EXPECT_FALSE(ORV::COrv7AircraftInformation::GetInstance()->Exists(0));

  // The shared tables point into this test's local vectors, so they are released before those are
  // destroyed.
  COrv7MissionInformation::GetInstance().ReleaseTable();
  COrv7TipsInformation::GetInstance().ReleaseTable();
  ORV::COrv7ObjectInformation::GetInstance().SetTable(objectives, 0);
  ORV::DestroyAircraftInformation();
}

}  // namespace
