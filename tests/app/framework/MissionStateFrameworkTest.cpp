// The game framework driving the mission state machine: built, started, walked to play and
// ended through the framework's end operation.
#include <gtest/gtest.h>

#include "app/framework/GameFramework.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionEvents.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/SuspensionManager.h"
#include "render/RenderPass.h"

namespace {

constexpr float kMissionStateFrameworkFrame = 1.0f / 60.0f;

// A mission control whose first phase is a play phase.
class PlayPhaseControl : public COrv7MissionControl {
public:
  // Counts its calls so the test can prove that play is entered once, and adds the play bit with
  // an OR so other phase flags stay set.
  void BeginPhase() override {
    ++nBegun;
    m_uPhaseFlags |= kPlayPhase;
  }
  int32_t nBegun = 0;
};

TEST(MissionStateFrameworkTest, BuildsWalksToPlayAndEndsWithTheEndOperation) {
  COrv7RenderPass::Create();
  COrv7PlayMode::Set(true, true, false);
  COrv7MissionManager::SetStateMachineDriven(true);
  // Declared outside the inner scope so that it outlives the framework, whose mission manager
  // holds a plain pointer to it from the swap below until the built control is put back.
  PlayPhaseControl control;
  {
    COrv7GameFramework fw;
    fw.Build();
    ASSERT_NE(g_pMissionManager, nullptr);
    COrv7MissionControl* pBuilt = g_pMissionManager->m_state.GetMissionControl();
    ASSERT_NE(pBuilt, nullptr) << "the build made the flight control";
    EXPECT_EQ(pBuilt->GetKind(), COrv7MissionControl::kKindFlight);
    g_pMissionManager->m_state.m_pMissionControl = &control;
    fw.Reset(0);
    EXPECT_EQ(control.m_nScriptInits, 1);
    EXPECT_EQ(control.m_nLastScriptInitFlag, 0);
    EXPECT_EQ(g_pMissionManager->GetPhase(), 1);
    // Phase 1 lasts through four steps; the fifth, after the loop, enters play and calls
    // BeginPhase.
    for (int i = 0; i < 4; ++i) {
      fw.Step(kMissionStateFrameworkFrame);
      EXPECT_EQ(g_pMissionManager->GetPhase(), 1) << "frame " << i;
    }
    fw.Step(kMissionStateFrameworkFrame);
    EXPECT_EQ(g_pMissionManager->GetPhase(), 2);
    EXPECT_TRUE(g_pMissionManager->m_state.IsIn(&COrv7MissionState::StatePlay));
    EXPECT_EQ(control.nBegun, 1);
    // 65 steps have run by the end of this loop but the counter reads 60, so the five before it
    // add nothing; 60 frames of 1/60 s make 1.0 s, with a tolerance for float rounding.
    for (int i = 0; i < 60; ++i) fw.Step(kMissionStateFrameworkFrame);
    EXPECT_EQ(control.m_nFrameCounter, 60);
    EXPECT_NEAR(g_pMissionManager->GetMissionTime(), 1.0f, 1e-4f);
    EXPECT_FALSE(fw.HasEnded());

    // The end code acts at once: phase 8 and the restart request are checked before another step
    // runs.
    fw.SetEndCode(1);
    EXPECT_EQ(fw.m_nEndCode, 1);
    EXPECT_EQ(g_pMissionManager->GetPhase(), 8);
    EXPECT_TRUE(g_pMissionManager->IsRestartRequested());
    EXPECT_TRUE(fw.HasEnded());
    fw.Step(kMissionStateFrameworkFrame);
    EXPECT_EQ(control.m_nFrameCounter, 60) << "state 8 steps nothing";
    // Must come before the scope closes, so that the manager goes down holding the control it
    // built and not this test's stack object.
    g_pMissionManager->m_state.m_pMissionControl = pBuilt;
  }
  EXPECT_EQ(g_pMissionManager, nullptr);
  COrv7MissionManager::SetStateMachineDriven(false);
  COrv7PlayMode::Set(true, true, false);
  COrv7RenderPass::Destroy();
}

}  // namespace
