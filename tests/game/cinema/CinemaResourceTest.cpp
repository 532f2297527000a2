// The cinema resource's segment states over real resource groups and cut files, and the gunner
// scene from its package to played frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CinemaPackages.h"
#include "CinemaTestData.h"
#include "MapTestPackages.h"
#include "cinefile/CinemaWriter.h"
#include "engine/cinematics/CutReader.h"
#include "engine/cinematics/Sequencer.h"
#include "game/cinema/CinemaManager.h"
#include "game/cinema/GunnerSceneCinema.h"

namespace {

namespace ic = QX::FW::IngameCinematics;

// A cut of n frames with a record each and the length parameter.
cinefile::Cut MakeCut(uint32_t id, uint32_t frames, uint16_t uCode = 0x4523) {
  // Frame numbers start at 1 and each frame gets exactly one record, so MakeCut(11, 3) holds
  // frames 1, 2 and 3 with three records of code uCode.
  cinefile::Cut c;
  c.ID = id;
  c.Name = "cut" + std::to_string(id);
  for (uint32_t f = 1; f <= frames; ++f) {
    c.Frames.push_back(f);
    c.Records.push_back({f, uCode, "obj", {}});
  }
  // The length goes into the lowest byte alone, so a cut built here can state at most 255 frames.
  // Three frames give the bytes 3, 0, 0, 0.
  c.Parameters.push_back({2, "length", {static_cast<uint8_t>(frames), 0, 0, 0}});
  return c;
}

using cinematest::TrackScene;
using maptest::AddPackageTo;

// Sets up a cut-scene manager on the cinema cd_05 whose scene has two segments: cuts 11, 12 and 13
// in segment 1 and cut 21 in segment 2. No package is shipped by SetUp, so a test that wants
// segment 1 to load calls ShipSegmentOne first. The scene and cut bytes are members and therefore
// live as long as the test that uses them.
class CinemaResourceTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The group has to exist in the root before it can be fetched by its getter. The manager's
    // segment files are then set up with the same group the packages are shipped into.
    ORV::COrv7ResourceManager::GetRoot().MakeGroup("CutsceneCommon");
    pGroup = ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup();
    ASSERT_NE(pGroup, nullptr);
    manager = std::make_unique<COrv7CinemaManager>();
    manager->SetKind(COrv7CinemaManager::kKindCutscene);
    manager->SetCinemaId(cinematest::CinemaId("cd_05"));
    ASSERT_TRUE(manager->GetSegmentFiles().Setup("cd_05", pGroup));
    scene = TrackScene({{11, 12, 13}, {21}});
    ASSERT_TRUE(manager->GetSceneInfo().RegisterScene(scene.data(), scene.size(), false));
    // The last digit of the id sets the length: cut 11 gets 3 frames, cut 12 gets 4 and cut 21
    // gets 3. The differing lengths of 11 and 12 let a test see which cut it was handed. Cut 13 is
    // left out on purpose, so cuts[0] is cut 11 and cuts[1] is cut 12.
    for (uint32_t id : {11u, 12u, 21u}) cuts.push_back(cinefile::WriteCut(MakeCut(id, id % 10 + 2)));
  }
  void TearDown() override {
    // The manager was set up with pGroup, so it is destroyed before the shared test state is
    // cleared.
    manager.reset();
    maptest::ClearAll();
  }
  // Segment 1's header package: part list and a content list with bank, name and cuts 11, 12
  // (13 is missing) and one resource.
  void ShipSegmentOne() {
    // Cuts are matched to the scene by position, so cut 13 needs its empty item. Without it the
    // two bytes {9, 9} would move into the third cut's place and would no longer count as the
    // resource after the cuts.
    ASSERT_TRUE(cinematest::ShipSegmentOneHeader(pGroup, "cd_05",
                                                 {maptest::Data({1, 2, 3}), maptest::Data({'c', 'd'}),
                                                  maptest::Data(cuts[0]), maptest::Data(cuts[1]), maptest::Data({}),
                                                  maptest::Data({9, 9})}));
  }
  IOrv7CinemaResource& Resource() { return *manager->GetResource(); }

  ORV::COrv7ResourceManager* pGroup = nullptr;
  std::unique_ptr<COrv7CinemaManager> manager;
  std::vector<uint8_t> scene;
  std::vector<std::vector<uint8_t>> cuts;
};

