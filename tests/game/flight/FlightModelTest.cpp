// The player flight model at the default record, stepped through the frame entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/flight/FlightEnginePlayer.h"
#include "game/object/core/ObjBase.h"
#include "save/SettingParamList.h"

using ORV::COrv6FlightEnginePlayer;

namespace {

// Speeds in the engine are in m/s: multiply by this on the way in and divide on the way out. 599
// km/h is about 166.4 m/s.
constexpr float kFlightModelKmh = ORV::FlightParameters::kKmhToMs;
constexpr float kFlightModelDeg = ORV::FlightParameters::kDegToRad;
constexpr float kFlightModelDt = 1.0f / 60.0f;

struct Inputs {
  float pitch = 0, roll = 0, yaw = 0, throttle = 0, brake = 0;
};

// Holds an engine with its owner and feeds it whole input sets. The engine keeps a pointer to the
// owner member, so a Flight must stay where it was built.
class Flight {
public:
  explicit Flight(bool bStandard, float fAltitude = 3000.0f, float fSpeed = 599.0f * kFlightModelKmh) {
    GetCurrentSettingParamList().Clear();
    owner.m_next.m_mtxRotation.SetIdentity();
    owner.m_next.m_vPosition = {0.0f, fAltitude, 0.0f, 1.0f};
    engine.SetOwner(&owner);
    engine.m_standardControl = bStandard;
    // The control mode is set before the reset and the speed after it, because a reset puts the
    // speed back to its start value.
    engine.Reset();
    SetSpeed(fSpeed);
  }
  void SetSpeed(float v) {
    // Writes the two speed fields together and goes round the engine's SetSpeed, which scales by a
    // ratio and also updates the stall state.
    engine.m_speed = v;
    engine.m_localVelocity.z = v;
  }
  void Step(const Inputs& in, float dt = kFlightModelDt) {
    // All five inputs are passed on every call, because the engine clears its inputs in each step.
    engine.SetPitchInput(in.pitch);
    engine.SetRollInput(in.roll);
    engine.SetYawInput(in.yaw);
    engine.SetThrottleInput(in.throttle);
    engine.SetBrakeInput(in.brake);
    engine.Step(dt, true);
  }
  // Level again at the same place, for measurements at a held state.
  void Level(float fAltitude) {
    owner.m_next.m_mtxRotation.SetIdentity();
    owner.m_next.m_vPosition = {0.0f, fAltitude, 0.0f, 1.0f};
    // Both poses are set, since standard control continues from the engine's and expert control
    // from the owner's. Speed, commands and turn rates are kept, which is what lets them settle
    // while the pose is held.
    engine.m_pose.Assign(owner.m_next);
  }
  float Altitude() const { return owner.m_next.m_vPosition.y; }

  ORV::COrv7ObjBase owner;
  COrv6FlightEnginePlayer engine;
};

// Equal throttle and brake cancel each other, so this is the setting that holds the speed.
constexpr Inputs kNeutral{0, 0, 0, 0.5f, 0.5f};

}  // namespace

