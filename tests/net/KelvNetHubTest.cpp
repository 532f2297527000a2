// Two processes, each its own Steam user, talk through the loopback hub: a stream of packets
// over the Steam socket and the spool arrives whole and in order, and the end of the sending
// process is reported to the other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "HubProcess.h"
#include "net/KelvNetNode.h"
#include "net/KelvNetPacket.h"
#include "net/KelvNetTCPSpool.h"
#include "net/KelvNetUtil.h"
#include "net/KelvSteamNetSocket.h"
#include "steam/hub_client.h"
#include "steam/networking.h"
#include "steam/sim.h"

namespace {

using namespace KELV;

constexpr uint64_t kUserA = 0x0110000100000A01ull;
constexpr uint64_t kUserB = 0x0110000100000B02ull;
constexpr int kPackets = 200;

template <class F>
bool Within(uint64_t nMs, F f) {
  const uint64_t nStart = KelvTickMs64();
  while (KelvTickMs64() - nStart < nMs) {
    if (f()) return true;
    usleep(1000);
  }
  return false;
}

// The receiving side: accepts, reads every frame and waits for the sender's end.
int RunReceiver() {
  steamsim::SetUserId(kUserA);
  CKelvSteamNetSocket listen(0);
  const auto l = CKelvNetAddress::MakeRecord(2, kSteamListenChannel, 0);
  listen.Bind(&l, sizeof(l));
  std::unique_ptr<CKelvNetSocket> link;
  if (!Within(10000, [&] { link.reset(listen.Accept(nullptr)); return link != nullptr; })) return 10;
  if (!link->SetRecvBufferSize(2000000)) return 11;
  CKelvNetNode node(link.get());
  CKelvNetTCPSpool spool;
  uint8_t ab[2000];
  int nNext = 0;
  bool bOk = true;
  Within(10000, [&] {
    const int32_t n = spool.Recv(&node, ab, sizeof(ab));
    if (n < 0) { bOk = false; return true; }
    if (n > 0) {
      CKelvSteamNetPacket p;
      if (!p.Parse(ab, n) || p.GetPayloadLength() != 300) { bOk = false; return true; }
      if (p.GetPayload()[0] != uint8_t(nNext) || p.GetPayload()[299] != uint8_t(nNext >> 8)) bOk = false;
      ++nNext;
    }
    return nNext == kPackets;
  });
  if (!bOk) return 12;
  if (nNext != kPackets) return 13;
  P2PSessionState_t st;
  if (!Within(10000, [&] {
        return SteamNetworking()->GetP2PSessionState(kUserB, &st) && st.m_eP2PSessionError == k_EP2PSessionErrorTimeout;
      }))
    return 14;
  return st.m_bConnectionActive == 0 ? 0 : 15;
}

int RunSender() {
  steamsim::SetUserId(kUserB);
  CKelvNetTCPSpool::SetSendItemLimit(20);
  CKelvSteamNetSocket link(0);
  const auto to = CKelvNetAddress::MakeRecord(2, kSteamListenChannel, kUserA);
  if (!link.Connect(&to, sizeof(to))) return 20;
  if (!Within(10000, [&] { link.IsReadable(); return !link.IsConnectPending(); })) return 21;
  if (link.GetChannel() == kSteamListenChannel) return 22;
  CKelvNetNode node(&link);
  CKelvNetTCPSpool spool;
  for (int i = 0; i < kPackets; ++i) {
    uint8_t payload[300] = {};
    payload[0] = uint8_t(i);
    payload[299] = uint8_t(i >> 8);
    CKelvSteamNetPacket p;
    if (!p.Build(0, 3, 1, 0, 0, 3, 0, payload, sizeof(payload), 1)) return 23;
    if (spool.Push(&node, p.GetBytes(), p.GetByteCount()) < 0) return 24;
  }
  while (spool.GetCount() > 0)
    if (!spool.PostProc(&node)) return 25;
  usleep(200000);
  return 0;  // the process ends here: the hub tells the receiver
}

TEST(KelvNetHubTest, TwoProcessesExchangeAStreamAndTheEndOfOneIsReported) {
  char szPort[16];
  const pid_t hub = hubtest::StartHub(szPort);
  ASSERT_GT(hub, 0);
  const pid_t a = hubtest::Child(RunReceiver, szPort);
  const pid_t b = hubtest::Child(RunSender, szPort);
  EXPECT_EQ(hubtest::WaitExit(b, 20000), 0);
  EXPECT_EQ(hubtest::WaitExit(a, 20000), 0);
  hubtest::StopHub(hub);
}

// A child whose parent already asked for the hub without one reaches the hub it is pointed at.
int RunAskHub() {
  steamsim::SetUserId(kUserA);
  return steamhubclient::User(kUserA) == kUserA ? 0 : 30;
}

TEST(KelvNetHubTest, AChildReachesItsHubAfterItsParentFoundNone) {
  if (std::getenv("ORV_STEAM_HUB") != nullptr) GTEST_SKIP() << "this process is pointed at a hub";
  char szPort[16];
  const pid_t hub = hubtest::StartHub(szPort);
  ASSERT_GT(hub, 0);
  ASSERT_EQ(steamhubclient::User(kUserB), 0u);  // this process has no hub
  const pid_t a = hubtest::Child(RunAskHub, szPort);
  EXPECT_EQ(hubtest::WaitExit(a, 20000), 0);
  hubtest::StopHub(hub);
}

}  // namespace
