/*
 * Checks how game resource groups are looked up, requested, polled, cancelled and released through
 * the one object that GetGameResource returns. Requests go in through the loader and come back as
 * a state per requester or per request number: 0 while loading, 1 when loaded or when there is
 * nothing to report, 2 when failed. Deferred work, such as delayed phases, slot releases and
 * colour jobs, moves on when a test calls Update. The fixture works on process-wide objects, so
 * its teardown has to undo what a test leaves behind. The plain tests at the end compare static id
 * lookups with fixed values and need no fixture.
 */
#include "game/resource/GameResource.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "game/resource/ColorCustomizeLoader.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "file/resource/LightAllocator.h"
#include "file/resource/ResourceManager.h"
#include "MissionTableFixture.h"
#include "save/Property.h"

using namespace ORV;

namespace {

// Groups with fixed names; the sixteen player groups are added in SetUp because their names are
// formed from a number.
const char* const kGroups[] = {"Mission", "Dd", "CutsceneCommon", "Cutscene1", "Cutscene2", "Hangar",
                               "ColorCustomizeInit1", "ColorCustomizeInit2", "ColorCustomizeInGame"};

class GameResourceTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
    for (const char* psz : kGroups) root.MakeGroup(psz);
    // Names count from 1 with two digits, while player indexes in the tests count from 0: index 0
    // is Player01 and index 15 is Player16.
    for (int n = 1; n <= 16; ++n) {
      char sz[16];
      std::snprintf(sz, sizeof(sz), "Player%02d", n);
      root.MakeGroup(sz);
    }
  }
  // Requests are cancelled before the mission table, the property and the group contents they may
  // refer to are reset. The loader is shared by the tests, so a failure mark left here would show
  // up as state 2 for the same requester in a later test.
  void TearDown() override {
    loader.CancelAll(false);
    COrv7MissionInformation::GetInstance().ReleaseTable();
    COrv7Property::GetInstance() = COrv7Property{};
    COrv7ResourceManager::GetRoot().ClearGroup(false);
  }
  // All three are references into the shared game resource object, not fresh instances per test.
  IOrv7GameResource& res = GetGameResource();
  COrv7GameResourceLoader& loader = *GetGameResource().GetLoader();
  COrv7GameResourceReleaser& releaser = *GetGameResource().GetReleaser();
};

// Kinds 0 to 5 are the fixed groups, 6 to 21 the players and 22 to 24 the colour groups; anything
// outside gives a null group. A player index maps to 6 + index, so index 3 is kind 9, Player04. An
// index outside 0 to 15 maps to 25, the first kind without a group.
TEST_F(GameResourceTest, KindsNameTheirGroups) {
  const struct {
    int32_t nKind;
    const char* pszGroup;
  } cases[] = {{0, "Mission"},          {1, "Dd"},
               {2, "CutsceneCommon"},   {3, "Cutscene1"},
               {4, "Cutscene2"},        {5, "Hangar"},
               {6, "Player01"},         {21, "Player16"},
               {22, "ColorCustomizeInit1"}, {23, "ColorCustomizeInit2"},
               {24, "ColorCustomizeInGame"}, {25, nullptr},
               {-1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nKind);
    EXPECT_EQ(res.GetGroup(c.nKind), c.pszGroup ? COrv7ResourceManager::FindGroup(c.pszGroup) : nullptr);
    // Without this check the comparison above would also pass if both lookups returned null.
    if (c.pszGroup) EXPECT_NE(res.GetGroup(c.nKind), nullptr);
  }
  EXPECT_EQ(res.GetPlayerGroupKind(0), 6);
  EXPECT_EQ(res.GetPlayerGroupKind(15), 21);
  EXPECT_EQ(res.GetPlayerGroupKind(16), 25);
  EXPECT_EQ(res.GetPlayerGroupKind(-1), 25);
  EXPECT_EQ(res.GetPlayerGroup(16), nullptr);
  EXPECT_EQ(res.GetPlayerGroup(3), COrv7ResourceManager::FindGroup("Player04"));
}

