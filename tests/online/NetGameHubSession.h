// Two processes over the loopback hub, each with the network game object over its own session
// facade: one hosts a room, the other finds and joins it; the parameter exchange brings both to
// the lobby, the host starts the battle, both send ready and run the start synchronisation, then
// play the test's online mission (g_pfnMission). Each writes the trace of its member states to
// the parent, which compares them.
#pragma once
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
namespace hubsession {

using namespace KELV;

constexpr uint64_t kHostUser = 0x0110000100001101ull;
constexpr uint64_t kClientUser = 0x0110000100001202ull;
int g_nTracePipe = -1;
std::string g_trace;
// The online mission both sides play after the start synchronisation (none: they finish).
int (*g_pfnMission)(bool bHost) = nullptr;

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
  if (g_pfnMission) {
    if (const int rc = g_pfnMission(bHost)) return rc;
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

}  // namespace hubsession
}  // namespace
