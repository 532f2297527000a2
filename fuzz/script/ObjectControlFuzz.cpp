// Mission-script calls that drive the script control component and its physics component: the
// input picks objects (a ground object, a soldier, a plain object, a vehicle and a soldier without
// a control part), ObjectIF methods and their values
// (the PHYSICS_* constants and others, NaN, infinities, out-of-range indices, kinds and counts,
// functions and tables),
// then the objects' component steps run for a few frames with an intersection manager whose test
// results come from the input.
#include <lua.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/FuzzInput.h"
#include "game/object/core/IntersectManager.h"
#include "core/NameHash.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjHuman.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPhysics.h"
#include "script/GameScript.h"
#include "script/LuaState.h"

namespace {

ORV::COrv7ObjManager* g_pManager = nullptr;
ORV::COrv7IntersectManager* g_pIntersect = nullptr;

const char* const kMethods[] = {"SetPhysics",  "Fire",          "FireWarning",      "SetWeapon",
                                "SetFireOffset", "SetCallback", "SetTarget",        "MoveTo",
                                "SetDdParent", "ForceDamageEx", "SetBelong",        "GetPhysics",
                                "SetDestinationNodeOffset",     "StopMoving",       "ResetTarget",
                                "Attach",      "CreateController", "SetController", "TakeOver",
                                "WaitMoveTo"};
constexpr int kMethodCount = 20;
// A ground object, a soldier, a plain object, a vehicle, and a soldier without a control part.
const char* const kObjects[] = {"fz_a", "fz_b", "fz_c", "fz_d", "fz_e"};
constexpr int kObjectCount = 5;

std::string Value(uint8_t kind, uint8_t b) {
  static const char* const kConstants[] = {"PHYSICS_NONE", "PHYSICS_STANDING", "PHYSICS_MOVING", "PHYSICS_FALLING",
                                           "PHYSICS_LABELING"};
  char buf[64];
  switch (kind % 13) {
    case 0: return "nil";
    case 1: return "0/0";
    case 2: return "1/0";
    case 3: return "-1/0";
    case 4: return kConstants[b % 5];
    case 5: std::snprintf(buf, sizeof buf, "%d", static_cast<int8_t>(b)); return buf;
    case 6: std::snprintf(buf, sizeof buf, "%d", static_cast<int>(b) * 1000003); return buf;
    case 7: return "-2147483648";
    case 8: return b & 1 ? "'node'" : "''";
    case 9: return b & 1 ? "true" : "false";
    case 10: return b & 1 ? "function(self) return self:GetHP() end" : "function() error('x') end";
    case 11: return "{}";
    default: return kObjects[b % kObjectCount];
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ORV::Lua::InitGlobalVM();
  g_pManager = new ORV::COrv7ObjManager();
  g_pIntersect = new ORV::COrv7IntersectManager();
  g_pIntersect->AllocatePool();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ORV::Lua::CLuaVM& vm = ORV::Lua::GetGlobalVM();
  lua_State* L = vm.GetLuaState();
  if (!L) return 0;
  vm.Activate();
  const int top = lua_gettop(L);
  ORV::SetCurrentObjManager(g_pManager);
  ORV::COrv7IntersectManager::SetInstance(g_pIntersect);
  auto pScript = std::make_unique<COrv7GameScript>(vm);
  COrv7GameScript::SetInstance(pScript.get());
  // The soldier without a control part, as the units make them, found by its name.
  auto* pOrdered = new ORV::COrv7ObjHuman();
  pOrdered->m_nOptionWord = 0;
  pOrdered->m_attribute.m_uNameKey = CalcCrc32("fz_ordered");
  pOrdered->m_orderControl.m_nWeaponClass = ORV::COrv7HumanOrderControl::WeaponEffectClass(data[1] % 12);
  if (g_pManager->RegisterObj(pOrdered, ORV::kObjIdAnyFree) < 0) delete pOrdered;
  g_pManager->SetIteratorFilter(0);
  luaL_dostring(L, "fz_a = Game.CreateGroundObject() fz_b = Game.CreateHuman() fz_c = Game.CreateObject()\n"
                   "fz_d = Game.CreateVehicle() fz_e = Game.GetObj('fz_ordered')\n"
                   "fz_a:SetHP(100) fz_b:SetHP(100)");
  lua_settop(L, top);

  // Calls: object byte, method byte, argument count, then two bytes per argument.
  size_t pos = 1;
  const int nCalls = data[0] % 12;
  for (int c = 0; c < nCalls && pos + 3 <= size; ++c) {
    std::string chunk =
        std::string(kObjects[data[pos] % kObjectCount]) + ":" + kMethods[data[pos + 1] % kMethodCount] + "(";
    const int nArgs = data[pos + 2] % 7;
    pos += 3;
    for (int i = 0; i < nArgs; ++i) {
      const uint8_t kind = pos < size ? data[pos] : 0;
      const uint8_t b = pos + 1 < size ? data[pos + 1] : 0;
      pos += 2;
      chunk += (i ? ", " : "") + Value(kind, b);
    }
    chunk += ")";
    if (luaL_dostring(L, chunk.c_str()) != 0 && std::getenv("FZ_TRACE"))
      std::fprintf(stderr, "%s: %s\n", chunk.c_str(), lua_tostring(L, -1));
    lua_settop(L, top);
  }

  // Frames: the queued tests report hits from the input, then every component steps.
  for (int frame = 0; frame < 4; ++frame) {
    for (int32_t i = 0; i < g_pIntersect->GetCount(); ++i) {
      auto* r = const_cast<ORV::COrv7IntersectRequest*>(g_pIntersect->GetPool() + i);
      const uint8_t b = pos < size ? data[pos++] : 0;
      r->m_uCategory = b & 1 ? 0x10u : 0u;
      r->m_nKind = b & 2 ? 1 : 0;
      r->m_vHitPosition.y = b & 4 ? NAN : (b & 8 ? INFINITY : static_cast<float>(b) - 100.0f);
    }
    for (ORV::COrv7ObjBase* p : g_pManager->m_apObjects) {
      if (!p || !p->m_pScriptControl) continue;
      ORV::COrv7Obj_Gunner* g = p->m_pScriptControl;
      g->UpdateMovement(0.1f);
      g->Update(0.1f);
      g->PostUpdate(0.1f);
      g->FollowHost(0.1f);
      g->PostMoveCheck(0.1f);
      fuzzinput::Touch(&p->m_next.m_vPosition.x, 4);
      if (g->m_pPhysics) fuzzinput::Touch(&g->m_pPhysics->m_vVelocity.x, 4);
      for (int32_t slot = -1; slot <= 3; ++slot) g->CallHandler(slot, "fuzz");
    }
    g_pIntersect->ClearRequests();
    pScript->Update(0.1f);
  }
  for (ORV::COrv7ObjBase* p : g_pManager->m_apObjects)
    if (p && p->m_pScriptControl) p->m_pScriptControl->OnDestroyed();

  luaL_dostring(L, "fz_a = nil fz_b = nil fz_c = nil fz_d = nil fz_e = nil");
  lua_settop(L, top);
  lua_gc(L, LUA_GCCOLLECT, 0);
  COrv7GameScript::SetInstance(nullptr);
  pScript.reset();
  for (ORV::COrv7ObjBase*& p : g_pManager->m_apObjects) {
    if (!p) continue;
    ORV::COrv7ObjBase* pObj = p;
    g_pManager->UnregisterObj(pObj, pObj->m_nObjId);
    ORV::DestroyObj(pObj);
  }
  ORV::COrv7IntersectManager::SetInstance(nullptr);
  ORV::SetCurrentObjManager(nullptr);
  return 0;
}
