/*
 * Steps the flight engine's bias object through fixed time steps and checks its state, rotation
 * factor and boost after an escape, after a chase and under mission rules. Each test first sets
 * the play mode through a scoped object, then feeds phase flags to Update and reads the fields
 * directly. The results depend on the time already stepped, so the order and number of updates
 * matter.
 */
#include <gtest/gtest.h>

#include "game/flight/FlightEngineParts.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"

using ORV::COrv7FlightEngineSpecBias;

namespace {

constexpr float kPursuitBiasDt = 0.1f;

class Aircraft : public ORV::COrv7ObjBase {
public:
  ORV::COrv7ObjBase* GetTarget() override { return pTarget; }
  ORV::COrv7ObjBase* pTarget = nullptr;
};

struct Rules {
  // The play mode is global. The destructor sets a fixed mode rather than the one found here, so
  // the object must live as long as the test's updates.
  explicit Rules(bool bMission) { COrv7PlayMode::Set(bMission, true, false); }
  ~Rules() { COrv7PlayMode::Set(true, true, false); }
};

// Steps until the given time (from 0) with the phase flags held.
void RunFor(COrv7FlightEngineSpecBias& b, float& t, float until, bool bChasing, bool bEscaping) {
  // The margin absorbs the rounding of summed 0.1f steps, which could otherwise add one step too
  // many.
  while (t + 1e-4f < until) {
    b.Update(kPursuitBiasDt, bChasing, bEscaping, 0.0f, nullptr);
    t += kPursuitBiasDt;
  }
}

}  // namespace

TEST(FlightEngineSpecBias, AfterAnEscapeTheRotationFactorHoldsThenRamps) {
  Rules rules(false);
  COrv7FlightEngineSpecBias b;
  float t = 0.0f;
  RunFor(b, t, 1.0f, false, true);
  EXPECT_EQ(b.m_state, 2);
  b.Update(kPursuitBiasDt, false, false, 0.0f, nullptr);  // the escape ends: timer 0
  EXPECT_EQ(b.m_state, 3);
  float since = 0.0f;
  RunFor(b, since, 9.9f, false, false);
  EXPECT_FLOAT_EQ(b.m_rotationFactor, 1.5f);
  // The factor holds for 10 s, then falls to 1 over 5 s: at 12.5 s it is 1.5 - 0.5 * 2.5 / 5 =
  // 1.25.
  RunFor(b, since, 12.5f, false, false);
  EXPECT_NEAR(b.m_rotationFactor, 1.25f, 1e-4f);
  RunFor(b, since, 15.0f, false, false);
  EXPECT_NEAR(b.m_rotationFactor, 1.0f, 1e-4f);
  RunFor(b, since, 15.2f, false, false);
  EXPECT_EQ(b.m_state, 0);
  EXPECT_EQ(b.m_rotationFactor, 1.0f);
}

TEST(FlightEngineSpecBias, AfterAChaseTheFactorIsHalf) {
  Rules rules(false);
  COrv7FlightEngineSpecBias b;
  float t = 0.0f;
  RunFor(b, t, 1.0f, true, false);
  EXPECT_EQ(b.m_state, 1);
  b.Update(kPursuitBiasDt, false, false, 0.0f, nullptr);
  float since = 0.0f;
  RunFor(b, since, 6.9f, false, false);
  EXPECT_FLOAT_EQ(b.m_rotationFactor, 0.5f);
  // The hold after a chase ends sooner, at 7 s: 2.5 s into the ramp gives 0.5 + 0.5 * 2.5 / 5 =
  // 0.75.
  RunFor(b, since, 9.5f, false, false);
  EXPECT_NEAR(b.m_rotationFactor, 0.75f, 1e-4f);
}

TEST(FlightEngineSpecBias, MissionRulesFixTheRotationFactorAndBoostADistantTarget) {
  Rules rules(true);
  Aircraft owner;
  Aircraft target;
  // With an identity rotation the owner looks along +z, so a target at (0, 0, z) is dead ahead.
  owner.m_current.m_mtxRotation.SetIdentity();
  target.m_current.m_vPosition = {0.0f, 0.0f, 6000.0f, 1.0f};
  owner.pTarget = &target;
  COrv7FlightEngineSpecBias b;
  b.Update(kPursuitBiasDt, false, true, 0.0f, &owner);
  EXPECT_EQ(b.m_state, 0);
  EXPECT_EQ(b.m_rotationFactor, 1.0f);
  EXPECT_EQ(b.m_boostTarget, 1.0f);  // not while escaping
  // Ten steps are run, but the expected factor of 1.45 counts nine of them.
  for (int i = 0; i < 10; ++i) b.Update(kPursuitBiasDt, false, false, 0.0f, &owner);
  EXPECT_FLOAT_EQ(b.m_boostTarget, 5.0f);
  EXPECT_NEAR(b.m_boostFactor, 1.0f + 0.5f * 0.9f, 1e-4f);  // at most 0.5 a second
  // Outside the 20 degree cone or nearer than 1500 m: no boost.
  target.m_current.m_vPosition = {3000.0f, 0.0f, 6000.0f, 1.0f};
  b.Update(kPursuitBiasDt, false, false, 0.0f, &owner);
  EXPECT_EQ(b.m_boostTarget, 1.0f);
  target.m_current.m_vPosition = {0.0f, 0.0f, 1400.0f, 1.0f};
  b.Update(kPursuitBiasDt, false, false, 0.0f, &owner);
  EXPECT_EQ(b.m_boostTarget, 1.0f);
  // Halfway between 1500 m and 6000 m the boost is halfway between 1 and 5.
  target.m_current.m_vPosition = {0.0f, 0.0f, 3750.0f, 1.0f};
  b.Update(kPursuitBiasDt, false, false, 0.0f, &owner);
  EXPECT_FLOAT_EQ(b.m_boostTarget, 3.0f);
}
