#include "online/MissionOnline.h"

#include <cstring>

#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"

namespace {

constexpr int32_t kMaxPacketType = 51;
constexpr int32_t kMembers = 16;

COrv7MissionOnline::PacketApply& ApplierOf(int32_t nType) {
  static COrv7MissionOnline::PacketApply s_apApply[kMaxPacketType + 1] = {};
  return s_apApply[nType];
}

// The payload size of the types whose layout this side knows; 0 for the others.
uint32_t PayloadSize(int32_t nType) {
  switch (nType) {
    case COrv7MissionOnline::kPacketDfmEndReason: return COrv7MissionOnline::kDfmEndReasonSize;
    case COrv7MissionOnline::kPacketDfmCircle: return COrv7MissionOnline::kDfmCircleSize;
    case COrv7MissionOnline::kPacketDfmData: return COrv7MissionOnline::kDfmDataSize;
    default: return 0;
  }
}

bool IsDfmType(int32_t nType) { return nType >= 18 && nType <= 21; }

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutF32(uint8_t* p, float f) {
  uint32_t v = 0;
  std::memcpy(&v, &f, sizeof(v));
  PutU32(p, v);
}

}  // namespace

std::vector<COrv7MissionOnline::SPacket>& COrv7MissionOnline::GetLoopback() {
  static std::vector<SPacket> s_packets;
  return s_packets;
}

COrv7MissionOnline::SPacket COrv7MissionOnline::NewLocalPacket(int32_t nType, int32_t nMember, uint32_t nSize) {
  SPacket p;
  p.nType = nType;
  p.nMember = nMember;
  p.nSender = GetLocalMember();
  p.fTime = g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f;
  p.nSize = nSize;
  return p;
}

void COrv7MissionOnline::SetPacketApply(int32_t nType, PacketApply pApply) {
  if (nType >= 1 && nType <= kMaxPacketType) ApplierOf(nType) = pApply;
}

COrv7MissionOnline::PacketApply COrv7MissionOnline::GetPacketApply(int32_t nType) {
  return nType >= 1 && nType <= kMaxPacketType ? ApplierOf(nType) : nullptr;
}

int32_t COrv7MissionOnline::ApplyReceived(std::vector<SPacket>& received) {
  std::vector<SPacket> records;
  records.swap(received);
  const bool bWasBlocked = s_bSendBlocked;
  s_bSendBlocked = true;
  int32_t nTaken = 0;
  for (const SPacket& p : records) {
    if (p.nSender < 0 || p.nSender >= kMembers || p.nSender == s_nLocalMember) continue;
    if (IsDfmType(p.nType) && s_bSyncBlocked) continue;
    const PacketApply pApply = GetPacketApply(p.nType);
    if (!pApply || p.nSize > kMaxPacketData) continue;
    const uint32_t nSize = PayloadSize(p.nType);
    if (nSize != 0 && p.nSize != nSize) continue;
    if (pApply(p.auData, p.nSize, p.fTime, p.nSender)) ++nTaken;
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

void COrv7MissionOnline::Reset() {
  ArbitrationQueue().nCount = 0;
  GetReceived().clear();
}

int32_t COrv7MissionOnline::Update(float /*fDelta*/) {
  SArbitrationQueue& q = ArbitrationQueue();
  if (!COrv7PlayMode::IsOnline()) {
    q.nCount = 0;
    GetReceived().clear();
    return 0;
  }
  if (!COrv7PlayMode::HasAuthority()) {
    for (size_t i = 0; i < q.nCount; ++i) SendDfmData(q.aauRecord[i], kToHost);
    q.nCount = 0;
  }
  return ApplyReceived(GetReceived());
}

void COrv7MissionOnline::SendDfmData(const void* pRecord, int32_t nMember) {
  if (!pRecord || s_bSendBlocked) return;
  SPacket p = NewLocalPacket(kPacketDfmData, nMember, kDfmDataSize);
  std::memcpy(p.auData, pRecord, kDfmDataSize);
  GetLoopback().push_back(p);
}

void COrv7MissionOnline::QueueCraArbitration(const void* pRecord) {
  constexpr size_t kCodeByte = 10;
  constexpr uint8_t kCancel = 28;
  if (!pRecord || s_bSendBlocked || COrv7PlayMode::HasAuthority()) return;
  if (static_cast<const uint8_t*>(pRecord)[kCodeByte] != kCancel) return;
  SArbitrationQueue& q = ArbitrationQueue();
  if (q.nCount >= kArbitrationQueueSize) return;
  std::memcpy(q.aauRecord[q.nCount++], pRecord, kDfmDataSize);
}

void COrv7MissionOnline::SendDfmEndReason(uint32_t uBotHandle, uint32_t uPlayerHandle, const int32_t* pnReason) {
  if (s_bSendBlocked) return;
  SPacket p = NewLocalPacket(kPacketDfmEndReason, kToHost, kDfmEndReasonSize);
  std::memcpy(p.auData, &uBotHandle, 4);
  std::memcpy(p.auData + 4, &uPlayerHandle, 4);
  p.auData[8] = 11;
  p.auData[9] = static_cast<uint8_t>(pnReason ? *pnReason : 0);
  GetLoopback().push_back(p);
}

void COrv7MissionOnline::WriteDfmCircleData(const SDfmCircleData& d, uint8_t* pOut) {
  PutU32(pOut, d.uHandle);
  pOut[4] = d.uKind;
  pOut[5] = pOut[6] = pOut[7] = 0;
  const float af[6] = {d.fAngle, d.fRollAngle, d.fDistance, d.fRadius, d.fLock, d.fTime};
  for (int i = 0; i < 6; ++i) PutF32(pOut + 8 + 4 * i, af[i]);
  PutU32(pOut + 32, static_cast<uint32_t>(d.nFlag));
}

void COrv7MissionOnline::SendDfmCircleData(const SDfmCircleData& data, int32_t nMember) {
  if (s_bSendBlocked) return;
  SPacket p = NewLocalPacket(kPacketDfmCircle, nMember, kDfmCircleSize);
  WriteDfmCircleData(data, p.auData);
  GetLoopback().push_back(p);
}
