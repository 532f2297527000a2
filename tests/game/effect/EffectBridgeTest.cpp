// The effect bridge's starts, handles, exclusion list, loads and frame steps, against a
// recording worker.
#include "../../effector/CloudFileBuilder.h"
#include "effector/cloud/CloudManager.h"
#include <climits>
#include <cmath>
#include <cstring>

#include "core/FrameParity.h"
#include "core/math/Matrix.h"
#include "core/math/ScreenSize.h"
#include "effector/DecalSystem.h"
#include "effector/EffectHeaps.h"
#include "effector/OrderingTable.h"
#include "effector/ParameterPool.h"
#include "effector/TrailSegments.h"
#include "effector/Worker.h"
#include "render/Light.h"
#include "render/RenderTexturePool.h"

#include "game/effect/EffectBridgeFixture.h"
#include "effector/EffectFrame.h"
#include "effector/EffectLibrary.h"
#include "render/RenderPass.h"
#include "render/RenderingEvent.h"

using namespace effecttest;

// The body loads nothing itself: the fixture has already run the whole load, so the test only
// reads back what the passes left in the definition libraries and the assign table.
TEST_F(EffectBridgeTest, TheTenLoadPassesResolveTheAssignTable) {
  EXPECT_EQ(Bridge().GetLoadSteps(), 10);
  EXPECT_EQ(Effector::CBFX::Get().GetEntryCount(0), 4);
  EXPECT_EQ(Effector::CBCF::Get().GetEntryCount(0), 2);
  EXPECT_TRUE(Effector::CBSO::Get().IsLoaded());
  int32_t nSource = -1, nIndex = -1;
  // The lookup answers through its two out-parameters, a source and an index. Later tests lean on
  // these results, for instance on kNumLoop resolving to definition index 3.
  ORV::COrv7GlobalAssignTable::GetInstance()->GetFile(0).GetInSection2(kNumPair, &nSource, &nIndex);
  EXPECT_EQ(nSource, 1);
  EXPECT_EQ(nIndex, 1);
  ORV::COrv7GlobalAssignTable::GetInstance()->GetFile(0).GetInSection2(kNumLoop, &nSource, &nIndex);
  EXPECT_EQ(nIndex, 3);
  for (int32_t n : {5, 7, 8, 9, 10}) EXPECT_NE(Bridge().GetParameterBlock(n), nullptr) << n;
  // The palette block is loaded and normalised: its floats are the bytes 1, 1, 1, 1.
  const Effector::CMissileSmokePalette::SEntry* pPalette = Effector::CMissileSmokePalette::Get().Find(11);
  // An ASSERT, not an EXPECT, because the pointer is dereferenced below.
  ASSERT_NE(pPalette, nullptr);
  float fStored;
  const uint8_t abOnes[4] = {1, 1, 1, 1};
  std::memcpy(&fStored, abOnes, 4);
  // Four bytes of 1 read as a float give about 2.37e-38, and a 255th of that is about 9.3e-41.
  // EXPECT_FLOAT_EQ compares in units in the last place, so it still tells this value from zero,
  // which a fixed tolerance such as 1e-6 would not.
  EXPECT_FLOAT_EQ(pPalette->afB[2], fStored / 255.0f);
  // A second call does nothing: the data loads once.
  Bridge().LoadEffectData(package->Get());
  // The count alone would also stay at 10 if it merely saturated; the next test covers that side
  // by stepping once more after the tenth pass.
  EXPECT_EQ(Bridge().GetLoadSteps(), 10);
}

// Runs the load one pass at a time on a package whose blocks have the wrong size. A pass that
// rejects its block still counts as done, so a bad block cannot hold up the passes after it.
TEST_F(EffectBridgeTest, EachPassCountsAndFixedBlocksNeedTheirExactSize) {
  CEffect::Destroy();
  // The definition library is a singleton apart from the bridge, so it is emptied by hand between
  // Destroy and Create. Otherwise the entries from the fixture's load would still be there when
  // the passes run again.
  Effector::CBFX::Get().Reset();
  CEffect::Create();
  LoadedPackage wrong(DemoDataPackage(true));
  for (int i = 1; i <= 10; ++i) {
    Bridge().LoadEffectDataStep(wrong.Get());
    EXPECT_EQ(Bridge().GetLoadSteps(), i);
  }
  // An eleventh step must leave the count at 10, so a caller may keep stepping without watching
  // for the end.
  Bridge().LoadEffectDataStep(wrong.Get());
  EXPECT_EQ(Bridge().GetLoadSteps(), 10);
  for (int32_t n : {5, 7, 8, 9, 10}) EXPECT_EQ(Bridge().GetParameterBlock(n), nullptr) << n;
  // A palette of the wrong size leaves the one loaded before.
  EXPECT_NE(Effector::CMissileSmokePalette::Get().Find(1), nullptr);
  // The definitions themselves still loaded, so a start works, and the new bridge counts its
  // handles from 1 again.
  EXPECT_EQ(CEffect::StartEffect(kNumPlain, nullptr, 0.0f, false), 1);
}

