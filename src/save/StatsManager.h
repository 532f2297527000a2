// The statistics manager's achievement-progress list as the mission script adds to it. Least
// form: the event hooks and battle points are not built; the list is only kept.
#pragma once
#include <cstdint>
#include <vector>

#include "save/progression/LevelDataBase.h"
#include "save/progression/UnlockList.h"

class COrv7StatsManager {
public:
  static constexpr int32_t kNameSize = 128;
  struct AchievementRecord {
    char szName[kNameSize];
    int32_t nValue;
    int32_t nKey;
    int32_t nExtra;
  };

  // Built on first use.
  static COrv7StatsManager& GetInstance();
  COrv7LevelDataBase& GetLevelDataBase() { return m_levelDataBase; }
  COrv7UnlockDataBase& GetUnlockDataBase() { return m_unlockDataBase; }
  // Kept unless a record of the same key is listed; the name is cut to 127 characters (null is
  // an empty name). False when nothing was added.
  bool AddAchievementRecord(const char* pszName, int32_t nValue, int32_t nKey, int32_t nExtra);
  void Clear() { m_records.clear(); }
  // The local player's DFM launches from the inner circle.
  void CountDfmLaunch() { ++m_nDfmLaunches; }

  // The battle royal's gauge value of a player slot (0 outside 0-15) and the rule's limit.
  float GetGaugeValue(int32_t nPlayer) const { return nPlayer >= 0 && nPlayer < 16 ? m_afGauge[nPlayer] : 0.0f; }
  float m_afGauge[16] = {};
  float m_fGaugeLimit = 0.0f;
  // The rule enables the gauge (nothing enables it yet).
  int32_t m_bGaugeEnabled = 0;

  std::vector<AchievementRecord> m_records;
  int32_t m_nDfmLaunches = 0;
  COrv7LevelDataBase m_levelDataBase;
  COrv7UnlockDataBase m_unlockDataBase;

  // Earned entries the medal pages show: kind 1 medals, 3 packed titles, 4 emblems, others as
  // they are.
  struct EarnedEntry {
    int32_t nKind;
    int32_t nValue;
  };
  std::vector<EarnedEntry> m_earned;
  // The skills that can be bought: those the online record shows and does not own (state 1).
  std::vector<int32_t> m_purchasable;
  void RebuildPurchasableSkills();
  // The valid skills the online record owns, in id order.
  void ListOwnedSkills(std::vector<int32_t>* pOut) const;
  // Buys the skill when the statistics record's points reach its cost: owned (state 2), mark
  // cleared, points reduced, list rebuilt. 0 when not bought, else 1 when the list did not
  // shrink and -1 when it did.
  int32_t AcquireSkill(int32_t nSkill);
};

// The platform's achievement service: unlocks achievement 0..49 (others are ignored). Least
// form: there is no platform service; the unlocked numbers are kept as bits.
void UnlockAchievement(int32_t nNumber);
bool IsAchievementUnlocked(int32_t nNumber);
void ResetUnlockedAchievements();
