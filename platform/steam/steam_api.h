// Steam client library stand-in, core only: initialisation (configurable to fail through
// sim.h or ORV_STEAM_INIT_FAIL=1), shutdown and the callback pump.
#pragma once

// True when the platform is up. Fails with ORV_STEAM_INIT_FAIL=1.
bool SteamAPI_Init();
void SteamAPI_Shutdown();
// Delivers the callbacks that are due on the calling thread (none yet).
void SteamAPI_RunCallbacks();