// Segments more than one ahead of the sequencer are not loaded; the seventh call requests.
TEST_F(CinemaResourceTest, TheSeventhCallRequestsTheSegment) {
  // 0x7F has bits 0 to 6 set and no others.
  EXPECT_EQ(Resource().GetRegisteredStates(), 0x7Fu);
  EXPECT_FALSE(Resource().LoadSegment(nullptr, 2));
  EXPECT_EQ(Resource().GetState(), IOrv7CinemaResource::kStateInitial) << "two ahead: nothing changes";
  // Calls one to six leave the state at the wait, and the slot lookup below shows that no segment
  // slot has been taken during them. A change to the length of the wait has to change this bound
  // and the loops of the tests below.
  for (int32_t n = 1; n <= 6; ++n) {
    EXPECT_FALSE(Resource().LoadSegment(nullptr, 1));
    EXPECT_EQ(Resource().GetState(), IOrv7CinemaResource::kStateWait) << n;
  }
  EXPECT_EQ(manager->GetSegmentSlot(1), nullptr);
  EXPECT_FALSE(Resource().LoadSegment(nullptr, 1));  // the seventh
  EXPECT_EQ(Resource().GetState(), IOrv7CinemaResource::kStateWaitPackage);
  // The slot exists as soon as the package is requested, before anything in it has loaded.
  ASSERT_NE(manager->GetSegmentSlot(1), nullptr);
  // TakeNextSlot gives 1 on its first call and 0 on its second, which is why the first segment
  // does not land in slot 0.
  EXPECT_EQ(manager->GetSegmentSlot(1)->nIndex, 1) << "the first request takes slot 1";
}

// The cut-scene's hold flag costs the wait one call.
TEST_F(CinemaResourceTest, TheHoldFlagDelaysTheWait) {
  // The first call only clears the flag and leaves the wait counter at 0. With that call and the
  // six after it the state is still the wait, and the eighth call makes the request that normally
  // comes with the seventh.
  manager->m_nHold = 1;
  EXPECT_FALSE(Resource().LoadSegment(nullptr, 1));
  EXPECT_EQ(manager->m_nHold, 0);
  EXPECT_EQ(Resource().GetWaitCounter(), 0);
  for (int32_t n = 1; n <= 6; ++n) EXPECT_FALSE(Resource().LoadSegment(nullptr, 1));
  EXPECT_EQ(Resource().GetState(), IOrv7CinemaResource::kStateWait);
  EXPECT_FALSE(Resource().LoadSegment(nullptr, 1));
  EXPECT_EQ(Resource().GetState(), IOrv7CinemaResource::kStateWaitPackage);
}

// A package that fails to load ends the segment with the error flag instead of waiting for ever.
TEST_F(CinemaResourceTest, AFailedPackageSetsTheErrorFlag) {
  // Nothing was shipped for cd_05 here, so the request cannot succeed. Seven calls go to the wait
  // and the request, which leaves five of the twelve for the failure to show. LoadSegment returns
  // false even on the call that raises the error, so a caller has to look at HasError to tell
  // failure from waiting.
  for (int32_t n = 0; n < 12 && !manager->HasError(); ++n) EXPECT_FALSE(Resource().LoadSegment(nullptr, 1));
  EXPECT_TRUE(manager->HasError());
}

