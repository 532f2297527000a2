// The condition ops, one table per family, over a small set of actors in a fixture world.
#include <gtest/gtest.h>

#include <cstring>

#include "core/NameHash.h"
#include "file/param/MissionData.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionFlagTrees.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioFixtureWorld.h"
#include "game/mission/RadioManager.h"
#include "game/mission/radio/RadioScriptWriter.h"

namespace {

// The ops take their a, b and c operands as 32-bit words, so a distance or time travels as the
// float's bit pattern, not as a converted integer: F(100) is 0x42C80000, while a plain 100 would
// be read as a tiny float. The memcpy makes the copy without breaking the aliasing rules.
uint32_t F(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
// Writes the low byte first whatever the host's byte order, so 0x1111 becomes 11 11 00 00. The
// record builders below rely on four bytes per word.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> w) {
  std::vector<uint8_t> v;
  for (uint32_t u : w)
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(u >> (8 * i)));
  return v;
}
// A damage test: threshold, below, mode, actors.
std::vector<uint8_t> DamageTest(float fThreshold, uint8_t uBelow, uint8_t uMode, std::vector<int32_t> actors) {
  std::vector<uint8_t> v = Words({F(fThreshold)});
  v.push_back(uBelow);
  v.push_back(uMode);
  // The actor count is one byte, so a list must stay below 256 entries. With the zero byte after
  // it the header is 8 bytes, and {0, 1} gives a record of 8 + 2 * 4 = 16 bytes.
  v.push_back(static_cast<uint8_t>(actors.size()));
  v.push_back(0);
  for (int32_t a : actors) {
    std::vector<uint8_t> w = Words({static_cast<uint32_t>(a)});
    v.insert(v.end(), w.begin(), w.end());
  }
  return v;
}

std::vector<uint8_t> Asm(uint32_t uPath, uint32_t uRecordPath, uint8_t uMode, uint8_t uRuns, uint8_t uRunTest,
                         uint8_t uPathTest, uint8_t uTimeTest, float fTime = 0.0f) {
  // The leading 2 is the index of the actor whose record is tested. The record is 24 bytes: three
  // words, five setting bytes, three zero bytes that bring the float back to a four-byte boundary,
  // and the time.
  std::vector<uint8_t> v = Words({2, uPath, uRecordPath});
  v.insert(v.end(), {uMode, uRuns, uRunTest, uPathTest, uTimeTest, 0, 0, 0});
  std::vector<uint8_t> t = Words({F(fTime)});
  v.insert(v.end(), t.begin(), t.end());
  return v;
}

std::vector<uint8_t> Rel(uint8_t uKind, uint8_t uWc, int32_t nS, int32_t nO) {
  // Two zero bytes pad the kind and wc so that the actor indices start at offset 4. An index of
  // -1, used for no object actor, is stored as 0xFFFFFFFF.
  std::vector<uint8_t> v = {uKind, uWc, 0, 0};
  std::vector<uint8_t> w = Words({static_cast<uint32_t>(nS), static_cast<uint32_t>(nO)});
  v.insert(v.end(), w.begin(), w.end());
  return v;
}

// A DFM test of 48 bytes: the pilot actor at 12, the partner at 16, and bytes by offset.
std::vector<uint8_t> Dfm(uint8_t uMode, std::initializer_list<std::pair<int, uint8_t>> bytes, int32_t nPartner = 0,
                         float fTime = 0.0f) {
  std::vector<uint8_t> v(48, 0);
  std::vector<uint8_t> w = Words({2, static_cast<uint32_t>(nPartner)});
  // The pilot's actor index 2 and the partner's index fill bytes 12 to 19, just short of the mode
  // at 20.
  std::copy(w.begin(), w.end(), v.begin() + 12);
  v[20] = uMode;
  // The listed bytes go in after the actors and the mode but before the time, so an offset from 44
  // to 47 in the list would be overwritten by the time.
  for (auto [at, b] : bytes) v[at] = b;
  std::vector<uint8_t> t = Words({F(fTime)});
  std::copy(t.begin(), t.end(), v.begin() + 44);
  return v;
}

constexpr uint32_t kRadioConditionOpsWing = 0x1111, kLead = 0x2222, kTank = 0x3333;

