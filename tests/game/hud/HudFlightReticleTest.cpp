// The flight reticle's gun target search and heat gauges, and the lock-on seeker's tone states.
#include <gtest/gtest.h>

#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/hud/HudFlightReticle.h"
#include "game/hud/HudLockonSeeker.h"
#include "game/hud/HudParameter.h"
#include "game/mission/MissionSound.h"
#include "game/object/core/ObjBase.h"
#include "HudFlightRecorder.h"
#include "HudTestEnv.h"
#include "fakes/EquipmentSlotFake.h"

namespace {

using hudtest::DrawCall;

// An aircraft at (x z, 0, z): x in projection units (0.02 is 12.8 pixels off the centre).
class Aircraft : public ORV::COrv7ObjBase {
public:
  Aircraft(int32_t nSide, float x, float z) {
    m_nKind = ORV::kObjKindAircraft;
    m_nCategory = ORV::kObjCategoryAircraft;
    m_nSide = nSide;
    m_uState |= kActivated;
    m_current.m_mtxRotation.SetIdentity();
    // Sideways offset grows with distance, so x / z stays x. With x = 0.02 an aircraft at 1200
    // sits 24 to the side and one at 1300 sits 26, both at the same place on the screen.
    m_current.m_vPosition = {x * z, 0.0f, z, 1.0f};
  }
};

// Fixture for the reticle. The fixed 1280 by 720 screen puts the centre at (640, 360), which the
// expected positions and pixel offsets rely on.
class HudFlightReticleTest : public hudtest::HudTest {
protected:
  void SetUp() override {
    hudtest::HudTest::SetUp();
    // Makes side 2 the enemy and side 1 friendly in the tests below.
    pilot.m_nSide = 1;
    pilot.m_hud.bGunTrigger = 1;
  }

  hudtest::Screen screen{1280.0f, 720.0f};
  hudtest::Pilot pilot;
  hudtest::DrawRecorder draw;
  COrv7HudFlightReticle reticle;
};

TEST_F(HudFlightReticleTest, AnEnemyWithinGunRangeUnderTheReticleBecomesTheTarget) {
  const struct {
    float fDistance;
    bool bTarget;
  } cases[] = {{1200.0f, true}, {1300.0f, false}};
  for (const auto& c : cases) {
    // Made anew for each case and before flying, so it is unregistered before it is destroyed and
    // cannot count as a target in the next case.
    Aircraft enemy(2, 0.02f, c.fDistance);
    hudtest::Flying flying(&pilot);
    flying.Add(&enemy);
    draw.calls.clear();
    // Update picks the target and Draw takes the mark's colour from that result, so the order
    // matters.
    reticle.Update(0.016f);
    reticle.Draw();
    // 50000 is the id that stands for no target.
    EXPECT_EQ(hud->GetParameter().m_nGunTargetId, c.bTarget ? enemy.m_nObjId : 50000) << c.fDistance;
    const auto marks = draw.Of(DrawCall::kObject, 141);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_FLOAT_EQ(marks[0].at.x, 640.0f);
    EXPECT_FLOAT_EQ(marks[0].at.y, 360.0f);
    EXPECT_EQ(marks[0].uColour, c.bTarget ? hud->GetParameter().m_uAlertColour : hud->GetParameter().m_uNormalColour)
        << c.fDistance;
  }
}

TEST_F(HudFlightReticleTest, FriendsAndFarFromTheReticleAreNoTarget) {
  // Dead centre and in range, so its side alone rules it out; the other is an enemy in range and
  // fails by its offset alone.
  Aircraft friendly(1, 0.0f, 1000.0f);
  Aircraft wide(2, 0.04f, 1000.0f);  // 25.6 pixels off
  hudtest::Flying flying(&pilot);
  flying.Add(&friendly);
  flying.Add(&wide);
  reticle.Update(0.016f);
  EXPECT_EQ(hud->GetParameter().m_nGunTargetId, 50000);
  EXPECT_EQ(reticle.m_uOnTarget, 0u);
}

TEST_F(HudFlightReticleTest, TheNearestOnScreenWins) {
  // In space a is nearer, 900 against 1100, but it lies 12.8 pixels off the centre and b 6.4. The
  // offset on the screen decides.
  Aircraft a(2, 0.02f, 900.0f), b(2, -0.01f, 1100.0f);
  hudtest::Flying flying(&pilot);
  flying.Add(&a);
  flying.Add(&b);
  reticle.Update(0.016f);
  EXPECT_EQ(hud->GetParameter().m_nGunTargetId, b.m_nObjId);
}

TEST_F(HudFlightReticleTest, HeatFillsTheTwoGauges) {
  const struct {
    float fHeat;
    float fFirst;
    float fSecond;
  } cases[] = {{0.5f, 0.75f, 0.0f}, {0.8f, 1.0f, 0.4f}, {1.0f, 1.0f, 1.0f}};
  hudtest::Flying flying(&pilot);
  for (const auto& c : cases) {
    pilot.m_hud.fGunHeat = c.fHeat;
    draw.calls.clear();
    reticle.Update(0.016f);
    reticle.Draw();
    const auto first = draw.Of(DrawCall::kGauge, 143), second = draw.Of(DrawCall::kGauge, 144);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(first[0].fValue, c.fFirst, 1e-5f) << c.fHeat;
    EXPECT_NEAR(second[0].fValue, c.fSecond, 1e-5f) << c.fHeat;
  }
}

TEST_F(HudFlightReticleTest, TheWarningBlinksBelowFullHeatAndStaysAtFullHeat) {
  hudtest::Flying flying(&pilot);
  COrv7HudParameter& parameter = hud->GetParameter();
  const struct {
    float fHeat;
    float fClock;
    bool bShown;
  } cases[] = {{0.8f, 0.1f, false}, {0.8f, 0.3f, true}, {1.0f, 0.1f, true}, {0.5f, 0.3f, false}};
  for (const auto& c : cases) {
    pilot.m_hud.fGunHeat = c.fHeat;
    parameter.m_fClock = c.fClock;
    draw.calls.clear();
    reticle.Update(0.016f);
    reticle.Draw();
    EXPECT_EQ(!draw.Of(DrawCall::kTextId).empty(), c.bShown) << c.fHeat << " " << c.fClock;
  }
}

TEST_F(HudFlightReticleTest, ConditionFourHidesTheReticle) {
  hudtest::Flying flying(&pilot);
  pilot.m_nCondition = 4;
  reticle.Update(0.016f);
  reticle.Draw();
  EXPECT_EQ(reticle.m_uShow, 0u);
  // Nothing at all is recorded, so the gauges disappear along with the reticle mark.
  EXPECT_TRUE(draw.calls.empty());
}

class HudLockonSeekerTest : public hudtest::HudTest {
protected:
  // Fills the candidates from index 0 and sets the count to the list's length. Placement and
  // screen position are not touched; a test that draws sets them afterwards.
  void SetCandidates(std::initializer_list<std::pair<float, bool>> list) {
    int32_t i = 0;
    for (const auto& c : list) {
      pilot.m_lockon.m_aCandidates[i].fProgress = c.first;
      pilot.m_lockon.m_aCandidates[i].bLocked = c.second ? 1 : 0;
      ++i;
    }
    pilot.m_lockon.m_nCandidates = i;
  }
  // The counter is static and runs on from test to test, so the tests compare against its value at
  // the start.
  int32_t Requests() const { return COrv7MissionSound::s_nLockToneRequests - nRequestsBefore; }

