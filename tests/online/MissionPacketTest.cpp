// The mission packet pipeline: the catalogue's wire forms, the channel's queues and send blocks,
// the session transport's congestion, relay and authority, and the online part's senders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <vector>

#include "game/mission/PlayMode.h"
#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"
#include "online/mission/NetGameInterface.h"
#include "net/KelvNetContext.h"
#include "online/packets/PacketAuthority.h"
#include "online/packets/PacketCatalogue.h"
#include "FakeMissionLink.h"

namespace {

using namespace ORV::OnlineGame;

SPacketData MakeRecord(uint8_t uType, uint8_t uSender = 1, uint8_t uDest = 0xE0, float fTime = 2.5f) {
  SPacketData r;
  r.uSender = uSender;
  r.uDestination = uDest;
  r.uType = uType;
  r.uReserved = 0x5A;
  r.fTime = fTime;
  for (size_t i = 0; i < sizeof(r.auPayload); ++i) r.auPayload[i] = static_cast<uint8_t>(i * 7 + uType);
  return r;
}

TEST(MissionPacketCatalogue, WireSizesFollowTheTable) {
  const std::map<uint32_t, std::vector<int>> kTable = {
      {12, {3, 4, 25, 30, 33, 34, 36, 37, 40, 42, 50}}, {16, {1, 13, 15, 28, 39, 41}}, {20, {5, 9, 18, 26, 27}},
      {24, {20}}, {28, {21, 22, 24, 31}}, {32, {10, 38}}, {36, {7}}, {40, {2, 8, 35}}, {44, {16, 19, 23}},
      {48, {6}}, {52, {29}}, {56, {32}}, {64, {17}}, {80, {51}}, {88, {14}}, {92, {43}}, {96, {48}},
      {104, {49}}, {108, {44}}, {116, {45, 47}}, {120, {11}}, {420, {46}}};
  int nTypes = 0;
  for (const auto& [nWire, types] : kTable) {
    for (int t : types) {
      EXPECT_EQ(GetPacketWireSize(t), nWire) << "type " << t;
      ++nTypes;
    }
  }
  EXPECT_EQ(nTypes, 50);
  for (int t : {0, 12, 52, 53, 200, 255, -1}) {
    EXPECT_EQ(GetPacketWireSize(t), 0u) << t;
    SPacketData r = MakeRecord(static_cast<uint8_t>(t));
    std::unique_ptr<uint8_t[]> block;
    uint32_t n = 99;
    EXPECT_FALSE(CompactMissionPacket(&block, r, &n));
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(CreateOnlinePacketData(r), nullptr);
    uint8_t ab[420] = {};
    ab[2] = static_cast<uint8_t>(t);
    SPacketData out;
    EXPECT_FALSE(ExpandMissionPacket(&out, ab, sizeof(ab), static_cast<uint8_t>(t)));
  }
  EXPECT_EQ(GetMatchingVersion(), 1011);
}

TEST(MissionPacketCatalogue, EveryTypeRoundTripsWithZeroedPadding) {
  for (int t = 1; t <= kPacketTypeCount; ++t) {
    if (t == 12) continue;
    const SPacketData r = MakeRecord(static_cast<uint8_t>(t));
    std::unique_ptr<uint8_t[]> block;
    uint32_t n = 0;
    ASSERT_TRUE(CompactMissionPacket(&block, r, &n)) << t;
    ASSERT_EQ(n, GetPacketWireSize(t));
    const uint32_t nPayload = GetPacketPayloadSize(t);
    EXPECT_EQ(block[3], 0) << t;
    for (uint32_t i = 8 + nPayload; i < n; ++i) EXPECT_EQ(block[i], 0) << "type " << t << " byte " << i;
    SPacketData back;
    ASSERT_TRUE(ExpandMissionPacket(&back, block.get(), n, static_cast<uint8_t>(t)));
    EXPECT_EQ(back.uSender, r.uSender);
    EXPECT_EQ(back.uDestination, r.uDestination);
    EXPECT_EQ(back.uType, t);
    EXPECT_EQ(back.uReserved, 0);
    EXPECT_EQ(back.fTime, r.fTime);
    EXPECT_EQ(std::memcmp(back.auPayload, r.auPayload, nPayload), 0) << t;
    for (size_t i = nPayload; i < sizeof(back.auPayload); ++i) ASSERT_EQ(back.auPayload[i], 0) << t;
    // Fewer bytes than the wire size, or another type at byte 2, do not expand.
    SPacketData bad;
    EXPECT_FALSE(ExpandMissionPacket(&bad, block.get(), n - 1, static_cast<uint8_t>(t))) << t;
    const uint8_t uOther = static_cast<uint8_t>(t == 1 ? 2 : 1);
    EXPECT_FALSE(ExpandMissionPacket(&bad, block.get(), 420, uOther)) << t;
    // The factory builds one object per type with the payload's size.
    std::unique_ptr<IOrv7PacketData> p = CreateOnlinePacketData(r);
    ASSERT_NE(p, nullptr) << t;
    EXPECT_EQ(p->GetSize(), static_cast<int32_t>(nPayload));
    EXPECT_EQ(GetPacketObjectType(*p), t);
    EXPECT_EQ(std::memcmp(p->GetData(), r.auPayload, nPayload), 0);
  }
  EXPECT_EQ(GetPacketPayloadSize(30), 2u);
  EXPECT_EQ(GetPacketWireSize(30), 12u);
}

uint8_t g_auPayload[412] = {};

// A received record is built in the queue's next slot: only a committed one is counted, a
// full queue offers no slot, and the slots wrap in order.
TEST(MissionPacketChannel, RecordsAreBuiltInTheQueuesNextSlot) {
  SPacketData storage[3];
  CPacketQueue q;
  q.Attach(storage, 3);
  for (uint8_t i = 0; i < 5; ++i) {
    SPacketData* p = q.Reserve();
    ASSERT_NE(p, nullptr);
    *p = MakeRecord(22, i);
    if (i % 2 == 1) continue;  // refused: left uncounted, its slot taken by the next
    q.Commit();
  }
  ASSERT_EQ(q.GetCount(), 3);
  EXPECT_EQ(q.Reserve(), nullptr);
  q.Commit();
  EXPECT_EQ(q.GetCount(), 3);
  ASSERT_TRUE(q.PopFront());
  SPacketData* p = q.Reserve();
  ASSERT_EQ(p, &storage[0]);
  *p = MakeRecord(22, 9);
  q.Commit();
  const uint8_t kSenders[] = {2, 4, 9};
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(q.At(i).uSender, kSenders[i]) << i;
}

TEST(MissionPacketChannel, NestedBlocksAndPendingSize) {
  CFakeMissionSession session;
  COrv7MissionNetwork channel;
  channel.Initialize(true, true, nullptr, &session);
  channel.Reset();
  for (int32_t r = 1; r <= 9; ++r) channel.PushSendBlock(r);
  EXPECT_FALSE(channel.IsSendEnabled());
  EXPECT_EQ(channel.GetBlockReason(), 9);
  const int32_t kAfterPop[] = {7, 6, 5, 4, 3, 2, 1};
  for (int32_t nExpect : kAfterPop) {
    channel.PopSendBlock();
    EXPECT_FALSE(channel.IsSendEnabled());
    EXPECT_EQ(channel.GetBlockReason(), nExpect);
  }
  channel.PopSendBlock();
  EXPECT_TRUE(channel.IsSendEnabled());
  EXPECT_EQ(channel.GetBlockReason(), 0);
  channel.PopSendBlock();  // empty stack: no change
  EXPECT_TRUE(channel.IsSendEnabled());

  // A block pushed while disabled leaves reason 6 once the stack empties.
  channel.DisableSend(3);
  channel.PushSendBlock(5);
  channel.PopSendBlock();
  EXPECT_FALSE(channel.IsSendEnabled());
  EXPECT_EQ(channel.GetBlockReason(), 6);

  channel.EnableSend();
  for (int i = 0; i < 3; ++i) channel.Send(g_auPayload, 4, 3, 0xE0);
  EXPECT_EQ(channel.GetPendingSize(), 1260);
  channel.Send(g_auPayload, 4, 0, 0xE0);  // type 0 is never sent
  EXPECT_EQ(channel.GetPendingSize(), 1260);
  channel.PushSendBlock(4);
  channel.Send(g_auPayload, 4, 3, 0xE0);
  EXPECT_EQ(channel.GetPendingSize(), 1260);
  channel.PopSendBlock();
}

TEST(MissionPacketChannel, SendZeroFillsPastThePayloadAndQueuesAreBounded) {
  CFakeMissionSession session;
  session.own = 3;
  COrv7MissionNetwork channel;
  channel.Initialize(false, true, nullptr, &session);
  channel.Reset();
  const uint8_t ab[6] = {1, 2, 3, 4, 5, 6};
  channel.Send(ab, sizeof(ab), 1, 0x20 + 2);
  ASSERT_EQ(channel.SendQueue().GetCount(), 1);
  const SPacketData& r = channel.SendQueue().At(0);
  EXPECT_EQ(r.uSender, 3);
  EXPECT_EQ(r.uDestination, 0x22);  // a client keeps the playing-only bit
  EXPECT_EQ(r.fTime, 3.0f);
  EXPECT_EQ(std::memcmp(r.auPayload, ab, 6), 0);
  for (size_t i = 6; i < sizeof(r.auPayload); ++i) ASSERT_EQ(r.auPayload[i], 0);
  for (int i = 0; i < 200; ++i) channel.Send(ab, sizeof(ab), 1, 0xE0);
  EXPECT_EQ(channel.SendQueue().GetCount(), COrv7MissionNetwork::kSendQueueSize);

  COrv7MissionNetwork host;
  host.Initialize(true, true, nullptr, &session);
  host.Reset();
  host.Send(ab, sizeof(ab), 1, 0x20 + 2);
  EXPECT_EQ(host.SendQueue().At(0).uDestination, 2);  // no join runs: the bit is cleared

  COrv7MissionNetwork offline;
  offline.Initialize(true, false, nullptr, &session);
  offline.Reset();
  offline.Send(ab, sizeof(ab), 1, 0xE0);
  EXPECT_EQ(offline.GetPendingSize(), 0);
}

// A send slot that held a long record and then a short one: the short one's readers (its wire
// form and its packet object) see only its own bytes, the bytes it was not given as zero.
TEST(MissionPacketChannel, AShortRecordAfterALongOneInItsSendSlotShowsNoOldBytes) {
  CFakeMissionSession session;
  session.own = 3;
  COrv7MissionNetwork channel;
  channel.Initialize(false, true, nullptr, &session);
  channel.Reset();
  uint8_t abLong[412];
  std::memset(abLong, 0xAB, sizeof(abLong));
  channel.Send(abLong, sizeof(abLong), 46, 0xE0);
  ASSERT_EQ(channel.SendQueue().GetCount(), 1);
  const SPacketData* pSlot = &channel.SendQueue().At(0);
  channel.SendQueue().Clear();
  const uint8_t abShort[4] = {1, 2, 3, 4};
  channel.Send(abShort, sizeof(abShort), 1, 0xE0);  // type 1 carries 6 bytes: 2 not given
  ASSERT_EQ(channel.SendQueue().GetCount(), 1);
  const SPacketData& r = channel.SendQueue().At(0);
  ASSERT_EQ(&r, pSlot);
  uint8_t abWire[420];
  std::memset(abWire, 0xEE, sizeof(abWire));
  uint32_t n = 0;
  ASSERT_TRUE(CompactMissionPacketInto(abWire, sizeof(abWire), r, &n));
  ASSERT_EQ(n, 16u);
  uint8_t abExpect[16] = {3, 0xE0, 1, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0};
  const float fTime = 3.0f;
  std::memcpy(abExpect + 4, &fTime, sizeof(fTime));
  EXPECT_EQ(std::vector<uint8_t>(abWire, abWire + n), std::vector<uint8_t>(abExpect, abExpect + 16));
  alignas(std::max_align_t) uint8_t abObject[kPacketObjectStorage];
  IOrv7PacketData* p = ConstructOnlinePacketData(r, abObject, sizeof(abObject));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetSize(), 6);
  EXPECT_EQ(std::memcmp(p->GetData(), abExpect + 8, 6), 0);
  p->~IOrv7PacketData();
}

