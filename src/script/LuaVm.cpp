#include "script/LuaVm.h"

// The scripting subsystem is not built: no state is created yet.
void CreateGlobalLuaVm() {}
