/*
 * Exercises the client and server datagram endpoints that exchange packets on channel 10000 of the
 * simulated Steam network. Endpoints act for whichever Steam user is current, so the tests switch
 * users before opening, sending or receiving. RecvAll reads all that waits for that user and puts
 * the valid payloads in a bounded queue, which the tests then inspect for count, contents, slots
 * and sender.
 */
#include "net/KelvNetOpenUdp.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/KelvNetPacket.h"
#include "steam/networking.h"
#include "steam/sim.h"
#include "steam/sim_networking.h"

namespace {

using namespace KELV;

constexpr uint64_t kKelvNetOpenUdpHost = 0x0110000100000031ull;
constexpr uint64_t kMember = 0x0110000100000032ull;
constexpr uint64_t kOther = 0x0110000100000033ull;

// Clears the simulated network before and after a test, so no waiting datagram leaks into the next
// one, and starts as the member user.
class KelvNetOpenUdpTest : public ::testing::Test {
protected:
  void SetUp() override {
    steamsim::ResetP2P();
    steamsim::SetUserId(kMember);
  }
  void TearDown() override { steamsim::ResetP2P(); }
  static CKelvNetAddress To(uint64_t nUser) {
    CKelvNetAddress a;
    const auto r = CKelvNetAddress::MakeRecord(2, 10000, nUser);
    a.Set(&r);
    return a;
  }
  // Sends raw bytes as user nFrom to the endpoints' channel of nTo.
  static void Raw(uint64_t nFrom, uint64_t nTo, const void* p, uint32_t n) {
    // The current user stays nFrom after the call, so a test has to switch back before it
    // receives.
    steamsim::SetUserId(nFrom);
    SteamNetworking()->SendP2PPacket(nTo, p, n, k_EP2PSendUnreliable, 10000);
  }
};

TEST_F(KelvNetOpenUdpTest, ClientKeepsFiftyOfSixtyAndStartsAgainAfterClearing) {
  CKelvSteamNetOpenUdpClient client;
  ASSERT_TRUE(client.Open());
  CKelvSteamNetOpenUdpServer host;
  // The switch comes before Open, so the server endpoint is opened as the host user.
  steamsim::SetUserId(kKelvNetOpenUdpHost);
  ASSERT_TRUE(host.Open());
  const CKelvNetAddress member = To(kMember);
  for (uint8_t i = 0; i < 60; ++i) ASSERT_EQ(host.SendTo(&i, 1, &member), 1);
  steamsim::SetUserId(kMember);
  client.RecvAll();
  const auto& q = client.GetQueue();
  ASSERT_EQ(q.GetCount(), 50u);
  EXPECT_EQ(q.Get(0).pSlot[0], 0);
  EXPECT_EQ(q.Get(49).pSlot[0], 49);
  // Payloads sit at a fixed distance from one another, even though they are one byte long here.
  EXPECT_EQ(q.Get(1).pSlot - q.Get(0).pSlot, CKelvNetOpenUdp::kSlotSize);
  SKelvNetAddressRecord r;
  std::memcpy(&r, q.Get(0).abySender, 20);
  EXPECT_EQ(uint64_t(r.nHostLow) | uint64_t(r.nHostHigh) << 32, kKelvNetOpenUdpHost);
  EXPECT_EQ(steamsim::P2PWaiting(kMember, 10000), 0u);  // the other ten were read and dropped
  const uint8_t* pSlot0 = q.Get(0).pSlot;
  // Clearing starts the slots again from the first one, so the next datagram lands at the same
  // address as the very first. A slot pointer kept across a clear would show new data.
  client.ClearReceived();
  steamsim::SetUserId(kKelvNetOpenUdpHost);
  uint8_t b = 77;
  host.SendTo(&b, 1, &member);
  steamsim::SetUserId(kMember);
  client.RecvAll();
  ASSERT_EQ(q.GetCount(), 1u);
  EXPECT_EQ(q.Get(0).pSlot, pSlot0);
  EXPECT_EQ(q.Get(0).pSlot[0], 77);
}

TEST_F(KelvNetOpenUdpTest, BadDatagramsAreDroppedAndThePassGoesOn) {
  CKelvSteamNetOpenUdpClient client;
  ASSERT_TRUE(client.Open());
  CKelvNetPacket good;
  good.Build(0, 3, 1, 0, 0, 9, 255, "ok", 2, 0);
  std::vector<uint8_t> bad(good.GetBytes(), good.GetBytes() + good.GetByteCount());
  // Flipping one bit of the last payload byte leaves the length right, so the checksum is what
  // refuses it.
  bad.back() ^= 1;  // CRC mismatch
  std::vector<uint8_t> big(1600, 1);
  CKelvNetPacket tooLong;
  // Build accepts 1516 bytes, as its own limit is 1972, so it is the receiving endpoint that has
  // to turn this packet away.
  ASSERT_TRUE(tooLong.Build(0, 3, 1, 0, 0, 9, 255, big.data(), 1516, 0));
  Raw(kKelvNetOpenUdpHost, kMember, bad.data(), uint32_t(bad.size()));
  Raw(kKelvNetOpenUdpHost, kMember, "", 0);
  Raw(kKelvNetOpenUdpHost, kMember, "short", 5);
  Raw(kKelvNetOpenUdpHost, kMember, tooLong.GetBytes(), uint32_t(tooLong.GetByteCount()));
  // The good packet goes last: it is found only if the pass went on after the four before it.
  Raw(kKelvNetOpenUdpHost, kMember, good.GetBytes(), uint32_t(good.GetByteCount()));
  steamsim::SetUserId(kMember);
  client.RecvAll();
  ASSERT_EQ(client.GetQueue().GetCount(), 1u);
  EXPECT_EQ(client.GetQueue().Get(0).nLength, 2u);
  EXPECT_EQ(std::memcmp(client.GetQueue().Get(0).pSlot, "ok", 2), 0);
}

TEST_F(KelvNetOpenUdpTest, ServerCollectsThePassSendersAndForgetsThemAfterwards) {
  steamsim::SetUserId(kKelvNetOpenUdpHost);
  CKelvSteamNetOpenUdpServer host;
  ASSERT_TRUE(host.Open());
  // The member sends twice, so three datagrams arrive from two senders. The queue holds all three,
  // while the peer list is empty again once RecvAll returns.
  for (uint64_t nFrom : {kMember, kOther, kMember}) {
    steamsim::SetUserId(nFrom);
    // This client is gone at the end of the round, but its datagram stays waiting for the host.
    CKelvSteamNetOpenUdpClient c;
    c.Open();
    const CKelvNetAddress h = To(kKelvNetOpenUdpHost);
    uint8_t ab[7] = {0, 0, 0, 0, 0, 0, 4};
    EXPECT_TRUE(c.SendTo(ab, 7, &h));
  }
  steamsim::SetUserId(kKelvNetOpenUdpHost);
  host.RecvAll();
  EXPECT_EQ(host.GetQueue().GetCount(), 3u);
  EXPECT_EQ(host.GetPeerCount(), 0u);
  CKelvNetPacket p;
  uint8_t ab[7] = {0, 0, 0, 0, 0, 0, 4};
  p.Build(0, 3, 1, 0, 0, 9, 255, ab, 7, 0);
  EXPECT_TRUE(host.HandlePacket(&p));
  // Same bytes, but with a stated length of 6: the server handles this payload at 7 bytes and
  // refuses it one short.
  p.Build(0, 3, 1, 0, 0, 9, 255, ab, 6, 0);
  EXPECT_FALSE(host.HandlePacket(&p));
  host.Close();
  EXPECT_EQ(host.GetQueue().GetCount(), 0u);
}

TEST_F(KelvNetOpenUdpTest, ClientTakesThePeerAddress) {
  CKelvSteamNetOpenUdpClient client;
  const auto r = CKelvNetAddress::MakeRecord(2, 10000, kKelvNetOpenUdpHost);
  client.SetPeerAddress(&r);
  SKelvNetAddressRecord out;
  ASSERT_TRUE(client.GetPeerAddress().GetRecord(&out));
  EXPECT_EQ(out.nHostLow, uint32_t(kKelvNetOpenUdpHost));
  // The server ignores the same call, and its peer address stays invalid.
  CKelvSteamNetOpenUdpServer server;
  server.SetPeerAddress(&r);
  EXPECT_FALSE(server.GetPeerAddress().IsValid());
}

}  // namespace
