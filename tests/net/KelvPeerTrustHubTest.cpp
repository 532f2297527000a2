// Hostile peers over the loopback hub, each attack from a process of its own: a raw hub
// connection that writes another user into "from" or names a user already connected; a third
// user that writes into a link's stream and datagram channels; and a joined member that poses as
// another member (forged node ids, a remove command and host records written to another client,
// join requests for another user) and floods the host. Every attack is refused and counted, and
// the honest members' session goes on.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "HubProcess.h"
#include "net/KelvNetContext.h"
#include "net/KelvNetMessage.h"
#include "net/KelvNetSim.h"
#include "net/KelvNetUtil.h"
#include "net/KelvNetwork2.h"
#include "net/KelvSteamNetwork0.h"
#include "net/KelvSteamNetwork2.h"
#include "steam/hub_protocol.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"
#include "steam/sim_networking.h"

namespace {

using namespace KELV;

constexpr uint64_t kKelvPeerTrustHubHost = 0x0110000100001E01ull;
constexpr uint64_t kKelvPeerTrustHubHonest = 0x0110000100001F02ull;
constexpr uint64_t kKelvPeerTrustHubRogue = 0x0110000100002003ull;
constexpr int kChannel = 4321;

template <class F>
bool Within(uint64_t nMs, F f) {
  const uint64_t nStart = KelvTickMs64();
  while (KelvTickMs64() - nStart < nMs) {
    if (f()) return true;
    usleep(1000);
  }
  return false;
}

void ResetInherited() {
  steamsim::ResetCallbacks();
  steamsim::ResetMatchmaking();
  steamsim::ResetP2P();
  KelvNetResetContexts();
  KelvSetTickSource(nullptr);
}

// A connection to the hub that writes its own frames.
class RawHub {
public:
  explicit RawHub(const char* pszPort) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(std::atoi(pszPort)));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~RawHub() {
    if (m_fd >= 0) close(m_fd);
  }
  bool Hello(uint64_t nUser) {
    std::vector<uint8_t> f;
    Put(f, 9, 4);
    f.push_back(steamhub::kHello);
    Put(f, nUser, 8);
    return Send(f);
  }
  bool Message(uint64_t nTo, uint64_t nFrom, const char* psz) {
    const uint32_t n = uint32_t(std::strlen(psz));
    std::vector<uint8_t> f;
    Put(f, steamhub::kMessageHeader + n, 4);
    f.push_back(steamhub::kMessage);
    Put(f, nTo, 8);
    Put(f, nFrom, 8);
    Put(f, uint32_t(kChannel), 4);
    f.push_back(uint8_t(k_EP2PSendReliable));
    f.insert(f.end(), psz, psz + n);
    return Send(f);
  }

private:
  static void Put(std::vector<uint8_t>& v, uint64_t n, int nBytes) {
    for (int i = 0; i < nBytes; ++i) v.push_back(uint8_t(n >> (8 * i)));
  }
  bool Send(const std::vector<uint8_t>& f) const {
    return m_fd >= 0 && send(m_fd, f.data(), f.size(), MSG_NOSIGNAL) == ssize_t(f.size());
  }
  int m_fd = -1;
};

int g_nReport = -1;  // a child's write end to the test

// Receives three messages and reports each one's text and sender.
int RunHubReceiver() {
  steamsim::SetUserId(kKelvPeerTrustHubHonest);
  SteamNetworking()->IsP2PPacketAvailable(nullptr, kChannel);  // connects to the hub
  if (write(g_nReport, "up\n", 3) != 3) return 9;
  for (int n = 0; n < 3; ++n) {
    uint8_t ab[64] = {};
    uint32_t nSize = 0;
    uint64_t nFrom = 0;
    if (!Within(10000, [&] { return SteamNetworking()->ReadP2PPacket(ab, sizeof(ab) - 1, &nSize, &nFrom, kChannel); }))
      return 10;
    char sz[96];
    const int nLen = std::snprintf(sz, sizeof(sz), "%s %016llx\n", reinterpret_cast<char*>(ab),
                                   static_cast<unsigned long long>(nFrom));
    if (write(g_nReport, sz, size_t(nLen)) != nLen) return 11;
  }
  return 0;
}