// Each test gets a new fixture, so changes to the world, the radio or the line state don't reach
// the next test. The play mode, the world instance and the mission manager are global, and SetUp
// and TearDown must handle them in pairs.
class RadioConditionOpsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The mode words are saved before Set changes them, because they are global and TearDown has
    // to put them back.
    m_uMission = COrv7PlayMode::GetMissionWord();
    m_uOnline = COrv7PlayMode::GetOnlineWord();
    COrv7PlayMode::Set(true, true, false);
    // The world is registered before the script set is loaded and bound, since binding looks for
    // its objects.
    COrv7RadioWorld::SetInstance(&world);
    COrv7MissionManager::Create();
    // 100 s is the time base of the whole fixture: an event stamped 90 is 10 s old, and one
    // stamped 100 has an elapsed time of 0.
    g_pMissionManager->m_fMissionTime = 100.0f;
    // Player 0, wingman 1 (talker kRadioConditionOpsWing), wingman 2 (also kRadioConditionOpsWing), a tank unit of objects 5, 6.
    world.player = 0;
    world.Add(0).isPlayer = 1;
    world.Add(1, 100, 0, 0).talkerName = kRadioConditionOpsWing;
    world.Add(2, 200, 0, 0).talkerName = kRadioConditionOpsWing;
    world.Add(5, 1000, 0, 0).team = 2;
    world.Add(6, 1000, 0, 50).team = 2;
    // The unit is found by its name hash and lists its members by object id, which lets actor 1
    // stand for two objects at once.
    world.units.push_back({kTank, {5, 6}});
    SRadioScriptSource src;
    SRadioLine line;
    line.conditions.push_back(SRadioCondition());
    src.lines = {line, line, line};
    src.talkerNames = {kRadioConditionOpsWing};
    // Word 0 of an actor is a talker name and word 1 a unit name. Actor 0 is the wingman, actor 1
    // the tank unit, and actor 2, with no names, the player. Actor 3 asks for kLead, which no
    // object has yet, so it stays unbound until a test names object 5 and binds again.
    src.actors = {Words({kRadioConditionOpsWing, 0, 0}), Words({0, kTank, 0}), Words({0, 0, 0}), Words({kLead, 0, 0})};
    // The tests refer to these records by position, here and in the tables below, so a new record
    // belongs at the end of its list.
    src.damageTests = {DamageTest(50, 0, 0, {}), DamageTest(0, 0, 1, {0, 1}), DamageTest(50, 0, 0, {1}),
                       DamageTest(40, 0, 0, {0, 3})};
    src.groups = {{1, 2}};
    // ASM tests: actor 2 (the player); path 0 / 9; mode; run count and test; path and time tests.
    src.asmTests = {Asm(0, 0, 2, 2, 1, 0, 0), Asm(0, 0, 1, 0, 0, 0, 0), Asm(9, 0, 0, 0, 0, 1, 0),
                    Asm(0, 0, 1, 0, 0, 0, 3, 5.0f), Asm(0, 5, 1, 0, 0, 0, 0)};
    // Relation tests: kind, wc, sc, oc, subject actor, object actor.
    src.relationTests = {Rel(0, 1, 0, 3), Rel(0, 2, 0, 3), Rel(4, 0, 0, 3), Rel(4, 0, 2, 3),
                         Rel(2, 0, 2, 3), Rel(1, 0, 2, 3), Rel(1, 0, 2, -1)};
    // DFM tests of the player (actor 2); the partner actor 3 when bound.
    src.dfmTests = {Dfm(0, {{21, 2}}),                  // 0: released with outcome A
                    Dfm(0, {{28, 1}}),                  // 1: the opponent targeted the pilot
                    Dfm(0, {{29, 1}}),                  // 2: the opponent was past its limit
                    Dfm(0, {}),                         // 3: no outcome asked: false
                    Dfm(1, {{27, 1}}),                  // 4: pursuing with the target flag
                    Dfm(1, {{30, 1}}),                  // 5: the held count grew
                    Dfm(1, {{40, 1}}),                  // 6: result code 4
                    Dfm(2, {{35, 2}, {36, 1}}),         // 7: neither, two pursuits begun
                    Dfm(2, {{39, 3}}, 0, 5.0f),         // 8: neither, 5 s at or above the time since
                    Dfm(0, {{21, 1}, {26, 1}}),          // 9: pursued: target flag and gauge
                    Dfm(1, {}, 3),                      // 10: pursuing the partner
                    Dfm(2, {{33, 1}})};                 // 11: neither and active
    blob = WriteRadioScriptSet(src);
    // A fatal failure here makes GoogleTest skip the test body, so no op runs on a set that did
    // not load. TearDown still runs.
    ASSERT_TRUE(radio.LoadScriptSet(blob.data(), blob.size(), 1));
    radio.BindObjects();
  }
  // The world is unregistered while it still exists, because it is a member of the fixture and
  // dies with it. The mode words come back last, undoing any Set a test made.
  void TearDown() override {
    COrv7MissionManager::Destroy();
    COrv7RadioWorld::SetInstance(nullptr);
    COrv7PlayMode::SetWords(m_uMission, m_uOnline);
  }
  // Evaluates a single condition directly, without going through a line of the script. Every call
  // has a new context but the same line state, so marks such as flagIndexCache or repeatCount
  // carry over from call to call. A test that checks such a mark from its start value must first
  // assign a new SRadioLineState.
  bool Op(uint8_t op, uint32_t a, uint32_t b = 0, uint32_t c = 0, uint8_t uKind = 0) {
    SRadioCondition cond;
    cond.op = op;
    cond.a = a;
    cond.b = b;
    cond.c = c;
    COrv7RadioCondition ctx(&radio, &radio.m_containers[1], &radio.Set(1));
    // The kind is set both on the line and in the context, so the two agree whichever one an op
    // reads.
    line.kind = uKind;
    ctx.m_uLineKind = uKind;
    ctx.m_pLine = &line;
    ctx.m_pState = &state;
    ctx.EvaluateOne(cond);
    return ctx.Result() != 0;
  }
  // Reading the container through this call also switches it on. With the flag off the online ops
  // fail, as the end of RankAndEventTimeOps shows.
  COrv7RadioOnlineContainer& Online() {
    radio.m_bOnlineContainer = true;
    return radio.m_online;
  }

  RadioFixtureWorld world;
  COrv7RadioManager radio;
  std::vector<uint8_t> blob;
  SRadioLine line;
  SRadioLineState state;
  uint32_t m_uMission = 0, m_uOnline = 0;
};

// One row of a table: the op, its raw operands and the expected result. The text is printed when a
// row fails, which is the way to tell rows of one loop apart.
struct Case {
  const char* what;
  uint8_t op;
  uint32_t a, b, c;
  bool expected;
};

