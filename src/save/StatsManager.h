// The statistics manager: the level and unlock tables for the whole process, the mission's
// game statistics, and the events of a running mission, which count only while the mission
// manager exists, its state is not in the in-game menu, the play is no replay and counting is
// not suspended. Also the achievement-progress list as the mission script adds to it.
#pragma once
#include <cstdint>
#include <vector>

#include "save/progression/ExpManager.h"
#include "save/progression/GameAchievement.h"
#include "save/progression/GameMvp.h"
#include "save/progression/GameStats.h"
#include "save/progression/LevelDataBase.h"
#include "save/progression/UnlockList.h"

struct SOrv7RoyalObject;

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
  // The mission's experience manager, achievement checks and MVP counts (null outside a mission).
  COrv7ExpManager* GetExpManager() { return m_pExp; }
  const COrv7ExpManager* GetExpManager() const { return m_pExp; }
  COrv7GameAchievement* GetAchievement() { return m_pAchievement; }
  COrv7GameMvp* GetMvp() { return m_pMvp; }
  // A domination base occupied by a slot (the occupation bonus).
  void CountOccupation(int32_t nSlot) {
    if (m_pMvp) m_pMvp->CountOccupation(nSlot);
  }
  // The host's battle result: the MVP titles, then the result values, then the result sent.
  void ComputeBattleResult(int32_t nOutcome);
  // The host's result as message 22 carries it (812 bytes), on a client: versus rules take the
  // result, co-op the co-op result. False when refused.
  bool OnResultRecord(const uint8_t* pRecord, uint32_t uSize);
  // The counting guard.
  bool CanCount() const;

  // Mission events (each counts only under the guard but the two slot clears).
  void OnSortie();
  void OnRespawn();
  void OnKill(const SOrv7KillFacts& facts);
  void OnObjectDestroyed(bool bPlayerAircraft, bool bOtherPlayer, uint32_t uFlags, bool bDfmTarget);
  // A destroyed object with what the experience manager and the battle-royal points read of it:
  // the loss counts, the slot's deaths and the pursuers' kill points, the pursuers' reward. The
  // slot objects are those of the 16 session slots (null for none, or null altogether).
  void OnObjectDestroyed(const SOrv7DestroyFacts& facts, bool bOtherPlayer, bool bDfmTarget,
                         const SOrv7RoyalObject& victim, const SOrv7RoyalObject* const* apSlotObjects);
  // A hit: the experience manager's points, the MVP counts (a ground target counts its value)
  // and the battle-royal damage points of the two objects (null for none).
  void OnHit(const SOrv7HitFacts& hit, bool bTargetGround, const SOrv7RoyalObject* pAttacker,
             const SOrv7RoyalObject* pTarget);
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
  // An objective starts; the co-op clear; a DFM ends; a DFM chain of n steps; the host's battle
  // result code (1-5 capital battle, 7-12 domination, 15 and 17 battle royale).
  void OnObjectiveStart();
  void OnCoopClear();
  void OnDfmEnd();
  void OnDfmChain(int32_t nChain);
  void OnBattleResult(int32_t nCode);
  // The outcome of a result code: 1 first team wins, 2 second team, 3 draw, 0 none.
  static int32_t BattleOutcome(int32_t nCode);
  void OnMissionEnd() {}
  void OnBattleEnd(int32_t nOutcome);
  void OnResultReceived(const int32_t* anOwnMvp);
  void OnTeamEvent() {}
  void OnPlayerLeft(int32_t nSlot);
  void OnPlayerDropped(int32_t nSlot) { OnPlayerLeft(nSlot); }
  // The mission script's flag watches: kept unless a record of the same key is listed or three
  // are; the name is cut to 127 characters (null is an empty name). False when nothing was added.
  static constexpr size_t kMaxAchievementRecords = 3;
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
  COrv7ExpManager* m_pExp = nullptr;
  COrv7GameAchievement* m_pAchievement = nullptr;
  COrv7GameMvp* m_pMvp = nullptr;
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
  void CheckKillAchievements(const SOrv7KillFacts& facts);
  // The valid skills the online record owns, in id order.
  void ListOwnedSkills(std::vector<int32_t>* pOut) const;
  // Buys the skill when the statistics record's points reach its cost: owned (state 2), mark
  // cleared, points reduced, list rebuilt. 0 when not bought, else 1 when the list did not
  // shrink and -1 when it did.
  int32_t AcquireSkill(int32_t nSkill);
};

// The platform's achievement service (the game's achievement manager): unlocks achievement
// 0..49 (others are ignored); the reset forgets the run's unlocks.
void UnlockAchievement(int32_t nNumber);
bool IsAchievementUnlocked(int32_t nNumber);
void ResetUnlockedAchievements();
