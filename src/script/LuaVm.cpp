/*
 * Forwards start-up to InitGlobalVM, sparing callers the Lua layer's header.
 */
#include "script/LuaVm.h"

#include "script/LuaState.h"

void CreateGlobalLuaVm() { ORV::Lua::InitGlobalVM(); }
