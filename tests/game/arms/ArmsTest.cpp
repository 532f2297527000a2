/*
 * Checks the weapon type tables, then a weapon object's life from launch to end, then the damage
 * factor applied between players in DFM. The table tests read the shared template registry
 * directly. The object tests run a small weapon whose behaviour counts the calls it receives, so a
 * test can prove that a weapon method was passed on. Those tests need a current object manager,
 * because a spawn record names owner and target by id; the fixture installs one before each test
 * and removes it afterwards.
 */
#include "game/arms/Arms.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;

namespace {

TEST(ArmsTypesTest, TemplatesOfTheTypeTable) {
  // Types without a template answer null, and so do numbers outside the table: -1 lies below it
  // and 76 just past its last type, 75.
  for (int32_t n : {-1, 20, 66, 67, 68, 69, 70, 73, 76}) EXPECT_EQ(GetArmsTemplate(n), nullptr) << n;
  struct Row {
    int32_t nType, nClass, nSound;
  } rows[] = {{0, 3, 3},   {5, 3, 9},   {11, 1, 13},  {19, 0, 17}, {27, 2, 16}, {48, 1, 36},
              {49, 4, 31}, {53, 0, 0},  {58, 5, 30},  {72, 5, 14}, {74, 3, 22}, {75, 2, 0}};
  for (const Row& r : rows) {
    const COrv7ArmsTemplate* p = GetArmsTemplate(r.nType);
    // Has to be an ASSERT, since the lines below dereference the pointer.
    ASSERT_NE(p, nullptr) << r.nType;
    EXPECT_EQ(p->m_nTypeId, r.nType);
    EXPECT_EQ(p->GetArmsClass(), r.nClass) << r.nType;
    EXPECT_EQ(p->m_nSoundKind, r.nSound) << r.nType;
  }
  int32_t nTemplates = 0;
  for (int32_t n = 0; n < kArmsTypeCount; ++n) {
    const COrv7ArmsTemplate* p = GetArmsTemplate(n);
    const SArmsTypeRow* pRow = GetArmsTypeRow(n);
    ASSERT_NE(pRow, nullptr);
    // A row with a null class name marks a type that has no template, so the type table and the
    // registry must agree on every gap.
    EXPECT_EQ(p != nullptr, pRow->pszClass != nullptr) << n;
    if (!p) continue;
    ++nTemplates;
    EXPECT_EQ(p->GetArmsClass(), pRow->nArmsClass);
    EXPECT_EQ(p->m_nSoundKind, pRow->nSoundKind);
    EXPECT_EQ(p->GetKind(), kObjKindArms);
    EXPECT_EQ(p->GetCategory(), kObjCategoryArms);
    EXPECT_EQ(p->m_ownerHandle.m_nId, -1);
    ASSERT_NE(GetArmsClassRow(n), nullptr) << n;
    EXPECT_STREQ(GetArmsClassRow(n)->pszClass, pRow->pszClass);
    EXPECT_STREQ(p->GetName(), GetArmsClassRow(n)->pszName);
  }
  // The types run from 0 to 75, which makes 76; the seven without a template (20, 66 to 70 and 73)
  // leave 69.
  EXPECT_EQ(nTemplates, 69);
  EXPECT_STREQ(GetArmsTemplate(75)->GetName(), "AreaHit");
  EXPECT_EQ(GetArmsTypeRow(76), nullptr);
}

TEST(ArmsTypesTest, LaterRegistrationReplaces) {
  // The registry outlives this test and keeps the pointer it is given, not a copy. The original is
  // therefore saved here and registered again before the local replacement goes out of scope.
  COrv7ArmsTemplate* pOld = GetArmsTemplate(5);
  struct Replacement : COrv7ArmsTemplate {
    COrv7ArmsBehavior b;
    // Registration receives only the object, so the type id it carries is what puts it in slot 5.
    Replacement() { m_nTypeId = 5; }
    COrv7ArmsBehavior* GetBehaviorBase() override { return &b; }
    COrv7ArmsBehavior* GetBehavior() override { return &b; }
    const void* GetDefaultParams() const override { return nullptr; }
    int32_t CreateEffect(uint32_t, COrv7ArmsEffectObj*) override { return -1; }
    void* GetStateParams() override { return nullptr; }
    void* GetBehaviorState() override { return &state; }
    SArmsBehaviorState state;
  } r;
  RegisterArmsTemplate(&r);
  EXPECT_EQ(GetArmsTemplate(5), &r);
  RegisterArmsTemplate(pOld);
  EXPECT_EQ(GetArmsTemplate(5), pOld);
}

// A template weapon over a plain behaviour, for the launch and state tests.
class TestWeapon : public COrv7ArmsTemplate {
public:
  // Ties the behaviour to the state record and back to this weapon. All three share one lifetime,
  // so the pointers stay valid as long as the weapon is neither copied nor moved.
  explicit TestWeapon(int32_t nClass = COrv7Arms::kMissile) {
    behavior.Bind(nullptr, &state);
    behavior.m_pWeapon = this;
    m_nArmsClass = nClass;
  }
  COrv7ArmsBehavior* GetBehaviorBase() override { return &behavior; }
  COrv7ArmsBehavior* GetBehavior() override { return &behavior; }
  const void* GetDefaultParams() const override { return nullptr; }
  int32_t CreateEffect(uint32_t, COrv7ArmsEffectObj*) override { return -1; }
  void* GetStateParams() override { return nullptr; }
  void* GetBehaviorState() override { return &state; }
  SArmsBehaviorState state;
  void ResetParams() override { ++nResets; }

