// The statistics manager: the level and unlock tables for the whole process, the mission's
// game statistics, and the events of a running mission, which count only while the mission
// manager exists, its state is not in the in-game menu, the play is no replay and counting is
// not suspended. Also the achievement-progress list as the mission script adds to it.
#pragma once
#include <cstdint>
#include <vector>

#include "save/progression/GameStats.h"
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
  COrv7StatsManager() = default;
  ~COrv7StatsManager() { End(); }
  COrv7StatsManager(const COrv7StatsManager&) = delete;
  COrv7StatsManager& operator=(const COrv7StatsManager&) = delete;
  COrv7LevelDataBase& GetLevelDataBase() { return m_levelDataBase; }
  COrv7UnlockDataBase& GetUnlockDataBase() { return m_unlockDataBase; }
  // The start-up data load's tables (either may be null); a bad table loads as empty.
  void SetTables(const void* pLevels, uint32_t uLevelsSize, const void* pUnlocks, uint32_t uUnlocksSize);
  void Load(const void* pLevels, uint32_t uLevelsSize, const void* pUnlocks, uint32_t uUnlocksSize) {
    SetTables(pLevels, uLevelsSize, pUnlocks, uUnlocksSize);
  }
  // The framework's "Stats" step.
  void Begin();
  void BeginMission() { Begin(); }
  void Restart(bool bFromCheckpoint);
  void Update(float fDt);
  void End();
  void EndMission() { End(); }
  void SetSuspended(int32_t n) { m_nSuspended = n; }
  COrv7GameStats* GetGameStats() { return m_pGameStats; }
  // The counting guard.
  bool CanCount() const;

  // Mission events (each counts only under the guard but the two slot clears).
  void OnSortie();
  void OnRespawn();
  void OnKill(const SOrv7KillFacts& facts);
  void OnObjectDestroyed(bool bPlayerAircraft, bool bOtherPlayer, uint32_t uFlags, bool bDfmTarget);
  void OnPlayerFire(int32_t nOwnerSlot, bool bOwnerIsPlayer, int32_t nWeaponId, int32_t nSlotMatch);
  void OnIntercept(bool bOwnerIsPlayer, bool bIntercepted);
  void OnDirectShoot();
  void OnDfmStart();
  void OnAttackCounter();
  void OnDefenseCounter();
  void OnAvoidance();
  void OnAsmStart();
  void OnJumpInDfm();
  void OnJumpInAsm();
  void OnFocusSuccess();
  void OnCheckpoint();
  void OnMissionClear();
  void OnMissionEnd() {}
  void OnBattleEnd(int32_t nOutcome);
  void OnResultReceived(const int32_t* anOwnMvp);
  void OnTeamEvent() {}
  void OnPlayerLeft(int32_t nSlot);
  void OnPlayerDropped(int32_t nSlot) { OnPlayerLeft(nSlot); }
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
  COrv7GameStats* m_pGameStats = nullptr;
  int32_t m_nSuspended = 0;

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
