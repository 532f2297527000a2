#include "net/KelvSteamNetSocket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "steam/networking.h"
#include "steam/sim.h"
#include "steam/sim_networking.h"

namespace {

using namespace KELV;

constexpr uint64_t kServer = 0x0110000100000011ull;
constexpr uint64_t kClient = 0x0110000100000022ull;

class KelvSteamNetSocketTest : public ::testing::Test {
protected:
  void SetUp() override {
    steamsim::ResetP2P();
    steamsim::SetUserId(kServer);
  }
  void TearDown() override { steamsim::ResetP2P(); }

  static SKelvNetAddressRecord Rec(uint16_t nPort, uint64_t nHost) { return CKelvNetAddress::MakeRecord(2, nPort, nHost); }

  // A listening socket on the server and a client stream connected to it.
  void Connect(CKelvSteamNetSocket& listen, CKelvSteamNetSocket& client, std::unique_ptr<CKelvNetSocket>* pAccepted) {
    steamsim::SetUserId(kServer);
    const auto l = Rec(kSteamListenChannel, 0);
    ASSERT_TRUE(listen.Bind(&l, sizeof(l)));
    steamsim::SetUserId(kClient);
    const auto s = Rec(kSteamListenChannel, kServer);
    ASSERT_TRUE(client.Connect(&s, sizeof(s)));
    steamsim::SetUserId(kServer);
    CKelvNetAddress from;
    pAccepted->reset(listen.Accept(&from));
    ASSERT_NE(*pAccepted, nullptr);
    uint16_t nPort = 0;
    ASSERT_TRUE(from.GetPort(&nPort));
    EXPECT_EQ(nPort, kSteamStreamChannelBase + static_cast<CKelvSteamNetSocket*>(pAccepted->get())->GetPortIndex());
    steamsim::SetUserId(kClient);
    EXPECT_FALSE(client.IsReadable());  // the answer is consumed
    EXPECT_FALSE(client.IsConnectPending());
  }
};

TEST_F(KelvSteamNetSocketTest, ConnectAcceptAndTalkOnTheConnectionChannel) {
  CKelvSteamNetSocket listen(0), client(0);
  std::unique_ptr<CKelvNetSocket> accepted;
  Connect(listen, client, &accepted);
  auto* pServer = static_cast<CKelvSteamNetSocket*>(accepted.get());
  EXPECT_EQ(client.GetChannel(), pServer->GetChannel());
  EXPECT_EQ(pServer->GetChannel(), kSteamStreamChannelBase + 1);
  EXPECT_EQ(pServer->GetPeer(), kClient);
  ASSERT_EQ(client.Send("ping", 4), 4);
  steamsim::SetUserId(kServer);
  ASSERT_TRUE(pServer->IsReadable());
  char ab[8] = {};
  EXPECT_EQ(pServer->Recv(ab, 4), 4);  // same length: straight to the caller
  EXPECT_STREQ(ab, "ping");
  CKelvNetAddress name;
  ASSERT_TRUE(pServer->GetSockName(&name));
  SKelvNetAddressRecord r;
  ASSERT_TRUE(name.GetRecord(&r));
  EXPECT_EQ(r.nFamily, 0);
  EXPECT_EQ(r.nHostLow, uint32_t(kClient));
  EXPECT_EQ(r.nHostHigh, uint32_t(kClient >> 32));
}

TEST_F(KelvSteamNetSocketTest, SeventeenthAcceptIsRefusedAndFreedIndexesAreReused) {
  CKelvSteamNetSocket listen(0);
  const auto l = Rec(kSteamListenChannel, 0);
  listen.Bind(&l, sizeof(l));
  std::vector<std::unique_ptr<CKelvNetSocket>> accepted;
  for (int i = 0; i < 17; ++i) {
    steamsim::SetUserId(kClient + uint64_t(i));
    CKelvSteamNetSocket c(0);
    const auto s = Rec(kSteamListenChannel, kServer);
    c.Connect(&s, sizeof(s));
    steamsim::SetUserId(kServer);
    CKelvNetAddress from;
    CKelvNetSocket* p = listen.Accept(&from);
    if (i < 16) {
      ASSERT_NE(p, nullptr) << i;
      EXPECT_EQ(static_cast<CKelvSteamNetSocket*>(p)->GetPortIndex(), i + 1);
      accepted.emplace_back(p);
    } else {
      EXPECT_EQ(p, nullptr);
      EXPECT_EQ(steamsim::P2PWaiting(kServer, kSteamListenChannel), 0u);  // the request was consumed
    }
  }
  accepted[4].reset();  // index 5 comes free
  steamsim::SetUserId(kClient + 100);
  CKelvSteamNetSocket c(0);
  const auto s = Rec(kSteamListenChannel, kServer);
  c.Connect(&s, sizeof(s));
  steamsim::SetUserId(kServer);
  std::unique_ptr<CKelvNetSocket> again(listen.Accept(nullptr));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(static_cast<CKelvSteamNetSocket*>(again.get())->GetPortIndex(), 5);
}

TEST_F(KelvSteamNetSocketTest, AcceptRefusesAnythingButTheRequestMarker) {
  CKelvSteamNetSocket listen(0);
  const auto l = Rec(kSteamListenChannel, 0);
  listen.Bind(&l, sizeof(l));
  steamsim::SetUserId(kClient);
  SteamNetworking()->SendP2PPacket(kServer, "abcde", 5, k_EP2PSendReliable, kSteamListenChannel);
  SteamNetworking()->SendP2PPacket(kServer, "abcd", 4, k_EP2PSendReliable, kSteamListenChannel);
  steamsim::SetUserId(kServer);
  EXPECT_EQ(listen.Accept(nullptr), nullptr);
  EXPECT_EQ(listen.Accept(nullptr), nullptr);
  EXPECT_EQ(listen.Accept(nullptr), nullptr);  // nothing left
}

TEST_F(KelvSteamNetSocketTest, PendingConnectConsumesAWrongAnswer) {
  steamsim::SetUserId(kClient);
  CKelvSteamNetSocket client(0);
  const auto s = Rec(kSteamListenChannel, kServer);
  client.Connect(&s, sizeof(s));
  steamsim::SetUserId(kServer);
  SteamNetworking()->SendP2PPacket(kClient, "12345678", 8, k_EP2PSendReliable, kSteamListenChannel);
  steamsim::SetUserId(kClient);
  EXPECT_FALSE(client.IsReadable());
  EXPECT_FALSE(client.IsConnectPending());
  EXPECT_EQ(client.GetChannel(), kSteamListenChannel);
  EXPECT_EQ(steamsim::P2PWaiting(kClient, kSteamListenChannel), 0u);
}

TEST_F(KelvSteamNetSocketTest, StreamReadsServeABufferedMessage) {
  CKelvSteamNetSocket listen(0), client(0);
  std::unique_ptr<CKelvNetSocket> accepted;
  Connect(listen, client, &accepted);
  ASSERT_TRUE(accepted->SetRecvBufferSize(2000));
  uint8_t msg[40];
  for (int i = 0; i < 40; ++i) msg[i] = uint8_t(i);
  client.Send(msg, 40);
  client.Send(msg, 3);
  steamsim::SetUserId(kServer);
  auto* pServer = static_cast<CKelvSteamNetSocket*>(accepted.get());
  uint8_t ab[64] = {};
  ASSERT_EQ(pServer->Recv(ab, 1), 1);
  EXPECT_EQ(ab[0], 0);
  EXPECT_EQ(pServer->GetBufferedBytes(), 39);
  EXPECT_TRUE(pServer->IsReadable());
  ASSERT_EQ(pServer->Recv(ab, 10), 10);
  EXPECT_EQ(ab[0], 1);
  // A request past the rest gets only what arrived.
  ASSERT_EQ(pServer->Recv(ab, 50), 29);
  EXPECT_EQ(ab[28], 39);
  ASSERT_EQ(pServer->Recv(ab, 3), 3);  // the next message goes straight to the caller
  EXPECT_EQ(pServer->Recv(ab, 3), 0);
}

TEST_F(KelvSteamNetSocketTest, EmptyAndOversizedStreamMessages) {
  CKelvSteamNetSocket listen(0), client(0);
  std::unique_ptr<CKelvNetSocket> accepted;
  Connect(listen, client, &accepted);
  ASSERT_TRUE(accepted->SetRecvBufferSize(16));
  client.Send("", 0);
  std::vector<uint8_t> big(17, 7);
  client.Send(big.data(), 17);
  client.Send("ok", 2);
  steamsim::SetUserId(kServer);
  uint8_t ab[4];
  EXPECT_EQ(accepted->Recv(ab, 1), 0);   // an empty message delivers nothing
  EXPECT_EQ(accepted->Recv(ab, 1), -1);  // longer than the buffer: a read error
  EXPECT_EQ(accepted->Recv(ab, 2), 2);
}

TEST_F(KelvSteamNetSocketTest, DatagramsUseTheSocketsOwnChannel) {
  CKelvSteamNetSocket a(1), b(1);
  const auto r = Rec(10000, 0);
  a.Bind(&r, sizeof(r));
  b.Bind(&r, sizeof(r));
  steamsim::SetUserId(kClient);
  CKelvNetAddress to;
  const auto dest = Rec(4321, kServer);  // the port is not used
  to.Set(&dest);
  EXPECT_EQ(a.SendTo("dgram", 5, &to), 1);
  EXPECT_EQ(steamsim::P2PWaiting(kServer, 10000), 1u);
  steamsim::SetUserId(kServer);
  ASSERT_TRUE(b.IsReadable());
  char ab[8] = {};
  CKelvNetAddress from;
  EXPECT_EQ(b.RecvFrom(ab, sizeof(ab), &from), 5);
  SKelvNetAddressRecord fr;
  ASSERT_TRUE(from.GetRecord(&fr));
  EXPECT_EQ(fr.nPort, 0);
  EXPECT_EQ(fr.nHostLow, uint32_t(kClient));
  EXPECT_EQ(b.RecvFrom(ab, sizeof(ab), &from), -1);
  CKelvNetAddress none;
  EXPECT_EQ(a.SendTo("x", 1, &none), 0);
}

// A waiting datagram is asked for and taken in one read; nothing waiting, an empty datagram and
// another user's datagram on a bound socket all read as nothing.
TEST_F(KelvSteamNetSocketTest, AWaitingDatagramIsTakenInOneRead) {
  constexpr uint64_t kStranger = 0x0110000100000033ull;
  CKelvSteamNetSocket bound(1), any(1), sender(1);
  const auto peer = Rec(10001, kClient), open = Rec(10002, 0);
  bound.Bind(&peer, sizeof(peer));
  any.Bind(&open, sizeof(open));
  struct SCase {
    uint64_t uFrom;
    int nChannel;
    const char* pszBytes;
    bool bToBound;
    int32_t nExpected;
  } const aCases[] = {
      {0, 0, nullptr, true, 0},                 // nothing waits
      {kClient, 10001, "state", true, 5},       // the peer's datagram
      {kStranger, 10001, "spoof", true, 0},     // another user's: dropped
      {kClient, 10001, "", true, 0},            // an empty datagram
      {kStranger, 10002, "open", false, 4},     // an unbound socket takes anyone's
      {kClient, 10002, "too long a datagram", false, 8},  // cut to the buffer
  };
  for (const SCase& c : aCases) {
    if (c.pszBytes != nullptr) {
      steamsim::SetUserId(c.uFrom);
      CKelvNetAddress to;
      const auto dest = Rec(0, kServer);
      to.Set(&dest);
      const auto own = Rec(uint16_t(c.nChannel), 0);
      sender.Bind(&own, sizeof(own));
      ASSERT_EQ(sender.SendTo(c.pszBytes, int32_t(std::strlen(c.pszBytes)), &to), 1);
    }
    steamsim::SetUserId(kServer);
    CKelvSteamNetSocket& s = c.bToBound ? bound : any;
    const uint32_t nDroppedBefore = s.GetDroppedCount();
    char ab[8] = {};
    CKelvNetAddress from;
    EXPECT_EQ(s.RecvWaitingFrom(ab, sizeof(ab), &from), c.nExpected) << (c.pszBytes ? c.pszBytes : "none");
    EXPECT_EQ(steamsim::P2PWaiting(kServer, c.nChannel), 0u);  // taken, whatever it was
    EXPECT_EQ(s.GetDroppedCount() - nDroppedBefore, c.uFrom == kStranger && c.bToBound ? 1u : 0u);
    if (c.nExpected > 0) {
      EXPECT_EQ(std::memcmp(ab, c.pszBytes, size_t(c.nExpected)), 0);
      SKelvNetAddressRecord fr;
      ASSERT_TRUE(from.GetRecord(&fr));
      EXPECT_EQ(fr.nHostLow, uint32_t(c.uFrom));
    }
  }
}

}  // namespace