// The allocator is set directly on the group, not bound through the game resource, so the unbind
// calls must leave it in place.
TEST_F(GameResourceTest, UnbindWithoutBoundAllocatorsChangesNothing) {
  COrv7ResourceLightAllocatorT<UAllocTraitPhysic> mine;
  COrv7ResourceManager* pPlayer = res.GetPlayerGroup(0);
  pPlayer->SetPhysicAllocator(&mine);
  res.UnbindPlayerAllocators();
  res.UnbindColorCustomizeAllocator();
  EXPECT_EQ(pPlayer->GetPhysicAllocator(), &mine);
  // The group lives on after this test, but the allocator is on the stack, so the pointer has to
  // be taken out before it dangles.
  pPlayer->SetPhysicAllocator(nullptr);
}

// An id of 0 still takes an entry and gets a valid number; the failure is reported through the
// state, not through the return value of AddRequest.
TEST_F(GameResourceTest, DplIdZeroFailsItsRequesterAtOnce) {
  const int32_t n = loader.AddRequest(0, COrv7GameResourceLoader::kSourceDpl, 0, 0);
  EXPECT_GE(n, 0);
  EXPECT_EQ(loader.GetRequestState(0), 2);
  EXPECT_EQ(loader.GetRequestStateByNumber(n), 2);
  EXPECT_EQ(loader.GetRequestState(1), 1);  // no entries of its own
}

// A skipped request leaves its requester failed until a cancel, not reported loaded.
TEST_F(GameResourceTest, SkippedRequestsFailTheirRequester) {
  // The first two rows have a group kind out of range, the last two a source kind that is not
  // accepted for a valid group.
  const struct {
    int32_t nGroupKind;
    int32_t nSourceKind;
  } cases[] = {{25, 2}, {-1, 1}, {0, 3}, {0, 0}};
  for (const auto& c : cases) {
    // Folds both values into one number for the failure message, for example 25 and 2 into 252.
    SCOPED_TRACE(c.nGroupKind * 10 + c.nSourceKind);
    EXPECT_EQ(loader.AddRequest(c.nGroupKind, c.nSourceKind, 0x1234, 6), -1);
    EXPECT_EQ(loader.GetEntryCount(), 0);
    EXPECT_EQ(loader.GetRequestState(6), 2);
    // CancelAll returns 1 even with an empty list, and it also clears the failure mark, so
    // requester 6 goes from 2 back to 1.
    EXPECT_EQ(loader.CancelAll(false), 1);
    EXPECT_EQ(loader.GetRequestState(6), 1);
  }
}

// The 64 entries that fill the list all belong to group kind 1 and requester 7. The request that
// no longer fits has another group kind and another requester, so the effect of the skip and of
// the Dd cancel can be told apart.
TEST_F(GameResourceTest, AFullListSkipsFurtherRequests) {
  // Numbers count up by one per entry (from wherever earlier requests left the counter).
  const int32_t nFirst = loader.AddRequest(1, COrv7GameResourceLoader::kSourceDpl, 0, 7);
  ASSERT_GE(nFirst, 0);
  for (int i = 1; i < COrv7GameResourceLoader::kMaxEntries; ++i) {
    ASSERT_EQ(loader.AddRequest(1, COrv7GameResourceLoader::kSourceDpl, 0, 7), nFirst + i);
  }
  // Requester 3 reads 1 beforehand, which shows that the later 2 comes from the skipped request.
  EXPECT_EQ(loader.GetRequestState(3), 1);
  EXPECT_EQ(loader.AddRequest(0, COrv7GameResourceLoader::kSourceDpl, 0x55, 3), -1);
  EXPECT_EQ(loader.GetEntryCount(), 64);
  EXPECT_EQ(loader.GetRequestState(3), 2);
  EXPECT_EQ(loader.CancelDdLoads(), 1);
  EXPECT_EQ(loader.GetEntryCount(), 0);
  EXPECT_EQ(loader.GetRequestState(3), 2);  // only the Dd requests were cancelled
}

