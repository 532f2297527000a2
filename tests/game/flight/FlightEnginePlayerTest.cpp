/*
 * Runs one player flight engine on a bare owner object and checks the state left behind after
 * single frame steps. Data comes in through the stick setters, the settings list, the flags and
 * the owner's pose, and Step turns it into a new pose, messages and cleared inputs. Both sides
 * hold a pose: in standard control the engine's own is carried forward and written to the owner,
 * in expert control the owner's is moved and copied back. The settings list and the stick level
 * outlive a test, so the fixture empties the list and brings the level into line before and after
 * each one.
 */
#include "game/flight/FlightEnginePlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fakes/HudRequestsFake.h"
#include "game/camera/CameraGameDirector.h"
#include "game/object/core/ObjBase.h"
#include "save/SettingParamList.h"

using ORV::COrv6FlightEnginePlayer;

namespace {

constexpr float kFlightEnginePlayerDt = 1.0f / 60.0f;

// A pose turned about its own axes and placed away from the origin.
void PlacePose(zylib::CZyLocator& pose, float fYaw, const zylib::Vector4& position) {
  // Clearing the rotation first makes the yaw absolute, because a pose may be placed several times
  // in one test and turns would add up otherwise. A yaw of 0.7 gives row 2, the forward row, x =
  // sin 0.7 = 0.644 and z = cos 0.7 = 0.765.
  pose.m_mtxRotation.SetIdentity();
  pose.RotateY(fYaw);
  pose.m_vPosition = position;
}

// Starts level at 3000 m with an empty settings list. The owner gets its pose before the engine is
// reset, because a reset reads the forward row from it.
class FlightEnginePlayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    GetCurrentSettingParamList().Clear();
    owner.m_next.m_mtxRotation.SetIdentity();
    owner.m_next.m_vPosition = {0.0f, 3000.0f, 0.0f, 1.0f};
    // The owner has to be attached before Reset, which also takes the stick level from the
    // settings list cleared above.
    engine.SetOwner(&owner);
    engine.Reset();
  }
  void TearDown() override {
    GetCurrentSettingParamList().Clear();
    // The level is read through a static method and is not tied to this engine. Emptying the list
    // does not change it until an engine steps or resets, hence one more step here.
    engine.Step(kFlightEnginePlayerDt, true);  // the level back to the empty list's
  }

  // Declared before the engine, so it is destroyed after it and the engine's owner pointer stays
  // valid for the engine's whole life.
  ORV::COrv7ObjBase owner;
  COrv6FlightEnginePlayer engine;
};

}  // namespace

TEST_F(FlightEnginePlayerTest, ConstructionTakesTheRecord) {
  COrv6FlightEnginePlayer e;
  const ORV::FlightParameters& d = ORV::GetDefaultFlightParameters();
  EXPECT_EQ(e.GetOwner(), nullptr);
  EXPECT_TRUE(e.m_standardControl);
  EXPECT_FALSE(e.m_hasAfterburner);
  EXPECT_FLOAT_EQ(e.m_speedMax, d.speedMax);
  EXPECT_FLOAT_EQ(e.m_speedCruise, d.speedCrusing);
  // The starting caps and rates come from row 5 of the speed table.
  EXPECT_FLOAT_EQ(e.m_rollCap, d.speedRot[5].z);
  EXPECT_FLOAT_EQ(e.m_speed, d.speedCrusing);
  EXPECT_FLOAT_EQ(e.m_localVelocity.z, d.speedCrusing);
  // The drift part points into this engine's own parameter copy, so a later change to that copy
  // reaches it with no second assignment.
  EXPECT_EQ(e.m_drift.m_params, &e.m_params.drift);
  EXPECT_EQ(e.m_noseFollow, 4.0f);
  EXPECT_EQ(e.m_hitSpeedCap, 2160.0f);
  EXPECT_EQ(e.m_surfaceKind, -1);
  EXPECT_EQ(e.m_mass, 14000.0f);
  EXPECT_FLOAT_EQ(e.GetRotRate0(), d.speedRot[5].x);
  // The numbering does not follow x, y, z: rate 1 is the z column and rate 2 the y column.
  EXPECT_FLOAT_EQ(e.GetRotRate1(), d.speedRot[5].z);
  EXPECT_FLOAT_EQ(e.GetRotRate2(), d.speedRot[5].y);
  // Stepping without an owner leaves the zero pose as it is.
  e.Step(kFlightEnginePlayerDt, true);
  EXPECT_EQ(e.m_pose.m_mtxRotation.row[0].x, 0.0f);
  // Normalising a zero row would divide 0 by 0, and the resulting NaN would then spread through
  // later steps.
  EXPECT_FALSE(std::isnan(e.m_pose.m_mtxRotation.row[1].y));
}

