/*
 * These tests check the helicopter cockpit view at two levels: the function that blends samples of
 * an atlas pass, and the whole view following a registered helicopter. The view needs pass data
 * before Start succeeds, and then takes input and an update each frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraAtlasTestData.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraImplCockpitHeli.h"
#include "game/camera/CameraImplFactory.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraPassDataBase.h"

namespace {

constexpr float kCameraImplCockpitHeliDt = 1.0f / 60.0f;

float XAt(const CameraPassRecord& r, float t) {
  CameraPassSample s;
  ORV::COrv7CameraPassDataBase::Sample(&r, t, false, &s);
  return s.vPosition.x;
}

TEST(CameraImplCockpitHeli, VerticalBlendAtAQuarterIsHalfwayFromDownToLevel) {
  atlasdata::Atlas atlas;
  // The track switches are global, so they are set back to 1 right after the call to keep other
  // tests unaffected.
  g_abHeliCockpitTrack[1] = g_abHeliCockpitTrack[2] = 0;
  CameraPassSample out;
  SampleHeliCockpit(&atlas.record, 0.25f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, &out);
  g_abHeliCockpitTrack[1] = g_abHeliCockpitTrack[2] = 1;
  const float fRest = XAt(atlas.record, 13.4f);
  const float fLevel = XAt(atlas.record, 0.16666667f + 1.5f) - fRest;
  const float fDown = XAt(atlas.record, 6.8333335f + 1.5f) - fRest;
  // Both terms are offsets from the rest sample, which cancels out: the expected x is the plain
  // mean of the down and level samples.
  EXPECT_NEAR(out.vPosition.x, fRest + 0.5f * (fDown + fLevel), 1e-4f);
}

TEST(CameraImplCockpitHeli, FollowsTheHelicopterAndStartsTheGazeOnTheFirstFrame) {
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake heli;
  heli.m_nCategory = ORV::kObjCategoryHeli;
  heli.m_current.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  heli.m_current.m_mtxRotation.SetRotationY(0.3f);
  scope.Add(&heli);
  COrv7CameraGame owner(66, nullptr);
  COrv7CameraImpl_CockpitHeli view(&owner, nullptr);
  CameraView previous;
  // Without pass data Start refuses, yet Update still returns 0 and leaves an identity rotation,
  // although the helicopter itself is turned by 0.3.
  EXPECT_FALSE(view.Start(previous, -1, false));
  EXPECT_EQ(view.Update(kCameraImplCockpitHeliDt), 0);
  EXPECT_EQ(owner.m_locator.m_mtxRotation.row[0].x, 1.0f);  // identity without a pass
  atlasdata::Atlas atlas;
  view.SetPassData(0, &atlas.record, "atlas");
  ASSERT_TRUE(view.Start(previous, -1, false));
  EXPECT_NE(view.m_fLimitLeft, 0.0f);
  // The mark stays set after Start; the updates below clear it.
  EXPECT_EQ(view.m_bFirstFrame, 1);
  for (int32_t i = 0; i < 30; ++i) {
    view.HandleInput(kCameraImplCockpitHeliDt, nullptr, true, true);
    EXPECT_EQ(view.Update(kCameraImplCockpitHeliDt), 0);
  }
  EXPECT_EQ(view.m_bFirstFrame, 0);
  // The anchor takes the helicopter's position, here z = 3.
  EXPECT_EQ(owner.m_vAnchor.z, 3.0f);
  EXPECT_TRUE(std::isfinite(view.m_fGazePitch) && std::isfinite(view.m_fGazeYaw));
  EXPECT_TRUE(std::isfinite(view.m_fHeightInput));  // equal pitch references give 0, not a division by 0
  EXPECT_TRUE(std::isfinite(owner.m_locator.m_vPosition.x));
  COrv7CameraImplFactory factory(&owner, nullptr);
  COrv7CameraImpl* p = factory.Create(66);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->GetName(), "CockpitHeli");
  delete p;
}

}  // namespace