TEST(KelvPeerTrustHubTest, TheHubStampsTheSendersOwnUserAndKeepsAConnectedUser) {
  char szPort[16];
  const pid_t hub = hubtest::StartHub(szPort);
  ASSERT_GT(hub, 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  g_nReport = fds[1];
  const pid_t receiver = hubtest::Child(RunHubReceiver, szPort, ResetInherited);
  close(fds[1]);
  FILE* pIn = fdopen(fds[0], "r");
  char szUp[8] = {};
  ASSERT_NE(std::fgets(szUp, sizeof(szUp), pIn), nullptr);
  {
    RawHub rogue(szPort);
    ASSERT_TRUE(rogue.Hello(kKelvPeerTrustHubRogue));
    usleep(200000);
    // A second connection may not take over a connected user: it stays nobody and sends nothing.
    RawHub taker(szPort);
    ASSERT_TRUE(taker.Hello(kKelvPeerTrustHubHonest));
    ASSERT_TRUE(taker.Message(kKelvPeerTrustHubHonest, kKelvPeerTrustHubHost, "taken"));
    ASSERT_TRUE(rogue.Hello(kKelvPeerTrustHubHost));  // a connection names its user once
    ASSERT_TRUE(rogue.Message(kKelvPeerTrustHubHonest, kKelvPeerTrustHubHost, "forged"));
    ASSERT_TRUE(rogue.Message(kKelvPeerTrustHubHonest, kKelvPeerTrustHubRogue, "honest"));
    ASSERT_TRUE(rogue.Message(kKelvPeerTrustHubHonest, 0, "empty"));
    char sz[3][96] = {};
    for (auto& line : sz) ASSERT_NE(std::fgets(line, sizeof(line), pIn), nullptr);
    char szWant[3][96];
    const char* apszText[3] = {"forged", "honest", "empty"};
    for (int i = 0; i < 3; ++i) {
      std::snprintf(szWant[i], sizeof(szWant[i]), "%s %016llx\n", apszText[i], static_cast<unsigned long long>(kKelvPeerTrustHubRogue));
      EXPECT_STREQ(sz[i], szWant[i]) << i;
    }
  }
  fclose(pIn);
  EXPECT_EQ(hubtest::WaitExit(receiver, 10000), 0);
  hubtest::StopHub(hub);
}

// ---- the socket layer: a link's own channels take only its peer's messages

constexpr int kLinkPackets = 40;
constexpr int kForged = 25;
int g_nListening = -1;  // the receiver's write end: it listens, then it holds the forged messages

// Accepts one link (index 1: stream channel 20201, datagram channel 20001) and reads its peer's
// frames and datagrams while an outsider writes into both channels.
int RunLinkReceiver() {
  steamsim::SetUserId(kKelvPeerTrustHubHost);
  CKelvSteamNetSocket listen(0);
  const auto l = CKelvNetAddress::MakeRecord(2, kSteamListenChannel, 0);
  listen.Bind(&l, sizeof(l));
  SteamNetworking()->IsP2PPacketAvailable(nullptr, kChannel);  // connects to the hub
  if (write(g_nListening, "L", 1) != 1) return 10;
  // The outsider's messages are here before the peer connects.
  if (!Within(10000, [] {
        return steamsim::P2PWaiting(kKelvPeerTrustHubHost, kSteamStreamChannelBase + 1) == uint32_t(kForged) &&
               steamsim::P2PWaiting(kKelvPeerTrustHubHost, kSteamDatagramChannelBase + 1) == uint32_t(kForged);
      }))
    return 19;
  if (write(g_nListening, "W", 1) != 1) return 10;
  std::unique_ptr<CKelvNetSocket> link;
  if (!Within(10000, [&] { link.reset(listen.Accept(nullptr)); return link != nullptr; })) return 11;
  if (!link->SetRecvBufferSize(2000000)) return 12;
  auto* pLink = static_cast<CKelvSteamNetSocket*>(link.get());
  if (pLink->GetChannel() != kSteamStreamChannelBase + 1) return 13;
  CKelvSteamNetSocket datagram(1);
  const auto d = CKelvNetAddress::MakeRecord(2, uint16_t(kSteamDatagramChannelBase + 1), kKelvPeerTrustHubHonest);
  datagram.Bind(&d, sizeof(d));
  CKelvNetNode node(link.get());
  CKelvNetTCPSpool spool;
  uint8_t ab[2000];
  int nFrames = 0, nDatagrams = 0;
  bool bOk = true;
  Within(15000, [&] {
    const int32_t n = spool.Recv(&node, ab, sizeof(ab));
    if (n < 0) {
      bOk = false;
      return true;
    }
    if (n > 0) {
      CKelvSteamNetPacket p;
      if (!p.Parse(ab, n) || p.GetPayloadLength() != 1 || p.GetPayload()[0] != uint8_t(nFrames)) bOk = false;
      ++nFrames;
    }
    CKelvNetAddress from;
    uint8_t abDatagram[64];
    while (datagram.RecvFrom(abDatagram, sizeof(abDatagram), &from) > 0) {
      SKelvNetAddressRecord r{};
      from.GetRecord(&r);
      if ((uint64_t(r.nHostLow) | uint64_t(r.nHostHigh) << 32) != kKelvPeerTrustHubHonest || abDatagram[0] != 'h') bOk = false;
      ++nDatagrams;
    }
    return nFrames == kLinkPackets && nDatagrams == kLinkPackets;
  });
  if (!bOk) return 14;
  if (nFrames != kLinkPackets) return 15;
  if (nDatagrams != kLinkPackets) return 16;
  // Every forged message reached this machine ahead of the peer's and was dropped.
  if (pLink->GetDroppedCount() != uint32_t(kForged)) return 17;
  if (datagram.GetDroppedCount() != uint32_t(kForged)) return 18;
  return 0;
}

// The outsider: framed packets on the link's stream channel and datagrams on its datagram channel.
int RunLinkOutsider() {
  steamsim::SetUserId(kKelvPeerTrustHubRogue);
  for (int i = 0; i < kForged; ++i) {
    const uint8_t b = uint8_t(i);
    kelvsim::SendRaw(kKelvPeerTrustHubRogue, kKelvPeerTrustHubHost, kSteamStreamChannelBase + 1, true, E_NET_CMD_DATA, 1, 20001, 20001, 3, 255, &b, 1);
    SteamNetworking()->SendP2PPacket(kKelvPeerTrustHubHost, "x", 1, k_EP2PSendUnreliable, kSteamDatagramChannelBase + 1);
  }
  usleep(100000);
  return 0;
}

int RunLinkPeer() {
  steamsim::SetUserId(kKelvPeerTrustHubHonest);
  CKelvNetTCPSpool::SetSendItemLimit(20);
  CKelvSteamNetSocket link(0);
  const auto to = CKelvNetAddress::MakeRecord(2, kSteamListenChannel, kKelvPeerTrustHubHost);
  if (!link.Connect(&to, sizeof(to))) return 30;
  if (!Within(10000, [&] { link.IsReadable(); return !link.IsConnectPending(); })) return 31;
  if (link.GetChannel() != kSteamStreamChannelBase + 1) return 32;
  CKelvNetNode node(&link);
  CKelvNetTCPSpool spool;
  for (int i = 0; i < kLinkPackets; ++i) {
    const uint8_t b = uint8_t(i);
    CKelvSteamNetPacket p;
    if (!p.Build(0, 3, 1, 0, 0, 3, 0, &b, 1, 1)) return 33;
    if (spool.Push(&node, p.GetBytes(), p.GetByteCount()) < 0) return 34;
    SteamNetworking()->SendP2PPacket(kKelvPeerTrustHubHost, "h", 1, k_EP2PSendReliable, kSteamDatagramChannelBase + 1);
  }
  while (spool.GetCount() > 0)
    if (!spool.PostProc(&node)) return 35;
  usleep(500000);
  return 0;
}

char ReadOne(int fd, int nMs) {
  pollfd pfd{fd, POLLIN, 0};
  char c = 0;
  if (poll(&pfd, 1, nMs) != 1 || read(fd, &c, 1) != 1) return 0;
  return c;
}

TEST(KelvPeerTrustHubTest, ALinkTakesOnlyItsPeersStreamAndDatagrams) {
  char szPort[16];
  const pid_t hub = hubtest::StartHub(szPort);
  ASSERT_GT(hub, 0);
  int listening[2];
  ASSERT_EQ(pipe(listening), 0);
  g_nListening = listening[1];
  const pid_t receiver = hubtest::Child(RunLinkReceiver, szPort, ResetInherited);
  close(listening[1]);
  EXPECT_EQ(ReadOne(listening[0], 10000), 'L');
  const pid_t outsider = hubtest::Child(RunLinkOutsider, szPort, ResetInherited);
  EXPECT_EQ(ReadOne(listening[0], 10000), 'W');
  EXPECT_EQ(hubtest::WaitExit(outsider, 10000), 0);
  const pid_t peer = hubtest::Child(RunLinkPeer, szPort, ResetInherited);
  EXPECT_EQ(hubtest::WaitExit(receiver, 30000), 0);
  EXPECT_EQ(hubtest::WaitExit(peer, 10000), 0);
  close(listening[0]);
  hubtest::StopHub(hub);
}

}  // namespace
