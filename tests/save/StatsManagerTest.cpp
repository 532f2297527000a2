/*
 * Sends game events to the statistics manager and checks which counters of the running save record
 * they change. The fixture installs a fake mission, sets the sequence mode and the current
 * aircraft, and only then calls Begin; the events of a test come after that. Whether an event
 * counts depends on the mode, the mission phase, the suspension and the mission being there at
 * all. Manager, property object, setup record and save record are global, so what a test changes
 * is put back in TearDown.
 */
#include <gtest/gtest.h>

#include "fakes/SkillTables.h"
#include "save/CurrentSetup.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/BattleRoyalPoint.h"
#include "save/StatsManager.h"
#include "save/progression/GameStats.h"
#include "save/progression/SkillManager.h"

namespace {

// A mission that runs with the player flying aircraft (5 << 16) | 1.
struct Mission {
  static inline bool bOnline = false;
  static inline int32_t nPhase = 1;
  // Describes the mission through callbacks that capture nothing, so the phase and the online
  // switch are static and can change while a test runs. The aircraft id keeps its base number in
  // the upper 16 bits: (5 << 16) | 1 has base 5, the number under which the sorties are counted.
  static SOrv7StatsWorld Make() {
    SOrv7StatsWorld w;
    w.pfnMissionRunning = [] { return true; };
    w.pfnMissionPhase = [] { return nPhase; };
    w.pfnHasMissionRecord = [] { return true; };
    w.pfnMissionId = [] { return 40; };
    w.pfnIsOnline = [] { return bOnline; };
    w.pfnMissionRules = [] { return false; };
    w.pfnPlayerAircraft = [](int32_t* pn, bool* pb, uint32_t* pu) {
      *pn = (5 << 16) | 1;
      *pb = false;
      *pu = 3;
      return true;
    };
    w.pfnPlayerSlot = [] { return 0; };
    return w;
  }
};

struct StatsManagerTest : ::testing::Test {
  // The world must stand before Begin. The old mode and setup word are kept, since they belong to
  // objects that outlive the test.
  void SetUp() override {
    Mission::bOnline = false;
    Mission::nPhase = 1;
    COrv7GameStats::SetWorld(Mission::Make());
    GetSaveRecord().Reset();
    m_nSavedKind = COrv7Property::GetInstance().m_nSequenceMode;
    COrv7Property::GetInstance().m_nSequenceMode = 2;
    m_nSavedAircraft = GetCurrentSetupRecord().anWord[5];
    GetCurrentSetupRecord().anWord[5] = (5 << 16) | 1;
    manager.Begin();
  }
  // End comes first, while the fake mission is still installed; the globals are restored after
  // that.
  void TearDown() override {
    manager.End();
    COrv7GameStats::SetWorld(SOrv7StatsWorld{});
    COrv7Property::GetInstance().m_nSequenceMode = m_nSavedKind;
    GetCurrentSetupRecord().anWord[5] = m_nSavedAircraft;
    GetSaveRecord().Reset();
  }
  COrv7StatsManager& manager = COrv7StatsManager::GetInstance();
  // Refers to the statistics inside the running save record, not to a copy, so the checks see what
  // the manager writes, and GetSaveRecord().Reset() clears it.
  COrv7SavePropertyStats& stats = GetSaveRecord().GetStats();
  int32_t m_nSavedKind = 0;
  int32_t m_nSavedAircraft = 0;
};

// In the rows that count, each event adds exactly 1, and the update of 1.0 adds one full second to
// stat 10001. Mode 4, phase 3 and a set suspension each stop the counting on their own; the other
// two values of those rows would let it through.
TEST_F(StatsManagerTest, ReplaysMenusAndSuspensionCountNothing) {
  const struct {
    int32_t nKind, nPhase, nSuspended;
    bool bCounts;
  } cases[] = {{2, 1, 0, true}, {4, 1, 0, false}, {2, 3, 0, false}, {2, 1, 1, false}, {1, 2, 0, true}};
  for (const auto& c : cases) {
    stats.Reset();
    // Begin starts a new mission for each row. Without it the sortie of an earlier row would
    // already be noted and the next one not counted.
    manager.Begin();
    COrv7Property::GetInstance().m_nSequenceMode = c.nKind;
    Mission::nPhase = c.nPhase;
    manager.SetSuspended(c.nSuspended);
    manager.OnDfmStart();
    manager.OnDirectShoot();
    manager.OnSortie();
    manager.Update(1.0f);
    EXPECT_EQ(stats.GetStat(3001), c.bCounts ? 1 : 0) << c.nKind << " " << c.nPhase << " " << c.nSuspended;
    EXPECT_EQ(stats.GetStat(10001), c.bCounts ? 1 : 0);
    EXPECT_EQ(stats.GetAircraftSorties(5), c.bCounts ? 1 : 0);
  }
  // Without a mission nothing counts either.
  COrv7GameStats::SetWorld(SOrv7StatsWorld{});
  COrv7Property::GetInstance().m_nSequenceMode = 2;
  manager.SetSuspended(0);
  manager.OnDfmStart();
  // The 1 is left from the last row, which counts. A start counted without a mission would make it
  // 2.
  EXPECT_EQ(stats.GetStat(3001), 1);
}

// Play time is counted in whole seconds and the rest is carried on: 1.0 + 1.5 gives 2 in the
// record and 0.5 in the accumulator. The second OnSortie in the same mission adds nothing.
TEST_F(StatsManagerTest, FlightSecondsAndOneSortiePerSortie) {
  manager.OnSortie();
  manager.OnSortie();
  EXPECT_EQ(stats.GetAircraftSorties(5), 1);
  EXPECT_EQ(stats.GetAircraftCountersAt(0)->anCounter[0], 1);
  manager.Update(1.0f);
  manager.Update(1.5f);
  EXPECT_EQ(stats.GetStat(10001), 2);
  EXPECT_FLOAT_EQ(manager.GetGameStats()->GetPlaySecondAccumulator(), 0.5f);
  EXPECT_EQ(stats.GetStat(7011), 0);  // offline
  COrv7GameStats* pBefore = manager.GetGameStats();
  // A second Begin without End keeps the same object and clears its mission state, so pointers to
  // it stay valid. End removes it, and GetGameStats returns null from then on.
  manager.Begin();
  EXPECT_EQ(manager.GetGameStats(), pBefore);
  EXPECT_FLOAT_EQ(pBefore->GetPlaySecondAccumulator(), 0.0f);
  manager.OnMissionEnd();
  manager.End();
  EXPECT_EQ(manager.GetGameStats(), nullptr);
  manager.OnPlayerLeft(3);  // without the mission's objects: nothing
}

// Stat 9001 counts versus sorties flown with the special skill in the deck. It starts at 8, the
// first mission makes it 9, and the tenth sets it back to 0, puts skill 70 into state one and
// registers it as new.
TEST_F(StatsManagerTest, TheTenthVersusSortieWithTheSpecialSkillUnlocksIt) {
  Mission::bOnline = true;  // versus: online without mission rules
  fakes::SkillRow special{70};
  special.nCondition = 5;
  fakes::LoadedSkills skills({special});
  COrv7SkillManager skillManager;
  const int32_t anDeck[6] = {70, -1, -1, -1, -1, -1};
  skillManager.SetDeck(0, anDeck);
  // The manager is a local of this test, so the global pointer to it has to be cleared before the
  // test ends.
  COrv7SkillManager::SetInstance(&skillManager);
  GetSaveRecord().GetOnline().SetSkillState(70, 2);
  stats.AddStat(9001, 8);
  manager.Update(0.1f);
  EXPECT_EQ(stats.GetStat(9001), 9);
  // Guards against counting per update: the second update of the same mission must leave 9, or the
  // skill would unlock within one flight.
  manager.Update(0.1f);  // once per mission
  EXPECT_EQ(stats.GetStat(9001), 9);
  EXPECT_FALSE(GetSaveRecord().GetOnline().IsSkillStateOne(70));
  manager.Begin();
  manager.Update(0.1f);
  EXPECT_EQ(stats.GetStat(9001), 0);
  EXPECT_TRUE(GetSaveRecord().GetOnline().IsSkillStateOne(70));
  EXPECT_EQ(stats.GetNewSkill(0), 70);
  // The versus sortie is counted by the update, once a mission.
  EXPECT_EQ(stats.GetAircraftSorties(5), 2);
  COrv7SkillManager::SetInstance(nullptr);
}

// One kill can raise several counters at once: here the kill stat 2001, stat 3002 for a kill
// inside a DFM, the kills of the aircraft, and four of the aircraft's own counters. The teammate
// kill in between differs in bOtherTeam alone and must leave them at 1.
TEST_F(StatsManagerTest, KillsBattleEndsAndWeaponUse) {
  SOrv7KillFacts kill;
  kill.bAttackerIsPlayer = kill.bVictimDestroyed = kill.bOtherTeam = true;
  kill.bLeadTarget = true;
  kill.nWeaponHistory = 1;
  kill.bInDfm = true;
  manager.OnKill(kill);
  kill.bOtherTeam = false;  // a teammate: not counted
  manager.OnKill(kill);
  EXPECT_EQ(stats.GetStat(2001), 1);
  EXPECT_EQ(stats.GetStat(3002), 1);
  // Asked with 5 << 16 although the player flies (5 << 16) | 1: the lower half of the id doesn't
  // matter for the lookup.
  EXPECT_EQ(stats.GetAircraftKills(5 << 16), 1);
  const COrv7SavePropertyStats::AircraftCounters* p = stats.GetAircraftCountersAt(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->anCounter[2], 1);
  EXPECT_EQ(p->anCounter[6], 1);
  EXPECT_EQ(p->anCounter[9], 1);
  EXPECT_EQ(p->anCounter[11], 1);
  manager.OnPlayerFire(0, true, 3, 2);
  EXPECT_EQ(p->anCounter[22], 1);
  manager.OnObjectDestroyed(true, false, 0, false);
  EXPECT_EQ(p->anCounter[1], 1);
  // Result stats of a battle are for online play, so offline 4003 stays 0.
  manager.OnBattleEnd(1);  // offline: only noted
  EXPECT_EQ(stats.GetStat(4003), 0);
}


// A free mission's hits and destructions reach the experience manager: the player's kill is
// word 21 of slot 0, his own loss word 22 and the record's dead-num; a replay counts none.
TEST_F(StatsManagerTest, HitsAndDestructionsReachTheExperienceManager) {
  // Mode 2 is the free mission and mode 4 the replay. Both run through the same events, so the
  // mode alone explains the different results.
  for (const int32_t nKind : {2, 4}) {
    COrv7Property::GetInstance().m_nSequenceMode = nKind;
    stats.Reset();
    manager.Begin();
    ASSERT_NE(manager.GetExpManager(), nullptr);
    SOrv7HitFacts hit;
    hit.nAttackerSlot = 0;
    hit.bAttackerAircraft = hit.bAttackerIsPlayer = true;
    hit.bOtherTeam = true;
    hit.nWeaponKind = 6;
    hit.fDamage = 40.0f;
    // 40 damage without the destroyed flag is no kill. The same hit is sent again with the flag
    // set, and this second one counts.
    manager.OnHit(hit, false, nullptr, nullptr);
    EXPECT_EQ(manager.GetExpManager()->GetWord(0, 21), 0) << "a hit that leaves the target alive is no kill";
    hit.bTargetDestroyed = true;
    manager.OnHit(hit, false, nullptr, nullptr);
    SOrv7DestroyFacts loss;
    loss.nSlot = 0;
    loss.bIsPlayer = loss.bPlayerAircraft = true;
    manager.OnObjectDestroyed(loss, false, false, SOrv7RoyalObject{}, nullptr);
    const bool bCounts = nKind == 2;
    EXPECT_EQ(manager.GetExpManager()->GetWord(0, 21), bCounts ? 1 : 0) << nKind;
    EXPECT_EQ(manager.GetExpManager()->GetWord(0, 22), bCounts ? 1 : 0) << nKind;
    const COrv7SavePropertyStats::AircraftCounters* p = stats.GetAircraftCountersAt(0);
    // In the replay nothing was counted, so there may be no entry for the aircraft and the pointer
    // can be null; that reads as 0.
    EXPECT_EQ(p ? p->anCounter[1] : 0, bCounts ? 1 : 0) << nKind;
  }
}

}  // namespace
