// The special-weapon circle and the multi-target frame: ring, ticks, fill and needle, the outline
// mode, the tube blink, the lock diamond, the lock tones; the brackets and travelling lock marks.
#include <gtest/gtest.h>

#include <cmath>

#include "game/arms/ArmsLockArea.h"
#include "game/arms/ArmsLockParams.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/hud/HudMissleCircle.h"
#include "game/hud/HudParameter.h"
#include "game/mission/MissionSound.h"
#include "HudFlightRecorder.h"
#include "HudTestEnv.h"
#include "fakes/EquipmentSlotFake.h"

namespace {

using hudtest::DrawCall;
using hudtest::Flying;
using hudtest::Pilot;
using zylib::Vector2;

// Fixture for a circle shown in the middle of a 1280 x 720 screen. Drawing goes to a recorder, so
// the tests check lists of draw calls instead of pixels. A test sets up the pilot's circle, calls
// Update to work out the state and then Draw to record it.
class HudMissleCircleTest : public hudtest::HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    // The tone counters are static and would otherwise carry over from the test before.
    COrv7MissionSound::s_nLockToneRequests = 0;
    COrv7MissionSound::s_nLockToneKind = 0;
    Param().m_fClock = 0.3f;  // 0.2-second blink off
    // The circle is shown, its timer runs, no limit blink (state bit 0x01).
    pilot.dfm.m_uHudState = 0x03;
    pilot.dfm.m_bTimerRunning = 1;
    circle().m_vDrawn = {640.0f, 360.0f};
    circle().m_bValid = 1;
    circle().m_fRadius = 50.0f;  // drawn at 40
  }
  COrv7HudParameter& Param() { return hud->GetParameter(); }
  ORV::COrv7Obj_DfmCirclePlayer& circle() { return pilot.dfm.m_circle; }
  // Takes a share from 0 to 1. The circle stores its progress in the units of its duration, so
  // 0.25 becomes a quarter of GetDuration().
  void Progress(float f) { circle().m_fProgress = f * circle().GetDuration(); }
  // Returns one kind of call, but the recorder keeps everything from this Draw. The tests use that
  // to read other kinds through rec.Of without drawing again.
  std::vector<DrawCall> Drawn(DrawCall::Kind kind) {
    rec.calls.clear();
    mc.Draw();
    return rec.Of(kind);
  }
  static float Len(const Vector2& a, const Vector2& c) { return std::hypot(a.x - c.x, a.y - c.y); }

  // Members are built from top to bottom and destroyed in reverse, so the screen, camera and
  // recorder are in place before mc exists and outlast it.
  hudtest::Screen screen{1280.0f, 720.0f};
  hudtest::IdentityCamera camera;
  hudtest::DrawRecorder rec;
  Pilot pilot;
  COrv7HudMissleCircle mc;
};

TEST_F(HudMissleCircleTest, RadiusFortyPutsRingTicksAndInnerArcInPlace) {
  // Local to the test, so it is gone before the fixture's pilot, whose address it was given.
  Flying flying(&pilot);
  mc.SetMode(1);
  Progress(0.25f);
  // Update takes the circle's values into mc; Draw then works from them, so this call has to come
  // after SetMode and Progress.
  mc.Update(0.016f);
  ASSERT_TRUE(mc.m_bVisible);
  EXPECT_FLOAT_EQ(mc.m_fRadius, 40.0f);
  const std::vector<DrawCall> arcs = Drawn(DrawCall::kArc);
  ASSERT_EQ(arcs.size(), 3u);  // outer ring, two fill arcs
  EXPECT_FLOAT_EQ(arcs[0].fValue, 40.0f);
  EXPECT_FLOAT_EQ(arcs[0].fFraction, 1.0f);
  EXPECT_FALSE(arcs[0].bDashed);
  EXPECT_FLOAT_EQ(arcs[1].fValue, 40.0f);
  // The second fill arc runs 10 inside the ring, at the radius where the ticks and the needle also
  // end.
  EXPECT_FLOAT_EQ(arcs[2].fValue, 30.0f);
  const std::vector<DrawCall> lines = rec.Of(DrawCall::kLines);
  ASSERT_EQ(lines.size(), 5u);  // four ticks and the needle
  const Vector2 c = {640.0f, 360.0f};
  for (int32_t i = 0; i < 4; ++i) {
    // A tick runs inward from 35 to 30, so it ends on the inner arc and does not touch the ring at
    // 40.
    EXPECT_NEAR(Len(lines[i].points[0], c), 35.0f, 1e-3f) << i;
    EXPECT_NEAR(Len(lines[i].points[1], c), 30.0f, 1e-3f) << i;
  }
  // Up, left, down, right.
  EXPECT_LT(lines[0].points[0].y, c.y);
  EXPECT_LT(lines[1].points[0].x, c.x);
  EXPECT_GT(lines[2].points[0].y, c.y);
  EXPECT_GT(lines[3].points[0].x, c.x);
}

