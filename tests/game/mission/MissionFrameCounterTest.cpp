#include <gtest/gtest.h>

#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"

namespace {

TEST(MissionFrameCounterTest, CountsTheFramesInPlayAndRestartsAtReset) {
  COrv7MissionManager manager;
  EXPECT_EQ(manager.GetFrameCount(), -1);  // no control
  manager.Step(0.016f);
  COrv7MissionControl control;
  manager.m_state.m_pMissionControl = &control;
  manager.Reset(0);
  EXPECT_EQ(manager.GetFrameCount(), 0);
  for (int i = 0; i < 3; ++i) manager.Step(0.016f);
  EXPECT_EQ(manager.GetFrameCount(), 3);
  // Out of play (here the ended phase) the control is not stepped.
  manager.NotifyEnded();
  manager.Step(0.016f);
  EXPECT_EQ(manager.GetFrameCount(), 3);
  manager.Reset(1);
  EXPECT_EQ(manager.GetFrameCount(), 0);
  manager.Step(0.016f);
  EXPECT_EQ(manager.GetFrameCount(), 1);
}

}  // namespace
