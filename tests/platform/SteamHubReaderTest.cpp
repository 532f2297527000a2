#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "steam/hub_protocol.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_networking.h"

namespace {

constexpr uint64_t kTo = 0x0110000100000031ull;
constexpr uint64_t kFrom = 0x0110000100000032ull;

// Appends the low nBytes of n, lowest byte first: Put(v, 0x0102, 4) adds 02 01 00 00.
void Put(std::vector<uint8_t>& v, uint64_t n, int nBytes) {
  for (int i = 0; i < nBytes; ++i) v.push_back(uint8_t(n >> (8 * i)));
}

// The length word comes first and covers header and payload. The header written after it is 1 + 8
// + 8 + 4 + 1 = 22 bytes, so a change of layout has to change kMessageHeader too.
std::vector<uint8_t> Message(int nChannel, size_t nPayload) {
  std::vector<uint8_t> f;
  Put(f, steamhub::kMessageHeader + nPayload, 4);
  f.push_back(steamhub::kMessage);
  Put(f, kTo, 8);
  Put(f, kFrom, 8);
  Put(f, uint32_t(nChannel), 4);
  f.push_back(2);
  f.resize(f.size() + nPayload, 0x5a);
  return f;
}

// Runs the reader on what a hub sent, then the connection closes.
void Read(const std::vector<uint8_t>& sent) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // Sends from its own thread because a long message may not fit the socket's buffer, and send
  // would then block until the reader takes some.
  std::thread writer([&] {
    size_t at = 0;
    while (at < sent.size()) {
      // send may take only a part, hence the loop; MSG_NOSIGNAL turns a closed peer into an error
      // instead of a SIGPIPE that ends the process.
      const ssize_t k = send(fds[1], sent.data() + at, sent.size() - at, MSG_NOSIGNAL);
      if (k <= 0) break;
      at += size_t(k);
    }
    shutdown(fds[1], SHUT_WR);
  });
  steamsim::ReadHubFrames(fds[0]);
  // If the reader stopped early, this makes a blocked send fail, so the join cannot hang.
  shutdown(fds[0], SHUT_RDWR);
  writer.join();
  close(fds[0]);
  close(fds[1]);
}

class SteamHubReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { steamsim::ResetP2P(); }
  void TearDown() override {
    steamsim::ResetP2P();
    steamsim::ResetCallbacks();
  }
};

TEST_F(SteamHubReaderTest, FilesMessagesUpToTheLongestAUserMaySend) {
  std::vector<uint8_t> sent = Message(1, 0);
  const auto longest = Message(2, steamhub::kMaxMessage);
  sent.insert(sent.end(), longest.begin(), longest.end());
  Read(sent);
  EXPECT_EQ(steamsim::P2PWaiting(kTo, 1), 1u);
  EXPECT_EQ(steamsim::P2PWaiting(kTo, 2), 1u);
}

TEST_F(SteamHubReaderTest, DropsAMessageLongerThanAUserMaySendAndReadsOn) {
  // One byte over the limit. The next message is found only if the reader skips the whole
  // oversized body.
  std::vector<uint8_t> sent = Message(1, steamhub::kMaxMessage + 1);
  const auto next = Message(2, 4);
  sent.insert(sent.end(), next.begin(), next.end());
  Read(sent);
  EXPECT_EQ(steamsim::P2PWaiting(kTo, 1), 0u);
  EXPECT_EQ(steamsim::P2PWaiting(kTo, 2), 1u);
}

// A step mark of the shared clock between messages (in a process on no shared clock it changes
// nothing) leaves the messages around it filed.
TEST_F(SteamHubReaderTest, ReadsOnPastAStepMark) {
  std::vector<uint8_t> sent = Message(1, 3);
  Put(sent, steamhub::kStepMarkBody, 4);
  sent.push_back(steamhub::kStepMark);
  Put(sent, kTo, 8);
  Put(sent, kFrom, 8);
  Put(sent, 1, 8);
  const auto next = Message(1, 4);
  sent.insert(sent.end(), next.begin(), next.end());
  Read(sent);
  EXPECT_EQ(steamsim::P2PWaiting(kTo, 1), 2u);
}

TEST_F(SteamHubReaderTest, StopsAtALengthWordNoFrameMayHave) {
  // The values just below and just above the valid lengths. Without a usable length the next frame
  // cannot be located, so the good message behind it stays unfiled.
  for (const uint32_t nBad : {0u, steamhub::kMaxFrame + 1}) {
    // SetUp ran once for both values, so the second round needs its own reset.
    steamsim::ResetP2P();
    std::vector<uint8_t> sent;
    Put(sent, nBad, 4);
    const auto next = Message(2, 4);
    sent.insert(sent.end(), next.begin(), next.end());
    Read(sent);
    EXPECT_EQ(steamsim::P2PWaiting(kTo, 2), 0u) << nBad;
  }
}

}  // namespace