TEST_F(RadioConditionOpsTest, MissionAndSituationOps) {
  SRadioSituation& s = radio.m_situation;
  s.focusSucceeded = 1;
  s.focusId = 7;
  // The table has five ranges per class, so class 2 and range 3 are byte 2 * 5 + 3 = 13. Op 15
  // with a = 0 computes this index from b and c, and 9 with 9 gives 54, beyond the table. With a =
  // 1 it reads byte 24 directly.
  s.missionStatus[5 * 2 + 3] = 1;
  s.missionStatus[24] = 1;
  radio.m_situation.missionEndCode = 2;
  // 150 m lies between the limits tried. With a = 0 the player must be above the limit and with a
  // = 1 below it; b = 0 selects the built-in limits of 10000 m and 200 m. So 150 fails the first
  // and passes the second, and an explicit 100 m reverses both results.
  world.objs[0].y = 150.0f;
  const Case cases[] = {
      {"op 5 focus success of any id", 5, 0, 0, 0, true},
      {"op 5 focus success of id 7", 5, 7, 0, 0, true},
      {"op 5 focus success of another id", 5, 8, 0, 0, false},
      {"op 5 no failure", 5, 0, 1, 0, false},
      {"op 5 unknown b", 5, 0, 3, 0, false},
      {"op 14 a=0 end code 2 on set 0", 14, 0, 0, 0, false},
      {"op 14 a=1 end code 2", 14, 1, 0, 0, true},
      {"op 14 a=2", 14, 2, 0, 0, false},
      {"op 14 a=5", 14, 5, 0, 0, false},
      {"op 15 class 2 range 3", 15, 0, 2, 3, true},
      {"op 15 class 2 range 2", 15, 0, 2, 2, false},
      {"op 15 byte 24", 15, 1, 0, 0, true},
      {"op 15 byte out of the table", 15, 0, 9, 9, false},
      {"op 15 unknown a", 15, 2, 0, 0, false},
      {"op 12 a=0 b=0: 10000 m", 12, 0, 0, 0, false},
      {"op 12 a=1 b=0: 200 m", 12, 1, 0, 0, true},
      {"op 12 a=1 b=100 m", 12, 1, F(100), 0, false},
      {"op 12 a=0 b=100 m", 12, 0, F(100), 0, true},
      {"op 27 a=0 not versus", 27, 0, 0, 0, false},
      {"op 27 a=1 offline mission", 27, 1, 0, 0, true},
      {"op 27 a=2", 27, 2, 0, 0, true},
      {"op 20", 20, 0, 0, 0, false},
      {"op 57", 57, 0, 0, 0, false},
  };
  for (const Case& k : cases) EXPECT_EQ(Op(k.op, k.a, k.b, k.c), k.expected) << k.what;
  // The end code is still 2 and a is still 0, so the set number in the line state alone turns the
  // earlier false into true.
  state.setNumber = 1;
  EXPECT_TRUE(Op(14, 0)) << "op 14 a=0 end code 2 on sets 1..4";
  // Op 19 situation 1: a tracked weapon of type 31.
  EXPECT_FALSE(Op(19, 1));
  // One matching entry in the list is enough; the type 30 beside it does no harm.
  world.trackedTypes = {30, 31};
  EXPECT_TRUE(Op(19, 1));
  EXPECT_FALSE(Op(19, 1, 77)) << "and the local talker must be 77";
}

TEST_F(RadioConditionOpsTest, MissionFlagOpKeepsItsCacheOnAnUnknownKey) {
  g_pMissionManager->Setup();
  auto* fc = static_cast<COrv7FlightMissionControl*>(g_pMissionManager->m_state.GetFlightMissionControl());
  ASSERT_NE(fc, nullptr);
  // Flags are keyed by the CRC-32 of their names. Alpha gets index 0 and beta index 1, the values
  // the cache checks below expect.
  std::vector<uint8_t> image =
      flagtree::Tree(1, {flagtree::Flag(CalcCrc32("alpha"), 0), flagtree::Flag(CalcCrc32("beta"), 0)});
  ORV::COrv7MissionDataTree tree;
  ASSERT_TRUE(tree.LoadFromItem(image.data(), static_cast<uint32_t>(image.size())));
  fc->m_missionFlag.Build(tree.GetFlagList(), static_cast<int32_t>(tree.GetGroupCount()));
  fc->m_missionFlag.Reset();
  // Beta is 3 and alpha stays 0, so the two flags can be told apart by value as well as by index.
  fc->m_missionFlag.SetValueByHash(CalcCrc32("beta"), 3);
  EXPECT_FALSE(Op(3, CalcCrc32("gamma"), 0, 0));
  // 0xFFFF means that no index is cached. The failed search must leave it so, because a stored
  // index would point at a flag that does not have the key.
  EXPECT_EQ(state.flagIndexCache, 0xFFFF);
  // With c = 0 the flag must equal b. The search finds beta and caches its index 1, which the next
  // calls can use. With the value 3, c = 1 passes for b = 2 and c = 2 fails.
  EXPECT_TRUE(Op(3, CalcCrc32("beta"), 3, 0));
  EXPECT_EQ(state.flagIndexCache, 1);
  EXPECT_TRUE(Op(3, CalcCrc32("beta"), 2, 1)) << "v at or above b";
  EXPECT_FALSE(Op(3, CalcCrc32("beta"), 2, 2)) << "v at or below b";
  EXPECT_FALSE(Op(3, CalcCrc32("beta"), 3, 3)) << "unknown compare";
  // The cached index is only a hint: its flag's key must match before it is used. Here it still
  // points at beta, so a cache trusted blindly would compare 3 with 0 and fail.
  EXPECT_TRUE(Op(3, CalcCrc32("alpha"), 0, 0)) << "the cached flag has another key: searched again";
  EXPECT_EQ(state.flagIndexCache, 0);
  EXPECT_FALSE(Op(3, CalcCrc32("gamma"), 0, 0));
  // A failed search keeps the last good index too, not just the empty mark.
  EXPECT_EQ(state.flagIndexCache, 0);
  COrv7PlayMode::Set(true, false, false);
  EXPECT_FALSE(Op(3, CalcCrc32("alpha"), 0, 0)) << "gunner missions have no flag op";
}

