// The units' orders over members made by the game (their flight components come from its world).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "game/mission/MissionFlag.h"
#include "fakes/MissionFlagTable.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "fakes/MissionFlagListFake.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"
#include "../unit/OrderData.h"

using namespace ORV;
using ORV::test::OrderData;
using ORV::test::PutF32;
using ORV::test::PutU16;
using ORV::test::PutU32;

namespace {

using Order = COrv7Unit_OrderBase;

// The order values the hub's unit part hands on (the send flag marks the main order).
struct StepEvents : COrv7MissionEventServices {
  // Keeps each reported value in order, so that tests can check both how many reports an action
  // causes and what they carry.
  void UnitOrderValue(COrv7Unit*, int32_t nValue, bool bSend) override { steps.push_back({nValue, bSend}); }
  struct S {
    int32_t nNew;
    bool bSend;
  };
  std::vector<S> steps;
};

// A branch step: type, limit, target, with a flag condition for type 1.
void AddBranch(OrderData& d, size_t nList, uint8_t uType, uint8_t uLimit, uint8_t uTarget, uint16_t uFlag = 0,
               int16_t nValue = 0, uint8_t uCompare = 0) {
  // Bytes 0 to 3 hold the flag and the value to compare with, and matter only for the flag
  // condition. The cast to unsigned keeps the bit pattern of a negative value.
  auto& b = d.Add(nList, Order::kBranch, Order::kBranchBytes);
  PutU16(b, 0, uFlag);
  PutU16(b, 2, static_cast<uint16_t>(nValue));
  b[4] = uType;
  b[5] = uLimit;
  b[7] = uTarget;
  b[8] = uCompare;
}
// Operation 0 assigns the value and operation 1 adds it. Tests use adding as a run counter: the
// flag's final value tells how often the step was executed.
void AddFlagSet(OrderData& d, size_t nList, uint16_t uFlag, int16_t nValue, uint8_t uOperation) {
  auto& b = d.Add(nList, Order::kFlagSet, Order::kFlagSetBytes);
  PutU16(b, 0, uFlag);
  PutU16(b, 2, static_cast<uint16_t>(nValue));
  b[4] = uOperation;
}
// A step of a kind no order set runs: it stays current.
void AddWait(OrderData& d, size_t nList) { d.Add(nList, 11, 1); }
// Returns the step's bytes so that a test can add further parameters, such as the respawn delay at
// byte 44.
std::vector<uint8_t>& AddAppear(OrderData& d, size_t nList, uint8_t uTrigger, uint8_t uOptions, uint16_t uCount) {
  auto& a = d.Add(nList, Order::kAppear, Order::kAppearBytes);
  a[66] = uTrigger;
  a[69] = uOptions;
  PutU16(a, 60, uCount);
  PutU16(a, 58, 0xFFFF);
  return a;
}
// Sets only what the move tests share. Target, speed and the other parameters depend on the type
// and are written by the test through the returned bytes, before Use.
std::vector<uint8_t>& AddMove(OrderData& d, size_t nList, uint8_t uType) {
  auto& m = d.Add(nList, Order::kMove, Order::kMoveBytes);
  m[617] = uType;
  PutU16(m, 608, 0xFFFF);
  PutU16(m, 610, 0xFFFF);
  PutU16(m, 612, 0xFFFF);
  PutU16(m, 614, 0xFFFF);
  return m;
}
std::vector<uint8_t>& AddEngage(OrderData& d, size_t nList, uint8_t uType) {
  auto& e = d.Add(nList, Order::kEngage, Order::kEngageBytes);
  e[304] = uType;
  PutU16(e, 300, 0xFFFF);
  PutU16(e, 302, 0xFFFF);
  return e;
}

class OrderTest : public ::testing::Test {
protected:
  // Puts the shared state into a known condition: offline play, difficulty 1, no mission flags and
  // no registered units. Several tests change the play mode or the difficulty, and TearDown resets
  // both.
  void SetUp() override {
    SetCurrentObjManager(objects.get());
    COrv7PlayMode::Set(true, true, false);
    COrv7PlayRecord::SetDifficulty(1);
    testflags::ClearAll();
    COrv7MissionEvent::Create();
    COrv7MissionEventServices::SetInstance(&events);
    COrv7UnitManager::GetInstance().Clear();
    unit.m_nUnitId = 7;
    // A unit without this flag has no authority over mission flags, and its flag tests fail and
    // its flag steps write nothing unless processing is forced.
    unit.m_uFlags = COrv7Unit::kLocal;
  }
  void TearDown() override {
    COrv7UnitManager::GetInstance().Clear();
    COrv7MissionEventServices::SetInstance(nullptr);
    COrv7MissionEvent::Destroy();
    testflags::ClearAll();
    COrv7PlayRecord::SetDifficulty(1);
    COrv7PlayMode::Set(true, true, false);
    SetCurrentObjManager(nullptr);
  }
  // Call this once the lists are complete and before StartList, which works on the data handed
  // over here.
  void Use(OrderData& d) {
    d.Build();
    unit.SetOrderData(d.View(), d.Bounds());
  }
  // Gives the unit n members with indices 0 to n-1 in object slots 40 and up. The fixture keeps
  // ownership through the owned vector, while the manager lets the unit's orders find them.
  void AddMembers(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      auto* p = new COrv7ObjBase();
      p->m_nUnitId = unit.m_nUnitId;
      p->m_nMemberIndex = i;
      // The engage test reads m_pFlight of each member, so the flight component must exist before
      // an order starts.
      p->EnsureFlight();
      objects->RegisterObj(p, 40 + i);
      owned.emplace_back(p);
    }
    unit.m_nMembers = n;
  }