// Follows segment 1 from its package into the manager's slot, resource entries and scene entries,
// then reads single cuts back through GetCutData.
TEST_F(CinemaResourceTest, ALoadedSegmentHandsItsCutsOver) {
  ShipSegmentOne();
  bool bReady = false;
  // The package is already in the group, so one call after the request on the seventh is the most
  // this load may take.
  for (int32_t n = 0; n < 8 && !bReady; ++n) bReady = Resource().LoadSegment(nullptr, 1);
  ASSERT_TRUE(bReady);
  EXPECT_FALSE(manager->HasError());
  EXPECT_TRUE(Resource().LoadSegment(nullptr, 1)) << "ready: at once";
  COrv7CinemaManager::SSegmentSlot* slot = manager->GetSegmentSlot(1);
  ASSERT_NE(slot, nullptr);
  // The sizes identify the items: three bytes for {1, 2, 3} and two for the name 'c', 'd'.
  EXPECT_EQ(slot->aItems[3].uSize, 3u);
  EXPECT_EQ(slot->aItems[1].uSize, 2u);
  EXPECT_EQ(slot->uResourceCount, 1u) << "the item past the three cuts";
  // Resource entries are looked up by segment and then by index from 0. The two bytes are the {9,
  // 9} item.
  EXPECT_EQ(manager->GetResourceEntry(1, 0)->uSize, 2u);
  const void* pData = nullptr;
  uint64_t uSize = 0;
  // The size returned has to be that of cuts[1], the four-frame cut 12, which shows that the
  // lookup goes by cut id and not by the first item found. Fetching a cut also marks it as in use,
  // and the repeat below must not count it a second time.
  ASSERT_TRUE(Resource().GetCutData(nullptr, &pData, &uSize, 1, 12));
  EXPECT_EQ(uSize, cuts[1].size());
  EXPECT_EQ(manager->GetCutsInUseCount(), 1u);
  EXPECT_TRUE(Resource().GetCutData(nullptr, &pData, &uSize, 1, 12));
  EXPECT_EQ(manager->GetCutsInUseCount(), 1u) << "each cut once";
  EXPECT_FALSE(Resource().GetCutData(nullptr, &pData, &uSize, 1, 13)) << "listed in the scene, empty in the package";
  // Cut 21 is in the scene, but segment 2 was never loaded.
  EXPECT_FALSE(Resource().GetCutData(nullptr, &pData, &uSize, 2, 21));
  const CCinemaQFICInfo::SCutEntry* e11 = manager->GetSceneInfo().FindEntry(1, 11);
  const CCinemaQFICInfo::SCutEntry* e12 = manager->GetSceneInfo().FindEntry(1, 12);
  // Loading fills in the length of each cut and the frame it starts on within the segment. Cut 11
  // runs for 3 frames from frame 1, so cut 12 starts on frame 1 + 3 = 4.
  EXPECT_EQ(e11->uLength, 3u);
  EXPECT_EQ(e11->uFirstFrame, 1u);
  EXPECT_EQ(e12->uLength, 4u);
  EXPECT_EQ(e12->uFirstFrame, 4u);
  EXPECT_EQ(e11->instanceNames.size(), 0u);
}

// The scene tables take 256 cuts, and a scene of seven segments is refused. SetUp has already
// registered a scene of its own, so an entry count of 0 after a refusal also means that the
// earlier scene's entries are gone.
TEST_F(CinemaResourceTest, SceneLimitsAreCheckedBeforeTheTablesFill) {
  CCinemaQFICInfo& info = manager->GetSceneInfo();
  std::vector<std::vector<uint32_t>> seven(7, std::vector<uint32_t>{1});
  // Each of the seven segments gets a cut id of its own, 1 to 7, so no duplicate id can be the
  // reason for the refusal.
  for (size_t i = 0; i < seven.size(); ++i) seven[i][0] = static_cast<uint32_t>(i + 1);
  const std::vector<uint8_t> tooMany = TrackScene(seven);
  EXPECT_FALSE(info.RegisterScene(tooMany.data(), tooMany.size(), false));
  EXPECT_EQ(info.GetEntryCount(), 0u);
  std::vector<uint32_t> cuts257(257);
  for (uint32_t i = 0; i < 257; ++i) cuts257[i] = i + 1;
  const std::vector<uint8_t> tooManyCuts = TrackScene({cuts257});
  EXPECT_FALSE(info.RegisterScene(tooManyCuts.data(), tooManyCuts.size(), false));
  EXPECT_EQ(info.GetEntryCount(), 0u);
  // Dropping cut 257 leaves ids 1 to 256, the largest scene that is accepted, so the limit is
  // tested on both sides.
  cuts257.pop_back();
  const std::vector<uint8_t> full = TrackScene({cuts257});
  EXPECT_TRUE(info.RegisterScene(full.data(), full.size(), false));
  EXPECT_EQ(info.GetEntryCount(), 256u);
}