struct SApplied {
  int32_t nType;
  int32_t nSender;
  float fTime;
};
std::vector<SApplied>& AppliedLog() {
  static std::vector<SApplied> s_log;
  return s_log;
}
bool LogApply23(const uint8_t*, uint32_t, float fTime, int32_t nSender) {
  AppliedLog().push_back({23, nSender, fTime});
  // A send from inside the loop is dropped (reason 5).
  COrv7MissionNetwork::Send(23, g_auPayload, 36, 0xE0);
  return true;
}
bool LogApply22(const uint8_t*, uint32_t, float fTime, int32_t nSender) {
  AppliedLog().push_back({22, nSender, fTime});
  return true;
}

class MissionPacketPipeline : public ::testing::Test {
protected:
  void SetUp() override {
    AppliedLog().clear();
    COrv7MissionOnline::Reset();
    COrv7MissionOnline::SetPacketApply(22, LogApply22);
    COrv7MissionOnline::SetPacketApply(23, LogApply23);
  }
  void TearDown() override {
    COrv7MissionOnline::SetPacketApply(22, nullptr);
    COrv7MissionOnline::SetPacketApply(23, nullptr);
    COrv7MissionOnline::SetMissionEventSink(nullptr);
    COrv7MissionOnline::Reset();
    COrv7PlayMode::Clear();
  }
};

