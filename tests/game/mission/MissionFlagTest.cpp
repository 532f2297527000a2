/*
 * Checks how mission flags are looked up, changed by actions, driven by rules each frame and kept
 * in checkpoints. Each test describes flags and rules as nodes, and Load packs them into a byte
 * image that the real tree reader parses before the flags are built from it. Evaluate then runs
 * the rules against shared state: the fake world, the manager's clock, the play mode and, where a
 * test sets one, a flight control. SetUp installs the common part of that state and TearDown takes
 * it away, so a test that registers its own control has to unregister it before returning.
 */
#include "game/mission/MissionFlag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "core/NameHash.h"
#include "core/math/Random.h"
#include "file/param/MissionData.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/ObjHandle.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "save/SuspensionRecord.h"
#include "MissionFlagTrees.h"

using namespace flagtree;
using Flags = COrv7MissionFlag;
using World = COrv7MissionFlagWorld;

namespace {

// Units of members and the 16 player slots the conditions read; counts the member lookups.
class FakeWorld : public World {
public:
  // Damage sits beside the object because it is asked for through a separate call. It is
  // independent of o.fHitPoints, so a member can have 1 hit point and 0 percent damage, as unit 2
  // has in ConditionKinds.
  struct Member {
    Object o;
    float fDamage = 0.0f;
  };
  // -1 tells a missing unit apart from an existing unit without members, which gives 0.
  int32_t GetMemberCount(int32_t nUnit) const override {
    auto it = units.find(nUnit);
    return it == units.end() ? -1 : static_cast<int32_t>(it->second.size());
  }
  bool GetMember(int32_t nUnit, int32_t nMember, Object* pOut) const override {
    // Counted before the checks, so failed lookups count too. The counter is mutable because the
    // interface method is const.
    ++nLookups;
    auto it = units.find(nUnit);
    if (it == units.end() || nMember < 0 || nMember >= static_cast<int32_t>(it->second.size())) return false;
    *pOut = it->second[static_cast<size_t>(nMember)].o;
    return true;
  }
  // Member 0xFFFF asks for the whole unit and gets the plain average: members at 0 and 40 percent
  // give 20. A missing unit, a missing member and an empty unit all read as 100, and the test for
  // the empty unit also keeps the average from dividing by zero.
  float GetDamagePercent(int32_t nUnit, int32_t nMember) const override {
    auto it = units.find(nUnit);
    if (it == units.end()) return 100.0f;
    if (nMember == 0xFFFF) {
      float f = 0.0f;
      for (const Member& m : it->second) f += m.fDamage;
      return it->second.empty() ? 100.0f : f / static_cast<float>(it->second.size());
    }
    if (nMember < 0 || nMember >= static_cast<int32_t>(it->second.size())) return 100.0f;
    return it->second[static_cast<size_t>(nMember)].fDamage;
  }
  bool GetPlayerSlot(int32_t nSlot, Object* pOut) const override {
    if (nSlot < 0 || nSlot >= kPlayerSlots || !abSlot[nSlot]) return false;
    *pOut = aSlots[nSlot];
    return true;
  }
  int32_t GetPlayerSlotUnit(int32_t nSlot) const override { return nSlot >= 0 && nSlot < kPlayerSlots ? anSlotUnit[nSlot] : -1; }
  int32_t GetCampaignCompletions() const override { return nCompletions; }

