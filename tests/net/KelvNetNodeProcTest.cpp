#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/KelvNetSim.h"

namespace {

using namespace kelvsim;

struct Recorder : CKelvNetNodeNotify {
  std::vector<uint16_t> added, removed;
  void NotifyAddNode(const SKelvNetJoinRecord& r) override { added.push_back(uint16_t(r.an[0])); }
  void NotifyDelNode(uint16_t n) override { removed.push_back(n); }
};

// A server procedure on a node without sockets: its sends only fill its spool.
CKelvSteamNetNodeProcServer* NewServer(uint16_t nId) {
  auto* p = new CKelvSteamNetNodeProcServer();
  p->Attach(nId, new CKelvNetNode(nullptr), CKelvNetNodeProc::STATUS_BIT_CONNECT);
  p->CreateSpool();
  return p;
}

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
  std::memset(ab, 0xEE, sizeof(ab));
  info.Write(ab);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ab[i], 0) << i;
  EXPECT_EQ(ab[10], 2);  // family
  EXPECT_EQ(ab[12] | ab[13] << 8, 8000);
  EXPECT_EQ(ab[16], 0x23);
  EXPECT_EQ(ab[23], 0x01);
  EXPECT_EQ(ab[32], 1);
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

struct CountingProc : CKelvNetNodeProcClient {
  int nTimeouts = 0;
  void NotifyTimeout(CKelvNetNodeProcDatabase*, CKelvNetPacket**) override {
    ++nTimeouts;
    DisableTimer();
  }
};

TEST(KelvNetNodeProcTest, FirstTickAfterSetTimerOnlyRecords) {
  CountingProc p;
  p.Attach(1, nullptr, 0);
  p.SetTimer(1000);
  p.EnableTimer();
  uint32_t t = 5000;
  int nCalls = 0;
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
  ASSERT_TRUE(db.Add(p));
  const uint8_t ab[16] = {1, 0, 0, 0, 2, 0, 0, 0};
  for (uint32_t n : {0u, 7u, 9u, 16u}) {
    const auto pk = Packet(E_NET_CMD_JOIN, 0, 20001, ab, n);
    EXPECT_EQ(p->Dispatch(&db, nullptr, pk), p->GetStatusBits()) << n;
    EXPECT_FALSE(p->IsJoined());
  }
  EXPECT_TRUE(owner.added.empty());
  const auto ok = Packet(E_NET_CMD_JOIN, 0, 20001, ab, 8);
  p->SetStatusBits(p->Dispatch(&db, nullptr, ok));
  EXPECT_TRUE(p->IsJoined());
  ASSERT_EQ(owner.added.size(), 1u);
  // Join ok, its own join data from the database, and the broadcast of itself.
  uint32_t an[4];
  p->GetCounters(an);
  EXPECT_EQ(an[0], 3u);
}

TEST(KelvNetNodeProcTest, ClientKeepsJoinDataOnlyAtFortyEightBytesAndOnlyForNewIds) {
  steamsim::ResetP2P();
  Recorder owner;
  CKelvSteamNetNodeProcDatabase db(&owner);
  CKelvSteamNetNodeProcConnect connect;
  connect.Attach(-1, new CKelvNetNode(nullptr), 0);
  connect.CreateSpool();
  connect.SetStatusBits(CKelvNetNodeProc::STATUS_BIT_CONNECT | CKelvNetNodeProc::STATUS_BIT_JOIN |
                        CKelvNetNodeProc::STATUS_BIT_STREAM);
  SKelvNetClientInfo info{};
  info.address = CKelvNetAddress::MakeRecord(2, 8000, ClientUser(1));
  info.bValid = 1;
  info.nNodeId = 20002;
  info.nPlayerNo = 255;
  uint8_t ab[49] = {};
  info.Write(ab);
  for (uint32_t n : {47u, 49u}) {
    connect.Dispatch(&db, nullptr, Packet(E_NET_CMD_JOIN, 1, 20002, ab, n));
    EXPECT_EQ(db.GetCount(), 0) << n;
  }
  connect.Dispatch(&db, nullptr, Packet(E_NET_CMD_JOIN, 1, 20002, ab, 48));
  ASSERT_EQ(db.GetCount(), 1);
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
  pNone->Attach(-1, nullptr, 0);
  EXPECT_FALSE(db.Add(pNone));
  delete pNone;
  for (uint16_t id : {20001, 20002, 20003}) ASSERT_TRUE(db.Add(NewServer(id)));
  auto* pDup = NewServer(20002);
  EXPECT_FALSE(db.Add(pDup));
  delete pDup;
  uint16_t ids[2];
  EXPECT_EQ(db.GetNodeIdList(ids, 5), 4);  // two ids fit in five bytes
  SKelvNetNodeInfo infos[2];
  EXPECT_EQ(db.GetNodeInfoList(infos, 47), 24);
  EXPECT_EQ(db.GetNodeIdByPlayerNo(3), 0);
  EXPECT_EQ(db.GetPlayerNoByNodeId(999), 255u);
  // Two dead links take two refreshes; removing a server link tells every other link.
  db.Find(20001)->SetStatusBits(0);
  db.Find(20003)->SetStatusBits(0);
  uint32_t before[4];
  db.Find(20002)->GetCounters(before);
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
  EXPECT_TRUE(a.RemoveAt(3));
  EXPECT_EQ(a.GetCount(), 15);
  EXPECT_EQ(a.At(3)->nNodeId, 20005);
  EXPECT_EQ(a.At(14)->nNodeId, 20016);
  EXPECT_EQ(a.At(15), nullptr);
}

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
  s.host->SendToNode(sz, 8, 1, s.ClientId(0), 3, 255);
  s.host->SendToNode(sz, 8, 1, s.ClientId(0), 3, 255);
  g_nNowMs += 100;
  s.HostFrame();
  steamsim::SetUserId(ClientUser(0));
  s.ClientModule(0)->RunProc();
  char ab[4] = {};
  uint16_t nSubject = 0;
  uint8_t nType = 0, nParam = 0;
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
  for (uint32_t n : {5u, 3u, 4u}) {
    CKelvSteamNetPacket p;
    p.Build(0, E_NET_CMD_CONNECT, 2, 20001, 20001, 4, 255, ports, n, 1);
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

}  // namespace
