#include "online/MissionOnline.h"

#include <cstring>

std::vector<COrv7MissionOnline::SPacket>& COrv7MissionOnline::GetLoopback() {
  static std::vector<SPacket> s_packets;
  return s_packets;
}

void COrv7MissionOnline::SendDfmData(const void* pRecord, int32_t nMember) {
  if (!pRecord) return;
  SPacket p;
  p.nType = kPacketDfmData;
  p.nMember = nMember;
  std::memcpy(p.auData, pRecord, kDfmDataSize);
  GetLoopback().push_back(p);
}
