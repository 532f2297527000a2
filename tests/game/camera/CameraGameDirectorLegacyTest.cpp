#include "game/camera/CameraGameDirectorLegacy.h"

#include <gtest/gtest.h>

#include "game/camera/CameraLegacyTestWorld.h"
#include "fakes/CameraCorePlayerFake.h"
#include "game/input/GameInputRecord.h"

namespace {

class LegacyDirectorTest : public ::testing::Test {
protected:
  void SetUp() override {
    world.pPlayer = &player;
    world.pInput = &input;
    director.Initialize(0);
  }

  camerafakes::CorePlayerFake player;
  camerafakes::LegacyWorld world;
  GameInputRecord input;
  COrv7CameraGameDirectorLegacy director;
};

}  // namespace

TEST_F(LegacyDirectorTest, NumbersSelectTheirCamerasAndOthersSelectZero) {
  EXPECT_EQ(director.GetCameraNumber(), 0);
  EXPECT_EQ(director.m_pCurrentCamera, &director.m_thirdPersonCamera);
  const struct {
    int32_t nNumber;
    int32_t nSelected;
    const COrv7CameraIF* pCamera;
  } cases[] = {{1, 1, &director.m_cockpitCamera},  {2, 2, &director.m_hudCamera},
               {40, 40, &director.m_areaOutCamera}, {76, 76, &director.m_armsCamera},
               {118, 118, &director.m_crashCamera}, {3, 0, &director.m_thirdPersonCamera},
               {-1, 0, &director.m_thirdPersonCamera}, {77, 0, &director.m_thirdPersonCamera}};
  for (const auto& c : cases) {
    director.SelectCamera(1);
    director.SelectCamera(c.nNumber);
    EXPECT_EQ(director.GetCameraNumber(), c.nSelected) << c.nNumber;
    EXPECT_EQ(director.m_pCurrentCamera, c.pCamera) << c.nNumber;
  }
  EXPECT_EQ(director.m_areaOutCamera.m_nShotFlags, -13);
}

TEST_F(LegacyDirectorTest, WeaponCameraMarksThePlayerCameraAndTakesItsFieldOfView) {
  director.SelectCamera(2);
  director.m_hudCamera.m_fFieldOfView = 0.6f;
  director.SelectCamera(76);
  EXPECT_EQ(director.m_pPlayerCamera, &director.m_hudCamera);
  EXPECT_NE(director.m_hudCamera.m_uFlags & COrv7CameraPlayer::kFlagNoLook, 0u);
  EXPECT_FLOAT_EQ(director.m_armsCamera.GetFieldOfView(), 0.6f);
  director.SelectCamera(40);
  EXPECT_EQ(director.m_hudCamera.m_uFlags & COrv7CameraPlayer::kFlagNoLook, 0u);
}

TEST_F(LegacyDirectorTest, ShortButtonPressNeverSelectsTheWeaponCamera) {
  input.uHeld = 0x80;
  for (int i = 0; i < 20; ++i) {
    director.Update(0.1f);
    EXPECT_NE(director.GetCameraNumber(), 76);
  }
  input.uHeld = 0;
  director.Update(0.1f);
  EXPECT_EQ(director.m_fArmsButtonTime, 0.0f);
  input.uHeld = 0x80;
  director.Update(0.25f);
  EXPECT_FLOAT_EQ(director.m_fArmsButtonTime, 0.25f);
}

TEST_F(LegacyDirectorTest, ReleaseFromTheWeaponCameraReturnsToZero) {
  director.SelectCamera(76);
  input.uHeld = 0;
  director.Update(0.1f);
  EXPECT_EQ(director.GetCameraNumber(), 0);
  EXPECT_EQ(director.m_pCurrentCamera, &director.m_thirdPersonCamera);
  EXPECT_EQ(director.m_nPendingNumber, -1);
}

TEST_F(LegacyDirectorTest, DeathSelectsTheCrashCameraNextFrame) {
  world.bDead = true;
  world.uStatus = 1;
  director.Update(0.1f);
  EXPECT_EQ(director.m_nPendingNumber, 118);
  director.Update(0.1f);
  EXPECT_EQ(director.GetCameraNumber(), 118);
}

TEST_F(LegacyDirectorTest, AreaOutIgnoresDeathAndTheButton) {
  director.SelectCamera(40);
  world.bDead = true;
  input.uHeld = 0x80;
  for (int i = 0; i < 10; ++i) director.Update(0.2f);
  EXPECT_EQ(director.GetCameraNumber(), 40);
  EXPECT_EQ(director.m_nPendingNumber, -1);
  EXPECT_EQ(director.m_fArmsButtonTime, 0.0f);
}

TEST_F(LegacyDirectorTest, NothingToFollowIsReplacedWithinTheUpdate) {
  director.SelectCamera(118);  // the crash camera: no crash status, so 2
  director.Update(0.1f);
  EXPECT_EQ(director.GetCameraNumber(), 0);
  EXPECT_EQ(director.m_nLastStatus, 0);
  EXPECT_EQ(director.m_nPendingNumber, -1);

  // Without a player camera 0 has nothing to follow either: the frame ends with its status.
  world.pPlayer = nullptr;
  director.SelectCamera(1);
  director.Update(0.1f);
  EXPECT_EQ(director.GetCameraNumber(), 0);
  EXPECT_EQ(director.m_nLastStatus, 2);
  director.Update(0.1f);
  EXPECT_EQ(director.GetCameraNumber(), 0);
}
