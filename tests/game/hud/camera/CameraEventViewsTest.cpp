/*
 * Runs one-shot and cockpit event camera views frame by frame and checks which pass they pick,
 * when they end and what they leave in shared state. Each test builds a numbered owner camera and
 * a view on it, supplies pass records by slot, then calls Start and Update, where 1 means the view
 * has ended and 0 that it goes on. The director's focus and event context are the input that the
 * views read and partly reset. Poses and lens values come out on the owner, while the test world
 * records the starts and ends of passes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fakes/CameraPlayerFake.h"
#include "game/camera/CameraAtlasTestData.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraImplCockpitEvent.h"
#include "game/camera/CameraImplOneshotAnimation.h"
#include "game/camera/CameraViewState.h"
#include "game/camera/CameraViewStateWords.h"
#include "game/camera/CameraViewTestWorld.h"
#include "game/hud/Hud.h"

namespace {

constexpr float kCameraEventViewsDt = 1.0f / 30.0f;

class EventViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    d.SetWorld(&world);
    scope.Add(&player);
  }
  // The focus state offering the pass of a label.
  void Focus(int32_t nLabel, ORV::COrv7ObjBase* pTarget) {
    // The label is not the pass number and the two do not even rise together: 100 gives pass 440,
    // 103 gives 441 and 101 gives 442.
    d.m_focus.state = CameraFocus::kFocusing;
    d.m_focus.passLabel = nLabel;
    d.m_focus.target.Set(pTarget);
  }
  // Frames until the view answers 1 (at most nMax).
  template <typename View>
  int32_t FramesToEnd(View& view, int32_t nMax = 600) {
    // The first Update counts as frame 1, so the result times the step is the running time. The
    // default limit of 600 frames is 20 s.
    for (int32_t i = 1; i <= nMax; ++i)
      if (view.Update(kCameraEventViewsDt) == 1) return i;
    return -1;
  }
  // Declared before the director that is given its address, so it is also destroyed after it.
  viewtest::ViewWorld world;
  ORV::COrv7CameraGameDirector d;
  camerafakes::ObjectScope scope;
  camerafakes::PlayerFake player;
  CameraView previous;
};

// ---- one-shots ----

TEST_F(EventViewTest, FocusPassesFourFortyAndFourFortyOneNeedTheFlagBit) {
  ORV::COrv7ObjBase target;
  scope.Add(&target);
  COrv7CameraGame owner(40, &d);
  // All three kinds of one-shot have to refuse both labels, and the refusal must come before
  // anything is recorded: slot 0 stays at -1 and the world hears of no start.
  for (const int32_t nLabel : {100, 103}) {  // passes 440 and 441
    Focus(nLabel, &target);
    COrv7CameraImpl_OneshotAnimation shot(&owner, &d, true, 0.0f, 0);
    COrv7CameraImpl_HudOneshotAnimation hud(&owner, &d, 0);
    COrv7CameraImpl_CockpitOneshotAnimation cockpit(&owner, &d, 0);
    EXPECT_FALSE(shot.Start(previous, 2, false)) << nLabel;
    EXPECT_FALSE(hud.Start(previous, 2, false)) << nLabel;
    EXPECT_FALSE(cockpit.Start(previous, 2, false)) << nLabel;
    EXPECT_EQ(shot.GetPassNumber(0), -1);
    EXPECT_TRUE(world.starts.empty());
  }
  // Another single-label pass is taken: followed, marked played and told to the mission.
  Focus(101, &target);  // pass 442
  COrv7CameraImpl_OneshotAnimation shot(&owner, &d, true, 0.0f, 0);
  // No record is bound here, so the choice is judged by the pass number, the label and the
  // notification, not by the return value.
  shot.Start(previous, 2, false);
  EXPECT_EQ(shot.GetPassNumber(0), 442);
  EXPECT_STREQ(shot.GetPassLabel(), "PassLabelNo. 442");
  EXPECT_EQ(shot.GetFollowedObject(), &target);
  EXPECT_EQ(d.m_followSet.Query(442), 1);
  ASSERT_EQ(world.starts.size(), 1u);
  EXPECT_EQ(world.starts[0], 442);
  // A start that was told to the world is paired with exactly one end.
  shot.Stop(previous);
  EXPECT_EQ(world.ends.size(), 1u);
}

TEST_F(EventViewTest, LeadOutEndsHalfASecondBeforeThePass) {
  viewtest::Pass pass(6);  // 3 s
  for (const float fLeadOut : {0.0f, 0.5f}) {
    COrv7CameraGame owner(41, &d);
    COrv7CameraImpl_OneshotAnimation shot(&owner, &d, false, fLeadOut, 0);
    shot.SetPassData(0, &pass.record, "shot");
    ASSERT_TRUE(shot.Start(previous, 2, true));
    // Set after Start, so the -1 found below can only come from the view ending in Update.
    d.m_eventContext.SetSequenceKind(7);
    const int32_t nFrames = FramesToEnd(shot);
    // A lead-out of 0 gives 3 s or 90 frames, and 0.5 gives 2.5 s or 75 frames. A view that did
    // not end returns -1 frames, which is far outside the tolerance too.
    EXPECT_NEAR(nFrames * kCameraEventViewsDt, 3.0f - fLeadOut, 1.5f * kCameraEventViewsDt) << fLeadOut;
    EXPECT_EQ(d.m_eventContext.sequenceKind, -1);  // the point reset
  }
}

TEST_F(EventViewTest, HoldKeepsTheLastFrameUntilTheDirectorSwitches) {
  viewtest::Pass pass(4);  // 2 s, keys at (i, 2i, 3i)
  COrv7CameraGame owner(25, &d);
  // With true as the third argument Update keeps returning 0 after the pass has run out; the
  // lead-out test passes false and gets an end.
  COrv7CameraImpl_OneshotAnimation shot(&owner, &d, true, 0.0f, 0);
  shot.SetPassData(0, &pass.record, "hold");
  ASSERT_TRUE(shot.Start(previous, 2, true));
  // 90 frames are 3 s, one second more than the pass lasts, so the position taken next is already
  // the held one.
  for (int32_t i = 0; i < 90; ++i) ASSERT_EQ(shot.Update(kCameraEventViewsDt), 0);
  const zylib::Vector4 at3 = owner.m_locator.m_vPosition;
  for (int32_t i = 0; i < 90; ++i) ASSERT_EQ(shot.Update(kCameraEventViewsDt), 0);
  EXPECT_EQ(owner.m_locator.m_vPosition.x, at3.x);
  EXPECT_EQ(owner.m_locator.m_vPosition.z, at3.z);
  // Four keys have the indices 0 to 3, and y is twice the index, so the last key has y = 6.
  EXPECT_NEAR(at3.y, 6.0f, 1e-4f);  // the last key
}

TEST_F(EventViewTest, ResultPassWrapsAndAdvancesTheWaitingRecordOnce) {
  // Counts the calls by which the view advances the waiting record, which the shared test world
  // does not expose.
  struct World : viewtest::ViewWorld {
    void AdvanceMissionWaitingRecord() override { ++nAdvances; }
    int32_t nAdvances = 0;
  } w;
  d.SetWorld(&w);
  viewtest::Pass pass(6);  // 3 s
  COrv7CameraGame owner(58, &d);
  d.m_eventContext.resultPass = 400;
  COrv7CameraImpl_OneshotAnimation shot(&owner, &d, false, 0.0f, 0);
  shot.SetPassData(0, &pass.record, "result");
  shot.Start(previous, 2, false);
  // Start consumes the request, so a later view does not take the same result pass again.
  EXPECT_EQ(d.m_eventContext.resultPass, -1);
  EXPECT_EQ(w.starts.size(), 1u);  // 396 to 418 notify
  // Ten seconds over a 3 s pass go round three times without an end. The record must advance on
  // only one of those rounds, and the pass time has to stay within the pass.
  for (int32_t i = 0; i < 300; ++i) ASSERT_EQ(shot.Update(kCameraEventViewsDt), 0);
  EXPECT_EQ(w.nAdvances, 1);
  EXPECT_LE(shot.m_fPassTime, 3.0f);
}

TEST_F(EventViewTest, KillCamKeepsTheLastSnapshotOfADestroyedSubject) {
  ORV::COrv7ObjBase subject;
  subject.m_nCategory = ORV::kObjCategoryAircraft;  // aimed at its position
  subject.m_current.m_mtxRotation.SetIdentity();
  subject.m_current.m_vPosition = {100.0f, 0.0f, 0.0f, 1.0f};
  scope.Add(&subject);
  viewtest::Pass pass(20, 1);
  COrv7CameraGame owner(58, &d);
  // Start takes the followed object from the event context, so the look object must be set first.
  d.m_eventContext.SetLookObject(&subject);
  COrv7CameraImpl_OneshotAnimation shot(&owner, &d, false, 0.0f, 0);
  shot.SetPassData(0, &pass.record, "kill");
  shot.m_anPassNumber[0] = 423;
  ASSERT_TRUE(shot.Start(previous, 2, true));
  EXPECT_EQ(shot.GetFollowedObject(), &subject);
  // Moved after Start, so finding x = 120 in the copy proves that Update refreshes it and that it
  // is not just the state at the start.
  subject.m_current.m_vPosition = {120.0f, 5.0f, 0.0f, 1.0f};
  shot.Update(kCameraEventViewsDt);
  EXPECT_EQ(shot.m_subjectCopy.m_current.m_vPosition.x, 120.0f);  // refreshed while alive
  EXPECT_EQ(shot.GetFollowedObject(), &subject);

  // The object leaves the manager but its memory stays valid in this test, so a view that still
  // read it would show -999 and fail plainly.
  scope.Remove(&subject);
  subject.m_current.m_vPosition = {-999.0f, -999.0f, -999.0f, 1.0f};  // never read again
  shot.Update(kCameraEventViewsDt);
  EXPECT_TRUE(shot.IsFollowingSnapshot());
  zylib::Vector4 f = {0.0f, 0.0f, 0.0f, 1.0f};
  shot.GetFollowedPosition(&f);
  // The position is the one from the last update before the removal, not the one from Start.
  EXPECT_EQ(f.x, 120.0f);
  EXPECT_EQ(f.y, 5.0f);
  // A clone follows its own snapshot.
  COrv7CameraIF* pClone = shot.Clone();
  auto* pShot = static_cast<COrv7CameraImpl_OneshotAnimation*>(pClone);
  // A pointer copied as it stands would lead into the original view's snapshot and dangle once
  // that view is gone.
  EXPECT_EQ(pShot->GetFollowedObject(), &pShot->m_subjectCopy);
  // The caller owns what Clone returns.
  delete pClone;
}

TEST_F(EventViewTest, OneshotStateLoadsOnlyWhatItCanResolve) {
  ORV::COrv7ObjBase subject, gone;
  scope.Add(&subject);
  scope.Add(&gone);
  COrv7CameraGame owner(40, &d);
  COrv7CameraImpl_OneshotAnimation shot(&owner, &d, true, 0.0f, 0);
  d.m_eventContext.SetSequenceKind(12);
  d.m_eventContext.SetLookObject(&subject);
  CameraViewState state;
  ASSERT_TRUE(shot.SaveState(&state));
  // Clears the point, so the values checked after the load must come from the saved state.
  d.m_eventContext.ResetPoint();
  ASSERT_TRUE(shot.LoadState(state));
  EXPECT_EQ(d.m_eventContext.sequenceKind, 12);
  EXPECT_EQ(d.m_eventContext.GetLookObject(), &subject);

  // A handle of an object that has gone, and an unknown kind, change nothing.
  d.m_eventContext.SetLookObject(&gone);
  CameraViewState stale;
  ASSERT_TRUE(shot.SaveState(&stale));
  // Saving succeeded while the object was still registered; the handle stops resolving only now.
  scope.Remove(&gone);
  d.m_eventContext.ResetPoint();
  EXPECT_FALSE(shot.LoadState(stale));
  // The stale state holds the valid kind 12 next to its dead handle. The kind is still -1, so a
  // load must check everything before it writes anything.
  EXPECT_EQ(d.m_eventContext.sequenceKind, -1);
  CameraViewState bad = state;
  // This byte is the only change to a state that loaded above, so the refusal is due to it.
  bad.abData[4] = 4;
  EXPECT_FALSE(shot.LoadState(bad));
  EXPECT_EQ(d.m_eventContext.sequenceKind, -1);

  // Camera 25's flag must be 0 or 1.
  COrv7CameraGame owner25(25, &d);
  COrv7CameraImpl_OneshotAnimation request(&owner25, &d, true, 0.0f, 0);
  d.m_eventContext.camera25Flag = 1;
  ASSERT_TRUE(request.SaveState(&state));
  d.m_eventContext.camera25Flag = 0;
  ASSERT_TRUE(request.LoadState(state));
  EXPECT_EQ(d.m_eventContext.camera25Flag, 1);
  // A successful load restores the flag and also raises the request.
  EXPECT_EQ(d.m_eventContext.camera25Request, 1);
  // Both fields are set to 0 before the load, so a write made ahead of the range check would show.
  state.abData[8] = 2;
  d.m_eventContext.camera25Flag = 0;
  d.m_eventContext.camera25Request = 0;
  EXPECT_FALSE(request.LoadState(state));
  EXPECT_EQ(d.m_eventContext.camera25Flag, 0);
  EXPECT_EQ(d.m_eventContext.camera25Request, 0);
}

TEST_F(EventViewTest, HudOneshotTurnsTowardTheSubjectUnlessModeTwo) {
  ORV::COrv7ObjBase subject;
  subject.m_nCategory = ORV::kObjCategoryAircraft;
  subject.m_current.m_vPosition = {100.0f, 0.0f, 0.0f, 1.0f};
  scope.Add(&subject);
  atlasdata::Atlas atlas(720, true);
  viewtest::Pass timing(8);
  for (const int32_t nMode : {0, 2}) {
    COrv7CameraGame owner(29, &d);
    COrv7CameraImpl_HudOneshotAnimation view(&owner, &d, nMode);
    view.SetPassData(0, &atlas.record, "atlas");
    // Slot 1 stays empty and the HUD view still starts, unlike the cockpit view tested further
    // down.
    view.SetPassData(2, &timing.record, "timing");
    d.m_eventContext.SetLookObject(&subject);
    ASSERT_TRUE(view.Start(previous, 2, true));
    EXPECT_EQ(view.GetFollowedObject(), &subject);
    view.Update(kCameraEventViewsDt);
    // The camera looks down -Z: facing +X means row 2 points to -X.
    const float fFacing = -owner.m_locator.m_mtxRotation.row[2].x;
    if (nMode == 0) {
      // 0.99 allows about 8 degrees off the X axis, while a value below 0.5 means more than 60
      // degrees away from it.
      EXPECT_GT(fFacing, 0.99f);
    } else {
      EXPECT_LT(fFacing, 0.5f);
    }
    // The lens value is the same in both modes; only the turn toward the subject differs.
    EXPECT_FLOAT_EQ(owner.m_lens.afValue[3], 0.44f);
  }
}

// ---- cockpit events ----

TEST_F(EventViewTest, CockpitOneshotWithoutSlotOneRefuses) {
  atlasdata::Atlas atlas;
  viewtest::Pass timing(4);
  COrv7CameraGame owner(28, &d);
  COrv7CameraImpl_CockpitOneshotAnimation view(&owner, &d, 0);
  view.SetPassData(0, &atlas.record, "atlas");
  view.SetPassData(2, &timing.record, "timing");
  EXPECT_FALSE(view.Start(previous, 2, true));
  // A refused Start leaves the view usable: filling slot 1 is enough for the next try to succeed.
  view.SetPassData(1, &timing.record, "second");
  EXPECT_TRUE(view.Start(previous, 2, true));
}

TEST_F(EventViewTest, CockpitOneshotVariantZeroEndsAfterSlotTwoAndVariantOneNever) {
  atlasdata::Atlas atlas;
  viewtest::Pass timing(4);  // 2 s
  for (const int32_t nVariant : {0, 1}) {
    COrv7CameraGame owner(nVariant == 0 ? 28 : 43, &d);
    COrv7CameraImpl_CockpitOneshotAnimation view(&owner, &d, nVariant);
    // Slot 0 takes the atlas, and slots 1 and 2 share one timing record.
    for (int32_t s = 0; s < 3; ++s) view.SetPassData(s, s == 0 ? &atlas.record : &timing.record, "p");
    ASSERT_TRUE(view.Start(previous, 2, true));
    d.m_eventContext.SetSequenceKind(5);
    // 300 frames are 10 s, five times the pass, so -1 here stands for a view that does not end.
    const int32_t nFrames = FramesToEnd(view, 300);
    if (nVariant == 0) {
      EXPECT_NEAR(nFrames * kCameraEventViewsDt, 2.0f, 1.5f * kCameraEventViewsDt);
      EXPECT_EQ(d.m_eventContext.sequenceKind, -1);
    } else {
      EXPECT_EQ(nFrames, -1);
      // The point is reset by the end of the view, so without an end the kind set above remains.
      EXPECT_EQ(d.m_eventContext.sequenceKind, 5);
    }
  }
}

TEST_F(EventViewTest, CockpitOneshotCloneKeepsTheTargetRelativeToTheAircraft) {
  ORV::COrv7ObjBase target;  // outside the object manager: followed by pointer
  target.m_nCategory = ORV::kObjCategoryAircraft;
  target.m_current.m_vPosition = {0.0f, 0.0f, 50.0f, 1.0f};
  // The player is both turned and moved, because with no rotation an offset left in world axes
  // would pass as well.
  player.m_current.m_mtxRotation.SetRotationY(1.5707964f);
  player.m_current.m_vPosition = {10.0f, 0.0f, 0.0f, 1.0f};
  COrv7CameraGame owner(46, &d);
  COrv7CameraImpl_CockpitOneshotAnimation view(&owner, &d, 2);
  view.SetFollowedObject(&target);
  COrv7CameraIF* pClone = view.Clone();
  auto* p = static_cast<COrv7CameraImpl_CockpitOneshotAnimation*>(pClone);
  ASSERT_EQ(p->m_bFixedOffset, 1);
  // Back into the world through the player's rows gives the target again.
  const zylib::Vector4 w = player.m_current.m_mtxRotation.RotateVector(p->m_vFixedOffset);
  // Target minus player is (-10, 0, 50). The clone stores this in the player's axes, and rotating
  // it back gives w.x = -10, so 10 + w.x is 0 again.
  EXPECT_NEAR(10.0f + w.x, 0.0f, 1e-4f);
  EXPECT_NEAR(w.z, 50.0f, 1e-4f);
  delete pClone;
}

TEST_F(EventViewTest, ImpactSequenceWordsPickTheirPassAndHudFlag) {
  // The views raise their flags in this singleton, so it has to exist from before the first Start
  // until after the last Stop.
  COrv7Hud::Create();
  COrv7HudParameter& hud = COrv7Hud::GetInstance()->GetParameter();
  ORV::COrv7ObjBase target;
  scope.Add(&target);
  const struct {
    int32_t nWord, nPass;
    uint32_t uFlag;
  } cases[] = {{2, 222, 0x100000u}, {4, 224, 0x40000u}};
  for (const auto& c : cases) {
    COrv7CameraGame owner(34, &d);
    d.m_eventContext.target.Set(&target);
    d.m_eventContext.sequenceWord = c.nWord;
    COrv7CameraImpl_CockpitImpact view(&owner, &d);
    view.Start(previous, 2, false);
    EXPECT_EQ(view.GetPassNumber(2), c.nPass);
    char szLabel[32];
    std::snprintf(szLabel, sizeof(szLabel), "PassLabelNo. %d", c.nPass);
    EXPECT_STREQ(view.GetPassLabel(), szLabel);
    EXPECT_TRUE(hud.TestFlag(c.uFlag)) << c.nWord;
    EXPECT_TRUE(world.starts.empty());  // these words start their own event
    view.Stop(previous);
    // Stop lowers the flag again, so the first case leaves nothing raised for the second.
    EXPECT_FALSE(hud.TestFlag(c.uFlag));
  }
  // The counters run on over both cases, with one start and one end each.
  EXPECT_EQ(world.nImpactStarts, 2);
  EXPECT_EQ(world.nImpactEnds, 2);
  COrv7Hud::Destroy();
}

TEST_F(EventViewTest, ImpactOfLabelZeroWithoutKeepTargetIsSlowAndClearsTheTimeScaleFlag) {
  ORV::COrv7ObjBase target;
  target.m_current.m_vPosition = {0.0f, 0.0f, 40.0f, 1.0f};
  scope.Add(&target);
  atlasdata::Atlas atlas;
  passdata::Options o;
  o.bTimeScale = true;
  // Four keys half a second apart put the last one at 1.5 s, or 45 frames.
  std::vector<uint8_t> bytes = passdata::MakeRecord(4, o);
  CameraPassRecord slow;
  slow.Bind(bytes.data(), bytes.size());
  slow.Fixup();
  COrv7CameraGame owner(34, &d);
  d.m_eventContext.target.Set(&target);
  d.m_eventContext.passLabel = 0;
  d.m_eventContext.targetFlags[1] = 0;
  COrv7CameraImpl_CockpitImpact view(&owner, &d);
  view.SetPassData(0, &atlas.record, "atlas");
  view.Start(previous, 2, true);
  EXPECT_EQ(view.GetPassNumber(2), 30);
  EXPECT_STREQ(view.GetPassLabel(), "cockpit impact slow");
  // Start chooses the pass number of slot 2, so the matching record is supplied afterwards.
  view.SetPassData(2, &slow, "slow");
  int32_t nFrames = 0;
  // The update that returns 1 is not counted, and the limit of 200 stops the loop if no end comes.
  while (view.Update(kCameraEventViewsDt) == 0 && nFrames < 200) {
    EXPECT_EQ(owner.m_flags.bTimeScale, 0);
    ++nFrames;
  }
  // Checked once more because the loop body does not run for the update that ended the view.
  EXPECT_EQ(owner.m_flags.bTimeScale, 0);
  EXPECT_NEAR(nFrames * kCameraEventViewsDt, 1.5f, 2.0f * kCameraEventViewsDt);  // the timing pass runs to its last key
  EXPECT_EQ(view.m_bEndedByItself, 1);
  // Keep-target 1 gives the normal pass and keeps the sample's flag.
  d.m_eventContext.targetFlags[1] = 1;
  COrv7CameraImpl_CockpitImpact normal(&owner, &d);
  normal.SetPassData(0, &atlas.record, "atlas");
  normal.Start(previous, 2, true);
  EXPECT_EQ(normal.GetPassNumber(2), 31);
  // This is the same record as before, so the different flag is due to the chosen pass, 31 instead
  // of 30, and not to the data.
  normal.SetPassData(2, &slow, "slow");
  normal.Update(kCameraEventViewsDt);
  EXPECT_EQ(owner.m_flags.bTimeScale, 1);
}

TEST_F(EventViewTest, ImpactLooksAtItsTarget) {
  ORV::COrv7ObjBase target;
  target.m_current.m_vPosition = {0.0f, 0.0f, 40.0f, 1.0f};
  scope.Add(&target);
  atlasdata::Atlas atlas;
  viewtest::Pass timing(4);
  COrv7CameraGame owner(34, &d);
  d.m_eventContext.target.Set(&target);
  COrv7CameraImpl_CockpitImpact view(&owner, &d);
  view.SetPassData(0, &atlas.record, "atlas");
  view.Start(previous, 2, true);
  view.SetPassData(2, &timing.record, "timing");
  view.Update(kCameraEventViewsDt);
  // The yaw fraction of a target behind the plane (+Z is behind: the plane looks down -Z) is
  // clamped; the pose is the atlas's gaze pose on the player's rotation.
  EXPECT_EQ(owner.m_vAnchor.z, player.m_current.m_vPosition.z);
  EXPECT_FLOAT_EQ(owner.m_lens.afValue[3], 0.44f);
  EXPECT_EQ(view.Update(kCameraEventViewsDt), 0);
}

TEST_F(EventViewTest, HelicopterOneshotsTakeTheFocusPassIntoSlotOneAndNeverEnd) {
  ORV::COrv7ObjBase target;
  target.m_current.m_vPosition = {0.0f, 0.0f, -80.0f, 1.0f};
  scope.Add(&target);
  player.m_nCategory = ORV::kObjCategoryHeli;
  atlasdata::Atlas atlas;
  viewtest::Pass timing(4);
  COrv7CameraGame owner(30, &d);
  COrv7CameraImpl_CockpitHeliOneshotAnimation cockpit(&owner, &d);
  COrv7CameraImpl_HudHeliOneshotAnimation hud(&owner, &d);
  COrv7CameraImpl* views[] = {&cockpit, &hud};
  for (COrv7CameraImpl* pView : views) {
    // Both views report to the same world, so the list is emptied to count only this view's start.
    world.starts.clear();
    Focus(101, &target);  // pass 442
    pView->SetPassData(0, &atlas.record, "atlas");
    pView->Start(previous, 2, false);
    // The helicopter views put the focus pass into slot 1, while the plain one-shot above uses
    // slot 0.
    EXPECT_EQ(pView->GetPassNumber(1), 442) << pView->GetName();
    EXPECT_EQ(pView->GetFollowedObject(), &target);
    ASSERT_EQ(world.starts.size(), 1u);
    EXPECT_EQ(world.starts[0], 442);
    pView->SetPassData(1, &timing.record, "timing");
    // 150 frames are 5 s, well past the 2 s timing pass, and neither input nor time may end the
    // view.
    for (int32_t i = 0; i < 150; ++i) {
      pView->HandleInput(kCameraEventViewsDt, nullptr, true, true);
      ASSERT_EQ(pView->Update(kCameraEventViewsDt), 0) << pView->GetName();
    }
    EXPECT_FLOAT_EQ(owner.m_lens.afValue[3], 0.44f);
    world.ends.clear();
    pView->Stop(previous);
    EXPECT_EQ(world.ends.size(), 1u);
  }
}

}  // namespace
