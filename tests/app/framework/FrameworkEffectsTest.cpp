// Effects in the cut-scene and hangar frameworks, with no fakes: the effect library's worker over
// a continuous missile smoke, the frameworks' cinemas built from in-memory scenes, 60 Hz steps.
// An effect started on the scene's object follows it, runs its clock with the frames, and once
// stopped ends within its life; a cut jump steps the effects once more.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/CinemaScene.h"
#include "app/HangarScene.h"
#include "app/framework/CutsceneFramework.h"
#include "app/framework/HangarFramework.h"
#include "app/settings/GfxSettings.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectFrame.h"
#include "game/camera/CameraManager.h"
#include "game/cinema/Cinema.h"
#include "game/effect/EffectBridgeFixture.h"
#include "game/object/core/ObjManager.h"
#include "render/RenderPass.h"
#include "save/Property.h"

namespace fxframeworks {

constexpr float kDt = 1.0f / 60.0f;
constexpr uint32_t kScene = 0x7E57FEC7u;

// Steps the framework until its cinema plays.
template <class Framework>
void StepUntilPlaying(Framework& fw, COrv7Cinema* const& pCinema) {
  for (int32_t n = 0; n < 60 && pCinema && pCinema->GetState() != COrv7Cinema::kStatePlay; ++n) fw.Step(kDt);
  ASSERT_NE(pCinema, nullptr);
  ASSERT_EQ(pCinema->GetState(), COrv7Cinema::kStatePlay);
}

class FrameworkEffectsTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7Property::GetInstance() = COrv7Property{};
    COrv7RenderPass::Create();
    g_GraphicsSettings.m_fRenderAspect = 1.7777778f;
    m_data = std::make_unique<effecttest::LoadedPackage>(effecttest::MissileSmokeDataPackage(3.0f, 50.0f));
    effecttest::StartEffect(nullptr, nullptr, *m_data);
    ASSERT_NE(Effector::CWorker::Get(), nullptr);
    Effector::CWorker::Get()->ResetObservers();
  }
  void TearDown() override {
    CEffect::GetInstance()->ClearAll(false);
    effecttest::StopEffect();
    m_data.reset();
    ORV::GetObjManager(3)->Clear(false);
    COrv7CameraManager::Destroy();
    COrv7RenderPass::Destroy();
  }

  static ORV::COrv7ObjBase* SceneObject() {
    ORV::COrv7ObjManager* m = ORV::GetObjManager(3);
    for (int32_t i = 0; i < ORV::COrv7ObjManager::kSlots; ++i)
      if (ORV::COrv7ObjBase* p = m->GetObj(i)) return p;
    return nullptr;
  }
  static const Effector::CObserver* InUse() {
    Effector::CWorker& w = *Effector::CWorker::Get();
    for (int32_t i = 0; i < w.GetObserverCount(); ++i)
      if (w.GetObserver(i).IsInUse()) return &w.GetObserver(i);
    return nullptr;
  }
  static float DamageFrameTime() { return Effector::CLibrary::GetDamageFrame()->GetTime(); }

  // The smoke started on the object, then a second of frames with the object moving 2 m a frame,
  // then the stop: its node is on the object each frame, its clock runs 1/60 s a frame, and it
  // ends once its 3 s of smoke have died.
  void ExpectTheEffectRuns(const std::function<void(float)>& step, ORV::COrv7ObjBase* pObj) {
    ASSERT_NE(pObj, nullptr);
    Effector::CWorker& w = *Effector::CWorker::Get();
    const int32_t nBefore = w.GetInUseCount();
    const int32_t h = CEffect::StartEffect(effecttest::kNumLoop, pObj, 0.0f, false);
    ASSERT_NE(h, -1);
    const Effector::CObserver* o = InUse();
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->GetNode()->GetOwner(), pObj);
    const float t0 = o->m_fNodeTime;
    for (int32_t f = 1; f <= 60; ++f) {
      const zylib::Vector4 at{10.0f + 2.0f * f, 300.0f, -40.0f, 1.0f};
      pObj->m_current.m_vPosition = pObj->m_next.m_vPosition = at;
      step(kDt);
      ASSERT_TRUE(o->IsLive()) << f;
      const zylib::Vector4 got = o->GetNode()->GetPosition();
      EXPECT_NEAR(got.x, at.x, 1e-3f) << f;
      EXPECT_NEAR(got.y, at.y, 1e-3f) << f;
      EXPECT_NEAR(got.z, at.z, 1e-3f) << f;
    }
    EXPECT_NEAR(o->m_fNodeTime - t0, 1.0f, 1e-4f);
    EXPECT_EQ(o->m_eState, Effector::CObserver::kRunning);
    CEffect::StopEffect(h);
    int32_t nFrames = 0;
    while (o->IsInUse() && nFrames < 600) {
      step(kDt);
      ++nFrames;
    }
    EXPECT_FALSE(o->IsInUse()) << "the stopped smoke ends";
    EXPECT_GE(nFrames, 150);
    EXPECT_LE(nFrames, 200) << "its smoke lives 3 s";
    EXPECT_EQ(w.GetInUseCount(), nBefore);
  }

  std::unique_ptr<effecttest::LoadedPackage> m_data;
};

