/*
 * Checks how the circle component turns its target's changes of rotation into a lag, and when it
 * reports itself ready after leaving the screen. A sample queues a turn direction, or -1 for no
 * turn, scores it against the older ones and adds to m_fDrift; UpdateLag then moves m_fLag by a
 * limited part of that drift. The tests pass frame times in by hand, so the results depend on no
 * clock.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Matrix.h"
#include "core/math/ScreenSize.h"
#include "game/flight/ObjDfmNpcCircle.h"
#include "game/object/core/ObjBase.h"

namespace {

using namespace ORV;

struct Plane : COrv7ObjBase {
  Plane() {
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
  }
  COrv7ObjBase* pTarget = nullptr;
  bool bOther = false;
  COrv7ObjBase* GetTarget() override { return pTarget; }
  bool IsOtherPlayer() const override { return bOther; }
};

class DfmNpcCircleTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The screen size is global and outlives the fixture, so TearDown sets it back to zero for the
    // tests that follow.
    zylib::SetScreenSize(1280.0f, 720.0f);
    owner.pTarget = &target;
    target.m_current.m_vPosition = {0.0f, 0.0f, 100.0f, 1.0f};
    circle.Bind(&owner);
    circle.Reset();
  }
  void TearDown() override { zylib::SetScreenSize(0.0f, 0.0f); }
  // Points the target with the given pitch and yaw (radians) and takes one sample.
  void Sample(float pitch, float yaw) {
    zylib::EulerAngles e = {pitch, yaw, 0.0f};
    // The angles are absolute, not steps: a steady turn needs a growing yaw, and repeating the
    // same angles counts as no turn.
    zylib::MatrixRotationYXZ(&target.m_current.m_mtxRotation, e);
    circle.SampleDirection();
  }
  Plane owner, target;
  COrv7Obj_DfmNpcCircle circle;
};

TEST_F(DfmNpcCircleTest, SteadyTurningShrinksTheLagByAHundredthASampleDownToTheMinimum) {
  for (int i = 1; i <= 11; ++i) Sample(0.0f, 0.05f * i);  // scores 0 .. 10: not above the threshold yet
  EXPECT_EQ(circle.m_uFlags & COrv7Obj_DfmNpcCircle::kDisturbed, COrv7Obj_DfmNpcCircle::kDisturbed);
  circle.m_fDrift = 0.0f;
  circle.m_fLag = 0.2f;
  // Each pass expects exactly -0.01, which also shows that UpdateLag used up the drift of the pass
  // before. From 0.2 the lag reaches 0.05 after 15 of the 28 passes, and the rest check that it
  // stays there.
  for (int i = 12; i < 40; ++i) {
    const float before = circle.m_fLag;
    Sample(0.0f, 0.05f * i);
    EXPECT_FLOAT_EQ(circle.m_fDrift, -0.01f);
    EXPECT_EQ(circle.m_uFlags & COrv7Obj_DfmNpcCircle::kDisturbed, 0u);
    circle.UpdateLag(1.0f);  // 0.05 s per second allows the whole step
    EXPECT_NEAR(circle.m_fLag, std::fmax(before - 0.01f, 0.05f), 1e-6f);
  }
  EXPECT_FLOAT_EQ(circle.m_fLag, 0.05f);
  EXPECT_EQ(circle.m_fDrift, 0.0f);
}

TEST_F(DfmNpcCircleTest, ReversalsGrowTheLagStartOneDisturbanceAndRestartThePull) {
  circle.UpdateLag(0.0f);
  circle.m_fLag = 0.1f;
  int32_t first = -2;
  for (int i = 0; i < 8; ++i) {
    const bool bUp = i % 2 == 0;
    zylib::EulerAngles e = {bUp ? -0.1f : 0.0f, 0.0f, 0.0f};
    zylib::MatrixRotationYXZ(&target.m_current.m_mtxRotation, e);
    const int32_t d = circle.GetTurnDirection();
    if (i == 0) first = d;
    // Directions are numbered 0 to 7 around a circle, so the opposite of one lies 4 further,
    // modulo 8.
    EXPECT_EQ(d, bUp ? first : (first + 4) % 8);
    const float driftBefore = circle.m_fDrift, lagBefore = circle.m_fLag;
    const float disturbBefore = circle.m_disturbTimer.GetTime();
    circle.SampleDirection();
    if (i == 0) continue;  // nothing older to score against
    EXPECT_FLOAT_EQ(circle.m_fDrift, driftBefore + 0.1f);
    EXPECT_EQ(circle.m_uFlags & COrv7Obj_DfmNpcCircle::kDisturbed, COrv7Obj_DfmNpcCircle::kDisturbed);
    EXPECT_FLOAT_EQ(circle.m_pullTimer.GetTime(), 2.0f);
    EXPECT_TRUE(circle.m_pullTimer.IsRunning());
    if (i > 1) EXPECT_FLOAT_EQ(circle.m_disturbTimer.GetTime(), disturbBefore);  // not restarted
    circle.m_disturbTimer.Update(0.1f);
    // A reversal adds 0.1 of drift but one second moves the lag by only 0.05, so the remainder
    // piles up. Seven passes take the lag from 0.1 to 0.45, still under the 0.5 limit at this
    // distance, so no step is cut short.
    circle.UpdateLag(1.0f);
    EXPECT_NEAR(circle.m_fLag, lagBefore + 0.05f, 1e-6f);
  }
  EXPECT_FLOAT_EQ(circle.m_disturbTimer.GetStartTime(), 1.0f);
}

TEST_F(DfmNpcCircleTest, TurnDirectionsOfUpAndDownAreOpposite) {
  zylib::EulerAngles e = {-0.1f, 0.0f, 0.0f};
  zylib::MatrixRotationYXZ(&target.m_current.m_mtxRotation, e);
  const int32_t a = circle.GetTurnDirection();
  e.pitch = 0.1f;
  zylib::MatrixRotationYXZ(&target.m_current.m_mtxRotation, e);
  const int32_t b = circle.GetTurnDirection();
  EXPECT_TRUE((a == 0 && b == 4) || (a == 4 && b == 0)) << a << " " << b;
  // Getting -1 here shows that the two calls above did not replace the stored rotation; it moves
  // on only when a sample is taken.
  target.m_current.m_mtxRotation.SetIdentity();
  EXPECT_EQ(circle.GetTurnDirection(), -1);
}

TEST_F(DfmNpcCircleTest, NoTurnCountsPlusOneAgainstANewerSample) {
  for (int i = 0; i < 11; ++i) Sample(0.0f, 0.0f);
  EXPECT_EQ(*circle.m_dirQueue.Back(), -1);
  circle.m_fDrift = 0.0f;
  Sample(0.0f, 0.3f);  // eleven older no-turn samples score 11, above 10
  EXPECT_NE(*circle.m_dirQueue.Back(), -1);
  EXPECT_FLOAT_EQ(circle.m_fDrift, -0.01f);
}

TEST_F(DfmNpcCircleTest, TheSixtyFifthSampleDropsTheOldest) {
  Sample(0.0f, 0.0f);  // -1 first
  // The yaw grows on each pass, so the -1 stored first is the only one in the queue, and its
  // absence from the front later proves that the oldest entry was dropped.
  for (int i = 1; i < 64; ++i) Sample(0.0f, 0.05f * i);
  EXPECT_EQ(circle.m_dirQueue.GetCount(), 64);
  EXPECT_EQ(*circle.m_dirQueue.Front(), -1);
  Sample(0.0f, 0.05f * 64);
  EXPECT_EQ(circle.m_dirQueue.GetCount(), 64);
  EXPECT_NE(*circle.m_dirQueue.Front(), -1);
}

TEST_F(DfmNpcCircleTest, LagStaysWithinItsBandNearAndFar) {
  struct Case {
    float distance, drift, expected;
  } cases[] = {{100.0f, 5.0f, 0.5f}, {100.0f, -5.0f, 0.05f}, {300.0f, 5.0f, 0.3f}, {300.0f, -5.0f, 0.05f}};
  for (const Case& c : cases) {
    target.m_current.m_vPosition.z = c.distance;
    circle.m_fDrift = c.drift;
    // 40 seconds at 0.05 per second allow a change of 2.0, far more than the band is wide. That is
    // less than the drift of 5, so the zero drift below shows that the excess is discarded at the
    // limit.
    for (int i = 0; i < 400; ++i) circle.UpdateLag(0.1f);
    EXPECT_FLOAT_EQ(circle.m_fLag, c.expected) << c.distance;
    EXPECT_FLOAT_EQ(circle.m_fLagFinal, c.expected);
    EXPECT_EQ(circle.m_fDrift, 0.0f);
  }
}

TEST_F(DfmNpcCircleTest, OnScreenBandOfAWideScreenReachesBeyondItsHeight) {
  struct Case {
    float y;
    // The vertical band is half the screen width either side of mid-height: 360 - 640 = -280 and
    // 360 + 640 = 1000, both ends included.
    bool bOff;
  } cases[] = {{-281.0f, true}, {-280.0f, false}, {360.0f, false}, {1000.0f, false}, {1001.0f, true}};
  for (const Case& c : cases) {
    circle.m_offScreenTimer.StartCountUp(0);
    circle.m_vCentre = {640.0f, c.y};
    circle.UpdateOffScreen(0.1f);
    EXPECT_EQ(circle.m_offScreenTimer.IsRunning(), c.bOff) << c.y;
  }
  // At mid-height, one unit beyond the left edge already counts as off the screen, so the wider
  // reach does not apply on this side.
  circle.m_vCentre = {-1.0f, 360.0f};
  circle.UpdateOffScreen(0.1f);
  EXPECT_TRUE(circle.m_offScreenTimer.IsRunning());
}

TEST_F(DfmNpcCircleTest, OffScreenForAFifthOfASecondMakesItReadyOutsideTheEntryTime) {
  circle.Restart();
  EXPECT_TRUE(circle.m_entryTimer.IsRunning());
  circle.m_vCentre = {2000.0f, 360.0f};
  for (int i = 0; i < 3; ++i) circle.UpdateOffScreen(0.1f);  // starts at 0, then 0.1, 0.2
  EXPECT_FLOAT_EQ(circle.m_offScreenTimer.GetTime(), 0.2f);
  EXPECT_FALSE(circle.IsReady());  // within the 3 s entry time
  EXPECT_FALSE(circle.IsOffScreen());
  circle.m_entryTimer.Update(3.0f);
  EXPECT_TRUE(circle.IsReady());
  EXPECT_TRUE(circle.IsOffScreen());
  // The timers are unchanged here; a target flown by another player is enough to refuse readiness.
  target.bOther = true;
  EXPECT_FALSE(circle.IsReady());
  target.bOther = false;
  circle.m_vCentre = {640.0f, 360.0f};
  circle.UpdateOffScreen(0.1f);
  EXPECT_FALSE(circle.IsReady());
}

TEST_F(DfmNpcCircleTest, SmoothPointWithoutTimeLeavesPointAndVelocity) {
  zylib::Vector2 p = {100.0f, 100.0f}, v = {7.0f, 8.0f};
  circle.SmoothPoint(&p, {90.0f, 95.0f}, 0.0f, {0.0f, 0.0f}, &v);
  EXPECT_EQ(p.x, 90.0f);
  EXPECT_EQ(p.y, 95.0f);
  EXPECT_EQ(v.x, 7.0f);
  EXPECT_EQ(v.y, 8.0f);
  // A disturbance just begun holds the point to its reference velocity.
  circle.m_disturbTimer.Start(1.0f, 1);
  p = {100.0f, 100.0f};
  // The result is the given point plus reference velocity times time: 90 + 10 * 0.1 = 91. The old
  // position of 100 has no influence, and the velocity is replaced by the reference one.
  circle.SmoothPoint(&p, {90.0f, 90.0f}, 0.1f, {10.0f, 0.0f}, &v);
  EXPECT_FLOAT_EQ(p.x, 91.0f);
  EXPECT_FLOAT_EQ(p.y, 90.0f);
  EXPECT_FLOAT_EQ(v.x, 10.0f);
}

TEST_F(DfmNpcCircleTest, RestartWithoutTargetStopsTheEntryTimer) {
  circle.Restart();
  EXPECT_TRUE(circle.m_warmupTimer.IsRunning());
  // The first Restart had a target and started the timers, so this one has to stop a running entry
  // timer, not just leave it unstarted.
  owner.pTarget = nullptr;
  circle.Restart();
  EXPECT_FALSE(circle.m_entryTimer.IsRunning());
  circle.Update(0.1f);  // nothing to do without a target
  EXPECT_EQ(circle.m_dirQueue.GetCount(), 0);
  EXPECT_EQ(circle.GetRadiusPointCount(), 3);
  EXPECT_FLOAT_EQ(circle.GetRadiusPoint(2)[0], 500.0f);
  EXPECT_FLOAT_EQ(circle.GetRadiusPoint(2)[1], 40.0f);
  // Index 3 is one past the last point and gives null, so a caller has to check the index or the
  // result.
  EXPECT_EQ(circle.GetRadiusPoint(3), nullptr);
}

}  // namespace
