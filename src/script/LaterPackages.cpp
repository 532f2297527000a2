// The packages opened after the API: the two type registrations of the test tools, and the radio and
// flight-path modules (the game script's additions are in GameScriptPackage.cpp).
#include <tolua++.h>

#include <cstdio>
#include <cstring>

#include "file/resource/Resource.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "script/ScriptWrapper.h"

#include "script/LuaPackages.h"
#include "script/LuaSandbox.h"
#include "win32/misc.h"

namespace ORV::Lua {
namespace {

void RegisterNetTestType(lua_State* L) { tolua_usertype(L, "SNetTestTable"); }
void RegisterAutoTestType(lua_State* L) { tolua_usertype(L, "COrv7AutoTestIF"); }

// The two test-tool packages carry their type and nothing else.
int OpenTypeOnly(lua_State* L, void (*pfnRegister)(lua_State*)) {
  tolua_open(L);
  pfnRegister(L);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_endmodule(L);
  return 1;
}

}  // namespace

int OpenNetTestTypes(lua_State* L) { return OpenTypeOnly(L, RegisterNetTestType); }
int LuaOpenNetTestTypes(lua_State* L) { return OpenNetTestTypes(L); }
void NetTestTypesIdle() {}

int OpenAutoTestTypes(lua_State* L) { return OpenTypeOnly(L, RegisterAutoTestType); }
int LuaOpenAutoTestTypes(lua_State* L) { return OpenAutoTestTypes(L); }
void AutoTestTypesIdle() {}

namespace {

// Lua errors unwind with longjmp: nothing with a destructor may be alive when one is raised.
[[noreturn]] void RaiseCallError(lua_State* L, const char* pszName, tolua_Error* pErr) {
  char msg[96];
  std::snprintf(msg, sizeof(msg), "#ferror in function '%s'.", pszName);
  tolua_error(L, msg, pErr);
  for (;;) {
  }
}

// What a call of these natives costs the running script's budget, besides its arguments: about
// the instructions of a call and of the radio's scans of its players and lines.
constexpr double kNativeCallCost = 64;
// A name handed in is hashed and looked up in the resource name table (its whole ring) before it
// is kept there: an instruction an entry, and the hash per 16 bytes.
constexpr double kNameRecordCost = kResourceNameEntries;

// Checks that the arguments are texts ('s') and numbers ('n') as spelt by the pattern (an upper
// case letter may be left out) and that nothing follows.
void CheckArgs(lua_State* L, const char* pszName, const char* pszPattern) {
  ChargeScript(L, kNativeCallCost);
  tolua_Error err;
  std::memset(&err, 0, sizeof(err));
  int idx = 1;
  for (const char* p = pszPattern; *p; ++p, ++idx) {
    const int def = (*p == 'N' || *p == 'S') ? 1 : 0;
    const bool ok = (*p == 's' || *p == 'S') ? tolua_isstring(L, idx, def, &err) : tolua_isnumber(L, idx, def, &err);
    if (!ok) RaiseCallError(L, pszName, &err);
  }
  if (!tolua_isnoobj(L, idx, &err)) RaiseCallError(L, pszName, &err);
}

// A nil name hashes as no name (0).
uint32_t NameArg(lua_State* L, int idx) {
  const char* psz = tolua_tostring(L, idx, nullptr);
  if (!psz) return 0;
  ChargeScript(L, kNameRecordCost + static_cast<double>(lua_objlen(L, idx)) / 16.0);
  return RegisterResourceName(psz);
}

// The talker tables are full: the name is not stored.
void TellRefused(const char* pszWhat, const char* pszFunction) {
  char line[128];
  std::snprintf(line, sizeof(line), " %s full, name refused in Radio.%s()\n", pszWhat, pszFunction);
  OutputDebugStringA(line);
}

void SetExtraTalker(uint32_t uName, uint8_t uBelong, const char* pszFunction) {
  if (!COrv7RadioManager::GetInstance().SetExtraTalker(uName, uBelong)) TellRefused("extra talkers", pszFunction);
}

int SetPlayerTalkerName(lua_State* L) {
  CheckArgs(L, "SetPlayerTalkerName", "s");
  if (!COrv7RadioManager::GetInstance().SetPlayerTalkerName(NameArg(L, 1), COrv7PlayMode::IsOnline()))
    TellRefused("player talkers", "SetPlayerTalkerName");
  return 0;
}

int SetExtraTalkerName(lua_State* L) {
  CheckArgs(L, "SetExtraTalkerName", "s");
  SetExtraTalker(NameArg(L, 1), 1, "SetExtraTalkerName");
  return 0;
}

int ClearPlayerTalkerName(lua_State* L) {
  CheckArgs(L, "ClearPlayerTalkerName", "");
  COrv7RadioManager::GetInstance().ClearPlayerTalkers();
  return 0;
}

int SetExtraTalkerBelong(lua_State* L) {
  CheckArgs(L, "SetExtraTalkerBelong", "sN");
  const int32_t nBelong = Binding::ToInt(tolua_tonumber(L, 2, 0));
  SetExtraTalker(NameArg(L, 1), nBelong == 0 ? 1 : 0, "SetExtraTalkerBelong");
  return 0;
}

int ShiftTalker(lua_State* L) {
  CheckArgs(L, "ShiftTalker", "sn");
  COrv7RadioManager::GetInstance().ShiftTalker(NameArg(L, 1), Binding::ToInt(tolua_tonumber(L, 2, 0)));
  return 0;
}

int NotifyRadioStop(lua_State* L) {
  CheckArgs(L, "NotifyRadioStop", "s");
  COrv7RadioManager::GetInstance().StopTalker(NameArg(L, 1));
  return 0;
}

int NotifyRadioClear(lua_State* L) {
  CheckArgs(L, "NotifyRadioClear", "s");
  COrv7RadioManager::GetInstance().ClearLineState(NameArg(L, 1));
  return 0;
}

int AbortAsm(lua_State* L) {
  CheckArgs(L, "AbortAsm", "");
  const COrv7ObjManager* pManager = CurrentObjManager();
  auto* pPlayer = dynamic_cast<COrv7ObjPlayer*>(pManager ? pManager->GetPlayerObj() : nullptr);
  if (COrv7Obj_DfmPlayer* pDfm = pPlayer ? pPlayer->GetDfmPlayer() : nullptr) pDfm->m_asm.Reset(1);
  return 0;
}

}  // namespace

int OpenRadioPackage(lua_State* L) {
  tolua_open(L);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_module(L, "Radio", 0);
  tolua_beginmodule(L, "Radio");
  tolua_constant(L, "TALKER_BELONG_FRIEND", 0);
  tolua_constant(L, "TALKER_BELONG_ENEMY", 1);
  tolua_function(L, "SetPlayerTalkerName", SetPlayerTalkerName);
  tolua_function(L, "SetExtraTalkerName", SetExtraTalkerName);
  tolua_function(L, "ClearPlayerTalkerName", ClearPlayerTalkerName);
  tolua_function(L, "SetExtraTalkerBelong", SetExtraTalkerBelong);
  tolua_function(L, "ShiftTalker", ShiftTalker);
  tolua_function(L, "NotifyRadioStop", NotifyRadioStop);
  tolua_function(L, "NotifyRadioClear", NotifyRadioClear);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 1;
}
int LuaOpenRadioPackage(lua_State* L) { return OpenRadioPackage(L); }

int OpenFlightPathPackage(lua_State* L) {
  tolua_open(L);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_module(L, "FlightPath", 0);
  tolua_beginmodule(L, "FlightPath");
  tolua_function(L, "AbortAsm", AbortAsm);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 1;
}

int LuaOpenFlightPathPackage(lua_State* L) { return OpenFlightPathPackage(L); }

}  // namespace ORV::Lua