  // Declared before the owned members, so that it is destroyed after them and they never outlive
  // the manager they are registered with.
  std::unique_ptr<COrv7ObjManager> objects = std::make_unique<COrv7ObjManager>();
  std::vector<std::unique_ptr<COrv7ObjBase>> owned;
  StepEvents events;
  COrv7Unit unit;
};

TEST(OrderMap, FiveEntriesAndTheirCount) {
  COrv7OrderCounters m;
  // Fills all five places with keys 0, 10, 20, 30 and 40, so key 30 holds the value 3.
  for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(m.Insert(i * 10, i));
  EXPECT_FALSE(m.Insert(99, 0));
  EXPECT_FALSE(m.Insert(0, 5)) << "present key";
  EXPECT_EQ(m.GetCount(), 5);
  ASSERT_NE(m.Find(30), nullptr);
  EXPECT_EQ(*m.Find(30), 3);
  EXPECT_TRUE(m.Erase(30));
  EXPECT_FALSE(m.Erase(30));
  EXPECT_EQ(m.Find(30), nullptr);
  // The erased entry's place can be used again, so a sixth key fits after one was removed.
  EXPECT_TRUE(m.Insert(77, 7));
  // The copy is independent: clearing the source later does not touch it.
  const COrv7OrderCounters copy = m;
  EXPECT_EQ(*copy.Find(77), 7);
  m.Clear();
  EXPECT_EQ(m.GetCount(), 0);
  EXPECT_FALSE(m.Erase(77));
  EXPECT_EQ(*copy.Find(77), 7);
}

// List 0: marker, add 1 to flag 5, loop back to step 1 while the counter is within the limit.
TEST_F(OrderTest, CountedLoopJumpsAsOftenAsItsLimit) {
  // The limit counts jumps, not passes. With limit 2 the flag step runs once, the branch jumps
  // back twice, and the flag ends at 3. Limit 0 never jumps and leaves it at 1.
  for (uint8_t uLimit : {0, 1, 2, 5}) {
    OrderData d;
    d.Add(0, Order::kSubList, 1);
    AddFlagSet(d, 0, 5, 1, 1);
    AddBranch(d, 0, 0, uLimit, 1);
    Use(d);
    // The second run shows that a finished loop leaves no counter behind; a stale one would cut
    // the next loop short.
    for (int nRun = 0; nRun < 2; ++nRun) {
      testflags::Define(5, 0);
      unit.m_mainOrder.StartList(0);
      // Twenty steps are more than the longest case needs, which is six passes of two steps for
      // limit 5. Steps after the end of the list change nothing.
      for (int i = 0; i < 20; ++i) unit.m_mainOrder.Step(0.1f);
      EXPECT_EQ(testflags::Find(5)->nValue, uLimit + 1) << "limit " << int(uLimit) << " run " << nRun;
      EXPECT_EQ(unit.m_mainOrder.m_nList, -1);
      EXPECT_EQ(unit.m_mainOrder.m_counters.GetCount(), 0);
    }
  }
}

TEST_F(OrderTest, CountedLoopWithoutFreeCounterFallsThrough) {
  OrderData d;
  d.Add(0, Order::kSubList, 1);
  AddWait(d, 0);
  AddBranch(d, 0, 0, 3, 1);
  AddWait(d, 0);
  Use(d);
  unit.m_mainOrder.StartList(0);
  // Takes all five counters with keys the branch does not use, so it cannot get one of its own.
  for (int32_t i = 0; i < 5; ++i) ASSERT_TRUE(unit.m_mainOrder.m_counters.Insert(100 + i, 1));
  // Placed on the branch by hand, because the wait at step 1 would never let the list get there.
  unit.m_mainOrder.m_nStep = 2;
  unit.m_mainOrder.Step(0.0f);
  // With a counter the branch would have jumped back to 1. Going on to 3 keeps a loop that cannot
  // be counted from running forever.
  EXPECT_EQ(unit.m_mainOrder.m_nStep, 3);
}

