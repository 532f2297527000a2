// The battle-royal points of the session's players (slots 0 to 15). Least form: the scoring that
// adds points is not built; every player holds what was stored, 0 at first.
#pragma once
#include <cstdint>

class COrv7BattleRoyalPoint {
public:
  static constexpr int32_t kPlayers = 16;
  // 0 for a slot outside 0-15.
  static int32_t GetPoint(int32_t nPlayer);
  static void SetPoint(int32_t nPlayer, int32_t nPoint);
  // 1 + the number of players with more points; 0 for a slot outside 0-15.
  static int32_t GetRank(int32_t nPlayer);
  // The first slot of that rank, -1 when none holds it.
  static int32_t FindPlayerByRank(int32_t nRank);
  static void Clear();
};