// A start by number uses up a handle value even when it fails. Here 1 is given out, the unmapped
// 50 uses 2, kNumEmpty uses 3, and the next good start gets 4. Callers must not expect handles
// without gaps.
TEST_F(EffectBridgeTest, AnUnmappedStartGivesMinusOneAndTheNextHandleIsTwoHigher) {
  EXPECT_EQ(CEffect::StartEffect(kNumPlain, nullptr, 0.0f, false), 1);
  EXPECT_EQ(CEffect::StartEffect(50, nullptr, 0.0f, false), -1);
  EXPECT_EQ(CEffect::StartEffect(kNumEmpty, nullptr, 0.0f, false), -1);  // no generator links
  EXPECT_EQ(CEffect::StartEffect(kNumPlain, nullptr, 0.5f, false), 4);
  // Four starts but two requests: the failed ones never reach the worker. The ASSERT also guards
  // the index on the next line.
  ASSERT_EQ(worker.requests.size(), 2u);
  const Effector::EffectRequest& r = worker.requests[1];
  EXPECT_EQ(r.nHandle, 4);
  EXPECT_EQ(r.uRequestKind, 2u);
  EXPECT_EQ(r.fStartTime, 0.5f);
  EXPECT_EQ(r.nDefinitionIndex, 0);
  EXPECT_EQ(r.pDefinition, Effector::CBFX::Get().GetEntry(0));
  EXPECT_EQ(r.bAttach, 1);
  // The worker refusing (no free instance) gives -1 too.
  worker.bStart = false;
  EXPECT_EQ(CEffect::StartEffect(kNumPlain, nullptr, 0.0f, false), -1);
}

// The cull class and the generator flag depend on the effect number alone, since every number here
// leads to the same definition. One number is taken from each range, plus 22, which lies outside
// them all and must give 0 for both.
TEST_F(EffectBridgeTest, CullClassAndGeneratorFlagByNumber) {
  ORV::COrv7Obj o;
  struct Case {
    int32_t n;
    int32_t cull;
    uint8_t flag;
  };
  // Numbers 13 to 21 and 40 to 45 are killed first; 55 to 58 set the generator flag. The
  // demo file maps only some numbers: map them all to the plain definition.
  for (const Case& c : {Case{14, 3, 0}, Case{41, 3, 0}, Case{56, 0, 1}, Case{22, 0, 0}}) {
    // The third section gets 100 identical entries, so each number from 0 to 99 resolves to
    // kKeyPlain and a start cannot fail for want of a mapping.
    std::vector<uint8_t> assign = BuildAssign({{}, {}, std::vector<AssignEntry>(100, AssignEntry{kKeyPlain, 0, 0}), {}, {}, {}, {}, {}});
    ORV::COrv7GlobalAssignTable::GetInstance()->SetFile(0, assign.data(), assign.size());
    // Cleared in each round so that the size check and requests[0] speak of this case only.
    worker.requests.clear();
    EXPECT_NE(CEffect::StartEffect(c.n, &o, 0.0f, false), -1);
    ASSERT_EQ(worker.requests.size(), 1u);
    EXPECT_EQ(worker.requests[0].nCullClass, c.cull) << c.n;
    EXPECT_EQ(worker.requests[0].bGeneratorFlag, c.flag) << c.n;
    // The table file is detached before the local assign buffer goes out of scope at the end of
    // the round.
    ORV::COrv7GlobalAssignTable::GetInstance()->AttachFile(0, nullptr, 0);
  }
}

// From INT32_MAX - 1 the next start gets INT32_MAX, and the one after it gets 1. The counter skips
// 0 and the negative values, which matters because -1 is the answer of a failed start.
TEST_F(EffectBridgeTest, TheHandleCounterWrapsToOne) {
  Bridge().SetHandleCounter(INT32_MAX - 1);
  EXPECT_EQ(CEffect::StartEffect(kNumPlain, nullptr, 0.0f, false), INT32_MAX);
  EXPECT_EQ(CEffect::StartEffect(kNumPlain, nullptr, 0.0f, false), 1);
  EXPECT_EQ(CEffect::StartEffect(kNumPlain, nullptr, 0.0f, false), 2);
}

