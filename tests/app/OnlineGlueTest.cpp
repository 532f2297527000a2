/*
 * Checks the glue between the game's online code and the platform: the friend query, and the calls
 * that InstallOnlineHooks puts in place for the net game. The friend tests run a begin, step and
 * count cycle over ids built bit by bit. The others install the hooks, prepare a lobby, the save
 * record or the mission and aircraft tables, and compare what comes out. The query, save record,
 * hooks and simulated Steam state outlive a single test, so each test that changes them resets
 * them before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/EngineHooks.h"
#include "app/OnlineGlue.h"
#include "online/NetGame.h"
#include "online/netgame/RoomSettings.h"
#include "game/object/info/AircraftInformation.h"
#include "online/OnlineGameInfo.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "ui/online/LobbyMissionTable.h"
#include "steam/matchmaking.h"
#include "steam/sim.h"
#include "steam/sim_matchmaking.h"

namespace {

// Packs the universe from bit 56, the type from bit 52, the instance from bit 32 and the account
// into the low 32 bits, so FriendId(1, 1, 42) is 0x011000010000002A. Nothing is masked: a type
// above 15 would spill into the universe.
uint64_t FriendId(uint32_t uType, uint32_t uInstance, uint32_t uAccount, uint32_t uUniverse = 1) {
  return (uint64_t(uUniverse) << 56) | (uint64_t(uType) << 52) | (uint64_t(uInstance) << 32) | uAccount;
}

TEST(OnlineGlueTest, FriendIdValidity) {
  struct Case {
    uint64_t nId;
    bool bValid;
  };
  // The rule depends on the type: type 1 takes instance 4 but not 5 and needs an account, type 7
  // needs instance 0, type 3 takes instance 9 but no zero account, and type 2 passes with account
  // 0. Types 0 and 11 fail, as do universes 0, 5 and 0x80.
  const Case cases[] = {
      {FriendId(1, 1, 42), true},  {FriendId(1, 4, 42), true},  {FriendId(1, 5, 42), false}, {FriendId(1, 1, 0), false},
      {FriendId(7, 0, 42), true},  {FriendId(7, 1, 42), false}, {FriendId(3, 9, 42), true},  {FriendId(3, 0, 0), false},
      {FriendId(0, 0, 42), false}, {FriendId(11, 0, 42), false}, {FriendId(2, 0, 0), true},  {FriendId(1, 1, 42, 0), false},
      {FriendId(1, 1, 42, 5), false}, {FriendId(1, 1, 42, 0x80), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidFriendId(c.nId), c.bValid) << std::hex << c.nId;
}

int32_t RunFriendQuery() {
  EXPECT_EQ(FriendListBegin(), 0);
  EXPECT_EQ(FriendListGetCount(), -1);
  int32_t n = 1;
  // A step returns 1 while there is more to do and 0 at the end, and the count stays -1 until
  // then. The bound of 16 makes a query that never finishes fail the check below instead of
  // hanging.
  for (int i = 0; i < 16 && n == 1; ++i) {
    EXPECT_EQ(FriendListGetCount(), -1);
    n = FriendListStep();
  }
  EXPECT_EQ(n, 0);
  return FriendListGetCount();
}

TEST(OnlineGlueTest, FriendQueryCountsValidIdsOfTheFirst64) {
  steamsim::ResetMatchmaking();
  // Only the first and fourth ids are valid, hence 2 below, while the platform count still covers
  // all five entries.
  std::vector<uint64_t> friends = {FriendId(1, 1, 10), FriendId(1, 5, 11), FriendId(7, 1, 12), FriendId(7, 0, 13), 0};
  steamsim::SetFriends(friends);
  EXPECT_EQ(RunFriendQuery(), 2);
  EXPECT_EQ(COrv7FriendListQuery::GetInstance().GetPlatformCount(), 5);
  // More friends than the table holds: only its 64 entries are read.
  friends.clear();
  for (uint32_t i = 0; i < 100; ++i) friends.push_back(FriendId(1, 1, 100 + i));
  steamsim::SetFriends(friends);
  EXPECT_EQ(RunFriendQuery(), 64);
  // Cancelling drops a finished result too: the count returns to -1 and the table is gone.
  FriendListCancel();
  EXPECT_EQ(FriendListGetCount(), -1);
  EXPECT_EQ(COrv7FriendListQuery::GetInstance().GetTable(), nullptr);
  steamsim::ResetMatchmaking();
}

TEST(OnlineGlueTest, QueryStatesAndReset) {
  COrv7FriendListQuery& q = COrv7FriendListQuery::GetInstance();
  q.Begin();
  q.Reset();
  // An idle query also answers 0, so that value alone does not prove that a query ran.
  EXPECT_EQ(q.Step(), 0);  // idle
  q.Begin();
  ASSERT_EQ(q.Step(), 1);
  EXPECT_EQ(q.GetState(), 3);
  q.Reset();
}

// The net game's lobby-data writer, as the app installs it, read back from the stand-in.
TEST(OnlineGlueTest, RoomSettingsAsLobbyData) {
  steamsim::ResetMatchmaking();
  // Steam lets only a lobby's owner write its data, so the current user is the id the lobby is
  // made with.
  steamsim::SetUserId(0x0110000100000301ull);
  const uint64_t l = steamsim::MakeLobby(0x0110000100000301ull, 8, k_ELobbyTypePublic);
  InstallOnlineHooks();
  ASSERT_NE(GetNetGameCalls().pfnWriteLobbyData, nullptr);
  SOrv7RoomSettings s{};
  s.nRule = 2;
  s.nMission = 4;
  s.nTimeLimit = 10;
  s.nSkills = 1;
  s.nJoinAllowed = 1;
  s.nRoyaleRule = 1;
  s.nRoyaleTarget = 3000;
  s.nCatalog = 2;
  s.nContentMap = 2;
  EXPECT_TRUE(GetNetGameCalls().pfnWriteLobbyData(l, s, 1011));
  // The keys don't follow the field names: nRule goes out as MISSION_ID and nMission as STAGE_ID.
  // MATCHING_VER is the call's third argument, and every value is decimal text.
  const std::pair<const char*, const char*> want[] = {
      {"MATCHING_VER", "1011"}, {"ENABLE_JOIN", "1"},     {"MISSION_ID", "2"},      {"STAGE_ID", "4"},
      {"ENABLE_SKILL", "1"},    {"DLC_CATALOG_NO", "2"}, {"DLC_MAP", "2"},         {"TIME_LIMIT", "10"},
      {"DEATHMATCH_RULE", "1"}, {"DEATHMATCH_POINT", "3000"},
  };
  for (const auto& [k, v] : want) EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(l, k), v) << k;
  SetNetGameCalls({});
  steamsim::SetUserId(0x0110000100000001ull);
  steamsim::ResetMatchmaking();
}

// The local player as the app gives it to the room: the selected deck's skills, the statistics'
// level and the campaign-cleared flag of the save data.
TEST(OnlineGlueTest, LocalPlayerFromTheSaveData) {
  COrv7SaveProperty& save = GetSaveRecord();
  save.Reset();
  InstallOnlineHooks();
  ASSERT_NE(GetNetGameCalls().pfnLocalPlayer, nullptr);
  COrv7SavePropertyOnline& online = save.GetOnline();
  online.SetSelectedSkillDeck(2);
  // Skills 0 to 254 fit the room's byte; -1, 255 and 1000 all become 0xFF. Plain truncation would
  // turn 1000 into 232.
  const int32_t anDeck[6] = {7, -1, 0, 254, 255, 1000};
  for (int32_t i = 0; i < 6; ++i) online.SetDeckSkill(2, i, anDeck[i]);
  // Reading the wrong deck would put 9 in slot 0 instead of 7.
  online.SetDeckSkill(0, 0, 9);  // another deck
  uint8_t aby[6] = {}, nLevel = 77, nFlags = 77;
  GetNetGameCalls().pfnLocalPlayer(aby, &nLevel, &nFlags);
  const uint8_t want[6] = {7, 0xFF, 0, 254, 0xFF, 0xFF};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(aby[i], want[i]) << "slot " << i;
  EXPECT_EQ(nLevel, save.GetStats().GetLevel());
  EXPECT_EQ(nFlags, 0) << "the campaign not cleared";
  save.GetCampaign().m_nClearCount = 1;
  GetNetGameCalls().pfnLocalPlayer(aby, &nLevel, &nFlags);
  EXPECT_EQ(nFlags, 1);
  save.Reset();
  SetNetGameCalls({});
}

// The bots' aircraft as the app chooses them: the property's choice over the room's mission play
// type and class limits.
TEST(OnlineGlueTest, BotAircraftByTheRoomsMissionAndClassLimits) {
  lobbytest::MissionTable missions({{501, 1, 2, 0, 1}, {502, 1, 3, 0, 3}});
  std::vector<ORV::SAircraftInfoRecord> records(3);
  const int32_t anBase[3] = {1, 6, 18}, anCategory[3] = {0, 0, 1};
  // Four header words, the third holding the record count, then the records back to back. The
  // vector counts words, so the attach call multiplies by 4 to pass bytes.
  std::vector<uint32_t> table(4 + records.size() * sizeof(ORV::SAircraftInfoRecord) / 4, 0u);
  table[2] = static_cast<uint32_t>(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    // The base number sits in the high half and the variant in the low: base 6, variant 1 is
    // 393217.
    records[i].nAircraftId = anBase[i] << 16 | 1;
    records[i].anParam[0] = anCategory[i];
  }
  std::memcpy(&table[4], records.data(), records.size() * sizeof(ORV::SAircraftInfoRecord));
  ORV::COrv7AircraftInformation aircraft(table.data(), table.size() * 4);
  ASSERT_TRUE(aircraft.IsAttached());
  ORV::COrv7AircraftInformation::SetInstance(&aircraft);
  COrv7OnlineGameInfo::GetInstance().Initialize();
  SOrv7OnlinePlayerRecord mate;
  mate.nKind = 1, mate.nTeam = 0, mate.nBaseNumber = 18, mate.nVariant = 1;
  COrv7OnlineGameInfo::GetInstance().SetPlayer(0, mate);
  InstallOnlineHooks();
  struct Case {
    int32_t nMission;
    int32_t anLimit[4];
    int32_t nAircraft;
  } const cases[] = {
      {2, {0, 0, 0, 0}, 6 << 16 | 1},  {2, {2, 0, 0, 0}, 3 << 16 | 1},  {2, {3, 0, 0, 0}, 18 << 16 | 1},
      {2, {3, 2, 0, 0}, 20 << 16 | 1}, {2, {3, 3, 3, 3}, 6 << 16 | 1},  {3, {3, 3, 3, 0}, 27 << 16 | 1},
      {9, {3, 0, 0, 0}, 1 << 16 | 1},  // a mission the table lacks
  };
  for (const Case& c : cases) {
    SOrv7RoomSettings room{};
    room.nRule = 1;
    room.nMission = c.nMission;
    std::memcpy(room.anClassLimit, c.anLimit, sizeof room.anClassLimit);
    EXPECT_EQ(COrv7Property::GetInstance().SelectBotAircraft(3, &room), c.nAircraft)
        << "mission " << c.nMission << " limits " << c.anLimit[0] << c.anLimit[1];
  }
  COrv7Property::SetBotAircraftFactsRoutine(nullptr);
  COrv7NetGame::SetBotAircraftChoice(nullptr);
  COrv7OnlineGameInfo::GetInstance().Initialize();
  // The instance is a local of this test, so it must be unset before the test returns.
  ORV::COrv7AircraftInformation::SetInstance(nullptr);
  SetNetGameCalls({});
}

}  // namespace
