// Two processes over the loopback hub, each with the network game object over its own session
// facade: one hosts a room, the other finds and joins it; the parameter exchange brings both to
// the lobby, the host starts the battle, both send ready and run the start synchronisation. Each
// writes the trace of its member states, which the test compares. The mission run goes on into an
// online mission: each side sends mission packets over the packet channel and writes what it
// received, by type and sender.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/mission/PlayMode.h"
#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "online/OnlineGameInfo.h"
#include "online/RespawnControl.h"
#include "online/mission/JumpInControl.h"
#include "online/netgame/MemberParams.h"
#include "online/netgame/StartSync.h"
#include "online/rules/RewardPackets.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/StatsManager.h"
#include "save/progression/RewardWorld.h"
#include "online/NetGameHubSession.h"

namespace {

using namespace hubsession;

// Mission packets received, by type and sender.
int32_t g_anReceived[52][16] = {};
bool CountReceived(int32_t nType, int32_t nSender) {
  if (nType < 0 || nType > 51 || nSender < 0 || nSender > 15) return false;
  ++g_anReceived[nType][nSender];
  return true;
}
template <int32_t kType>
bool Received(const uint8_t*, uint32_t, float, int32_t nSender) {
  return CountReceived(kType, nSender);
}

// The client greets the host (type 37, to the host) until the host's batch arrives, so neither
// side's set-up drops what the other sent; the host sends its batch (three scores and an event to
// all) once it was greeted; then the client sends two events to all (relayed by the host, which
// applies them) and one arbitration record to the host.
int Mission(bool bHost) {
  COrv7PlayMode::Set(false, true, true);
  COrv7PlayMode::SetHost(bHost);
  COrv7MissionOnline::SetPacketApply(21, Received<21>);
  COrv7MissionOnline::SetPacketApply(22, Received<22>);
  COrv7MissionOnline::SetPacketApply(23, Received<23>);
  COrv7MissionOnline::SetPacketApply(37, Received<37>);
  COrv7MissionOnline::Initialize();
  COrv7MissionOnline::Reset();
  if (COrv7MissionNetwork::GetActive() == nullptr) return 60;
  uint8_t ab[36] = {1};
  const int32_t nHost = COrv7NetGame::GetHostPlayerNo();
  const int32_t nClient = bHost ? 1 : COrv7NetGame::GetOwnPlayerNo();
  bool bDone;
  if (bHost) {
    bDone = Within(20000, [&] {
      COrv7MissionOnline::Update(0.016f);
      return g_anReceived[37][nClient] > 0;
    });
    for (int i = 0; i < 3; ++i) COrv7MissionNetwork::Send(23, ab, 36, 0xE0);
    COrv7MissionNetwork::Send(22, ab, 20, 0xE0);
    bDone = bDone && Within(20000, [&] {
      COrv7MissionOnline::Update(0.016f);
      return g_anReceived[22][nClient] == 2 && g_anReceived[21][nClient] == 1;
    });
  } else {
    int nFrames = 0;
    bDone = Within(20000, [&] {
      if (nFrames++ % 10 == 0) COrv7MissionNetwork::Send(37, ab, 4, 0x40);
      COrv7MissionOnline::Update(0.016f);
      return g_anReceived[23][nHost] == 3 && g_anReceived[22][nHost] == 1;
    });
    for (int i = 0; i < 2; ++i) COrv7MissionNetwork::Send(22, ab, 20, 0xE0);
    COrv7MissionNetwork::Send(21, ab, 20, 0x40);
  }
  // A few frames more: nothing else may arrive (the client's own events come back and are dropped).
  for (int i = 0; i < 20; ++i) {
    COrv7MissionOnline::Update(0.016f);
    Frame();
  }
  for (int32_t t = 0; t <= 51; ++t) {
    for (int32_t n = 0; n < 16; ++n) {
      if (g_anReceived[t][n] == 0 || t == 37) continue;
      g_trace += "packet type=" + std::to_string(t) + " from=" + (n == nHost ? "host" : "client") + " count=" +
                 std::to_string(g_anReceived[t][n]) + "\n";
    }
  }
  COrv7MissionOnline::Release();
  for (int32_t t : {21, 22, 23, 37}) COrv7MissionOnline::SetPacketApply(t, nullptr);
  COrv7PlayMode::Clear();
  if (!bDone) return 61;
  return 0;
}

// The aircraft-change handshake of a respawn: the start (type 29) and the members' ends (type 30).
bool g_bChangeStarted = false;
bool ReceiveChangeStart(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  if (n < 44 || nSender != COrv7NetGame::GetHostPlayerNo()) return false;
  g_bChangeStarted = true;
  return CountReceived(29, nSender);
}
bool ReceiveChangeEnd(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  if (n < 2 || p[1] != nSender) return false;
  COrv7RespawnControl::GetInstance().Confirm(p[0], p[1]);
  return CountReceived(30, nSender);
}

// The join's sends by type, passed on to the channel.
struct SCountingJoinWorld : ORV::OnlineGame::IOrv7JumpInWorld {
  int32_t anSent[52] = {};
  void Send(int32_t nType, const void* p, size_t n, uint8_t uDest) override {
    if (nType >= 0 && nType < 52) ++anSent[nType];
    COrv7MissionNetwork::Send(nType, p, n, uDest);
  }
};

// The client joins the running mission: the host marks it joining and starts its join control
// at once; the client greets the host until it sees itself joining, then starts its own. Each
// side traces its control's states and the joiner's member states as it sees them; the host also
// the join packets it sent. Then the host respawns on a changed aircraft and waits until every
// player in the game confirmed the change (the confirmation mask, bits 0 and 1).
int JoinMission(bool bHost) {
  using ORV::OnlineGame::COrv7JumpInControl;
  COrv7PlayMode::Set(false, true, true);
  COrv7PlayMode::SetHost(bHost);
  SCountingJoinWorld world;
  ORV::OnlineGame::SetJumpInWorld(&world);
  COrv7JumpInControl::InstallReceivers(true);
  COrv7MissionOnline::SetPacketApply(37, Received<37>);
  COrv7MissionOnline::SetPacketApply(34, Received<34>);
  COrv7MissionOnline::SetPacketApply(29, ReceiveChangeStart);
  COrv7MissionOnline::SetPacketApply(30, ReceiveChangeEnd);
  COrv7MissionOnline::Initialize();
  COrv7MissionOnline::Reset();
  COrv7MissionNetwork* pChannel = COrv7MissionNetwork::GetActive();
  if (pChannel == nullptr) return 70;
  COrv7JumpInControl* pControl = pChannel->GetJumpInControl();
  const int32_t nClient = bHost ? 1 : COrv7NetGame::GetOwnPlayerNo();
  std::string states, members;
  int32_t nLast = -1, nLastMember = COrv7NetGame::GetMemberGameState(nClient);
  auto note = [&] {
    if (pControl->GetState() != nLast) states += " " + std::to_string(nLast = pControl->GetState());
    const int32_t m = COrv7NetGame::GetMemberGameState(nClient);
    if (m != nLastMember) members += " " + std::to_string(nLastMember = m);
  };
  uint8_t ab[4] = {1};
  bool bDone = false;
  // Until the join control is idle again and the joiner plays.
  auto joined = [&] {
    return Within(30000, [&] {
      COrv7MissionOnline::Update(0.016f);
      note();
      return nLast == 0 && COrv7NetGame::GetMemberGameState(nClient) == 6;
    });
  };
  if (bHost) {
    if (!Within(20000, [&] {
          COrv7MissionOnline::Update(0.016f);
          return g_anReceived[37][nClient] > 0;
        }))
      return 71;
    COrv7NetGame::SetMemberGameState(nClient, 5);
    pControl->Start(nClient);
    note();
    bDone = joined();
    // The session stays up until the joiner saw itself playing (its type 34).
    bDone = bDone && Within(30000, [&] {
      COrv7MissionOnline::Update(0.016f);
      return g_anReceived[34][nClient] > 0;
    });
    // Then the host respawns on a changed aircraft: every player in the game confirms.
    COrv7RespawnControl& respawn = COrv7RespawnControl::GetInstance();
    respawn.Reset();
    respawn.TakeSnapshot(-1);
    respawn.Confirm(-1, COrv7NetGame::GetOwnPlayerNo());
    const bool bWaits = !respawn.AllConfirmed(-1);
    uint8_t abChange[44] = {};
    abChange[36] = static_cast<uint8_t>(COrv7NetGame::GetOwnPlayerNo());
    COrv7MissionNetwork::Send(29, abChange, sizeof abChange, 0xE0);
    bDone = bDone && Within(30000, [&] {
      COrv7MissionOnline::Update(0.016f);
      return respawn.AllConfirmed(-1);
    });
    g_trace += std::string("respawn waits=") + (bWaits ? "1" : "0") +
               " confirmed=" + std::to_string(respawn.GetPlayerRecord(-1)->uConfirmed) + "\n";
  } else {
    // The channel starts this member's own join when the host takes it in (its state 5): the
    // control goes from idle to its aircraft synchronisation with no call from here.
    int nFrames = 0;
    note();
    if (!Within(20000, [&] {
          if (nFrames++ % 10 == 0) COrv7MissionNetwork::Send(37, ab, 4, 0x40);
          COrv7MissionOnline::Update(0.016f);
          note();
          return COrv7NetGame::GetMemberGameState(nClient) == 5;
        }))
      return 72;
    bDone = joined();
    const uint8_t abDone[4] = {static_cast<uint8_t>(nClient), 1, 0xFF, 0xFF};
    if (bDone) COrv7MissionNetwork::Send(34, abDone, 4, 0x40);
    // The host's aircraft change: this member confirms it.
    bDone = bDone && Within(30000, [&] {
      COrv7MissionOnline::Update(0.016f);
      return g_bChangeStarted;
    });
    const uint8_t abEnd[2] = {static_cast<uint8_t>(COrv7NetGame::GetHostPlayerNo()), static_cast<uint8_t>(nClient)};
    if (bDone) COrv7MissionNetwork::Send(30, abEnd, 2, 0xE0);
  }
  for (int i = 0; i < 20; ++i) {
    COrv7MissionOnline::Update(0.016f);
    note();
    Frame();
  }
  g_trace += std::string("join states") + states + "\njoiner" + members + "\n";
  if (bHost) {
    g_trace += "join sent";
    for (int32_t t = 42; t <= 51; ++t) g_trace += " " + std::to_string(t) + "=" + std::to_string(world.anSent[t]);
    g_trace += "\n";
  }
  COrv7MissionOnline::Release();
  COrv7JumpInControl::InstallReceivers(false);
  COrv7MissionOnline::SetPacketApply(37, nullptr);
  COrv7MissionOnline::SetPacketApply(34, nullptr);
  COrv7MissionOnline::SetPacketApply(29, nullptr);
  COrv7MissionOnline::SetPacketApply(30, nullptr);
  COrv7RespawnControl::GetInstance().Reset();
  ORV::OnlineGame::SetJumpInWorld(nullptr);
  COrv7PlayMode::Clear();
  return bDone ? 0 : 73;
}


// The end of a capital battle: the client greets the host (type 37) until the host's results
// arrive; the host, greeted, computes its result and sends it as message 22. Each writes the result
// rows and levels of both slots as its statistics record holds them.
bool g_bResultHost = false;
int Results(bool bHost) {
  COrv7PlayMode::Set(false, true, true);
  COrv7PlayMode::SetHost(bHost);
  g_bResultHost = bHost;
  COrv7Property& property = COrv7Property::GetInstance();
  property.m_nSequenceMode = 3;
  property.GetPlayRecord().m_nMissionId = 40;
  SOrv7RewardWorld w;
  w.pfnIsOnline = [] { return true; };
  w.pfnHasAuthority = [] { return g_bResultHost; };
  w.pfnMissionRules = [] { return false; };
  w.pfnRule = [] { return 1; };
  w.pfnOwnSlot = [] { return COrv7NetGame::GetOwnPlayerNo(); };
  w.pfnSlotKind = [](int32_t n) { return COrv7NetGame::GetJoinedMember(n) != nullptr ? 1 : 0; };
  w.pfnSlotTeam = [](int32_t n) { return n == COrv7NetGame::GetHostPlayerNo() ? 0 : 1; };
  w.pfnSendResult = &COrv7RewardPackets::SendResult;
  SetRewardWorld(w);
  static int32_t s_anLevels[3 + 3 * 10] = {0, 0, 10};
  for (int32_t k = 1; k <= 10; ++k) s_anLevels[3 * k] = k, s_anLevels[3 * k + 2] = (k - 1) * 1000;
  COrv7StatsManager& stats = COrv7StatsManager::GetInstance();
  stats.GetLevelDataBase().SetTable(s_anLevels, sizeof(s_anLevels));
  COrv7MissionOnline::SetPacketApply(37, Received<37>);
  COrv7MissionOnline::Initialize();
  COrv7MissionOnline::Reset();
  COrv7RewardPackets::Install(true);
  stats.Begin();
  COrv7ExpManager* pExp = stats.GetExpManager();
  if (COrv7MissionNetwork::GetActive() == nullptr || pExp == nullptr) return 70;
  const int32_t nHost = COrv7NetGame::GetHostPlayerNo();
  const int32_t nClient = bHost ? 1 : COrv7NetGame::GetOwnPlayerNo();
  COrv7SavePropertyStats& record = GetSaveRecord().GetStats();
  bool bDone;
  if (bHost) {
    bDone = Within(20000, [&] {
      COrv7MissionOnline::Update(0.016f);
      return g_anReceived[37][nClient] > 0;
    });
    pExp->SetWord(nHost, 0, 1500);
    pExp->SetWord(nHost, 21, 3);
    pExp->SetWord(nHost, 24, 2);
    pExp->SetWord(nHost, 25, 1);
    pExp->SetWord(nClient, 1, 2600);
    pExp->SetWord(nClient, 22, 2);
    pExp->SetWord(nClient, 25, 2);
    stats.ComputeBattleResult(1);
  } else {
    int nFrames = 0;
    bDone = Within(20000, [&] {
      if (nFrames++ % 10 == 0) COrv7MissionNetwork::Send(37, s_anLevels, 4, 0x40);
      COrv7MissionOnline::Update(0.016f);
      return record.GetResult(nHost, 9) != 0;
    });
  }
  for (int32_t n : {nHost, nClient}) {
    const int32_t nTotal = record.GetResult(n, 9);
    g_trace += std::string("result ") + (n == nHost ? "host" : "client") + " total=" + std::to_string(nTotal) +
               " valuation=" + std::to_string(record.GetResult(n, 8)) +
               " level=" + std::to_string(stats.GetLevelDataBase().GetLevel(nTotal)) + "\n";
  }
  g_trace += "own experience level=" + std::to_string(record.GetLevel()) + "\n";
  stats.End();
  COrv7RewardPackets::Install(false);
  COrv7MissionOnline::Release();
  COrv7MissionOnline::SetPacketApply(37, nullptr);
  SetRewardWorld(SOrv7RewardWorld{});
  stats.GetLevelDataBase().SetTable(nullptr, 0);
  COrv7PlayMode::Clear();
  return bDone ? 0 : 71;
}

// Nightly (mission_hub): the two processes go on into an online mission and trade packets.
TEST(NetGameHubTest, DISABLED_HostAndClientPlayAnOnlineMission) {
  g_pfnMission = Mission;
  const SHubTraces t = RunBoth();
  g_pfnMission = nullptr;
  EXPECT_EQ(t.nHost, 0);
  EXPECT_EQ(t.nClient, 0);
  const std::string head = "lobby own=1\nstarted host=3 client=3\nready host=3 client=3\nsynchronised host=6 client=6\n";
  EXPECT_EQ(t.host, head + "packet type=21 from=client count=1\npacket type=22 from=client count=2\ndone host=6 client=6\nend\n");
  EXPECT_EQ(t.client, head + "packet type=22 from=host count=1\npacket type=23 from=host count=3\ndone host=6 client=6\nend\n");
}

// Both processes end a capital battle with the host's results (message 22): the same rows and
// levels on both sides. Nightly (mission_hub).
TEST(NetGameHubTest, DISABLED_BothSidesShowTheHostsResults) {
  g_pfnMission = Results;
  const SHubTraces t = RunBoth();
  g_pfnMission = nullptr;
  EXPECT_EQ(t.nHost, 0);
  EXPECT_EQ(t.nClient, 0);
  const std::string head = "lobby own=1\nstarted host=3 client=3\nready host=3 client=3\nsynchronised host=6 client=6\n";
  // Host: 1500 points, 2 player kills and 1 loss by players; client: 2600 points, 2 losses.
  const std::string rows =
      "result host total=1500 valuation=2250 level=2\nresult client total=2600 valuation=1300 level=3\n";
  EXPECT_EQ(t.host, head + rows + "own experience level=2\ndone host=6 client=6\nend\n");
  EXPECT_EQ(t.client, head + rows + "own experience level=3\ndone host=6 client=6\nend\n");
}

TEST(NetGameHubTest, DISABLED_AClientJoinsTheRunningMission) {
  g_pfnMission = JoinMission;
  const SHubTraces t = RunBoth();
  g_pfnMission = nullptr;
  EXPECT_EQ(t.nHost, 0);
  EXPECT_EQ(t.nClient, 0);
  const std::string head = "lobby own=1\nstarted host=3 client=3\nready host=3 client=3\nsynchronised host=6 client=6\n";
  // The joiner starts from its own slot records: one round of the host's assignment brings it over.
  EXPECT_EQ(t.host, head + "respawn waits=1 confirmed=3\njoin states 1 2 3 4 5 6 7 8 0\njoiner 5 6\njoin sent 42=4 43=8 44=4 45=0 46=6 47=0 48=0 49=0 50=0 51=0\ndone host=6 client=6\nend\n");
  // Whether the joiner is seen in its receiving state (2) depends only on whether the host's first
  // and last join events reach it in one read (the host sends them frames apart); its course is
  // the same either way.
  const std::string tail = "joiner 5 6\ndone host=6 client=6\nend\n";
  EXPECT_TRUE(t.client == head + "join states 0 1 2 3 5 0\n" + tail || t.client == head + "join states 0 1 3 5 0\n" + tail)
      << t.client;
}


TEST(NetGameHubTest, HostAndClientMeetStartAndSynchronise) {
  char szPort[16];
  const pid_t hub = hubtest::StartHub(szPort);
  ASSERT_GT(hub, 0);
  int hostPipe[2], clientPipe[2];
  ASSERT_EQ(pipe(hostPipe), 0);
  ASSERT_EQ(pipe(clientPipe), 0);
  g_nTracePipe = hostPipe[1];
  const pid_t host = hubtest::Child(RunHost, szPort, ResetInherited);
  g_nTracePipe = clientPipe[1];
  const pid_t client = hubtest::Child(RunClient, szPort, ResetInherited);
  close(hostPipe[1]);
  close(clientPipe[1]);
  const int nHost = hubtest::WaitExit(host, 120000);
  const int nClient = hubtest::WaitExit(client, 120000);
  const std::string hostTrace = ReadTrace(hostPipe[0]);
  const std::string clientTrace = ReadTrace(clientPipe[0]);
  close(hostPipe[0]);
  close(clientPipe[0]);
  hubtest::StopHub(hub);
  EXPECT_EQ(nHost, 0);
  EXPECT_EQ(nClient, 0);
  const std::string want =
      "lobby own=1\nstarted host=3 client=3\nready host=3 client=3\nsynchronised host=6 client=6\n"
      "done host=6 client=6\nend\n";
  EXPECT_EQ(hostTrace, want);
  EXPECT_EQ(clientTrace, want);
}

}  // namespace