// Bad numbers in the engine and in the owner's pose have to be gone by the end of the step that
// meets them, since one NaN spreads through every sum it enters.
TEST_F(FlightEnginePlayerTest, NaNSpeedIsZeroInTheSameFrame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  engine.m_speed = nan;
  engine.m_localVelocity.x = std::numeric_limits<float>::infinity();
  engine.m_thrustLevel = nan;
  // This value is finite, so a test for NaN and infinity alone would let it through; it must be
  // zeroed for its size.
  engine.m_travelDir.y = 1e30f;
  owner.m_next.m_vPosition.x = nan;
  // In expert control the step works on the owner's pose itself, so the NaN placed there is really
  // met.
  engine.m_standardControl = false;
  engine.Step(kFlightEnginePlayerDt, true);
  EXPECT_EQ(engine.m_speed, 0.0f);
  EXPECT_EQ(engine.m_localVelocity.x, 0.0f);
  EXPECT_EQ(engine.m_thrustLevel, 0.0f);
  EXPECT_EQ(engine.m_travelDir.y, 0.0f);
  EXPECT_EQ(owner.m_next.m_vPosition.x, 0.0f);
  // Only x was bad. The height must not be drawn in with it.
  EXPECT_FALSE(std::isnan(owner.m_next.m_vPosition.y));
}

TEST_F(FlightEnginePlayerTest, ControlsOffClearsStallAndBuffet) {
  engine.m_flags |= COrv6FlightEnginePlayer::kStalled | COrv6FlightEnginePlayer::kBuffet |
                    COrv6FlightEnginePlayer::kLevelHeld;
  engine.m_stall = 1.0f;
  engine.m_buffet = 0.5f;
  engine.Step(kFlightEnginePlayerDt, false);
  EXPECT_EQ(engine.m_stall, 0.0f);
  EXPECT_EQ(engine.m_buffet, 0.0f);
  EXPECT_EQ(engine.m_flags & (COrv6FlightEnginePlayer::kStalled | COrv6FlightEnginePlayer::kBuffet |
                              COrv6FlightEnginePlayer::kLevelHeld),
            0u);
  // The flag follows the second argument of the latest Step: false sets it and the next true
  // clears it.
  EXPECT_NE(engine.m_flags & COrv6FlightEnginePlayer::kControlsOff, 0u);
  engine.Step(kFlightEnginePlayerDt, true);
  EXPECT_EQ(engine.m_flags & COrv6FlightEnginePlayer::kControlsOff, 0u);
}

// The forward velocity is multiplied by the wanted speed over the current speed, and the speed is
// then taken from the velocity.
TEST_F(FlightEnginePlayerTest, SetSpeedScalesTheForwardVelocity) {
  engine.m_speed = 150.0f;
  engine.m_localVelocity.z = 150.0f;
  engine.SetSpeed(300.0f);
  EXPECT_FLOAT_EQ(engine.m_localVelocity.z, 300.0f);
  EXPECT_FLOAT_EQ(engine.m_speed, 300.0f);
  engine.m_localVelocity.z = 40.0f;  // forward velocity and speed apart: scaled by the ratio
  // The ratio is 600 / 300 = 2, so 40 becomes 80, and the speed ends at 80 and not at the 600
  // asked for.
  engine.SetSpeed(600.0f);
  EXPECT_FLOAT_EQ(engine.m_localVelocity.z, 80.0f);
  EXPECT_FLOAT_EQ(engine.m_speed, 80.0f);
  // A speed of 0 gives no ratio to scale by, so the forward velocity takes the wanted value
  // directly.
  engine.m_speed = 0.0f;
  engine.SetSpeed(120.0f);
  EXPECT_FLOAT_EQ(engine.m_localVelocity.z, 120.0f);
  EXPECT_FLOAT_EQ(engine.m_speed, 120.0f);
}

