/*
 * Writes a room's values to its lobby as decimal text, and turns search conditions into filters on
 * the same values. Both directions branch alike on the mission value: 3 leaves out the DLC map and
 * time limit, 2 adds the two deathmatch values.
 */
#include "app/OnlineLobbyData.h"

#include <cstdio>

#include "net/KelvSteamNetwork0.h"
#include "steam/matchmaking.h"

namespace {
bool Put(uint64_t nLobby, const char* pszKey, int32_t n) {
  // The longest value, -2147483648, needs 12 bytes with its terminator.
  char sz[16];
  std::snprintf(sz, sizeof(sz), "%d", n);
  return SteamMatchmaking()->SetLobbyData(nLobby, pszKey, sz);
}

// Filter key indexes of the library's key table.
enum : int32_t {
  kMatchingVer = 5,
  kMissionId = 9,
  kEnableJoin = 10,
  kTimeLimit = 12,
  kStageId = 16,
  kEnableSkill = 17,
  kDeathmatchRule = 18,
  kDeathmatchPoint = 19,
  kDlcCatalogNo = 21,
  kDlcMap = 22,
};
}  // namespace

bool PublishRoomLobbyData(uint64_t nLobbyId, const SOrv7RoomLobbyValues& v) {
  bool b = Put(nLobbyId, "MATCHING_VER", v.nCompatibility);
  // The write stands left of the && so that it still runs after an earlier refusal, while b stays
  // false.
  b = Put(nLobbyId, "ENABLE_JOIN", v.nEnableJoin) && b;
  b = Put(nLobbyId, "MISSION_ID", v.nMissionId) && b;
  b = Put(nLobbyId, "STAGE_ID", v.nStageId) && b;
  b = Put(nLobbyId, "ENABLE_SKILL", v.nEnableSkill) && b;
  b = Put(nLobbyId, "DLC_CATALOG_NO", v.nDlcCatalogNo) && b;
  if (v.nMissionId != 3) {
    b = Put(nLobbyId, "DLC_MAP", v.nDlcMap) && b;
    b = Put(nLobbyId, "TIME_LIMIT", v.nTimeLimit) && b;
  }
  if (v.nMissionId == 2) {
    b = Put(nLobbyId, "DEATHMATCH_RULE", v.nDeathmatchRule) && b;
    b = Put(nLobbyId, "DEATHMATCH_POINT", v.nDeathmatchPoint) && b;
  }
  return b;
}

void BuildSearchCriteria(const int32_t (&c)[14], int32_t nCompatibility, KELV::CKelvSearchCriteria* pOut) {
  if (pOut == nullptr) return;
  KELV::CKelvSearchCriteria& r = *pOut;
  r = KELV::CKelvSearchCriteria();
  r.nOption = uint8_t(c[0]);
  const int32_t m = c[1];
  r.anValue[0] = m == 1 ? 18 : m == 2 ? 20 : m == 3 ? 21 : m == 4 ? 19 : 0;
  r.anValue[1] = 3;
  auto add = [&](int32_t nKey, int32_t nCompare, int32_t nValue) {
    // The filter record takes the value before the comparison, the reverse of the parameters. A
    // mission value of 2 gives the most filters, 11, within the limit of 16.
    if (r.nFilterCount < 16) r.aFilter[r.nFilterCount++] = {nKey, nValue, nCompare};
  };
  // A zero condition keeps its filter but swaps the comparison for 3: c[3] = 0 gives key 16, value
  // 0, comparison 3, while c[3] = 5 keeps comparison 2.
  auto unlessZero = [](int32_t nValue, int32_t nCompare) { return nValue == 0 ? 3 : nCompare; };
  add(kMatchingVer, 2, nCompatibility);
  add(kMissionId, 2, c[1]);
  add(kEnableJoin, 2, 0);
  add(kStageId, unlessZero(c[3], 2), c[3]);
  add(kEnableSkill, unlessZero(c[9], 2), c[9]);
  add(kDlcCatalogNo, 1, c[12]);
  if (m != 3) {
    add(kDlcMap, unlessZero(c[13], 2), c[13]);
    // The time limit gets two filters under one key, each with its own comparison and condition.
    add(kTimeLimit, 1, c[5]);
    add(kTimeLimit, 0, c[6]);
  }
  if (m == 2) {
    add(kDeathmatchRule, unlessZero(c[10], 2), c[10]);
    add(kDeathmatchPoint, unlessZero(c[11], 2), c[11]);
  }
}
