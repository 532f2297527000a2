// A host and a client in one process: each has its own object manager holding the same aircraft
// at the same slots (so handles name the same aircraft on both sides), and the mission messages
// go through the loopback into each side's receive step. A client player's entry is granted by the
// host's arbitration, and a host bot's chase of the client's aircraft is granted and then ended by
// the client's reason; records from the wrong member are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/flight/DFM.h"
#include "game/flight/DfmCircleData.h"
#include "game/flight/ObjDfmOnlineNpc.h"
#include "game/flight/ObjDfmOnlinePlayerCircle.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/flight/OnlineDfmNpc.h"
#include "game/flight/OnlineDfmPlayer.h"
#include "game/flight/OnlineDfmRequest.h"
#include "game/mission/MissionDfmEvent.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionOnlineDfmEvent.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/factory/ObjFactory.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/ObjPlayerPlane.h"
#include "online/MissionOnline.h"
#include "online/OnlineGameInfo.h"
#include "game/unit/UnitKinds.h"

namespace {

using namespace ORV;
constexpr float kOnlineDfmLoopbackDt = 1.0f / 60.0f;
constexpr int32_t kHostMember = 0, kClientMember = 1, kBotMember = 2, kOtherMember = 3;

struct Aircraft : COrv7ObjBase {
  Aircraft() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
  }
  bool CanLockOn(const int32_t*) override { return true; }
};

// Another member's aircraft as a machine sees it.
struct RemotePlayer : Aircraft {
  RemotePlayer() { dfm.SetOwner(this); }
  COrv7Obj_Dfm dfm;
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  bool IsOtherPlayer() const override { return true; }
};

// A bot's DFM component with its online part; it keeps the DFM events it is told.
struct BotDfm : COrv7Obj_Dfm {
  COrv7Obj_OnlineDfmNpc online;
  std::vector<uint8_t> kinds;
  COrv7Obj_OnlineDfm* GetOnlineDfmB() override { return &online; }
  void OnDfmEvent(const void* pRecord) override { kinds.push_back(static_cast<const uint8_t*>(pRecord)[8]); }
};

struct Bot : Aircraft {
  Bot() {
    dfm.SetOwner(this);
    dfm.online.SetOwner(this);
  }
  BotDfm dfm;
  COrv7ObjBase* pTarget = nullptr;
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  COrv7ObjBase* GetTarget() override { return pTarget; }
  bool IsBot() const override { return true; }
};

class OnlineDfmLoopbackTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateMissionManager();
    At(10.0f);
    COrv7PlayMode::Set(true, true, true);
    COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember = kHostMember;
    // The host: the client's aircraft in member slot 1 and the host's bot.
    host.RegisterObj(clientOnHost.get(), 30);
    host.RegisterObj(bot.get(), 31);
    host.m_apMembers[kClientMember] = clientOnHost.get();
    // A bot holds a member slot of the host's session.
    host.m_apMembers[kBotMember] = bot.get();
    bot->m_pOnline = &botOnline;
    botOnline.m_nMemberIndex = kBotMember;
    clientOnHost->m_pOnline = &clientOnHostOnline;
    clientOnHostOnline.m_nMemberIndex = kClientMember;
    // The client: its player plane and the bot's mirror.
    client.RegisterObj(player.get(), 30);
    client.RegisterObj(botOnClient.get(), 31);
    client.SetPlayer(player.get());
    client.m_apMembers[kClientMember] = player.get();
    client.RegisterObj(otherOnClient.get(), 32);
    client.m_apMembers[kOtherMember] = otherOnClient.get();
    player->m_pOnline = &playerOnline;
    playerOnline.m_nMemberIndex = kClientMember;
    player->m_nSide = clientOnHost->m_nSide = 1;
    bot->m_nSide = botOnClient->m_nSide = 2;
    player->m_uRoleWord = 0x3;
    player->m_current.m_vPosition = player->m_next.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    botOnClient->m_current.m_vPosition = botOnClient->m_next.m_vPosition = {0.0f, 1000.0f, 300.0f, 1.0f};
    recorder.SetupBuffer(60.0f);
    COrv7DFM_Recorder::SetInstance(&recorder);
    AsHost();
    CreateDfm();
    AsClient();
    // A third member's aircraft as the client's factory makes it: set up once the DFM service is.
    otherOnClient->Setup();
    otherOnClient->Reset();
    otherOnClient->m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    COrv7DFM_Recorder::SetInstance(&recorder);
    At(9.0f);
    recorder.RecordObject(botOnClient.get(), 1);
    At(10.0f);
    player->m_dfm.Reset();
    player->m_lockon.m_target.Set(botOnClient.get());
    COrv7MissionOnline::GetLoopback().clear();
  }
  void TearDown() override {
    COrv7MissionOnline::GetLoopback().clear();
    COrv7MissionOnline::Reset();
    DestroyDfm();
    COrv7DFM_Recorder::SetInstance(nullptr);
    player->m_pOnline = clientOnHost->m_pOnline = bot->m_pOnline = nullptr;
    host.m_apMembers[kBotMember] = nullptr;
    SetCurrentObjManager(&host);
    host.UnregisterObj(clientOnHost.get(), 30);
    host.UnregisterObj(bot.get(), 31);
    host.m_apMembers[kClientMember] = nullptr;
    SetCurrentObjManager(&client);
    client.UnregisterObj(player.get(), 30);
    client.UnregisterObj(botOnClient.get(), 31);
    client.m_apMembers[kClientMember] = nullptr;
    client.UnregisterObj(otherOnClient.get(), 32);
    client.m_apMembers[kOtherMember] = nullptr;
    client.SetPlayer(nullptr);
    COrv7MissionOnline::SetLocalMember(0);
    COrv7MissionOnline::SetSyncBlocked(false);
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::SetHost(false);
    COrv7PlayMode::Setup();
    DeleteMissionManager();
  }
  void At(float t) { g_pMissionManager->m_fMissionTime = t; }
  float Now() const { return g_pMissionManager->GetMissionTime(); }
  void AsHost() {
    SetCurrentObjManager(&host);
    COrv7PlayMode::SetHost(true);
    COrv7MissionOnline::SetLocalMember(kHostMember);
  }
  void AsClient() {
    SetCurrentObjManager(&client);
    COrv7PlayMode::SetHost(false);
    COrv7MissionOnline::SetLocalMember(kClientMember);
  }
  // Hands the loopback's messages to the receive queue of the side they were sent to and runs
  // that side's online frame step; returns how many were taken.
  int32_t Deliver() {
    std::vector<COrv7MissionOnline::SPacket> packets, toHost, toClient;
    packets.swap(COrv7MissionOnline::GetLoopback());
    for (const COrv7MissionOnline::SPacket& p : packets) {
      if (p.nMember == COrv7MissionOnline::kToHost) toHost.push_back(p);
      if (p.nMember == kClientMember) toClient.push_back(p);
    }
    AsHost();
    for (const COrv7MissionOnline::SPacket& p : toHost) EXPECT_TRUE(COrv7MissionOnline::Receive(p));
    int32_t n = COrv7MissionOnline::Update(kOnlineDfmLoopbackDt);
    AsClient();
    for (const COrv7MissionOnline::SPacket& p : toClient) EXPECT_TRUE(COrv7MissionOnline::Receive(p));
    return n + COrv7MissionOnline::Update(kOnlineDfmLoopbackDt);
  }
  // A record as member nSender would send it at the current time.
  COrv7MissionOnline::SPacket From(int32_t nSender, int32_t nType, const void* pData, uint32_t nSize) const {
    COrv7MissionOnline::SPacket p;
    p.nType = nType;
    p.nSender = nSender;
    p.fTime = Now();
    p.nSize = nSize;
    std::memcpy(p.auData, pData, nSize);
    return p;
  }
  int32_t Apply(const COrv7MissionOnline::SPacket& p) {
    std::vector<COrv7MissionOnline::SPacket> v{p};
    return COrv7MissionOnline::ApplyReceived(v);
  }
  // A DFM event record: aircraft, partner, kind, argument.
  static std::vector<uint8_t> Event(COrv7ObjBase* pAircraft, COrv7ObjBase* pPartner, uint8_t uKind, uint8_t uArg) {
    std::vector<uint8_t> v(10, 0);
    COrv7ObjHandle h;
    h.Set(pAircraft);
    std::memcpy(v.data(), &h, 4);
    h.Set(pPartner);
    std::memcpy(v.data() + 4, &h, 4);
    v[8] = uKind;
    v[9] = uArg;
    return v;
  }
  // One frame on both sides: the client's player component, then the host's arbitration.
  void Frame() {
    At(Now() + kOnlineDfmLoopbackDt);
    AsClient();
    player->m_dfm.Update(kOnlineDfmLoopbackDt);
    Deliver();
    AsHost();
    g_pDfm->m_arbitration.Update();
    Deliver();
    AsClient();
  }

  COrv7ObjManager host, client;
  std::unique_ptr<RemotePlayer> clientOnHost = std::make_unique<RemotePlayer>();
  std::unique_ptr<Bot> bot = std::make_unique<Bot>();
  std::unique_ptr<COrv7ObjPlayerPlane> player = std::make_unique<COrv7ObjPlayerPlane>();
  std::unique_ptr<Bot> botOnClient = std::make_unique<Bot>();
  std::unique_ptr<COrv7ObjOtherPlayerPlane> otherOnClient = std::make_unique<COrv7ObjOtherPlayerPlane>();
  COrv7Obj_Online clientOnHostOnline, playerOnline, botOnline;
  COrv7DFM_Recorder recorder;
};

TEST_F(OnlineDfmLoopbackTest, TheHostGrantsTheClientPlayersEntry) {
  COrv7Obj_OnlineDfmPlayer& part = player->m_dfm.m_online;
  const int32_t n0 = 0;
  const float t0 = Now();
  while (!part.IsWaiting(&n0) && Now() < t0 + 1.0f) Frame();
  ASSERT_TRUE(part.IsWaiting(&n0) || part.IsAccepted(&n0));
  while (!part.IsAccepted(&n0) && Now() < t0 + 2.0f) Frame();
  ASSERT_TRUE(part.IsAccepted(&n0));
  EXPECT_EQ(part.m_slots[0].answer.uKind, 21);
  EXPECT_TRUE(part.m_slots[0].answer.hTarget.IsObject(botOnClient.get()));
  // The grant lets the window open 2 s after the first enterable frame.
  while (!player->m_dfm.m_entryWindow.IsRunning() && Now() < t0 + 3.0f) Frame();
  EXPECT_TRUE(player->m_dfm.m_entryWindow.IsRunning());
  EXPECT_NEAR(Now() - t0, 2.0f, 2.0f * kOnlineDfmLoopbackDt + 1e-4f);
  // The host's record of the client's slot 0 is in use until the client cancels it.
  AsHost();
  const COrv7DFM_Arbitration::SRecord& r = g_pDfm->m_arbitration.GetMemberRecord(kClientMember, 0);
  EXPECT_NE(r.nState, COrv7DFM_Arbitration::kStateFree);
  AsClient();
  while (IsPresent(part.m_slots[0].answer) && Now() < t0 + 5.0f) Frame();
  EXPECT_FALSE(IsPresent(part.m_slots[0].answer));
  AsHost();
  EXPECT_EQ(g_pDfm->m_arbitration.GetMemberRecord(kClientMember, 0).nState, COrv7DFM_Arbitration::kStateFree);
}