TEST_F(MissionPacketPipeline, ApplyDropsOwnRecordsAndBlocksSends) {
  CFakeMissionSession session;
  session.own = 2;
  COrv7MissionNetwork channel;
  channel.Initialize(false, true, nullptr, &session);
  channel.Reset();
  channel.ReceiveQueue().Push(MakeRecord(23, 0, 0xE0, 1.0f));
  channel.ReceiveQueue().Push(MakeRecord(22, 2, 0xE0, 1.5f));  // own: dropped
  channel.ReceiveQueue().Push(MakeRecord(22, 1, 0xE0, 2.0f));
  channel.ReceiveQueue().Push(MakeRecord(12, 1, 0xE0, 2.0f));  // no packet type
  EXPECT_EQ(channel.ApplyReceived(), 2);
  EXPECT_EQ(channel.ReceiveQueue().GetCount(), 0);
  ASSERT_EQ(AppliedLog().size(), 2u);
  EXPECT_EQ(AppliedLog()[0].nType, 23);
  EXPECT_EQ(AppliedLog()[0].nSender, 0);
  EXPECT_EQ(AppliedLog()[1].fTime, 2.0f);
  EXPECT_EQ(channel.GetPendingSize(), 0);
  EXPECT_TRUE(channel.IsSendEnabled());
}