TEST_F(OrderTest, JumpToStep255EndsTheList) {
  OrderData d;
  d.Add(0, Order::kSubList, 1);
  AddBranch(d, 0, 2, 0, 255);
  AddWait(d, 0);
  Use(d);
  unit.m_mainOrder.StartList(0);
  // Drops anything reported by the start, so that only the jump's report is counted below.
  events.steps.clear();
  unit.m_mainOrder.Step(0.0f);
  EXPECT_EQ(unit.m_mainOrder.m_nStep, -2);
  // An ended list shows as list -1 with step -2, and the same -2 is what gets reported.
  EXPECT_EQ(unit.m_mainOrder.m_nList, -1);
  ASSERT_EQ(events.steps.size(), 1u);
  EXPECT_EQ(events.steps[0].nNew, -2);
  EXPECT_TRUE(events.steps[0].bSend);
}

// Types 3, 5 and 7 jump while their bit (0x10, 0x8, 0x200) is clear. Type 4 jumps when 0x10 is
// set, and type 6 when 0x20 or 0x400 is. Type 2 needs no condition, while 8 and the unknown 200
// fall through.
TEST_F(OrderTest, BranchTypesOnConditionBits) {
  struct Case {
    uint8_t uType;
    uint32_t uFlags;
    bool bJump;
  } cases[] = {{2, 0, true},      {3, 0, true},       {3, 0x10, false}, {4, 0x10, true}, {5, 0x8, false},
               {5, 0, true},      {6, 0x20, true},    {6, 0x400, true}, {6, 0x8, false}, {7, 0x200, false},
               {7, 0, true},      {8, 0xFFF0, false}, {200, 0, false}};
  for (const Case& c : cases) {
    OrderData d;
    d.Add(0, Order::kSubList, 1);
    AddBranch(d, 0, c.uType, 0, 3);
    AddWait(d, 0);
    AddWait(d, 0);
    Use(d);
    unit.m_mainOrder.StartList(0);
    // Set after StartList, so the branch sees exactly these bits whatever the start did to them.
    unit.m_mainOrder.m_uFlags = c.uFlags;
    unit.m_mainOrder.Step(0.0f);
    // The jump target is 3 and the next step is 2, so the two outcomes cannot be confused.
    EXPECT_EQ(unit.m_mainOrder.m_nStep, c.bJump ? 3 : 2) << "type " << int(c.uType);
  }
}

TEST_F(OrderTest, FlagTestCompares) {
  testflags::Define(3, 5);
  const Order& o = unit.m_mainOrder;
  // The arguments are flag, value and comparison. With the flag at 5, comparison 0 asks for
  // equality, 1 holds for 5 but not for 4 (flag at most the value), and 2 holds for 5 but not for
  // 6 (flag at least the value). Comparison 3 is unknown and fails even on equal values.
  EXPECT_TRUE(o.MissionFlagTest(3, 5, 0));
  EXPECT_FALSE(o.MissionFlagTest(3, 4, 0));
  EXPECT_TRUE(o.MissionFlagTest(3, 5, 1));
  EXPECT_FALSE(o.MissionFlagTest(3, 4, 1));
  EXPECT_TRUE(o.MissionFlagTest(3, 5, 2));
  EXPECT_FALSE(o.MissionFlagTest(3, 6, 2));
  EXPECT_FALSE(o.MissionFlagTest(3, 5, 3));
  EXPECT_FALSE(o.MissionFlagTest(testflags::Table::kFlags, 0, 0)) << "no such flag";
  unit.m_uFlags = 0;  // a client's mirror unit
  EXPECT_FALSE(o.MissionFlagTest(3, 5, 0));
  // Forced processing lets the test read the flag although the unit still is not local.
  unit.m_mainOrder.SetProcessing(true, false);
  EXPECT_TRUE(o.MissionFlagTest(3, 5, 0));
}

