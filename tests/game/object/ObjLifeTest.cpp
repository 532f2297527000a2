/*
 * Drives an object's life from impact to death and checks the attribute flags, online component
 * and hold tables around it. Most tests build a record with Impact(), hand it to TakeDamage or
 * OnDamage, then read the object's hit points, the fields written back into the record and the
 * events caught by a recorder. Difficulty, mission, session settings and member records live in
 * shared singletons, so the fixture sets a baseline before each test and puts defaults back
 * afterwards. Objects made with Add() sit in the manager's slot table and belong to the fixture;
 * the others are locals that are damaged without being registered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/model/Actor.h"
#include "fakes/DebrisFake.h"
#include "fakes/ObjectServiceFakes.h"
#include "game/object/ObjTestSupport.h"
#include "game/unit/UnitManager.h"
#include "online/OnlineGameInfo.h"
#include "save/Property.h"

using namespace ORV;

namespace {

// A player controlled by another member. m_pOnline points at the component inside the same object,
// so a copy would still point into the original.
class OtherPlayer : public COrv7ObjBase {
public:
  explicit OtherPlayer(int32_t nMember) {
    online.m_nMemberIndex = nMember;
    online.SetOwner(this);
    m_pOnline = &online;
  }
  bool IsOtherPlayer() const override { return true; }
  COrv7Obj_Online online;
};

class LifeTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // Difficulty 1 leaves a player's maximum unscaled, so tests that do not care about difficulty
    // can count from 100 hit points.
    SetPlay(1, 0, 0);
  }
  void TearDown() override {
    SetPlay(0, 0, 0);
    // These singletons outlive the test. Assigning fresh values drops the game type, damage
    // balance, authority member and member records that a test wrote.
    COrv7OnlineSessionSettings::GetInstance() = COrv7OnlineSessionSettings();
    COrv7OnlineGameInfo::GetInstance() = COrv7OnlineGameInfo();
    ManagerTest::TearDown();
  }
  // The sequence mode sits on the property object itself, while difficulty and mission id go into
  // the current play. Sequence 2 selects a free mission.
  static void SetPlay(int32_t nDifficulty, int32_t nMission, int32_t nSequence) {
    COrv7Property& p = COrv7Property::GetInstance();
    p.m_nSequenceMode = nSequence;
    p.GetCurrentPlay().nLevel = nDifficulty;
    p.GetCurrentPlay().nMissionId = nMission;
  }
  // Fields not named here keep their defaults. Without an attacker the impact has no killer, which
  // DestroyCodes sees as killer id -1.
  static SArmsImpactData Impact(uint32_t uKind, float fDamage, const COrv7ObjBase* pAttacker = nullptr) {
    SArmsImpactData i;
    i.uKind = uKind;
    i.fDamage = fDamage;
    i.attacker.Set(pAttacker);
    return i;
  }
  // Registered in the current manager, with the given category.
  template <typename T>
  T* Add(T* p, int32_t nCategory) {
    // The fixture takes ownership here, so a test must neither delete the pointer it gets back nor
    // let the manager's Clear delete it.
    p->m_nCategory = nCategory;
    owned.emplace_back(p);
    m->RegisterObj(p, kObjIdAnyFree);
    return p;
  }
};

}  // namespace

// BindComponents derives the flags from the category, so the category and parent have to be set
// before it runs. Category 3 alone gives 0x4; with a parent it gives 0x4 | 0x800 | 0x8 = 0x80C.
TEST_F(LifeTest, CategoryFlagsAreAddedByCategory) {
  struct Row {
    int32_t nCategory;
    uint32_t uFlags;
  } rows[] = {{11, 0x2 | 0x100000}, {7, 0x2 | 0x8}, {3, 0x4}, {4, 0x1 | 0x8}, {12, 0x4}, {18, 0x4 | 0x8}};
  for (const Row& r : rows) {
    COrv7ObjBase o;
    o.m_nCategory = r.nCategory;
    o.BindComponents();
    EXPECT_EQ(o.m_attribute.m_uFlags, r.uFlags) << r.nCategory;
  }
  COrv7ObjBase other, o;
  o.m_attribute.ApplyCategoryFlags(&other);  // not the owner: nothing
  EXPECT_EQ(o.m_attribute.m_uFlags, 0u);
  o.m_pParent = &other;
  o.m_nCategory = 3;
  o.BindComponents();
  EXPECT_EQ(o.m_attribute.m_uFlags, 0x4u | 0x800u | 0x8u);  // a parent makes it listed
}

// The new word is masked first and compared with the stored one afterwards. Under flag 0x400 the
// request 0x9 becomes 0x1, which is already stored, so the event count stays at 2.
TEST_F(LifeTest, StatusWordDropsBit8UnderFlag400AndReportsOnlyChanges) {
  fakes::RecordingMissionEvents events;
  COrv7ObjBase o;
  EXPECT_EQ(o.m_attribute.SetStatusFlags(0x9), 0x9u);
  EXPECT_EQ(events.Count("status"), 1);
  o.m_attribute.m_uFlags |= 0x400;
  o.m_attribute.SetStatusFlags(0x1);
  EXPECT_EQ(events.Count("status"), 2);
  EXPECT_EQ(o.m_attribute.SetStatusFlags(0x9), 0x1u);  // stored without 0x8: unchanged
  EXPECT_EQ(events.Count("status"), 2);
}

TEST_F(LifeTest, DestroyEffectScale) {
  COrv7ObjBase o;
  o.m_nCategory = 4;
  o.m_attribute.m_uFlags = 0x20;
  // Twenty calls must agree, so the answer for flag 0x20 may not vary from call to call.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(o.m_attribute.GetDestroyEffectScale(), 10.0f);
  o.m_attribute.m_uFlags = 0x100000;
  // This is the largest finite float, not infinity, so arithmetic on it can still overflow.
  EXPECT_EQ(o.m_attribute.GetDestroyEffectScale(), 3.4028235e38f);
  o.m_attribute.SetDestroyEffectScale(100000.0f);
  // Setting the scale also rewrites the flags: 0x100000 is gone and 0x200000 marks that a scale
  // was given. Leaving the old bit set would make it unclear which value the getter returns.
  EXPECT_EQ(o.m_attribute.m_uFlags, 0x200000u);
  EXPECT_EQ(o.m_attribute.GetDestroyEffectScale(), 100000.0f);
  objtest::Player p;
  EXPECT_EQ(p.m_attribute.GetDestroyEffectScale(), 15.0f);  // the player under mission rules
  // With no scale flag left, the category decides: category 7 gives 5.
  o.m_attribute.m_uFlags = 0;
  o.m_nCategory = 7;
  EXPECT_EQ(o.m_attribute.GetDestroyEffectScale(), 5.0f);
}

// A description keeps more than a slot number. When the slot passes to another object, resolving
// has to give null rather than the newcomer.
TEST_F(LifeTest, TargetDescriptionOfARefilledSlotResolvesToNull) {
  COrv7ObjBase* a = Add(new COrv7ObjBase(), 6);
  COrv7Obj_TargetDesc t;
  t.SetFromSlot(a->m_nObjId);
  EXPECT_EQ(t.Resolve(), a);
  m->UnregisterObj(a, kObjIdNone);
  COrv7ObjBase* b = Add(new COrv7ObjBase(), 6);
  // Registration takes the lowest free slot, so b lands where a was. Without this match the null
  // below would prove nothing about reuse.
  ASSERT_EQ(b->m_nObjId, t.m_nObjId);
  EXPECT_EQ(t.Resolve(), nullptr);
  // 5000 lies beyond the 2048 slots, so the description falls back to its empty form: id -1 and
  // unit 0xFFFF.
  t.SetFromSlot(5000);
  EXPECT_EQ(t.m_nObjId, -1);
  EXPECT_EQ(t.m_uUnitId, 0xFFFFu);
}

TEST_F(LifeTest, HoldInformationUnitSlotsAndMembers) {
  // Forty fillers take slots 0 to 39 and push the leader to slot 40, so a result that forgot to
  // add the leader's slot would show.
  for (int i = 0; i < 40; ++i) Add(new COrv7ObjBase(), 6);
  COrv7ObjBase* lead = new COrv7ObjBase();
  lead->m_nUnitId = 5;
  lead->m_nMemberIndex = 0;
  Add(lead, 6);
  ASSERT_EQ(lead->m_nObjId, 40);
  COrv7ObjHoldInfo hold;
  hold.BuildUnitIndex(*m);
  // A member's slot is worked out as the leader's slot plus the member index, 40 + 3 = 43. No
  // object has to be registered in that slot.
  EXPECT_EQ(hold.GetSlotOf(5, 3), 43);
  EXPECT_EQ(hold.GetSlotOf(6, 0), -1);
  EXPECT_EQ(hold.GetSlotOf(5, 0xFFFE), -1);
  hold.SetHoldValue(43, 9);
  EXPECT_EQ(hold.GetHoldValueOf(5, 3), 9u);
  // Slot 40 + 3000 is past the table, so the value reads as 0 instead of reaching outside it.
  EXPECT_EQ(hold.GetHoldValueOf(5, 3000), 0u);
  // 2048 is one past the last slot. The write is dropped and the read gives 0.
  hold.SetHoldValue(2048, 1);
  EXPECT_EQ(hold.GetHoldValue(2048), 0u);

  COrv7Unit unit;
  unit.m_bBot = 1;
  unit.m_nOnlineKey = 21;
  COrv7UnitManager::GetInstance().SetUnit(5, &unit);
  // Member record 4 and the bot unit share online key 21. That match is what ties member 4 to unit
  // 5 when the table is built.
  COrv7OnlineGameInfo::GetInstance().GetRecord(4)->nTeam = 1;
  COrv7OnlineGameInfo::GetInstance().GetRecord(4)->nOnlineKey = 21;
  hold.BuildMemberTable(*m);
  // The unit is a local, so the manager must not keep its address. Clearing it straight after the
  // build also shows that the lookups below work from the finished table.
  COrv7UnitManager::GetInstance().SetUnit(5, nullptr);
  EXPECT_EQ(hold.GetMemberUnitId(4), 5u);
  EXPECT_EQ(hold.GetMemberUnitId(16), 0xFFFFu);
  // Team 1 and key 21 lead to member 4, from there to unit 5, and so to its leader in slot 40.
  // Team 0 with the same key finds nothing while teams are compared.
  EXPECT_EQ(hold.FindMemberObject(1, 21), 40);
  EXPECT_EQ(hold.FindMemberObject(0, 21), -1);
  COrv7OnlineSessionSettings::GetInstance().m_nGameType = 3;  // team words are not compared
  EXPECT_EQ(hold.FindMemberObject(0, 21), 40);
}

TEST_F(LifeTest, OnlineComponent) {
  OtherPlayer o(3);
  COrv7OnlineGameInfo::GetInstance().GetRecord(3)->nBaseAircraft = 12;
  o.online.UpdateNameKey();
  // The key is the CRC-32 of the prefix followed by the aircraft number in decimal, here 12.
  EXPECT_EQ(o.m_attribute.m_uSecondNameKey, CalcCrc32("CONT_PLAYER_12"));
  COrv7OnlineGameInfo::GetInstance().GetRecord(3)->nBaseAircraft = 0;
  o.online.UpdateNameKey();
  EXPECT_EQ(o.m_attribute.m_uSecondNameKey, 0u);
  // Two kinds of missing data are told apart: aircraft 0 clears the key, while member index -1
  // leaves the present key, here 7, untouched.
  o.m_attribute.m_uSecondNameKey = 7;
  o.online.m_nMemberIndex = -1;
  o.online.UpdateNameKey();
  EXPECT_EQ(o.m_attribute.m_uSecondNameKey, 7u);

  o.online.m_protection.StartCountUp(1);
  // Starting protection replaces a running count-up with a countdown. From 2.0 s, 1.5 s leaves 0.5
  // s, and the next 1.0 s overshoots; the timer must stop at 0, not at -0.5.
  o.online.StartProtection(2.0f);
  EXPECT_FALSE(o.online.m_protection.IsCountingUp());
  o.online.UpdateProtection(1.5f);
  EXPECT_TRUE(o.online.IsProtected());
  o.online.UpdateProtection(1.0f);
  EXPECT_FALSE(o.online.IsProtected());
  EXPECT_EQ(o.online.m_protection.GetTime(), 0.0f);
}

// A status record is taken when the sender is the object's own member, the owner is another player
// and both bytes are there. Each refusal below breaks one of these conditions and must leave the
// life unchanged.
TEST_F(LifeTest, RemoteStatusIsTakenOnlyFromTheObjectsOwnMember) {
  OtherPlayer o(3);
  const uint8_t record[2] = {255, 2};
  EXPECT_FALSE(o.online.ApplyRemoteStatus(record, sizeof(record), 4));
  EXPECT_EQ(o.m_life.m_fMaxHp, 100.0f);
  EXPECT_FALSE(o.online.ApplyRemoteStatus(record, 1, 3));
  EXPECT_FALSE(o.online.ApplyRemoteStatus(nullptr, 2, 3));
  // The maximum stays the aircraft's own; the value is clamped to it.
  EXPECT_TRUE(o.online.ApplyRemoteStatus(record, sizeof(record), 3));
  EXPECT_EQ(o.m_life.m_fMaxHp, 100.0f);
  // The first byte carries hit points. 255 exceeds the maximum of 100 and is cut to it, while 40
  // further down is taken as it is.
  EXPECT_EQ(o.m_life.m_fHitPoints, 100.0f);
  EXPECT_EQ(o.m_attribute.m_fRate, 100.0f);
  const uint8_t lower[2] = {40, 2};
  EXPECT_TRUE(o.online.ApplyRemoteStatus(lower, sizeof(lower), 3));
  EXPECT_EQ(o.m_life.m_fMaxHp, 100.0f);
  EXPECT_EQ(o.m_life.m_fHitPoints, 40.0f);
  objtest::Player p;  // not another player
  p.online.SetOwner(&p);
  // The record is well formed, but the owner is the local player, whose hit points a peer's status
  // may not overwrite.
  EXPECT_FALSE(p.online.ApplyRemoteStatus(record, sizeof(record), 0));
}

// SetMaxHp cuts the fraction, so 99.9 becomes 99. For the player under mission rules it also
// scales by difficulty: 100 becomes 150 at 0, and 80 at 2 and 3.
TEST_F(LifeTest, MaxHpIsWholeAndScaledForThePlayer) {
  COrv7ObjBase o;
  o.m_life.SetMaxHp(99.9f);
  EXPECT_EQ(o.m_life.m_fMaxHp, 99.0f);
  objtest::Player p;
  struct Row {
    int32_t nDifficulty;
    float fMax;
  } rows[] = {{0, 150.0f}, {1, 100.0f}, {2, 80.0f}, {3, 80.0f}, {4, 100.0f}};
  for (const Row& r : rows) {
    SetPlay(r.nDifficulty, 0, 0);
    p.m_life.SetMaxHp(100.0f);
    EXPECT_EQ(p.m_life.m_fMaxHp, r.fMax) << r.nDifficulty;
  }
  // With mission rules off, difficulty 0 no longer raises the maximum: 100 stays 100 instead of
  // becoming 150.
  COrv7PlayMode::Set(false, true, false);
  SetPlay(0, 0, 0);
  p.m_life.SetMaxHp(100.0f);
  EXPECT_EQ(p.m_life.m_fMaxHp, 100.0f);
  // A maximum of 0 would be a division by zero in the percentage, so the answer is defined as 0.
  o.m_life.m_fMaxHp = 0.0f;
  EXPECT_EQ(o.m_life.GetDamagePercent(), 0.0f);
}

TEST_F(LifeTest, DestroyCodes) {
  objtest::Player* player = Add(new objtest::Player(), 4);
  m->SetPlayer(player);
  COrv7ObjBase* enemy = Add(new COrv7ObjBase(), 4);
  // These codes share 0x2800, and the impact kind picks the low bits: 0x1, 0x20 or 0x40. A kill by
  // the player adds 0x80000, and kind 53 adds 0x400000.
  struct Row {
    uint32_t uKind;
    COrv7ObjBase* pAttacker;
    uint32_t uCode;
  } rows[] = {{3, enemy, 0x2801}, {3, player, 0x82801}, {53, enemy, 0x402801}, {1003, enemy, 0x2820},
              {1004, nullptr, 0x2840}};
  for (const Row& r : rows) {
    // A recorder made inside the loop starts empty, so the counts below belong to this row alone.
    fakes::RecordingMissionEvents events;
    COrv7ObjBase* o = Add(new COrv7ObjBase(), 6);
    SArmsImpactData i = Impact(r.uKind, 500.0f, r.pAttacker);
    EXPECT_TRUE(o->OnDamage(&i, 0));
    ASSERT_EQ(events.causes.size(), 1u) << r.uKind;
    EXPECT_EQ(events.causes[0], r.uCode) << r.uKind;
    EXPECT_EQ(o->m_life.m_uFlags & r.uCode, r.uCode);
    EXPECT_NE(o->m_life.m_uFlags & COrv7Obj_Life::kIgnoreImpacts, 0u);
    EXPECT_NE(i.uFlags & SArmsImpactData::kLethal, 0);
    EXPECT_EQ(i.fResult, 0.0f);
    // fDealt is what the object really lost. 500 points against 100 hit points deal 100 and leave
    // a result of 0.
    EXPECT_EQ(i.fDealt, 100.0f);
    EXPECT_TRUE(i.target.IsObject(o));
    EXPECT_EQ(o->m_life.m_nKillerId, r.pAttacker ? r.pAttacker->m_nObjId : -1);
    // Dead: the next impact changes nothing.
    SArmsImpactData again = Impact(3, 10.0f);
    EXPECT_FALSE(o->m_life.TakeDamage(again, 0));
    EXPECT_EQ(events.Count("ignored"), 1);
  }
}

// Flag 0x1000000 together with extra status 0x8 holds the owner at 1 hit point. The second impact
// starts from that 1 and may finish it because kAllowZero lifts the hold.
TEST_F(LifeTest, ProtectedOwnerKeepsOneHpUnlessTheImpactAllowsZero) {
  COrv7ObjBase o;
  o.m_attribute.m_uFlags = 0x1000000;
  o.m_attribute.m_uStatusExtra = 0x8;
  SArmsImpactData i = Impact(3, 500.0f);
  o.m_life.TakeDamage(i, 0);
  EXPECT_EQ(o.m_life.m_fHitPoints, 1.0f);
  EXPECT_TRUE(o.m_life.IsAlive());
  SArmsImpactData zero = Impact(3, 500.0f);
  zero.uFlags = SArmsImpactData::kAllowZero;
  o.m_life.TakeDamage(zero, 0);
  EXPECT_EQ(o.m_life.m_fHitPoints, 0.0f);
  EXPECT_TRUE(o.m_life.IsDead());
}

TEST_F(LifeTest, FloorsAndAbsoluteDamage) {
  COrv7ObjBase o;
  // Status 0x80 turns on the floor in m_fHpFloor, so 100 - 500 ends at 30 and the object lives.
  o.m_attribute.m_uStatus = 0x80;
  o.m_attribute.m_fHpFloor = 30.0f;
  SArmsImpactData i = Impact(3, 500.0f);
  o.m_life.TakeDamage(i, 0);
  EXPECT_EQ(o.m_life.m_fHitPoints, 30.0f);
  COrv7ObjBase s;
  // Without a factor table the kind does not scale the damage, so an absolute 40 takes 100 down to
  // exactly 60.
  s.m_life.m_pFactorTable = nullptr;
  s.m_attribute.m_uStatus = 0x2;  // no damage, except absolute kinds and held kinds
  SArmsImpactData k = Impact(3, 50.0f);
  EXPECT_FALSE(s.m_life.TakeDamage(k, 0));
  SArmsImpactData a = Impact(1002, 40.0f);
  s.m_life.TakeDamage(a, 0);
  EXPECT_EQ(s.m_life.m_fHitPoints, 60.0f);
  // Extra status 0x4 closes the gap that status 0x2 leaves open for this kind, so the hit points
  // stay at 60.
  s.m_attribute.m_uStatusExtra = 0x4;
  SArmsImpactData h = Impact(1003, 40.0f);
  EXPECT_FALSE(s.m_life.TakeDamage(h, 0));
  EXPECT_EQ(s.m_life.m_fHitPoints, 60.0f);
}

TEST_F(LifeTest, VersusBalanceAndLeaderHandicap) {
  COrv7PlayMode::Set(false, true, false);
  // Factors of 1 for every kind leave the balance setting as the sole scaling in the first loop.
  static const float kFactors[14] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  COrv7ObjBase o;
  o.m_life.m_pFactorTable = kFactors;
  // Control bit 0x10 switches the versus scaling on. The end of the test clears it, and 8 points
  // then deal 8.
  o.m_attribute.m_uControl = 0x10;
  const float kBalance[] = {0.333333343f, 1.0f, 0.1875f, 0.25f};
  for (int32_t nSetting = 0; nSetting < 4; ++nSetting) {
    COrv7OnlineSessionSettings::GetInstance().m_nDamageBalance = nSetting;
    o.m_life.m_fHitPoints = 100.0f;
    SArmsImpactData i = Impact(3, 16.0f);
    o.m_life.TakeDamage(i, 0);
    // Setting 1 is expected to deal a quarter, like setting 3, so entry 1 of kBalance is not read.
    // 16 points deal 5.33, 4, 3 and 4 for settings 0 to 3.
    const float fExpected = nSetting == 1 ? 0.25f : kBalance[nSetting];
    EXPECT_NEAR(i.fDealt, 16.0f * fExpected, 1e-4f) << nSetting;
  }
  COrv7OnlineSessionSettings::GetInstance().m_nDamageBalance = 3;  // x 0.25
  // The larger scale needs a matching pair of mission and unit, and member 0. One point then deals
  // 1 x 16 x 0.25 = 4; with the wrong unit or member it deals 1 x 4 x 0.25 = 1.
  struct Row {
    int32_t nMission, nUnit, nMember;
    float fScale;
  } rows[] = {{100, 33, 0, 16.0f}, {300, 29, 0, 16.0f}, {100, 29, 0, 4.0f}, {100, 33, 1, 4.0f}};
  for (const Row& r : rows) {
    SetPlay(1, r.nMission, 0);
    o.m_nUnitId = r.nUnit;
    o.m_nMemberIndex = r.nMember;
    // Hit points are refilled for each row, because fDealt cannot exceed what is left.
    o.m_life.m_fHitPoints = 100.0f;
    SArmsImpactData i = Impact(24, 1.0f);
    o.m_life.TakeDamage(i, 0);
    EXPECT_NEAR(i.fDealt, r.fScale * 0.25f, 1e-4f) << r.nMission << " " << r.nUnit;
  }
  o.m_attribute.m_uControl = 0;  // kind 16 without 0x10: unchanged
  o.m_life.m_fHitPoints = 100.0f;
  SArmsImpactData i = Impact(16, 8.0f);
  o.m_life.TakeDamage(i, 0);
  EXPECT_FLOAT_EQ(i.fDealt, 8.0f);
}

TEST_F(LifeTest, DamageFactorTable) {
  float afTable[14];
  // Each entry holds its index plus one, so a returned factor tells which entry was read: 6 means
  // index 5.
  for (int i = 0; i < 14; ++i) afTable[i] = static_cast<float>(i + 1);
  COrv7ObjBase o;
  // Without a table every kind would have nothing to read, so the factor falls back to 1 and the
  // damage stays as it is.
  EXPECT_EQ(o.m_life.GetDamageFactor(6, nullptr), 1.0f);
  o.m_life.m_pFactorTable = afTable;
  COrv7ObjBase support, bot;
  support.m_nKind = kObjKindSupportAircraft;
  bot.m_nKind = kObjKindBotAircraft;
  // Several kinds share an entry, for example 0 and 21, or 3, 6 and 19. The rows for kinds 52 and
  // 29 also pass the attacker, whose kind can take part in the choice.
  struct Row {
    uint32_t uKind;
    const COrv7ObjBase* pAttacker;
    int32_t nIndex;
  } rows[] = {{0, nullptr, 0},   {21, nullptr, 0}, {6, nullptr, 1},   {22, nullptr, 3},  {25, nullptr, 5},
              {23, nullptr, 8},  {27, nullptr, 9}, {1, nullptr, 12},  {26, nullptr, 13}, {3, nullptr, 1},
              {19, nullptr, 1},  {28, nullptr, 2}, {52, &support, 11}, {29, &bot, 1},    {1002, nullptr, 2}};
  for (const Row& r : rows) EXPECT_EQ(o.m_life.GetDamageFactor(r.uKind, r.pAttacker), afTable[r.nIndex]) << r.uKind;
}

TEST_F(LifeTest, SkillReductionAndFreeMissionImpactsOf255) {
  fakes::FixedSkills skills(0.5f);
  objtest::Player p;
  // The three impacts take 127 + 127 + 255 = 509 points. With 1000 hit points none of them is cut
  // short by death, so fDealt shows the pure reduction.
  p.m_life.m_fMaxHp = p.m_life.m_fHitPoints = 1000.0f;
  SArmsImpactData a = Impact(3, 254.0f);
  p.m_life.TakeDamage(a, 0);
  EXPECT_EQ(a.fDealt, 127.0f);
  SetPlay(1, 0, 2);  // free mission
  SArmsImpactData b = Impact(3, 254.0f);
  p.m_life.TakeDamage(b, 0);
  EXPECT_EQ(b.fDealt, 127.0f);
  // In a free mission 255 is the point where the skill stops helping. 254 is still halved to 127,
  // while 255 arrives whole.
  SArmsImpactData c = Impact(3, 255.0f);
  p.m_life.TakeDamage(c, 0);
  EXPECT_EQ(c.fDealt, 255.0f);
}

TEST_F(LifeTest, Regeneration) {
  objtest::Player p;
  p.m_life.m_fHitPoints = 50.0f;
  SetPlay(3, 0, 0);
  // 400 steps of 0.25 s make 100 s without damage, and difficulty 3 still gives nothing back.
  for (int i = 0; i < 400; ++i) p.m_life.Update(0.25f);
  EXPECT_EQ(p.m_life.m_fHitPoints, 50.0f);

  SetPlay(0, 0, 0);
  // The loop above left 100 s on these clocks. Without the reset the first step at difficulty 0
  // would already heal.
  p.m_life.m_fSinceDamage = p.m_life.m_fRegenClock = 0.0f;
  for (int i = 0; i < 12; ++i) p.m_life.Update(0.25f);  // 3 s without damage: not yet
  EXPECT_EQ(p.m_life.m_fHitPoints, 50.0f);
  // The thirteenth step brings the time to 3.25 s. The wait must be exceeded, not just reached,
  // and 0.25 is exact in binary, so the twelve steps before sum to exactly 3.
  p.m_life.Update(0.25f);
  EXPECT_EQ(p.m_life.m_fHitPoints, 51.5f);
  for (int i = 0; i < 5; ++i) p.m_life.Update(0.25f);  // the clock passes 1 s again
  EXPECT_EQ(p.m_life.m_fHitPoints, 53.0f);
  p.m_life.m_uFlags = 0x1;  // dead: no regeneration
  for (int i = 0; i < 40; ++i) p.m_life.Update(0.25f);
  EXPECT_EQ(p.m_life.m_fHitPoints, 53.0f);
}

TEST_F(LifeTest, DamageLevelBands) {
  COrv7ObjBase o;
  struct Row {
    float fHp;
    int32_t nLevel;
  } rows[] = {{100.0f, 0}, {85.0f, 1}, {70.0f, 2}, {45.0f, 3}, {10.0f, 4}, {0.0f, 4}};
  for (const Row& r : rows) {
    o.m_life.m_fHitPoints = r.fHp;
    // Writing the hit points does not change the level; Update derives it. A step of zero seconds
    // refreshes the level without moving any timer.
    o.m_life.Update(0.0f);
    EXPECT_EQ(o.m_life.m_nDamageLevel, r.nLevel) << r.fHp;
  }
}

TEST_F(LifeTest, BurnOutOfAnAircraft) {
  fakes::RecordingMissionEvents events;
  // The record applies to every object's burn: a countdown of 4 s that loses 0.01 s per point of
  // damage. An impact of 100 therefore shortens it by 1 s.
  COrv7Obj_Life::SetBurnRecord(0, 4.0f, 0.01f);
  COrv7ObjBase* a = Add(new COrv7ObjBase(), 4);
  SArmsImpactData i = Impact(3, 150.0f);
  a->m_life.TakeDamage(i, 0);
  // 150 points would kill outright. With a burn record set, the aircraft keeps 1 hit point and
  // starts to burn.
  EXPECT_EQ(a->m_life.m_fHitPoints, 1.0f);
  EXPECT_NE(a->m_attribute.m_uStatusExtra & COrv7Obj_Attribute::kBurning, 0u);
  SArmsImpactData j = Impact(3, 100.0f);  // burning: hp stays 1, the countdown loses 1 s
  a->m_life.TakeDamage(j, 0);
  EXPECT_EQ(a->m_life.m_fHitPoints, 1.0f);
  EXPECT_FLOAT_EQ(a->m_life.m_burnTimer.GetTime(), 3.0f);
  // 3 s minus 2 s leaves 1 s, so no destruction is reported yet. The next 1.5 s passes zero and
  // reports it once.
  a->m_life.Update(2.0f);
  EXPECT_TRUE(events.causes.empty());
  a->m_life.Update(1.5f);
  // The record is static and would make later tests burn too. It is cleared before the ASSERT,
  // which can leave the function early.
  COrv7Obj_Life::SetBurnRecord(0, 0.0f, 0.0f);
  ASSERT_EQ(events.causes.size(), 1u);
  EXPECT_EQ(events.causes[0], 0x82808u);
  EXPECT_TRUE(a->m_life.IsDead());
}

TEST_F(LifeTest, KillsReachAnOwnerWithBit10) {
  COrv7ObjBase o;
  // The first kill wins: a second Kill returns false. Bit 0x10 in the code lets an impact of kind
  // 1001 through afterwards, while plain impacts are refused.
  EXPECT_TRUE(o.m_life.Kill(0x11));
  EXPECT_FALSE(o.m_life.Kill(0x1));
  EXPECT_NE(o.m_life.m_uFlags & COrv7Obj_Life::kIgnoreImpacts, 0u);
  SArmsImpactData plain = Impact(3, 1.0f);
  EXPECT_FALSE(o.m_life.TakeDamage(plain, 0));
  SArmsImpactData kill = Impact(1001, 1.0f);
  // Made after the plain impact, so its refusal is not counted and "ignored" must stay 0.
  fakes::RecordingMissionEvents events;
  o.m_life.TakeDamage(kill, 0);
  EXPECT_EQ(events.Count("ignored"), 0);
  EXPECT_EQ(events.Count("impact"), 1);
  EXPECT_EQ(o.m_life.m_fHitPoints, 0.0f);
}

TEST_F(LifeTest, BuiltInAttackersOfKillKinds) {
  // Manager setup normally gives this proxy its side. Here the test writes it by hand and resets
  // it at the end, because the proxy is shared.
  GetPlayerSideProxy().m_nSide = 1;
  COrv7ObjBase o;
  o.m_nSide = 2;
  SArmsImpactData a = Impact(1002, 1.0f);
  // With no attacker set, the kind and the sides choose one. 1003 names the neutral proxy; 1002
  // names the player side against a side 2 owner and the opposite side against a side 1 owner.
  a.uKind = 1003;
  o.m_life.TakeDamage(a, 0);
  EXPECT_EQ(a.attacker.m_nId, kObjIdNeutral);
  o.m_life.Restore();
  SArmsImpactData b = Impact(1002, 1.0f);
  o.m_life.TakeDamage(b, 0);
  EXPECT_EQ(b.attacker.m_nId, kObjIdPlayerSide);
  o.m_nSide = 1;
  SArmsImpactData c = Impact(1002, 1.0f);
  o.m_life.TakeDamage(c, 0);
  EXPECT_EQ(c.attacker.m_nId, kObjIdOppositeSide);
  GetPlayerSideProxy().m_nSide = 0;
}

// The last argument of TakeDamage is the sending member. Member 0 has the authority and member 3
// owns the shooter, so 5 and 7 are refused and each refusal is reported as "ignored".
TEST_F(LifeTest, PeerDecidedImpactsNeedTheAuthorityOrTheAttackersMember) {
  COrv7PlayMode::Set(false, true, true);
  fakes::RecordingMissionEvents events;
  COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember = 0;
  OtherPlayer* shooter = Add(new OtherPlayer(3), 4);
  COrv7ObjBase o;
  SArmsImpactData dealt = Impact(3, 10.0f, shooter);
  dealt.fDealt = 40.0f;
  EXPECT_FALSE(o.m_life.TakeDamage(dealt, COrv7Obj_Life::kModeDealt, 5));
  EXPECT_EQ(o.m_life.m_fHitPoints, 100.0f);
  // In this mode fDealt counts and fDamage does not: 100 - 40 = 60, where fDamage would have left
  // 90.
  EXPECT_TRUE(o.m_life.TakeDamage(dealt, COrv7Obj_Life::kModeDealt, 3));  // the attacker's own member
  EXPECT_EQ(o.m_life.m_fHitPoints, 60.0f);
  SArmsImpactData result = Impact(3, 0.0f);
  result.fResult = 1.0e9f;
  // Here fResult becomes the new value, so it can also raise hit points, but never above the
  // maximum.
  EXPECT_TRUE(o.m_life.TakeDamage(result, COrv7Obj_Life::kModeResult, 0));  // the authority
  EXPECT_EQ(o.m_life.m_fHitPoints, 100.0f);                                    // clamped to max hp
  SArmsImpactData kill = Impact(1001, 0.0f);
  EXPECT_FALSE(o.m_life.TakeDamage(kill, COrv7Obj_Life::kModeResult, 7));
  EXPECT_TRUE(o.m_life.IsAlive());
  SArmsImpactData lethal = Impact(3, 1.0f);
  lethal.uFlags = SArmsImpactData::kRemote | SArmsImpactData::kLethal;
  EXPECT_FALSE(o.m_life.TakeDamage(lethal, COrv7Obj_Life::kModeLocal, 7));
  EXPECT_TRUE(o.m_life.IsAlive());
  EXPECT_EQ(events.Count("ignored"), 3);
  // The same record that member 7 could not apply now kills, so the refusal depended on the sender
  // and not on the content.
  EXPECT_TRUE(o.m_life.TakeDamage(lethal, COrv7Obj_Life::kModeLocal, 0));
  EXPECT_TRUE(o.m_life.IsDead());
}

TEST_F(LifeTest, ImpactsWithValuesThatAreNotFiniteAreIgnored) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
  // The index picks the field and is also passed as the mode, so each mode from 0 to 2 is tried
  // with one bad field. A NaN compares false with everything, so it could slip through a clamp and
  // stay in the hit points.
  for (int nField = 0; nField < 3; ++nField) {
    for (float f : {kNaN, kInf, -kInf}) {
      COrv7ObjBase o;
      SArmsImpactData i = Impact(0, 1.0f);
      (nField == 0 ? i.fDamage : nField == 1 ? i.fDealt : i.fResult) = f;
      EXPECT_EQ(o.OnDamage(&i, nField), 0);
      EXPECT_EQ(o.m_life.m_fHitPoints, 100.0f);
      EXPECT_EQ(o.m_uState, 0u);
    }
  }
}

namespace {

// Lists the damaged points it was given.
class PointDebris : public fakes::RecordingDebrisManager {
public:
  // Copies at most nMax points and returns how many it wrote, so the caller's array is never
  // overrun. With no points set it returns 0.
  int32_t ListDamagedPoints(const COrv7Actor*, SDamagedPoint* pOut, int32_t nMax) override {
    int32_t n = 0;
    for (; n < nMax && n < static_cast<int32_t>(points.size()); ++n) pOut[n] = points[n];
    return n;
  }
  // Notes the key and reports success without creating any debris.
  bool SpawnPartDebris(COrv7ObjBase*, COrv7Actor*, int32_t, int32_t nKey, int32_t, int32_t) override {
    spawned.push_back(nKey);
    return true;
  }
  std::vector<SDamagedPoint> points;
  std::vector<int32_t> spawned;
};

}  // namespace

TEST_F(LifeTest, BrokenPairsOfParts) {
  // Keys 280 and 281 lead to model 237 and crash kind 1; 284 and 285 lead to 238 and 2. In three
  // rows losing the pair is fatal, while layout 3 leaves 50 hit points.
  struct Row {
    uint8_t uLayout;
    int32_t nKeyA, nKeyB;
    float fHp;
    int32_t nModel, nCrashKind;
  } rows[] = {{2, 280, 281, 0.0f, 237, 1}, {2, 284, 285, 0.0f, 238, 2}, {3, 280, 0x4004, 50.0f, 237, 1},
              {4, 280, 284, 0.0f, 238, 2}};
  for (const Row& r : rows) {
    PointDebris debris;
    COrv7Actor actor;
    actor.m_uMeshSetFlags = 0x400;
    COrv7ObjBase a;
    a.m_nCategory = 4;
    a.m_model.m_pActor = &actor;
    a.EnsureFlight()->m_uMode = r.uLayout;
    // Reset runs with the actor, category and flight mode already in place, and afterwards part 0
    // counts as intact.
    a.m_life.Reset();
    EXPECT_TRUE(a.m_life.IsPartIntact(0));
    debris.points = {{11, r.nKeyA, 21}, {12, r.nKeyB, 22}};
    SArmsImpactData small = Impact(3, 10.0f);
    a.m_life.TakeDamage(small, 0);
    EXPECT_EQ(a.m_life.m_fHitPoints, 100.0f) << int(r.uLayout);  // a part took the hit
    // The parts have now taken 10 + 40 points. Both break, each throws its own debris, and the
    // loss reaches the object's hit points.
    SArmsImpactData big = Impact(3, 40.0f);
    a.m_life.TakeDamage(big, 0);
    EXPECT_EQ(a.m_life.m_fHitPoints, r.fHp) << int(r.uLayout);
    EXPECT_EQ(actor.m_nDamageModel, r.nModel) << int(r.uLayout);
    EXPECT_EQ(a.m_nCrashKind, r.nCrashKind) << int(r.uLayout);
    EXPECT_EQ(actor.m_uMeshState, 8u);
    EXPECT_EQ(debris.spawned.size(), 2u);
  }
}

TEST_F(LifeTest, PartPairTests) {
  COrv7Actor actor;
  actor.m_uMeshSetFlags = 0x400;
  COrv7ObjBase a;
  a.m_nCategory = 5;
  a.m_model.m_pActor = &actor;
  a.EnsureFlight()->m_uMode = 8;
  a.m_life.Reset();
  // The two parts are broken in different ways, one by its state and one by a used-up budget. Both
  // ways must count for the pair.
  a.m_life.m_aParts[2].uState = 2;
  a.m_life.m_aParts[3].fBudget = 0.0f;
  EXPECT_TRUE(a.m_life.IsPartPairBroken(2));
  EXPECT_FALSE(a.m_life.IsPartPairBroken(1));
  EXPECT_FALSE(a.m_life.IsPartPairBroken(0));
  // The part records are unchanged, but another mode no longer reports the pair as broken, so the
  // answer depends on the layout as well.
  a.m_pFlight->m_uMode = 4;
  EXPECT_FALSE(a.m_life.IsPartPairBroken(2));
  EXPECT_FALSE(a.m_life.IsPartIntact(4));
}
