/*
 * Runs the cockpit camera view against a synthetic atlas pass and a fake player, then reads the
 * view's own fields and the owning camera it writes to. The usual path is to register the player
 * in an object scope, build owner and view, bind the pass with SetPassData, call Start, and step
 * Update with a fixed delta. Start depends on the pass, and Update depends on the look limits that
 * Start takes from it. Expected values come from sampling the same record directly, so they follow
 * the atlas data rather than copied numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/Rotation.h"
#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraAtlasTestData.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraImplCockpit.h"
#include "game/camera/CameraImplFactory.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/input/GameInputRecord.h"

namespace {

constexpr float kCameraImplCockpitDt = 1.0f / 60.0f;

// Update reports 1 on the step after five seconds have built up. With steps of 0.125 s, which add
// up exactly in binary, indices 0 to 39 make 5.0 s and index 40 reports. The count then restarts,
// and another 41 steps lead to index 81. The next report would fall at 122, past the loop.
TEST(CameraImplCockpit, CameraTenEndsAfterFiveSecondsThenCountsAgain) {
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  scope.Add(&player);
  atlasdata::Atlas atlas;
  // Camera 1 is the control: same view class and same steps, but no end, so the timeout hangs on
  // the camera number.
  for (int32_t nCamera : {10, 1}) {
    COrv7CameraGame owner(nCamera, nullptr);
    COrv7CameraImpl_Cockpit view(&owner, nullptr);
    view.SetPassData(0, &atlas.record, "atlas");
    CameraView previous;
    ASSERT_TRUE(view.Start(previous, -1, false));
    std::vector<int32_t> ended;
    for (int32_t i = 0; i < 100; ++i)
      if (view.Update(0.125f) == 1) ended.push_back(i);
    if (nCamera == 10)
      EXPECT_EQ(ended, (std::vector<int32_t>{40, 81}));
    else
      EXPECT_TRUE(ended.empty());
  }
}

// The timers signal the end by returning false, the reverse of the view's Update returning 1. A
// null player must not stop the count, and both types have to keep the same rhythm as camera 10.
TEST(CameraImplCockpit, ExitTimersWithoutAPlayerEndEveryFiveSeconds) {
  CockpitExitTimer cockpit;
  DfmExitTimer dfm;
  std::vector<int32_t> a, b;
  for (int32_t i = 0; i < 100; ++i) {
    if (!cockpit.Update(nullptr, 0.125f)) a.push_back(i);
    if (!dfm.Update(nullptr, 0.125f)) b.push_back(i);
  }
  EXPECT_EQ(a, (std::vector<int32_t>{40, 81}));
  EXPECT_EQ(b, a);
}

// Each limit is the heading of the pass rotation at a fixed time, 0.1667 s for left and 3.1667 s
// for right. The heading is atan2 of the x and z of the third row, which for a pure turn by a is
// (sin a, 0, cos a) and so gives back a.
TEST(CameraImplCockpit, StartReadsTheLookLimitsFromThePass) {
  atlasdata::Atlas atlas;
  COrv7CameraGame owner(1, nullptr);
  COrv7CameraImpl_Cockpit view(&owner, nullptr);
  CameraView previous;
  EXPECT_FALSE(view.Start(previous, -1, false));
  view.SetPassData(0, &atlas.record, "atlas");
  EXPECT_TRUE(view.Start(previous, -1, false));
  const float afTimes[2] = {0.16666667f, 3.1666667f};
  const float afLimits[2] = {view.m_fLimitLeft, view.m_fLimitRight};
  for (int32_t i = 0; i < 2; ++i) {
    CameraPassSample s;
    ORV::COrv7CameraPassDataBase::Sample(&atlas.record, afTimes[i], false, &s);
    zylib::Matrix34 m;
    zylib::QuaternionToMatrix34(&m, s.qRotation);
    EXPECT_FLOAT_EQ(afLimits[i], std::atan2(m.row[2].x, m.row[2].z));
  }
  // Different limits prove that the atlas turns between the two times; with equal ones, swapped
  // left and right would go unnoticed.
  EXPECT_NE(view.m_fLimitLeft, view.m_fLimitRight);
  // With a null record the outputs must stay as they were, hence two start values that no default
  // would produce by chance.
  float fLeft = 7.0f, fRight = 8.0f;
  GetPassLookLimits(nullptr, &fLeft, &fRight);
  EXPECT_EQ(fLeft, 7.0f);
  EXPECT_EQ(fRight, 8.0f);
}

// A target at zero must leave the gaze at exactly zero while still marking it as started. Exact
// comparison also rejects a NaN, which dividing by a zero offset would produce.
TEST(CameraImplCockpit, TargetStraightAheadLeavesTheGazeAtZero) {
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  scope.Add(&player);
  atlasdata::Atlas atlas;
  COrv7CameraGame owner(1, nullptr);
  COrv7CameraImpl_Cockpit view(&owner, nullptr);
  view.SetPassData(0, &atlas.record, "atlas");
  CameraView previous;
  ASSERT_TRUE(view.Start(previous, -1, false));
  view.m_fTargetYaw = 0.0f;
  view.m_fTargetPitch = 0.0f;
  for (int32_t i = 0; i < 30; ++i) view.Update(kCameraImplCockpitDt);
  EXPECT_EQ(view.m_fGazeYaw, 0.0f);
  EXPECT_EQ(view.m_fGazePitch, 0.0f);
  EXPECT_EQ(view.m_bGazeStarted, 1);
  // A bearing off to the side moves the gaze by at most 0.1 a frame.
  view.m_fTargetPitch = 1.0f;
  view.Update(kCameraImplCockpitDt);
  EXPECT_FLOAT_EQ(view.m_fGazePitch, 0.1f);
}

TEST(CameraImplCockpit, ZeroLookLimitLeavesTheGazeUnstepped) {
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  scope.Add(&player);
  atlasdata::Atlas atlas;
  COrv7CameraGame owner(1, nullptr);
  COrv7CameraImpl_Cockpit view(&owner, nullptr);
  view.SetPassData(0, &atlas.record, "atlas");
  CameraView previous;
  ASSERT_TRUE(view.Start(previous, -1, false));
  // Set after Start, because Start would overwrite it with the limit read from the pass. The gaze
  // yaw of 0.3 and the off-centre target then show that the step is skipped altogether, not merely
  // small.
  view.m_fLimitLeft = 0.0f;
  view.m_fGazeYaw = 0.3f;
  view.m_fTargetPitch = 0.5f;
  view.m_fTargetYaw = -0.5f;
  view.Update(kCameraImplCockpitDt);
  EXPECT_EQ(view.m_fGazeYaw, 0.3f);
  EXPECT_EQ(view.m_fGazePitch, 0.0f);
  EXPECT_EQ(view.m_bGazeStarted, 0);
}

TEST(CameraImplCockpit, WithoutAPassTheViewFollowsTheAircraft) {
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  player.m_current.m_mtxRotation.SetRotationY(0.5f);
  player.m_current.m_vPosition = {10.0f, 20.0f, 30.0f, 1.0f};
  scope.Add(&player);
  COrv7CameraGame owner(1, nullptr);
  COrv7CameraImpl_Cockpit view(&owner, nullptr);
  EXPECT_EQ(view.Update(kCameraImplCockpitDt), 0);
  for (int32_t r = 0; r < 3; ++r) {
    EXPECT_FLOAT_EQ(owner.m_locator.m_mtxRotation.row[r].x, player.m_current.m_mtxRotation.row[r].x);
    EXPECT_FLOAT_EQ(owner.m_locator.m_mtxRotation.row[r].z, player.m_current.m_mtxRotation.row[r].z);
  }
  // The aircraft's position goes to the anchor and the locator stays at zero, so the locator holds
  // an offset from the anchor rather than a world position.
  EXPECT_EQ(owner.m_vAnchor.x, 10.0f);
  EXPECT_EQ(owner.m_locator.m_vPosition.x, 0.0f);
}

TEST(CameraImplCockpit, GazeSamplerWithEqualPitchesStaysLevel) {
  atlasdata::Atlas flat(720, true);
  CameraPassSample gaze, level;
  SampleCockpitGaze(&flat.record, 0.7f, 0.0f, &gaze);
  // 1.5 s is half of the 3 s between the two look-limit times, so the level sample lies midway, at
  // 1.6667 s. The finite check below catches a division by the zero difference of equal pitches.
  ORV::COrv7CameraPassDataBase::Sample(&flat.record, 0.16666667f + 1.5f, false, &level);
  EXPECT_TRUE(std::isfinite(gaze.vPosition.x));
  EXPECT_FLOAT_EQ(gaze.vPosition.x, level.vPosition.x);
  EXPECT_FLOAT_EQ(gaze.fFieldOfView, level.fFieldOfView);
}

TEST(CameraImplCockpit, CentredAxesGiveTheRestPoseOnAFlatAtlas) {
  atlasdata::Atlas flat(720, true);
  CameraPassSample pose, rest;
  SampleCockpitLook(&flat.record, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, &pose);
  ORV::COrv7CameraPassDataBase::Sample(&flat.record, 15.166667f, false, &rest);
  EXPECT_NEAR(pose.vPosition.y, rest.vPosition.y, 1e-5f);
  EXPECT_NEAR(pose.qRotation.y, rest.qRotation.y, 1e-5f);
}

TEST(CameraImplCockpit, FactoryBuildsTheCockpitRows) {
  for (int32_t n : {1, 10, 13, 52}) {
    COrv7CameraGame owner(n, nullptr);
    COrv7CameraImplFactory factory(&owner, nullptr);
    COrv7CameraImpl* p = factory.Create(n);
    ASSERT_NE(p, nullptr) << n;
    EXPECT_STREQ(p->GetName(), "Cockpit");
    delete p;
  }
}

}  // namespace
