// The UI manager's 30 Hz step and the menu map it freezes between steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Clock.h"
#include "engine/frontend/QxInput.h"
#include "game/input/Orv7Input.h"
#include "render/RenderPass.h"
#include "ui/UICtrlLoading.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"

namespace {

using Input = ORV::COrv7Input;

class UIManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7UIManager::SetAccumulator(0.0f);
    ui.Initialize(1);
    menu().m_bSuspended = false;
  }
  void TearDown() override {
    ui.Finalize();
    COrv7UIManager::SetAccumulator(0.0f);
    menu().m_bSuspended = false;
  }
  static zylib::CZyUserInput& menu() { return Input::GetInstance().m_aMap[Input::kMenu]; }
  // One frame as the main loop runs it: the maps step, then the UI.
  void Frame(uint32_t uHeld, float dt) {
    QX::QxInputSlotState slots[14];
    slots[0].uHeld = uHeld;
    menu().UpdateFrom(slots, dt);
    ui.Advance(dt);
  }
  COrv7UIManager ui;
};

// The map steps only on frames after a UI step: an edge it saw stays in its words, through
// frames without a step, until a step has run. A frame of 0.04 s runs a step, one of 0.001 s
// does not.
TEST_F(UIManagerTest, TheMenuMapKeepsItsEdgesUntilAUIStepHasRun) {
  struct Row {
    uint32_t uHeld;
    bool bStep;     // a UI step runs in this frame
    bool bPressed;  // action 0 pressed in the menu map's words after the frame
  };
  const Row rows[] = {{0, false, false}, {1u, true, false}, {1u, false, true}, {0, false, true},
                      {0, true, true},   {0, true, false},  {1u, true, true},  {1u, false, false}};
  int32_t nSteps = ui.GetStepCount();
  int n = 0;
  for (const Row& r : rows) {
    Frame(r.uHeld, r.bStep ? 0.04f : 0.001f);
    EXPECT_EQ(ui.GetStepCount() - nSteps, r.bStep ? 1 : 0) << "frame " << n;
    nSteps = ui.GetStepCount();
    EXPECT_EQ((menu().m_uPressed & 1u) != 0, r.bPressed) << "frame " << n;
    EXPECT_EQ(menu().m_bSuspended, !r.bStep) << "frame " << n;
    ++n;
  }
}

// A press and release between two steps, on frames where the map is frozen, still reaches the
// words once the map steps again, as one press and one release; a press held across steps is
// pressed once. (The map steps on the frame after a UI step.)
TEST_F(UIManagerTest, AOneFrameTapOnAFrameWithoutAStepIsKept) {
  struct Row {
    uint32_t uHeld;
    bool bStep;
    bool bPressed, bReleased;  // in the words after the frame
  };
  const Row rows[] = {{0, true, false, false},  {0, false, false, false}, {1u, false, false, false},
                      {0, false, false, false}, {0, true, false, false},  {0, false, true, true},
                      {0, true, true, true},    {0, true, false, false},  {1u, true, true, false},
                      {1u, true, false, false}, {0, true, false, true},   {0, true, false, false}};
  Frame(0, 0.04f);
  Frame(0, 0.04f);
  int n = 0;
  for (const Row& r : rows) {
    Frame(r.uHeld, r.bStep ? 0.04f : 0.001f);
    EXPECT_EQ((menu().m_uPressed & 1u) != 0, r.bPressed) << "frame " << n;
    EXPECT_EQ((menu().m_uReleased & 1u) != 0, r.bReleased) << "frame " << n;
    ++n;
  }
}