  COrv7ArmsBehavior behavior;
  int32_t nResets = 0;
};

class ArmsObjectTest : public ::testing::Test {
protected:
  void SetUp() override { SetCurrentObjManager(&objects); }
  // Clears the global pointer before the fixture's manager is destroyed, and resets the play mode
  // because the damage factor test changes it.
  void TearDown() override {
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Set(true, true, false);
  }
  SArmsSpawnRecord Spawn(int32_t nOwner, int32_t nTarget) {
    SArmsSpawnRecord s;
    s.rotation = zylib::Matrix34{};
    s.position = {10.0f, 20.0f, 30.0f, 1.0f};
    s.nType = 7;
    s.nSerial = 99;
    s.nOwnerId = nOwner;
    s.nTargetId = nTarget;
    // Wider than what the weapon keeps: 0x1203 arrives as salvo index 3, so the upper part,
    // 0x1200, is dropped at launch.
    s.nSalvoIndex = 0x1203;
    s.uLockKind = 4;
    return s;
  }
  COrv7ObjManager objects;
};

TEST_F(ArmsObjectTest, LaunchWithoutOwner) {
  TestWeapon w;
  // Taking a serial uses one up, so the launch must draw the next, nBefore + 1. Nothing else may
  // take a serial in between.
  const int32_t nBefore = COrv7Obj::TakeSerial();
  // A stale age, so that the zero expected below proves the launch resets it.
  w.m_fAge = 5.0f;
  w.Launch(Spawn(-1, -1));
  EXPECT_EQ(w.m_nTeam, 0);
  EXPECT_EQ(w.GetOwner(), nullptr);
  EXPECT_EQ(w.m_pShooter, nullptr);
  EXPECT_EQ(w.GetTarget(), nullptr);
  EXPECT_EQ(w.m_ownerHandle.m_nId, -1);
  EXPECT_EQ(w.m_targetHandle.m_nId, -1);
  EXPECT_EQ(w.m_nSerial, nBefore + 1);
  EXPECT_EQ(w.m_nTypeId, 7);
  EXPECT_EQ(w.m_nShotSerial, 99);
  EXPECT_EQ(w.m_uSalvoIndex, 3);
  EXPECT_EQ(w.m_uLockKind, 4);
  EXPECT_EQ(w.m_fAge, 0.0f);
  EXPECT_TRUE(w.m_uFlags & COrv7Arms::kLaunched);
  EXPECT_EQ(w.m_current.m_vPosition.y, 20.0f);
  EXPECT_EQ(w.m_next.m_vPosition.z, 30.0f);
  EXPECT_EQ(w.nResets, 1);
  EXPECT_EQ(w.behavior.m_anCalls[COrv7ArmsBehavior::kStart], 1);
  w.Terminate();
  EXPECT_FALSE(w.m_uFlags & COrv7Arms::kLaunched);
  EXPECT_EQ(w.behavior.m_anCalls[COrv7ArmsBehavior::kFinish], 1);
}

TEST_F(ArmsObjectTest, LaunchResolvesOwnerAndTarget) {
  COrv7ObjBase owner, target;
  owner.m_nSide = 2;
  ASSERT_EQ(objects.RegisterObj(&owner, 3), 3);
  ASSERT_EQ(objects.RegisterObj(&target, 8), 8);
  TestWeapon w;
  w.Launch(Spawn(3, 8));
  EXPECT_EQ(w.GetOwner(), &owner);
  EXPECT_EQ(w.m_pShooter, &owner);
  EXPECT_EQ(w.GetTarget(), &target);
  EXPECT_EQ(w.m_nTeam, 2);
  EXPECT_TRUE(w.m_ownerHandle.IsObject(&owner));
  EXPECT_TRUE(w.m_targetHandle.IsObject(&target));
  // The manager belongs to the fixture and outlives these locals, so they must leave their slots
  // before the test returns.
  objects.UnregisterObj(&owner, 3);
  objects.UnregisterObj(&target, 8);
}

TEST_F(ArmsObjectTest, AliveAndForwardedSlots) {
  TestWeapon w;
  EXPECT_TRUE(w.IsAlive());
  // A weapon can end in two ways. The kFinished flag alone makes it not alive but leaves
  // IsFinished false, while an ended behaviour changes both answers.
  w.m_uFlags |= COrv7Arms::kFinished;
  EXPECT_FALSE(w.IsAlive()) << "the manager's flag ends it while the behaviour still runs";
  EXPECT_FALSE(w.IsFinished());
  w.m_uFlags = 0;
  w.behavior.m_bEnded = 1;
  EXPECT_FALSE(w.IsAlive());
  EXPECT_TRUE(w.IsFinished());
  EXPECT_TRUE(w.IsMissile());
  // Two steps of 0.25 add up to exactly 0.5 in binary floating point, so the age can be compared
  // without a tolerance.
  w.Update(0.25f);
  w.Update(0.25f);
  EXPECT_EQ(w.m_fAge, 0.5f);
  w.UpdateGuidance(0.1f);
  w.Move(0.1f);
  w.ApplyBehavior(0.1f);
  w.CommitTransform();
  w.SetTarget(1, 0);
  w.CheckActivation();
  // Points at the live counters, not a copy, so the impact count checked after OnHit is current.
  const int32_t* c = w.behavior.m_anCalls;
  EXPECT_EQ(c[COrv7ArmsBehavior::kUpdate], 2);
  EXPECT_EQ(c[COrv7ArmsBehavior::kUpdateGuidance], 1);
  EXPECT_EQ(c[COrv7ArmsBehavior::kMove], 1);
  EXPECT_EQ(c[COrv7ArmsBehavior::kApplyToObject], 1);
  EXPECT_EQ(c[COrv7ArmsBehavior::kSyncFromObject], 1);
  EXPECT_EQ(c[COrv7ArmsBehavior::kSetTarget], 1);
  EXPECT_EQ(c[COrv7ArmsBehavior::kCheckActivation], 1);
  w.OnHit(nullptr, zylib::Vector4{1, 2, 3, 1}, 4, 5.0f, 1);
  EXPECT_EQ(c[COrv7ArmsBehavior::kOnImpact], 1);
  EXPECT_EQ(w.GetState(), &w.state.current) << "the state record holds the pose";
}

// A player with a DFM component and an other player.
class DfmPlayer : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return true; }
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  COrv7Obj_Dfm dfm;
};
class OtherPlayer : public COrv7ObjBase {
public:
  bool IsOtherPlayer() const override { return true; }
};