TEST_F(GameResourceTest, ByNumberWalksInOrder) {
  // The group exists but the package is never requested from a file: list number entries stay
  // loading until the group holds them loaded; a removed number reads 1, and the number of a
  // skipped request (-1) reads 2.
  COrv7ResourceManager* pHangar = res.GetGroup(5);
  // Uses up one number first, so that a - 1 below is a number that was really handed out and then
  // removed. Had the counter started at 0, a - 1 would be -1, which reads 2 instead of 1.
  ASSERT_GE(loader.AddRequest(1, COrv7GameResourceLoader::kSourceDpl, 0, 7), 0);
  loader.CancelAll(false);  // that number is gone
  EXPECT_EQ(loader.GetRequestStateByNumber(-1), 2);
  const int32_t a = loader.AddRequest(5, COrv7GameResourceLoader::kSourceDplList, 10, 6);
  const int32_t b = loader.AddRequest(5, COrv7GameResourceLoader::kSourceDplList, 75, 6);
  // The resource is in the group as soon as the request is added, long before it is loaded; state
  // 0 therefore means present but not loaded.
  ASSERT_NE(pHangar->FindResource(MakeDplListResourceKey(10), false), nullptr);
  EXPECT_EQ(loader.GetRequestStateByNumber(a), 0);
  EXPECT_EQ(loader.GetRequestStateByNumber(b), 0);
  // A number not handed out yet reads 1, just like a removed one, so 1 alone does not prove that a
  // request ever existed.
  EXPECT_EQ(loader.GetRequestStateByNumber(b + 1), 1);
  EXPECT_EQ(loader.GetRequestStateByNumber(a - 1), 1);
  EXPECT_EQ(loader.GetRequestState(6), 0);
}

// Changing the phase records it at once in each case, but adds entries at once just for phase 0
// without delay. Those two entries come from table columns holding 0, so requester 7 reads failed
// straight away.
TEST_F(GameResourceTest, PhaseRequests) {
  // The vector has to stay alive while the table is set, because the table is handed over as a
  // pointer into it.
  std::vector<uint8_t> table = fixture::BuildMissionTable({{.nId = 7, .nPhaseBound = 3, .columns = {0, 0, 0, 0}}});
  ASSERT_EQ(COrv7MissionInformation::GetInstance().SetTable(table.data(), table.size()), 0);
  COrv7Property::GetInstance().m_nSequenceMode = 1;
  // Must equal the nId of the record built above for the mission to be found.
  COrv7Property::GetInstance().m_aPlay[0].nMissionId = 7;
  const struct {
    int32_t nPhase;
    bool bDelayed;
    int32_t nEntriesAtOnce;
  } cases[] = {{1, false, 0}, {-2, false, 0}, {2, false, 0}, {0, false, 2}, {0, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nPhase);
    loader.SetPhase(c.nPhase, c.bDelayed);
    EXPECT_EQ(loader.GetPhase(), c.nPhase);
    EXPECT_EQ(loader.GetEntryCount(), c.nEntriesAtOnce);
    if (c.nEntriesAtOnce) EXPECT_EQ(loader.GetRequestState(7), 2);  // ids of 0
    // Empties the list so that the next row's entry count starts from zero.
    loader.CancelAll(false);
  }
  // A delayed phase change waits for ten updates: the first nine add nothing and the tenth adds
  // both entries, for group kind 1 and requester 7.
  loader.SetPhase(0, true);
  for (int i = 1; i <= 9; ++i) {
    res.Update();
    ASSERT_EQ(loader.GetEntryCount(), 0) << i;
  }
  res.Update();
  EXPECT_EQ(loader.GetEntryCount(), 2);
  EXPECT_EQ(loader.GetEntry(0).nGroupKind, 1);
  EXPECT_EQ(loader.GetEntry(0).nRequester, 7);
  COrv7MissionInformation::GetInstance().ReleaseTable();  // before the table's bytes go
}

