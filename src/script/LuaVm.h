// The global script virtual machine.
#pragma once

// Creates the Lua state "globalvm" and registers the mission-script binding-open functions.
void CreateGlobalLuaVm();
