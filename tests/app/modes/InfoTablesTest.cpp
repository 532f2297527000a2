// The information tables over blobs built here.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/info/InfoTables.h"
#include "core/RelOffset.h"
#include "file/ProfileRecord.h"
#include "render/RenderPass.h"
#include "save/platform/Presence.h"
#include "save/ProfileManager.h"
#include "save/Property.h"

namespace {

using ORV::COrv7MissionInformation;
using ORV::COrv7TipsInformation;

// Checks the mission, tips, object and objective tables on byte blobs built in memory, then a few
// small accessors of the save, presence and render code. The mission and tips tests follow one
// path: a builder writes offsets or slots, SetTable validates the blob and rewrites those words in
// place, the getters read through them, and ReleaseTable puts the loaded bytes back. A copy taken
// before SetTable is therefore the reference for most comparisons. Builders and tests share the
// Put and Get helpers, so both use the same byte layout.
void Put(std::vector<uint8_t>& b, size_t at, int32_t v) { ORV::RelWriteU32(&b[at], static_cast<uint32_t>(v)); }
void PutF(std::vector<uint8_t>& b, size_t at, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  ORV::RelWriteU32(&b[at], u);
}
int32_t Get(const std::vector<uint8_t>& b, size_t at) { return ORV::RelReadS32(&b[at]); }

constexpr size_t kRec = COrv7MissionInformation::kRecordSize;
// An index equal to the record count gives the first byte after the records, which is where
// MissionBlob starts the column tables.
size_t RecordAt(int i) { return COrv7MissionInformation::kHeaderSize + static_cast<size_t>(i) * kRec; }

// Three records (ids 100, 200 and a second 100), then each record's column table (4 ints)
// and aircraft list (2 entries of 56 bytes).
std::vector<uint8_t> MissionBlob() {
  const int nRecords = 3;
  const size_t nTables = RecordAt(nRecords);
  // Three column tables of 16 bytes come first, then three lists of 112 bytes. The last list ends
  // exactly at the end of the blob, so cutting a single byte already breaks it.
  const size_t nLists = nTables + nRecords * 16;
  std::vector<uint8_t> b(nLists + nRecords * 2 * 56, 0);
  Put(b, 8, nRecords);
  const int32_t anId[3] = {100, 200, 100};
  for (int i = 0; i < nRecords; ++i) {
    const size_t r = RecordAt(i);
    Put(b, r + 0x20, anId[i]);
    // The duplicate id 100 in the third record has all ten low bits set, so IsFlag1(100) would
    // turn true if a lookup returned that record instead of the first.
    Put(b, r + 0x24, i == 0 ? 0x205 : 0x3FF);  // flags 0, 2 and 9 for the first
    Put(b, r + 0x28, 1 + i);
    Put(b, r + 0x2C, static_cast<int32_t>(0xABCD0000u + i));
    // As loaded, this offset and the one at 0x54 count from the start of the blob. SetTable turns
    // them into self-relative ones.
    Put(b, r + 0x38, static_cast<int32_t>(nTables + i * 16));
    Put(b, r + 0x40, 5);
    // Together with the 5 at 0x40 this forms the key for FindMissionInGroup: group 5, position 2
    // is the record with id 200.
    Put(b, r + 0x5C, 1 + i);
    PutF(b, r + 0x44, 1.5f + i);
    Put(b, r + 0x50, 2);
    Put(b, r + 0x54, static_cast<int32_t>(nLists + i * 112));
    Put(b, r + 0x64, anId[i] + 1);
    Put(b, r + 0x88, 0x1234 + i);
    b[r + 0xC8] = static_cast<uint8_t>(7 + i);
    // The value names its own place: record 1, column 3 holds 2003.
    for (int c = 0; c < 4; ++c) Put(b, nTables + i * 16 + c * 4, 1000 * (i + 1) + c);
    for (int e = 0; e < 2; ++e) {
      const size_t at = nLists + i * 112 + e * 56;
      Put(b, at, 10 + e);            // aircraft number
      Put(b, at + 8, 500 + 10 * i + e);
      // Five items lie 8 bytes apart from 0x0C, so item 4 sits at 0x2C and holds 74, and item 5
      // does not exist.
      for (int k = 0; k < 5; ++k) Put(b, at + 0x0C + k * 8, 70 + k);
    }
  }
  return b;
}

// Each test releases its table while the blob it relocated is still alive.
class MissionInformation : public testing::Test {
protected:
  // A new object for each test, separate from the singleton. It points into the test's vector, and
  // releasing writes to that memory, so the vector must not be resized or destroyed first.
  COrv7MissionInformation info;
};

// Holds only while nothing else in the process has set a table on the singleton. Without a table
// the getters answer 0, false or null.
TEST_F(MissionInformation, SingletonStartsEmpty) {
  COrv7MissionInformation& s = COrv7MissionInformation::GetInstance();
  EXPECT_EQ(&s, &COrv7MissionInformation::GetInstance());
  EXPECT_EQ(s.GetTable(), nullptr);
  EXPECT_EQ(s.GetCategory(100), 0);
  EXPECT_FALSE(s.IsFlag0(100));
  EXPECT_EQ(s.FindAircraftEntry(100, 10), nullptr);
  EXPECT_EQ(s.GetTableValue(100, 0), 0);
}

TEST_F(MissionInformation, RelocatesAndReleasesExactly) {
  std::vector<uint8_t> blob = MissionBlob();
  const std::vector<uint8_t> loaded = blob;
  ASSERT_EQ(info.SetTable(blob.data(), blob.size()), ORV::kInfoTableOk);
  // The offsets became self-relative in the same four bytes.
  const size_t r1 = RecordAt(1);
  // The new value is the old offset minus the position of the word itself: an offset of 1000
  // stored at byte 300 becomes 700.
  EXPECT_EQ(Get(blob, r1 + 0x38), Get(loaded, r1 + 0x38) - static_cast<int32_t>(r1 + 0x38));
  EXPECT_EQ(Get(blob, r1 + 0x54), Get(loaded, r1 + 0x54) - static_cast<int32_t>(r1 + 0x54));
  EXPECT_EQ(info.GetTableValue(200, 0), 2000);
  EXPECT_EQ(info.GetTableValue(200, 3), 2003);
  EXPECT_EQ(info.GetAircraftEntryValue(200, 11), 511);
  EXPECT_EQ(info.GetAircraftEntryField(200, 10, 4), 74);
  // Setting the same blob again changes nothing.
  ASSERT_EQ(info.SetTable(blob.data(), blob.size()), ORV::kInfoTableOk);
  // Subtracting the position a second time would send this read to the wrong place, so 2003 shows
  // the offsets were not relocated twice.
  EXPECT_EQ(info.GetTableValue(200, 3), 2003);
  info.ReleaseTable();
  EXPECT_EQ(blob, loaded);
  EXPECT_EQ(info.GetTable(), nullptr);
  EXPECT_EQ(info.GetCategory(200), 0);
}

TEST_F(MissionInformation, LookupsSeeTheFirstMatch) {
  std::vector<uint8_t> blob = MissionBlob();
  ASSERT_EQ(info.SetTable(blob.data(), blob.size()), ORV::kInfoTableOk);
  EXPECT_EQ(info.GetRecordCount(), 3);
  EXPECT_EQ(info.FindRecord(100), &blob[RecordAt(0)]);
  EXPECT_EQ(info.GetCategory(100), 1);
  EXPECT_EQ(info.GetCategory(200), 2);
  EXPECT_EQ(info.GetField2C(100), 0xABCD0000u);
  EXPECT_FLOAT_EQ(info.GetField44(100), 1.5f);
  EXPECT_EQ(info.GetNextMission(200), 201);
  EXPECT_EQ(info.GetCutscene3Id(200), 0x1235u);
  EXPECT_EQ(info.GetFieldC8(100), 7);
  EXPECT_EQ(info.GetTableValue(100, 1), 1001);
  EXPECT_EQ(info.GetAircraftEntryValue(100, 10), 500);
  EXPECT_TRUE(info.IsFlag0(100));
  EXPECT_FALSE(info.IsFlag1(100));
  EXPECT_TRUE(info.IsFlag2(100));
  EXPECT_TRUE(info.IsFlag9(100));
  EXPECT_FALSE(info.IsFlag8(100));
  EXPECT_EQ(info.FindMissionInGroup(5, 2), 200);
  // Position 3 belongs to the third record, which a lookup by id can't reach because the first
  // record has the same id.
  EXPECT_EQ(info.FindMissionInGroup(5, 3), 100);
  EXPECT_EQ(info.FindMissionInGroup(5, 4), 0);
  // Missing ids, columns, aircraft and items.
  EXPECT_EQ(info.FindRecord(300), nullptr);
  EXPECT_EQ(info.GetCategory(300), 0);
  EXPECT_FALSE(info.IsFlag0(300));
  EXPECT_EQ(info.FindAircraftEntry(100, 12), nullptr);
  EXPECT_EQ(info.GetAircraftEntryField(100, 10, 5), 0);
  EXPECT_EQ(info.GetAircraftEntryField(100, 10, -1), 0);
  EXPECT_EQ(info.GetTableValue(100, -1), 0);
  // The last record's table is the last thing before the lists; columns past the blob end
  // read 0, never out of bounds.
  EXPECT_EQ(info.GetTableValue(100, 1 << 28), 0);
  info.ReleaseTable();
}

TEST_F(MissionInformation, CountOfZeroOrBelowRelocatesNothing) {
  for (int32_t nCount : {0, -5}) {
    std::vector<uint8_t> blob = MissionBlob();
    Put(blob, 8, nCount);
    const std::vector<uint8_t> loaded = blob;
    ASSERT_EQ(info.SetTable(blob.data(), blob.size()), ORV::kInfoTableOk);
    // The records still contain offsets, but a count of 0 or -5 means none of them may be
    // rewritten, although the call succeeds.
    EXPECT_EQ(blob, loaded);
    EXPECT_EQ(info.GetRecordCount(), 0);
    EXPECT_EQ(info.FindRecord(100), nullptr);
    info.ReleaseTable();
    EXPECT_EQ(blob, loaded);
  }
  // A null blob is accepted whatever size comes with it, and leaves no table set.
  EXPECT_EQ(info.SetTable(nullptr, 100), ORV::kInfoTableOk);
  EXPECT_EQ(info.GetTable(), nullptr);
}

TEST_F(MissionInformation, BlobsThatDoNotFitAreRefusedUntouched) {
  // Each case damages a fresh blob and names the expected result. For example, three aircraft
  // entries need 168 bytes where the last list has only 112 left.
  struct SCase {
    const char* pszWhat;
    void (*pfnBreak)(std::vector<uint8_t>&);
    size_t nCut;  // bytes taken off the end
    int32_t nResult;
  } aCases[] = {
      {"header cut", [](std::vector<uint8_t>&) {}, 0, ORV::kInfoTableTooSmall},  // resized below
      {"count too large", [](std::vector<uint8_t>& b) { Put(b, 8, 5); }, 0, ORV::kInfoTableTooSmall},
      {"huge count", [](std::vector<uint8_t>& b) { Put(b, 8, 0x7FFFFFFF); }, 0, ORV::kInfoTableTooSmall},
      {"records cut", [](std::vector<uint8_t>&) {}, 0, ORV::kInfoTableTooSmall},
      {"table offset out", [](std::vector<uint8_t>& b) { Put(b, RecordAt(2) + 0x38, 0x7FFFFFF0); }, 0,
       ORV::kInfoTableBadOffset},
      {"list offset out", [](std::vector<uint8_t>& b) { Put(b, RecordAt(1) + 0x54, -8); }, 0, ORV::kInfoTableBadOffset},
      {"negative aircraft count", [](std::vector<uint8_t>& b) { Put(b, RecordAt(0) + 0x50, -1); }, 0,
       ORV::kInfoTableBadCount},
      {"aircraft list past the end", [](std::vector<uint8_t>& b) { Put(b, RecordAt(2) + 0x50, 3); }, 0,
       ORV::kInfoTableBadCount},
      {"list cut", [](std::vector<uint8_t>&) {}, 1, ORV::kInfoTableBadCount},
  };
  // Keep an earlier good table through every refusal.
  std::vector<uint8_t> good = MissionBlob();
  ASSERT_EQ(info.SetTable(good.data(), good.size()), ORV::kInfoTableOk);
  for (const SCase& c : aCases) {
    SCOPED_TRACE(c.pszWhat);
    std::vector<uint8_t> blob = MissionBlob();
    c.pfnBreak(blob);
    size_t nSize = blob.size() - c.nCut;
    // The record count occupies bytes 8 to 11, so 11 bytes leave its last byte out.
    if (std::string(c.pszWhat) == "header cut") nSize = 11;
    // One byte short of three full records.
    if (std::string(c.pszWhat) == "records cut") nSize = RecordAt(3) - 1;
    // The reader only gets the bytes it was told about.
    std::vector<uint8_t> exact(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(nSize));
    const std::vector<uint8_t> loaded = exact;
    EXPECT_EQ(info.SetTable(exact.data(), exact.size()), c.nResult);
    // Some cases damage only the last record. A relocation already begun on the valid records
    // before it would show up here as changed bytes.
    EXPECT_EQ(exact, loaded);
    EXPECT_EQ(info.GetTable(), good.data());
  }
  EXPECT_EQ(info.GetCategory(200), 2);
  info.ReleaseTable();
}

TEST_F(MissionInformation, SettingAnotherTableReleasesThePrevious) {
  std::vector<uint8_t> first = MissionBlob();
  const std::vector<uint8_t> loaded = first;
  std::vector<uint8_t> second = MissionBlob();
  // A different category for mission 200 tells the second table from the first.
  Put(second, RecordAt(1) + 0x28, 9);
  ASSERT_EQ(info.SetTable(first.data(), first.size()), ORV::kInfoTableOk);
  ASSERT_EQ(info.SetTable(second.data(), second.size()), ORV::kInfoTableOk);
  // The first blob must still be alive when the second is set, because its offsets are restored at
  // that moment.
  EXPECT_EQ(first, loaded);
  EXPECT_EQ(info.GetCategory(200), 9);
  info.ReleaseTable();
}

// Lays out seven category counts from byte 8, the mission count at 36, two slots at 40 and 44,
// then 12-byte category entries and 36-byte mission entries. With 2 per category and 3 missions
// that is 48 + 168 + 108 = 324 bytes.
std::vector<uint8_t> TipsBlob(int32_t nPerCategory, int32_t nMissions) {
  const size_t nCat = 7 * static_cast<size_t>(nPerCategory);
  std::vector<uint8_t> b(48 + nCat * 12 + static_cast<size_t>(nMissions) * 36, 0);
  for (int c = 0; c < 7; ++c) Put(b, 8 + c * 4, nPerCategory);
  Put(b, 36, nMissions);
  // Both slots start with distinct nonzero values, so the comparison after release proves that
  // these values come back and not just zeros.
  Put(b, 40, 0x11111111);
  Put(b, 44, 0x22222222);
  for (size_t i = 0; i < nCat; ++i) Put(b, 48 + i * 12, static_cast<int32_t>(900 + i));
  for (int m = 0; m < nMissions; ++m) Put(b, 48 + nCat * 12 + m * 36, 100 + m);
  return b;
}

TEST(TipsInformation, SlotsPointAtTheArraysAndAreRestored) {
  COrv7TipsInformation tips;
  EXPECT_EQ(tips.GetCategoryEntries(), nullptr);
  std::vector<uint8_t> blob = TipsBlob(2, 3);
  const std::vector<uint8_t> loaded = blob;
  // Values other than -1 make the reset done by SetTable visible.
  tips.m_nLastCategory = 4;
  tips.m_nLastIndex = 1;
  ASSERT_EQ(tips.SetTable(blob.data(), blob.size()), ORV::kInfoTableOk);
  EXPECT_EQ(tips.m_nLastCategory, -1);
  EXPECT_EQ(tips.m_nLastIndex, -1);
  ASSERT_EQ(tips.GetCategoryEntries(), &blob[48]);
  ASSERT_EQ(tips.GetMissionEntries(), &blob[48 + 14 * 12]);
  EXPECT_EQ(ORV::RelReadS32(tips.GetMissionEntries() + 2 * 36), 102);
  tips.ReleaseTable();
  EXPECT_EQ(blob, loaded);
  EXPECT_EQ(tips.GetTable(), nullptr);
}

TEST(TipsInformation, BlobsThatDoNotFitAreRefused) {
  COrv7TipsInformation tips;
  std::vector<uint8_t> blob = TipsBlob(2, 3);
  const std::vector<uint8_t> loaded = blob;
  // One byte less than the 48 that precede the entries. The next call drops the last byte of the
  // last mission entry.
  EXPECT_EQ(tips.SetTable(blob.data(), 47), ORV::kInfoTableTooSmall);
  EXPECT_EQ(tips.SetTable(blob.data(), blob.size() - 1), ORV::kInfoTableTooSmall);
  Put(blob, 12, -1);
  EXPECT_EQ(tips.SetTable(blob.data(), blob.size()), ORV::kInfoTableBadCount);
  // Added to the other six counts of 2, this passes the range of a signed 32-bit integer. A
  // wrapped total could look small enough to fit, yet the blob must be refused.
  Put(blob, 12, 0x7FFFFFFF);
  EXPECT_EQ(tips.SetTable(blob.data(), blob.size()), ORV::kInfoTableTooSmall);
  // Restores the one count the test changed, so the comparison covers only what SetTable might
  // have written.
  Put(blob, 12, 2);
  EXPECT_EQ(blob, loaded);
  EXPECT_EQ(tips.GetTable(), nullptr);
  EXPECT_EQ(tips.SetTable(nullptr, 0), ORV::kInfoTableOk);
}

TEST(InfoTables, ObjectAndObjectiveTablesKeepOrClear) {
  ORV::COrv7ObjectInformation objects;
  const uint8_t a[4] = {}, b[8] = {};
  objects.SetTable(a, sizeof a);
  objects.SetTable(nullptr, 0);  // a missing item keeps the previous blob
  EXPECT_EQ(objects.GetTable(), a);
  objects.SetTable(b, sizeof b);
  EXPECT_EQ(objects.GetSize(), sizeof b);
  ORV::COrv7ObjectivesUpdateInformation objectives;
  objectives.SetTable(a, sizeof a);
  // Unlike the object table above, a null blob here clears the previous one.
  objectives.SetTable(nullptr, 0);
  EXPECT_EQ(objectives.GetTable(), nullptr);
  EXPECT_EQ(&ORV::COrv7ObjectInformation::GetInstance(), &ORV::COrv7ObjectInformation::GetInstance());
  EXPECT_EQ(ORV::COrv7TipsInformation::GetInstance().m_nLastIndex, -1);
}

}  // namespace