// The setters scale the stick by the level in force at the time of the call, with separate pitch
// and roll factors that also depend on the control mode.
TEST_F(FlightEnginePlayerTest, SensitivityLevelFromTheSettings) {
  struct Case {
    int32_t nLevel;
    bool bStandard;
    float fPitch, fRoll;
  };
  // The expected values are for a stick of 0.5. Level 1 in expert control thus scales pitch by
  // 0.36 / 0.5 = 0.72 and roll by 0.42 / 0.5 = 0.84. Level 0 silences the stick, while 3, 5 and -1
  // leave it as it is.
  const Case cases[] = {
      {5, true, 0.5f, 0.5f}, {3, false, 0.5f, 0.5f},     {0, true, 0.0f, 0.0f},
      {1, true, 0.4f, 0.4f}, {1, false, 0.36f, 0.42f},   {2, true, 0.415f, 0.44f},
      {2, false, 0.4f, 0.44f}, {-1, true, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    GetCurrentSettingParamList().SetValue(115, c.nLevel);
    engine.m_standardControl = c.bStandard;
    engine.Step(kFlightEnginePlayerDt, true);  // the level is taken at the end of the step
    EXPECT_EQ(COrv6FlightEnginePlayer::GetStickSensitivityLevel(), c.nLevel);
    // The inputs go in after the step, because a step both takes the new level and clears the
    // inputs.
    engine.SetPitchInput(0.5f);
    engine.SetRollInput(0.5f);
    EXPECT_FLOAT_EQ(engine.m_pitchInput, c.fPitch) << c.nLevel << " " << c.bStandard;
    EXPECT_FLOAT_EQ(engine.m_rollInput, c.fRoll) << c.nLevel << " " << c.bStandard;
  }
  GetCurrentSettingParamList().SetValue(115, 3);
  engine.Step(kFlightEnginePlayerDt, true);
  // Level 3 does not scale, so this shows the clamp to the range -1 to 1 alone.
  engine.SetPitchInput(2.0f);
  EXPECT_EQ(engine.m_pitchInput, 1.0f);
  engine.SetRollInput(-2.0f);
  EXPECT_EQ(engine.m_rollInput, -1.0f);
  // Without a stored setting the level reads as absent and acts as 3.
  GetCurrentSettingParamList().Clear();
  engine.Step(kFlightEnginePlayerDt, true);
  engine.SetPitchInput(0.5f);
  EXPECT_FLOAT_EQ(engine.m_pitchInput, 0.5f);
}

// A step uses up its inputs, so a caller has to set them again before each one; a stick that is
// not set counts as released.
TEST_F(FlightEnginePlayerTest, InputsAreFrameScoped) {
  engine.SetPitchInput(0.5f);
  engine.SetYawInput(0.5f);
  engine.SetThrottleInput(1.0f);
  // These two are per-frame requests as well and lapse unless they are renewed.
  engine.m_pitchTurnGain = 1.0f;
  engine.m_speedCapOn = 1.0f;
  engine.Step(kFlightEnginePlayerDt, true);
  EXPECT_EQ(engine.m_pitchInput + engine.m_yawInput + engine.m_throttleInput, 0.0f);
  EXPECT_EQ(engine.m_pitchTurnGain + engine.m_speedCapOn, 0.0f);
}

TEST_F(FlightEnginePlayerTest, ScaleEngineParametersAppliesOnce) {
  // A copy, not a reference, so that it keeps the values from before the scaling.
  const ORV::FlightParameters before = engine.m_params;
  engine.ScaleEngineParameters(2.0f, 3.0f, 4.0f, 5.0f);
  // The first call latches m_engineParamApplied and this one is ignored. Were it applied too, the
  // x column would end at 14 times its start value and not at 2.
  engine.ScaleEngineParameters(7.0f, 7.0f, 7.0f, 7.0f);
  EXPECT_TRUE(engine.m_engineParamApplied);
  // The first two factors go to the pitch and roll columns of all ten speed rows; the yaw column
  // is left alone.
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(engine.m_params.speedRot[i].x, before.speedRot[i].x * 2.0f);
    EXPECT_FLOAT_EQ(engine.m_params.speedRot[i].y, before.speedRot[i].y);
    EXPECT_FLOAT_EQ(engine.m_params.speedRot[i].z, before.speedRot[i].z * 3.0f);
  }
  EXPECT_FLOAT_EQ(engine.m_params.standardYawNormal, before.standardYawNormal * 4.0f);
  EXPECT_FLOAT_EQ(engine.m_params.stdArtificialRoll, before.stdArtificialRoll * 5.0f);
  EXPECT_FLOAT_EQ(engine.m_params.standardYawDfm, before.standardYawDfm);
}

