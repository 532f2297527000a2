/*
 * Keeps the running scores, with every addition held at zero or above. AddKill decides what a kill
 * is worth: under mission rules the points go straight to the total, otherwise AddPlayerScore
 * books them on the member's entry and passes the applied amount on to the totals.
 * ApplyReceivedScores overwrites entries and totals alike.
 */
#include "game/mission/MissionScore.h"

#include "game/mission/PlayMode.h"
#include "save/Property.h"

namespace {
// With 30 left and -50 to add, v is -20, so n becomes 0 and -30 is returned. The 64-bit sum cannot
// overflow before it is clamped.
int32_t AddFloor0(int32_t& n, int32_t nPoints) {
  const int64_t v = static_cast<int64_t>(n) + nPoints;
  if (v < 0) {
    const int32_t nApplied = -n;
    n = 0;
    return nApplied;
  }
  n = v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
  return nPoints;
}
}  // namespace

void COrv7MissionScore::Reset() {
  m_nTotal = m_nSideA = m_nSideB = 0;
  for (Entry& e : m_aPlayers) e = Entry{0, 0};
}

void COrv7MissionScore::AddTotal(int32_t nPoints) { AddFloor0(m_nTotal, nPoints); }

int32_t COrv7MissionScore::AddPlayerScore(const SOrv7ScoreObject& object, int32_t nPoints) {
  if (!COrv7PlayMode::HasAuthority()) return 0;
  if (object.nMember < 0 || object.nMember >= kPlayers) return 0;
  // Division truncates toward zero, so 57 gives 50 and -57 gives -50.
  const int32_t nApplied = AddFloor0(m_aPlayers[object.nMember].nScore, nPoints / 10 * 10);
  if (object.bPlayer) AddFloor0(m_nTotal, nApplied);
  if (object.uSide == SOrv7ScoreObject::kSideA) AddFloor0(m_nSideA, nApplied);
  if (object.uSide == SOrv7ScoreObject::kSideB) AddFloor0(m_nSideB, nApplied);
  return nApplied;
}

int32_t COrv7MissionScore::GetPlayerScore(int32_t nIndex) const {
  return nIndex >= 0 && nIndex < kPlayers ? m_aPlayers[nIndex].nScore : 0;
}

void COrv7MissionScore::AddKill(const SOrv7ScoreObject& attacker, const SOrv7ScoreObject& victim) {
  if (!(victim.uAttributes & SOrv7ScoreObject::kScoringAttribute) || attacker.uSide == victim.uSide) return;
  if (COrv7PlayMode::IsMissionRules()) {
    if (!attacker.bPlayerSide) return;
    const bool bNoScore = COrv7Property::GetInstance().GetCurrentPlay().nLevel == 4;
    AddTotal(bNoScore ? 0 : victim.nScoreValue);
    return;
  }
  int32_t nPoints = victim.nScoreValue;
  // A member's aircraft counts by category, 50 for category 2, instead of by its own score value.
  if (victim.nMember >= 0)
    nPoints = victim.nCategory >= 0 && victim.nCategory < 4 ? kVersusKillValues[victim.nCategory] : 0;
  AddPlayerScore(attacker, nPoints);
}

void COrv7MissionScore::ApplyReceivedScores(const uint16_t (&au)[18], int32_t (*pfnDecode)(uint16_t),
                                           int32_t nLocalMember) {
  auto decode = [&](uint16_t u) { return pfnDecode ? pfnDecode(u) : static_cast<int32_t>(u); };
  for (int32_t i = 0; i < kPlayers; ++i) m_aPlayers[i].nScore = decode(au[i]);
  m_nSideA = decode(au[16]);
  m_nSideB = decode(au[17]);
  const int32_t n = GetPlayerScore(nLocalMember);
  m_nTotal = n < 0 ? 0 : n;
}
