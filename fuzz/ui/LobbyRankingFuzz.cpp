// Downloaded leaderboard entries through the online lobby: a board of entries from the input
// (scores, up to 64 details, persona names of any bytes, the player among them or not) read by
// the lobby's board read (around the player, by range or among friends), listed as the ranking
// window of a board kind from the input, moved by steps from the input, with every row, scroll
// and edge answer built. Row strings carry exactly their own separators, the cursor and top stay
// inside the loaded rows, the wanted start is -1 or a position, and the read always ends.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "online/NetworkError.h"
#include "save/LeaderboardFuzzBoard.h"
#include "save/platform/Ranking.h"
#include "steam/content.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"
#include "steam/sim_user_stats.h"
#include "ui/UiInputLevel.h"
#include "ui/online/UICtrlOnline.h"

namespace {

int32_t Send(COrv7UICtrlOnline& lobby, int32_t nId, std::initializer_list<int32_t> args) {
  SUIMovieValue a[6];
  int32_t n = 0;
  for (int32_t v : args) a[n++] = SUIMovieValue::Int(v);
  SUIMovieValue answer;
  lobby.OnMovieMessage(nullptr, nId, &answer, n, a);
  return answer.nValue;
}

size_t Count(const char* psz, char c) {
  size_t n = 0;
  for (; *psz != 0; ++psz) n += *psz == c ? 1 : 0;
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  leaderboardfuzz::Reader r = leaderboardfuzz::Begin(pData, nSize);
  leaderboardfuzz::FillBoard(r, "BOARD_KILL_RATIO_MS6");
  const int32_t nStart = r.Int();
  (void)r.Int();
  const int32_t nMode = r.Byte() % 4;  // 3: no such read
  const int32_t nKind = r.Byte() % 5;  // 4: no such kind
  const int32_t bAroundMe = r.Byte() & 1;

  {
    COrv7UICtrlOnline lobby;
    Send(lobby, 5021, {nMode, nStart, 6, 1, r.Int()});
    int32_t n = 0;
    for (int i = 0; i < 64 && n == 0; ++i) {
      SteamAPI_RunCallbacks();
      lobby.Update();
      n = Send(lobby, 5022, {});
    }
    if (n == 0 || lobby.GetCurrent() != 0) std::abort();
    Send(lobby, 5010, {nKind, bAroundMe});
    const COrv7UISelectListRanking& list = lobby.m_ranking;
    for (int nMove = 0; nMove < 12; ++nMove) {
      if (list.m_nCount > 0 && (!list.IsIndex(list.m_nCursor) || !list.IsIndex(list.m_nTop))) std::abort();
      if (list.m_nCount == 0 && (list.m_nCursor != 0 || list.m_nTop != 0)) std::abort();
      if (list.m_nRestoreCursor < -1) std::abort();
      char sz[128];
      for (int32_t k = -1; k <= 11; ++k) {
        lobby.BuildRankingRow(k, sz, sizeof sz);
        if (std::memchr(sz, 0, sizeof sz) == nullptr) std::abort();
        if (std::strcmp(sz, "larg0=undefined") == 0) continue;
        // Truncation may cut the tail, never add a separator.
        if (Count(sz, '&') > 6 || Count(sz, '=') > 7) std::abort();
      }
      const int32_t nThumb = list.GetThumbPosition();
      if (nThumb < -1 || nThumb > COrv7UISelectListRanking::kTrack) std::abort();
      for (int32_t e = 0; e <= 1; ++e)
        if (Send(lobby, 5014, {e}) >> 1 != 0) std::abort();
      Send(lobby, 5013, {});
      Send(lobby, 5011, {static_cast<int8_t>(r.Byte())});
    }
  }
  COrv7Ranking::Destroy();
  COrv7NetworkError::Destroy();
  g_nLobbyBusy = 0;
  return 0;
}
