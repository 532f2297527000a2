// Achievements: the numbers 0 to 49 unlocked in this run and those waiting to be sent to the
// platform, in the order of unlocking; the Steam manager sets one a frame and stores the stats.
#pragma once
#include <cstdint>

#include "steam/steam_api.h"
#include "steam/user_stats.h"

class COrv7AchievementManager {
public:
  static constexpr int32_t kCount = 50;

  virtual ~COrv7AchievementManager() = default;
  virtual void Reset() {}
  virtual void Update() {}
  virtual void Poll() {}

  // Numbers outside 0-49 and numbers already unlocked in this run do nothing.
  void Unlock(int32_t n);
  bool IsUnlocked(int32_t n) const { return n >= 0 && n < kCount && m_abUnlocked[n] != 0; }
  int32_t GetPendingCount() const { return m_nPending; }
  // The oldest pending number, -1 when none.
  int32_t GetFirstPending() const { return m_nPending > 0 ? m_anPending[m_nFirst] : -1; }

protected:
  void PopFirstPending();
  void ClearAll();

private:
  int32_t m_abUnlocked[kCount] = {};
  // The pending list: a ring of 50, one place per achievement, so it never overflows.
  int32_t m_anPending[kCount] = {};
  int32_t m_nFirst = 0;
  int32_t m_nPending = 0;
};

class CAchievementManagerSteam : public COrv7AchievementManager {
public:
  CAchievementManagerSteam();
  ~CAchievementManagerSteam() override;
  // Forgets the run's unlocks and the wait for a store ("lastResult" stays).
  void Reset() override;
  // At most one achievement a frame: set, stored, then the next after the store is answered.
  void Update() override;

  // "ACHIEVEMENT_ACHIEVEMENT_00" .. "ACHIEVEMENT_ACHIEVEMENT_49"; null outside 0-49.
  static const char* GetName(int32_t n);
  int32_t GetLastResult() const { return m_nLastResult; }
  bool IsStoreWaiting() const { return m_nStoreWaiting != 0; }

  // Whether a user is signed in (the profile manager's by default).
  using SignedInFn = bool (*)();
  static void SetSignedInSource(SignedInFn pfn);

private:
  void OnStatsReceived(UserStatsReceived_t* p) { m_nLastResult = p->m_eResult; }
  void OnStatsStored(UserStatsStored_t* p) { m_nLastResult = p->m_eResult; }
  void OnAchievementStored(UserAchievementStored_t*) { m_nLastResult = 1; }

  CCallback<CAchievementManagerSteam, UserStatsReceived_t> m_received;
  CCallback<CAchievementManagerSteam, UserStatsStored_t> m_stored;
  CCallback<CAchievementManagerSteam, UserAchievementStored_t> m_achievementStored;
  int32_t m_nLastResult = 1;
  int32_t m_nStoreWaiting = 0;
};

// The game's achievement manager.
CAchievementManagerSteam& GetAchievementManager();