TEST_F(HudMissleCircleTest, FillSweepsFromTheTopAndTheNeedleSteps) {
  Flying flying(&pilot);
  mc.SetMode(1);
  const struct {
    float f;
    // The needle moves in 64 steps, rounded down: 0.5 * 64 = 32, and 0.99 * 64 = 63.36 gives 63.
    // Just before full lock it therefore still stands one step short of the top.
    int32_t nStep;
  } cases[] = {{0.5f, 32}, {0.99f, 63}, {0.0f, 0}};
  for (const auto& k : cases) {
    Progress(k.f);
    mc.Update(0.016f);
    const std::vector<DrawCall> arcs = Drawn(DrawCall::kArc);
    ASSERT_EQ(arcs.size(), 3u);
    // The arc is set up as the full turn each time; the fraction alone says how much of it is
    // filled, and unlike the needle it is not stepped.
    EXPECT_FLOAT_EQ(arcs[1].fAngle, 0.0f);
    EXPECT_FLOAT_EQ(arcs[1].fEnd, 360.0f);
    EXPECT_NEAR(arcs[1].fFraction, k.f, 1e-6f);
    EXPECT_NEAR(arcs[2].fFraction, k.f, 1e-6f);
    // The needle is the last line call, after the four ticks.
    const DrawCall needle = rec.Of(DrawCall::kLines).back();
    // The angle starts at the top and runs clockwise. Screen y grows downward, hence plus sine for
    // x and minus cosine for y.
    const float q = static_cast<float>(k.nStep) * 6.2831853f / 64.0f;
    EXPECT_NEAR(needle.points[1].x, 640.0f + std::sin(q) * 40.0f, 1e-3f) << k.f;
    EXPECT_NEAR(needle.points[1].y, 360.0f - std::cos(q) * 40.0f, 1e-3f) << k.f;
    EXPECT_NEAR(needle.points[0].y, 360.0f - std::cos(q) * 30.0f, 1e-3f) << k.f;
  }
  // Half full: straight down.
  Progress(0.5f);
  mc.Update(0.016f);
  Drawn(DrawCall::kLines);
  const DrawCall down = rec.Of(DrawCall::kLines).back();
  EXPECT_NEAR(down.points[1].x, 640.0f, 1e-3f);
  // Step 32 is half a turn, so the tip lies 40 below the centre: 360 + 40 = 400.
  EXPECT_NEAR(down.points[1].y, 400.0f, 1e-3f);
}

TEST_F(HudMissleCircleTest, OutlineModeDrawsOnlyADashedRing) {
  Flying flying(&pilot);
  // Mode 5 is the outline. The progress of 0.5 set next must have no effect: no fill, no needle,
  // no ticks, and a lock value of 0.
  mc.SetMode(5);
  Progress(0.5f);
  mc.Update(0.016f);
  rec.calls.clear();
  mc.Draw();
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].kind, DrawCall::kArc);
  EXPECT_TRUE(rec.calls[0].bDashed);
  EXPECT_FLOAT_EQ(rec.calls[0].fFraction, 1.0f);
  EXPECT_FLOAT_EQ(mc.m_fLock, 0.0f);
}

TEST_F(HudMissleCircleTest, OutsideTheTubeSetsTheFlagAndBlinks) {
  Flying flying(&pilot);
  pilot.dfm.m_uFlags = 0x40;  // in the special mode
  pilot.dfm.m_fTubeEscape = 1.0f;
  mc.SetMode(2);
  mc.Update(0.016f);
  // The flag follows the tube state on each update: set while the escape value is 1, cleared again
  // once it is 0.
  EXPECT_EQ(Param().TestFlag(0x1000), 1);
  EXPECT_EQ(mc.m_bBlink, 1);
  pilot.dfm.m_fTubeEscape = 0.0f;
  mc.Update(0.016f);
  EXPECT_EQ(Param().TestFlag(0x1000), 0);

  // The readiness circle of the mode itself blinks with the 0.2-second period.
  pilot.dfm.m_fTubeEscape = 1.0f;
  mc.SetMode(1);
  mc.Update(0.016f);
  // With the special mode on, mode 1 takes a radius of 360, not the 40 that this circle's own
  // radius gives in the other tests.
  EXPECT_FLOAT_EQ(mc.m_fRadius, 360.0f);
  // Only the clock changes between the two draws. 0.1 falls in the hidden part of the blink and
  // 0.3 in the shown part, with no Update needed.
  Param().m_fClock = 0.1f;
  EXPECT_TRUE(Drawn(DrawCall::kArc).empty());
  Param().m_fClock = 0.3f;
  EXPECT_FALSE(Drawn(DrawCall::kArc).empty());
}