// Slots are numbered apart from group kinds: slot 5 empties kind 1 and slot 8 empties kind 5. With
// false the release waits for the next Update and the resource can still be found until then; with
// true it is finished when the call returns.
TEST_F(GameResourceTest, ReleaseSlotsRunOneUpdateLateOrAtOnce) {
  COrv7ResourceManager* pDd = res.GetGroup(1);
  const ResourceKey uKey = pDd->RequestDplListEntry(13);
  ASSERT_NE(pDd->FindResource(uKey, false), nullptr);
  releaser.RequestRelease(5, false);
  EXPECT_FALSE(releaser.IsReleaseDone(5));
  EXPECT_NE(pDd->FindResource(uKey, false), nullptr);
  res.Update();
  EXPECT_TRUE(releaser.IsReleaseDone(5));
  EXPECT_EQ(pDd->FindResource(uKey, false), nullptr);

  COrv7ResourceManager* pHangar = res.GetGroup(5);
  const ResourceKey uHangar = pHangar->RequestDplListEntry(10);
  releaser.RequestRelease(8, true);
  EXPECT_TRUE(releaser.IsReleaseDone(8));
  EXPECT_EQ(pHangar->FindResource(uHangar, false), nullptr);

  releaser.RequestRelease(9, false);
  EXPECT_FALSE(releaser.IsReleaseDone(9));
  // An invalid slot reads as not done, so code polling it would wait forever.
  EXPECT_FALSE(releaser.IsReleaseDone(-1));
  // The return value tells whether the kind has a group: 0 for kind 25, 1 for kind 0.
  EXPECT_EQ(releaser.ReleaseGroup(25), 0);
  EXPECT_EQ(releaser.ReleaseGroup(0), 1);
}

// Of the 256 bytes reserved, 40 are taken, which leaves 216. The call with kind 5 must keep it at
// 216, and the release of group 22 brings it back to 256.
TEST_F(GameResourceTest, ReleasingAGroupRewindsItsAllocators) {
  COrv7ResourceLightAllocatorT<UAllocTraitPhysic> physic;
  ASSERT_NE(physic.Reserve(256, 16), nullptr);
  ASSERT_NE(physic.Alloc(40, 4), nullptr);
  COrv7ResourceManager* pGroup = res.GetGroup(22);
  pGroup->SetPhysicAllocator(&physic);
  releaser.ReleaseColorGroup(5);  // not a colour group
  EXPECT_EQ(physic.GetFree(), 216u);
  releaser.ReleaseColorGroup(22);
  EXPECT_EQ(physic.GetFree(), 256u);
  // Detaches the stack allocator before it goes out of scope, as the group outlives it.
  pGroup->SetPhysicAllocator(nullptr);
}

}  // namespace

namespace {

// With no request of its own, a requester reads the state of its colour jobs.
TEST_F(GameResourceTest, ColourJobsAnswerForTheirRequesterAndBlockCancels) {
  COrv7ColorCustomizeLoader& colour = loader.GetColorCustomizeLoader();
  const uint8_t abSettings[28] = {};
  // A job whose first argument is 0 fails when it is added, so requester 8 reads 2 until the
  // cancel clears it.
  colour.AddJob(0, 0x21, 0, abSettings, 8);
  EXPECT_EQ(loader.GetRequestState(8), 2);
  EXPECT_EQ(loader.CancelAircraftChangeLoads(), 1);
  EXPECT_EQ(loader.GetRequestState(8), 1);

  for (int32_t nKind : {22, 23, 24}) {  // the package is in place (no package file is mounted)
    const ResourceKey uKey = res.GetGroup(nKind)->RequestDpl(0x21);
    // The order matters: the request queues a loader, and cancelling a loader that has not started
    // clears the loaded flag, so the flag is set by hand after the cancel.
    COrv7ResourceManager::GetRoot().CancelLoads();
    res.GetGroup(nKind)->FindResource(uKey, false)->SetLoaded(true);
  }
  colour.AddJob(0x11, 0x21, 0, abSettings, 8);
  res.Update();  // requested in a scratch group
  res.Update();  // loaded
  res.Update();  // blending
  ASSERT_TRUE(colour.IsBlending());
  // While a job is blending, both cancels refuse with 0 and the job stays in the list; it has to
  // run to its end through further updates.
  EXPECT_EQ(loader.CancelAll(false), 0);
  EXPECT_EQ(loader.CancelAircraftChangeLoads(), 0);
  EXPECT_EQ(colour.GetJobCount(), 1);
  res.Update();
  res.Update();  // released and done
  res.Update();
  EXPECT_EQ(colour.GetJobCount(), 0);
  EXPECT_EQ(loader.GetRequestState(8), 1);
}

}  // namespace