  std::map<int32_t, std::vector<Member>> units;
  Object aSlots[kPlayerSlots];
  bool abSlot[kPlayerSlots] = {};
  // -1 means the slot belongs to no unit. Each slot needs its own initializer, since elements left
  // out of the list would become 0, which is a possible unit number.
  int32_t anSlotUnit[kPlayerSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t nCompletions = 0;
  mutable int32_t nLookups = 0;
};

// Builds an object that is alive and active with 10 hit points, well above the 1 that the
// hit-point mode looks for. Without pId it has no identity, which is enough where only position or
// hit points matter.
World::Object Live(float x, float y, float z, const ORV::COrv7ObjBase* pId = nullptr) {
  World::Object o;
  o.pObject = pId;
  o.position = {x, y, z, 1.0f};
  o.bAlive = o.bActive = true;
  o.fHitPoints = 10.0f;
  return o;
}

// Handles of the test's fake objects: the object's address is its identity.
const ORV::COrv7ObjBase* ObjAt(uintptr_t n) { return reinterpret_cast<const ORV::COrv7ObjBase*>(n * 16); }

class MissionFlagTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0);
    COrv7PlayRecord::SetDifficulty(1);
    World::SetInstance(&world);
    ORV::SObjHandleResolver r;
    // Identify and find are inverses: ObjAt(11) is address 176, which gives id 176 / 16 = 11, and
    // looking up 11 returns the same address. These addresses point at no real object and must not
    // be dereferenced. The generation is fixed at 1 and ignored on the way back.
    r.pfnIdentify = [](const ORV::COrv7ObjBase* p, int32_t& nId, int32_t& nGen) {
      nId = static_cast<int32_t>(reinterpret_cast<uintptr_t>(p) / 16);
      nGen = 1;
    };
    r.pfnFind = [](int16_t nId, uint8_t) { return const_cast<ORV::COrv7ObjBase*>(ObjAt(static_cast<uintptr_t>(nId))); };
    ORV::SetObjHandleResolver(r);
    COrv7MissionManager::Create();
  }
  // Runs before the fixture's members are destroyed, so the pointer to world is dropped while
  // world still exists. The play mode and the difficulty are process-wide and are put back for the
  // next test.
  void TearDown() override {
    COrv7MissionManager::Destroy();
    ORV::SetObjHandleResolver({});
    World::SetInstance(nullptr);
    COrv7PlayMode::Setup();
    COrv7PlayRecord::SetDifficulty(1);
  }
  // The flags of a tree built over the real mission data reader.
  void Load(uint8_t nGroups, std::vector<Node> flagNodes) {
    // A test may call Load several times, so the previous tree is unloaded before image is
    // replaced. The function returns void because ASSERT_TRUE leaves it with a plain return, which
    // skips the build when the image does not parse.
    tree.Unload();
    image = Tree(nGroups, std::move(flagNodes));
    ASSERT_TRUE(tree.LoadFromItem(image.data(), static_cast<uint32_t>(image.size())));
    flags.Build(tree.GetFlagList(), static_cast<int32_t>(tree.GetGroupCount()));
    flags.Reset();
  }
  void SetTime(float f) { g_pMissionManager->m_fMissionTime = f; }

  FakeWorld world;
  std::vector<uint8_t> image;
  ORV::COrv7MissionDataTree tree;
  Flags flags;
};

// Group byte 0 is the mission-wide group and byte n + 1 belongs to objective n, so "obj3" carries
// byte 4. Indices count through the whole list, not within a group: "obj1b" is 3 because three
// flags come before it. A hidden flag reads as 0, and setting it returns -1.
TEST_F(MissionFlagTest, OnlyTheMissionWideAndTheCurrentObjectivesFlagsAreVisible) {
  Load(6, {Flag(CalcCrc32("common"), 0), Flag(CalcCrc32("obj0"), 1), Flag(CalcCrc32("obj1"), 2),
           Flag(CalcCrc32("obj1b"), 2), Flag(CalcCrc32("obj3"), 4)});
  ASSERT_EQ(flags.GetCount(), 5);
  EXPECT_EQ(flags.FindIndex("common"), 0);
  EXPECT_EQ(flags.FindIndex("obj0"), 1) << "objective 0 is current after the build";
  flags.SetObjectiveGroup(1);
  EXPECT_EQ(flags.FindIndex("obj1b"), 3);
  EXPECT_EQ(flags.FindIndex("obj3"), -1) << "objective 3's flag is hidden while objective 1 runs";
  EXPECT_EQ(flags.FindIndex("obj0"), -1);
  EXPECT_EQ(flags.GetValue("obj3"), 0);
  EXPECT_EQ(flags.SetValue("obj3", 5), -1);
  flags.SetObjectiveGroup(9);  // beyond the groups: the current one stays
  EXPECT_EQ(flags.FindIndex("obj1"), 2);
  flags.SetObjectiveGroup(3);
  EXPECT_EQ(flags.FindIndex("obj3"), 4);
}