TEST_F(OnlineDfmLoopbackTest, TheHostsBotIsGrantedAChaseAndTheClientEndsIt) {
  AsHost();
  bot->pTarget = clientOnHost.get();
  const int32_t nFirst = 1, nLater = 0;
  bot->dfm.online.RequestEntry(&nFirst);
  EXPECT_TRUE(bot->dfm.online.IsWaiting(nullptr));
  const float t0 = Now();
  while (!bot->dfm.online.IsAccepted(nullptr) && Now() < t0 + 2.0f) {
    At(Now() + kOnlineDfmLoopbackDt);
    AsHost();
    bot->dfm.online.RequestEntry(&nLater);
    g_pDfm->m_arbitration.Update();
    Deliver();
  }
  AsHost();
  ASSERT_TRUE(bot->dfm.online.IsAccepted(nullptr));
  EXPECT_EQ(bot->dfm.online.m_slot.answer.uKind, 21);
  // The client's mirror of the bot finds the chase over and says why.
  AsClient();
  const int32_t nReason = 2;
  uint32_t uBot = 0, uPlayer = 0;
  COrv7ObjHandle h;
  h.Set(botOnClient.get());
  std::memcpy(&uBot, &h, 4);
  h.Set(player.get());
  std::memcpy(&uPlayer, &h, 4);
  COrv7MissionOnline::SendDfmEndReason(uBot, uPlayer, &nReason);
  EXPECT_EQ(Deliver(), 1);
  ASSERT_EQ(bot->dfm.kinds.size(), 1u);
  EXPECT_EQ(bot->dfm.kinds[0], 11);
  // A reason naming another member's aircraft is refused.
  AsHost();
  COrv7MissionOnline::GetLoopback().clear();
  COrv7MissionOnline::SendDfmEndReason(uBot, uPlayer, &nReason);
  std::vector<COrv7MissionOnline::SPacket> packets;
  packets.swap(COrv7MissionOnline::GetLoopback());
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_FALSE(ReceiveDfmEndReason(packets[0].auData, packets[0].nSize, 2));
  EXPECT_EQ(bot->dfm.kinds.size(), 1u);
}

TEST_F(OnlineDfmLoopbackTest, TheReceiveStepDropsOwnBlockedAndMisshapenRecords) {
  AsClient();
  const std::vector<uint8_t> e = Event(botOnClient.get(), player.get(), 7, 42);
  // From the host the bot's mirror is told; this machine's own record and a blocked one are not.
  EXPECT_EQ(Apply(From(kHostMember, COrv7MissionOnline::kPacketDfmEndReason, e.data(), 10)), 1);
  EXPECT_EQ(Apply(From(kClientMember, COrv7MissionOnline::kPacketDfmEndReason, e.data(), 10)), 0);
  EXPECT_EQ(Apply(From(16, COrv7MissionOnline::kPacketDfmEndReason, e.data(), 10)), 0);
  EXPECT_EQ(Apply(From(kHostMember, COrv7MissionOnline::kPacketDfmEndReason, e.data(), 9)), 0);
  COrv7MissionOnline::SetSyncBlocked(true);
  EXPECT_EQ(Apply(From(kHostMember, COrv7MissionOnline::kPacketDfmEndReason, e.data(), 10)), 0);
  COrv7MissionOnline::SetSyncBlocked(false);
  // A type nothing applies is dropped.
  EXPECT_EQ(Apply(From(kHostMember, 20, e.data(), 10)), 0);
  EXPECT_EQ(Apply(From(kHostMember, 0, e.data(), 10)), 0);
  ASSERT_EQ(botOnClient->dfm.kinds.size(), 1u);
  EXPECT_EQ(botOnClient->dfm.kinds[0], 7);
  // Sends an applier tries are dropped, and sending is open again afterwards.
  COrv7MissionOnline::SetPacketApply(20, [](const uint8_t* pData, uint32_t, float, int32_t) {
    COrv7MissionOnline::SendDfmData(pData, COrv7MissionOnline::kToHost);
    return true;
  });
  const uint8_t auRecord[20] = {};
  EXPECT_EQ(Apply(From(kHostMember, 20, auRecord, 20)), 1);
  COrv7MissionOnline::SetPacketApply(20, nullptr);
  EXPECT_TRUE(COrv7MissionOnline::GetLoopback().empty());
  EXPECT_FALSE(COrv7MissionOnline::IsSendBlocked());
}

