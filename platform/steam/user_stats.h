// Steam stand-in: the user's achievements, the statistics store and the leaderboards.
// Achievements are kept per user by name; a store posts the stored notices (statistics stored,
// then achievement stored) through the callback pump. Leaderboards live in one back end that
// every simulated user of the process shares; their calls answer through call results.
// Failures are injectable (sim_user_stats.h).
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

using SteamLeaderboard_t = uint64_t;
using SteamLeaderboardEntries_t = uint64_t;
using UGCHandle_t = uint64_t;

enum ELeaderboardDataRequest {
  k_ELeaderboardDataRequestGlobal = 0,
  k_ELeaderboardDataRequestGlobalAroundUser = 1,
  k_ELeaderboardDataRequestFriends = 2,
};
enum ELeaderboardSortMethod {
  k_ELeaderboardSortMethodNone = 0,
  k_ELeaderboardSortMethodAscending = 1,
  k_ELeaderboardSortMethodDescending = 2,
};
enum ELeaderboardDisplayType {
  k_ELeaderboardDisplayTypeNone = 0,
  k_ELeaderboardDisplayTypeNumeric = 1,
  k_ELeaderboardDisplayTypeTimeSeconds = 2,
  k_ELeaderboardDisplayTypeTimeMilliSeconds = 3,
};
enum ELeaderboardUploadScoreMethod {
  k_ELeaderboardUploadScoreMethodNone = 0,
  k_ELeaderboardUploadScoreMethodKeepBest = 1,
  k_ELeaderboardUploadScoreMethodForceUpdate = 2,
};

// Details an entry keeps at most.
constexpr int k_cLeaderboardDetailsMax = 64;

struct LeaderboardEntry_t {
  uint64_t m_steamIDUser;
  int32_t m_nGlobalRank;  // from 1
  int32_t m_nScore;
  int32_t m_cDetails;
  UGCHandle_t m_hUGC;
};
struct LeaderboardFindResult_t {
  static constexpr int k_iCallback = 1104;
  SteamLeaderboard_t m_hSteamLeaderboard;  // 0 when not found
  uint8_t m_bLeaderboardFound;
};
struct LeaderboardScoresDownloaded_t {
  static constexpr int k_iCallback = 1105;
  SteamLeaderboard_t m_hSteamLeaderboard;
  SteamLeaderboardEntries_t m_hSteamLeaderboardEntries;
  int m_cEntryCount;
};
struct LeaderboardScoreUploaded_t {
  static constexpr int k_iCallback = 1106;
  uint8_t m_bSuccess;
  SteamLeaderboard_t m_hSteamLeaderboard;
  int32_t m_nScore;
  uint8_t m_bScoreChanged;
  int m_nGlobalRankNew;
  int m_nGlobalRankPrevious;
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

  // Leaderboards. Each call answers a call handle (0 when refused) whose result arrives through
  // the callback pump: LeaderboardFindResult_t for the two look-ups, a board that does not exist
  // is made by FindOrCreateLeaderboard only.
  virtual SteamAPICall_t FindOrCreateLeaderboard(const char* pchName, ELeaderboardSortMethod eSort,
                                                 ELeaderboardDisplayType eDisplay) = 0;
  virtual SteamAPICall_t FindLeaderboard(const char* pchName) = 0;
  // The board's number of entries; 0 for an unknown handle.
  virtual int GetLeaderboardEntryCount(SteamLeaderboard_t hBoard) = 0;
  // Global: ranks nStart to nEnd (from 1); around the user: nStart to nEnd relative to the
  // user's rank, shifted to stay inside the board (0, 0 the user alone; nothing when the user has
  // no entry); friends: the user and the friends with an entry (the range is not read). Answered
  // by LeaderboardScoresDownloaded_t.
  virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t hBoard, ELeaderboardDataRequest eRequest,
                                                    int nStart, int nEnd) = 0;
  // Entry i of a download, with up to cDetailsMax of its details; false outside the download.
  virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t hEntries, int index,
                                             LeaderboardEntry_t* pEntry, int32_t* pDetails, int cDetailsMax) = 0;
  // Stores the current user's score (KeepBest keeps the better one for the board's sort) with up
  // to 64 details. Answered by LeaderboardScoreUploaded_t.
  virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t hBoard, ELeaderboardUploadScoreMethod eMethod,
                                                int32_t nScore, const int32_t* pScoreDetails, int cScoreDetailsCount) = 0;
};

// The interface while the platform is initialised, else null.
ISteamUserStats* SteamUserStats();
