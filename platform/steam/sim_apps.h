// Test control of the Steam stand-in's application interface. Game code never includes
// this header.
#pragma once

namespace steamsim {
// The language GetCurrentGameLanguage reports; null makes it report null. Reset restores
// "english" (or ORV_STEAM_LANGUAGE).
void SetGameLanguage(const char* pszLanguage);
void ResetApps();
// GetCurrentGameLanguage calls since the last reset.
int GameLanguageCalls();
}  // namespace steamsim
