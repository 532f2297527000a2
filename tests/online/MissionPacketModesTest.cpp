// The mission packet channel over the networking library's real client and server modes: a
// client's broadcast reaches the host, is applied and relayed there, reaches the other client and
// comes back to its sender, which drops it; a forged sender byte goes nowhere.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeMissionLink.h"
#include "game/mission/PlayMode.h"
#include "net/KelvNetSim.h"
#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"

namespace {

using namespace ORV::OnlineGame;

std::vector<int32_t>& ModeApplied() {
  static std::vector<int32_t> s_v;
  return s_v;
}
bool ModeApply22(const uint8_t*, uint32_t, float, int32_t nSender) {
  ModeApplied().push_back(nSender);
  return true;
}

class MissionPacketModes : public ::testing::Test {
protected:
  void SetUp() override {
    ModeApplied().clear();
    COrv7MissionOnline::SetPacketApply(22, ModeApply22);
    m_s = std::make_unique<kelvsim::Session>(2);
    ASSERT_TRUE(m_s->JoinAll());
    m_s->Frames(3);
    // Every machine maps the nodes to players: the host's is player 0.
    const uint16_t anNode[3] = {1000, m_s->ClientId(0), m_s->ClientId(1)};
    steamsim::SetUserId(kelvsim::kHost);
    for (uint32_t p = 1; p < 3; ++p) m_s->HostModule()->SetPlayerNodeInfo(anNode[p], p, 0);
    for (int c = 0; c < 2; ++c) {
      steamsim::SetUserId(kelvsim::ClientUser(c));
      for (uint32_t p = 0; p < 3; ++p) m_s->ClientModule(c)->SetPlayerNodeInfo(anNode[p], p, 0);
    }
    m_apLink[0].reset(NewServerModeLink(m_s->host.get()));
    for (int c = 0; c < 2; ++c) m_apLink[c + 1].reset(NewClientModeLink(m_s->clients[size_t(c)].get()));
    for (int i = 0; i < 3; ++i) {
      m_aSession[i].own = i;
      m_aChannel[i].Initialize(i == 0, true, m_apLink[i].get(), &m_aSession[i]);
      m_aChannel[i].Reset();
    }
  }
  void TearDown() override {
    COrv7MissionOnline::SetPacketApply(22, nullptr);
    for (auto& p : m_apLink) p.reset();
    m_s.reset();
  }
  void Use(int i) { steamsim::SetUserId(i == 0 ? kelvsim::kHost : kelvsim::ClientUser(i - 1)); }
  // One mission frame of machine i: flush, poll, apply, discard.
  int32_t Step(int i) {
    Use(i);
    m_aChannel[i].Flush();
    m_aChannel[i].PollReceived();
    const int32_t n = m_aChannel[i].ApplyReceived();
    m_aChannel[i].DiscardReceived();
    return n;
  }

  std::unique_ptr<kelvsim::Session> m_s;
  std::unique_ptr<IOrv7MissionLink> m_apLink[3];
  CFakeMissionSession m_aSession[3];
  COrv7MissionNetwork m_aChannel[3];
};

TEST_F(MissionPacketModes, AClientBroadcastIsRelayedByTheHost) {
  uint8_t ab[20] = {7};
  Use(1);
  m_aChannel[1].Send(ab, sizeof(ab), 22, 0xE0);
  Step(1);
  m_s->Frames(3);
  EXPECT_EQ(Step(0), 1);
  ASSERT_EQ(ModeApplied().size(), 1u);
  EXPECT_EQ(ModeApplied()[0], 1);
  ASSERT_EQ(m_aChannel[0].SendQueue().GetCount(), 1);  // the relay waits for the next flush
  Step(0);
  m_s->Frames(3);
  EXPECT_EQ(Step(1), 0);  // its own record back: dropped
  EXPECT_EQ(Step(2), 1);
  ASSERT_EQ(ModeApplied().size(), 2u);
  EXPECT_EQ(ModeApplied()[1], 1);
}

TEST_F(MissionPacketModes, DirectRecordsReachTheirPlayer) {
  COrv7MissionOnline::SetPacketApply(33, ModeApply22);
  COrv7MissionOnline::SetPacketApply(19, ModeApply22);
  uint8_t ab[36] = {3};
  Use(0);
  m_aChannel[0].Send(ab, 4, 33, 0x41);  // reliably to player 1
  Step(0);
  Use(1);
  m_aChannel[1].Send(ab, 36, 19, 2);  // unreliably to player 2
  Step(1);
  m_s->Frames(3);
  EXPECT_EQ(Step(1), 1);
  EXPECT_EQ(Step(2), 1);
  COrv7MissionOnline::SetPacketApply(33, nullptr);
  COrv7MissionOnline::SetPacketApply(19, nullptr);
}

TEST_F(MissionPacketModes, AForgedSenderIsNeitherAppliedNorRelayed) {
  SPacketData forged;
  forged.uSender = 2;  // sent on player 1's link
  forged.uDestination = 0xE0;
  forged.uType = 22;
  uint8_t ab[420];
  uint32_t n = 0;
  ASSERT_TRUE(CompactMissionPacketInto(ab, sizeof(ab), forged, &n));
  Use(1);
  m_s->clients[0]->PacketSend(ab, n, 1, 1, 22);
  m_s->Frames(3);
  EXPECT_EQ(Step(0), 0);
  EXPECT_EQ(m_aChannel[0].SendQueue().GetCount(), 0);
  m_s->Frames(3);
  EXPECT_EQ(Step(2), 0);
  EXPECT_TRUE(ModeApplied().empty());
}

// A run takes the mode's held packets oldest first, at most the number asked; the rest wait for
// the next take.
TEST_F(MissionPacketModes, ARunTakesTheOldestHeldPacketsUpToItsBound) {
  Use(1);
  for (uint8_t i = 1; i <= 3; ++i) {
    const uint8_t ab[4] = {i, 0, 0, 0};
    m_s->clients[0]->PacketSend(ab, sizeof(ab), 1, 1, 22);
  }
  m_s->Frames(3);
  ASSERT_EQ(m_s->host->HeldPackets().size(), 3u);
  std::vector<uint8_t> got;
  const IOrv7MissionLink::ReadFn read = [](void* p, const IOrv7MissionLink::SReceived& r) {
    static_cast<std::vector<uint8_t>*>(p)->push_back(r.nLength == 4 ? r.pBytes[0] : 0);
  };
  EXPECT_EQ(m_apLink[0]->TakeRun(read, &got, 2), 2);
  EXPECT_EQ(got, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(m_s->host->HeldPackets().size(), 1u);
  EXPECT_EQ(m_apLink[0]->TakeRun(read, &got, 5), 1);
  EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(m_apLink[0]->TakeRun(read, &got, 5), 0);
}

}  // namespace
