#include "online/MissionOnline.h"

#include <cstring>

namespace {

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

void COrv7MissionOnline::SendDfmData(const void* pRecord, int32_t nMember) {
  if (!pRecord) return;
  SPacket p;
  p.nType = kPacketDfmData;
  p.nMember = nMember;
  p.nSize = kDfmDataSize;
  std::memcpy(p.auData, pRecord, kDfmDataSize);
  GetLoopback().push_back(p);
}

void COrv7MissionOnline::QueueCraArbitration(const void* pRecord) {
  constexpr size_t kCodeByte = 10;
  constexpr uint8_t kCancel = 28;
  if (!pRecord || s_bSendBlocked || static_cast<const uint8_t*>(pRecord)[kCodeByte] != kCancel) return;
  SendDfmData(pRecord, kToHost);
}

void COrv7MissionOnline::SendDfmEndReason(uint32_t uBotHandle, uint32_t uPlayerHandle, const int32_t* pnReason) {
  SPacket p;
  p.nType = kPacketDfmEndReason;
  p.nMember = kToHost;
  p.nSize = kDfmEndReasonSize;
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
  SPacket p;
  p.nType = kPacketDfmCircle;
  p.nMember = nMember;
  p.nSize = kDfmCircleSize;
  WriteDfmCircleData(data, p.auData);
  GetLoopback().push_back(p);
}
