// Every entry of the mission-script API called with values built from the input: nil, NaN,
// infinities, huge numbers, strings, booleans, tables, functions, objects of each class (also
// deleted ones) and class tables, inside and outside a coroutine.
#include <lua.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "script/LuaState.h"
#include "script/MissionScriptPackage.h"

namespace {

const char* const kClasses[] = {"ObjectIF", "HumanIF", "GunnerIF", "VehicleIF", "AircraftIF",
                                "HeliIF", "ObjectGroupIF", "LatestDamageInfo"};

// Pushes the value of table path "A.B" (nil when absent).
void PushPath(lua_State* L, const char* pszPath) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  const char* p = pszPath;
  while (*p) {
    const char* q = p;
    while (*q && *q != '.') ++q;
    lua_pushlstring(L, p, static_cast<size_t>(q - p));
    if (lua_istable(L, -2)) {
      lua_rawget(L, -2);
    } else {
      lua_pop(L, 1);
      lua_pushnil(L);
    }
    lua_remove(L, -2);
    p = *q ? q + 1 : q;
  }
}

void PushObject(lua_State* L, uint8_t b) {
  const char* pszClass = kClasses[b % 8];
  lua_getglobal(L, "Game");
  lua_getfield(L, -1, pszClass);
  lua_remove(L, -2);
  const uint8_t how = (b >> 3) % 4;
  if (how == 3) return;  // the class table itself
  lua_getfield(L, -1, how == 0 ? "new" : "new_local");
  lua_insert(L, -2);
  if (lua_pcall(L, 1, 1, 0) != 0 || how != 2) return;
  // A deleted object (twice: the second must fail cleanly).
  for (int i = 0; i < 2; ++i) {
    lua_getfield(L, -1, "delete");
    lua_pushvalue(L, -2);
    lua_pcall(L, 1, 0, 0) == 0 ? void() : lua_pop(L, 1);
  }
}

void PushValue(lua_State* L, uint8_t kind, uint8_t b) {
  switch (kind % 16) {
    case 0: lua_pushnil(L); break;
    case 1: lua_pushnumber(L, NAN); break;
    case 2: lua_pushnumber(L, HUGE_VAL); break;
    case 3: lua_pushnumber(L, -HUGE_VAL); break;
    case 4: lua_pushnumber(L, 1e300); break;
    case 5: lua_pushnumber(L, -1e300); break;
    case 6: lua_pushnumber(L, static_cast<int8_t>(b)); break;
    case 7: lua_pushnumber(L, -2147483648.0); break;
    case 8: lua_pushstring(L, b & 1 ? "12" : "node"); break;
    case 9: lua_pushstring(L, ""); break;
    case 10: lua_pushboolean(L, b & 1); break;
    case 11: lua_newtable(L); break;
    case 12: lua_getglobal(L, "print"); break;
    case 13: lua_pushlightuserdata(L, nullptr); break;
    default: PushObject(L, b); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ORV::Lua::InitGlobalVM();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  ORV::Lua::CLuaVM& vm = ORV::Lua::GetGlobalVM();
  lua_State* L = vm.GetLuaState();
  if (!L) return 0;
  vm.Activate();
  const int top = lua_gettop(L);
  const int nEntry = (data[0] | (data[1] << 8)) % ORV::Lua::kMissionScriptEntryCount;
  const bool bCoroutine = data[2] & 0x80;
  const int nArgs = data[2] % 11;

  lua_State* T = bCoroutine ? lua_newthread(L) : L;
  PushPath(T, ORV::Lua::MissionScriptEntryTable(nEntry));
  lua_getfield(T, -1, ORV::Lua::MissionScriptEntryName(nEntry));
  lua_remove(T, -2);
  size_t pos = 3;
  for (int i = 0; i < nArgs; ++i) {
    const uint8_t kind = pos < size ? data[pos] : 0;
    const uint8_t b = pos + 1 < size ? data[pos + 1] : 0;
    pos += 2;
    PushValue(T, kind, b);
  }
  if (bCoroutine) {
    const int base = lua_gettop(T) - nArgs - 1;
    lua_resume(T, nArgs);
    lua_settop(T, 0);
    (void)base;
  } else {
    lua_pcall(L, nArgs, LUA_MULTRET, 0);
  }
  lua_settop(L, top);
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
