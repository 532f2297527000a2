/*
 * Drives the framing spool against a scripted socket, so that each split, short send and error
 * happens at a chosen byte. Incoming bytes go from the script through Recv into the caller's
 * buffer, one frame per call; outgoing frames are queued by Push and written by PostProc. A frame
 * is a 16-bit length, low byte first, followed by 1 to 2000 bytes of data. The limit on frames
 * completed per PostProc is static and shared by all spools, so the fixture sets it before a test
 * and puts it back to 0 afterwards.
 */
#include "net/KelvNetTCPSpool.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "net/KelvNetNode.h"
#include "winsock/winsock.h"

namespace {

using namespace KELV;

// A stream that serves scripted reads and takes writes up to a per-call allowance.
class ScriptSocket : public CKelvNetSocket {
public:
  std::deque<std::vector<uint8_t>> reads;  // each entry is what one Recv call may return
  std::vector<uint8_t> sent;
  int32_t nSendAllowance = 1 << 30;
  int32_t nSendError = 0;  // a Winsock error to fail sends with
  int nSends = 0;
  bool IsWritable() override { return true; }
  // Returns 0 when the script has run out, which stands for no data yet, and -1 for a read error.
  // One call never crosses into the next entry, so the entries decide where the stream is split;
  // an entry read in part stays at the front with its rest.
  int32_t Recv(void* p, int32_t n) override {
    if (reads.empty()) return 0;
    auto& r = reads.front();
    if (r.empty()) { reads.pop_front(); return -1; }  // an empty script entry is a read error
    const int32_t k = std::min<int32_t>(n, int32_t(r.size()));
    std::memcpy(p, r.data(), size_t(k));
    r.erase(r.begin(), r.begin() + k);
    if (r.empty()) reads.pop_front();
    return k;
  }
  // Failed calls are counted too. The error code is left in WSAGetLastError, where Winsock code
  // looks for it after a -1.
  int32_t Send(const void* p, int32_t n) override {
    ++nSends;
    if (nSendError != 0) {
      WSASetLastError(nSendError);
      return -1;
    }
    const int32_t k = std::min(n, nSendAllowance);
    sent.insert(sent.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + k);
    return k;
  }
};

// The length covers the data only: Frame(5, 0xAA) is 05 00 followed by five bytes of 0xAA, seven
// bytes in all.
std::vector<uint8_t> Frame(uint16_t nLength, uint8_t byFill) {
  std::vector<uint8_t> f = {uint8_t(nLength), uint8_t(nLength >> 8)};
  f.insert(f.end(), nLength, byFill);
  return f;
}

class KelvNetTCPSpoolTest : public ::testing::Test {
protected:
  void SetUp() override { CKelvNetTCPSpool::SetSendItemLimit(20); }
  void TearDown() override { CKelvNetTCPSpool::SetSendItemLimit(0); }
  ScriptSocket sock;
  CKelvNetNode node{&sock};
  CKelvNetTCPSpool spool;
  uint8_t out[2000];
};

TEST_F(KelvNetTCPSpoolTest, SplitLengthBytesMakeOneFrame) {
  const auto f = Frame(5, 0xAA);
  // Three reads feed one Recv call: the spool keeps reading while the socket delivers, and returns
  // the data length without the prefix.
  sock.reads = {{f[0]}, {f[1]}, {f.begin() + 2, f.end()}};
  EXPECT_EQ(spool.Recv(&node, out, sizeof(out)), 5);
  EXPECT_EQ(out[4], 0xAA);
  EXPECT_EQ(spool.GetState(), E_TCPSPOOL_STATUS_SIZE_L);
  // The high byte missing from the stream breaks the link.
  sock.reads = {{f[0]}};
  // The socket has nothing more when the high length byte is due, and that is an error. Running
  // dry within the data is not one, as the next test shows.
  EXPECT_EQ(spool.Recv(&node, out, sizeof(out)), -1);
  EXPECT_EQ(spool.GetState(), E_TCPSPOOL_STATUS_ERROR);
}

TEST_F(KelvNetTCPSpoolTest, FrameAcrossCallsAndTwoFramesAtOnce) {
  // The length bytes and two data bytes arrive, the rest comes for a later call.
  const auto all = Frame(6, 0x11);
  // Two length bytes and two of the six data bytes: the call reports 0 and the spool keeps the
  // partial frame, so the later call returns all 6.
  sock.reads.push_back({all.begin(), all.begin() + 4});
  EXPECT_EQ(spool.Recv(&node, out, sizeof(out)), 0);
  sock.reads.push_back({all.begin() + 4, all.end()});
  EXPECT_EQ(spool.Recv(&node, out, sizeof(out)), 6);
  auto two = Frame(2, 1);
  const auto g = Frame(3, 2);
  two.insert(two.end(), g.begin(), g.end());
  // One read holds both frames, 4 + 5 = 9 bytes. The first call must not swallow the second
  // frame's bytes, and the third call finds the stream empty between frames, which is no error.
  sock.reads = {two};
  EXPECT_EQ(spool.Recv(&node, out, sizeof(out)), 2);
  EXPECT_EQ(spool.Recv(&node, out, sizeof(out)), 3);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(spool.Recv(&node, out, sizeof(out)), 0);
  EXPECT_EQ(spool.GetState(), E_TCPSPOOL_STATUS_SIZE_L);
}

TEST_F(KelvNetTCPSpoolTest, BadLengthsAndReadErrorsAreFinal) {
  // The lengths are 0, 0x07D1 = 2001 (one more than a frame may have) and 65535. Each case needs
  // its own spool because the error state is final.
  for (const auto& bytes : std::vector<std::vector<uint8_t>>{{0, 0}, {0xD1, 0x07}, {0xFF, 0xFF}}) {
    CKelvNetTCPSpool s;
    sock.reads = {bytes};
    EXPECT_LT(s.Recv(&node, out, sizeof(out)), 0);
    EXPECT_EQ(s.GetState(), E_TCPSPOOL_STATUS_ERROR);
    sock.reads = {Frame(1, 1)};
    // A well-formed frame after the error is refused as well, since the frame boundary in the
    // stream is lost.
    EXPECT_EQ(s.Recv(&node, out, sizeof(out)), -1);
  }
  CKelvNetTCPSpool s;
  sock.reads = {Frame(2000, 3)};  // the largest frame is fine
  EXPECT_EQ(s.Recv(&node, out, sizeof(out)), 2000);
  sock.reads = {{}};
  EXPECT_EQ(s.Recv(&node, out, sizeof(out)), -1);
  EXPECT_EQ(s.GetState(), E_TCPSPOOL_STATUS_ERROR);
}

TEST_F(KelvNetTCPSpoolTest, FrameLongerThanTheCallerIsDropped) {
  sock.reads = {Frame(10, 1), Frame(2, 9)};
  // The frame has 10 bytes and the caller room for 9. Its data is still taken off the stream, so
  // the next call starts at a proper length and delivers the 2-byte frame.
  EXPECT_EQ(spool.Recv(&node, out, 9), 0);
  EXPECT_EQ(spool.Recv(&node, out, 9), 2);
  EXPECT_EQ(out[0], 9);
}

TEST_F(KelvNetTCPSpoolTest, TwentyFiveFramesCompleteAsTwentyAndFive) {
  for (int i = 0; i < 25; ++i) EXPECT_EQ(spool.Push(&node, "abc", 3), 3);
  EXPECT_EQ(spool.GetCount(), 25);
  EXPECT_TRUE(spool.PostProc(&node));
  // Each frame is 3 data bytes and 2 length bytes, and the limit of 20 from SetUp ends the first
  // pass. The count is then the 5 untouched frames plus the held one.
  EXPECT_EQ(sock.sent.size(), 20u * 5u);
  EXPECT_EQ(spool.GetCount(), 6);  // the 20th is held with nothing left to send
  EXPECT_TRUE(spool.PostProc(&node));
  EXPECT_EQ(sock.sent.size(), 25u * 5u);
  EXPECT_EQ(spool.GetCount(), 0);
  // One send for each frame: the held frame caused no empty send on the second pass.
  EXPECT_EQ(sock.nSends, 25);
  EXPECT_EQ(sock.sent[0], 3);
  EXPECT_EQ(sock.sent[1], 0);
}

TEST_F(KelvNetTCPSpoolTest, LimitZeroCompletesOneFramePerCall) {
  CKelvNetTCPSpool::SetSendItemLimit(0);
  for (int i = 0; i < 3; ++i) spool.Push(&node, "ab", 2);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(spool.PostProc(&node));
    EXPECT_EQ(sock.sent.size(), size_t(i) * 4u);
  }
  // A further call with nothing left to send still succeeds and leaves the queue empty.
  EXPECT_TRUE(spool.PostProc(&node));
  EXPECT_EQ(spool.GetCount(), 0);
}

