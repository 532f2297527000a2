// The radio object and online containers and the situation records over a fixture world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionWorld.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioFixtureWorld.h"
#include "game/mission/RadioManager.h"
#include "game/mission/radio/RadioScriptWriter.h"

namespace {

// Packs 32-bit values into bytes with the lowest byte first, whatever the host's byte order:
// 0x1111 becomes 11 11 00 00. SetUp uses it to write the actor records of the script set.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> w) {
  std::vector<uint8_t> v;
  for (uint32_t u : w)
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(u >> (8 * i)));
  return v;
}
constexpr uint32_t kRadioContainersWing = 0x1111;

// Base for the container tests: a world with the player (0), two objects that share one talker
// name (3 and 8) and one object of team 2 (9), plus a one-line script set bound to it. Tests rely
// on these ids and on 3 coming before 8.
class RadioContainersTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The play mode is static state shared by every test in the process. Both words are saved
    // before anything can fail, so TearDown restores the right values even when the ASSERT below
    // ends SetUp early.
    m_uMission = COrv7PlayMode::GetMissionWord();
    m_uOnline = COrv7PlayMode::GetOnlineWord();
    COrv7PlayMode::Set(true, true, false);
    COrv7RadioWorld::SetInstance(&world);
    world.player = 0;
    world.Add(0).isPlayer = 1;
    world.Add(3, 100, 0, 0).talkerName = kRadioContainersWing;
    world.Add(8, 200, 0, 0).talkerName = kRadioContainersWing;
    world.Add(9, 900, 0, 0).team = 2;
    SRadioScriptSource src;
    SRadioLine l;
    l.conditions.push_back(SRadioCondition());
    src.lines = {l};
    src.talkerNames = {kRadioContainersWing};
    // The first record is keyed by the talker name and the second has no keys at all. They become
    // Entry(0), bound to object 3, and Entry(1), bound to the player.
    src.actors = {Words({kRadioContainersWing, 0, 0}), Words({0, 0, 0})};
    blob = WriteRadioScriptSet(src);
    ASSERT_TRUE(set.Load(blob.data(), blob.size()));
    // Binding comes last because it needs both the loaded set and the objects already in the world
    // to resolve talker names to ids.
    box.Bind(set);
  }
  void TearDown() override {
    // The instance pointer refers to a member of this fixture, so it is cleared before the fixture
    // is destroyed.
    COrv7RadioWorld::SetInstance(nullptr);
    COrv7PlayMode::SetWords(m_uMission, m_uOnline);
  }
  RadioFixtureWorld world;
  COrv7RadioScriptSet set{1};
  // Kept as a member because the manager test loads the same bytes a second time through
  // LoadScriptSet.
  std::vector<uint8_t> blob;
  COrv7RadioObjContainer box;
  uint32_t m_uMission = 0, m_uOnline = 0;
};

TEST_F(RadioContainersTest, BindsByTalkerAndToThePlayer) {
  ASSERT_EQ(box.EntryCount(), 2);
  EXPECT_EQ(box.Entry(0)->kind, 1);
  EXPECT_EQ(box.Entry(0)->id, 3);
  EXPECT_EQ(box.Entry(0)->talker, kRadioContainersWing);
  EXPECT_EQ(box.Entry(1)->id, 0) << "a record without keys binds the player";
  EXPECT_EQ(box.Entry(2), nullptr);
  EXPECT_EQ(box.Entry(-1), nullptr);
  // Two actor records give two entries, but only one talker name exists, so there is a single
  // binding.
  ASSERT_EQ(box.BindingCount(), 1);
  EXPECT_EQ(box.Binding(0)->objectId, 3);
}

TEST_F(RadioContainersTest, ShiftTalkerMovesTheBindingToTheSecondObject) {
  // The index counts the objects that carry the talker name: 0 is object 3 and 1 is object 8. The
  // shift has to update the binding and the tracked entry together, so both are checked.
  EXPECT_TRUE(box.ShiftTalker(kRadioContainersWing, 1));
  EXPECT_EQ(box.Binding(0)->objectId, 8);
  EXPECT_EQ(box.Binding(0)->index, 1);
  EXPECT_EQ(box.Entry(0)->id, 8);
  EXPECT_EQ(box.Entry(0)->index, 1);
  // An index out of range is refused with false. Index 5 below is accepted although just two
  // objects match, and the binding then holds 0xFFFF for "no object".
  EXPECT_FALSE(box.ShiftTalker(kRadioContainersWing, 2048));
  EXPECT_FALSE(box.ShiftTalker(kRadioContainersWing, -1));
  EXPECT_TRUE(box.ShiftTalker(kRadioContainersWing, 5));
  EXPECT_EQ(box.Binding(0)->objectId, 0xFFFF) << "no sixth object of that talker";
}

