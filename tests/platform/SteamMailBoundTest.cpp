// The stand-in's mail is bounded per sender and channel, per sender and per recipient; what does
// not fit is dropped and counted, and what is read makes room again.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "steam/networking.h"
#include "steam/sim.h"
#include "steam/sim_networking.h"

namespace {

constexpr uint64_t kReceiver = 0x0110000100000101ull;
constexpr uint64_t kFlooder = 0x0110000100000102ull;
constexpr uint64_t kFriend = 0x0110000100000103ull;

class SteamMailBoundTest : public ::testing::Test {
 protected:
  void SetUp() override { steamsim::ResetP2P(); }
  void TearDown() override { steamsim::ResetP2P(); }
};

TEST_F(SteamMailBoundTest, AGibibyteOfUnreadMailKeepsTheReceiverUnderItsBound) {
  const std::vector<uint8_t> packet(1 << 20, 0x5A);
  steamsim::SetUserId(kFlooder);
  testing::internal::CaptureStderr();
  // 1 GiB: on one channel, then spread over many channels the receiver never reads.
  for (int i = 0; i < 512; ++i)
    ASSERT_TRUE(SteamNetworking()->SendP2PPacket(kReceiver, packet.data(), uint32_t(packet.size()),
                                                 k_EP2PSendReliable, 1));
  for (int i = 0; i < 512; ++i)
    ASSERT_TRUE(SteamNetworking()->SendP2PPacket(kReceiver, packet.data(), uint32_t(packet.size()),
                                                 k_EP2PSendReliable, 100 + i));
  const std::string log = testing::internal::GetCapturedStderr();
  // One sender holds at most 16 MiB of the receiver's mail, 4 MiB of it on one channel.
  EXPECT_LE(steamsim::P2PMailBytes(kReceiver), uint64_t{16} << 20);
  EXPECT_LE(steamsim::P2PWaiting(kReceiver, 1), 4u);
  EXPECT_GE(steamsim::P2PDropped(kReceiver), 1024u - 16u);
  EXPECT_NE(log.find("dropped: the sender's channel mail is full (1 dropped)"), std::string::npos) << log;
  EXPECT_NE(log.find("dropped: the sender's mail is full"), std::string::npos) << log;
  EXPECT_LT(log.size(), 64u << 10);  // the log is bounded too
  // Another sender still gets through, and reading makes room for the flooder again.
  steamsim::SetUserId(kFriend);
  const uint8_t hello[] = {1, 2, 3};
  ASSERT_TRUE(SteamNetworking()->SendP2PPacket(kReceiver, hello, sizeof(hello), k_EP2PSendReliable, 1));
  steamsim::SetUserId(kReceiver);
  std::vector<uint8_t> in(1 << 20);
  uint32_t nSize = 0;
  uint64_t uFrom = 0;
  int nFromFriend = 0, nRead = 0;
  while (SteamNetworking()->ReadP2PPacket(in.data(), uint32_t(in.size()), &nSize, &uFrom, 1)) {
    ++nRead;
    if (uFrom == kFriend) ++nFromFriend;
  }
  EXPECT_EQ(nFromFriend, 1);
  EXPECT_EQ(nRead, 4);  // three of the flooder's fit its channel's 4 MiB
  steamsim::SetUserId(kFlooder);
  ASSERT_TRUE(SteamNetworking()->SendP2PPacket(kReceiver, packet.data(), uint32_t(packet.size()),
                                               k_EP2PSendReliable, 1));
  EXPECT_EQ(steamsim::P2PWaiting(kReceiver, 1), 1u);
  // Closing the session gives the sender's share back.
  steamsim::SetUserId(kReceiver);
  SteamNetworking()->CloseP2PSessionWithUser(kFlooder);
  EXPECT_EQ(steamsim::P2PMailBytes(kReceiver), 0u);
}

TEST_F(SteamMailBoundTest, ManySmallMessagesOnAChannelAreBoundedByCount) {
  steamsim::SetUserId(kFlooder);
  testing::internal::CaptureStderr();
  const uint8_t b = 7;
  for (int i = 0; i < 40000; ++i)
    ASSERT_TRUE(SteamNetworking()->SendP2PPacket(kReceiver, &b, 1, k_EP2PSendUnreliable, 3));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(steamsim::P2PWaiting(kReceiver, 3), 32768u);
  EXPECT_EQ(steamsim::P2PDropped(kReceiver), 40000u - 32768u);
}

TEST_F(SteamMailBoundTest, EmptyMessagesOnDistinctChannelsCostTheirChannelsAndDropsKeepNothing) {
  steamsim::SetUserId(kFlooder);
  const size_t nHeapBefore = mallinfo2().uordblks;
  testing::internal::CaptureStderr();
  constexpr int kMessages = 262144;
  for (int i = 0; i < kMessages; ++i)
    ASSERT_TRUE(SteamNetworking()->SendP2PPacket(kReceiver, nullptr, 0, k_EP2PSendUnreliable, 1000 + i));
  const std::string log = testing::internal::GetCapturedStderr();
  const size_t nHeapAfter = mallinfo2().uordblks;
  // 64 channels are admitted, each at its real cost; the rest are dropped and leave nothing.
  EXPECT_EQ(steamsim::P2PMailBytes(kReceiver), 64u * (64u + 1024u));
  EXPECT_EQ(steamsim::P2PWaiting(kReceiver, 1000 + 63), 1u);
  EXPECT_EQ(steamsim::P2PWaiting(kReceiver, 1000 + 64), 0u);
  EXPECT_EQ(steamsim::P2PDropped(kReceiver), uint64_t(kMessages - 64));
  EXPECT_LT(nHeapAfter, nHeapBefore + (256u << 10));
  // One line per power of two of the sender's drops.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 18) << log.substr(0, 2000);
  EXPECT_NE(log.find("the sender's channels' mail is full (131072 dropped)"), std::string::npos) << log;
  // Read, the channels go with their last message.
  steamsim::SetUserId(kReceiver);
  uint8_t b = 0;
  uint32_t nSize = 0;
  uint64_t uFrom = 0;
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(SteamNetworking()->ReadP2PPacket(&b, 1, &nSize, &uFrom, 1000 + i));
  EXPECT_EQ(steamsim::P2PMailBytes(kReceiver), 0u);
  steamsim::SetUserId(kFlooder);
  EXPECT_TRUE(SteamNetworking()->SendP2PPacket(kReceiver, nullptr, 0, k_EP2PSendUnreliable, 5000000));
  EXPECT_EQ(steamsim::P2PWaiting(kReceiver, 5000000), 1u);
}

// Asking a channel takes no lock when no mail waits there; whatever waits is still seen, on
// channels by the thousand and after reads and a closed session took the mail around it.
TEST_F(SteamMailBoundTest, MailOnEveryChannelIsSeenUntilItIsTaken) {
  constexpr int kSenders = 64, kChannels = 64;  // a sender's channel bound each
  auto sender = [](int s) { return kFlooder + 0x100u * uint64_t(s + 1); };
  const uint8_t b = 9;
  for (int s = 0; s < kSenders; ++s) {
    steamsim::SetUserId(sender(s));
    for (int c = 0; c < kChannels; ++c)
      ASSERT_TRUE(SteamNetworking()->SendP2PPacket(kReceiver, &b, 1, k_EP2PSendUnreliable, s * kChannels + c));
  }
  steamsim::SetUserId(kReceiver);
  // The first sender leaves: its channels are emptied, nobody else's.
  SteamNetworking()->CloseP2PSessionWithUser(sender(0));
  uint32_t nSize = 0;
  uint64_t uFrom = 0;
  uint8_t in = 0;
  for (int c = 0; c < kSenders * kChannels; ++c) {
    const bool bWaits = c >= kChannels;
    ASSERT_EQ(SteamNetworking()->IsP2PPacketAvailable(&nSize, c), bWaits) << "channel " << c;
    ASSERT_EQ(SteamNetworking()->ReadP2PPacket(&in, 1, &nSize, &uFrom, c), bWaits) << "channel " << c;
    if (bWaits) EXPECT_EQ(uFrom, sender(c / kChannels));
    ASSERT_FALSE(SteamNetworking()->IsP2PPacketAvailable(&nSize, c)) << "channel " << c;
  }
  // Mail after a reset is seen again.
  steamsim::ResetP2P();
  steamsim::SetUserId(kFriend);
  ASSERT_TRUE(SteamNetworking()->SendP2PPacket(kReceiver, &b, 1, k_EP2PSendUnreliable, 77));
  steamsim::SetUserId(kReceiver);
  EXPECT_TRUE(SteamNetworking()->IsP2PPacketAvailable(&nSize, 77));
  EXPECT_FALSE(SteamNetworking()->IsP2PPacketAvailable(&nSize, 78));
}

}  // namespace
