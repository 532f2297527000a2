// Peers' mission packets with any sender fed to the hub's online parts: events (battle end,
// clear), scores (18 values), captures, domination records, aircraft changes and their ends,
// lines, respawns, radio play, manoeuvres and DFM data, and the member operations with fuzzed
// member numbers, on a host and on a client. Each payload is copied to a buffer of its own size,
// so a read past it is caught. What only the host may send is refused from anyone else, a
// domination request counts only for its sender's own team, and the member records keep their
// states.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"

namespace {

void Check(bool b) {
  if (!b) std::abort();
}

constexpr int32_t kTypes[] = {22, 23, 24, 25, 26, 27, 28, 29, 30, 33, 34, 36, 37, 38, 40};

bool HostOnly(int32_t nType) {
  return nType == 22 || nType == 23 || nType == 25 || nType == 26 || nType == 28 || nType == 33 || nType == 38 ||
         nType == 40;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 2) return 0;
  COrv7MissionEventServices& s = COrv7MissionEventServices::Get();
  s.Clear();
  const bool bHost = pData[0] & 1;
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | ((pData[0] & 2) ? COrv7PlayMode::kMissionRules : 0u),
                          (bHost ? COrv7PlayMode::kHost : COrv7PlayMode::kClient) |
                              ((pData[0] & 4) ? COrv7PlayMode::kJoinInProgress : 0u));
  s.m_nOwnPlayerNo = bHost ? 0 : 1 + (pData[1] & 7);
  s.m_nRoomState = pData[1] >> 6;
  for (int32_t n = 0; n < 16; ++n) {
    s.m_aMembers[n].nState = (pData[1] + n) & 3;
    s.m_aMembers[n].nSide = n & 1;
    s.m_aMembers[n].nPlacement = n;
  }
  COrv7MissionEvent* pHub = COrv7MissionEvent::Create();
  size_t i = 2;
  // Records: a selector, a sender, a size and that many payload bytes.
  while (i + 3 <= nSize) {
    const uint8_t uSelect = pData[i];
    const int32_t nSender = static_cast<int8_t>(pData[i + 1]);
    const size_t nLength = pData[i + 2];
    i += 3;
    const size_t nTake = nLength < nSize - i ? nLength : nSize - i;
    std::vector<uint8_t> payload(pData + i, pData + i + nTake);
    i += nTake;
    const uint8_t* p = payload.empty() ? nullptr : payload.data();
    const int32_t nValue = payload.size() >= 4 ? static_cast<int32_t>(payload[0] | payload[1] << 8 |
                                                                      payload[2] << 16 | payload[3] << 24)
                                               : nSender;
    COrv7MissionOnlineEvent& online = pHub->m_online;
    switch (uSelect % 27) {
      case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12:
      case 24: case 25: {
        const int32_t nType = kTypes[uSelect % 15];
        const size_t nSent = s.m_packets.size();
        const bool bTaken = online.OnRemotePacket(nType, p, payload.size(), 0.5f, nSender);
        // Event kind 7 (a DD skip vote) reaches the host from any member.
        const bool bVote = nType == 22 && payload.size() >= 4 && p[0] == 7 && p[1] == 0 && p[2] == 0 && p[3] == 0;
        if (HostOnly(nType) && nSender != 0 && !(bVote && bHost)) Check(!bTaken);
        if (nType == 27 && bTaken) {
          Check(bHost && payload.size() == 12);
          uint32_t uTeam = 0;
          std::memcpy(&uTeam, p + 8, 4);
          Check(uTeam == ((s.m_aMembers[nSender].nSide == 0) ? 0x20000000u : 0x40000000u));
        }
        if (nType == 29 && bTaken && !bHost) Check(s.m_packets.size() == nSent);
        break;
      }
      case 13: pHub->m_onlineDfm.OnRemoteDfmData(p, payload.size(), 0.25f, nSender); break;
      case 14: online.OnMemberJoined(nValue); break;
      case 15: online.OnMemberNotice(nValue); break;
      case 16: online.RemoveMember(nValue); break;
      case 17: online.OnMemberLeaving(nValue); break;
      case 18: online.OnAircraftChangeEnd(nValue, nSender); break;
      case 19: online.OnBattleEnd(nValue); break;
      case 20:
        if (payload.size() >= 36) online.SendScoreRecord(p, nSender);
        if (payload.size() >= 36) online.OnNetScoreB(p);
        break;
      case 21:
        if (payload.size() >= 4) online.OnSimpleCommRadio(p);
        if (payload.size() >= 4) online.OnRadioPlayData(p);
        break;
      case 22: {
        COrv7MissionOnlineEvent::Domination r;
        r.nPoint = nSender;
        r.uTeam = static_cast<uint32_t>(nValue);
        online.OnDominationCapture(r);
        online.OnDominationUpdate(r);
        online.OnDominationRequest(r);
        break;
      }
      default: online.SyncMembers(); break;
    }
    Check(s.GetHudNoticeCount() <= COrv7MissionOnlineEvent::kMaxHudNotices);
    for (int32_t n = 0; n < 16; ++n) Check(s.m_aMembers[n].nState >= 0 && s.m_aMembers[n].nState <= 3);
  }
  for (const COrv7MissionEventServices::Packet& pk : s.m_packets) Check(pk.payload.size() <= 56);
  COrv7MissionEvent::Destroy();
  s.Clear();
  COrv7PlayMode::Setup();
  return 0;
}
