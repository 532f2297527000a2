// The mission-script functions that set up the game director's camera triggers, stadium impact
// cameras and auto-pilot focus names, and start its wind shakes.
#pragma once
#include "script/ScriptGame.h"

namespace ORV::Script {

// True when the row is one of them (run, or dropped without a director).
bool CallScriptCameraBinding(const SScriptCall& call, SScriptResult& result);

}  // namespace ORV::Script