TEST_F(RadioConditionOpsTest, ActorOps) {
  world.objs[1].damagePercent = 60.0f;
  world.objs[5].lifeFlags = 0x1;  // destroyed
  world.objs[1].targetId = 5;
  world.objs[5].category = 3;
  world.objs[2].hasDfm = 1;
  world.objs[2].dfmFlags = 0x2;
  // Key 77 now stands for object 1. Op 26 accepts such a key in a, which is why 77 passes and 78
  // fails in the table.
  radio.SetExtraTalker(77, 1);
  SRadioTrackedEntry* pTank = radio.m_containers[1].Entry(1);
  ASSERT_NE(pTank, nullptr);
  EXPECT_EQ(pTank->kind, 2);
  // The entry is marked by hand, as no event has made the unit appear. Op 8 with a = 0 then passes
  // for it, while a = 1, which asks whether it is gone, does not.
  pTank->appeared = 1;
  // The sign of op 23's c chooses the side: F(800) asks for within 800 m and fails, F(-800) asks
  // for beyond 800 m and passes for the same pair.
  const Case cases[] = {
      {"op 4 mode 0 with no actors", 4, 0, 0, 0, false},
      {"op 4 mode 1 without a friendly kill", 4, 1, 0, 0, false},
      {"op 4 one object at 60 %", 4, 2, 0, 0, true},
      {"op 4 objects: one unbound of two", 4, 3, 0, 0, false},
      {"op 4 table index out of range", 4, 9, 0, 0, false},
      {"op 8 appeared", 8, 0, 1, 0, true},
      {"op 8 gone", 8, 1, 1, 0, false},
      {"op 8 actor out of range", 8, 0, 99, 0, false},
      {"op 13 a tank target is kind 1", 13, 1, 0, 0, true},
      {"op 13 not kind 0", 13, 0, 0, 0, false},
      {"op 13 the unit entry has no object", 13, 1, 1, 0, false},
      {"op 23 within 1000 m", 23, 0, 0, F(1000), true},
      {"op 23 within 800 m", 23, 0, 0, F(800), false},
      {"op 23 beyond 800 m", 23, 0, 0, F(-800), true},
      {"op 23 target filter 5: control 0x20 clear", 23, 0, 5, 0, true},
      {"op 26 alive", 26, 0, 0, 0, true},
      {"op 26 destroyed", 26, 0, 1, 0, false},
      {"op 26 an extra talker key", 26, 77, 0, 0, true},
      {"op 26 no entry, no key", 26, 78, 0, 0, false},
      {"op 55 actor 0 not pursued", 55, 0, 0, 0, false},
      {"op 56 no player", 56, 0, 0, 0, false},
      {"op 56 the player entry not in DFM", 56, 1, 2, 0, true},
  };
  for (const Case& k : cases) EXPECT_EQ(Op(k.op, k.a, k.b, k.c), k.expected) << k.what;
  // Mode 1 depends on this flag and not on damage, so the same record that failed in the table now
  // passes with nothing else changed.
  radio.m_situation.friendlyKill = 1;
  EXPECT_TRUE(Op(4, 1)) << "op 4 mode 1 ignores its actors";
  // A unit entry: one of two members destroyed.
  SRadioScriptSource src;
  SRadioLine l;
  l.conditions.push_back(SRadioCondition());
  src.lines = {l};
  // In this set the unit is actor 0, not 1, so the damage tests below must name 0. The load
  // replaces set 1, and BindObjects has to follow it to tie the new actors to the world.
  src.actors = {Words({0, kTank, 0})};
  src.damageTests = {DamageTest(50, 0, 0, {0}), DamageTest(60, 0, 0, {0})};
  std::vector<uint8_t> b2 = WriteRadioScriptSet(src);
  ASSERT_TRUE(radio.LoadScriptSet(b2.data(), b2.size(), 1));
  radio.BindObjects();
  // Object 5 was marked destroyed above and object 6 was not, so the unit's damage is 1 of 2, or
  // 50 %. That meets the threshold of 50, and misses 60 in the next check.
  EXPECT_TRUE(Op(4, 0));
  EXPECT_FALSE(Op(4, 1));
  // An empty unit would divide by zero members, so the op has to fail instead of reporting 0 or
  // 100 %.
  world.units[0].members.clear();
  EXPECT_FALSE(Op(4, 0)) << "no members: no ratio";
}

TEST_F(RadioConditionOpsTest, RelationOpsReadTheActorsEvents) {
  world.objs[5].talkerName = kLead;  // actor 3 binds the enemy
  // SetUp bound the actors before object 5 had the name, so the binding must be repeated for actor
  // 3 to find it.
  radio.BindObjects();
  COrv7RadioObjContainer& box = radio.m_containers[1];
  ASSERT_EQ(box.Entry(3)->id, 5);
  EXPECT_FALSE(Op(17, 0, 0)) << "no damage yet";
  // The attacker comes first and the object hit second. This one event feeds both sides: op 17
  // finds it for the attacker, op 18 for the object hit, and op 16 needs the two to match.
  box.OnDamage(1, 5, 7, 0);  // the wingman hits the enemy with weapon code 7
  const Case cases[] = {
      {"op 16 kind 0 S and O, wc 1 matches code 7", 16, 0, 0, 0, true},
      {"op 16 kind 0 S and O, wc 2 does not", 16, 1, 0, 0, false},
      {"op 16 table index out of range", 16, 9, 0, 0, false},
      {"op 17 kind 0 the subject's damage", 17, 0, 0, 0, true},
      {"op 18 kind 0 the object's damage", 18, 0, 3, 0, true},
      {"op 18 kind 0 the wingman received none", 18, 0, 0, 0, false},
      {"op 17 kind 4 no kill yet", 17, 4, 0, 0, false},
      {"op 17 kind 9 not a special weapon", 17, 9, 0, 0, false},
      {"op 17 kind 2 reads no firing", 17, 2, 0, 0, false},
      {"op 17 unknown kind", 17, 11, 0, 0, false},
      {"op 17 no actor", 17, 0, 99, 0, false},
      {"op 17 kind 6 no actor", 17, 6, 99, 0, false},
  };
  for (const Case& k : cases) EXPECT_EQ(Op(k.op, k.a, k.b, k.c), k.expected) << k.what;
  // The kill is stamped with the current clock, so it is 0 s old in the checks that follow, inside
  // the 5 s gate of kind 1.
  box.OnDestroyed(5, 1, 1, radio.GetClock(), 0);
  EXPECT_TRUE(Op(16, 2)) << "kind 4 S killed O";
  EXPECT_TRUE(Op(18, 4, 3)) << "kind 4 O was killed";
  // Earlier calls shared this state, so it is renewed to make a repeatCount of exactly 1 provable.
  // The gated op returns false but also marks the line through the two fields checked below.
  state = SRadioLineState();
  EXPECT_FALSE(Op(17, 1, 0)) << "kind 1 gate: a kill less than 5 s ago";
  EXPECT_EQ(state.repeatCount, 1);
  EXPECT_EQ(state.skipDropOnce, 1);
}

