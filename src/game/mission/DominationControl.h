// The domination battle's mission control as the HUD reads it: the team scores, three bases with
// their owner, capture progress and strength, the current base and the capture under way. Least
// form: no domination battle runs; the values stay as stored.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7Unit;
}

class COrv7DominationControl {
public:
  static constexpr int32_t kMaxPoints = 16;
  static constexpr int32_t kBases = 3;
  static constexpr uint32_t kTeamA = 0x40000000u;
  static constexpr uint32_t kTeamB = 0x20000000u;
  static constexpr uint32_t kNoTeam = 0x80000000u;

  struct SBase {
    uint32_t uOwnerTeam = kNoTeam;
    // Signed: towards team 0x20000000 positive, towards team 0x40000000 negative.
    float fProgress = 0.0f;
    int32_t bContested = 0;
    // The summed strength of the base's objects.
    float fStrength = 0.0f;
    float fMaxStrength = 0.0f;
  };

  // The score of a team word; 0 for a word that is neither team.
  int32_t GetScore(uint32_t uTeam) const {
    return uTeam == kTeamA ? m_anScore[0] : uTeam == kTeamB ? m_anScore[1] : 0;
  }
  // Null outside 0-2.
  const SBase* GetBase(int32_t n) const { return n >= 0 && n < kBases ? &m_aBases[n] : nullptr; }
  const SBase* GetCurrentBase() const { return GetBase(m_nCurrentBase); }

  int32_t m_anScore[2] = {0, 0};  // teams 0x40000000 and 0x20000000
  SBase m_aBases[kBases];
  int32_t m_nCurrentBase = -1;
  // The capture under way: its progress (seconds), its base index (-1 none) and whether the local
  // player's team is the one capturing.
  float m_fCaptureProgress = 0.0f;
  int32_t m_nCaptureIndex = -1;
  int32_t m_bOwnerFlag = 0;
  // The capture points: each a unit whose side word tells its owner (0x80000000 while neutral);
  // not owned.
  int32_t m_nPoints = 0;
  ORV::COrv7Unit* m_apPointUnits[kMaxPoints] = {};
  // Null outside 0 .. count - 1 (the count is kept within 0..16).
  ORV::COrv7Unit* GetPointUnit(int32_t n) const {
    return n >= 0 && n < m_nPoints && n < kMaxPoints ? m_apPointUnits[n] : nullptr;
  }
  // The rule's values.
  int32_t m_nScoreUnit = 1;
  float m_fCaptureTime = 10.0f;
  float m_fProgressLimit = 100.0f;
};