// Exercises the manager's tables directly, without a resource group or a scene. Slot 0 is bound to
// segment 2 first, because the resource and instance entries below are addressed by segment while
// items and cut groups are addressed by slot.
TEST(CinemaManagerSlots, ItemsEntriesAndBindings) {
  auto m = std::make_unique<COrv7CinemaManager>();
  EXPECT_EQ(m->TakeNextSlot(), 1);
  EXPECT_EQ(m->TakeNextSlot(), 0);
  m->ResetSegmentSlot(0, 2);
  const uint8_t a = 1, b = 2;
  // Item 3 accepts one value and refuses a second. Item 4 was never set, so its refusal is about
  // the index and not about an earlier value.
  EXPECT_TRUE(m->SetSegmentItem(0, 3, &a, 1));
  EXPECT_FALSE(m->SetSegmentItem(0, 3, &b, 1)) << "set once";
  EXPECT_FALSE(m->SetSegmentItem(0, 4, &b, 1));
  EXPECT_TRUE(m->AddResourceEntry(2, nullptr, &b, 1));
  EXPECT_EQ(m->GetResourceEntry(2, 0)->uSize, 1u);
  EXPECT_EQ(m->GetResourceEntry(2, 1), nullptr);
  m->FreeResourceEntries(2);
  EXPECT_EQ(m->GetResourceEntry(2, 0), nullptr);
  // Instance entries need the cut's group.
  EXPECT_EQ(m->AddInstanceEntry(2, 40, 1, &a, 0), nullptr);
  // Once cut 40 has its group in slot 0, the call that returned null just above can succeed.
  ASSERT_NE(m->AddCutGroup(0, 40), nullptr);
  auto* e = m->AddInstanceEntryWithValues(2, 40, 1, &a, 5, 6);
  ASSERT_NE(e, nullptr);
  // Adding the same key again returns the entry that is there and leaves its values alone: uValueB
  // is still 6 in the lookup below.
  EXPECT_EQ(m->AddInstanceEntry(2, 40, 1, &b, 0), e) << "the same id and sub-key";
  EXPECT_NE(m->AddInstanceEntryPair(2, 40, 2, &a, 7, &b), nullptr);
  // A pair entry holds two data pointers, and index 1 picks the second one.
  EXPECT_EQ(m->FindInstanceData(40, 2, 1), &b);
  EXPECT_EQ(m->FindInstanceEntry(40, 1, 0)->uValueB, 6u);
  EXPECT_EQ(m->FindInstanceEntry(41, 1, 0), nullptr);
  // Timed messages run out by duration.
  EXPECT_TRUE(m->QueueTimedMessage(9, 1, 2, 0.05f));
  // Two steps add up to about 0.033 s, short of the 0.05 s duration, and four to about 0.067 s,
  // past it. The count is not checked after the third step, where 3/60 equals the duration and
  // rounding would decide the result.
  m->StepTimedMessages(1.0f / 60.0f);
  m->StepTimedMessages(1.0f / 60.0f);
  EXPECT_EQ(m->GetTimedMessageCount(), 1u);
  m->StepTimedMessages(1.0f / 60.0f);
  m->StepTimedMessages(1.0f / 60.0f);
  EXPECT_EQ(m->GetTimedMessageCount(), 0u);
  // The id of the last message stays readable after the message itself has run out.
  EXPECT_EQ(m->m_nLastMessageId, 9);
  EXPECT_EQ(COrv7CinemaManager::GetCinemaLightSlot(5), nullptr);
  m->SetName("a_very_long_cinema_name_of_forty_characters", 40);
  // The call passes a length of 40, yet only 31 characters are kept, so longer names that agree in
  // their first 31 characters become equal.
  EXPECT_EQ(std::string(m->GetName()).size(), 31u);
}