TEST_F(FrameworkEffectsTest, AnEffectStartedInACutsceneFollowsAndEnds) {
  ORV::COrv7ResourceManager::GetRoot().MakeGroup("CutsceneCommon");
  cinematest::CinemaScene scene({ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup(), kScene, "fx_cut", 600});
  COrv7CutsceneFramework fw;
  fw.m_uCinemaArgument = kScene;
  ASSERT_TRUE(fw.Build());
  ASSERT_NO_FATAL_FAILURE(StepUntilPlaying(fw, g_pCutsceneCinema));
  ExpectTheEffectRuns([&](float dt) { fw.Step(dt); }, SceneObject());
  EXPECT_FALSE(fw.IsFinished());
  fw.Shutdown();
}

// The effects step once a frame and once more on the frame the cinema moves to a new cut; the cut's
// reset (on the sequencer's next step) clears the effects and their damage frame.
TEST_F(FrameworkEffectsTest, ACutJumpStepsTheEffectsTwice) {
  ORV::COrv7ResourceManager::GetRoot().MakeGroup("CutsceneCommon");
  cinematest::CinemaScene scene(
      {ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup(), kScene, "fx_cuts", 30, false, 2});
  COrv7CutsceneFramework fw;
  fw.m_uCinemaArgument = kScene;
  ASSERT_TRUE(fw.Build());
  int32_t nJumps = 0, nResets = 0;
  for (int32_t n = 0; n < 200 && !fw.IsFinished() && fw.m_nRunning; ++n) {
    const int32_t nCut = fw.m_nLastCut;
    const float t = DamageFrameTime();
    fw.Step(kDt);
    if (!fw.m_nRunning) break;
    if (fw.m_nLastCut != nCut) {
      ++nJumps;
      EXPECT_NEAR(DamageFrameTime() - t, 2.0f * kDt, 1e-5f) << "cut " << fw.m_nLastCut;
    } else if (DamageFrameTime() < t) {
      // The new cut's reset, played on the sequencer's next step.
      ++nResets;
      EXPECT_NEAR(DamageFrameTime(), kDt, 1e-5f) << n;
    } else {
      EXPECT_NEAR(DamageFrameTime() - t, kDt, 1e-5f) << n;
    }
  }
  EXPECT_EQ(nJumps, 2) << "cuts 1 and 2 begin";
  EXPECT_EQ(nResets, 2);
  fw.Shutdown();
}

TEST_F(FrameworkEffectsTest, AnEffectStartedInTheHangarFollowsAndEnds) {
  hangartest::HangarScene scene(600);
  COrv7HangarFramework fw;
  ASSERT_TRUE(hangartest::BuildHangar(fw));
  ASSERT_NO_FATAL_FAILURE(StepUntilPlaying(fw, g_pHangarCinema));
  ExpectTheEffectRuns([&](float dt) { fw.Step(dt); }, SceneObject());
  EXPECT_FALSE(fw.IsDone());
  fw.Shutdown();
}

// The teardown clears the effects: none is left to follow the scene's objects once they are gone.
TEST_F(FrameworkEffectsTest, TheTeardownClearsTheEffects) {
  hangartest::HangarScene scene(600);
  COrv7HangarFramework fw;
  ASSERT_TRUE(hangartest::BuildHangar(fw));
  fw.Step(kDt);
  ASSERT_NE(CEffect::StartEffect(effecttest::kNumLoop, SceneObject(), 0.0f, false), -1);
  fw.Step(kDt);
  ASSERT_NE(InUse(), nullptr);
  fw.Shutdown();
  EXPECT_EQ(InUse(), nullptr);
  EXPECT_EQ(ORV::GetObjManager(3)->GetObjCount(), 0);
  EXPECT_FALSE(CEffect::GetInstance()->AreRenderEventsEnabled());
}

}  // namespace fxframeworks
