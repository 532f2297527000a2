/*
 * Checks the assign tables, which turn hashes into indices. Image lays out a file of eight
 * sections in memory, a COrv7AssignFile attaches it, Resolve passes hashes to the lookup for the
 * given kind, and the queries return the resulting indices or -1. The fixture installs lookups
 * that add a fixed offset and count their calls, so an expected value shows both which hash was
 * read and which lookup answered. The lookups are global, so TearDown takes them out again.
 */
#include "file/dpl/AssignTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/arms/Arms.h"
#include "game/object/ObjAircraft.h"

using namespace ORV;

namespace {

// A weapon of a given type, as the assign tables read it.
class TypedWeapon : public COrv7Arms {
public:
  explicit TypedWeapon(uint32_t uType) : COrv7Arms(uType) {}
  bool IsFinished() const override { return false; }
  void OnHit(COrv7ObjBase*, const zylib::Vector4&, int32_t, float, int32_t) override {}
};

// One entry in either width; Image picks which fields get written. nResolved starts at 0x5555, so
// a query that returns this value shows an entry no lookup has filled. uKey doubles as value 1 in
// the 12-byte form alone.
struct Entry {
  uint32_t uHash = 0;
  uint16_t uSubKind = 0;
  int16_t nResolved = 0x5555;
  uint32_t uKey = 0;   // the key, or value 1 as float bits
  uint8_t uA = 0, uMode = 0, uFlagC = 0, uFlagD = 0;
  float fValue1 = 0, fValue2 = 0, fValue3 = 0;
};

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) { std::memcpy(v.data() + at, &x, 2); }
void PutF(std::vector<uint8_t>& v, size_t at, float x) { std::memcpy(v.data() + at, &x, 4); }

// An image of the sections in order (section s holds counts[s] entries).
std::vector<uint8_t> Image(bool bWide, const std::vector<uint32_t>& counts, const std::vector<Entry>& entries) {
  const size_t uStride = bWide ? 28 : 12;
  // The header takes 72 bytes: 8 for magic and version, eight 4-byte counts from byte 8 and eight
  // 4-byte starts from byte 40.
  std::vector<uint8_t> v(72 + uStride * entries.size());
  std::memcpy(v.data(), bWide ? "BSN 13" : "BSN 12", 6);
  uint32_t uStart = 0;
  for (size_t s = 0; s < 8; ++s) {
    const uint32_t n = s < counts.size() ? counts[s] : 0;
    Put32(v, 8 + 4 * s, n);
    // Starts are entry indices, not byte offsets, and run on without gaps: counts {40, 0, 30, 30}
    // give 0, 40, 40, 70 and then 100. The counts must add up to entries.size(), which is not
    // checked here.
    Put32(v, 40 + 4 * s, uStart);
    uStart += n;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const size_t at = 72 + uStride * i;
    Put32(v, at, e.uHash);
    if (bWide) {
      v[at + 4] = e.uA;
      v[at + 5] = e.uMode;
      Put16(v, at + 6, e.uSubKind);
      v[at + 8] = e.uFlagC;
      v[at + 9] = e.uFlagD;
      Put16(v, at + 10, static_cast<uint16_t>(e.nResolved));
      Put32(v, at + 12, e.uKey);
      PutF(v, at + 16, e.fValue1);
      PutF(v, at + 20, e.fValue2);
      PutF(v, at + 24, e.fValue3);
    } else {
      Put16(v, at + 4, e.uSubKind);
      Put16(v, at + 6, static_cast<uint16_t>(e.nResolved));
      Put32(v, at + 8, e.uKey);
    }
  }
  return v;
}

Entry Hashed(uint32_t uHash, uint16_t uSubKind = 0, uint32_t uKey = 0) {
  Entry e;
  e.uHash = uHash;
  e.uSubKind = uSubKind;
  e.uKey = uKey;
  return e;
}

