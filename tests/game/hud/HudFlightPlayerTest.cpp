// The flight player part: speed smoothing, units, heading tape, pitch ladder and the weapon and
// countermeasure blocks.
#include <gtest/gtest.h>

#include <cmath>

#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/hud/HudFlightPlayer.h"
#include "game/hud/HudParameter.h"
#include "save/SettingParamList.h"
#include "HudFlightRecorder.h"
#include "HudTestEnv.h"
#include "fakes/EquipmentSlotFake.h"

namespace {

using hudtest::DrawCall;

// Sets setting 201 for the test and puts the settings back afterwards.
class Units {
public:
  // The copy is taken before SetValue, so m_saved holds the old value of 201. Two of these in one
  // scope would nest; a test that needs both unit systems ends the first in its own block.
  explicit Units(int32_t nValue) {
    GetCurrentSettingParamList().CopyTo(m_saved);
    GetCurrentSettingParamList().SetValue(201, nValue);
  }
  ~Units() { m_saved.CopyTo(GetCurrentSettingParamList()); }
  Units(const Units&) = delete;
  Units& operator=(const Units&) = delete;

private:
  // The whole list is kept, so a change to another setting during the test is undone as well.
  COrv7SettingParamList m_saved;
};

// Fixture for the flight player part. The recorder is declared before the part, so it is already
// the installed draw sink when the part is built and still installed when the part is destroyed.
class HudFlightPlayerTest : public hudtest::HudTest {
protected:
  // Takes km/h and stores metres per second: 720 becomes 200. The velocity lies along x whatever
  // heading is set, so only its length is meaningful here.
  void SetSpeedKmh(float f) { pilot.m_vVelocity = {f / 3.6f, 0.0f, 0.0f, 0.0f}; }
  // Forward axis at heading h (h = 180 - atan2(x, z)).
  void SetHeading(float h) {
    // Inverts the heading formula, with 57.2957764 degrees to the radian. Heading 5 gives an angle
    // of 175 degrees and an axis of about (0.087, 0, -0.996), so heading 0 looks along -z.
    const float a = (180.0f - h) / 57.2957764f;
    pilot.m_current.m_mtxRotation.row[2] = {std::sin(a), 0.0f, std::cos(a), 0.0f};
  }

