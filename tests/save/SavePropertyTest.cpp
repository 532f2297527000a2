/*
 * Writes save records into byte buffers, bends single fields, and reads them back to pin down the
 * stored layout and the refusal rules. Written, FixCrc and PutU32 build the buffers; Read and
 * RunBlock feed them to a fresh record. The order of reading matters: ReadRecord stops at offset
 * 99392, and ReadAchievementBlock goes on from that same offset if the record it read carried a
 * trailer flag. The last test works on the global running record instead of a local one, so it
 * resets that record before and after.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "core/NameHash.h"
#include "save/Property.h"
#include "save/SaveProperty.h"

namespace {

// Write runs twice: with a null buffer it merely advances the offset, which gives the size, and
// then it fills a buffer of exactly that size. The check on the two offsets catches a sizing pass
// that has drifted from the writing pass.
std::vector<uint8_t> Written(COrv7SaveProperty& record) {
  uint32_t uSize = 0;
  record.Write(nullptr, &uSize);
  std::vector<uint8_t> v(uSize);
  uint32_t uOffset = 0;
  record.Write(v.data(), &uOffset);
  EXPECT_EQ(uOffset, uSize);
  return v;
}

// Recomputes the trailing checksum over everything but the last four bytes. A test that edits a
// field calls this last, so that the refusal it expects comes from the edited field and not from
// the checksum.
void FixCrc(std::vector<uint8_t>& v) {
  const uint32_t uCrc = CalcCrc32Buffer(v.data(), static_cast<uint32_t>(v.size() - 4));
  std::memcpy(v.data() + v.size() - 4, &uCrc, 4);
}

void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t u) { std::memcpy(v.data() + at, &u, 4); }

// Brings the aircraft list to its full 1024 entries. The shift binds tighter than the or, so i = 1
// gives 1 << 16 | 1 = 65537, the same id that the stored setup refers to.
void Fill(COrv7SaveProperty& record) {
  record.GetSetting().GetCurrent().SetValue(300, 4);
  record.GetSetting().GetCurrent().SetValue(7, 77);
  for (int32_t i = 1; i <= 1024; ++i) record.GetAircraft().SetAircraftUnlock(i << 16 | 1, 1);
  COrv7SavePropertyAircraft::Setup s = {};
  s.nAircraftId = 65537;
  s.nCustomizeId = 65537;
  record.GetAircraft().StoreSetup(s);
}

bool Read(COrv7SaveProperty& record, const std::vector<uint8_t>& v, uint32_t uSize) {
  uint32_t uOffset = 0;
  return record.ReadRecord(v.data(), &uOffset, uSize, COrv7SaveProperty::kVersion, 1);
}

}  // namespace

// The size must not depend on the content: lists are stored at full capacity, with a count in
// front. 99396 is the 99392 bytes of the record plus the four-byte CRC, and both a fresh and a
// filled record must give it.
TEST(SavePropertyTest, SizeIsFixedFreshOrFull) {
  auto record = std::make_unique<COrv7SaveProperty>();
  uint32_t uSize = 0;
  record->Write(nullptr, &uSize);
  EXPECT_EQ(uSize, 99396u);
  Fill(*record);
  uSize = 0;
  record->Write(nullptr, &uSize);
  EXPECT_EQ(uSize, 99396u);
}

// Pins the absolute offsets, since files already stored depend on them. The 20-byte header comes
// first, settings start at 20, statistics at 536, the campaign at 4908, the online record at
// 21196, aircraft at 23604, the unlock list at 97340 and the CRC at 99392. A sub-record that grows
// or shrinks moves what lies behind it and fails here.
TEST(SavePropertyTest, SubRecordsLieAtTheirOffsets) {
  auto record = std::make_unique<COrv7SaveProperty>();
  Fill(*record);
  const std::vector<uint8_t> v = Written(*record);
  EXPECT_EQ(std::memcmp(v.data(), "SAVE", 4), 0);
  uint32_t u;
  // Write sets the trailer flag at offset 16, which tells a later read to test the checksum.
  std::memcpy(&u, v.data() + 16, 4);
  EXPECT_EQ(u, 1u);
  std::memcpy(&u, v.data() + 20, 4);
  EXPECT_EQ(u, 64u);  // the settings record's pair count
  std::memcpy(&u, v.data() + 23604, 4);
  EXPECT_EQ(u, 1024u);  // the aircraft count
  std::memcpy(&u, v.data() + 23604 + 4, 4);
  EXPECT_EQ(u, 65537u);
  // The setup count lies behind the whole aircraft list, however many entries are in use: 1024
  // entries of 12 bytes are 12288, so the count is at 23604 + 4 + 12288 = 35896.
  std::memcpy(&u, v.data() + 23604 + 4 + 12288, 4);
  EXPECT_EQ(u, 1u);  // the setup count
  // The statistics and unlock-list records of a fresh record are zero; the
  // campaign starts at level 1 and ends with its checkpoint; the online record
  // starts with its selection and skill 0.
  for (size_t i = 536; i < 4908; ++i) ASSERT_EQ(v[i], 0) << i;
  std::memcpy(&u, v.data() + 4908, 4);
  EXPECT_EQ(u, 1u);
  EXPECT_EQ(std::memcmp(v.data() + 21196 - 13816, "Susp", 4), 0);
  std::memcpy(&u, v.data() + 21196 + 68, 4);
  EXPECT_EQ(u, 1u);
  for (size_t i = 97340; i < 99392; ++i) ASSERT_EQ(v[i], 0) << i;
  std::memcpy(&u, v.data() + 99392, 4);
  EXPECT_EQ(u, CalcCrc32Buffer(v.data(), 99392));
}

// Equality is judged by writing the target again and comparing bytes, which covers fields that
// have no getter here. The read offset ends at 99392, in front of the CRC, because an achievement
// block may follow at that place.
TEST(SavePropertyTest, RoundTripGivesAnEqualRecord) {
  auto source = std::make_unique<COrv7SaveProperty>();
  Fill(*source);
  const std::vector<uint8_t> v = Written(*source);
  auto target = std::make_unique<COrv7SaveProperty>();
  uint32_t uOffset = 0;
  ASSERT_TRUE(target->ReadRecord(v.data(), &uOffset, static_cast<uint32_t>(v.size()), COrv7SaveProperty::kVersion, 1));
  EXPECT_EQ(uOffset, 99392u);
  EXPECT_EQ(Written(*target), v);
  EXPECT_EQ(target->GetSetting().GetCurrent().GetValue(7), 77);
  EXPECT_TRUE(target->GetAircraft().IsAircraftUnlocked(1024 << 16 | 1));
}

// A refused read must be all or nothing: false, the offset still 0, and header, settings and
// aircraft as they were. Most cases differ from a good file in one respect, so that one particular
// check has to catch them.
TEST(SavePropertyTest, RefusedReadsLeaveTheRecordUnchanged) {
  auto source = std::make_unique<COrv7SaveProperty>();
  Fill(*source);
  const std::vector<uint8_t> good = Written(*source);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t uSize;
  };
  std::vector<Case> cases;
  {
    // The CRC is left as it was, so the flipped bit makes it disagree with the bytes.
    std::vector<uint8_t> v = good;
    v[30000] ^= 1;
    cases.push_back({"changed byte", v, 99396});
  }
  {
    std::vector<uint8_t> v = good;
    v[2] ^= 1;
    cases.push_back({"changed magic", v, 99396});
  }
  {
    // With the CRC made to match again, the version number is what the read has to refuse.
    std::vector<uint8_t> v = good;
    PutU32(v, 12, 2011071700u);
    FixCrc(v);
    cases.push_back({"older version", v, 99396});
  }
  // One byte less than the 20-byte header, so not even the header may be taken from the buffer.
  cases.push_back({"19 bytes", good, 19});
  {
    // The header is complete but declares 21 bytes at offset 4 while the buffer holds 20.
    std::vector<uint8_t> v(20, 0);
    PutU32(v, 0, COrv7SaveProperty::kMagic);
    PutU32(v, 4, 21);
    PutU32(v, 12, COrv7SaveProperty::kVersion);
    cases.push_back({"declared size 21", v, 20});
  }
  {
    // Clearing the trailer flag takes the checksum out of play, so the length alone must stop the
    // read. 5000 bytes end 92 bytes into the campaign record, which starts at 4908.
    std::vector<uint8_t> v(good.begin(), good.begin() + 5000);
    PutU32(v, 16, 0);
    cases.push_back({"short without trailer", v, 5000});
  }
  // Offsets of the list counts inside the sub-records. A new stored list needs its count offset
  // added here, and a layout change moves these numbers.
  const size_t counts[] = {20,    536,   536 + 516, 536 + 1544, 21196 + 68, 21196 + 1608, 21196 + 2000,
                          23604, 23604 + 4 + 12288, 97340};
  for (size_t at : counts) {
    std::vector<uint8_t> v = good;
    // 1025 is one more than the longest list, the 1024 aircraft, so the same number is too large
    // at each of these offsets.
    PutU32(v, at, 1025);
    FixCrc(v);
    cases.push_back({"count beyond its list", v, 99396});
  }

  for (const Case& c : cases) {
    auto record = std::make_unique<COrv7SaveProperty>();
    record->GetSetting().GetCurrent().SetValue(9, 99);
    const std::vector<uint8_t> before = Written(*record);
    // Written takes the record by non-const reference, so the record is reset and set up again
    // before the header is copied. The header is likewise compared before the final Written call.
    record->Reset();
    record->GetSetting().GetCurrent().SetValue(9, 99);
    const COrv7SaveProperty::Header header = record->GetHeader();
    uint32_t uOffset = 0;
    EXPECT_FALSE(record->ReadRecord(c.bytes.data(), &uOffset, c.uSize, COrv7SaveProperty::kVersion, 1)) << c.name;
    EXPECT_EQ(uOffset, 0u) << c.name;
    EXPECT_EQ(std::memcmp(&record->GetHeader(), &header, sizeof(header)), 0) << c.name;
    EXPECT_EQ(record->GetSetting().GetCurrent().GetValue(9), 99) << c.name;
    EXPECT_EQ(record->GetAircraft().GetAircraftCount(), 0u) << c.name;
    EXPECT_EQ(Written(*record), before) << c.name;
  }
}

// With flag 0 the four bytes at the end are not looked at, so a CRC that does not match still
// gives a successful read, and the header keeps the flag as stored.
TEST(SavePropertyTest, ARecordWithoutTrailerFlagIsReadWithoutCrcTest) {
  auto source = std::make_unique<COrv7SaveProperty>();
  std::vector<uint8_t> v = Written(*source);
  PutU32(v, 16, 0);
  PutU32(v, 99392, 0xDEADBEEFu);
  auto record = std::make_unique<COrv7SaveProperty>();
  EXPECT_TRUE(Read(*record, v, static_cast<uint32_t>(v.size())));
  EXPECT_EQ(record->GetHeader().uTrailerFlag, 0u);
}

// Two merge rules side by side. The aircraft list is replaced, so reading the same file twice
// leaves one aircraft, not two. Settings are laid over the present values: key 402 takes the
// stored 3, while key 300, missing from the file, stays at its default 10.
TEST(SavePropertyTest, AReadReplacesTheAircraftListAndMergesSettings) {
  auto source = std::make_unique<COrv7SaveProperty>();
  source->GetAircraft().SetAircraftUnlock(65537, 1);
  // A stored settings record without key 300 keeps its default.
  source->GetSetting().GetCurrent().Clear();
  source->GetSetting().GetCurrent().SetValue(402, 3);
  const std::vector<uint8_t> v = Written(*source);
  auto record = std::make_unique<COrv7SaveProperty>();
  ASSERT_TRUE(Read(*record, v, 99396));
  ASSERT_TRUE(Read(*record, v, 99396));
  EXPECT_EQ(record->GetAircraft().GetAircraftCount(), 1u);
  EXPECT_EQ(record->GetSetting().GetCurrent().GetValue(300), 10);
  EXPECT_EQ(record->GetSetting().GetCurrent().GetValue(402), 3);
}

namespace {

// The unlock routine receives nothing but a number, so the calls are collected in a global, which
// RunBlock empties before each run.
std::vector<int32_t> g_unlocked;
void Unlock(int32_t n) { g_unlocked.push_back(n); }

// A stored local file: the record, the block {L, stream}, the CRC.
std::vector<uint8_t> WithBlock(const std::vector<uint8_t>& stream, uint32_t uDeclaredL) {
  // Cutting the record to 99392 bytes drops its own CRC; the block goes there and a new CRC over
  // record and block closes the file. The declared length is stored as given and may differ from
  // the real stream size, which the malformed cases use.
  auto source = std::make_unique<COrv7SaveProperty>();
  std::vector<uint8_t> v = Written(*source);
  v.resize(99392);
  const size_t at = v.size();
  v.resize(at + 4 + stream.size() + 4);
  PutU32(v, at, uDeclaredL);
  if (!stream.empty()) std::memcpy(v.data() + at + 4, stream.data(), stream.size());
  FixCrc(v);
  return v;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& plain) {
  // compress takes n as the room available and returns the bytes used in it, hence the second
  // resize.
  uLongf n = compressBound(plain.size());
  std::vector<uint8_t> out(n);
  EXPECT_EQ(compress(out.data(), &n, plain.data(), plain.size()), Z_OK);
  out.resize(n);
  return out;
}

// Plain form of a block: a count, then pairs of entry number and flag. The count is not derived
// from the words, so a test can make them disagree.
std::vector<uint8_t> Entries(uint32_t uCount, const std::vector<int32_t>& words) {
  std::vector<uint8_t> v(4 + words.size() * 4);
  std::memcpy(v.data(), &uCount, 4);
  if (!words.empty()) std::memcpy(v.data() + 4, words.data(), words.size() * 4);
  return v;
}

// The record must be read first, because that sets the trailer flag and leaves the offset at the
// block. Both reads must return true even for a malformed block, which costs the unlocks but not
// the save. The routine is static, so it is taken out again for the tests that follow.
std::vector<int32_t> RunBlock(const std::vector<uint8_t>& file, uint32_t* puOffset = nullptr) {
  g_unlocked.clear();
  COrv7SaveProperty::SetAchievementUnlockRoutine(Unlock);
  auto record = std::make_unique<COrv7SaveProperty>();
  uint32_t uOffset = 0;
  EXPECT_TRUE(record->ReadRecord(file.data(), &uOffset, static_cast<uint32_t>(file.size()), COrv7SaveProperty::kVersion, 1));
  EXPECT_TRUE(record->ReadAchievementBlock(file.data(), &uOffset, static_cast<uint32_t>(file.size())));
  if (puOffset != nullptr) *puOffset = uOffset;
  COrv7SaveProperty::SetAchievementUnlockRoutine(nullptr);
  return g_unlocked;
}

}  // namespace

// Entry numbers count from 1 and the routine gets them from 0: the pair {3, 1} reports 2, and {5,
// 0} has no flag and reports nothing. The offset ends behind the stream, in front of the CRC.
TEST(SavePropertyTest, AchievementBlockUnlocksFlaggedEntries) {
  const std::vector<uint8_t> stream = Deflate(Entries(2, {3, 1, 5, 0}));
  uint32_t uOffset = 0;
  EXPECT_EQ(RunBlock(WithBlock(stream, static_cast<uint32_t>(stream.size())), &uOffset), std::vector<int32_t>{2});
  EXPECT_EQ(uOffset, 99392u + 4 + stream.size());
}

TEST(SavePropertyTest, MalformedAchievementBlocksUnlockNothing) {
  // Starts with a valid count and a flagged entry, so a reader that used the first part of the
  // oversized output would unlock something. The limit is 4 + 50 * 8 = 404 bytes.
  std::vector<uint8_t> bomb(100000, 0);
  PutU32(bomb, 0, 2);
  bomb[4] = 1;
  bomb[8] = 1;
  // 100 words are 50 pairs, exactly 404 bytes inflated, so the size is in order and the count of
  // 51 is what must be refused.
  const std::vector<uint8_t> tooMany = Deflate(Entries(51, std::vector<int32_t>(100, 1)));
  const std::vector<uint8_t> shortCount = Deflate(Entries(3, {1, 1, 2, 1}));
  const std::vector<uint8_t> good = Deflate(Entries(1, {1, 1}));
  std::vector<uint8_t> broken = good;
  broken[broken.size() / 2] ^= 0x55;
  const struct {
    const char* name;
    std::vector<uint8_t> stream;
    uint32_t uL;
  } cases[] = {
      {"bomb beyond 404 bytes", Deflate(bomb), 0},
      {"count beyond 50", tooMany, 0},
      {"count beyond the inflated entries", shortCount, 0},
      {"broken stream", broken, 0},
      {"truncated stream", std::vector<uint8_t>(good.begin(), good.end() - 3), 0},
      {"length past the buffer", good, 0xFFFFFFF0u},
      {"entries numbered 0 and below", Deflate(Entries(2, {INT32_MIN, 1, 0, 1})), 0},
  };
  for (const auto& c : cases) {
    // A length of 0 in the table stands for the real stream size. 0xFFFFFFF0 is chosen to wrap:
    // 99396 + 0xFFFFFFF0 is 99380 in 32 bits, which would look like an offset inside the file.
    const uint32_t uL = c.uL != 0 ? c.uL : static_cast<uint32_t>(c.stream.size());
    EXPECT_TRUE(RunBlock(WithBlock(c.stream, uL)).empty()) << c.name;
  }
}

// The file holds a good block, but this record has read nothing, so its trailer flag is not set.
// The call succeeds and leaves the offset alone.
TEST(SavePropertyTest, NoAchievementBlockWithoutTrailerFlag) {
  auto record = std::make_unique<COrv7SaveProperty>();
  const std::vector<uint8_t> stream = Deflate(Entries(1, {1, 1}));
  const std::vector<uint8_t> file = WithBlock(stream, static_cast<uint32_t>(stream.size()));
  uint32_t uOffset = 99392;
  EXPECT_TRUE(record->ReadAchievementBlock(file.data(), &uOffset, static_cast<uint32_t>(file.size())));
  EXPECT_EQ(uOffset, 99392u);
}

// The settings list and the property object work on the same global record: the value 2 is
// written, Reset brings back the default 10, and reading restores the 2. The refused 19-byte read
// comes in between and must not spoil the read after it.
TEST(SavePropertyTest, PropertyEntryPointsServeTheRunningRecord) {
  COrv7Property& property = COrv7Property::GetInstance();
  GetSaveRecord().Reset();
  EXPECT_EQ(property.GetSaveDataSize(), 99396u);
  std::vector<uint8_t> v(property.GetSaveDataSize());
  GetSaveRecord().GetSetting().GetCurrent().SetValue(300, 2);
  ASSERT_TRUE(property.WriteSaveData(v.data()));
  GetSaveRecord().Reset();
  EXPECT_EQ(GetCurrentSettingParamList().GetValue(300), 10);
  EXPECT_FALSE(property.ReadSaveData(v.data(), 19));
  ASSERT_TRUE(property.ReadSaveData(v.data(), static_cast<uint32_t>(v.size())));
  EXPECT_EQ(GetCurrentSettingParamList().GetValue(300), 2);
  GetSaveRecord().Reset();
}
