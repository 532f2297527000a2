/*
 * Checks how the NPC target selector sorts offered objects into slots, turns the slots into an
 * ordered list for a role, and filters objects by an allowed key. The slot tests feed Offer by
 * hand with a distance, so what a slot holds depends on the calls made before. The tests of Select
 * and Choose take the player from the object manager, and some tests also install mission data to
 * supply a unit's rules. Both are set as pointers to locals, so such a test puts them back to null
 * before it ends.
 */
#include <gtest/gtest.h>

#include "game/mission/MissionData.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/ObjNpcTargetSelector.h"
#include "game/unit/UnitManager.h"
#include "ObjTestSupport.h"

using namespace ORV;

namespace {

class Npc : public COrv7ObjBase {
public:
  explicit Npc(int32_t nClass) { m_nAircraftClass = nClass; }
};

class BotPlane : public objtest::Bot {
public:
  // Competes for the same class slots as an Npc of equal class, so a test can set the bot's
  // precedence against plain distance.
  explicit BotPlane(int32_t nClass) : Bot(1) { m_nAircraftClass = nClass; }
};

class KeyedObj : public COrv7ObjBase {
public:
  // The selector knows nothing of nKey itself; the overridden virtual GetDfmValueA is the way the
  // chosen key reaches the allowed-key check.
  explicit KeyedObj(int32_t nKey) : nKey(nKey) {}
  int32_t GetDfmValueA() override { return nKey; }
  int32_t nKey;
};

class ObjNpcTargetSelectorTest : public objtest::ManagerTest {
protected:
  COrv7ObjBase owner;
  // sel is given the owner's address, so owner is declared first and is destroyed last.
  COrv7Obj_NpcTargetSelector sel{&owner};
};

TEST_F(ObjNpcTargetSelectorTest, BotReplacesNpcAtAnyDistanceButNotANearerBot) {
  Npc npc(2);
  BotPlane farBot(2), nearBot(2), fartherBot(2);
  sel.Offer(&npc, 100.0f);
  // Being a bot outweighs distance against an NPC: the bot at 1.0e8 takes the slot from the NPC at
  // 100.
  sel.Offer(&farBot, 1.0e8f);
  EXPECT_EQ(sel.m_apSlot[COrv7Obj_NpcTargetSelector::kClass2], &farBot);
  sel.Offer(&nearBot, 50.0f);
  EXPECT_EQ(sel.m_apSlot[COrv7Obj_NpcTargetSelector::kClass2], &nearBot);
  // Between two bots the distance decides, so 60 does not displace 50.
  sel.Offer(&fartherBot, 60.0f);
  EXPECT_EQ(sel.m_apSlot[COrv7Obj_NpcTargetSelector::kClass2], &nearBot);
  // A farther NPC does not displace the bot; a nearer one does, by distance alone.
  Npc farNpc(2), nearNpc(2);
  sel.Offer(&farNpc, 55.0f);
  EXPECT_EQ(sel.m_apSlot[COrv7Obj_NpcTargetSelector::kClass2], &nearBot);
  sel.Offer(&nearNpc, 1.0f);
  EXPECT_EQ(sel.m_apSlot[COrv7Obj_NpcTargetSelector::kClass2], &nearNpc);
  EXPECT_EQ(sel.m_apSlot[COrv7Obj_NpcTargetSelector::kNearest], &nearNpc);
  // nearNpc sits in both kClass2 and kNearest but counts once, because the nearest slot only
  // repeats an object that another slot already holds.
  EXPECT_EQ(sel.CountCandidates(), 1);
}

TEST_F(ObjNpcTargetSelectorTest, ClassesGroundAndOtherSlots) {
  Npc c1(1), c3(3), c5(5), c4(4), ground(0);
  // The kind, not the class, sends this object to kGround. Class 4 has no slot of its own and ends
  // up in kOther.
  ground.m_nKind = kObjKindGround;
  sel.Offer(&c1, 10.0f);
  sel.Offer(&c3, 20.0f);
  sel.Offer(&c5, 30.0f);
  sel.Offer(&c4, 40.0f);
  sel.Offer(&ground, 5.0f);
  EXPECT_EQ(sel.m_apSlot[COrv7Obj_NpcTargetSelector::kClass1], &c1);
  EXPECT_EQ(sel.m_apSlot[COrv7Obj_NpcTargetSelector::kClass3], &c3);
  EXPECT_EQ(sel.m_apSlot[COrv7Obj_NpcTargetSelector::kClass5], &c5);
  EXPECT_EQ(sel.m_apSlot[COrv7Obj_NpcTargetSelector::kOther], &c4);
  EXPECT_EQ(sel.m_apSlot[COrv7Obj_NpcTargetSelector::kGround], &ground);
  EXPECT_EQ(sel.m_apSlot[COrv7Obj_NpcTargetSelector::kNearest], &ground);
  EXPECT_EQ(sel.CountCandidates(), 5);
  // Default order: class 2, 3, 5, ground, 1, other.
  ASSERT_EQ(sel.BuildList(0), 5);
  const COrv7ObjBase* expected[] = {&c3, &c5, &ground, &c1, &c4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(sel.m_apList[i], expected[i]) << i;
  // Role 1: class 2, 3, 5, 1, ground, other.
  ASSERT_EQ(sel.BuildList(1), 5);
  // No class 2 object was offered, so the lists close up without a gap. Role 1 gives c3, c5, c1,
  // ground, c4: compared with role 0, only c1 and ground change places, at indices 2 and 3.
  EXPECT_EQ(sel.m_apList[2], &c1);
  EXPECT_EQ(sel.m_apList[3], &ground);
}

TEST_F(ObjNpcTargetSelectorTest, OfflineRoleSixGetsOnlyTheNearest) {
  Npc c1(1), c2(2);
  sel.Offer(&c1, 10.0f);
  sel.Offer(&c2, 5.0f);
  // Offline, these roles get a list of one, whatever slots are filled: c2 at distance 5 wins over
  // c1 at 10.
  for (int32_t nRole : {6, 10, 14, 17}) {
    ASSERT_EQ(sel.BuildList(nRole), 1) << nRole;
    EXPECT_EQ(sel.m_apList[0], &c2);
  }
  // The same slots now give both objects, and c1 comes first although c2 is nearer, so the list
  // follows class order and not distance.
  COrv7PlayMode::Set(true, true, true);
  ASSERT_EQ(sel.BuildList(6), 2);
  EXPECT_EQ(sel.m_apList[0], &c1);  // online: class 1 first
  EXPECT_EQ(sel.BuildList(15), 2);
}

TEST_F(ObjNpcTargetSelectorTest, AllowedKeys) {
  SOrv7TargetRules none;
  EXPECT_TRUE(COrv7Obj_NpcTargetSelector::IsAllowedKey(none, 0));
  for (int32_t k : {1, 2, -1, 7}) EXPECT_FALSE(COrv7Obj_NpcTargetSelector::IsAllowedKey(none, k)) << k;
  // Once a key is listed, only listed keys pass, and key 0 loses the permission it has under an
  // empty rule set. The entries need not be packed at the front: indices 2 and 5 are used here
  // with gaps between.
  SOrv7TargetRules some;
  some.anKeys[2] = 7;
  some.anKeys[5] = 3;
  EXPECT_TRUE(COrv7Obj_NpcTargetSelector::IsAllowedKey(some, 7));
  EXPECT_TRUE(COrv7Obj_NpcTargetSelector::IsAllowedKey(some, 3));
  EXPECT_FALSE(COrv7Obj_NpcTargetSelector::IsAllowedKey(some, 0));
  EXPECT_FALSE(COrv7Obj_NpcTargetSelector::IsAllowedKey(some, 4));
  KeyedObj zero(0), seven(7);
  EXPECT_TRUE(COrv7Obj_NpcTargetSelector::IsAllowedTarget(none, &zero));
  EXPECT_FALSE(COrv7Obj_NpcTargetSelector::IsAllowedTarget(none, &seven));
  EXPECT_TRUE(COrv7Obj_NpcTargetSelector::IsAllowedTarget(some, &seven));
}

TEST_F(ObjNpcTargetSelectorTest, PlayerOnAnotherSideWithinBothRangesEndsTheSelection) {
  objtest::Player player;
  player.m_nSide = 1;
  // The player is 100 away, inside both the order's range of 200 and the rules' search radius of
  // 150, and on side 1 against the owner's side 2.
  player.m_current.m_vPosition = {0.0f, 0.0f, 100.0f, 1.0f};
  m->m_pPlayer = &player;
  owner.m_nSide = 2;
  SOrv7TargetOrder order;
  order.fRange = 200.0f;
  SOrv7TargetRules rules;
  rules.fSearchRadius = 150.0f;
  sel.Select(order, rules);
  EXPECT_EQ(sel.m_apSlot[COrv7Obj_NpcTargetSelector::kNearest], &player);
  // Empties the slots, so that the null expected below can only come from the second Select.
  sel.Clear();
  order.nMode = 2;  // restricted to NPCs: the player is not offered
  sel.Select(order, rules);
  EXPECT_EQ(sel.m_apSlot[COrv7Obj_NpcTargetSelector::kNearest], nullptr);
  m->m_pPlayer = nullptr;
}

}  // namespace

namespace {

// The owner's unit data narrows the search radius below the engage distance.
class RulesMission : public COrv7MissionData {
public:
  // Answers for unit 4 alone. For another id it returns false and leaves pOut untouched.
  bool GetUnitTargetRules(int32_t nUnitId, SOrv7TargetRules* pOut) const override {
    if (nUnitId != 4) return false;
    pOut->fSearchRadius = 50.0f;
    return true;
  }
};

TEST_F(ObjNpcTargetSelectorTest, TheUnitDataGivesTheSearchRadius) {
  objtest::Player player;
  player.m_nSide = 1;
  player.m_current.m_vPosition = {0.0f, 0.0f, 100.0f, 1.0f};
  m->m_pPlayer = &player;
  owner.m_nSide = 2;
  owner.m_nUnitId = 4;
  // The engage distance is stored in the flight part, so that part must exist before the next line
  // writes through it.
  ASSERT_NE(owner.EnsureFlight(), nullptr);
  owner.m_pFlight->m_fEngageDistance = 200.0f;
  // Without the unit's rules, the engage distance of 200 lets the player at 100 through.
  EXPECT_EQ(sel.Choose(0), &player);
  RulesMission mission;
  COrv7MissionData::SetInstance(&mission);
  sel.Clear();
  EXPECT_EQ(sel.Choose(0), nullptr);  // 100 is beyond the unit's 50
  COrv7MissionData::SetInstance(nullptr);
  m->m_pPlayer = nullptr;
}

}  // namespace

namespace {

// Unit 4's data allows key 7 only.
class KeysMission : public COrv7MissionData {
public:
  bool GetUnitTargetRules(int32_t nUnitId, SOrv7TargetRules* pOut) const override {
    if (nUnitId != 4) return false;
    pOut->anKeys[0] = 7;
    return true;
  }
};

TEST_F(ObjNpcTargetSelectorTest, AUnitsAllowedKeysComeFromItsData) {
  COrv7Unit unit, other;
  unit.m_nUnitId = 4;
  other.m_nUnitId = 5;
  KeyedObj zero(0), seven(7);
  EXPECT_TRUE(COrv7Obj_NpcTargetSelector::IsAllowedTarget(&unit, &zero)) << "no mission data: key 0 only";
  EXPECT_FALSE(COrv7Obj_NpcTargetSelector::IsAllowedTarget(&unit, &seven));
  KeysMission mission;
  COrv7MissionData::SetInstance(&mission);
  // Listing key 7 for the unit also withdraws key 0, which was allowed while there was no mission
  // data.
  EXPECT_FALSE(COrv7Obj_NpcTargetSelector::IsAllowedTarget(&unit, &zero));
  EXPECT_TRUE(COrv7Obj_NpcTargetSelector::IsAllowedTarget(&unit, &seven));
  EXPECT_TRUE(COrv7Obj_NpcTargetSelector::IsAllowedTarget(&other, &zero)) << "no rules for unit 5";
  // The cast names the overload that takes a unit. A null unit is handled like one without rules,
  // so key 7 is refused.
  EXPECT_FALSE(COrv7Obj_NpcTargetSelector::IsAllowedTarget(static_cast<const COrv7Unit*>(nullptr), &seven));
  COrv7MissionData::SetInstance(nullptr);
}

}  // namespace
