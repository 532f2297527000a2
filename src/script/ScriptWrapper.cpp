#include "script/ScriptWrapper.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "script/LuaState.h"

namespace ORV::Lua::Binding {
namespace {

constexpr size_t kMessageSize = 96;
constexpr size_t kCopySize = 32;

// Lua errors unwind with longjmp: nothing with a destructor may be alive when one is raised.
[[noreturn]] void RaiseArgumentError(lua_State* L, const SEntry& e, tolua_Error* pErr) {
  char msg[kMessageSize];
  const char* pszName = e.name;
  if (e.kind == kNew || e.kind == kNewLocal) pszName = "new";
  if (e.kind == kDelete) pszName = "delete";
  std::snprintf(msg, sizeof(msg), "#ferror in function '%s'.", pszName);
  tolua_error(L, msg, pErr);
  for (;;) {
  }
}

[[noreturn]] void RaiseText(lua_State* L, const char* pszFormat, const char* pszName) {
  char msg[kMessageSize];
  std::snprintf(msg, sizeof(msg), pszFormat, pszName);
  tolua_error(L, msg, nullptr);
  for (;;) {
  }
}

const char* SelfType(const SPackage& pkg, const SEntry& e) {
  const uint8_t cls = pkg.pTableClass[e.table];
  return cls == Script::kNoClass ? "" : pkg.pClasses[cls].pszType;
}

// The check of index 1 (the object, or the class table); overloads of one name share it.
bool CheckSelf(lua_State* L, const SPackage& pkg, const SEntry& e, tolua_Error* pErr) {
  switch (e.kind) {
    case kMethod:
    case kDelete: return tolua_isusertype(L, 1, SelfType(pkg, e), 0, pErr) != 0;
    case kStatic:
    case kNew:
    case kNewLocal: return tolua_isusertable(L, 1, SelfType(pkg, e), 0, pErr) != 0;
    default: return true;
  }
}

bool CheckParams(lua_State* L, const SPackage& pkg, const SEntry& e, tolua_Error* pErr) {
  const int base = e.kind == kFunction ? 0 : 1;
  for (int k = 0; k < e.nParams; ++k) {
    const SParam& p = e.params[k];
    const int idx = base + 1 + k;
    const int def = p.hasDefault ? 1 : 0;
    switch (p.type) {
      case kInt:
      case kUint:
      case kFloat:
        if (!tolua_isnumber(L, idx, def, pErr)) return false;
        break;
      case kString:
        if (!tolua_isstring(L, idx, def, pErr)) return false;
        break;
      case kBool:
        if (!tolua_isboolean(L, idx, def, pErr)) return false;
        break;
      default:
        if (tolua_isvaluenil(L, idx, pErr) || !tolua_isusertype(L, idx, pkg.pClasses[p.cls].pszType, 0, pErr))
          return false;
        break;
    }
  }
  return tolua_isnoobj(L, base + e.nParams + 1, pErr) != 0;
}

void* NewObject(const SClass& cls, const Script::SScriptResult* pFrom) {
  void* p = GetGlobalVM().GetAllocStats().Alloc(cls.nSize, static_cast<uint32_t>(cls.nAlign));
  if (p) cls.pfnConstruct(p, pFrom);
  return p;
}

void ClearBoxEntry(lua_State* L, int idx, void* p) {
  if (!lua_istable(L, idx)) return;
  lua_pushlightuserdata(L, p);
  lua_pushnil(L);
  lua_rawset(L, idx < 0 ? idx - 2 : idx);
}

// A block whose boxing failed: every entry the runtime may have made for it goes, and a box made
// for it holds null, so neither a later block at the same address nor the collector finds it.
void ForgetNewObject(lua_State* L, void* p) {
  const int top = lua_gettop(L);
  lua_getfield(L, LUA_REGISTRYINDEX, "tolua_ubox");
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, p);
    lua_rawget(L, -2);
    if (void* pBox = lua_touserdata(L, -1); pBox && lua_objlen(L, -1) >= sizeof(void*)) {
      *static_cast<void**>(pBox) = nullptr;
    }
    lua_pop(L, 1);
    ClearBoxEntry(L, -1, p);
  }
  lua_settop(L, top);
  lua_getfield(L, LUA_REGISTRYINDEX, "tolua_gc");
  ClearBoxEntry(L, -1, p);
  lua_settop(L, top);
}

// Boxes the block (upvalues: its class's type name, whether Lua owns it, the block).
int BoxNewObject(lua_State* L) {
  void* p = lua_touserdata(L, lua_upvalueindex(3));
  tolua_pushusertype(L, p, lua_tostring(L, lua_upvalueindex(1)));
  if (lua_toboolean(L, lua_upvalueindex(2))) tolua_register_gc(L, lua_gettop(L));
  return 1;
}

// Boxing runs protected: its arguments become BoxNewObject's upvalues there.
int ProtectedBox(lua_State* L) {
  lua_pushcclosure(L, BoxNewObject, 3);
  lua_call(L, 0, 1);
  return 1;
}