// The curve is odd and passes 1 at full stick, so its users have to clamp the result where they
// need a range of -1 to 1.
TEST(FlightModel, InputCurve) {
  EXPECT_FLOAT_EQ(COrv6FlightEnginePlayer::InputCurve(1.0f), 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(COrv6FlightEnginePlayer::InputCurve(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(COrv6FlightEnginePlayer::InputCurve(-1.0f), -4.0f / 3.0f);
  EXPECT_EQ(COrv6FlightEnginePlayer::InputCurve(0.0f), 0.0f);
}

TEST(FlightModel, CommandShaping) {
  // Full roll: 0.5 in standard control, the curve clamped to 1 in expert control.
  for (bool bStandard : {true, false}) {
    Flight f(bStandard);
    for (int i = 0; i < 180; ++i) {
      f.Step({0, 1, 0, 0.5f, 0.5f});
      // Levelling after each of the 180 steps lets the command settle for 3 s without the roll
      // turning the pose.
      f.Level(3000.0f);
    }
    EXPECT_NEAR(f.engine.m_command[2], bStandard ? 0.5f : 1.0f, 1e-3f) << bStandard;
  }
  // A small yaw input moves the command as fast as a full one.
  Flight a(false), b(false);
  a.Step({0, 0, 0.1f, 0, 0});
  b.Step({0, 0, 1.0f, 0, 0});
  EXPECT_GT(a.engine.m_command[1], 0.0f);
  // The command moves towards its goal by a fixed amount per second. Neither goal is reached
  // within one step, so both have moved equally far.
  EXPECT_EQ(a.engine.m_command[1], b.engine.m_command[1]);
  // Released, a command of 0.05 returning at 1.6 per second for 0.1 s stops at 0.
  Flight c(false);
  // An unchecked return would move 1.6 * 0.1 = 0.16, overshoot and end at -0.11.
  c.engine.m_command[0] = 0.05f;
  c.Step({}, 0.1f);
  EXPECT_EQ(c.engine.m_command[0], 0.0f);
}

TEST(FlightModel, CapsBySpeed) {
  const ORV::FlightParameters& d = ORV::GetDefaultFlightParameters();
  Flight f(false, 3000.0f, 3100.0f * kFlightModelKmh);
  f.Step(kNeutral);
  // There are ten speed rows, so 9 is the last, and its values are used without blending. Each cap
  // is a fixed fraction of its column: a sixth for pitch, a fifteenth for yaw and five sixths for
  // roll.
  EXPECT_EQ(f.engine.m_speedSegment, 9);
  EXPECT_FLOAT_EQ(f.engine.m_pitchCap, d.speedRot[9].x / 6.0f);
  EXPECT_FLOAT_EQ(f.engine.m_yawCap, d.speedRot[9].y / 15.0f);
  EXPECT_FLOAT_EQ(f.engine.m_rollCap, d.speedRot[9].z * 5.0f / 6.0f);
}

TEST(FlightModel, ThrottleDeadZoneAndZeroSpans) {
  Flight f(false);
  for (int i = 0; i < 120; ++i) f.Step({0, 0, 0, 0.1f, 0});
  // The net throttle does arrive at 0.1 after 2 s, so the zero thrust comes from the dead zone and
  // not from a slow input.
  EXPECT_NEAR(f.engine.m_netThrottle, 0.1f, 1e-3f);
  EXPECT_EQ(f.engine.m_thrustLevel, 0.0f);
  // Spans of 0 reach the goal in one step.
  Flight g(false);
  g.engine.m_params.afterburnerWait = 0.0f;
  g.engine.m_params.thrustMaxWait = 0.0f;
  g.engine.m_params.thrustMinWait = 0.0f;
  // The smoothed throttle is preset to its end value, so the zero spans alone decide how far the
  // thrust moves in this step.
  g.engine.m_throttleSmooth = 1.0f;
  g.Step({0, 0, 0, 1.0f, 0});
  EXPECT_EQ(g.engine.m_thrustLevel, 1.0f);
  EXPECT_FALSE(std::isnan(g.engine.m_thrustLevel));
  g.engine.m_throttleSmooth = 0.0f;
  g.Step({});
  EXPECT_EQ(g.engine.m_thrustLevel, 0.0f);
}

TEST(FlightModel, SpeedLimitsByAltitude) {
  const ORV::FlightParameters& d = ORV::GetDefaultFlightParameters();
  struct Case {
    float altitude, breakFactor;
  };
  // The break speed is the record's own up to 5000 m and 1.1 times that from 11000 m, with no
  // further growth at 20000 m.
  for (const Case c : {Case{3000.0f, 1.0f}, Case{5000.0f, 1.0f}, Case{11000.0f, 1.1f}, Case{20000.0f, 1.1f}}) {
    Flight f(false, c.altitude);
    f.engine.m_stallAltOverride = true;  // keep the stall band out of the way
    // Without the override the highest case would lie far above 13500 m, where the next test finds
    // a full stall.
    f.engine.m_stallAltOverrideValue = 60000.0f;
    f.Step(kNeutral);
    EXPECT_NEAR(f.engine.m_speedBreak, d.speedBreak * c.breakFactor, 0.5f) << c.altitude;
    EXPECT_LE(f.engine.m_speedMax, f.engine.m_speedBreak);
  }
}

TEST(FlightModel, StallBandAndCeiling) {
  Flight f(false, 13500.0f);
  f.Step(kNeutral);
  EXPECT_EQ(f.engine.m_stall, 1.0f);
  EXPECT_NE(f.engine.m_flags & COrv6FlightEnginePlayer::kStalled, 0u);
  // Past band fraction 1.98 (13980 m) the pose does not climb, nose up at full speed.
  Flight g(false, 13990.0f, 2000.0f * kFlightModelKmh);
  // A negative turn about x raises the nose, here by about 29 degrees. At 2000 km/h (556 m/s) that
  // would lift the pose by 556 * sin 0.5 / 60, about 4.4 m, in this step.
  g.owner.m_next.RotateX(-0.5f);
  const float before = g.Altitude();
  g.Step({0, 0, 0, 1.0f, 0});
  EXPECT_LE(g.Altitude(), before);
}

// The stall has separate set and clear speeds, and the engine's SetSpeed applies them at once,
// without a step.
TEST(FlightModel, StallSetAndCleared) {
  Flight f(false);
  f.engine.SetSpeed(160.0f * kFlightModelKmh);
  EXPECT_NE(f.engine.m_flags & COrv6FlightEnginePlayer::kStalled, 0u);
  EXPECT_EQ(f.engine.m_stall, 1.0f);
  // Still stalled at 410 km/h: the clear speed lies between this and 416. The gap keeps the flag
  // from flickering when the speed hovers near one limit.
  f.engine.SetSpeed(410.0f * kFlightModelKmh);
  EXPECT_NE(f.engine.m_flags & COrv6FlightEnginePlayer::kStalled, 0u);
  f.engine.SetSpeed(416.0f * kFlightModelKmh);
  EXPECT_EQ(f.engine.m_flags & COrv6FlightEnginePlayer::kStalled, 0u);
  EXPECT_EQ(f.engine.m_stall, 0.0f);
}

TEST(FlightModel, EqualPitchLimitsActAsAHardLimit) {
  Flight f(false);
  // Equal limits leave a fade zone of zero width, so a fade worked out as a share of that width
  // would divide by 0.
  f.engine.m_params.pitchLimitPre = f.engine.m_params.pitchLimitMax = 20.0f * kFlightModelDeg;
  f.owner.m_next.RotateX(-30.0f * kFlightModelDeg);  // nose 30 degrees up
  // A rate already under way shows that the limit stops existing motion and does not merely refuse
  // new input.
  f.engine.m_bodyPitchRate = 0.5f;
  f.Step({1, 0, 0, 0.5f, 0.5f});
  EXPECT_EQ(f.engine.m_bodyPitchRate, 0.0f);
  Flight g(false);
  g.engine.m_params.pitchLimitPre = g.engine.m_params.pitchLimitMax = 20.0f * kFlightModelDeg;
  g.owner.m_next.RotateX(-30.0f * kFlightModelDeg);
  g.Step({-1, 0, 0, 0.5f, 0.5f});
  EXPECT_LT(g.engine.m_bodyPitchRate, 0.0f);  // pitching down is free
}

TEST(FlightModel, TrimHoldsAltitudeAndSpeed) {
  for (bool bStandard : {true, false}) {
    Flight f(bStandard);
    // One minute of flight in 3600 steps. The allowed 0.01 m is only about 40 times the spacing of
    // floats near 3000 m, so even a tiny bias per step would show.
    for (int i = 0; i < 60 * 60; ++i) f.Step(kNeutral);
    EXPECT_NEAR(f.Altitude(), 3000.0f, 0.01f) << bStandard;
    EXPECT_NEAR(f.engine.m_speed / kFlightModelKmh, 599.0f, 0.1f) << bStandard;
  }
}

TEST(FlightModel, TurnRatesAt1600) {
  const float v = 1600.0f * kFlightModelKmh;
  auto settle = [&](bool bStandard, const Inputs& in) {
    // Kept on the heap so that the Flight can be returned without moving, as its engine points at
    // the owner inside it.
    auto f = std::make_unique<Flight>(bStandard, 3000.0f, v);
    for (int i = 0; i < 240; ++i) {
      // Speed and pose are put back before each step and not after the last, so the rates read
      // later belong to exactly this state.
      f->SetSpeed(v);
      f->Level(3000.0f);
      f->Step(in);
    }
    return f;
  };
  constexpr float kToDegS = 57.29578f;
  auto up = settle(false, {1, 0, 0, 0.5f, 0.5f});
  // The speed table gives 260, 85 and 265 degrees for pitch, yaw and roll at this speed. Full
  // pitch up is 260 / 6 = 43.3 degrees per second, and down reaches 0.6 of that, 26.
  EXPECT_NEAR(up->engine.m_appliedPitch * kToDegS, 260.0f / 6.0f, 0.1f);
  auto down = settle(false, {-1, 0, 0, 0.5f, 0.5f});
  EXPECT_NEAR(down->engine.m_appliedPitch * kToDegS, -0.6f * 260.0f / 6.0f, 0.1f);
  auto roll = settle(false, {0, 1, 0, 0.5f, 0.5f});
  EXPECT_NEAR(roll->engine.m_appliedRoll * kToDegS, 265.0f * 5.0f / 6.0f, 0.1f);
  auto yaw = settle(false, {0, 0, 1, 0.5f, 0.5f});
  EXPECT_NEAR(yaw->engine.m_appliedYaw * kToDegS, 85.0f / 15.0f, 0.01f);
  auto standard = settle(true, {0, 1, 0, 0.5f, 0.5f});
  // In standard control the roll stick also turns the pose in yaw, at a quarter of the full roll
  // rate: 0.25 * 220.8 = 55.2 degrees per second.
  EXPECT_NEAR(standard->engine.m_appliedYaw * kToDegS, 0.25f * 265.0f * 5.0f / 6.0f, 0.1f);
}

namespace {

struct Track {
  // Four numbers per step: x, y, z and speed.
  std::vector<float> values;
  float altitude = 0, speed = 0, sink = 0;
};

// 10 s: climb, a 90 degree bank held for 3 s (the sink is the altitude lost there), throttle up.
Track RunScript(int nHz) {
  Flight f(false);
  const float dt = 1.0f / static_cast<float>(nHz);
  Track t;
  float bankStart = 0.0f;
  for (int i = 0; i < 10 * nHz; ++i) {
    // Time is worked out from the step index, not summed, so rounding errors do not build up and
    // shift the script's marks.
    const float time = static_cast<float>(i) * dt;
    Inputs in{0, 0, 0, 0.5f, 0.5f};
    if (time < 2.0f) in.pitch = 0.5f;
    if (time >= 3.0f && time < 3.5f) in.roll = 1.0f;
    // Zero marks a start height not yet taken, which works because the flight stays far from
    // height 0.
    if (time >= 3.5f && time < 6.5f && i > 0 && bankStart == 0.0f) bankStart = f.Altitude();
    if (time >= 6.5f && time < 7.0f) in.roll = -1.0f;
    // The comma keeps both assignments under the condition.
    if (time >= 7.0f) in.throttle = 1.0f, in.brake = 0.0f;
    f.Step(in, dt);
    // Taken after the step that crosses 6.5 s, so the whole bank is counted. A loss of height is
    // positive.
    if (time < 6.5f && time + dt >= 6.5f) t.sink = bankStart - f.Altitude();
    const zylib::Vector4& p = f.owner.m_next.m_vPosition;
    t.values.insert(t.values.end(), {p.x, p.y, p.z, f.engine.m_speed});
  }
  t.altitude = f.Altitude();
  t.speed = f.engine.m_speed;
  return t;
}

}  // namespace

TEST(FlightModel, ScriptAtThreeRates) {
  const Track t60 = RunScript(60);
  const Track again = RunScript(60);
  ASSERT_EQ(t60.values.size(), again.values.size());
  // Compares the bytes of the whole track, so the same script at the same rate has to repeat
  // exactly at each step.
  EXPECT_EQ(std::memcmp(t60.values.data(), again.values.data(), t60.values.size() * sizeof(float)), 0);
  const Track t30 = RunScript(30);
  const Track t120 = RunScript(120);
  std::printf("script end: 30 Hz %.2f m %.2f km/h sink %.2f m; 60 Hz %.2f m %.2f km/h sink %.2f m; "
              "120 Hz %.2f m %.2f km/h sink %.2f m\n",
              t30.altitude, t30.speed / kFlightModelKmh, t30.sink, t60.altitude, t60.speed / kFlightModelKmh, t60.sink, t120.altitude,
              t120.speed / kFlightModelKmh, t120.sink);
  // The ends at 30 and 120 Hz are printed for comparison and not held to a tolerance. One NaN
  // among the three makes the sum NaN.
  EXPECT_FALSE(std::isnan(t30.altitude + t60.altitude + t120.altitude));
}

namespace {

// Level at 3000 m and 599 km/h, banked 90 degrees, neutral throttle, no stick, for 3 s (expert
// control): the altitude lost, and the speed at the end.
struct Sink {
  // Two floats with no padding, which the byte comparison of repeated runs depends on.
  float altitude, speed;
};

Sink RunLevelBank(int nHz) {
  Flight f(false);
  // Only the owner is turned, which is enough in expert control. The speed set by the constructor
  // stays along the nose.
  f.owner.m_next.RotateZ(-1.5707964f);
  const float dt = 1.0f / static_cast<float>(nHz);
  for (int i = 0; i < 3 * nHz; ++i) f.Step(kNeutral, dt);
  // The 3000 is the default start height of Flight, and the two have to change together.
  return {3000.0f - f.Altitude(), f.engine.m_speed};
}

}  // namespace

TEST(FlightModel, LevelBankSinkAtThreeRates) {
  const Sink s30 = RunLevelBank(30);
  const Sink s60 = RunLevelBank(60);
  const Sink s120 = RunLevelBank(120);
  std::printf("90 degree bank, 3 s: sink 30 Hz %.2f m, 60 Hz %.2f m, 120 Hz %.2f m; speed %.2f, %.2f, %.2f km/h\n",
              s30.altitude, s60.altitude, s120.altitude, s30.speed / kFlightModelKmh, s60.speed / kFlightModelKmh, s120.speed / kFlightModelKmh);
  // The sink term is applied twice a step and not scaled to the rate: the coarser step sinks more.
  EXPECT_GT(s60.altitude, 0.0f);
  // The order of the three results is checked and not their size. Strict comparisons also fail if
  // the sink stops depending on the rate.
  EXPECT_GT(s30.altitude, s60.altitude);
  EXPECT_GT(s60.altitude, s120.altitude);
  const Sink again = RunLevelBank(60);
  EXPECT_EQ(std::memcmp(&again, &s60, sizeof(Sink)), 0);
}