// The menu map's repeats count the UI's steps: a held button pulses on the same steps with frames
// of 1/30 s and of 0.8 s (the press, then none for the 0.4 s delay).
TEST_F(UIManagerTest, TheMenuMapRepeatsFollowTheSteps) {
  std::vector<std::vector<bool>> pulses;
  for (float dt : {1.0f / 30, 0.8f}) {
    COrv7UIManager::SetAccumulator(0.0f);
    Frame(0, dt);
    Frame(0, dt);
    std::vector<bool> steps;
    for (int32_t nFrames = 0; steps.size() < 30 && nFrames < 200; ++nFrames) {
      const int32_t nBefore = ui.GetStepCount();
      Frame(1u, dt);
      if (ui.GetStepCount() != nBefore) steps.push_back((menu().m_uPulses & 1u) != 0);
    }
    Frame(0, dt);
    Frame(0, dt);
    ASSERT_EQ(steps.size(), 30u) << dt;
    pulses.push_back(steps);
  }
  EXPECT_EQ(pulses[0], pulses[1]);
  const std::vector<bool>& p = pulses[0];
  EXPECT_EQ(std::count(p.begin(), p.begin() + 3, true), 1);
  EXPECT_EQ(std::count(p.begin() + 3, p.begin() + 12, true), 0);
  EXPECT_GT(std::count(p.begin() + 12, p.end(), true), 2);
}

TEST_F(UIManagerTest, StepsAreThirtyASecondWhateverTheFrameRate) {
  const struct {
    float dt;
    int32_t nFrames, nSteps;
  } cases[] = {{1.0f / 60, 60, 30}, {1.0f / 30, 30, 30}, {1.0f / 120, 120, 30}, {0.5f, 4, 4}, {0.0f, 10, 0}};
  for (const auto& c : cases) {
    COrv7UIManager::SetAccumulator(0.0f);
    const int32_t nBefore = ui.GetStepCount();
    for (int32_t n = 0; n < c.nFrames; ++n) ui.Advance(c.dt);
    const int32_t nSteps = ui.GetStepCount() - nBefore;
    // Float sums may leave the last step a frame late.
    EXPECT_NEAR(nSteps, c.nSteps, 1) << c.dt;
    EXPECT_LE(nSteps, c.nSteps) << c.dt;
  }
}

// The frames (from 1) of the first n on which a movie step ran.
std::vector<int32_t> SteppedFrames(COrv7UIManager& ui, const std::vector<float>& deltas) {
  COrv7UIManager::SetAccumulator(0.0f);
  std::vector<int32_t> frames;
  for (size_t i = 0; i < deltas.size(); ++i) {
    const int32_t nBefore = ui.GetStepCount();
    ui.Advance(deltas[i]);
    if (ui.GetStepCount() != nBefore) frames.push_back(static_cast<int32_t>(i) + 1);
  }
  return frames;
}

TEST_F(UIManagerTest, ScriptedClockSteps) {
  EXPECT_EQ(SteppedFrames(ui, std::vector<float>(12, 0.02f)), (std::vector<int32_t>{2, 4, 6, 7, 9, 11, 12}));
  // A 2 s frame is clamped to 0.5 s and worked off one step a frame, never caught up at once.
  std::vector<float> longFrame(20, 0.0f);
  longFrame[0] = 2.0f;
  std::vector<int32_t> want;
  for (int32_t i = 1; i <= 15; ++i) want.push_back(i);
  EXPECT_EQ(SteppedFrames(ui, longFrame), want);
  // Exactly one step's time does not step.
  EXPECT_TRUE(SteppedFrames(ui, {COrv7UIManager::kStepSeconds}).empty());
  // A negative frame leaves nothing in the accumulator.
  SteppedFrames(ui, {-1.0f});
  EXPECT_EQ(COrv7UIManager::GetAccumulator(), 0.0f);
}

TEST_F(UIManagerTest, UpdateRunsOncePerFrame) {
  ORV::CGlobalTimer& clock = ORV::CGlobalTimer::GetInstance();
  const float fSaved = clock.m_fFrameDelta;
  clock.m_fFrameDelta = 0.05f;
  COrv7UIManager::SetAccumulator(0.0f);
  const int32_t nSteps = ui.GetStepCount(), nFrames = ui.GetFrameCount();
  ui.BeginFrame();
  ui.Update();
  ui.Update();
  EXPECT_EQ(ui.GetStepCount(), nSteps + 1);
  EXPECT_EQ(ui.GetFrameCount(), nFrames + 1);
  ui.BeginFrame();
  ui.Update();
  EXPECT_EQ(ui.GetStepCount(), nSteps + 2);
  clock.m_fFrameDelta = fSaved;
}