// Lookups that answer hash + a per-kind offset and count their calls.
int g_nCalls = 0;
int32_t Bfx(uint32_t h) { return ++g_nCalls, static_cast<int32_t>(h); }
int32_t Bcf(uint32_t h) { return ++g_nCalls, static_cast<int32_t>(h) + 10000; }
int32_t CamFirst(uint32_t h) { return ++g_nCalls, static_cast<int32_t>(h) + 100; }
int32_t CamSecond(uint32_t h) { return ++g_nCalls, static_cast<int32_t>(h) + 200; }
int32_t Maneuver(uint32_t h) { return ++g_nCalls, h == 99 ? -1 : static_cast<int32_t>(h) + 300; }
// Kind 0 uses the first two, by sub-kind 0 or 1; kinds 1, 2 and 3 use the other three in this
// order. Maneuver answers -1 for hash 99 to act as a target that does not hold it.
const AssignLookups kLookups = {Bfx, Bcf, CamFirst, CamSecond, Maneuver};

class AssignTableTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetAssignLookups(&kLookups);
    g_nCalls = 0;
  }
  void TearDown() override { SetAssignLookups(nullptr); }
};

TEST_F(AssignTableTest, NinePartsOverAHundredEntriesCoverElevenEachAndTwelveLast) {
  std::vector<Entry> entries;
  for (uint32_t i = 0; i < 100; ++i) entries.push_back(Hashed(i + 1));
  std::vector<uint8_t> img = Image(false, {40, 0, 30, 30}, entries);
  COrv7AssignFile f;
  ASSERT_TRUE(f.Attach(img.data(), img.size()));
  EXPECT_EQ(f.GetTotal(), 100u);
  for (int part = 0; part < 9; ++part) {
    g_nCalls = 0;
    // 100 / 9 gives 11 entries a part: parts 0 to 7 cover 88 and the last takes the remaining 12.
    f.Resolve(1, 9, part);
    EXPECT_EQ(g_nCalls, part < 8 ? 11 : 12) << part;
  }
  // Section 3 starts at entry 70, whose hash is 71, and kind 1 adds 100. Its 30 entries lie in
  // parts 6, 7 and 8, so a gap between parts would show as 0x5555.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(f.GetInSection3(i, nullptr, nullptr), 71 + i + 100);
  g_nCalls = 0;
  f.Resolve(3, 9, 9);  // outside the parts
  f.Resolve(3, 9, -1);
  EXPECT_EQ(g_nCalls, 0);
}

TEST_F(AssignTableTest, ResolvingWritesIndicesByKindAndSubKind) {
  std::vector<Entry> entries = {Hashed(0), Hashed(5, 0), Hashed(6, 1), Hashed(7, 2)};
  std::vector<uint8_t> img = Image(false, {0, 0, 4}, entries);
  COrv7AssignFile f;
  ASSERT_TRUE(f.AttachAndResolve(0, img.data(), img.size()));
  int32_t nSub = 9, nIndex = 9;
  EXPECT_EQ(f.GetInSection2(0, &nSub, &nIndex), -1);  // an empty hash reads -1
  EXPECT_EQ(nSub, 0);
  EXPECT_EQ(f.GetInSection2(1, nullptr, nullptr), 5);
  EXPECT_EQ(f.GetInSection2(2, &nSub, nullptr), 10006);
  EXPECT_EQ(nSub, 1);
  EXPECT_EQ(f.GetInSection2(3, nullptr, nullptr), 0x5555);  // other sub-kinds stay as they are
  const struct {
    int32_t nKind;
    int32_t nExpected;
  } kCases[] = {{1, 105}, {2, 205}, {3, 305}, {4, 0x5555}};
  for (const auto& c : kCases) {
    // A new image per kind brings 0x5555 back, so the last case shows that kind 4 writes no index.
    std::vector<uint8_t> one = Image(false, {0, 0, 1}, {Hashed(5)});
    ASSERT_TRUE(f.AttachAndResolve(c.nKind, one.data(), one.size()));
    EXPECT_EQ(f.GetInSection2(0, nullptr, nullptr), c.nExpected) << c.nKind;
  }
  // A hash the target does not hold resolves to -1.
  std::vector<uint8_t> miss = Image(false, {0, 0, 0, 0, 0, 0, 1}, {Hashed(99)});
  ASSERT_TRUE(f.AttachAndResolve(3, miss.data(), miss.size()));
  EXPECT_EQ(f.GetResolvedInSection6(0), -1);
}

