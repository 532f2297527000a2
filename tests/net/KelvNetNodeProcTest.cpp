/*
 * Drives link procedures, their database and whole client and host modules over a simulated Steam
 * network, without real sockets. The link tests feed hand-built packets to Dispatch and then look
 * at status bits, database counts, spool counters and the ids the owner was told about. The module
 * tests run a session whose host and clients share one process, so the current Steam user has to
 * be switched before code runs for the other side. The last tests replace a link's sockets with
 * queues to pin down the order in which one receive round takes stream and datagram packets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "net/KelvNetSim.h"

namespace {

using namespace kelvsim;

// Stands in for the owner of a database or module and keeps the node ids it is told about, in call
// order. The id of an added node is the first word of the join record, narrowed to 16 bits.
struct Recorder : CKelvNetNodeNotify {
  std::vector<uint16_t> added, removed;
  void NotifyAddNode(const SKelvNetJoinRecord& r) override { added.push_back(uint16_t(r.an[0])); }
  void NotifyDelNode(uint16_t n) override { removed.push_back(n); }
};

// A server procedure on a node without sockets: its sends only fill its spool.
CKelvSteamNetNodeProcServer* NewServer(uint16_t nId) {
  auto* p = new CKelvSteamNetNodeProcServer();
  // The node has no sockets but is not null, so the link still gets its stream and datagram bits.
  // The spool is created next, because that is where its sends collect.
  p->Attach(nId, new CKelvNetNode(nullptr), CKelvNetNodeProc::STATUS_BIT_CONNECT);
  p->CreateSpool();
  return p;
}

// Builds a control packet whose subject and link node ids are the same. The length is passed apart
// from the data, so a test can state a wrong size for a good payload.
CKelvSteamNetPacket Packet(uint8_t nCommand, uint8_t nPhase, uint16_t nSubject, const void* p, uint32_t n) {
  CKelvSteamNetPacket pk;
  pk.Build(0, nCommand, nPhase, nSubject, nSubject, 4, 255, p, n, 1);
  return pk;
}

TEST(KelvNetClientInfoTest, WrittenFieldByFieldAsFortyEightBytes) {
  SKelvNetClientInfo info{};
  info.address = CKelvNetAddress::MakeRecord(2, 8000, 0x0110000100000123ull);
  info.bValid = 1;
  info.nNodeId = 20003;
  info.nPlayerNo = 7;
  uint8_t ab[48];
  // Filling with a non-zero pattern first shows whether Write really stores zeros in the reserved
  // bytes or merely skips them.
  std::memset(ab, 0xEE, sizeof(ab));
  info.Write(ab);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ab[i], 0) << i;
  EXPECT_EQ(ab[10], 2);  // family
  EXPECT_EQ(ab[12] | ab[13] << 8, 8000);
  // The user id is stored low byte first: 0x0110000100000123 puts 0x23 at offset 16 and 0x01 at
  // offset 23.
  EXPECT_EQ(ab[16], 0x23);
  EXPECT_EQ(ab[23], 0x01);
  EXPECT_EQ(ab[32], 1);
  // The valid flag takes one byte, and the seven bytes up to the node id at offset 40 must be
  // written as zero.
  for (int i = 33; i < 40; ++i) EXPECT_EQ(ab[i], 0) << i;
  EXPECT_EQ(ab[40] | ab[41] << 8, 20003);
  EXPECT_EQ(ab[44], 7);
  SKelvNetClientInfo back{};
  ab[0] = 0x55;  // reserved bytes are ignored
  back.Read(ab);
  EXPECT_EQ(back.Host(), 0x0110000100000123ull);
  EXPECT_EQ(back.nNodeId, 20003);
  EXPECT_EQ(back.nPlayerNo, 7u);
  EXPECT_EQ(back.address.nPort, 8000);
}

// Attach replaces the status bits instead of adding to them. With a null node the link gets no
// stream bit; with a node it gets exactly the stream and datagram bits, so neither the armed
// timeout nor the earlier connect bit survives.
TEST(KelvNetNodeProcTest, AttachTurnsOffATimeOutArmedBefore) {
  CKelvNetNodeProcServer* p = NewServer(20001);
  p->SetTimer(1000);
  p->EnableTimer();
  p->Attach(20001, nullptr, CKelvNetNodeProc::STATUS_BIT_CONNECT);
  EXPECT_FALSE(p->TestStatusBits(CKelvNetNodeProc::STATUS_BIT_ENABLE_TIMEOUT));
  EXPECT_FALSE(p->TestStatusBits(CKelvNetNodeProc::STATUS_BIT_STREAM));
  p->Attach(20001, new CKelvNetNode(nullptr), 0);
  EXPECT_EQ(p->GetStatusBits(), CKelvNetNodeProc::STATUS_BIT_STREAM | CKelvNetNodeProc::STATUS_BIT_DATAGRAM);
  delete p;
}

// Counts expiries and disarms its own timer in the handler.
struct CountingProc : CKelvNetNodeProcClient {
  int nTimeouts = 0;
  void NotifyTimeout(CKelvNetNodeProcDatabase*, CKelvNetPacket**) override {
    ++nTimeouts;
    DisableTimer();
  }
};

// The first tick has no earlier time to measure from, so it takes nothing off the 1000 ms. After
// it, 62 steps take off 992 ms and the 63rd reaches 1008 ms, which makes 64 calls in all.
TEST(KelvNetNodeProcTest, FirstTickAfterSetTimerOnlyRecords) {
  CountingProc p;
  p.Attach(1, nullptr, 0);
  p.SetTimer(1000);
  p.EnableTimer();
  uint32_t t = 5000;
  int nCalls = 0;
  // The cap of 100 calls ends the loop with a failed expectation if the timer never fires.
  while (p.nTimeouts == 0 && nCalls < 100) {
    p.PostProc(nullptr, nullptr, t);
    t += 16;
    ++nCalls;
  }
  // 63 steps of 16 ms are the first to take off more than 1000 ms.
  EXPECT_EQ(nCalls, 64);
}

TEST(KelvNetNodeProcTest, ControlPayloadsAreTakenOnlyAtTheirLength) {
  Recorder owner;
  CKelvSteamNetNodeProcDatabase db(&owner);
  CKelvSteamNetNodeProcServer* p = NewServer(20001);
  // The link is put in the database before it joins, so that the broadcast of the new node reaches
  // the link itself as well.
  ASSERT_TRUE(db.Add(p));
  const uint8_t ab[16] = {1, 0, 0, 0, 2, 0, 0, 0};
  // The sizes cover an empty payload, one byte either side of the right length, and its double.
  // For these Dispatch must hand back the bits the link already has, and the owner must hear
  // nothing.
  for (uint32_t n : {0u, 7u, 9u, 16u}) {
    const auto pk = Packet(E_NET_CMD_JOIN, 0, 20001, ab, n);
    EXPECT_EQ(p->Dispatch(&db, nullptr, pk), p->GetStatusBits()) << n;
    EXPECT_FALSE(p->IsJoined());
  }
  EXPECT_TRUE(owner.added.empty());
  const auto ok = Packet(E_NET_CMD_JOIN, 0, 20001, ab, 8);
  // Dispatch returns the resulting status bits, and the test stores them in the link before asking
  // whether it has joined.
  p->SetStatusBits(p->Dispatch(&db, nullptr, ok));
  EXPECT_TRUE(p->IsJoined());
  ASSERT_EQ(owner.added.size(), 1u);
  // Join ok, its own join data from the database, and the broadcast of itself.
  uint32_t an[4];
  // The first counter covers packets given to the link to send. With no socket behind the node,
  // they are counted as they enter the spool.
  p->GetCounters(an);
  EXPECT_EQ(an[0], 3u);
}

TEST(KelvNetNodeProcTest, ClientKeepsJoinDataOnlyAtFortyEightBytesAndOnlyForNewIds) {
  steamsim::ResetP2P();
  Recorder owner;
  CKelvSteamNetNodeProcDatabase db(&owner);
  CKelvSteamNetNodeProcConnect connect;
  // The connecting link starts with id -1, as no node id has been given to it yet.
  connect.Attach(-1, new CKelvNetNode(nullptr), 0);
  connect.CreateSpool();
  // Setting the bits by hand puts the link in the joined state without a handshake, so the packets
  // below are handled as they would be in a running session.
  connect.SetStatusBits(CKelvNetNodeProc::STATUS_BIT_CONNECT | CKelvNetNodeProc::STATUS_BIT_JOIN |
                        CKelvNetNodeProc::STATUS_BIT_STREAM);
  SKelvNetClientInfo info{};
  info.address = CKelvNetAddress::MakeRecord(2, 8000, ClientUser(1));
  info.bValid = 1;
  info.nNodeId = 20002;
  info.nPlayerNo = 255;
  // One byte more than the record needs, so the 49-byte case reads inside the array.
  uint8_t ab[49] = {};
  info.Write(ab);
  for (uint32_t n : {47u, 49u}) {
    connect.Dispatch(&db, nullptr, Packet(E_NET_CMD_JOIN, 1, 20002, ab, n));
    EXPECT_EQ(db.GetCount(), 0) << n;
  }
  connect.Dispatch(&db, nullptr, Packet(E_NET_CMD_JOIN, 1, 20002, ab, 48));
  ASSERT_EQ(db.GetCount(), 1);
  // The same record again, at the right length: the id is already known, so the count stays at 1
  // and the owner gets no second notice.
  connect.Dispatch(&db, nullptr, Packet(E_NET_CMD_JOIN, 1, 20002, ab, 48));
  EXPECT_EQ(db.GetCount(), 1);
  EXPECT_EQ(owner.added, std::vector<uint16_t>{20002});
  EXPECT_EQ(db.Find(20002)->ClientInfo().Host(), ClientUser(1));
  // Remove node: 2 bytes only.
  const uint8_t id[3] = {0x22, 0x4E, 0};
  connect.Dispatch(&db, nullptr, Packet(E_NET_CMD_REMOVE, 1, 20002, id, 3));
  EXPECT_EQ(db.GetCount(), 1);
  connect.Dispatch(&db, nullptr, Packet(E_NET_CMD_REMOVE, 1, 20002, id, 2));
  EXPECT_EQ(db.GetCount(), 0);
  EXPECT_EQ(owner.removed, std::vector<uint16_t>{20002});
}

TEST(KelvNetNodeProcTest, DatabaseAddsRefreshesAndRemovesInOrder) {
  Recorder owner;
  CKelvSteamNetNodeProcDatabase db(&owner);
  auto* pNone = NewServer(1);
  // A link with id -1 cannot be stored. After a refused Add the test still owns the link and
  // deletes it, as it does for the duplicate id below.
  pNone->Attach(-1, nullptr, 0);
  EXPECT_FALSE(db.Add(pNone));
  delete pNone;
  for (uint16_t id : {20001, 20002, 20003}) ASSERT_TRUE(db.Add(NewServer(id)));
  auto* pDup = NewServer(20002);
  EXPECT_FALSE(db.Add(pDup));
  delete pDup;
  uint16_t ids[2];
  // The list functions take a size in bytes and return the bytes written, in whole entries. Five
  // bytes hold two 2-byte ids, so 4 comes back; 47 bytes hold one 24-byte info, so 24 comes back.
  EXPECT_EQ(db.GetNodeIdList(ids, 5), 4);  // two ids fit in five bytes
  SKelvNetNodeInfo infos[2];
  EXPECT_EQ(db.GetNodeInfoList(infos, 47), 24);
  // A lookup that finds nothing answers 0 for a node id and 255 for a player number.
  EXPECT_EQ(db.GetNodeIdByPlayerNo(3), 0);
  EXPECT_EQ(db.GetPlayerNoByNodeId(999), 255u);
  // Two dead links take two refreshes; removing a server link tells every other link.
  db.Find(20001)->SetStatusBits(0);
  db.Find(20003)->SetStatusBits(0);
  uint32_t before[4];
  db.Find(20002)->GetCounters(before);
  // One refresh removes the first dead link in the order of adding, 20001, and leaves 20003 for
  // the next call. The live link 20002 is sent one packet about it, which the counter difference
  // shows.
  db.Refresh();
  EXPECT_EQ(db.GetCount(), 2);
  EXPECT_EQ(db.Find(20001), nullptr);
  uint32_t after[4];
  db.Find(20002)->GetCounters(after);
  EXPECT_EQ(after[0] - before[0], 1u);
  db.Refresh();
  EXPECT_EQ(db.GetCount(), 1);
  EXPECT_EQ(owner.removed, (std::vector<uint16_t>{20001, 20003}));
  EXPECT_EQ(db.GetListNodeProcNum(), 1);
}

// The server link is the witness here: removing a link that is not a server procedure must leave
// its spool empty.
TEST(KelvNetNodeProcTest, SharedLinkRemovalSendsNothing) {
  Recorder owner;
  CKelvSteamNetNodeProcDatabase db(&owner);
  auto* pServer = NewServer(20001);
  ASSERT_TRUE(db.Add(pServer));
  auto* pClient = new CKelvNetNodeProcClient();
  pClient->Attach(20002, new CKelvNetNode(nullptr), 0);
  pClient->CreateSpool();
  ASSERT_TRUE(db.Add(pClient));
  EXPECT_TRUE(db.Remove(pClient));
  EXPECT_FALSE(pServer->HasSpoolData());
  EXPECT_FALSE(db.Remove(pClient));
}

TEST(KelvNetNodeProcTest, PlayerArrayStaysInsideItsSixteenEntries) {
  CKelvSteamNetPlayerArray a;
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(a.Push({20001 + i, 0, uint32_t(i), 0}));
  EXPECT_FALSE(a.Push({1, 0, 0, 0}));
  EXPECT_FALSE(a.RemoveAt(16));
  EXPECT_FALSE(a.RemoveAt(-1));
  // Removing an entry moves the later ones down by one. Index 3 held 20004 and now holds 20005,
  // the last id 20016 moves to index 14, and index 15 is past the count and gives null.
  EXPECT_TRUE(a.RemoveAt(3));
  EXPECT_EQ(a.GetCount(), 15);
  EXPECT_EQ(a.At(3)->nNodeId, 20005);
  EXPECT_EQ(a.At(14)->nNodeId, 20016);
  EXPECT_EQ(a.At(15), nullptr);
}

// The session has already started its host and connected its client, so a further call on either
// module must be refused.
TEST(KelvNetModuleTest, SecondConnectOrStartAnswersFalse) {
  Session s(1);
  steamsim::SetUserId(ClientUser(0));
  EXPECT_FALSE(s.ClientModule(0)->Connect(kHost, 21000, 0, 0));
  steamsim::SetUserId(kHost);
  EXPECT_FALSE(s.HostModule()->StartServer(kHost, 21000));
}

TEST(KelvNetModuleTest, ShortBufferCopiesItsLengthAndStillDiscards) {
  Session s(1);
  ASSERT_TRUE(s.JoinAll());
  const char sz[] = "abcdefgh";
  steamsim::SetUserId(kHost);
  // Two equal packets are sent, so that the reads below can tell a discarded remainder from one
  // that is kept.
  s.host->SendToNode(sz, 8, 1, s.ClientId(0), 3, 255);
  s.host->SendToNode(sz, 8, 1, s.ClientId(0), 3, 255);
  g_nNowMs += 100;
  s.HostFrame();
  steamsim::SetUserId(ClientUser(0));
  s.ClientModule(0)->RunProc();
  char ab[4] = {};
  uint16_t nSubject = 0;
  uint8_t nType = 0, nParam = 0;
  // A 3-byte buffer gets the first 3 of 8 bytes, and the other 5 are lost with the packet. The
  // next read therefore starts on the second packet and returns 4, and the third finds nothing and
  // returns -1.
  EXPECT_EQ(s.ClientModule(0)->GetRecvPacket(ab, 3, &nSubject, &nType, &nParam), 3);
  EXPECT_EQ(std::memcmp(ab, "abc", 3), 0);
  EXPECT_EQ(nType, 3);
  EXPECT_EQ(nParam, 255);
  EXPECT_EQ(s.ClientModule(0)->GetRecvPacket(ab, 4, &nSubject, &nType, &nParam), 4);
  EXPECT_EQ(s.ClientModule(0)->GetRecvPacket(ab, 4, &nSubject, &nType, &nParam), -1);
}

TEST(KelvNetModuleTest, PlayerNumberAboveFifteenChangesProceduresNotTheTable) {
  Session s(2);
  ASSERT_TRUE(s.JoinAll());
  steamsim::SetUserId(kHost);
  const uint16_t nId = s.ClientId(1);
  // The shared table has entries for players 0 to 15. Number 16 is still recorded on the link's
  // procedure, but the value 77 must not turn up in any table entry.
  s.HostModule()->SetPlayerNodeInfo(nId, 16, 77);
  EXPECT_EQ(s.HostModule()->GetDatabase()->GetPlayerNoByNodeId(nId), 16u);
  for (const auto& e : KelvNetContext().aPlayerNode) EXPECT_NE(e.nValue, 77u);
  s.HostModule()->SetPlayerNodeInfo(nId, 2, 77);
  EXPECT_EQ(KelvNetContext().aPlayerNode[2].nNodeId, nId);
  EXPECT_EQ(KelvNetContext().aPlayerNode[2].nPort, 8000);
  EXPECT_EQ(s.HostModule()->GetDatabase()->GetNodeIdByPlayerNo(2), nId);
  // The host now reaches the client by player number.
  EXPECT_EQ(s.host->SendByPlayerNo("v", 1, 0, 2, 8, 0), 0);
  s.Frames(1);
  EXPECT_EQ(s.clients[1]->Records().GetVoiceCount(), 1);
}

}  // namespace

namespace {

using namespace kelvsim;

TEST(KelvNetModuleTest, ConnectOkIsTakenOnlyWithItsFourBytes) {
  steamsim::ResetP2P();
  KelvNetResetContexts();
  steamsim::SetUserId(kHost);
  CKelvSteamNetSocket listen(0);
  const auto l = CKelvNetAddress::MakeRecord(2, kSteamListenChannel, 0);
  listen.Bind(&l, sizeof(l));
  steamsim::SetUserId(ClientUser(0));
  Recorder owner;
  CKelvSteamNetModuleClient module;
  module.Initialize(g_anKelvClientConfig, &owner);
  ASSERT_TRUE(module.Connect(kHost, kSteamListenChannel, 1, 2));
  steamsim::SetUserId(kHost);
  CKelvNetAddress from;
  std::unique_ptr<CKelvNetSocket> accepted(listen.Accept(&from));
  ASSERT_NE(accepted, nullptr);
  const uint8_t ports[5] = {0x29, 0x4F, 0x21, 0x4E, 0};
  // The wrong lengths come first, since a connect that had already been taken would hide whether
  // they were refused. The node id and the connect bit must both appear with the 4-byte payload
  // and not before.
  for (uint32_t n : {5u, 3u, 4u}) {
    CKelvSteamNetPacket p;
    p.Build(0, E_NET_CMD_CONNECT, 2, 20001, 20001, 4, 255, ports, n, 1);
    // On the stream a packet follows a two-byte length, low byte first. The largest packet here is
    // 29 header bytes plus 5, so 34 fits in the low byte and the high byte is 0.
    uint8_t ab[64] = {uint8_t(p.GetByteCount()), 0};
    std::memcpy(ab + 2, p.GetBytes(), size_t(p.GetByteCount()));
    steamsim::SetUserId(kHost);
    accepted->Send(ab, p.GetByteCount() + 2);
    steamsim::SetUserId(ClientUser(0));
    module.RunProc();
    module.RunProc();
    uint16_t nId = 0;
    EXPECT_EQ(module.GetNodeId(&nId), n == 4) << n;
    EXPECT_EQ(module.GetConnectProc()->TestStatusBits(CKelvNetNodeProc::STATUS_BIT_CONNECT), n == 4) << n;
  }
  steamsim::ResetP2P();
}

// Sockets for one link's receive loop: the stream serves framed bytes, the datagram socket serves
// its datagrams in turn and runs a step after the read it is armed for.
struct LoopStream : CKelvNetSocket {
  std::deque<uint8_t> bytes;
  bool IsReadable() override { return !bytes.empty(); }
  // Hands over at most n bytes and fewer when the queue runs dry, as a stream may.
  int32_t Recv(void* p, int32_t n) override {
    int32_t k = 0;
    for (; k < n && !bytes.empty(); ++k, bytes.pop_front()) static_cast<uint8_t*>(p)[k] = bytes.front();
    return k;
  }
  void Push(const CKelvNetPacket& pk) {
    const int32_t n = pk.GetByteCount();
    // The length in front counts the packet alone, not these two bytes.
    bytes.push_back(uint8_t(n));
    bytes.push_back(uint8_t(n >> 8));
    bytes.insert(bytes.end(), pk.GetBytes(), pk.GetBytes() + n);
  }
};

struct LoopDatagrams : CKelvNetSocket {
  std::deque<std::vector<uint8_t>> waiting;
  size_t nArmedAfter = 0;  // the read (1 = the first) after which `then` runs
  size_t nReads = 0;
  std::function<void()> then;
  int32_t RecvWaitingFrom(void* p, int32_t n, CKelvNetAddress*) override {
    if (waiting.empty()) return 0;
    const std::vector<uint8_t> d = std::move(waiting.front());
    waiting.pop_front();
    std::memcpy(p, d.data(), std::min(d.size(), size_t(n)));
    // The step runs after the datagram has been copied out, so what it adds arrives between this
    // read and the next decision about which socket to ask.
    if (++nReads == nArmedAfter && then) then();
    return int32_t(d.size());
  }
  void Push(const CKelvNetPacket& pk) { waiting.emplace_back(pk.GetBytes(), pk.GetBytes() + pk.GetByteCount()); }
};

// A marked packet of the given command (data packets carry their mark as their payload).
CKelvSteamNetPacket Marked(uint8_t nCommand, uint8_t nPhase, uint8_t nMark, uint8_t nStream) {
  CKelvSteamNetPacket pk;
  pk.Build(0, nCommand, nPhase, 20001, 20001, 4, 255, &nMark, 1, nStream);
  return pk;
}

// The marks of the packets one receive round of a joined link keeps, in list order, when a
// stream packet arrives right after the given datagram read.
std::vector<int> KeptWithStreamAfterRead(const std::vector<CKelvSteamNetPacket>& datagrams, size_t nRead) {
  LoopStream stream;
  LoopDatagrams dgram;
  for (const auto& pk : datagrams) dgram.Push(pk);
  dgram.nArmedAfter = nRead;
  // The step captures the stream by reference and fires inside RunProc below, while both are still
  // in scope.
  dgram.then = [&] { stream.Push(Marked(E_NET_CMD_DATA, 0, 99, 1)); };
  auto p = std::make_unique<CKelvSteamNetNodeProcServer>();
  p->Attach(20001, new CKelvNetNode(nullptr, &stream, &dgram, nullptr, false), CKelvNetNodeProc::STATUS_BIT_CONNECT);
  p->CreateSpool();
  // The joined bit is set by hand, so the round treats the link as joined without a join exchange.
  p->SetStatusBits(uint16_t(p->GetStatusBits() | CKelvNetNodeProc::STATUS_BIT_JOIN));
  CKelvNetPacket* pList = nullptr;
  p->BeginFrame();
  p->RunProc(nullptr, &pList, 0);
  std::vector<int> marks;
  // Packets taken off the list belong to the caller, which deletes them. A payload that is not one
  // byte long is reported as -1, so it cannot pass for a mark.
  while (CKelvNetPacket* q = CKelvNetPacket::PopListHead(&pList)) {
    marks.push_back(q->GetPayloadLength() == 1 ? q->GetPayload()[0] : -1);
    delete q;
  }
  return marks;
}

TEST(KelvNetNodeProcTest, AStreamPacketArrivingDuringARunOfDatagramsIsTakenInTheSameRound) {
  // The stream was asked and empty before the first datagram; it is asked again when the
  // datagrams run out, so its packet is not left for the next round.
  const std::vector<CKelvSteamNetPacket> d = {Marked(E_NET_CMD_DATA, 0, 1, 0), Marked(E_NET_CMD_DATA, 0, 2, 0),
                                              Marked(E_NET_CMD_DATA, 0, 3, 0)};
  // Whether the stream packet lands after the first or the last datagram, the result is the same:
  // the run of data datagrams is finished first and 99 follows.
  EXPECT_EQ(KeptWithStreamAfterRead(d, 1), (std::vector<int>{1, 2, 3, 99}));
  EXPECT_EQ(KeptWithStreamAfterRead(d, 3), (std::vector<int>{1, 2, 3, 99}));
}

TEST(KelvNetNodeProcTest, AfterAPacketOtherThanDataTheStreamGoesFirstAgain) {
  // A check answer may come with anything of the link: the stream is asked before the next
  // datagram.
  const std::vector<CKelvSteamNetPacket> d = {Marked(E_NET_CMD_CHECK, 2, 1, 0), Marked(E_NET_CMD_DATA, 0, 2, 0),
                                              Marked(E_NET_CMD_DATA, 0, 3, 0)};
  // The check answer is handled by the link and not kept, so mark 1 is missing. The stream is
  // asked right after it, which puts 99 ahead of datagrams 2 and 3.
  EXPECT_EQ(KeptWithStreamAfterRead(d, 1), (std::vector<int>{99, 2, 3}));
}

}  // namespace