TEST_F(OrderTest, FlagSetOnClientWithoutAuthorityStillAdvances) {
  testflags::Define(2, 1);  // before the play goes online: a client changes no flag
  COrv7PlayMode::Set(true, true, true);
  unit.m_uFlags = 0;
  OrderData d;
  d.Add(0, Order::kSubList, 1);
  AddFlagSet(d, 0, 2, 9, 0);
  AddWait(d, 0);
  Use(d);
  unit.m_mainOrder.StartList(0);
  unit.m_mainOrder.Step(0.0f);
  EXPECT_EQ(testflags::Find(2)->nValue, 1);
  // The step is passed even though its write was refused; otherwise a client's list would hang at
  // the first flag step.
  EXPECT_EQ(unit.m_mainOrder.m_nStep, 2);
  COrv7PlayMode::Set(true, true, false);
  unit.m_uFlags = COrv7Unit::kLocal;
  // The same list, started again with authority, does write the 9.
  unit.m_mainOrder.StartList(0);
  unit.m_mainOrder.Step(0.0f);
  EXPECT_EQ(testflags::Find(2)->nValue, 9);
}

TEST_F(OrderTest, PropertyList255ClearsActionFlags) {
  unit.m_uActionFlags = 0x8Fu;
  // List 255 is not looked up in the order data, as none has been set here. It resets the action
  // flags and ends at once, leaving bit 0 set at difficulty 4 and nothing at difficulty 1.
  unit.m_propertyOrder.StartList(255);
  EXPECT_EQ(unit.m_uActionFlags, 0u);
  EXPECT_EQ(unit.m_propertyOrder.m_nList, -1);
  EXPECT_EQ(unit.m_propertyOrder.m_nStep, -2);
  COrv7PlayRecord::SetDifficulty(4);
  unit.m_propertyOrder.StartList(255);
  EXPECT_EQ(unit.m_uActionFlags, 1u);
}

TEST_F(OrderTest, PropertyListWaitsForItsConditionAndAppliesFlags) {
  OrderData d;
  AddWait(d, 0);  // step 0 is passed over at the start
  auto& p = d.Add(0, Order::kProperty, Order::kPropertyBytes);
  // All 32 bits are requested, but only some of them reach the unit's action flags, as the check
  // below shows.
  PutU32(p, 16, 0xFFFFFFFFu);
  PutU16(p, 20, 40);
  // The step waits on flag 6, which does not exist until the test defines it with the value 2.
  PutU16(p, 22, 6);
  PutU16(p, 24, 2);
  p[26] = 2;
  AddWait(d, 0);
  Use(d);
  unit.m_propertyOrder.StartList(0);
  ASSERT_EQ(events.steps.size(), 1u);
  EXPECT_EQ(events.steps[0].nNew, 1);
  // The property order reports its steps too, but without the send flag that marks the main order.
  EXPECT_FALSE(events.steps[0].bSend);
  EXPECT_EQ(unit.m_uActionFlags, 0xFFFDFu) << "bits 0-19 without bit 5";
  // Flags and speed take effect when the step starts, not when its condition is met.
  EXPECT_EQ(unit.m_fSpeed, 40.0f);
  unit.m_propertyOrder.Step(0.0f);
  EXPECT_EQ(unit.m_propertyOrder.m_nStep, 1) << "flag 6 missing: waits";
  testflags::Define(6, 2);
  unit.m_propertyOrder.Step(0.0f);
  EXPECT_EQ(unit.m_propertyOrder.m_nStep, 2);
}

TEST_F(OrderTest, FlagTableJump) {
  // Bytes 2 to 8 are the targets for flag values 0 to 6, and byte 9 is the fallback. Value 0 reads
  // byte 2 and goes to step 2; value 1 reads byte 3 and goes to 4. Value 3 reads 255 from byte 5
  // and takes the fallback 6, as do 7, 8 and -1, which lie outside the table.
  struct Case {
    int32_t nValue;
    int32_t nStep;
  } cases[] = {{0, 2}, {3, 6}, {7, 6}, {8, 6}, {-1, 6}, {1, 4}};
  for (const Case& c : cases) {
    OrderData d;
    d.Add(0, Order::kSubList, 1);
    auto& j = d.Add(0, Order::kFlagJump, Order::kFlagJumpBytes);
    PutU16(j, 0, 9);
    for (int i = 0; i < 7; ++i) j[2 + i] = 2;
    j[3] = 4;
    j[5] = 255;
    j[9] = 6;
    // Fills steps 2 to 7, so that each target is an existing step that stays current.
    for (int i = 0; i < 6; ++i) AddWait(d, 0);
    Use(d);
    // Removes the previous case's flag; the first check needs it to be missing.
    testflags::ClearAll();
    unit.m_mainOrder.StartList(0);
    unit.m_mainOrder.Step(0.0f);
    EXPECT_EQ(unit.m_mainOrder.m_nStep, 1) << "no flag: waits";
    testflags::Define(9, c.nValue);
    unit.m_mainOrder.Step(0.0f);
    EXPECT_EQ(unit.m_mainOrder.m_nStep, c.nStep) << "value " << c.nValue;
  }
}