// A group is a run in the flag list, given by its first index and its count. With two groups, byte
// 200 matches neither, so the flag at index 1 is left out and objective 0's run starts at index 2
// with "b" and "c".
TEST_F(MissionFlagTest, GroupBytesBeyondTheTableBelongToNoGroup) {
  Load(2, {Flag(CalcCrc32("a"), 0), Flag(CalcCrc32("bad"), 200), Flag(CalcCrc32("b"), 1), Flag(CalcCrc32("c"), 1)});
  ASSERT_EQ(flags.GetGroupCount(), 2);
  EXPECT_EQ(flags.GetCommonGroup()->nFirst, 0);
  EXPECT_EQ(flags.GetCommonGroup()->nCount, 1);
  EXPECT_EQ(flags.GetCurrentGroup()->nFirst, 2);
  EXPECT_EQ(flags.GetCurrentGroup()->nCount, 2);
  EXPECT_EQ(flags.FindIndex("bad"), -1);
}

TEST_F(MissionFlagTest, SetValueCutsToSixteenBitsAndAnnouncesOnlyChanges) {
  Load(1, {Flag(CalcCrc32("f"), 0)});
  COrv7MissionEvent::Create();
  COrv7FlightMissionControl control;
  COrv7FlightMissionControl::SetCurrent(&control);
  // Holds 4464, the value after the cut, because 70000 - 65536 = 4464. nDone becomes 1 when the
  // flag reaches that value and falls back to 0 when the flag moves on to -1.
  control.m_overheatCancel = {0, 4464, 0, 0};
  EXPECT_EQ(flags.SetValue("f", 70000), 4464);
  EXPECT_EQ(flags.GetValue("f"), 4464);
  EXPECT_EQ(control.m_overheatCancel.nDone, 1) << "the change reached the flight control through the hub";
  // -1 is an ordinary value here, so this return alone does not tell success from the -1 given for
  // a flag that is not visible.
  EXPECT_EQ(flags.SetValue("f", -1), -1);
  EXPECT_EQ(flags.GetValueByIndex(0), -1);
  EXPECT_EQ(control.m_overheatCancel.nDone, 0);
  // The control is a local of this test, so it is unregistered before it goes out of scope.
  COrv7FlightMissionControl::SetCurrent(nullptr);
  COrv7MissionEvent::Destroy();
  // A client without remote apply changes nothing.
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kClient);
  // On a client the call returns 0 and the flag keeps its -1. Once remote apply is on, the same
  // call takes effect.
  EXPECT_EQ(flags.SetValue("f", 3), 0);
  EXPECT_EQ(flags.GetValue("f"), -1);
  flags.SetRemoteApply(true);
  EXPECT_EQ(flags.SetValue("f", 3), 3);
}

