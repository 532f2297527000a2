/*
 * Runs the cockpit, HUD and chase round views by hand against a faked world, without a director
 * update in between. The fixture puts the director into a focusing state whose label leads to pass
 * 229, and each test then builds owners and views on that shared director. Start looks up the
 * pass, repeated Update calls play it, and the end shows up as a return value of 1 and as event 33
 * in the director's raised list. Because the focus belongs to the director and not to a view, one
 * view's progress is visible to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraAtlasTestData.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraImplFactory.h"
#include "game/camera/CameraImplRound.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraViewState.h"
#include "game/camera/CameraViewTestWorld.h"

namespace {

// One frame at 30 per second, so 90 updates make 3 seconds.
constexpr float kCameraRoundViewsDt = 1.0f / 30.0f;

class RoundViewTest : public ::testing::Test {
protected:
  // Only pass 229 of the label's two passes gets a record, which is enough for the first shot. The
  // atlas is given both to the world as pass 0 and to the pass data singleton, which TearDown must
  // destroy so that the next test can create its own.
  void SetUp() override {
    d.SetWorld(&world);
    scope.Add(&player);
    scope.Add(&target);
    target.m_current.m_vPosition = {50.0f, 10.0f, -200.0f, 1.0f};
    d.m_focus.state = CameraFocus::kFocusing;
    d.m_focus.passLabel = 1;  // focus passes 229, 230
    d.m_focus.target.Set(&target);
    world.passes[229] = &focus.record;
    world.passes[0] = &atlas.record;
    base = ORV::COrv7CameraPassDataBase::Create();
    base->SetCockpitPass(0, atlas.bytes.data(), atlas.bytes.size());
  }
  void TearDown() override { ORV::COrv7CameraPassDataBase::Destroy(); }
  // Counts within the first m_nRaisedEvents entries only. Tests set that count to 0 to forget what
  // Start raised before they measure Update.
  int32_t CountRaised(int32_t nEvent) const {
    return static_cast<int32_t>(std::count(d.m_anRaisedEvents, d.m_anRaisedEvents + d.m_nRaisedEvents, nEvent));
  }

  viewtest::ViewWorld world;
  ORV::COrv7CameraGameDirector d;
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  ORV::COrv7ObjBase target;
  atlasdata::Atlas atlas;
  viewtest::Pass focus{8};  // 4 s
  ORV::COrv7CameraPassDataBase* base = nullptr;
  CameraView previous;
};

// No passes belong to label 50, so all three starts fail. The chase is still updated afterwards:
// it must finish on its first frame, raise 33 and advance the shot.
TEST_F(RoundViewTest, LabelOutsideTheTableRefusesCockpitAndHudAndEndsTheChaseAtOnce) {
  d.m_focus.passLabel = 50;
  COrv7CameraGame cockpitOwner(37, &d), hudOwner(38, &d), chaseOwner(36, &d);
  COrv7CameraImpl_CockpitYRound cockpit(&cockpitOwner, &d);
  COrv7CameraImpl_HudYRound hud(&hudOwner, &d);
  COrv7CameraImpl_ThirdPersonYRound chase(&chaseOwner, &d);
  EXPECT_FALSE(cockpit.Start(previous, 1, false));
  EXPECT_FALSE(hud.Start(previous, 2, false));
  EXPECT_FALSE(chase.Start(previous, 0, false));
  d.m_nRaisedEvents = 0;
  // A rotation that is not the identity is planted first, so the check below proves that Update
  // wrote the identity.
  chaseOwner.m_locator.m_mtxRotation.row[0] = {0.0f, 1.0f, 0.0f, 0.0f};
  EXPECT_EQ(chase.Update(kCameraRoundViewsDt), 1);
  EXPECT_EQ(CountRaised(33), 1);
  EXPECT_EQ(chaseOwner.m_locator.m_mtxRotation.row[0].x, 1.0f);  // identity
  EXPECT_EQ(d.m_focus.shotIndex, 1);
}

TEST_F(RoundViewTest, Event33IsRaisedOncePerView) {
  COrv7CameraGame hudOwner(38, &d), cockpitOwner(37, &d), chaseOwner(36, &d);
  COrv7CameraImpl_HudYRound hud(&hudOwner, &d);
  COrv7CameraImpl_CockpitYRound cockpit(&cockpitOwner, &d);
  COrv7CameraImpl_ThirdPersonYRound chase(&chaseOwner, &d);
  COrv7CameraImpl_RoundBase* views[] = {&hud, &cockpit, &chase};
  for (COrv7CameraImpl_RoundBase* pView : views) {
    ASSERT_TRUE(pView->Start(previous, 0, false));
    EXPECT_EQ(pView->GetPassNumber(1), 229);
    // Drops the events of Start and of the view before, so the count below belongs to this view's
    // updates.
    d.m_nRaisedEvents = 0;
    int32_t nFrames = 0;
    while (pView->Update(kCameraRoundViewsDt) == 0 && nFrames < 400) ++nFrames;
    // More than 90 frames means the 4 s pass played for over 3 s. The cap of 400 in the loop keeps
    // a view that does not end from hanging the test.
    EXPECT_GT(nFrames, 90);
    // A finished view keeps answering 1, but these five extra frames must not raise the event
    // again.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(pView->Update(kCameraRoundViewsDt), 1);
    EXPECT_EQ(CountRaised(33), 1);
    const zylib::Vector4& p = pView->GetOwner()->m_locator.m_vPosition;
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
  EXPECT_EQ(world.starts.size(), 3u);
}

// The lead-out is taken off the pass length. 4 s less 4 s leaves nothing, which cockpit and HUD
// lift to 0.1 while the chase keeps 0. With a lead-out of 1 the HUD ends at 4 - 1 = 3 s.
TEST_F(RoundViewTest, ZeroPlayTimeGivesEndTimeOneTenthForCockpitAndHud) {
  world.fLeadOut = 4.0f;
  COrv7CameraGame hudOwner(38, &d), cockpitOwner(37, &d), chaseOwner(36, &d);
  COrv7CameraImpl_HudYRound hud(&hudOwner, &d);
  COrv7CameraImpl_CockpitYRound cockpit(&cockpitOwner, &d);
  COrv7CameraImpl_ThirdPersonYRound chase(&chaseOwner, &d);
  ASSERT_TRUE(hud.Start(previous, 2, true));
  ASSERT_TRUE(cockpit.Start(previous, 1, true));
  ASSERT_TRUE(chase.Start(previous, 0, true));
  EXPECT_FLOAT_EQ(hud.m_fEndTime, 0.1f);
  EXPECT_FLOAT_EQ(cockpit.m_fEndTime, 0.1f);
  EXPECT_FLOAT_EQ(chase.m_fEndTime, 0.0f);
  EXPECT_TRUE(world.starts.empty());  // trial starts tell nothing
  world.fLeadOut = 1.0f;
  ASSERT_TRUE(hud.Start(previous, 2, false));
  EXPECT_FLOAT_EQ(hud.m_fEndTime, 3.0f);
}

TEST_F(RoundViewTest, StateRecordRestoresTheFocus) {
  COrv7CameraGame owner(38, &d);
  COrv7CameraImpl_HudYRound view(&owner, &d);
  d.m_focus.shotIndex = 1;
  CameraViewState state;
  ASSERT_TRUE(view.SaveState(&state));
  d.m_focus.Reset();
  ASSERT_TRUE(view.LoadState(state));
  EXPECT_EQ(d.m_focus.GetTarget(), &target);
  EXPECT_EQ(d.m_focus.passLabel, 1);
  EXPECT_EQ(d.m_focus.shotIndex, 1);
  EXPECT_EQ(d.m_focus.state, CameraFocus::kFocusing);
  // A record whose size does not fit is refused.
  state.uSize = 12;
  EXPECT_FALSE(view.LoadState(state));
}

// Camera 37 reports the same name as 36, so the name alone does not tell these two views apart.
// Create hands over a heap object that the caller deletes, and it must go before its owner does.
TEST_F(RoundViewTest, FactoryBuildsTheRoundRows) {
  const struct {
    int32_t nCamera;
    const char* pszName;
  } cases[] = {{36, "ThirdPersonYRound"}, {37, "ThirdPersonYRound"}, {38, "HUD"}};
  for (const auto& c : cases) {
    COrv7CameraGame owner(c.nCamera, &d);
    COrv7CameraImplFactory factory(&owner, &d);
    COrv7CameraImpl* p = factory.Create(c.nCamera);
    ASSERT_NE(p, nullptr) << c.nCamera;
    EXPECT_STREQ(p->GetName(), c.pszName);
    delete p;
  }
}

}  // namespace
