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

// Second entries of the hand-registered packages: each only calls its opener.
int LuaOpenNetTestTypes(lua_State* L);
int LuaOpenAutoTestTypes(lua_State* L);
int LuaOpenRadioPackage(lua_State* L);
int LuaOpenFlightPathPackage(lua_State* L);
// The test-tool packages' empty functions.
void NetTestTypesIdle();
void AutoTestTypesIdle();

}  // namespace ORV::Lua