// What boxing needs from the script heap before the block is taken is taken first; a memory error
// while boxing frees the block and is raised again, so construction at the heap's cap leaks none.
void PushNewObject(lua_State* L, const SClass& cls, const Script::SScriptResult* pFrom, bool bCollect) {
  if (!lua_checkstack(L, 8)) luaL_error(L, "stack overflow");
  lua_pushcfunction(L, ProtectedBox);
  lua_pushstring(L, cls.pszType);
  lua_pushboolean(L, bCollect);
  void* p = NewObject(cls, pFrom);
  if (!p) {
    lua_pop(L, 3);
    luaL_error(L, "not enough memory for a %s", cls.pszType);
  }
  lua_pushlightuserdata(L, p);
  if (lua_pcall(L, 3, 1, 0) == 0) return;
  ForgetNewObject(L, p);
  FreeScriptObject(p);
  lua_error(L);
}

// delete: the block is freed once. The collector entry and the runtime's box of the block are
// dropped and the Lua object is left holding null, so a later delete, method call or collection
// of the same object finds no block.
void ReleaseObject(lua_State* L, int idx, void* p) {
  const int top = lua_gettop(L);
  lua_getfield(L, LUA_REGISTRYINDEX, "tolua_gc");
  ClearBoxEntry(L, -1, p);
  lua_settop(L, top);
  if (lua_getmetatable(L, idx)) {
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, -2);
    ClearBoxEntry(L, -1, p);
  }
  lua_settop(L, top);
  lua_getfield(L, LUA_REGISTRYINDEX, "tolua_ubox");
  ClearBoxEntry(L, -1, p);
  lua_settop(L, top);
  if (void* pBox = lua_touserdata(L, idx); pBox && lua_objlen(L, idx) >= sizeof(void*)) {
    *static_cast<void**>(pBox) = nullptr;
  }
  FreeScriptObject(p);
}

}  // namespace

void PushObject(lua_State* L, const SClass& cls, const Script::SScriptResult* pFrom, bool bCollect) {
  PushNewObject(L, cls, pFrom, bCollect);
}

namespace {

void PushResult(lua_State* L, const SPackage& pkg, const SEntry& e, const Script::SScriptResult& r) {
  switch (e.result) {
    case kInt: tolua_pushnumber(L, static_cast<lua_Number>(r.value.i)); break;
    case kUint: tolua_pushnumber(L, static_cast<lua_Number>(r.value.u)); break;
    case kFloat: tolua_pushnumber(L, static_cast<lua_Number>(r.value.f)); break;
    case kBool: tolua_pushboolean(L, r.value.b ? 1 : 0); break;
    case kString:
      if (r.bNil) {
        lua_pushnil(L);
      } else {
        tolua_pushstring(L, r.value.s ? r.value.s : "");
      }
      break;
    case kObject: PushNewObject(L, pkg.pClasses[e.resultClass], &r, true); break;
    default: lua_pushnil(L); break;
  }
}

int Execute(lua_State* L, const SPackage& pkg, const SEntry& e, int nIndex) {
  Script::SScriptCall call{};
  call.nEntry = static_cast<uint16_t>(nIndex);
  call.pszName = e.name;
  call.nSelfClass = Script::kNoClass;
  int base = 0;
  if (e.kind == kMethod || e.kind == kDelete) {
    void* pSelf = tolua_tousertype(L, 1, nullptr);
    if (!pSelf) RaiseText(L, "invalid 'self' in function '%s'", e.name);
    if (e.kind == kDelete) {
      ReleaseObject(L, 1, pSelf);
      return 0;
    }
    const uint8_t cls = pkg.pTableClass[e.table];
    call.pSelf = pSelf;
    call.nSelfClass = cls == Script::kNoClass ? cls : pkg.pClasses[cls].pfnClassOf(pSelf);
    base = 1;
  } else if (e.kind == kNew || e.kind == kNewLocal) {
    PushNewObject(L, pkg.pClasses[pkg.pTableClass[e.table]], nullptr, e.kind == kNewLocal);
    return 1;
  } else if (e.kind == kStatic) {
    base = 1;
  }

  alignas(16) unsigned char copies[Script::SScriptCall::kMaxArgs][kCopySize];
  const SClass* apCopied[Script::SScriptCall::kMaxArgs] = {};
  call.nArgs = e.nParams;
  for (int k = 0; k < e.nParams; ++k) {
    const SParam& p = e.params[k];
    const int idx = base + 1 + k;
    Script::UScriptValue& v = call.aArgs[k];
    switch (p.type) {
      case kInt: v.i = ToInt(tolua_tonumber(L, idx, p.def)); break;
      case kUint: v.u = ToUint(tolua_tonumber(L, idx, p.def)); break;
      case kFloat: v.f = ToFloat(tolua_tonumber(L, idx, p.def)); break;
      case kBool: v.b = tolua_toboolean(L, idx, p.hasDefault && p.def != 0.0 ? 1 : 0) != 0; break;
      case kString: v.s = tolua_tostring(L, idx, nullptr); break;
      default: {
        const SClass& cls = pkg.pClasses[p.cls];
        cls.pfnCopy(copies[k], tolua_tousertype(L, idx, nullptr));
        apCopied[k] = &cls;
        v.object = reinterpret_cast<const Script::ObjectIF*>(copies[k]);
        break;
      }
    }
  }

  Script::SScriptResult result{};
  // A waiting function asks for the yield first: where the script cannot yield, the Lua error is
  // raised before any wait is registered.
  const int nYield = e.yields ? lua_yield(L, 0) : 0;
  pkg.pfnCall(call, result);
  for (int k = 0; k < e.nParams; ++k) {
    if (apCopied[k]) apCopied[k]->pfnDestroy(copies[k]);
  }
  if (e.yields) return nYield;
  if (e.result == kNone) return 0;
  PushResult(L, pkg, e, result);
  return 1;
}

}  // namespace

