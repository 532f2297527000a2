/*
 * Checks the assign table reader on images built in memory: attaching, resolving hashes to
 * indices, querying sections, refusing damaged images, and the global table that holds several
 * files. A typical test builds an image, attaches it, resolves it through the fixture's counting
 * lookups and reads the indices back. The lookups add a different offset for each kind, so a
 * result shows which one answered. Each image stays in scope for as long as its file is queried.
 */
#include "file/dpl/AssignTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "file/dpl/AssignTestImage.h"

using namespace ORV;
using namespace assigntest;

namespace {

TEST_F(AssignTableTest, NinePartsOverAHundredEntriesCoverElevenEachAndTwelveLast) {
  std::vector<Entry> entries;
  for (uint32_t i = 0; i < 100; ++i) entries.push_back(Hashed(i + 1));
  std::vector<uint8_t> img = Image(false, {40, 0, 30, 30}, entries);
  COrv7AssignFile f;
  ASSERT_TRUE(f.Attach(img.data(), img.size()));
  EXPECT_EQ(f.GetTotal(), 100u);
  for (int part = 0; part < 9; ++part) {
    g_nCalls = 0;
    f.Resolve(1, 9, part);
    // 100 / 9 gives 11, so parts 0 to 7 resolve 88 entries and the last part takes the remaining
    // 12.
    EXPECT_EQ(g_nCalls, part < 8 ? 11 : 12) << part;
  }
  // Section 3 starts after 40 + 0 + 30 = 70 entries, so its entry i has hash 71 + i, and kind 1
  // adds 100.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(f.GetInSection3(i, nullptr, nullptr), 71 + i + 100);
  g_nCalls = 0;
  // With nine parts the valid numbers are 0 to 8; others resolve nothing.
  f.Resolve(3, 9, 9);  // outside the parts
  f.Resolve(3, 9, -1);
  EXPECT_EQ(g_nCalls, 0);
}

TEST_F(AssignTableTest, ResolvingWritesIndicesByKindAndSubKind) {
  // For kind 0 the sub-kind picks the lookup: 0 gives the hash itself and 1 adds 10000.
  std::vector<Entry> entries = {Hashed(0), Hashed(5, 0), Hashed(6, 1), Hashed(7, 2)};
  std::vector<uint8_t> img = Image(false, {0, 0, 4}, entries);
  COrv7AssignFile f;
  ASSERT_TRUE(f.AttachAndResolve(0, img.data(), img.size()));
  int32_t nSub = 9, nIndex = 9;
  // The lookup for sub-kind 0 would answer 0 for hash 0, so the -1 shows that an empty hash does
  // not get the lookup's answer.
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
  // Kinds 1 to 3 add 100, 200 and 300 to hash 5; kind 4 leaves the image's starting value of
  // 0x5555.
  for (const auto& c : kCases) {
    std::vector<uint8_t> one = Image(false, {0, 0, 1}, {Hashed(5)});
    ASSERT_TRUE(f.AttachAndResolve(c.nKind, one.data(), one.size()));
    EXPECT_EQ(f.GetInSection2(0, nullptr, nullptr), c.nExpected) << c.nKind;
  }
  // A hash the target does not hold resolves to -1.
  std::vector<uint8_t> miss = Image(false, {0, 0, 0, 0, 0, 0, 1}, {Hashed(99)});
  ASSERT_TRUE(f.AttachAndResolve(3, miss.data(), miss.size()));
  EXPECT_EQ(f.GetResolvedInSection6(0), -1);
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
  // An index outside the section answers true here, while the value queries answer false or 0.
  EXPECT_TRUE(f.HasSubKindInSection7(-1));
  EXPECT_TRUE(f.GetValueInSection7(0, &v));
  EXPECT_EQ(v, 1.5f);
  // The negative values, -2 here and -1 below, count as not set.
  EXPECT_FALSE(f.GetValueInSection7(1, &v));
  EXPECT_FALSE(f.GetValue2InSection7(0, &v));
  EXPECT_TRUE(f.GetValue3InSection7(0, &v));
  EXPECT_EQ(v, 3.0f);
  EXPECT_EQ(f.GetValueAInSection7(0), 9u);
  EXPECT_EQ(f.GetValueAInSection7(-1), 0u);
  // The mode acts as a minimum: the entry with mode 2 passes for 1 and 2, the one with mode 1 only
  // for 1.
  EXPECT_TRUE(f.TestModeInSection7(1, 0));
  EXPECT_TRUE(f.TestModeInSection7(2, 0));
  EXPECT_FALSE(f.TestModeInSection7(2, 1));
  EXPECT_TRUE(f.TestModeInSection7(1, 1));
  // Both flag tests are true for a zero byte: flag C is 1 and fails, flag D is 0 and passes.
  EXPECT_FALSE(f.TestFlagCInSection7(0));
  EXPECT_TRUE(f.TestFlagDInSection7(0));
  EXPECT_FALSE(f.GetValueInSection7(2, &v));  // outside the section

  // 12-byte entries answer the wide-only queries with their not-found results.
  Entry narrow = Hashed(5, 1);
  float one = 1.0f;
  // Narrow entries keep value 1 in the key word, so the bits of 1.0 are copied there unchanged.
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
  // Counts start at byte 8 and section starts at byte 40, four bytes per section. The good image
  // holds three entries, so a count of 4 in section 0, or a start of 3 for the one entry of
  // section 1, runs past it. The huge count added to section 7's start of 3 would wrap to 2 in 32
  // bits and seem to fit. Section 5 is empty, yet its start is still checked.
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
    // A refused attach also drops the image held before, which matters in the first round, where
    // the good one was still attached.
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
  EXPECT_TRUE(f.Attach(good.data(), good.size()));
  EXPECT_FALSE(f.HasWideEntries());
  // Attach is more lenient than IsAssignImage, which rejects this version.
  EXPECT_FALSE(IsAssignImage(good.data(), good.size()));
  std::memcpy(good.data() + 4, "12", 2);
  EXPECT_TRUE(IsAssignImage(good.data(), good.size()));
}

TEST_F(AssignTableTest, GlobalTableForwardsToItsFiles) {
  EXPECT_FALSE(COrv7GlobalAssignTable::Exists());
  COrv7GlobalAssignTable* t = COrv7GlobalAssignTable::Create();
  EXPECT_EQ(COrv7GlobalAssignTable::Create(), t);
  std::vector<uint8_t> img = Image(false, {0, 0, 0, 0, 0, 0, 0, 1}, {Hashed(4)});
  // SetFile resolves as well as attaches, whereas AttachFile below needs the separate Resolve call
  // before 304 can be read.
  EXPECT_TRUE(t->SetFile(1, img.data(), img.size()));
  EXPECT_EQ(t->GetFile(1).GetResolvedInSection7(0), 104);
  EXPECT_TRUE(t->AttachFile(3, img.data(), img.size()));
  t->Resolve(3, 0, 0);
  EXPECT_EQ(t->GetFile(3).GetResolvedInSection7(0), 304);
  EXPECT_FALSE(t->SetFile(4, img.data(), img.size()));
  // A number outside the table still yields a file object, one with nothing attached.
  EXPECT_FALSE(t->GetFile(7).IsAttached());
  COrv7GlobalAssignTable::Destroy();
  EXPECT_FALSE(COrv7GlobalAssignTable::Exists());
  // The game's own lookups find nothing while the databases do not exist.
  SetAssignLookups(nullptr);
  COrv7AssignFile f;
  for (int32_t k = 0; k < 4; ++k) {
    std::vector<uint8_t> any = Image(false, {0, 0, 0, 1}, {Hashed(4)});
    ASSERT_TRUE(f.AttachAndResolve(k, any.data(), any.size()));
    EXPECT_EQ(f.GetInSection3(0, nullptr, nullptr), -1) << k;
  }
}

// Pass numbers index section 7 of file 1; an aircraft's passes are its group of eight in file 2.
TEST_F(AssignTableTest, GlobalTableFindsCameraPassesByNumberAndByAircraftSlot) {
  COrv7GlobalAssignTable* t = COrv7GlobalAssignTable::Create();
  EXPECT_EQ(t->FindCameraPass(0), -1);  // no files
  EXPECT_EQ(t->FindAircraftCameraPass(1, 0), -1);
  // Section 0 takes hash 9, so pass 0 is the second entry of the image and gives 4 + 100 = 104.
  // Pass 1 has an empty hash and pass 3 lies past the end.
  std::vector<uint8_t> passes = Image(false, {1, 0, 0, 0, 0, 0, 0, 3}, {Hashed(9), Hashed(4), Hashed(0), Hashed(6)});
  ASSERT_TRUE(t->SetFile(1, passes.data(), passes.size()));
  std::vector<Entry> grid;
  for (uint32_t i = 0; i < 16; ++i) grid.push_back(Hashed(i + 1));
  std::vector<uint8_t> aircraft = Image(false, {16}, grid);
  ASSERT_TRUE(t->SetFile(2, aircraft.data(), aircraft.size()));
  struct Case {
    int32_t nPass, nWant;
  };
  for (const Case& c : {Case{0, 104}, Case{1, -1}, Case{2, 106}, Case{3, -1}, Case{-1, -1}, Case{1000, -1}})
    EXPECT_EQ(t->FindCameraPass(c.nPass), c.nWant) << c.nPass;
  struct AircraftCase {
    int32_t nAircraft, nSlot, nWant;
  };
  // Aircraft count from 1, so aircraft 2, slot 2 is entry 8 + 2 = 10, which has hash 11 and
  // resolves to 211. Slot 8 of aircraft 1 must give -1 and not run on into the group of aircraft
  // 2.
  for (const AircraftCase& c : {AircraftCase{1, 0, 201}, AircraftCase{1, 7, 208}, AircraftCase{2, 2, 211},
                                AircraftCase{0, 0, -1}, AircraftCase{3, 0, -1}, AircraftCase{1, 8, -1},
                                AircraftCase{1, -1, -1}, AircraftCase{256, 0, -1}, AircraftCase{-1, 0, -1}})
    EXPECT_EQ(t->FindAircraftCameraPass(c.nAircraft, c.nSlot), c.nWant) << c.nAircraft << " " << c.nSlot;
  // The table outlives the test otherwise, and the test above expects to start without one.
  COrv7GlobalAssignTable::Destroy();
}

}  // namespace
