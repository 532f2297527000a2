// The ASM display: the entry ring, the start burst and end collapse, the aim point's lead and the
// guide-tube test; the path display's tube markers and routes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/flight/path/FlightPathDataBase.h"
#include "game/hud/HudAsm.h"
#include "game/hud/HudParameter.h"
#include "game/mission/MissionSound.h"
#include "HudFlightRecorder.h"
#include "HudTestEnv.h"

namespace {

using hudtest::DrawCall;
using hudtest::Flying;
using hudtest::Pilot;

class HudAsmTest : public hudtest::HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    // The tone counts are static, so they start from zero here for each test.
    COrv7MissionSound::ClearToneCounts();
  }
  COrv7HudParameter& Param() { return hud->GetParameter(); }

  hudtest::Screen screen{1280.0f, 720.0f};
  hudtest::IdentityCamera camera;
  hudtest::DrawRecorder rec;
  Pilot pilot;
  COrv7HudAsm asmDisplay;
};

// The radius is 80 times the progress and stops at 40: 0.1 gives 8, 0.25 gives 20, and 0.6 still
// gives 40. The steps run on one object in rising order, as the state moves on from the step
// before. The tone count of 1 after all six shows that it sounds once, not in each frame.
TEST_F(HudAsmTest, EntryRingGrowsToFortyAtHalfProgressThroughStatesZeroOneTwo) {
  Pilot target;
  target.m_current.m_vPosition = {0.0f, 0.0f, 100.0f, 1.0f};
  Flying flying(&pilot);
  flying.Add(&target);
  pilot.m_lockon.m_target.Set(&target);
  Param().m_fClock = 0.3f;  // 0.2-second blink off
  EXPECT_EQ(asmDisplay.m_nRingState, COrv7HudAsm::kIdle);
  struct Step {
    float p;
    int32_t nState;
    float fRadius;
  } steps[] = {{0.0f, 0, 0.0f}, {0.1f, 1, 8.0f}, {0.25f, 1, 20.0f}, {0.4f, 1, 32.0f}, {0.5f, 2, 40.0f},
               {0.6f, 2, 40.0f}};
  for (const Step& s : steps) {
    pilot.dfm.m_fAsmEntryProgress = s.p;
    asmDisplay.Update(0.016f);
    EXPECT_EQ(asmDisplay.m_nRingState, s.nState) << s.p;
    EXPECT_FLOAT_EQ(asmDisplay.m_fRingRadius, s.fRadius) << s.p;
  }
  EXPECT_EQ(COrv7MissionSound::s_anAsmTones[0], 1);
  EXPECT_TRUE(asmDisplay.m_bRingCentreValid);
  EXPECT_FLOAT_EQ(asmDisplay.m_vRingCentre.y, 360.0f - 22.0f);
  // Blink on: the ring is hidden.
  Param().m_fClock = 0.1f;
  asmDisplay.Update(0.016f);
  EXPECT_FALSE(asmDisplay.m_bRingCentreValid);
}

// The lock silences the tone only; the ring goes into its building state as usual.
TEST_F(HudAsmTest, NoEntryToneUnderTheMessageLock) {
  Flying flying(&pilot);
  Display().m_bExclusive = 1;
  pilot.dfm.m_fAsmEntryProgress = 0.2f;
  asmDisplay.Update(0.016f);
  EXPECT_EQ(asmDisplay.m_nRingState, COrv7HudAsm::kBuilding);
  EXPECT_EQ(COrv7MissionSound::s_anAsmTones[0], 0);
  Display().m_bExclusive = 0;
}

// The radius is 40 plus 2000 per second. The first Update has a time step of 0 so that the start
// value can be seen, at exactly one second the ring is still valid with 2040, and the next 0.01 s
// ends it. The flag is set once, and the tone sounds once.
TEST_F(HudAsmTest, StartBurstGrowsFortyToTwoThousandFortyInOneSecond) {
  Flying flying(&pilot);
  Param().SetFlag(0x400);
  struct Step {
    float dt;
    float fRadius;
    bool bValid;
  } steps[] = {{0.0f, 40.0f, true}, {0.5f, 1040.0f, true}, {0.5f, 2040.0f, true}, {0.01f, 0.0f, false}};
  for (const Step& s : steps) {
    asmDisplay.Update(s.dt);
    EXPECT_FLOAT_EQ(asmDisplay.m_fRingRadius, s.fRadius);
    EXPECT_EQ(asmDisplay.m_bRingCentreValid != 0, s.bValid);
  }
  EXPECT_EQ(COrv7MissionSound::s_anAsmTones[1], 1);
}