TEST_F(RadioContainersTest, AThirteenthShotPushesOutTheOldest) {
  // Arms ids 1 to 13 go into a list that holds 12, so id 1 drops out and id 2 becomes the oldest.
  // Object 3 is the shooter, which its entry records as role 0 with object 9 as the other side.
  for (uint32_t i = 1; i <= 13; ++i) box.OnShotFired(i, 3, 9, static_cast<uint8_t>(i), 0);
  const SRadioTrackedEntry* e = box.Entry(0);
  EXPECT_EQ(e->shots.Count(), 12u);
  EXPECT_EQ(e->shots.Oldest()->arms, 2u);
  EXPECT_EQ(e->shots.Oldest()->otherId, 9);
  EXPECT_EQ(e->shots.Oldest()->role, 0);
  world.armsClass[20] = 3;
  box.OnShotFired(20, 3, 9, 1, 0);
  EXPECT_EQ(e->shots.Find([](const SRadioShotEvent& s) { return s.arms == 20; }), nullptr) << "arms class 3";
  // Removal goes by arms id. It takes out the oldest shot here, so 12 becomes 11 and ids 3 to 13
  // remain.
  box.OnShotRemoved(2);
  EXPECT_EQ(e->shots.Count(), 11u);
  // Of the remaining ids only 5 is marked live, so the sweep in Step drops the other ten.
  world.armsLive[5] = true;
  box.Step(0);
  ASSERT_EQ(e->shots.Count(), 1u) << "shots whose arms are gone leave";
  EXPECT_EQ(e->shots.Oldest()->arms, 5u);
}

TEST_F(RadioContainersTest, HitsKillsAndTargetsLiveTenFrames) {
  // Object 9 is the attacker and object 3 the victim, so entry 0 sees these events from the
  // receiving end, as role 1. The last argument of each call is the frame slot the event is filed
  // under, here 2.
  box.OnDamage(9, 3, 4, 2);
  box.OnDestroyed(9, 3, 1, 50.0f, 2);
  box.OnTargeted(9, 3, 2);
  const SRadioTrackedEntry* e = box.Entry(0);
  EXPECT_EQ(e->shots.Count(), 1u);
  EXPECT_EQ(e->shots.Oldest()->type, 1);
  EXPECT_EQ(e->shots.Oldest()->role, 1);
  EXPECT_EQ(e->kills.Count(), 1u);
  // The destruction came at 50 s and counts as recent for 5 s, which gives 55.
  EXPECT_FLOAT_EQ(e->recentKillUntil, 55.0f);
  EXPECT_EQ(e->targetedBy.Count(), 1u);
  // Slots 3 to 9, then 0 and 1, make nine steps that leave the events in place. The tenth step
  // comes back to slot 2, where they were filed, and empties it.
  for (uint8_t s = 3; s < 10; ++s) box.Step(s);
  box.Step(0);
  box.Step(1);
  EXPECT_EQ(e->kills.Count(), 1u);
  box.Step(2);
  EXPECT_EQ(e->shots.Count() + e->kills.Count() + e->targetedBy.Count(), 0u);
  box.OnDestroyed(9, 3, 0, 50.0f, 2);
  EXPECT_EQ(e->kills.Count(), 0u) << "only with flag bit 0";
  world.objs[9].team = 1;
  box.OnDamage(9, 3, 4, 2);
  EXPECT_EQ(e->shots.Count(), 0u) << "same team";
}

TEST_F(RadioContainersTest, TalkerLifeAndRepeat) {
  SRadioLine line;
  line.talker = kRadioContainersWing;
  line.kind = 2;
  EXPECT_TRUE(box.IsTalkerAlive(line));
  world.objs[3].lifeFlags = 0x1;
  EXPECT_FALSE(box.IsTalkerAlive(line));
  line.important = 1;
  EXPECT_TRUE(box.IsTalkerAlive(line)) << "a destroyed talker still speaks important lines";
  line.important = 0;
  // The first pass at 10 s starts the 3 s wait. The refusal at 12 s must not restart it: measured
  // from 12 s, the call at 13 s would be only 1 s later and would fail.
  EXPECT_TRUE(box.CheckRepeat(line, 10.0f, false));
  EXPECT_FALSE(box.CheckRepeat(line, 12.0f, false)) << "2 s apart";
  EXPECT_TRUE(box.CheckRepeat(line, 13.0f, false)) << "3 s after the last pass";
  EXPECT_TRUE(box.CheckRepeat(line, 13.5f, true)) << "gunner missions";
  // A name without a binding is treated differently by each query: it is not alive, it never
  // blocks a repeat, and its side falls back to 1.
  line.talker = 0x9999;
  EXPECT_FALSE(box.IsTalkerAlive(line));
  EXPECT_TRUE(box.CheckRepeat(line, 13.5f, false)) << "no binding";
  EXPECT_EQ(box.GetBelong(line), 1);
}