TEST_F(OnlineDfmLoopbackTest, DfmEventsAreTakenOnlyFromTheMachineThatFliesTheAircraft) {
  AsClient();
  // Another member cannot speak for the host's bot, nor anyone for this machine's player.
  const std::vector<uint8_t> e = Event(botOnClient.get(), player.get(), 4, 42);
  EXPECT_EQ(Apply(From(kOtherMember, COrv7MissionOnline::kPacketDfmEndReason, e.data(), 10)), 0);
  const std::vector<uint8_t> own = Event(player.get(), botOnClient.get(), 4, 42);
  EXPECT_EQ(Apply(From(kHostMember, COrv7MissionOnline::kPacketDfmEndReason, own.data(), 10)), 0);
  // A member's own aircraft is told by that member only.
  const std::vector<uint8_t> other = Event(otherOnClient.get(), player.get(), 8, 42);
  EXPECT_EQ(Apply(From(kHostMember, COrv7MissionOnline::kPacketDfmEndReason, other.data(), 10)), 0);
  EXPECT_EQ(Apply(From(kOtherMember, COrv7MissionOnline::kPacketDfmEndReason, other.data(), 10)), 1);
  EXPECT_TRUE(botOnClient->dfm.kinds.empty());
  // On the host a client may not ask for the host's bot.
  AsHost();
  SDfmData d;
  d.hRequester.Set(bot.get());
  d.hTarget.Set(clientOnHost.get());
  d.uKind = 7;
  d.fRequestTime = d.fSecondTime = Now();
  EXPECT_EQ(Apply(From(kClientMember, COrv7MissionOnline::kPacketDfmData, &d, sizeof(d))), 0);
  d.hRequester.Set(clientOnHost.get());
  d.hTarget.Set(bot.get());
  d.uKind = 4;
  EXPECT_EQ(Apply(From(kClientMember, COrv7MissionOnline::kPacketDfmData, &d, sizeof(d))), 1);
  EXPECT_EQ(g_pDfm->m_arbitration.GetMemberRecord(kClientMember, 0).nKind, 4);
  // Kinds the arbitration does not take from peers are refused.
  for (uint8_t uKind : {uint8_t(1), uint8_t(9), uint8_t(10), uint8_t(17), uint8_t(20)}) {
    d.uKind = uKind;
    EXPECT_EQ(Apply(From(kClientMember, COrv7MissionOnline::kPacketDfmData, &d, sizeof(d))), 0) << int(uKind);
  }
}

TEST_F(OnlineDfmLoopbackTest, ACircleSampleReachesTheChasingPlayersCircle) {
  AsClient();
  // The online aircraft owns an online DFM object with the other player's circle and a forecast.
  auto* pDfm = dynamic_cast<COrv7Obj_DfmOnlineNpc*>(otherOnClient->GetDfm());
  ASSERT_NE(pDfm, nullptr);
  EXPECT_EQ(pDfm->m_pOwner, otherOnClient.get());
  EXPECT_EQ(pDfm->GetForecast(), &otherOnClient->m_forecast);
  auto* pCircle = dynamic_cast<COrv7Obj_DfmOnlinePlayerCircle*>(pDfm->GetCircle());
  ASSERT_NE(pCircle, nullptr);
  COrv7MissionOnline::SDfmCircleData c;
  COrv7ObjHandle h;
  h.Set(otherOnClient.get());
  std::memcpy(&c.uHandle, &h, 4);
  c.uKind = 7;
  c.fRadius = 900.0f;
  uint8_t auWire[36];
  COrv7MissionOnline::WriteDfmCircleData(c, auWire);
  const COrv7MissionOnline::SPacket p = From(kOtherMember, COrv7MissionOnline::kPacketDfmCircle, auWire, 36);
  // Not while it does not chase the escaping local player.
  EXPECT_EQ(Apply(p), 0);
  pDfm->m_uFlags |= 0x2u;
  pDfm->m_hChaseTarget.Set(player.get());
  EXPECT_EQ(Apply(p), 0);
  player->m_dfm.m_uFlags |= 0x4u;
  // Only from the member that flies it.
  COrv7MissionOnline::SPacket q = p;
  q.nSender = kHostMember;
  EXPECT_EQ(Apply(q), 0);
  EXPECT_EQ(Apply(p), 1);
  EXPECT_FLOAT_EQ(pCircle->m_fPendingTime, Now());
  EXPECT_EQ(pCircle->m_pending.nKind, 7);
  EXPECT_FLOAT_EQ(pCircle->m_pending.fRadius, 400.0f);
  // A sample that fails its checks is not handed on.
  c.uKind = 3;
  COrv7MissionOnline::WriteDfmCircleData(c, auWire);
  EXPECT_EQ(Apply(From(kOtherMember, COrv7MissionOnline::kPacketDfmCircle, auWire, 36)), 0);
}

TEST_F(OnlineDfmLoopbackTest, TheFrameStepTakesAtMost256RecordsAndAppliesNothingOffline) {
  AsClient();
  const std::vector<uint8_t> e = Event(botOnClient.get(), player.get(), 7, 42);
  const COrv7MissionOnline::SPacket p = From(kHostMember, COrv7MissionOnline::kPacketDfmEndReason, e.data(), 10);
  for (size_t i = 0; i < COrv7MissionOnline::kReceiveCapacity; ++i) ASSERT_TRUE(COrv7MissionOnline::Receive(p));
  EXPECT_FALSE(COrv7MissionOnline::Receive(p));
  EXPECT_EQ(COrv7MissionOnline::Update(kOnlineDfmLoopbackDt), 256);
  EXPECT_EQ(botOnClient->dfm.kinds.size(), 256u);
  EXPECT_TRUE(COrv7MissionOnline::GetReceived().empty());
  // Offline the queue is emptied unread.
  COrv7PlayMode::Set(false, false, false);
  ASSERT_FALSE(COrv7PlayMode::IsOnline());
  EXPECT_TRUE(COrv7MissionOnline::Receive(p));
  EXPECT_EQ(COrv7MissionOnline::Update(kOnlineDfmLoopbackDt), 0);
  EXPECT_TRUE(COrv7MissionOnline::GetReceived().empty());
  EXPECT_EQ(botOnClient->dfm.kinds.size(), 256u);
}