int32_t ToInt(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(d);
}

uint32_t ToUint(double d) {
  if (std::isnan(d)) return 0;
  int64_t n;
  if (d >= 9223372036854775807.0) {
    n = INT64_MAX;
  } else if (d <= -9223372036854775808.0) {
    n = INT64_MIN;
  } else {
    n = static_cast<int64_t>(d);
  }
  return static_cast<uint32_t>(static_cast<uint64_t>(n));
}

float ToFloat(double d) {
  if (d > FLT_MAX) return HUGE_VALF;
  if (d < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(d);
}

int RunEntry(lua_State* L, const SPackage& pkg, int nIndex) {
  static_assert(sizeof(Script::ObjectIF) <= kCopySize && sizeof(Script::ObjectGroupIF) <= kCopySize);
  tolua_Error err;
  std::memset(&err, 0, sizeof(err));
  // Every registration of one name in one table has the same kind of index 1, so a failing self
  // fails them all: the first registration reports it.
  if (!CheckSelf(L, pkg, pkg.pEntries[nIndex], &err)) {
    while (pkg.pEntries[nIndex].previous >= 0) nIndex = pkg.pEntries[nIndex].previous;
    RaiseArgumentError(L, pkg.pEntries[nIndex], &err);
  }
  for (;;) {
    const SEntry& e = pkg.pEntries[nIndex];
    std::memset(&err, 0, sizeof(err));
    if (CheckParams(L, pkg, e, &err)) return Execute(L, pkg, e, nIndex);
    if (e.previous < 0) RaiseArgumentError(L, e, &err);
    nIndex = e.previous;
  }
}

namespace {
// The object of a field access: only an object of the field's class (the accessors can be reached
// from the class tables and called with any value).
void* VariableSelf(lua_State* L, const SVariable& v) {
  tolua_Error err;
  std::memset(&err, 0, sizeof(err));
  if (!tolua_isusertype(L, 1, v.pszType, 0, &err)) return nullptr;
  return tolua_tousertype(L, 1, nullptr);
}
}  // namespace

int GetVariable(lua_State* L, const SPackage& pkg, int nIndex) {
  const SVariable& v = pkg.pVariables[nIndex];
  auto* pSelf = static_cast<unsigned char*>(VariableSelf(L, v));
  if (!pSelf) RaiseText(L, "invalid 'self' in accessing variable '%s'", v.name);
  if (v.type == kFloat) {
    float f;
    std::memcpy(&f, pSelf + v.nOffset, sizeof(f));
    tolua_pushnumber(L, static_cast<lua_Number>(f));
  } else {
    int32_t n;
    std::memcpy(&n, pSelf + v.nOffset, sizeof(n));
    tolua_pushnumber(L, static_cast<lua_Number>(n));
  }
  return 1;
}

int SetVariable(lua_State* L, const SPackage& pkg, int nIndex) {
  const SVariable& v = pkg.pVariables[nIndex];
  auto* pSelf = static_cast<unsigned char*>(VariableSelf(L, v));
  if (!pSelf) RaiseText(L, "invalid 'self' in accessing variable '%s'", v.name);
  tolua_Error err;
  std::memset(&err, 0, sizeof(err));
  if (!tolua_isnumber(L, 2, 0, &err)) tolua_error(L, "#vinvalid type in variable assignment.", &err);
  const double d = tolua_tonumber(L, 2, 0);
  if (v.type == kFloat) {
    const float f = ToFloat(d);
    std::memcpy(pSelf + v.nOffset, &f, sizeof(f));
  } else {
    const int32_t n = ToInt(d);
    std::memcpy(pSelf + v.nOffset, &n, sizeof(n));
  }
  return 0;
}

int CollectScriptObject(lua_State* L) {
  FreeScriptObject(tolua_tousertype(L, 1, nullptr));
  return 0;
}

}  // namespace ORV::Lua::Binding