TEST_F(RadioContainersTest, OnlineContainerResetKeepsObjectIds) {
  COrv7RadioOnlineContainer on;
  // Bind copies the object id of each online slot from the world. Reset must keep that id while it
  // clears the times, or the slot would lose its object until the next Bind.
  world.slotObj[4] = 8;
  on.Bind();
  EXPECT_EQ(on.slots[4].objectId, 8);
  EXPECT_EQ(on.team, 1u);
  on.slots[4].killTime = 3.0f;
  on.teamRecord.deathTime = 2.0f;
  on.battleEndKind = 2;
  on.Reset();
  EXPECT_EQ(on.slots[4].objectId, 8);
  EXPECT_EQ(on.slots[4].killTime, 0.0f);
  EXPECT_EQ(on.teamRecord.deathTime, 0.0f);
  EXPECT_EQ(on.battleEndKind, 0);
  EXPECT_EQ(on.third, -1);
  EXPECT_EQ(on.Slot(16), nullptr);
  EXPECT_EQ(on.Slot(-1), nullptr);
  // The event code selects which time of the slot is returned. Code 11 reads the death time, while
  // code 19 gives 0 although this slot has a death time.
  on.slots[0].deathTime = 7.0f;
  EXPECT_EQ(COrv7RadioOnlineContainer::EventTime(on.slots[0], 11), 7.0f);
  EXPECT_EQ(COrv7RadioOnlineContainer::EventTime(on.slots[0], 19), 0.0f);
  COrv7PlayMode::Set(false, true, true);
  on.team = COrv7RadioOnlineContainer::kTeamA;
  EXPECT_TRUE(on.IsOpponentTeam(COrv7RadioOnlineContainer::kTeamB));
  // Team 3 is neither A nor B, so it is not an opponent even though it differs from the own team.
  EXPECT_FALSE(on.IsOpponentTeam(3));
}

TEST_F(RadioContainersTest, TheManagerAsksTheSetsContainerForItsTalkers) {
  COrv7RadioManager radio;
  // The script set goes into index 0. The queries below use that index, then 3 and 7 to show that
  // a set without a container and an index out of range both answer false and do not fail.
  ASSERT_TRUE(radio.LoadScriptSet(blob.data(), blob.size(), 0));
  radio.BindObjects();
  SRadioLine line;
  line.kind = 2;
  line.talker = kRadioContainersWing;
  EXPECT_TRUE(radio.IsTalkerAvailable(0, line));
  EXPECT_FALSE(radio.IsTalkerAvailable(3, line)) << "a set with no container binding";
  EXPECT_FALSE(radio.IsTalkerAvailable(7, line)) << "a set out of range";
  // Object 3 is now destroyed, so the container alone says no. The extra talker registered next
  // makes the same line available again without reviving the object.
  world.objs[3].lifeFlags = 0x1;
  EXPECT_FALSE(radio.IsTalkerAvailable(0, line));
  radio.SetExtraTalker(kRadioContainersWing, 0);
  EXPECT_TRUE(radio.IsTalkerAvailable(0, line)) << "an extra talker";
  EXPECT_EQ(radio.GetTalkerBelong(0, line), 0);
  line.talker = 0x7777;
  // The local player's talker name has no binding in the container. Its availability follows the
  // player object's life flags instead, and only while mission rules apply.
  radio.SetPlayerTalkerName(0x7777, false);
  EXPECT_TRUE(radio.IsTalkerAvailable(0, line));
  world.objs[0].lifeFlags = 0x1;
  EXPECT_FALSE(radio.IsTalkerAvailable(0, line)) << "the local talker of a destroyed player";
  COrv7PlayMode::Set(false, true, false);
  EXPECT_TRUE(radio.IsTalkerAvailable(0, line)) << "outside mission rules";
  COrv7PlayMode::Set(true, true, false);
  line.talker = kRadioContainersWing;
  EXPECT_TRUE(radio.CheckTalkerRepeat(line));
  EXPECT_TRUE(radio.CheckTalkerRepeat(line)) << "the clock is not past 3 s";
}

// The situation records.
class RadioSituationTest : public ::testing::Test {
protected:
  // Unlike the container fixture, this one leaves the world empty, and each test adds the objects
  // it needs before it calls BindObjects or a scan.
  void SetUp() override {
    m_uMission = COrv7PlayMode::GetMissionWord();
    m_uOnline = COrv7PlayMode::GetOnlineWord();
    COrv7PlayMode::Set(true, true, false);
    COrv7RadioWorld::SetInstance(&world);
  }
  void TearDown() override {
    COrv7RadioWorld::SetInstance(nullptr);
    COrv7PlayMode::SetWords(m_uMission, m_uOnline);
  }
  // Online play with the online container of team A, emptied.
  COrv7RadioOnlineContainer& GoOnline() {
    COrv7PlayMode::Set(false, true, true);
    COrv7RadioOnlineContainer& box = radio.m_online;
    box.Reset();
    box.team = COrv7RadioOnlineContainer::kTeamA;
    // This flag lets the manager pass events on to its online container. Without it the online
    // notices do nothing, which two tests below check before they set it.
    radio.m_bOnlineContainer = true;
    return box;
  }
  // Declared before the manager, so it is destroyed after it.
  RadioFixtureWorld world;
  COrv7RadioManager radio;
  uint32_t m_uMission = 0, m_uOnline = 0;
};