// With the hold set, ordinary records and frame ends are dropped, but stream starts and ends still
// get through, because the object needs them to follow which cut is running. m_uPassed counts the
// records that got through: 0 after the first pair, 2 after the stream end and start, 4 once the
// hold is off and the pair is sent again.
TEST(GunnerSceneObject, TheHoldFiltersTwoRecords) {
  COrv7CinemaObject_GunnerScene o;
  EXPECT_EQ(o.m_nCutId, 1);
  o.m_bHold = 1;
  for (uint16_t c : {uint16_t{0x4523}, ic::kCodeFrameEnd}) o.OnRecord(nullptr, 1, 1, 5, 1.0f, c, nullptr, 0);
  EXPECT_EQ(o.m_uPassed, 0u);
  o.OnRecord(nullptr, 1, 1, 5, 1.0f, ic::kCodeStreamEnd, nullptr, 0);
  EXPECT_EQ(o.m_bEnded, 1);
  // A stream start clears the ended mark and takes over the cut id from the call, here 6.
  o.OnRecord(nullptr, 1, 1, 6, 1.0f, ic::kCodeStreamStart, nullptr, 0);
  EXPECT_EQ(o.m_bEnded, 0);
  EXPECT_EQ(o.m_nCutId, 6);
  EXPECT_EQ(o.m_uPassed, 2u);
  o.m_bHold = 0;
  for (uint16_t c : {uint16_t{0x4523}, ic::kCodeFrameEnd}) o.OnRecord(nullptr, 1, 1, 6, 1.0f, c, nullptr, 0);
  EXPECT_EQ(o.m_uPassed, 4u);
  EXPECT_EQ(o.ApplyInstance(1, 0, 6, 3, nullptr), 1);
}

// Supplies the mission's resource group. The gunner scene is given nothing but a cinema id, so a
// package it should play has to be in this group beforehand.
class GunnerSceneCinemaTest : public ::testing::Test {
protected:
  void SetUp() override {
    ORV::COrv7ResourceManager::GetRoot().MakeGroup("Mission");
    pMission = ORV::COrv7ResourceManager::GetMissionResourceGroup();
    ASSERT_NE(pMission, nullptr);
  }
  void TearDown() override { maptest::ClearAll(); }
  ORV::COrv7ResourceManager* pMission = nullptr;
};

TEST_F(GunnerSceneCinemaTest, WithoutItsPackageTheSceneEndsFailed) {
  COrv7GunnerSceneCinema g;
  EXPECT_EQ(g.GetState(), COrv7GunnerSceneCinema::kStateLoad);
  EXPECT_FALSE(g.IsLoaded());
  g.SetCinema(0x1234u);
  g.Update();
  EXPECT_TRUE(g.IsFailed());
  // IsLoaded tells that loading is over, not that it worked. After a failure it is true and the
  // state is the play state, so IsFailed has to be asked separately.
  EXPECT_TRUE(g.IsLoaded());
  EXPECT_EQ(g.GetState(), COrv7GunnerSceneCinema::kStatePlay);
  g.Update();  // plays nothing
}

