/*
 * Runs the online part of a mission. Each Update advances the timers, sends what is due, flushes
 * the channel and then applies what has arrived through the handler registered for its type.
 * Outgoing records go to the active channel, or to a loopback list when there is none. Queues,
 * timers and the owned channel live in function-local statics, and Reset must put the mission's
 * share of them back to their starting values before the next mission. Sending is blocked while
 * received records are applied, so a handler does not echo them.
 */
#include "online/MissionOnline.h"

#include <cstring>

#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "online/MissionNetwork.h"
#include "online/NetGame.h"
#include "online/rules/RewardPackets.h"
#include "online/mission/ObjSendInterval.h"

namespace {

constexpr int32_t kMaxPacketType = 51;
constexpr int32_t kMembers = 16;

// Does not check the index; SetPacketApply and GetPacketApply let through 1 to 51 and leave slot 0
// unused.
COrv7MissionOnline::PacketApply& ApplierOf(int32_t nType) {
  static COrv7MissionOnline::PacketApply s_apApply[kMaxPacketType + 1] = {};
  return s_apApply[nType];
}

// The payload size of the types whose layout this side knows; 0 for the others.
uint32_t PayloadSize(int32_t nType) {
  // Zero means no fixed size is checked in ApplyPacket, so the handlers of those types have to
  // check the length themselves.
  switch (nType) {
    case COrv7MissionOnline::kPacketDfmEndReason: return COrv7MissionOnline::kDfmEndReasonSize;
    case COrv7MissionOnline::kPacketDfmCircle: return COrv7MissionOnline::kDfmCircleSize;
    case COrv7MissionOnline::kPacketDfmData: return COrv7MissionOnline::kDfmDataSize;
    default: return 0;
  }
}

// These types are the ones ApplyPacket turns away while s_bSyncBlocked is set.
bool IsDfmType(int32_t nType) { return nType >= 18 && nType <= 21; }

// Lowest byte first, whatever the machine's own order: 0x11223344 is written as 44 33 22 11.
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutF32(uint8_t* p, float f) {
  uint32_t v = 0;
  std::memcpy(&v, &f, sizeof(v));
  PutU32(p, v);
}

// A record to the running channel when there is one, else to the loopback list.
void Emit(const COrv7MissionOnline::SPacket& p) {
  if (COrv7MissionNetwork* pChannel = COrv7MissionNetwork::GetActive()) {
    uint8_t uDest;
    // Circle data uses the bare member number as its destination, other types add 0x40: member 3
    // becomes 0x03 or 0x43. A member outside 0 to 15 drops the record.
    if (p.nMember == COrv7MissionOnline::kToAll) uDest = 0xE0;
    else if (p.nMember == COrv7MissionOnline::kToHost) uDest = 0x40;
    else if (p.nMember < 0 || p.nMember >= kMembers) return;
    else if (p.nType == COrv7MissionOnline::kPacketDfmCircle) uDest = static_cast<uint8_t>(p.nMember);
    else uDest = static_cast<uint8_t>(0x40 + p.nMember);
    pChannel->Send(p.auData, p.nSize, static_cast<uint8_t>(p.nType), uDest);
    return;
  }
  COrv7MissionOnline::GetLoopback().push_back(p);
}

}  // namespace

std::vector<COrv7MissionOnline::SPacket>& COrv7MissionOnline::GetLoopback() {
  static std::vector<SPacket> s_packets;
  return s_packets;
}

// Stamps the local member and the mission time, or 0 when there is no mission manager. The caller
// still has to write the payload.
COrv7MissionOnline::SPacket COrv7MissionOnline::NewLocalPacket(int32_t nType, int32_t nMember, uint32_t nSize) {
  SPacket p;
  p.nType = nType;
  p.nMember = nMember;
  p.nSender = GetLocalMember();
  p.fTime = g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f;
  p.nSize = nSize;
  return p;
}

// A null handler removes the type's entry, and types out of range are ignored.
void COrv7MissionOnline::SetPacketApply(int32_t nType, PacketApply pApply) {
  if (nType >= 1 && nType <= kMaxPacketType) ApplierOf(nType) = pApply;
}

COrv7MissionOnline::PacketApply COrv7MissionOnline::GetPacketApply(int32_t nType) {
  return nType >= 1 && nType <= kMaxPacketType ? ApplierOf(nType) : nullptr;
}