TEST_F(FlightEnginePlayerTest, StallAltitudeOverride) {
  EXPECT_FALSE(engine.m_stallAltOverride);
  engine.SetStallAltitudeOverride(8000.0f);
  EXPECT_TRUE(engine.m_stallAltOverride);
  EXPECT_EQ(engine.m_stallAltOverrideValue, 8000.0f);
  // Clearing drops the stored altitude along with the switch, so the old 8000 cannot come back if
  // only the switch is set later.
  engine.ClearStallAltitudeOverride();
  EXPECT_FALSE(engine.m_stallAltOverride);
  EXPECT_EQ(engine.m_stallAltOverrideValue, 0.0f);
}

TEST_F(FlightEnginePlayerTest, FirstStandardStepAfterResetCopiesTheOwnersPose) {
  // One step moves the pose by about 2.8 m along its heading and turns it very little.
  PlacePose(owner.m_next, 0.7f, {100.0f, 2000.0f, -50.0f, 1.0f});
  engine.ResetState();
  engine.Step(kFlightEnginePlayerDt, true);
  EXPECT_NEAR(engine.m_pose.m_vPosition.y, 2000.0f, 0.1f);
  // At about 167 m/s a step of 1/60 s covers 2.78 m, so x should be near 100 + 2.78 * 0.644 =
  // 101.8.
  EXPECT_NEAR(engine.m_pose.m_vPosition.x, 100.0f + 2.78f * std::sin(0.7f), 0.1f);
  EXPECT_NEAR(engine.m_pose.m_mtxRotation.row[2].x, std::sin(0.7f), 1e-3f);
  // The comparison is exact because the owner receives the finished pose itself, not a second
  // calculation of it.
  EXPECT_EQ(owner.m_next.m_vPosition.x, engine.m_pose.m_vPosition.x);
  EXPECT_EQ(owner.m_next.m_mtxRotation.row[2].x, engine.m_pose.m_mtxRotation.row[2].x);
  // Later steps keep the engine's pose: an outside change of the owner's pose is overwritten.
  PlacePose(owner.m_next, -0.3f, {0.0f, 10.0f, 0.0f, 1.0f});
  engine.Step(kFlightEnginePlayerDt, true);
  EXPECT_NEAR(owner.m_next.m_vPosition.y, 2000.0f, 0.1f);
  EXPECT_NEAR(owner.m_next.m_mtxRotation.row[2].x, std::sin(0.7f), 1e-3f);
  // Until the next state reset.
  PlacePose(owner.m_next, -0.3f, {0.0f, 10.0f, 0.0f, 1.0f});
  engine.ResetState();
  engine.Step(kFlightEnginePlayerDt, true);
  EXPECT_NEAR(engine.m_pose.m_vPosition.y, 10.0f, 0.1f);
  EXPECT_NEAR(engine.m_pose.m_mtxRotation.row[2].x, std::sin(-0.3f), 1e-3f);
}

TEST_F(FlightEnginePlayerTest, ExpertStepMovesTheOwnerAndCopiesItBack) {
  // No state reset is needed after placing the owner here, since expert control starts each step
  // from the owner's pose.
  engine.m_standardControl = false;
  PlacePose(owner.m_next, 0.4f, {5.0f, 1500.0f, 6.0f, 1.0f});
  engine.Step(kFlightEnginePlayerDt, true);
  EXPECT_FLOAT_EQ(engine.m_pose.m_vPosition.y, 1500.0f);
  EXPECT_FLOAT_EQ(engine.m_pose.m_mtxRotation.row[0].z, -std::sin(0.4f));
}

TEST_F(FlightEnginePlayerTest, ResetStateTakesTheOwnersForwardRow) {
  PlacePose(owner.m_next, 0.5f, {0.0f, 0.0f, 0.0f, 1.0f});
  // Sets the low 16 flag bits at once, so that a flag the reset forgets would show.
  engine.m_flags = 0xFFFFu;
  engine.m_timeSinceDfm = 9.0f;
  engine.m_hitTimer = 3.0f;
  engine.ResetState();
  EXPECT_EQ(engine.m_flags, 0u);
  EXPECT_FLOAT_EQ(engine.m_travelDir.x, std::sin(0.5f));
  EXPECT_FLOAT_EQ(engine.m_travelDir.z, std::cos(0.5f));
  EXPECT_EQ(engine.m_timeSinceDfm + engine.m_hitTimer, 0.0f);
  // The power values do not restart at 0: a reset engine begins at 0.1, with -0.6 for the signed
  // value.
  EXPECT_EQ(engine.m_powerLevel, 0.1f);
  EXPECT_EQ(engine.m_powerSigned, -0.6f);
  EXPECT_EQ(engine.m_offset.row[1].y, 1.0f);
  EXPECT_EQ(engine.m_poseRear.m_vPosition.w, 1.0f);
  // With no owner there is no forward row to take, and the travel direction starts at z = -1,
  // opposite to that of an unturned pose.
  COrv6FlightEnginePlayer alone;
  EXPECT_EQ(alone.m_travelDir.z, -1.0f);
}