TEST_F(RadioConditionOpsTest, AsmTestReadsThePilotsRecord) {
  EXPECT_TRUE(Op(6, 1)) << "mode 1 with no run yet";
  radio.OnAsmStart(0, 9);  // the player's run on path 9 at 100 s
  // The run began at 100 s, so 4 s have passed. Test 3 stores 5 s and asks whether that is at or
  // above the elapsed time: 5 >= 4 passes.
  g_pMissionManager->m_fMissionTime = 104.0f;
  // Record 0 wants two runs and one has begun, so its equality test fails. Record 4 wants path 5
  // while the run was on path 9.
  const Case cases[] = {
      {"mode 2, runs: record 2 equals count 1? no", 6, 0, 0, 0, false},
      {"mode 1 not in DFM", 6, 1, 0, 0, true},
      {"mode 0 needs DFM", 6, 2, 0, 0, false},
      {"time: 5 s at or above 4 s elapsed", 6, 3, 0, 0, true},
      {"record path 5 is not the run's", 6, 4, 0, 0, false},
      {"table index out of range", 6, 9, 0, 0, false},
  };
  for (const Case& k : cases) EXPECT_EQ(Op(k.op, k.a, k.b, k.c), k.expected) << k.what;
  // Being in DFM satisfies mode 0, so the false result now comes from the path test of record 2
  // alone.
  world.objs[0].inDfm = 1;
  EXPECT_FALSE(Op(6, 2)) << "the path test needs a flight-path database";
  COrv7PlayMode::Set(true, false, false);
  EXPECT_FALSE(Op(6, 1)) << "gunner missions";
}

TEST_F(RadioConditionOpsTest, SubjectOps) {
  // The target is the wingman 100 m away with control flag 0x10. For op 22, c = 2 asks for beyond
  // the distance and c = 3 for within it, so 50 m passes the first and fails the second.
  world.objs[0].targetId = 1;
  world.objs[1].controlFlags = 0x10;
  world.objs[0].aircraftClass = 3;
  // Object 5 is hostile at 1000 m, which is why op 24 passes at 1100 m and fails at 900 m. With c
  // = 8 the wingman at 100 m passes for 150 m, and no object has control 0x20, so even 5000 m
  // finds nothing for c = 11.
  const Case cases[] = {
      {"op 22 target with control 0x10 beyond 50 m", 22, 4, F(50), 2, true},
      {"op 22 target within 50 m", 22, 4, F(50), 3, false},
      {"op 22 target not category 8", 22, 6, 0, 0, false},
      {"op 21 class 3 is a = 2", 21, 2, 0, 0, true},
      {"op 21 class 1", 21, 1, 0, 0, false},
      {"op 21 any other a", 21, 9, 0, 0, true},
      {"op 24 the subject itself passes", 24, F(10), 0, 0, true},
      {"op 24 hostile within 1100 m", 24, F(1100), 3, 0, true},
      {"op 24 hostile within 900 m", 24, F(900), 3, 0, false},
      {"op 24 control 0x10 within 150 m", 24, F(150), 0, 8, true},
      {"op 24 control 0x20 anywhere", 24, F(5000), 0, 11, false},
  };
  for (const Case& k : cases) EXPECT_EQ(Op(k.op, k.a, k.b, k.c), k.expected) << k.what;
  // The same operands passed above on the subject itself, so this shows that the op needs a
  // subject before it looks at distances.
  world.player = -1;
  EXPECT_FALSE(Op(24, F(10), 0, 0)) << "no subject";
}

TEST_F(RadioConditionOpsTest, KindFiveLinesTalkAboutTheQuerySlotAndOnlineSubjectsNameTheirPlayer) {
  world.slotObj[3] = 1;
  world.objs[1].aircraftClass = 5;
  // The slot leads to object 1 through slotObj, and its class 5 matches a = 5. The player's class
  // was never set here, so a line of kind 0 fails with the same operands.
  radio.m_uQuerySlot = 3;
  EXPECT_TRUE(Op(21, 5, 0, 0, 5)) << "a kind-5 line's subject is the query slot's object";
  EXPECT_FALSE(Op(21, 5, 0, 0, 0)) << "the player otherwise";
  // Online, a subject's slot picks the talker texts from the table (row 0, its slot's column).
  std::vector<SRadioTalkerEntry> entries(48);
  // Text and cue both carry the entry's index, so a result shows which cell was read. With 16
  // columns, row 0 and slot 3 give entry 3: text 1003 and cue 3.
  for (int i = 0; i < 48; ++i) entries[i] = {1000 + i, static_cast<uint16_t>(i)};
  std::vector<uint8_t> table = WriteRadioTalkerTable(16, entries);
  ASSERT_TRUE(radio.LoadTalkerTable(table.data(), table.size()));
  COrv7PlayMode::Set(true, true, true);
  world.objs[1].onlineSlot = 3;
  world.objs[1].isPlayer = 1;
  SRadioCondition cond;
  cond.op = 54;
  cond.a = 9;
  // The context is built by hand because Op leaves m_pTalkers unset, and the texts come from that
  // table.
  COrv7RadioCondition ctx(&radio, &radio.m_containers[1], &radio.Set(1));
  ctx.m_uLineKind = 5;
  ctx.m_pLine = &line;
  ctx.m_pState = &state;
  ctx.m_pTalkers = radio.TalkerTable();
  line.kind = 5;
  ctx.EvaluateOne(cond);
  EXPECT_EQ(ctx.Result(), 1);
  EXPECT_EQ(state.talkerText, 1003);
  EXPECT_EQ(state.preCue, 3);
  EXPECT_EQ(state.talkerTextAlt, 1003);
  state = SRadioLineState();
  // 40 is past the 16 columns but below the 48 entries, so used as a flat index it would yield
  // text 1040. The limit must therefore be checked against the columns. The state was renewed
  // first, so a text of 0 proves that nothing was written.
  world.objs[1].onlineSlot = 40;  // a column outside the table changes nothing
  ctx.EvaluateOne(cond);
  EXPECT_EQ(ctx.Result(), 1);
  EXPECT_EQ(state.talkerText, 0);
}