TEST_F(RadioSituationTest, FocusSuccessHoldsForTenActiveFrames) {
  // The result is filed under slot 4. Nine advances visit 5 to 9 and 0 to 3 and keep the flag; the
  // tenth returns to 4 and clears it.
  radio.m_nFrameSlot = 4;
  radio.OnFocusResult(12, true);
  for (int i = 0; i < 9; ++i) {
    radio.m_nFrameSlot = radio.m_nFrameSlot >= 9 ? 0 : radio.m_nFrameSlot + 1;
    radio.OnSlotAdvanced();
    EXPECT_EQ(radio.m_situation.focusSucceeded, 1) << i;
  }
  radio.m_nFrameSlot = radio.m_nFrameSlot >= 9 ? 0 : radio.m_nFrameSlot + 1;
  radio.OnSlotAdvanced();
  EXPECT_EQ(radio.m_situation.focusSucceeded, 0);
  // The last outcome is not tied to the frame slot. It stays until the next result, which the
  // failed focus below turns to 0.
  EXPECT_EQ(radio.m_situation.focusLastSucceeded, 1);
  radio.OnFocusResult(13, false);
  EXPECT_EQ(radio.m_situation.focusSucceeded, 0);
  EXPECT_EQ(radio.m_situation.focusLastSucceeded, 0);
  EXPECT_EQ(radio.m_situation.focusFailed, 1);
  radio.SetMissionEndCode(3);
  radio.SetOutsideArea();
  EXPECT_EQ(radio.m_situation.missionEndCode, 3);
  EXPECT_EQ(radio.m_situation.outsideArea, 1);
  radio.Reset(-1);
  EXPECT_EQ(radio.m_situation.missionEndCode, 0);
  EXPECT_EQ(radio.m_situation.areaDistance, std::numeric_limits<float>::max());
}

TEST_F(RadioSituationTest, AFlareFiveFramesAfterAFriendlyHitMovesTheMark) {
  auto advance = [&] {
    radio.m_nFrameSlot = radio.m_nFrameSlot >= 9 ? 0 : radio.m_nFrameSlot + 1;
    radio.OnSlotAdvanced();
  };
  radio.OnFriendlyKill();
  for (int i = 0; i < 5; ++i) advance();
  // Both flags share one slot mark. Had the flare not moved it, the friendly kill would expire
  // five advances from here; instead both last nine more advances and end together on the tenth.
  radio.OnFlareReleased();
  for (int i = 0; i < 9; ++i) {
    advance();
    EXPECT_EQ(radio.m_situation.friendlyKill + radio.m_situation.flareReleased, 2) << i;
  }
  advance();
  EXPECT_EQ(radio.m_situation.friendlyKill + radio.m_situation.flareReleased, 0);
}

TEST_F(RadioSituationTest, AnEnemyAt1400mSetsTheFartherRangeBytes) {
  world.player = 0;
  world.Add(0);
  world.Add(5, 1400, 0, 0).stateFlags = 0x1;  // class 1
  world.objs[5].team = 2;
  world.units.push_back({0, {5}});
  radio.ScanThreats();
  // Points into the manager's own record, so later scans show through it without fetching it
  // again.
  const uint8_t* s = radio.m_situation.missionStatus;
  // Bytes 0 to 4 and 5 to 9 repeat one pattern. The first byte of each group stays 0 because 1400
  // m is beyond its range, and the farther ones are set.
  const uint8_t expected[10] = {0, 1, 1, 1, 1, 0, 1, 1, 1, 1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s[i], expected[i]) << i;
  EXPECT_EQ(s[20], 1);
  EXPECT_EQ(s[21], 1);
  EXPECT_EQ(s[10] + s[15] + s[24], 0);
  world.objs[5].lifeFlags = 0x2;
  radio.ScanThreats();
  EXPECT_EQ(s[1], 0) << "destroyed members do not count";
  world.objs[5].lifeFlags = 0;
  // Only the unit's team changes here. Object 5 is still on team 2, so it is the unit's side that
  // decides whether its members count.
  world.units[0].team = 1;
  radio.ScanThreats();
  EXPECT_EQ(s[1], 0) << "friendly units do not count under mission rules";
}

TEST_F(RadioSituationTest, APointInsideTwoOfThreeRectanglesIsOutside) {
  COrv7FlightMissionControl fc;
  // The point (5, 5) lies in the first two rectangles but far from the third. Being inside some of
  // them is not enough, and a negative distance means outside.
  fc.m_areaRects = {{0, 0, 100, 100, 0}, {10, 0, 100, 100, 0.5f}, {1000, 1000, 50, 50, 0}};
  EXPECT_LT(RadioAreaDistance(fc, 5, 5), 0.0f);
  fc.m_areaRects.clear();
  // Without rectangles the limit is 25000 from the origin: 24000 leaves 1000 inside, and 26000 is
  // 1000 beyond it.
  EXPECT_FLOAT_EQ(RadioAreaDistance(fc, 24000, 0), 1000.0f);
  EXPECT_FLOAT_EQ(RadioAreaDistance(fc, 26000, 0), -1000.0f);
}