bool COrv7MissionOnline::ApplyPacket(int32_t nType, const uint8_t* pPayload, uint32_t nSize, float fSentTime,
                                     int32_t nSender) {
  if (IsDfmType(nType) && s_bSyncBlocked) return false;
  const PacketApply pApply = GetPacketApply(nType);
  if (!pApply || !pPayload) return false;
  const uint32_t nTypeSize = PayloadSize(nType);
  if (nTypeSize != 0 && nSize != nTypeSize) return false;
  return pApply(pPayload, nSize, fSentTime, nSender);
}

int32_t COrv7MissionOnline::ApplyReceived(std::vector<SPacket>& received) {
  std::vector<SPacket> records;
  // The list is emptied before any handler runs, so records added meanwhile wait for the next call
  // and cannot disturb this loop.
  records.swap(received);
  // The old value is restored afterwards, not false, so a block set by the caller outlasts this
  // call.
  const bool bWasBlocked = s_bSendBlocked;
  s_bSendBlocked = true;
  int32_t nTaken = 0;
  for (const SPacket& p : records) {
    if (p.nSender < 0 || p.nSender >= kMembers || p.nSender == s_nLocalMember) continue;
    // A size beyond the record's buffer would let a handler read past it.
    if (p.nSize > kMaxPacketData) continue;
    if (ApplyPacket(p.nType, p.auData, p.nSize, p.fTime, p.nSender)) ++nTaken;
  }
  s_bSendBlocked = bWasBlocked;
  return nTaken;
}

std::vector<COrv7MissionOnline::SPacket>& COrv7MissionOnline::GetReceived() {
  static std::vector<SPacket> s_packets;
  return s_packets;
}

bool COrv7MissionOnline::Receive(const SPacket& packet) {
  std::vector<SPacket>& q = GetReceived();
  // When the list is full the new packet is dropped and the older ones stay.
  if (q.size() >= kReceiveCapacity) return false;
  q.push_back(packet);
  return true;
}

namespace {

struct SArbitrationQueue {
  uint8_t aauRecord[COrv7MissionOnline::kArbitrationQueueSize][COrv7MissionOnline::kDfmDataSize] = {};
  size_t nCount = 0;
};

SArbitrationQueue& ArbitrationQueue() {
  static SArbitrationQueue s_queue;
  return s_queue;
}

}  // namespace

size_t COrv7MissionOnline::GetQueuedArbitrationCount() { return ArbitrationQueue().nCount; }

namespace {

// A pending order of -1 means nothing to send. The constructor has to write it because 0 is a
// valid value.
struct SMissionQueues {
  int32_t anPendingOrder[COrv7MissionOnline::kPendingUnits];
  uint8_t aauImpact[COrv7MissionOnline::kArmsImpactQueueSize][COrv7MissionOnline::kArmsImpactSize] = {};
  size_t nImpacts = 0;
  COrv7MissionOnline::STimer aTimer[COrv7MissionOnline::kTimerCount];
  SMissionQueues() {
    for (int32_t& n : anPendingOrder) n = -1;
  }
};

SMissionQueues& Queues() {
  static SMissionQueues s_queues;
  return s_queues;
}

constexpr float kEndCountdownSeconds = 5.0f;
constexpr int32_t kEventData = 22;
constexpr uint32_t kEventDataSize = 20;
constexpr int32_t kUnitOrderUpdate = 4;
constexpr int32_t kArmsImpact = 17;
constexpr size_t kImpactFlagByte = 52;

// Byte 0 holds the code and bytes 4 to 7 the mission time; the rest stays zero. ReceiveEvent uses
// that time to take the travel delay off its countdown.
void SendEventCode(int32_t nCode) {
  uint8_t ab[kEventDataSize] = {};
  const float fTime = g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f;
  ab[0] = static_cast<uint8_t>(nCode);
  std::memcpy(ab + 4, &fTime, sizeof(fTime));
  COrv7MissionNetwork::Send(kEventData, ab, sizeof(ab), 0xE0);
}

}  // namespace

// Bit 1 has to be set for the timer to move, bit 4 holds it and bit 2 makes it count up. A
// countdown with 0.01 left and a step of 0.016 stops at exactly 0 and clears bit 1, which is how
// Update sees that it has ended.
void COrv7MissionOnline::STimer::Advance(float dt) {
  if ((uFlags & 1u) == 0 || (uFlags & 4u) != 0) return;
  if (uFlags & 2u) {
    fValue += dt;
  } else {
    fValue -= dt;
    if (fValue <= 0.0f) {
      fValue = 0.0f;
      uFlags &= ~1u;
    }
  }
}

