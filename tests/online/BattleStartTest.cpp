#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "NetGameRoomFixture.h"
#include "online/OnlineGameInfo.h"
#include "online/mission/JumpInControl.h"
#include "online/netgame/MemberParams.h"
#include "online/netgame/StartSync.h"

namespace {

using namespace netgametest;

// The host's room with members 0..n-1 joined (0 the host, 1 the real client) and blocks for all.
class BattleStartTest : public NetGameRoomTest {
protected:
  void SetUp() override {
    NetGameRoomTest::SetUp();
    AsHostWithBlocks();
  }
  void TearDown() override {
    COrv7NetGame::GetStartSync().Release();
    NetGameRoomTest::TearDown();
  }
  SOrv7RoomSettings& Settings() { return *reinterpret_cast<SOrv7RoomSettings*>(COrv7NetGame::GetRoomGameParam()); }
  // Members 0..n-1 joined in the lobby with the given teams (2: unassigned).
  void Lobby(int32_t nRule, std::initializer_list<int32_t> teams, int32_t nLimit = 8, int32_t nBots = 0) {
    Settings() = SOrv7RoomSettings{};
    Settings().nRule = nRule;
    Settings().nBots = nBots;
    Settings().nSkills = 2;
    KELV::CKelvSteamRoomParam& room = players[0].Core().SteamRoom();
    room.m_nMaxMembers = nLimit;
    for (int32_t i = 0; i < 16; ++i) room.GetMember(i)->m_nStatus = i < int32_t(teams.size()) ? 16 : 0;
    int32_t i = 0, anNumber[3] = {};
    for (int32_t t : teams) {
      SOrv7UserBlock& b = *GetUserBlock(i);
      InitUserBlock(b);
      b.nTeam = t;
      b.nSquad = t == 2 ? 8 : 0;
      b.nNumber = t == 2 ? 0 : anNumber[t]++;
      b.nPosition = b.nNumber;
      b.nGameState = 1;
      ++i;
    }
  }
  static std::string Name(int32_t n) { return COrv7OnlineGameInfo::GetInstance().GetPlayerRecord(n).acName; }
};

TEST_F(BattleStartTest, UnassignedMemberJoinsTheSmallerTeamAtTheLowestFreeNumber) {
  Lobby(1, {0, 0, 1, 2});
  ASSERT_TRUE(COrv7NetGame::StartBattle());
  const SOrv7UserBlock& b = *GetUserBlock(3);
  EXPECT_EQ(b.nTeam, 1);
  EXPECT_EQ(b.nNumber, 1);
  EXPECT_EQ(COrv7NetGame::GetMemberGameState(0), 3);
  EXPECT_EQ(COrv7NetGame::GetMemberGameState(players[1].Room().m_nOwnIndex), 3) << "the set-up reached the client";
  EXPECT_EQ(COrv7NetGame::GetMemberGameState(3), 1) << "a member the set-up did not reach goes back to the lobby";
  EXPECT_EQ(COrv7NetGame::GetState().anResult[2], 4) << "players started";
}

TEST_F(BattleStartTest, BotsFillTheRoomWithComputerPlayers) {
  Lobby(2, {2, 2, 2}, 8, 1);
  ASSERT_TRUE(COrv7NetGame::StartBattle());
  int32_t nCpu = 0, nHuman = 0;
  for (int32_t n = 0; n < 16; ++n) {
    const SOrv7OnlinePlayerRecord& r = COrv7OnlineGameInfo::GetInstance().GetPlayerRecord(n);
    if (r.nKind == 2) {
      ++nCpu;
      EXPECT_EQ(Name(n), "CPU");
      EXPECT_EQ(r.nSkillsWord, -1);
    }
    if (r.nKind == 1) ++nHuman;
  }
  EXPECT_EQ(nHuman, 3);
  EXPECT_EQ(nCpu, 5);
  EXPECT_EQ(COrv7OnlineGameInfo::GetInstance().m_nHost, 1);
}

// A team room of four with bots and a member in each team: the bot AI is reset once, before any
// computer player is placed; each team's bot takes the team's next number and, with it, its own
// seat among the team's player seats, not the member's.
TEST_F(BattleStartTest, ATeamRoomResetsTheBotAIBeforeItsBotsTakeTheirOwnSeats) {
  static int32_t s_nResets = 0, s_nBotsAtReset = -1;
  s_nResets = 0;
  s_nBotsAtReset = -1;
  const SNetGameCalls saved = GetNetGameCalls();
  SNetGameCalls calls = saved;
  calls.pfnResetBotAI = [] {
    ++s_nResets;
    s_nBotsAtReset = 0;
    for (int32_t n = 0; n < 16; ++n)
      if (COrv7OnlineGameInfo::GetInstance().GetPlayerRecord(n).nKind == 2) ++s_nBotsAtReset;
  };
  SetNetGameCalls(calls);
  Lobby(4, {0, 1}, 4, 1);
  const bool bStarted = COrv7NetGame::StartBattle();
  SetNetGameCalls(saved);
  ASSERT_TRUE(bStarted);
  EXPECT_EQ(s_nResets, 1);
  EXPECT_EQ(s_nBotsAtReset, 0) << "reset before the computer players are filled in";
  int32_t anBots[2] = {};
  for (int32_t n = 0; n < 16; ++n) {
    const SOrv7OnlinePlayerRecord& r = COrv7OnlineGameInfo::GetInstance().GetPlayerRecord(n);
    if (r.nKind != 2) continue;
    ASSERT_TRUE(r.nTeam == 0 || r.nTeam == 1);
    ++anBots[r.nTeam];
    EXPECT_EQ(r.nNumber, 1) << "the member holds number 0 of the team";
    EXPECT_EQ(r.nOnlineKey, r.nNumber) << "the bot's seat is its number";
  }
  EXPECT_EQ(anBots[0], 1);
  EXPECT_EQ(anBots[1], 1);
}

TEST_F(BattleStartTest, JoinerIsCalledNoEarlierThanTheFifthFrame) {
  Lobby(2, {2, 2});
  COrv7NetGame::State& s = COrv7NetGame::GetState();
  const int32_t nClient = players[1].Room().m_nOwnIndex;
  s.joinQueue.push_back(nClient);
  s.nJoinFrame = 0;
  int32_t nFrame = 0;
  while (s.nJoiningMember < 0 && nFrame < 10) {
    COrv7NetGame::UpdateJoinQueue();
    ++nFrame;
  }
  EXPECT_EQ(nFrame, 5);
  EXPECT_EQ(s.nJoiningMember, nClient);
}

TEST_F(BattleStartTest, ReadyTimeOuts) {
  struct Case {
    bool bHost;
    double dSeconds;
    int32_t nAck, nCheck;
  };
  const Case cases[] = {
      {false, 9.0, 0, 0}, {false, 11.0, 2, 0}, {false, 121.0, 2, 2}, {true, 61.0, 1, 0},
  };
  for (const Case& c : cases) {
    if (c.bHost) {
      AsHost();
      Lobby(2, {2, 2});
      COrv7NetGame::SetMemberGameState(1, 3);
    } else {
      AsClient();
      COrv7NetGame::GetState().abReady[0] = COrv7NetGame::GetState().abReady[1] = 0;
    }
    COrv7NetGame::GetState().ready.Start();
    g_dNow += c.dSeconds;
    EXPECT_EQ(COrv7NetGame::GetReadyAckResult(), c.nAck) << c.bHost << " " << c.dSeconds;
    EXPECT_EQ(COrv7NetGame::UpdateReadyCheck(), c.nCheck) << c.bHost << " " << c.dSeconds;
  }
}

TEST_F(BattleStartTest, LeavingABattleQueuesItsError) {
  Lobby(2, {2, 2});
  COrv7NetworkError* pError = COrv7NetworkError::Create();
  COrv7NetGame::SetMemberGameState(0, 6);
  COrv7NetGame::LeaveBattle(true);
  EXPECT_EQ(COrv7NetGame::GetState().nSessionState, 7);
  EXPECT_TRUE(pError->IsQueued(77));
  COrv7NetGame::GetState() = COrv7NetGame::State();
  AsHost();
  pError->Reset();
  COrv7NetGame::SetMemberGameState(0, 1);
  COrv7NetGame::LeaveBattle(true);
  EXPECT_EQ(COrv7NetGame::GetState().nSessionState, 0) << "a lobby member leaves nothing";
  EXPECT_FALSE(pError->IsQueued(77));
}

TEST_F(BattleStartTest, StartSyncHostAloneFailsAtTheFirstStage) {
  Lobby(2, {2, 2});
  COrv7NetGame::SetMemberGameState(1, 0);  // nobody to prepare
  COrv7NetGameStartSync& sync = COrv7NetGame::GetStartSync();
  const uint8_t airframe[24] = {1};
  sync.Start(1, airframe);
  for (int i = 0; i < 4 && sync.GetResult() == 0; ++i) sync.Update();
  EXPECT_EQ(sync.GetResult(), 2);
  EXPECT_TRUE(sync.GetStages() & COrv7NetGameStartSync::kHostStage);
}

TEST_F(BattleStartTest, StartSyncClientAttemptsApartThenSettles) {
  AsClient();
  COrv7NetGameStartSync& sync = COrv7NetGame::GetStartSync();
  const uint8_t airframe[24] = {2};
  sync.Start(1, airframe);
  sync.Update();  // waits for the prepare
  EXPECT_TRUE(sync.GetStages() & COrv7NetGameStartSync::kWaitPrepare);
  sync.OnPrepare();
  sync.Update();
  EXPECT_EQ(sync.GetAttempts(), 1);
  g_dNow += 0.4;
  sync.Update();
  EXPECT_EQ(sync.GetAttempts(), 1) << "attempts at least 0.5 s apart";
  g_dNow += 0.2;
  sync.Update();
  EXPECT_EQ(sync.GetAttempts(), 2);
  g_dNow += 0.6;
  sync.Update();
  EXPECT_EQ(sync.GetAttempts(), 3);
  EXPECT_TRUE(sync.GetStages() & COrv7NetGameStartSync::kExchanged) << "the third attempt sends the data";
  uint8_t msg[COrv7NetGame::kMessageSize] = {};
  const float fTime = 12.5f;
  std::memcpy(msg + 4, &fTime, 4);
  sync.OnAirframes(msg);
  EXPECT_FLOAT_EQ(sync.GetMissionTime(), 12.5f);
  EXPECT_LE(sync.GetSettleTime(), 5.0f);
  g_dNow += sync.GetSettleTime() - 0.1;
  sync.Update();
  EXPECT_EQ(sync.GetResult(), 0);
  g_dNow += 0.2;
  sync.Update();
  EXPECT_EQ(sync.GetResult(), 1);
}

TEST_F(BattleStartTest, StartSyncJoinerSkipsThePrepareAndTheSettle) {
  AsClient();
  COrv7NetGameStartSync& sync = COrv7NetGame::GetStartSync();
  const uint8_t airframe[24] = {3};
  sync.Start(2, airframe);
  for (int i = 0; i < 3; ++i) sync.Update();
  for (int i = 0; i < 3; ++i) {
    g_dNow += 0.6;
    sync.Update();
  }
  ASSERT_TRUE(sync.GetStages() & COrv7NetGameStartSync::kExchanged);
  uint8_t msg[COrv7NetGame::kMessageSize] = {};
  sync.OnAirframes(msg);
  sync.Update();
  EXPECT_EQ(sync.GetResult(), 1);
}

TEST_F(BattleStartTest, ReportedLatenciesAreBounded) {
  Lobby(2, {2, 2});
  COrv7NetGameStartSync& sync = COrv7NetGame::GetStartSync();
  sync.Start(3, nullptr);
  uint8_t msg[COrv7NetGame::kMessageSize] = {};
  const int32_t nKind = 3;
  std::memcpy(msg + 4, &nKind, 4);
  msg[32] = 0xFF, msg[33] = 0xFF;  // 65 s
  sync.OnSyncData(1, msg);
  EXPECT_FLOAT_EQ(GetUserBlock(1)->fLatency, 5.0f);
}

// A battle the host's rule decided, seen by the host's join rules.
struct DecidedWorld : ORV::OnlineGame::IOrv7JumpInWorld {
  int32_t nResult = 0;
  int32_t GetBattleResult() const override { return nResult; }
};

// A member that tells the host its parameters (as it does on coming back to the room from a
// result) is taken into the host's battle only while that battle runs: never once the rule has
// decided it or the host has ended it, so a member that saw the result is not taken in again.
TEST_F(BattleStartTest, MemberBackFromTheResultIsNotTakenInAgain) {
  DecidedWorld world;
  ORV::OnlineGame::SetJumpInWorld(&world);
  // In order: a running battle, decided, its mission gone (still decided), ended, the host back in
  // the room, the room's next battle (the set-up starts afresh).
  struct Case {
    int32_t nHostState, nResult, nExpected;
    bool bNextBattle;
  } const cases[] = {{6, 0, 2, false}, {6, 17, 1, false}, {6, 0, 1, false},
                     {7, 0, 1, false}, {1, 0, 1, false},  {6, 0, 2, true}};
  for (const Case& c : cases) {
    Lobby(2, {2, 2});
    if (c.bNextBattle) COrv7NetGame::ResetBattleState();
    world.nResult = c.nResult;
    COrv7NetGame::SetMemberGameState(0, c.nHostState);
    COrv7NetGame::SetMemberGameState(1, 7);
    uint8_t msg[COrv7NetGame::kMessageSize] = {};
    msg[0] = 1;
    msg[4] = 1;
    OnMemberParams(1, msg);
    EXPECT_EQ(COrv7NetGame::GetMemberGameState(1), c.nExpected) << "host state " << c.nHostState << " result " << c.nResult;
    // Its join request, ready and waiting as a joiner would be.
    players[0].Core().SteamRoom().GetMember(1)->m_nReady = 1;
    COrv7NetGame::SetMemberGameState(1, 2);
    COrv7NetGame::OnJoinRequest(1);
    EXPECT_EQ(COrv7NetGame::GetMemberGameState(1), c.nExpected == 2 ? 4 : 2)
        << "host state " << c.nHostState << " result " << c.nResult;
  }
  ORV::OnlineGame::SetJumpInWorld(nullptr);
}

// The host's set-up reaching a member that waits to be taken into the running battle (2) is
// its take-in: its own record goes to 4 at once, as the host's has it, and it goes on to load the
// battle. A member of a battle start (3) and one already taken in keep their states.
TEST_F(BattleStartTest, SetupFromTheHostTakesTheWaitingMemberIn) {
  Lobby(2, {2, 2});
  // The set-up fills a whole message buffer, as the host sends it.
  std::vector<uint8_t> m = Msg(7, COrv7NetGame::kMessageSize);
  COrv7NetGame::BuildBattleSetup(m.data());
  AsClient();
  const int32_t nOwn = COrv7NetGame::GetOwnPlayerNo(), nHost = COrv7NetGame::GetHostPlayerNo();
  for (const auto& [nBefore, nAfter] : {std::pair{2, 4}, std::pair{3, 3}, std::pair{4, 4}}) {
    COrv7NetGame::SetMemberGameState(nOwn, nBefore);
    Deliver(m, nHost);
    EXPECT_EQ(COrv7NetGame::GetState().bSetupReceived, 1);
    EXPECT_EQ(COrv7NetGame::GetMemberGameState(nOwn), nAfter) << "state before " << nBefore;
    EXPECT_EQ(COrv7NetGame::GetState().anResult[0], nBefore == 3 ? 1 : 2) << "state before " << nBefore;
  }
}

}  // namespace