TEST_F(UIManagerTest, KeepActiveHoldsTheModalFlagForItsFrames) {
  GetUiInputLevelGlobals().nMenuLevel = 3;
  EXPECT_EQ(ui.KeepActive(3), 3);
  for (int i = 0; i < 2; ++i) {
    ui.Advance(0.0f);
    EXPECT_TRUE(COrv7UIManager::GetModalInputFlag()) << i;
    // The movie key input's level follows the flag: keys go to the top level's movies only.
    EXPECT_EQ(GetEffectiveInputLevel(), 9) << i;
  }
  ui.Advance(0.0f);
  EXPECT_FALSE(COrv7UIManager::GetModalInputFlag());
  EXPECT_EQ(GetEffectiveInputLevel(), 3);
  GetUiInputLevelGlobals().nMenuLevel = 0;
}

TEST_F(UIManagerTest, ControllersComeFromTheControllerManager) {
  for (int32_t nId : {1, 2, 5, 6}) EXPECT_NE(ui.FindCtrl(nId), nullptr) << nId;
  EXPECT_EQ(ui.FindCtrl(3), nullptr);
  ASSERT_NE(ui.GetDlgCtrl(), nullptr);
  EXPECT_TRUE(ui.HasDlgCtrl());
  EXPECT_EQ(ui.GetGameMenuCtrl(), ui.FindCtrl(6));
  COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl();
  ASSERT_NE(pLoading, nullptr);
  EXPECT_TRUE(COrv7UIMemory::Owns(pLoading));
  EXPECT_EQ(ui.GetLoadingCtrl(), pLoading);
  // Created three times, released in one call.
  ASSERT_NE(ui.CreateCtrl(8), nullptr);
  ui.CreateCtrl(8);
  EXPECT_EQ(ui.CreateCtrl(8)->m_nRefCount, 3);
  EXPECT_EQ(ui.ReleaseCtrl(8), 1);
  EXPECT_EQ(ui.FindCtrl(8), nullptr);
  EXPECT_EQ(ui.CreateCtrl(12), nullptr);
}

TEST_F(UIManagerTest, ReleaseEmptiesTheSlotsAndCompletesOnTheSecondStep) {
  ui.Finalize();
  COrv7RenderPass* pPass = COrv7RenderPass::Create();
  ASSERT_NE(pPass, nullptr);
  ui.Initialize(1);
  for (uint32_t u : COrv7UIRenderManager::kSlots) EXPECT_TRUE(pPass->PeekEvent(u)->IsActive()) << u;
  ui.LoadMovie(2000, 0, nullptr, 1);
  ui.CreateCtrl(3);
  const int32_t nRenderObj = ui.CreateRenderObj(nullptr, nullptr);
  EXPECT_GT(nRenderObj, 0);
  ui.RequestRelease();
  EXPECT_TRUE(ui.IsReleasePending());
  for (uint32_t u : {63u, 66u, 64u, 14u}) EXPECT_FALSE(pPass->PeekEvent(u)->IsActive()) << u;
  ui.Advance(0.0f);
  EXPECT_TRUE(ui.IsReleasePending());
  EXPECT_EQ(ui.GetMovieCount(), 0u);
  EXPECT_EQ(ui.GetCtrlManager().GetCount(), 0u);  // every base controller agrees
  ui.Advance(0.0f);
  EXPECT_FALSE(ui.IsReleasePending());
  EXPECT_TRUE(ui.IsInitialized());
  ui.Finalize();
  COrv7RenderPass::Destroy();
  ui.Initialize(1);
}

