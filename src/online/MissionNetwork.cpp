/*
 * Carries mission packets between the game and the session transport. The static Send hands a
 * packet to the active channel, which builds a record in its send queue and flushes the queue once
 * per Update; with no channel the packet lands in the loopback list. In the other direction
 * PollReceived fills the receive queue and ApplyReceived turns each record into a packet object
 * and applies it while sending is blocked. Initialize has to come first, because it attaches the
 * queues and picks the host or client side that the later calls branch on.
 */
#include "online/MissionNetwork.h"

#include <algorithm>
#include <cstring>

#include <cmath>

#include "game/mission/MissionManager.h"
#include "game/mission/MissionScore.h"
#include "game/mission/event/MissionEvent.h"
#include "net/KelvNetContext.h"
#include "net/KelvRoomParam.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "online/packets/FlowPayloads.h"
#include "online/packets/PacketAuthority.h"
#include "online/MissionOnline.h"
#include "online/packets/PacketCatalogue.h"
#include "online/rules/RewardPackets.h"

using ORV::OnlineGame::SPacketData;

namespace {

constexpr int32_t kMembers = 16;

// What the hub does not take (its sender, its form, its subject) is counted as refused.
bool ReceiveOnline(int32_t nType, const uint8_t* p, uint32_t n, float fTime, int32_t nSender) {
  // With no hub the packet is counted as refused too.
  COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
  return pHub && pHub->m_online.OnRemotePacket(nType, p, n, fTime, nSender) ? true
                                                                            : ORV::OnlineGame::RefusePacket(nType);
}

// The handler signature carries no type number, so the template bakes it in and each table entry
// gets its own function.
template <int32_t kType>
bool ReceiveType(const uint8_t* p, uint32_t n, float fTime, int32_t nSender) {
  return ReceiveOnline(kType, p, n, fTime, nSender);
}

// Gathers who sent the packet, who hosts and who this machine is, which the acceptance check needs
// to judge the sender.
ORV::OnlineGame::SFlowSenderView SenderView(int32_t nSender) {
  const ORV::OnlineGame::IOrv7JumpInWorld& w = ORV::OnlineGame::GetJumpInWorld();
  ORV::OnlineGame::SFlowSenderView v;
  v.nSender = nSender;
  v.nHost = w.GetHostPlayerNo();
  v.nOwn = w.GetOwnPlayerNo();
  v.bHere = w.HasAuthority();
  return v;
}

// Type 22: the end of the battle (kinds 4 and 5) starts the end countdown less the time the event
// took to arrive; the other kinds go to the hub.
bool ReceiveEvent(const uint8_t* p, uint32_t n, float fTime, int32_t nSender) {
  using namespace ORV::OnlineGame;
  // A payload too short to hold a kind gives -1 and so goes to the hub with the other kinds.
  const int32_t nKind = p && n >= 4 ? GetLE32(p) : -1;
  if (nKind != 4 && nKind != 5) return ReceiveOnline(22, p, n, fTime, nSender);
  if (n < kEventDataSize || !IsFlowPacketAccepted(22, p, n, SenderView(nSender))) return RefusePacket(22);
  const SEventData e = ReadEventData(p);
  const float fNow = g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f;
  // An event stamped 100.0 and handled at 100.3 gives 0.3 elapsed seconds, so the countdown starts
  // at 4.7 instead of 5. A stamp that is not finite counts as no delay.
  float fElapsed = std::isfinite(e.fTime) ? fNow - e.fTime : 0.0f;
  // Written as a negated test so that NaN becomes zero along with negative values, which appear
  // when the sender's clock runs ahead.
  if (!(fElapsed > 0.0f)) fElapsed = 0.0f;
  COrv7MissionOnline::StartEndCountdown(e.nKind == 5 ? 1 : 0, fElapsed);
  return true;
}

// Type 23: the host's scores, each a tenth on the wire; the hub counts them too.
bool ReceiveScore(const uint8_t* p, uint32_t n, float fTime, int32_t nSender) {
  using namespace ORV::OnlineGame;
  // The hub sees the packet before the checks below, and its answer is the result when they fail.
  const bool bHub = ReceiveOnline(23, p, n, fTime, nSender);
  if (!p || n < kScoreDataSize || !IsFlowPacketAccepted(23, p, n, SenderView(nSender))) return bHub;
  if (COrv7MissionScore* pScore = g_pMissionManager ? g_pMissionManager->GetMissionScore() : nullptr) {
    // 18 values of two bytes make up the 36 bytes that GetPayloadSize gives for type 23.
    uint16_t au[18];
    for (int i = 0; i < 18; ++i) au[i] = GetLE16(p + 2 * i);
    pScore->ApplyReceivedScores(au, &DecodeScoreValue, SenderView(nSender).nOwn);
  }
  return true;
}

// Type 35: a member's own airframe record, kept in the online game information.
bool ReceiveAirframe(const uint8_t* p, uint32_t n, float /*fTime*/, int32_t nSender) {
  using namespace ORV::OnlineGame;
  if (!IsFlowPacketAccepted(35, p, n, SenderView(nSender))) return RefusePacket(35);
  // The record starts 8 bytes into the payload and is filed under nSender, not under a number read
  // from the payload.
  COrv7OnlineGameInfo::GetInstance().SetAirframeRecord(nSender, p + 8);
  return true;
}

// Manoeuvres go to the hub's m_objOnline, unlike the types that pass through ReceiveOnline.
bool ReceiveManeuver(const uint8_t* p, uint32_t n, float /*fTime*/, int32_t nSender) {
  COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
  return pHub && pHub->m_objOnline.OnRemoteManeuver(p, n, nSender);
}

// A record its receiver refused (wrong authority, a field out of range), reported by its
// sender's member number and user.
void ReportRefusedRecord(int32_t nSender) {
  const KELV::CKelvRoomParam* pRoom = COrv7NetGame::GetActiveRoom();
  const KELV::CKelvRoomMember* m = pRoom ? pRoom->GetMember(nSender) : nullptr;
  // User 0 is reported when there is no room or the member has already left it.
  KELV::KelvNetRefuse(m ? m->GetUserId() : 0, nSender, "a mission packet its receiver refused");
}

struct Receiver {
  int32_t nType;
  COrv7MissionOnline::PacketApply pApply;
};

// The same table serves installing and removing, so a new type needs one entry here. Its number
// must lie within the range SetPacketApply accepts, or the entry is ignored.
constexpr Receiver kReceivers[] = {
    {22, ReceiveEvent}, {23, ReceiveScore}, {24, ReceiveManeuver},  {25, ReceiveType<25>},
    {26, ReceiveType<26>}, {27, ReceiveType<27>}, {28, ReceiveType<28>},  {29, ReceiveType<29>},
    {30, ReceiveType<30>}, {35, ReceiveAirframe}, {36, ReceiveType<36>},
    {37, ReceiveType<37>}, {38, ReceiveType<38>}, {40, ReceiveType<40>},
};

}  // namespace