TEST_F(HudMissleCircleTest, LockDiamondShrinksFrom350To14InAFifthOfASecond) {
  Pilot target;
  // Straight ahead of the identity camera, so the target projects to the screen centre and Half
  // can measure from x = 640.
  target.m_current.m_vPosition = {0.0f, 0.0f, 100.0f, 1.0f};
  Flying flying(&pilot);
  flying.Add(&target);
  pilot.m_lockon.m_target.Set(&target);
  mc.SetMode(1);
  Progress(1.0f);
  // The update that finds the full lock starts the animation at time 0 and does not add its own
  // 0.016 s; the diamond is still at its full 350 afterwards.
  mc.Update(0.016f);
  ASSERT_TRUE(mc.m_bLockAnimation);
  const auto Half = [&]() {
    const std::vector<DrawCall> p = Drawn(DrawCall::kPolygon);
    // An ASSERT returns without a value and cannot stand in a lambda that returns a float, so this
    // is an EXPECT and the next line handles an empty list.
    EXPECT_EQ(p.size(), 1u);
    return p.empty() ? 0.0f : 640.0f - p[0].points[0].x;
  };
  EXPECT_NEAR(Half(), 350.0f, 1e-3f);
  mc.Update(0.2f);
  EXPECT_NEAR(Half(), 14.0f, 1e-3f);
  // Reads the polygon that the last call of Half left in the recorder.
  EXPECT_EQ(rec.Of(DrawCall::kPolygon)[0].uObject, 2u);  // triangle strip
  // Held end state: object 100 at scale 1.5 while the lock holds.
  mc.Update(0.3f);
  Drawn(DrawCall::kObject);
  ASSERT_TRUE(rec.Has(DrawCall::kObject, 100));
  EXPECT_FLOAT_EQ(rec.Of(DrawCall::kObject, 100)[0].fValue, 1.5f);
  // The lock drops: the animation ends.
  Progress(0.5f);
  mc.Update(0.016f);
  EXPECT_FALSE(mc.m_bLockAnimation);
  EXPECT_FLOAT_EQ(mc.m_fLockAnimationTime, 0.0f);
}

TEST_F(HudMissleCircleTest, LockTonesFollowTheCategoryAndResendAfterReset) {
  Flying flying(&pilot);
  mc.SetMode(1);
  const struct {
    float f;
    int32_t nKind;
    // A request goes out only when the category changes. Progress 0 is kind 2, 0.3 and 0.6 share
    // kind 3 and full lock is kind 4, so five updates make three requests.
    int32_t nRequests;
  } steps[] = {{0.0f, 2, 1}, {0.0f, 2, 1}, {0.3f, 3, 2}, {0.6f, 3, 2}, {1.0f, 4, 3}};
  for (const auto& s : steps) {
    Progress(s.f);
    mc.Update(0.016f);
    EXPECT_EQ(COrv7MissionSound::s_nLockToneKind, s.nKind) << s.f;
    EXPECT_EQ(COrv7MissionSound::s_nLockToneRequests, s.nRequests) << s.f;
  }
  // The progress is still full. Forgetting the last tone is what makes the next update send the
  // same kind again, as the fourth request.
  mc.ResetToneState();
  mc.Update(0.016f);
  EXPECT_EQ(COrv7MissionSound::s_nLockToneRequests, 4);
  // Outline mode stops the tone.
  mc.SetMode(5);
  mc.Update(0.016f);
  EXPECT_EQ(COrv7MissionSound::s_nLockToneKind, 0);
}

