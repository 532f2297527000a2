#include "script/ScriptGame.h"

namespace ORV::Script {

// No game function is built yet: every call has no effect and its result stays zero (an empty
// interface for object results).
void CallScriptGame(const SScriptCall&, SScriptResult&) {}

}  // namespace ORV::Script
