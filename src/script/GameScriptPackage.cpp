// The game script's hand-written additions to the API: Game.CreateCoroutine, ChangeState,
// Include, SetObjectivesTable, SetNodeActionCallback, SetNodeActionDefaultCallback and
// SetNodeConnection; ObjectIF.SetCallback, CreateController and TakeOver; HumanIF.SetTransition.
// They test their arguments themselves and do nothing when the types do not fit. Every function
// or table they keep is moved to the main state first and held as a registry reference there.
#include <lua.hpp>
#include <tolua++.h>

#include <cstring>

#include "game/mission/GunnerMissionControl.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjHuman.h"
#include "script/GameScript.h"
#include "script/HumanScriptLink.h"
#include "script/LuaPackages.h"
#include "script/ScriptInterfaces.h"
#include "script/ScriptWrapper.h"

namespace ORV::Lua {
namespace {

constexpr int kMaxConnection = 5;

// A reference on the main state to the value at idx of L.
void RefValue(lua_State* L, int idx, lua_State* pMain, CLuaRef& ref) {
  lua_pushvalue(L, idx);
  if (pMain != L) lua_xmove(L, pMain, 1);
  ref.SetFromTop(pMain);
}

COrv7GameScript* GameScriptFor(lua_State* L) {
  COrv7GameScript* pScript = COrv7GameScript::GetInstance();
  if (!pScript || !pScript->GetMainLuaState() || !lua_checkstack(pScript->GetMainLuaState(), 2) || !lua_checkstack(L, 2))
    return nullptr;
  return pScript;
}

// The object of a script object at idx (null for anything else, or a deleted or empty one).
COrv7ObjBase* ObjectAt(lua_State* L, int idx, const char* pszType) {
  tolua_Error err;
  std::memset(&err, 0, sizeof(err));
  if (!tolua_isusertype(L, idx, pszType, 0, &err)) return nullptr;
  const auto* pIf = static_cast<const Script::ObjectIF*>(tolua_tousertype(L, idx, nullptr));
  return pIf ? pIf->GetObject() : nullptr;
}

int CreateCoroutine(lua_State* L) {
  COrv7GameScript* pScript = lua_isfunction(L, 1) ? GameScriptFor(L) : nullptr;
  if (!pScript) {
    lua_pushnumber(L, -1);
    return 1;
  }
  lua_State* pMain = pScript->GetMainLuaState();
  CLuaRef function, table;
  RefValue(L, 1, pMain, function);
  if (lua_istable(L, 2)) RefValue(L, 2, pMain, table);
  lua_pushnumber(L, pScript->GetTaskManager().CreateCoroutine(function, table, nullptr));
  return 1;
}

int ChangeState(lua_State* L) {
  COrv7GameScript* pScript = GameScriptFor(L);
  if (!pScript) return 0;
  if (lua_istable(L, 1)) {
    CLuaRef table;
    RefValue(L, 1, pScript->GetMainLuaState(), table);
    pScript->ChangeState(table);
  } else {
    const CLuaRef table = pScript->GetCurrentObjectivesTable();
    pScript->ChangeState(table);
  }
  return 0;
}

// Answers whether the file was found and ran.
int Include(lua_State* L) {
  COrv7GameScript* pScript = lua_isstring(L, 1) ? GameScriptFor(L) : nullptr;
  lua_pushboolean(L, pScript && pScript->Include(lua_tostring(L, 1)));
  return 1;
}

int SetObjectivesTable(lua_State* L) {
  if (!lua_isnumber(L, 1) || !lua_istable(L, 2)) return 0;
  COrv7GameScript* pScript = GameScriptFor(L);
  if (!pScript) return 0;
  const int32_t n = Binding::ToInt(lua_tonumber(L, 1));
  if (n < 1 || n > COrv7GameScript::kObjectives) return 0;
  CLuaRef table;
  RefValue(L, 2, pScript->GetMainLuaState(), table);
  pScript->SetObjectivesTable(n - 1, table);
  return 0;
}

int SetNodeActionCallback(lua_State* L) {
  if (!lua_isstring(L, 1) || !lua_isfunction(L, 2)) return 0;
  COrv7GameScript* pScript = GameScriptFor(L);
  if (!pScript) return 0;
  CLuaRef function;
  RefValue(L, 2, pScript->GetMainLuaState(), function);
  pScript->SetNodeActionCallback(function, CalcCrc32(lua_tostring(L, 1)));
  return 0;
}

int SetNodeActionDefaultCallback(lua_State* L) {
  if (!lua_isfunction(L, 1)) return 0;
  COrv7GameScript* pScript = GameScriptFor(L);
  if (!pScript) return 0;
  CLuaRef function;
  RefValue(L, 1, pScript->GetMainLuaState(), function);
  pScript->SetNodeActionDefaultCallback(function);
  return 0;
}

// Names from the first argument while they are texts or numbers, at most five; each pair of
// neighbours is one link.
int SetNodeConnection(lua_State* L) {
  COrv7GameScript* pScript = GameScriptFor(L);
  if (!pScript) return 0;
  const char* apszNames[kMaxConnection];
  int n = 0;
  while (n < kMaxConnection && lua_isstring(L, n + 1)) {
    apszNames[n] = lua_tostring(L, n + 1);
    ++n;
  }
  for (int k = 0; k + 1 < n; ++k) pScript->GetNodeRegistry().AddLink(apszNames[k], apszNames[k + 1]);
  return 0;
}

int SetCallback(lua_State* L) {
  if (!lua_isuserdata(L, 1) || !lua_isnumber(L, 2) || !lua_isfunction(L, 3) || !lua_istable(L, 4)) return 0;
  COrv7ObjBase* pObj = ObjectAt(L, 1, "ObjectIF");
  COrv7GameScript* pScript = pObj && pObj->m_pScriptControl ? GameScriptFor(L) : nullptr;
  if (!pScript) return 0;
  const int32_t nSlot = Binding::ToInt(lua_tonumber(L, 2));
  // An index outside the slots is refused by the component (with a diagnostic): nothing is kept.
  if (!pObj->m_pScriptControl->SetHandler(nSlot, false, 0)) return 0;
  CLuaRef function, table;
  RefValue(L, 3, pScript->GetMainLuaState(), function);
  RefValue(L, 4, pScript->GetMainLuaState(), table);
  pScript->SetObjectCallback(pObj, nSlot, function, table);
  return 0;
}

// Starts the controller coroutine of the object; false when nothing was started.
bool StartController(lua_State* L, COrv7GameScript* pScript, COrv7ObjBase* pObj) {
  COrv7ScriptTaskManager& tasks = pScript->GetTaskManager();
  tasks.AbortObjectTasks(pObj, true);
  CLuaRef function, table;
  RefValue(L, 2, pScript->GetMainLuaState(), function);
  RefValue(L, 3, pScript->GetMainLuaState(), table);
  pObj->m_pScriptControl->m_nControllerTask = tasks.CreateCoroutine(function, table, pObj);
  return true;
}

COrv7ObjBase* ControllerArgs(lua_State* L, COrv7GameScript** ppScript) {
  if (!lua_isuserdata(L, 1) || !lua_isfunction(L, 2) || !lua_istable(L, 3)) return nullptr;
  COrv7ObjBase* pObj = ObjectAt(L, 1, "ObjectIF");
  *ppScript = pObj && pObj->m_pScriptControl ? GameScriptFor(L) : nullptr;
  return *ppScript ? pObj : nullptr;
}

int CreateController(lua_State* L) {
  COrv7GameScript* pScript = nullptr;
  COrv7ObjBase* pObj = ControllerArgs(L, &pScript);
  if (!pObj) return 0;
  StartController(L, pScript, pObj);
  lua_pushvalue(L, 1);
  return 1;
}

int TakeOver(lua_State* L) {
  COrv7GameScript* pScript = nullptr;
  COrv7ObjBase* pObj = ControllerArgs(L, &pScript);
  if (!pObj) return 0;
  const COrv7GunnerMissionControl* pGunner = COrv7GunnerMissionControl::GetCurrent();
  pObj->m_nOptionWord = (pGunner ? pGunner->GetObjectiveNumber() : -1) + 1;
  StartController(L, pScript, pObj);
  pScript->CancelObjectRelease(pObj);
  lua_pushvalue(L, 1);
  return 1;
}

int SetTransition(lua_State* L) {
  if (!lua_isuserdata(L, 1) || !lua_isnumber(L, 2) || !lua_istable(L, 3)) return 0;
  COrv7ObjBase* pObj = ObjectAt(L, 1, "ObjectIF");
  const COrv7ObjHuman* pHuman = pObj && pObj->m_nKind == kObjKindHuman ? COrv7ObjHuman::Cast(pObj) : nullptr;
  COrv7HumanScriptLink* pLink = pHuman ? pHuman->GetScriptLink() : nullptr;
  COrv7GameScript* pScript = pLink ? GameScriptFor(L) : nullptr;
  if (!pScript) return 0;
  CLuaRef table;
  RefValue(L, 3, pScript->GetMainLuaState(), table);
  pLink->RegisterTransition(Binding::ToInt(lua_tonumber(L, 2)), table);
  return 0;
}

}  // namespace

int OpenGameScriptPackage(lua_State* L) {
  tolua_open(L);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_module(L, "Game", 0);
  tolua_beginmodule(L, "Game");
  tolua_function(L, "CreateCoroutine", CreateCoroutine);
  tolua_function(L, "ChangeState", ChangeState);
  tolua_function(L, "Include", Include);
  tolua_function(L, "SetObjectivesTable", SetObjectivesTable);
  tolua_function(L, "SetNodeActionCallback", SetNodeActionCallback);
  tolua_function(L, "SetNodeActionDefaultCallback", SetNodeActionDefaultCallback);
  tolua_function(L, "SetNodeConnection", SetNodeConnection);
  tolua_beginmodule(L, "ObjectIF");
  tolua_function(L, "SetCallback", SetCallback);
  tolua_function(L, "CreateController", CreateController);
  tolua_function(L, "TakeOver", TakeOver);
  tolua_endmodule(L);
  tolua_beginmodule(L, "HumanIF");
  tolua_function(L, "SetTransition", SetTransition);
  tolua_endmodule(L);
  tolua_endmodule(L);
  tolua_endmodule(L);
  return 0;
}

}  // namespace ORV::Lua