TEST_F(MissionFlagTest, ActionsOfEveryType) {
  Load(1, {Flag(1, 0), Flag(2, 0), Flag(3, 0)});
  // A raw action record: the operand in the first bytes, the two source indices of a sum at 4 and
  // 6, the type at 8. Type 1 adds, so applying 5 twice gives 5 and then 10.
  const std::vector<uint8_t> add = {5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  EXPECT_EQ(flags.ApplyAction(0, add.data(), false), 5);
  EXPECT_EQ(flags.ApplyAction(0, add.data(), false), 10);
  // Type 3 writes the sum of two flags: flag 0 holds 10 and flag 1 is set to 7, so flag 2 becomes
  // 17. With source index 9 and only three flags, the old 17 stays and is returned.
  std::vector<uint8_t> sum = {0, 0, 0, 0, 0, 0, 1, 0, 3, 0, 0};
  flags.ApplyOperation(1, 7, 0);
  EXPECT_EQ(flags.ApplyAction(2, sum.data(), false), 17);
  sum[6] = 9;  // a source out of range: no change
  EXPECT_EQ(flags.ApplyAction(2, sum.data(), false), 17);
  EXPECT_EQ(flags.ApplyAction(3, add.data(), false), 0) << "an index out of range does nothing";
  // Type 4 is no known action, so the flag's present value, 10, comes back unchanged.
  std::vector<uint8_t> other = {5, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0};
  EXPECT_EQ(flags.ApplyAction(0, other.data(), false), 10);
  // Random: operand 3 gives 1..3, each seen; a negative operand acts as its magnitude; 0 keeps.
  ORV::RandomSeed(1234);
  bool abSeen[4] = {};
  for (int32_t i = 0; i < 300; ++i) {
    const int32_t n = flags.ApplyOperation(0, 3, 2);
    // The bounds are asserted before n is used as an index, because abSeen has only four elements.
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 3);
    abSeen[n] = true;
  }
  EXPECT_TRUE(abSeen[1] && abSeen[2] && abSeen[3]);
  for (int32_t i = 0; i < 50; ++i) ASSERT_LE(flags.ApplyOperation(1, -2, 2), 2);
  flags.ApplyOperation(1, 42, 0);
  EXPECT_EQ(flags.ApplyOperation(1, 0, 2), 42) << "a random action with operand 0 changes nothing";
}

// The first change comes at 2 s, so the later ones at 5 s leave the time at 2. Bit 0x4 in byte 9
// of the record asks for a new stamp on every application, which moves the time to 7.
TEST_F(MissionFlagTest, TheChangeTimeStaysAtTheFirstChangeUnlessStamped) {
  Load(1, {Flag(1, 0)});
  EXPECT_EQ(flags.GetRecord(0)->fChangeTime, Flags::kNever);
  SetTime(2.0f);
  flags.ApplyOperation(0, 1, 0);
  SetTime(5.0f);
  flags.ApplyOperation(0, 2, 0);
  flags.ApplyOperation(0, 2, 0);
  EXPECT_EQ(flags.GetRecord(0)->fChangeTime, 2.0f);
  const std::vector<uint8_t> stamp = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0x4, 0};
  SetTime(7.0f);
  flags.ApplyAction(0, stamp.data(), true);
  EXPECT_EQ(flags.GetRecord(0)->fChangeTime, 7.0f);
}

TEST_F(MissionFlagTest, OnceRulesFireOnceAndRepeatableOnesEveryFrame) {
  // Compares flag index 2 with 0. It holds on every frame because the only rule of that flag has
  // no condition and so never fires.
  const Node always = FlagIs(2, 0);  // the third flag stays 0
  Load(1, {Flag(1, 0, {Rule({Action(1, 1, 0x0), always})}), Flag(2, 0, {Rule({Action(1, 1, 0x1), always})}),
           Flag(3, 0, {Rule({Action(1, 1, 0x1)})})});
  for (int32_t i = 0; i < 5; ++i) flags.Evaluate();
  EXPECT_EQ(flags.GetValueByIndex(0), 1) << "a once rule";
  // Bit j of the mask stands for rule j, so a fired first rule gives 1.
  EXPECT_EQ(flags.GetRecord(0)->uFiredMask, 1u);
  EXPECT_EQ(flags.GetValueByIndex(1), 5) << "a repeatable rule";
  EXPECT_EQ(flags.GetValueByIndex(2), 0) << "a rule without conditions never fires";
  Load(1, {Flag(1, 0, {Rule({Action(2, 1, 0x1), FlagIs(1, 0)})}), Flag(2, 0, {})});
  for (int32_t i = 0; i < 4; ++i) flags.Evaluate();
  EXPECT_EQ(flags.GetValueByIndex(0), 8) << "a repeatable add adds every frame its conditions hold";
  // The mark-only byte fires the rule without its action.
  Load(1, {Flag(1, 0, {Rule({Action(5, 0, 0, 1), FlagIs(0, 0)})})});
  flags.Evaluate();
  EXPECT_EQ(flags.GetValueByIndex(0), 0);
  EXPECT_EQ(flags.GetRecord(0)->uFiredMask, 1u);
}

