// What the leaderboards and the statistics report read of the online session.
#include "app/SaveHooks.h"

#include "app/OnlineGlue.h"
#include "game/mission/PlayMode.h"
#include "net/KelvNetwork2.h"
#include "net/KelvRoomParam.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "save/platform/Ranking.h"
#include "save/platform/StatsReport.h"
#include "steam/content.h"

namespace {

KELV::CKelvRoomParam* Room() {
  CKelvNetwork2* pNetwork = COrv7NetGame::GetNetwork();
  KELV::CKelvRoomParam* pRoom = pNetwork != nullptr ? pNetwork->GetRoom() : nullptr;
  return pRoom != nullptr && pRoom->Exists() ? pRoom : nullptr;
}

constexpr int32_t kJoined = 16;

bool RoomMember(int32_t i, int32_t* pnStatus, uint64_t* puUserId, uint8_t* pbFlag) {
  KELV::CKelvRoomParam* pRoom = Room();
  const KELV::CKelvRoomMember* pMember = pRoom != nullptr && i >= 0 && i < 16 ? pRoom->GetMember(i) : nullptr;
  if (pMember == nullptr) return false;
  *pnStatus = pMember->m_nStatus;
  *puUserId = pMember->GetUserId();
  // The user record's own flag byte is not carried by the room member here: a joined member counts.
  *pbFlag = pMember->m_nStatus == kJoined ? 1 : 0;
  return true;
}

bool InJoinedRoom() {
  KELV::CKelvRoomParam* pRoom = Room();
  if (pRoom == nullptr || SteamUser() == nullptr) return false;
  const uint64_t uOwn = SteamUser()->GetSteamID();
  for (int32_t i = 0; i < 16; ++i) {
    const KELV::CKelvRoomMember* p = pRoom->GetMember(i);
    if (p != nullptr && p->m_nStatus == kJoined && p->GetUserId() == uOwn) return true;
  }
  return false;
}

// The mission's board number: an online play by a versus rule is the online versus battle (10000,
// the total and kill-ratio boards); the mission record's own number is not read (no field of the
// record holds it yet), so every other mission has no board.
int32_t RankingNumber(int32_t nMissionId) {
  return nMissionId != 0 && COrv7PlayMode::IsOnline() && COrv7PlayMode::IsVersusRules() ? 10000 : 0;
}

}  // namespace

void InstallPlatformServiceHooks() {
  SOrv7RankingWorld ranking;
  ranking.pfnRankingNumber = RankingNumber;
  ranking.pfnRoomMember = RoomMember;
  ranking.pfnInJoinedRoom = InJoinedRoom;
  ranking.pfnResetFriendQuery = [] { COrv7FriendListQuery::GetInstance().Reset(); };
  SetRankingWorld(ranking);
  SOrv7StatsReportWorld report;
  report.pfnOwnMember = [] { return COrv7OnlineGameInfo::GetInstance().m_nOwnMember; };
  SetStatsReportWorld(report);
}