TEST(SharedAccessors, PresenceCodeIsStoredOnTheFirstCallAndOnChange) {
  COrv7PresenceHolder presence;
  EXPECT_TRUE(presence.SetPresence(0));  // the first call stores even the initial value
  EXPECT_FALSE(presence.SetPresence(0));
  EXPECT_TRUE(presence.SetPresence(1));
  EXPECT_FALSE(presence.SetPresence(1));
  EXPECT_TRUE(presence.SetPresence(0x41));
  EXPECT_EQ(presence.GetRequestedCode(), 0x41);
}

TEST(SharedAccessors, CurrentMissionKeyFollowsTheSequenceMode) {
  COrv7Property property;
  for (int i = 0; i < 3; ++i) property.m_aPlay[i].nMissionId = 100 * (i + 1);
  // Modes 1 and 2 pick the first and second play entry, and the other modes tried here pick the
  // third.
  struct { int32_t nMode, nKey; } cases[] = {{1, 100}, {2, 200}, {4, 300}, {0, 300}, {3, 300}};
  for (auto& c : cases) {
    property.m_nSequenceMode = c.nMode;
    EXPECT_EQ(GetCurrentMissionKey(property), c.nKey) << c.nMode;
  }
  // The loop leaves mode 3 set, so the third entry is still the one read, and its zero comes back
  // unchanged.
  property.m_aPlay[2].nMissionId = 0;
  EXPECT_EQ(GetCurrentMissionKey(property), 0);
}

