// Links the save records to the services they call: display gamma, achievements, the mission
// and aircraft information and the language selection.
#pragma once

void InstallSaveHooks();
// The save records' readings of the aircraft table: an aircraft's name text number and its six
// ratings (removed with false); InstallSaveHooks installs them.
void InstallAircraftTableRoutines(bool bOn);
// The leaderboards' and the statistics report's readings of the online session
// (PlatformServiceHooks.cpp); InstallSaveHooks calls it.
void InstallPlatformServiceHooks();

// The answers a headless run gives the save-load manager's dialogs: comma-separated entries
// "MSG=ANSWER", taken in order, each answering the next request of dialog MSG as it is queued.
// Null reads ORV_DIALOG_SCRIPT. Without one, "203=1" stands in: a new user's save record is made
// without asking (the start-up screen tells the player the game saves automatically), and every
// other dialog waits for the player's answer on the dialog movie. An empty script answers
// nothing: the question whether to make the record is asked too.
void SetSaveDialogScript(const char* pszScript);
