/*
 * Checks the camera view that takes its pose from a pass used as an atlas, where input axes choose
 * the time to sample. The first tests run the whole view through SetPassData, Start, HandleInput
 * and Update, with the pose ending up in the owner's locator. The later ones call the sampling and
 * tilt functions directly and compare them with plain samples of the same record. Parameters and
 * track switches are global, so they are destroyed or switched back after use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraAtlasTestData.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImplAsm.h"
#include "game/camera/CameraLookSampling.h"
#include "core/math/Rotation.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraViewMath.h"
#include "game/camera/CameraViewTestWorld.h"
#include "game/input/GameInputRecord.h"

namespace {

constexpr float kCameraAsmViewDt = 1.0f / 60.0f;

class AsmViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Drops any parameter block an earlier test left, since a changed look block would alter the
    // tilt.
    COrv7CameraParameter::Destroy();
    d.SetWorld(&world);
    target.m_current.m_vPosition = {0.0f, 0.0f, 500.0f, 1.0f};
    target.m_nCategory = ORV::kObjCategoryAircraft;
  }
  void TearDown() override { COrv7CameraParameter::Destroy(); }

  viewtest::ViewWorld world;
  ORV::COrv7CameraGameDirector d;
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  ORV::COrv7ObjBase target;
  // The record is bound to the atlas's own byte buffer, so the atlas must outlive a view that was
  // given &atlas.record.
  atlasdata::Atlas atlas;
  CameraView previous;
};

TEST_F(AsmViewTest, WithoutAPlayerThePoseIsIdentity) {
  COrv7CameraGame owner(12, &d);
  COrv7CameraImpl_AsmThirdPerson v(&owner, &d);
  EXPECT_FALSE(v.Start(previous, 0, false));  // no pass yet
  v.SetPassData(0, &atlas.record, "asm");
  EXPECT_TRUE(v.Start(previous, 0, false));
  // Spoils the rotation first, so that the 1 read back shows Update wrote the identity.
  owner.m_locator.m_mtxRotation.row[0] = {0.0f, 1.0f, 0.0f, 0.0f};
  EXPECT_EQ(v.Update(kCameraAsmViewDt), 0);
  EXPECT_EQ(owner.m_locator.m_mtxRotation.row[0].x, 1.0f);
  EXPECT_EQ(owner.m_locator.m_vPosition.z, 0.0f);
  EXPECT_STREQ(v.GetName(), "ThirdPerson");
}

TEST_F(AsmViewTest, WithoutAFocusTargetTheTargetWeightFallsAtOneOverTheBlendTime) {
  scope.Add(&player);
  scope.Add(&target);
  COrv7CameraGame owner(12, &d);
  COrv7CameraImpl_AsmThirdPerson v(&owner, &d);
  v.SetPassData(0, &atlas.record, "asm");
  v.Start(previous, 0, false);
  GameInputRecord in;
  // Focusing: the weight rises.
  d.m_focus.state = CameraFocus::kFocusing;
  d.m_focus.target.Set(&target);
  for (int32_t i = 0; i < 6; ++i) v.HandleInput(kCameraAsmViewDt, &in, true, true);
  // Each frame adds (1/60) / 0.2 = 0.0833, so six frames reach 0.5.
  EXPECT_NEAR(v.m_look.m_fTarget, 6.0f * kCameraAsmViewDt / 0.2f, 1e-5f);
  EXPECT_GT(v.m_look.GetTargetBlend(), 0.0f);
  EXPECT_EQ(v.Update(kCameraAsmViewDt), 0);
  // Released: it falls by dt / 0.2 a frame down to 0, and the pose no longer turns.
  d.m_focus.state = CameraFocus::kIdle;
  for (int32_t i = 5; i >= 0; --i) {
    v.HandleInput(kCameraAsmViewDt, &in, true, true);
    EXPECT_NEAR(v.m_look.m_fTarget, i * kCameraAsmViewDt / 0.2f, 1e-5f) << i;
  }
  // One frame beyond zero: the weight must stop at exactly 0 and not go negative.
  v.HandleInput(kCameraAsmViewDt, &in, true, true);
  EXPECT_EQ(v.m_look.m_fTarget, 0.0f);
  EXPECT_EQ(v.m_look.GetTargetBlend(), 0.0f);
}

TEST_F(AsmViewTest, ZeroPitchAndOffsetLeaveTheAtlasSampleAsItIs) {
  COrv7CameraParameter* p = COrv7CameraParameter::Create();
  CameraPassSample s;
  SampleAsmChase(&atlas.record, 0.3f, 0.5f, 0.7f, &s);
  CameraPassSample t = s;
  // The two numbers are byte offsets into the look block: 24 is float 6, where the three offsets
  // start, and 96 is float 24, the pitch.
  ApplyLookBlockTilt(&t, 24, 96);
  EXPECT_EQ(t.vPosition.x, s.vPosition.x);
  EXPECT_EQ(t.vPosition.z, s.vPosition.z);
  EXPECT_NEAR(t.qRotation.x, s.qRotation.x, 1e-6f);
  EXPECT_NEAR(t.qRotation.w, s.qRotation.w, 1e-6f);
  // Non-zero values shift along the sample's axes and pitch it.
  std::vector<float> look(p->GetLook(), p->GetLook() + COrv7CameraParameter::kLookBlockSize / 4);
  look[6] = 0.0f;
  look[7] = 2.0f;
  look[8] = 0.0f;
  look[24] = 10.0f;
  p->LoadLookBlock(look.data(), COrv7CameraParameter::kLookBlockSize);
  t = s;
  ApplyLookBlockTilt(&t, 24, 96);
  zylib::Matrix34 rows;
  zylib::QuaternionToMatrix34(&rows, s.qRotation);
  // With the x and z offsets at 0, only the sample's own up axis, row 1, moves the camera, by 2
  // units along it.
  EXPECT_NEAR(t.vPosition.y - s.vPosition.y, 2.0f * rows.row[1].y, 1e-5f);
  EXPECT_GT(std::fabs(t.qRotation.x - s.qRotation.x), 0.01f);
  // The plain chase tilt reads other floats of the block.
  t = s;
  ApplyCameraParameterTilt(&t);
  EXPECT_EQ(t.vPosition.y, s.vPosition.y);
}

TEST_F(AsmViewTest, TheRelayAxesPickTheAtlasTimes) {
  CameraPassSample base, s;
  ORV::COrv7CameraPassDataBase::Sample(&atlas.record, 10.166667f, false, &base);
  // Each part off: the neutral pose.
  g_abAsmChaseTrack[0] = 0;
  g_abAsmChaseTrack[1] = 0;
  // With both tracks off, the axes no longer matter and the result is the pose at 10.166667.
  SampleAsmChase(&atlas.record, 0.5f, 0.5f, 0.5f, &s);
  g_abAsmChaseTrack[0] = 1;
  g_abAsmChaseTrack[1] = 1;
  EXPECT_FLOAT_EQ(s.vPosition.x, base.vPosition.x);
  // The down track alone, at 6.8333335 + 3 (1 - y).
  g_abAsmChaseTrack[0] = 0;
  SampleAsmChase(&atlas.record, 0.5f, 0.5f, 0.25f, &s);
  // Switched back on at once, because the flags are global and would carry over into later tests.
  g_abAsmChaseTrack[0] = 1;
  CameraPassSample at;
  ORV::COrv7CameraPassDataBase::Sample(&atlas.record, 6.8333335f + 2.25f, false, &at);
  // The atlas holds x = 0.5 sin(t), about 0.17 at this time of 9.083 against -0.34 at the neutral
  // 10.167, so sampling the wrong time would show.
  EXPECT_NEAR(s.vPosition.x, at.vPosition.x, 1e-4f);
  EXPECT_NEAR(s.fFieldOfView, at.fFieldOfView, 1e-3f);
}

}  // namespace