COrv7MissionOnline::STimer& COrv7MissionOnline::GetTimer(int32_t n) {
  // An index out of range falls back to timer 0, so the reference is valid for any argument.
  return Queues().aTimer[n >= 0 && n < kTimerCount ? n : 0];
}

namespace {

// The channel keeps a plain pointer to the link. Members are destroyed in reverse order, so the
// link, declared first, outlives the channel.
struct SOwnedChannel {
  std::unique_ptr<ORV::OnlineGame::IOrv7MissionLink> pLink;
  std::unique_ptr<COrv7MissionNetwork> pChannel;
};

SOwnedChannel& OwnedChannel() {
  static SOwnedChannel s_channel;
  return s_channel;
}

}  // namespace

void COrv7MissionOnline::Release() {
  SOwnedChannel& o = OwnedChannel();
  // Channel before link, for the same reason.
  o.pChannel.reset();
  o.pLink.reset();
}

void COrv7MissionOnline::Initialize() {
  Release();
  if (!COrv7PlayMode::IsOnline()) return;
  const bool bHost = COrv7PlayMode::HasAuthority();
  SOwnedChannel& o = OwnedChannel();
  o.pLink.reset(ORV::OnlineGame::NewSessionModeLink(bHost));
  // Without a link no channel is made, and packets then go to the loopback list.
  if (!o.pLink) return;
  o.pChannel = std::make_unique<COrv7MissionNetwork>();
  o.pChannel->Initialize(bHost, true, o.pLink.get());
}

void COrv7MissionOnline::Reset() {
  if (COrv7MissionNetwork* pChannel = COrv7MissionNetwork::GetActive()) pChannel->Reset();
  ArbitrationQueue().nCount = 0;
  GetReceived().clear();
  SMissionQueues& q = Queues();
  // A fresh object brings the pending orders back to -1, empties the impact queue and resets the
  // timers in one step.
  q = SMissionQueues();
  // Timer 0 is left out because it belongs to the end countdown.
  for (int32_t i = 1; i <= 20; ++i) q.aTimer[i].Start(0.0f, true);
  s_uFlags = 0;
  s_bStopped = false;
  if (ORV::OnlineGame::IOrv7ObjectStateWorld* pWorld = GetObjectStateWorld()) GetObjectStateSender().Reset(*pWorld);
}

namespace {

ORV::OnlineGame::IOrv7ObjectStateWorld* g_pObjectStateWorld = nullptr;

// Passes object states on as packet types 10 and 11. They use the 0x20 range of destinations, so
// member 3 is sent as 0x23.
class CChannelStateSink final : public ORV::OnlineGame::IOrv7ObjectStateSink {
public:
  void SendState(const ORV::OnlineGame::SObjForecastSerialize& s, int32_t n) override {
    COrv7MissionNetwork::Send(10, &s, sizeof(s), static_cast<uint8_t>(0x20 + n));
  }
  void SendBatch(const ORV::OnlineGame::SObjForecastHostAllControlNpc& b, int32_t n) override {
    COrv7MissionNetwork::Send(11, &b, sizeof(b), static_cast<uint8_t>(0x20 + n));
  }
};

}  // namespace

// The world is not owned here. Passing null detaches it, and SendObjectStates then does nothing.
void COrv7MissionOnline::SetObjectStateWorld(ORV::OnlineGame::IOrv7ObjectStateWorld* pWorld) {
  g_pObjectStateWorld = pWorld;
  if (pWorld) GetObjectStateSender().Reset(*pWorld);
}

ORV::OnlineGame::IOrv7ObjectStateWorld* COrv7MissionOnline::GetObjectStateWorld() { return g_pObjectStateWorld; }

ORV::OnlineGame::COrv7ObjectStateSender& COrv7MissionOnline::GetObjectStateSender() {
  static ORV::OnlineGame::COrv7ObjectStateSender s_sender;
  return s_sender;
}

float COrv7MissionOnline::GetMemberSendInterval(int32_t n) { return GetObjectStateSender().GetMemberInterval(n); }

int32_t COrv7MissionOnline::SendObjectStates() {
  if (!g_pObjectStateWorld || s_bSendBlocked) return 0;
  CChannelStateSink sink;
  return GetObjectStateSender().Send(*g_pObjectStateWorld, sink);
}

