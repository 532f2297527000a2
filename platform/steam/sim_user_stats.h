// Test control of the Steam stand-in's user statistics. Game code never includes this header.
#pragma once
#include <cstdint>

#include "steam/user_stats.h"

namespace steamsim {
void ResetUserStats();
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
}  // namespace steamsim
