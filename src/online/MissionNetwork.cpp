#include "online/MissionNetwork.h"

#include <cstring>

#include "game/mission/event/MissionEvent.h"
#include "online/MissionOnline.h"

namespace {

constexpr int32_t kMembers = 16;

bool ReceiveOnline(int32_t nType, const uint8_t* p, uint32_t n, float fTime, int32_t nSender) {
  COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
  return pHub && pHub->m_online.OnRemotePacket(nType, p, n, fTime, nSender);
}

template <int32_t kType>
bool ReceiveType(const uint8_t* p, uint32_t n, float fTime, int32_t nSender) {
  return ReceiveOnline(kType, p, n, fTime, nSender);
}

bool ReceiveManeuver(const uint8_t* p, uint32_t n, float /*fTime*/, int32_t nSender) {
  COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
  return pHub && pHub->m_objOnline.OnRemoteManeuver(p, n, nSender);
}

struct Receiver {
  int32_t nType;
  COrv7MissionOnline::PacketApply pApply;
};

constexpr Receiver kReceivers[] = {
    {22, ReceiveType<22>}, {23, ReceiveType<23>}, {24, ReceiveManeuver},  {25, ReceiveType<25>},
    {26, ReceiveType<26>}, {27, ReceiveType<27>}, {28, ReceiveType<28>},  {29, ReceiveType<29>},
    {30, ReceiveType<30>}, {33, ReceiveType<33>}, {34, ReceiveType<34>},  {36, ReceiveType<36>},
    {37, ReceiveType<37>}, {38, ReceiveType<38>}, {40, ReceiveType<40>},
};

}  // namespace

uint32_t COrv7MissionNetwork::GetPayloadSize(int32_t nType) {
  switch (nType) {
    case 3: case 25: case 33: case 34: case 36: case 37: case 40: return 4;
    case 30: return 2;
    case 41: return 6;
    case 13: case 15: case 28: case 39: return 8;
    case 18: return 10;
    case 5: case 26: case 27: return 12;
    case 20: return 16;
    case 21: case 22: case 24: return 20;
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
  const uint32_t nSize = GetPayloadSize(nType);
  if (nSize == 0 || !pPayload || uSize > nSize || COrv7MissionOnline::IsSendBlocked()) return false;
  int32_t nMember;
  if (uDestination == kToAll) nMember = COrv7MissionOnline::kToAll;
  else if (uDestination == kToHost) nMember = COrv7MissionOnline::kToHost;
  else if (uDestination > kToHost && uDestination < kToHost + kMembers) nMember = uDestination - kToHost;
  else return false;
  COrv7MissionOnline::SPacket p = COrv7MissionOnline::NewLocalPacket(nType, nMember, nSize);
  std::memcpy(p.auData, pPayload, uSize);
  COrv7MissionOnline::GetLoopback().push_back(p);
  return true;
}

void COrv7MissionNetwork::InstallHubReceivers(bool bOn) {
  for (const Receiver& r : kReceivers) {
    if (bOn) COrv7MissionOnline::SetPacketApply(r.nType, r.pApply);
    else if (COrv7MissionOnline::GetPacketApply(r.nType) == r.pApply) COrv7MissionOnline::SetPacketApply(r.nType, nullptr);
  }
}
