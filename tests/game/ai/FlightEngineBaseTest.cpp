/*
 * Checks the flight engine base with small stub classes in place of a full aircraft. Tests write
 * the engine's fields directly, make one call and read the fields back, so no frame loop is
 * involved. The stubs override virtuals to return values the test picks: the turn acceleration,
 * the owner's speed, and the target of an NPC.
 */
#include "game/flight/FlightEngineBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/core/ObjBase.h"

namespace {

class Engine : public ORV::COrv7FlightEngineBase {
public:
  // All three rates share one field, so the acceleration a test sets applies whichever axis is
  // stepped.
  float GetRotRate0() override { return fAccel; }
  float GetRotRate1() override { return fAccel; }
  float GetRotRate2() override { return fAccel; }
  float fAccel = 0.0f;
};

class MovingObj : public ORV::COrv7ObjBase {
public:
  float GetMoveSpeed() override { return 123.0f; }
};

class PlayerObj : public ORV::COrv7ObjBase {
public:
  bool IsPlayer() const override { return true; }
};

class Npc : public ORV::COrv7ObjAircraftNpc2 {
public:
  ORV::COrv7ObjBase* GetTarget() override { return pTarget; }
  ORV::COrv7ObjBase* pTarget = nullptr;
};

}  // namespace

TEST(FlightEngineBase, InputsAreClampedAndNaNPasses) {
  Engine e;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  e.SetPitchInput(1.5f);
  EXPECT_EQ(e.m_pitchInput, 1.0f);
  e.SetThrottleInput(-0.2f);
  EXPECT_EQ(e.m_throttleInput, 0.0f);
  e.SetYawInput(-3.0f);
  EXPECT_EQ(e.m_yawInput, -1.0f);
  e.SetBrakeInput(0.4f);
  EXPECT_EQ(e.m_brakeInput, 0.4f);
  e.SetRollInput(nan);
  EXPECT_TRUE(std::isnan(e.m_rollInput));
  e.SetThrottleInput(nan);
  EXPECT_TRUE(std::isnan(e.m_throttleInput));
}

TEST(FlightEngineBase, TurnStepper) {
  struct Case {
    float rate, angle, accel, gain, dt;
    float wantRate;
    int wantResult;
  };
  // One full step is accel x |gain| x dt. Row 1: 2 x 1 x 0.1 = 0.2 from rest. Row 2: 3.0 x 0.1
  // would overshoot the 0.2 left, so the rate becomes 0.2 / 0.1 = 2.0 and the call returns 1. Row
  // 3: a tenth of 0.05 x 0.5 = 0.025. Row 5: 2 x 2 x 0.1 = 0.4, negative like the angle.
  const Case cases[] = {
      {0.0f, 0.5f, 2.0f, 1.0f, 0.1f, 0.2f, 0},         // accelerates toward the target
      {3.0f, 0.2f, 40.0f, 1.0f, 0.1f, 2.0f, 1},        // lands on it this step
      {0.01f, 0.01f, 0.05f, 1.0f, 0.5f, 0.0025f, 0},   // within a degree: a tenth of a step
      {1.0f, 0.5f, 2.0f, 1.0f, 0.1f, 0.8f, 0},         // close enough to brake: 1 - 0.2
      {0.0f, -0.5f, 2.0f, -2.0f, 0.1f, -0.4f, 0},      // the gain's magnitude scales, the angle's sign drives
      {0.7f, 0.5f, 2.0f, 1.0f, 0.0f, 0.7f, 0},         // dt 0 changes nothing
  };
  for (const Case& c : cases) {
    Engine e;
    e.fAccel = c.accel;
    e.m_pitchRate = c.rate;
    e.m_pitchTurnAngle = c.angle;
    e.m_pitchTurnGain = c.gain;
    EXPECT_EQ(e.TurnPitchToward(c.dt), c.wantResult) << c.rate << " " << c.angle;
    EXPECT_FLOAT_EQ(e.m_pitchRate, c.wantRate) << c.rate << " " << c.angle;
  }
  // Each axis steps its own rate.
  Engine e;
  e.fAccel = 2.0f;
  e.m_rollTurnAngle = 0.5f;
  e.m_rollTurnGain = 1.0f;
  e.m_yawTurnAngle = -0.5f;
  e.m_yawTurnGain = 1.0f;
  e.TurnRollToward(0.1f);
  e.TurnYawToward(0.1f);
  EXPECT_FLOAT_EQ(e.m_rollRate, 0.2f);
  EXPECT_FLOAT_EQ(e.m_yawRate, -0.2f);
  EXPECT_EQ(e.m_pitchRate, 0.0f);
}

TEST(FlightEngineBase, StatusNeedsARecordAndAnOwner) {
  Engine e;
  // The -1 values act as markers: a field still at -1 was not written by GetStatus.
  ORV::FlightEngineStatus s{-1, -1, -1, -1, -1, -1};
  e.GetStatus(&s);
  EXPECT_EQ(s.speed, -1.0f);
  MovingObj owner;
  e.SetOwner(&owner);
  // With an owner set, a null record must be tolerated as well.
  e.GetStatus(nullptr);
  e.GetStatus(&s);
  EXPECT_EQ(s.speed, 123.0f);
  EXPECT_EQ(s.maxSpeed, -1.0f);
}

TEST(FlightEngineBase, ResetKeepsOwnerAndAttitudeW) {
  Engine e;
  MovingObj owner;
  e.SetOwner(&owner);
  e.m_attitude = {1, 2, 3, 4};
  e.m_speed = 5;
  e.m_rollRate = 6;
  e.m_yawTurnGain = 7;
  e.m_speedCap = 8;
  e.m_brakeInput = 0.5f;
  e.Reset();
  EXPECT_EQ(e.GetOwner(), &owner);
  EXPECT_EQ(e.m_attitude.w, 4.0f);
  EXPECT_EQ(e.m_attitude.x, 0.0f);
  // The values set above are all positive, so a field that Reset skipped would leave the sum above
  // zero.
  EXPECT_EQ(e.m_speed + e.m_rollRate + e.m_yawTurnGain + e.m_speedCap + e.m_brakeInput, 0.0f);
}

TEST(FlightEngineBase, NpcOwnerQueries) {
  Npc npc;
  PlayerObj player;
  EXPECT_FALSE(ORV::IsMovingWithObject(&npc));
  EXPECT_FALSE(ORV::IsAttackingPlayerClosely(&npc));
  EXPECT_FALSE(ORV::IsMovingWithObject(nullptr));
  // Assigning the state pointer directly skips ChangeState, so only the pointer comparison is
  // tested.
  npc.m_pCurrentState = &npc.m_stateMoveWithObj;
  EXPECT_TRUE(ORV::IsMovingWithObject(&npc));
  EXPECT_FALSE(ORV::IsAttackingPlayerClosely(&npc));  // no target
  npc.pTarget = &player;
  EXPECT_TRUE(ORV::IsAttackingPlayerClosely(&npc));
  npc.m_pCurrentState = &npc.m_stateAttackBack;
  EXPECT_TRUE(ORV::IsAttackingPlayerClosely(&npc));
  EXPECT_FALSE(ORV::IsMovingWithObject(&npc));
  MovingObj other;
  npc.pTarget = &other;
  EXPECT_FALSE(ORV::IsAttackingPlayerClosely(&npc));
}
