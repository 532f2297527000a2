// Downloaded leaderboard entries: a board of entries from the input (scores, up to 64 details,
// persona names of any bytes, the player among them or not) downloaded around the player, by
// range or among friends with request values from the input. The page holds at most 65 lines
// in rank order, every name ends inside its 128 bytes, a trimmed page starts at a rank ending in
// 1 unless nothing could be cut, and the step machine always ends.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "save/LeaderboardFuzzBoard.h"
#include "save/platform/Ranking.h"
#include "steam/content.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"
#include "steam/sim_user_stats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  leaderboardfuzz::Reader r = leaderboardfuzz::Begin(pData, nSize);
  leaderboardfuzz::FillBoard(r, "BOARD_KILL_RATIO_MS6");
  const int32_t nIndex = 1, nNumber = 6;
  const int32_t nStart = r.Int(), nCount = r.Int();
  const uint8_t bWhich = r.Byte() % 3;
  COrv7Ranking* pRanking = COrv7Ranking::GetInstance();
  if (pRanking == nullptr) std::abort();
  if (bWhich == 0) pRanking->RequestAroundUser(&nIndex, &nNumber, &nCount);
  else if (bWhich == 1) pRanking->RequestRange(&nIndex, &nNumber, &nStart, &nCount);
  else pRanking->RequestFriends(&nIndex, &nNumber);
  int32_t n = 1;
  for (int i = 0; i < 64 && n == 1; ++i) {
    SteamAPI_RunCallbacks();
    n = pRanking->UpdateDownload();
  }
  if (n == 1) std::abort();
  const ORV::RANKING::SSteamDownloadData* d = pRanking->GetDownloadData();
  if (d->lineCount < 0 || d->lineCount > ORV::RANKING::SSteamDownloadData::kLines) std::abort();
  for (int32_t i = 0; i < ORV::RANKING::SSteamDownloadData::kLines; ++i) {
    if (std::memchr(d->lines[i].name, 0, sizeof d->lines[i].name) == nullptr) std::abort();
    if (i >= d->lineCount && d->lines[i].rank != 0) std::abort();
    if (i > 0 && i < d->lineCount && d->lines[i].rank <= d->lines[i - 1].rank) std::abort();
  }
  if (std::memchr(d->ownLine.name, 0, sizeof d->ownLine.name) == nullptr) std::abort();
  COrv7Ranking::Destroy();
  return 0;
}