TEST_F(HudMissleCircleTest, LaunchSendsABurstRingForOneSecond) {
  Flying flying(&pilot);
  mc.SetMode(1);
  // Flag 0x1 announces a launch. Update consumes it, so one launch starts one ring.
  Param().SetFlag(0x1);
  mc.Update(0.016f);
  EXPECT_EQ(Param().TestFlag(0x1), 0);
  mc.Update(0.5f);
  // The ring grows by 2000 per second: 0.5 s gives 1000. The update that took the flag adds
  // nothing, otherwise this would be 1032.
  EXPECT_FLOAT_EQ(mc.m_fBurstRadius, 1000.0f);
  const std::vector<DrawCall> arcs = Drawn(DrawCall::kArc);
  ASSERT_FALSE(arcs.empty());
  // The burst ring is drawn before the circle's own arcs, so it is the first one.
  EXPECT_FLOAT_EQ(arcs[0].fValue, 1000.0f);
  // 0.5 + 0.6 s passes the one-second end, so the radius stops at 2000 and the timer returns to 0.
  mc.Update(0.6f);
  EXPECT_FLOAT_EQ(mc.m_fBurstRadius, 2000.0f);
  EXPECT_FLOAT_EQ(mc.m_fBurstTimer, 0.0f);
}

TEST_F(HudMissleCircleTest, AnotherAircraftsCircleIsHeldOnTheLayoutAndFlashesAtFullLock) {
  Pilot other;
  other.m_nSide = 1;
  Flying flying(&pilot);
  flying.Add(&other);
  ORV::COrv7Obj_DfmCirclePlayer& c = other.dfm.m_circle;
  // Off the screen to the right and above the top; drawing pulls each coordinate back to the
  // nearest edge, giving (1280, 0).
  c.m_vDrawn = {2000.0f, -50.0f};
  c.m_bValid = 1;
  c.m_fRadius = 40.0f;
  c.m_fProgress = c.GetDuration();  // full lock
  const struct {
    float fClock;
    bool bAlert;
  } cases[] = {{0.05f, true}, {0.15f, false}};
  for (const auto& k : cases) {
    Param().m_fClock = k.fClock;  // the 0.1-second blink on, then off
    rec.calls.clear();
    // No Update comes first: DrawForObject reads the other aircraft's circle itself, and the clock
    // alone picks the colour.
    mc.DrawForObject(&other, true);
    const std::vector<DrawCall> o = rec.Of(DrawCall::kObject, 125);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_FLOAT_EQ(o[0].at.x, 1280.0f);
    EXPECT_FLOAT_EQ(o[0].at.y, 0.0f);
    EXPECT_EQ(o[0].uColour, k.bAlert ? Param().m_uAlertColour : Param().m_uNormalColour) << k.fClock;
  }
  // A friend on the player's side shows its ring without fill, needle or symbol.
  other.m_nSide = pilot.m_nSide;
  rec.calls.clear();
  mc.DrawForObject(&other, false);
  EXPECT_FALSE(rec.Has(DrawCall::kObject, 125));
  // One arc is the bare ring; the two fill arcs are absent although this circle is at full lock.
  EXPECT_EQ(rec.Of(DrawCall::kArc).size(), 1u);
  EXPECT_EQ(rec.Of(DrawCall::kLines).size(), 4u);  // the ticks only
  // This flag stops DrawForObject before it records anything, even the ring that was just drawn
  // for the same aircraft.
  Param().SetFlag(0x8000000);
  rec.calls.clear();
  mc.DrawForObject(&other, true);
  EXPECT_TRUE(rec.calls.empty());
}

// Adds a selected special weapon of type 8 with four locks and a lock area to the circle fixture,
// for the multi-target frame.
class HudMultiMissileTest : public HudMissleCircleTest {
protected:
  void SetUp() override {
    HudMissleCircleTest::SetUp();
    PutSelected(pilot.m_weapons, &slot, 1);
    pilot.m_weapons.m_pSpecial = &slot;
    slot.m_nWeaponType = 8;
    params.uMaxLocks = 4;
    // The parameters are registered by address under the weapon type, outside the fixture, so
    // TearDown has to take them out before params is destroyed.
    ORV::SetArmsLockParams(8, &params);
    // The corners run clockwise from the top-left. The order matters, because a candidate's index
    // picks the corner its mark starts from.
    const Vector2 k[4] = {{100.0f, 100.0f}, {1100.0f, 100.0f}, {1100.0f, 600.0f}, {100.0f, 600.0f}};
    ORV::SetLockAreaCorners(8, k);
  }
  void TearDown() override {
    ORV::SetArmsLockParams(8, nullptr);
    ORV::SetLockAreaCorners(8, nullptr);
    HudMissleCircleTest::TearDown();
  }
  // Fills one candidate and marks it as placed on the screen. It leaves m_nCandidates alone, so
  // each test sets the count as well.
  void Candidate(int32_t i, float p, bool bLocked, Vector2 at) {
    ORV::COrv7Obj_Lockon::Candidate& c = pilot.m_lockon.m_aCandidates[i];
    c.fProgress = p;
    c.bLocked = bLocked ? 1 : 0;
    c.bPlaced = 1;
    c.screen = at;
  }
  // Returns the travelling marks, object 101. The brackets from the same Draw stay in the recorder
  // as line calls.
  std::vector<DrawCall> Marks() {
    rec.calls.clear();
    multi.Draw();
    return rec.Of(DrawCall::kObject, 101);
  }

