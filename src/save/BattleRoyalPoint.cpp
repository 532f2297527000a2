#include "save/BattleRoyalPoint.h"

namespace {

int32_t* Points() {
  static int32_t s_anPoints[COrv7BattleRoyalPoint::kPlayers] = {};
  return s_anPoints;
}

bool InRange(int32_t n) { return n >= 0 && n < COrv7BattleRoyalPoint::kPlayers; }

}  // namespace

int32_t COrv7BattleRoyalPoint::GetPoint(int32_t nPlayer) { return InRange(nPlayer) ? Points()[nPlayer] : 0; }

void COrv7BattleRoyalPoint::SetPoint(int32_t nPlayer, int32_t nPoint) {
  if (InRange(nPlayer)) Points()[nPlayer] = nPoint;
}

int32_t COrv7BattleRoyalPoint::GetRank(int32_t nPlayer) {
  if (!InRange(nPlayer)) return 0;
  int32_t nRank = 1;
  for (int32_t i = 0; i < kPlayers; ++i)
    if (Points()[i] > Points()[nPlayer]) ++nRank;
  return nRank;
}

int32_t COrv7BattleRoyalPoint::FindPlayerByRank(int32_t nRank) {
  for (int32_t i = 0; i < kPlayers; ++i)
    if (GetRank(i) == nRank) return i;
  return -1;
}

void COrv7BattleRoyalPoint::Clear() {
  for (int32_t i = 0; i < kPlayers; ++i) Points()[i] = 0;
}