// The radius falls as 560 * (1 - t / 0.6), so 0.3 s gives 280. No target is locked here, so the
// ring has to take the middle of the screen as its centre. The collapse is still on when it
// reaches 0 and ends with the Update after that.
TEST_F(HudAsmTest, EndCollapseShrinksAScreenCentredRingFrom560ToZeroInSixTenths) {
  Flying flying(&pilot);
  Param().SetFlag(0x800);
  asmDisplay.Update(0.0f);
  EXPECT_FLOAT_EQ(asmDisplay.m_fRingRadius, 560.0f);
  rec.calls.clear();
  asmDisplay.Draw();
  ASSERT_EQ(rec.Of(DrawCall::kRing).size(), 1u);
  EXPECT_FLOAT_EQ(rec.Of(DrawCall::kRing)[0].at.x, 640.0f);
  EXPECT_FLOAT_EQ(rec.Of(DrawCall::kRing)[0].at.y, 360.0f);
  asmDisplay.Update(0.3f);
  EXPECT_NEAR(asmDisplay.m_fRingRadius, 280.0f, 1e-3f);
  asmDisplay.Update(0.3f);
  EXPECT_NEAR(asmDisplay.m_fRingRadius, 0.0f, 1e-3f);
  asmDisplay.Update(0.01f);
  EXPECT_FALSE(asmDisplay.m_bCollapse);
  EXPECT_FALSE(asmDisplay.m_bRingCentreValid);
}

// Adds a path with a single key at height 100 and a target area at height 0. The mid-points of its
// near and far sides lie at z 1000 and 2000 with x 0, which keeps the expected line in the plane x
// = 0.
class AimTest : public HudAsmTest {
protected:
  void SetUp() override {
    HudAsmTest::SetUp();
    COrv7MissionTargetArea& a = control.m_targetArea;
    a.bSet = 1;
    a.fHeight = 0.0f;
    const float corners[4][2] = {{-100.0f, 1000.0f}, {-100.0f, 2000.0f}, {100.0f, 1000.0f}, {100.0f, 2000.0f}};
    for (int i = 0; i < 4; ++i) a.afCorner[i][0] = corners[i][0], a.afCorner[i][1] = corners[i][1];
    COrv7AsmPath::Entry e;
    e.keys = {{0.0f, 100.0f, 0.0f, 1.0f}};
    path.m_entries = {e};
    path.m_anProgress = {0};
    pilot.dfm.m_pAsmPath = &path;
  }
  COrv7AsmPath path;
};

TEST_F(AimTest, LeadIsFiveHundredAtSixtyAboveTheAreaAndOneHundredAtZero) {
  Flying flying(&pilot);
  zylib::Vector4 aim;
  // Starts at a value the call should never give, so the 0 checked below must have been written by
  // it.
  float fProgress = -5.0f;
  for (float fHeight : {60.0f, 100.0f}) {
    pilot.m_current.m_vPosition = {0.0f, fHeight, 0.0f, 1.0f};
    ASSERT_EQ(asmDisplay.ComputeAimPoint(&aim, &fProgress), 1);
    EXPECT_EQ(fProgress, 0.0f);
    const float dy = aim.y - 100.0f, dz = aim.z;
    // The start point is the path's, the player sits beside it: the aim lies 500 along the line.
    const float s = (pilot.m_current.m_vPosition.y - 100.0f) * (-101.0f) / std::sqrt(101.0f * 101.0f + 1220.0f * 1220.0f);
    // The player is first projected onto the line, which falls 101 over 1220, and the lead is
    // added from there. At height 60 that is 40 * 101 / 1224.2 = 3.3, so the aim lies 503.3 from
    // the start; at height 100 it is exactly 500.
    EXPECT_NEAR(std::sqrt(dy * dy + dz * dz), s + 500.0f, 1e-2f) << fHeight;
  }
  pilot.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_EQ(asmDisplay.ComputeAimPoint(&aim, &fProgress), 1);
  // On the line between the mid-points (x 0, one below the area), 100 past the player.
  EXPECT_NEAR(aim.x, 0.0f, 1e-3f);
  EXPECT_NEAR(aim.y, -1.0f, 1e-3f);
  EXPECT_NEAR(aim.z, 100.0f, 1e-2f);
  // Progress is measured along the line between the mid-points in units of its length: z 0 lies
  // 1000 before the near one and the line is 1000 long, hence -1.
  EXPECT_NEAR(fProgress, -1.0f, 1e-5f);
  control.m_targetArea.bSet = 0;
  EXPECT_EQ(asmDisplay.ComputeAimPoint(&aim, &fProgress), 0);
}

