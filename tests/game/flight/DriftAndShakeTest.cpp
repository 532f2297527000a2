// The drift model, the disturbance and buffet shake, and the engine's outputs.
#include <gtest/gtest.h>

#include <cmath>

#include "game/flight/DfmTuning.h"
#include "game/flight/FlightEnginePlayer.h"
#include "game/object/core/ObjBase.h"
#include "save/SettingParamList.h"

using ORV::COrv6FlightEngineDrift;
using ORV::COrv6FlightEnginePlayer;
using ORV::DriftInput;

namespace {

constexpr float kDriftAndShakeKmh = ORV::FlightParameters::kKmhToMs;
constexpr float kDriftAndShakePi = 3.14159265f;

// Full brake, full pitch, sliding 10 degrees at 500 km/h.
constexpr DriftInput kHeld{500.0f * kDriftAndShakeKmh, 0.17453292f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// Drives the drift model directly, without an engine. Bind refers to params instead of copying it:
// tests change params after SetUp and the drift follows. So params has to outlive drift, which its
// earlier declaration ensures.
class DriftTest : public ::testing::Test {
protected:
  void SetUp() override {
    params = ORV::GetDefaultFlightParameters().drift;
    drift.Init();
    drift.Bind(&params);
  }
  // Steps of 10 ms; the answer of the last.
  bool Run(int n, const DriftInput& in) {
    bool b = false;
    // The drift keeps its state between calls, so runs add up: Run(20) followed by Run(2) makes 22
    // steps.
    for (int i = 0; i < n; ++i) b = drift.Update(0.01f, in, false, false, false);
    return b;
  }
  ORV::FlightDriftParams params;
  COrv6FlightEngineDrift drift;
};

}  // namespace

TEST_F(DriftTest, StartsAfterTheStartTimeOfFullBrakeAndPitch) {
  EXPECT_FALSE(Run(20, kHeld));  // 0.2 s
  EXPECT_TRUE(Run(2, kHeld));    // 0.22 s: past 0.216 s
  EXPECT_FLOAT_EQ(drift.m_startSpeed, kHeld.speed);
  // The step that starts the drift already takes off one step of decay, 0.01 s of radDecR, so the
  // factor is never seen here at its full addPitchR.
  EXPECT_FLOAT_EQ(drift.m_followFactor, params.addPitchR - params.radDecR * 0.01f);
}

TEST_F(DriftTest, NoStartWhileBuffetingOrWithoutBrake) {
  // The third argument says that the aircraft is buffeting. 50 steps are 0.5 s, more than twice
  // the start time, so only that flag can hold the drift back.
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(drift.Update(0.01f, kHeld, true, false, false));
  DriftInput in = kHeld;
  in.brake = 0.9f;
  EXPECT_FALSE(Run(50, in));
  // Standard control also starts on the roll input.
  in = kHeld;
  in.pitch = 0.0f;
  in.roll = 1.0f;
  // Full roll without pitch does not count while the last argument, standard control, is false.
  // The same input starts a drift below once it is true.
  EXPECT_FALSE(Run(50, in));
  drift.Init();
  drift.Bind(&params);
  bool b = false;
  for (int i = 0; i < 22; ++i) b = drift.Update(0.01f, in, false, false, true);
  EXPECT_TRUE(b);
}

TEST_F(DriftTest, EndsOneSecondAfterReleaseOrAtOnceBelowTheEndSpeed) {
  // Switched off so that the one-second release timer is what ends the drift here.
  params.isEndReleaseThrottle = false;
  ASSERT_TRUE(Run(22, kHeld));
  DriftInput released = kHeld;
  released.pitch = 0.5f;
  // 99 steps are 0.99 s and still inside the second; two more make 1.01 s.
  EXPECT_TRUE(Run(99, released));
  EXPECT_FALSE(Run(2, released));
  // Held on after the end, the latch waits for a release first.
  EXPECT_FALSE(Run(50, kHeld));
  // 0.3 s of release frees the latch. The normal start time then applies again, and 24 held steps,
  // 0.24 s, go past 0.216 s.
  Run(30, released);
  EXPECT_TRUE(Run(24, kHeld));
  // Below 200 km/h: at once.
  DriftInput slow = kHeld;
  // Brake and pitch stay fully held, so only the speed can end this drift.
  slow.speed = 199.0f * kDriftAndShakeKmh;
  EXPECT_FALSE(drift.Update(0.01f, slow, false, false, false));
}

TEST_F(DriftTest, EasingTheBrakeEndsItAtOnceWithTheReleaseSwitch) {
  ASSERT_TRUE(params.isEndReleaseThrottle);
  ASSERT_TRUE(Run(22, kHeld));
  DriftInput eased = kHeld;
  // 0.85 is still a strong brake and the pitch stays full, yet a single step is enough to end the
  // drift.
  eased.brake = 0.85f;
  EXPECT_FALSE(drift.Update(0.01f, eased, false, false, false));
}

TEST_F(DriftTest, StartKickOnlyInTheFirstSeventeenHundredths) {
  params.addRadStartingPitch = 0.2f;
  ASSERT_TRUE(Run(22, kHeld));
  EXPECT_EQ(drift.GetStartKick(), 0.2f);
  // The starting step itself counts as 0.01 s, so 15 more reach 0.16 s and another two 0.18 s, on
  // either side of the 0.17 s limit.
  Run(15, kHeld);  // 0.16 s
  EXPECT_EQ(drift.GetStartKick(), 0.2f);
  Run(2, kHeld);  // 0.18 s
  EXPECT_EQ(drift.GetStartKick(), 0.0f);
}

TEST_F(DriftTest, FactorsWhileDrifting) {
  ASSERT_TRUE(Run(22, kHeld));
  // Start loss, then the steady loss until the speed lost reaches the maximum.
  EXPECT_EQ(drift.GetSpeedLossFactor(kHeld.speed), params.speedStartDec);
  Run(20, kHeld);
  EXPECT_EQ(drift.GetSpeedLossFactor(kHeld.speed), params.speedDecR);
  // The loss is measured from the speed stored at the start, so passing a speed lower by
  // speedDecMax stands for a drift that has used up its loss. No further steps are needed.
  EXPECT_EQ(drift.GetSpeedLossFactor(kHeld.speed - params.speedDecMax), 0.0f);
  // Divisors: the rate times t = clamp(elapsed / 1.5, 0.4, 1), limited to 0.1 .. 1.
  EXPECT_NEAR(drift.GetPitchDivisor(), std::fmin(params.pitchRate * 0.4f, 1.0f), 1e-6f);
}

TEST(Drift, WithoutParametersNothingStarts) {
  COrv6FlightEngineDrift drift;
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(drift.Update(0.01f, kHeld, false, false, false));
  // Divisors of 1 and a loss and kick of 0 change nothing when applied, so an unbound drift is
  // neutral.
  EXPECT_EQ(drift.GetPitchDivisor(), 1.0f);
  EXPECT_EQ(drift.GetYawDivisor(), 1.0f);
  EXPECT_EQ(drift.GetSpeedLossFactor(100.0f), 0.0f);
  EXPECT_EQ(drift.GetStartKick(), 0.0f);
}

namespace {

// An engine in expert control whose owner is level at a height of 3000 m. The settings list is
// global, so it is cleared first to keep earlier settings out of the test.
class EngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    GetCurrentSettingParamList().Clear();
    owner.m_next.m_mtxRotation.SetIdentity();
    owner.m_next.m_vPosition = {0.0f, 3000.0f, 0.0f, 1.0f};
    // Equal poses mean that the owner has not moved in this frame. A test that needs movement
    // shifts m_next alone.
    owner.m_current.Assign(owner.m_next);
    engine.SetOwner(&owner);
    engine.m_standardControl = false;
    engine.Reset();
  }
  ORV::COrv7ObjBase owner;
  COrv6FlightEnginePlayer engine;
};

