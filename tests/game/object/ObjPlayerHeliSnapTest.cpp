/*
 * Checks the snap of the helicopter's gun: how a target is taken, kept, dropped or replaced, and
 * which pitch and yaw corrections pull the gun towards it. The owner supplies candidates, gun
 * direction and pitch limits. An Update collects the candidate, Start takes it as the target, and
 * the Updates after that work out the corrections, so most tests call Update, Start and Update in
 * that order. The stick offset is tested without any target.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/mission/MissionEventSink.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjPlayerHeliSnap.h"

namespace {

using namespace ORV;

constexpr float kObjPlayerHeliSnapDt = 1.0f / 60.0f;

struct Target : COrv7ObjBase {
  explicit Target(float x, float y, float z) {
    m_nCategory = kObjCategoryAircraft;
    m_current.m_vPosition = {x, y, z, 1.0f};
    // This bit marks the object as being in the world. The tests clear it to make a target count
    // as dead.
    m_uState |= 0x2u;
  }
};

struct Owner : COrv7HeliSnapOwner {
  zylib::Vector4 GetSnapEyePosition() const override { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  zylib::Vector4 GetSnapGunDirection() const override { return gun; }
  float GetSnapGunPitch() const override { return fPitch; }
  float GetSnapGunPitchUpper() const override { return 0.35f; }
  float GetSnapGunPitchLower() const override { return -0.6f; }
  int32_t CollectSnapTargets(COrv7ObjPlayerHeliSnapPtr* pOut, int32_t n) override {
    // Writes nothing when there is no candidate or no room, so pOut is touched only if the count
    // returned is 1.
    if (!pCandidate || n <= 0) return 0;
    *pOut = {COrv7ObjPlayerHeliSnapPtr::kObject, pCandidate};
    return 1;
  }
  zylib::Vector4 gun = {0.0f, 0.0f, 1.0f, 0.0f};
  float fPitch = 0.0f;
  COrv7ObjBase* pCandidate = nullptr;
};

struct Fixture {
  Fixture() {
    snap.SetOwner({COrv7ObjPlayerHeliPtr::kPlayerHeli, &owner});
    // With these values a target at 1000 is kept and one at 1600 is out of range, the correction
    // rate is 1.0 and the stick circle has a radius of 0.2.
    snap.SetData(1500.0f, 1.0f, 0.5f, 0.2f);
  }
  Owner owner;
  COrv7ObjPlayerHeli_Snap snap;
};

TEST(ObjPlayerHeliSnapTest, TheCorrectionNeverExceedsItsRateTimesTheStep) {
  Fixture f;
  Target t(600.0f, 400.0f, 100.0f);
  f.owner.pCandidate = &t;
  f.snap.Update(kObjPlayerHeliSnapDt);
  f.snap.Start();
  for (int i = 0; i < 30; ++i) {
    f.snap.Update(kObjPlayerHeliSnapDt);
    // Pitch and yaw share one limit, so their combined length is measured: at most 1.0 / 60, about
    // 0.0167 per step. The lower bound shows that nearly the whole rate is used while the target
    // is far off the gun line.
    const float len = std::hypot(f.snap.m_fPitchCorrection, f.snap.m_fYawCorrection);
    EXPECT_LE(len, 1.0f * kObjPlayerHeliSnapDt + 1e-6f);
    EXPECT_GT(len, 0.9f * kObjPlayerHeliSnapDt);
  }
  EXPECT_GT(f.snap.m_fPitchCorrection, 0.0f);  // target above
  EXPECT_GT(f.snap.m_fYawCorrection, 0.0f);    // target to the +x side
}

TEST(ObjPlayerHeliSnapTest, NoPitchCorrectionPushesTheGunBeyondItsLimits) {
  Fixture f;
  Target above(0.0f, 500.0f, 500.0f), below(0.0f, -500.0f, 500.0f);
  // The limits are 0.35 up and -0.6 down. Each gun pitch is at or past the limit on the target's
  // side, so the correction must be exactly 0, not merely small.
  struct Case {
    Target* pTarget;
    float fGunPitch;
  } cases[] = {{&above, 0.35f}, {&above, 0.5f}, {&below, -0.6f}, {&below, -0.7f}};
  for (const Case& c : cases) {
    f.owner.pCandidate = c.pTarget;
    f.owner.fPitch = c.fGunPitch;
    f.snap.Update(kObjPlayerHeliSnapDt);
    f.snap.Start();
    f.snap.Update(kObjPlayerHeliSnapDt);
    EXPECT_EQ(f.snap.m_fPitchCorrection, 0.0f) << c.fGunPitch;
  }
  // The last case left the target below. With the gun back at 0 there is room to go down, and the
  // correction turns negative.
  f.owner.fPitch = 0.0f;
  f.snap.Update(kObjPlayerHeliSnapDt);
  EXPECT_LT(f.snap.m_fPitchCorrection, 0.0f);
}

TEST(ObjPlayerHeliSnapTest, ATargetOutOfRangeIsDroppedAndADeadOneIsReplaced) {
  Fixture f;
  Target near(0.0f, 0.0f, 1000.0f), other(0.0f, 0.0f, 800.0f);
  f.owner.pCandidate = &near;
  f.snap.Update(kObjPlayerHeliSnapDt);
  f.snap.Start();
  near.m_current.m_vPosition.z = 1600.0f;
  f.snap.Update(kObjPlayerHeliSnapDt);
  EXPECT_EQ(f.snap.m_target.nKind, COrv7ObjPlayerHeliSnapPtr::kNone);
  // Losing the target to distance does not end the snap; it stays active without one.
  EXPECT_TRUE(f.snap.IsActive());

  near.m_current.m_vPosition.z = 1000.0f;
  f.snap.Start();
  f.owner.pCandidate = &other;
  near.m_uState &= ~0x2u;  // out of the world
  f.snap.Update(kObjPlayerHeliSnapDt);
  EXPECT_EQ(f.snap.m_target.pObj, &other);
  EXPECT_TRUE(f.snap.m_bReacquired);
  EXPECT_TRUE(f.snap.m_bHasTarget);
  // One Update after Start the timer is a single step below 1.0, even though the target was
  // replaced in that Update.
  EXPECT_FLOAT_EQ(f.snap.m_fTimer, 1.0f - kObjPlayerHeliSnapDt);
}

// Each new target of the player's snap is reported to the mission events; keeping the same one
// and losing it are not.
TEST(ObjPlayerHeliSnapTest, ANewTargetIsReportedToTheMissionEvents) {
  struct Sink : COrv7MissionEventSink {
    void OnHeliSnapTarget() override { ++nSnaps; }
    int nSnaps = 0;
  } sink;
  COrv7MissionEventSink::SetDefault(&sink);
  Fixture f;
  Target first(0.0f, 0.0f, 1000.0f), second(0.0f, 0.0f, 800.0f);
  f.owner.pCandidate = &first;
  f.snap.Update(kObjPlayerHeliSnapDt);
  f.snap.Start();
  // Starting again on the same target is not a new target, so the count stays at 1.
  f.snap.Start();
  EXPECT_EQ(sink.nSnaps, 1);
  f.snap.SetCandidate({COrv7ObjPlayerHeliSnapPtr::kObject, &second});
  f.snap.SetCandidate({});
  EXPECT_EQ(sink.nSnaps, 2);
  // A dead target is replaced by the candidate: a new target again.
  f.snap.Start();
  f.owner.pCandidate = &second;
  f.snap.Update(kObjPlayerHeliSnapDt);
  first.m_uState &= ~0x2u;
  f.snap.SetCandidate({COrv7ObjPlayerHeliSnapPtr::kObject, &first});
  f.owner.pCandidate = &second;
  f.snap.Update(kObjPlayerHeliSnapDt);
  EXPECT_EQ(f.snap.m_target.pObj, &second);
  EXPECT_EQ(sink.nSnaps, 4);
  // sink is a local, so the default must be released before the test returns.
  COrv7MissionEventSink::SetDefault(nullptr);
}

TEST(ObjPlayerHeliSnapTest, WithoutATargetAndWithTheTimerOutTheCorrectionsStayZero) {
  Fixture f;
  for (int i = 0; i < 5; ++i) {
    f.snap.Update(kObjPlayerHeliSnapDt);
    EXPECT_EQ(f.snap.m_fPitchCorrection, 0.0f);
    EXPECT_EQ(f.snap.m_fYawCorrection, 0.0f);
  }
}

TEST(ObjPlayerHeliSnapTest, TheStickOffsetStaysInItsCircleAndShrinksWhenNotSnapping) {
  Fixture f;
  EXPECT_EQ(f.snap.StickToOffset(0.5f, 0.0f), 0);
  EXPECT_FLOAT_EQ(f.snap.m_fStickX, 0.1f);
  EXPECT_EQ(f.snap.StickToOffset(1.0f, 1.0f), 1);
  // Scaled by 0.2 alone, (1, 1) would give an offset of length 0.28. It is cut back to the
  // circle's radius of 0.2.
  EXPECT_NEAR(std::hypot(f.snap.m_fStickX, f.snap.m_fStickY), 0.2f, 1e-6f);
  EXPECT_EQ(f.snap.StickToOffset(-1.0f, 0.0f), -1);
  // A full push in x returned 1 or -1 above. A value beyond the full push, 1.5, returns 0, just as
  // 0.5 does.
  EXPECT_EQ(f.snap.StickToOffset(1.5f, 0.0f), 0);
  f.snap.SetStickOffset(0.1f, 0.0f);
  f.snap.Update(0.1f);
  // Not snapping, the offset loses 0.05 in 0.1 s. The next step, a whole second, is far longer
  // than the rest needs, and the offset ends at exactly 0 instead of swinging to the other side.
  EXPECT_NEAR(f.snap.m_fStickX, 0.05f, 1e-6f);
  f.snap.Update(1.0f);
  EXPECT_EQ(f.snap.m_fStickX, 0.0f);
}

}  // namespace