  hudtest::Pilot pilot;
  hudtest::DrawRecorder draw;
  COrv7HudFlightPlayer part;
};

// At 300 km/h per second a step of 0.5 s may move the reading by 150. From 400 it passes 550, 700
// and 850; the last 50 is less than a step, so it lands on 900 without overshooting.
TEST_F(HudFlightPlayerTest, ASpeedJumpClimbsThreeHundredPerSecondThenSnaps) {
  hudtest::Flying flying(&pilot);
  SetSpeedKmh(400.0f);
  part.Update(0.5f);
  EXPECT_NEAR(part.GetDisplayedSpeed(), 400.0f, 0.01f) << "the first reading is taken at once";
  SetSpeedKmh(900.0f);
  const float expected[] = {550.0f, 700.0f, 850.0f, 900.0f};
  for (float f : expected) {
    part.Update(0.5f);
    EXPECT_NEAR(part.GetDisplayedSpeed(), f, 0.05f);
  }
}

TEST_F(HudFlightPlayerTest, PlaneStatesAndOutOfPlayTakeTheSpeedAsItIs) {
  hudtest::Flying flying(&pilot);
  SetSpeedKmh(400.0f);
  part.Update(0.5f);
  SetSpeedKmh(900.0f);
  // In phase 3 Update leaves the reading alone, so 400 stays although the aircraft already flies
  // at 900.
  g_pMissionManager->m_state.m_nPhase = 3;
  part.Update(0.5f);
  EXPECT_NEAR(part.GetDisplayedSpeed(), 400.0f, 0.01f) << "no update outside play";
  g_pMissionManager->m_state.m_nPhase = 2;
  // With this plane state bit the smoothing is bypassed. A smoothed step of 0.5 s would have shown
  // 550 instead of 900.
  pilot.m_hud.uPlaneState = 0x10000u;
  part.Update(0.5f);
  EXPECT_NEAR(part.GetDisplayedSpeed(), 900.0f, 0.05f);
}

TEST_F(HudFlightPlayerTest, SettingZeroShowsKnotsAndFeet) {
  {
    // The block ends this override before the second one is made, so each saves and restores the
    // original settings.
    Units units(0);
    // The readouts cut off the fraction: 1000 km/h is 539.96 knots and 1000 m is 3280.8 feet.
    // Rounding would give 540 and 3281.
    EXPECT_EQ(COrv7HudFlightPlayer::SpeedReadout(1000.0f), 539);
    EXPECT_EQ(COrv7HudFlightPlayer::AltitudeReadout(1000.0f), 3280);
    // Negative altitudes are held at zero rather than shown with a sign.
    EXPECT_EQ(COrv7HudFlightPlayer::AltitudeReadout(-20.0f), 0);
  }
  Units units(1);
  EXPECT_EQ(COrv7HudFlightPlayer::SpeedReadout(1000.0f), 1000);
  EXPECT_EQ(COrv7HudFlightPlayer::AltitudeReadout(1000.0f), 1000);
}

TEST_F(HudFlightPlayerTest, TheReadoutsAreFourWideInTheirStyles) {
  hudtest::Flying flying(&pilot);
  Units units(1);
  SetSpeedKmh(720.0f);
  pilot.m_current.m_vPosition.y = 1234.0f;
  // One short update is enough, because a first reading is not smoothed.
  part.Update(0.1f);
  part.Draw();
  const auto speed = draw.Of(DrawCall::kNumber, 11);
  ASSERT_EQ(speed.size(), 1u);
  EXPECT_EQ(speed[0].nValue, 720);
  EXPECT_EQ(speed[0].nWidth, 4);
  EXPECT_EQ(speed[0].nPad, 0);
  const auto altitude = draw.Of(DrawCall::kNumber, 17);
  ASSERT_EQ(altitude.size(), 1u);
  EXPECT_EQ(altitude[0].nValue, 1234);
  EXPECT_TRUE(draw.Has(DrawCall::kObject, 10));
  EXPECT_TRUE(draw.Has(DrawCall::kObject, 16));
  EXPECT_FALSE(draw.Has(DrawCall::kNumber, 25)) << "no heading tape in the third-person view";
}

TEST_F(HudFlightPlayerTest, HeadingFivePutsTheWestLetterAtMinusNinety) {
  hudtest::Flying flying(&pilot);
  SetHeading(5.0f);
  EXPECT_EQ(COrv7HudFlightPlayer::HeadingDegrees(pilot.m_current.m_mtxRotation.row[2]), 5);
  // Called directly, since Draw leaves the tape out in the third-person view.
  part.DrawHeadingTape({0.0f, 0.0f});
  const auto heading = draw.Of(DrawCall::kNumber, 25);
  ASSERT_EQ(heading.size(), 1u);
  EXPECT_EQ(heading[0].nValue, 5);
  EXPECT_EQ(heading[0].nWidth, 3);
  EXPECT_EQ(heading[0].nPad, 1);
  const auto west = draw.Of(DrawCall::kObject, 28);
  ASSERT_EQ(west.size(), 1u);
  // The tape runs at one pixel per degree, so a mark m lies at 640 + (m - heading): here 640 +
  // (-90 - 5) = 545.
  EXPECT_FLOAT_EQ(west[0].at.x, 640.0f - 95.0f) << "mark -90 lies 95 degrees left of 5";
  EXPECT_FLOAT_EQ(west[0].at.y, 193.0f);
  EXPECT_FALSE(draw.Has(DrawCall::kObject, 26)) << "north lies under the box";
  EXPECT_EQ(draw.Of(DrawCall::kObject, 24).size(), 4u) << "marks -60, -30, 30 and 60; 90 is east";
  EXPECT_TRUE(draw.Has(DrawCall::kObject, 27));
}

TEST_F(HudFlightPlayerTest, HeadingFortyShowsNorthLeftOfTheBox) {
  hudtest::Flying flying(&pilot);
  SetHeading(40.0f);
  part.DrawHeadingTape({0.0f, 0.0f});
  const auto north = draw.Of(DrawCall::kObject, 26);
  ASSERT_EQ(north.size(), 1u);
  // North is 40 degrees to the left, at 640 - 40, which is far enough out to clear the box; at
  // heading 5 it was not.
  EXPECT_FLOAT_EQ(north[0].at.x, 600.0f);
}

TEST_F(HudFlightPlayerTest, PitchZeroDrawsMinusTenToTenWithTheNegativesDashed) {
  hudtest::Flying flying(&pilot);
  part.DrawPitchLadder({0.0f, 0.0f}, 0.0f);
  const auto lines = draw.Of(DrawCall::kLines);
  // Five pitch values with a left and a right half each. The loop below relies on the calls coming
  // in rising pitch with both halves of a value side by side.
  ASSERT_EQ(lines.size(), 10u);
  const int32_t values[] = {-10, -5, 0, 5, 10};
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t v = values[i];
    for (int32_t side = 0; side < 2; ++side) {
      const DrawCall& c = lines[i * 2 + side];
      // Twelve pixels per degree around y = 350: pitch 10 lies at 230 and pitch -10 at 470.
      EXPECT_FLOAT_EQ(c.points[0].y, 350.0f - 12.0f * v) << v;
      EXPECT_EQ(c.bDashed, v < 0) << v;
      EXPECT_EQ(c.nLayer, 2);
      // This must stop the test on a wrong count, because points[2] is read next and a two-point
      // line has no such entry.
      ASSERT_EQ(c.nValue, v == 0 ? 2 : 3) << "only the horizon has no tick";
      if (v != 0) {
        // Screen y grows downwards. Lines below the horizon turn their tick up (-10) and lines
        // above it turn theirs down (+10).
        EXPECT_FLOAT_EQ(c.points[2].y - c.points[1].y, v < 0 ? -10.0f : 10.0f) << "towards the horizon";
      }
    }
  }
  const auto left = draw.Of(DrawCall::kNumber, 22);
  ASSERT_EQ(left.size(), 5u);
  // The first label belongs to the -10 line, so the number is drawn without its sign.
  EXPECT_EQ(left[0].nValue, 10);
  EXPECT_FLOAT_EQ(left[0].at.x, 640.0f - 105.0f);
  EXPECT_EQ(draw.Of(DrawCall::kNumber, 23).size(), 5u);
}

