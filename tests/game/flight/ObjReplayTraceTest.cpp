/*
 * Steers the replay trace from the global stick state and checks the limits of its offset and the
 * followers that chase the stick. The fixture clears the stick before and after each test, so that
 * no deflection leaks into another one.
 */
#include <gtest/gtest.h>

#include "game/input/StickAxes.h"
#include "game/flight/ObjReplayTrace.h"

using namespace ORV;

namespace {

class ReplayTraceTest : public ::testing::Test {
protected:
  void SetUp() override { StickAxes = {}; }
  void TearDown() override { StickAxes = {}; }
  COrv7Obj_ReplayTrace trace;
};

TEST_F(ReplayTraceTest, LateralOffsetClampsAtThirty) {
  trace.Start({29.9f, 0.0f, 0.0f, 0.0f}, nullptr);
  StickAxes.fHorizontal = 1.0f;
  trace.Steer(0.5f);
  EXPECT_FLOAT_EQ(trace.m_vOffset.x, 30.0f);
  StickAxes = {0.0f, 1.0f};
  trace.m_vOffset.y = 49.9f;
  trace.Steer(0.5f);
  EXPECT_FLOAT_EQ(trace.m_vOffset.y, 50.0f);
  StickAxes = {-1.0f, -1.0f};
  trace.m_vOffset = {-29.9f, -9.9f, 0.0f, 0.0f};
  trace.Steer(0.5f);
  EXPECT_FLOAT_EQ(trace.m_vOffset.x, -30.0f);
  // The vertical range is uneven: 50 up but only 10 down.
  EXPECT_FLOAT_EQ(trace.m_vOffset.y, -10.0f);
}

TEST_F(ReplayTraceTest, FollowersMoveAtMostDtTowardsTheStick) {
  StickAxes.fHorizontal = 1.0f;
  trace.Steer(0.1f);
  EXPECT_FLOAT_EQ(trace.m_fFollowH, 0.1f);
  // A follower at 0.1 turns the view by 2 degrees, 0.0349 rad.
  EXPECT_FLOAT_EQ(trace.m_fYawTurn, 0.034906584f);
  EXPECT_FLOAT_EQ(trace.m_fFollowV, 0.0f);
  StickAxes = {0.0f, 1.0f};
  trace.Steer(0.1f);
  // With the stick centred sideways, the follower returns by the same step of dt.
  EXPECT_FLOAT_EQ(trace.m_fFollowH, 0.0f);
  EXPECT_FLOAT_EQ(trace.m_fFollowV, 0.1f);
  EXPECT_FLOAT_EQ(trace.m_fPitchTurn, -0.034906584f);
  for (int i = 0; i < 30; ++i) trace.Steer(0.1f);
  // 31 steps of 0.1 would add up to 3.1; the follower stops at the stick's 1.
  EXPECT_FLOAT_EQ(trace.m_fFollowV, 1.0f);
}

TEST_F(ReplayTraceTest, NoTargetKeepsThePose) {
  trace.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  EXPECT_EQ(trace.Update(0.1f, 0.5f, true), 0);
  EXPECT_FLOAT_EQ(trace.m_vPosition.y, 2.0f);
  EXPECT_FLOAT_EQ(trace.m_fFollowH, 0.0f) << "no steering without a target";
}

}  // namespace
