// The online aircraft defaults in a host's room: the property's answers and the computer players
// the battle start makes read the room's mission through the online hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/EngineHooks.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/unit/UnitKinds.h"
#include "game/object/info/AircraftInformation.h"
#include "online/NetGameRoomFixture.h"
#include "online/OnlineGameInfo.h"
#include "online/netgame/MemberParams.h"
#include "online/netgame/StartSync.h"
#include "save/Property.h"
#include "ui/online/LobbyMissionTable.h"

namespace {

using namespace netgametest;

// Fixture for a host's room with a two-aircraft table built in memory. The aircraft table, online
// game info, hooks and start sync are reached through static state, so whatever SetUp and the
// tests install there, TearDown has to take out again.
class OnlineRoomAircraftTest : public NetGameRoomTest {
protected:
  void SetUp() override {
    NetGameRoomTest::SetUp();
    AsHostWithBlocks();
    // An aircraft id carries the base number in its upper 16 bits, so 6 << 16 | 1 is 393217. The
    // two first weapons, 31 and 37, differ so that a weapon id tells which record answered.
    std::vector<ORV::SAircraftInfoRecord> records(2);
    records[0].nAircraftId = 1 << 16 | 1, records[0].anWeaponId[0] = 31;
    records[1].nAircraftId = 6 << 16 | 1, records[1].anWeaponId[0] = 37;
    // The image is four header words followed by the records, with the record count in word 2. The
    // size is counted in 32-bit words here and passed on in bytes below.
    table.assign(4 + records.size() * sizeof(ORV::SAircraftInfoRecord) / 4, 0u);
    table[2] = static_cast<uint32_t>(records.size());
    std::memcpy(&table[4], records.data(), records.size() * sizeof(ORV::SAircraftInfoRecord));
    // The buffer is a fixture member and not a local, so it outlives the information object, which
    // TearDown deletes.
    pAircraft = new ORV::COrv7AircraftInformation(table.data(), table.size() * 4);
    ORV::COrv7AircraftInformation::SetInstance(pAircraft);
    COrv7OnlineGameInfo::GetInstance().Initialize();
    InstallOnlineHooks();
  }
  // A rule-4 room of two players, on teams 0 and 1, and one bot, class limit 2 in the first class,
  // ready to start its battle.
  void StartTwoPlayerRoomWithABot() {
    // Starting from default settings keeps a value of an earlier case from leaking into this one,
    // since the settings live in the room's own parameters.
    Settings() = SOrv7RoomSettings{};
    Settings().nRule = 4;
    Settings().nMission = 1;
    Settings().nBots = 1;
    Settings().nSkills = 2;
    Settings().anClassLimit[0] = 2;
    KELV::CKelvSteamRoomParam& room = players[0].Core().SteamRoom();
    room.m_nMaxMembers = 4;
    // Only the first two of the sixteen member slots are occupied. The rest are written too, so
    // that no status from an earlier setup counts as a player.
    for (int32_t i = 0; i < 16; ++i) room.GetMember(i)->m_nStatus = i < 2 ? 16 : 0;
    for (int32_t i = 0; i < 2; ++i) {
      SOrv7UserBlock& b = *GetUserBlock(i);
      InitUserBlock(b);
      b.nTeam = i, b.nSquad = 0, b.nNumber = 0, b.nPosition = 0, b.nGameState = 1;
    }
    // A battle start fills the player records and uses the start sync. Both are put back here
    // because a test may call this helper once per case.
    COrv7OnlineGameInfo::GetInstance().Initialize();
    COrv7NetGame::GetStartSync().Release();
  }
  // The routines and the online source are unhooked first, and the table's instance is cleared
  // before the table is deleted, so that nothing can reach freed memory through them. The base
  // fixture goes down last, mirroring SetUp.
  void TearDown() override {
    COrv7Property::SetOnlineAircraftRoutines(nullptr, nullptr);
    COrv7Property::SetBotAircraftFactsRoutine(nullptr);
    COrv7NetGame::SetBotAircraftChoice(nullptr);
    COrv7PlayMode::SetOnlineSource(nullptr);
    COrv7OnlineGameInfo::GetInstance().Initialize();
    ORV::COrv7AircraftInformation::SetInstance(nullptr);
    delete pAircraft;
    COrv7NetGame::GetStartSync().Release();
    NetGameRoomTest::TearDown();
  }
  // Views the room's raw game parameter as its settings. It is a reference, so an assignment
  // through it changes the room itself and is what the hooks read next.
  SOrv7RoomSettings& Settings() { return *reinterpret_cast<SOrv7RoomSettings*>(COrv7NetGame::GetRoomGameParam()); }
  std::vector<uint32_t> table;
  ORV::COrv7AircraftInformation* pAircraft = nullptr;
};

TEST_F(OnlineRoomAircraftTest, TheRoomsMissionGivesTheDefaultAircraftAndTheBotsWeapon) {
  // Mission 2 of rule 2: default aircraft 6, aircraft 1 flies weapon 45; mission 3 lists nothing.
  lobbytest::MissionTable missions({{601, 2, 2, 0, 0, 6, 1, 45}, {602, 2, 3}});
  EXPECT_EQ(COrv7Property::GetOnlineArmsId(1 << 16 | 1), 31) << "the room names no mission yet: the first weapon";
  struct Case {
    int32_t nMission;
    int32_t nDefault, nBotWeapon;
  } const cases[] = {{2, 6 << 16 | 1, 45}, {3, 1 << 16 | 1, 31}, {9, 1 << 16 | 1, 31}};
  for (const Case& c : cases) {
    Settings() = SOrv7RoomSettings{};
    Settings().nRule = 2;
    Settings().nMission = c.nMission;
    Settings().nBots = 1;
    Settings().nSkills = 2;
    KELV::CKelvSteamRoomParam& room = players[0].Core().SteamRoom();
    room.m_nMaxMembers = 4;
    for (int32_t i = 0; i < 16; ++i) room.GetMember(i)->m_nStatus = i < 2 ? 16 : 0;
    for (int32_t i = 0; i < 2; ++i) {
      SOrv7UserBlock& b = *GetUserBlock(i);
      InitUserBlock(b);
      b.nTeam = 2, b.nSquad = 8, b.nGameState = 1;
    }
    EXPECT_EQ(COrv7Property::GetOnlineDefaultAircraftId(), c.nDefault) << "mission " << c.nMission;
    EXPECT_EQ(COrv7Property::GetOnlineArmsId(6 << 16 | 1), 37) << "aircraft 6 is not in the list";
    EXPECT_EQ(COrv7Property::GetOnlineArmsId(1 << 16 | 1), c.nBotWeapon) << "mission " << c.nMission;
    // Aircraft 9 has neither a record nor a mission entry, so no first weapon can be taken and the
    // answer is the fixed 24.
    EXPECT_EQ(COrv7Property::GetOnlineArmsId(9 << 16 | 1), 24) << "an aircraft the table lacks";
    // The previous case's battle left its player records and start sync behind. Without this reset
    // its bots could be counted again below.
    COrv7OnlineGameInfo::GetInstance().Initialize();
    COrv7NetGame::GetStartSync().Release();
    ASSERT_TRUE(COrv7NetGame::StartBattle()) << "mission " << c.nMission;
    int32_t nBots = 0;
    for (int32_t n = 0; n < COrv7OnlineGameInfo::kPlayers; ++n) {
      const SOrv7OnlinePlayerRecord& r = COrv7OnlineGameInfo::GetInstance().GetPlayerRecord(n);
      if (r.nKind != 2) continue;
      ++nBots;
      // Base number 1 holds even for mission 2, whose default is aircraft 6: the default does not
      // replace a choice that the table has.
      EXPECT_EQ(r.nBaseNumber, 1);
      EXPECT_EQ(r.nArmsId, c.nBotWeapon) << "mission " << c.nMission << " bot " << n;
    }
    // The checks in the loop run only for records of kind 2, so without this a battle with no bots
    // would pass unnoticed.
    EXPECT_GT(nBots, 0);
  }
}

// A bot whose chosen aircraft the table lacks (the fighter of class limit 2, aircraft 3) takes the
// room mission's default aircraft, whose packages every member can load; aircraft 1 when the
// table lacks that too.
TEST_F(OnlineRoomAircraftTest, ABotWhoseChoiceTheTableLacksFliesTheMissionsDefaultAircraft) {
  struct Case {
    int32_t nDefault, nBotBase;
  } const cases[] = {{6, 6}, {9, 1}};
  for (const Case& c : cases) {
    // The mission table is rebuilt in each pass because the default aircraft is part of its row,
    // and it has to be in place before the battle starts.
    lobbytest::MissionTable missions({{701, 4, 1, 0, 1, c.nDefault}});
    StartTwoPlayerRoomWithABot();
    ASSERT_TRUE(COrv7NetGame::StartBattle()) << "default " << c.nDefault;
    int32_t nBots = 0;
    for (int32_t n = 0; n < COrv7OnlineGameInfo::kPlayers; ++n) {
      const SOrv7OnlinePlayerRecord& r = COrv7OnlineGameInfo::GetInstance().GetPlayerRecord(n);
      if (r.nKind != 2) continue;
      ++nBots;
      EXPECT_EQ(r.nBaseNumber, c.nBotBase) << "default " << c.nDefault << " bot " << n;
    }
    // The setting of one bot gives two bot records in this room, whose two players are on opposite
    // teams.
    EXPECT_EQ(nBots, 2);
  }
}

// A shot-down bot whose slot flies another aircraft than the host's choice for it announces the
// change to the mission as the host's change of that member (its countdown, record and aircraft
// loader); one that already flies the choice announces nothing.
TEST_F(OnlineRoomAircraftTest, AShotDownBotFlyingAnotherAircraftThanTheChoiceAnnouncesTheChange) {
  lobbytest::MissionTable missions({{701, 4, 1, 0, 1, 6}});
  StartTwoPlayerRoomWithABot();
  ASSERT_TRUE(COrv7NetGame::StartBattle());
  int32_t nSlot = -1;
  for (int32_t n = 0; n < COrv7OnlineGameInfo::kPlayers && nSlot < 0; ++n)
    if (COrv7OnlineGameInfo::GetInstance().GetPlayerRecord(n).nKind == 2) nSlot = n;
  // Stops here when no bot was found, since -1 would otherwise be used as a record index.
  ASSERT_GE(nSlot, 0);
  // Fixes the baseline for the cases below: the host's choice is 6, so flying 6 is no change and
  // flying 1 is one.
  ASSERT_EQ(COrv7OnlineGameInfo::GetInstance().GetPlayerRecord(nSlot).nBaseNumber, 6) << "the choice: the default";
  ASSERT_TRUE(COrv7MissionEvent::Create());
  struct Case {
    int32_t nFlown;
    bool bChange;
  } const cases[] = {{6, false}, {1, true}};
  for (const Case& c : cases) {
    // The services keep a log of calls. It is emptied for each case so that only this bot's update
    // is judged.
    COrv7MissionEventServices::Get().Clear();
    // Only the aircraft flown is altered, while the choice stays 6. The bot is also new in each
    // pass, so the chosen flag checked below must come from this single update.
    COrv7OnlineGameInfo::GetInstance().GetPlayerRecord(nSlot).nBaseNumber = c.nFlown;
    ORV::COrv7UnitBot bot;
    bot.m_nBotSlot = nSlot;
    bot.m_uDestruction = 0x2801u;  // shot down
    bot.Update(0.1f);
    // The flag is expected in both cases: the choice is made whether or not it leads to an
    // announcement.
    EXPECT_NE(bot.GetFlags() & ORV::COrv7Unit::kBotAircraftChosen, 0u) << "flown " << c.nFlown;
    std::vector<int32_t> calls;
    // Only calls that carry this bot's slot as their value are kept, in the order they were made.
    // The comparison below therefore checks the sequence countdown, record, loader and not just
    // their presence.
    for (const COrv7MissionEventServices::Call& call : COrv7MissionEventServices::Get().m_calls)
      if (call.nValue == nSlot) calls.push_back(call.nCall);
    const std::vector<int32_t> expected = {COrv7MissionEventServices::kCallRespawnCountdown,
                                           COrv7MissionEventServices::kCallRespawnRecord,
                                           COrv7MissionEventServices::kCallAircraftLoader};
    if (c.bChange) EXPECT_EQ(calls, expected) << "flown " << c.nFlown;
    else EXPECT_TRUE(calls.empty()) << "flown " << c.nFlown;
  }
  COrv7MissionEvent::Destroy();
  COrv7MissionEventServices::Get().Clear();
}

}  // namespace
