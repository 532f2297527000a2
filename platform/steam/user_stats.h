// Steam stand-in: the user's achievements and the statistics store. Achievements are kept per
// user by name; a store posts the stored notices (statistics stored, then achievement stored)
// through the callback pump. Failures are injectable (sim_user_stats.h).
#pragma once
#include <cstdint>

#include "steam/matchmaking.h"

constexpr EResult k_EResultPending = static_cast<EResult>(22);

struct UserStatsReceived_t {
  static constexpr int k_iCallback = 1101;
  uint64_t m_nGameID;
  EResult m_eResult;
  uint64_t m_steamIDUser;
};
struct UserStatsStored_t {
  static constexpr int k_iCallback = 1102;
  uint64_t m_nGameID;
  EResult m_eResult;
};
struct UserAchievementStored_t {
  static constexpr int k_iCallback = 1103;
  uint64_t m_nGameID;
  bool m_bGroupAchievement;
  char m_rgchAchievementName[128];
  uint32_t m_nCurProgress;
  uint32_t m_nMaxProgress;
};

class ISteamUserStats {
public:
  virtual ~ISteamUserStats() = default;
  // False for a null or empty name (or when a test makes it fail).
  virtual bool SetAchievement(const char* pchName) = 0;
  virtual bool GetAchievement(const char* pchName, bool* pbAchieved) = 0;
  virtual bool ClearAchievement(const char* pchName) = 0;
  // Posts the stored notices for the current user; false when a test makes it fail.
  virtual bool StoreStats() = 0;
};

// The interface while the platform is initialised, else null.
ISteamUserStats* SteamUserStats();