TEST_F(OrderTest, DescentFrom100At9_8EndsAfterAbout4_5Seconds) {
  OrderData d;
  d.Add(0, Order::kSubList, 1);
  auto& m = AddMove(d, 0, 8);
  PutF32(m, 540, 9.8f);
  AddWait(d, 0);
  Use(d);
  // The start height is taken from the unit's next position, so this has to be set before
  // StartList.
  unit.m_next.m_vPosition = {0.0f, 100.0f, 0.0f, 1.0f};
  unit.m_mainOrder.StartList(0);
  EXPECT_EQ(unit.m_mainOrder.m_fStartHeight, 100.0f);
  const float dt = 1.0f / 60.0f;
  float t = 0.0f;
  // The time cap turns a descent that never ends into a failed check instead of a hanging test.
  while (unit.m_mainOrder.m_nStep == 1 && t < 10.0f) {
    unit.m_mainOrder.Step(dt);
    t += dt;
  }
  // A free fall of 100 at 9.8 takes sqrt(2 * 100 / 9.8) = 4.5175 seconds. The tolerance is a
  // little under two frames of 1/60 second.
  EXPECT_NEAR(t, 4.5175f, 0.03f);
  EXPECT_EQ(unit.m_mainOrder.m_nStep, 2);
}

TEST_F(OrderTest, TurnAndDriveMoveEndsWithinOneFrameOfArrival) {
  OrderData d;
  d.Add(0, Order::kSubList, 1);
  auto& m = AddMove(d, 0, 5);
  PutF32(m, 516, 5.0f);    // arrival distance
  PutF32(m, 520, 0.0f);    // target x
  PutF32(m, 528, 100.0f);  // target z
  PutF32(m, 532, 0.0f);    // no turning: the heading error stays
  PutF32(m, 548, 36.0f);   // 10 m/s
  AddWait(d, 0);
  Use(d);
  // Starts 3 to the side of the target. With turning off, the unit passes it at that distance and
  // never hits it exactly, so the end must come from the arrival test.
  unit.m_next.m_vPosition = {3.0f, 0.0f, 0.0f, 1.0f};
  unit.m_mainOrder.StartList(0);
  int nFrames = 0;
  while (unit.m_mainOrder.m_nStep == 1 && nFrames < 100) {
    unit.m_mainOrder.Step(1.0f);
    ++nFrames;
  }
  // Remaining distance after each frame from the start (3, 0) heading +z at 10 m/s.
  EXPECT_EQ(unit.m_mainOrder.m_nStep, 2);
  const float z = unit.m_next.m_vPosition.z;
  EXPECT_NEAR(z, 10.0f * nFrames, 1e-3f);
  // Done on the first frame whose start distance is at most one frame plus the arrival.
  const float fBefore = std::hypot(3.0f, 100.0f - (z - 10.0f));
  // Each frame covers 10, so the move may end once the distance at the frame's start is at most 10
  // + 5. From z = 80 it is about 20.2, which is too far; from z = 90 it is about 10.4, so the move
  // ends after frame ten at z = 100.
  EXPECT_LE(fBefore, 10.0f + 5.0f);
  EXPECT_GT(std::hypot(3.0f, 100.0f - (z - 20.0f)), 15.0f);
}

TEST_F(OrderTest, AppearListWithCountTwoAllowsTwoRespawns) {
  OrderData d;
  AddAppear(d, 0, 1, 0x2, 2);
  AddWait(d, 0);
  AddAppear(d, 1, 1, 0x2, 4);
  Use(d);
  COrv7Unit_MainOrder& o = unit.m_mainOrder;
  o.StartList(0);
  EXPECT_EQ(o.m_nRespawnList, 0);
  int32_t nRespawns = 0;
  // The first start loads the count of 2 and each restart of the same list uses one up, so
  // CanRespawn turns false after two. The bound of 10 only guards against an endless loop.
  while (o.CanRespawn() && nRespawns < 10) {
    o.StartList(0);
    ++nRespawns;
  }
  EXPECT_EQ(nRespawns, 2);
  // Another list loads its own count, and starting that one again counts down from 4 to 3.
  o.StartList(1);
  EXPECT_EQ(o.m_nRespawnCounter, 4);
  o.StartList(1);
  EXPECT_EQ(o.m_nRespawnCounter, 3);
}

