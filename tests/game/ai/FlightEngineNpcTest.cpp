/*
 * Runs the NPC flight engine step by step against a hand-made spec and checks the numbers it
 * integrates. Control goes from the input setters to Update, which turns inputs into rates and
 * speed, applies the spec's limits, moves the pose and then clears the inputs. A test that wants a
 * held stick must therefore set it again before each Update. The remaining tests cover special
 * cases: flat yaw, a dying owner, the one-step speed cap, no spec and non-finite input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/math/Matrix.h"
#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/flight/FlightEngineNpc.h"

namespace {

using namespace ORV;

// The spec's speeds are scaled by 0.2777778 (km/h to m/s) before they meet the engine's speed: 360
// becomes 100, 900 becomes 250. The accelerations apply to the converted speed unscaled.
NpcFlightSpec MakeSpec(uint32_t uFlags = 0) {
  NpcFlightSpec s;
  s.fPitchRateLimit = 1.0f;
  s.fRollRateLimit = 2.0f;
  s.fYawRateLimit = 0.5f;
  s.fCruiseSpeed = 600.0f;
  s.fMaxSpeed = 900.0f;
  s.fMinSpeed = 360.0f;
  s.fAcceleration = 20.0f;
  s.fDeceleration = 30.0f;
  s.uFlags = uFlags;
  return s;
}

// Speed is set after Reset, since Reset would zero it. The starting 100 equals the converted
// minimum speed. The engine is handed the addresses of npc and spec, which are declared first and
// so are destroyed after it.
struct Fixture {
  explicit Fixture(uint32_t uFlags = 0) : spec(MakeSpec(uFlags)) {
    npc.m_current.m_mtxRotation.SetIdentity();
    engine.SetOwner(&npc);
    engine.SetSpec(&spec);
    engine.Reset();
    engine.SetSpeed(100.0f);
  }
  NpcFlightSpec spec;
  COrv7ObjAircraftNpc2 npc;
  COrv7FlightEngineNpc engine;
};

TEST(FlightEngineNpcTest, ZeroInputsDecayEveryRateByAFifthEachStepWhateverTheFrameTime) {
  Fixture f;
  // The same results for three frame times show that the decay is a factor of 0.8 per call, not
  // per second: 0.5 x 0.8 = 0.4. A higher frame rate thus damps the turn sooner.
  for (float dt : {1.0f / 60.0f, 0.1f, 0.5f}) {
    f.engine.m_pitchRate = 0.5f;
    f.engine.m_rollRate = -1.0f;
    f.engine.m_yawRate = 0.25f;
    f.engine.Update(dt);
    EXPECT_FLOAT_EQ(f.engine.m_pitchRate, 0.4f);
    EXPECT_FLOAT_EQ(f.engine.m_rollRate, -0.8f);
    EXPECT_FLOAT_EQ(f.engine.m_yawRate, 0.2f);
  }
}

TEST(FlightEngineNpcTest, ThrottleAndBrakeExcludeEachOther) {
  Fixture f;
  f.engine.SetThrottleInput(0.7f);
  f.engine.SetBrakeInput(2.0f);
  EXPECT_EQ(f.engine.m_throttleInput, 0.0f);
  EXPECT_EQ(f.engine.m_brakeInput, 1.0f);
  f.engine.SetThrottleInput(0.5f);
  EXPECT_EQ(f.engine.m_brakeInput, 0.0f);
  EXPECT_EQ(f.engine.m_throttleInput, 0.5f);
  f.engine.Update(0.5f);
  // Half throttle for half a second adds 20 x 0.5 x 0.5 = 5, giving 105.
  EXPECT_FLOAT_EQ(f.engine.m_speed, 100.0f + 20.0f * 0.5f * 0.5f);
  EXPECT_EQ(f.engine.m_throttleInput, 0.0f);  // inputs live one step
}

TEST(FlightEngineNpcTest, FullPitchInputReachesThePitchLimitAndNeverMore) {
  Fixture f;
  float peak = 0.0f;
  for (int i = 0; i < 200; ++i) {
    f.engine.SetPitchInput(1.0f);
    f.engine.Update(1.0f / 60.0f);
    peak = std::fmax(peak, std::fabs(f.engine.m_pitchRate));
  }
  EXPECT_FLOAT_EQ(peak, 1.0f);
  // A positive pitch input drives the rate negative, which is why the peak is taken from the
  // absolute value.
  EXPECT_FLOAT_EQ(f.engine.m_pitchRate, -1.0f);
  // The accumulated local pitch follows the rate.
  EXPECT_LT(f.engine.m_fPitchAngle, 0.0f);
}

TEST(FlightEngineNpcTest, RollInputOutsideTheRangePassesButTheRollLimitHolds) {
  Fixture f;
  f.engine.SetRollInput(3.0f);
  // Unlike the brake, which cuts 2.0 to 1.0, the roll setter keeps 3.0. The spec's limit of 2.0 is
  // applied to the rate instead.
  EXPECT_EQ(f.engine.m_rollInput, 3.0f);
  for (int i = 0; i < 100; ++i) {
    f.engine.SetRollInput(3.0f);
    f.engine.Update(0.1f);
  }
  EXPECT_FLOAT_EQ(f.engine.m_rollRate, -2.0f);
}

TEST(FlightEngineNpcTest, FlatYawTurnsAboutTheWorldVerticalAtAQuarterOfTheAccelerations) {
  Fixture plain, flat(NpcFlightSpec::kFlatYaw);
  EXPECT_FLOAT_EQ(flat.engine.GetRotRate0() * 4.0f, plain.engine.GetRotRate0());
  EXPECT_FLOAT_EQ(flat.engine.GetRotRate1() * 4.0f, plain.engine.GetRotRate1());
  EXPECT_FLOAT_EQ(flat.engine.GetRotRate2() * 4.0f, plain.engine.GetRotRate2());
  // Banked 90 degrees: a local yaw would pitch the nose, a world yaw keeps it level.
  for (Fixture* p : {&plain, &flat}) {
    p->engine.RotateLocalRoll(1.5707964f);
    // The rate starts at the yaw limit of 0.5 and full input holds it there, so half a second
    // turns exactly 0.5 x 0.5 = 0.25 rad, the heading expected below.
    p->engine.m_yawRate = 0.5f;
    p->engine.SetYawInput(1.0f);
    p->engine.Update(0.5f);
  }
  const zylib::Vector4& up = flat.engine.m_pose.m_mtxRotation.row[1];
  const zylib::Vector4& fwd = flat.engine.m_pose.m_mtxRotation.row[2];
  EXPECT_NEAR(fwd.y, 0.0f, 1e-5f);
  EXPECT_NEAR(std::atan2(fwd.x, fwd.z), 0.25f, 1e-5f);
  EXPECT_NEAR(up.y, 0.0f, 1e-5f);
  EXPECT_GT(std::fabs(plain.engine.m_pose.m_mtxRotation.row[2].y), 0.1f);
  EXPECT_FLOAT_EQ(flat.engine.m_fYawAngle, 0.0f);  // world turns accumulate nothing
}

TEST(FlightEngineNpcTest, MinimumSpeedLapsesWhileDying) {
  Fixture f;
  for (int i = 0; i < 20; ++i) {
    f.engine.SetBrakeInput(1.0f);
    f.engine.Update(0.5f);
  }
  // The braking asks for 30 x 0.5 = 15 less per step, yet the speed stays at the minimum of 100.
  EXPECT_FLOAT_EQ(f.engine.m_speed, 360.0f * 0.2777778f);
  f.npc.m_life.m_uFlags = 0x1;
  for (int i = 0; i < 20; ++i) {
    f.engine.SetBrakeInput(1.0f);
    f.engine.Update(0.5f);
  }
  // With the life flag set the same braking goes from 100 to 0 in seven steps. The other thirteen
  // show that it stops at zero and does not go negative.
  EXPECT_EQ(f.engine.m_speed, 0.0f);
}

TEST(FlightEngineNpcTest, MaximumSpeedAndSpeedCap) {
  Fixture f;
  f.engine.SetSpeed(240.0f);
  f.engine.SetThrottleInput(1.0f);
  f.engine.Update(1.0f);
  // 240 + 20 would be 260, so the maximum of 250 cuts it.
  EXPECT_FLOAT_EQ(f.engine.m_speed, 900.0f * 0.2777778f);
  f.engine.SetSpeed(100.0f);
  f.engine.m_speedCapOn = 1.0f;
  f.engine.m_speedCap = 105.0f;
  f.engine.SetThrottleInput(1.0f);
  f.engine.Update(1.0f);
  EXPECT_FLOAT_EQ(f.engine.m_speed, 105.0f);
  // The cap cut 120 to 105 and then switched itself off. It holds for one step, so a caller has to
  // turn it on again before each Update.
  EXPECT_EQ(f.engine.m_speedCapOn, 0.0f);
}

TEST(FlightEngineNpcTest, AdvancesAlongForwardAndKeepsThePreviousPose) {
  Fixture f;
  f.engine.m_pose.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  f.engine.Update(0.5f);
  EXPECT_FLOAT_EQ(f.engine.m_prevPose.m_vPosition.z, 3.0f);
  // Forward is +z under the identity rotation: 3 + 100 x 0.5 = 53.
  EXPECT_FLOAT_EQ(f.engine.m_pose.m_vPosition.z, 53.0f);
}

TEST(FlightEngineNpcTest, CatchUpScalesTheLimitsOnlyWhenFarFromTheMoveTarget) {
  Fixture f;
  f.npc.m_pCurrentState = &f.npc.m_stateMoveWithObj;
  EXPECT_FLOAT_EQ(f.engine.GetRollRateLimit(), 2.0f);  // default factors are 1
  f.npc.m_bFarFromMoveTarget = true;
  EXPECT_FLOAT_EQ(f.engine.GetPitchRateLimit(), 1.0f);
}

TEST(FlightEngineNpcTest, WithoutASpecTheStepAndTheGettersLeaveEverythingAsItWas) {
  COrv7ObjAircraftNpc2 npc;
  npc.m_current.m_mtxRotation.SetIdentity();
  COrv7FlightEngineNpc e;
  e.SetOwner(&npc);
  e.SetSpeed(50.0f);
  e.m_pitchRate = 0.3f;
  e.SetPitchInput(1.0f);
  e.SetThrottleInput(1.0f);
  e.Update(0.5f);
  EXPECT_EQ(e.GetRotRate0(), 0.0f);
  EXPECT_EQ(e.GetRotRate2(), 0.0f);
  EXPECT_EQ(e.GetYawRateLimit(), 0.0f);
  EXPECT_EQ(e.m_speed, 50.0f);
  EXPECT_EQ(e.m_pitchRate, 0.3f);
  EXPECT_EQ(e.m_pose.m_vPosition.z, 0.0f);
  // The inputs are cleared even though the step did nothing, so they can't pile up and act once a
  // spec arrives.
  EXPECT_EQ(e.m_pitchInput, 0.0f);
}

}  // namespace

// A NaN that reached a rate would survive every later step, because scaling or adding to NaN gives
// NaN, and it would spread into the rotation matrix. The setters are therefore the place to stop
// it.
TEST(FlightEngineNpcTest, ANonFiniteStickFrameIsRefusedAndLeavesNoTrace) {
  const float fNan = std::numeric_limits<float>::quiet_NaN();
  const float fInf = std::numeric_limits<float>::infinity();
  for (const float fBad : {fNan, fInf, -fInf}) {
    Fixture f;
    f.engine.SetPitchInput(fBad);
    f.engine.SetRollInput(fBad);
    f.engine.SetYawInput(fBad);
    f.engine.SetThrottleInput(fBad);
    // Roll is not clamped to the stick range, so without a check of its own an infinity would be
    // stored as it is.
    EXPECT_EQ(f.engine.m_rollInput, 0.0f) << fBad;
    EXPECT_TRUE(std::isfinite(f.engine.m_pitchInput) && std::isfinite(f.engine.m_yawInput) &&
                std::isfinite(f.engine.m_throttleInput));
    f.engine.Update(1.0f / 60.0f);
    // A second of ordinary input follows, so that anything left over from the bad frame would show
    // in the rates or the pose.
    for (int i = 0; i < 60; ++i) {
      f.engine.SetPitchInput(0.5f);
      f.engine.SetRollInput(0.5f);
      f.engine.Update(1.0f / 60.0f);
    }
    EXPECT_TRUE(std::isfinite(f.engine.m_pitchRate) && std::isfinite(f.engine.m_rollRate) &&
                std::isfinite(f.engine.m_yawRate))
        << fBad;
    for (const zylib::Vector4& r : f.engine.m_pose.m_mtxRotation.row)
      EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z)) << fBad;
    EXPECT_NE(f.engine.m_pitchRate, 0.0f);  // the later inputs still act
  }
}