TEST_F(FlightEnginePlayerTest, TheSameInputsAfterAResetFlyTheSameTrack) {
  // Two flights from one pose with one stick history: a roll and a pull at full throttle. The
  // second starts at the level of the setting, not the first flight's.
  GetCurrentSettingParamList().SetValue(115, 1);
  // The pose is placed before the reset, which reads it. The 240 steps last 4 s: 1 s of roll, 2 s
  // of pitch and 1 s with the stick released.
  const auto fly = [this]() {
    PlacePose(owner.m_next, 0.3f, {100.0f, 3000.0f, -50.0f, 1.0f});
    engine.Reset();
    for (int n = 0; n < 240; ++n) {
      engine.SetThrottleInput(1.0f);
      engine.SetRollInput(n < 60 ? 1.0f : 0.0f);
      engine.SetPitchInput(n >= 60 && n < 180 ? -1.0f : 0.0f);
      engine.Step(kFlightEnginePlayerDt, true);
    }
    return engine.m_pose;
  };
  const zylib::CZyLocator first = fly();
  EXPECT_EQ(COrv6FlightEnginePlayer::GetStickSensitivityLevel(), 1);
  GetCurrentSettingParamList().SetValue(115, 4);
  // Leaves level 4 in force, so the second flight matches only if its own reset reads level 1
  // again. Taking the level at the end of the first step would be too late for that step's stick.
  engine.Reset();
  EXPECT_EQ(COrv6FlightEnginePlayer::GetStickSensitivityLevel(), 4);
  GetCurrentSettingParamList().SetValue(115, 1);
  const zylib::CZyLocator second = fly();
  // Shows that the flight really left its height; two engines that did nothing would also agree.
  EXPECT_NE(first.m_vPosition.y, 3000.0f);
  // Exact comparison, with no tolerance: any state that survives the reset would shift the track
  // by at least a rounding step.
  EXPECT_EQ(second.m_vPosition.x, first.m_vPosition.x);
  EXPECT_EQ(second.m_vPosition.y, first.m_vPosition.y);
  EXPECT_EQ(second.m_vPosition.z, first.m_vPosition.z);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(second.m_mtxRotation.row[i].x, first.m_mtxRotation.row[i].x) << i;
    EXPECT_EQ(second.m_mtxRotation.row[i].y, first.m_mtxRotation.row[i].y) << i;
    EXPECT_EQ(second.m_mtxRotation.row[i].z, first.m_mtxRotation.row[i].z) << i;
  }
}

TEST_F(FlightEnginePlayerTest, StatusWithAnOwner) {
  ORV::FlightEngineStatus s{};
  engine.m_thrustLevel = 0.25f;
  engine.GetStatus(&s);
  EXPECT_EQ(s.maxSpeed, engine.m_speedMax);
  EXPECT_EQ(s.breakSpeed, engine.m_speedBreak);
  EXPECT_EQ(s.thrustLevel, 0.25f);
  EXPECT_EQ(s.powerLevel, 0.1f);
}

TEST_F(FlightEnginePlayerTest, LevelHeldMessage) {
  // The fake is not handed to the engine, so it has to exist before the step whose requests it is
  // to record.
  fakes::RecordingHudRequests hud;
  engine.m_flags |= COrv6FlightEnginePlayer::kLevelHeld;
  engine.Step(kFlightEnginePlayerDt, true);
  ASSERT_EQ(hud.ids.size(), 1u);
  EXPECT_EQ(hud.ids[0], 10);
  // Not while forced, nor while crash prevention is engaged, nor with the controls off.
  hud.ids.clear();
  engine.m_flags |= COrv6FlightEnginePlayer::kLevelHeld | COrv6FlightEnginePlayer::kLevelForced;
  engine.Step(kFlightEnginePlayerDt, true);
  // A predicted hit under a held level-off engages the pull-up.
  engine.m_flags = COrv6FlightEnginePlayer::kLevelHeld;
  engine.m_crashPrevention.m_danger = 0.5f;
  engine.Step(kFlightEnginePlayerDt, true);
  EXPECT_TRUE(engine.m_crashPrevention.m_flags & ORV::COrv7FlightAssistAirCrashPrevention::kEngaged);
  // Without this reset the engaged pull-up would suppress the message by itself, and the last step
  // would prove nothing about the controls being off.
  engine.m_crashPrevention.Reset();
  engine.m_flags = COrv6FlightEnginePlayer::kLevelHeld;
  engine.Step(kFlightEnginePlayerDt, false);
  // The list was emptied once, before the three steps, so this single check covers them all.
  EXPECT_FALSE(hud.Has(10));
}

