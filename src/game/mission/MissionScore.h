// The mission score: the local player's total, the two versus sides' totals and one entry per
// session member.
#pragma once
#include <cstdint>

// What the score reads of an object (resolved from its handle by the game).
struct SOrv7ScoreObject {
  static constexpr uint32_t kScoringAttribute = 0x800;
  static constexpr uint32_t kSideA = 0x20000000;
  static constexpr uint32_t kSideB = 0x40000000;
  uint32_t uSide = 0;
  uint32_t uAttributes = 0;
  int32_t nScoreValue = 0;
  bool bPlayer = false;
  // On the local player's side.
  bool bPlayerSide = false;
  // A session member's aircraft (member 0..15) and its aircraft category.
  int32_t nMember = -1;
  int32_t nCategory = 0;
};

class COrv7MissionScore {
public:
  static constexpr int32_t kPlayers = 16;
  struct Entry {
    int32_t nScore;
    int32_t nOther;
  };
  // The online battle tuning's versus kill values of the aircraft categories 0 to 3.
  static constexpr int32_t kVersusKillValues[4] = {100, 100, 50, 30};

  virtual ~COrv7MissionScore() = default;
  void Reset();
  void AddKill(const SOrv7ScoreObject& attacker, const SOrv7ScoreObject& victim);
  // Only with authority, for a member's aircraft: points truncated to a multiple of 10; returns
  // the amount applied (what brought the entry to 0 when it would go below).
  int32_t AddPlayerScore(const SOrv7ScoreObject& object, int32_t nPoints);
  void AddTotal(int32_t nPoints);
  int32_t GetPlayerScore(int32_t nIndex) const;
  // Entries 0 to 15, then side A and side B, decoded by the online layer's value decoder; the
  // local total becomes the local member's entry.
  void ApplyReceivedScores(const uint16_t (&au)[18], int32_t (*pfnDecode)(uint16_t), int32_t nLocalMember);

  int32_t m_nTotal = 0;
  int32_t m_nSideA = 0;
  int32_t m_nSideB = 0;
  Entry m_aPlayers[kPlayers] = {};
};
