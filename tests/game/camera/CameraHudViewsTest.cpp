/*
 * These tests run the impact and helicopter views of the head-up display against a fake world, and
 * check which view the factory builds for a camera number. Input goes in through the director's
 * event context and the registered player. Results come back as the aim, the frame result and the
 * calls that the world records. An impact view tells the world when it starts and stops, so those
 * lists show whether a refusal or an early stop was reported correctly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/math/Rotation.h"
#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraAtlasTestData.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraImplFactory.h"
#include "game/camera/CameraImplHud.h"
#include "game/camera/CameraViewState.h"
#include "game/camera/CameraViewTestWorld.h"

namespace {

constexpr float kCameraHudViewsDt = 1.0f / 30.0f;

// Gives the rotation angle in radians between two unit quaternions. The absolute value is needed
// because q and -q are the same rotation, and the clamp because rounding can lift the dot product
// just above 1, where acos gives NaN.
float Angle(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * std::acos(std::min(1.0f, d));
}

class HudViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    d.SetWorld(&world);
    scope.Add(&player);
  }
  // The world is declared before the director that points to it, so it is destroyed after it.
  viewtest::ViewWorld world;
  ORV::COrv7CameraGameDirector d;
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  CameraView previous;
};

TEST_F(HudViewTest, ImpactRefusedByTheFollowSetStartsNothing) {
  ORV::COrv7ObjBase target;
  scope.Add(&target);
  COrv7CameraGame owner(35, &d);
  d.m_eventContext.target.Set(&target);
  d.m_eventContext.passLabel = 5;  // impact pass 286, after follow pass 441
  COrv7CameraImpl_HudImpact view(&owner, &d);
  EXPECT_FALSE(view.Start(previous, 2, false));
  EXPECT_EQ(world.nImpactStarts, 0);
  EXPECT_TRUE(world.starts.empty());

  // Once 441 counts as played, the same view object can be started again and now passes the check
  // that refused it.
  d.m_followSet.Trigger(441);
  view.Start(previous, 2, false);
  EXPECT_EQ(view.GetPassNumber(2), 286);
  EXPECT_STREQ(view.GetPassLabel(), "PassLabelNo. 286");
  EXPECT_EQ(world.nImpactStarts, 1);
  ASSERT_EQ(world.starts.size(), 1u);
  EXPECT_EQ(world.starts[0], 286);
}

TEST_F(HudViewTest, ImpactStoppedEarlyTellsTheEventEndWithOne) {
  viewtest::Pass pass(4);  // 2 s
  for (const bool bEarly : {true, false}) {
    // The world is shared by both rounds, so the first round's entry has to go before the next is
    // counted.
    world.ends.clear();
    COrv7CameraGame owner(35, &d);
    d.m_eventContext.passLabel = 0;
    d.m_eventContext.targetFlags[1] = 1;
    COrv7CameraImpl_HudImpact view(&owner, &d);
    view.Start(previous, 2, false);
    EXPECT_EQ(view.GetPassNumber(2), 31);
    EXPECT_STREQ(view.GetPassLabel(), "cockpit impact normal");
    // The record is set after Start, so that the pass chosen by Start runs with the test's own 2
    // seconds of data.
    view.SetPassData(2, &pass.record, "impact");
    int32_t nFrames = 0, nResult = 0;
    // At 30 frames a second the pass needs about 60 frames. The limit of 200 only keeps a view
    // that never finishes from hanging the test, and the early round leaves at frame 10 with the
    // result still 0.
    while (nResult == 0 && nFrames < 200) {
      nResult = view.Update(kCameraHudViewsDt);
      ++nFrames;
      if (bEarly && nFrames == 10) break;
    }
    if (!bEarly) {
      EXPECT_EQ(nResult, 1);
      EXPECT_GT(nFrames, 40);
    }
    view.Stop(previous);
    ASSERT_EQ(world.ends.size(), 1u);
    EXPECT_EQ(world.ends[0][2], bEarly ? 1 : 0);
  }
}

// With sequence word 1 the impact end is still counted, but neither event list gets an entry.
TEST_F(HudViewTest, ImpactOfSequenceWordOneTellsNoEvent) {
  COrv7CameraGame owner(35, &d);
  d.m_eventContext.sequenceWord = 1;
  COrv7CameraImpl_HudImpact view(&owner, &d);
  view.Start(previous, 2, false);
  view.Stop(previous);
  EXPECT_TRUE(world.starts.empty());
  EXPECT_TRUE(world.ends.empty());
  EXPECT_EQ(world.nImpactEnds, 1);
}

TEST_F(HudViewTest, ImpactStateRecordRoundTrips) {
  ORV::COrv7ObjBase target;
  scope.Add(&target);
  COrv7CameraGame owner(35, &d);
  COrv7CameraImpl_HudImpact view(&owner, &d);
  d.m_eventContext.target.Set(&target);
  d.m_eventContext.passLabel = 7;
  d.m_eventContext.targetFlags[0] = 1;
  CameraViewState state;
  ASSERT_TRUE(view.SaveState(&state));
  // The context is cleared first, so the target and label seen after the load must come from the
  // record.
  d.m_eventContext.ClearTarget();
  d.m_eventContext.passLabel = 0;
  ASSERT_TRUE(view.LoadState(state));
  EXPECT_EQ(d.m_eventContext.target.Get(), &target);
  EXPECT_EQ(d.m_eventContext.passLabel, 7);
  EXPECT_EQ(d.m_eventContext.targetFlags[0], 1);
  // Dropping the last word must make the load fail, not restore part of the record.
  state.uSize -= 4;
  EXPECT_FALSE(view.LoadState(state));
}

TEST_F(HudViewTest, HeliAimTurnsAThirdOfTheWayEachFrameButTheFirst) {
  player.m_nCategory = ORV::kObjCategoryHeli;
  player.m_current.m_vPosition = {10.0f, 0.0f, 0.0f, 1.0f};
  atlasdata::Atlas atlas;
  COrv7CameraGame owner(67, &d);
  COrv7CameraImpl_HudHeli view(&owner, &d);
  view.SetPassData(0, &atlas.record, "atlas");
  ASSERT_TRUE(view.Start(previous, 2, false));
  view.Update(kCameraHudViewsDt);
  const zylib::Vector4 q1 = view.m_qAim;

  player.m_current.m_vPosition = {10.0f, 0.0f, 10.0f, 1.0f};
  // A second view, started with the player already at the new place, supplies the final aim that
  // the first view is still turning towards.
  COrv7CameraGame freshOwner(67, &d);
  COrv7CameraImpl_HudHeli fresh(&freshOwner, &d);
  fresh.SetPassData(0, &atlas.record, "atlas");
  fresh.Start(previous, 2, false);
  fresh.Update(kCameraHudViewsDt);
  const zylib::Vector4 g = fresh.m_qAim;  // a first frame takes the aim at once
  const float fGap = Angle(q1, g);
  // The gap must be wide enough for the tolerance to mean something: 0.3 of 0.1 is 0.03, thirty
  // times the 0.001 allowed.
  ASSERT_GT(fGap, 0.1f);

  view.Update(kCameraHudViewsDt);
  EXPECT_NEAR(Angle(q1, view.m_qAim), 0.3f * fGap, 1e-3f);
  view.Update(kCameraHudViewsDt);
  // Each frame covers 0.3 of what is left, so 0.7 remains after one frame and 0.7 * 0.7 = 0.49
  // after two.
  EXPECT_NEAR(Angle(view.m_qAim, g), 0.49f * fGap, 1e-3f);
}

TEST_F(HudViewTest, FactoryBuildsTheHudRows) {
  const struct {
    int32_t nCamera;
    const char* pszName;
  } cases[] = {{2, "HUD"}, {11, "HUD"}, {14, "HUD"}, {53, "HUD"}, {35, "HudImpact"}, {67, "HudHeli"}};
  for (const auto& c : cases) {
    COrv7CameraGame owner(c.nCamera, &d);
    COrv7CameraImplFactory factory(&owner, &d);
    COrv7CameraImpl* p = factory.Create(c.nCamera);
    ASSERT_NE(p, nullptr) << c.nCamera;
    EXPECT_STREQ(p->GetName(), c.pszName);
    // The caller owns the view that Create returns.
    delete p;
  }
}

}  // namespace
