/*
 * Drives a ground gunner's action state through walking, turning, braking and idling with no
 * mission registry installed. A test gives a goal with MoveTo, then advances time with the
 * fixture's Tick and reads the outcome. Speed is read from the object itself, position and
 * rotation from its current frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/object/ObjGunnerGround.h"
#include "game/mission/ScriptPathWalker.h"
#include "ObjTestSupport.h"

using namespace ORV;
using AS = COrv7ObjGunnerGround_ActionState;

namespace {

class ObjGunnerGroundTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    COrv7ScriptPathWalker::MissionRegistry() = nullptr;
    // Identity rotation faces +z, so a goal at negative z lies behind the gunner.
    g.m_current.m_mtxRotation.SetIdentity();
    g.m_next.Assign(g.m_current);
    g.BindComponents();
    ASSERT_NE(g.m_pActionState, nullptr);
    Tick();  // Init becomes Idle
  }
  // Copying m_next over m_current after the step lets the checks see its result and the following
  // step start from it.
  void Tick(float dt = 0.1f) {
    g.m_pActionState->Tick(dt);
    g.m_current.Assign(g.m_next);
  }
  COrv7ObjGunnerGround g;
};

TEST_F(ObjGunnerGroundTest, KindAndTuning) {
  EXPECT_EQ(g.m_nKind, kObjKindGunnerGround);
  EXPECT_FLOAT_EQ(g.m_fWalkTurnRate, 60.0f);
  EXPECT_FLOAT_EQ(g.m_fWalkDecel, 40.0f);
  EXPECT_TRUE(g.m_pActionState->IsIn(&AS::StateIdle));
  EXPECT_FALSE(g.m_pActionState->IsMoving());
}

TEST_F(ObjGunnerGroundTest, GoalFourMetresBehindBrakesAtOnce) {
  g.m_fSpeed = 2.0f;
  ASSERT_TRUE(g.m_pActionState->MoveTo(3.0f, {0.0f, 0.0f, -4.0f, 1.0f}, 0));
  EXPECT_TRUE(g.m_pActionState->IsIn(&AS::StateMoveTo));
  Tick(0.01f);
  EXPECT_TRUE(g.m_pActionState->IsIn(&AS::StateBrake));
  EXPECT_FLOAT_EQ(g.m_fSpeed, 2.0f);  // the arrival step changed nothing
  EXPECT_TRUE(g.m_pActionState->IsMoving());
  // 40 m/s per second: 0.4 after 0.04 s.
  Tick(0.04f);
  EXPECT_NEAR(g.m_fSpeed, 0.4f, 1e-5f);
  EXPECT_TRUE(g.m_pActionState->IsMoving());
  // Another 1.6 would take 0.4 below zero, so the speed must stop at exactly 0.
  Tick(0.04f);
  EXPECT_TRUE(g.m_pActionState->IsIn(&AS::StateIdle));
  EXPECT_FALSE(g.m_pActionState->IsMoving());
  EXPECT_EQ(g.m_fSpeed, 0.0f);
}

TEST_F(ObjGunnerGroundTest, WalkDeceleratesAtForty) {
  g.m_fSpeed = 10.0f;
  g.m_pActionState->MoveTo(2.0f, {0.0f, 0.0f, 100.0f, 1.0f}, 0);
  Tick(0.1f);
  EXPECT_NEAR(g.m_fSpeed, 6.0f, 1e-5f);
  // 0.6 is 6 m/s times 0.1 s: the speed drops before the position moves, as the old speed would
  // give 1.0.
  EXPECT_NEAR(g.m_current.m_vPosition.z, 0.6f, 1e-5f);
}

TEST_F(ObjGunnerGroundTest, SecondMoveToOnlyRetargets) {
  g.m_pActionState->MoveTo(2.0f, {0.0f, 0.0f, 100.0f, 1.0f}, 0);
  Tick();
  const float fSpeed = g.m_fSpeed;
  g.m_pActionState->MoveTo(5.0f, {10.0f, 0.0f, 100.0f, 1.0f}, 0);
  EXPECT_TRUE(g.m_pActionState->IsIn(&AS::StateMoveTo));
  EXPECT_FLOAT_EQ(g.m_fSpeed, fSpeed);
  EXPECT_FLOAT_EQ(g.m_fTargetSpeed, 5.0f);
  EXPECT_FLOAT_EQ(g.m_pActionState->m_pWalker->GetTargetPoint().x, 10.0f);
}

TEST_F(ObjGunnerGroundTest, TurnIsLimitedAndSigned) {
  g.m_pActionState->MoveTo(1.0f, {100.0f, 0.0f, 100.0f, 1.0f}, 0);
  // The goal bears 45 degrees towards +x, but 60 degrees per second for 0.5 s allows only 30.
  Tick(0.5f);  // 30 degrees at most
  const zylib::Vector4& f = g.m_current.m_mtxRotation.row[2];
  EXPECT_NEAR(std::atan2(f.x, f.z), 30.0f * 0.017453292f, 1e-4f);
}

TEST_F(ObjGunnerGroundTest, WithoutMissionScriptPointGoalsWorkNodeGoalsFail) {
  EXPECT_FALSE(g.m_pActionState->m_pWalker->HasNodes());
  // A nonzero last argument asks for a node, and a refused MoveTo leaves the state idle.
  EXPECT_FALSE(g.m_pActionState->MoveTo(1.0f, {0.0f, 0.0f, 0.0f, 1.0f}, 0x1234u));
  EXPECT_TRUE(g.m_pActionState->IsIn(&AS::StateIdle));
  EXPECT_TRUE(g.m_pActionState->MoveTo(1.0f, {0.0f, 0.0f, 50.0f, 1.0f}, 0));
  EXPECT_TRUE(g.m_pActionState->IsMoving());
}

}  // namespace