// A player at the origin, 300 high, flying level along z at speed 100. Level flight is why the
// predicted height below equals the present one.
struct GroundWorld : COrv7MissionWorld {
  bool GetPlayer(Player* p) const override {
    p->position.x = 0;
    p->position.y = 300;
    p->position.z = 0;
    p->forward.x = 0;
    p->forward.y = 0;
    p->forward.z = 1;
    p->fSpeed = 100;
    p->bActive = true;
    return true;
  }
};

TEST_F(RadioSituationTest, ANonFiniteGroundHeightCountsAsZero) {
  COrv7MissionManager::Create();
  g_pMissionManager->Setup();
  GroundWorld ground;
  COrv7MissionWorld::SetInstance(&ground);
  // A NaN would spread through the height subtraction and make later comparisons false, so it has
  // to be replaced by 0 first: 300 - 0 = 300.
  world.ground = std::numeric_limits<float>::quiet_NaN();
  radio.ScanArea();
  EXPECT_FLOAT_EQ(radio.m_situation.heightAboveGround, 300.0f);
  EXPECT_FLOAT_EQ(radio.m_situation.predictedHeight, 300.0f);
  EXPECT_FLOAT_EQ(radio.m_situation.areaDistance, 25000.0f - 1000.0f);
  EXPECT_EQ(radio.m_situation.outsideArea, 0);
  world.ground = 100.0f;
  radio.ScanArea();
  EXPECT_FLOAT_EQ(radio.m_situation.heightAboveGround, 200.0f);
  // The local world must be unregistered before it goes out of scope. The checks above are EXPECT
  // and not ASSERT, so a failure still reaches these two cleanup lines.
  COrv7MissionWorld::SetInstance(nullptr);
  COrv7MissionManager::Destroy();
}

TEST_F(RadioSituationTest, OnlineTimesResetStampsTheSixteenSlots) {
  radio.OnOnlineTimesReset();  // offline: nothing
  radio.m_bOnlineContainer = true;
  COrv7MissionManager::Create();
  g_pMissionManager->m_fMissionTime = 42.0f;
  radio.m_online.slots[3].killTime = 5.0f;
  radio.OnOnlineTimesReset();
  for (const SRadioOnlineSlot& s : radio.m_online.slots) EXPECT_EQ(s.spawnTime, 42.0f);
  // The team record is left out of the stamping: its spawn time stays 0 while all slots get 42.
  EXPECT_EQ(radio.m_online.teamRecord.spawnTime, 0.0f);
  EXPECT_EQ(radio.m_online.slots[3].killTime, 0.0f);
  COrv7MissionManager::Destroy();
}

}  // namespace

TEST_F(RadioSituationTest, TheOnlineStepSeesBasesScoresAndRankChanges) {
  COrv7PlayMode::Set(false, true, true);  // versus online
  COrv7RadioOnlineContainer& box = radio.m_online;
  box.Reset();
  // The slots describe the own side and teamRecord the opposing one. With team B as own, the slots
  // see two bases and score 9, and teamRecord sees team A's one base and score 7.
  box.team = COrv7RadioOnlineContainer::kTeamB;
  world.baseCount = 4;
  world.baseTeams = {COrv7RadioOnlineContainer::kTeamA, COrv7RadioOnlineContainer::kTeamB,
                     COrv7RadioOnlineContainer::kTeamB, 0};
  world.scores[0] = 7;
  world.scores[1] = 9;
  box.Step(1.0f);
  EXPECT_EQ(box.slots[5].ownBasesSeen, 2);
  EXPECT_EQ(box.slots[5].scoreSeen, 9) << "team B reads the second score word";
  EXPECT_EQ(box.teamRecord.ownBasesSeen, 1);
  EXPECT_EQ(box.teamRecord.scoreSeen, 7);
  // A negative base count stands for no data, so the values seen earlier drop to 0 and do not
  // linger.
  world.baseCount = -1;
  box.Step(1.5f);
  EXPECT_EQ(box.slots[5].ownBasesSeen, 0);
  EXPECT_EQ(box.teamRecord.scoreSeen, 0);
  // Battle royal: a rank from 0 sets no time; better and worse ranks stamp their times.
  world.groupId = 2;
  world.ranks[3] = 4;
  world.points[3] = 12;
  box.Step(2.0f);
  EXPECT_EQ(box.slots[3].rank, 4);
  EXPECT_EQ(box.slots[3].rankUpTime + box.slots[3].rankDownTime, 0.0f);
  world.points[3] = 20;
  box.Step(2.5f);
  EXPECT_EQ(box.slots[3].bestPoints, 20);
  // A smaller rank number is better: 4 to 2 stamps the up time, and 2 to 6 later stamps the down
  // time.
  world.ranks[3] = 2;
  box.Step(3.0f);
  EXPECT_EQ(box.slots[3].rankUpTime, 3.0f);
  world.ranks[3] = 6;
  world.points[3] = 1;
  box.Step(4.0f);
  EXPECT_EQ(box.slots[3].rankDownTime, 4.0f);
  EXPECT_EQ(box.slots[3].bestPoints, 20) << "not lowered";
}