TEST_F(OrderTest, AppearWithoutRespawnClearsBookkeeping) {
  OrderData d;
  // Option 0x2 permits respawns and 0x4 goes with the delay at byte 44. A count of 0 together with
  // 0x2 becomes 255, which restarts do not reduce.
  auto& a = AddAppear(d, 0, 1, 0x2 | 0x4, 0);
  PutF32(a, 44, 5.0f);
  // Has a count of 3 but not option 0x2, so the count is ignored and what list 0 left behind is
  // cleared.
  AddAppear(d, 1, 0, 0, 3);
  Use(d);
  COrv7Unit_MainOrder& o = unit.m_mainOrder;
  o.StartList(0);
  EXPECT_EQ(o.m_nRespawnCounter, 255);
  EXPECT_EQ(o.m_fRespawnDelay, 5.0f);
  o.StartList(0);
  EXPECT_EQ(o.m_nRespawnCounter, 255) << "unlimited";
  o.StartList(1);
  EXPECT_EQ(o.m_nRespawnCounter, 0);
  EXPECT_EQ(o.m_nRespawnList, -1);
  EXPECT_EQ(o.m_fRespawnDelay, 0.0f);
}

// List 0 calls list 1 (a sub-list) and carries on after the call; a call deeper than 8 waits.
TEST_F(OrderTest, CallReturnsAndDeepCallsWait) {
  OrderData d;
  d.Add(0, Order::kSubList, 1);
  d.Add(0, Order::kCall, 1)[0] = 1;
  AddWait(d, 0);
  d.Add(1, Order::kSubList, 1);
  AddFlagSet(d, 1, 1, 1, 1);
  d.Add(2, Order::kSubList, 1);
  d.Add(2, Order::kCall, 1)[0] = 2;
  Use(d);
  testflags::Define(1, 0);
  COrv7Unit_MainOrder& o = unit.m_mainOrder;
  o.StartList(0);
  o.Step(0.0f);
  EXPECT_EQ(o.m_nList, 1);
  EXPECT_EQ(o.m_callStack.size(), 1u);
  // One step runs the flag order, reaches the end of list 1 and returns. The caller goes on at
  // step 2, behind its call at step 1, so the call is not repeated.
  o.Step(0.0f);
  EXPECT_EQ(testflags::Find(1)->nValue, 1);
  EXPECT_EQ(o.m_nList, 0);
  EXPECT_EQ(o.m_nStep, 2);
  EXPECT_TRUE(o.m_callStack.empty());
  o.StartList(2);
  // List 2 calls itself, so each step adds a return entry until there are eight. The remaining
  // steps find the stack full and leave the call current.
  for (int i = 0; i < 20; ++i) o.Step(0.0f);
  EXPECT_EQ(o.m_callStack.size(), 8u);
  EXPECT_EQ(o.m_nList, 2);
  EXPECT_EQ(o.m_nStep, 1);
  EXPECT_GE(o.m_callStack.capacity(), 8u);
}

TEST_F(OrderTest, ExitListRunsThroughAndSelfLoopIsBounded) {
  OrderData d;
  d.Add(0, Order::kExit, 1);
  AddFlagSet(d, 0, 4, 3, 1);
  AddWait(d, 0);
  AddFlagSet(d, 0, 4, 3, 1);
  d.Add(1, Order::kExit, 1);
  // An unconditional branch to itself. An exit list is walked inside StartList, so without a limit
  // on that walk the start would never return.
  AddBranch(d, 1, 2, 0, 1);
  Use(d);
  testflags::Define(4, 0);
  unit.m_mainOrder.StartList(0);
  // Both flag steps ran during the start, 3 + 3, because an exit list does not stop at the wait
  // between them.
  EXPECT_EQ(testflags::Find(4)->nValue, 6);
  EXPECT_EQ(unit.m_mainOrder.m_nList, -1);
  // The marks that permit processing during the walk must not stay behind once the list has ended.
  EXPECT_EQ(unit.m_mainOrder.m_uFlags & (Order::kMarkProcessing | Order::kMarkAuthority), 0u);
  unit.m_mainOrder.StartList(1);
  EXPECT_EQ(unit.m_mainOrder.m_nStep, 1);
}

TEST_F(OrderTest, DamageStepHitsEveryMemberAndChains) {
  AddMembers(2);
  OrderData d;
  d.Add(0, Order::kSubList, 1);
  PutF32(d.Add(0, Order::kDamage, 4), 0, 30.0f);
  AddFlagSet(d, 0, 1, 1, 0);
  Use(d);
  testflags::Define(1, 0);
  unit.m_mainOrder.StartList(0);
  // A single step applies the damage, goes straight on to the flag order and then ends the list.
  unit.m_mainOrder.Step(0.0f);
  EXPECT_EQ(testflags::Find(1)->nValue, 1) << "chained";
  EXPECT_EQ(unit.m_mainOrder.m_nList, -1);
}

