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

#include "net/HubProcess.h"
#include "net/KelvNetContext.h"
#include "net/KelvNetUtil.h"
#include "net/KelvNetwork2.h"
#include "net/KelvSteamNetwork0.h"
#include "net/KelvSteamNetwork2.h"
#include "game/mission/PlayMode.h"
#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "online/OnlineGameInfo.h"
#include "online/netgame/MemberParams.h"
#include "online/netgame/StartSync.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"
#include "steam/sim_networking.h"

namespace {

using namespace KELV;

constexpr uint64_t kHostUser = 0x0110000100001101ull;
constexpr uint64_t kClientUser = 0x0110000100001202ull;
int g_nTracePipe = -1;
std::string g_trace;
bool g_bMission = false;

void Frame() {
  SteamAPI_RunCallbacks();
  COrv7NetGame::Update();
  COrv7NetGame::RunSessionStateMachine();
  usleep(5000);
}

template <class F>
bool Within(uint64_t nMs, F f) {
  const uint64_t nStart = KelvTickMs64();
  while (KelvTickMs64() - nStart < nMs) {
    if (f()) return true;
    Frame();
  }
  return false;
}

// The own and the other member's game states, written when they change.
void Trace(const char* pszStep) {
  const int32_t nOwn = COrv7NetGame::GetOwnPlayerNo();
  const int32_t nOther = COrv7NetGame::GetHostPlayerNo() == nOwn ? 1 - nOwn : COrv7NetGame::GetHostPlayerNo();
  char sz[96];
  std::snprintf(sz, sizeof sz, "%s host=%d client=%d\n", pszStep,
                COrv7NetGame::GetMemberGameState(COrv7NetGame::GetState().bHost ? nOwn : nOther),
                COrv7NetGame::GetMemberGameState(COrv7NetGame::GetState().bHost ? nOther : nOwn));
  g_trace += sz;
}

int Finish() {
  Trace("done");
  const std::string s = g_trace + "end\n";
  if (write(g_nTracePipe, s.data(), s.size()) != ssize_t(s.size())) return 90;
  // Keep the session up until the other side has finished too.
  Within(800, [] { return false; });
  return 0;
}

bool Setup(uint64_t nUser) {
  steamsim::SetUserId(nUser);
  COrv7NetGame::Start();
  if (!COrv7NetGame::HasNetwork() || !COrv7NetGame::StartSystemSetup()) return false;
  return Within(5000, [] { return COrv7NetGame::UpdateSystemSetup() != 0; }) && COrv7NetGame::UpdateSystemSetup() == 1;
}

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

// The exchange, the ready handshake and the start synchronisation, the same on both sides.
int Battle(bool bHost) {
  COrv7NetGame::GetState().bParamsExpected = 1;
  if (!Within(20000, [] {
        UpdateMemberParams();
        return COrv7NetGame::GetState().nParamStep >= 3;
      }) ||
      COrv7NetGame::GetState().nParamStep != 3)
    return 40;
  const int32_t nClient = bHost ? 1 : COrv7NetGame::GetOwnPlayerNo();
  if (!Within(20000, [&] { return COrv7NetGame::GetMemberGameState(nClient) == 1; })) return 41;
  // The host may start the battle as soon as the client is in the lobby: each tells its own state.
  g_trace += "lobby own=" + std::to_string(COrv7NetGame::GetMemberGameState(COrv7NetGame::GetOwnPlayerNo())) + "\n";
  if (bHost) {
    if (!Within(5000, [] { return COrv7NetGame::GetJoinedMember(1) != nullptr && GetUserBlock(1) != nullptr; })) return 42;
    if (!COrv7NetGame::StartBattle()) return 43;
  }
  if (!Within(20000, [&] { return COrv7NetGame::GetMemberGameState(nClient) == 3 && (bHost || COrv7NetGame::GetState().bSetupReceived); }))
    return 44;
  Trace("started");
  if (!COrv7NetGame::SendReady()) return 45;
  if (!Within(20000, [] { return COrv7NetGame::GetReadyAckResult() != 0; }) || COrv7NetGame::GetReadyAckResult() != 1)
    return 46;
  if (!Within(30000, [] { return COrv7NetGame::UpdateReadyCheck() != 0; })) return 47;
  Trace("ready");
  COrv7NetGameStartSync& sync = COrv7NetGame::GetStartSync();
  uint8_t airframe[24] = {};
  airframe[0] = bHost ? 0xA1 : 0xC1;
  sync.Start(1, airframe);
  if (!Within(30000, [&] {
        sync.Update();
        return sync.GetResult() != 0;
      }))
    return 48;
  if (sync.GetResult() != 1) return 49;
  // Each holds the other's airframe record.
  const int32_t nOther = bHost ? 1 : COrv7NetGame::GetHostPlayerNo();
  if (COrv7OnlineGameInfo::GetInstance().GetPlayerRecord(nOther).abyAirframe[0] != (bHost ? 0xC1 : 0xA1)) return 50;
  sync.Release();
  Trace("synchronised");
  if (g_bMission) {
    if (const int rc = Mission(bHost)) return rc;
  }
  return Finish();
}

int RunHost() {
  if (!Setup(kHostUser)) return 10;
  CKelvNetwork2* p = COrv7NetGame::GetNetwork();
  CKelvCreateRequest r;
  r.nMaxMembers = 4;
  if (!COrv7NetGame::CreateRoom(r)) return 11;
  if (!Within(10000, [&] {
        p->UpdateCreateRoom();
        return p->GetCreateRoomResult() != 0;
      }) ||
      p->GetCreateRoomResult() != 1)
    return 12;
  p->CreateRoomState();
  p->EndCreateRoom();
  if (!Within(5000, [&] { return COrv7NetGame::IsRoomActive(); })) return 13;
  SOrv7RoomSettings settings = {};
  settings.nRule = 2;
  settings.nSkills = 2;
  std::memcpy(COrv7NetGame::GetRoomGameParam(), &settings, sizeof settings);
  if (!Within(30000, [] { return COrv7NetGame::GetJoinedMember(1) != nullptr; })) return 14;
  return Battle(true);
}

int RunClient() {
  if (!Setup(kClientUser)) return 20;
  CKelvNetwork2* p = COrv7NetGame::GetNetwork();
  CKelvSearchCriteria c;
  bool bFound = false;
  for (int n = 0; n < 20 && !bFound; ++n) {
    if (!p->StartSearch(c)) return 21;
    if (!Within(15000, [&] {
          p->UpdateSearch();
          return p->GetSearchResult() != 0;
        }))
      return 22;
    bFound = p->GetSearchResult() == 1 && p->GetSearchResultCount() > 0;
    if (!bFound) {
      p->CloseSearch();
      Within(200, [] { return false; });
    }
  }
  if (!bFound) return 23;
  if (!COrv7NetGame::JoinSearchResult(COrv7NetGame::SelectBestSearchResult())) return 24;
  if (!Within(30000, [] { return COrv7NetGame::UpdateJoin() != 0; }) || COrv7NetGame::GetJoinResult() != 1) return 25;
  p->CreateRoomState();
  p->CloseSearch();
  if (!Within(10000, [] {
        return COrv7NetGame::IsRoomActive() && COrv7NetGame::GetJoinedMember(COrv7NetGame::GetOwnPlayerNo()) != nullptr &&
               COrv7NetGame::GetJoinedMember(COrv7NetGame::GetHostPlayerNo()) != nullptr;
      }))
    return 26;
  return Battle(false);
}

void ResetInherited() {
  steamsim::ResetCallbacks();
  steamsim::ResetMatchmaking();
  steamsim::ResetP2P();
  KelvNetResetContexts();
  KelvSetTickSource(nullptr);
  COrv7NetGame::Shutdown();
  COrv7NetGame::GetState() = COrv7NetGame::State();
  COrv7NetGame::GetStartSync().Release();
  COrv7NetGame::SetClock(nullptr);
  SetNetGameCalls({});
  COrv7NetworkError::Destroy();
}

// Reads a child's trace up to its "end" line.
std::string ReadTrace(int fd) {
  std::string s;
  char c;
  while (s.size() < 4096 && read(fd, &c, 1) == 1) {
    s += c;
    if (s.size() >= 4 && s.compare(s.size() - 4, 4, "end\n") == 0) break;
  }
  return s;
}

struct SHubTraces {
  int nHost, nClient;
  std::string host, client;
};

SHubTraces RunBoth() {
  SHubTraces t{-1, -1, "", ""};
  char szPort[16];
  const pid_t hub = hubtest::StartHub(szPort);
  if (hub <= 0) return t;
  int hostPipe[2], clientPipe[2];
  if (pipe(hostPipe) != 0 || pipe(clientPipe) != 0) return t;
  g_nTracePipe = hostPipe[1];
  const pid_t host = hubtest::Child(RunHost, szPort, ResetInherited);
  g_nTracePipe = clientPipe[1];
  const pid_t client = hubtest::Child(RunClient, szPort, ResetInherited);
  close(hostPipe[1]);
  close(clientPipe[1]);
  t.nHost = hubtest::WaitExit(host, 120000);
  t.nClient = hubtest::WaitExit(client, 120000);
  t.host = ReadTrace(hostPipe[0]);
  t.client = ReadTrace(clientPipe[0]);
  close(hostPipe[0]);
  close(clientPipe[0]);
  hubtest::StopHub(hub);
  return t;
}

// Nightly (mission_hub): the two processes go on into an online mission and trade packets.
TEST(NetGameHubTest, DISABLED_HostAndClientPlayAnOnlineMission) {
  g_bMission = true;
  const SHubTraces t = RunBoth();
  g_bMission = false;
  EXPECT_EQ(t.nHost, 0);
  EXPECT_EQ(t.nClient, 0);
  const std::string head = "lobby own=1\nstarted host=3 client=3\nready host=3 client=3\nsynchronised host=6 client=6\n";
  EXPECT_EQ(t.host, head + "packet type=21 from=client count=1\npacket type=22 from=client count=2\ndone host=6 client=6\nend\n");
  EXPECT_EQ(t.client, head + "packet type=22 from=host count=1\npacket type=23 from=host count=3\ndone host=6 client=6\nend\n");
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