// Used when no channel is active; an active channel takes its sizes from the packet catalogue.
// Zero means the type cannot be sent.
uint32_t COrv7MissionNetwork::GetPayloadSize(int32_t nType) {
  switch (nType) {
    case 3: case 4: case 25: case 33: case 34: case 36: case 37: case 40: return 4;
    case 30: return 2;
    case 41: return 6;
    case 13: case 15: case 28: case 39: return 8;
    case 18: return 10;
    case 5: case 26: case 27: return 12;
    case 20: return 16;
    case 21: case 22: case 24: return 20;
    case 10: return 22;
    case 11: return 110;
    case 38: return 24;
    case 35: return 32;
    case 16: case 23: return 36;
    case 29: return 44;
    case 17: return 56;
    case 14: return 80;
    default: return 0;
  }
}

bool COrv7MissionNetwork::Send(int32_t nType, const void* pPayload, size_t uSize, uint8_t uDestination) {
  if (COrv7MissionNetwork* pChannel = GetActive()) {
    const uint32_t nCatalogue = ORV::OnlineGame::GetPacketPayloadSize(nType);
    if (nCatalogue == 0 || !pPayload || uSize > nCatalogue || COrv7MissionOnline::IsSendBlocked()) return false;
    if (!pChannel->IsSendEnabled() || pChannel->IsOffline()) return false;
    // The member Send returns nothing, so success is read from the queue: a record dropped because
    // the queue is full leaves the count unchanged.
    const int32_t nQueued = pChannel->SendQueue().GetCount();
    pChannel->Send(pPayload, uSize, static_cast<uint8_t>(nType), uDestination);
    return pChannel->SendQueue().GetCount() > nQueued;
  }
  const uint32_t nSize = GetPayloadSize(nType);
  if (nSize == 0 || !pPayload || uSize > nSize || COrv7MissionOnline::IsSendBlocked()) return false;
  int32_t nMember;
  // Translates the destination byte into a member number: 0x43 becomes member 3, and so does 0x23
  // for types 10 and 11. The byte 0x40 itself means the host, which is why the member range starts
  // one above it.
  if (uDestination == kToAll) nMember = COrv7MissionOnline::kToAll;
  else if (uDestination == kToHost) nMember = COrv7MissionOnline::kToHost;
  else if (uDestination > kToHost && uDestination < kToHost + kMembers) nMember = uDestination - kToHost;
  else if (uDestination >= 0x20 && uDestination < 0x20 + kMembers && (nType == 10 || nType == 11)) nMember = uDestination - 0x20;
  else return false;
  // The record is given its type's full size even when the caller passes fewer bytes.
  COrv7MissionOnline::SPacket p = COrv7MissionOnline::NewLocalPacket(nType, nMember, nSize);
  std::memcpy(p.auData, pPayload, uSize);
  COrv7MissionOnline::GetLoopback().push_back(p);
  return true;
}