TEST_F(AssignTableTest, AircraftGroupsOfElevenMatchTheKey) {
  std::vector<Entry> entries;
  for (uint32_t g = 0; g < 2; ++g)
    for (uint32_t s = 0; s < 11; ++s) entries.push_back(Hashed(1000 + 11 * g + s, 1, g == 0 ? 0x10001 : 0x20001));
  std::vector<uint8_t> img = Image(true, {22}, entries);
  COrv7AssignFile f;
  ASSERT_TRUE(f.AttachAndResolve(0, img.data(), img.size()));
  COrv7ObjAircraft second(0x20001);
  int32_t nSub = -5, nIndex = -5;
  // Groups of 11 are matched by key. The second group starts at entry 11, so slot 4 is entry 15
  // with hash 1015, and sub-kind 1 of kind 0 adds 10000.
  EXPECT_EQ(f.FindForAircraft(4, &second, &nSub, &nIndex), 10000 + 1015);
  EXPECT_EQ(nSub, 1);
  EXPECT_EQ(nIndex, 10000 + 1015);
  COrv7ObjAircraft unknown(0x30001);
  EXPECT_EQ(f.FindForAircraft(4, &unknown, &nSub, &nIndex), -1);
  EXPECT_EQ(nSub, 0);
  EXPECT_EQ(nIndex, -1);
  EXPECT_EQ(f.FindForAircraft(11, &second, nullptr, nullptr), -1);
  EXPECT_EQ(f.FindForAircraft(-1, &second, nullptr, nullptr), -1);
  EXPECT_EQ(f.FindForAircraft(0, nullptr, nullptr, nullptr), -1);
}

TEST_F(AssignTableTest, WeaponSlotsAndGridAreRangeChecked) {
  std::vector<Entry> entries;
  for (uint32_t i = 0; i < 22; ++i) entries.push_back(Hashed(i + 1));
  std::vector<uint8_t> img = Image(false, {0, 22}, entries);
  COrv7AssignFile f;
  ASSERT_TRUE(f.AttachAndResolve(2, img.data(), img.size()));
  TypedWeapon type1(1), type2(2);
  // The weapon's type times 11 gives its first entry: type 1 with slot 3 is entry 14, hash 15,
  // plus 200 for kind 2. Type 2 would start at 22, just past the last entry.
  EXPECT_EQ(f.GetForWeapon(3, &type1, nullptr, nullptr), 11 + 3 + 1 + 200);
  EXPECT_EQ(f.GetForWeapon(0, &type2, nullptr, nullptr), -1);
  EXPECT_EQ(f.GetGridResolved(1, 0), 201);
  // Rows count from 1 and have eight columns counted from 0, so (3, 5) is entry 2 * 8 + 5 = 21
  // with hash 22. Column 8 is refused although entry 8 exists.
  EXPECT_EQ(f.GetGridResolved(3, 5), 16 + 5 + 1 + 200);
  EXPECT_EQ(f.GetGridResolved(3, 6), -1);  // entry 22 is past the array
  EXPECT_EQ(f.GetGridResolved(0, 0), -1);
  EXPECT_EQ(f.GetGridResolved(1, 8), -1);
}