// The unit condition would hold if it were reached, 50 percent against a limit of 0. Flag 0 is 0
// and not 7, though, so the rule ends at its first condition and the lookup counter stays at 0.
TEST_F(MissionFlagTest, AFalseFirstConditionEndsTheRule) {
  std::vector<uint8_t> unit(6, 0);  // unit 4, member 0, 0 percent
  Put<uint16_t>(unit, 0, 4);
  world.units[4].push_back({Live(0, 0, 0), 50.0f});
  Load(1, {Flag(1, 0, {Rule({Action(1, 0), FlagIs(0, 7), Entry(4, unit)})})});
  flags.Evaluate();
  EXPECT_EQ(world.nLookups, 0) << "the unit condition after the false one is not read";
  EXPECT_EQ(flags.GetValueByIndex(0), 0);
}

// Rule j sets the flag to j + 1 and all conditions hold, so the final value names the last rule
// that ran. The fired mask has 32 bits, one for each rule that can run, while nRuleCount still
// reports all 34.
TEST_F(MissionFlagTest, RulesPastTheThirtySecondNeverFire) {
  std::vector<Node> rules;
  for (int32_t j = 0; j < 34; ++j) rules.push_back(Rule({Action(static_cast<int16_t>(j + 1), 0, 0x1), FlagIs(1, 0)}));
  Load(1, {Flag(1, 0, std::move(rules)), Flag(2, 0)});
  flags.Evaluate();
  EXPECT_EQ(flags.GetValueByIndex(0), 32) << "the 32nd rule is the last that runs";
  EXPECT_EQ(flags.GetRecord(0)->uFiredMask, 0xFFFFFFFFu);
  EXPECT_EQ(flags.GetRecord(0)->nRuleCount, 34);
}

