// What the online quick communication reads of the running game each frame (the local aircraft,
// its DFM part's support records as pursuit offers, the flight map's actions 26 to 29, the
// mission's play state, the camera focus and the radio's message channels) and what it does to it.
#pragma once

#include "online/rules/SimpleCommunication.h"

// Fills the frame from the current object manager, input, mission and radio; always true.
bool ReadQuickCommFrame(SOrv7CommFrame* pOut);
// The frame reader and the calls into the DFM part, the player plane and the radio.
void AddQuickCommCalls(SOrv7CommCalls* pCalls);
