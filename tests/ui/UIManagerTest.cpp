// The UI manager's 30 Hz step and the menu map it freezes between steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/frontend/QxInput.h"
#include "game/input/Orv7Input.h"
#include "ui/UIManager.h"

namespace {

using Input = ORV::COrv7Input;

class UIManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ui.Initialize(1);
    menu().m_bSuspended = false;
  }
  void TearDown() override {
    ui.Finalize();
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

TEST_F(UIManagerTest, StepsAreThirtyASecondWhateverTheFrameRate) {
  const struct {
    float dt;
    int32_t nFrames, nSteps;
  } cases[] = {{1.0f / 60, 60, 30}, {1.0f / 30, 30, 30}, {1.0f / 120, 120, 30}, {0.5f, 4, 4}, {0.0f, 10, 0}};
  for (const auto& c : cases) {
    COrv7UIManager fresh;
    for (int32_t n = 0; n < c.nFrames; ++n) fresh.Advance(c.dt);
    // Float sums may leave the last step a frame late.
    EXPECT_NEAR(fresh.GetStepCount(), c.nSteps, 1) << c.dt;
    EXPECT_LE(fresh.GetStepCount(), c.nSteps) << c.dt;
  }
}

}  // namespace