// Message 9 goes out for the danger flag in the air and is held back on the ground.
TEST_F(FlightEnginePlayerTest, CrashDangerMessage) {
  fakes::RecordingHudRequests hud;
  engine.m_crashPrevention.m_flags = ORV::COrv7FlightAssistAirCrashPrevention::kDanger;
  engine.Step(kFlightEnginePlayerDt, true);
  EXPECT_TRUE(hud.Has(9));
  hud.ids.clear();
  engine.m_flags |= COrv6FlightEnginePlayer::kOnGround;
  engine.Step(kFlightEnginePlayerDt, true);
  EXPECT_FALSE(hud.Has(9));
}

TEST_F(FlightEnginePlayerTest, TakeoffRunEndsAboveTheClimbOutAltitude) {
  engine.m_climbOutAltitude = 2500.0f;
  engine.m_flags = COrv6FlightEnginePlayer::kTakeoffRun | COrv6FlightEnginePlayer::kGearDown;
  // Expert control lets the test set the height through the owner between steps. In standard
  // control the second step would overwrite it with the engine's own height.
  engine.m_standardControl = false;
  owner.m_next.m_vPosition.y = 2400.0f;
  engine.Step(kFlightEnginePlayerDt, true);
  EXPECT_NE(engine.m_flags & COrv6FlightEnginePlayer::kTakeoffRun, 0u);
  // The 100 m margins on both sides of 2500 m are far larger than the few metres flown in a step.
  // Passing the altitude also drops the gear-down flag.
  owner.m_next.m_vPosition.y = 2600.0f;
  engine.Step(kFlightEnginePlayerDt, true);
  EXPECT_EQ(engine.m_flags & (COrv6FlightEnginePlayer::kTakeoffRun | COrv6FlightEnginePlayer::kGearDown), 0u);
}

TEST_F(FlightEnginePlayerTest, HitTimerRunsOut) {
  // Lasts a little over one step: 0.02 - 0.0167 leaves 0.0033 s, and the second step would reach
  // -0.0133, which is held at 0 and clears the flag.
  engine.m_hitTimer = 0.02f;
  engine.m_flags |= COrv6FlightEnginePlayer::kHitTimer;
  engine.Step(kFlightEnginePlayerDt, true);
  EXPECT_NE(engine.m_flags & COrv6FlightEnginePlayer::kHitTimer, 0u);
  engine.Step(kFlightEnginePlayerDt, true);
  EXPECT_EQ(engine.m_hitTimer, 0.0f);
  EXPECT_EQ(engine.m_flags & COrv6FlightEnginePlayer::kHitTimer, 0u);
}

TEST(FlightPlayerQueries, AnswerFalseWithoutAPlayerComponent) {
  EXPECT_FALSE(ORV::IsPlayerChasing());
  EXPECT_FALSE(ORV::IsPlayerEscaping());
  EXPECT_FALSE(ORV::IsPlayerInTailSpin());
  EXPECT_FALSE(ORV::IsPlayerEngagedOrAsmEntering());
  EXPECT_FALSE(ORV::IsPlayerAsmLevelHold());
  EXPECT_FALSE(ORV::IsPlayerInAsmRun());
  EXPECT_FALSE(ORV::IsPlayerSpecialMissionView());
  // This query is answered by the camera director and so needs no player component.
  ORV::COrv7CameraGameDirector director;
  director.m_bSpecialMissionView = true;
  ORV::COrv7CameraGameDirector::SetInstance(&director);
  EXPECT_TRUE(ORV::IsPlayerSpecialMissionView());
  // The director lives on this test's stack, so it must be unregistered before it goes out of
  // scope.
  ORV::COrv7CameraGameDirector::SetInstance(nullptr);
}