TEST_F(RadioConditionOpsTest, LineStatusAndHudOps) {
  SRadioLineState* s1 = radio.Set(1).State(1);
  SRadioLineState* s2 = radio.Set(1).State(2);
  s2->playing = 1;
  s1->finished = 1;
  s1->endTime = 90.0f;
  const Case cases[] = {
      {"op 25 c = -1", 25, 0, 0, 0xFFFFFFFFu, false},
      {"op 25 line 1 idle", 25, 0, 0, 1, true},
      {"op 25 line 2 playing", 25, 2, 0, 2, true},
      {"op 25 line 2 not queued", 25, 1, 0, 2, false},
      {"op 25 group 0: one member plays", 25, 2, 1, 0, true},
      {"op 25 group out of range", 25, 2, 1, 5, false},
      {"op 25 unknown b", 25, 0, 2, 1, false},
      {"op 9 ended 10 s ago, at least 5", 9, 1, F(5), 0, true},
      {"op 9 at least 20", 9, 1, F(20), 0, false},
      {"op 9 never ended", 9, 2, 0, 0, false},
      {"op 9 line out of range", 9, 0xFFFF, 0, 0, false},
      {"op 28 a outside 1..10", 28, 11, 0, 0, true},
      {"op 28 message 17 not shown", 28, 4, 0, 0, false},
  };
  for (const Case& k : cases) EXPECT_EQ(Op(k.op, k.a, k.b, k.c), k.expected) << k.what;
  world.hudMessages = {17};
  EXPECT_TRUE(Op(28, 4));
  // 0x40000 is one of the three bits in 0x1C0000. The mask is tested before a is looked at, so it
  // even blocks a = 11, which passed above without any message.
  world.hudFlags = 0x40000;
  EXPECT_FALSE(Op(28, 4)) << "HUD bits 0x1C0000";
  EXPECT_FALSE(Op(28, 11)) << "even outside 1..10";
}

TEST_F(RadioConditionOpsTest, OnlineOps) {
  COrv7PlayMode::Set(false, true, false);  // versus rules
  COrv7RadioOnlineContainer& on = Online();
  // The slot's score of 3 and the team's 7 give the expected results: for op 29, ck 2 asks 3 >= 4
  // and fails, ck 3 asks 4 >= 3 and passes. For op 30 the team leads by 7 - 3 = 4, so a margin of
  // 4 passes and 5 does not.
  on.slots[0].scoreSeen = 3;
  on.teamRecord.scoreSeen = 7;
  on.slots[0].ownBasesSeen = 1;
  on.teamRecord.ownBasesSeen = 1;
  world.slotObj[0] = 0;
  world.slotObj[2] = 1;
  world.points[0] = 4;
  world.points[2] = 9;
  // The limit turns points into a share for op 40: 9 of 10 is 90 %. Op 41 compares plain points,
  // where 4 matches and 5 does not, and op 42 finds the 9 within [8, 9] but nothing within [10,
  // 12].
  world.pointLimit = 10;
  world.baseCount = 3;
  world.units.push_back({0, {5}});
  world.units[1].pos[0] = 50.0f;
  // Entries are indices into world.units, and -1 is a base without a unit. The first base is the
  // unit at 50 m, within the 100 m asked. The -1 ends the walk, so the third base is not reached
  // in the op 34 row that fails.
  world.baseUnits = {1, -1, 0};
  world.units[0].members = {1};  // the third base is friendly
  const Case cases[] = {
      {"op 29 ck 0", 29, 2, 9, 0, true},
      {"op 29 ck 1 equal", 29, 2, 3, 1, true},
      {"op 29 ck 2 count at or above", 29, 2, 4, 2, false},
      {"op 29 ck 3 record at or above", 29, 2, 4, 3, true},
      {"op 29 ck 4", 29, 2, 3, 4, false},
      {"op 29 team record", 29, 3, 7, 1, true},
      {"op 29 unknown a", 29, 4, 0, 0, false},
      {"op 30 a=1 c=2: team ahead by 4", 30, 1, 4, 2, true},
      {"op 30 a=1 c=2: not by 5", 30, 1, 5, 2, false},
      {"op 30 a=0 c=3: behind", 30, 0, 0, 3, true},
      {"op 33 equal bases", 33, 2, 0, 0, true},
      {"op 34 the first base passes within 100 m", 34, F(100), 1, 0, true},
      {"op 34 stops at the base without a unit", 34, F(900), 1, 2, false},
      {"op 36 fk 0", 36, F(100), 0, 0, false},
      {"op 36 fk 1: gauge 0 is 100", 36, F(100), 1, 0, true},
      {"op 36 fk 4", 36, F(100), 4, 0, false},
      {"op 38 two live non-player slots: none", 38, 0, 1, 0, false},
      {"op 40 b=0 first slot with an object", 40, 0, 0, 0, true},
      {"op 40 share 90 %", 40, 90, 1, 0, true},
      {"op 40 share at or above 50", 40, 50, 2, 0, true},
      {"op 41 b=0", 41, 0, 0, 0, true},
      {"op 41 points equal 4", 41, 4, 1, 0, true},
      {"op 41 points equal 5", 41, 5, 1, 0, false},
      {"op 42 in [8, 9]", 42, 8, 9, 0, true},
      {"op 42 in [10, 12]", 42, 10, 12, 0, false},
      {"op 48 rule 0, a=0", 48, 0, 0, 0, true},
      {"op 49 no team", 49, 0, 0, 0, false},
  };
  for (const Case& k : cases) EXPECT_EQ(Op(k.op, k.a, k.b, k.c), k.expected) << k.what;
  // Op 35 visits slots until the first empty one (slot 3 here), so object 5 is never reached.
  world.objs[5].controlFlags = 0x10;
  EXPECT_FALSE(Op(35, F(5000), 1, 0));
  world.objs[1].controlFlags = 0x10;
  // The wingman has a slot and is 100 m away, well within 5000 m, so the same flag that did
  // nothing on object 5 now counts.
  EXPECT_TRUE(Op(35, F(5000), 1, 0));
  // Without a limit there is nothing to divide by. Op 40 checks this before it looks at b, so even
  // b = 0, which passed in the table, now fails.
  world.pointLimit = 0;
  EXPECT_FALSE(Op(40, 0, 1, 0)) << "no point limit: no share";
  EXPECT_FALSE(Op(40, 0, 0, 0)) << "also with b = 0";
  EXPECT_TRUE(Op(41, 0, 0, 0)) << "op 41 reads no limit";
}

