// The demo effect object pool over the bridge: map and cinema starts, keys, moves and resets.
#include "game/effect/DemoEffectObjPool.h"

#include <gtest/gtest.h>

#include "EffectBridgeFixture.h"
#include "core/math/Matrix.h"

namespace {

using namespace effecttest;

// Runs the pool over the base fixture's bridge, whose recording worker keeps each start request
// without playing anything. The pool is made once that bridge is up, and TearDown removes it
// before the bridge. rotation is the identity matrix passed to the starts and moves.
class DemoEffectObjPoolTest : public EffectBridgeTest {
protected:
  void SetUp() override {
    EffectBridgeTest::SetUp();
    COrv7DemoEffectObjPool::Create();
    rotation.SetIdentity();
  }
  void TearDown() override {
    COrv7DemoEffectObjPool::Destroy();
    EffectBridgeTest::TearDown();
  }
  COrv7DemoEffectObjPool& Pool() { return *COrv7DemoEffectObjPool::GetInstance(); }
  zylib::Matrix34 rotation;
};

TEST_F(DemoEffectObjPoolTest, EntriesAreObjectsOfKind33AtFirst) {
  EXPECT_EQ(Pool().GetEntryCount(), 2048);
  const COrv7DemoEffectObjPool::SEntry* e = Pool().GetEntry(2047);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->obj.GetKind(), ORV::kObjKindDemoEffect);
  EXPECT_EQ(Pool().GetEntry(2048), nullptr);
  // Indexes outside 0 to 2047 are answered, not asserted on: 2048 gives a null entry and -1 counts
  // as not in use.
  EXPECT_FALSE(Pool().IsInUse(-1));
  EXPECT_EQ(Pool().FindByKey(0), 0);  // the first entry without a key
}

TEST_F(DemoEffectObjPoolTest, The2049thMapEffectFindsNoEntryAndClearAllFreesThemAll) {
  // The counter doubles as the x position, so entry 5 must stand at x = 5. The last pass, i =
  // 2048, finds the pool full and sends no request, which leaves 2048 of them.
  for (int i = 0; i < 2049; ++i) Pool().StartEffect(1, static_cast<float>(i), 2.0f, 3.0f, rotation, 0.0f);
  EXPECT_EQ(worker.requests.size(), 2048u);
  EXPECT_TRUE(Pool().IsInUse(2047));
  EXPECT_FLOAT_EQ(Pool().GetEntry(5)->obj.GetPosition().x, 5.0f);
  EXPECT_EQ(worker.requests[5].pObject, &Pool().GetEntry(5)->obj);
  EXPECT_EQ(worker.requests[5].uRequestKind, 3u);
  // Keyed starts draw on the same entries as map starts, so a full pool refuses this one too.
  EXPECT_EQ(Pool().StartKeyed(kKeyPlain, 4, {0, 0, 0, 1}, rotation, 0, 0.0f), -1);
  Bridge().ClearAll(false);
  for (int i = 0; i < 2048; ++i) ASSERT_FALSE(Pool().IsInUse(i)) << i;
}

TEST_F(DemoEffectObjPoolTest, CinemaEntriesKeepTheirKeyAndStartTimeAndSurviveAHeldClear) {
  const int32_t i = Pool().StartKeyed(kKeyPlain, 9, {1, 2, 3, 1}, rotation, 0, 0.5f);
  ASSERT_EQ(i, 0);
  ASSERT_EQ(worker.requests.size(), 1u);
  EXPECT_FLOAT_EQ(worker.requests[0].fStartTime, 0.5f);
  EXPECT_EQ(worker.requests[0].uHoldKey, 9u);
  EXPECT_EQ(worker.requests[0].nUserIndex, 0);
  EXPECT_EQ(Pool().GetEntry(0)->nActive, 1);
  // This map start takes entry 1 and carries no key, so the search for 9 still ends at entry 0.
  Pool().StartEffect(1, 4.0f, 0.0f, 0.0f, rotation, 0.0f);
  EXPECT_EQ(Pool().FindByKey(9), 0);
  Pool().Move(0, {7, 8, 9, 1}, rotation);
  EXPECT_FLOAT_EQ(Pool().GetEntry(0)->obj.GetPosition().z, 9.0f);
  // Deactivating only clears nActive; the entry stays in use, as the check after the held clear
  // shows.
  Pool().Deactivate(0);
  EXPECT_EQ(Pool().GetEntry(0)->nActive, 0);
  // With true, the keyed entry 0 is kept while the map effect in entry 1 is freed.
  Bridge().ClearAll(true);
  EXPECT_TRUE(Pool().IsInUse(0));
  EXPECT_FALSE(Pool().IsInUse(1));
  // A refused start leaves the entry free at the origin.
  worker.bStart = false;
  EXPECT_EQ(Pool().StartKeyed(kKeyPlain, 3, {5, 5, 5, 1}, rotation, 0, 0.0f), -1);
  EXPECT_FALSE(Pool().IsInUse(1));
  EXPECT_FLOAT_EQ(Pool().GetEntry(1)->obj.GetPosition().x, 0.0f);
}

}  // namespace

