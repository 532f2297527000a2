/*
 * Checks the gunner cameras: a seat view that blends between two fixed mounts, the gunship view
 * with its sway and zoom, and three monitor views. The fixture makes a gunner object the object
 * manager's player, and cases steer the views by changing that object's flags between updates or
 * by feeding stick records to HandleInput. The resulting position is split between the owner's
 * anchor and its locator, so it has to be read as the sum of the two.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fakes/CameraPlayerFake.h"
#include "game/camera/CameraAtlasTestData.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImplGunner.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraViewMath.h"
#include "game/camera/CameraViewTestWorld.h"
#include "game/input/GameInputRecord.h"
#include "game/object/ObjPlayerGunner.h"

namespace {

constexpr float kCameraGunnerViewsDt = 1.0f / 60.0f;

class GunnerViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7CameraParameter::Destroy();
    d.SetWorld(&world);
    scope.Add(&seat);
    ORV::CurrentObjManager()->SetPlayer(&seat);
    seat.m_current.m_mtxRotation.SetIdentity();
    seat.m_current.m_vPosition = {100.0f, 50.0f, -20.0f, 1.0f};
    // The two mounts differ only in x, yaw and field of view. With x going from 0 to 4, the blend
    // weight can be read directly as x / 4.
    cameraSeat.locatorA.m_mtxRotation.SetIdentity();
    cameraSeat.locatorA.m_vPosition = {0.0f, 10.0f, 0.0f, 1.0f};
    cameraSeat.fFovA = 0.8f;
    cameraSeat.locatorB.m_mtxRotation.SetRotationY(1.0f);
    cameraSeat.locatorB.m_vPosition = {4.0f, 10.0f, 0.0f, 1.0f};
    cameraSeat.fFovB = 0.4f;
  }
  // The object manager outlives the test, so it must let go of the seat before the fixture
  // destroys it.
  void TearDown() override { ORV::CurrentObjManager()->SetPlayer(nullptr); }

  viewtest::ViewWorld world;
  ORV::COrv7CameraGameDirector d;
  camerafakes::ObjectScope scope;
  ORV::COrv7ObjPlayerGunner seat;
  ORV::COrv7ObjPlayerGunner::SCameraSeat cameraSeat;
  CameraView previous;
};

TEST_F(GunnerViewTest, SeatViewReachesLocatorBInABlendTimeEasedAtBothEnds) {
  seat.m_pCameraSeat = &cameraSeat;
  seat.m_bSeatView = 1;
  COrv7CameraGame owner(69, &d);
  COrv7CameraImpl_Gunner v(&owner, &d);
  EXPECT_TRUE(v.Start(previous, 0, false));
  // Six updates of 1/60 make 0.1 s, the whole blend time, so each entry holds x after another
  // sixth of the way.
  float afX[6];
  for (float& f : afX) {
    EXPECT_EQ(v.Update(kCameraGunnerViewsDt), 0);
    f = owner.m_vAnchor.x + owner.m_locator.m_vPosition.x;
  }
  // Slow out of A, slow into B: the first step is below the even share, the last one too.
  EXPECT_LT(afX[0], 4.0f / 6.0f * 0.5f);
  EXPECT_LT(4.0f - afX[4], 4.0f / 6.0f * 0.5f);
  // After three of six updates the blend is exactly halfway, where the expected x comes from the
  // shared easing function.
  EXPECT_NEAR(afX[2], 4.0f * EaseInOut(-10.0f, 0.5f, 0.5f, 0.5f), 1e-3f);
  EXPECT_NEAR(afX[5], 4.0f, 1e-5f);
  EXPECT_NEAR(owner.m_fFieldOfView, 0.4f, 1e-6f);
  EXPECT_NEAR(owner.m_locator.m_mtxRotation.row[0].x, std::cos(1.0f), 1e-5f);
  EXPECT_EQ(owner.m_lens.nEnable, 1);
  // Released: back to A in the same time.
  seat.m_bSeatView = 0;
  for (int32_t i = 0; i < 6; ++i) v.Update(kCameraGunnerViewsDt);
  EXPECT_NEAR(owner.m_vAnchor.x + owner.m_locator.m_vPosition.x, 0.0f, 1e-5f);
  EXPECT_NEAR(owner.m_fFieldOfView, 0.8f, 1e-6f);
}

TEST_F(GunnerViewTest, WithoutASeatTheManagersViewIsKept) {
  // No camera seat is assigned in this case, so the view has to come from the manager, which must
  // exist before the gunner view is started and is destroyed again at the end.
  COrv7CameraManager::Create();
  CameraView& view = COrv7CameraManager::GetInstance()->GetView();
  view.m_locator.m_mtxRotation.SetRotationY(0.5f);
  view.m_locator.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  view.m_fFieldOfView = 0.7f;
  COrv7CameraGame owner(69, &d);
  COrv7CameraImpl_Gunner v(&owner, &d);
  v.Start(previous, 0, false);
  EXPECT_EQ(v.Update(kCameraGunnerViewsDt), 0);
  EXPECT_EQ(owner.m_locator.m_vPosition.y, 2.0f);
  EXPECT_EQ(owner.m_locator.m_mtxRotation.row[0].x, view.m_locator.m_mtxRotation.row[0].x);
  EXPECT_EQ(owner.m_fFieldOfView, 0.7f);
  // The focal length function takes degrees, hence the factor: 0.7 radians are about 40.1 degrees.
  EXPECT_NEAR(v.GetFocalLength(), FovToFocalLengthScaled(0.7f * 57.295776f), 1e-4f);
  // A player still at the origin gives no picture.
  seat.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  v.Update(kCameraGunnerViewsDt);
  EXPECT_EQ(owner.m_fFieldOfView, 0.0f);
  COrv7CameraManager::Destroy();
}

TEST_F(GunnerViewTest, GunshipSwayDecaysByPointNineFiveAndStaysWithinPointTwo) {
  // No owner is needed because this case calls HandleInput only, never Update.
  COrv7CameraImpl_GunShip v(nullptr, &d);
  GameInputRecord in;
  in.fLookB = 1.0f;
  in.fLookC = -1.0f;
  for (int32_t i = 0; i < 2000; ++i) {
    v.HandleInput(0.1f, &in, true, true);
    EXPECT_LE(std::fabs(v.m_fSwayX), 0.2f);
    EXPECT_LE(std::fabs(v.m_fSwayY), 0.2f);
  }
  // Both sways end at +0.2 although the two sticks have opposite signs, so one axis enters
  // negated.
  EXPECT_NEAR(v.m_fSwayX, 0.2f, 1e-6f);
  EXPECT_NEAR(v.m_fSwayY, 0.2f, 1e-6f);
  in.fLookB = in.fLookC = 0.0f;
  for (int32_t i = 0; i < 30; ++i) {
    const float fX = v.m_fSwayX;
    v.HandleInput(kCameraGunnerViewsDt, &in, true, true);
    // Each call keeps 95 percent: 0.2 becomes 0.19 after the first and about 0.043 after thirty.
    EXPECT_FLOAT_EQ(v.m_fSwayX, fX * 0.95f);
  }
  // Free look not allowed: the stick is not read.
  in.fLookB = 1.0f;
  const float fX = v.m_fSwayX;
  v.HandleInput(kCameraGunnerViewsDt, &in, true, false);
  EXPECT_FLOAT_EQ(v.m_fSwayX, fX * 0.95f);
}

TEST_F(GunnerViewTest, GunshipZoomsInItsZoomTimeAndLooksAlongTheViewYaw) {
  atlasdata::Atlas atlas;
  COrv7CameraGame owner(71, &d);
  COrv7CameraImpl_GunShip v(&owner, &d);
  v.SetPassData(0, &atlas.record, "gunship");
  EXPECT_TRUE(v.Start(previous, 0, false));
  seat.m_bZoomView = 1;
  int32_t nFrames = 0;
  while (v.m_fZoomBlend < 1.0f && nFrames < 100) {
    EXPECT_EQ(v.Update(kCameraGunnerViewsDt), 0);
    ++nFrames;
  }
  // 0.3 s at 1/60 are 18 updates; the margin of one and a half covers rounding in the summed
  // steps.
  EXPECT_NEAR(nFrames * kCameraGunnerViewsDt, 0.3f, 1.5f * kCameraGunnerViewsDt);
  EXPECT_NEAR(owner.m_fFieldOfView, FocalLengthToFov(9.0f) * 0.017453292f, 1e-5f);
  // The camera's -z looks 90 degrees off the gunship's heading (the look pose at rest holds the
  // half turn), from the gunship.
  EXPECT_NEAR(owner.m_locator.m_mtxRotation.row[2].x, -1.0f, 1e-5f);
  EXPECT_EQ(owner.m_vAnchor.x, 100.0f);
  seat.m_bZoomView = 0;
  v.Update(kCameraGunnerViewsDt);
  EXPECT_LT(v.m_fZoomBlend, 1.0f);
}

TEST_F(GunnerViewTest, MonitorTakesItsFieldOfViewAndTheSightTurnedHalfAround) {
  const float afFocal[3] = {2.0f, 7.0f, 13.0f};
  for (int32_t n = 0; n < 3; ++n) {
    COrv7CameraGame owner(72 + n, &d);
    // Switched on beforehand, so the 0 expected below can only have been written by the monitor
    // view.
    owner.m_lens.nEnable = 1;
    COrv7CameraImpl_GunShipGunnerVision v(&owner, &d, n);
    EXPECT_TRUE(v.Start(previous, 0, false));
    EXPECT_EQ(v.Update(kCameraGunnerViewsDt), 0);
    EXPECT_NEAR(owner.m_fFieldOfView, FocalLengthToFov(afFocal[n]) * 3.1415927f / 180.0f, 1e-6f);
    EXPECT_EQ(owner.m_lens.nEnable, 0);
    EXPECT_FLOAT_EQ(owner.m_lens.afValue[0], 2.4f);
    // The seat's rotation is identity, so x and z both turning to -1 amount to a half turn about
    // the vertical axis.
    EXPECT_NEAR(owner.m_locator.m_mtxRotation.row[2].z, -1.0f, 1e-6f);
    EXPECT_NEAR(owner.m_locator.m_mtxRotation.row[0].x, -1.0f, 1e-6f);
  }
}

}  // namespace