// The factor applies when mission rules are off, the attacker is the player with DFM flag 0x1 set,
// and the victim is the other player currently targeted. It is a tenth: 50 becomes 5. Otherwise
// the call returns false and leaves the damage at 50.
TEST_F(ArmsObjectTest, DfmVersusFactor) {
  DfmPlayer player;
  OtherPlayer other, second;
  COrv7ObjBase npc;
  ASSERT_EQ(objects.RegisterObj(&player, 1), 1);
  ASSERT_EQ(objects.RegisterObj(&other, 2), 2);
  ASSERT_EQ(objects.RegisterObj(&second, 3), 3);
  ASSERT_EQ(objects.RegisterObj(&npc, 4), 4);
  player.dfm.m_uFlags = 0x1;
  player.SetTarget(&other);
  ASSERT_EQ(player.GetTarget(), &other);
  struct Case {
    bool bMissionRules;
    COrv7ObjBase* pAttacker;
    COrv7ObjBase* pVictim;
    uint32_t uDfmFlags;
    bool bApplies;
  } cases[] = {
      {false, &player, &other, 0x1, true},  {true, &player, &other, 0x1, false},
      {false, &player, &other, 0x0, false}, {false, &player, &second, 0x1, false},
      {false, &other, &player, 0x1, false}, {false, &npc, &other, 0x1, false},
      {false, &player, &npc, 0x1, false},
  };
  for (const Case& c : cases) {
    COrv7PlayMode::Set(c.bMissionRules, false, true);
    // Set again for each case, because the third row clears the flag and the rows after it need it
    // back.
    player.dfm.m_uFlags = c.uDfmFlags;
    // Starts afresh each time, since the call scales the value in place and a reduced one would
    // carry into the next case.
    float f = 50.0f;
    EXPECT_EQ(ApplyDfmVersusDamageFactor(c.pAttacker, c.pVictim, &f), c.bApplies);
    EXPECT_FLOAT_EQ(f, c.bApplies ? 5.0f : 50.0f);
  }
  player.ClearTarget();
  // The casts give the list a single element type; without them the differing pointer types would
  // not deduce.
  for (COrv7ObjBase* p : {static_cast<COrv7ObjBase*>(&player), static_cast<COrv7ObjBase*>(&other),
                          static_cast<COrv7ObjBase*>(&second), &npc})
    objects.UnregisterObj(p, p->m_nObjId);
}

}  // namespace