TEST_F(RadioSituationTest, OnlineDestructionsStampTheSidesRecords) {
  COrv7RadioOnlineContainer& box = GoOnline();
  SRadioObj& own = world.Add(1);
  own.team = COrv7RadioOnlineContainer::kTeamA;
  own.onlineSlot = 2;
  own.kind = 13;  // another player's aircraft: it counts
  SRadioObj& foe = world.Add(2);
  foe.team = COrv7RadioOnlineContainer::kTeamB;
  foe.onlineSlot = 5;
  foe.kind = 13;
  // The arguments are victim, attacker, kind bits and time. Kills at 1, 2 and 3 s raise the streak
  // to 3 and stamp the third-kill time; bit 0x10 selects destroyTime10 and 0x40 destroyTime40. The
  // victim's side is recorded as a death in teamRecord.
  for (int i = 1; i <= 3; ++i) box.OnDestroyed(2, 1, 0x10, static_cast<float>(i));  // our slot 2 kills
  EXPECT_EQ(box.slots[2].killStreak, 3);
  EXPECT_EQ(box.slots[2].killTime, 3.0f);
  EXPECT_EQ(box.slots[2].thirdKillTime, 3.0f);
  EXPECT_EQ(box.slots[2].destroyTime10, 3.0f);
  EXPECT_EQ(box.teamRecord.deathTime, 3.0f);
  radio.OnObjDestroyed(1, 2, 0x40);  // through the manager: we lose slot 2
  EXPECT_EQ(box.slots[2].killStreak, 0);
  EXPECT_EQ(box.teamRecord.killStreak, 1);
  EXPECT_EQ(box.teamRecord.destroyTime40, radio.GetClock());
  box.OnDestroyed(2, 9, 0x10, 5.0f);  // no attacker object: nothing
  EXPECT_EQ(box.slots[2].killTime, 3.0f);
  world.groupId = 2;
  box.OnDestroyed(1, 1, 0x10, 6.0f);  // battle royal: a self-destruction is only a death
  EXPECT_EQ(box.slots[2].deathTime, 6.0f);
  EXPECT_EQ(box.teamRecord.destroyTime10, 0.0f);
}

namespace {
// One active frame of the manager's slot: the sample at slot 0, the advance, the roll-over.
void ActiveFrame(COrv7RadioManager& radio) {
  // The order matters. The sample is taken before the slot leaves 0, and the roll-over runs after
  // the advance, so the call that returns to slot 0 moves the old sample away before the next call
  // takes a new one.
  if (radio.m_nFrameSlot == 0) radio.SamplePilots();
  radio.m_nFrameSlot = radio.m_nFrameSlot >= 9 ? 0 : radio.m_nFrameSlot + 1;
  radio.OnSlotAdvanced();
  radio.RollPilots();
}
// Creates the mission manager for one test and destroys it on scope exit, even when an ASSERT
// returns early. Set writes through the global pointer, so it works only while this object exists.
struct MissionClock {
  MissionClock() { COrv7MissionManager::Create(); }
  ~MissionClock() { COrv7MissionManager::Destroy(); }
  void Set(float f) { g_pMissionManager->m_fMissionTime = f; }
};
}  // namespace