  hudtest::Pilot pilot;
  hudtest::DrawRecorder draw;
  COrv7HudLockonSeeker seeker;
  // Initialised after the seeker, so a request made while building it would not be counted.
  int32_t nRequestsBefore = COrv7MissionSound::s_nLockToneRequests;
};

TEST_F(HudLockonSeekerTest, LockingOneThenBothRequestsOneToneEach) {
  hudtest::Flying flying(&pilot);
  SetCandidates({{1.0f, true}, {0.0f, false}});
  seeker.Update(0.016f);
  EXPECT_EQ(seeker.GetState(), COrv7HudLockonSeeker::kLocking);
  EXPECT_EQ(COrv7MissionSound::s_nLockToneCue, 16);
  // Same candidates, same state: a tone is requested on a change, not on each update.
  seeker.Update(0.016f);
  EXPECT_EQ(Requests(), 1) << "no request without a change";
  SetCandidates({{1.0f, true}, {1.0f, true}});
  seeker.Update(0.016f);
  EXPECT_EQ(seeker.GetState(), COrv7HudLockonSeeker::kLocked);
  EXPECT_EQ(COrv7MissionSound::s_nLockToneCue, 15);
  EXPECT_EQ(Requests(), 2);
}

TEST_F(HudLockonSeekerTest, ASpecialWeaponAsksToneTwentyForSixteen) {
  hudtest::Flying flying(&pilot);
  CEquipmentSlotFake special;
  // Being selectable is not enough. The first update still asks for cue 16; 20 comes after
  // SelectSlot.
  pilot.m_weapons.m_apSelectable[1] = &special;
  SetCandidates({{0.5f, false}});
  seeker.Update(0.016f);
  EXPECT_EQ(COrv7MissionSound::s_nLockToneCue, 16);
  pilot.m_weapons.SelectSlot(1);
  seeker.Update(0.016f);
  EXPECT_EQ(seeker.GetState(), COrv7HudLockonSeeker::kSpecialLocking);
  EXPECT_EQ(COrv7MissionSound::s_nLockToneCue, 20);
  EXPECT_EQ(Requests(), 2);
}

TEST_F(HudLockonSeekerTest, CandidatesWithoutProgressAndSuppressionStopTheTone) {
  hudtest::Flying flying(&pilot);
  SetCandidates({{0.0f, false}, {0.0f, false}});
  seeker.Update(0.016f);
  EXPECT_EQ(seeker.GetState(), COrv7HudLockonSeeker::kIdle);
  EXPECT_EQ(Requests(), 0);
  SetCandidates({{1.0f, true}});
  seeker.Update(0.016f);
  hud->GetParameter().SetFlag(COrv7HudParameter::kFlagDrawingSuppressed);
  seeker.Update(0.016f);
  EXPECT_EQ(seeker.GetState(), COrv7HudLockonSeeker::kIdle);
  EXPECT_EQ(COrv7MissionSound::s_nLockToneKind, 0);
  // Stopping counts as a request too: one for the lock and one for the stop.
  EXPECT_EQ(Requests(), 2);
}

TEST_F(HudLockonSeekerTest, PlacedCandidatesDrawTheirMarkerInTheAlertColour) {
  hudtest::Flying flying(&pilot);
  SetCandidates({{1.0f, true}, {0.5f, false}});
  // Placed is set for the first candidate alone. The second has progress but no place on the
  // screen, so it draws no marker.
  pilot.m_lockon.m_aCandidates[0].bPlaced = 1;
  pilot.m_lockon.m_aCandidates[0].screen = {100.0f, 200.0f};
  // No Update is needed before this, as the markers come from the candidates themselves.
  seeker.Draw();
  const auto marks = draw.Of(DrawCall::kObject, 100);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_FLOAT_EQ(marks[0].at.x, 100.0f);
  EXPECT_EQ(marks[0].uColour, hud->GetParameter().m_uAlertColour);
  EXPECT_FALSE(draw.Has(DrawCall::kObject, 101));
}

}  // namespace
