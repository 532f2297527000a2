// The global script virtual machine at start-up.
#pragma once

// Creates the Lua state "globalvm" and opens the binding packages into it; the state is closed
// when the process exits.
void CreateGlobalLuaVm();