// Compares the 3x3 rotation and ignores the position. An eps of 0 asks for exact equality.
bool IsIdentity(const zylib::Matrix34& m, float eps) {
  const float id[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r) {
    const float* v = &m.row[r].x;
    for (int c = 0; c < 3; ++c)
      if (std::fabs(v[c] - id[r][c]) > eps) return false;
  }
  return true;
}

}  // namespace

TEST_F(EngineTest, SetDisturbance) {
  engine.m_shakeX = 0.5f;
  engine.m_shakePhaseX = 0.25f;
  engine.SetDisturbance(1, false);  // nothing active: unchanged
  EXPECT_EQ(engine.m_shakeX, 0.5f);
  EXPECT_EQ(engine.m_shakePhaseX, 0.25f);
  engine.SetDisturbance(0, true);
  // Switching a pattern on restarts the shake, so the 0.5 and 0.25 set above are gone.
  EXPECT_EQ(engine.m_shakeX, 0.0f);
  EXPECT_EQ(engine.m_shakePhaseX, 0.0f);
  ASSERT_NE(engine.m_disturbance, nullptr);
  zylib::CZyLocator pose;
  pose.m_mtxRotation.SetIdentity();
  engine.ApplyShake(pose, 1.0f);
  // One step covers a whole second. X has a period of 4 s, so sin(pi / 2) gives its full 0.0611
  // rad; Y has a period of 1.3 s and stands near -0.0087 rad.
  EXPECT_NEAR(engine.m_shakeX, std::sin(2.0f * kDriftAndShakePi / 4.0f) * 0.06108652f, 1e-6f);
  EXPECT_NEAR(engine.m_shakeY, std::sin(2.0f * kDriftAndShakePi / 1.3f) * 0.008726646f, 1e-6f);
  engine.SetDisturbance(0, false);
  EXPECT_EQ(engine.m_disturbance, nullptr);
  // Without a pattern or buffet the shake rests.
  engine.ApplyShake(pose, 1.0f);
  EXPECT_EQ(engine.m_shakeX, 0.0f);
  EXPECT_EQ(engine.m_shakePhaseY, 0.0f);
}

