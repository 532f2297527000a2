// Three processes over the loopback hub, each its own user and session facade: a host, an
// honest client and a rogue client join one room. The rogue then poses as the honest client and
// as the host (a node id written into its packets' headers, bytes written into the honest link's
// channels, a remove command and host records written to the honest client, join requests for
// the honest user) and floods its own link. Each attack is refused and counted, and the honest
// members' session goes on: the honest client's ready change still reaches the host.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "HubFacade.h"
#include "HubProcess.h"
#include "net/KelvNetContext.h"
#include "net/KelvNetMessage.h"
#include "net/KelvNetSim.h"
#include "net/KelvNetUtil.h"
#include "net/KelvNetwork2.h"
#include "net/KelvSteamNetwork0.h"
#include "net/KelvSteamNetwork2.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"
#include "steam/sim_networking.h"

namespace {

using namespace KELV;

constexpr uint64_t kKelvSessionTrustHubHost = 0x0110000100002101ull;
constexpr uint64_t kKelvSessionTrustHubHonest = 0x0110000100002202ull;
constexpr uint64_t kKelvSessionTrustHubRogue = 0x0110000100002303ull;
constexpr int kOneByteDatagrams = 100;
constexpr int kFlood = 20000;
constexpr uint16_t kUdpChannel = 10000;

int g_nReport = -1;                    // children to the test
int g_nGoHost = -1, g_nGoHonest = -1;  // the test to the host and the honest client

using hubtest::Core;
using hubtest::Frame;
using hubtest::MakeFacade;
using hubtest::Room;
using hubtest::Within;

bool Report(char c) { return write(g_nReport, &c, 1) == 1; }

// A byte waiting on the pipe, 0 when none.
char Poll(int fd) {
  pollfd pfd{fd, POLLIN, 0};
  char c = 0;
  if (poll(&pfd, 1, 0) != 1 || read(fd, &c, 1) != 1) return 0;
  return c;
}

bool HasEvent(CKelvSteamNetwork2* p, int nKind) {
  const CKelvEventQueue& q = *p->GetEventQueue();
  for (size_t i = 0; i < q.Count(); ++i)
    if (q.At(i).nKind == nKind) return true;
  return false;
}

uint16_t NodeIdOf(CKelvSteamNetwork2* p, uint64_t nUser) {
  const int32_t i = Room(p).FindByUserId(nUser);
  return i >= 0 ? Room(p).Slot(i)->GetNodeRecord()->GetNodeId() : 0;
}

CKelvSteamNetSocket* Socket(CKelvNetSocket* p) { return static_cast<CKelvSteamNetSocket*>(p); }

// A session record of the kind with its payload.
std::vector<uint8_t> Record(uint8_t nKind, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> v(size_t(kMessageHeader) + payload.size());
  KelvPut16(v.data(), uint16_t(5 + payload.size()));
  KelvPut32(v.data() + 2, 1);
  v[6] = nKind;
  std::copy(payload.begin(), payload.end(), v.begin() + kMessageHeader);
  return v;
}

int RunHost() {
  CKelvSteamNetwork2* p = MakeFacade(kKelvSessionTrustHubHost);
  if (p == nullptr) return 10;
  CKelvCreateRequest r;
  r.nMaxMembers = 4;
  if (!p->StartCreateRoom(r)) return 11;
  if (!Within(p, 10000, [&] {
        p->UpdateCreateRoom();
        return p->GetCreateRoomResult() != 0;
      }) ||
      p->GetCreateRoomResult() != 1)
    return 12;
  p->CreateRoomState();
  p->EndCreateRoom();
  if (!Within(p, 5000, [&] { return p->IsInRoom(); })) return 13;
  CKelvSteamRoomParam& room = Room(p);
  auto joined = [&](uint64_t nUser) {
    const int32_t i = room.FindByUserId(nUser);
    return i >= 0 && room.Slot(i)->m_nStatus == 16;
  };
  if (!Within(p, 60000, [&] { return joined(kKelvSessionTrustHubHonest) && joined(kKelvSessionTrustHubRogue); })) return 14;
  const int32_t iHonest = room.FindByUserId(kKelvSessionTrustHubHonest), iRogue = room.FindByUserId(kKelvSessionTrustHubRogue);
  const uint32_t nHonestSequence = room.Slot(iHonest)->m_nJoinSequence;
  if (!Within(p, 60000, [&] { return Poll(g_nGoHost) == 'A'; })) return 15;
  Within(p, 1500, [] { return false; });
  // The honest member keeps its slot, its machine and its state.
  if (!joined(kKelvSessionTrustHubHonest) || room.FindByUserId(kKelvSessionTrustHubHonest) != iHonest) return 16;
  if (room.Slot(iHonest)->GetNodeRecord()->GetPlatformId() != kKelvSessionTrustHubHonest) return 17;
  if (room.Slot(iHonest)->m_nJoinSequence != nHonestSequence) return 18;
  if (room.Slot(iHonest)->m_nReady != 0) return 19;
  // The ready change written under the honest member's node id came on the rogue's link.
  if (!joined(kKelvSessionTrustHubRogue) || room.Slot(iRogue)->m_nReady != 1) return 20;
  // Three join requests refused.
  if (Core(p)->RefusedCount() < 3) return 21;
  CKelvSteamNetModeNetworkServer* pMode = Core(p)->GetServerMode();
  CKelvNetModuleServer* pModule = pMode != nullptr ? pMode->GetServer()->GetModule() : nullptr;
  if (pModule == nullptr) return 22;
  CKelvNetNodeProc* pHonestLink = pModule->GetDatabase()->Find(NodeIdOf(p, kKelvSessionTrustHubHonest));
  CKelvNetNodeProc* pRogueLink = pModule->GetDatabase()->Find(NodeIdOf(p, kKelvSessionTrustHubRogue));
  if (pHonestLink == nullptr || pRogueLink == nullptr) return 23;
  // The rogue's bytes on the honest link's channels were dropped by its sockets.
  if (Socket(pHonestLink->GetNodeObject()->GetStreamSocket())->GetDroppedCount() < 1) return 24;
  if (Socket(pHonestLink->GetNodeObject()->GetDatagramSocket())->GetDroppedCount() < uint32_t(kOneByteDatagrams))
    return 25;
  // The flood on the rogue's own link stayed within the per-frame bound.
  if (pRogueLink->GetDroppedCount() == 0 || pHonestLink->GetDroppedCount() != 0) return 26;
  std::fprintf(stderr, "host: %u refused, %u of %d flood packets dropped\n", Core(p)->RefusedCount(),
               pRogueLink->GetDroppedCount(), kFlood);
  if (!Report('H')) return 27;
  // The honest client's ready change still arrives.
  if (!Within(p, 15000, [&] { return room.Slot(iHonest)->m_nReady == 1; })) return 28;
  if (!Report('R')) return 29;
  Within(p, 60000, [&] { return Poll(g_nGoHost) == 'D'; });
  p->Terminate();
  CKelvSteamNetwork2::Destroy(p);
  return 0;
}

// Finds the room and joins it; 0 when joined.
int Join(CKelvSteamNetwork2* p) {
  CKelvSearchCriteria c;
  bool bFound = false;
  for (int n = 0; n < 20 && !bFound; ++n) {
    if (!p->StartSearch(c)) return 1;
    if (!Within(p, 15000, [&] {
          p->UpdateSearch();
          return p->GetSearchResult() != 0;
        }))
      return 2;
    bFound = p->GetSearchResult() == 1 && p->GetSearchResultCount() > 0;
    if (!bFound) {
      p->CloseSearch();
      Within(p, 200, [] { return false; });
    }
  }
  if (!bFound) return 3;
  p->StopSearch(0);
  if (!p->StartJoin()) return 4;
  if (!Within(p, 30000, [&] {
        p->UpdateJoin();
        return p->GetJoinResult() != 0;
      }) ||
      p->GetJoinResult() != 1)
    return 5;
  p->CreateRoomState();
  p->CloseSearch();
  CKelvSteamRoomParam& room = Room(p);
  if (!Within(p, 20000, [&] { return room.Slot(room.m_nOwnIndex)->m_nStatus == 16 && room.Slot(0)->m_nStatus == 16; }))
    return 6;
  return 0;
}

int RunHonest() {
  CKelvSteamNetwork2* p = MakeFacade(kKelvSessionTrustHubHonest);
  if (p == nullptr) return 30;
  if (const int n = Join(p)) return 30 + n;
  if (!Report('K')) return 37;
  CKelvSteamRoomParam& room = Room(p);
  if (!Within(p, 60000, [&] { return room.FindByUserId(kKelvSessionTrustHubRogue) >= 0 && Poll(g_nGoHonest) == 'A'; })) return 38;
  Within(p, 1500, [] { return false; });
  CKelvSteamNetModeNetworkClient* pMode = Core(p)->GetClientMode();
  CKelvNetModuleClient* pModule = pMode != nullptr ? pMode->GetClient()->GetModule() : nullptr;
  if (pModule == nullptr) return 39;
  // The rogue's remove command on this link's stream was dropped: the rogue stays a member.
  const uint16_t nRogue = NodeIdOf(p, kKelvSessionTrustHubRogue);
  if (nRogue == 0 || pModule->GetDatabase()->Find(nRogue) == nullptr) return 40;
  // Both clients' player entries (the host's link is this client's own entry).
  if (pMode->Players().GetCount() != 2 || pMode->Players().Find(nRogue) < 0) return 41;
  CKelvNetNode* pLink = pModule->GetConnectProc()->GetNodeObject();
  if (Socket(pLink->GetStreamSocket())->GetDroppedCount() < 1) return 42;
  // The host records it wrote on the mesh channel never reached the session.
  if (pModule->GetDroppedCount() < 2) return 43;
  if (HasEvent(p, 8) || room.m_nState == 3 || room.Slot(room.m_nOwnIndex)->m_nStatus != 16) return 44;
  if (!Report('k')) return 45;
  // The session goes on: once the host has checked, this member's ready change is taken.
  if (!Within(p, 30000, [&] { return Poll(g_nGoHonest) == 'C'; })) return 47;
  p->StartReadyChange();
  if (!Within(p, 15000, [&] {
        p->UpdateReadyChange();
        return p->GetReadyChangeResult() != 0;
      }) ||
      p->GetReadyChangeResult() != 1) {
    std::fprintf(stderr, "honest: ready change %d error %d dropped %u\n", p->GetReadyChangeResult(),
                 Core(p)->LastError().nCode, pModule->GetDroppedCount());
    return 46;
  }
  if (!Report('r')) return 48;
  Within(p, 60000, [&] { return Poll(g_nGoHonest) == 'D'; });
  return 0;
}

int RunRogue() {
  CKelvSteamNetwork2* p = MakeFacade(kKelvSessionTrustHubRogue);
  if (p == nullptr) return 50;
  if (const int n = Join(p)) return 50 + n;
  const uint16_t nOwn = NodeIdOf(p, kKelvSessionTrustHubRogue), nHonest = NodeIdOf(p, kKelvSessionTrustHubHonest);
  if (nOwn == 0 || nHonest == 0) return 57;
  const int nOwnStream = nOwn + (kSteamStreamChannelBase - kSteamDatagramChannelBase);
  const int nHonestStream = nHonest + (kSteamStreamChannelBase - kSteamDatagramChannelBase);
  const std::vector<uint8_t> ready = Record(23, {1});
  // Its own link, the honest member's node id in the header.
  kelvsim::SendRaw(kKelvSessionTrustHubRogue, kKelvSessionTrustHubHost, nOwnStream, true, E_NET_CMD_DATA, 1, nHonest, nOwn, 3, 255, ready.data(),
                   uint32_t(ready.size()));
  // The honest link's channels at the host.
  kelvsim::SendRaw(kKelvSessionTrustHubRogue, kKelvSessionTrustHubHost, nHonestStream, true, E_NET_CMD_DATA, 1, nHonest, nHonest, 3, 255, ready.data(),
                   uint32_t(ready.size()));
  for (int i = 0; i < kOneByteDatagrams; ++i)
    SteamNetworking()->SendP2PPacket(kKelvSessionTrustHubHost, "x", 1, k_EP2PSendUnreliable, nHonest);
  // A remove command for itself on the honest client's stream, and host records on its mesh channel.
  const uint8_t abOwn[2] = {uint8_t(nOwn), uint8_t(nOwn >> 8)};
  kelvsim::SendRaw(kKelvSessionTrustHubRogue, kKelvSessionTrustHubHonest, nHonestStream, true, E_NET_CMD_REMOVE, 1, nOwn, nHonest, 4, 255, abOwn, 2);
  for (uint8_t nKind : {uint8_t(38), uint8_t(37)}) {
    const std::vector<uint8_t> v = Record(nKind, {0});
    kelvsim::SendRaw(kKelvSessionTrustHubRogue, kKelvSessionTrustHubHonest, kSteamMeshChannel, false, E_NET_CMD_DATA, 1, nHonest, nHonest, 3, 255, v.data(),
                     uint32_t(v.size()));
  }
  // Join requests: for the honest user, listing it, and re-admitting it.
  for (int k = 0; k < 3; ++k) {
    std::vector<uint8_t> payload(355, 0);
    KelvPut64(payload.data() + 208, k == 1 ? kKelvSessionTrustHubRogue : kKelvSessionTrustHubHonest);
    if (k == 1) KelvPut64(payload.data() + 216, kKelvSessionTrustHubHonest);
    KelvPut64(payload.data() + 336, kKelvSessionTrustHubRogue);
    KelvPut32(payload.data() + 344, 0xFFFFFF00u);
    payload[348] = k == 2 ? 1 : 0;
    payload[350] = 1;
    const std::vector<uint8_t> v = Record(5, payload);
    CKelvNetPacket envelope;
    envelope.Build(0, 3, 1, 0, 0, 9, 255, v.data(), uint32_t(v.size()), 0);
    SteamNetworking()->SendP2PPacket(kKelvSessionTrustHubHost, envelope.GetBytes(), uint32_t(envelope.GetByteCount()),
                                     k_EP2PSendUnreliable, kUdpChannel);
  }
  // A flood of small packets on its own datagram channel.
  for (int i = 0; i < kFlood; ++i) {
    const uint8_t b = uint8_t(i);
    kelvsim::SendRaw(kKelvSessionTrustHubRogue, kKelvSessionTrustHubHost, nOwn, false, E_NET_CMD_DATA, 1, nOwn, nOwn, 4, 255, &b, 1);
  }
  if (!Report('A')) return 58;
  // Until the test ends the session.
  Within(p, 90000, [] { return false; });
  return 0;
}

void ResetInherited() {
  steamsim::ResetCallbacks();
  steamsim::ResetMatchmaking();
  steamsim::ResetP2P();
  KelvNetResetContexts();
  KelvSetTickSource(nullptr);
}

char ReadOne(int fd, int nMs) {
  pollfd pfd{fd, POLLIN, 0};
  char c = 0;
  if (poll(&pfd, 1, nMs) != 1 || read(fd, &c, 1) != 1) return 0;
  return c;
}

TEST(KelvSessionTrustHubTest, ARogueMemberIsRefusedAndTheHonestSessionGoesOn) {
  char szPort[16];
  const pid_t hub = hubtest::StartHub(szPort);
  ASSERT_GT(hub, 0);
  int report[2], goHost[2], goHonest[2];
  ASSERT_EQ(pipe(report), 0);
  ASSERT_EQ(pipe(goHost), 0);
  ASSERT_EQ(pipe(goHonest), 0);
  g_nReport = report[1];
  g_nGoHost = goHost[0];
  g_nGoHonest = goHonest[0];
  const pid_t host = hubtest::Child(RunHost, szPort, ResetInherited);
  const pid_t honest = hubtest::Child(RunHonest, szPort, ResetInherited);
  EXPECT_EQ(ReadOne(report[0], 60000), 'K');
  // The rogue joins once the honest member is in.
  const pid_t rogue = hubtest::Child(RunRogue, szPort, ResetInherited);
  EXPECT_EQ(ReadOne(report[0], 60000), 'A');
  ASSERT_EQ(write(goHost[1], "A", 1), 1);
  ASSERT_EQ(write(goHonest[1], "A", 1), 1);
  std::vector<char> seen;
  for (int i = 0; i < 2; ++i) seen.push_back(ReadOne(report[0], 30000));
  EXPECT_NE(std::find(seen.begin(), seen.end(), 'H'), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), 'k'), seen.end());
  ASSERT_EQ(write(goHonest[1], "C", 1), 1);
  // The host saw the ready change and the honest client its answer: both may stop.
  seen.clear();
  for (int i = 0; i < 2; ++i) seen.push_back(ReadOne(report[0], 30000));
  EXPECT_NE(std::find(seen.begin(), seen.end(), 'R'), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), 'r'), seen.end());
  ASSERT_EQ(write(goHost[1], "D", 1), 1);
  ASSERT_EQ(write(goHonest[1], "D", 1), 1);
  EXPECT_EQ(hubtest::WaitExit(host, 20000), 0);
  EXPECT_EQ(hubtest::WaitExit(honest, 20000), 0);
  kill(rogue, SIGKILL);
  waitpid(rogue, nullptr, 0);
  for (int fd : {report[0], report[1], goHost[0], goHost[1], goHonest[0], goHonest[1]}) close(fd);
  hubtest::StopHub(hub);
}

}  // namespace
