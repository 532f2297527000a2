// The network steps that long loads run between their pieces of work, as the main loop runs
// them once a frame (COrv7NetGame::Update and RunSessionStateMachine). Each call is counted.
#pragma once
#include <cstdint>

// The network object's per-frame update.
void OnlineNetworkUpdate();
// One step of the session state machine.
void OnlineSessionStep();
uint32_t GetOnlineNetworkUpdateCount();
uint32_t GetOnlineSessionStepCount();
