// Every entry of the mission-script API (and the game script's hand-written functions) called
// with values built from the input: nil, NaN, infinities, huge numbers, strings, booleans, tables,
// functions, objects of each class (also deleted ones), interfaces of a live game object and of a
// deleted one, and class tables, inside and outside a coroutine, with and without a gunner and a
// flight mission control and a tutorial control; the game script's tasks are then stepped.
#include <lua.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <memory>
#include <vector>

#include "game/mission/FlightMissionControl.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/MissionControl.h"
#include "core/NameHash.h"
#include "game/mission/MissionManager.h"
#include "game/mission/RadioManager.h"
#include "game/mission/radio/RadioScriptWriter.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "script/GameScript.h"
#include "script/LuaState.h"
#include "script/MissionScriptPackage.h"

namespace {

const char* const kHandWritten[][2] = {
    {"Game", "CreateCoroutine"},    {"Game", "ChangeState"},        {"Game", "Include"},
    {"Game", "SetObjectivesTable"}, {"Game", "SetNodeActionCallback"}, {"Game", "SetNodeActionDefaultCallback"},
    {"Game", "SetNodeConnection"},  {"Game.ObjectIF", "SetCallback"}, {"Game.ObjectIF", "CreateController"},
    {"Game.ObjectIF", "TakeOver"},  {"Game.HumanIF", "SetTransition"},
    {"Radio", "SetPlayerTalkerName"}, {"Radio", "SetExtraTalkerName"}, {"Radio", "ClearPlayerTalkerName"},
    {"Radio", "SetExtraTalkerBelong"}, {"Radio", "ShiftTalker"}, {"Radio", "NotifyRadioStop"},
    {"Radio", "NotifyRadioClear"},    {"FlightPath", "AbortAsm"}};
constexpr int kHandWrittenCount = 19;

ORV::COrv7ObjManager* g_pManager = nullptr;
COrv7GunnerMissionControl g_gunner;
std::unique_ptr<COrv7FlightMissionControl> g_flight;
COrv7MissionControl g_control;

void ClearObjects() {
  for (ORV::COrv7ObjBase*& p : g_pManager->m_apObjects) {
    if (!p) continue;
    ORV::COrv7ObjBase* pObj = p;
    g_pManager->UnregisterObj(pObj, pObj->m_nObjId);
    ORV::DestroyObj(pObj);
  }
}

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
    case 14: lua_getglobal(L, b & 1 ? "fz_live" : "fz_dead"); break;
    default: PushObject(L, b); break;
  }
}

}  // namespace

namespace {
// Radio lines named and spoken by the texts the values use, so Radio calls reach playing lines.
std::vector<uint8_t> g_radioSet;
void LoadRadio() {
  SRadioScriptSource src;
  for (uint16_t i = 0; i < 3; ++i) {
    SRadioLine l;
    l.index = i;
    l.chance = 100;
    l.maxWait = 3.4028235e38f;
    l.missionMask = 0xFFFFFFFFu;
    l.kind = static_cast<uint8_t>(i);
    l.maxPlays = 1;
    l.name = CalcCrc32(i == 0 ? "node" : "12");
    l.talker = CalcCrc32(i == 2 ? "" : "node");
    l.nextLine = i == 0 ? 1 : SRadioLine::kNoLine;
    SRadioCondition c;
    c.op = 255;
    l.conditions = {c};
    src.lines.push_back(l);
  }
  g_radioSet = WriteRadioScriptSet(src);
  COrv7RadioManager::GetInstance().LoadScriptSet(g_radioSet.data(), g_radioSet.size(), 1);
}
void StartRadio() {
  COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  for (uint32_t i = 0; i < 3; ++i) {
    SRadioLineState* st = radio.Set(1).State(i);
    st->setNumber = 1;
    radio.TryPlay(*radio.Set(1).Line(i), *st);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ORV::Lua::InitGlobalVM();
  LoadRadio();
  g_pManager = new ORV::COrv7ObjManager();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  ORV::Lua::CLuaVM& vm = ORV::Lua::GetGlobalVM();
  lua_State* L = vm.GetLuaState();
  if (!L) return 0;
  vm.Activate();
  const int top = lua_gettop(L);
  const int nEntry = (data[0] | (data[1] << 8)) % (ORV::Lua::kMissionScriptEntryCount + kHandWrittenCount);
  const bool bCoroutine = data[2] & 0x80;
  const int nArgs = data[2] % 11;

  // A mission: a game script, the controls the input asks for, a live and a deleted object.
  ORV::SetCurrentObjManager(g_pManager);
  auto pScript = std::make_unique<COrv7GameScript>(vm);
  COrv7GameScript::SetInstance(pScript.get());
  g_gunner = COrv7GunnerMissionControl();
  g_gunner.m_nObjective = (data[2] & 0x20) ? 3 : -1;
  g_flight = std::make_unique<COrv7FlightMissionControl>();
  COrv7GunnerMissionControl::SetCurrent(data[2] & 0x40 ? &g_gunner : nullptr);
  COrv7FlightMissionControl::SetCurrent(data[2] & 0x40 ? nullptr : g_flight.get());
  // A mission control with its tutorial control, in play.
  g_control = COrv7MissionControl();
  CreateMissionManager()->m_state.m_pMissionControl = (data[2] & 0x10) ? nullptr : &g_control;
  g_pMissionManager->m_state.m_nPhase = 2;
  StartRadio();
  luaL_dostring(L, "fz_live = Game.CreateHuman() fz_live:SetDDName('node') Game.SetNode('node', 1, 2, 3, 4)\n"
                   "fz_dead = Game.CreateObject() Game.DeleteObject(fz_dead)");
  lua_settop(L, top);

  lua_State* T = bCoroutine ? lua_newthread(L) : L;
  if (nEntry < ORV::Lua::kMissionScriptEntryCount) {
    PushPath(T, ORV::Lua::MissionScriptEntryTable(nEntry));
    lua_getfield(T, -1, ORV::Lua::MissionScriptEntryName(nEntry));
  } else {
    const int k = nEntry - ORV::Lua::kMissionScriptEntryCount;
    PushPath(T, kHandWritten[k][0]);
    lua_getfield(T, -1, kHandWritten[k][1]);
  }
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
  // Coroutines the call started run, wait and end.
  for (int i = 0; i < 3; ++i) {
    pScript->Update(0.5f);
    COrv7RadioManager::GetInstance().Update(0.5f);
  }
  COrv7RadioManager::GetInstance().Reset(0);
  luaL_dostring(L, "fz_live = nil fz_dead = nil");
  lua_settop(L, top);
  lua_gc(L, LUA_GCCOLLECT, 0);
  COrv7GameScript::SetInstance(nullptr);
  pScript.reset();
  COrv7GunnerMissionControl::SetCurrent(nullptr);
  COrv7FlightMissionControl::SetCurrent(nullptr);
  DeleteMissionManager();
  ClearObjects();
  ORV::SetCurrentObjManager(nullptr);
  return 0;
}
