// Links the save records to the services they call: display gamma, achievements, the mission
// and aircraft information and the language selection.
#pragma once

void InstallSaveHooks();
// The leaderboards' and the statistics report's readings of the online session
// (PlatformServiceHooks.cpp); InstallSaveHooks calls it.
void InstallPlatformServiceHooks();

// The answers a headless run gives the save-load manager's dialogs: comma-separated entries
// "MSG=ANSWER", taken in order, each answering the next request of dialog MSG as it is queued.
// Null reads ORV_DIALOG_SCRIPT. Without one, "203=1" stands in while the dialog movie has no
// movie data (no player can see it): a missing save record is made anew.
void SetSaveDialogScript(const char* pszScript);