TEST_F(RadioConditionOpsTest, RankAndEventTimeOps) {
  COrv7RadioOnlineContainer& on = Online();
  world.slotObj[0] = 0;
  world.slotObj[1] = 1;
  world.ranks[0] = 1;
  world.ranks[1] = 1;
  EXPECT_FALSE(Op(39, 0)) << "every slot rank 0 or 1";
  world.ranks[1] = 2;
  EXPECT_TRUE(Op(39, 0));
  // Talker 55 is tied to player slot 1, so op 47 passes when that slot's kill is the one that
  // counts.
  radio.m_auPlayerTalker[1] = 55;
  on.slots[0].killTime = 100.0f;  // elapsed 0 counts as none
  // At 100 s this kill is 2 s old, while slot 0's is 0 s old and ignored. If 0 were taken as a
  // valid time, slot 0 would be the more recent.
  on.slots[1].killTime = 98.0f;
  EXPECT_TRUE(Op(47, 55, 10));
  on.slots[1].killTime = 100.0f;
  EXPECT_FALSE(Op(47, 55, 10)) << "every elapsed time 0";
  // The death is 5 s old. With b = 0 op 44 wants at least a seconds, so 4 passes; with b = 1 it
  // wants at most a, so 4 fails.
  on.slots[0].deathTime = 95.0f;
  EXPECT_TRUE(Op(44, F(4), 0, 11)) << "5 s ago, at least 4";
  EXPECT_FALSE(Op(44, F(4), 1, 11)) << "not within 4";
  EXPECT_FALSE(Op(44, F(4), 0, 19)) << "unknown kind";
  EXPECT_FALSE(Op(46, F(0), 0, 11)) << "the team record has none";
  radio.m_bOnlineContainer = false;
  EXPECT_FALSE(Op(44, F(4), 0, 11)) << "no online container";
}

}  // namespace

TEST_F(RadioConditionOpsTest, DfmTestReadsThePilotsRecord) {
  world.objs[0].hasDfm = 1;
  world.objs[5].talkerName = kLead;  // actor 3 binds the enemy
  radio.BindObjects();
  EXPECT_FALSE(Op(7, 0)) << "no release yet";
  // The code is in place before the lock and the release, so the finished pursuit is recorded with
  // outcome A.
  world.resultCode[0] = 3;
  radio.OnPursuitLock(0, 5);
  g_pMissionManager->m_fMissionTime = 102.0f;
  // The release comes at 102 s, which is also the current time. Test 8 allows 5 s since the end,
  // so it passes at 0 s and fails once the clock is moved to 110 s, 8 s later.
  radio.OnPursuitRelease(0, 5);
  SRadioPilotDfm& r = *radio.PilotDfm(0);
  const Case released[] = {
      {"mode 0 outcome A", 7, 0, 0, 0, true},
      {"mode 0 targeted", 7, 1, 0, 0, false},
      {"mode 0 past the limit", 7, 2, 0, 0, false},
      {"mode 0 with no outcome asked", 7, 3, 0, 0, false},
      {"mode 1 needs pursuing", 7, 4, 0, 0, false},
      {"mode 2: one pursuit begun, two asked", 7, 7, 0, 0, false},
      {"mode 2: 5 s at or above the 0 s since the end", 7, 8, 0, 0, true},
      {"table index out of range", 7, 12, 0, 0, false},
  };
  for (const Case& k : released) EXPECT_EQ(Op(k.op, k.a, k.b, k.c), k.expected) << k.what;
  g_pMissionManager->m_fMissionTime = 110.0f;
  EXPECT_FALSE(Op(7, 8)) << "8 s since the end";
  // Outcome A is cleared so that test 1 has to pass on the targeted outcome and not on what the
  // release left behind.
  r.outcomeA = 0;
  r.outcomeTargeted = 1;
  EXPECT_TRUE(Op(7, 1));
  r.outcomeOverLimit = 1;
  EXPECT_TRUE(Op(7, 2));
  // A second lock brings the number of pursuits begun to two, the count test 7 asks for and missed
  // in the table.
  radio.OnPursuitLock(0, 5);
  EXPECT_TRUE(Op(7, 7)) << "two pursuits begun";
  // Pursuing: the target flag, the held count's growth, code 4 and the partner.
  world.objs[0].dfmFlags = 0x4;
  EXPECT_FALSE(Op(7, 4));
  r.targetFlag = 1;
  EXPECT_TRUE(Op(7, 4));
  // Growth needs an earlier sample, and 0 means there is none. So 1 to 2 passes, while 0 to 2
  // below fails although the count is higher.
  r.holdCountPrev = 1;
  r.holdCount = 2;
  EXPECT_TRUE(Op(7, 5));
  r.holdCountPrev = 0;
  EXPECT_FALSE(Op(7, 5)) << "no earlier sample";
  EXPECT_FALSE(Op(7, 6));
  r.outcomeCode4 = 1;
  EXPECT_TRUE(Op(7, 6));
  EXPECT_FALSE(Op(7, 10)) << "the partner is held by no handle";
  // Actor 3 is bound to object 5, so the partner test passes once the player's held pair names
  // that object; the -1 beside it is an unused handle.
  world.held[0] = {-1, 5};
  EXPECT_TRUE(Op(7, 10));
  // Pursued: the outcome tests are false; a kind-2 line within 1 s of the flag's end repeats.
  world.objs[0].dfmFlags = 0x2;
  EXPECT_FALSE(Op(7, 0));
  // The target flag is still 1 from the pursuing part, so the gauge decides here. The comparison
  // is strict: 0.5 passes and exactly 0.2 fails.
  r.dfmGauge = 0.5f;
  EXPECT_TRUE(Op(7, 9));
  r.dfmGauge = 0.2f;
  EXPECT_FALSE(Op(7, 9)) << "the gauge must exceed 0.2";
  r.targetFlagTime = 109.5f;
  state = SRadioLineState();
  // The result is ignored on purpose: the gauge is still too low. What counts is that the flag
  // ended 0.5 s ago, at 109.5 against 110 s, which marks a kind-2 line for repetition.
  Op(7, 9, 0, 0, 2);
  EXPECT_EQ(state.repeatCount, 1);
  EXPECT_EQ(state.skipDropOnce, 1);
  // Neither role, and active.
  world.objs[0].dfmFlags = 0;
  EXPECT_FALSE(Op(7, 11));
  world.objs[0].dfmActive = 1;
  EXPECT_TRUE(Op(7, 11));
  // The role flags and dfmActive are as in the passing check above, so the missing component alone
  // makes the op fail.
  world.objs[0].hasDfm = 0;
  EXPECT_FALSE(Op(7, 11)) << "no DFM component";
}

