// The leaderboard fuzz targets' input: a board of entries on the Steam stand-in (scores, up to
// 64 details, persona names of any bytes, the player among them or not, some of them friends).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <cstdlib>

#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"
#include "steam/sim_user_stats.h"

namespace leaderboardfuzz {

constexpr uint64_t kPlayer = 0x0110000100000999ull;

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() { return n ? (--n, *p++) : 0; }
  int32_t Int() {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u = (u << 8) | Byte();
    return static_cast<int32_t>(u);
  }
};

// The stand-in initialised once for the player, its callbacks, boards and friends cleared; the
// reader over the input.
inline Reader Begin(const uint8_t* pData, size_t nSize) {
  static const bool s_bInit = [] {
    steamsim::SetUserId(kPlayer);
    return SteamAPI_Init();
  }();
  if (!s_bInit) std::abort();
  steamsim::ResetCallbacks();
  steamsim::ResetUserStats();
  steamsim::ResetMatchmaking();
  return Reader{pData, nSize};
}

// Up to 99 entries on the named board, read from the input.
inline void FillBoard(Reader& r, const char* pszBoard) {
  const int nEntries = r.Byte() % 100;
  const int nPlayerAt = r.Byte() % 101;
  std::vector<uint64_t> friends;
  for (int i = 0; i < nEntries; ++i) {
    const uint64_t uUser = i == nPlayerAt ? kPlayer : 0x0110000100300000ull + uint64_t(i);
    int32_t d[64];
    const int nDetails = r.Byte() % 65;
    for (int k = 0; k < nDetails; ++k) d[k] = r.Int();
    const int32_t nScore = r.Int();
    const size_t nName = r.Byte() % 200;
    std::string name;
    for (size_t k = 0; k < nName; ++k) name += static_cast<char>(r.Byte() | 1);
    steamsim::SetPersonaName(uUser, name.c_str());
    if (r.Byte() & 1) friends.push_back(uUser);
    steamsim::SetLeaderboardEntry(pszBoard, uUser, nScore, d, nDetails);
  }
  steamsim::SetFriends(friends);
}

}  // namespace leaderboardfuzz