TEST_F(EngineTest, ShakeAndGroundPitchAreUndoneByTheOffset) {
  engine.SetDisturbance(1, true);
  engine.StartLandingApproach();
  engine.m_heightAboveGround = 50.0f;
  engine.m_speed = 80.0f;
  engine.ClearFrameOffsets(true);
  engine.ApplyShake(owner.m_next, 0.3f);
  engine.ApplyGroundPitch(1.0f, owner.m_next, nullptr);
  // Makes sure that the ground pitch really acted. Otherwise the last check could pass with
  // nothing to undo.
  ASSERT_LT(engine.m_groundPitch, 0.0f);
  ASSERT_FALSE(IsIdentity(owner.m_next.m_mtxRotation, 1e-3f));
  // The next step starts with next := offset x next.
  zylib::Matrix34 start = owner.m_next.m_mtxRotation;
  // The offset gathers the inverse of both turns, so multiplying by it brings back the identity
  // pose the owner started with.
  start.Multiply(start, engine.m_offset);
  EXPECT_TRUE(IsIdentity(start, 1e-5f));
}

TEST_F(EngineTest, ShakeLocatorScale) {
  engine.m_shakeX = 0.01f;
  zylib::CZyLocator a, b;
  a.m_mtxRotation.SetIdentity();
  b.m_mtxRotation.SetIdentity();
  engine.ShakeLocator(a, false);  // buffet: the gun bias 7
  engine.ShakeLocator(b, true);   // the reticle bias 2
  // The bias multiplies the shake angle: 0.01 * 7 = 0.07 rad and 0.01 * 2 = 0.02 rad. The asin of
  // row[1].z reads the turn about X back from the matrix.
  EXPECT_NEAR(std::asin(a.m_mtxRotation.row[1].z), 0.07f, 1e-5f);
  EXPECT_NEAR(std::asin(b.m_mtxRotation.row[1].z), 0.02f, 1e-5f);
}

TEST(FlightOutputs, PowerLevels) {
  EXPECT_FLOAT_EQ(COrv6FlightEnginePlayer::PowerLevel(0.5f, 0.0f), 0.9f);
  // The next float above 0.5 gives nearly the same level, so the curve has no jump there.
  EXPECT_NEAR(COrv6FlightEnginePlayer::PowerLevel(std::nextafter(0.5f, 1.0f), 0.0f), 0.9f, 1e-6f);
  EXPECT_EQ(COrv6FlightEnginePlayer::PowerLevel(-1.0f, 0.7f), 0.0f);
  // Below -1 the second argument is returned, while exactly -1 still gives 0.
  EXPECT_EQ(COrv6FlightEnginePlayer::PowerLevel(-1.5f, 0.7f), 0.7f);
  EXPECT_FLOAT_EQ(COrv6FlightEnginePlayer::SignedPower(0.0f), -0.6f);
  EXPECT_FLOAT_EQ(COrv6FlightEnginePlayer::SignedPower(1.0f), 1.0f);
}