TEST_F(KelvNetTCPSpoolTest, PartialSendResumesAtTheFirstUnsentByte) {
  spool.Push(&node, "abcdef", 6);
  // Three bytes are the two length bytes and 'a'. The second pass must go on at 'b'; starting the
  // frame again would repeat the length inside the stream.
  sock.nSendAllowance = 3;
  EXPECT_TRUE(spool.PostProc(&node));
  EXPECT_EQ(sock.sent.size(), 3u);
  EXPECT_EQ(spool.GetCount(), 1);
  sock.nSendAllowance = 100;
  EXPECT_TRUE(spool.PostProc(&node));
  EXPECT_EQ(std::string(sock.sent.begin() + 2, sock.sent.end()), "abcdef");
}

TEST_F(KelvNetTCPSpoolTest, OnlyFatalSendErrorsFailPostProc) {
  spool.Push(&node, "ab", 2);
  // Both errors mean the socket cannot take data just now, so the frame stays queued for a later
  // pass. A reset connection cannot recover and makes PostProc return false.
  sock.nSendError = WSAEWOULDBLOCK;
  EXPECT_TRUE(spool.PostProc(&node));
  sock.nSendError = WSAENOBUFS;
  EXPECT_TRUE(spool.PostProc(&node));
  EXPECT_EQ(spool.GetCount(), 1);
  sock.nSendError = WSAECONNRESET;
  EXPECT_FALSE(spool.PostProc(&node));
}

TEST_F(KelvNetTCPSpoolTest, PushRefusesLengthsOutsideAFrame) {
  // 2001 is one byte past the largest frame. Refused pushes queue nothing, so the count is 1 after
  // the single accepted one.
  std::vector<uint8_t> big(2001, 0);
  EXPECT_EQ(spool.Push(&node, big.data(), 2001), -1);
  EXPECT_EQ(spool.Push(&node, big.data(), 0), -1);
  EXPECT_EQ(spool.Push(&node, big.data(), 2000), 2000);
  EXPECT_EQ(spool.GetCount(), 1);
}

}  // namespace
