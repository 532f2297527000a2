// A cinema's packages: the layout its name chooses, locating segments under the cinema's group,
// the part engine groups and what requesting a segment releases.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "CinemaTestData.h"
#include "MapTestPackages.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/resource/CinemaSegmentFiles.h"

namespace {

// Gives each test an empty information table and a cut-scene resource group. The information
// manager is a single shared instance, so the table is reset before the test as well as after it,
// and no test depends on what ran earlier.
class CinemaSegmentFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7CinemaInfoManager::GetInstance().ResetTable();
    ORV::COrv7ResourceManager::GetRoot().MakeGroup("CutsceneCommon");
    pGroup = ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup();
    ASSERT_NE(pGroup, nullptr);
  }
  void TearDown() override {
    COrv7CinemaInfoManager::GetInstance().ResetTable();
    maptest::ClearAll();
  }
  static void ListPart(const char* pszCinema, int32_t s, int32_t p) {
    // The segment is padded to two digits and the part is not: segment 2, part 1 of cd_05 becomes
    // DPL_CINEMA_cd_05_S02P1. It is the hash of this exact text that goes into the list, so the
    // format has to agree with the names that LocateSegment looks up.
    char sz[160];
    std::snprintf(sz, sizeof(sz), "DPL_CINEMA_%s_S%02dP%d", pszCinema, s, p);
    maptest::RegisterListNumber(0, CalcCrc32(sz));
  }
  ORV::COrv7ResourceManager* pGroup = nullptr;
};

TEST_F(CinemaSegmentFilesTest, TheNameAndTheInformationTableChooseTheLayout) {
  const std::vector<uint8_t> table =
      cinematest::InfoTable({{"cd_menu"}, {"cd_hangar_2"}, {"cd_05"}});
  ASSERT_TRUE(COrv7CinemaInfoManager::GetInstance().LoadInfoTable(table.data(), table.size()));
  const struct {
    const char* pszName;
    bool bSingle;
  } cases[] = {{"cd_05", false}, {"CD_07", false}, {"cD_99", false}, {"cd_menu", true},
               {"cd_hangar_2", true}, {"dd_ms05_02a", true}, {"cdx05", true}};
  // The names with separate segments are cd_ in either case followed by a digit. cd_menu and
  // cd_hangar_2 have a letter there although the table lists them, and cdx05 lacks the underscore.
  // CD_07 and cD_99 are not in the table and still get the segmented layout.
  for (const auto& c : cases) {
    COrv7CinemaSegmentFileManager files;
    ASSERT_TRUE(files.Setup(c.pszName, pGroup));
    EXPECT_EQ(files.IsSingleFile(), c.bSingle) << c.pszName;
    EXPECT_EQ(files.GetPackageHash(), cinematest::CinemaId(c.pszName)) << c.pszName;
  }
  COrv7CinemaSegmentFileManager files;
  EXPECT_FALSE(files.Setup(nullptr, pGroup));
  EXPECT_FALSE(files.Setup("cd_05", nullptr));
}

// Segment s has 7 - s parts, numbered on without gaps from 88: six for segment 1 (88 to 93), five
// for segment 2 (94 to 98), down to one for segment 6 (108). For segment 4, part 3 that is 88 + 6
// + 5 + 4 + 2 = 105. A pair outside this triangle gives 0.
TEST_F(CinemaSegmentFilesTest, PartEngineGroups) {
  using M = COrv7CinemaSegmentFileManager;
  EXPECT_EQ(M::GetPartEngineGroup(1, 1), 88u);
  EXPECT_EQ(M::GetPartEngineGroup(1, 6), 93u);
  EXPECT_EQ(M::GetPartEngineGroup(2, 1), 94u);
  EXPECT_EQ(M::GetPartEngineGroup(2, 5), 98u);
  EXPECT_EQ(M::GetPartEngineGroup(3, 1), 99u);
  EXPECT_EQ(M::GetPartEngineGroup(4, 3), 105u);
  EXPECT_EQ(M::GetPartEngineGroup(5, 2), 107u);
  EXPECT_EQ(M::GetPartEngineGroup(6, 1), 108u);
  EXPECT_EQ(M::GetPartEngineGroup(6, 2), 0u);
  EXPECT_EQ(M::GetPartEngineGroup(2, 6), 0u);
  EXPECT_EQ(M::GetPartEngineGroup(0, 1), 0u);
}