TEST_F(OnlineDfmLoopbackTest, AClientsCancelsWaitInAQueueOfFourForTheFrameStep) {
  SDfmData c;
  c.hRequester.Set(player.get());
  c.hTarget.Set(botOnClient.get());
  c.uKind = 28;
  c.fRequestTime = c.fSecondTime = Now();
  SDfmData other = c;
  other.uKind = 12;
  AsHost();
  COrv7MissionOnline::QueueCraArbitration(&c);
  EXPECT_EQ(COrv7MissionOnline::GetQueuedArbitrationCount(), 0u);
  AsClient();
  COrv7MissionOnline::QueueCraArbitration(&other);
  COrv7MissionOnline::SetSendBlocked(true);
  COrv7MissionOnline::QueueCraArbitration(&c);
  COrv7MissionOnline::SetSendBlocked(false);
  EXPECT_EQ(COrv7MissionOnline::GetQueuedArbitrationCount(), 0u);
  for (int i = 0; i < 5; ++i) {
    c.uSlot = static_cast<uint8_t>(i % 4);
    COrv7MissionOnline::QueueCraArbitration(&c);
  }
  EXPECT_EQ(COrv7MissionOnline::GetQueuedArbitrationCount(), 4u);
  EXPECT_TRUE(COrv7MissionOnline::GetLoopback().empty());
  // The frame step sends them to the host in order, as DFM data from this member.
  COrv7MissionOnline::Update(kOnlineDfmLoopbackDt);
  EXPECT_EQ(COrv7MissionOnline::GetQueuedArbitrationCount(), 0u);
  const std::vector<COrv7MissionOnline::SPacket>& sent = COrv7MissionOnline::GetLoopback();
  ASSERT_EQ(sent.size(), 4u);
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].nType, COrv7MissionOnline::kPacketDfmData);
    EXPECT_EQ(sent[i].nMember, COrv7MissionOnline::kToHost);
    EXPECT_EQ(sent[i].nSender, kClientMember);
    EXPECT_EQ(sent[i].auData[10], 28);
    EXPECT_EQ(sent[i].auData[9], i);
  }
  // Offline the queue is emptied unsent.
  COrv7MissionOnline::GetLoopback().clear();
  COrv7MissionOnline::QueueCraArbitration(&c);
  COrv7PlayMode::Set(false, false, false);
  COrv7MissionOnline::Update(kOnlineDfmLoopbackDt);
  EXPECT_EQ(COrv7MissionOnline::GetQueuedArbitrationCount(), 0u);
  EXPECT_TRUE(COrv7MissionOnline::GetLoopback().empty());
}

TEST_F(OnlineDfmLoopbackTest, TheOnlineAircraftStepsItsForecastAndDfmObjectEachFrame) {
  AsClient();
  COrv7ObjOtherPlayerPlane& o = *otherOnClient;
  EXPECT_TRUE(o.IsOnlineAircraft());
  EXPECT_TRUE(o.IsOnlineMirror());
  o.m_uState &= ~(COrv7ObjBase::kActive | COrv7ObjBase::kActivated);
  o.m_current.m_vPosition = o.m_next.m_vPosition = {100.0f, 2000.0f, 0.0f, 1.0f};
  o.Activate();
  ASSERT_TRUE(o.HasState(COrv7ObjBase::kActivated));
  // Attached at rest, the mirror flies on along +z at 166.66667 until samples arrive.
  o.UpdateLogic(kOnlineDfmLoopbackDt, 0);
  EXPECT_FLOAT_EQ(o.m_next.m_vPosition.x, 100.0f);
  EXPECT_FLOAT_EQ(o.m_next.m_vPosition.y, 2000.0f);
  EXPECT_NEAR(o.m_next.m_vPosition.z, 166.66667f * kOnlineDfmLoopbackDt, 1e-3f);
  EXPECT_FLOAT_EQ(o.GetMoveSpeed(), 166.66667f);
  // A second activation does not restart the forecast.
  o.m_forecast.m_vPosition.z = 50.0f;
  o.Activate();
  EXPECT_FLOAT_EQ(o.m_forecast.m_vPosition.z, 50.0f);
  // The online DFM object steps with the aircraft: a blocked target is let go after its time.
  COrv7Obj_Dfm* pDfm = o.GetDfm();
  ASSERT_NE(pDfm, nullptr);
  pDfm->BlockTarget(player.get(), 0.5f);
  for (int i = 0; i < 27; ++i) o.UpdateLogic(kOnlineDfmLoopbackDt, 0);
  EXPECT_TRUE(pDfm->m_blockedTargets[0].hObj.IsObject(player.get()));
  for (int i = 0; i < 6; ++i) o.UpdateLogic(kOnlineDfmLoopbackDt, 0);
  EXPECT_FALSE(pDfm->m_blockedTargets[0].hObj.IsObject(player.get()));
}