// Packets of a client's flush handed to the host's link as received from the client's node.
void DeliverToHost(CFakeMissionLink& client, CFakeMissionLink& host, uint16_t nClientNode) {
  for (const SFakeSent& s : client.sent) host.inbound.push_back({s.bytes, nClientNode, s.nKind, s.nType});
  client.sent.clear();
}

TEST_F(MissionPacketPipeline, CongestionDropsFourTypes) {
  struct SCase {
    bool bHost;
    int32_t nQueued;
    bool bDrops;
  };
  const SCase kCases[] = {{false, 9, false}, {false, 10, true}, {true, 49, false}, {true, 50, true}};
  for (const SCase& c : kCases) {
    CFakeMissionSession session;
    session.own = c.bHost ? 0 : 1;
    CFakeMissionLink link;
    link.nodes = {1000, 20001};
    link.nodePlayer = {{1000, 0}, {20001, 1}};
    COrv7MissionNetwork channel;
    channel.Initialize(c.bHost, true, &link, &session);
    channel.Reset();
    const uint8_t kTypes[] = {16, 24, 33, 34};
    for (int32_t i = 0; i < c.nQueued; ++i) {
      const uint8_t t = i < 4 ? kTypes[i] : 3;
      channel.Send(g_auPayload, GetPacketPayloadSize(t), t, t == 33 ? (c.bHost ? 0x41 : 0x40) : 0xE0);
    }
    channel.Flush();
    EXPECT_EQ(channel.GetPendingSize(), 0);
    int nSkippable = 0;
    for (const SFakeSent& s : link.sent) nSkippable += (s.nType == 16 || s.nType == 24 || s.nType == 33 || s.nType == 34);
    EXPECT_EQ(nSkippable, c.bDrops ? 0 : 4) << c.bHost << " " << c.nQueued;
    EXPECT_EQ(static_cast<int32_t>(link.sent.size()), c.nQueued - (c.bDrops ? 4 : 0)) << c.nQueued;
  }
}

TEST_F(MissionPacketPipeline, HostBroadcastSkipsJoiningMembersForPlayingOnly) {
  CFakeMissionSession session;
  session.states[1] = 6;
  session.states[2] = 5;
  session.states[3] = 1;  // lobby: never sent to
  CFakeMissionLink link;
  link.nodes = {1000, 20001, 20002, 20003, 20009};
  link.nodePlayer = {{1000, 0}, {20001, 1}, {20002, 2}, {20003, 3}};
  ORV::OnlineGame::COrv7NetGameInterfaceServer server;
  server.SetLink(&link);
  server.SendToAll(MakeRecord(22, 0, 0xE0), session);
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0].nNode, 20001);
  EXPECT_EQ(link.sent[0].nKind, 2);
  link.sent.clear();
  server.SendToAll(MakeRecord(22, 0, 0xC0), session);
  ASSERT_EQ(link.sent.size(), 2u);
  EXPECT_EQ(link.sent[1].nNode, 20002);
  link.sent.clear();
  server.SendToAll(MakeRecord(22, 0, 0x80), session);  // unreliable: kind 7
  ASSERT_EQ(link.sent.size(), 2u);
  EXPECT_EQ(link.sent[0].nKind, 7);
  EXPECT_FALSE(link.sent[0].bReliable);
}

