/*
 * Plays a host and up to three clients in one process on a virtual clock and checks the life of
 * their links: connect, checks, join, data, removal and time-out. The tests step the machines
 * through Session, then read the node databases, player lists, records and held packets. The
 * current Steam user decides for whom a direct call acts, so SetUserId comes before such calls.
 * SendRaw puts packets on a channel with freely chosen header fields, for cases the normal send
 * calls would not produce. Frames count as time here: ten of them make one second.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/KelvNetSim.h"

namespace {

using namespace kelvsim;

TEST(KelvNetModeTest, ClientsConnectCheckThreeTimesJoinAndBecomeReady) {
  Session s(3);
  // Connect ok: each client gets 20000 + its connection index.
  s.Frames(4);
  // Connection indices start at 1, so client 0 is node 20001 and client 2 is node 20003.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.ClientId(i), 20001 + i) << i;
  auto* pConnect = static_cast<CKelvSteamNetNodeProcConnect*>(s.ClientModule(0)->GetConnectProc());
  ASSERT_NE(pConnect, nullptr);
  EXPECT_TRUE(pConnect->TestStatusBits(CKelvNetNodeProc::STATUS_BIT_CONNECT));
  EXPECT_EQ(pConnect->GetCheckRetries(), 3);
  // Three 1-s check requests, then the join request at the fourth time-out.
  s.Frames(30);
  // After 34 frames two of the three retries are used up and no join has been tried; the next 22
  // frames use the last one.
  EXPECT_EQ(pConnect->GetCheckRetries(), 1);
  EXPECT_FALSE(pConnect->HasTriedJoin());
  s.Frames(22);
  EXPECT_EQ(pConnect->GetCheckRetries(), 0);
  ASSERT_TRUE(s.JoinAll());
  EXPECT_TRUE(pConnect->HasTriedJoin());
  EXPECT_TRUE(pConnect->IsJoined());
  // The countdown starts at 25000 ms. The 52 frames since the connect would have left at most
  // 19800, so a value above 20000 shows that it was started again since.
  EXPECT_GT(pConnect->GetRemainingTime(), 20000);
  EXPECT_LE(pConnect->GetRemainingTime(), 25000);
  // The host saw the three check requests by datagram on each link.
  CKelvNetNodeProcDatabase* pHostDb = s.HostModule()->GetDatabase();
  ASSERT_EQ(pHostDb->GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SKelvNetNodeInfo info{};
    ASSERT_TRUE(pHostDb->GetNodeInfo(uint16_t(20001 + i), &info));
    EXPECT_EQ(info.anCounters[3], 3u) << i;
    EXPECT_TRUE(info.nStatusBits & CKelvNetNodeProc::STATUS_BIT_JOIN);
  }
  s.Frames(3);
  // Every client knows every member (itself included) and has a player entry per member.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s.ClientModule(i)->GetDatabase()->GetCount(), 3) << i;
    EXPECT_EQ(s.clients[size_t(i)]->Players().GetCount(), 3) << i;
    EXPECT_EQ(s.clients[size_t(i)]->GetStatus() & 1, 1);
    EXPECT_EQ(s.clients[size_t(i)]->Interfaces().GetCount(), 3);
  }
  EXPECT_EQ(s.host->Players().GetCount(), 3);
  EXPECT_EQ(s.host->GetNewUserCount(), 3);
  // The host's player entries carry each client's join values.
  const auto* e = s.host->Players().At(s.host->Players().Find(20002));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->nValue1, 101u);
  EXPECT_EQ(e->nValue2, 201u);
}

// Each test starts from a host and three joined clients, all under the default time step.
class KelvNetJoinedTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_s = std::make_unique<Session>(3);
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on three
    // members.
    ASSERT_TRUE(m_s->JoinAll());
    m_s->Frames(3);
  }
  void TearDown() override { m_s.reset(); }
  // Session data both ways every second keeps the links of the running machines alive.
  void KeepAlive(int nFrames) {
    for (int k = 0; k < nFrames; ++k) {
      m_s->Frame();
      // Sends on frames 0, 10, 20 and so on, far more often than the 25 s time-out needs. Silent
      // machines are left out, so that their links do run out.
      if (k % 10 != 0) continue;
      const uint8_t b = 1;
      for (size_t i = 0; i < m_s->clients.size(); ++i) {
        if (m_s->silent[i]) continue;
        steamsim::SetUserId(ClientUser(int(i)));
        m_s->clients[i]->SendSessionData(&b, 1);
        if (!m_s->bHostSilent) {
          steamsim::SetUserId(kHost);
          m_s->host->SendSessionData(&b, 1, m_s->ClientId(int(i)));
        }
      }
      // Emptied each time so that the records never reach their limits. A test that counts session
      // records must therefore do so before it calls KeepAlive.
      steamsim::SetUserId(kHost);
      m_s->host->ClearSessionList();
      for (auto& c : m_s->clients) c->ClearSessionList();
    }
  }
  std::unique_ptr<Session> m_s;
};

// Client 0 is sent 60 records and keeps 50; the host is sent 3 * 40 = 120 and keeps 100. What goes
// beyond the limit is dropped without harm to the records already there.
TEST_F(KelvNetJoinedTest, SessionRecordsStopAtFiftyOnAClientAndAHundredOnTheHost) {
  uint8_t ab[64];
  std::memset(ab, 7, sizeof(ab));
  steamsim::SetUserId(kHost);
  for (int k = 0; k < 60; ++k) m_s->host->SendSessionData(ab, sizeof(ab), m_s->ClientId(0));
  for (int i = 0; i < 3; ++i) {
    steamsim::SetUserId(ClientUser(i));
    for (int k = 0; k < 40; ++k) m_s->clients[size_t(i)]->SendSessionData(ab, sizeof(ab));
  }
  m_s->Frames(6);
  EXPECT_EQ(m_s->clients[0]->Records().GetSessionCount(), 50);
  EXPECT_EQ(m_s->host->Records().GetSessionCount(), 100);
  const pSessionRcvInfo* p = m_s->clients[0]->Records().GetSessionList();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->nLength, 64);
  EXPECT_EQ(p->pMsg[63], 7);
  // The host's records name their senders.
  p = m_s->host->Records().GetSessionList();
  ASSERT_NE(p, nullptr);
  // Any of the three clients may come first in the list, so only the range of the ids is checked.
  EXPECT_GE(p->nSenderNodeId, 20001);
  EXPECT_LE(p->nSenderNodeId, 20003);
  m_s->clients[0]->ClearSessionList();
  EXPECT_EQ(m_s->clients[0]->Records().GetSessionCount(), 0);
}

// Empty and two-byte payloads take turns, five of each. Five records and an empty receive list
// mean that an empty one makes no record and does not block those queued behind it.
TEST_F(KelvNetJoinedTest, EmptySessionPayloadsDoNotHoldUpTheRest) {
  const uint8_t b[2] = {4, 2};
  steamsim::SetUserId(ClientUser(0));
  for (int k = 0; k < 5; ++k) {
    m_s->clients[0]->SendSessionData(b, 0);
    m_s->clients[0]->SendSessionData(b, sizeof(b));
  }
  m_s->Frames(2);
  EXPECT_EQ(m_s->host->Records().GetSessionCount(), 5);
  EXPECT_EQ(m_s->HostModule()->GetRecvList(), nullptr);
}

// Type 8 is voice. Of 40 packets 32 become records, and byte 2 of the first is 3 as in ab, so a
// record begins at the payload and not at the packet header.
TEST_F(KelvNetJoinedTest, VoiceRecordsStopAtThirtyTwo) {
  uint8_t ab[100] = {1, 2, 3};
  steamsim::SetUserId(kHost);
  for (int k = 0; k < 40; ++k) m_s->host->SendToNode(ab, sizeof(ab), 0, m_s->ClientId(1), 8, 0);
  m_s->Frames(2);
  EXPECT_EQ(m_s->clients[1]->Records().GetVoiceCount(), 32);
  EXPECT_EQ(m_s->clients[1]->Records().GetVoiceList()->pRecord[2], 3);
}

TEST_F(KelvNetJoinedTest, VoiceGoesStraightToAnotherClientOnTheMeshChannel) {
  const uint8_t ab[20] = {5};
  steamsim::SetUserId(ClientUser(0));
  EXPECT_EQ(m_s->clients[0]->PacketSendToNode(ab, sizeof(ab), 0, m_s->ClientId(2), 8, 0), 0);
  steamsim::SetUserId(kHost);
  // Checked before any frame runs: the packet already waits at client 2, so the host had no chance
  // to pass it on.
  EXPECT_EQ(steamsim::P2PWaiting(ClientUser(2), kSteamMeshChannel), 1u);
  m_s->Frames(1);
  EXPECT_EQ(m_s->clients[2]->Records().GetVoiceCount(), 1);
  EXPECT_EQ(m_s->clients[1]->Records().GetVoiceCount(), 0);
  EXPECT_EQ(m_s->host->Records().GetVoiceCount(), 0);
}

TEST_F(KelvNetJoinedTest, SessionDataIsCreditedToTheLinkItCameOnNotTheHeadersNodeId) {
  const uint8_t b[3] = {1, 2, 3};
  // With these ids, 20001 and 20002, the stream channel is the stream base plus 1, client 0's own.
  // The header's sender field says 20002, and the host has to ignore it.
  const uint16_t nOwn = m_s->ClientId(0), nOther = m_s->ClientId(1);
  // On client 0's own stream, naming client 1 in the header.
  SendRaw(ClientUser(0), kHost, kSteamStreamChannelBase + (nOwn - kSteamDatagramChannelBase), true, E_NET_CMD_DATA,
          1, nOther, nOwn, 3, 255, b, sizeof(b));
  m_s->Frames(1);
  ASSERT_EQ(m_s->host->Records().GetSessionCount(), 1);
  EXPECT_EQ(m_s->host->Records().GetSessionList()->nSenderNodeId, nOwn);
}

// Each case sends one packet to client 2 on the mesh channel. It must either be kept in one of the
// three places or raise the dropped count by exactly one, so nothing vanishes uncounted.
TEST_F(KelvNetJoinedTest, TheMeshCarriesOnlyVoiceOfKnownMembers) {
  const uint8_t ab[20] = {5};
  const uint16_t nTwo = m_s->ClientId(2);
  const uint64_t nOutsider = kHost + 0x55;
  struct Case {
    const char* what;
    uint64_t nFrom;
    uint8_t nCommand, nType;
    bool bKept;
  } kCases[] = {
      {"a member's voice", ClientUser(0), E_NET_CMD_DATA, 8, true},
      {"an outsider's voice", nOutsider, E_NET_CMD_DATA, 8, false},
      {"a member's session record", ClientUser(0), E_NET_CMD_DATA, 3, false},
      {"a member's game data", ClientUser(0), E_NET_CMD_DATA, 12, false},
      {"a member's remove command", ClientUser(0), E_NET_CMD_REMOVE, 4, false},
  };
  for (const Case& c : kCases) {
    const uint32_t nDropped = m_s->ClientModule(2)->GetDroppedCount();
    // The header carries client 2's own id in every case, so only the sending Steam user can tell
    // a member from an outsider.
    SendRaw(c.nFrom, ClientUser(2), kSteamMeshChannel, false, c.nCommand, 1, nTwo, nTwo, c.nType, 0, ab, sizeof(ab));
    m_s->Frames(1);
    const bool bKept = m_s->clients[2]->Records().GetVoiceCount() + m_s->clients[2]->Records().GetSessionCount() +
                           int32_t(m_s->clients[2]->HeldPackets().size()) >
                       0;
    EXPECT_EQ(bKept, c.bKept) << c.what;
    EXPECT_EQ(m_s->ClientModule(2)->GetDroppedCount(), nDropped + (c.bKept ? 0u : 1u)) << c.what;
    // Cleared after each case, as bKept asks only whether anything is there and would otherwise
    // see the voice of the first case again.
    m_s->clients[2]->ClearVoiceList();
    m_s->clients[2]->ClearSessionList();
    m_s->clients[2]->ClearHeldPackets();
  }
  // The remove command of the last case took no member away, and none of the dropped packets cost
  // client 2 its link to the host.
  EXPECT_EQ(m_s->ClientModule(2)->GetDatabase()->GetCount(), 3);
  EXPECT_FALSE(m_s->clients[2]->IsLinkDown());
}

// All 20000 datagrams are waiting before the host runs once. One pass must read them all, keep
// kRecvKeepPerFrame and count the others, so a flood is used up in its frame and does not pile up.
TEST_F(KelvNetJoinedTest, AFloodOfSmallDatagramsKeepsAtMostTheFrameBoundAndCountsTheRest) {
  const uint16_t nOwn = m_s->ClientId(0);
  constexpr int kFlood = 20000;
  for (int i = 0; i < kFlood; ++i) {
    const uint8_t b = uint8_t(i);
    SendRaw(ClientUser(0), kHost, nOwn, false, E_NET_CMD_DATA, 1, nOwn, nOwn, 4, 255, &b, 1);
  }
  steamsim::SetUserId(kHost);
  // Only the module runs, not the whole frame: PreProc would hand the receive list on before it
  // can be counted.
  m_s->host->RunModule();
  int32_t nKept = 0;
  for (const CKelvNetPacket* p = m_s->HostModule()->GetRecvList(); p != nullptr; p = p->GetNext()) ++nKept;
  EXPECT_EQ(nKept, int32_t(kRecvKeepPerFrame));
  EXPECT_EQ(m_s->HostModule()->GetDroppedCount(), uint32_t(kFlood) - kRecvKeepPerFrame);
  const CKelvNetNodeProc* pLink = m_s->HostModule()->GetDatabase()->Find(nOwn);
  ASSERT_NE(pLink, nullptr);
  // The flood came over a single link, so that link's count equals the module's.
  EXPECT_EQ(pLink->GetDroppedCount(), uint32_t(kFlood) - kRecvKeepPerFrame);
  // The flooding link and the others stay; the next frame takes the bound again.
  m_s->host->PreProc();
  KeepAlive(20);
  EXPECT_EQ(m_s->HostModule()->GetDatabase()->GetCount(), 3);
  EXPECT_EQ(m_s->host->Players().GetCount(), 3);
}

// The parameter travels as one byte. Node 20002 is 0x4E22, so 0x22 goes out, and the member has to
// be found by the low byte of its id.
TEST_F(KelvNetJoinedTest, GameToOneGoesToTheNodeNamedByTheParameter) {
  const char sz[] = "to-two";
  const uint16_t nTwo = m_s->ClientId(1);
  steamsim::SetUserId(ClientUser(0));
  m_s->clients[0]->PacketSend(sz, sizeof(sz), 1, E_DATATYPE_GAME_TO_ONE, nTwo);
  m_s->Frames(3);
  auto& held = m_s->clients[1]->HeldPackets();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held.front()->GetDataType(), E_DATATYPE_GAME_TO_ONE);
  EXPECT_EQ(held.front()->GetParam(), uint8_t(nTwo));
  EXPECT_EQ(std::memcmp(held.front()->GetPayload(), sz, sizeof(sz)), 0);
  EXPECT_TRUE(m_s->clients[0]->HeldPackets().empty());
  EXPECT_TRUE(m_s->clients[2]->HeldPackets().empty());
  EXPECT_TRUE(m_s->host->HeldPackets().empty());
}

// A member's mission record to one other member (kind 7) goes straight to that member, reliable
// or not, credited to the sender's link; no other machine gets it.
TEST_F(KelvNetJoinedTest, AMembersRecordToOneMemberReachesThatMemberFromItsSender) {
  for (uint8_t nStream : {uint8_t(0), uint8_t(1)}) {
    const char sz[] = "to-three";
    steamsim::SetUserId(ClientUser(0));
    EXPECT_EQ(m_s->clients[0]->PacketSendToNode(sz, sizeof(sz), nStream, m_s->ClientId(2), 7, 12), 0) << int(nStream);
    m_s->Frames(3);
    auto& held = m_s->clients[2]->HeldPackets();
    ASSERT_EQ(held.size(), 1u) << int(nStream);
    EXPECT_EQ(held.front()->GetDataType(), 7) << int(nStream);
    EXPECT_EQ(held.front()->GetParam(), 12) << int(nStream);
    EXPECT_EQ(held.front()->GetSenderNodeId(), m_s->ClientId(0)) << int(nStream);
    EXPECT_EQ(std::memcmp(held.front()->GetPayload(), sz, sizeof(sz)), 0) << int(nStream);
    EXPECT_TRUE(m_s->clients[1]->HeldPackets().empty()) << int(nStream);
    EXPECT_TRUE(m_s->host->HeldPackets().empty()) << int(nStream);
    // The queue outlives the pass; without this the second stream would find two packets.
    m_s->clients[2]->ClearHeldPackets();
  }
}

TEST_F(KelvNetJoinedTest, GameToOneWithAZeroByteStaysOnTheHost) {
  const char sz[] = "host";
  steamsim::SetUserId(ClientUser(0));
  // 0x0100 is not zero, but its low byte is, and only that byte is sent. Zero names no member, so
  // the packet stays with the host.
  m_s->clients[0]->PacketSend(sz, sizeof(sz), 1, E_DATATYPE_GAME_TO_ONE, 0x0100);
  m_s->Frames(3);
  ASSERT_EQ(m_s->host->HeldPackets().size(), 1u);
  for (auto& c : m_s->clients) EXPECT_TRUE(c->HeldPackets().empty());
}

// The host's own copy keeps the type it was sent with, while the copies for the members carry type
// 2 and parameter 14. The sender gets one too, so a client must not also apply its broadcast when
// it sends it.
TEST_F(KelvNetJoinedTest, HostBroadcastReachesEveryMemberAsTypeTwoAndTheHostKeepsACopy) {
  const char sz[] = "all";
  steamsim::SetUserId(ClientUser(2));
  m_s->clients[2]->PacketSend(sz, sizeof(sz), 1, E_DATATYPE_GAME_TO_HOST_BC, 0);
  m_s->Frames(3);
  ASSERT_EQ(m_s->host->HeldPackets().size(), 1u);
  EXPECT_EQ(m_s->host->HeldPackets().front()->GetDataType(), E_DATATYPE_GAME_TO_HOST_BC);
  for (int i = 0; i < 3; ++i) {
    auto& held = m_s->clients[size_t(i)]->HeldPackets();
    ASSERT_EQ(held.size(), 1u) << i;  // the sender's included
    EXPECT_EQ(held.front()->GetDataType(), 2);
    EXPECT_EQ(held.front()->GetParam(), 14);
    EXPECT_STREQ(reinterpret_cast<const char*>(held.front()->GetPayload()), "all");
  }
}

TEST_F(KelvNetJoinedTest, ClientDropsReplayTypesOneAndFive) {
  const uint8_t b[4] = {1, 2, 3, 4};
  steamsim::SetUserId(kHost);
  // All three types arrive on the same reliable stream, so the single packet of type 6 shows that
  // 1 and 5 were dropped and not just late.
  for (uint8_t t : {1, 5, 6}) m_s->host->SendToNode(b, sizeof(b), 1, m_s->ClientId(0), t, 0);
  m_s->Frames(3);
  auto& held = m_s->clients[0]->HeldPackets();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held.front()->GetDataType(), 6);
  m_s->clients[0]->ClearHeldPackets();
  EXPECT_TRUE(held.empty());
}

// The library's allocator with the held queue's next block refused: a replay packet the client
// could not hold is freed once, and the packets it held before stay.
class RefusingQueueBlocks : public KELV::IAllocator {
public:
  void* Allocate(size_t nBytes) override {
    // The size alone picks the block, so bRefuse is set only right before the send under test. It
    // clears itself, and later requests succeed again.
    if (bRefuse && nBytes == 512) {  // a block of 64 packet pointers, once
      bRefuse = false;
      ++nRefused;
      return nullptr;
    }
    // malloc(0) may return null, which a caller would take for a failed allocation.
    return std::malloc(nBytes == 0 ? 1 : nBytes);
  }
  void Release(void* pBlock) override { std::free(pBlock); }
  bool bRefuse = false;
  int nRefused = 0;
};

TEST_F(KelvNetJoinedTest, AReplayPacketTheClientCannotHoldLeavesTheHeldPacketsBeforeIt) {
  // Blocks remember the allocator they came from, so it outlives the fixture.
  static RefusingQueueBlocks alloc;
  // The object is static and keeps its values when the test is repeated in one process.
  alloc.bRefuse = false;
  alloc.nRefused = 0;
  KELV::IAllocator* pOld = KelvSetAllocator(&alloc);
  const uint8_t b[4] = {1, 2, 3, 4};
  steamsim::SetUserId(kHost);
  // 63 held packets fill the queue's first block but its last place, which the next push takes
  // while it asks for the next block.
  for (int i = 0; i < 63; ++i) m_s->host->SendToNode(b, sizeof(b), 1, m_s->ClientId(0), 6, 0);
  m_s->Frames(20);
  auto& held = m_s->clients[0]->HeldPackets();
  // The exact number matters: with fewer packets held, the next push would need no new block and
  // nothing would be refused.
  ASSERT_EQ(held.size(), 63u);
  alloc.bRefuse = true;
  m_s->host->SendToNode(b, sizeof(b), 1, m_s->ClientId(0), 1, 0);
  m_s->Frames(3);
  alloc.bRefuse = false;
  // Shows that the refusal really happened; with 0 the checks below would pass without testing
  // anything.
  EXPECT_EQ(alloc.nRefused, 1);
  EXPECT_EQ(held.size(), 63u);
  for (const CKelvNetPacket* p : held) EXPECT_EQ(p->GetDataType(), 6);
  m_s->clients[0]->ClearHeldPackets();
  KelvSetAllocator(pOld);
}

// Runs of held packets around packets the host reads itself: every packet where it belongs, the
// held ones in the order they came.
TEST_F(KelvNetJoinedTest, TheHostHoldsEachRunOfPacketsInOrderAroundTheOnesItReads) {
  const uint16_t nOwn = m_s->ClientId(0);
  // The first payload byte is the packet's place in this list. Places 2 and 6 (type 3) become
  // session records and place 4 (type 4) is read by the host, which leaves 0, 1, 3, 5, 7, 8 and 9
  // held. A run put back at the wrong end would change that order.
  const uint8_t kTypes[] = {1, 6, 3, 2, 4, 7, 3, 1, 12, 5};
  for (size_t i = 0; i < sizeof(kTypes); ++i) {
    const uint8_t b[3] = {uint8_t(i), 0, 0};
    // Types 3 and 4 the host reads (session records, a plain copy); 12 with a zero parameter stays held.
    SendRaw(ClientUser(0), kHost, nOwn, false, E_NET_CMD_DATA, 1, nOwn, nOwn, kTypes[i], kTypes[i] == 12 ? 0 : 9, b,
            sizeof(b));
  }
  m_s->Frames(1);
  EXPECT_EQ(m_s->host->Records().GetSessionCount(), 2);
  const auto& held = m_s->host->HeldPackets();
  std::vector<uint8_t> got;
  for (const CKelvNetPacket* p : held) got.push_back(p->GetPayload()[0]);
  EXPECT_EQ(got, (std::vector<uint8_t>{0, 1, 3, 5, 7, 8, 9}));
  m_s->host->ClearHeldPackets();
}

// The frames are stepped by hand, so that the counters of a surviving link can be read right
// before and right after the one frame in which client 0 disappears. The limit of 400 frames is 40
// s, well past the 25 s time-out.
TEST_F(KelvNetJoinedTest, SilentClientMakesTheHostSendRemoveNodeTwice) {
  m_s->silent[0] = true;
  const uint16_t nGone = m_s->ClientId(0);
  CKelvNetNodeProcDatabase* pDb = m_s->HostModule()->GetDatabase();
  const uint16_t nWatch = m_s->ClientId(1);
  bool bSeen = false;
  const uint8_t b = 1;
  for (int k = 0; k < 400 && !bSeen; ++k) {
    // The two remaining clients and the host exchange data every ten frames; without it their
    // links would time out along with the silent one.
    if (k % 10 == 5) {
      for (int i = 1; i < 3; ++i) {
        steamsim::SetUserId(ClientUser(i));
        m_s->clients[size_t(i)]->SendSessionData(&b, 1);
        steamsim::SetUserId(kHost);
        m_s->host->SendSessionData(&b, 1, m_s->ClientId(i));
      }
    }
    SKelvNetNodeInfo before{};
    ASSERT_TRUE(pDb->GetNodeInfo(nWatch, &before));
    g_nNowMs += m_s->nStepMs;
    m_s->HostFrame();
    for (int i = 1; i < 3; ++i) m_s->ClientFrame(i);
    if (pDb->Find(nGone) == nullptr) {
      SKelvNetNodeInfo after{};
      ASSERT_TRUE(pDb->GetNodeInfo(nWatch, &after));
      // Once from the time-out and once from the removal.
      EXPECT_EQ(after.anCounters[0] - before.anCounters[0], 2u);
      bSeen = true;
    }
  }
  ASSERT_TRUE(bSeen);
  // Gives the remove commands time to arrive. The clients must survive getting the same removal
  // twice and lose just one player.
  KeepAlive(5);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(m_s->ClientModule(i)->GetDatabase()->Find(nGone), nullptr) << i;
    EXPECT_EQ(m_s->clients[size_t(i)]->Players().GetCount(), 2);
  }
  EXPECT_EQ(m_s->host->Players().GetCount(), 2);
  EXPECT_EQ(m_s->host->GetDeleteUserCount(), 1);
  EXPECT_EQ(m_s->host->GetInterfaceList().GetCount(), 2);
}

TEST_F(KelvNetJoinedTest, SilentHostDropsTheLinkAndRemovesOnePlayerAFrame) {
  m_s->bHostSilent = true;
  // The other clients are silenced as well, so nothing reaches client 0 and only its own countdown
  // decides.
  m_s->silent[1] = m_s->silent[2] = true;
  auto* pConnect = m_s->ClientModule(0)->GetConnectProc();
  int k = 0;
  while (!pConnect->IsDisconnected() && k++ < 300) {
    g_nNowMs += m_s->nStepMs;
    steamsim::SetUserId(ClientUser(0));
    m_s->clients[0]->RunModule();
    m_s->clients[0]->PreProc();
    // Left out once the link is down, because each PostProc then removes one player and the steps
    // below count them one at a time.
    if (!pConnect->IsDisconnected()) m_s->clients[0]->PostProc();
  }
  ASSERT_TRUE(pConnect->IsDisconnected());
  // 245 frames are 24.5 s. The countdown of 25 s began with the last packet from the host, a few
  // frames before this loop.
  EXPECT_GE(k, 245);
  EXPECT_EQ(pConnect->GetStatusBits(), CKelvNetNodeProc::STATUS_BIT_ZERO);
  // Every other member's procedure is gone; the own one stays.
  EXPECT_EQ(m_s->ClientModule(0)->GetDatabase()->GetCount(), 1);
  EXPECT_NE(m_s->ClientModule(0)->GetDatabase()->Find(m_s->ClientId(0)), nullptr);
  auto& c = *m_s->clients[0];
  // The member procedures go at once, but the player entries remain until PostProc takes them: 3,
  // then 2, then 1, the own one.
  EXPECT_EQ(c.Players().GetCount(), 3);
  c.PostProc();
  EXPECT_EQ(c.Players().GetCount(), 2);
  c.PostProc();
  EXPECT_EQ(c.Players().GetCount(), 1);
  EXPECT_EQ(c.GetDeleteUserCount(), 2);
  EXPECT_TRUE(c.IsLinkDown());
  // With the link down the send is turned away with 2.
  EXPECT_EQ(c.SendSessionData("x", 1), 2);
}

// The ids and the channel are client 0's own, so the command number alone is at fault. The link
// goes within the same host frame, and the two others stay.
TEST_F(KelvNetJoinedTest, CommandAboveSixDropsTheLink) {
  const uint16_t nId = m_s->ClientId(0);
  SendRaw(ClientUser(0), kHost, nId, false, 7, 0, nId, nId, 4, 255, nullptr, 0);
  steamsim::SetUserId(kHost);
  m_s->HostFrame();
  EXPECT_EQ(m_s->HostModule()->GetDatabase()->Find(nId), nullptr);
  EXPECT_EQ(m_s->HostModule()->GetDatabase()->GetCount(), 2);
}

TEST_F(KelvNetJoinedTest, RemoveNodeFromAClientIsIgnored) {
  const uint16_t nVictim = m_s->ClientId(1);
  // The payload names the node to remove, low byte first: 20002 is 0x4E22, so 0x22 comes before
  // 0x4E.
  const uint8_t ab[2] = {uint8_t(nVictim), uint8_t(nVictim >> 8)};
  const uint16_t nOwn = m_s->ClientId(0);
  // To the host on the client's own stream, and to another client on the mesh channel.
  steamsim::SetUserId(ClientUser(0));
  m_s->ClientModule(0)->GetDatabase()->SendById(E_NET_CMD_REMOVE, 1, ab, 2, 1, nVictim, nOwn, 4, 255);
  SendRaw(ClientUser(0), ClientUser(2), kSteamMeshChannel, false, E_NET_CMD_REMOVE, 1, nVictim,
          m_s->ClientId(2), 4, 255, ab, 2);
  m_s->Frames(3);
  // Both receivers still know client 1, so neither the host nor a client takes a removal from a
  // client.
  EXPECT_NE(m_s->HostModule()->GetDatabase()->Find(nVictim), nullptr);
  EXPECT_NE(m_s->ClientModule(2)->GetDatabase()->Find(nVictim), nullptr);
  EXPECT_EQ(m_s->host->Players().GetCount(), 3);
  EXPECT_EQ(m_s->clients[2]->Players().GetCount(), 3);
}

TEST_F(KelvNetJoinedTest, ZeroByteMeshReceiptDispatchesNothing) {
  const uint8_t b[3] = {9, 9, 9};
  steamsim::SetUserId(kHost);
  // A real voice packet comes first, so that a receiver which overlooked the length of 0 and read
  // old buffer contents again would show a second record.
  m_s->host->SendToNode(b, sizeof(b), 0, m_s->ClientId(0), 8, 0);
  m_s->Frames(1);
  ASSERT_EQ(m_s->clients[0]->Records().GetVoiceCount(), 1);
  steamsim::SetUserId(ClientUser(1));
  SteamNetworking()->SendP2PPacket(ClientUser(0), b, 0, k_EP2PSendUnreliable, kSteamMeshChannel);
  m_s->Frames(1);
  EXPECT_EQ(m_s->clients[0]->Records().GetVoiceCount(), 1);
  EXPECT_FALSE(m_s->ClientModule(0)->GetConnectProc()->IsDisconnected());
}

// The peer uses a bare stream socket with no client module, so it takes up a port and a node entry
// but never asks to join.
TEST(KelvNetModeTest, ConnectThatNeverJoinsFreesItsPortAtItsTimeOut) {
  Session s(0);
  // A peer that connects and then says nothing.
  steamsim::SetUserId(ClientUser(5));
  CKelvSteamNetSocket stream(0);
  const auto r = CKelvNetAddress::MakeRecord(2, kSteamListenChannel, kHost);
  ASSERT_TRUE(stream.Connect(&r, sizeof(r)));
  s.Frames(2);
  ASSERT_EQ(s.HostModule()->GetDatabase()->GetCount(), 1);
  // KelvNetContext answers for the current user, and the port index to look at is the host's.
  steamsim::SetUserId(kHost);
  EXPECT_EQ(KelvNetContext().anPortIndex[0], 1);
  // Checks do not hold off the time-out of a link that never joins.
  for (int k = 0; k < 300 && s.HostModule()->GetDatabase()->GetCount() > 0; ++k) {
    // Sent on the datagram channel of connection 1, node 20001, once a second. If checks refilled
    // the countdown, the link would outlast the 300 frames.
    if (k % 10 == 0) SendRaw(ClientUser(5), kHost, kSteamDatagramChannelBase + 1, false, E_NET_CMD_CHECK, 0, 20001,
                             20001, 4, 255, nullptr, 0);
    s.Frame();
  }
  EXPECT_EQ(s.HostModule()->GetDatabase()->GetCount(), 0);
  steamsim::SetUserId(kHost);
  EXPECT_EQ(KelvNetContext().anPortIndex[0], 0);
  EXPECT_GE(g_nNowMs, 1000u + 25000u);
}

// GetSendItemLimit is static yet answers 9 for one user and 5 for the other, so it reads the
// current user's context. After the reset user 7, still current, gets a new context with limit 0.
TEST(KelvNetModeTest, ContextsAreKeptPerMachine) {
  steamsim::SetUserId(ClientUser(7));
  KelvNetContext().nSendItemLimit = 5;
  steamsim::SetUserId(ClientUser(8));
  KelvNetContext().nSendItemLimit = 9;
  EXPECT_EQ(CKelvNetTCPSpool::GetSendItemLimit(), 9);
  steamsim::SetUserId(ClientUser(7));
  EXPECT_EQ(CKelvNetTCPSpool::GetSendItemLimit(), 5);
  KelvNetResetContexts();
  EXPECT_EQ(CKelvNetTCPSpool::GetSendItemLimit(), 0);
}

}  // namespace