TEST_F(CinemaSegmentFilesTest, ASingleFileCinemaHasOnlySegmentOne) {
  COrv7CinemaSegmentFileManager files;
  ASSERT_TRUE(files.Setup("dd_ms05_02a", pGroup));
  EXPECT_FALSE(files.LocateSegment(2));
  EXPECT_TRUE(files.LocateSegment(1));
  // No package or list number was registered, so locating works from the name alone. The header's
  // key is the hash of the name with _S01 and no part suffix.
  EXPECT_EQ(files.GetEntry(1).uHeaderPackageKey, ORV::MakeDplResourceKey(CalcCrc32("DPL_CINEMA_dd_ms05_02a_S01")));
  EXPECT_EQ(files.GetEntry(1).pHeaderGroup, pGroup);
}

// Part p of segment s stays until segment s + p + 1 is requested; a part not in the package list
// leaves its record empty.
TEST_F(CinemaSegmentFilesTest, SegmentFiveReleasesHeaderThreeAndTheExpiredParts) {
  for (int32_t s = 1; s <= 5; ++s)
    for (int32_t p = 1; p <= 7 - s; ++p)
      if (!(s == 1 && p == 5)) ListPart("cd_05", s, p);
  COrv7CinemaSegmentFileManager files;
  ASSERT_TRUE(files.Setup("cd_05", pGroup));
  ASSERT_FALSE(files.IsSingleFile());
  for (int32_t s = 1; s <= 5; ++s) ASSERT_TRUE(files.LocateSegment(s)) << s;
  EXPECT_EQ(files.GetEntry(1).aParts[4].uGroupKey, 0u) << "S01P5 is not listed";
  EXPECT_EQ(files.GetEntry(2).aParts[0].uEngineGroup, 94u);
  ASSERT_NE(files.GetEntry(3).uHeaderGroupKey, 0u);
  const ORV::ResourceKey uHeader3 = files.GetEntry(3).uHeaderGroupKey;
  const ORV::ResourceKey uS1P3 = files.GetEntry(1).aParts[2].uGroupKey;
  // Both resources must be present now, or finding them missing after the release would prove
  // nothing.
  ASSERT_NE(pGroup->FindResource(uHeader3, true), nullptr);
  ASSERT_NE(pGroup->FindResource(uS1P3, true), nullptr);

  // The argument is the requested segment minus two. For segment 5 that is 3, which drops header 3
  // and the parts whose segment and part numbers add up to 4.
  files.ReleaseParts(5 - 2);
  EXPECT_EQ(files.GetEntry(3).uHeaderGroupKey, 0u);
  EXPECT_EQ(pGroup->FindResource(uHeader3, true), nullptr);
  EXPECT_EQ(pGroup->FindResource(uS1P3, true), nullptr);
  // The unreleased rows lie on both sides of the released ones: 1/2 and 2/1 add up to 3, while
  // 1/4, 2/3, 3/2 and 4/1 add up to 5. The first two would go with ReleaseParts(2), which this
  // test never calls, so one call does not catch up on releases that were skipped.
  const struct {
    int32_t s, p;
    bool bReleased;
  } parts[] = {{1, 3, true},  {2, 2, true},  {3, 1, true},  {1, 2, false}, {1, 4, false},
               {2, 1, false}, {2, 3, false}, {3, 2, false}, {4, 1, false}, {5, 1, false}};
  for (const auto& c : parts)
    EXPECT_EQ(files.GetEntry(c.s).aParts[c.p - 1].uGroupKey == 0, c.bReleased) << c.s << " " << c.p;
  EXPECT_NE(files.GetEntry(4).uHeaderGroupKey, 0u);
  // Out of range and single-file releases do nothing.
  files.ReleaseParts(0);
  files.ReleaseParts(7);
  EXPECT_NE(files.GetEntry(4).uHeaderGroupKey, 0u);
}

// In each pair of calls only the last argument differs, so it alone decides: 2 is accepted, 3 is
// refused for a scene and 1 for a cut.
TEST_F(CinemaSegmentFilesTest, SequencerConfigAcceptsFormatTwoOnly) {
  IOrv7CinemaSequencerConfig config;
  EXPECT_TRUE(config.CheckSceneFormat(1, 0, 2));
  EXPECT_FALSE(config.CheckSceneFormat(1, 0, 3));
  EXPECT_TRUE(config.CheckCutFormat(2, 27, 2));
  EXPECT_FALSE(config.CheckCutFormat(2, 27, 1));
  EXPECT_FALSE(config.IsTrackDisabled(3));
}

}  // namespace