// Flag 0x200 starts the release time, and the steps add up: at 0.9 s both markers show, at 1.1 s
// the cross is gone, at 1.6 s the diamond too.
TEST_F(AimTest, AfterTheReleaseTheCrossGoesAfterOneSecondAndTheDiamondAfterOneAndAHalf) {
  Flying flying(&pilot);
  path.m_entries[0].uFlags = 0x40;  // attack leg
  ORV::COrv7AsmPathHolder holder;
  holder.m_pPath = &path;
  pilot.dfm.m_asm.m_tube.m_pPathHolder = &holder;
  pilot.m_current.m_vPosition = {0.0f, 100.0f, -50.0f, 1.0f};
  asmDisplay.UpdateAimMarkers(0.016f);
  EXPECT_TRUE(asmDisplay.m_bCrossValid);
  EXPECT_TRUE(asmDisplay.m_bDiamondValid);
  EXPECT_FLOAT_EQ(asmDisplay.m_vDiamond.x, 640.0f);
  EXPECT_FLOAT_EQ(asmDisplay.m_vDiamond.y, 360.0f);
  pilot.m_uSpecialModeFlags = 0x200;
  struct Step {
    float dt;
    bool bCross, bDiamond;
  } steps[] = {{0.9f, true, true}, {0.2f, false, true}, {0.5f, false, false}};
  for (const Step& s : steps) {
    asmDisplay.UpdateAimMarkers(s.dt);
    EXPECT_EQ(asmDisplay.m_bCrossValid != 0, s.bCross) << asmDisplay.m_fReleaseTime;
    EXPECT_EQ(asmDisplay.m_bDiamondValid != 0, s.bDiamond) << asmDisplay.m_fReleaseTime;
  }
  // Not the attack leg: no markers.
  path.m_entries[0].uFlags = 0;
  pilot.m_uSpecialModeFlags = 0;
  asmDisplay.UpdateAimMarkers(0.016f);
  EXPECT_FALSE(asmDisplay.m_bCrossValid);
  EXPECT_FALSE(asmDisplay.m_bDiamondValid);
}

class TubeTest : public HudAsmTest {
protected:
  void SetUp() override {
    HudAsmTest::SetUp();
    holder.m_pPath = &path;
    pilot.dfm.m_asm.m_tube.m_pPathHolder = &holder;
    pilot.dfm.m_uFlags = 0x20;
  }
  COrv7AsmPath path;
  ORV::COrv7AsmPathHolder holder;
};

// The vertical limit is 88 % of the path's size: 440 of 500, so 441 is outside and 439 inside,
// with the same limit downwards. The lateral limit lies between 409 and 411, the heading limit
// between 67 and 68. With a size of 600 the vertical limit rises to 528.
TEST_F(TubeTest, OutsideAt441Of500And411Of1000) {
  Flying flying(&pilot);
  ORV::COrv7Obj_FlightPathTube& tube = pilot.dfm.m_asm.m_tube;
  struct Case {
    float fVertical, fLateral, fHeading;
    int32_t nOutside;
  } cases[] = {{441.0f, 0.0f, 0.0f, 1},  {439.0f, 0.0f, 0.0f, 0},  {-441.0f, 0.0f, 0.0f, 1}, {0.0f, 411.0f, 0.0f, 1},
               {0.0f, -409.0f, 0.0f, 0}, {0.0f, 0.0f, 68.0f, 1}, {0.0f, 0.0f, 67.0f, 0}};
  for (const Case& c : cases) {
    tube.m_fVertical = c.fVertical, tube.m_fLateral = c.fLateral, tube.m_fHeadingDeviation = c.fHeading;
    EXPECT_EQ(IsOutsideAsmTube(), c.nOutside) << c.fVertical << " " << c.fLateral << " " << c.fHeading;
  }
  path.m_fUpper = 600.0f;  // a bigger path: 441 is inside
  tube.m_fVertical = 441.0f, tube.m_fLateral = 0.0f, tube.m_fHeadingDeviation = 0.0f;
  EXPECT_EQ(IsOutsideAsmTube(), 0);
  // Without a path the player counts as outside, but only in the mode: the holder is still null in
  // the next two checks, and flag 0x01, or the lack of 0x20, gives 0 first.
  pilot.dfm.m_asm.m_tube.m_pPathHolder = nullptr;
  EXPECT_EQ(IsOutsideAsmTube(), 1);
  pilot.dfm.m_uFlags = 0x20 | 0x01;
  EXPECT_EQ(IsOutsideAsmTube(), 0);
  pilot.dfm.m_uFlags = 0;
  EXPECT_EQ(IsOutsideAsmTube(), 0);
}

