/*
 * Steps a shot-down bot through its wait on the respawn control and checks where and when it comes
 * back, then tests the battle table and the jump-in table on their own. A respawn draws on
 * process-wide state: the object manager, play mode, session game type, mission control, game info
 * and risk map. The fixture sets that state up before each bot test and resets it afterwards, so
 * tests do not see each other's leftovers. Each bot test then fills in spawn points, adds risk or
 * changes the player's kind, and steps the bot.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/unit/BotRiskMap.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/OnlineHelpers.h"
#include "game/unit/UnitKinds.h"
#include "online/OnlineBattleTable.h"
#include "online/OnlineGameInfo.h"
#include "online/RespawnControl.h"

using namespace ORV;

namespace {

constexpr int32_t kTeamA = 0x20000000;
constexpr int32_t kTeamB = 0x40000000;

SOrv7SpawnPoint Point(int32_t nId, int32_t nTeam, float fX, float fZ) {
  SOrv7SpawnPoint p;
  p.nId = nId;
  p.nTeam = nTeam;
  p.fX = fX;
  p.fZ = fZ;
  p.fHeight = 800.0f;
  p.fYaw = 1.0f;
  return p;
}

// The bot's countdown runs on the respawn control: a shot-down bot waits there, the next step
// after the wait brings it back.
void RespawnAfterWait(COrv7UnitBot& bot) {
  // The first step puts the bot into the wait, and 60 seconds on the control outlast even the 12
  // seconds that one test puts in the battle table. The bot reappears only in its own second step,
  // so the order of the three calls matters.
  bot.Update(0.1f);
  COrv7RespawnControl::GetInstance().Update(60.0f);
  bot.Update(0.1f);
}

class BotUnitTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(objects.get());
    COrv7PlayMode::Set(false, true, false);
    COrv7OnlineSessionSettings::GetInstance().m_nGameType = 1;
    COrv7FlightMissionControl::SetCurrent(&control);
    COrv7RespawnControl::GetInstance().Clear();
    // Slot 3 has to match m_nBotSlot below. Kind 2 there keeps the computer player present; a
    // later test sets kind 3 to make it leave.
    COrv7OnlineGameInfo::GetInstance().SetKind(3, 2);
    // Twenty 32-bit words are the 80 bytes the table accepts. Zeroing them removes waits stored by
    // an earlier test.
    const int32_t zero[20] = {};
    SetOnlineBattleTable(zero, sizeof zero);
    bot.m_nUnitId = 9;
    bot.m_nBotSlot = 3;
    bot.m_nMembers = 1;
    auto* p = new COrv7ObjBase();
    p->m_nUnitId = 9;
    p->m_nMemberIndex = 0;
    // The object carries the bot's unit id, 9, and member index 0, matching m_nMembers = 1. The
    // fixture's member pointer keeps ownership.
    objects->RegisterObj(p, 70);
    member.reset(p);
    bot.SetInitialSide(kTeamA);
    bot.m_uDestruction = 0x2801u;  // shot down
  }
  void TearDown() override {
    // Events for a kTeamA bot go into map 0, which outlives the fixture. Left there, they would
    // steer the spawn choice of the next test.
    COrv7BotRiskMap::ForTeam(0).Clear();
    COrv7FlightMissionControl::SetCurrent(nullptr);
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7OnlineSessionSettings::GetInstance().m_nGameType = 0;
    COrv7RespawnControl::GetInstance().Clear();
    COrv7PlayMode::Set(true, true, false);
    SetCurrentObjManager(nullptr);
  }

  // Declared first and so destroyed last: the member object and the bot go before the manager.
  std::unique_ptr<COrv7ObjManager> objects = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<COrv7ObjBase> member;
  COrv7FlightMissionControl control;
  COrv7UnitBot bot;
};

TEST_F(BotUnitTest, OneEligibleSpawnPointIsAlwaysTaken) {
  for (int i = 0; i < 10; ++i) COrv7BotRiskMap::ForTeam(0).AddEventAt({5000.0f, 800.0f, -300.0f, 1.0f}, 0.0f);
  // Both kTeamB points lie within 20 units of the bot, while its own is about 5009 away and
  // carries ten risk events. Neither distance nor risk may make it take another team's point.
  control.m_spawnPoints = {Point(1, kTeamB, 10.0f, 0.0f), Point(2, kTeamA, 5000.0f, -300.0f),
                           Point(3, kTeamB, 20.0f, 0.0f)};
  for (int i = 0; i < 8; ++i) {
    // Each respawn moves the bot and ends its shot-down state, so both are put back. Repeating the
    // round would expose a choice that varies.
    bot.m_uDestruction = 0x2801u;
    bot.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    RespawnAfterWait(bot);
    EXPECT_EQ(bot.m_current.m_vPosition.x, 5000.0f);
    EXPECT_EQ(bot.m_current.m_vPosition.y, 800.0f);
    EXPECT_EQ(bot.m_current.m_vPosition.z, -300.0f);
    EXPECT_NE(bot.GetHoldReasons() & COrv7UnitPlayer::kRespawn, 0u);
    EXPECT_EQ(bot.m_uActionFlags & 0x3u, 0x3u);
    EXPECT_EQ(bot.GetFlags() & (COrv7Unit::kBotRespawn | COrv7Unit::kBotAircraftChosen | COrv7Unit::kBotKeepLife), 0u);
    EXPECT_NE(bot.GetFlags() & COrv7Unit::kAppeared, 0u);
  }
}

TEST_F(BotUnitTest, RiskChoosesBetweenNearestAndSecondNearest) {
  // Listed out of distance order: from the origin point 2 is nearest at 100, point 3 second at
  // 1000 and point 1 last at 3000.
  control.m_spawnPoints = {Point(1, kTeamA, 3000.0f, 0.0f), Point(2, kTeamA, 100.0f, 0.0f),
                           Point(3, kTeamA, 1000.0f, 0.0f)};
  RespawnAfterWait(bot);
  EXPECT_EQ(bot.m_current.m_vPosition.x, 100.0f) << "no risk: the nearest";
  // Ten events on the nearest point: full risk.
  for (int i = 0; i < 10; ++i) COrv7BotRiskMap::ForTeam(0).AddEventAt({100.0f, 800.0f, 0.0f, 1.0f}, 0.0f);
  // The second half depends on the risk being exactly 1, so the test stops here if ten events do
  // not reach it.
  ASSERT_EQ(COrv7BotRiskMap::ForTeam(0).GetRisk({100.0f, 800.0f, 0.0f, 1.0f}), 1.0f);
  bot.m_uDestruction = 0x2801u;
  bot.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  RespawnAfterWait(bot);
  EXPECT_EQ(bot.m_current.m_vPosition.x, 1000.0f) << "full risk: the second nearest";
}

TEST_F(BotUnitTest, BotWaitsWithoutPointsOrWhenItsPlayerLeft) {
  const int32_t table[20] = {0, 0, 0, 0, 12};
  ASSERT_TRUE(SetOnlineBattleTable(table, sizeof table));
  // Balance class 1 waits word 4 of the table.
  static const SOrv7RespawnWorld s_world = [] {
    SOrv7RespawnWorld w;
    w.pfnBalanceClass = [](int32_t) { return 1; };
    return w;
  }();
  COrv7RespawnControl::SetWorld(&s_world);
  bot.Update(0.1f);
  COrv7RespawnControl::SetWorld(nullptr);
  EXPECT_NE(bot.GetFlags() & COrv7Unit::kBotRespawn, 0u);
  // The same step starts the wait and counts it down: 12 - 0.1 = 11.9.
  EXPECT_NEAR(bot.m_fRespawnTime, 11.9f, 1e-4f);
  EXPECT_EQ(bot.GetFlags() & COrv7Unit::kAppeared, 0u) << "no spawn point: waits";
  control.m_spawnPoints = {Point(1, kTeamA, 10.0f, 0.0f)};
  COrv7OnlineGameInfo::GetInstance().SetKind(3, 3);
  bot.Update(0.1f);
  EXPECT_EQ(bot.GetFlags() & COrv7Unit::kAppeared, 0u) << "the computer player left";
  COrv7OnlineGameInfo::GetInstance().SetKind(3, 2);
  RespawnAfterWait(bot);
  EXPECT_NE(bot.GetFlags() & COrv7Unit::kAppeared, 0u);
}

TEST(OnlineHelpers, BattleTableTakesExactly80Bytes) {
  // One word more than the table holds, so the 81-byte call still points at 84 readable bytes.
  int32_t values[21];
  for (int32_t i = 0; i < 21; ++i) values[i] = 100 + i;
  EXPECT_FALSE(SetOnlineBattleTable(values, 79));
  EXPECT_FALSE(SetOnlineBattleTable(values, 81));
  EXPECT_FALSE(SetOnlineBattleTable(nullptr, 80));
  // Word 4 would read 104 had one of the refused calls stored its data.
  EXPECT_NE(GetOnlineBattleTable()[4], 104);
  EXPECT_TRUE(SetOnlineBattleTable(values, 80));
  EXPECT_EQ(GetOnlineBattleTable()[4], 104);
  EXPECT_EQ(GetOnlineBattleTable()[19], 119);
  // No fixture cleans up after this test, so the shared table is zeroed here.
  const int32_t zero[20] = {};
  SetOnlineBattleTable(zero, 80);
}

TEST(OnlineHelpers, JumpInTableStoresByHeader) {
  SOrv7JumpInTable table;
  ClearJumpInTable(table);
  EXPECT_FALSE(IsJumpInTableFull(table));
  SOrv7JumpInEntry e;
  for (int32_t nHeader : {16, 17, -1, -2, 1000}) {
    e.nHeader = nHeader;
    EXPECT_FALSE(StoreJumpInEntry(table, e)) << nHeader;
  }
  for (int32_t i = 0; i < 8; ++i) {
    // Each entry covers two players, and header / 2 selects it. The headers run 0, 3, 4, 7 up to
    // 15, so even and odd ones both occur and all eight entries fill.
    e.nHeader = 2 * i + (i & 1);
    // Only the second player of the reused entry is written. Player 15 is therefore entry 7's
    // second player with team 7, while player 14, its first, keeps team 0.
    e.aPlayers[1].nTeam = i;
    EXPECT_TRUE(StoreJumpInEntry(table, e));
  }
  EXPECT_TRUE(IsJumpInTableFull(table));
  ASSERT_NE(GetJumpInPlayer(table, 15), nullptr);
  EXPECT_EQ(GetJumpInPlayer(table, 15)->nTeam, 7);
  EXPECT_EQ(GetJumpInPlayer(table, 14)->nTeam, 0);
  EXPECT_EQ(GetJumpInPlayer(table, 16), nullptr);
  EXPECT_EQ(GetJumpInPlayer(table, -1), nullptr);
  ClearJumpInTable(table);
  // A cleared entry holds 16, one past the last valid player number, which StoreJumpInEntry
  // refuses as a header.
  EXPECT_EQ(table.aEntries[3].nHeader, 16);
  EXPECT_EQ(GetJumpInPlayer(table, 7)->nTeam, 0);
}

}  // namespace