namespace {

// A mission without extra packages returns false and its two ids read 0; mission id 0 counts as
// such a mission.
TEST(GameResourceTables, MissionExtraPackages) {
  const struct {
    uint32_t uMission, uFirst, uSecond;
    bool bAny;
  } cases[] = {{0x0F2FD43B, 0x17BCA8F9, 0xD9B3862E, true},
               {0x71FEBEF8, 0x0CB3A0D9, 0xAE9F57F6, true},
               {0x7CBD9821, 0x6CC412B7, 0x427D32A8, true},
               {0x12345678, 0, 0, false},
               {0, 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uMission);
    uint32_t au[2] = {};
    EXPECT_EQ(COrv7GameResourceLoader::GetMissionExtraDplIds(c.uMission, au), c.bAny);
    EXPECT_EQ(au[0], c.uFirst);
    EXPECT_EQ(au[1], c.uSecond);
  }
}

// Each map has two consecutive list numbers, of which the table gives the first. Maps 0 and 1
// share 20 and 21, and the numbers 24, 31 and 38 belong to no map, so maps 2 to 8 follow no single
// formula.
TEST(GameResourceTables, MapListNumbers) {
  const struct {
    int32_t nMap;
    uint32_t uFirst;
  } cases[] = {{0, 20}, {1, 20}, {2, 22}, {3, 25}, {4, 27}, {5, 29}, {6, 32}, {7, 34}, {8, 36},
               {9, 39}, {10, 41}, {26, 73}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nMap);
    uint32_t au[2] = {};
    ASSERT_TRUE(COrv7GameResourceLoader::GetMapDplListNumbers(c.nMap, au));
    EXPECT_EQ(au[0], c.uFirst);
    EXPECT_EQ(au[1], c.uFirst + 1);
  }
  // From map 9 to 26 the first number is 39 + 2 * (map - 9); map 26 gives 39 + 34 = 73, and 74 as
  // the second.
  for (int32_t i = 0; i <= 17; ++i) {
    uint32_t au[2] = {};
    ASSERT_TRUE(COrv7GameResourceLoader::GetMapDplListNumbers(9 + i, au));
    EXPECT_EQ(au[0], 39u + 2u * i);
    EXPECT_EQ(au[1], 40u + 2u * i);
  }
  uint32_t au[2] = {};
  EXPECT_FALSE(COrv7GameResourceLoader::GetMapDplListNumbers(27, au));
  EXPECT_FALSE(COrv7GameResourceLoader::GetMapDplListNumbers(-1, au));
}

// Each hangar id must give its own pair, in this order.
TEST(GameResourceTables, HangarPackages) {
  const struct {
    uint32_t uHangar, uFirst, uSecond;
  } cases[] = {{0x88439A65, 0x48CE7E8E, 0x8167A064}, {0x8C8287D2, 0x4C0F6339, 0xC86AC7E9},
               {0x92C5D7D7, 0x5248333C, 0x3389ECFD}, {0x9604CA60, 0x56892E8B, 0x7A848B70},
               {0x8500BCBC, 0x458D5857, 0x5A7008F3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uHangar);
    uint32_t au[2] = {};
    COrv7GameResourceLoader::GetHangarExtraDplIds(c.uHangar, au);
    EXPECT_EQ(au[0], c.uFirst);
    EXPECT_EQ(au[1], c.uSecond);
  }
}

}  // namespace