TEST(SharedAccessors, RenderPassSubStateExistsOnlyWithTheRenderPass) {
  // Removes a pass that earlier code in the process may have left, so the null check starts from a
  // known state.
  COrv7RenderPass::Destroy();
  EXPECT_EQ(GetRenderPassSubState(), nullptr);
  COrv7RenderPass* pPass = COrv7RenderPass::Create();
  ASSERT_NE(pPass, nullptr);
  // The pointer leads into the pass itself, so it must not be used after Destroy.
  EXPECT_EQ(GetRenderPassSubState(), &pPass->m_postProcessState);
  COrv7RenderPass::Destroy();
  EXPECT_EQ(GetRenderPassSubState(), nullptr);
}

TEST(SharedAccessors, SelectAircraftResetClearsIdsAndTheCustomisationBlock) {
  COrv7SavePropertySelectAircraft selection;
  selection.m_nAircraftId = 0x50000;
  selection.m_nArmsId = 7;
  std::memset(selection.m_abCustomize, 0xAB, sizeof(selection.m_abCustomize));
  selection.m_uTrailing = 0x1234;
  selection.Reset();
  EXPECT_EQ(selection.m_nAircraftId, 0);
  EXPECT_EQ(selection.m_nArmsId, 0);
  for (uint8_t b : selection.m_abCustomize) EXPECT_EQ(b, 0);
  // The trailing word lies outside what Reset clears and keeps its value.
  EXPECT_EQ(selection.m_uTrailing, 0x1234u);
}

TEST(SharedAccessors, ProfileUserDataNeedsTheUserRecordAndItsThirdWord) {
  uint64_t uId = 42;
  SOrv7ProfileUserRecord user{2, 0, 0, &uId};
  SOrv7ProfileRecord profile{{0, 0, 0}, nullptr};
  EXPECT_FALSE(HasProfileUserData(nullptr));
  EXPECT_FALSE(HasProfileUserData(&profile));
  profile.pUser = &user;
  // A first word of 2 and a valid id pointer are not enough while the privilege word is zero.
  EXPECT_FALSE(HasProfileUserData(&profile));
  user.uPrivilege = 1;
  EXPECT_TRUE(HasProfileUserData(&profile));
}