TEST_F(MissionFlagTest, ConditionKinds) {
  // Unit 1: two members at (0,0,0) and (100,0,0), 0 and 40 percent damage.
  world.units[1] = {{Live(0, 0, 0, ObjAt(11)), 0.0f}, {Live(100, 0, 0, ObjAt(12)), 40.0f}};
  world.units[2] = {{Live(0, 0, 0), 0.0f}};
  world.units[2][0].o.fHitPoints = 1.0f;
  // The reference member: at (1000, 0, 0) heading +x.
  world.units[3] = {{Live(1000, 0, 0), 0.0f}};
  world.units[3][0].o.forward = {1.0f, 0.0f, 0.0f, 0.0f};
  world.aSlots[0] = Live(50, 5, 50);
  world.abSlot[0] = true;
  world.anSlotUnit[0] = 2;

  // Record of an area condition. Bit 0 of uFlags inverts the result, bit 1 places the centre
  // relative to the reference member and bit 2 selects a box instead of a sphere. The reference is
  // fixed to unit 3, member 0, and unit 0xFFFE stands for the player slots.
  auto area = [](float x, float y, float z, float r, uint16_t uUnit, uint16_t uMember, uint8_t uFlags, uint8_t uWho,
                 float w = 0, float h = 0, float d = 0, float pitch = 0, float yaw = 0) {
    std::vector<uint8_t> v(46, 0);
    Put(v, 0, x), Put(v, 4, y), Put(v, 8, z), Put(v, 12, r), Put(v, 16, w), Put(v, 20, h), Put(v, 24, d);
    Put(v, 28, pitch), Put(v, 32, yaw), Put(v, 36, uUnit), Put(v, 38, uMember);
    Put<uint16_t>(v, 40, 3), Put<uint16_t>(v, 42, 0);
    v[44] = uFlags, v[45] = uWho;
    return Entry(5, v);
  };
  // Mode 0 compares damage with uPercent, mode 1 asks for any damage and mode 2 for hit points
  // down to 1. Member 0xFFFF means the whole unit.
  auto unitCond = [](uint16_t uUnit, uint16_t uMember, uint8_t uPercent, uint8_t uMode) {
    std::vector<uint8_t> v(6, 0);
    Put(v, 0, uUnit), Put(v, 2, uMember);
    v[4] = uPercent, v[5] = uMode;
    return Entry(4, v);
  };
  // Mode 0 asks whether f seconds have passed since flag uFlag first changed, mode 1 whether
  // objective uObjective has been running that long.
  auto time = [](float f, uint16_t uFlag, uint8_t uObjective, uint8_t uMode) {
    std::vector<uint8_t> v(8, 0);
    Put(v, 0, f), Put(v, 4, uFlag);
    v[6] = uObjective, v[7] = uMode;
    return Entry(1, v);
  };
  auto level = [](uint8_t uLevel, uint8_t uCompare) { return Entry(3, {uLevel, uCompare}); };
  auto score = [](int32_t n, uint8_t uCompare, uint8_t uSource) {
    std::vector<uint8_t> v(6, 0);
    Put(v, 0, n);
    v[4] = uCompare, v[5] = uSource;
    return Entry(8, v);
  };
  // The first pair names the pursuer and the second the target; 0xFFFF in both targets leaves the
  // target open.
  auto dfm = [](uint16_t u, uint16_t m, uint16_t tu, uint16_t tm, uint8_t uMode) {
    std::vector<uint8_t> v(9, 0);
    Put(v, 0, u), Put(v, 2, m), Put(v, 4, tu), Put(v, 6, tm);
    v[8] = uMode;
    return Entry(9, v);
  };
  auto focus = [](uint16_t u, uint16_t m, uint8_t uMode) {
    std::vector<uint8_t> v(5, 0);
    Put(v, 0, u), Put(v, 2, m);
    v[4] = uMode;
    return Entry(10, v);
  };
  auto dfmValue = [](int32_t n, uint8_t uMode) {
    std::vector<uint8_t> v(9, 0);
    Put(v, 0, n);
    v[8] = uMode;
    return Entry(11, v);
  };
  struct Case {
    const char* pszName;
    Node cond;
    bool bExpected;
  };
  const float kPi2 = 1.5707964f;
  // Relative centres turn with the reference, which stands at x = 1000 heading +x. Local z follows
  // the heading, so (0, 0, -1000) lands on the origin, where member 0 is; (-1000, 0, 0) would do
  // so only without turning. Box width and depth are full sizes around the centre: width 20 at x =
  // 90 just reaches member 1 at 100. Height rises from the centre's y, so a floor at 1 excludes y
  // = 0. A quarter turn of yaw lays the width of 10 along z, where an offset of 4 fits within 5.
  const std::vector<Case> cases = {
      {"time: a flag never changed", time(0.0f, 1, 255, 0), false},
      {"time: no flag", time(0.0f, 0xFFFF, 255, 0), false},
      {"time: a missing flag", time(0.0f, 77, 255, 0), false},
      {"time: changed 3 s ago", time(3.0f, 0, 255, 0), true},
      {"time: changed less than 4 s ago", time(4.0f, 0, 255, 0), false},
      {"time: objective 2 running 10 s", time(10.0f, 0xFFFF, 2, 1), true},
      {"time: objective 2 running 11 s", time(11.0f, 0xFFFF, 2, 1), false},
      {"time: an unknown mode", time(0.0f, 0, 255, 2), false},
      {"flag: equal", FlagIs(0, 6), true},
      {"flag: record >= flag", FlagIs(0, 6, 1), true},
      {"flag: flag >= record", FlagIs(0, 7, 2), false},
      {"flag: an unknown comparison", FlagIs(0, 6, 3), false},
      {"flag: a missing flag", FlagIs(90, 0), false},
      {"level: 2 equals the difficulty", level(2, 0), true},
      {"level: byte 9 counts as 0", level(9, 2), true},
      {"unit: any damage", unitCond(1, 0, 0, 1), true},
      {"unit: member 1 at 40 >= 40", unitCond(1, 1, 40, 0), true},
      {"unit: member 1 at 40 >= 41", unitCond(1, 1, 41, 0), false},
      {"unit: a missing member counts as 100 percent", unitCond(1, 7, 99, 0), true},
      {"unit: a missing unit", unitCond(9, 0, 0, 0), false},
      {"unit: the whole unit at 20", unitCond(1, 0xFFFF, 20, 0), true},
      {"unit: every member at 1 hit point", unitCond(2, 0xFFFF, 0, 2), true},
      {"unit: a member above 1 hit point", unitCond(1, 0, 0, 2), false},
      {"unit: a missing member in the hit-point mode", unitCond(2, 5, 0, 2), false},
      {"unit: the players' units", unitCond(0xFFFE, 0, 0, 2), true},
      {"sphere: the member inside", area(0, 0, 0, 10, 1, 0, 0, 0), true},
      {"sphere: on the edge", area(100, 0, 10, 10, 1, 1, 0, 0), true},
      {"sphere: beyond the edge", area(100, 0, 10.01f, 10, 1, 1, 0, 0), false},
      {"sphere: inverted", area(0, 0, 0, 10, 1, 0, 1, 0), false},
      {"sphere: a missing member, inverted", area(0, 0, 0, 10, 1, 9, 1, 0), true},
      {"sphere: a missing member", area(0, 0, 0, 10, 1, 9, 0, 0), false},
      {"sphere: the live player slot", area(50, 5, 50, 1, 0xFFFE, 0, 0, 0), true},
      {"sphere: centre relative to the reference", area(-1000, 0, 0, 1, 1, 0, 2, 0), false},
      {"sphere: relative centre turned by its heading", area(0, 0, -1000, 1, 1, 0, 2, 0), true},
      {"box: edges inside", area(90, 0, 0, 0, 1, 1, 4, 0, 20, 0, 0), true},
      {"box: below its floor", area(100, 1, 0, 0, 1, 1, 4, 0, 2, 5, 2), false},
      {"box: yawed", area(100, 0, 4, 0, 1, 1, 4, 0, 10, 1, 2, 0, kPi2), true},
      {"box: not yawed", area(100, 0, 4, 0, 1, 1, 4, 0, 10, 1, 2), false},
      {"box: pitched", area(100, 0, -5, 0, 1, 1, 4, 0, 2, 10, 2, kPi2, 0), true},
      {"box: not pitched", area(100, 0, -5, 0, 1, 1, 4, 0, 2, 10, 2), false},
      {"campaign completed", Entry(6, {}), false},
      {"destruction watch: code 9", Entry(7, {9}), true},
      {"destruction watch: code 8", Entry(7, {8}), false},
      {"score: total <= 100", score(100, 1, 0), true},
      {"score: side A >= 5", score(5, 2, 1), false},
      {"score: total against side A", score(0, 2, 2), true},
      {"dfm: a member not in DFM, mode 0", dfm(1, 0, 0xFFFF, 0xFFFF, 0), true},
      {"dfm: the member pursues member 1 of unit 1", dfm(1, 1, 1, 0, 1), true},
      {"dfm: pursuing another target", dfm(1, 1, 2, 0, 1), false},
      {"dfm: a missing member", dfm(1, 5, 0xFFFF, 0xFFFF, 1), false},
      {"dfm: any player slot pursuing", dfm(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1), false},
      {"focus: succeeded on member 0 of unit 1", focus(1, 0, 0), true},
      {"focus: started", focus(1, 0, 1), false},
      {"focus: another object", focus(1, 1, 0), false},
      {"dfm value: recorded this frame", dfmValue(33, 1), true},
      {"dfm value: not recorded", dfmValue(34, 1), false},
      {"dfm value: a slot in DFM", dfmValue(34, 0), false},
      {"an unknown kind", Entry(12, {0}), false},
  };
  // Member 1 of unit 1 pursues object 11, which is member 0 of the same unit. Unit 2's member has
  // no identity and so cannot match as the target.
  world.units[1][1].o.bHasDfm = true;
  world.units[1][1].o.uDfmState = 0x2;
  world.units[1][1].o.pDfmTarget = ObjAt(11);
  COrv7PlayRecord::SetDifficulty(2);
  COrv7FlightMissionControl control;
  control.m_nObjective = 2;
  control.m_aTimers[1].fValue = 10.0f;
  COrv7FlightMissionControl::SetCurrent(&control);
  g_pMissionManager->m_state.m_pMissionControl = &control;
  control.m_score.m_nTotal = 100;
  control.m_score.m_nSideA = 3;
  // Every case starts from a fresh load, so no fired rule or flag value carries over. The watches
  // and the recorded value are set again each time because Evaluate uses them up.
  for (const Case& c : cases) {
    // Flag 0 is 6, changed at 0 s; the rule sets flag 1 to 1 when its one condition holds.
    Load(1, {Flag(1, 0), Flag(2, 0, {Rule({Action(1, 0), c.cond})})});
    // Flag 0 changes at 0 s and the clock then moves to 3.5 s, so a wait of 3 s is over and one of
    // 4 s is not.
    SetTime(0.0f);
    flags.ApplyOperation(0, 6, 0);
    SetTime(3.5f);
    flags.OnObjDestroyed(true, true, 29);
    flags.SetFocusWatch(1, ObjAt(11));
    flags.AddDfmValue(33);
    // The manager's clock is read from the control while it runs.
    g_pMissionManager->m_bStarted = false;
    flags.Evaluate();
    EXPECT_EQ(flags.GetValueByIndex(1), c.bExpected ? 1 : 0) << c.pszName;
    EXPECT_EQ(flags.GetStateWord() & (Flags::kDestructionWatch | Flags::kFocusWatch), 0u) << "the watches last one frame";
  }
  // The manager outlives this test body, since TearDown destroys it, so its pointer to the local
  // control is cleared first.
  g_pMissionManager->m_state.m_pMissionControl = nullptr;
  COrv7FlightMissionControl::SetCurrent(nullptr);
}

