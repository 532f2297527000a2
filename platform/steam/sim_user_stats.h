// Test control of the Steam stand-in's user statistics. Game code never includes this header.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "steam/user_stats.h"

namespace steamsim {
// Also keeps the achievements in memory only from then on (no file of the storage folder is read
// or written) until SetUserStatsKept (true).
void ResetUserStats();
// Whether the users' achievements are kept in the storage folder (steamsim::KeptStatsFile) across
// processes; a user's file is read again at its next use.
void SetUserStatsKept(bool bKept);
// The next calls of SetAchievement / StoreStats answer false while set.
void SetAchievementFails(bool bFails);
void SetStoreStatsFails(bool bFails);
// The result the next stores report in their statistics-stored notice (k_EResultOK restores it).
void SetStoreResult(EResult eResult);
// Calls made so far, and the names set, in order (for the user current when they were made).
int SetAchievementCalls();
int StoreStatsCalls();
// The n-th name set (empty past the end).
const char* SetAchievementName(int n);

// Leaderboards (dropped by ResetUserStats). Injectable failures, each until cleared:
enum ELeaderboardFault {
  kBoardFaultNone = 0,
  kBoardNotFound = 1,       // look-ups answer "not found" (and FindOrCreate makes nothing)
  kDownloadFails = 2,       // downloads answer call handle 0
  kUploadUnsuccessful = 3,  // uploads answer success 0
  kUploadHandleZero = 4,    // uploads answer call handle 0
};
void SetLeaderboardFault(ELeaderboardFault eFault);
// Puts an entry on a board (made when missing, sorted descending) without the upload rules.
void SetLeaderboardEntry(const char* pszBoard, uint64_t uUser, int32_t nScore, const int32_t* pDetails, int nDetails);
// The board's entries in rank order (user, score, details); an empty list when it is unknown.
struct LeaderboardEntrySim {
  uint64_t uUser;
  int32_t nScore;
  std::vector<int32_t> details;
};
std::vector<LeaderboardEntrySim> LeaderboardEntries(const char* pszBoard);
// Board names in the order they were made, and the number of uploads and downloads made.
std::vector<std::string> LeaderboardNames();
int LeaderboardUploads();
int LeaderboardDownloads();
}  // namespace steamsim