class PathTest : public HudAsmTest {
protected:
  // An entry of n keys at the centre of the screen, 10 ahead, with side points.
  static COrv7AsmPath::Entry Keys(int n, uint8_t uFlags = 0) {
    COrv7AsmPath::Entry e;
    e.uFlags = uFlags;
    // The keys share one point, so they are all equally far from the player and only their number
    // matters to a test.
    for (int i = 0; i < n; ++i) {
      e.keys.push_back({0.0f, 0.0f, 10.0f, 1.0f});
      e.sideA.push_back({-1.0f, 0.0f, 10.0f, 1.0f});
      e.sideB.push_back({1.0f, 0.0f, 10.0f, 1.0f});
    }
    return e;
  }
  // Key numbers that got a pulse marker: each pulse follows its key's centre marker.
  std::vector<int> PulsedKeys() {
    std::vector<int> out;
    // Counts centre markers (167) as it goes, so a pulse (168) gets the number of the key drawn
    // just before it. Numbers start at 1 and run on across entries.
    int k = 0;
    for (const DrawCall& c : rec.calls) {
      if (c.kind != DrawCall::kObject) continue;
      if (c.uObject == 167) ++k;
      if (c.uObject == 168) out.push_back(k);
    }
    return out;
  }
  COrv7HudAsmPath view;
  COrv7AsmPath path;
};

// The scale is 1 - d * d / 5000 squared, so 3535.5 gives 0.5 and 5000 leaves nothing to draw.
// Distance is horizontal: the player is 500 above the keys, and with height counted the 4999 row
// would be about 5024 away and show no marker.
TEST_F(PathTest, NoMarkerAtFiveThousandAndSideScaleByDistance) {
  Flying flying(&pilot);
  path.m_entries = {Keys(1)};
  path.m_anProgress = {0};
  struct Case {
    float fDistance;
    size_t nSides;
    float fScale;
  } cases[] = {{0.0f, 2, 1.0f}, {3535.5f, 2, 0.5f}, {4999.0f, 2, 1.0f - 4999.0f * 4999.0f / 25e6f}, {5000.0f, 0, 0.0f},
               {6000.0f, 0, 0.0f}};
  for (const Case& c : cases) {
    pilot.m_current.m_vPosition = {0.0f, 500.0f, 10.0f - c.fDistance, 1.0f};
    rec.calls.clear();
    view.DrawTubeMarkers(&path);
    const std::vector<DrawCall> sides = rec.Of(DrawCall::kObject, 169);
    ASSERT_EQ(sides.size(), c.nSides) << c.fDistance;
    EXPECT_EQ(rec.Of(DrawCall::kObject, 167).size(), c.nSides / 2) << c.fDistance;
    for (const DrawCall& s : sides) {
      EXPECT_NEAR(s.fValue, c.fScale, 1e-4f) << c.fDistance;
      EXPECT_EQ(s.uColour >> 24, 0xFFu);
    }
  }
}

