// The online lobby controller: its queues and per-frame update alone, and the lobby screen's
// strings, countdown and operations over a host and a client on the stand-in's lobbies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "LobbyMessages.h"
#include "LobbyMissionTable.h"
#include "online/NetGameRoomFixture.h"
#include "save/platform/Ranking.h"
#include "steam/sim_matchmaking.h"
#include "steam/sim_user_stats.h"
#include "online/RespawnControl.h"
#include "game/mission/FlightMissionControl.h"
#include "online/netgame/MemberParams.h"
#include "net/KelvNetUtil.h"
#include "online/netgame/SessionInfo.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "ui/MessageWindow.h"
#include "ui/UICtrlDlg.h"
#include "ui/UIManager.h"
#include "ui/UiInputLevel.h"
#include "ui/online/LobbyRecords.h"
#include "ui/online/UICtrlOnline.h"

namespace {

using lobbytest::QueuedError;
using lobbytest::Send;

class LobbyControllerTest : public ::testing::Test {
protected:
  void TearDown() override {
    g_nLobbyBusy = 0;
    COrv7NetworkError::Destroy();
  }
  COrv7UICtrlOnline lobby;
};

TEST_F(LobbyControllerTest, RequestsOfOneFrameAllStartAndResultsAreTakenOnce) {
  lobby.PostRequest(57, nullptr, 0, 0);  // the friend list answers at its start
  lobby.PostRequest(31, nullptr, 0, 0);  // the leave: offline it ends on its first step
  EXPECT_EQ(lobby.PollResult(58), 0);    // nothing starts before the update
  lobby.Update();
  EXPECT_EQ(lobby.GetRequestCount(), 0u);
  EXPECT_EQ(lobby.PollResult(32), 1);
  EXPECT_EQ(lobby.PollResult(58), 1);
  EXPECT_EQ(lobby.PollResult(58), 0);
  EXPECT_EQ(lobby.PollResult(32), 0);
  EXPECT_EQ(lobby.PollResult(99), 0);
  EXPECT_EQ(lobby.GetCurrent(), 0);
}

TEST_F(LobbyControllerTest, KindsWithoutAStartLeaveTheControllerFree) {
  Send(lobby, 2116);
  lobby.Update();
  EXPECT_EQ(lobby.GetCurrent(), 0);
  EXPECT_EQ(g_nLobbyBusy, 0);
  // A refused start (offline create) answers its failure and stays idle too.
  Send(lobby, 2115);
  lobby.Update();
  EXPECT_EQ(Send(lobby, 2117), -1);
  EXPECT_TRUE(QueuedError(24));
  EXPECT_EQ(lobby.GetCurrent(), 0);
  EXPECT_EQ(g_nLobbyBusy, 0);
}

TEST_F(LobbyControllerTest, AProfileRequestDropsItsStaleResult) {
  lobby.PostResult(24, 1);  // left over from an earlier request
  Send(lobby, 2135, {1});
  lobby.Update();
  EXPECT_EQ(lobby.PollResult(24), -1);  // the new request's answer (no such result offline)
  EXPECT_EQ(lobby.PollResult(24), 0);
}

TEST_F(LobbyControllerTest, TeamBalance) {
  const int32_t cases[][3] = {{0, 2, 1}, {1, 1, 0}, {3, 6, 0}, {2, 6, 1}, {0, 1, 0}, {5, 5, 0}};
  for (const auto& c : cases) EXPECT_EQ(COrv7UICtrlOnline::TeamBalance(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST_F(LobbyControllerTest, NoRankingServiceFailsTheReadWith78) {
  COrv7Ranking::Destroy();
  COrv7Ranking::SetAdapterFactory([]() -> COrv7RankingTarget* { return nullptr; });
  Send(lobby, 5021, {0, 0, 1, 2});
  lobby.Update();
  EXPECT_EQ(Send(lobby, 5022), -1);
  EXPECT_TRUE(QueuedError(78));
  EXPECT_EQ(COrv7Ranking::Find(), nullptr);
  COrv7Ranking::SetAdapterFactory(nullptr);
}

TEST_F(LobbyControllerTest, RemoteTextsAreEscaped) {
  const char* names[] = {"a&b=c", "&&==", "plain", "=larg0=9&larg1=x", ""};
  for (const char* psz : names) {
    char sz[64];
    lobbytext::EscapeRemote(psz, std::strlen(psz) + 1, sz, sizeof sz);
    EXPECT_EQ(std::strchr(sz, '&'), nullptr) << psz;
    EXPECT_EQ(std::strchr(sz, '='), nullptr) << psz;
    EXPECT_EQ(std::strlen(sz), std::strlen(psz));
  }
  char small[4];
  lobbytext::EscapeRemote("abcdef", 6, small, sizeof small);
  EXPECT_STREQ(small, "abc");
  const char unterminated[3] = {'x', '&', 'y'};
  char out[16];
  lobbytext::EscapeRemote(unterminated, sizeof unterminated, out, sizeof out);
  EXPECT_STREQ(out, "x\x01y");
}

TEST_F(LobbyControllerTest, AircraftChangeRecords) {
  const int32_t anValue[6] = {1, -2, 0x01020304, 4, 5, 6};
  uint8_t request[lobbyrecords::kChangeRequestSize];
  lobbyrecords::WriteChangeRequest(request, (7 << 16) | 3, 0x1FF, anValue, 0x1234);
  EXPECT_EQ(request[0], 3);
  EXPECT_EQ(request[2], 7);
  EXPECT_EQ(request[4], 0xFF);
  EXPECT_EQ(request[16], 0x04);
  EXPECT_EQ(request[19], 0x01);
  uint8_t record[lobbyrecords::kAircraftRecordSize];
  lobbyrecords::WriteAircraftRecord(record, request);
  EXPECT_EQ(record[0], 7);
  EXPECT_EQ(record[1], 0xFF);
  EXPECT_EQ(record[2], 3);
  EXPECT_EQ(std::memcmp(record + 3, request + 8, 24), 0);
  EXPECT_EQ(record[27], 0x34);
}

TEST_F(LobbyControllerTest, SessionEventsAndABattleStartWithoutARoom) {
  COrv7NetGame::GetState() = COrv7NetGame::State();
  // Without a session every event counts as a lost session: error 52 for a member.
  lobby.NotifySessionEvent(0);
  EXPECT_TRUE(QueuedError(52));
  EXPECT_EQ(lobby.PollResult(46), 0);
  COrv7NetworkError::Destroy();
  COrv7NetGame::GetState().bHost = 1;
  lobby.NotifySessionEvent(2);
  EXPECT_FALSE(QueuedError(52));
  COrv7NetGame::GetState() = COrv7NetGame::State();
  Send(lobby, 4204);
  lobby.Update();
  EXPECT_EQ(Send(lobby, 4205), -1);
  EXPECT_EQ(lobby.m_bLobbyFailed, 1);
  EXPECT_EQ(lobby.GetCurrent(), 0);
}

TEST_F(LobbyControllerTest, GamerIconNames) {
  COrv7GamerIconManager icons;
  static COrv7GamerIconManager* s_pIcons;
  s_pIcons = &icons;
  SOrv7LobbyHooks hooks;
  hooks.pfnGamerIcons = [] { return s_pIcons; };
  SetLobbyHooks(hooks);
  icons.GetRecord(COrv7GamerIconManager::kSelf)->anTexture[0] = 77;
  SOrv7VexilTexRef ref;
  EXPECT_EQ(lobby.GetTextureReference("gamer_icon", &ref), 0);  // not loaded yet
  lobby.m_bIconsReady = 1;
  ASSERT_EQ(lobby.GetTextureReference("gamer_icon", &ref), 1);
  EXPECT_EQ(ref.nTexture, 77);
  EXPECT_EQ(ref.afDest[2], 47.0f);
  lobby.m_uMemberMovie = 5;
  for (const char* psz : {"gamer_icon2", "btn_gamer_icon00", "btn_gamer_icon17", "btn_gamer_icon1", "btn_gamer_icon010",
                          "btn_gamer_icon01"}) {
    EXPECT_EQ(lobby.GetTextureReference(psz, &ref), 0) << psz;  // no room: no member in row 1
  }
  SetLobbyHooks({});
}

TEST_F(LobbyControllerTest, MissionTableOfAKind) {
  lobbytest::MissionTable table({{101, 1, 1}, {102, 1, 2}, {1500, 1, 3}, {301, 3, 1, 0, 3}, {401, 4, 1}});
  EXPECT_EQ(Send(lobby, 2137, {0}), 2);
  EXPECT_EQ(Send(lobby, 2137, {3}), 1);
  EXPECT_EQ(Send(lobby, 2137, {4}), 0);
  char sz[128];
  Send(lobby, 2137, {3});
  lobby.BuildMissionRow(0, sz, sizeof sz);
  EXPECT_STREQ(sz, "larg0=301&larg1=1&larg2=0");
  lobby.BuildMissionRow(32, sz, sizeof sz);
  EXPECT_STREQ(sz, "larg0=0&larg1=0&larg2=0");
}

// A host and a client in a room of game mode 1, the online-play manager on the client.
class LobbyRoomTest : public netgametest::NetGameRoomTest {
protected:
  void SetUp() override {
    NetGameRoomTest::SetUp();
    COrv7UIManager::GetInstance().Initialize(1);
    COrv7MessageWindow::SetClock(netgametest::TestClock);
    AsClient();
  }
  void TearDown() override {
    COrv7MessageWindow::GetInstance().Close(-1, 0);
    COrv7UIManager::GetInstance().Finalize();
    COrv7MessageWindow::SetClock(nullptr);
    g_nLobbyBusy = 0;
    NetGameRoomTest::TearDown();
  }
  // Writes the room's game part on both sides (mode and values by index).
  void SetRoomValues(std::initializer_list<std::pair<int, int32_t>> values) {
    for (int p = 0; p < 2; ++p) {
      uint8_t* b = players[p].Room().m_roomGameParam.Get();
      ASSERT_NE(b, nullptr);
      for (const auto& v : values) std::memcpy(b + 4 + 4 * v.first, &v.second, 4);
    }
  }
  lobbytest::MissionTable table{lobbytest::DefaultMissions()};
  COrv7UICtrlOnline lobby;
};

TEST_F(LobbyRoomTest, CountdownEventsThroughAStartAndAStop) {
  COrv7NetGame::State& s = COrv7NetGame::GetState();
  s.fCountdownDuration = 8.0f;
  s.countdown.Start();
  const float values[] = {8, 7, 6, 5, 4, 3, 2, 0, 0, 0};
  const int32_t want[] = {1, 1, 2, 3, 3, 3, 4, 5, 5, 6, 7, 7, 0};
  std::vector<int32_t> got;
  const double dStart = netgametest::g_dNow;
  for (float v : values) {
    netgametest::g_dNow = dStart + (8.0 - v) + (v == 0 ? 1.0 : 0.0);
    lobby.RunCountdownWatch();
    got.push_back(lobby.m_nCountdownEvent);
  }
  s.countdown.Stop();
  for (int i = 0; i < 3; ++i) {
    lobby.RunCountdownWatch();
    got.push_back(lobby.m_nCountdownEvent);
  }
  EXPECT_EQ(got, std::vector<int32_t>(std::begin(want), std::end(want)));
  EXPECT_EQ(lobby.m_nCountdownKind, 0);
}

TEST_F(LobbyRoomTest, BattleClockShowsMinutesWithinTheHour) {
  SetRoomValues({{0, 1}});
  COrv7NetGame::State& s = COrv7NetGame::GetState();
  s.nPhase = 3;  // the battle runs
  s.battleClock.Start();
  netgametest::g_dNow += 3725.0;
  char sz[128];
  lobby.BuildBattleInfo(sz, sizeof sz);
  EXPECT_STREQ(lobby.m_aszInfo[2], "02:05");
  EXPECT_EQ(std::string(sz).rfind("larg0=0&", 0), 0u) << sz;
  EXPECT_NE(std::string(sz).find("larg3=02:05&larg4= - - . - - &"), std::string::npos) << sz;
  s.nPhase = 0;
  lobby.m_bInfoLocked = 1;
  lobby.BuildBattleInfo(sz, sizeof sz);
  EXPECT_EQ(lobby.m_nDisplayKind, 4);
}

TEST_F(LobbyRoomTest, MemberRowsKeepNamesFromAddingVariables) {
  SetRoomValues({{0, 2}});
  std::strcpy(players[0].Room().Slot(1)->GetUser()->GetName(), "ho&st=1&larg10=255");
  std::strcpy(players[1].Room().Slot(0)->GetUser()->GetName(), "ho&st=1&larg10=255");
  std::strcpy(players[1].Room().Slot(1)->GetUser()->GetName(), "me=&");
  for (int m = 0; m < 2; ++m)
    if (SOrv7UserBlock* b = GetUserBlock(m)) b->nTeam = 0, b->nSquad = 0, b->nPosition = m;
  Send(lobby, 4026, {0});
  ASSERT_EQ(lobby.m_members.m_nCount, 16);
  int32_t nShown = 0;
  for (int32_t r = 1; r <= 3; ++r) {
    char sz[256];
    lobby.BuildMemberRow(r, sz, sizeof sz);
    const std::string s = sz;
    if (lobby.m_members.GetMember(r - 1) < 0) {
      EXPECT_EQ(s, "larg10=0");
      continue;
    }
    ++nShown;
    // The host's and the own names escaped; the slot no one joined shows no name.
    const char* want[] = {"larg0=ho\x01st\x02" "1\x01larg10\x02" "255&", "larg0=me\x02\x01&", "larg0=&"};
    EXPECT_EQ(s.rfind(want[r - 1], 0), 0u) << s;
    EXPECT_EQ(std::count(s.begin(), s.end(), '&'), 10) << s;
    EXPECT_EQ(std::count(s.begin(), s.end(), '='), 11) << s;
  }
  EXPECT_EQ(nShown, 3);
  char sz[256];
  lobby.BuildMemberRow(40, sz, sizeof sz);
  EXPECT_STREQ(sz, "larg10=0");
}

TEST_F(LobbyRoomTest, GameMode3ShowsThreeRowsAndALeaverLosesItsIcon) {
  SetRoomValues({{0, 3}});
  COrv7GamerIconManager icons;
  static COrv7GamerIconManager* s_pIcons;
  s_pIcons = &icons;
  SOrv7LobbyHooks hooks;
  hooks.pfnGamerIcons = [] { return s_pIcons; };
  SetLobbyHooks(hooks);
  lobby.m_members.Refresh(0);
  EXPECT_EQ(lobby.m_members.m_nCount, 3);
  EXPECT_EQ(lobby.m_members.GetMember(2), 2);
  EXPECT_EQ(lobby.m_members.GetMember(3), -1);
  lobby.m_members.UpdateIcons();
  ASSERT_EQ(icons.GetState(0), COrv7GamerIconManager::kQueued);  // the host's icon is asked for
  icons.GetRecord(0)->nState = COrv7GamerIconManager::kDone;
  icons.GetRecord(0)->nError = 0;
  icons.GetRecord(0)->bLoaded = 1;
  lobby.m_members.UpdateIcons();
  EXPECT_EQ(lobby.m_members.m_aItems[0].nIconReady, 1);
  // The host's member leaves the client's room: its mark and its icon slot go.
  players[1].Room().Slot(0)->m_nStatus = 0;
  lobby.m_members.UpdateIcons();
  EXPECT_EQ(lobby.m_members.m_aItems[0].nIconReady, 0);
  EXPECT_EQ(icons.GetState(0), COrv7GamerIconManager::kIdle);
  EXPECT_EQ(icons.GetRecord(0)->bLoaded, 0);
  SetLobbyHooks({});
}

// Points of kinds 1, 0, 2, 1, 3 and a foreign 0 in a mode-1 room: the kind-2 point takes key 100
// and sorts after the first kind-1 point, which was found before it.
TEST_F(LobbyRoomTest, RespawnPointsOfTheTeamByKind) {
  SetRoomValues({{0, 1}});
  COrv7FlightMissionControl control;
  const int32_t kinds[][2] = {{1, 0}, {0, 0}, {2, 0}, {1, 0}, {3, 0}, {0, 1}};
  for (const auto& k : kinds) {
    SOrv7SpawnPoint p;
    p.nKind = k[0];
    p.nTeam = k[1];
    control.m_spawnPoints.push_back(p);
  }
  COrv7FlightMissionControl::SetCurrent(&control);
  COrv7RespawnControl respawn;
  COrv7RespawnControl::SetCurrent(&respawn);
  static int32_t s_nHudValue;
  s_nHudValue = -1;
  SOrv7LobbyHooks hooks;
  hooks.pfnIsPlayerTeamPoint = [](const SOrv7SpawnPoint& p) { return p.nTeam == 0; };
  hooks.pfnSetHudRespawn = [](int32_t n) { s_nHudValue = n; };
  SetLobbyHooks(hooks);
  Send(lobby, 4227);
  EXPECT_EQ(Send(lobby, 4222), 4);
  const int32_t want[][2] = {{1, 0}, {0, 100}, {2, 100}, {3, 101}};
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_NE(lobby.m_respawns.GetItem(i), nullptr);
    EXPECT_EQ(lobby.m_respawns.GetItem(i)->nPoint, want[i][0]) << i;
    EXPECT_EQ(lobby.m_respawns.GetItem(i)->nKey, want[i][1]) << i;
  }
  EXPECT_EQ(Send(lobby, 4224, {1}), 0);
  EXPECT_EQ(Send(lobby, 4224, {9}), 1);
  Send(lobby, 4225, {2});
  EXPECT_EQ(s_nHudValue, 2);
  Send(lobby, 4225, {20});
  EXPECT_EQ(s_nHudValue, 0);
  SetLobbyHooks({});
  COrv7RespawnControl::SetCurrent(nullptr);
  COrv7FlightMissionControl::SetCurrent(nullptr);
}

TEST_F(LobbyRoomTest, SessionRowsOfADroppedResultAnswerDefaults) {
  char szName[64] = {};
  COrv7UISelectListSession::GetHostName(0, szName, sizeof szName);
  EXPECT_STREQ(szName, "");
  EXPECT_EQ(COrv7UISelectListSession::GetMissionId(0), 20);
  EXPECT_EQ(COrv7UISelectListSession::GetMemberCount(0), 0);
  EXPECT_EQ(COrv7UISelectListSession::IsEntryValid(5), 0);
  lobby.m_sessions.Refresh(17);
  EXPECT_EQ(lobby.m_sessions.m_nCount, 0);
  char sz[1024];
  lobby.BuildSessionRow(1, sz, sizeof sz);
  EXPECT_STREQ(sz, "larg0=0");
}

TEST_F(LobbyRoomTest, TakingATeamAndSquadIsPublished) {
  SetRoomValues({{0, 1}});
  Send(lobby, 4102, {12});  // team 1, squad 2
  int32_t n = 0;
  // The member's message closes 2 s after the lobby asks it to, once the host accepted.
  FramesUntil([&] { return (n = lobby.PollResult(36)) != 0; }, 300, 33, [&] {
    players[1].Use();
    lobby.Update();
    netgametest::g_dNow += 0.033;
    COrv7MessageWindow::GetInstance().Update();
  });
  EXPECT_EQ(n, 1);
  EXPECT_EQ(lobby.GetCurrent(), 0);
  // A second update while one runs fails at once with 46.
  Send(lobby, 4102, {11});
  Send(lobby, 4102, {11});
  lobby.Update();
  EXPECT_EQ(lobby.PollResult(36), -1);
  EXPECT_TRUE(QueuedError(46));
}

TEST_F(LobbyRoomTest, AMembersProfileIsShown) {
  SetRoomValues({{0, 2}});
  for (int m = 0; m < 2; ++m)
    if (SOrv7UserBlock* b = GetUserBlock(m)) b->nTeam = 0;
  Send(lobby, 4026, {0});
  Send(lobby, 4022, {2});  // the own member's row
  lobby.Update();
  EXPECT_EQ(lobby.PollResult(26), 1);
  Send(lobby, 4022, {9});  // an empty slot posts nothing
  lobby.Update();
  EXPECT_EQ(lobby.PollResult(26), 0);
  EXPECT_EQ(Send(lobby, 4030, {1}), 1);
  EXPECT_EQ(Send(lobby, 4031, {1}), 0);  // the client does not own the room
}

TEST_F(LobbyRoomTest, ALeaderboardLinesProfileIsShown) {
  ASSERT_TRUE(SteamAPI_Init());  // the leaderboards need the platform's statistics interface
  for (int r = 1; r <= 3; ++r) {
    const int32_t d[3] = {1, 2, 3};
    steamsim::SetLeaderboardEntry("BOARD_TOTAL_MS5", 0x0110000100500000ull + uint64_t(r), 100 - r, d, 3);
  }
  Send(lobby, 5021, {0, 0, 5, 0, 1});
  int32_t n = 0;
  ASSERT_TRUE(FramesUntil([&] { return (n = lobby.PollResult(71)) != 0; }, 300, 33, [&] {
    players[1].Use();
    SteamAPI_RunCallbacks();
    lobby.Update();
  }));
  ASSERT_EQ(n, 1);
  Send(lobby, 5010, {0, 0});
  EXPECT_EQ(lobby.m_ranking.m_nCursor, 1);
  const int nOpenings = steamsim::OverlayOpenings();
  Send(lobby, 5023);
  lobby.Update();
  EXPECT_EQ(lobby.PollResult(28), 1);
  EXPECT_EQ(steamsim::OverlayOpenings(), nOpenings + 1);
  EXPECT_EQ(steamsim::LastOverlayUser(), 0x0110000100500002ull);
  // A line that is not loaded shows nothing.
  const int32_t nPast = 3;
  lobby.PostRequest(27, &nPast, 4, 0);
  lobby.Update();
  EXPECT_EQ(lobby.PollResult(28), -1);
  EXPECT_EQ(steamsim::OverlayOpenings(), nOpenings + 1);
  COrv7Ranking::Destroy();
  steamsim::ResetUserStats();
  SteamAPI_Shutdown();
}

TEST_F(LobbyRoomTest, ALeaveThatEndsPostsItsResultOnce) {
  Send(lobby, 4990);
  ASSERT_TRUE(FramesUntil([&] { return lobby.PollResult(32) != 0 || false; }, 300, 33, [&] {
    players[1].Use();
    lobby.Update();
  }));
  EXPECT_EQ(lobby.GetCurrent(), 0);
  EXPECT_EQ(lobby.m_nLeaveState, 4);
}

// Players on the stand-in's lobbies, the online-play manager and the lobby on one of them, the
// search criteria those of a search for every room.
class LobbyFacadeTest : public kelvfacade::FacadeTest {
protected:
  void UseLobbyOn(int nPlayer) {
    m_nPlayer = nPlayer;
    COrv7NetGame::AttachNetwork(players[nPlayer].pNet);
    SOrv7LobbyHooks hooks;
    hooks.pfnBuildCriteria = [](const int32_t (&)[14], int32_t, void* p) {
      *static_cast<KELV::CKelvSearchCriteria*>(p) = KELV::CKelvSearchCriteria();
    };
    SetLobbyHooks(hooks);
    COrv7UIManager::GetInstance().Initialize(1);
    COrv7MessageWindow::SetClock(netgametest::TestClock);
  }
  void SetUp() override {
    FacadeTest::SetUp();
    netgametest::ResetNetGame();
  }
  void TearDown() override {
    COrv7MessageWindow::GetInstance().Close(-1, 0);
    COrv7UIManager::GetInstance().Finalize();
    COrv7MessageWindow::SetClock(nullptr);
    SetLobbyHooks({});
    COrv7Property::GetInstance().m_dlc.Reset();
    g_nLobbyBusy = 0;
    netgametest::ResetNetGame();
    FacadeTest::TearDown();
  }
  // UI frames of the lobby (and the players' frames, with each) until the result kind is queued.
  int32_t UntilResult(int32_t nKind, const std::function<void()>& each = nullptr, int nMax = 900) {
    int32_t n = 0;
    FramesUntil([&] { return (n = lobby.PollResult(nKind)) != 0; }, nMax, 33, [&] {
      players[m_nPlayer].Use();
      if (each) each();
      lobby.Update();
    });
    return n;
  }
  // A found room's lobby description as the search decodes it.
  static void SetSearchBlock(KELV::CKelvSearchEntry& e, int32_t nSkills, int32_t nCatalog) {
    void* pBlock = KelvAlloc(sizeof(SOrv7SessionSearchBlock));
    SOrv7SessionSearchBlock b = {};
    b.nSize = sizeof b;
    b.nRule = 1;
    b.nMission = 2;
    b.nTimeLimit = 20;
    b.nMinutesLeft = 0xFF;  // -1: no battle runs
    b.nSkills = nSkills;
    b.nCatalog = nCatalog;
    std::memcpy(pBlock, &b, sizeof b);
    e.gameParam = KELV::CKelvSharedBlock(pBlock);
  }
  lobbytest::MissionTable table{lobbytest::DefaultMissions()};
  COrv7UICtrlOnline lobby;
  int m_nPlayer = 0;
};

// One player alone, the lobby on it.
class LobbyAloneTest : public LobbyFacadeTest {
protected:
  void SetUp() override {
    LobbyFacadeTest::SetUp();
    players[0].Make(kelvfacade::kHostUser);
    UseLobbyOn(0);
  }
};

TEST_F(LobbyAloneTest, ASearchFindingNothingLeavesAndReports30) {
  Send(lobby, 2118);
  EXPECT_EQ(UntilResult(6), -1);
  EXPECT_TRUE(QueuedError(30));
  EXPECT_EQ(lobby.GetCurrent(), 0);
  EXPECT_EQ(g_nLobbyBusy, 0);
}

TEST_F(LobbyAloneTest, ACancelledCreationLeavesWith803) {
  lobby.m_rules.SetValue(1, 101);
  lobby.m_rules.SetValue(3, 4);
  Send(lobby, 2115);
  lobby.Update();
  ASSERT_EQ(lobby.GetCurrent(), 1);
  EXPECT_EQ(g_nLobbyBusy, 1);
  COrv7UICtrlDlg* pDlg = COrv7UIManager::GetInstance().GetDlgCtrl();
  ASSERT_NE(pDlg, nullptr);
  ASSERT_TRUE(pDlg->AnswerDlg(800, 1));
  lobby.Update();
  EXPECT_EQ(COrv7MessageWindow::GetInstance().GetMessageId(), 803);
  EXPECT_EQ(UntilResult(3), -1);
  EXPECT_EQ(lobby.GetCurrent(), 0);
}

TEST_F(LobbyAloneTest, ACreatedRoomCarriesTheRules) {
  lobby.m_rules.SetValue(1, 102);
  lobby.m_rules.SetValue(2, 20);
  lobby.m_rules.SetValue(3, 4);
  lobby.m_rules.SetValue(4, 1);
  Send(lobby, 2115);
  EXPECT_EQ(UntilResult(3), 1);
  players[0].pNet->CreateRoomState();
  ASSERT_TRUE(FramesUntil([&] { return players[0].pNet->IsInRoom(); }, 50));
  const uint8_t* p = COrv7NetGame::GetRoomGameParam();
  ASSERT_NE(p, nullptr);
  int32_t g[21];
  std::memcpy(g, p, sizeof g);
  EXPECT_EQ(g[0], 1);
  EXPECT_EQ(g[2], 2);
  EXPECT_EQ(g[4], 20);
  EXPECT_EQ(players[0].Room().m_nMaxMembers, 4);
  // And back into the rules of a lobby that reads the room.
  COrv7UICtrlOnline reader;
  Send(reader, 4040);
  EXPECT_EQ(reader.m_rules.GetValue(1), 102);
  EXPECT_EQ(reader.m_rules.GetValue(2), 20);
  EXPECT_EQ(reader.m_rules.GetValue(3), 4);
  EXPECT_EQ(reader.m_rules.GetValue(4), 1);
}

// A host's room of three places with the host and one client; a second client searches it with
// the lobby.
class LobbyFullRoomTest : public LobbyFacadeTest {
protected:
  void SetUp() override {
    LobbyFacadeTest::SetUp();
    Host(3);
    ASSERT_EQ(Join(1), 1);
    players[2].Make(kelvfacade::Joiner(1));
    UseLobbyOn(2);
  }
};

TEST_F(LobbyFullRoomTest, AJoinRefusedAsFullLeavesThenReports34) {
  Send(lobby, 2118);
  ASSERT_EQ(UntilResult(6), 1);
  Send(lobby, 2124, {0});
  ASSERT_GE(lobby.m_sessions.m_nCount, 1);
  players[0].Room().m_nMaxMembers = 2;  // the last place went while the player chose
  Send(lobby, 2121, {1});
  EXPECT_EQ(UntilResult(17), -1);
  ASSERT_NE(players[2].pNet, nullptr);
  EXPECT_TRUE(QueuedError(34));
  EXPECT_FALSE(QueuedError(31));
  EXPECT_EQ(lobby.GetCurrent(), 0);
}

// Five found rooms made of the one the search found: skills on in rooms 1 and 3, member counts
// 5 - n, host names with '&' and '='.
TEST_F(LobbyFullRoomTest, SessionRowsSortStablyAndEscapeHostNames) {
  Send(lobby, 2118);
  ASSERT_EQ(UntilResult(6), 1);
  auto* pResults =
      const_cast<KELV::CKelvSearchResults*>(static_cast<KELV::CKelvSteamNetwork0*>(players[2].pNet->GetCore())->SearchResults());
  ASSERT_NE(pResults, nullptr);
  ASSERT_GE(pResults->nCount, 1);
  pResults->nCount = 5;
  for (int32_t i = 0; i < 5; ++i) {
    KELV::CKelvSearchEntry& e = pResults->aEntry[i];
    if (i > 0) e = pResults->aEntry[0];
    e.nState = 2;
    e.nMembers = 5 - i;
    e.nMaxMembers = 8;
    SetSearchBlock(e, i % 2 == 1 ? 1 : 2, 0);
    std::snprintf(e.owner.GetName(), KELV::CKelvSteamUserParam::kNameSize, "r%d&larg0=9", i);
  }
  struct Case {
    int32_t nKind;
    std::vector<int32_t> order;
  } cases[] = {{17, {0, 2, 4, 1, 3}}, {18, {1, 3, 0, 2, 4}}, {7, {0, 1, 2, 3, 4}}, {8, {0, 1, 2, 3, 4}},
               {9, {4, 3, 2, 1, 0}}, {10, {0, 1, 2, 3, 4}}, {1, {0, 1, 2, 3, 4}}, {2, {4, 3, 2, 1, 0}}, {0, {0, 1, 2, 3, 4}}};
  for (const Case& c : cases) {
    Send(lobby, 2124, {c.nKind});
    std::vector<int32_t> got;
    for (int32_t i = 0; i < lobby.m_sessions.m_nCount; ++i) got.push_back(lobby.m_sessions.GetResult(i));
    EXPECT_EQ(got, c.order) << c.nKind;
  }
  char sz[1024];
  Send(lobby, 2124, {0});
  lobby.BuildSessionRow(2, sz, sizeof sz);
  const std::string row = sz;
  EXPECT_EQ(row.rfind("larg0=1&larg1=r1\x01larg0\x02" "9&larg2=---&larg3=102&larg4=0&larg5=4&larg6=8&larg7=--:--&larg8=20:00&larg9=1&", 0), 0u) << row;
  EXPECT_EQ(row.find("larg13"), std::string::npos);
  EXPECT_NE(row.find("&larg12=0&larg14=0"), std::string::npos) << row;
  EXPECT_EQ(std::count(row.begin(), row.end(), '&'), 13);
}

// The online menu's request: a quick match that joins the found room, its result taken once.
TEST_F(LobbyFullRoomTest, TheOnlineModesQuickMatchJoins) {
  lobby.PostMessage(18, 0, 0);
  EXPECT_EQ(UntilResult(20), 1);
  EXPECT_EQ(lobby.TakeResult(20), 0);
  EXPECT_EQ(players[0].Room().CountMembers(), 3);
  EXPECT_EQ(lobby.GetCurrent(), 0);
  // Asked while busy, it fails with 27.
  lobby.PostRequest(47, nullptr, 0, 0);
  lobby.PostMessage(18, 0, 0);
  lobby.Update();
  EXPECT_EQ(lobby.TakeResult(20), -1);
  EXPECT_TRUE(QueuedError(27));
}

// A quick match over the found room that needs content pack 5: passed over without the pack
// (nothing else found: it leaves and reports 30), joined with it.
TEST_F(LobbyFullRoomTest, AQuickMatchOffersOnlyRoomsItsPacksAdmit) {
  for (const bool bPack : {false, true}) {
    SCOPED_TRACE(bPack);
    COrv7Property::GetInstance().m_dlc.Reset();
    if (bPack) COrv7Property::GetInstance().m_dlc.AddContent(3, 5);
    COrv7NetworkError::Destroy();
    lobby.m_nRuleKind = 0;
    Send(lobby, 2132);
    // The room's lobby description as the search decodes it, every frame.
    const int32_t n = UntilResult(12, [&] {
      for (uint32_t i = 0; i < players[2].pNet->GetSearchResultCount(); ++i)
        if (auto* e = const_cast<KELV::CKelvSearchEntry*>(players[2].pNet->GetSearchResultEntry(int32_t(i))))
          SetSearchBlock(*e, 2, 5);
    });
    EXPECT_EQ(n, bPack ? 1 : -1);
    EXPECT_EQ(QueuedError(30), !bPack);
    EXPECT_FALSE(QueuedError(38));
    EXPECT_FALSE(QueuedError(39));
    EXPECT_EQ(lobby.GetCurrent(), 0);
    if (bPack) EXPECT_EQ(players[0].Room().CountMembers(), 3);
  }
}

}  // namespace