TEST_F(RadioConditionOpsTest, WeaponFiringAndLockOnOps) {
  world.objs[0].targetId = 5;
  world.objs[5].talkerName = kLead;  // actor 3 binds the enemy
  radio.BindObjects();
  COrv7RadioCondition ctx(&radio, &radio.m_containers[1], &radio.Set(1));
  SRadioWeaponSlot gun, missile;
  gun.kind = 0;
  gun.ready = 1;
  gun.weaponCode = 7;
  missile.kind = 1;
  missile.selected = 1;
  missile.remaining = 1;
  missile.capacity = 20;
  missile.weaponCode = 12;
  // Operand a of op 11 is a choice, not the slot's number: 0 reads slot 0, 1 reads slot 2, 2 reads
  // slot 3, and 3 names no slot. The missile is therefore stored under 2 but tested with a = 1.
  world.weaponSlots = {{0, gun}, {2, missile}};
  const Case weapons[] = {
      {"op 11 slot 0 ready, wc 1 is code 7", 11, 0, 0, 1, true},
      {"op 11 slot 0 ready, wc 21 is codes 12 and 13", 11, 0, 0, 21, false},
      {"op 11 slot 0 not selected", 11, 0, 2, 0, false},
      {"op 11 slot 2 selected", 11, 1, 2, 21, true},
      {"op 11 slot 2 low: 1 of 20", 11, 1, 3, 0, true},
      {"op 11 slot 2 not ready", 11, 1, 0, 0, false},
      {"op 11 slot 2 no special fired", 11, 1, 1, 0, false},
      {"op 11 slot 3 empty", 11, 2, 4, 0, false},
      {"op 11 no such slot", 11, 3, 4, 0, false},
      {"op 11 any other b: no test", 11, 0, 9, 0, true},
  };
  for (const Case& k : weapons) EXPECT_EQ(Op(k.op, k.a, k.b, k.c), k.expected) << k.what;
  radio.m_situation.specialAmmoUsed[1] = 1;
  EXPECT_TRUE(Op(11, 1, 1));
  // One round of 20 counted as low in the table; 10 of 20 does not, so low is a share of the
  // capacity and not just any use.
  world.weaponSlots[2].remaining = 10;
  EXPECT_FALSE(Op(11, 1, 3)) << "half the capacity is not low";
  world.objs[0].isPlayer = 0;
  EXPECT_FALSE(Op(11, 0, 0)) << "not a player";
  world.objs[0].isPlayer = 1;
  // Relation 1 and 2 of the player and the enemy: the lock-on, then the fire.
  const Case relations[] = {
      {"kind 2 with S and O: no lock, no fire", 16, 4, 0, 0, false},
      {"kind 1 with S and O: no lock", 16, 5, 0, 0, false},
      {"kind 1 S only: no candidate", 16, 6, 0, 0, false},
      {"kind 6: no manoeuvre", 17, 6, 2, 0, false},
  };
  for (const Case& k : relations) EXPECT_EQ(Op(k.op, k.a, k.b, k.c), k.expected) << k.what;
  // The lock-on alone satisfies kind 1. Kind 2 also needs the subject to be firing, so it fails
  // here and passes after the next change.
  world.lockedOn[5] = 1;
  EXPECT_TRUE(Op(16, 5)) << "the lock-on holds the enemy";
  EXPECT_FALSE(Op(16, 4)) << "locked, not firing";
  world.firing[0] = true;
  EXPECT_TRUE(Op(16, 4));
  // Test 6 has -1 as its object actor, so there is no enemy to compare with. An entry in the
  // candidate list is then enough.
  world.candidates = {5};
  EXPECT_TRUE(Op(16, 6)) << "a candidate of the lock-on list";
  // Kind 6 reads the subject: a player helicopter whose manoeuvre runs.
  world.maneuver = true;
  EXPECT_FALSE(Op(17, 6, 2)) << "not a helicopter";
  // Category 5 makes the player a helicopter. The running manoeuvre was already set, so this shows
  // that kind 6 needs both.
  world.objs[0].category = 5;
  EXPECT_TRUE(Op(17, 6, 2));
  // 99 is out of range and would fail the other kinds. Kind 6 passes because it takes the subject
  // and never looks up the actor.
  EXPECT_TRUE(Op(17, 6, 99)) << "whatever the actors are";
}
