/*
 * Drives an NPC unit through its states (standby, active, leaving, respawn wait, finished) with
 * order lists built in memory, and checks the online units that have no such lists. The fixture
 * registers two member objects under the unit's id; tests kill or deactivate them and step the
 * unit to see how it reacts. Order data must be built and handed over before Reset, and Reset must
 * come before StartOrder or the first Update. Play mode, difficulty and mission flags are global,
 * so TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "OrderData.h"
#include "game/mission/MissionFlag.h"
#include "fakes/MissionFlagTable.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitKinds.h"
#include "game/unit/UnitManager.h"

using namespace ORV;
using ORV::test::OrderData;
using ORV::test::PutF32;
using ORV::test::PutU16;

namespace {

using Order = COrv7Unit_OrderBase;

class NpcUnitTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(objects.get());
    COrv7PlayMode::Set(true, true, false);
    COrv7PlayRecord::SetDifficulty(1);
    testflags::ClearAll();
    unit.m_nUnitId = 5;
    unit.m_uFlags = COrv7Unit::kLocal;
    for (int32_t i = 0; i < 2; ++i) {
      auto* p = new COrv7ObjBase();
      p->m_nUnitId = 5;
      p->m_nMemberIndex = i;
      // Registered under 60 and 61, while the owned vector keeps the objects alive and deletes
      // them.
      objects->RegisterObj(p, 60 + i);
      owned.emplace_back(p);
    }
    unit.m_nMembers = 2;
  }
  void TearDown() override {
    testflags::ClearAll();
    COrv7PlayRecord::SetDifficulty(1);
    COrv7PlayMode::Set(true, true, false);
    SetCurrentObjManager(nullptr);
  }
  // List 0: appear (trigger, options, respawn count, delay) and a step that waits.
  void UseAppearList(uint8_t uTrigger, uint8_t uOptions, uint16_t uCount, float fDelay) {
    // Offsets in the appear step's data: 66 holds the trigger, 69 the options, 60 the respawn
    // count and 44 the delay in seconds. The bytes are written before Build lays out the views.
    auto& a = orders.Add(0, Order::kAppear, Order::kAppearBytes);
    a[66] = uTrigger;
    a[69] = uOptions;
    PutU16(a, 60, uCount);
    PutF32(a, 44, fDelay);
    PutU16(a, 58, 1);  // flag 1 == 1 for trigger 1
    PutU16(a, 56, 1);
    orders.Add(0, 11, 1);
    orders.Build();
    unit.SetOrderData(orders.View(), orders.Bounds());
  }
  // Sets the dead flag and also deactivates each member. The difficulty test sets the flag alone,
  // which leaves its members active.
  void KillMembers() {
    for (auto& p : owned) {
      p->m_life.m_uFlags = COrv7Obj_Life::kDead;
      p->Deactivate();
    }
  }
  // Steps while the summed time is below fSeconds: Run(0.3f) updates at t = 0, 0.1 and 0.2, three
  // times.
  void Run(float fSeconds, float dt = 0.1f) {
    for (float t = 0.0f; t < fSeconds; t += dt) unit.Update(dt);
  }

  std::unique_ptr<COrv7ObjManager> objects = std::make_unique<COrv7ObjManager>();
  std::vector<std::unique_ptr<COrv7ObjBase>> owned;
  // The unit is given views that point into this storage, so it is declared before the unit and
  // outlives it.
  OrderData orders;
  COrv7UnitNpc unit;
};

TEST_F(NpcUnitTest, ResetEntersStandbyOnlyWithMembers) {
  UseAppearList(0, 0, 0, 0.0f);
  unit.Reset();
  EXPECT_TRUE(unit.IsInState(&COrv7UnitNpc::StateStandby));
  EXPECT_EQ(unit.m_nState, 1);
  // Given neither members nor orders, this unit stays without a state after Reset.
  COrv7UnitNpc empty;
  empty.Reset();
  EXPECT_FALSE(empty.HasState());
  EXPECT_EQ(empty.m_nState, 0);
}

TEST_F(NpcUnitTest, GunnerSeatMissionNeverTicksAnActiveUnit) {
  // The second argument, true in SetUp, is what makes this a gunner seat mission.
  COrv7PlayMode::Set(true, false, false);
  UseAppearList(0, 0, 0, 0.0f);
  unit.Reset();
  unit.StartOrder(0);
  EXPECT_TRUE(unit.IsInState(&COrv7UnitNpc::StateActive));
  // StartOrder switches the state function, but m_nState keeps standby's 1; in the other tests
  // entering the active state sets it to 2.
  EXPECT_EQ(unit.m_nState, 1) << "the enter handler does not run either";
  KillMembers();
  Run(2.0f);
  EXPECT_TRUE(unit.IsInState(&COrv7UnitNpc::StateActive));
  EXPECT_EQ(unit.m_nState, 1);
  EXPECT_EQ(unit.m_fDamagePercent, 0.0f);
}

TEST_F(NpcUnitTest, RespawnCountZeroFinishes) {
  UseAppearList(0, 0, 0, 0.0f);
  unit.Reset();
  unit.StartOrder(0);
  ASSERT_EQ(unit.m_nState, 2);
  EXPECT_NE(unit.GetFlags() & COrv7Unit::kAppeared, 0u);
  KillMembers();
  // One state change per update: this one notices the deaths and starts leaving, the next finishes
  // the unit and clears kAppeared, and the third leaves it without a state.
  unit.Update(0.1f);
  EXPECT_TRUE(unit.IsInState(&COrv7UnitNpc::StateLeaving));
  EXPECT_EQ(unit.m_uDestruction, 0x2801u);
  unit.Update(0.1f);
  EXPECT_TRUE(unit.IsInState(&COrv7UnitNpc::StateFinished));
  EXPECT_EQ(unit.GetFlags() & 0x10000u, 0x10000u);
  EXPECT_EQ(unit.GetFlags() & COrv7Unit::kAppeared, 0u);
  EXPECT_EQ(unit.m_mainOrder.m_nList, -1);
  unit.Update(0.1f);
  EXPECT_FALSE(unit.HasState());
}

TEST_F(NpcUnitTest, DifficultyFourSkipsDamageAndEndChecks) {
  COrv7PlayRecord::SetDifficulty(4);
  UseAppearList(0, 0, 0, 0.0f);
  unit.Reset();
  unit.StartOrder(0);
  // The members stay active with only their life marked dead, which at this difficulty must
  // neither raise the damage percentage nor end the unit.
  for (auto& p : owned) p->m_life.m_uFlags = COrv7Obj_Life::kDead;
  Run(1.0f);
  EXPECT_TRUE(unit.IsInState(&COrv7UnitNpc::StateActive));
  EXPECT_EQ(unit.m_fDamagePercent, 0.0f);
}

TEST_F(NpcUnitTest, SelfAppearRespawnsAfterTheDelayAndMissionEndHoldsTheWait) {
  // Trigger 1 compares mission flag 1 with 1, so the flag has to exist with that value for the
  // unit to appear by itself, without StartOrder.
  testflags::Define(1, 1);
  UseAppearList(1, 0x2, 1, 5.0f);
  unit.Reset();
  EXPECT_NE(unit.m_mainOrder.m_uFlags & Order::kSelfAppear, 0u);
  unit.Update(0.1f);
  ASSERT_TRUE(unit.IsInState(&COrv7UnitNpc::StateActive));
  EXPECT_EQ(unit.m_mainOrder.m_nRespawnCounter, 1);
  KillMembers();
  // The first update goes from active to leaving. With one respawn left, the second goes to the
  // wait instead of finishing.
  unit.Update(0.1f);
  unit.Update(0.1f);
  ASSERT_TRUE(unit.IsInState(&COrv7UnitNpc::StateRespawnWait));
  EXPECT_EQ(unit.m_nState, 3);
  int32_t nFrames = 0;
  // The cap of 100 frames keeps a wait that never ends from hanging the test.
  while (unit.IsInState(&COrv7UnitNpc::StateRespawnWait) && nFrames < 100) {
    unit.Update(0.1f);
    ++nFrames;
  }
  // 5 seconds at 0.1 a step make 50 frames; the tolerance of one covers rounding in the summed
  // time.
  EXPECT_NEAR(nFrames, 50, 1);
  EXPECT_TRUE(unit.IsInState(&COrv7UnitNpc::StateStandby));
  unit.Update(0.1f);
  ASSERT_TRUE(unit.IsInState(&COrv7UnitNpc::StateActive));
  // The only respawn is now used up, so the next deaths finish the unit.
  EXPECT_EQ(unit.m_mainOrder.m_nRespawnCounter, 0);
  EXPECT_TRUE(owned[0]->HasState(COrv7ObjBase::kActive));
  KillMembers();
  Run(0.3f);
  // Three updates pass through leaving and finished and may already have dropped the state, so
  // both outcomes count.
  EXPECT_TRUE(unit.IsInState(&COrv7UnitNpc::StateFinished) || !unit.HasState());
  EXPECT_NE(unit.GetFlags() & COrv7Unit::kFinished, 0u);

  // A wait that runs out after the mission end stays.
  unit.Reset();
  unit.Update(0.1f);
  KillMembers();
  unit.Update(0.1f);
  unit.Update(0.1f);
  ASSERT_TRUE(unit.IsInState(&COrv7UnitNpc::StateRespawnWait));
  unit.OnMissionEnd();
  // Twice the 5-second delay, so the wait has surely run out and only the mission end holds the
  // unit.
  Run(10.0f);
  EXPECT_TRUE(unit.IsInState(&COrv7UnitNpc::StateRespawnWait));
}

TEST_F(NpcUnitTest, OtherPlayerWithoutSessionSlotIsNotFree) {
  COrv7UnitOtherPlayer other;
  EXPECT_FALSE(other.IsFree());
  EXPECT_TRUE(other.IsOtherPlayerUnit());
  EXPECT_FALSE(other.IsOnlineNpcUnit());
  // Any session player number will do here; IsFree is false only until one is set.
  other.m_nSessionPlayer = 2;
  EXPECT_TRUE(other.IsFree());
  COrv7UnitOnlineNpc mirror;
  EXPECT_TRUE(mirror.IsOnlineNpcUnit());
}

TEST_F(NpcUnitTest, WithdrawTakesTheWithdrawListElseTheDefaultRemoval) {
  auto& a = orders.Add(0, Order::kAppear, Order::kAppearBytes);
  a[66] = 3;  // a capture list
  orders.Add(0, 11, 1);
  orders.Build();
  unit.SetOrderData(orders.View(), orders.Bounds());
  unit.Reset();
  unit.Withdraw();
  EXPECT_TRUE(unit.IsInState(&COrv7UnitNpc::StateStandby)) << "not appeared: nothing";
  unit.StartOrder(0);
  ASSERT_NE(unit.GetFlags() & COrv7Unit::kAppeared, 0u);
  unit.Withdraw();
  // Without a withdraw list the removal happens inside Withdraw itself, with no update: the unit
  // is no longer appeared and its members are inactive.
  EXPECT_EQ(unit.GetFlags() & COrv7Unit::kAppeared, 0u);
  EXPECT_EQ(unit.m_uDestruction, 0x2u);
  EXPECT_FALSE(owned[0]->HasState(COrv7ObjBase::kActive));

  // With a withdraw list (destroy, trigger 2) the unit switches to it and leaves.
  auto& w = orders.Add(1, Order::kDestroy, Order::kDestroyBytes);
  w[12] = 2;
  w[14] = 2;  // neither destroys nor removes
  // Adding list 1 changes the storage behind the earlier views, so they are laid out again and
  // handed to the unit before it restarts.
  orders.Build();
  unit.SetOrderData(orders.View(), orders.Bounds());
  unit.Reset();
  unit.StartOrder(0);
  unit.Withdraw();
  EXPECT_TRUE(unit.IsInState(&COrv7UnitNpc::StateLeaving));
  EXPECT_EQ(unit.m_uDestruction, 0x2801u);
}

TEST_F(NpcUnitTest, OnlineNpcFollowsItsActiveMembers) {
  COrv7UnitOnlineNpc mirror;
  // Sharing id 5 lets this unit find the fixture's two members.
  mirror.m_nUnitId = 5;
  mirror.m_nMembers = 2;
  mirror.Update(0.1f);  // not appeared: nothing
  mirror.Appear({0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
  owned[0]->m_current.m_vPosition = {100.0f, 50.0f, 0.0f, 1.0f};
  owned[1]->m_current.m_vPosition = {300.0f, 150.0f, 40.0f, 1.0f};
  owned[0]->m_vVelocity = {0.0f, 0.0f, 10.0f, 0.0f};
  owned[1]->m_vVelocity = {0.0f, 0.0f, 30.0f, 0.0f};
  mirror.Update(0.1f);
  // The position is the mean of the active members: (100 + 300) / 2 = 200, (50 + 150) / 2 = 100
  // and (0 + 40) / 2 = 20.
  EXPECT_EQ(mirror.m_next.m_vPosition.x, 200.0f);
  EXPECT_EQ(mirror.m_next.m_vPosition.y, 100.0f);
  EXPECT_EQ(mirror.m_next.m_vPosition.z, 20.0f);
  // Both members travel towards +z, and row 2 of the rotation points the opposite way, hence -1.
  EXPECT_NEAR(mirror.m_next.m_mtxRotation.row[2].z, -1.0f, 1e-5f) << "faces back along the members' travel";
  owned[1]->Deactivate();
  mirror.Update(0.1f);
  // An inactive member drops out of the mean, leaving the first one's x of 100. Once none is
  // active, the unit itself disappears.
  EXPECT_EQ(mirror.m_next.m_vPosition.x, 100.0f);
  owned[0]->Deactivate();
  mirror.Update(0.1f);
  EXPECT_EQ(mirror.GetFlags() & COrv7Unit::kAppeared, 0u);
}

}  // namespace