TEST_F(OrderTest, EngageOrdersAndMissionEnd) {
  AddMembers(2);
  OrderData d;
  d.Add(0, Order::kSubList, 1);
  auto& e = AddEngage(d, 0, 1);
  // Byte 260 holds the engage distance, byte 256 the time limit in seconds, the word at 292 the
  // flags handed to the members, and byte 305 the value they receive.
  PutF32(e, 260, 1500.0f);
  PutU32(e, 292, 0x20u | 0x2u);
  PutF32(e, 256, 2.0f);
  e[305] = 9;
  d.Add(0, Order::kSubList, 1);
  auto& m = AddMove(d, 0, 5);
  PutF32(m, 548, 10.0f);
  AddWait(d, 0);
  Use(d);
  COrv7Unit_MainOrder& o = unit.m_mainOrder;
  o.StartList(0);
  ASSERT_EQ(o.m_nStep, 1);
  EXPECT_EQ(o.m_fEngageDistance, 1500.0f);
  EXPECT_EQ(owned[0]->m_pFlight->m_uOrderFlags, 0x47u);
  EXPECT_EQ(owned[1]->m_pFlight->m_nOrderValue, 9);
  // 1.5 seconds are still within the limit of 2; the next call brings the total to 2.5 and ends
  // the step.
  o.Step(1.5f);
  EXPECT_EQ(o.m_nStep, 1);
  o.Step(1.0f);
  EXPECT_EQ(o.m_nStep, 2) << "time limit";
  COrv7PlayRecord::SetDifficulty(4);
  // Goes back to the engage step and starts it again by hand, since the members' flags are worked
  // out at the start of a step and depend on the difficulty then in force.
  o.m_nStep = 1;
  o.OnStepStart();
  EXPECT_EQ(owned[0]->m_pFlight->m_uOrderFlags, 0x3u);
  COrv7PlayRecord::SetDifficulty(1);
  // Mission end: engaging sets switch to free engagement; a type-5 move keeps moving.
  o.OnMissionEnd();
  EXPECT_NE(o.m_uFlags & Order::kDirect, 0u);
  EXPECT_EQ(o.GetCurrentKind(), Order::kEngage);
  EXPECT_EQ(o.m_fEngageDistance, 6000.0f);
  EXPECT_EQ(owned[0]->m_pFlight->m_uOrderFlags, 0u);
  // Clears the mark left by the first mission end, which would otherwise make the check below
  // fail.
  o.m_uFlags = 0;
  // Step 3 is the type-5 move, as the second marker takes up step 2.
  o.m_nStep = 3;
  o.OnMissionEnd();
  EXPECT_EQ(o.m_uFlags & Order::kDirect, 0u);
}

TEST_F(OrderTest, OrderUpdateOnlyForMirroredUnitsOnClients) {
  OrderData d;
  d.Add(0, Order::kSubList, 1);
  AddWait(d, 0);
  AddWait(d, 0);
  Use(d);
  COrv7Unit_MainOrder& o = unit.m_mainOrder;
  o.StartList(0);
  o.ApplyOrderUpdate(0, 2);
  EXPECT_EQ(o.m_nStep, 1) << "not a mirrored unit";
  COrv7PlayMode::Set(true, true, true);
  unit.m_uFlags = COrv7Unit::kOnlineKind6;
  // Reset derives the mirror mark from the play mode and the unit's flags, so both have to be set
  // before it.
  o.Reset();
  EXPECT_NE(o.m_uFlags & Order::kMirror, 0u);
  o.ApplyOrderUpdate(0, 2);
  EXPECT_EQ(o.m_nList, -1) << "no step current";
  // Puts the mirror on a valid step by hand, because an update is ignored while no step is
  // current.
  o.m_nList = 0;
  o.m_nStep = 1;
  events.steps.clear();
  o.ApplyOrderUpdate(0, 2);
  EXPECT_EQ(o.m_nStep, 2);
  ASSERT_EQ(events.steps.size(), 1u);
  EXPECT_EQ(events.steps[0].nNew, 2);
  // List 0 has steps 0 to 2 and is the only list, so each pair names a step or list that does not
  // exist. Such an update must leave the position untouched.
  for (auto [nList, nStep] : {std::pair{0, 3}, {1, 0}, {-5, 0}, {0, -7}, {255, 255}}) {
    o.ApplyOrderUpdate(nList, nStep);
    EXPECT_EQ(o.m_nList, 0);
    EXPECT_EQ(o.m_nStep, 2);
  }
  // A mirror does not advance by itself.
  o.Advance(-1);
  EXPECT_EQ(o.m_nStep, 2);
}

