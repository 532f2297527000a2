// The menu background controller: its fades on the render pass's overlay word, the background
// movie and the step sequence with a cut-scene.
#include <gtest/gtest.h>

#include <string>

#include "core/Clock.h"
#include "render/RenderPass.h"
#include "ui/UICtrlMenuBG.h"
#include "ui/UIManager.h"

namespace {

// Counts live scenes: creating adds one and deleting takes one away, so 0 after a close means that
// the scene was released.
int32_t g_nScenes = 0;
int32_t g_nUpdates = 0;

class UICtrlMenuBGTest : public ::testing::Test {
protected:
  void SetUp() override {
    pass = COrv7RenderPass::Create();
    ASSERT_NE(pass, nullptr);
    m_fSaved = ORV::CGlobalTimer::GetInstance().m_fFrameDelta;
    // A fixed frame of 1/60 s makes the number of updates in each test predictable; the old value
    // returns in TearDown.
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = 1.0f / 60.0f;
    g_nScenes = g_nUpdates = 0;
    SOrv7MenuBGCutscene scene;
    scene.pfnCreate = [](uint32_t) -> void* {
      ++g_nScenes;
      // The counter's address merely serves as a non-null handle; the other callbacks ignore it.
      return &g_nScenes;
    };
    scene.pfnUpdate = [](void*, float) { ++g_nUpdates; };
    // The scene reports itself finished at once, so closing never waits for it to play out.
    scene.pfnIsFinished = [](void*) { return true; };
    scene.pfnDelete = [](void*) { --g_nScenes; };
    COrv7UICtrlMenuBG::SetCutscene(scene);
    ui.Initialize(1);
    bg = static_cast<COrv7UICtrlMenuBG*>(ui.CreateCtrl(10));
    ASSERT_NE(bg, nullptr);
  }
  void TearDown() override {
    ui.Finalize();
    COrv7UICtrlMenuBG::SetCutscene(SOrv7MenuBGCutscene());
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = m_fSaved;
    COrv7RenderPass::Destroy();
  }
  uint32_t Overlay() const { return pass->m_postProcessState.uOverlayColour; }
  COrv7UIManager ui;
  COrv7RenderPass* pass = nullptr;
  COrv7UICtrlMenuBG* bg = nullptr;
  float m_fSaved = 0.0f;
};

TEST_F(UICtrlMenuBGTest, AFadeContinuesFromTheRunningAlphaAndStartsAreClamped) {
  bg->m_nMode = 2;
  bg->StartFade(0x10203000, 0.25f, 1.5f, 0.0f);
  // The start alpha 1.5 is clamped to 1 and fills the low byte as FF, beside the colour's upper 24
  // bits.
  EXPECT_EQ(Overlay(), 0x102030FFu);
  // Six frames are 0.1 s of a 0.25 s fade from 1 to 0, so the alpha has dropped by 0.4 to 0.6.
  for (int32_t i = 0; i < 6; ++i) bg->m_pFadeTimer->Update(1.0f / 60.0f);
  const float fRunning = bg->m_pFadeTimer->m_fAlpha;
  EXPECT_NEAR(fRunning, 0.6f, 1e-4f);
  bg->StartFade(0, 0.25f, 0.0f, 1.0f);
  // The requested start of 0 is ignored because a fade is running; the new one goes on from its
  // alpha without a jump.
  EXPECT_FLOAT_EQ(bg->m_pFadeTimer->m_fAlpha, fRunning);
  // With the timer removed there is no running alpha to continue from, so the next start value
  // counts and -0.5 is clamped to 0.
  delete bg->m_pFadeTimer;
  bg->m_pFadeTimer = nullptr;
  bg->StartFade(0, 0.25f, -0.5f, 1.0f);
  EXPECT_FLOAT_EQ(bg->m_pFadeTimer->m_fAlpha, 0.0f);
  // The timer finishes once its time is used up and the controller lets it go.
  for (int32_t i = 0; i < 16 && bg->m_pFadeTimer; ++i) bg->Update();
  EXPECT_EQ(bg->m_pFadeTimer, nullptr);
  EXPECT_EQ(Overlay() & 0xFF, 0xFFu);
}

TEST_F(UICtrlMenuBGTest, EndMovieEndsAtOnceOnlyEarly) {
  bg->m_nMode = 3;
  bg->StartMovie();
  const COrv7UIMovie* pMovie = ui.FindMovie(static_cast<uint32_t>(bg->m_nMovieHandle));
  ASSERT_NE(pMovie, nullptr);
  EXPECT_STREQ(pMovie->szPending, "larg0=start&larg1=0");
  // A timer at 3.3 selects the immediate end, and one at 0 the normal end.
  bg->m_fTimer = 3.3f;
  bg->EndMovie();
  EXPECT_STREQ(pMovie->szPending, "larg0=end_imm");
  bg->m_fTimer = 0.0f;
  bg->EndMovie();
  EXPECT_STREQ(pMovie->szPending, "larg0=end");
  EXPECT_STREQ(pMovie->GetCall(pMovie->GetCallCount() - 1)->szFunction, "ctrl_End");
}

TEST_F(UICtrlMenuBGTest, ReleasedOnlyOnceTheStepsAreBack) {
  bg->m_nMode = 2;
  // The bound makes a stuck sequence fail the assertion below instead of hanging the test.
  for (int32_t i = 0; i < 4 && bg->m_nStep != 4; ++i) bg->Update();
  ASSERT_EQ(bg->m_nStep, 4);
  EXPECT_EQ(g_nScenes, 1);
  bg->RequestClose();
  // The request only starts the way back; release is refused until the step is 0 again and the
  // scene is deleted.
  EXPECT_EQ(bg->IsReleasable(0), 0);
  for (int32_t i = 0; i < 8 && bg->m_nStep != 0; ++i) bg->Update();
  EXPECT_EQ(bg->m_nStep, 0);
  EXPECT_EQ(g_nScenes, 0);
  EXPECT_GT(g_nUpdates, 0);
  EXPECT_EQ(bg->IsReleasable(0), 1);
}

}  // namespace