// The band is 19 keys long and moves 100 keys per second, so half a second takes it from key 1 to
// key 51. The keys are split 40 and 60 to show that the numbering does not start again with the
// second entry.
TEST_F(PathTest, PulseBandCoversKeysOneToNineteenAtZeroAndFiftyOneToSixtyNineAtHalfASecond) {
  Flying flying(&pilot);
  path.m_entries = {Keys(40), Keys(60)};
  path.m_anProgress = {0, 1};
  for (float fTimer : {0.0f, 0.5f}) {
    view.m_fTimer = fTimer;
    rec.calls.clear();
    view.DrawTubeMarkers(&path);
    const int nFirst = fTimer == 0.0f ? 1 : 51;
    std::vector<int> expected;
    for (int k = nFirst; k < nFirst + 19; ++k) expected.push_back(k);
    EXPECT_EQ(PulsedKeys(), expected) << fTimer;
    EXPECT_EQ(rec.Of(DrawCall::kObject, 167).size(), 100u);
    EXPECT_EQ(rec.Of(DrawCall::kObject, 169).size(), 100u);  // odd keys, two sides each
  }
}

// Of four keys only the two odd ones carry side markers, which makes 2 * 2 = 4.
TEST_F(PathTest, AttackLegKeysShowOnlyTheirSideMarkers) {
  Flying flying(&pilot);
  path.m_entries = {Keys(4, 0x40)};
  path.m_anProgress = {0};
  view.DrawTubeMarkers(&path);
  EXPECT_EQ(rec.Of(DrawCall::kObject, 169).size(), 4u);
  EXPECT_FALSE(rec.Has(DrawCall::kObject, 167));
  EXPECT_FALSE(rec.Has(DrawCall::kObject, 168));
}

// While flag 0x20 is off the timer stands still at 3.0. When the flag comes on it goes back to 0
// before the frame's 0.1 is added, and from then on it just counts.
TEST_F(PathTest, TimerRestartsWhenTheModeBegins) {
  Flying flying(&pilot);
  view.m_fTimer = 3.0f;
  view.Update(0.1f);
  EXPECT_FLOAT_EQ(view.m_fTimer, 3.0f);
  pilot.dfm.m_uFlags = 0x20;
  view.Update(0.1f);
  EXPECT_FLOAT_EQ(view.m_fTimer, 0.1f);
  view.Update(0.1f);
  EXPECT_FLOAT_EQ(view.m_fTimer, 0.2f);
}

TEST_F(PathTest, AllFlaggedRouteDrawsNothing) {
  Flying flying(&pilot);
  COrv7AsmPath::Entry e = Keys(20);
  // Moved away from the other keys, which all lie on the start point, so that the route has one
  // segment with a length to draw.
  e.keys.back() = {2.0f, 0.0f, 10.0f, 1.0f};
  path.m_entries = {e};
  path.m_anProgress = {0};
  path.m_bAllFlagged = 1;
  view.DrawRoute(&path, {0.0f, 0.0f, 10.0f, 1.0f}, 0, 0xFF00FF00u, 0);
  EXPECT_TRUE(rec.calls.empty());
  path.m_bAllFlagged = 0;
  view.DrawRoute(&path, {0.0f, 0.0f, 10.0f, 1.0f}, 0, 0xFF00FF00u, 0);
  ASSERT_EQ(rec.Of(DrawCall::kArrow).size(), 1u);
  EXPECT_FLOAT_EQ(rec.Of(DrawCall::kArrow)[0].fValue, 1.0f);  // the final segment: arrow at its end
}

// A point behind the camera has no usable screen position, because dividing by a negative depth
// mirrors it. The segment therefore has to be cut: it runs from the centre at x 640 to the right
// edge at 1280, and the arrow sits on the cut piece.
TEST_F(PathTest, RouteToAKeyBehindTheCameraEndsAtTheScreenEdgeWithItsArrow) {
  Flying flying(&pilot);
  COrv7AsmPath::Entry e = Keys(20);
  e.keys.back() = {5.0f, 0.0f, -10.0f, 1.0f};
  path.m_entries = {e};
  path.m_anProgress = {0};
  view.DrawRoute(&path, {0.0f, 0.0f, 10.0f, 1.0f}, 0, 0xFF00FF00u, 0);
  const std::vector<DrawCall> arrows = rec.Of(DrawCall::kArrow);
  ASSERT_EQ(arrows.size(), 1u);
  ASSERT_EQ(arrows[0].points.size(), 2u);
  EXPECT_FLOAT_EQ(arrows[0].points[0].x, 640.0f);
  EXPECT_NEAR(arrows[0].points[1].x, 1280.0f, 1e-2f);
  EXPECT_NEAR(arrows[0].points[1].y, 360.0f, 1e-2f);
  EXPECT_EQ(arrows[0].nLayer, 2);
}

}  // namespace
