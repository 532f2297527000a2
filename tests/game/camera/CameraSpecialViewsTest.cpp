/*
 * Drives the gaze, avoidance, pause, demo, seamless, bomber, bail-out and aircraft change views
 * one at a time, each with a fixed frame step. A test prepares the player, the focus or a manager,
 * starts a view from a previous CameraView, and then reads the pose that Update leaves in the
 * owner. Pass data comes either from the world, looked up during Start, or from a direct
 * SetPassData call when the test wants to control the length. The gaze views share the director's
 * focus, through which the first shot tells the second where to go on. The tests that create the
 * camera manager must destroy it again themselves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/NameHash.h"
#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraDdDirector.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraImplBomber.h"
#include "game/camera/CameraImplSpecial.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraViewState.h"
#include "game/camera/CameraViewTestWorld.h"
#include "game/input/GameInputRecord.h"

namespace {

constexpr float kCameraSpecialViewsDt = 1.0f / 30.0f;

// Adds a log of flags and gaze calls to the view world, so a test can count what a start or stop
// told it. Without an impact GetPredictedBombImpact leaves pOut unwritten.
struct World : viewtest::ViewWorld {
  void CameraEventStartFlag(uint8_t uFlag, int32_t, int32_t) override { flags.push_back(uFlag); }
  void GazeCameraStart(ORV::COrv7ObjBase*, int32_t nPass) override { gazeStarts.push_back(nPass); }
  void GazeCameraEnd() override { ++nGazeEnds; }
  bool GetPredictedBombImpact(zylib::Vector4* pOut) override {
    if (bImpact) *pOut = vImpact;
    return bImpact;
  }
  std::vector<int32_t> flags, gazeStarts;
  int32_t nGazeEnds = 0;
  bool bImpact = false;
  zylib::Vector4 vImpact = {0.0f, 0.0f, 0.0f, 1.0f};
};

class SpecialViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    d.SetWorld(&world);
    scope.Add(&player);
    scope.Add(&target);
  }
  // Sets the focus only. The passes that belong to the label must be put into the world
  // separately, and a test that leaves them out gets a view without passes.
  void Focus(int32_t nLabel) {
    d.m_focus.state = CameraFocus::kFocusing;
    d.m_focus.passLabel = nLabel;
    d.m_focus.target.Set(&target);
  }
  int32_t RaisedCount(int32_t nEvent) const {
    int32_t n = 0;
    // Stops at the capacity as well as at the count, so a count larger than the array does not
    // lead to reading past its end.
    for (int32_t i = 0; i < d.m_nRaisedEvents && i < ORV::COrv7CameraGameDirector::kRaisedEventCapacity; ++i)
      if (d.m_anRaisedEvents[i] == nEvent) ++n;
    return n;
  }
  World world;
  ORV::COrv7CameraGameDirector d;
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  ORV::COrv7ObjBase target;
  CameraView previous;
};

// The camera's forward axis (-Z).
zylib::Vector4 Forward(const COrv7Camera& c) {
  // Row 2 of the rotation is the axis pointing backwards, hence the change of sign.
  const zylib::Vector4& r = c.m_locator.m_mtxRotation.row[2];
  return {-r.x, -r.y, -r.z, 0.0f};
}

float Dot3(const zylib::Vector4& a, const zylib::Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Divides by the length, so the vector must not be zero.
zylib::Vector4 Unit(zylib::Vector4 v) {
  const float f = std::sqrt(Dot3(v, v));
  return {v.x / f, v.y / f, v.z / f, 0.0f};
}

// ---- gaze ----

TEST_F(SpecialViewTest, GazeWithTwoPassesPlaysTheFirstRaisesOnceAndTheNextViewPlaysTheSecond) {
  // Both passes have a key every half second: 4 keys span 2 s, and the last one begins at 1.5 s.
  viewtest::Pass first(4), second(6);  // 2 s and 3 s long, playing to their last keys at 1.5 s and 2.5 s
  world.passes[231] = &first.record;
  world.passes[232] = &second.record;
  Focus(2);  // passes 231 and 232
  d.m_focus.eventId = static_cast<int32_t>(CalcCrc32("ms14_focus"));
  // The focus holds only the checksum of the name. Registering the same name with a value lets
  // Start find that value by the checksum.
  d.m_eventContext.RegisterAutoPilotName("ms14_focus", 0x105);
  COrv7CameraGame owner(39, &d);
  COrv7CameraImpl_GazeEvent view(&owner, &d);
  ASSERT_TRUE(view.Start(previous, 2, false));
  EXPECT_EQ(view.m_nPassCount, 2);
  EXPECT_EQ(view.GetPassNumber(0), 231);
  // The first view's timer covers both passes, 2 s + 3 s, although the view plays just the first.
  EXPECT_NEAR(view.m_fTimer, 5.0f, 1e-5f);
  ASSERT_EQ(world.flags.size(), 1u);
  EXPECT_EQ(world.flags[0], 5);  // the named value's low byte
  ASSERT_EQ(world.gazeStarts.size(), 1u);
  EXPECT_EQ(world.gazeStarts[0], 231);
  int32_t nFrames = 0;
  while (view.Update(kCameraSpecialViewsDt) == 0 && nFrames < 300) ++nFrames;
  // 1.5 s is about 45 frames. The two frames of tolerance absorb the rounding of the added steps.
  EXPECT_NEAR(nFrames * kCameraSpecialViewsDt, 1.5f, 2.0f * kCameraSpecialViewsDt);
  EXPECT_EQ(view.Update(kCameraSpecialViewsDt), 1);  // asks only once
  EXPECT_EQ(RaisedCount(33), 1);
  // The finished shot advances the index in the shared focus but leaves the focus active, which is
  // how the next view knows what to play.
  EXPECT_EQ(d.m_focus.shotIndex, 1);
  EXPECT_EQ(d.m_focus.state, CameraFocus::kFocusing);
  view.Stop(previous);
  EXPECT_EQ(world.nGazeEnds, 1);
  EXPECT_EQ(d.m_focus.state, CameraFocus::kFocusing);  // the second shot is still to come

  COrv7CameraImpl_GazeEvent next(&owner, &d);
  // Start reads shot index 1 from the focus, takes pass 232 as its only pass and counts just that
  // pass's 3 s.
  ASSERT_TRUE(next.Start(previous, 39, false));
  EXPECT_EQ(next.m_nShotIndex, 1);
  EXPECT_EQ(next.GetPassNumber(0), 232);
  EXPECT_NEAR(next.m_fTimer, 3.0f, 1e-5f);
  nFrames = 0;
  while (next.Update(kCameraSpecialViewsDt) == 0 && nFrames < 300) ++nFrames;
  EXPECT_NEAR(nFrames * kCameraSpecialViewsDt, 2.5f, 2.0f * kCameraSpecialViewsDt);
  // The last shot has no successor to ask for, so the count stays at the one event of the first
  // view.
  EXPECT_EQ(RaisedCount(33), 1);
  EXPECT_EQ(d.m_focus.state, CameraFocus::kIdle);  // the last shot resets the focus
  EXPECT_EQ(next.m_bDone, 1);
}

// Shows that the timer ends the view on its own, before the pass reaches its last key. This way
// out resets the focus and raises no event 33.
TEST_F(SpecialViewTest, GazeTimerRunningOutMidPassResetsTheFocusAndEnds) {
  viewtest::Pass first(4), longer(20);  // the timer counts 2 s, the pass plays 10 s
  world.passes[66] = &first.record;
  Focus(0);  // pass 66 alone
  COrv7CameraGame owner(39, &d);
  COrv7CameraImpl_GazeEvent view(&owner, &d);
  ASSERT_TRUE(view.Start(previous, 2, true));
  EXPECT_TRUE(world.gazeStarts.empty());  // trial
  // Replaces the pass after Start has set the timer from the 2 s pass. The timer is not
  // recalculated, so it runs out while the 10 s pass is still playing.
  view.SetPassData(0, &longer.record, "longer");
  int32_t nFrames = 0;
  while (view.Update(kCameraSpecialViewsDt) == 0 && nFrames < 400) ++nFrames;
  EXPECT_NEAR(nFrames * kCameraSpecialViewsDt, 2.0f, 2.0f * kCameraSpecialViewsDt);
  EXPECT_EQ(d.m_focus.state, CameraFocus::kIdle);
  EXPECT_EQ(RaisedCount(33), 0);
}

// The focus has label 2 but the world holds neither 231 nor 232. Start must fail and also put the
// focus back to idle, even in a trial.
TEST_F(SpecialViewTest, GazeWithBothPassesMissingFailsAtStart) {
  Focus(2);
  COrv7CameraGame owner(39, &d);
  COrv7CameraImpl_GazeEvent view(&owner, &d);
  EXPECT_FALSE(view.Start(previous, 2, true));
  EXPECT_EQ(view.m_nPassCount, 0);
  EXPECT_EQ(d.m_focus.state, CameraFocus::kIdle);
}

TEST_F(SpecialViewTest, GazeStateRoundTripsAndRefusesAStaleTarget) {
  Focus(3);
  d.m_focus.shotIndex = 1;
  COrv7CameraGame owner(39, &d);
  COrv7CameraImpl_GazeEvent view(&owner, &d);
  CameraViewState state;
  ASSERT_TRUE(view.SaveState(&state));
  d.m_focus.Reset();
  d.m_focus.target.Set(nullptr);
  // A leftover id is planted, and loading must replace it with the 0 that was saved.
  d.m_focus.eventId = 9;
  ASSERT_TRUE(view.LoadState(state));
  EXPECT_EQ(d.m_focus.target.Get(), &target);
  EXPECT_EQ(d.m_focus.passLabel, 3);
  EXPECT_EQ(d.m_focus.shotIndex, 1);
  EXPECT_EQ(d.m_focus.state, CameraFocus::kFocusing);
  EXPECT_EQ(d.m_focus.eventId, 0);
  // The saved target is no longer among the known objects, so the load is refused. Label 7
  // surviving shows that the check comes before any field of the focus is written.
  scope.Remove(&target);
  d.m_focus.passLabel = 7;
  EXPECT_FALSE(view.LoadState(state));
  EXPECT_EQ(d.m_focus.passLabel, 7);
}

// ---- avoidance, pause ----

TEST_F(SpecialViewTest, AvoidanceEndsOneSecondBeforeItsPass) {
  // The helicopter category is what makes Start choose pass 120 and its label.
  player.m_nCategory = ORV::kObjCategoryHeli;
  viewtest::Pass pass(8);  // 4 s
  COrv7CameraGame owner(68, &d);
  COrv7CameraImpl_HeriAvoidance view(&owner, &d);
  view.Start(previous, 2, true);
  EXPECT_EQ(view.GetPassNumber(0), 120);
  EXPECT_STREQ(view.GetPassLabel(), "CAMERA_PASS_HERI_AVOIDANCE_LEFT");
  // The world has no record for pass 120, so the data is supplied by hand. The result of Start is
  // not checked for that reason.
  view.SetPassData(0, &pass.record, "avoid");
  // Starts at 1 to include the update that ends the view. 4 s less 1 s is 3 s, or about 90 frames.
  int32_t nFrames = 1;
  while (view.Update(kCameraSpecialViewsDt) == 0 && nFrames < 300) ++nFrames;
  EXPECT_NEAR(nFrames * kCameraSpecialViewsDt, 3.0f, 1.5f * kCameraSpecialViewsDt);
}

// Without pass data Start refuses, and with it the same view starts. 300 frames are 10 s, several
// times the length of the pass, so the loop is run through repeatedly.
TEST_F(SpecialViewTest, PauseLoopsAndNeverEnds) {
  viewtest::Pass pass(4);  // 2 s
  COrv7CameraGame owner(59, &d);
  COrv7CameraImpl_Pause view(&owner, &d);
  EXPECT_FALSE(view.Start(previous, 2, true));
  view.SetPassData(0, &pass.record, "pause");
  EXPECT_TRUE(view.Start(previous, 2, true));
  float fMax = 0.0f;
  for (int32_t i = 0; i < 300; ++i) {
    ASSERT_EQ(view.Update(kCameraSpecialViewsDt), 0);
    fMax = std::max(fMax, view.m_fPassTime);
  }
  EXPECT_LE(fMax, 1.5f + 2.0f * kCameraSpecialViewsDt);  // back to 0 at the last key
  // Together with the upper bound this shows that the time really climbs to the last key at 1.5 s
  // and does not stay near 0.
  EXPECT_GT(fMax, 1.4f);
}

// ---- demo, seamless ----

TEST_F(SpecialViewTest, DemoShowsTheManagersSecondView) {
  // The demo view takes its picture from the manager's second view, so the manager must exist
  // before Start and be destroyed at the end of the test.
  COrv7CameraManager::Create();
  COrv7CameraManager* pManager = COrv7CameraManager::GetInstance();
  ASSERT_NE(pManager, nullptr);
  CameraView& second = pManager->m_secondView;
  second.m_locator.m_mtxRotation.SetRotationY(0.7f);
  second.m_locator.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  second.m_vAnchor = {10.0f, 20.0f, 30.0f, 1.0f};
  second.m_fFieldOfView = 0.6f;
  COrv7CameraGame owner(70, &d);
  COrv7CameraImpl_Demo view(&owner, &d);
  EXPECT_TRUE(view.Start(previous, 2, false));
  EXPECT_EQ(world.flags.size(), 1u);
  EXPECT_EQ(view.Update(kCameraSpecialViewsDt), 0);
  EXPECT_EQ(owner.m_locator.m_mtxRotation.row[0].z, second.m_locator.m_mtxRotation.row[0].z);
  // The anchor is folded into the position, 10 + 1 = 11 and 30 + 3 = 33, and the owner's own
  // anchor becomes 0. Keeping both would add the anchor twice.
  EXPECT_FLOAT_EQ(owner.m_locator.m_vPosition.x, 11.0f);
  EXPECT_FLOAT_EQ(owner.m_locator.m_vPosition.z, 33.0f);
  EXPECT_EQ(owner.m_vAnchor.y, 0.0f);
  EXPECT_FLOAT_EQ(owner.m_fFieldOfView, 0.6f);
  // The factor turns radians into degrees, so 0.6 becomes about 34.4 before the conversion to a
  // focal length.
  EXPECT_FLOAT_EQ(view.GetFocalLength(), FovToFocalLengthScaled(0.6f * 57.295776f));
  view.Stop(previous);
  EXPECT_EQ(world.ends.size(), 1u);
  COrv7CameraManager::Destroy();
}

// Start takes the camera and a reference pose from the held director. Update then places the
// camera relative to the player as it stood relative to that reference pose.
TEST_F(SpecialViewTest, SeamlessKeepsItsPoseRelativeToThePlayerExactly) {
  COrv7CameraManager::Create();
  COrv7CameraDdDirector* pDd = COrv7CameraDdDirector::GetHeld();
  ASSERT_NE(pDd, nullptr);
  pDd->m_camera.m_locator.m_mtxRotation.SetRotationX(0.3f);
  pDd->m_camera.m_locator.m_vPosition = {5.0f, 1.0f, -20.0f, 1.0f};
  pDd->m_camera.m_fFieldOfView = 0.5f;
  pDd->m_camera.m_lens.afValue[0] = 7.0f;
  pDd->m_referencePose.m_mtxRotation.SetRotationY(0.4f);
  pDd->m_referencePose.m_vPosition = {2.0f, 0.0f, -3.0f, 1.0f};
  // The player is put exactly on the reference pose, so the first update should return the
  // director's camera unchanged.
  player.m_current.m_mtxRotation = pDd->m_referencePose.m_mtxRotation;
  player.m_current.m_vPosition = pDd->m_referencePose.m_vPosition;
  COrv7CameraGame owner(64, &d);
  COrv7CameraImpl_Seamless view(&owner, &d);
  ASSERT_TRUE(view.Start(previous, 2, false));
  EXPECT_EQ(owner.m_lens.afValue[0], 7.0f);
  EXPECT_FLOAT_EQ(owner.m_fFieldOfView, 0.5f);
  // A player at the reference pose gives back the pose of Start.
  EXPECT_EQ(view.Update(kCameraSpecialViewsDt), 0);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(owner.m_locator.m_mtxRotation.row[i].y, pDd->m_camera.m_locator.m_mtxRotation.row[i].y, 1e-6f);
    EXPECT_NEAR(owner.m_locator.m_mtxRotation.row[i].z, pDd->m_camera.m_locator.m_mtxRotation.row[i].z, 1e-6f);
  }
  EXPECT_NEAR(owner.m_locator.m_vPosition.x, 5.0f, 1e-5f);
  EXPECT_NEAR(owner.m_locator.m_vPosition.z, -20.0f, 1e-5f);
  // The player turns and moves: the camera's offset and rows in the player's frame stay.
  const auto local = [](const ORV::COrv7ObjBase& p, const zylib::Vector4& w) {
    // The dot products with the player's rows give the vector's parts along the player's own axes,
    // which undoes the player's rotation without a matrix inverse.
    const zylib::Matrix34& r = p.m_current.m_mtxRotation;
    return zylib::Vector4{Dot3(w, r.row[0]), Dot3(w, r.row[1]), Dot3(w, r.row[2]), 0.0f};
  };
  // A copy is needed, because the next update moves the owner. The player's position can stay a
  // reference since the offset is worked out before the player moves.
  const zylib::Vector4 q = owner.m_locator.m_vPosition;
  const zylib::Vector4& p0 = player.m_current.m_vPosition;
  const zylib::Vector4 before = local(player, {q.x - p0.x, q.y - p0.y, q.z - p0.z, 0.0f});
  const zylib::Vector4 rowBefore = local(player, owner.m_locator.m_mtxRotation.row[2]);
  player.m_current.m_mtxRotation.SetRotationZ(1.1f);
  player.m_current.m_vPosition = {-40.0f, 300.0f, 12.0f, 1.0f};
  view.Update(kCameraSpecialViewsDt);
  const zylib::Vector4 q1 = owner.m_locator.m_vPosition;
  const zylib::Vector4& p1 = player.m_current.m_vPosition;
  const zylib::Vector4 after = local(player, {q1.x - p1.x, q1.y - p1.y, q1.z - p1.z, 0.0f});
  const zylib::Vector4 rowAfter = local(player, owner.m_locator.m_mtxRotation.row[2]);
  // Offset and back axis, both seen from the player, must match those from before the turn. The
  // offset gets a wider tolerance because its numbers are larger.
  EXPECT_NEAR(after.x, before.x, 1e-4f);
  EXPECT_NEAR(after.y, before.y, 1e-4f);
  EXPECT_NEAR(after.z, before.z, 1e-4f);
  EXPECT_NEAR(rowAfter.x, rowBefore.x, 1e-5f);
  EXPECT_NEAR(rowAfter.y, rowBefore.y, 1e-5f);
  EXPECT_NEAR(rowAfter.z, rowBefore.z, 1e-5f);
  view.Stop(previous);
  EXPECT_EQ(world.ends.size(), 1u);
  COrv7CameraManager::Destroy();
}

// ---- bomber, bail-out, aircraft change ----

TEST_F(SpecialViewTest, BomberAtRestFacesThePredictedImpactOrTheOrigin) {
  viewtest::Pass pass(20);
  // At a height of 500 the impact point and the origin lie in clearly different directions, so the
  // two rounds cannot pass with the same view.
  player.m_current.m_vPosition = {0.0f, 500.0f, 0.0f, 1.0f};
  for (const bool bImpact : {true, false}) {
    world.bImpact = bImpact;
    world.vImpact = {300.0f, 0.0f, 400.0f, 1.0f};
    COrv7CameraGame owner(19, &d);
    COrv7CameraImpl_Bomber view(&owner, &d);
    view.SetPassData(0, &pass.record, "bomber");
    ASSERT_TRUE(view.Start(previous, 2, true));
    for (int32_t i = 0; i < 10; ++i) {
      // A null input record stands for a stick at rest, so the view settles on its own aim.
      view.HandleInput(kCameraSpecialViewsDt, nullptr, true, true);
      ASSERT_EQ(view.Update(kCameraSpecialViewsDt), 0);
    }
    // The owner's position is relative to its anchor, so the eye in the world is the sum of the
    // two.
    const zylib::Vector4 eye = {owner.m_vAnchor.x + owner.m_locator.m_vPosition.x,
                                owner.m_vAnchor.y + owner.m_locator.m_vPosition.y,
                                owner.m_vAnchor.z + owner.m_locator.m_vPosition.z, 0.0f};
    const zylib::Vector4 aim = bImpact ? world.vImpact : zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    const zylib::Vector4 want = Unit({aim.x - eye.x, aim.y - eye.y, aim.z - eye.z, 0.0f});
    // A dot product of 0.999 allows an error of about 2.5 degrees.
    EXPECT_GT(Dot3(Forward(owner), want), 0.999f) << bImpact;
  }
}

// The limits exist only after Start, and until then the input leaves the target at 0. Afterwards
// the stick's two directions use different limits: +1 stops at minus the fourth value and -1 at
// plus the third.
TEST_F(SpecialViewTest, BomberYawTargetIsClampedToTheFourthLimit) {
  COrv7CameraGame owner(19, &d);
  COrv7CameraImpl_Bomber view(&owner, &d);
  GameInputRecord input;
  input.fLookX = 1.0f;  // full yaw to -pi
  view.HandleInput(kCameraSpecialViewsDt, &input, true, true);
  EXPECT_EQ(view.m_fYawTarget, 0.0f);  // no limits before Start
  // The result is ignored because no pass is set up here. What matters is that the limits are
  // filled in all the same.
  view.Start(previous, 2, true);
  ASSERT_EQ(view.m_bLimits, 1);
  view.HandleInput(kCameraSpecialViewsDt, &input, true, true);
  EXPECT_FLOAT_EQ(view.m_fYawTarget, -view.m_afLimits[3]);
  EXPECT_EQ(view.m_fStickWeight, 1.0f);
  input.fLookX = -1.0f;
  view.HandleInput(kCameraSpecialViewsDt, &input, true, true);
  EXPECT_FLOAT_EQ(view.m_fYawTarget, view.m_afLimits[2]);
  // Without free look the stick counts as released.
  view.HandleInput(kCameraSpecialViewsDt, &input, true, false);
  EXPECT_EQ(view.m_fYawTarget, 0.0f);
  EXPECT_EQ(view.m_fStickWeight, 0.0f);
}

// The seat's translation less a fixed point per aircraft type gives the offset. For the helicopter
// y is 2 - 0.7584339 = 1.2415661, for the plane 2 - 1.1896478 = 0.8103522, and x passes through
// unchanged.
TEST_F(SpecialViewTest, BailOutSeatOffsets) {
  zylib::Matrix44 seat;
  seat.SetIdentity();
  seat.row[3] = {0.25f, 2.0f, 10.0f, 1.0f};
  const zylib::Vector4 heli = COrv7CameraImpl_BailOut::SeatOffsetFrom(seat, true);
  EXPECT_FLOAT_EQ(heli.x, 0.25f);
  EXPECT_FLOAT_EQ(heli.y, 2.0f - 0.7584339f);
  EXPECT_FLOAT_EQ(heli.z, 10.0f - 1.385588f);
  const zylib::Vector4 plane = COrv7CameraImpl_BailOut::SeatOffsetFrom(seat, false);
  EXPECT_FLOAT_EQ(plane.y, 2.0f - 1.1896478f);
  EXPECT_FLOAT_EQ(plane.z, 10.0f - 9.517246f);
  // A player without attach point 220 keeps the offset 0.
  player.m_nCategory = ORV::kObjCategoryHeli;
  COrv7CameraGame owner(48, &d);
  COrv7CameraImpl_BailOut view(&owner, &d);
  // Filled with ones so that the zeros below can only come from Start.
  view.m_vSeatOffset = {1.0f, 1.0f, 1.0f, 0.0f};
  view.Start(previous, 2, true);
  EXPECT_EQ(view.m_vSeatOffset.x, 0.0f);
  EXPECT_EQ(view.m_vSeatOffset.y, 0.0f);
  EXPECT_EQ(view.m_vSeatOffset.z, 0.0f);
}

// Pose, anchor, field of view and lens are taken over from the last view in Start and then left
// alone for 30 frames. Exact comparison works because the numbers are copied and not worked out
// again.
TEST_F(SpecialViewTest, AircraftChangeReportsZeroAndNeverMoves) {
  CameraView last;
  last.m_locator.m_mtxRotation.SetRotationY(1.0f);
  last.m_locator.m_vPosition = {4.0f, 5.0f, 6.0f, 1.0f};
  last.m_vAnchor = {100.0f, 0.0f, 0.0f, 1.0f};
  last.m_fFieldOfView = 0.9f;
  last.m_lens.afValue[1] = 3.0f;
  COrv7CameraGame owner(63, &d);
  COrv7CameraImpl_ChangeAircraft view(&owner, &d);
  ASSERT_TRUE(view.Start(last, 2, false));
  // Moves the player away after Start. A view that followed the player would no longer show y 5
  // and anchor x 100.
  player.m_current.m_vPosition = {50.0f, 60.0f, 70.0f, 1.0f};
  for (int32_t i = 0; i < 30; ++i) ASSERT_EQ(view.Update(kCameraSpecialViewsDt), 0);
  EXPECT_EQ(owner.m_locator.m_vPosition.y, 5.0f);
  EXPECT_EQ(owner.m_locator.m_mtxRotation.row[0].z, last.m_locator.m_mtxRotation.row[0].z);
  EXPECT_EQ(owner.m_vAnchor.x, 100.0f);
  EXPECT_EQ(owner.m_fFieldOfView, 0.9f);
  EXPECT_EQ(owner.m_lens.afValue[1], 3.0f);
}

}  // namespace