// Since a failed start returns -1, a caller can hand its result to a stop unchecked: -1 and a null
// object are dropped before the worker sees them.
TEST_F(EffectBridgeTest, StopsIgnoreMinusOneAndReachTheWorker) {
  ORV::COrv7Obj o;
  EXPECT_EQ(CEffect::StopEffect(-1), -1);
  EXPECT_EQ(CEffect::KillEffect(-1), -1);
  EXPECT_EQ(CEffect::StopEmission(-1), -1);
  CEffect::StopAircraftEffects(nullptr);
  EXPECT_TRUE(worker.calls.empty());
  CEffect::StopEffect(4);
  CEffect::StopEmission(5);
  CEffect::KillEffect(6);
  CEffect::StopAircraftEffects(&o);
  // Mind the names: StopObjectEffects reaches the worker as "kill object", while
  // StopAircraftEffects above arrives as "stop object". The order of the want list below pins this
  // down.
  Bridge().StopObjectEffects(&o);
  CEffect::StopPointGroupEffects(&o, 3);
  CEffect::KillPointGroupEffects(&o, 4);
  CEffect::StopPointNumberEffects(&o, 5);
  const std::vector<std::string> want = {"stop",        "emission",   "kill",       "stop object",
                                         "kill object", "stop group", "kill group", "stop number"};
  // The sizes must match before the loop, which indexes calls by the length of want.
  ASSERT_EQ(worker.calls.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(worker.calls[i].what, want[i]);
}

// There are three slots, each with one handle. A slot whose base is null holds -1 and uses up no
// handle value, which is why the later restart in slot 0 gets handle 2.
TEST_F(EffectBridgeTest, SlotEffects) {
  ORV::COrv7Obj base;
  base.m_current.m_vPosition = {5, 6, 7, 1};
  const ORV::COrv7Obj* bases[3] = {&base, nullptr, nullptr};
  Bridge().StartSlotEffects(bases);
  EXPECT_EQ(Bridge().GetSlotHandle(0), 1);
  EXPECT_EQ(Bridge().GetSlotHandle(1), -1);
  // Slots run from 0 to 2, so 3 and -1 are both out of range and must neither kill nor start
  // anything.
  Bridge().SetSlotEffect(3, 0);
  Bridge().SetSlotEffect(-1, 0);
  EXPECT_TRUE(worker.calls.empty());
  Bridge().SetSlotEffect(0, 1);  // kills 1, starts 83
  ASSERT_EQ(worker.calls.size(), 1u);
  EXPECT_EQ(worker.calls[0].what, "kill");
  EXPECT_EQ(worker.calls[0].n, 1);
  EXPECT_EQ(Bridge().GetSlotHandle(0), 2);
  // Stopping kills the running effect, handle 2, and also sets the slot to -1, so a later change
  // of that slot has no stale handle to kill.
  Bridge().StopSlotEffects();
  EXPECT_EQ(Bridge().GetSlotHandle(0), -1);
  EXPECT_EQ(worker.calls.back().n, 2);
}

// Cinema starts look up a key and index first and take a handle value only on success. After two
// failures the counter is still 0 and the first good start gets 1, unlike starts by number, where
// a failure leaves a gap.
TEST_F(EffectBridgeTest, CinemaStartsCountOnlyWhenTheKeyIsFound) {
  ORV::COrv7Obj entry;
  EXPECT_EQ(CEffect::StartCinemaEffect(0x9999, 0, &entry, 0, 0.0f, 1), -1);
  // kKeyPlain exists, but index 2 under it does not, which counts as not found just like an
  // unknown key.
  EXPECT_EQ(CEffect::StartCinemaEffect(kKeyPlain, 0, &entry, 2, 0.0f, 1), -1);
  EXPECT_EQ(Bridge().GetHandleCounter(), 0);
  EXPECT_EQ(CEffect::StartCinemaEffect(kKeyPlain, 77, &entry, 0, 0.0f, 4), 1);
  EXPECT_EQ(CEffect::StartCinemaEffect(kKeyPair, 0, &entry, 1, 0.0f, 4), 2);
  // Two handles were given out but three requests arrived, so one start can send several requests.
  // Code that matches requests to starts must not assume one of each.
  ASSERT_EQ(worker.requests.size(), 3u);
  EXPECT_EQ(worker.requests[0].uHoldKey, 77u);
  EXPECT_EQ(worker.requests[0].nUserIndex, 4);
  EXPECT_EQ(worker.requests[0].uRequestKind, 4u);
  // Demo starts draw from the same handle counter, but they go out unattached and with cull class
  // 1.
  EXPECT_EQ(CEffect::StartDemoEffect(1, &entry, 0.0f), 3);
  EXPECT_EQ(worker.requests.back().bAttach, 0);
  EXPECT_EQ(worker.requests.back().nCullClass, 1);
}

// The first three checks take a definition index, where -1 is accepted and simply not continuous.
// Index 3 is the loop definition that kNumLoop resolves to; the following checks reach it through
// its key.
TEST_F(EffectBridgeTest, ContinuousDefinitions) {
  EXPECT_FALSE(CEffect::IsContinuousDefinition(-1));
  EXPECT_FALSE(CEffect::IsContinuousDefinition(0));
  EXPECT_TRUE(CEffect::IsContinuousDefinition(3));
  EXPECT_TRUE(CEffect::IsContinuousEffect(kKeyLoop, 0));
  EXPECT_FALSE(CEffect::IsContinuousEffect(kKeyLoop, 1));
  EXPECT_FALSE(CEffect::IsContinuousEffectInSlot(kKeyLoop, 1, 0));
  EXPECT_TRUE(CEffect::IsContinuousEffectInSlot(kKeyLoop, 0, 0));
  EXPECT_EQ(CEffect::GetEffectClass(kNumLoop), 1);
  EXPECT_EQ(CEffect::GetEffectClass(kNumPlain), 0);
}

// Walks the bridge's frame and scene calls in sequence. The call log and the request list are
// cleared between the parts, because the checks use exact sizes and calls[0].
TEST_F(EffectBridgeTest, UpdateEndFrameClearAllAndResetScene) {
  worker.bOverBudget = true;
  world.camera = {1, 2, 3, 0};
  Bridge().Update(1.0f / 60.0f);
  // With the worker over budget, room is made before the update. Both the count and the order are
  // checked.
  ASSERT_EQ(worker.calls.size(), 2u);
  EXPECT_EQ(worker.calls[0].what, "make room");
  EXPECT_EQ(worker.calls[1].what, "update");
  // The weather object is moved to the camera. Its w becomes 1 although the camera was given w =
  // 0, so the result is a proper point.
  EXPECT_EQ(Bridge().GetWeatherObject(1)->GetPosition().z, 3.0f);
  EXPECT_EQ(Bridge().GetWeatherObject(1)->GetPosition().w, 1.0f);
  EXPECT_EQ(Bridge().GetWeatherObject(0)->GetKind(), 34);
  // The cloud ring has three places and moves by one per EndFrame: 1, 2, back to 0, then 1.
  for (int32_t want : {1, 2, 0, 1}) {
    Bridge().EndFrame();
    EXPECT_EQ(Bridge().GetCloudRingIndex(), want);
  }
  ORV::COrv7Obj o;
  Bridge().AddExcludedObject(&o);
  worker.calls.clear();
  // The release call records the argument as 1, and the exclusion list is emptied in the same
  // step, so excluded objects have to be added again after a clear.
  Bridge().ClearAll(true);
  ASSERT_EQ(worker.calls.size(), 1u);
  EXPECT_EQ(worker.calls[0].what, "release");
  EXPECT_EQ(worker.calls[0].n, 1);
  EXPECT_FALSE(Bridge().IsExcludedObject(&o));
  // With the conditional flag and reset byte 0 nothing else is cleared.
  worker.calls.clear();
  Bridge().ResetScene(0.0f, true);
  EXPECT_TRUE(worker.calls.empty());
  // Otherwise: cleared, then the scene effects (weather with a map, the six sand layers).
  world.bMap = true;
  worker.requests.clear();
  Bridge().ResetScene(0.0f, false);
  EXPECT_EQ(worker.calls[0].what, "release");
  EXPECT_EQ(Bridge().GetWeatherHandle(0), 1);
  EXPECT_EQ(Bridge().GetWeatherHandle(1), 2);
  EXPECT_EQ(Bridge().GetWeatherHandle(2), 3);
  // Three weather starts take handles 1 to 3 and the six sand numbers use up 4 to 9, even though
  // those six fail. Hence a counter of 9 beside only three requests.
  EXPECT_EQ(Bridge().GetHandleCounter(), 9);
  EXPECT_EQ(worker.requests.size(), 3u);  // 34 to 39 are not mapped in the demo file
}

// Checks which parts the map load needs and what it leaves behind when it stops early. The lambda
// builds a package of 38 children and leaves the one at nMissing empty; -1 leaves out none.
TEST_F(EffectBridgeTest, LoadMapEffectDataIsFalseAtTheFirstMissingPart) {
  auto map = [](int32_t nMissing) {
    ORV::DplBuildItem root;
    root.bPackage = true;
    for (int32_t i = 0; i < 38; ++i) {
      if (i == nMissing) {
        root.children.push_back(EmptyItem());
      } else if (i == 14 || i == 15) {
        ORV::DplBuildItem sub;
        sub.bPackage = true;
        root.children.push_back(sub);
      } else {
        // Each data child is filled with its own index. Only child 16 has the 116 bytes of the map
        // block.
        root.children.push_back(DataItem(std::vector<uint8_t>(i == 16 ? 116 : 8, static_cast<uint8_t>(i))));
      }
    }
    return root;
  };
  LoadedPackage full(map(-1));
  EXPECT_TRUE(Bridge().LoadMapEffectData(full.Get()));
  ASSERT_NE(Bridge().GetMapBlock(), nullptr);
  // The first byte is 16, the fill value of child 16, which proves that the block came from that
  // child and no other.
  EXPECT_EQ(Bridge().GetMapBlock()[0], 16);
  Bridge().UnloadMapEffectData();
  EXPECT_EQ(Bridge().GetMapBlock(), nullptr);
  // With any of these four empty the load fails and no map block is set, so the block is taken
  // only once these children have been found.
  for (int32_t nMissing : {37, 18, 17, 16}) {
    LoadedPackage p(map(nMissing));
    EXPECT_FALSE(Bridge().LoadMapEffectData(p.Get())) << nMissing;
    EXPECT_EQ(Bridge().GetMapBlock(), nullptr) << nMissing;
  }
  // A missing texture sub-package comes after the map block: that step is kept.
  ORV::DplBuildItem noTextures = map(-1);
  // Child 15 becomes plain data where a sub-package is expected. A false result therefore does not
  // mean that nothing was loaded: a caller must not take it as a sign that the map block is null.
  noTextures.children[15] = DataItem({1, 2, 3, 4});
  LoadedPackage p(noTextures);
  EXPECT_FALSE(Bridge().LoadMapEffectData(p.Get()));
  EXPECT_NE(Bridge().GetMapBlock(), nullptr);
}

// Follows the clouds from package to manager and back: load, layer flags, wind, unload, and then a
// load whose placement file is refused.
TEST_F(EffectBridgeTest, MapLoadBindsTheCloudsAndABadPlacementLoadsWithout) {
  const std::vector<cloudtest::SPoint> sections[4] = {{{1, 2}}, {{3, 4}, {5, 6}}, {}, {}};
  // Three object clouds that ask for shapes 0, 19 and 7. Shape n is read from child 18 + n, so
  // only children 18 and 37 need real shape data for the first two.
  const std::vector<uint8_t> placement = cloudtest::MakeBdd(sections, {{0, 100, 200}, {19, 300, 400}, {7, 1, 1}});
  const std::vector<uint8_t> shape = cloudtest::MakeBoc(500.0f, {{1, 2, 3, 4, 1}});
  auto map = [&](const std::vector<uint8_t>& bdd) {
    ORV::DplBuildItem root;
    root.bPackage = true;
    for (int32_t i = 0; i < 38; ++i) {
      if (i == 14 || i == 15) {
        ORV::DplBuildItem sub;
        sub.bPackage = true;
        root.children.push_back(sub);
      } else if (i == 17) {
        root.children.push_back(DataItem(bdd));
      } else if (i == 18 || i == 37) {
        root.children.push_back(DataItem(shape));
      } else {
        // Shape 7 would come from child 25, which gets eight zero bytes here. Its cloud is still
        // created, but with shape index -1.
        root.children.push_back(DataItem(std::vector<uint8_t>(i == 16 ? 116 : 8, 0)));
      }
    }
    return root;
  };
  Effector::CCloudManager& clouds = Effector::CCloudManager::Get();
  LoadedPackage good(map(placement));
  ASSERT_TRUE(Bridge().LoadMapEffectData(good.Get()));
  EXPECT_TRUE(clouds.IsLoaded());
  ASSERT_EQ(clouds.GetObjectCloudCount(), 3);
  EXPECT_EQ(clouds.GetObjectClouds()[0].GetShapeIndex(), 0);
  EXPECT_EQ(clouds.GetObjectClouds()[1].GetShapeIndex(), 19);
  EXPECT_EQ(clouds.GetObjectClouds()[2].GetShapeIndex(), -1);  // slot 7's 8 bytes are no shape
  // The flat cloud count is the second section's two points, and the high flat count is the first
  // section's single point.
  EXPECT_EQ(clouds.GetFlatCloudCount(), 2);
  EXPECT_EQ(clouds.GetHighFlatCount(), 1);
  // Layer flags in the bridge's order, the wind drift switched on again by ClearAll.
  CEffect::SetCloudFlags(1, 0, 1, 0, 0);
  // The outputs start at 9, a value no flag was given, so a getter that leaves one of the checked
  // outputs unwritten is noticed.
  int16_t f[5] = {9, 9, 9, 9, 9};
  CEffect::GetCloudFlags(&f[0], &f[1], &f[2], &f[3], &f[4]);
  EXPECT_EQ(f[0], 1);
  EXPECT_EQ(f[1], 0);
  EXPECT_EQ(f[2], 1);
  EXPECT_EQ(f[3], 0);
  // The third flag was set to 1, yet the manager's layer 2 is off: the bridge's argument order is
  // not the manager's layer numbering, so an index cannot be carried from one to the other.
  EXPECT_FALSE(clouds.GetLayer(2));
  CEffect::SetAllCloudFlags();
  EXPECT_TRUE(clouds.GetLayer(2));
  CEffect::SetCloudWindDrift(0);
  EXPECT_FALSE(clouds.IsWindEnabled());
  Bridge().ClearAll(false);
  EXPECT_TRUE(clouds.IsWindEnabled());
  EXPECT_FALSE(CEffect::IsAmongClouds());
  Bridge().UnloadMapEffectData();
  // Unloading must undo each part of the binding: the loaded state, the placement, the object
  // clouds and the shape data.
  EXPECT_FALSE(clouds.IsLoaded());
  EXPECT_FALSE(clouds.GetPlacement().IsBound());
  EXPECT_EQ(clouds.GetObjectCloudCount(), 0);
  EXPECT_FALSE(clouds.GetShape(0).HasData());

  std::vector<uint8_t> bad = placement;
  // Spoiling the first byte is enough for the placement to be refused. The load as a whole still
  // returns true, and the map simply has no object clouds.
  bad[0] = 'X';
  LoadedPackage p(map(bad));
  EXPECT_TRUE(Bridge().LoadMapEffectData(p.Get()));
  EXPECT_FALSE(clouds.GetPlacement().IsBound());
  EXPECT_EQ(clouds.GetObjectCloudCount(), 0);
  Bridge().UnloadMapEffectData();
}

// Near fade is on only when three things hold together: map 16, a mission manager, and a rule kind
// other than 4. Each later case changes one of them from the first case and must turn it off.
TEST_F(EffectBridgeTest, NearFadeOnMap16AndAreaCloudParameters) {
  Effector::CCloudManager& clouds = Effector::CCloudManager::Get();
  struct Case {
    int32_t nMap;
    bool bManager;
    int32_t nRule;
    bool bOn;
  };
  for (const Case& c : {Case{16, true, 0, true}, Case{16, true, 4, false}, Case{16, false, 0, false},
                        Case{15, true, 0, false}}) {
    world.nMapId = c.nMap;
    world.bMissionManager = c.bManager;
    world.nRuleKind = c.nRule;
    // The bridge works this out in Update, so changing the world alone has no effect until the
    // next step.
    Bridge().Update(1.0f / 60.0f);
    EXPECT_EQ(clouds.IsNearFadeOn(), c.bOn) << c.nMap << " " << c.bManager << " " << c.nRule;
  }
  world.nMapId = 0;
  Bridge().Update(1.0f / 60.0f);
  EXPECT_FALSE(clouds.IsNearFadeOn());

  // 56 floats are 224 bytes, so the length of 223 below is one byte short. The whole block is then
  // dropped and parameter 14 keeps its default of 2500.
  float block[56] = {};
  block[14] = 3100.0f;
  block[15] = 255.0f;  // blue of colour A
  CEffect::SetMapEffectArea(block, 223);  // short: ignored
  EXPECT_FLOAT_EQ(clouds.GetParameters()[14], 2500.0f);
  CEffect::SetMapEffectArea(block, sizeof(block));
  EXPECT_FLOAT_EQ(clouds.GetParameters()[14], 3100.0f);
  // The 255 written at index 15 comes out as 1.0 at index 17: colours are divided by 255 and their
  // channels change order from blue-first to red-first on the way in.
  EXPECT_FLOAT_EQ(clouds.GetParameters()[17], 1.0f);
  // The manager is shared by all tests in the process, so its defaults are put back here.
  clouds.SetDefaultParameters();
}

TEST_F(EffectBridgeTest, ExtraDefinitionsFillSlotTwoAndResolveAgain) {
  auto extra = BuildBfx({{0xE000, 0, 1, 1, 0, 0}}, {3}, {{0, 0, 0, 0}});
  ORV::DplBuildItem root;
  root.bPackage = true;
  root.children.push_back(DataItem(extra));
  LoadedPackage p(root);
  Bridge().LoadExtraDefinitions(p.Get());
  // A definition from the extra file is found under index 20000, far above the main file's
  // indices, which start at 0. Code that uses a found index must not treat it as a plain position
  // in one file.
  EXPECT_EQ(Effector::CBFX::Get().FindKey(0xE000, false), 20000);
  Bridge().UnloadExtraDefinitions();
  EXPECT_EQ(Effector::CBFX::Get().FindKey(0xE000, false), -1);
}

// The bridge places its events in the render pass when it is created, so the pass must exist
// first. Teardown goes the other way round: the bridge goes first and takes its events out.
TEST_F(EffectBridgeTest, RenderEventsAreBuiltDisabledInTheirSixteenSlots) {
  CEffect::Destroy();
  COrv7RenderPass::Destroy();
  COrv7RenderPass::Create();
  CEffect::Create();
  COrv7RenderPass* pass = COrv7RenderPass::GetInstance();
  for (uint32_t n : CEffect::kRenderSlots) {
    // The cast fails unless the slot holds an event of exactly this kind, so it also proves that
    // the bridge filled the slot.
    auto* e = dynamic_cast<COrv7RenderingEvent<CEffect>*>(pass->PeekEvent(n));
    ASSERT_NE(e, nullptr) << n;
    EXPECT_EQ(e->GetTarget(), CEffect::GetInstance());
    // Disabled and inactive are different states: a new event counts as active, but its enabled
    // flag is 0 until EnableRenderEvents sets it.
    EXPECT_EQ(e->m_bEnabled, 0) << n;
    EXPECT_TRUE(e->IsActive());
  }
  Bridge().EnableRenderEvents();
  EXPECT_TRUE(Bridge().AreRenderEventsEnabled());
  EXPECT_EQ(pass->PeekEvent(55)->m_bEnabled, 1);
  pass->Render();
  Bridge().DisableRenderEvents();
  EXPECT_EQ(pass->PeekEvent(4)->m_bEnabled, 0);
  CEffect::Destroy();
  // Once the bridge is gone, slot 4 must no longer hold an event that targets it, or a later
  // Render could call into a destroyed object.
  EXPECT_EQ(dynamic_cast<COrv7RenderingEvent<CEffect>*>(pass->PeekEvent(4)), nullptr);
  COrv7RenderPass::Destroy();
}

// The end of the frame empties the library's trail segment table: the next frame's first
// segment is index 0 at element 0 again.
TEST_F(EffectBridgeTest, EndFrameResetsTheTrailWriteCounters) {
  // Removing the recording worker makes CWorker::Get fall back to the library's own, which the
  // test needs because EndFrame has to act on the real trail table.
  CEffect::SetWorker(nullptr);
  ASSERT_NE(Effector::CWorker::Get(), nullptr);
  Effector::TrailSegments& t = Effector::TrailSegments::Get();
  // The segment table is shared state, so it is emptied first; the counts below assume a start
  // from zero.
  t.ResetFrame();
  const uint8_t def[352] = {};
  int32_t n = -1;
  for (int i = 0; i < 3; ++i) ASSERT_NE(t.Add(def, 26, &n), nullptr);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(t.GetSegmentCount(), 3);
  // Three segments of 26 elements each make 78, and the last index is 2 because indices start at
  // 0.
  EXPECT_EQ(t.GetElementCount(), 78u);
  Bridge().EndFrame();
  EXPECT_EQ(t.GetSegmentCount(), 0);
  EXPECT_EQ(t.GetElementCount(), 0u);
  const Effector::STrailSegment* r = t.Add(def, 26, &n);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(r->uVertexStart, 0u);
  t.ResetFrame();
}

// No fakes: the bridge carves its block through the library set-up, and the render pass's slot 42
// event writes the damage frame into the pass's screen-frame record.
TEST_F(EffectBridgeTest, TheBridgeCarvesItsBlockAndTheDamageFrameReachesTheRenderPass) {
  // The fixture's bridge and pass are replaced by new ones, pass first, so that the events of the
  // new bridge land in the new pass.
  CEffect::Destroy();
  COrv7RenderPass::Destroy();
  COrv7RenderPass::Create();
  CEffect::Create();
  ASSERT_TRUE(Effector::CLibrary::IsSetUp());
  const uint8_t* pBlock = Bridge().GetLibraryBlock();
  // Each library object must start inside the bridge's block: at or after its first byte and
  // before the end of the arena.
  for (uint32_t i = 0; i < Effector::CLibrary::kObjects; ++i) {
    const auto* p = static_cast<const uint8_t*>(Effector::CLibrary::GetObjectAddress(i));
    EXPECT_GE(p, pBlock) << i;
    EXPECT_LT(p, pBlock + Effector::CLibrary::GetArenaSize()) << i;
  }
  std::vector<uint8_t> def(Effector::CDamageFrame::kDefinitionSize, 0);
  for (int i = 0; i < 16; ++i) {
    def[32 + i] = 255;  // full intensity at every key
    // Sixteen keys spread evenly over a byte, from 0 up to 15 * 17 = 255.
    def[48 + i] = static_cast<uint8_t>(i * 17);
  }
  const float params[4] = {0.5f, 0.25f, 1.0f, 2.0f}, fPeriod = 1.0f;
  std::memcpy(&def[104], &fPeriod, 4);
  // The four parameters lie right behind the period, at bytes 108 to 123. The first one, 0.5, is
  // what the screen frame must show at index 0.
  std::memcpy(&def[108], params, 16);
  Effector::CLibrary::GetDamageFrame()->SetSource(def.data());
  COrv7RenderPass* pass = COrv7RenderPass::GetInstance();
  Bridge().EnableRenderEvents();
  pass->Render();
  EXPECT_FLOAT_EQ(pass->GetScreenFrame()[0], 0.5f);
  EXPECT_FLOAT_EQ(pass->GetScreenFrame()[7], 1.0f);
  CEffect::Destroy();
  EXPECT_FALSE(Effector::CLibrary::IsSetUp());
  // The permission query is a static hook, so it has to be cleared when the bridge goes; otherwise
  // it would outlive the bridge it was set for.
  EXPECT_EQ(Effector::CDamageFrame::GetPermissionQuery(), nullptr);
  std::memset(pass->GetScreenFrame(), 0, 8 * sizeof(float));
  COrv7RenderPass::Destroy();
}

// No fakes: the render pass's frame-begin slot fills the view constants of the frame half from
// the camera set, the screen size and light 0, empties the half's constant and vertex memory,
// and the worker sorts into the library's ordering table.
TEST_F(EffectBridgeTest, FrameBeginFillsTheViewConstantsFromTheCameraSet) {
  CEffect::Destroy();
  COrv7RenderPass::Destroy();
  COrv7RenderPass::Create();
  CEffect::Create();
  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  // The camera set, the screen size, light 0 and the frame parity are process-wide. They are
  // copied now and put back at the end so that later tests do not see this camera.
  const COrv7CameraSet saved = set;
  const float fSavedWidth = zylib::GetScreenWidth(), fSavedHeight = zylib::GetScreenHeight();
  const float* pLight = COrv7Light::GetDirection(0);
  const float afSavedLight[4] = {pLight[0], pLight[1], pLight[2], pLight[3]};
  const int32_t nSavedParity = g_nFrameParity.load();

  // A camera looking along world +x from (10, 20, 30): right -z, up +y, forward +x. World to
  // view is the transposed rotation and the moved position; the render pass derives the rest.
  const zylib::Matrix44 view = {{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {30, -20, -10, 1}}};
  // Vectors are rows here. The camera position as a check: 10 * (0, 0, 1) + 20 * (0, 1, 0) + 30 *
  // (-1, 0, 0) + (30, -20, -10) = (0, 0, 0), so the camera is at the origin of view space.
  set.SetViewMatrix(view, 0);
  SCameraPose pose{};
  pose.avRow[0] = {0, 0, -1, 0};
  pose.avRow[1] = {0, 1, 0, 0};
  pose.avRow[2] = {1, 0, 0, 0};
  pose.vPosition = {10, 20, 30, 1};
  pose.vDirection = {1, 0, 0, 0};
  set.SetPose(pose, 0);
  set.m_vOrigin = {1, 2, 3, 0};
  zylib::SetScreenSize(1280.0f, 720.0f);
  const float afLight[3] = {0.0f, 0.0f, -2.0f};  // along world -z: view-space +x after the turn
  COrv7Light::SetDirection(0, afLight);
  // The parity chooses which half of the double-buffered memory the frame writes. With 1, the
  // results are expected in half 1, and half 0 must stay as it is.
  g_nFrameParity.store(1);

  Effector::CConstantDatabase& constants = *Effector::CLibrary::GetConstantDatabase();
  Effector::CGeometryStream& stream = *Effector::CLibrary::GetGeometryStream();
  // Both halves get 64 bytes in use, so the test can show that the frame empties its own half and
  // leaves the other alone.
  ASSERT_NE(constants.Allocate(1, 64), nullptr);
  ASSERT_NE(constants.Allocate(0, 64), nullptr);
  ASSERT_NE(stream.Reserve(1, 64), nullptr);
  Effector::CSortPoint point;
  Effector::CLibrary::GetOrderingTable()->Add(0, &point);
  EXPECT_EQ(&Effector::CWorker::Get()->GetOrderingTable(), Effector::CLibrary::GetOrderingTable());

  Effector::CRecordBuffer& records = *Effector::CLibrary::GetRecordBuffer();
  Effector::SBlockRecord* pRun = records.Alloc(10);  // after the decal system's mark blocks
  ASSERT_NE(pRun, nullptr);
  // The decal system has already taken its records, kMarks * 3 + 1 for each slot, so this run
  // starts behind them. The upload size below depends on that offset.
  ASSERT_EQ(pRun->nOffset, Effector::CDecalSystem::kSlots * (Effector::CDecalSystem::kMarks * 3 + 1) + 1);

  Bridge().EnableRenderEvents();
  COrv7RenderPass::GetInstance()->Render();
  Bridge().DisableRenderEvents();
  // The effect frame uploaded the records in use; the stream's half had none after the reset.
  EXPECT_EQ(records.GetUploadBytes(), static_cast<uint32_t>(pRun->nOffset + 10) * 16u);
  // Freed only after the check above, which still reads the run's offset.
  records.Free(pRun);

  const Effector::CCommonParameter& cp = *Effector::CLibrary::GetCommonParameter();
  auto expect3 = [&](uint32_t nRegister, float x, float y, float z) {
    const float* r = cp.GetRegister(1, 0, nRegister);
    EXPECT_NEAR(r[0], x, 1e-4f) << nRegister;
    EXPECT_NEAR(r[1], y, 1e-4f) << nRegister;
    EXPECT_NEAR(r[2], z, 1e-4f) << nRegister;
  };
  expect3(64, 1, 0, 0);
  expect3(65, 10, 20, 30);
  EXPECT_FLOAT_EQ(cp.GetRegister(1, 0, 66)[0], 2.0f / 1280.0f);
  EXPECT_NEAR(cp.GetRegister(1, 0, 67)[1], 1.5707963f, 1e-5f);  // heading atan2(1, 0)
  // The light (0, 0, -2) is scaled to length 1 and then turned by the view: -1 times the third row
  // (-1, 0, 0) gives (1, 0, 0). Register 79 holds the same light in world space, (0, 0, -1).
  expect3(70, 1, 0, 0);
  EXPECT_EQ(cp.GetRegister(1, 0, 70)[3], 0.0f);
  expect3(76, 1, 2, 3);
  expect3(79, 0, 0, -1);
  for (int i = 0; i < 3; ++i) expect3(100 + i, set.m_mtxCamera.row[i].x, set.m_mtxCamera.row[i].y, set.m_mtxCamera.row[i].z);
  // The inverse projection: projection recovered from the view-projection, then inverted.
  const zylib::Matrix44 proj = set.m_aCameras[0].mtxReversedProjection;
  const zylib::Matrix44 vp = set.m_aCameras[0].mtxViewProjection;
  const float* ip = cp.GetRegister(1, 0, 104);
  // Rather than compare with a known inverse, the product with the projection must be the
  // identity. The tolerance allows for the rounding of recovering the projection and inverting it.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += ip[i * 4 + k] * proj.At(k, j);
      EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-3f) << i << ' ' << j;
    }
  // The view is compared byte for byte, since it is passed on without arithmetic.
  EXPECT_EQ(std::memcmp(cp.GetRegister(1, 0, 108), &view, 64), 0);
  // Registers 96 to 111 must be identical for both values of the second index: 16 registers of 16
  // bytes.
  EXPECT_EQ(std::memcmp(cp.GetRegister(1, 0, 96), cp.GetRegister(1, 1, 96), 16 * 16), 0);
  EXPECT_EQ(cp.GetRegister(0, 0, 65)[0], 0.0f);  // half 0 untouched
  // Half 1 of the constants and of the stream is empty again; half 0 keeps its bytes.
  EXPECT_EQ(constants.GetUsed(1), 0);
  EXPECT_EQ(constants.GetUsed(0), 64);
  EXPECT_EQ(stream.GetUsed(1), 0u);
  EXPECT_EQ(Effector::CLibrary::GetOrderingTable()->GetCount(0), 0);

  // Without camera 0's record the view is the inverse of the current camera and the
  // view-projection the one the set refers to.
  set.m_aCameras[0] = COrv7CameraSet::SCameraRecord{};
  set.m_mtxViewProjection = vp;
  set.m_pViewProjection = &set.m_mtxViewProjection;
  // The second frame goes to half 0, which was still zero, so values left by the first frame
  // cannot make these checks pass.
  g_nFrameParity.store(0);
  Bridge().EnableRenderEvents();
  COrv7RenderPass::GetInstance()->Render();
  Bridge().DisableRenderEvents();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // Here the view is computed by inverting the camera matrix, so it is compared with a
      // tolerance instead of byte for byte.
      EXPECT_NEAR(cp.GetRegister(0, 0, 108 + i)[j], view.At(i, j), 1e-4f) << i << ' ' << j;
      EXPECT_NEAR(cp.GetRegister(0, 0, 96 + i)[j], vp.At(i, j), 1e-3f) << i << ' ' << j;
    }
  EXPECT_NEAR(cp.GetRegister(0, 0, 70)[0], 1.0f, 1e-4f);  // light 0 through the same view

  // The globals are put back before the bridge and the pass are destroyed.
  g_nFrameParity.store(nSavedParity);
  COrv7Light::SetDirection(0, afSavedLight);
  zylib::SetScreenSize(fSavedWidth, fSavedHeight);
  set = saved;
  CEffect::Destroy();
  COrv7RenderPass::Destroy();
}

