/*
 * Checks how an object handle, a slot id with an 8-bit generation, turns back into a pointer. Set
 * stores both values from an object, and Get looks them up in whichever manager is current at the
 * time of the call. A handle therefore goes stale when its slot is refilled. Ids -2 to -4 bypass
 * the slots and give fixed side proxies.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/object/ObjAircraft.h"
#include "game/mission/ObjHandle.h"
#include "ObjTestSupport.h"

using namespace ORV;
using objtest::ManagerTest;

using ObjHandleTest = ManagerTest;

TEST_F(ObjHandleTest, EmptyHandleIsNoneAndNeverSame) {
  COrv7ObjHandle h;
  EXPECT_EQ(h.m_nId, -1);
  EXPECT_EQ(h.m_uGeneration, 0xFF);
  COrv7ObjHandle g;
  g.Set(Place(0, 0));  // a set handle first, then cleared with null
  g.Set(nullptr);
  EXPECT_EQ(g.m_nId, -1);
  EXPECT_EQ(g.m_uGeneration, 0xFF);
  EXPECT_EQ(g.m_uZero, 0);
  EXPECT_EQ(h.Get(), nullptr);
  EXPECT_FALSE(h.IsSame(g));
  // An empty handle does not even equal itself, so IsSame cannot detect two empty handles.
  EXPECT_FALSE(h.IsSame(h));
  EXPECT_FALSE(h.IsObject(nullptr));
}

TEST_F(ObjHandleTest, RefilledSlotGivesNull) {
  COrv7ObjBase* a = Place(0, 0);
  ASSERT_EQ(m->RegisterObj(a, 7), 7);
  COrv7ObjHandle h1, h2;
  h1.Set(a);
  h2.Set(a);
  EXPECT_TRUE(h1.IsSame(h2));
  EXPECT_TRUE(h1.RefersTo(a));
  m->UnregisterObj(a, -1);
  COrv7ObjBase* b = Place(0, 0);
  ASSERT_EQ(m->RegisterObj(b, 7), 7);
  EXPECT_EQ(h1.Get(), nullptr);
  EXPECT_EQ(h2.Get(), nullptr);
  // Their fields still match each other, but IsSame also needs the object to resolve.
  EXPECT_FALSE(h1.IsSame(h2));
}

TEST_F(ObjHandleTest, ProxiesAlwaysResolveOtherIdsNever) {
  for (int16_t nId : {-2, -3, -4}) {
    for (uint8_t g : {0, 7, 0xFF}) {
      COrv7ObjHandle h{nId, g, 0};
      EXPECT_NE(h.Get(), nullptr) << nId;
    }
  }
  EXPECT_EQ(COrv7ObjHandle({-2, 0, 0}).Get(), &GetPlayerSideProxy());
  EXPECT_EQ(COrv7ObjHandle({-3, 0, 0}).Get(), &GetOppositeSideProxy());
  EXPECT_EQ(COrv7ObjHandle({-4, 0, 0}).Get(), &GetNeutralProxy());
  // Fill every slot so an id that escaped the range check would find something.
  for (int32_t i = 0; i < 2048; ++i) ASSERT_EQ(m->RegisterObj(Place(0, 0), -5), i);
  // With all 2048 slots full, an id wrapped to the slot count, such as 4096 to 0, would wrongly
  // find an object.
  for (int32_t nId : {-5, -6, -32768, 2048, 2049, 4096, 32767}) {
    COrv7ObjHandle h{static_cast<int16_t>(nId), 0, 0};
    EXPECT_EQ(h.Get(), nullptr) << nId;
  }
  EXPECT_EQ(m->GetObj(-1), nullptr);
  EXPECT_EQ(m->GetObj(-5), nullptr);
}

TEST_F(ObjHandleTest, GenerationPast255NeverResolves) {
  COrv7ObjBase* a = Place(0, 0);
  ASSERT_EQ(m->RegisterObj(a, 3), 3);
  // 256 does not fit the handle's eight bits and is stored as 0, which no longer matches the
  // manager's value.
  m->SetHoldValue(3, 256);
  COrv7ObjHandle h;
  h.Set(a);
  EXPECT_EQ(h.m_uGeneration, 0);
  EXPECT_EQ(h.Get(), nullptr);
}

TEST_F(ObjHandleTest, HandlesResolveAgainstTheCurrentManager) {
  COrv7ObjBase* a = Place(0, 0);
  ASSERT_EQ(m->RegisterObj(a, 0), 0);
  COrv7ObjHandle h;
  h.Set(a);
  SetCurrentObjManager(GetObjManager(3));
  EXPECT_EQ(h.Get(), nullptr);
  SetCurrentObjManager(nullptr);
  EXPECT_EQ(h.Get(), nullptr);
  // The handle itself was never changed, so restoring the manager makes it resolve again.
  SetCurrentObjManager(m.get());
  EXPECT_EQ(h.Get(), a);
}

TEST(ObjKindTest, GameKindsAreOneToThirtyOne) {
  COrv7ObjBase obj;
  // Rows sit on both edges: 1 and 31 are inside, 0 and 32 outside.
  const struct {
    int32_t nKind;
    bool bGame;
  } rows[] = {{0, false}, {1, true}, {7, true}, {31, true}, {32, false}, {35, false}, {-1, false}, {36, false}};
  for (const auto& r : rows) {
    obj.m_nKind = r.nKind;
    EXPECT_EQ(IsGameObjKind(&obj), r.bGame) << r.nKind;
  }
  EXPECT_FALSE(IsGameObjKind(nullptr));
  COrv7ObjAircraft aircraft(0x10001);
  EXPECT_EQ(aircraft.GetKind(), kObjKindAircraft);
  EXPECT_EQ(aircraft.GetCategory(), kObjCategoryAircraft);
  EXPECT_EQ(aircraft.GetTypeId(), 0x10001u);
}

TEST(ObjIteratorHandleTest, StartsAtZero) {
  COrv7ObjIteratorHandle c;
  EXPECT_EQ(c.m_nPosition, 0);
}