TEST_F(OnlineDfmLoopbackTest, ThePlayersChaseEndAndManoeuvreReachItsOnlinePart) {
  AsClient();
  ASSERT_EQ(COrv7MissionDfmEvent::GetInstalled(), &COrv7OnlineDfmPlayerEvents::GetInstance());
  COrv7Obj_OnlineDfmPlayer& part = player->m_dfm.m_online;
  // Another aircraft's chase end does not reach the player's part.
  COrv7MissionDfmEvent::Get().OnChaseEnd(botOnClient.get(), player.get());
  EXPECT_FALSE(part.m_supportCooldown.IsRunning());
  COrv7MissionDfmEvent::Get().OnChaseEnd(player.get(), botOnClient.get());
  EXPECT_TRUE(part.m_supportCooldown.IsRunning());
  EXPECT_TRUE(part.m_hRecentTarget.IsObject(botOnClient.get()));
  EXPECT_FLOAT_EQ(part.m_fRecentTime, Now());
  // A manoeuvre against two pursuers asks the host for the grant against the nearer one.
  otherOnClient->m_current.m_vPosition = {0.0f, 1000.0f, 2000.0f, 1.0f};
  player->m_dfm.m_hPursuer[0].Set(otherOnClient.get());
  player->m_dfm.m_hPursuer[1].Set(botOnClient.get());
  COrv7MissionDfmEvent::Get().OnManeuverStart(player.get(), 2);
  const SDfmData& r = part.m_slots[0].request;
  EXPECT_EQ(r.uKind, 3);
  EXPECT_TRUE(r.hTarget.IsObject(botOnClient.get()));
  EXPECT_EQ(r.uMember, 255);
  ASSERT_EQ(COrv7MissionOnline::GetLoopback().size(), 1u);
  const COrv7MissionOnline::SPacket& p = COrv7MissionOnline::GetLoopback()[0];
  EXPECT_EQ(p.nType, COrv7MissionOnline::kPacketDfmData);
  EXPECT_EQ(p.nMember, COrv7MissionOnline::kToHost);
  EXPECT_EQ(p.nSender, kClientMember);
  // The host takes it for the client's slot 0.
  EXPECT_EQ(Deliver(), 1);
  AsHost();
  EXPECT_EQ(g_pDfm->m_arbitration.GetMemberRecord(kClientMember, 0).nKind, 3);
  // Offline nothing is asked.
  AsClient();
  part.Reset();
  COrv7PlayMode::Set(false, false, false);
  COrv7MissionDfmEvent::Get().OnManeuverStart(player.get(), 2);
  EXPECT_FALSE(IsPresent(part.m_slots[0].request));
  EXPECT_TRUE(COrv7MissionOnline::GetLoopback().empty());
}

TEST_F(OnlineDfmLoopbackTest, AClientsRescueOfAWingmanIsGrantedByTheHostAndStartsTheApproach) {
  // Member 3's aircraft escapes from the host's bot on both machines; the client's player is its
  // wingman on the same team.
  auto wingmanOnHost = std::make_unique<RemotePlayer>();
  COrv7Obj_Online wingmanOnHostOnline, wingmanOnClientOnline;
  AsHost();
  host.RegisterObj(wingmanOnHost.get(), 32);
  host.m_apMembers[kOtherMember] = wingmanOnHost.get();
  wingmanOnHost->m_pOnline = &wingmanOnHostOnline;
  wingmanOnHostOnline.m_nMemberIndex = kOtherMember;
  AsClient();
  otherOnClient->m_pOnline = &wingmanOnClientOnline;
  wingmanOnClientOnline.m_nMemberIndex = kOtherMember;
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  for (int32_t n : {kClientMember, kOtherMember}) {
    info.GetRecord(n)->nPresent = 1;
    info.GetRecord(n)->nTeam = 1;
  }
  otherOnClient->m_current.m_vPosition = {1000.0f, 1000.0f, 0.0f, 1.0f};
  COrv7Obj_Dfm* pWingmanDfm = otherOnClient->GetDfm();
  ASSERT_NE(pWingmanDfm, nullptr);
  pWingmanDfm->m_uFlags |= COrv7Obj_Dfm::kEscape;
  pWingmanDfm->AddPursuer(botOnClient.get());
  botOnClient->m_vVelocity = {100.0f, 0.0f, 0.0f, 0.0f};
  player->m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
  COrv7Obj_OnlineDfmPlayer& part = player->m_dfm.m_online;
  const SDfmSupport& r = part.m_support[0];
  const float t0 = Now();
  while (r.nState != SDfmSupport::kRescueGranted && Now() < t0 + 1.0f) Frame();
  ASSERT_EQ(r.nState, SDfmSupport::kRescueGranted);
  EXPECT_EQ(part.m_slots[1].answer.uKind, 25);
  EXPECT_TRUE(part.m_slots[1].answer.hTarget.IsObject(botOnClient.get()));
  // The host holds the grant in the client's slot 1, naming the wingman.
  AsHost();
  const COrv7DFM_Arbitration::SRecord& rec = g_pDfm->m_arbitration.GetMemberRecord(kClientMember, 1);
  EXPECT_EQ(rec.nKind, 6);
  EXPECT_TRUE(rec.hThird.IsObject(wingmanOnHost.get()));
  // The start: the player approaches the bot from 300 behind it.
  AsClient();
  ASSERT_TRUE(part.MarkSupportStart(0));
  Frame();
  EXPECT_TRUE(player->m_dfm.IsIn(&COrv7Obj_DfmPlayer::StateApproach));
  EXPECT_EQ(player->GetTarget(), botOnClient.get());
  EXPECT_FLOAT_EQ(player->GetPosition().x, -300.0f);
  EXPECT_FLOAT_EQ(player->GetPosition().z, 300.0f);

  info.Clear();
  otherOnClient->m_pOnline = nullptr;
  AsHost();
  host.m_apMembers[kOtherMember] = nullptr;
  host.UnregisterObj(wingmanOnHost.get(), 32);
  AsClient();
}