TEST_F(RadioSituationTest, PursuitsAndEscapesFillThePilotsRecord) {
  MissionClock clock;
  world.player = 0;
  world.Add(0).isPlayer = 1;
  world.Add(5, 500, 0, 0).team = 2;
  radio.BindObjects();
  SRadioPilotDfm* r = radio.PilotDfm(0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(radio.PilotDfm(5), nullptr) << "only the player has a record offline";
  radio.OnPursuitRelease(5, 0);  // not a pilot: nothing
  clock.Set(10.0f);
  radio.OnPursuitLock(0, 5);
  EXPECT_EQ(r->pursuitCount, 1);
  // pursuitTime has two meanings: the start time while the pursuit runs, and its length after the
  // release, here 14 - 10 = 4.
  EXPECT_FLOAT_EQ(r->pursuitTime, 10.0f);
  EXPECT_EQ(r->opponentId, 5);
  EXPECT_EQ(r->dfmByte, 0) << "the local player's byte comes from its sample";
  clock.Set(14.0f);
  world.resultCode[0] = 3;
  // The slot is set before the release because the outcome is filed under it. Nine frames end at
  // slot 5 and the tenth returns to 6, which clears the outcome.
  radio.m_nFrameSlot = 6;
  radio.OnPursuitRelease(0, 5);
  EXPECT_FLOAT_EQ(r->pursuitTime, 4.0f) << "its length once ended";
  EXPECT_FLOAT_EQ(r->pursuitEndTime, 14.0f);
  EXPECT_EQ(r->outcomeA, 1);
  for (int i = 0; i < 9; ++i) {
    ActiveFrame(radio);
    EXPECT_EQ(r->outcomeA, 1) << i;
  }
  ActiveFrame(radio);
  EXPECT_EQ(r->outcomeA, 0) << "a release is reported for exactly ten active frames";
  // Result code 4; then an ordinary end against an opponent that targets the pilot past its limit.
  world.resultCode[0] = 4;
  radio.OnPursuitLock(0, 5);
  radio.OnPursuitRelease(0, 5);
  EXPECT_EQ(r->outcomeCode4, 1);
  // With code 0 the opponent's state decides, and both outcomes can be set by the same release.
  world.resultCode[0] = 0;
  world.objs[5].targetId = 0;
  world.overLimit[5] = true;
  radio.OnPursuitRelease(0, 5);
  EXPECT_EQ(r->outcomeTargeted, 1);
  EXPECT_EQ(r->outcomeOverLimit, 1);
  // Without a player aircraft: a living opponent ends with outcome A.
  world.resultCode.erase(0);
  radio.OnPursuitRelease(0, 5);
  EXPECT_EQ(r->outcomeA, 1);
  EXPECT_EQ(r->outcomeTargeted, 0);
  clock.Set(20.0f);
  // An escape reuses the pursuit's time fields. Its start clears the end time, and its end stores
  // the length, 23 - 20 = 3.
  radio.OnEscapeStart(0);
  EXPECT_EQ(r->escapeCount, 1);
  EXPECT_FLOAT_EQ(r->pursuitEndTime, 0.0f);
  clock.Set(23.0f);
  radio.OnEscapeEnd(0);
  EXPECT_FLOAT_EQ(r->pursuitTime, 3.0f);
  EXPECT_FLOAT_EQ(r->pursuitEndTime, 23.0f);
  // An NPC's DFM pursuing the player sets the player's target flag; its end stamps the time.
  world.objs[5].hasDfm = 1;
  world.dfmTarget[5] = 0;
  radio.SetTargetFlag(5, 1);
  EXPECT_EQ(r->targetFlag, 1);
  clock.Set(25.0f);
  radio.SetTargetFlag(5, 0);
  EXPECT_EQ(r->targetFlag, 0);
  EXPECT_FLOAT_EQ(r->targetFlagTime, 25.0f);
  world.dfmTarget.erase(5);
  // The direct target is gone, so the held targets are searched. The -1 has no record and is
  // skipped, which leads to the player at 0.
  world.held[5] = {-1, 0};
  radio.SetTargetFlag(5, 1);
  EXPECT_EQ(r->targetFlag, 1) << "through its first held target with a record";
  radio.SetTargetFlag(99, 0);
  EXPECT_EQ(r->targetFlag, 1) << "no object: no change";
  // The reset clears record 0 and keeps its key.
  radio.Reset(-1);
  EXPECT_EQ(radio.PilotDfm(0), r);
  EXPECT_EQ(r->pursuitCount, 0);
}

TEST_F(RadioSituationTest, TheTenFrameSampleAndItsRollOver) {
  world.player = 0;
  SRadioObj& p = world.Add(0);
  p.isPlayer = p.hasDfm = 1;
  p.dfmFlags = 0x4 | 0x2;  // pursuing, and pursued
  world.Add(7).hasDfm = 1;
  world.objs[7].dfmFlags = 0x1;
  world.Add(8).hasDfm = 1;
  // The player holds objects 7 and 8, so the hold count is 2. Only object 7 carries flag 0x1, so
  // the flagged count is 1.
  world.held[0] = {7, 8};
  world.armsByte = 3;
  world.gauge = 0.7f;
  world.dfmByte = 2;
  radio.BindObjects();
  SRadioPilotDfm* r = radio.PilotDfm(0);
  ASSERT_NE(r, nullptr);
  radio.m_nFrameSlot = 0;
  ActiveFrame(radio);  // the sample at slot 0, then slot 1
  EXPECT_EQ(r->holdCount, 2);
  EXPECT_EQ(r->flaggedHoldCount, 1);
  EXPECT_EQ(r->armsByte, 3);
  EXPECT_FLOAT_EQ(r->dfmGauge, 0.7f);
  EXPECT_EQ(r->dfmByte, 2);
  // The sample lives until the roll-over at the return to slot 0 moves it to the previous.
  for (int i = 0; i < 8; ++i) ActiveFrame(radio);
  EXPECT_EQ(r->holdCount, 2);
  ActiveFrame(radio);
  EXPECT_EQ(r->holdCountPrev, 2);
  EXPECT_EQ(r->flaggedHoldCountPrev, 1);
  EXPECT_EQ(r->armsBytePrev, 3);
  EXPECT_EQ(r->holdCount, 0);
  EXPECT_FLOAT_EQ(r->dfmGauge, 0.0f);
  // A negative gauge stands for no DFM player. The sample then uses 1 for the gauge and 0 for the
  // byte, although the world's byte is still 2.
  world.gauge = -1.0f;
  ActiveFrame(radio);  // the sample of slot 0 without a DFM player
  EXPECT_FLOAT_EQ(r->dfmGauge, 1.0f) << "1 without a DFM player";
  EXPECT_EQ(r->dfmByte, 0);
}

TEST_F(RadioSituationTest, ThePlayersSpecialWeaponMarksItsSlot) {
  world.player = 0;
  world.Add(0).isPlayer = 1;
  world.Add(5);
  // Each pair is an arms id and a state, and its position selects the specialAmmoUsed slot. Id 40
  // fails with state 1 and id 42 with state 0, while id 41 counts.
  world.specials = {{40, 1}, {41, 1}, {42, 0}};
  radio.m_nFrameSlot = 3;
  radio.OnPlayerFire(0, 5, 0, 41);
  EXPECT_EQ(radio.m_situation.specialAmmoUsed[1], 0) << "not the player's shot";
  radio.OnPlayerFire(0, 0, 5, 40);
  EXPECT_EQ(radio.m_situation.specialAmmoUsed[0], 0) << "the first counts only with state 0";
  radio.OnPlayerFire(0, 0, 5, 41);
  radio.OnPlayerFire(0, 0, 5, 42);
  EXPECT_EQ(radio.m_situation.specialAmmoUsed[1], 1);
  EXPECT_EQ(radio.m_situation.specialAmmoUsed[2], 0) << "the third counts only with a nonzero state";
  for (int i = 0; i < 9; ++i) ActiveFrame(radio);
  EXPECT_EQ(radio.m_situation.specialAmmoUsed[1], 1);
  ActiveFrame(radio);
  EXPECT_EQ(radio.m_situation.specialAmmoUsed[1], 0) << "one turn of the frame slot";
}

TEST_F(RadioSituationTest, OnlineBattleNoticesStampTheSidesRecords) {
  MissionClock clock;
  clock.Set(8.0f);
  radio.OnOnlineSpecial(1, 0);  // offline: no online container, nothing
  COrv7RadioOnlineContainer& box = GoOnline();
  SRadioObj& own = world.Add(1);
  own.team = COrv7RadioOnlineContainer::kTeamA;
  own.onlineSlot = 2;
  SRadioObj& foe = world.Add(2);
  foe.team = COrv7RadioOnlineContainer::kTeamB;
  foe.onlineSlot = 5;
  // This link lets the destruction of object 2 be credited to slot 2, the slot of its attacker,
  // object 1.
  foe.attackerId = 1;
  // The second argument selects the time: 1 the approach, 2 the attack. The acting object's side
  // selects the record, so object 1 writes slot 2 and object 2 writes teamRecord.
  radio.OnOnlineSpecial(1, 1);
  radio.OnOnlineSpecial(2, 2);
  radio.OnOnlineSpecial(1, 7);  // no such kind
  EXPECT_EQ(box.slots[2].specialApproachTime, 8.0f);
  EXPECT_EQ(box.teamRecord.specialAttackTime, 8.0f);
  EXPECT_EQ(box.slots[2].specialStartTime, 0.0f);
  clock.Set(9.0f);
  radio.OnOnlineObjectEvent(1, 1);  // our capital object: the team record
  EXPECT_EQ(box.teamRecord.destroyTime, 9.0f);
  EXPECT_EQ(box.teamRecord.destroyTime10, 9.0f);
  radio.OnOnlineObjectEvent(2, 2);  // their base, owned by our slot 2 that attacked it
  EXPECT_EQ(box.slots[2].destroyTime, 9.0f);
  EXPECT_EQ(box.slots[2].dominationOwnedTime, 9.0f);
  clock.Set(10.0f);
  // A team event has no single actor, so one for the own side stamps all slots and one for the
  // other side stamps only teamRecord.
  radio.OnOnlineTeamEvent(COrv7RadioOnlineContainer::kTeamA, 0);
  radio.OnOnlineTeamEvent(COrv7RadioOnlineContainer::kTeamB, 3);
  radio.OnOnlineTeamEvent(3, 0);  // neither side
  for (const SRadioOnlineSlot& s : box.slots) EXPECT_EQ(s.baseEventTime, 10.0f);
  EXPECT_EQ(box.teamRecord.baseEventTime, 0.0f);
  EXPECT_EQ(box.teamRecord.dominationCaptureTime, 10.0f);
  radio.OnOnlineSpawn(1);
  EXPECT_EQ(box.slots[2].spawnTime, 10.0f);
  radio.OnBattleEnd(4);
  EXPECT_EQ(box.battleEndKind, 4);
  // Valid slots are 0 to 15, so 16 is the first value that must be ignored and not used as an
  // index.
  world.objs[1].onlineSlot = 16;  // out of range: no change
  radio.OnOnlineSpawn(1);
  radio.OnOnlineSpecial(1, 0);
  EXPECT_EQ(box.slots[2].specialStartTime, 0.0f);
}