void COrv7MissionNetwork::InstallHubReceivers(bool bOn) {
  ORV::OnlineGame::COrv7JumpInControl::InstallReceivers(bOn);
  // On removal an entry is cleared when it still holds this table's function, so a handler
  // installed over it by other code survives.
  for (const Receiver& r : kReceivers) {
    if (bOn) COrv7MissionOnline::SetPacketApply(r.nType, r.pApply);
    else if (COrv7MissionOnline::GetPacketApply(r.nType) == r.pApply) COrv7MissionOnline::SetPacketApply(r.nType, nullptr);
  }
  // Support, points and quick messages check their sender, then reach the hub.
  COrv7RewardPackets::Install(bOn);
}

// ---------------------------------------------------------------------------------------------
// The channel of an online mission

COrv7MissionNetwork::COrv7MissionNetwork() { m_blocks.reserve(kBlockStackReserve); }

COrv7MissionNetwork::~COrv7MissionNetwork() {
  // Another channel may have become the active one since, and its pointer must stay.
  if (s_pActive == this) s_pActive = nullptr;
}

const ORV::OnlineGame::IOrv7MissionSession& COrv7MissionNetwork::Session() const {
  return m_pSession ? *m_pSession : ORV::OnlineGame::GetNetGameMissionSession();
}

