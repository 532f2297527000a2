/*
 * Flies the player's helicopter engine with a small owner class and round parameters whose results
 * can be worked out by hand. In each frame the inputs are set, Update turns the owner's current
 * pose into the next one, and the owner commits it; without the commit the flight would start
 * again from the same pose. The frame time passes through a median of recent samples, so a single
 * odd step has little effect. Other checks feed in extreme parameters, times and inputs and ask
 * for finite, bounded results. The mission-area tests install a global control and remove it
 * before their checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/flight/FlightEngineHeli.h"
#include "game/mission/FlightMissionControl.h"
#include "game/object/core/ObjBase.h"

namespace {

using namespace ORV;

constexpr float kFlightEngineHeliDt = 1.0f / 60.0f;
constexpr float kFlightEngineHeliDeg = 0.017453292f;

// At a steady speed, acceleration equals drag times speed squared: forward sqrt(15 / 0.006) = 50
// m/s, climbing sqrt(10 / 0.1) = 10 m/s. Braking is a plain deceleration in m/s^2. Fields not set
// here stay 0.
HeliFlightParams MakeParams() {
  HeliFlightParams p = {};
  p.forwardAccel = 15.0f;
  p.backwardAccel = 8.0f;
  p.sideAccel = 10.0f;
  p.yawAccel = 2.0f;
  p.climbAccel = 10.0f;
  p.descentAccel = 12.0f;
  p.sideDrag = 0.02f;
  p.verticalDrag = 0.1f;
  p.forwardDrag = 0.006f;
  p.yawDrag = 1.0f;
  p.sideBraking = 6.0f;
  p.verticalBraking = 6.0f;
  p.forwardBraking = 5.0f;
  p.yawBraking = 3.0f;
  p.slowSpeedScale = 0.5f;
  p.speedScaleRampTime = 1.0f;
  p.cameraTiltFactor = 1.0f;
  return p;
}

// A player-like owner that flies from its current pose and commits the next one each frame.
class Heli : public COrv7ObjBase, public COrv7HeliFlightOwner {
public:
  Heli() {
    m_current.m_mtxRotation.SetIdentity();
    // 500 m above a ground height of 0, with a clearance of 3 m, so the height limit stays out of
    // the way until a test changes the numbers.
    m_current.m_vPosition = {0.0f, 500.0f, 0.0f, 1.0f};
    m_next.Assign(m_current);
  }
  bool IsPlayer() const override { return true; }
  const zylib::CZyLocator* GetHeliFlightPose() const override { return &m_current; }
  float GetHeliCachedGroundHeight() const override { return fCachedGround; }
  float GetHeliMinGroundClearance() const override { return fMinClearance; }
  bool IsHeliBandExempt() override { return false; }
  bool IsHeliSnapActive() const override { return false; }
  void Commit() { m_current.Assign(m_next); }

  float fCachedGround = 0.0f;
  float fMinClearance = 3.0f;
};

struct Fixture {
  // The same object serves as the general owner and as the helicopter owner, so it is handed over
  // through both setters.
  Fixture() {
    engine.SetOwner(&heli);
    engine.SetHeliOwner(&heli);
    engine.SetParameters(MakeParams());
    engine.Reset();
  }
  // One frame with the given inputs (pitch, roll, throttle).
  void Step(float fPitch, float fRoll, float fThrottle = 0.0f, float dt = kFlightEngineHeliDt) {
    // Yaw is not set here. A test that wants it calls SetYawInput before each step.
    engine.SetPitchInput(fPitch);
    engine.SetRollInput(fRoll);
    engine.SetThrottleInput(fThrottle);
    engine.Update(dt);
    heli.Commit();
  }
  float Roll() const { return heli.m_current.GetRoll(); }
  float Pitch() const {
    // row[2] is the nose direction, and the minus sign makes nose-down positive: full forward
    // stick settles at +10 degrees.
    return -std::asin(heli.m_current.m_mtxRotation.row[2].y);
  }
  Heli heli;
  COrv7FlightEnginePlayerHeli engine;
};

TEST(FlightEngineHeliTest, DataBlockIsEightyBytesAndZeroAfterConstruction) {
  COrv7FlightEnginePlayerHeli e;
  // Walks the parameter block as 20 floats, so it relies on the struct holding nothing but floats
  // without padding: 20 * 4 = 80 bytes.
  const float* pf = reinterpret_cast<const float*>(&e.m_params);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(pf[i], 0.0f) << i;
  EXPECT_EQ(e.m_speedScale, 1.0f);
  EXPECT_EQ(e.m_direction.z, 1.0f);
}

TEST(FlightEngineHeliTest, CurvesHoldTheirEndsAndPassThroughTheirPoints) {
  const HeliCurvePoint* k = COrv7FlightEnginePlayerHeli::GetCurve(COrv7FlightEnginePlayerHeli::kSteadyGain);
  // -1 and 5 lie beyond the ends of the curve and give the end values, not an extrapolation.
  EXPECT_FLOAT_EQ(EvalHeliCurve(k, -1.0f), 0.0f);
  EXPECT_FLOAT_EQ(EvalHeliCurve(k, 1.0f), 0.7f);
  EXPECT_FLOAT_EQ(EvalHeliCurve(k, 5.0f), 1.0f);
  const HeliCurvePoint* t4 = COrv7FlightEnginePlayerHeli::GetCurve(COrv7FlightEnginePlayerHeli::kRollApproach);
  EXPECT_NEAR(EvalHeliCurve(t4, COrv7FlightEnginePlayerHeli::kMaxBank * 0.5f), 30.0f * kFlightEngineHeliDeg, 1e-6f);
  const float mid = EvalHeliCurve(t4, COrv7FlightEnginePlayerHeli::kMaxBank * 0.25f);
  // A straight line from zero would give 15 degrees at a quarter of the maximum bank, so the curve
  // has to rise faster at first.
  EXPECT_GT(mid, 15.0f * kFlightEngineHeliDeg);
  EXPECT_LT(mid, 30.0f * kFlightEngineHeliDeg);
}

TEST(FlightEngineHeliTest, ReleasingATwentyDegreeBankSwingsTenDegreesTheOtherWayThenLevels) {
  Fixture f;
  for (int i = 0; i < 300; ++i) f.Step(0.0f, 1.0f);
  // Five seconds of full right stick. A bank to the right is a negative roll.
  ASSERT_NEAR(f.Roll(), -20.0f * kFlightEngineHeliDeg, 1e-4f);
  f.Step(0.0f, 0.0f);
  // The first released frame sets the target of the swing: half the bank with the opposite sign,
  // so -20 degrees becomes +10.
  EXPECT_NEAR(f.engine.m_rollReturn, 10.0f * kFlightEngineHeliDeg, 1e-4f);
  float fMax = -1.0f;
  for (int i = 0; i < 1200; ++i) {
    f.Step(0.0f, 0.0f);
    // The highest roll over 20 s shows the counter-swing, which the final level attitude alone
    // would hide.
    fMax = std::max(fMax, f.Roll());
  }
  EXPECT_NEAR(fMax, 10.0f * kFlightEngineHeliDeg, 1e-3f);
  EXPECT_NEAR(f.Roll(), 0.0f, 1e-6f);
}

TEST(FlightEngineHeliTest, ANewStickDirectionResetsTheSteadyTimeAndHoldsTheAttitude) {
  Fixture f;
  for (int i = 0; i < 60; ++i) f.Step(-1.0f, 0.0f);
  EXPECT_NEAR(f.engine.m_steadyTime, 1.0f, 0.02f);
  const float fRoll = f.Roll();
  f.Step(0.0f, 1.0f);
  // One second of steady forward stick is discarded as soon as the direction changes, and the
  // first frame of the new direction does not bank yet.
  EXPECT_EQ(f.engine.m_steadyTime, 0.0f);
  EXPECT_NEAR(f.Roll(), fRoll, 1e-6f);
}

TEST(FlightEngineHeliTest, ForwardBrakingStopsAtZeroAndNeverReverses) {
  Fixture f;
  // With the drag off, braking alone stops the aircraft, so the distance is v^2 / (2a) = 25 / 10 =
  // 2.5 m.
  f.engine.m_params.forwardDrag = 0.0f;
  f.engine.SetVelocity({0.0f, 0.0f, 5.0f, 0.0f});
  for (int i = 0; i < 120; ++i) {
    f.Step(0.0f, 0.0f);
    EXPECT_GE(f.engine.m_velocity.z, 0.0f);
  }
  // A frame of braking takes off 5 / 60 = 0.083 m/s, so the last one has to be cut to what is left
  // for the speed to end at exactly 0.
  EXPECT_EQ(f.engine.m_velocity.z, 0.0f);
  // 5 m/s at 5 m/s^2 takes one second.
  EXPECT_NEAR(f.heli.m_current.m_vPosition.z, 2.5f, 0.1f);
}

TEST(FlightEngineHeliTest, AFrameTimeSpikeActsOnlyThroughTheMedian) {
  Fixture f;
  // These nine frames and the spike make ten samples, nine of them 1/60 s, so the median ignores
  // the 1.0 s.
  for (int i = 0; i < 9; ++i) f.Step(0.0f, 0.0f);
  // Without braking and drag the speed stays at 10 m/s, and the distance shows which step was
  // used: 10 / 60 = 0.167 m instead of 10 m.
  f.engine.m_params.forwardBraking = 0.0f;
  f.engine.m_params.forwardDrag = 0.0f;
  f.engine.SetVelocity({0.0f, 0.0f, 10.0f, 0.0f});
  const float z0 = f.heli.m_current.m_vPosition.z;
  f.Step(0.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(f.engine.GetStepTime(), kFlightEngineHeliDt);
  EXPECT_NEAR(f.heli.m_current.m_vPosition.z - z0, 10.0f * kFlightEngineHeliDt, 1e-4f);
}

TEST(FlightEngineHeliTest, EachEngineTakesTheMedianOfItsOwnSamples) {
  Fixture a, b;
  for (int i = 0; i < COrv7FlightEnginePlayerHeli::kTimeSamples; ++i) {
    // The two engines take turns, so samples kept in shared storage would mix 0.5 s with 1/60 s
    // and spoil at least one median.
    a.Step(0.0f, 0.0f, 0.0f, 0.5f);
    b.Step(0.0f, 0.0f, 0.0f, kFlightEngineHeliDt);
  }
  EXPECT_FLOAT_EQ(a.engine.GetStepTime(), 0.5f);
  EXPECT_FLOAT_EQ(b.engine.GetStepTime(), kFlightEngineHeliDt);
}

TEST(FlightEngineHeliTest, ALongFirstFrameIsFilteredUntilTheSamplesAreIn) {
  // Until ten samples are in, the missing ones count as 60 Hz frames.
  const struct {
    float fFirst;
    float fStep;
  } kCases[] = {{5.0f, kFlightEngineHeliDt}, {1.0f, kFlightEngineHeliDt}, {0.5f, kFlightEngineHeliDt}, {kFlightEngineHeliDt, kFlightEngineHeliDt}};
  for (const auto& c : kCases) {
    Fixture f;
    f.Step(-1.0f, 1.0f, 1.0f, c.fFirst);
    EXPECT_FLOAT_EQ(f.engine.GetStepTime(), c.fStep) << c.fFirst;
    for (int i = 0; i < 120; ++i) {
      // Two seconds at full stick and throttle follow, because a step that was too long at the
      // start might show in the pose only later.
      f.Step(-1.0f, 1.0f, 1.0f, kFlightEngineHeliDt);
      const zylib::CZyLocator& p = f.heli.m_current;
      ASSERT_TRUE(std::isfinite(p.m_vPosition.x) && std::isfinite(p.m_vPosition.y) && std::isfinite(p.m_vPosition.z))
          << c.fFirst << " frame " << i;
      ASSERT_TRUE(std::isfinite(p.m_mtxRotation.row[2].x) && std::isfinite(p.m_mtxRotation.row[0].y)) << i;
    }
  }
  // Five long frames out of ten are the median: the filter passes them once they are the rule.
  Fixture g;
  for (int i = 0; i < 6; ++i) g.Step(0.0f, 0.0f, 0.0f, 0.1f);
  // Six samples of 0.1 s stand against four assumed ones of 1/60 s, so the middle of the sorted
  // samples is a long one.
  EXPECT_FLOAT_EQ(g.engine.GetStepTime(), 0.1f);
}

TEST(FlightEngineHeliTest, NonFiniteTimesAndInputsLeaveThePoseFinite) {
  const float fNan = std::numeric_limits<float>::quiet_NaN();
  const float fInf = std::numeric_limits<float>::infinity();
  Fixture f;
  // The flight is already under way, so there is speed and attitude for the bad values to spoil.
  for (int i = 0; i < 30; ++i) f.Step(-0.5f, 0.3f, 0.5f);
  f.Step(fNan, fNan, fNan);
  f.Step(fInf, -fInf, fInf);
  f.Step(0.0f, 0.0f, 0.0f, fNan);
  f.Step(0.0f, 0.0f, 0.0f, -fInf);
  // A NaN kept in the velocity, the attitude or the time samples would spread to the pose during
  // these frames, so the check waits until after them.
  for (int i = 0; i < 120; ++i) f.Step(-0.5f, 0.3f, 0.5f);
  const zylib::CZyLocator& p = f.heli.m_current;
  EXPECT_TRUE(std::isfinite(p.m_vPosition.x) && std::isfinite(p.m_vPosition.y) && std::isfinite(p.m_vPosition.z));
  for (const zylib::Vector4& r : p.m_mtxRotation.row)
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
  EXPECT_TRUE(std::isfinite(f.engine.GetStepTime()));
}

TEST(FlightEngineHeliTest, AFarYawStepWrapsAndTheFrameEnds) {
  // A record's yaw acceleration far beyond the data's: the heading step is millions of turns.
  Fixture f;
  HeliFlightParams p = MakeParams();
  p.yawAccel = 1e30f;
  p.yawDrag = 0.0f;
  p.yawBraking = 0.0f;
  f.engine.SetParameters(p);
  for (int i = 0; i < 20; ++i) {
    f.engine.SetYawInput(1.0f);
    f.Step(0.0f, 0.0f);
  }
  const float fHeading = f.heli.m_current.GetHeading();
  EXPECT_TRUE(std::isfinite(fHeading));
  // At such sizes 2 * pi is smaller than the spacing between floats, so taking off one turn at a
  // time would make no progress. The wrap still has to end within -pi to pi.
  EXPECT_LE(std::fabs(fHeading), 3.1416f);
}

TEST(FlightEngineHeliTest, TheSpeedScaleStaysBetweenTheSlowAndTheFullScale) {
  // A slow scale above the full one, with a plain and an all-but-zero ramp time.
  for (const float fRamp : {1.0f, 1e-43f}) {
    Fixture f;
    HeliFlightParams p = MakeParams();
    p.slowSpeedScale = 2.0f;
    p.speedScaleRampTime = fRamp;
    f.engine.SetParameters(p);
    for (int i = 0; i < 180; ++i) {
      f.Step(-1.0f, 0.0f);
      // With a slow scale of 2 the two limits trade places: the full scale 1 is now the lower
      // bound and the slow one the upper.
      ASSERT_GE(f.engine.m_speedScale, 1.0f) << fRamp << " " << i;
      ASSERT_LE(f.engine.m_speedScale, 2.0f) << fRamp << " " << i;
    }
    EXPECT_TRUE(std::isfinite(f.heli.m_current.m_vPosition.z)) << fRamp;
  }
}

TEST(FlightEngineHeliTest, DragSlowsAtMostToRestAndANegativeCoefficientDragsNothing) {
  // Two seconds of full forward stick: no more speed than the acceleration gives.
  for (const float fDrag : {1e5f, -10.0f}) {
    Fixture f;
    HeliFlightParams p = MakeParams();
    p.forwardDrag = fDrag;
    p.sideDrag = fDrag;
    f.engine.SetParameters(p);
    for (int i = 0; i < 120; ++i) f.Step(-1.0f, 0.0f);
    const float fSpeed = f.engine.m_velocity.Length3();
    EXPECT_TRUE(std::isfinite(fSpeed)) << fDrag;
    // 15 m/s^2 for 2 s gives 30 m/s, plus 1 m/s of tolerance.
    EXPECT_LE(fSpeed, p.forwardAccel * 2.0f + 1.0f) << fDrag;
    EXPECT_TRUE(std::isfinite(f.heli.m_current.m_vPosition.z)) << fDrag;
  }
}

TEST(FlightEngineHeliTest, ANonPositiveStepGivesNoAcceleration) {
  Fixture f;
  f.engine.SetVelocity({0.0f, 0.0f, 10.0f, 0.0f});
  f.Step(-1.0f, 0.0f, 1.0f, 0.0f);
  // Dividing a change of speed by this zero step would give infinity or NaN, so the acceleration
  // has to be set to zero although stick and throttle are full.
  EXPECT_EQ(f.engine.m_acceleration.x, 0.0f);
  EXPECT_EQ(f.engine.m_acceleration.y, 0.0f);
  EXPECT_EQ(f.engine.m_acceleration.z, 0.0f);
  EXPECT_TRUE(std::isfinite(f.engine.m_speedScale));
}

TEST(FlightEngineHeliTest, WithinTheMinimumClearanceItRisesAtTenMetresASecond) {
  Fixture f;
  f.heli.fMinClearance = 10.0f;
  f.heli.m_next.m_vPosition.y = 9.9f;
  f.engine.SetVelocity({0.0f, -3.0f, 0.0f, 0.0f});
  // Called directly, without Update, so it works on the m_next set above. One frame adds 10 / 60 =
  // 0.167 m, which carries the aircraft from 9.9 m to 10.07 m, slightly past the clearance.
  f.engine.ApplyLimits(kFlightEngineHeliDt);
  EXPECT_NEAR(f.heli.m_next.m_vPosition.y, 9.9f + 10.0f * kFlightEngineHeliDt, 1e-5f);
  // The sink rate is cleared too; left at -3 m/s it would work against the rise in the next frame.
  EXPECT_EQ(f.engine.m_velocity.y, 0.0f);
}

TEST(FlightEngineHeliTest, OutsideEveryAreaRectangleTheHorizontalMoveIsUndone) {
  Fixture f;
  COrv7FlightMissionControl control;
  // The rectangle is 100 m wide around the origin, so x = 200 is far outside it.
  control.m_areaRects.push_back({0.0f, 0.0f, 100.0f, 100.0f, 0.3f});
  COrv7FlightMissionControl::SetCurrent(&control);
  f.heli.m_current.m_vPosition = {200.0f, 50.0f, 0.0f, 1.0f};
  f.heli.m_next.m_vPosition = {201.0f, 52.0f, 1.0f, 1.0f};
  f.engine.ApplyMissionArea();
  // The control is a local object behind a global pointer, so it is removed before the test can
  // end.
  COrv7FlightMissionControl::SetCurrent(nullptr);
  EXPECT_EQ(f.heli.m_next.m_vPosition.x, 200.0f);
  EXPECT_EQ(f.heli.m_next.m_vPosition.z, 0.0f);
  // The height is not part of the area check, so the climb from 50 to 52 m stays.
  EXPECT_EQ(f.heli.m_next.m_vPosition.y, 52.0f);
}

TEST(FlightEngineHeliTest, InsideARectangleTheNextPositionIsClampedToIt) {
  Fixture f;
  COrv7FlightMissionControl control;
  control.m_areaRects.push_back({0.0f, 0.0f, 100.0f, 100.0f, 0.0f});
  COrv7FlightMissionControl::SetCurrent(&control);
  f.heli.m_current.m_vPosition = {49.0f, 50.0f, 0.0f, 1.0f};
  f.heli.m_next.m_vPosition = {53.0f, 50.0f, 0.0f, 1.0f};
  f.engine.ApplyMissionArea();
  COrv7FlightMissionControl::SetCurrent(nullptr);
  // The edge lies at 50 m and the clamp stops 5 mm inside it, at 49.995 m.
  EXPECT_NEAR(f.heli.m_next.m_vPosition.x, 49.995f, 1e-4f);
  // The speed follows what is left of the move, 49.995 - 49 = 0.995, and not the 4 m that were
  // asked for.
  EXPECT_NEAR(f.engine.m_speed, 0.995f, 1e-4f);
}

// Flight checks at 60 steps a second.
TEST(FlightEngineHeliTest, FullForwardCyclicSettlesAtTheDragSpeedAndTenDegreesPitch) {
  Fixture f;
  // A minute of flight, long enough for the speed to come within 1 percent of its limit.
  for (int i = 0; i < 60 * 60; ++i) f.Step(-1.0f, 0.0f);
  const HeliFlightParams p = MakeParams();
  const float vz = f.engine.m_velocity.z;
  // 15 / 0.006 = 2500, so the limit is 50 m/s and the tolerance 0.5 m/s. Reaching it also shows
  // that the slow scale of 0.5 no longer applies.
  EXPECT_NEAR(vz, std::sqrt(p.forwardAccel / p.forwardDrag), 0.01f * std::sqrt(p.forwardAccel / p.forwardDrag));
  EXPECT_NEAR(f.engine.m_velocity.x, 0.0f, 1e-3f);
  EXPECT_NEAR(f.Pitch(), 10.0f * kFlightEngineHeliDeg, 1e-4f);
  EXPECT_FALSE(f.engine.m_backwards);
  EXPECT_EQ(f.engine.m_attitude.y, 0.0f);  // no yaw input, no turn
}

TEST(FlightEngineHeliTest, FullCollectiveSettlesAtTheVerticalDragSpeed) {
  Fixture f;
  for (int i = 0; i < 60 * 30; ++i) f.Step(0.0f, 0.0f, 1.0f);
  const HeliFlightParams p = MakeParams();
  // 10 / 0.1 = 100, so the climb settles at 10 m/s, give or take 0.1.
  const float vt = std::sqrt(p.climbAccel / p.verticalDrag);
  EXPECT_NEAR(f.engine.m_velocity.y, vt, 0.01f * vt);
}

TEST(FlightEngineHeliTest, FullSideCyclicSettlesAtTwentyDegreesBank) {
  Fixture f;
  for (int i = 0; i < 60 * 10; ++i) f.Step(0.0f, 1.0f);
  // The absolute value is taken because a right bank has a negative roll; the sideways speed below
  // checks the direction.
  EXPECT_NEAR(std::fabs(f.Roll()), 20.0f * kFlightEngineHeliDeg, 1e-4f);
  EXPECT_GT(f.engine.m_velocity.x, 0.0f);  // toward the right
}

}  // namespace