TEST_F(OnlineDfmLoopbackTest, TheUnitControlFlagsGiveABotsDfmItsOnlinePartOnlyOnTheHost) {
  COrv7UnitPlayer unit;
  struct Case {
    bool bHost, bBot, bOnlinePart;
  };
  for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
    if (c.bHost) AsHost();
    else AsClient();
    std::unique_ptr<COrv7ObjOtherPlayerPlane> p =
        c.bBot ? std::make_unique<COrv7ObjOnlineBotAircraft>() : std::make_unique<COrv7ObjOtherPlayerPlane>();
    p->Setup();
    ASSERT_NE(p->GetDfm(), nullptr);
    COrv7Obj_Factory::ApplyUnitControlFlags(p.get(), &unit);
    COrv7Obj_OnlineDfm* pPart = p->GetDfm()->GetOnlineDfmB();
    EXPECT_EQ(pPart != nullptr, c.bOnlinePart) << c.bHost << c.bBot;
    if (pPart) EXPECT_EQ(pPart->m_pOwner, p.get());
  }
  AsClient();
}

// Hostile records from the clients' machines, over the loopback into the host's receive step: the
// sender is the machine that sent the record.
class OnlineDfmHostileTest : public OnlineDfmLoopbackTest {
protected:
  void SetUp() override {
    OnlineDfmLoopbackTest::SetUp();
    // A third member's aircraft on the host.
    AsHost();
    host.RegisterObj(otherOnHost.get(), 32);
    host.m_apMembers[kOtherMember] = otherOnHost.get();
    otherOnHost->m_pOnline = &otherOnHostOnline;
    otherOnHostOnline.m_nMemberIndex = kOtherMember;
    ground->m_nCategory = kObjCategoryGround;
    host.RegisterObj(ground.get(), 33);
    AsClient();
  }
  void TearDown() override {
    AsHost();
    otherOnHost->m_pOnline = nullptr;
    host.m_apMembers[kOtherMember] = nullptr;
    host.UnregisterObj(otherOnHost.get(), 32);
    host.UnregisterObj(ground.get(), 33);
    OnlineDfmLoopbackTest::TearDown();
  }
  // A DFM data record naming the host's objects, stamped at fTime.
  SDfmData Record(COrv7ObjBase* pRequester, COrv7ObjBase* pTarget, uint8_t uKind, float fTime) {
    AsHost();
    SDfmData d;
    d.hRequester.Set(pRequester);
    d.hTarget.Set(pTarget);
    d.uKind = uKind;
    d.fRequestTime = d.fSecondTime = fTime;
    AsClient();
    return d;
  }
  // Member nMember's machine sends the record to the host.
  static void SendAs(int32_t nMember, const SDfmData& d) {
    const int32_t nWas = COrv7MissionOnline::GetLocalMember();
    COrv7MissionOnline::SetLocalMember(nMember);
    COrv7MissionOnline::SendDfmData(&d, COrv7MissionOnline::kToHost);
    COrv7MissionOnline::SetLocalMember(nWas);
  }
  COrv7DFM_Arbitration& Arbitration() { return g_pDfm->m_arbitration; }
  const COrv7DFM_Arbitration::SRecord& ClientRecord() { return Arbitration().GetMemberRecord(kClientMember, 0); }

  std::unique_ptr<RemotePlayer> otherOnHost = std::make_unique<RemotePlayer>();
  std::unique_ptr<Aircraft> ground = std::make_unique<Aircraft>();
  COrv7Obj_Online otherOnHostOnline;
};

TEST_F(OnlineDfmHostileTest, ReorderedOrRepeatedRecordsNeverReopenACancelledRequest) {
  const SDfmData request = Record(clientOnHost.get(), bot.get(), 2, 10.0f);
  SDfmData cancel = request;
  cancel.uKind = COrv7DFM_Arbitration::kKindCancel;
  cancel.fSecondTime = 10.2f;  // sent after the request, naming its time
  // The cancel overtakes its request.
  At(10.3f);
  SendAs(kClientMember, cancel);
  SendAs(kClientMember, request);
  Deliver();
  EXPECT_EQ(ClientRecord().nState, COrv7DFM_Arbitration::kStateFree);
  EXPECT_EQ(Arbitration().m_nRefused, 1u);
  // In order, then a late copy of the cancelled request.
  const SDfmData second = Record(clientOnHost.get(), bot.get(), 2, 10.4f);
  SDfmData secondCancel = second;
  secondCancel.uKind = COrv7DFM_Arbitration::kKindCancel;
  secondCancel.fSecondTime = 10.5f;
  At(10.45f);
  SendAs(kClientMember, second);
  Deliver();
  ASSERT_EQ(ClientRecord().nState, COrv7DFM_Arbitration::kStatePending);
  At(10.55f);
  SendAs(kClientMember, secondCancel);
  Deliver();
  ASSERT_EQ(ClientRecord().nState, COrv7DFM_Arbitration::kStateFree);
  At(10.6f);
  SendAs(kClientMember, second);
  Deliver();
  EXPECT_EQ(ClientRecord().nState, COrv7DFM_Arbitration::kStateFree);
  AsHost();
  Arbitration().Update();
  EXPECT_EQ(ClientRecord().nState, COrv7DFM_Arbitration::kStateFree);
  EXPECT_EQ(Arbitration().m_nRefused, 2u);
  // A request made after the cancel is taken and granted.
  const SDfmData fresh = Record(clientOnHost.get(), bot.get(), 2, 10.6f);
  SendAs(kClientMember, fresh);
  Deliver();
  AsHost();
  Arbitration().Update();
  EXPECT_EQ(ClientRecord().nState, COrv7DFM_Arbitration::kStateGranted);
  EXPECT_FLOAT_EQ(ClientRecord().fRequestTime, 10.6f);
}

