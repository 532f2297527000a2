/*
 * Exercises how a chasing player's lock circle, sent over the network, is rebuilt and smoothed on
 * the local screen. A sample first waits in a single pending slot, where it is checked and
 * clamped; the next interpolation moves it to the applied slot, scales it around the local
 * player's screen point and sets goals a little ahead of it. The shown values then move towards
 * those goals frame by frame. The fixture drives the mission clock by hand, so both the stamp on a
 * sample and the moment it is applied are exact. One test also checks the byte record the sender
 * writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "core/math/ScreenSize.h"
#include "game/flight/DfmCircleData.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmOnlinePlayerCircle.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "online/MissionOnline.h"

namespace {

using namespace ORV;
using Circle = COrv7Obj_DfmOnlinePlayerCircle;

// Aircraft that carries its own DFM component by value. One flag answers both player queries with
// opposite results, so the same type serves as the local player and as the remote one.
struct Plane : COrv7ObjBase {
  explicit Plane(bool bPlayer) : bIsPlayer(bPlayer) {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
    dfm.SetOwner(this);
  }
  bool bIsPlayer;
  COrv7Obj_Dfm dfm;
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  bool IsPlayer() const override { return bIsPlayer; }
  bool IsOtherPlayer() const override { return !bIsPlayer; }
};

// Sets just the fields the tests vary; the rest keep the defaults of SDfmCircleData. The default
// delay of 2 lies inside the accepted 0 to 10 range, so clamping leaves it alone.
SDfmCircleData Sample(uint8_t uKind, float fDistance, float fRadius, float fProgress, float fDelay = 2.0f) {
  SDfmCircleData d;
  d.nKind = uKind;
  d.fDistance = fDistance;
  d.fRadius = fRadius;
  d.fProgress = fProgress;
  d.fChaseDelay = fDelay;
  return d;
}

class DfmOnlinePlayerCircleTest : public ::testing::Test {
protected:
  // The screen is 1280 by 720, which puts its centre at (640, 360), the base for the expected
  // coordinates below. The object manager is made current before the planes are registered and the
  // circle is bound.
  void SetUp() override {
    zylib::SetScreenSize(1280.0f, 720.0f);
    SetCurrentObjManager(m.get());
    CreateMissionManager();
    ASSERT_EQ(m->RegisterObj(player.get(), 30), 30);
    ASSERT_EQ(m->RegisterObj(other.get(), 31), 31);
    m->SetPlayer(player.get());
    // The player sits on the camera axis: its screen point is the centre, its up axis points up.
    player->m_current.m_vPosition = {0.0f, 0.0f, 0.5f, 1.0f};
    // The remote plane chases the local player. Without this target Update leaves samples
    // unapplied, as the last test shows by clearing it.
    other->dfm.m_hChaseTarget.Set(player.get());
    circle.Bind(other.get());
    circle.Reset();
    At(10.0f);
  }
  void TearDown() override {
    DeleteMissionManager();
    m->UnregisterObj(player.get(), player->m_nObjId);
    m->UnregisterObj(other.get(), other->m_nObjId);
    SetCurrentObjManager(nullptr);
    zylib::SetScreenSize(0.0f, 0.0f);
  }
  void At(float t) { g_pMissionManager->m_fMissionTime = t; }
  // Hands a sample stamped t and applies it at mission time t.
  void Apply(float t, const SDfmCircleData& d) {
    At(t);
    // ReceiveSample just parks the sample; Interpolate is the call that applies it. With the clock
    // set to t first, a sample is applied at the very time it is stamped with.
    circle.ReceiveSample(&t, &d);
    circle.Interpolate(1.0f / 60.0f);
  }

  // Declared first so that it is destroyed last: members go in reverse order, so the planes and
  // the circle are gone before the manager.
  std::unique_ptr<COrv7ObjManager> m = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<Plane> player = std::make_unique<Plane>(true);
  std::unique_ptr<Plane> other = std::make_unique<Plane>(false);
  Circle circle;
};

TEST_F(DfmOnlinePlayerCircleTest, TheNewerOfTwoPendingSamplesWinsAndAnOlderOneIsDropped) {
  // t0 lies between the two others, so it is newer than the first sample but older than the one
  // pending when it arrives.
  const float t1 = 5.0f, t2 = 6.0f, t0 = 5.5f;
  const SDfmCircleData a = Sample(6, 10.0f, 50.0f, 0.1f), b = Sample(7, 20.0f, 60.0f, 0.2f);
  circle.ReceiveSample(&t1, &a);
  circle.ReceiveSample(&t2, &b);
  EXPECT_FLOAT_EQ(circle.m_fPendingTime, 6.0f);
  EXPECT_EQ(circle.m_pending.nKind, 7);
  const SDfmCircleData c = Sample(8, 1.0f, 1.0f, 1.0f);
  circle.ReceiveSample(&t0, &c);
  EXPECT_FLOAT_EQ(circle.m_fPendingTime, 6.0f);
  EXPECT_EQ(circle.m_pending.nKind, 7);
  circle.Interpolate(0.01f);
  EXPECT_FLOAT_EQ(circle.m_fAppliedTime, 6.0f);
  EXPECT_EQ(circle.m_applied.nKind, 7);
  // A pending time of zero together with kKindNone marks the slot as empty once its sample is
  // applied.
  EXPECT_EQ(circle.m_fPendingTime, 0.0f);
  EXPECT_EQ(circle.m_pending.nKind, SDfmCircleData::kKindNone);
  // Once applied, a sample older than the applied one is dropped too; a newer one waits.
  circle.ReceiveSample(&t0, &c);
  EXPECT_EQ(circle.m_fPendingTime, 0.0f);
  EXPECT_EQ(circle.m_pending.nKind, SDfmCircleData::kKindNone);
  circle.Interpolate(0.01f);
  EXPECT_EQ(circle.m_applied.nKind, 7);
  const float t3 = 6.5f;
  circle.ReceiveSample(&t3, &c);
  EXPECT_FLOAT_EQ(circle.m_fPendingTime, 6.5f);
}

TEST_F(DfmOnlinePlayerCircleTest, PeerSamplesWithBadFieldsAreRefusedAndRangesClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    SDfmCircleData d;
    float fTime;
    bool bTaken;
  };
  SDfmCircleData angle = Sample(6, 1, 1, 1), delay = Sample(6, 1, 1, 1), kind0 = Sample(0, 1, 1, 1);
  angle.fAngle = nan;
  delay.fChaseDelay = -inf;
  // Kinds 6 and 10 are taken while 5 and 11 just outside are refused; 255 is taken as well. A
  // non-finite number in a field or in the time refuses the whole sample rather than one value.
  const Case cases[] = {
      {Sample(6, 1, 1, 1), 1.0f, true},   {Sample(10, 1, 1, 1), 1.0f, true}, {Sample(255, 1, 1, 1), 1.0f, true},
      {Sample(5, 1, 1, 1), 1.0f, false},  {Sample(11, 1, 1, 1), 1.0f, false}, {kind0, 1.0f, false},
      {Sample(6, nan, 1, 1), 1.0f, false}, {angle, 1.0f, false},            {delay, 1.0f, false},
      {Sample(6, 1, 1, inf), 1.0f, false}, {Sample(6, 1, 1, 1), inf, false}, {Sample(6, 1, 1, 1), nan, false},
  };
  for (const Case& c : cases) {
    // Empties the slot before each case, since a sample taken earlier at time 1 would otherwise
    // make a refused one look taken.
    circle.ResetOnline();
    circle.ReceiveSample(&c.fTime, &c.d);
    // NaN compares unequal to zero, so a NaN time that got stored would count as taken and fail
    // its case.
    EXPECT_EQ(circle.m_fPendingTime != 0.0f, c.bTaken) << int(c.d.nKind);
  }
  // Finite values out of range are clamped, not refused: radius 900 becomes 400 and delay 25
  // becomes 10. The padding byte the peer filled is zeroed.
  SDfmCircleData big = Sample(6, 1.0f, 900.0f, 1.0f, 25.0f);
  big.auPad[1] = 7;
  const float t = 2.0f;
  circle.ReceiveSample(&t, &big);
  EXPECT_FLOAT_EQ(circle.m_pending.fRadius, 400.0f);
  EXPECT_FLOAT_EQ(circle.m_pending.fChaseDelay, 10.0f);
  EXPECT_EQ(circle.m_pending.auPad[1], 0);
  const SDfmCircleData low = Sample(6, 1.0f, -5.0f, 1.0f, -1.0f);
  // Later than the pending stamp of 2, so this sample replaces the previous one; its negative
  // radius and delay both come out as 0.
  const float t3 = 3.0f;
  circle.ReceiveSample(&t3, &low);
  EXPECT_EQ(circle.m_pending.fRadius, 0.0f);
  EXPECT_EQ(circle.m_pending.fChaseDelay, 0.0f);
}

TEST_F(DfmOnlinePlayerCircleTest, TheSendersWireRecordReadsBackFieldByField) {
  COrv7MissionOnline::SDfmCircleData w;
  COrv7ObjHandle h;
  h.Set(other.get());
  // The record carries the handle as raw bits, so it is copied bytewise and must still resolve to
  // the same object after reading.
  std::memcpy(&w.uHandle, &h, sizeof(h));
  w.uKind = 8;
  w.fAngle = 0.5f;
  w.fRollAngle = -0.25f;
  w.fDistance = 120.0f;
  w.fRadius = 80.0f;
  w.fLock = 1.0f;
  w.fTime = 2.5f;
  w.nFlag = 1;
  // The record is exactly 36 bytes long; the reader refuses 35 at the end of the test.
  uint8_t bytes[36];
  COrv7MissionOnline::WriteDfmCircleData(w, bytes);
  SDfmCircleData d;
  ASSERT_TRUE(ReadDfmCircleData(bytes, sizeof(bytes), &d));
  EXPECT_TRUE(d.hSender.IsObject(other.get()));
  EXPECT_EQ(d.nKind, 8);
  EXPECT_FLOAT_EQ(d.fAngle, 0.5f);
  EXPECT_FLOAT_EQ(d.fAngleAssist, -0.25f);
  EXPECT_FLOAT_EQ(d.fDistance, 120.0f);
  EXPECT_FLOAT_EQ(d.fRadius, 80.0f);
  EXPECT_FLOAT_EQ(d.fProgress, 1.0f);
  EXPECT_FLOAT_EQ(d.fChaseDelay, 2.5f);
  EXPECT_EQ(d.nFlag, 1);
  EXPECT_FALSE(ReadDfmCircleData(bytes, 35, &d));
}

TEST_F(DfmOnlinePlayerCircleTest, ASampleIsPlacedAroundThePlayerAndItsGoalsLieFurtherAhead) {
  // The sender's distance of 100 and radius of 50 are both scaled by 0.8, giving 80 and 40. Screen
  // y grows downwards, so the point lies at 360 - 80 = 280.
  Apply(10.0f, Sample(6, 100.0f, 50.0f, 0.2f));
  EXPECT_FLOAT_EQ(circle.m_vTargetScreen.x, 640.0f);
  EXPECT_FLOAT_EQ(circle.m_vTargetScreen.y, 360.0f);
  // Up on the screen, 0.8 of the sender's distance.
  EXPECT_FLOAT_EQ(circle.m_vAimPrev.x, 640.0f);
  EXPECT_FLOAT_EQ(circle.m_vAimPrev.y, 280.0f);
  EXPECT_FLOAT_EQ(circle.m_fRadiusPrev, 40.0f);
  EXPECT_FLOAT_EQ(circle.m_fBlendEnd, 10.35f);
  // The point moves from 280 to 360 - 160 = 200 within 0.25 s. The goal carries that step of -80
  // on by 1.4, to 168, and the progress goal becomes 0.48 in the same way.
  Apply(10.25f, Sample(6, 200.0f, 50.0f, 0.4f));
  EXPECT_FLOAT_EQ(circle.m_vAimPrev.y, 200.0f);
  EXPECT_NEAR(circle.m_vAimTarget.y, 280.0f - 80.0f * 1.4f, 1e-3f);
  EXPECT_NEAR(circle.m_fProgressTarget, 0.2f + 0.2f * 1.4f, 1e-6f);
  EXPECT_EQ(circle.m_nApplied, 2);
}

TEST_F(DfmOnlinePlayerCircleTest, AKindChangeResetsTheProgressAndTheRadiusJumps) {
  Apply(10.0f, Sample(6, 100.0f, 50.0f, 0.2f));
  Apply(10.25f, Sample(6, 100.0f, 100.0f, 0.4f));
  // Radius 100 scales to 80, a growth of 40 over the last sample, so the goal is 40 + 56 = 96.
  EXPECT_NEAR(circle.m_fRadiusTarget, 40.0f + 40.0f * 1.4f, 1e-4f);
  // Set by hand so that the reset to zero at the kind change can be seen.
  circle.m_fProgress = 0.5f;
  const float radiusBefore = circle.m_fRadius;
  Apply(10.5f, Sample(8, 100.0f, 200.0f, 0.0f));
  EXPECT_NE(radiusBefore, 160.0f);
  // With a new kind the radius is not carried ahead from the old one: 200 * 0.8 = 160 is goal and
  // shown value at once.
  EXPECT_FLOAT_EQ(circle.m_fRadiusTarget, 160.0f);
  EXPECT_FLOAT_EQ(circle.m_fRadius, 160.0f);
  EXPECT_EQ(circle.m_fProgress, 0.0f);
  EXPECT_EQ(circle.m_fProgressTarget, 0.0f);
  EXPECT_EQ(circle.GetCircleKind(), 8);
}

TEST_F(DfmOnlinePlayerCircleTest, ProgressWithinThreePercentOfTheDurationSnaps) {
  const float d = circle.GetKindDuration(6);
  ASSERT_GT(d, 0.0f);
  circle.m_applied.nKind = 6;
  circle.m_fBlendEnd = 11.0f;
  struct Case {
    float fFrom, fGoal, fShown;
  };
  // Near the end, 0.975 of the duration is shown as the full duration; near the start, 0.02 of it
  // is shown as zero. Halfway nothing snaps.
  const Case cases[] = {{0.9f * d, 0.975f * d, d}, {0.0f, 0.02f * d, 0.0f}, {0.5f * d, 0.5f * d, 0.5f * d}};
  for (const Case& c : cases) {
    circle.m_fProgress = c.fFrom;
    circle.m_fProgressTarget = c.fGoal;
    circle.Interpolate(1.0f);  // k = 1: the shown value reaches the goal
    EXPECT_FLOAT_EQ(circle.m_fProgress, c.fShown);
  }
}

TEST_F(DfmOnlinePlayerCircleTest, TheDelayKeepsItsValueUntilTheSecondSample) {
  // The speed scale reads 3 before a sample arrives, and the first sample's delay of 1 does not
  // change it.
  EXPECT_FLOAT_EQ(circle.GetSpeedScale(), 3.0f);
  Apply(10.0f, Sample(6, 100.0f, 50.0f, 0.2f, 1.0f));
  EXPECT_FLOAT_EQ(circle.GetSpeedScale(), 3.0f);
  At(10.1f);
  circle.Interpolate(0.05f);
  EXPECT_FLOAT_EQ(circle.GetSpeedScale(), 3.0f);
  Apply(10.25f, Sample(6, 100.0f, 50.0f, 0.3f, 1.0f));
  // Strictly between 1 and 3: the second sample starts a gradual move from the old delay to the
  // new one, not a jump.
  EXPECT_LT(circle.GetSpeedScale(), 3.0f);
  EXPECT_GT(circle.GetSpeedScale(), 1.0f);
}

TEST_F(DfmOnlinePlayerCircleTest, AShownPointNeverMovesFasterThanTheCap) {
  Apply(10.0f, Sample(6, 100.0f, 50.0f, 0.2f));
  // Set after the sample is applied, because applying it writes the goals. The goal is far off the
  // screen so that the cap, not the blend, limits each step.
  circle.m_vAimTarget = {5000.0f, -5000.0f};
  circle.m_vAimPos = {640.0f, 360.0f};
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 10; ++i) {
    const zylib::Vector2 before = circle.m_vAimPos;
    circle.Interpolate(dt);
    const float step = std::hypot(circle.m_vAimPos.x - before.x, circle.m_vAimPos.y - before.y);
    // The cap is 720 pixels per second, or 12 pixels in a frame of 1/60 s; the factor allows for
    // rounding.
    EXPECT_LE(step, 720.0f * dt * 1.0001f);
    EXPECT_GT(step, 0.0f);
  }
}

TEST_F(DfmOnlinePlayerCircleTest, AProgressThatStopsRisingStartsTheGraceAndTheShownValueHolds) {
  Apply(10.0f, Sample(6, 100.0f, 50.0f, 0.2f));
  Apply(10.25f, Sample(6, 100.0f, 50.0f, 0.6f));
  EXPECT_FALSE(circle.m_graceTimer.IsRunning());
  // Above the goal of the next sample, so a value that followed it down from 0.9 would show.
  circle.m_fProgress = 0.9f;
  Apply(10.5f, Sample(6, 100.0f, 50.0f, 0.5f));
  ASSERT_TRUE(circle.m_graceTimer.IsRunning());
  // The sample falls from 0.6 to 0.5, which starts the timer; it still holds the full grace time
  // because nothing has been taken off it in that frame.
  EXPECT_FLOAT_EQ(circle.m_graceTimer.GetTime(), circle.GetGraceTime());
  EXPECT_FLOAT_EQ(circle.m_fProgress, 0.9f);
}

TEST_F(DfmOnlinePlayerCircleTest, WithoutAPositiveIntervalTheGoalsAreTheSampleItself) {
  // The factor is (0.25 + 0.1) / 0.25 = 1.4: the interval plus the lead, over the interval. An
  // interval of zero or less gives 1, which also avoids the division.
  EXPECT_FLOAT_EQ(Circle::GetExtrapolation(0.25f, 0.1f), 1.4f);
  EXPECT_FLOAT_EQ(Circle::GetExtrapolation(0.0f, 0.1f), 1.0f);
  EXPECT_FLOAT_EQ(Circle::GetExtrapolation(-1.0f, 0.1f), 1.0f);
}

TEST_F(DfmOnlinePlayerCircleTest, OnlyAChaseOfTheLocalPlayerDrivesTheOnlineCircle) {
  const float t = 10.0f;
  const SDfmCircleData d = Sample(6, 100.0f, 50.0f, 0.2f);
  circle.ReceiveSample(&t, &d);
  // The sample stays pending while there is no chase and through the zero-length frame after it;
  // the third Update applies it without a new ReceiveSample.
  other->dfm.m_hChaseTarget = COrv7ObjHandle();
  circle.Update(0.02f);
  EXPECT_EQ(circle.m_nApplied, 0);
  other->dfm.m_hChaseTarget.Set(player.get());
  circle.Update(0.0f);
  EXPECT_EQ(circle.m_nApplied, 0);
  circle.Update(0.02f);
  EXPECT_EQ(circle.m_nApplied, 1);
  zylib::Vector2 aim;
  ASSERT_TRUE(circle.GetAimPoint(&aim));
  EXPECT_FLOAT_EQ(aim.x, circle.m_vAimPos.x);
  EXPECT_FLOAT_EQ(aim.y, circle.m_vAimPos.y);
}

}  // namespace