TEST_F(EngineTest, SpoolMovesAtMostThreeHundredthsAStep) {
  // The limit counts per step and not per second, so it has to hold for steps of 0.5 s as well as
  // 1/120 s.
  for (float dt : {1.0f / 120.0f, 1.0f / 60.0f, 0.1f, 0.5f}) {
    engine.Reset();
    float last = engine.m_spool;
    float most = 0.0f;
    for (int i = 0; i < 200; ++i) {
      engine.SetThrottleInput(i < 100 ? 1.0f : 0.0f);
      engine.SetBrakeInput(i < 100 ? 0.0f : 1.0f);
      engine.Step(dt, true);
      most = std::fmax(most, std::fabs(engine.m_spool - last));
      last = engine.m_spool;
      // Puts the owner back after each step, so that a changing height or attitude cannot affect
      // the spool.
      owner.m_next.m_mtxRotation.SetIdentity();
      owner.m_next.m_vPosition = {0.0f, 3000.0f, 0.0f, 1.0f};
    }
    EXPECT_LE(most, 0.03f + 1e-6f) << dt;
    // A spool that never moved would pass the upper limit, so some movement is required too.
    EXPECT_GT(most, 0.0f) << dt;
  }
}

TEST(FlightOutputs, SoundSpeedMachAndInputCurve) {
  EXPECT_NEAR(COrv6FlightEnginePlayer::GetSoundSpeed(0.0f), 340.65f, 1e-3f);
  EXPECT_NEAR(COrv6FlightEnginePlayer::GetSoundSpeed(2357.1428f), 331.5f, 1e-4f);
  EXPECT_NEAR(COrv6FlightEnginePlayer::GetMach(0.0f, 340.65f), 1.0f, 1e-5f);
  // A negative speed gives Mach 0 and not a negative number.
  EXPECT_EQ(COrv6FlightEnginePlayer::GetMach(0.0f, -3.0f), 0.0f);
  // Curve 1 lifts 0.5 to about 0.909 and limits its result to 0 to 1, while curve 0 passes 0.5
  // through.
  EXPECT_NEAR(COrv6FlightEnginePlayer::InputCurve(0.5f, 1), 0.9f / 0.99f, 1e-5f);
  EXPECT_EQ(COrv6FlightEnginePlayer::InputCurve(0.5f, 0), 0.5f);
  EXPECT_EQ(COrv6FlightEnginePlayer::InputCurve(2.0f, 1), 1.0f);
  EXPECT_EQ(COrv6FlightEnginePlayer::InputCurve(-1.0f, 1), 0.0f);
}

TEST_F(EngineTest, DefaultDfmTablesGiveFactorOneAndNoTracking) {
  // Reads the global tables without resetting them, so any test that loads other values has to
  // restore the defaults, as the DfmTuningTest fixture does.
  const ORV::SDfmTuningTable& t = ORV::GetDfmTuningTable();
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(t.pitchDamping[i].fAngle, 180.0f);
    EXPECT_EQ(t.yawDamping[i].fY, 1.0f);
    EXPECT_EQ(t.yawDamping[i].fZ, 1.0f);
    EXPECT_EQ(t.rollTracking[i].fGain, 0.0f);
  }
  const ORV::SDfmLevelRecord& r = ORV::GetDfmTuning(nullptr);
  EXPECT_EQ(r.af[0], 100.0f);
  EXPECT_EQ(r.GetInt(104), 10);
  for (int p = 12; p <= 23; ++p) EXPECT_EQ(r.GetInt(p), 0);
  for (float rate : {-2.0f, 0.0f, 1.0f}) {
    EXPECT_EQ(engine.DfmDampingFactor(0, rate), 1.0f);
    EXPECT_EQ(engine.DfmDampingFactor(1, rate), 1.0f);
  }
  // A nonzero rate, so the zero terms come from the tables and not from a resting aircraft.
  engine.m_bodyPitchRate = 1.0f;
  EXPECT_EQ(engine.DfmTrackingTerm(0), 0.0f);
  EXPECT_EQ(engine.DfmTrackingTerm(1), 0.0f);
}

