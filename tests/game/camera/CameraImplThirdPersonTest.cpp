/*
 * Tests the chase view behind the aircraft: when it starts, how its sway settles, how the pose is
 * blended from the atlas, when it ends and what a clone keeps. HandleInput eases the control
 * state, and Update uses that state and the pass to place the camera. The blending is tested
 * through SampleViaPass, which takes the axis values directly, with 0.5 as the centre. Expected
 * poses are rebuilt from samples of the same record at fixed times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraAtlasTestData.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraImplFactory.h"
#include "game/camera/CameraImplThirdPerson.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/input/GameInputRecord.h"

namespace {

constexpr float kCameraImplThirdPersonDt = 1.0f / 60.0f;

// Without a pass, Update commits the identity pose at the origin even though a player stands at
// (5, 6, 7). A failed Start does no lasting harm: it succeeds once a pass has been set.
TEST(CameraImplThirdPerson, StartNeedsAPassAndUpdateKeepsIdentityWithout) {
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  player.m_current.m_vPosition = {5.0f, 6.0f, 7.0f, 1.0f};
  scope.Add(&player);
  COrv7CameraGame owner(0, nullptr);
  COrv7CameraImpl_ThirdPerson view(&owner, nullptr);
  CameraView previous;
  EXPECT_FALSE(view.Start(previous, -1, false));
  EXPECT_EQ(view.Update(kCameraImplThirdPersonDt), 0);
  EXPECT_EQ(owner.m_locator.m_vPosition.x, 0.0f);
  EXPECT_EQ(owner.m_locator.m_mtxRotation.row[0].x, 1.0f);
  EXPECT_EQ(owner.m_locator.m_mtxRotation.row[2].z, 1.0f);
  atlasdata::Atlas atlas;
  view.SetPassData(0, &atlas.record, "atlas");
  EXPECT_TRUE(view.Start(previous, -1, false));
  EXPECT_STREQ(view.GetName(), "ThirdPerson");
}

TEST(CameraImplThirdPerson, SwayReturnsToCentreAndBlendsTracksEqually) {
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  scope.Add(&player);
  COrv7CameraGame owner(0, nullptr);
  COrv7CameraImpl_ThirdPerson view(&owner, nullptr);
  GameInputRecord in;
  view.m_fSway = 0.9f;
  // 600 frames are ten seconds of centred input. The sway approaches 0.5 gradually, so the check
  // allows a small remainder.
  for (int32_t i = 0; i < 600; ++i) view.HandleInput(kCameraImplThirdPersonDt, &in, true, true);
  EXPECT_NEAR(view.m_fSway, 0.5f, 1e-4f);
  // With the sway at 0.5 the pose takes the two sway tracks halfway each.
  atlasdata::Atlas atlas;
  CameraPassSample pose, base, a, b;
  SampleViaPass(&atlas.record, 0.5f, 0.5f, 0.5f, &pose);
  ORV::COrv7CameraPassDataBase::Sample(&atlas.record, 11.833333f, false, &base);
  ORV::COrv7CameraPassDataBase::Sample(&atlas.record, 1.6666666f, false, &a);
  ORV::COrv7CameraPassDataBase::Sample(&atlas.record, 5.6666666f, false, &b);
  CameraPassSample c;
  ORV::COrv7CameraPassDataBase::Sample(&atlas.record, 9.6666666f, false, &c);
  // Tracks add up as differences from the base pose: the two sway tracks count half each and the
  // third counts in full. If base, a, b and c were 10, 12, 14 and 11, the result would be 10 + 0.5
  // * (2 + 4) + 1 = 14. Averaging the poses themselves would give another value.
  const float fExpected = base.vPosition.x + 0.5f * ((a.vPosition.x - base.vPosition.x) + (b.vPosition.x - base.vPosition.x)) +
                          (c.vPosition.x - base.vPosition.x);
  EXPECT_NEAR(pose.vPosition.x, fExpected, 1e-4f);
}

// Centred axes do not cancel the tracks, which still count in full or by half. The base pose comes
// out only because the flat atlas makes their differences from it zero.
TEST(CameraImplThirdPerson, NeutralInputOnAFlatAtlasGivesTheNeutralPose) {
  atlasdata::Atlas atlas(720, true);
  CameraPassSample pose, base;
  SampleViaPass(&atlas.record, 0.5f, 0.5f, 0.5f, &pose);
  ORV::COrv7CameraPassDataBase::Sample(&atlas.record, 11.833333f, false, &base);
  EXPECT_NEAR(pose.vPosition.z, base.vPosition.z, 1e-5f);
  EXPECT_NEAR(pose.qRotation.w, base.qRotation.w, 1e-5f);
  EXPECT_NEAR(pose.fFieldOfView, base.fFieldOfView, 1e-4f);
}

// Steps of 0.125 s reach 5 s after index 39, so index 40 reports the end. The timer then starts
// over, which puts the next report 41 steps later. Camera 0 runs the same steps as a control and
// must not end.
TEST(CameraImplThirdPerson, CameraNineEndsFiveSecondsAfterTheHoldClears) {
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  scope.Add(&player);
  atlasdata::Atlas atlas;
  for (int32_t nCamera : {9, 0}) {
    COrv7CameraGame owner(nCamera, nullptr);
    COrv7CameraImpl_ThirdPerson view(&owner, nullptr);
    view.SetPassData(0, &atlas.record, "atlas");
    CameraView previous;
    ASSERT_TRUE(view.Start(previous, -1, false));
    std::vector<int32_t> ended;
    for (int32_t i = 0; i < 100; ++i)
      if (view.Update(0.125f) == 1) ended.push_back(i);
    if (nCamera == 9)
      EXPECT_EQ(ended, (std::vector<int32_t>{40, 81}));  // the update after 5 s, then counting again
    else
      EXPECT_TRUE(ended.empty());
  }
}

TEST(CameraImplThirdPerson, FactoryBuildsTheChaseRows) {
  for (int32_t n : {0, 9, 51}) {
    COrv7CameraGame owner(n, nullptr);
    COrv7CameraImplFactory factory(&owner, nullptr);
    COrv7CameraImpl* p = factory.Create(n);
    ASSERT_NE(p, nullptr) << n;
    EXPECT_STREQ(p->GetName(), "ThirdPerson");
    delete p;
  }
}

// Sway, relay axis and look angle live in separate parts of the view, so one value is checked from
// each. GetB reads axis 1 of the relay. The clone belongs to the caller and is deleted through the
// interface pointer.
TEST(CameraImplThirdPerson, CloneKeepsTheLookState) {
  COrv7CameraGame owner(0, nullptr);
  COrv7CameraImpl_ThirdPerson view(&owner, nullptr);
  view.m_fSway = 0.25f;
  view.m_relay.m_aAxis[1].fValue = 0.75f;
  view.m_look.m_angles.fYaw = 0.4f;
  COrv7CameraIF* p = view.Clone();
  auto* c = static_cast<COrv7CameraImpl_ThirdPerson*>(p);
  EXPECT_EQ(c->m_fSway, 0.25f);
  EXPECT_EQ(c->m_relay.GetB(), 0.75f);
  EXPECT_EQ(c->m_look.m_angles.fYaw, 0.4f);
  delete p;
}

}  // namespace
