// Test control of the Steam stand-in. Game code never includes this header.
#pragma once

namespace steamsim {
void Reset();
void SetInitFails(bool bFails);
int InitCalls();
bool IsInitialised();
int RunCallbacksCalls();
}  // namespace steamsim

// Local user and content folder (platform/steam/content.h).
#include <cstdint>
namespace steamsim {
void SetUserId(uint64_t uId);
// Null or empty restores "target".
void SetContentFolder(const char* pszFolder);
}  // namespace steamsim
