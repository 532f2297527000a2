/*
 * Converts between the room settings and the 19-byte record shown to searching players, and holds
 * the table of property names. Packing cuts each value to its bit field; unpacking checks the
 * lengths, then rebuilds the search block's values from the same offsets.
 */
#include "online/netgame/SessionInfo.h"

#include <cstring>

#include "online/netgame/RoomSettings.h"

const char* const SessionPropertyNames[kSessionPropertyCount] = {
    "NONE",           "GAME_MODE",         "SESSION_STATUS",      "DLC_ENABLE",
    "PLAYER_LEVEL",   "MATCHING_VER",      "PLAYER_LEVEL_MAX",    "PLAYER_LEVEL_MIN",
    "NATION_ID",      "MISSION_ID",        "ENABLE_JOIN",         "SUBRULE_ID",
    "TIME_LIMIT",     "PLAYER_NUM",        "TIME_LIMIT_MAX",      "TIME_LIMIT_MIN",
    "STAGE_ID",       "ENABLE_SKILL",      "DEATHMATCH_RULE",     "DEATHMATCH_POINT",
    "MAX_EARN_POINTS", "DLC_CATALOG_NO",   "DLC_MAP",             "RANKEDPOINTS",
    "SCORE",          "XUID",              "TOTAL_ONLINE_KILL",   "TOTAL_ONLINE_DEATH",
    "TOTAL_ONLINE_KILL_OLD", "TOTAL_ONLINE_DEATH_OLD", "AIRCRAFT_ID", "LAST_INCREASE_SCORE",
    "GAME_DIFFICULTY",
};

int32_t PackRoomParameters(uint8_t* pOut, const SOrv7RoomSettings& s, const SOrv7SessionInfoExtra& x) {
  std::memset(pOut, 0, kSessionInfoSize);
  // Bits 0 to 2 hold the rule, 3 to 8 the mission, 9 to 14 the time limit and 15 the skills. Rule
  // 2, mission 5, limit 10 with skills in use gives 2 + 40 + 5120 + 32768 = 37930.
  const uint32_t uWord = (uint32_t(s.nRule) & 7u) | ((uint32_t(s.nMission) & 0x3Fu) << 3) |
                         ((uint32_t(s.nTimeLimit) & 0x3Fu) << 9) | (s.nSkills == 1 ? 0x8000u : 0u);
  std::memcpy(pOut, &uWord, 4);
  pOut[4] = uint8_t(int8_t(x.nMinutesLeft));
  if (s.nRule == 2) {
    const bool bRule1 = s.nRoyaleRule == 1;
    // The target travels as a step count of 0 to 3, in thousands under royale rule 1 and in tens
    // otherwise. A target of 3000 under rule 1 gives 3 steps, so byte 5 is 1 + 6 = 7.
    const uint32_t uPoints = uint32_t(s.nRoyaleTarget / (bRule1 ? 1000 : 10)) & 3u;
    pOut[5] = uint8_t((bRule1 ? 1u : 0u) | (uPoints << 1));
  }
  pOut[9] = uint8_t(s.nSetting60);
  std::memcpy(pOut + 10, &x.nLinkQuality, 2);
  pOut[12] = uint8_t((uint32_t(s.nCatalog) & 0x7Fu) | (s.nContentMap == 1 ? 0x80u : 0u));
  std::memcpy(pOut + 16, &x.nProfileByte, 2);
  pOut[18] = x.nMemberByte;
  return kSessionInfoSize;
}

bool UnpackRoomParameters(uint8_t* pBlock, uint32_t nBlockSize, const uint8_t* p, uint32_t nLength) {
  // A peer's record is taken only at its exact length.
  if (pBlock == nullptr || p == nullptr || nLength != uint32_t(kSessionInfoSize) ||
      nBlockSize < sizeof(SOrv7SessionSearchBlock))
    return false;
  // Working on a copy allows a block at any alignment, and nSize and nReserved go back unchanged.
  SOrv7SessionSearchBlock b;
  std::memcpy(&b, pBlock, sizeof b);
  uint32_t uWord;
  std::memcpy(&uWord, p, 4);
  const int32_t nMode = int32_t(uWord & 7u);
  b.nRule = nMode >= 1 && nMode <= 4 ? nMode : 0;
  if (b.nRule == 2) {
    b.nRoyaleRule = (p[5] & 1u) != 0 ? 1 : 2;
    b.nRoyaleTarget = int32_t((p[5] >> 1) & 3u) * (b.nRoyaleRule == 1 ? 1000 : 10);
  } else {
    b.nRoyaleRule = b.nRoyaleTarget = 0;
  }
  b.nMission = int32_t((uWord >> 3) & 0x3Fu);
  b.nTimeLimit = int32_t((uWord >> 9) & 0x3Fu);
  // The signed cast brings 0xFF back as -1, the mark for no running battle.
  b.nMinutesLeft = int8_t(p[4]);
  b.nSkills = (uWord & 0x8000u) != 0 ? 1 : 2;
  b.nSetting60 = p[9];
  uint16_t nLink;
  std::memcpy(&nLink, p + 10, 2);
  b.nLink = nLink;
  b.nCatalog = p[12] & 0x7F;
  b.nContentMap = (p[12] & 0x80u) != 0 ? 1 : 2;
  uint16_t nProfile;
  std::memcpy(&nProfile, p + 16, 2);
  b.nProfileByte = nProfile;
  b.nMemberByte = p[18];
  std::memcpy(pBlock, &b, sizeof b);
  return true;
}
