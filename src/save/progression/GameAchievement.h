// In-game achievements 0 to 49: when one is earned from the lifetime counters, kill events and
// mission flags; the platform's achievement service records it. Thresholds come from the
// achievement table of the mission data.
#pragma once
#include <cstdint>

// The achievement table: word 2 the pair count, {achievement, threshold} pairs from byte 12.
class COrv7AchievementTable {
public:
  // A table whose count does not fit its blob is refused (false) and the table is empty.
  bool SetTable(const void* pTable, uint32_t uSize);
  int32_t GetCount() const { return m_nCount; }
  // The threshold of the last pair for n, 0 when none.
  int32_t GetThreshold(int32_t n) const;

private:
  const uint8_t* m_pTable = nullptr;
  int32_t m_nCount = 0;
};

// What a kill tells the achievement checks.
struct SOrv7AchievementKill {
  bool bByPlayer = false;  // the hit's attacker is the player's aircraft
  bool bVictimDestroyed = false;
  bool bOtherTeam = false;
  int32_t nWeaponKind = -1;  // -1 when the kill does not name it
  int32_t nWeaponCategory = 0;
  int32_t nShotMode = 0;
  bool bInDfm = false;
  int32_t nDfmProgress = 0;
  bool bVictimAircraft = false;  // vehicle type 1 to 5
  bool bOnlyGunsHit = false;
  int32_t nVictimSlot = -1;  // an enemy player's slot, -1 none
  bool bVictimIsBuddyTarget = false;
};

class COrv7GameAchievement {
public:
  static constexpr int32_t kCount = 50;
  static constexpr int32_t kMaxWatches = 3;
  virtual ~COrv7GameAchievement() = default;

  // n outside 0-49 does nothing.
  static void UnlockAchievement(int32_t n);

  void Begin();
  void Restart(bool bFromCheckpoint);
  void SaveCheckpointCopy();
  const COrv7AchievementTable& GetTable() const { return m_table; }
  void SetTable(const void* pTable, uint32_t uSize) { m_table.SetTable(pTable, uSize); }
  int32_t GetThreshold(int32_t n) const { return m_table.GetThreshold(n); }

  // The mission script's watch: campaign and free missions only; one per achievement, at most
  // three. False when not added.
  static bool AddFlagWatch(const char* pszFlag, int32_t nValue, int32_t nAchievement, int32_t nPhase);
  // Each frame under the counting guard. nBuddies: the teammates in DFM on the player's DFM
  // target this frame (co-op), -1 when not counted.
  void Update(int32_t nBuddies = -1);

  void CheckKill(const SOrv7AchievementKill& kill);
  // A statistics counter changed.
  void CheckCounter(int32_t nKind);
  void CheckAsmClean(bool bCourseCurrent, bool bNoMiss);
  void CheckVersusAchievement();
  void CheckCoopClear();
  void CheckAllAircraftFlown();
  void RememberDfmOpponent(int32_t nOpponentSlot) { m_nDfmOpponentSlot = nOpponentSlot; }
  void ForgetDfmOpponent() { m_nDfmOpponentSlot = -1; }
  void ClearBuddyTarget() { m_nBuddyCount = 0; }
  // A received achievement notice (quick-message kind 100).
  static void OnBuddyNotice() { UnlockAchievement(40); }

  int32_t GetKillProgress() const { return m_nKillProgress; }
  int32_t GetBuddyCount() const { return m_nBuddyCount; }
  bool IsBuddyPending() const { return m_bBuddyPending != 0; }
  int32_t GetDfmOpponentSlot() const { return m_nDfmOpponentSlot; }

  // Who sends the achievement notice to the other players.
  using NoticeSink = void (*)();
  static void SetNoticeSink(NoticeSink pfn);

private:
  bool CounterReached(int32_t nKind, int32_t n) const;
  // The group's counted missions (numbers 0-19, ids below 1000, flag 7 clear) and those played.
  bool CountPlayedGroupMissions(int32_t nGroup, int32_t* pnCounted, int32_t* pnPlayed) const;

  COrv7AchievementTable m_table;
  int32_t m_nKillProgress = 0;
  int32_t m_nKillProgressAtCheckpoint = 0;
  int32_t m_nDfmOpponentSlot = -1;
  int32_t m_nBuddyCount = 0;
  int32_t m_bBuddyPending = 0;
};