TEST_F(MissionPacketPipeline, ClientBroadcastIsRelayedAndForgedSendersAreRefused) {
  COrv7PlayMode::Set(false, true, true);
  COrv7PlayMode::SetHost(true);
  CFakeMissionSession hostSession, aSession, bSession;
  aSession.own = 1;
  bSession.own = 2;
  CFakeMissionLink hostLink, aLink, bLink;
  hostLink.nodes = {1000, 20001, 20002};
  hostLink.nodePlayer = {{1000, 0}, {20001, 1}, {20002, 2}};
  aLink.nodePlayer = bLink.nodePlayer = hostLink.nodePlayer;
  COrv7MissionNetwork host, a;
  host.Initialize(true, true, &hostLink, &hostSession);
  host.Reset();
  a.Initialize(false, true, &aLink, &aSession);
  a.Reset();

  a.Send(g_auPayload, 20, 22, 0xE0);
  a.Flush();
  ASSERT_EQ(aLink.sent.size(), 1u);
  EXPECT_EQ(aLink.sent[0].nKind, 1);
  EXPECT_EQ(aLink.sent[0].bytes.size(), 28u);
  // A forged record on player 2's link claiming to be player 1, and a host-only type from a client.
  SPacketData forged = MakeRecord(22, 1, 0xE0);
  uint8_t ab[420];
  uint32_t n = 0;
  ASSERT_TRUE(CompactMissionPacketInto(ab, sizeof(ab), forged, &n));
  hostLink.inbound.push_back({std::vector<uint8_t>(ab, ab + n), 20002, 1, 22});
  SPacketData score = MakeRecord(23, 2, 0xE0);
  ASSERT_TRUE(CompactMissionPacketInto(ab, sizeof(ab), score, &n));
  hostLink.inbound.push_back({std::vector<uint8_t>(ab, ab + n), 20002, 1, 23});
  DeliverToHost(aLink, hostLink, 20001);
  // Bad input: short, a side type unlike byte 2, a non-finite time, a target above 15.
  SPacketData r = MakeRecord(22, 2, 0xE0);
  CompactMissionPacketInto(ab, sizeof(ab), r, &n);
  hostLink.inbound.push_back({std::vector<uint8_t>(ab, ab + n - 1), 20002, 1, 22});
  hostLink.inbound.push_back({std::vector<uint8_t>(ab, ab + n), 20002, 1, 21});
  r.fTime = std::numeric_limits<float>::quiet_NaN();
  CompactMissionPacketInto(ab, sizeof(ab), r, &n);
  hostLink.inbound.push_back({std::vector<uint8_t>(ab, ab + n), 20002, 1, 22});
  r = MakeRecord(22, 2, 0x5F);
  CompactMissionPacketInto(ab, sizeof(ab), r, &n);
  hostLink.inbound.push_back({std::vector<uint8_t>(ab, ab + n), 20002, 7, 22});
  hostLink.inbound.push_back({std::vector<uint8_t>(ab, ab + n), 20002, 9, 22});  // unknown kind

  EXPECT_EQ(host.PollReceived(), 1);
  EXPECT_EQ(host.ApplyReceived(), 1);
  ASSERT_EQ(AppliedLog().size(), 1u);
  EXPECT_EQ(AppliedLog()[0].nSender, 1);
  host.DiscardReceived();
  // Only the genuine broadcast is relayed, unchanged, to both clients on the next flush.
  ASSERT_EQ(host.SendQueue().GetCount(), 1);
  EXPECT_EQ(host.SendQueue().At(0).uSender, 1);
  host.Flush();
  ASSERT_EQ(hostLink.sent.size(), 2u);
  for (const SFakeSent& s : hostLink.sent) {
    EXPECT_EQ(s.nKind, 2);
    EXPECT_EQ(s.bytes[0], 1);
  }
  // The sender gets its own record back and drops it; the other client applies it.
  for (const SFakeSent& s : hostLink.sent) (s.nNode == 20001 ? aLink : bLink).inbound.push_back({s.bytes, 1000, s.nKind, s.nType});
  EXPECT_EQ(a.PollReceived(), 0);
  COrv7MissionNetwork b;
  b.Initialize(false, true, &bLink, &bSession);  // drops what waited: deliver again after
  b.Reset();
  for (const SFakeSent& s : hostLink.sent)
    if (s.nNode == 20002) bLink.inbound.push_back({s.bytes, 1000, s.nKind, s.nType});
  EXPECT_EQ(b.PollReceived(), 1);
  AppliedLog().clear();
  EXPECT_EQ(b.ApplyReceived(), 1);
  ASSERT_EQ(AppliedLog().size(), 1u);
  EXPECT_EQ(AppliedLog()[0].nSender, 1);
  // A client takes host-only types from the host alone, and direct packets from their link's player.
  bLink.inbound.push_back({std::vector<uint8_t>(), 1000, 2, 23});
  SPacketData fake = MakeRecord(23, 1, 0xE0);
  CompactMissionPacketInto(ab, sizeof(ab), fake, &n);
  bLink.inbound.push_back({std::vector<uint8_t>(ab, ab + n), 1000, 2, 23});
  SPacketData mesh = MakeRecord(19, 1, 2);
  CompactMissionPacketInto(ab, sizeof(ab), mesh, &n);
  bLink.nodePlayer = {{1000, 0}, {20001, 3}};
  bLink.inbound.push_back({std::vector<uint8_t>(ab, ab + n), 20001, 7, 19});
  EXPECT_EQ(b.PollReceived(), 0);
}

