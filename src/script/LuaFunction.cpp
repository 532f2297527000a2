/*
 * Holds Lua values through registry references, walks nested tables by name, and calls or resumes
 * Lua functions with a five-entry argument list. An accessor keeps its current table in a
 * reference; a call looks the name up there, or in the globals without one, and pushes function,
 * table and arguments. The protected run's results are then copied off the stack into a list that
 * C++ code can read without touching Lua. References and accessors work on a state they do not
 * own, so that state must outlive their use of it.
 */
#include "script/LuaFunction.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstring>

#include "script/LuaSandbox.h"
#include "script/LuaState.h"

namespace ORV::Lua {
namespace {

// Text is cut to 31 bytes: the buffer is zeroed first and its last byte never written, so a
// terminator is certain. A null pointer gives the empty text.
void CopyText(char (&dst)[CLuaArg::kTextSize], const char* psz) {
  std::memset(dst, 0, sizeof(dst));
  if (psz) std::strncpy(dst, psz, sizeof(dst) - 1);
}

// Whether two states share one Lua universe (and so one registry).
bool SameUniverse(lua_State* a, lua_State* b) {
  if (a == b) return true;
  // Coroutines of one machine see the same registry table, so its address tells machines apart. A
  // reference number has no meaning in another machine's registry.
  return lua_topointer(a, LUA_REGISTRYINDEX) == lua_topointer(b, LUA_REGISTRYINDEX);
}

}  // namespace

// ---- CLuaRef ----

CLuaRef::CLuaRef(const CLuaRef& other) { Assign(other); }

CLuaRef& CLuaRef::operator=(const CLuaRef& other) {
  if (this != &other) Assign(other);
  return *this;
}

CLuaRef::~CLuaRef() { Release(); }

// Takes a registry slot of its own for the same value, so either reference can be released without
// harming the other. If the stack cannot grow, this one stays empty.
void CLuaRef::Assign(const CLuaRef& other) {
  if (this == &other) return;
  Release();
  lua_State* L = other.m_pState;
  if (!L) return;
  if (!lua_checkstack(L, 1)) return;
  other.Push(L);
  m_pState = L;
  m_nRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void CLuaRef::SetFromTop(lua_State* L) {
  Release();
  if (!L) return;
  m_pState = L;
  // A nil takes no slot: luaL_ref pops it and returns -1, which is kNilRef, so IsValid is false
  // although m_pState is set.
  m_nRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

void CLuaRef::Push(lua_State* L) const {
  if (!L) return;
  // One value is pushed in every case, nil for an unusable reference, so callers can count stack
  // slots without checking. They must have reserved the room.
  if (m_nRef == kNoRef || m_nRef == kNilRef || !m_pState || !SameUniverse(L, m_pState)) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_nRef);
}

void CLuaRef::Release() {
  if (m_pState) Unref();
  m_pState = nullptr;
  m_nRef = kNoRef;
}

// Compares the values, not the reference numbers, since two references to one table hold different
// slots. No __eq metamethod runs.
bool CLuaRef::Equals(const CLuaRef& other) const {
  if (!IsValid() || !other.IsValid()) return false;
  lua_State* L = m_pState;
  if (!SameUniverse(L, other.m_pState) || !lua_checkstack(L, 2)) return false;
  CLuaStackGuard guard(L);
  Push(L);
  other.Push(L);
  return lua_rawequal(L, -1, -2) != 0;
}

// Refers to the top value of the state already kept. The old slot is not given back here, so Unref
// has to come first.
void CLuaRef::TakeTop() {
  if (m_pState) m_nRef = luaL_ref(m_pState, LUA_REGISTRYINDEX);
}

// Leaves m_nRef unchanged; the caller must overwrite it, as Release does, or the slot could be
// freed twice.
void CLuaRef::Unref() {
  if (m_pState && IsValid()) luaL_unref(m_pState, LUA_REGISTRYINDEX, m_nRef);
}

// ---- CLuaArgs ----

CLuaArg* CLuaArgs::Next() {
  // A sixth entry is dropped silently, and this also limits how many results CollectResults keeps.
  if (m_nCount >= kMaxArgs) return nullptr;
  return &m_aArgs[m_nCount++];
}

void CLuaArgs::PushNumber(double d) {
  if (CLuaArg* a = Next()) {
    a->type = CLuaArg::kNumber;
    a->value.number = d;
  }
}

void CLuaArgs::PushBool(bool b) {
  if (CLuaArg* a = Next()) {
    a->type = CLuaArg::kBool;
    a->value.number = 0.0;
    a->value.boolean = b;
  }
}

void CLuaArgs::PushString(const char* psz) {
  if (CLuaArg* a = Next()) {
    a->type = CLuaArg::kString;
    CopyText(a->text, psz);
  }
}

void CLuaArgs::PushRef(const CLuaRef& ref) {
  if (CLuaArg* a = Next()) {
    a->type = CLuaArg::kRef;
    a->ref.Assign(ref);
  }
}

void CLuaArgs::PushUserType(void* p, const char* pszType) {
  if (CLuaArg* a = Next()) {
    a->type = CLuaArg::kUserData;
    a->value.pointer = p;
    CopyText(a->text, pszType);
  }
}

void CLuaArgs::Clear() {
  for (CLuaArg& a : m_aArgs) {
    a.value.number = 0.0;
    std::memset(a.text, 0, sizeof(a.text));
    // The Push methods do not touch an old ref, so without this a reused entry would keep its Lua
    // value alive.
    a.ref.Release();
    a.type = CLuaArg::kNumber;
  }
  m_nCount = 0;
}

void CLuaArgs::PushAll(lua_State* L) const {
  if (!L) return;
  for (uint32_t i = 0; i < m_nCount; ++i) {
    const CLuaArg& a = m_aArgs[i];
    switch (a.type) {
      case CLuaArg::kNumber: lua_pushnumber(L, a.value.number); break;
      case CLuaArg::kBool: lua_pushboolean(L, a.value.boolean ? 1 : 0); break;
      case CLuaArg::kString: lua_pushstring(L, a.text); break;
      case CLuaArg::kRef: a.ref.Push(L); break;
      default:
        // With a type name the pointer becomes a tolua object of that class; without one it is
        // plain light userdata.
        if (a.text[0] != '\0') {
          tolua_pushusertype(L, a.value.pointer, a.text);
        } else {
          lua_pushlightuserdata(L, a.value.pointer);
        }
        break;
    }
  }
}

void CollectResults(lua_State* L, int h, CLuaArgs* pResults) {
  const int top = lua_gettop(L);
  // lua_settop below would add nils for a height above the top and would count a negative one from
  // the top.
  if (h > top) h = top;
  if (h < 0) h = 0;
  if (pResults) {
    // The arguments are already on the Lua stack by now, so one list may serve for both arguments
    // and results.
    pResults->Clear();
    for (int i = h + 1; i <= top; ++i) {
      switch (lua_type(L, i)) {
        case LUA_TBOOLEAN: pResults->PushBool(lua_toboolean(L, i) != 0); break;
        case LUA_TLIGHTUSERDATA: pResults->PushUserType(lua_touserdata(L, i), nullptr); break;
        case LUA_TNUMBER: pResults->PushNumber(lua_tonumber(L, i)); break;
        case LUA_TSTRING: pResults->PushString(lua_tostring(L, i)); break;
        case LUA_TUSERDATA: {
          // Only a block large enough to hold an object pointer is read as one.
          void* p = lua_objlen(L, i) >= sizeof(void*) ? tolua_tousertype(L, i, nullptr) : nullptr;
          pResults->PushUserType(p, nullptr);
          break;
        }
        // Nils, tables and functions get no entry, so later results move up: with h = 2 and 7,
        // nil, "a" at indexes 3 to 5, the list holds 7 at 0 and "a" at 1.
        default: break;
      }
    }
  }
  lua_settop(L, h);
}

// ---- CLuaAccessor ----

CLuaAccessor::CLuaAccessor(CLuaState* pOwner) : m_pOwner(pOwner), m_nMark(kInactive) {}

CLuaAccessor::CLuaAccessor(CLuaState* pOwner, const CLuaRef& table) : CLuaAccessor(pOwner) {
  m_ref.Assign(table);
}

lua_State* CLuaAccessor::LuaState() const { return m_pOwner ? m_pOwner->GetLuaState() : nullptr; }

void CLuaAccessor::EnsureActive() {
  // The mark doubles as a flag: Activate runs once, until Reset sets kInactive again.
  if (m_nMark != kInactive) return;
  lua_State* L = LuaState();
  if (!L) return;
  m_pOwner->Activate();
  m_nMark = lua_gettop(L);
}

// Goes one level down and makes the field found the new container, so Select("A").Select("B")
// reaches A.B. Without a valid reference the look-up starts at the globals.
CLuaAccessor& CLuaAccessor::Select(const char* pszName) {
  lua_State* L = LuaState();
  if (!L || !pszName || !lua_checkstack(L, 4)) return *this;
  CLuaStackGuard guard(L);
  EnsureActive();
  int container = LUA_GLOBALSINDEX;
  if (m_ref.IsValid()) {
    m_ref.Push(L);
    container = lua_gettop(L);
  }
  if (container == LUA_GLOBALSINDEX || lua_istable(L, container)) {
    ScriptGetField(L, container, pszName);
  } else {
    lua_pushnil(L);
  }
  if (!lua_istable(L, -1) && !lua_isfunction(L, -1)) {
    // A value such as a bound object is replaced by its metatable, where the next look-up finds
    // the class's fields. A value without one stays as it is.
    if (lua_getmetatable(L, -1)) lua_remove(L, -2);
  }
  m_ref.SetFromTop(L);
  return *this;
}

void CLuaAccessor::Reset() {
  m_pOwner = nullptr;
  m_ref.Release();
  m_nMark = kInactive;
}

// ---- CLuaFunction ----

CLuaFunction::CLuaFunction(CLuaState* pOwner, const CLuaRef& table, const CLuaRef& function)
    : CLuaAccessor(pOwner, table) {
  m_function.Assign(function);
}

bool CLuaFunction::FindFunction(lua_State* L, const char* pszName) {
  if (!pszName) return false;
  const int top = lua_gettop(L);
  int container = LUA_GLOBALSINDEX;
  if (m_ref.IsValid()) {
    m_ref.Push(L);
    container = lua_gettop(L);
    if (!lua_istable(L, container)) {
      lua_settop(L, top);
      return false;
    }
  }
  ScriptGetField(L, container, pszName);
  // A failed look-up also yields nil and counts as missing. A value that is no function passes
  // here and fails in the call instead.
  if (lua_isnil(L, -1)) {
    lua_settop(L, top);
    return false;
  }
  if (container != LUA_GLOBALSINDEX) lua_remove(L, container);
  return true;
}

int CLuaFunction::Call(const char* pszName, const CLuaArgs* pArgs, CLuaArgs* pResults, int nResults,
                       bool bReportMissing) {
  lua_State* L = LuaState();
  if (!L || !lua_checkstack(L, 4)) return kFailed;
  EnsureActive();
  CLuaStackGuard guard(L);
  if (!FindFunction(L, pszName)) return bReportMissing ? kNotFound : kFailed;
  CLuaRef function;
  function.SetFromTop(L);
  return CallRef(function, pArgs, pResults, nResults, pszName, bReportMissing);
}

int CLuaFunction::CallRef(const CLuaRef& function, const CLuaArgs* pArgs, CLuaArgs* pResults, int nResults,
                          const char*, bool bReportMissing) {
  if (!function.IsValid()) return bReportMissing ? kNotFound : kFailed;
  lua_State* L = LuaState();
  // Eight slots: the function, the table, five arguments and the message handler that ScriptPCall
  // inserts.
  if (!L || !lua_checkstack(L, 3 + CLuaArgs::kMaxArgs)) return kFailed;
  EnsureActive();
  CLuaStackGuard guard(L);
  const int h0 = guard.GetHeight();
  function.Push(L);
  int nArgs = 0;
  // The container goes first, as self does in a Lua method call; a function found in the globals
  // gets no such argument.
  if (m_ref.IsValid()) {
    m_ref.Push(L);
    nArgs = 1;
  }
  if (pArgs) {
    pArgs->PushAll(L);
    nArgs += static_cast<int>(pArgs->GetCount());
  }
  // On failure pResults keeps its earlier content.
  if (ScriptPCall(L, nArgs, nResults, "a function call failed") != 0) return kFailed;
  CollectResults(L, h0, pResults);
  return kDone;
}

int CLuaFunction::Resume(const char* pszName, const CLuaArgs* pArgs, CLuaArgs* pResults) {
  lua_State* L = LuaState();
  if (!L || !lua_checkstack(L, 4)) return kFailed;
  EnsureActive();
  CLuaRef function;
  {
    CLuaStackGuard guard(L);
    if (!FindFunction(L, pszName)) return kFailed;
    function.SetFromTop(L);
  }
  return ResumeRef(function, pArgs, pResults, pszName);
}

int CLuaFunction::ResumeRef(const CLuaRef& function, const CLuaArgs* pArgs, CLuaArgs* pResults, const char*) {
  lua_State* L = LuaState();
  if (!L || !lua_checkstack(L, 2 + CLuaArgs::kMaxArgs)) return kFailed;
  EnsureActive();
  CLuaStackGuard guard(L);
  const int status = lua_status(L);
  // Status 0 starts a new run and LUA_YIELD continues a suspended one; a thread that ended in an
  // error cannot be resumed.
  if (status != 0 && status != LUA_YIELD) return kFailed;
  const int h1 = lua_gettop(L);
  int nArgs = 0;
  // A suspended coroutine already has its function, so the one passed in is ignored and the
  // arguments become the results of its yield.
  if (status == 0) {
    if (!function.IsValid()) return kFailed;
    function.Push(L);
    if (m_ref.IsValid()) {
      m_ref.Push(L);
      nArgs = 1;
    }
  }
  if (pArgs) {
    pArgs->PushAll(L);
    nArgs += static_cast<int>(pArgs->GetCount());
  }
  const int r = ScriptResume(L, nArgs, "a coroutine failed");
  if (r != 0 && r != LUA_YIELD) return kFailed;
  // A yield leaves only its values in the yielding frame.
  CollectResults(L, r == LUA_YIELD ? 0 : h1, pResults);
  return r == LUA_YIELD ? kYielded : kDone;
}

// After a look-up the field's value, nil included, stays on top of the stack for the caller to
// pop; the early returns push nothing.
bool CLuaFunction::HasField(int nIndex, const char* pszName) {
  lua_State* L = LuaState();
  if (!L || !pszName || !lua_checkstack(L, 4)) return false;
  if (!lua_istable(L, nIndex)) return false;
  ScriptGetField(L, nIndex, pszName);
  return !lua_isnil(L, -1);
}

}  // namespace ORV::Lua
