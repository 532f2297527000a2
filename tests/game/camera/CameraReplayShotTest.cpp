/*
 * Checks the parts that replay shots share, namely viewer zoom and look, wobble, ground clearance,
 * aiming and lens conversion, and then the shots that follow a row of the path table. Shared steps
 * are called directly on a plain shot after Reset, with input and ground height set in the fakes.
 * Table shots are reset and updated, where a delta of 0 places the eye at the start of its path.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/camera/CameraReplayTestWorld.h"
#include "game/camera/CameraReplayAttach.h"

using zylib::Vector4;

namespace {

class ReplayShotTest : public ::testing::Test {
protected:
  void SetUp() override {
    legacy.pPlayer = &player;
    player.m_current.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    zylib::RandSeed(7);
    SetReplayWobbleEnabled(true);
  }
  camerafakes::CorePlayerFake player;
  camerafakes::LegacyWorld legacy;
  camerafakes::ReplayWorld world;
  camerafakes::ReplayFake replay;
};

}  // namespace

TEST_F(ReplayShotTest, ZoomAxisApproachesItsGoalByATenthAFrame) {
  struct Case {
    float fAxis, fGoal;
  };
  for (const Case c : {Case{1.0f, 1500.0f}, Case{-1.0f, -30.0f}}) {
    COrv7CameraReplay shot;
    shot.Reset();
    world.input.fZoomAxis = c.fAxis;
    float expected = 0.0f;
    for (int32_t n = 0; n < 30; ++n) {
      shot.UpdateViewerInput(0.016f);
      // The same recurrence as in the shot: toward 1500 the offset goes 0, 150, 285, and toward
      // -30 it goes 0, -3, -5.7.
      expected += (c.fGoal - expected) * 0.1f;
      // The tolerance grows with the goal, as the rounding error of the larger offsets does.
      ASSERT_NEAR(shot.m_fZoomOffset, expected, std::fabs(c.fGoal) * 1e-5f) << c.fAxis << " frame " << n;
    }
  }
  COrv7CameraReplay paused;
  paused.Reset();
  world.input.fZoomAxis = 1.0f;
  replay.m_uViewerFlags = 2;
  paused.UpdateViewerInput(0.016f);
  EXPECT_EQ(paused.m_fZoomOffset, 0.0f) << "the viewer pause holds the zoom";
}

TEST_F(ReplayShotTest, LookRateFollowsTheFocalLength) {
  struct Case {
    float fFocal, fRate;
  };
  // The rate is limited at both ends: 200 and 400 share the slow 0.01, 40 and 10 share the fast
  // 0.3. A long lens thus turns more slowly.
  for (const Case c : {Case{200.0f, 0.01f}, Case{400.0f, 0.01f}, Case{40.0f, 0.3f}, Case{10.0f, 0.3f}}) {
    COrv7CameraReplay shot;
    shot.Reset();
    shot.m_fFocalLength = c.fFocal;
    // The yaw input is inverted, so -1 gives a positive yaw, while pitch keeps the sign of its
    // axis.
    world.input.afLookAxis[0] = -1.0f;
    world.input.afLookAxis[1] = 1.0f;
    shot.UpdateViewerInput(0.016f);
    EXPECT_NEAR(shot.m_fLookYaw, c.fRate, 1e-6f) << c.fFocal;
    EXPECT_NEAR(shot.m_fLookPitch, c.fRate, 1e-6f) << c.fFocal;
  }
  COrv7CameraReplay shot;
  shot.Reset();
  shot.m_fLookYaw = 1.0f;
  world.input.afLookAxis[0] = world.input.afLookAxis[1] = 0.0f;
  shot.UpdateViewerInput(0.016f);
  EXPECT_NEAR(shot.m_fLookYaw, 0.6f, 1e-6f) << "released sticks decay";
}

TEST_F(ReplayShotTest, ZeroPeriodGivesNoWobble) {
  COrv7CameraReplay shot;
  shot.Reset();
  for (const float a : {0.0f, 5.0f, 1000.0f}) {
    Vector4 eye = {1.0f, 2.0f, 3.0f, 1.0f}, target = {4.0f, 5.0f, 60.0f, 1.0f};
    // The first number of each pair is the period and the second the amplitude. A zero period must
    // leave the points exactly as they were, however large the amplitude is.
    for (int32_t n = 0; n < 200; ++n) shot.ApplyWobble(&eye, &target, {0.0f, a}, {0.0f, a}, 0.05f);
    EXPECT_EQ(eye.x, 1.0f);
    EXPECT_EQ(eye.y, 2.0f);
    EXPECT_EQ(target.x, 4.0f);
    EXPECT_EQ(target.y, 5.0f);
  }
  Vector4 eye = {0.0f, 0.0f, 0.0f, 1.0f}, target = {0.0f, 0.0f, -60.0f, 1.0f};
  for (int32_t n = 0; n < 200; ++n) shot.ApplyWobble(&eye, &target, {0.3f, 5.0f}, {0.0f, 0.0f}, 0.05f);
  EXPECT_GT(std::fabs(eye.x) + std::fabs(eye.y), 0.0f) << "a period wobbles";
}

TEST_F(ReplayShotTest, GroundClearanceLiftsThePoint) {
  COrv7CameraReplay shot;
  shot.Reset();
  legacy.fGround = 100.0f;
  // The point is 3 above the ground and 5 are required, so it is lifted from 103 to 105.
  Vector4 p = {0.0f, 103.0f, 0.0f, 1.0f};
  EXPECT_TRUE(shot.ResolveObstacles(&p, {0.0f, 200.0f, 0.0f, 1.0f}, 1, 5.0f));
  EXPECT_FLOAT_EQ(p.y, 105.0f);
  // This height stands for no ground, so a point below zero is left alone.
  legacy.fGround = -65536.0f;
  p = {0.0f, -10.0f, 0.0f, 1.0f};
  EXPECT_FALSE(shot.ResolveObstacles(&p, {0.0f, 200.0f, 0.0f, 1.0f}, 1, 5.0f)) << "no ground, no clamp";
}

TEST_F(ReplayShotTest, LookAtFacesTheTargetAndRolls) {
  COrv7CameraReplay shot;
  shot.Reset();
  shot.m_nShotFlags = 0;
  zylib::Matrix34 r;
  const Vector4 eye = {0.0f, 0.0f, 0.0f, 1.0f};
  for (const Vector4 t : {Vector4{10.0f, 0.0f, 0.0f, 1.0f}, Vector4{0.0f, 5.0f, -5.0f, 1.0f},
                          Vector4{-3.0f, -4.0f, 12.0f, 1.0f}}) {
    shot.LookAt(&r, eye, t, 0.0f);
    const float l = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    // The camera looks along its negative z axis, so row 2 is negated before it is compared with
    // the unit direction. For (-3, -4, 12) the length is 13 and the direction about (-0.231,
    // -0.308, 0.923).
    EXPECT_NEAR(-r.row[2].x, t.x / l, 1e-5f);
    EXPECT_NEAR(-r.row[2].y, t.y / l, 1e-5f);
    EXPECT_NEAR(-r.row[2].z, t.z / l, 1e-5f);
    // A level right axis has no y part; with 90 degrees of roll it points straight up or down.
    EXPECT_NEAR(r.row[0].y, 0.0f, 1e-5f) << "no roll";
  }
  shot.LookAt(&r, eye, {0.0f, 0.0f, -10.0f, 1.0f}, 90.0f);
  EXPECT_NEAR(std::fabs(r.row[0].y), 1.0f, 1e-5f) << "a quarter turn of roll";
  EXPECT_NEAR(r.row[2].z, 1.0f, 1e-5f) << "the forward axis stays";
}

TEST_F(ReplayShotTest, CloseUpRowsKeepTheEyeFixed) {
  for (int32_t row : {7, 8, 9}) {
    COrv7CameraAttach shot(row);
    shot.Reset();
    shot.Update(0.0f);
    const Vector4 first = shot.m_locator.m_vPosition;
    // Ten steps of 0.3 s cover 3 s, enough for a moving path to show a drift.
    for (int32_t n = 0; n < 10; ++n) shot.Update(0.3f);
    EXPECT_NEAR(shot.m_locator.m_vPosition.x, first.x, 1e-4f) << row;
    EXPECT_NEAR(shot.m_locator.m_vPosition.y, first.y, 1e-4f) << row;
    EXPECT_NEAR(shot.m_locator.m_vPosition.z, first.z, 1e-4f) << row;
  }
  COrv7CameraAttach drawIn(10);
  drawIn.Reset();
  drawIn.Update(0.0f);
  const float z0 = drawIn.m_locator.m_vPosition.z;
  drawIn.Update(3.0f);
  EXPECT_NEAR(z0 - drawIn.m_locator.m_vPosition.z, 15.0f, 1e-3f) << "row 10 draws in from z 20 to z 5";
}

TEST_F(ReplayShotTest, ZeroFocalBecomesTenMillimetres) {
  COrv7CameraDecelerate shot;
  shot.Reset();
  shot.Update(0.0f);
  // The stored focal length stays 0; the 10 mm are put in just for the field of view.
  EXPECT_FLOAT_EQ(shot.m_fFocalLength, 0.0f);
  EXPECT_FLOAT_EQ(shot.m_fFieldOfView, FilmFocalLengthToFov(10.0f));
  // 1.8 is half of the 36 mm film width over 10 mm, and 24 / 36 scales the angle to the film
  // height. The result is about 1.418 rad, or 81 degrees.
  EXPECT_NEAR(shot.m_fFieldOfView, 2.0f * std::atan(1.8f) * 24.0f / 36.0f, 1e-6f);
}

TEST_F(ReplayShotTest, AreaOutNeverEnds) {
  COrv7CameraAreaOut shot;
  shot.Reset();
  // As bits, -13 is everything set except 4 and 8.
  EXPECT_EQ(shot.m_nShotFlags, -13);
  // 200 steps of 0.5 s make 100 s, against the 3 s of the timed row below.
  for (int32_t n = 0; n < 200; ++n) ASSERT_EQ(shot.Update(0.5f), 0) << n;
  COrv7CameraAccelerate timed;
  timed.Reset();
  EXPECT_EQ(timed.Update(2.9f), 0);
  EXPECT_EQ(timed.Update(0.1f), 1) << "row 1 ends after 3 s";
}

TEST_F(ReplayShotTest, TableRowsSurviveASecondBuild) {
  BuildReplayShotPaths();
  // A build that changed its rows in place would alter them again on this second call, and the
  // values below would no longer match.
  BuildReplayShotPaths();
  const ReplayShotPath& row = GetReplayShotPath(3);
  EXPECT_FLOAT_EQ(row.avEye[0].x, 40.0f);
  EXPECT_FLOAT_EQ(row.avEye[0].y, 20.0f);
  EXPECT_FLOAT_EQ(row.avEye[0].z, 50.0f);
  EXPECT_FLOAT_EQ(GetReplayShotPath(0).avEye[0].x, -100.0f);
}

TEST_F(ReplayShotTest, ZoomOutPicksRowsThreeToSix) {
  COrv7CameraZoomOut shot;
  bool seen[4] = {};
  // The row is drawn at random, so 64 resets give each of the four rows ample chance to appear;
  // the fixed seed keeps the outcome the same in each run.
  for (int32_t n = 0; n < 64; ++n) {
    shot.Reset();
    // The distance from row 0 is the row index, which holds because the rows lie in one array.
    const int32_t row = static_cast<int32_t>(shot.m_pPath - &GetReplayShotPath(0));
    ASSERT_GE(row, 3);
    ASSERT_LE(row, 6);
    seen[row - 3] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}