TEST_F(EngineTest, ElevatorAndAileronInExpertControl) {
  engine.m_command2[0] = 2.0f;
  engine.m_command2[2] = -0.5f;
  // The command of 2.0 is limited to 1 and then scaled by 0.7; -0.5 lies within the limit and
  // gives -0.35.
  EXPECT_FLOAT_EQ(engine.GetElevator(), 0.7f);
  EXPECT_FLOAT_EQ(engine.GetAileron(), -0.35f);
  // A held level-off shows the larger rate and keeps it as the trim.
  engine.m_flags |= COrv6FlightEnginePlayer::kLevelHeld;
  // The command is now smaller than the body rate scaled by 2 / pi, 0.1 against 0.6366, so the
  // rate wins.
  engine.m_command2[0] = 0.1f;
  engine.m_bodyPitchRate = 1.0f;
  EXPECT_FLOAT_EQ(engine.GetElevator(), 0.7f * 0.6366198f);
  EXPECT_FLOAT_EQ(engine.m_levelPitchTrim, 0.6366198f);
}

TEST_F(EngineTest, FullBrakeAndPitchStartAndEndADriftInTheStep) {
  engine.SetSpeed(700.0f * kDriftAndShakeKmh);
  // Sliding: the travel direction 10 degrees off the nose.
  engine.m_travelDir = {0.0f, -0.17364818f, 0.9848077f, 0.0f};
  int steps = 0;
  // The limit of 60 steps ends the loop when no drift starts, and the step count below then fails.
  while (!(engine.m_flags & COrv6FlightEnginePlayer::kDrifting) && steps < 60) {
    engine.SetPitchInput(1.0f);
    engine.SetBrakeInput(1.0f);
    engine.Step(0.01f, true);
    ++steps;
  }
  // 22 steps of 10 ms are the first to pass 0.216 s, the same count as for the bare drift model.
  EXPECT_EQ(steps, 22);
  EXPECT_GT(engine.m_slipAngle, 0.0f);
  // Easing the brake ends it at once (the record's release switch is on).
  engine.SetPitchInput(1.0f);
  engine.SetBrakeInput(0.5f);
  engine.Step(0.01f, true);
  EXPECT_FALSE(engine.m_flags & COrv6FlightEnginePlayer::kDrifting);
}

TEST_F(EngineTest, ProbeCapsTheLookAheadSpeed) {
  ORV::COrv7FlightAssistAirCrashPrevention crash;
  owner.m_next.m_vPosition.z += 10.0f;  // 1000 m/s over 10 ms
  crash.Probe(0.01f, &owner);
  // The velocity is capped at 416.67 m/s, which is 1500 km/h, and is stored even though no probe
  // is issued.
  EXPECT_NEAR(crash.m_probeVelocity.z, 416.6667f, 1e-3f);
  EXPECT_EQ(crash.m_probe, nullptr);  // no request pool: refused
  // A still owner or a tiny step probes nothing.
  ORV::COrv7FlightAssistAirCrashPrevention idle;
  owner.m_next.m_vPosition = owner.m_current.m_vPosition;
  idle.Probe(0.01f, &owner);
  idle.Probe(0.0f, &owner);
  EXPECT_EQ(idle.m_probeVelocity.z, 0.0f);
}

TEST_F(EngineTest, CapturedPoses) {
  engine.m_offset.SetRotationY(0.5f);
  engine.ClearFrameOffsets(true);
  zylib::CZyLocator pose;
  pose.m_mtxRotation.SetIdentity();
  pose.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  engine.CapturePoses(pose, pose);
  // The captured pose was the identity, so its rotation is now the previous offset itself.
  EXPECT_NEAR(engine.m_poseCurrent.m_mtxRotation.row[2].x, engine.m_prevOffset.row[2].x, 1e-6f);
  EXPECT_EQ(engine.m_poseDisplay.m_vPosition.z, 3.0f);
  EXPECT_TRUE(IsIdentity(engine.m_offset, 0.0f));
  engine.CaptureRearPose(pose);
  EXPECT_NEAR(engine.m_poseRear.m_mtxRotation.row[2].z, -1.0f, 1e-6f);  // turned about Y by pi
  // Filled with nines so that the zeros below prove the call wrote to it.
  zylib::Vector4 w{9, 9, 9, 9};
  engine.GetWheelPoint(&w, 1);  // no model: the origin
  EXPECT_EQ(w.x + w.y + w.z, 0.0f);
  // With false the previous offset is dropped as well, instead of being kept for the next capture.
  engine.ClearFrameOffsets(false);
  EXPECT_TRUE(IsIdentity(engine.m_prevOffset, 0.0f));
}