TEST_F(OrderTest, SyncRecordWithoutListAppearsAtOnceOnlyWhenFlagged) {
  OrderData d;
  AddWait(d, 0);
  AddAppear(d, 1, 0, 0, 0);
  AddWait(d, 1);
  Use(d);
  std::vector<uint8_t> record(106, 0);
  // A record covers several units: unit i has its flags at byte 8 + i and four bytes from 50 + 4 *
  // i, beginning with list and step. For i = 2 these are byte 10 and bytes 58 to 61.
  const int32_t i = 2;
  record[50 + 4 * i] = 0xFF;  // no list
  record[52 + 4 * i] = 0xFF;
  record[53 + 4 * i] = 0xFE;
  unit.ApplySyncRecord(record.data(), record.size(), i);
  EXPECT_EQ(unit.m_mainOrder.m_nList, -1);
  EXPECT_EQ(unit.GetFlags() & COrv7Unit::kAppeared, 0u);
  // With this bit set and no list given, the unit starts its appear list. That is list 1, since
  // list 0 has no appear step, and the start passes over the appear step to the wait at step 1.
  record[8 + i] = 0x1;
  unit.ApplySyncRecord(record.data(), record.size(), i);
  EXPECT_EQ(unit.m_mainOrder.m_nList, 1);
  EXPECT_EQ(unit.m_mainOrder.m_nStep, 1);
  EXPECT_NE(unit.GetFlags() & COrv7Unit::kAppeared, 0u);
  // A list and step are taken as given.
  record[50 + 4 * i] = 0;
  record[51 + 4 * i] = 0;
  unit.ApplySyncRecord(record.data(), record.size(), i);
  EXPECT_EQ(unit.m_mainOrder.m_nList, 0);
  EXPECT_EQ(unit.m_mainOrder.m_nStep, 0);
}

// An appear list whose run-through reaches a call of itself: each start clears the call stack, so
// only the nesting of starts bounds it.
TEST_F(OrderTest, AppearListCallingItselfDoesNotRecurseWithoutEnd) {
  OrderData d;
  AddAppear(d, 0, 0, 0x8, 0);
  AddFlagSet(d, 0, 1, 1, 1);
  d.Add(0, Order::kCall, 1)[0] = 0;
  Use(d);
  testflags::Define(1, 0);
  unit.m_mainOrder.StartList(0);
  // The flag step runs once per nested start, so its value is the depth reached.
  EXPECT_EQ(testflags::Find(1)->nValue, COrv7Unit_MainOrder::kCallDepth);
  EXPECT_EQ(unit.m_mainOrder.GetCurrentKind(), Order::kCall) << "the deepest call waits";
}

// An exit list that calls itself and branches back over the call: every start walks again, up to
// eight starts deep. All nested walks share one step budget, so the start returns at once.
TEST_F(OrderTest, NestedWalksShareOneStepBudget) {
  OrderData d;
  d.Add(0, Order::kExit, 1);
  AddFlagSet(d, 0, 1, 1, 1);
  d.Add(0, Order::kCall, 1)[0] = 0;
  // Jumps back over the call without a condition, so each of the nested walks would loop forever
  // on its own.
  AddBranch(d, 0, 2, 0, 1);
  Use(d);
  testflags::Define(1, 0);
  unit.m_mainOrder.StartList(0);
  const int32_t nRuns = testflags::Find(1)->nValue;
  EXPECT_GT(nRuns, 0);
  // The budget also pays for the calls and branches, so the test sets only an upper bound.
  // Separate budgets per walk would multiply with the nesting and exceed it.
  EXPECT_LE(nRuns, COrv7Unit_OrderBase::kWalkLimit);
}

}  // namespace

namespace {

// A spawn (a replay's or a peer's unit record) gives every member the elapsed time as the start-time
// offset of its effects, then places the unit and its members there.
TEST_F(OrderTest, ASpawnGivesEveryMemberItsStartOffsetAndPlacesTheUnit) {
  AddMembers(2);
  uint8_t ab[32] = {};
  // Six floats follow the first four bytes of the record. The first three are the position, so the
  // third one must arrive as z = 30.
  const float f[6] = {10.0f, 20.0f, 30.0f, 0.0f, 0.0f, 0.0f};
  std::memcpy(ab + 4, f, sizeof f);
  unit.Spawn(ab, 4.5f);
  for (const auto& p : owned) EXPECT_FLOAT_EQ(p->m_fEffectScale, 4.5f);
  EXPECT_FLOAT_EQ(unit.m_current.m_vPosition.z, 30.0f);
  EXPECT_NE(unit.GetFlags() & COrv7Unit::kAppeared, 0u);
}

}  // namespace