void COrv7MissionOnline::StartEndCountdown(int32_t nOutcome, float fElapsed) {
  // Outcome 1 travels as code 5 and any other as code 4, the reverse of the mapping in
  // ReceiveEvent. A machine without authority just starts its own timer.
  if (COrv7PlayMode::HasAuthority()) SendEventCode(nOutcome == 1 ? 5 : 4);
  StartCountdown(nOutcome, fElapsed);
}

void COrv7MissionOnline::StartCountdown(int32_t nOutcome, float fElapsed) {
  // The first outcome wins: a later call cannot change it or restart the timer.
  if (IsEndCountdownRunning()) return;
  s_uFlags |= nOutcome == 1 ? 2u : 1u;
  const float fLeft = kEndCountdownSeconds - fElapsed;
  // 0.3 elapsed seconds leave 4.7; 6 would leave less than nothing, so the timer starts at 0.
  Queues().aTimer[0].Start(fLeft > 0.0f ? fLeft : 0.0f, false);
}

// Holds one value per unit, so several changes within a frame go out as the latest one. Changes
// made while sending is blocked are not recorded, which keeps received orders from being sent
// back.
void COrv7MissionOnline::SetPendingUnitOrder(int32_t nUnit, int32_t nValue) {
  if (nUnit < 0 || nUnit >= kPendingUnits || s_bSendBlocked) return;
  if (COrv7MissionNetwork* p = COrv7MissionNetwork::GetActive(); p && !p->IsSendEnabled()) return;
  Queues().anPendingOrder[nUnit] = nValue;
}

void COrv7MissionOnline::SendUnitOrderUpdates(int32_t nUnitCount) {
  if (!COrv7PlayMode::HasAuthority()) return;
  SMissionQueues& q = Queues();
  for (int32_t i = 0; i < nUnitCount && i < kPendingUnits; ++i) {
    // Unit 5 with value 215 goes out as the bytes 5, 0, 2, 15.
    const int32_t v = q.anPendingOrder[i];
    if (v == -1) continue;
    // Unit number (16 bits), then the value's hundreds and its remainder.
    uint8_t ab[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(v / 100),
                     static_cast<uint8_t>(v % 100)};
    COrv7MissionNetwork::Send(kUnitOrderUpdate, ab, sizeof(ab), 0xE0);
    q.anPendingOrder[i] = -1;
  }
}

void COrv7MissionOnline::SendArmsImpact(const uint8_t* pRecord) {
  // Bit 0x08 marks a record that has been through here, so a marked one is not sent again. The bit
  // is set on a copy and the caller's record stays as it was.
  if (!pRecord || (pRecord[kImpactFlagByte] & 0x08) != 0) return;
  uint8_t ab[kArmsImpactSize];
  std::memcpy(ab, pRecord, sizeof(ab));
  ab[kImpactFlagByte] |= 0x08;
  COrv7MissionNetwork::Send(kArmsImpact, ab, sizeof(ab), 0xE0);
}

// Holds the impact until the next Update, which sends it with bit 0x10 set. Once the queue is
// full, further impacts are dropped.
void COrv7MissionOnline::QueueArmsImpact(const uint8_t* pRecord) {
  SMissionQueues& q = Queues();
  if (!pRecord || q.nImpacts >= kArmsImpactQueueSize) return;
  std::memcpy(q.aauImpact[q.nImpacts++], pRecord, kArmsImpactSize);
}

