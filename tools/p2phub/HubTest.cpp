#include "Hub.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "steam/hub_protocol.h"

namespace {

constexpr uint64_t kA = 0x0110000100000041ull;
constexpr uint64_t kB = 0x0110000100000042ull;

void Put(std::vector<uint8_t>& v, uint64_t n, int nBytes) {
  for (int i = 0; i < nBytes; ++i) v.push_back(uint8_t(n >> (8 * i)));
}

std::vector<uint8_t> Hello(uint64_t user) {
  std::vector<uint8_t> f;
  Put(f, 9, 4);
  f.push_back(steamhub::kHello);
  Put(f, user, 8);
  return f;
}

std::vector<uint8_t> Message(uint64_t to, uint64_t from, size_t nPayload) {
  std::vector<uint8_t> f;
  Put(f, steamhub::kMessageHeader + nPayload, 4);
  f.push_back(steamhub::kMessage);
  Put(f, to, 8);
  Put(f, from, 8);
  Put(f, 0, 4);
  f.push_back(2);
  f.resize(f.size() + nPayload, 0x33);
  return f;
}

bool Send(p2phub::Hub& hub, size_t i, const std::vector<uint8_t>& bytes) {
  p2phub::Client& c = hub.clients[i];
  c.in.insert(c.in.end(), bytes.begin(), bytes.end());
  return p2phub::Drain(hub, c);
}

class HubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hub.clients.resize(2);
    ASSERT_TRUE(Send(hub, 0, Hello(kA)));
    ASSERT_TRUE(Send(hub, 1, Hello(kB)));
  }
  p2phub::Hub hub;
};

TEST_F(HubTest, RoutesAMessageUpToTheLongestAUserMaySend) {
  const auto m = Message(kB, kA, steamhub::kMaxMessage);
  ASSERT_TRUE(Send(hub, 0, m));
  EXPECT_EQ(hub.clients[1].out, m);
}

TEST_F(HubTest, DropsALongerMessageAndKeepsTheClient) {
  ASSERT_TRUE(Send(hub, 0, Message(kB, kA, steamhub::kMaxMessage + 1)));
  EXPECT_TRUE(hub.clients[1].out.empty());
  const auto m = Message(kB, kA, 3);
  ASSERT_TRUE(Send(hub, 0, m));
  EXPECT_EQ(hub.clients[1].out, m);
}

TEST_F(HubTest, RefusesALengthWordNoFrameMayHave) {
  for (const uint32_t nBad : {0u, steamhub::kMaxFrame + 1}) {
    std::vector<uint8_t> f;
    Put(f, nBad, 4);
    hub.clients[0].in.clear();
    EXPECT_FALSE(Send(hub, 0, f)) << nBad;
  }
}

TEST_F(HubTest, StopsQueueingMessagesForAClientThatDoesNotRead) {
  const auto m = Message(kB, kA, steamhub::kMaxMessage);
  size_t nSent = 0;
  while (hub.clients[1].out.size() + m.size() <= p2phub::kMaxQueuedBytes) {
    ASSERT_TRUE(Send(hub, 0, m));
    ++nSent;
  }
  const size_t nQueued = hub.clients[1].out.size();
  EXPECT_EQ(nQueued, nSent * m.size());
  ASSERT_TRUE(Send(hub, 0, m));
  EXPECT_EQ(hub.clients[1].out.size(), nQueued);
  // Once the client read its queue, messages flow again.
  hub.clients[1].out.clear();
  ASSERT_TRUE(Send(hub, 0, m));
  EXPECT_EQ(hub.clients[1].out, m);
}

TEST_F(HubTest, HoldsFramesForAUserNotConnectedUpToTheLimit) {
  constexpr uint64_t kLater = 0x0110000100000043ull;
  const auto m = Message(kLater, kA, steamhub::kMaxMessage);
  while (hub.nHeldBytes + m.size() <= p2phub::kMaxHeldBytes) ASSERT_TRUE(Send(hub, 0, m));
  const size_t nHeld = hub.nHeldBytes;
  ASSERT_TRUE(Send(hub, 0, m));
  EXPECT_EQ(hub.nHeldBytes, nHeld);
  hub.clients.emplace_back();
  ASSERT_TRUE(Send(hub, 2, Hello(kLater)));
  EXPECT_EQ(hub.nHeldBytes, 0u);
  EXPECT_EQ(hub.clients[2].out.size(), nHeld);
}

}  // namespace
