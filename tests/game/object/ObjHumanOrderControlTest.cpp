/*
 * Checks how a soldier on foot follows the orders of its unit: it is placed at a boarding point,
 * waits there, walks to its slot or to a route node, and fires the weapon it was given. The
 * fixture registers the soldier with the object manager, makes its mission control current and
 * only then initialises the order control. Update is the driver in the walking tests: it reads the
 * unit's current order step and steers the walker through the soldier's action state. Units,
 * registries and managers set up inside a test are shared through global access, so they are taken
 * out again at its end.
 */
#include <gtest/gtest.h>

#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/mission/FlightMissionControl.h"
#include "game/object/ObjHuman.h"
#include "game/object/ObjHumanOrderControl.h"
#include "game/object/ObjPhysics.h"
#include "game/unit/UnitManager.h"
#include "game/mission/ScriptPathWalker.h"
#include "ObjTestSupport.h"
#include "../unit/OrderData.h"

using namespace ORV;

namespace {

class ObjHumanOrderControlTest : public objtest::ManagerTest {
protected:
  // The base set-up comes first because the manager m is needed to register the soldier. TearDown
  // undoes the steps in reverse, so the order control is released while the soldier is still
  // registered.
  void SetUp() override {
    ManagerTest::SetUp();
    s.m_current.m_mtxRotation.SetIdentity();
    s.m_next.Assign(s.m_current);
    ASSERT_EQ(m->RegisterObj(&s, 4), 4);
    COrv7FlightMissionControl::SetCurrent(&control);
    order.Init(&s);
  }
  void TearDown() override {
    order.Release();
    COrv7FlightMissionControl::SetCurrent(nullptr);
    m->UnregisterObj(&s, 4);
    ManagerTest::TearDown();
  }
  COrv7ObjHuman s;
  COrv7FlightMissionControl control;
  COrv7HumanOrderControl order;
};

TEST_F(ObjHumanOrderControlTest, InitMakesThePhysicsComponent) {
  ASSERT_NE(order.m_pPhysics, nullptr);
  EXPECT_EQ(order.m_pPhysics->m_pOwner, &s);
  // -1 means that no weapon has been given yet; Fire sends nothing out in that state.
  EXPECT_EQ(order.m_nWeaponClass, -1);
  EXPECT_FLOAT_EQ(order.m_vWork.w, 1.0f);
}

TEST_F(ObjHumanOrderControlTest, BoardLowersThePoseAndTurnsItAQuarterTurnRight) {
  COrv7FlightMissionControl::Boarding record;
  // The record is found through the object it names, so a soldier without one of its own is left
  // where it stands.
  record.object.Set(&s);
  record.nPhase = 0;
  record.locator.m_mtxRotation.SetIdentity();
  record.locator.m_vPosition = {10.0f, 5.0f, -2.0f, 1.0f};
  record.fTime = 1.5f;
  control.m_boarding.push_back(record);
  order.Board();
  EXPECT_EQ(order.m_bBoarding, 1);
  EXPECT_FLOAT_EQ(order.m_fBoardingCountdown, 1.5f);
  EXPECT_EQ(order.m_nBoardingState, 0);
  // The locator is at height 5 and the soldier is put 0.7 lower, at 4.3; x is taken over
  // unchanged.
  EXPECT_NEAR(s.m_current.m_vPosition.y, 5.0f - 0.7f, 1e-6f);
  EXPECT_FLOAT_EQ(s.m_current.m_vPosition.x, 10.0f);
  // -1.5707963 about the up axis.
  zylib::Matrix34 expected;
  expected.SetRotationY(-1.5707963f);
  for (int r = 0; r < 3; ++r) {
    // A turn about the up axis shows in x and z, so the y column is not compared.
    EXPECT_NEAR(s.m_current.m_mtxRotation.row[r].x, expected.row[r].x, 1e-6f) << r;
    EXPECT_NEAR(s.m_current.m_mtxRotation.row[r].z, expected.row[r].z, 1e-6f) << r;
  }
  // Boarding also enters the soldier in the mission's list of route objects, once.
  EXPECT_EQ(control.m_routeObjects.size(), 1u);
}

TEST_F(ObjHumanOrderControlTest, BoardWithoutARecordLeavesThePose) {
  s.m_current.m_vPosition = s.m_next.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  order.Board();
  EXPECT_EQ(order.m_bBoarding, 0);
  EXPECT_FLOAT_EQ(s.m_current.m_vPosition.y, 2.0f);
}

TEST_F(ObjHumanOrderControlTest, WeaponEffectClassByKind) {
  // Kinds 4, 5 and 11 have an effect class. Others, including 0 and the negative kind, give -1,
  // the same value as no weapon.
  const int32_t cases[][2] = {{4, 31}, {5, 33}, {11, 36}, {0, -1}, {6, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(COrv7HumanOrderControl::WeaponEffectClass(c[0]), c[1]) << c[0];
}

TEST_F(ObjHumanOrderControlTest, BoardingCountsDownThenWaitsForIdle) {
  order.m_bBoarding = 1;
  order.m_fBoardingCountdown = 0.2f;
  // 0.2 - 0.1 leaves 0.1, so the state stays at 0. The next step of 0.15 uses up the rest and
  // moves it to 1.
  order.Update(0.1f);
  EXPECT_EQ(order.m_nBoardingState, 0);
  order.Update(0.15f);
  EXPECT_EQ(order.m_nBoardingState, 1);
  // The end of the countdown alone does not finish boarding. The flag is cleared by the first
  // update that finds the soldier idle.
  EXPECT_FALSE(s.m_action.IsIn(COrv7ObjHuman_ActionState::kStateIdle));
  s.m_action.Enter(COrv7ObjHuman_ActionState::kStateIdle);
  order.Update(0.1f);
  EXPECT_EQ(order.m_bBoarding, 0);
}

TEST_F(ObjHumanOrderControlTest, MoveOrderWalksTheSoldierToItsSlot) {
  ORV::test::OrderData orders;
  // The speed is stored in km/h at byte 548 of the move entry, so 7.2 arrives as 2 m/s at the
  // soldier.
  ORV::test::PutF32(orders.Add(0, COrv7Unit_OrderBase::kMove, 604), 548, 7.2f);  // 2 m/s
  orders.Build();
  COrv7Unit unit;
  unit.SetOrderData(orders.View(), orders.Bounds());
  unit.m_mainOrder.m_nList = 0;
  unit.m_mainOrder.m_nStep = 0;
  unit.m_current.m_mtxRotation.SetIdentity();
  unit.m_current.m_vPosition = {0.0f, 0.0f, 10.0f, 1.0f};
  COrv7UnitManager::GetInstance().SetUnit(2, &unit);
  s.m_nUnitId = 2;
  s.m_action.Start();
  order.Update(0.1f);
  EXPECT_EQ(order.m_nWalkState, 1);  // no route network node
  EXPECT_TRUE(s.m_action.IsIn(COrv7ObjHuman_ActionState::kStateOrderMove));
  EXPECT_NEAR(s.GetGroundParamA(), 2.0f, 1e-5f);
  // The member has no offset, so its slot is the unit's own position at z = 10.
  EXPECT_FLOAT_EQ(s.m_action.m_pWalker->GetTargetPoint().z, 10.0f);
  // The unit moves on: the walk retargets.
  unit.m_current.m_vPosition.z = 20.0f;
  order.Update(0.1f);
  EXPECT_FLOAT_EQ(s.m_action.m_pWalker->GetTargetPoint().z, 20.0f);
  // The manager holds the address of a local unit, so slot 2 is emptied before the unit goes out
  // of scope.
  COrv7UnitManager::GetInstance().SetUnit(2, nullptr);
}

// With route nodes the move order walks to the node nearest to the order's point (walk state 2)
// and keeps that goal; a direct order walks to the slot.
TEST_F(ObjHumanOrderControlTest, MoveOrderWalksToTheNearestRouteNode) {
  COrv7ScriptNodeRegistry registry;
  // The order's point is (0, 0, 50): "near" is about 3.6 away and "far" about 58. Seen from the
  // unit at z = 10 it is the other way round, about 38 against 32, so a search from the wrong
  // place would pick "far".
  registry.AddNode("near", 3.0f, 0.0f, 48.0f, 0.0f);
  registry.AddNode("far", -30.0f, 0.0f, 0.0f, 0.0f);
  COrv7ScriptPathWalker::MissionRegistry() = &registry;
  // Binding picks up the registry, so the registry has to be set first. Bound without one, the
  // walker has no nodes.
  s.m_action.Bind(&s);
  ORV::test::OrderData orders;
  std::vector<uint8_t>& p = orders.Add(0, COrv7Unit_OrderBase::kMove, 604);
  ORV::test::PutF32(p, 548, 7.2f);  // 2 m/s
  ORV::test::PutF32(p, 528, 50.0f);  // the order's point z
  // The second step has another kind and serves to end the route walk further down.
  orders.Add(0, 1, 604);
  orders.Build();
  COrv7Unit unit;
  unit.SetOrderData(orders.View(), orders.Bounds());
  unit.m_mainOrder.m_nList = 0;
  unit.m_mainOrder.m_nStep = 0;
  unit.m_current.m_mtxRotation.SetIdentity();
  unit.m_current.m_vPosition = {0.0f, 0.0f, 10.0f, 1.0f};
  COrv7UnitManager::GetInstance().SetUnit(2, &unit);
  s.m_nUnitId = 2;
  s.m_action.Start();
  order.Update(0.1f);
  EXPECT_EQ(order.m_nWalkState, 2);
  EXPECT_TRUE(s.m_action.IsIn(COrv7ObjHuman_ActionState::kStateOrderMove));
  EXPECT_FLOAT_EQ(s.m_action.m_pWalker->GetSteeringPoint().z, 48.0f);
  ASSERT_NE(s.m_action.m_pWalker->GetTargetNode(), nullptr);
  EXPECT_STREQ(s.m_action.m_pWalker->GetTargetNode()->m_szName, "near");
  // The unit moving on does not retarget a route walk.
  unit.m_current.m_vPosition.z = 20.0f;
  order.Update(0.1f);
  EXPECT_FLOAT_EQ(s.m_action.m_pWalker->GetSteeringPoint().z, 48.0f);
  // The unit's next order entry (of another kind) gives the route walk up.
  unit.m_mainOrder.m_nStep = 1;
  order.Update(0.1f);
  // Giving up clears the walk state, the node and the walker together, so no part goes on towards
  // the old goal.
  EXPECT_EQ(order.m_nWalkState, 0);
  EXPECT_EQ(s.m_action.m_pWalker->GetTargetNode(), nullptr);
  EXPECT_TRUE(s.m_action.m_pWalker->IsIdle());
  COrv7UnitManager::GetInstance().SetUnit(2, nullptr);
  COrv7ScriptPathWalker::MissionRegistry() = nullptr;
}

// A soldier bound without a mission script: point goals work, node goals fail.
TEST_F(ObjHumanOrderControlTest, WithoutAMissionScriptNodeGoalsFail) {
  s.m_action.Bind(&s);
  EXPECT_FALSE(s.m_action.m_pWalker->HasNodes());
  // A non-zero name hash asks for a node and fails without a registry, although a usable point is
  // passed along. With 0 the point itself is the goal.
  EXPECT_FALSE(s.m_action.OrderMoveTo(2.0f, {0.0f, 0.0f, 5.0f, 1.0f}, CalcCrc32("gate")));
  EXPECT_TRUE(s.m_action.OrderMoveTo(2.0f, {0.0f, 0.0f, 5.0f, 1.0f}, 0));
  EXPECT_EQ(order.RouteNodeNear({0.0f, 0.0f, 0.0f, 1.0f}), nullptr);
}

// An order-driven soldier coming into play is placed at its boarding point once.
TEST_F(ObjHumanOrderControlTest, AnOrderDrivenSoldierBoardsWhenItComesIntoPlay) {
  s.m_pOrderDriver = new COrv7HumanOrderDriver(&s);
  COrv7FlightMissionControl::Boarding record;
  record.object.Set(&s);
  record.nPhase = 0;
  record.locator.m_mtxRotation.SetIdentity();
  record.locator.m_vPosition = {3.0f, 2.0f, 1.0f, 1.0f};
  record.fTime = 2.0f;
  control.m_boarding.push_back(record);
  s.Activate();
  EXPECT_EQ(s.m_orderControl.m_bBoarding, 1);
  EXPECT_FLOAT_EQ(s.m_orderControl.m_fBoardingCountdown, 2.0f);
  EXPECT_NEAR(s.m_current.m_vPosition.y, 2.0f - 0.7f, 1e-6f);
  // Clearing the flag by hand makes a second boarding visible: the next Activate would set it
  // again.
  s.m_orderControl.m_bBoarding = 0;
  s.Activate();  // already in play
  EXPECT_EQ(s.m_orderControl.m_bBoarding, 0);
  // Still one entry, so the second activation has not run the boarding again.
  EXPECT_EQ(control.m_routeObjects.size(), 1u);
}

// Stands in for the weapons manager and notes the type and the owner of a launch. It returns null,
// so no projectile is made.
class RecordingArms : public COrv7ArmsManager {
public:
  void* CreateGenerator(const void* pShot) override {
    const auto* p = static_cast<const COrv7ArmsLaunchInfo*>(pShot);
    types.push_back(p->nWeaponType);
    owner = p->owner.Get();
    return nullptr;
  }
  std::vector<int32_t> types;
  COrv7ObjBase* owner = nullptr;
};

// The soldier fires the weapon its boarding gave it; without one nothing goes out.
TEST_F(ObjHumanOrderControlTest, FireLaunchesTheHeldWeaponsEffectClass) {
  RecordingArms arms;
  COrv7ArmsManager::SetInstance(&arms);
  order.Fire();
  EXPECT_TRUE(arms.types.empty());
  // Takes the class of weapon kind 5, which is 33, as the held weapon. Fire passes this number on
  // as the weapon type.
  order.m_nWeaponClass = COrv7HumanOrderControl::WeaponEffectClass(5);
  order.Fire();
  EXPECT_EQ(arms.types, (std::vector<int32_t>{33}));
  EXPECT_EQ(arms.owner, &s);
  COrv7ArmsManager::SetInstance(nullptr);
}

}  // namespace
