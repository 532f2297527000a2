/*
 * Reads the object manager's player through the mission world interface, first directly and then
 * through the flight mission rules built on it. The fixture installs the object-backed world
 * before each test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include "game/mission/FlightMissionControl.h"
#include "game/object/ObjComponents.h"
#include "game/object/ObjMissionWorld.h"
#include "ObjTestSupport.h"

using namespace ORV;

namespace {

class MovingPlayer : public objtest::Player {
public:
  // A fixed speed keeps the predicted position below computable by hand.
  float GetMoveSpeed() override { return 50.0f; }
};

class ObjMissionWorldTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    COrv7ObjMissionWorld::Install(true);
  }
  void TearDown() override {
    COrv7ObjMissionWorld::Install(false);
    m->m_pPlayer = nullptr;
    ManagerTest::TearDown();
  }
};

TEST_F(ObjMissionWorldTest, TheRulesSeeTheObjectManagersPlayer) {
  COrv7MissionWorld::Player seen;
  // With no player in the manager the query reports failure.
  EXPECT_FALSE(COrv7MissionWorld::Get().GetPlayer(&seen));
  MovingPlayer player;
  player.m_current.m_vPosition = {10.0f, 20.0f, 30.0f, 1.0f};
  player.m_next.m_mtxRotation.row[2] = {0.0f, 0.0f, 1.0f, 0.0f};
  player.m_life.m_uFlags = 0x40;
  player.m_uState = COrv7ObjBase::kActivated;
  m->m_pPlayer = &player;
  ASSERT_TRUE(COrv7MissionWorld::Get().GetPlayer(&seen));
  EXPECT_FLOAT_EQ(seen.position.z, 30.0f);
  EXPECT_FLOAT_EQ(seen.fSpeed, 50.0f);
  EXPECT_EQ(seen.uLifeFlags, 0x40u);
  EXPECT_TRUE(seen.bActive);
  // The flight rules read the same player: destroyed by bit 6, reason 3.
  COrv7FlightMissionControl c;
  EXPECT_EQ(c.GetDestructionReason(), 3);
  // Clears the destroyed bit before the prediction is asked for.
  player.m_life.m_uFlags = 0;
  zylib::Vector4 ahead;
  ASSERT_TRUE(c.GetPredictedPosition(&ahead, 2.0f));
  // Two seconds at 50 along the +z forward row: 30 + 2 * 50 = 130.
  EXPECT_FLOAT_EQ(ahead.z, 130.0f);
  EXPECT_FALSE(c.IsPlayerInConeRadar());  // no cone is loaded
}

}  // namespace