// No fakes: the update advances the damage frame's time, and ClearAll (like ClearDamageFrames)
// drops its source, restarts its time and zeroes the screen-frame record.
TEST_F(EffectBridgeTest, UpdateAdvancesTheDamageFrameAndClearAllResetsIt) {
  CEffect::Destroy();
  COrv7RenderPass::Destroy();
  COrv7RenderPass::Create();
  CEffect::Create();
  Effector::CDamageFrame& frame = *Effector::CLibrary::GetDamageFrame();
  std::vector<uint8_t> def(Effector::CDamageFrame::kDefinitionSize, 0);
  const float params[4] = {0.5f, 0.25f, 1.0f, 2.0f};
  std::memcpy(&def[108], params, 16);
  frame.SetSource(def.data());
  for (int i = 0; i < 30; ++i) Bridge().Update(1.0f / 60.0f);
  // Thirty steps of 1/60 s add up to 0.5 s, with a small tolerance for the rounding of the
  // repeated sum.
  EXPECT_NEAR(frame.GetTime(), 0.5f, 1e-5f);
  // Apply is called directly, so the screen-frame record is filled without enabling events or
  // rendering. It must be non-zero here, or the zero check after ClearAll would prove nothing.
  frame.Apply();
  COrv7RenderPass* pass = COrv7RenderPass::GetInstance();
  EXPECT_FLOAT_EQ(pass->GetScreenFrame()[0], 0.5f);
  Bridge().ClearAll(false);
  EXPECT_EQ(frame.GetSource(), nullptr);
  EXPECT_EQ(frame.GetTime(), 0.0f);
  EXPECT_EQ(pass->GetScreenFrame()[0], 0.0f);
  // The source is set again because ClearAll has just dropped it; without this the second check
  // would pass whatever ClearDamageFrames did.
  frame.SetSource(def.data());
  Bridge().ClearDamageFrames();
  EXPECT_EQ(frame.GetSource(), nullptr);
  CEffect::Destroy();
  COrv7RenderPass::Destroy();
}
