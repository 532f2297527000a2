/*
 * Drives an object's physics component by hand, without a real world to collide with. Step moves
 * the object and may put a downward line test to the intersect manager, Hit fills in the pending
 * test as if it had been answered, and ReadResult then sets the object to the reported height. The
 * tests follow the type as it changes along this path and check the cases in which no test is
 * issued or a hit is ignored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/object/core/IntersectManager.h"
#include "game/object/ObjPhysics.h"
#include "ObjTestSupport.h"

using namespace ORV;

namespace {

class ObjPhysicsTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    COrv7PlayMode::Set(true, false, false);  // a gunner mission: the component is enabled
    // The pool is allocated before the manager is made the instance, so requests have somewhere to
    // go from the first Step on.
    intersect.AllocatePool();
    COrv7IntersectManager::SetInstance(&intersect);
    obj.m_current.m_vPosition = obj.m_next.m_vPosition = {5.0f, 20.0f, -3.0f, 1.0f};
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, while intersect is still alive.
    COrv7IntersectManager::SetInstance(nullptr);
    ManagerTest::TearDown();
  }
  // The pending test reports a hit at height y.
  void Hit(float y) {
    // A failed ASSERT returns from this helper only; the calling test goes on, already marked as
    // failed.
    ASSERT_NE(physics.m_pPending, nullptr);
    physics.m_pPending->m_uCategory = 0x10;
    physics.m_pPending->m_vHitPosition = {5.0f, y, -3.0f, 1.0f};
  }

  COrv7IntersectManager intersect;
  COrv7ObjBase obj;
  COrv7Obj_Physics physics{&obj};
};

TEST_F(ObjPhysicsTest, StandingIssuesOneTestAfterResetThenStaysTypeZero) {
  obj.m_attribute.m_uFlags |= COrv7Obj_Attribute::kGround;
  physics.Reset();
  ASSERT_EQ(physics.GetType(), COrv7Obj_Physics::kStanding);
  physics.Step(0.1f);
  EXPECT_EQ(intersect.GetCount(), 1);
  ASSERT_NE(physics.m_pPending, nullptr);
  // For an object at height 20 the line runs from 21.6 down to -980.
  EXPECT_FLOAT_EQ(physics.m_pPending->m_vStart.y, 20.0f + 1.6f);
  EXPECT_FLOAT_EQ(physics.m_pPending->m_vEnd.y, 20.0f - 1000.0f);
  // The type drops to kNone as soon as the test is issued, yet ReadResult still applies the
  // answer. This is why the later steps issue no second test.
  EXPECT_EQ(physics.GetType(), COrv7Obj_Physics::kNone);
  Hit(4.0f);
  physics.ReadResult();
  EXPECT_FLOAT_EQ(obj.m_current.m_vPosition.y, 4.0f);
  EXPECT_FLOAT_EQ(obj.m_next.m_vPosition.y, 4.0f);
  for (int i = 0; i < 5; ++i) {
    physics.Step(0.1f);
    physics.ReadResult();
  }
  EXPECT_EQ(intersect.GetCount(), 1);
  EXPECT_EQ(physics.GetType(), COrv7Obj_Physics::kNone);
}

TEST_F(ObjPhysicsTest, PilotMissionDisablesTheTests) {
  // The second flag is the only change from the mode in SetUp, and with it even kMoving asks for
  // nothing.
  COrv7PlayMode::Set(true, true, false);
  physics.Reset();
  physics.SetType(COrv7Obj_Physics::kMoving);
  physics.Step(0.1f);
  EXPECT_EQ(intersect.GetCount(), 0);
}

TEST_F(ObjPhysicsTest, FallingAcceleratesAtGravityAndTestsOnlyWhileMovingDown) {
  physics.SetType(COrv7Obj_Physics::kFalling);
  ASSERT_TRUE(physics.Launch({0.0f, 2.94f, 0.0f, 0.0f}, 30.0f));
  physics.Step(0.1f);  // still rising: 2.94 - 0.98
  EXPECT_NEAR(physics.m_vVelocity.y, 1.96f, 1e-5f);
  // The speed is updated before the position: 2.94 - 0.1 * 9.8 = 1.96, then 20 + 0.1 * 1.96 =
  // 20.196. Moving with the old speed would give 20.294.
  EXPECT_NEAR(obj.m_next.m_vPosition.y, 20.0f + 0.196f, 1e-4f);
  EXPECT_EQ(intersect.GetCount(), 0);
  physics.Step(0.1f);
  physics.Step(0.1f);  // 2.94 - 3 * 0.98 = 0: not yet moving down
  EXPECT_NEAR(physics.m_vVelocity.y, 0.0f, 1e-5f);
  EXPECT_EQ(intersect.GetCount(), 0);
  physics.Step(0.5f);
  // From rest, half a second gives -0.5 * 9.8 = -4.9. This is the first step that ends moving
  // down, so it issues the first test.
  EXPECT_NEAR(physics.m_vVelocity.y, -4.9f, 1e-4f);
  EXPECT_EQ(intersect.GetCount(), 1);
  ASSERT_NE(physics.m_pPending, nullptr);
  // The length given to Launch, 30, is how far below the next position the line reaches.
  EXPECT_NEAR(physics.m_pPending->m_vEnd.y, obj.m_next.m_vPosition.y - 30.0f, 1e-4f);
  Hit(2.0f);
  physics.ReadResult();
  // A hit during a fall ends it: the object stands at the reported height.
  EXPECT_EQ(physics.GetType(), COrv7Obj_Physics::kStanding);
  EXPECT_FLOAT_EQ(obj.m_next.m_vPosition.y, 2.0f);
}

TEST_F(ObjPhysicsTest, CarriedObjectsNeverMove) {
  for (uint32_t uFlag : {0x800u, 0x1000u, 0x2000u}) {
    obj.m_attribute.m_uFlags = uFlag;
    obj.m_next.m_vPosition = {5.0f, 20.0f, -3.0f, 1.0f};
    for (int32_t nType : {COrv7Obj_Physics::kMoving, COrv7Obj_Physics::kFalling, COrv7Obj_Physics::kLabeling}) {
      // SetType and Launch together would give a free object a velocity in x and y, so a position
      // that stays at 5 and 20 shows that the flag holds it.
      physics.SetType(nType);
      physics.Launch({1.0f, -1.0f, 1.0f, 0.0f}, 10.0f);
      physics.Step(0.5f);
      EXPECT_FLOAT_EQ(obj.m_next.m_vPosition.x, 5.0f) << uFlag << " " << nType;
      EXPECT_FLOAT_EQ(obj.m_next.m_vPosition.y, 20.0f) << uFlag << " " << nType;
      EXPECT_EQ(physics.m_pPending, nullptr);
    }
  }
  EXPECT_EQ(intersect.GetCount(), 0);
}

TEST_F(ObjPhysicsTest, NonFiniteHitHeightIsIgnored) {
  for (float y : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    intersect.ClearRequests();
    physics.SetType(COrv7Obj_Physics::kMoving);
    physics.Step(0.1f);
    Hit(y);
    physics.ReadResult();
    EXPECT_FLOAT_EQ(obj.m_current.m_vPosition.y, 20.0f);
    EXPECT_FLOAT_EQ(obj.m_next.m_vPosition.y, 20.0f);
    // The pending test is let go even when its height is refused, so a bad answer is not read
    // again on a later frame.
    EXPECT_EQ(physics.m_pPending, nullptr);
  }
}

TEST_F(ObjPhysicsTest, HitsOnTheParentOrAnUnplacedPropAreIgnored) {
  COrv7ObjBase prop;
  prop.m_nCategory = 6;
  ASSERT_EQ(m->RegisterObj(&prop, 3), 3);
  physics.SetType(COrv7Obj_Physics::kMoving);
  physics.Step(0.1f);
  Hit(1.0f);
  physics.m_pPending->m_hitObject.Set(&prop);
  physics.ReadResult();
  EXPECT_FLOAT_EQ(obj.m_next.m_vPosition.y, 20.0f);
  // The flag is the only difference from the first pass. With it the same hit on the same prop
  // counts, and the height goes from 20 to 1.
  prop.m_attribute.m_uFlags |= COrv7Obj_Attribute::kPendingActivation;
  physics.Step(0.1f);
  Hit(1.0f);
  physics.m_pPending->m_hitObject.Set(&prop);
  physics.ReadResult();
  EXPECT_FLOAT_EQ(obj.m_next.m_vPosition.y, 1.0f);
  // prop is a local, so the manager must forget it before it goes out of scope.
  m->UnregisterObj(&prop, 3);
}

TEST_F(ObjPhysicsTest, RefusesBadTypesAndVelocities) {
  physics.SetType(COrv7Obj_Physics::kFalling);
  for (int32_t n : {-1, 5, 1000}) {
    // A number outside the known types does not keep the earlier type; it sets kNone.
    physics.SetType(n);
    EXPECT_EQ(physics.GetType(), COrv7Obj_Physics::kNone) << n;
  }
  ASSERT_TRUE(physics.Launch({1.0f, 2.0f, 3.0f, 0.0f}, 4.0f));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(physics.Launch({nan, 0.0f, 0.0f, 0.0f}, 4.0f));
  EXPECT_FALSE(physics.Launch({0.0f, std::numeric_limits<float>::infinity(), 0.0f, 0.0f}, 4.0f));
  EXPECT_FALSE(physics.Launch({0.0f, 0.0f, 0.0f, 0.0f}, nan));
  // The refused launches leave the earlier height speed of 2 and drop length of 4 in place, so a
  // bad argument cannot half overwrite a good launch.
  EXPECT_FLOAT_EQ(physics.m_vVelocity.y, 2.0f);
  EXPECT_FLOAT_EQ(physics.m_fDropLength, 4.0f);
}

}  // namespace