#include "effector/EffectObserver.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "render/CameraSet.h"
#include "render/RenderPass.h"

namespace {

// No fakes but the test kind: a map effect on the pool reaches the library's worker, follows its
// entry, and the render pass's slots 4 to 8 run the worker's frame for it (batches, sort,
// construction job, submission).
TEST_F(DemoEffectObjPoolTest, TheRenderPassSlotsRunTheWorkersFrameForAPoolEffect) {
  // The fixture's bridge still sends to the recording worker, so bridge, pool and render pass are
  // all made anew. With the worker set to null, requests reach Effector::CWorker, which is
  // inspected below.
  CEffect::Destroy();
  COrv7DemoEffectObjPool::Destroy();
  COrv7RenderPass::Destroy();
  COrv7RenderPass::Create();
  CEffect::Create();
  CEffect::SetWorker(nullptr);
  CEffect::SetWorld(nullptr);
  LoadedPackage data(DemoDataPackage());
  Bridge().LoadEffectData(data.Get());
  COrv7DemoEffectObjPool::Create();
  effecttest::ScopedGeneratorKind flare(3);
  effecttest::g_testKind.bDrawable = true;
  VirtualGPU::CLayeredDrawCallBackX360* pLayers = VirtualGPU::CreateLayeredDrawCallBack();
  ASSERT_NE(pLayers, nullptr);
  pLayers->ReserveLayer(2, 64);
  pLayers->ResetFrame();
  // The plain entry's flare draws in render layer 2.
  const uint8_t* pEntry = Effector::CBFX::Get().GetEntry(Effector::CBFX::Get().FindKey(kKeyPlain, false));
  ASSERT_NE(pEntry, nullptr);
  // Writes into the loaded definition itself, ahead of the start that uses it.
  const_cast<uint8_t*>(Effector::CBFX::Get().GetLinkDefinition(pEntry, 0))[4] = 1;
  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  // The camera set is shared by the whole process, so a copy is put back at the end.
  const COrv7CameraSet saved = set;

  Pool().StartEffect(1, 0.0f, 0.0f, -100.0f, rotation, 0.0f);
  ASSERT_TRUE(Pool().IsInUse(0));
  Effector::CWorker& w = *Effector::CWorker::Get();
  ASSERT_EQ(w.GetInUseCount(), 1);
  Effector::CObserver& o = w.GetObserver(0);
  EXPECT_EQ(o.m_nRequestKind, 3);
  EXPECT_FLOAT_EQ(o.GetNode()->GetPosition().z, -100.0f);
  // The build counter runs on across tests, so only its growth by one is checked.
  const int32_t nBuilds = effecttest::g_nBuilds.load();
  Bridge().Update(1.0f / 60.0f);
  EXPECT_EQ(o.m_eState, Effector::CObserver::kRunning);
  Bridge().EnableRenderEvents();
  COrv7RenderPass::GetInstance()->Render();
  Bridge().DisableRenderEvents();
  EXPECT_EQ(o.m_bEnabled, 1);
  EXPECT_FLOAT_EQ(o.m_fSortDepth, 100.0f);
  EXPECT_EQ(effecttest::g_nBuilds.load(), nBuilds + 1);
  EXPECT_NE(o.GetGenerators()->m_pDrawRecord, nullptr);
  // The layer has two records, and their sum holds whichever one received the draw.
  EXPECT_EQ(pLayers->GetLayerRecord(2, 0).nCount + pLayers->GetLayerRecord(2, 1).nCount, 1);
  pLayers->ResetFrame();
  set = saved;
  // The bridge ends while the local package it loaded from is still alive; TearDown then calls
  // Destroy on it a second time.
  CEffect::Destroy();
  COrv7RenderPass::Destroy();
}

}  // namespace
