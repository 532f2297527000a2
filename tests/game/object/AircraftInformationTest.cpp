// The aircraft table over blocks built here.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/object/info/AircraftInformation.h"

using ORV::COrv7AircraftInformation;
using ORV::SAircraftInfoRecord;

namespace {

// A table block of the records, 16-byte aligned storage.
struct Block {
  // Means "write the true number of records". The tests pass -1 as a bad count, so the marker has
  // to be a value none of them uses.
  static constexpr int32_t kRecordCount = INT32_MIN;
  // Lays out a 16-byte header with the count at byte 8, followed by the records. A given nCount
  // changes the header alone, so it can disagree with the records stored.
  explicit Block(const std::vector<SAircraftInfoRecord>& records, int32_t nCount = kRecordCount) {
    words.assign((16 + records.size() * sizeof(SAircraftInfoRecord)) / 4, 0u);
    const int32_t n = nCount != kRecordCount ? nCount : static_cast<int32_t>(records.size());
    std::memcpy(&words[2], &n, 4);
    // Skipped for an empty list, where words has four elements and words[4] does not exist.
    if (!records.empty()) std::memcpy(&words[4], records.data(), records.size() * sizeof(SAircraftInfoRecord));
  }
  const void* Data() const { return words.data(); }
  size_t Size() const { return words.size() * 4; }
  std::vector<uint32_t> words;
};

SAircraftInfoRecord Record(int32_t nId, int32_t nSeed) {
  SAircraftInfoRecord r{};
  r.nAircraftId = nId;
  // Values derive from the seed so that a wrong record or field shows up: seed 2 gives hashes 200
  // to 206, slot values 20 to 23 and name text 202.
  for (int i = 0; i < 7; ++i) r.anResourceHash[i] = nSeed * 100 + i;
  r.anWeaponId[0] = 7;
  // -1 marks an unused slot. The used ones are 0 and 2, so the weapon count of 2 is not a limit
  // for the slot index.
  r.anWeaponId[1] = -1;
  r.anWeaponId[2] = 12;
  r.anWeaponId[3] = -1;
  for (int i = 0; i < 4; ++i) r.anSlotValue[i] = nSeed * 10 + i;
  r.anParam[0] = nSeed;        // category
  r.anParam[1] = 0x40 | 0x2;   // attribute mask
  r.nUnlockType = 10;
  r.nNameTextNumber = nSeed + 200;
  r.afOffset[1] = 1.5f;
  r.anSpecRating[5] = nSeed + 5;
  r.nBaseValueK = nSeed * 1000;
  return r;
}

TEST(AircraftInformation, IdsKeepTheVariantsLowEightBits) {
  // The variant 0x101 is cut to 0x01 before it is joined with 3 << 16, or its ninth bit would
  // remain in the id.
  EXPECT_EQ(COrv7AircraftInformation::MakeAircraftId(3, 0x101), 0x30001u);
  // Only bits 16 to 23 form the base number: the 0x01 in the top byte is left out.
  EXPECT_EQ(COrv7AircraftInformation::GetBaseNumber(0x01230005u), 0x23u);
  EXPECT_EQ(COrv7AircraftInformation::GetVariant(0x01230005u), 5u);
}

TEST(AircraftInformation, KeyedAccessorsReadTheFirstMatchingRecord) {
  // The id 0x50002 appears twice, with seeds 2 and 3; the values expected below all come from seed
  // 2, the earlier record.
  const Block b({Record(0x30001, 1), Record(0x50002, 2), Record(0x50002, 3)});
  const COrv7AircraftInformation info(b.Data(), b.Size());
  ASSERT_TRUE(info.IsAttached());
  EXPECT_EQ(info.GetCount(), 3);
  EXPECT_EQ(info.FindIndex(0x50002), 1);
  EXPECT_EQ(info.GetResourceHashC(0x50002), 202u);
  EXPECT_EQ(info.GetResourceHashG(0x50002), 206u);
  EXPECT_EQ(info.GetWeaponCount(0x50002), 2);
  EXPECT_EQ(info.GetWeaponId(0x50002, 2), 12);
  // Index 4 is past the four slots: a weapon id then reads -1, a slot value 0.
  EXPECT_EQ(info.GetWeaponId(0x50002, 4), -1);
  EXPECT_EQ(info.GetSlotValue(0x50002, 3), 23);
  EXPECT_EQ(info.GetSlotValue(0x50002, 4), 0);
  EXPECT_EQ(info.FindWeaponIndex(0x50002, 12), 2);
  EXPECT_EQ(info.FindWeaponIndex(0x50002, 99), 0);  // absent reads as slot 0
  EXPECT_EQ(info.GetParam(0x50002, 0), 2);
  EXPECT_TRUE(info.HasAttribute(0x50002, 0x40));
  EXPECT_FALSE(info.HasAttribute(0x50002, 0x800));
  EXPECT_EQ(info.GetUnlockType(0x50002), 10);
  EXPECT_EQ(info.GetNameTextNumber(0x50002), 202);
  EXPECT_FLOAT_EQ(info.GetOffsetY(0x50002), 1.5f);
  EXPECT_EQ(info.GetSpecRating(0x50002, 5), 7);
  // Value K of the base number's variant-1 record: base 3 has one, base 5 falls back to record 0.
  EXPECT_EQ(info.GetBaseValueK(3), 1000);
  // Variant 1 of base 5 would be 0x50001, which the block lacks; the 0x50002 record would have
  // given 2000.
  EXPECT_EQ(info.GetBaseValueK(5), 1000);
  EXPECT_EQ(info.GetAssignId(3), 1000u);
}

TEST(AircraftInformation, AnUnknownIdReadsRecordZero) {
  const Block b({Record(0x30001, 1), Record(0x50002, 2)});
  const COrv7AircraftInformation info(b.Data(), b.Size());
  EXPECT_FALSE(info.Exists(0x70001));
  // Index 0 is also the answer for a real first record, so only Exists tells an unknown id from a
  // match.
  EXPECT_EQ(info.FindIndex(0x70001), 0);
  EXPECT_EQ(info.GetNameTextNumber(0x70001), 201);
  EXPECT_EQ(info.GetResourceHashA(0x70001), 100u);
}

TEST(AircraftInformation, RecordsByIndexAndEmptyTables) {
  const Block b({Record(0x30001, 1)});
  const COrv7AircraftInformation info(b.Data(), b.Size());
  ASSERT_NE(info.GetRecordAt(0), nullptr);
  EXPECT_EQ(info.GetRecordAt(0)->nAircraftId, 0x30001);
  EXPECT_EQ(info.GetRecordAt(1), nullptr);
  EXPECT_EQ(info.GetRecordAt(-1), nullptr);

  const Block empty({});
  const COrv7AircraftInformation none(empty.Data(), empty.Size());
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(none.GetRecordAt(0), nullptr);
  EXPECT_FALSE(none.Exists(0x30001));
  // With no record 0 to fall back on, the accessors return fixed defaults: -1 for a weapon, 0 for
  // a hash.
  EXPECT_EQ(none.GetWeaponId(0x30001, 0), -1);
  EXPECT_EQ(none.GetResourceHashA(0x30001), 0u);
}

// A count whose records do not fit the block (or a negative one) attaches nothing.
TEST(AircraftInformation, ACountBeyondTheBlockIsNotAttached) {
  // The block holds one record each time. {2, 0} claims one too many, {1, 1} leaves the record one
  // byte short, and 0x7FFFFFFF records would need a byte size beyond 32 bits.
  struct Case {
    int32_t nCount;
    size_t nCut;
  } const kCases[] = {{2, 0}, {-1, 0}, {1, 1}, {0x7FFFFFFF, 0}};
  for (const Case& c : kCases) {
    const Block b({Record(0x30001, 1)}, c.nCount);
    const COrv7AircraftInformation info(b.Data(), b.Size() - c.nCut);
    EXPECT_FALSE(info.IsAttached()) << c.nCount << " " << c.nCut;
    EXPECT_EQ(info.GetRecordAt(0), nullptr);
  }
  const COrv7AircraftInformation tiny(Block({}).Data(), 12);
  EXPECT_FALSE(tiny.IsAttached());
}

TEST(AircraftInformation, TheGlobalInstanceIsMadeAndReplaced) {
  const Block a({Record(0x30001, 1)});
  const Block b({Record(0x30001, 1), Record(0x40001, 4)});
  ORV::CreateAircraftInformation(a.Data(), a.Size());
  ASSERT_NE(COrv7AircraftInformation::GetInstance(), nullptr);
  EXPECT_EQ(COrv7AircraftInformation::GetInstance()->GetCount(), 1);
  ORV::CreateAircraftInformation(b.Data(), b.Size());  // downloadable content: rebuilt over the new block
  EXPECT_TRUE(COrv7AircraftInformation::GetInstance()->Exists(0x40001));
  // Destroyed while the two local blocks still exist; GetInstance then returns null.
  ORV::DestroyAircraftInformation();
  EXPECT_EQ(COrv7AircraftInformation::GetInstance(), nullptr);
}

}  // namespace
