// Test control of the Steam stand-in's application interface. Game code never includes
// this header.
#pragma once

#include <cstdint>

namespace steamsim {
// The application id SteamUtils reports.
inline constexpr uint32_t kAppId = 7000001;
// The language GetCurrentGameLanguage reports; null makes it report null. Reset restores
// "english" (or ORV_STEAM_LANGUAGE).
void SetGameLanguage(const char* pszLanguage);
void ResetApps();
// GetCurrentGameLanguage calls since the last reset.
int GameLanguageCalls();
// GetAppID calls since the last reset.
int AppIdCalls();
}  // namespace steamsim
