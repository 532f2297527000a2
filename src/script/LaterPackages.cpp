// The packages opened after the API: the two type registrations of the test tools, and the radio and
// flight-path packages (the game script's additions are in GameScriptPackage.cpp).
#include <tolua++.h>

#include "script/LuaPackages.h"

namespace ORV::Lua {
namespace {

int RegisterTypeOnly(lua_State* L, const char* pszType) {
  tolua_open(L);
  tolua_usertype(L, pszType);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_endmodule(L);
  return 1;
}

}  // namespace

int OpenNetTestTypes(lua_State* L) { return RegisterTypeOnly(L, "SNetTestTable"); }

int OpenAutoTestTypes(lua_State* L) { return RegisterTypeOnly(L, "COrv7AutoTestIF"); }

// Not built yet: the radio module and the flight-path module register nothing.
int OpenRadioPackage(lua_State*) { return 1; }

int OpenFlightPathPackage(lua_State*) { return 1; }

}  // namespace ORV::Lua