  CEquipmentSlotFake slot;
  ORV::SArmsLockParams params;
  COrv7HudMultiMissile multi;
};

TEST_F(HudMultiMissileTest, MarksTravelFromTheCornersByCandidateIndex) {
  Flying flying(&pilot);
  pilot.m_lockon.m_nCandidates = 5;
  for (int32_t i = 0; i < 5; ++i) Candidate(i, 1.0f, false, {600.0f + 10.0f * i, 300.0f});
  Candidate(1, 0.0f, false, {610.0f, 300.0f});  // no progress: no mark
  Candidate(4, 0.5f, false, {640.0f, 300.0f});  // the fifth flies from the top-left again
  const std::vector<DrawCall> m = Marks();
  // Five candidates less the one without progress. The list closes up, so m[3] is candidate 4.
  ASSERT_EQ(m.size(), 4u);
  EXPECT_FLOAT_EQ(m[0].at.x, 600.0f);  // progress 1: on the candidate
  EXPECT_FLOAT_EQ(m[0].at.y, 300.0f);
  // Index 4 wraps round to corner 0 at (100, 100). Progress 0.5 puts the mark 0.65 of the way
  // along, at x = 100 + 540 * 0.65 = 451 and y = 100 + 200 * 0.65 = 230.
  EXPECT_FLOAT_EQ(m[3].at.x, 100.0f + (640.0f - 100.0f) * 0.65f);
  EXPECT_FLOAT_EQ(m[3].at.y, 100.0f + (300.0f - 100.0f) * 0.65f);
  EXPECT_EQ(rec.Of(DrawCall::kLines).size(), 2u);
}

TEST_F(HudMultiMissileTest, FrameTurnsAlertOnlyAtTheWeaponsMaximum) {
  Flying flying(&pilot);
  const auto Frame = [&]() {
    // Called for the draw alone; the marks it returns are not needed here.
    Marks();
    const std::vector<DrawCall> l = rec.Of(DrawCall::kLines);
    EXPECT_EQ(l.size(), 2u);
    return l.empty() ? 0u : l[0].uColour;
  };
  pilot.m_lockon.m_nCandidates = 3;
  for (int32_t i = 0; i < 3; ++i) Candidate(i, 1.0f, true, {640.0f, 360.0f});
  // The locks are compared with the weapon's maximum of 4 and not with the number of candidates,
  // so three out of three is not enough.
  EXPECT_EQ(Frame(), Param().m_uNormalColour);  // all three locked, the weapon holds four
  pilot.m_lockon.m_nCandidates = 4;
  Candidate(3, 1.0f, true, {640.0f, 360.0f});
  EXPECT_EQ(Frame(), Param().m_uAlertColour);
  // The brackets: 30 virtual pixels in from each corner.
  const DrawCall left = rec.Of(DrawCall::kLines)[0];
  // The left bracket starts 30 in from the corner at x = 100, turns at the corner and runs down to
  // the lower one at y = 600.
  EXPECT_FLOAT_EQ(left.points[0].x, 130.0f);
  EXPECT_FLOAT_EQ(left.points[1].x, 100.0f);
  EXPECT_FLOAT_EQ(left.points[3].y, 600.0f);
}

TEST_F(HudMultiMissileTest, StrayingFromTheTubeBlinksTheWholeDisplay) {
  Flying flying(&pilot);
  // Clears the bits that the circle fixture set, so the frame and its blink are shown to work
  // without them.
  pilot.dfm.m_uHudState = 0;
  pilot.dfm.m_uFlags = 0x40;
  pilot.dfm.m_fTubeEscape = 1.0f;
  multi.Update(0.016f);
  EXPECT_EQ(multi.m_bBlink, 1);
  Param().m_fClock = 0.1f;
  Marks();
  // The hidden part of the blink takes the brackets away too, not just the marks.
  EXPECT_TRUE(rec.calls.empty());
  Param().m_fClock = 0.3f;
  Marks();
  EXPECT_EQ(rec.Of(DrawCall::kLines).size(), 2u);
}

}  // namespace
