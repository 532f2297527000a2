// Open functions of the binding packages that the global script machine opens at start-up.
#pragma once

struct lua_State;

namespace ORV::Lua {

int OpenCommonSamplePackage(lua_State* L);
int OpenMissionScriptPackage(lua_State* L);
int RegisterMissionScriptTypes(lua_State* L);
int OpenBindSamplePackage(lua_State* L);
int OpenNetTestTypes(lua_State* L);
int OpenAutoTestTypes(lua_State* L);
int OpenRadioPackage(lua_State* L);
int OpenGameScriptPackage(lua_State* L);
int OpenFlightPathPackage(lua_State* L);

}  // namespace ORV::Lua