TEST_F(UIManagerTest, MovieCallsAndVariablesAreKeptPerMovie) {
  const uint32_t h = ui.LoadMovieWithStart(4200, 3, nullptr, 1, "start", "7");
  ASSERT_NE(h, 0u);
  COrv7UIMovie* p = ui.FindMovie(h);
  EXPECT_STREQ(p->szStart, "g_cmnCtrlStartLabel=start&g_cmnCtrlStartParam=7");
  EXPECT_EQ(p->nSteps, 1);
  ui.SetMovieVariables(h, "larg0=1");
  EXPECT_STREQ(p->szPending, "larg0=1");
  char szResult[8] = "keep";
  ui.CallMovieFunction(h, "ctrl_Init", "", szResult, sizeof(szResult));
  EXPECT_STREQ(szResult, "");
  ASSERT_EQ(p->GetCallCount(), 1u);
  EXPECT_STREQ(p->GetCall(0)->szFunction, "ctrl_Init");
  // An unknown handle changes nothing.
  char szKept[8] = "keep";
  ui.CallMovieFunction(h + 100, "ctrl_Init", "", szKept, sizeof(szKept));
  EXPECT_STREQ(szKept, "keep");
  // The same data id again is the same movie.
  EXPECT_EQ(ui.LoadOrUpdateMovie(4200, 5, nullptr, 1), h);
  EXPECT_EQ(p->nRenderTarget, 5);
  ui.ForceCloseMovies(2);
  EXPECT_STREQ(p->GetCall(1)->szFunction, "ctrl_cmnForceClose");
  EXPECT_STREQ(p->GetCall(1)->szArgs, "2");
  ui.UnloadMovie(h);
  EXPECT_EQ(ui.FindMovie(h), nullptr);
}

TEST_F(UIManagerTest, HudTextPassThroughsQueueTheirTexts) {
  COrv7HudRenderer& hud = ui.GetHudRenderer();
  const uint32_t n0 = hud.GetCommandCount();
  ui.DrawHudText(7, 0x11223344u);
  ui.DrawHudTextPair(8, 9, 0xAABBCCDDu, 0x01020304u);
  ASSERT_EQ(hud.GetCommandCount(), n0 + 3);
  const uint32_t want[3][2] = {{7, 0x11223344u}, {8, 0xDDAABBCCu}, {9, 0x01020304u}};
  for (uint32_t i = 0; i < 3; ++i) {
    const auto* c = reinterpret_cast<const HudTextCommand*>(hud.GetCommand(n0 + i));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->uTextId, want[i][0]);
    EXPECT_EQ(c->h.uColour, want[i][1]);
    EXPECT_EQ(c->h.uFlags, 0x100001u);
    EXPECT_EQ(c->fReveal, -1.0f);
    EXPECT_EQ(c->uParamCount, 0u);
    EXPECT_EQ(c->afPosition[0], 0.0f);
  }
}

TEST(UIManagerMovieIds, ScreenKindsNameTheirMovieData) {
  const COrv7UIManager& ui = COrv7UIManager::GetInstance();
  const std::pair<int32_t, int32_t> cases[] = {{0, 0},      {1, 100000}, {2, 101000}, {3, 2000},  {4, 3000},
                                               {6, 7200},   {12, 2180},  {13, 6000},  {16, 8100}, {17, 100401},
                                               {18, 100410}, {19, 100411}, {20, 0},   {-1, 0}};
  for (auto [nKind, nId] : cases) EXPECT_EQ(ui.GetMovieId(nKind), nId) << nKind;
}

TEST(UITempParams, KeyedByKeyAndKindWithAtMost128) {
  COrv7VexilTempParamList store;
  EXPECT_EQ(store.Take(1, 2, -1), -1);
  EXPECT_TRUE(store.Set(1, 2, 5));
  EXPECT_TRUE(store.Set(1, 2, 6));
  EXPECT_EQ(store.Take(1, 3, 0), 0);
  EXPECT_EQ(store.Take(1, 2, -1), 6);
  EXPECT_EQ(store.Take(1, 2, -1), -1);
  for (int32_t i = 0; i < 128; ++i) EXPECT_TRUE(store.Set(i, 1, i));
  EXPECT_FALSE(store.Set(500, 1, 0));
  EXPECT_TRUE(store.Set(3, 1, 9));
}

}  // namespace