// A client's broadcast lands in a used slot of the host's receive queue and is relayed through a
// used slot of its send queue: what it holds and what goes on to the others are its own header
// and payload, whatever the slots held before.
TEST_F(MissionPacketPipeline, ARelayedRecordIsItsOwnInUsedSlots) {
  CFakeMissionSession session;
  CFakeMissionLink link;
  link.nodePlayer = {{1000, 0}, {20001, 1}, {20002, 2}};
  link.nodes = {20001, 20002};
  COrv7NetGameInterfaceServer server;
  server.SetLink(&link);
  std::vector<SPacketData> receiveStorage(2), sendStorage(2);
  for (SPacketData* p : {&receiveStorage[0], &sendStorage[0]}) std::memset(p, 0xCD, 2 * sizeof(SPacketData));
  CPacketQueue rq, sq;
  rq.Attach(receiveStorage.data(), 2);
  sq.Attach(sendStorage.data(), 2);
  for (uint8_t uType : {uint8_t(10), uint8_t(22)}) {
    SPacketData r = MakeRecord(uType, 1, 0xE0);
    r.uReserved = 0;
    uint8_t ab[420];
    uint32_t n = 0;
    ASSERT_TRUE(CompactMissionPacketInto(ab, sizeof(ab), r, &n));
    link.inbound.push_back({std::vector<uint8_t>(ab, ab + n), 20001, 1, uType});
    rq.Clear();
    sq.Clear();
    link.sent.clear();
    ASSERT_EQ(server.PollReceived(rq, sq, session), 1) << int(uType);
    ASSERT_EQ(sq.GetCount(), 1);
    const size_t nUsed = offsetof(SPacketData, auPayload) + GetPacketPayloadSize(uType);
    EXPECT_EQ(std::memcmp(&rq.At(0), &r, nUsed), 0) << int(uType);
    EXPECT_EQ(std::memcmp(&sq.At(0), &r, nUsed), 0) << int(uType);
    server.SendQueue(sq, session);
    ASSERT_EQ(link.sent.size(), 2u);  // both clients, the sender too
    for (const SFakeSent& sent : link.sent) EXPECT_EQ(sent.bytes, std::vector<uint8_t>(ab, ab + n)) << int(uType);
  }
}

// One receive slot and one relay slot that held a long record, then a short one: the short
// record's readers (its packet object, its relayed wire form) see only its own bytes.
TEST_F(MissionPacketPipeline, AShortRecordAfterALongOneInItsSlotsShowsNoOldBytes) {
  CFakeMissionSession session;
  CFakeMissionLink link;
  link.nodePlayer = {{1000, 0}, {20001, 1}, {20002, 2}};
  link.nodes = {20001, 20002};
  COrv7NetGameInterfaceServer server;
  server.SetLink(&link);
  uint8_t uLong = 0;
  for (int32_t t = 1; t <= kPacketTypeCount; ++t)
    if (!IsHostOnlyPacketType(t) && GetPacketPayloadSize(t) > GetPacketPayloadSize(uLong)) uLong = static_cast<uint8_t>(t);
  ASSERT_GE(GetPacketPayloadSize(uLong), 80u);
  SPacketData receiveStorage[1], sendStorage[1];
  CPacketQueue rq, sq;
  rq.Attach(receiveStorage, 1);
  sq.Attach(sendStorage, 1);
  std::vector<uint8_t> shortWire;
  for (uint8_t uType : {uLong, uint8_t(10)}) {
    SPacketData r = MakeRecord(uType, 1, 0xE0);
    r.uReserved = 0;
    if (uType == uLong) std::memset(r.auPayload, 0xAB, sizeof(r.auPayload));
    uint8_t ab[420];
    uint32_t n = 0;
    ASSERT_TRUE(CompactMissionPacketInto(ab, sizeof(ab), r, &n));
    shortWire.assign(ab, ab + n);
    link.inbound.push_back({shortWire, 20001, 1, uType});
    rq.Clear();
    sq.Clear();
    link.sent.clear();
    ASSERT_EQ(server.PollReceived(rq, sq, session), 1) << int(uType);
    ASSERT_EQ(sq.GetCount(), 1);
  }
  // The short record's packet object: its own 22 bytes.
  alignas(std::max_align_t) uint8_t abObject[kPacketObjectStorage];
  IOrv7PacketData* p = ConstructOnlinePacketData(rq.At(0), abObject, sizeof(abObject));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetSize(), 22);
  EXPECT_EQ(std::memcmp(p->GetData(), shortWire.data() + kPacketHeaderSize, 22), 0);
  p->~IOrv7PacketData();
  // Its relay: the wire form that came in, padding zero.
  server.SendQueue(sq, session);
  ASSERT_EQ(link.sent.size(), 2u);
  for (const SFakeSent& sent : link.sent) EXPECT_EQ(sent.bytes, shortWire);
}

