/*
 * Packs the room settings into bit fields of a 14-byte record and reads them back; the member
 * limit and closed flag pass to and from the room only while it is active. Values are cut to the
 * width of their field, bytes 6 and 10 to 12 stay zero, and settings without a field keep their
 * old value on reading.
 */
#include "online/netgame/RoomSettings.h"

#include <cstring>

#include "net/KelvRoomParam.h"

int32_t PackLobbyRecord(uint8_t* pOut, const SOrv7RoomSettings& s, const KELV::CKelvRoomParam* pRoom) {
  std::memset(pOut, 0, kLobbyRecordSize);
  const bool bActive = pRoom != nullptr && pRoom->IsActive();
  pOut[0] = static_cast<uint8_t>(s.nRule);
  pOut[1] = static_cast<uint8_t>(s.nMission);
  pOut[2] = static_cast<uint8_t>(s.nTimeLimit);
  if (bActive) pOut[3] = static_cast<uint8_t>(pRoom->m_nMaxMembers & 0x1F);
  uint8_t b4 = static_cast<uint8_t>(s.nSetting28 & 3);
  if (s.nBots != 0) b4 |= 1u << 2;
  if (s.nTeamRoom & 1) b4 |= 1u << 3;
  if (s.nSkills == 1) b4 |= 1u << 4;
  if (s.nRoyaleRule == 2) b4 |= 1u << 5;
  if (bActive && pRoom->m_bClosed != 0) b4 |= 1u << 6;
  pOut[4] = b4;
  pOut[5] = static_cast<uint8_t>((s.nCatalog & 0x3F) | (s.nContentMap & 3) << 6);
  pOut[7] = static_cast<uint8_t>(s.nRoyaleTarget);
  pOut[8] = static_cast<uint8_t>(s.nRoyaleTarget >> 8);
  // Two bits a class, class A lowest: limits 0, 1, 2, 3 give 0 + 4 + 32 + 192 = 228.
  pOut[9] = static_cast<uint8_t>((s.anClassLimit[0] & 3) | (s.anClassLimit[1] & 3) << 2 | (s.anClassLimit[2] & 3) << 4 |
                                 (s.anClassLimit[3] & 3) << 6);
  pOut[13] = static_cast<uint8_t>(s.nSetting60);
  return kLobbyRecordSize;
}

void UnpackLobbyRecord(SOrv7RoomSettings& s, const uint8_t* p, KELV::CKelvRoomParam* pRoom) {
  s.nRule = p[0];
  s.nMission = p[1];
  s.nTimeLimit = p[2];
  s.nSetting28 = p[4] & 3;
  s.nBots = (p[4] >> 2) & 1;
  s.nTeamRoom = (p[4] >> 3) & 1;
  // One bit carries a two-way choice, so a packed value other than 1 comes back as 2.
  s.nSkills = (p[4] & (1u << 4)) ? 1 : 2;
  s.nRoyaleRule = (p[4] & (1u << 5)) ? 2 : 1;
  s.nCatalog = p[5] & 0x3F;
  s.nContentMap = p[5] >> 6;
  s.nRoyaleTarget = p[7] | p[8] << 8;
  for (int i = 0; i < 4; ++i) s.anClassLimit[i] = (p[9] >> (2 * i)) & 3;
  s.nSetting60 = p[13];
  if (pRoom != nullptr && pRoom->IsActive()) {
    pRoom->m_bClosed = (p[4] >> 6) & 1;
    pRoom->m_nMaxMembers = p[3] & 0x1F;
  }
}
