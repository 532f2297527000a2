/*
 * Steps a seeker head through frames of 1/60 second and checks when it tracks, locks, holds and
 * falls idle. The fixture registers a player at the origin and one target with an object manager,
 * StartLock hands the target to the seeker, and repeated Update calls turn the head until it
 * locks. Tests then move the target, kill it or set the hold flag, and the next Update shows the
 * new state. Lock events are read from global counters, so these are cleared both before and after
 * a test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/arms/ObjLockon.h"
#include "game/arms/ObjSeeker.h"
#include "game/mission/PlayMode.h"
#include "game/mission/TutorialControlEvents.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;

namespace {

class Target : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return bPlayer; }
  bool bPlayer = false;
  bool CanLockOn(const int32_t*) override { return true; }
};

class SeekerTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::Setup();
    SetCurrentObjManager(&objects);
    for (Target* t : {&player, &target}) {
      t->m_nCategory = kObjCategoryAircraft;
      t->m_uState = COrv7ObjBase::kActive;
      t->m_current.m_mtxRotation.SetIdentity();
      ASSERT_GE(objects.AddObj(t), 0);
    }
    player.m_current.m_vPosition = {0, 0, 0, 1};
    player.bPlayer = true;
    objects.SetPlayer(&player);
    PlaceTarget(0.5f);
    ClearTutorialEventCounts();
    seeker.Init(6, &lockon);
  }
  void TearDown() override {
    objects.SetPlayer(nullptr);
    // player and target are declared after objects and so are destroyed before it; emptying the
    // slots keeps the manager from holding pointers to dead objects.
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    ClearTutorialEventCounts();
  }
  // The target 2000 units off, the angle (radians) to the right of the player's nose.
  void PlaceTarget(float fAngle) {
    // Only the yaw varies: 0.5 gives x of about 959 and z of about 1755, level with the player.
    target.m_current.m_vPosition = {2000.0f * std::sin(fAngle), 0.0f, 2000.0f * std::cos(fAngle), 1.0f};
  }
  void Start(float fRate = 200.0f) {
    COrv7ObjHandle h;
    h.Set(&target);
    seeker.StartLock(h, fRate, 12000.0f, 1.0f, 0);
  }
  // Frames at 60 a second until the seeker locks (or the limit).
  int32_t FramesToLock(int32_t nLimit) {
    for (int32_t f = 1; f <= nLimit; ++f) {
      seeker.Update(1.0f / 60.0f);
      if (seeker.IsLocked()) return f;
    }
    // A frame count starts at 1, so -1 fails both the range check and the ASSERT_GT(..., 0)
    // guards.
    return -1;
  }

  COrv7ObjManager objects;
  Target player, target;
  COrv7Obj_Lockon lockon;
  COrv7Obj_Seeker seeker;
};

TEST_F(SeekerTest, Rate200At60FramesTurnsAbout0Point0074AFrame) {
  Start();
  seeker.Update(1.0f / 60.0f);
  const zylib::Vector4& h = seeker.m_vHeadDirection;
  // For a unit vector the sideways length is the sine of the angle off the nose. acos(z) would be
  // too coarse in float this close to z = 1 for the 1e-5 tolerance.
  const float fTurned = std::asin(std::sqrt(h.x * h.x + h.y * h.y));
  EXPECT_NEAR(fTurned, 200.0f / 60.0f * 0.002230143f, 1e-5f);
  EXPECT_NEAR(fTurned, 0.0074f, 1e-4f);
  EXPECT_GT(seeker.m_vHeadDirection.x, 0.0f);  // toward the target
  EXPECT_TRUE(seeker.IsTracking());
}

TEST_F(SeekerTest, AHalfRadianTargetLocksAfterAbout68FramesAndTellsTheTutorial) {
  // Set by hand so that the null check below proves the lock cleared it.
  lockon.m_pLastStartedSeeker = &seeker;
  Start();
  const int32_t n = FramesToLock(200);
  // 0.5 radians at 0.00743 a frame takes 67.3 frames, hence 68; the bounds leave some slack.
  EXPECT_GE(n, 63);
  EXPECT_LE(n, 70);
  EXPECT_EQ(GetTutorialEventCount(COrv7Obj_Seeker::kEventLockGained), 1);
  EXPECT_EQ(lockon.m_pLastStartedSeeker, nullptr);
  EXPECT_NEAR(seeker.GetTrackError(), 0.0f, 1e-3f);
}

TEST_F(SeekerTest, ALockedTargetLeavingTheConeSendsLockLostTwiceAndIdles) {
  Start();
  ASSERT_GT(FramesToLock(200), 0);
  PlaceTarget(1.2f);
  seeker.Update(1.0f / 60.0f);
  EXPECT_EQ(seeker.m_nState, COrv7Obj_Seeker::kIdle);
  EXPECT_EQ(GetTutorialEventCount(COrv7Obj_Seeker::kEventLockLost), 2);
}

// Differs from the test above in the state left behind: one Update covers 0.0074 of 0.5 radians,
// so the seeker is still tracking when the target jumps.
TEST_F(SeekerTest, ATrackedTargetLeavingTheConeIdlesWithoutLockLost) {
  Start();
  seeker.Update(1.0f / 60.0f);
  PlaceTarget(1.2f);
  seeker.Update(1.0f / 60.0f);
  EXPECT_EQ(seeker.m_nState, COrv7Obj_Seeker::kIdle);
  EXPECT_EQ(GetTutorialEventCount(COrv7Obj_Seeker::kEventLockLost), 0);
}

TEST_F(SeekerTest, ADeadTargetIdlesTheSeekerAtOnce) {
  Start();
  ASSERT_GT(FramesToLock(200), 0);
  target.m_life.m_uFlags |= COrv7Obj_Life::kDead;
  seeker.Update(1.0f / 60.0f);
  EXPECT_EQ(seeker.m_nState, COrv7Obj_Seeker::kIdle);
  // The target handle is emptied but the owner stays, and no lost event is counted although the
  // seeker was locked.
  EXPECT_EQ(seeker.m_target.Get(), nullptr);
  EXPECT_EQ(seeker.m_pOwner, &lockon);
  EXPECT_EQ(GetTutorialEventCount(COrv7Obj_Seeker::kEventLockLost), 0);
}

TEST_F(SeekerTest, ReleasingTheHoldNeverRelocksDirectly) {
  Start();
  ASSERT_GT(FramesToLock(200), 0);
  seeker.m_bHold = 1;
  seeker.Update(1.0f / 60.0f);
  EXPECT_EQ(seeker.m_nState, COrv7Obj_Seeker::kHeldLocked);
  // Wandering tilts the saved head by at most 4 degrees off the boresight.
  const float fSaved = std::acos(seeker.m_vSavedDirection.z);
  for (int32_t i = 0; i < 10; ++i) {
    seeker.Update(1.0f / 60.0f);
    // Rounding can push z just past 1, where acos gives NaN and the comparison would fail; 0.0699
    // is 4 degrees (0.0698) rounded up.
    EXPECT_LE(std::fabs(std::acos(std::clamp(seeker.m_vHeadDirection.z, -1.0f, 1.0f)) - fSaved), 0.0699f);
  }
  EXPECT_EQ(seeker.m_nState, COrv7Obj_Seeker::kHeldLocked);
  seeker.m_bHold = 0;
  // Called without Update, so the state seen is the one the release itself chooses.
  seeker.UpdateHold();
  EXPECT_EQ(seeker.m_nState, COrv7Obj_Seeker::kTracking);
}

TEST_F(SeekerTest, TheHelicopterSeekerTurnsAtOnce) {
  COrv7Obj_SeekerHeli4AGM heli;
  heli.Init(23, &lockon);
  COrv7ObjHandle h;
  h.Set(&target);
  heli.StartLock(h, 200.0f, 12000.0f, 1.0f, 0);
  // The rate of 200 passed in is replaced: 10000 / 60 * 0.002230143 gives the 0.37 radians a frame
  // used below.
  EXPECT_EQ(heli.m_fTrackRate, 10000.0f);
  // 0.37 radians in the first frame, the rest in the second, locked in the third.
  heli.Update(1.0f / 60.0f);
  heli.Update(1.0f / 60.0f);
  EXPECT_TRUE(heli.IsTracking());
  heli.Update(1.0f / 60.0f);
  EXPECT_TRUE(heli.IsLocked());
}

TEST_F(SeekerTest, StartingWithoutATargetDoesNothing) {
  seeker.StartLock(COrv7ObjHandle(), 200.0f, 12000.0f, 1.0f, 3);
  EXPECT_EQ(seeker.m_nState, COrv7Obj_Seeker::kIdle);
  EXPECT_EQ(seeker.m_nIndex, -1);
  zylib::Vector2 p;
  EXPECT_FALSE(seeker.ProjectMarker(&p));
}

}  // namespace