// Objective 0 is current, so flags 1 and 2 are saved and the block's count is 2. Each entry holds
// the value in its first word and the bits of the change time in its second.
TEST_F(MissionFlagTest, CheckpointsHoldTheCurrentGroupAndAreBounded) {
  Load(3, {Flag(1, 0), Flag(2, 1), Flag(3, 1), Flag(4, 2)});
  SetTime(1.5f);
  flags.ApplyOperation(1, 5, 0);
  flags.ApplyOperation(2, 6, 0);
  ORV::SuspensionEntryBlock block{};
  flags.SaveCheckpoint(&block);
  EXPECT_EQ(block.auHead[3], 2u);
  EXPECT_EQ(block.aEntries[1].auWords[0], 5u);
  EXPECT_EQ(block.aEntries[2].auWords[0], 6u);
  // Clears the values first, so the 5 and 6 read below can only come from the block.
  flags.Reset();
  flags.RestoreCheckpoint(&block);
  EXPECT_EQ(flags.GetValueByIndex(1), 5);
  EXPECT_EQ(flags.GetValueByIndex(2), 6);
  EXPECT_EQ(flags.GetRecord(1)->fChangeTime, 1.5f);
  EXPECT_EQ(flags.GetValueByIndex(3), 0) << "only the current group's flags";
  // A count beyond the flags, and a time that is not finite.
  block.auHead[3] = 0xFFFFFFFFu;
  const float fNan = std::nanf("");
  // Copies the float's bits, because the entry's words are integers and an assignment would
  // convert the number instead.
  std::memcpy(&block.aEntries[2].auWords[1], &fNan, sizeof(float));
  // Entry 3 would put 99 into flag 3 if the oversized count were followed. The restore stops at
  // the group's own two flags, and the time that is not a number becomes kNever while the value 6
  // is still taken.
  block.aEntries[3].auWords[0] = 99;
  flags.RestoreCheckpoint(&block);
  EXPECT_EQ(flags.GetRecord(2)->fChangeTime, Flags::kNever);
  EXPECT_EQ(flags.GetValueByIndex(2), 6);
  EXPECT_EQ(flags.GetValueByIndex(3), 0) << "a count past the saved group stays inside it";
}

}  // namespace
