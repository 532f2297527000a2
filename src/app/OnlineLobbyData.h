// The application's side of lobby data: the room's values it publishes on the lobby, and the
// search criteria it builds from the online-play manager's search conditions.
#pragma once
#include <cstdint>

namespace KELV {
struct CKelvSearchCriteria;
}

// The room values published on the lobby (online play reads them from the room's block).
struct SOrv7RoomLobbyValues {
  int32_t nCompatibility = 0;
  int32_t nEnableJoin = 0;
  int32_t nMissionId = 0;
  int32_t nStageId = 0;
  int32_t nEnableSkill = 0;
  int32_t nDlcCatalogNo = 0;
  int32_t nDlcMap = 0;
  int32_t nTimeLimit = 0;
  int32_t nDeathmatchRule = 0;
  int32_t nDeathmatchPoint = 0;
};

// Writes the values under their keys ("%d"); "DLC_MAP" and "TIME_LIMIT" unless the mission value
// is 3, "DEATHMATCH_RULE" and "DEATHMATCH_POINT" when it is 2. False when a write was refused.
bool PublishRoomLobbyData(uint64_t nLobbyId, const SOrv7RoomLobbyValues& v);

// The search conditions c0..c13 into the network library's criteria.
void BuildSearchCriteria(const int32_t (&c)[14], int32_t nCompatibility, KELV::CKelvSearchCriteria* pOut);