// One host poll of records from two links in turn: each record is judged by its own link's
// player, whichever link the record before it came from.
TEST_F(MissionPacketPipeline, OnePollJudgesEachRecordByItsOwnLink) {
  constexpr const char* kNot = "a mission packet not the sender's";
  COrv7PlayMode::Set(false, true, true);
  COrv7PlayMode::SetHost(true);
  CFakeMissionSession session;
  CFakeMissionLink link;
  link.nodePlayer = {{1000, 0}, {20001, 1}, {20002, 2}};
  link.nodes = {20001, 20002};
  COrv7NetGameInterfaceServer server;
  server.SetLink(&link);
  const struct {
    uint8_t uSender;
    uint16_t nNode;
  } kInbound[] = {{1, 20001}, {1, 20001}, {1, 20002}, {2, 20002}, {2, 20001}, {1, 20001}};
  for (const auto& in : kInbound) {
    uint8_t ab[420];
    uint32_t n = 0;
    ASSERT_TRUE(CompactMissionPacketInto(ab, sizeof(ab), MakeRecord(22, in.uSender, 0xE0), &n));
    link.inbound.push_back({std::vector<uint8_t>(ab, ab + n), in.nNode, 1, 22});
  }
  std::vector<SPacketData> receiveStorage(8), sendStorage(8);
  CPacketQueue rq, sq;
  rq.Attach(receiveStorage.data(), 8);
  sq.Attach(sendStorage.data(), 8);
  const uint64_t nBefore = KELV::KelvNetRefusedCount(kNot);
  EXPECT_EQ(server.PollReceived(rq, sq, session), 4);
  EXPECT_EQ(KELV::KelvNetRefusedCount(kNot), nBefore + 2);
  ASSERT_EQ(rq.GetCount(), 4);
  const uint8_t kTaken[] = {1, 1, 2, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rq.At(i).uSender, kTaken[i]) << i;
}

// Every record refused for its sender or its form is counted by its reason (and reported); a
// client's own broadcasts coming back from the host are dropped without a report.
TEST_F(MissionPacketPipeline, RefusedRecordsAreCountedByTheirReason) {
  constexpr const char* kNot = "a mission packet not the sender's";
  constexpr const char* kHostType = "a host's mission packet from a member";
  constexpr const char* kBad = "a malformed mission packet";
  struct SCase {
    bool bHost;
    uint8_t uSender, uType;
    uint16_t nNode;
    uint8_t uKind;
    int32_t nCut;  // bytes cut from the wire form
    const char* pszReason;  // null: taken (or dropped without a report)
    int32_t nQueued;
  };
  const SCase kCases[] = {
      {true, 1, 22, 20002, 1, 0, kNot, 0},       // another member's record on member 2's link
      {true, 0, 22, 20002, 1, 0, kNot, 0},       // the host's own id from a member
      {true, 2, 23, 20002, 1, 0, kHostType, 0},  // a host-only type from a member
      {true, 2, 22, 20002, 1, 1, kBad, 0},       // cut short
      {true, 2, 22, 20002, 1, 0, nullptr, 1},    // its own record
      {false, 0, 23, 20002, 2, 0, kNot, 0},      // a relayed copy not from the host's link
      {false, 0, 22, 20002, 7, 0, kNot, 0},      // the host's id on member 2's link
      {false, 1, 22, 20002, 7, 0, kNot, 0},      // this member's own id on member 2's link
      {false, 2, 23, 20002, 7, 0, kHostType, 0}, // a host-only type from member 2
      {false, 2, 22, 20002, 7, 4, kBad, 0},      // cut short
      {false, 1, 22, 1000, 2, 0, nullptr, 0},    // its own broadcast back from the host: dropped
      {false, 2, 22, 1000, 2, 0, nullptr, 1},    // member 2's broadcast relayed by the host
      {false, 2, 22, 20002, 7, 0, nullptr, 1},   // member 2's direct record
      {false, 0, 23, 1000, 2, 0, nullptr, 1},    // the host's score
  };
  for (const SCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << (c.bHost ? "host" : "client") << " sender " << int(c.uSender) << " type "
                                    << int(c.uType) << " node " << c.nNode << " kind " << int(c.uKind));
    COrv7PlayMode::Set(false, true, true);
    COrv7PlayMode::SetHost(c.bHost);
    CFakeMissionSession session;
    session.own = c.bHost ? 0 : 1;
    CFakeMissionLink link;
    link.nodes = {1000, 20001, 20002};
    link.nodePlayer = {{1000, 0}, {20001, 1}, {20002, 2}};
    link.ownNode = c.bHost ? 1000 : 20001;
    COrv7MissionNetwork channel;
    channel.Initialize(c.bHost, true, &link, &session);
    channel.Reset();
    uint8_t ab[420];
    uint32_t n = 0;
    ASSERT_TRUE(CompactMissionPacketInto(ab, sizeof(ab), MakeRecord(c.uType, c.uSender, 0xE0), &n));
    link.inbound.push_back({std::vector<uint8_t>(ab, ab + n - c.nCut), c.nNode, c.uKind, c.uType});
    const uint64_t nBefore = KELV::KelvNetRefusedCount();
    const uint64_t nReasonBefore = c.pszReason ? KELV::KelvNetRefusedCount(c.pszReason) : 0;
    EXPECT_EQ(channel.PollReceived(), c.nQueued);
    EXPECT_EQ(KELV::KelvNetRefusedCount(), nBefore + (c.pszReason ? 1 : 0));
    if (c.pszReason) EXPECT_EQ(KELV::KelvNetRefusedCount(c.pszReason), nReasonBefore + 1);
    channel.DiscardReceived();
  }
}