TEST_F(AssignTableTest, SectionSevenQueries) {
  Entry e = Hashed(5, 1);
  e.uA = 9;
  e.uMode = 2;
  e.uFlagC = 1;
  e.fValue1 = 1.5f;
  e.fValue2 = -1.0f;
  e.fValue3 = 3.0f;
  Entry plain = Hashed(6, 0);
  plain.uMode = 1;
  plain.fValue1 = -2.0f;
  std::vector<uint8_t> wide = Image(true, {0, 0, 0, 0, 0, 0, 0, 2}, {e, plain});
  COrv7AssignFile f;
  ASSERT_TRUE(f.AttachAndResolve(1, wide.data(), wide.size()));
  float v = 0;
  EXPECT_EQ(f.GetResolvedInSection7(0), 105);
  EXPECT_EQ(f.GetResolvedInSection7(-1), -1);
  EXPECT_TRUE(f.HasSubKindInSection7(0));
  EXPECT_FALSE(f.HasSubKindInSection7(1));
  // An index outside the section answers true here, unlike in the value queries, and so does a
  // detached file.
  EXPECT_TRUE(f.HasSubKindInSection7(-1));
  EXPECT_TRUE(f.GetValueInSection7(0, &v));
  EXPECT_EQ(v, 1.5f);
  // A negative value counts as absent: -2 in the second entry, and -1 as value 2 of the first.
  EXPECT_FALSE(f.GetValueInSection7(1, &v));
  EXPECT_FALSE(f.GetValue2InSection7(0, &v));
  EXPECT_TRUE(f.GetValue3InSection7(0, &v));
  EXPECT_EQ(v, 3.0f);
  EXPECT_EQ(f.GetValueAInSection7(0), 9u);
  EXPECT_EQ(f.GetValueAInSection7(-1), 0u);
  // The first argument is a mode, the second the entry. An entry of mode 2 answers for 1 and 2,
  // one of mode 1 for 1 but not 2.
  EXPECT_TRUE(f.TestModeInSection7(1, 0));
  EXPECT_TRUE(f.TestModeInSection7(2, 0));
  EXPECT_FALSE(f.TestModeInSection7(2, 1));
  EXPECT_TRUE(f.TestModeInSection7(1, 1));
  // Both flag tests are true for a byte of 0: C holds 1 and gives false, D holds 0 and gives true.
  // A 12-byte entry has neither byte and gives false for both.
  EXPECT_FALSE(f.TestFlagCInSection7(0));
  EXPECT_TRUE(f.TestFlagDInSection7(0));
  EXPECT_FALSE(f.GetValueInSection7(2, &v));  // outside the section

  // 12-byte entries answer the wide-only queries with their not-found results.
  Entry narrow = Hashed(5, 1);
  float one = 1.0f;
  std::memcpy(&narrow.uKey, &one, 4);
  std::vector<uint8_t> img = Image(false, {0, 0, 0, 0, 0, 0, 0, 1}, {narrow});
  ASSERT_TRUE(f.AttachAndResolve(1, img.data(), img.size()));
  EXPECT_TRUE(f.GetValueInSection7(0, &v));
  EXPECT_EQ(v, 1.0f);
  EXPECT_FALSE(f.GetValue2InSection7(0, &v));
  EXPECT_FALSE(f.GetValue3InSection7(0, &v));
  EXPECT_EQ(f.GetValueAInSection7(0), 0u);
  EXPECT_FALSE(f.TestModeInSection7(1, 0));
  EXPECT_FALSE(f.TestFlagCInSection7(0));
  EXPECT_FALSE(f.TestFlagDInSection7(0));
}

