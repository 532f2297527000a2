// Test control of the Steam stand-in. Game code never includes this header.
#pragma once

namespace steamsim {
void Reset();
void SetInitFails(bool bFails);
int InitCalls();
bool IsInitialised();
int RunCallbacksCalls();
}  // namespace steamsim