// A record its receiver refuses (its authority or a field) is counted and reported as well.
TEST_F(MissionPacketPipeline, ARecordItsReceiverRefusesIsCounted) {
  COrv7MissionOnline::SetPacketApply(22, [](const uint8_t*, uint32_t, float, int32_t) { return RefusePacket(22); });
  COrv7PlayMode::Set(false, true, true);
  COrv7PlayMode::SetHost(true);
  CFakeMissionSession session;
  CFakeMissionLink link;
  link.nodes = {1000, 20001};
  link.nodePlayer = {{1000, 0}, {20001, 1}};
  COrv7MissionNetwork channel;
  channel.Initialize(true, true, &link, &session);
  channel.Reset();
  uint8_t ab[420];
  uint32_t n = 0;
  ASSERT_TRUE(CompactMissionPacketInto(ab, sizeof(ab), MakeRecord(22, 1, 0x01), &n));
  link.inbound.push_back({std::vector<uint8_t>(ab, ab + n), 20001, 1, 22});
  const char* kReason = "a mission packet its receiver refused";
  const uint64_t nBefore = KELV::KelvNetRefusedCount(kReason);
  EXPECT_EQ(channel.PollReceived(), 1);
  EXPECT_EQ(channel.ApplyReceived(), 0);
  EXPECT_EQ(KELV::KelvNetRefusedCount(kReason), nBefore + 1);
}

TEST_F(MissionPacketPipeline, OnlinePartSendersAndCountdown) {
  COrv7PlayMode::Set(false, true, true);
  COrv7PlayMode::SetHost(true);
  CFakeMissionSession session;
  CFakeMissionLink link;
  link.nodes = {20001};
  link.nodePlayer = {{20001, 1}};
  COrv7MissionNetwork channel;
  channel.Initialize(true, true, &link, &session);
  channel.Reset();

  COrv7MissionOnline::SetPendingUnitOrder(7, 1203);
  uint8_t impact[56] = {};
  impact[52] = 0x08;
  COrv7MissionOnline::SendArmsImpact(impact);  // already sent once: not again
  EXPECT_EQ(channel.GetPendingSize(), 0);
  impact[52] = 0x01;
  COrv7MissionOnline::SendArmsImpact(impact);
  ASSERT_EQ(channel.SendQueue().GetCount(), 1);
  EXPECT_EQ(channel.SendQueue().At(0).auPayload[52], 0x09);

  static int s_nEvent;
  s_nEvent = -1;
  COrv7MissionOnline::SetMissionEventSink([](int32_t n) { s_nEvent = n; });
  COrv7MissionOnline::StartEndCountdown(1, 7.0f);
  COrv7MissionOnline::StartEndCountdown(0, 0.0f);  // sends its event, no restart
  EXPECT_EQ(channel.SendQueue().GetCount(), 3);
  EXPECT_EQ(channel.SendQueue().At(1).auPayload[0], 5);
  EXPECT_EQ(channel.SendQueue().At(2).auPayload[0], 4);
  COrv7MissionOnline::Update(0.016f);
  EXPECT_EQ(s_nEvent, 1);
  EXPECT_FALSE(COrv7MissionOnline::IsEndCountdownRunning());
  bool bOrder = false;
  for (const SFakeSent& s : link.sent) {
    if (s.nType != 4) continue;
    bOrder = true;
    EXPECT_EQ(s.bytes[8], 7);
    EXPECT_EQ(s.bytes[10], 12);
    EXPECT_EQ(s.bytes[11], 3);
  }
  EXPECT_TRUE(bOrder);
  EXPECT_GE(link.nDiscards, 2);

  // The stop flag holds back DFM sends only.
  link.sent.clear();
  COrv7MissionOnline::Stop();
  uint8_t dfm[20] = {};
  COrv7MissionOnline::SendDfmData(dfm, COrv7MissionOnline::kToAll);
  COrv7MissionOnline::SendDfmCircleData({}, 1);
  COrv7MissionOnline::SendArmsImpact(impact);
  COrv7MissionOnline::StartEndCountdown(0, 0.0f);
  EXPECT_EQ(channel.SendQueue().GetCount(), 2);
  COrv7MissionOnline::Resume();
  COrv7MissionOnline::SendDfmData(dfm, COrv7MissionOnline::kToAll);
  EXPECT_EQ(channel.SendQueue().GetCount(), 3);
}

}  // namespace