TEST_F(AssignTableTest, BadImagesAreRefusedAndDetachedFilesAnswerNotFound) {
  std::vector<uint8_t> good = Image(false, {2, 1}, {Hashed(1), Hashed(2), Hashed(3)});
  COrv7AssignFile f;
  ASSERT_TRUE(f.Attach(good.data(), good.size()));
  struct Case {
    const char* what;
    size_t at;      // a word to overwrite, or the size to cut to
    uint32_t value;
    bool cut;
  };
  // The good image has 108 bytes: 72 of header and three entries of 12. Count 4 from start 0 and
  // start 3 with count 1 both reach a fourth entry. The huge count belongs to section 7, which
  // starts at 3, where a 32-bit sum would wrap to 2 and seem to fit. The huge start is refused
  // although section 5 is empty.
  const Case kCases[] = {
      {"short header", 71, 0, true},
      {"an entry missing", good.size() - 1, 0, true},
      {"count past the image", 8, 4, false},
      {"start past the image", 40 + 4, 3, false},
      {"huge count", 8 + 4 * 7, 0xFFFFFFFFu, false},
      {"huge start", 40 + 4 * 5, 0xFFFFFFF0u, false},
      {"bad magic", 0, 0x204E5343, false},
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> bad = good;
    if (c.cut) {
      bad.resize(c.at);
    } else {
      Put32(bad, c.at, c.value);
    }
    EXPECT_FALSE(f.Attach(bad.data(), bad.size())) << c.what;
    // f holds the good image when the first case runs, so a refused attach also drops what was
    // attached before.
    EXPECT_FALSE(f.IsAttached()) << c.what;
  }
  EXPECT_FALSE(f.Attach(nullptr, 100));
  g_nCalls = 0;
  f.Resolve(0, 0, 0);
  EXPECT_EQ(g_nCalls, 0);
  int32_t nSub = 3, nIndex = 3;
  EXPECT_EQ(f.GetInSection3(0, &nSub, &nIndex), -1);
  EXPECT_EQ(nIndex, -1);
  EXPECT_EQ(f.GetHashInSection3(0), 0u);
  EXPECT_TRUE(f.HasSubKindInSection7(0));
  EXPECT_EQ(f.GetGridResolved(1, 0), -1);
  // Another version than "13" reads as 12-byte entries.
  std::memcpy(good.data() + 4, "99", 2);
  // Attach is more lenient than IsAssignImage, which turns version 99 down.
  EXPECT_TRUE(f.Attach(good.data(), good.size()));
  EXPECT_FALSE(f.HasWideEntries());
  EXPECT_FALSE(IsAssignImage(good.data(), good.size()));
  std::memcpy(good.data() + 4, "12", 2);
  EXPECT_TRUE(IsAssignImage(good.data(), good.size()));
}

TEST_F(AssignTableTest, GlobalTableForwardsToItsFiles) {
  EXPECT_FALSE(COrv7GlobalAssignTable::Exists());
  COrv7GlobalAssignTable* t = COrv7GlobalAssignTable::Create();
  EXPECT_EQ(COrv7GlobalAssignTable::Create(), t);
  std::vector<uint8_t> img = Image(false, {0, 0, 0, 0, 0, 0, 0, 1}, {Hashed(4)});
  EXPECT_TRUE(t->SetFile(1, img.data(), img.size()));
  EXPECT_EQ(t->GetFile(1).GetResolvedInSection7(0), 104);
  EXPECT_TRUE(t->AttachFile(3, img.data(), img.size()));
  t->Resolve(3, 0, 0);
  EXPECT_EQ(t->GetFile(3).GetResolvedInSection7(0), 304);
  // SetFile refuses file number 4, while GetFile with 7 still returns a file, a detached one, so a
  // caller can query it and get not-found answers.
  EXPECT_FALSE(t->SetFile(4, img.data(), img.size()));
  EXPECT_FALSE(t->GetFile(7).IsAttached());
  COrv7GlobalAssignTable::Destroy();
  EXPECT_FALSE(COrv7GlobalAssignTable::Exists());
  // The game's own lookups find nothing while the databases do not exist.
  SetAssignLookups(nullptr);
  COrv7AssignFile f;
  for (int32_t k = 0; k < 4; ++k) {
    std::vector<uint8_t> any = Image(false, {0, 0, 0, 1}, {Hashed(4)});
    ASSERT_TRUE(f.AttachAndResolve(k, any.data(), any.size()));
    // The -1 has replaced the image's 0x5555, so each kind was resolved even without its database.
    EXPECT_EQ(f.GetInSection3(0, nullptr, nullptr), -1) << k;
  }
}

}  // namespace