TEST_F(HudFlightPlayerTest, DisplayFlagsHideTheWeaponAndFlareBlocksApart) {
  hudtest::Flying flying(&pilot);
  CEquipmentSlotFake special(6);
  special.m_nLauncherCount = 2;
  special.m_afReload[0] = 1.0f;
  special.m_afReload[1] = 0.25f;
  special.SetCount(12);
  COrv7ObjEquipment_Flare flares(72, nullptr);
  flares.SetAmmo(30, 30);
  PutSelected(pilot.m_weapons, &special, 1);
  pilot.m_weapons.m_pFlare = &flares;
  COrv7HudParameter& parameter = hud->GetParameter();
  const struct {
    uint32_t uFlags;
    bool bWeapon;
    bool bFlares;
  } cases[] = {{0u, true, true}, {0x4000u, false, true}, {0x8000u, true, false}};
  for (const auto& c : cases) {
    draw.calls.clear();
    // Both bits are cleared first, otherwise the flag of the previous case would hide its block in
    // this one too.
    parameter.ClearFlag(0xC000u);
    parameter.SetFlag(c.uFlags);
    part.DrawWeaponBlock();
    EXPECT_EQ(draw.Has(DrawCall::kObject, 401), c.bWeapon) << c.uFlags;
    // One gauge per launcher, and the slot was given two.
    EXPECT_EQ(draw.Of(DrawCall::kGauge, 406).size(), c.bWeapon ? 2u : 0u) << c.uFlags;
    EXPECT_EQ(draw.Has(DrawCall::kNumber, 411), c.bWeapon) << c.uFlags;
    EXPECT_EQ(draw.Has(DrawCall::kObject, 450), c.bFlares) << c.uFlags;
    EXPECT_EQ(draw.Has(DrawCall::kNumber, 451), c.bFlares) << c.uFlags;
  }
  // The last case left 0x8000 set; the values are checked with neither block hidden.
  parameter.ClearFlag(0xC000u);
  draw.calls.clear();
  part.DrawWeaponBlock();
  const auto gauges = draw.Of(DrawCall::kGauge, 406);
  ASSERT_EQ(gauges.size(), 2u);
  EXPECT_FLOAT_EQ(gauges[1].fValue, 0.25f);
  EXPECT_EQ(gauges[1].uColour >> 24, 0xFFu) << "gauges are opaque";
  EXPECT_EQ(draw.Of(DrawCall::kNumber, 411)[0].nValue, 12);
}

TEST_F(HudFlightPlayerTest, ABusyCountermeasureSlotBlinksOverSixTenths) {
  hudtest::Flying flying(&pilot);
  COrv7ObjEquipment_Flare flares(72, nullptr);
  flares.SetAmmo(30, 30);
  flares.m_fCooldown = 0.5f;  // between two releases
  pilot.m_weapons.m_pFlare = &flares;
  COrv7HudParameter& parameter = hud->GetParameter();
  const struct {
    float fClock;
    bool bShown;
  } cases[] = {{0.1f, false}, {0.4f, true}, {0.7f, false}, {1.0f, true}};
  for (const auto& c : cases) {
    draw.calls.clear();
    // The clock is set by hand, so the blink phase does not depend on any update. The cases fit a
    // period of 0.6 with the hidden part first: 0.7 behaves like 0.1 and 1.0 like 0.4.
    parameter.m_fClock = c.fClock;
    part.DrawWeaponBlock();
    EXPECT_EQ(draw.Has(DrawCall::kObject, 125), c.bShown) << c.fClock;
    // The count stays away in both phases while the slot is busy, not just when the blinking
    // object is off.
    EXPECT_FALSE(draw.Has(DrawCall::kNumber, 451));
  }
}

}  // namespace