TEST_F(OnlineDfmHostileTest, SpecialHandlesAndObjectsOtherThanAircraftAreNoTargets) {
  SDfmData d = Record(clientOnHost.get(), bot.get(), 2, 10.0f);
  for (const int16_t nId : {int16_t(kObjIdPlayerSide), int16_t(kObjIdOppositeSide), int16_t(kObjIdNeutral)}) {
    d.hTarget.m_nId = nId;
    d.hTarget.m_uGeneration = 0;
    SendAs(kClientMember, d);
    Deliver();
    EXPECT_EQ(ClientRecord().nState, COrv7DFM_Arbitration::kStateFree) << nId;
  }
  SendAs(kClientMember, Record(clientOnHost.get(), ground.get(), 2, 10.0f));
  Deliver();
  EXPECT_EQ(ClientRecord().nState, COrv7DFM_Arbitration::kStateFree);
  EXPECT_EQ(Arbitration().m_nRefused, 4u);
  SendAs(kClientMember, Record(clientOnHost.get(), bot.get(), 2, 10.0f));
  Deliver();
  EXPECT_EQ(ClientRecord().nState, COrv7DFM_Arbitration::kStatePending);
}

TEST_F(OnlineDfmHostileTest, AnEarlyStampBeatsNoHonestRequestMadeBeforeItCouldHaveBeenSent) {
  // The honest member asks about member 1's aircraft 1.4 s after its request time; the rogue,
  // 0.2 s later, about the honest member's aircraft with a stamp 5 s early.
  At(9.8f);
  SendAs(kOtherMember, Record(otherOnHost.get(), clientOnHost.get(), 2, 8.4f));
  Deliver();
  At(10.0f);
  SendAs(kClientMember, Record(clientOnHost.get(), otherOnHost.get(), 2, 5.0f));
  Deliver();
  AsHost();
  const COrv7DFM_Arbitration::SRecord& honest = Arbitration().GetMemberRecord(kOtherMember, 0);
  ASSERT_EQ(honest.nState, COrv7DFM_Arbitration::kStatePending);
  ASSERT_EQ(ClientRecord().nState, COrv7DFM_Arbitration::kStatePending);
  // The rogue's request counts from its arrival: the honest one was earlier.
  EXPECT_FLOAT_EQ(COrv7DFM_Arbitration::GetOrderTime(ClientRecord()), 10.0f);
  Arbitration().Update();
  EXPECT_EQ(honest.nState, COrv7DFM_Arbitration::kStateGranted);
  EXPECT_EQ(ClientRecord().nState, COrv7DFM_Arbitration::kStatePending);
  // Its allowance is no more than a request sent a request life before it arrived.
  EXPECT_LE(ClientRecord().fLatency, 2.0f * COrv7DFM_Arbitration::GetRequestLife());
}

TEST_F(OnlineDfmHostileTest, ABotsEndReasonIsTakenOnlyFromTheMemberItChases) {
  AsHost();
  uint32_t uBot = 0, uPlayer = 0;
  COrv7ObjHandle h;
  h.Set(bot.get());
  std::memcpy(&uBot, &h, 4);
  h.Set(clientOnHost.get());
  std::memcpy(&uPlayer, &h, 4);
  // The bot chases the third member: the client's reason about its own aircraft is refused.
  bot->pTarget = otherOnHost.get();
  AsClient();
  const int32_t nReason = 2;
  COrv7MissionOnline::SendDfmEndReason(uBot, uPlayer, &nReason);
  EXPECT_EQ(Deliver(), 0);
  EXPECT_TRUE(bot->dfm.kinds.empty());
  AsHost();
  bot->dfm.m_hChaseTarget.Set(otherOnHost.get());
  bot->pTarget = clientOnHost.get();
  AsClient();
  COrv7MissionOnline::SendDfmEndReason(uBot, uPlayer, &nReason);
  EXPECT_EQ(Deliver(), 0);
  EXPECT_TRUE(bot->dfm.kinds.empty());
  // Once it chases the client's aircraft the reason is taken.
  AsHost();
  bot->dfm.m_hChaseTarget.Set(clientOnHost.get());
  AsClient();
  COrv7MissionOnline::SendDfmEndReason(uBot, uPlayer, &nReason);
  EXPECT_EQ(Deliver(), 1);
  ASSERT_EQ(bot->dfm.kinds.size(), 1u);
  EXPECT_EQ(bot->dfm.kinds[0], 11);
}

}  // namespace
