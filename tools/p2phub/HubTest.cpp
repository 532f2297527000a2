#include "Hub.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "steam/hub_protocol.h"
#include "steam/lobby_table.h"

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

std::vector<uint8_t> StepMark(uint64_t to, uint64_t from, uint64_t step) {
  std::vector<uint8_t> f;
  Put(f, steamhub::kStepMarkBody, 4);
  f.push_back(steamhub::kStepMark);
  Put(f, to, 8);
  Put(f, from, 8);
  Put(f, step, 8);
  return f;
}

// A lobby call of user, with its operation and fields.
std::vector<uint8_t> Call(uint64_t user, uint8_t op, const std::vector<uint8_t>& fields) {
  std::vector<uint8_t> f;
  Put(f, 1 + 4 + 8 + 1 + fields.size(), 4);
  f.push_back(steamhub::kLobbyCall);
  Put(f, 7, 4);
  Put(f, user, 8);
  f.push_back(op);
  f.insert(f.end(), fields.begin(), fields.end());
  return f;
}

std::vector<uint8_t> Fields64(uint64_t n) {
  std::vector<uint8_t> v;
  Put(v, n, 8);
  return v;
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

// A step mark follows the messages sent before it, as the connection's own user; it is not held
// for a user not connected, nor counted as a message; a mark of another length is not sent on.
TEST_F(HubTest, SendsAStepMarkOnBehindTheMessagesBeforeIt) {
  const auto m = Message(kB, kA, 5);
  ASSERT_TRUE(Send(hub, 0, m));
  ASSERT_TRUE(Send(hub, 0, StepMark(kB, kB, 7)));  // claims B's name: sent on as A's
  std::vector<uint8_t> want = m;
  const auto mark = StepMark(kB, kA, 7);
  want.insert(want.end(), mark.begin(), mark.end());
  EXPECT_EQ(hub.clients[1].out, want);
  EXPECT_EQ(hub.nMessages, 1u);
  EXPECT_EQ(hub.nStepMarks, 1u);
  EXPECT_EQ(hub.nRefused, 1u);
  hub.clients[1].out.clear();
  auto longer = StepMark(kB, kA, 8);
  longer[0] += 1;
  longer.push_back(0);
  ASSERT_TRUE(Send(hub, 0, longer));
  ASSERT_TRUE(Send(hub, 0, StepMark(0x0110000100000043ull, kA, 8)));
  EXPECT_TRUE(hub.clients[1].out.empty());
  EXPECT_TRUE(hub.held.empty());
  EXPECT_EQ(hub.nStepMarks, 1u);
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

TEST_F(HubTest, LobbyRepliesAndNoticesStayWithinTheQueueBoundOfAClientThatDoesNotRead) {
  // B stops reading with its output nearly full; A's lobby calls are answered to A.
  const auto m = Message(kB, kA, steamhub::kMaxMessage);
  while (hub.clients[1].out.size() + m.size() <= p2phub::kMaxQueuedBytes) ASSERT_TRUE(Send(hub, 0, m));
  const size_t nRoom = p2phub::kMaxQueuedBytes - hub.clients[1].out.size();
  ASSERT_GE(nRoom, steamhub::kMessageHeader + 4);
  ASSERT_TRUE(Send(hub, 0, Message(kB, kA, nRoom - steamhub::kMessageHeader - 4)));
  ASSERT_EQ(hub.clients[1].out.size(), p2phub::kMaxQueuedBytes);
  std::vector<uint8_t> create;
  Put(create, 2, 4);  // public
  Put(create, 4, 4);  // four members
  ASSERT_TRUE(Send(hub, 1, Call(kB, 1, create)));  // B's reply is dropped; B is in the lobby
  EXPECT_EQ(hub.clients[1].nDropped, 1u);
  const auto& out0 = hub.clients[0].out;
  ASSERT_TRUE(Send(hub, 0, Call(kA, 4, std::vector<uint8_t>(4, 0))));  // list every lobby
  ASSERT_GE(out0.size(), 4u + 1 + 4 + 4 + 8);
  uint64_t lobby = 0;
  for (int i = 7; i >= 0; --i) lobby = lobby << 8 | out0[out0.size() - 8 + size_t(i)];
  ASSERT_NE(lobby, 0u);
  // A joins and leaves: every change is a notice for B, none of which fits.
  const size_t nOut1 = hub.clients[1].out.size();
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(Send(hub, 0, Call(kA, 2, Fields64(lobby))));
    ASSERT_TRUE(Send(hub, 0, Call(kA, 3, Fields64(lobby))));
  }
  EXPECT_EQ(hub.clients[1].out.size(), nOut1);
  EXPECT_GE(hub.clients[1].nDropped, 1u + 2000u);
  // A's own replies stop at the bound too.
  hub.clients[0].out.clear();
  const auto bad = Call(kA, 0xEE, std::vector<uint8_t>(16, 0));  // answered with an empty reply
  std::vector<uint8_t> many;
  for (int i = 0; i < 1 << 20; ++i) many.insert(many.end(), bad.begin(), bad.end());
  size_t nCalls = 0;
  while (hub.clients[0].nDropped == 0) {
    ASSERT_TRUE(Send(hub, 0, many));
    nCalls += 1u << 20;
    ASSERT_LT(nCalls, size_t{64} << 20);
  }
  EXPECT_LE(hub.clients[0].out.size(), p2phub::kMaxQueuedBytes);
  EXPECT_GT(hub.clients[0].out.size(), p2phub::kMaxQueuedBytes - 64);
}

// An invitation goes out only from a member of an existing lobby to a user not in it, and only as
// the caller's own user; the invited user gets it as a notice of the invitation kind from that
// member.
TEST_F(HubTest, InvitesOnlyFromAMemberToAUserOutsideTheLobby) {
  std::vector<uint8_t> create;
  Put(create, 2, 4);
  Put(create, 4, 4);
  ASSERT_TRUE(Send(hub, 0, Call(kA, steamlobby::kOpCreate, create)));
  const auto& out0 = hub.clients[0].out;
  ASSERT_GE(out0.size(), 8u);
  uint64_t lobby = 0;
  for (int i = 7; i >= 0; --i) lobby = lobby << 8 | out0[out0.size() - 8 + size_t(i)];
  ASSERT_NE(lobby, 0u);
  auto invite = [](uint64_t l, uint64_t to) {
    std::vector<uint8_t> f = Fields64(l);
    Put(f, to, 8);
    return f;
  };
  struct Case {
    const char* what;
    size_t link;
    uint64_t caller, lobby, to;
    int reply;  // the answer byte, -1 for no answer at all
  };
  const Case cases[] = {
      {"B is not a member", 1, kB, lobby, kA, 0},
      {"A invites itself", 0, kA, lobby, kA, 0},
      {"no such lobby", 0, kA, lobby + 1, kB, 0},
      {"A's link speaks as B", 0, kB, lobby, kA, -1},
      {"A invites B", 0, kA, lobby, kB, 1},
  };
  for (const Case& c : cases) {
    hub.clients[0].out.clear();
    hub.clients[1].out.clear();
    ASSERT_TRUE(Send(hub, c.link, Call(c.caller, steamlobby::kOpInvite, invite(c.lobby, c.to))));
    const auto& reply = hub.clients[c.link].out;
    ASSERT_EQ(reply.size(), c.reply < 0 ? 9u : 10u) << c.what;
    if (c.reply >= 0) EXPECT_EQ(reply.back(), uint8_t(c.reply)) << c.what;
    const auto& other = hub.clients[1 - c.link].out;
    if (c.reply != 1) {
      EXPECT_TRUE(other.empty()) << c.what;
      continue;
    }
    // B's notice: to B, the lobby, from A, the invitation kind.
    std::vector<uint8_t> want;
    Put(want, 1 + 8 + 8 + 8 + 4, 4);
    want.push_back(steamhub::kLobbyNotice);
    Put(want, kB, 8);
    Put(want, lobby, 8);
    Put(want, kA, 8);
    Put(want, steamlobby::kInvited, 4);
    EXPECT_EQ(other, want) << c.what;
  }
  // Once B is in the lobby it cannot be invited into it.
  ASSERT_TRUE(Send(hub, 1, Call(kB, steamlobby::kOpJoin, Fields64(lobby))));
  hub.clients[0].out.clear();
  hub.clients[1].out.clear();
  ASSERT_TRUE(Send(hub, 0, Call(kA, steamlobby::kOpInvite, invite(lobby, kB))));
  ASSERT_EQ(hub.clients[0].out.size(), 10u);
  EXPECT_EQ(hub.clients[0].out.back(), 0u);
  EXPECT_TRUE(hub.clients[1].out.empty());
}

}  // namespace