int32_t COrv7MissionOnline::Update(float fDelta) {
  SArbitrationQueue& q = ArbitrationQueue();
  // Anything queued while offline is thrown away, so it cannot surface when online play begins.
  if (!COrv7PlayMode::IsOnline()) {
    q.nCount = 0;
    GetReceived().clear();
    return 0;
  }
  SMissionQueues& mq = Queues();
  // Timers move before the countdown check below, so an end reached in this frame is reported in
  // this frame.
  for (STimer& t : mq.aTimer) t.Advance(fDelta);
  SendObjectStates();
  SendUnitOrderUpdates(kPendingUnits);
  COrv7RewardPackets::PacedSend(fDelta);
  for (size_t i = 0; i < mq.nImpacts; ++i) {
    uint8_t ab[kArmsImpactSize];
    std::memcpy(ab, mq.aauImpact[i], sizeof(ab));
    ab[kImpactFlagByte] |= 0x10;
    COrv7MissionNetwork::Send(kArmsImpact, ab, sizeof(ab), 0xE0);
  }
  mq.nImpacts = 0;
  // Queued arbitration records go from a machine without authority to the host.
  if (!COrv7PlayMode::HasAuthority()) {
    for (size_t i = 0; i < q.nCount; ++i) SendDfmData(q.aauRecord[i], kToHost);
    q.nCount = 0;
  }
  COrv7MissionNetwork* pChannel = COrv7MissionNetwork::GetActive();
  // Flushes the send queue, so it has to follow the sends above for them to leave in this frame.
  if (pChannel) pChannel->Update();
  if (IsEndCountdownRunning() && !mq.aTimer[0].IsRunning()) {
    const int32_t nEvent = (s_uFlags & 2u) ? 1 : 0;
    // Cleared before the sink is called, so the end is reported once and the sink may start
    // another countdown.
    s_uFlags &= ~3u;
    if (s_pEventSink) s_pEventSink(nEvent);
  }
  if (!pChannel) return ApplyReceived(GetReceived());
  pChannel->PollReceived();
  // Records from the channel and those handed in through Receive are both applied and counted
  // together.
  const int32_t nTaken = pChannel->ApplyReceived() + ApplyReceived(GetReceived());
  // Whatever the poll left on the link is dropped and does not carry over to the next frame.
  pChannel->DiscardReceived();
  return nTaken;
}

// pRecord must point to at least kDfmDataSize bytes, since that many are copied without a length
// to check against.
void COrv7MissionOnline::SendDfmData(const void* pRecord, int32_t nMember) {
  if (!pRecord || s_bSendBlocked || s_bStopped) return;
  SPacket p = NewLocalPacket(kPacketDfmData, nMember, kDfmDataSize);
  std::memcpy(p.auData, pRecord, kDfmDataSize);
  Emit(p);
}

void COrv7MissionOnline::QueueCraArbitration(const void* pRecord) {
  constexpr size_t kCodeByte = 10;
  constexpr uint8_t kCancel = 28;
  if (!pRecord || s_bSendBlocked || s_bStopped || COrv7PlayMode::HasAuthority()) return;
  // Just records whose byte 10 holds 28 are queued; others are ignored. Update later sends the
  // queue to the host.
  if (static_cast<const uint8_t*>(pRecord)[kCodeByte] != kCancel) return;
  SArbitrationQueue& q = ArbitrationQueue();
  if (q.nCount >= kArbitrationQueueSize) return;
  std::memcpy(q.aauRecord[q.nCount++], pRecord, kDfmDataSize);
}

void COrv7MissionOnline::SendDfmEndReason(uint32_t uBotHandle, uint32_t uPlayerHandle, const int32_t* pnReason) {
  if (s_bSendBlocked || s_bStopped) return;
  SPacket p = NewLocalPacket(kPacketDfmEndReason, kToHost, kDfmEndReasonSize);
  // The two handles fill bytes 0 to 7, byte 8 is fixed at 11 and byte 9 takes the low eight bits
  // of the reason, or 0 when none is given.
  std::memcpy(p.auData, &uBotHandle, 4);
  std::memcpy(p.auData + 4, &uPlayerHandle, 4);
  p.auData[8] = 11;
  p.auData[9] = static_cast<uint8_t>(pnReason ? *pnReason : 0);
  Emit(p);
}

// Fills 36 bytes, which pOut must have room for: the handle at 0, the kind at 4, three zero bytes,
// six floats from 8 to 31 and the flag at 32. Writing field by field keeps the layout independent
// of the struct's padding.
void COrv7MissionOnline::WriteDfmCircleData(const SDfmCircleData& d, uint8_t* pOut) {
  PutU32(pOut, d.uHandle);
  pOut[4] = d.uKind;
  pOut[5] = pOut[6] = pOut[7] = 0;
  const float af[6] = {d.fAngle, d.fRollAngle, d.fDistance, d.fRadius, d.fLock, d.fTime};
  for (int i = 0; i < 6; ++i) PutF32(pOut + 8 + 4 * i, af[i]);
  PutU32(pOut + 32, static_cast<uint32_t>(d.nFlag));
}

void COrv7MissionOnline::SendDfmCircleData(const SDfmCircleData& data, int32_t nMember) {
  if (s_bSendBlocked || s_bStopped) return;
  SPacket p = NewLocalPacket(kPacketDfmCircle, nMember, kDfmCircleSize);
  WriteDfmCircleData(data, p.auData);
  Emit(p);
}