void COrv7MissionNetwork::Initialize(bool bAuthority, bool bOnline, ORV::OnlineGame::IOrv7MissionLink* pLink,
                                     const ORV::OnlineGame::IOrv7MissionSession* pSession) {
  // The host and offline flags are replaced, while the send flag keeps its current value.
  m_uFlags = (m_uFlags & kFlagSendEnabled) | (bAuthority ? kFlagHost : 0u) | (bOnline ? 0u : kFlagOffline);
  // One block of 384 records serves both queues: the first 128 for sending, the other 256 for
  // receiving. A repeated call reuses it.
  if (!m_pStorage) m_pStorage = std::make_unique<SPacketData[]>(kSendQueueSize + kReceiveQueueSize);
  m_sendQueue.Attach(m_pStorage.get(), kSendQueueSize);
  m_receiveQueue.Attach(m_pStorage.get() + kSendQueueSize, kReceiveQueueSize);
  m_pSession = pSession;
  // The side not in use gets a null link, so just one of the two can reach the transport.
  m_server.SetLink(IsHostSide() ? pLink : nullptr);
  m_client.SetLink(IsHostSide() ? nullptr : pLink);
  if (pLink) pLink->Discard();
  s_pActive = this;
}

// Clears what belongs to one mission but keeps the side, the link and the session. Saved blocks go
// as well, so a later PopSendBlock finds an empty stack and changes nothing.
void COrv7MissionNetwork::Reset() {
  m_nSeenResult = 0;
  m_bOwnJoinStarted = false;
  for (uint32_t& n : m_auSent) n = 0;
  m_jumpInHost.Reset();
  m_jumpInClient.Reset();
  m_sendQueue.Clear();
  m_receiveQueue.Clear();
  m_blocks.clear();
  EnableSend();
}

void COrv7MissionNetwork::Send(const void* pPayload, size_t uSize, uint8_t uType, uint8_t uDestination) {
  if (!m_sendQueue.IsAttached() || !IsSendEnabled() || IsOffline() || uType == 0) return;
  // Built in the queue's next slot: the header and the type's payload are written, the payload
  // zero past the bytes given; the slot's bytes past the type's payload are never read (the wire
  // form and every reader take the type's payload size), so they are left as they were.
  SPacketData* pSlot = m_sendQueue.Reserve();
  if (!pSlot) return;
  SPacketData& r = *pSlot;
  r.uSender = static_cast<uint8_t>(Session().GetOwnPlayerNo());
  // Playing-only records reach a joining member too once the join control lets the type through.
  const bool bToJoining = GetJumpInControl()->CanSendToJoining(uType);
  r.uDestination = bToJoining ? static_cast<uint8_t>(uDestination & ~ORV::OnlineGame::kDestPlayingOnly) : uDestination;
  r.uType = uType;
  r.uReserved = 0;
  r.fTime = Session().GetMissionTime();
  // A four-byte type given two bytes gets two copied and two zeroed; given six, it keeps the first
  // four. The static Send rejects the longer case before it gets here.
  const size_t nPayload = std::min<size_t>(ORV::OnlineGame::GetPacketPayloadSize(uType), sizeof(r.auPayload));
  const size_t nGiven = pPayload ? std::min(uSize, nPayload) : 0;
  if (nGiven != 0) std::memcpy(r.auPayload, pPayload, nGiven);
  if (nGiven < nPayload) std::memset(r.auPayload + nGiven, 0, nPayload - nGiven);
  m_sendQueue.Commit();
  ++m_auSent[uType];
}

void COrv7MissionNetwork::EnableSend() {
  m_uFlags |= kFlagSendEnabled;
  m_nBlockReason = kReasonNone;
}

void COrv7MissionNetwork::DisableSend(int32_t nReason) {
  m_uFlags &= ~kFlagSendEnabled;
  m_nBlockReason = nReason;
}

// Blocks nest: each push saves whether sending was enabled before it, so the matching pop can
// bring that state back.
void COrv7MissionNetwork::PushSendBlock(int32_t nReason) {
  if (m_blocks.size() < kBlockStackReserve) m_blocks.push_back({static_cast<uint8_t>(IsSendEnabled() ? 1 : 0), nReason});
  DisableSend(nReason);
}

void COrv7MissionNetwork::PopSendBlock() {
  if (m_blocks.empty()) return;
  const SStoreParam top = m_blocks.back();
  m_blocks.pop_back();
  // Pushing reason 1 and then 5 from an enabled channel takes two pops to undo: the first leaves
  // sending blocked with reason 1, the second enables it. If sending was already disabled before
  // the first push, the last pop reports kReasonEmpty, since the earlier reason was not saved.
  if (top.bEnabled) EnableSend();
  else DisableSend(m_blocks.empty() ? kReasonEmpty : m_blocks.back().nReason);
}