// From the mission's package to frames: the scene and its cuts load, the sequencer plays the cut
// and the object sees its records through to the stream end.
TEST_F(GunnerSceneCinemaTest, ThePackagePlaysThroughTheSequencer) {
  const std::vector<uint8_t> sceneBytes = TrackScene({{31}});
  const std::vector<uint8_t> cut = cinefile::WriteCut(MakeCut(31, 3));
  const uint32_t uId = cinematest::CinemaId("gs_ms03");
  // The outer items are the scene, the name with its terminator and an empty item. The fourth is a
  // nested package for the segment, in which two one-byte items come before the cut.
  AddPackageTo(pMission, ORV::MakeDplResourceKey(uId),
            maptest::Package({maptest::Data(sceneBytes), maptest::Data({'g', 's', 0}), maptest::Data({}),
                              maptest::Package({maptest::Data({1}), maptest::Data({2}), maptest::Data(cut)})}));
  COrv7GunnerSceneCinema g;
  g.SetCinema(uId);
  g.Update();
  ASSERT_FALSE(g.IsFailed());
  ASSERT_EQ(g.GetState(), COrv7GunnerSceneCinema::kStatePlay);
  EXPECT_STREQ(g.GetCinemaManager()->GetName(), "gs");
  EXPECT_EQ(g.GetCinemaManager()->GetSceneInfo().GetEntryCount(), 1u);
  for (int32_t n = 0; n < 10; ++n) g.Update();
  g.SetSpeed(1.0f);
  // The cut has three frames, so twenty updates are ample. The bound keeps a sequence that never
  // ends from hanging the test.
  for (int32_t n = 0; n < 20 && !g.IsSequenceEnded(); ++n) g.Update();
  EXPECT_TRUE(g.IsSequenceEnded());
  EXPECT_EQ(g.GetCinemaObject().m_nCutId, 31);
  // Three frame records, a stream start and a stream end make five. Frame ends can raise the
  // count, hence a lower bound and not an exact number.
  EXPECT_GE(g.GetCinemaObject().m_uPassed, 5u);
  COrv7CinemaManager::SSegmentSlot* slot = g.GetCinemaManager()->GetSegmentSlot(1);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->nIndex, 1);
  EXPECT_EQ(g.GetCinemaManager()->GetSceneInfo().FindEntry(1, 31)->uLength, 3u);
}

// The scene's package is on its way for many frames: the scene stays in its load state for as
// long as the load goes on, then plays the package once it is there.
TEST_F(GunnerSceneCinemaTest, APackageInFlightForManyFramesIsWaitedForInTheLoadState) {
  const uint32_t uId = cinematest::CinemaId("gs_ms04");
  AddPackageTo(pMission, ORV::MakeDplResourceKey(uId),
               maptest::Package({maptest::Data(TrackScene({{31}})), maptest::Data({'g', 's', 0}), maptest::Data({}),
                                 maptest::Package({maptest::Data({1}), maptest::Data({2}),
                                                   maptest::Data(cinefile::WriteCut(MakeCut(31, 3)))})}));
  ORV::COrv7Resource* pPackage = pMission->FindResource(ORV::MakeDplResourceKey(uId), true);
  ASSERT_NE(pPackage, nullptr);
  // The package was added complete, so its flags are turned back to requested but not loaded. To
  // the scene it then looks like a load that is still under way.
  pPackage->SetLoaded(false);
  pPackage->SetLoadRequested(true);
  constexpr int32_t kLoadFrames = 3000;
  // The loader is given the address of this counter, so the counter is declared before it and
  // outside the loop that advances it.
  int32_t nFrame = 0;
  auto* pLoader = new cinematest::InFlightLoader(kLoadFrames, true, &nFrame);
  pLoader->SetTarget(pPackage);
  ASSERT_TRUE(pMission->QueueLoader(pLoader));
  COrv7GunnerSceneCinema g;
  g.SetCinema(uId);
  // The loop ends when the scene leaves its load state, or after 6000 frames if it never does.
  // Leaving before frame 3000 would mean that the scene had given up on a load still in progress,
  // which the next check catches.
  for (; nFrame < 2 * kLoadFrames && g.GetState() == COrv7GunnerSceneCinema::kStateLoad; ++nFrame) g.Update();
  EXPECT_GE(nFrame, kLoadFrames) << "left its load state after " << nFrame << " frames";
  EXPECT_FALSE(g.IsFailed());
  EXPECT_EQ(g.GetState(), COrv7GunnerSceneCinema::kStatePlay);
  EXPECT_STREQ(g.GetCinemaManager()->GetName(), "gs");
}

}  // namespace