void COrv7MissionNetwork::Update() {
  if (IsOffline()) return;
  const int32_t nResult = ORV::OnlineGame::GetJumpInWorld().GetBattleResult();
  // Acts on the change from zero to a result, so a result that stays set does not abort on each
  // frame.
  if (nResult != 0 && m_nSeenResult == 0) GetJumpInControl()->Abort();
  m_nSeenResult = nResult;
  if (!IsHostSide() && !m_bOwnJoinStarted) {
    const int32_t nOwn = Session().GetOwnPlayerNo();
    if (Session().GetMemberGameState(nOwn) == 5) {
      // Set before Start so that the join begins once, however long the member state stays at 5.
      // Reset clears it.
      m_bOwnJoinStarted = true;
      GetJumpInControl()->Start(nOwn);
    }
  }
  // Runs before the flush so that records the join step queues leave in the same frame.
  GetJumpInControl()->Update();
  Flush();
}

void COrv7MissionNetwork::Flush() {
  if (Session().IsRoomActive()) {
    if (IsHostSide()) {
      // Congestion is measured while the queue still holds this frame's records.
      m_server.MeasureCongestion(m_sendQueue);
      m_server.SendQueue(m_sendQueue, Session());
    } else {
      m_client.MeasureCongestion(m_sendQueue);
      m_client.SendQueue(m_sendQueue);
    }
  }
  // Also reached when the room is inactive: those records are dropped, not kept for a later frame.
  m_sendQueue.Clear();
}

int32_t COrv7MissionNetwork::PollReceived() {
  if (IsOffline() || !m_receiveQueue.IsAttached()) return 0;
  // The host passes its send queue as well because it relays records between members.
  return IsHostSide() ? m_server.PollReceived(m_receiveQueue, m_sendQueue, Session())
                      : m_client.PollReceived(m_receiveQueue, Session());
}

int32_t COrv7MissionNetwork::ApplyReceived() {
  // Handlers run the same game code that sends packets, and the block stops them from sending a
  // received change out again.
  PushSendBlock(kReasonApply);
  const int32_t nOwn = Session().GetOwnPlayerNo();
  int32_t nTaken = 0;
  while (!m_receiveQueue.IsEmpty()) {
    // Handlers cannot reach the receive queue, so the record stays in place until it is popped.
    const SPacketData& r = m_receiveQueue.At(0);
    // The packet object is built in this stack buffer, which avoids a heap allocation per record
    // and is why its destructor is called by hand below.
    alignas(std::max_align_t) uint8_t abObject[ORV::OnlineGame::kPacketObjectStorage];
    ORV::OnlineGame::IOrv7PacketData* p =
        r.uSender == nOwn ? nullptr : ORV::OnlineGame::ConstructOnlinePacketData(r, abObject, sizeof(abObject));
    if (p) {
      // Apply can return false without a refusal, so the serial is compared before and after to
      // report just the real ones.
      const uint32_t nRefusals = ORV::OnlineGame::GetPacketRefusalSerial();
      nTaken += p->Apply(r.fTime, r.uSender) ? 1 : 0;
      p->~IOrv7PacketData();
      if (ORV::OnlineGame::GetPacketRefusalSerial() != nRefusals) ReportRefusedRecord(r.uSender);
    }
    // Popped last because r refers to the queue's own slot. Records that were not applied are
    // popped too, so the loop ends.
    m_receiveQueue.PopFront();
  }
  PopSendBlock();
  return nTaken;
}

void COrv7MissionNetwork::DiscardReceived() {
  if (ORV::OnlineGame::IOrv7MissionLink* p = IsHostSide() ? m_server.GetLink() : m_client.GetLink()) p->Discard();
}
