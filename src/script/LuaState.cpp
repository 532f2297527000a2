/*
 * Loads and runs Lua chunks against named global environments kept in the registry of one machine,
 * and counts the memory they take on a heap of their own. A load makes the state's environment its
 * globals table, compiles the chunk, runs it protected and, given a module name, stores the
 * outcome in that environment. The two registry tables are shared by the machine and its coroutine
 * threads, so CLuaVM::Create makes them before any name is looked up. A thread lives as long as
 * its registry entry, and closing a machine comes before destroying its heap.
 */
#include "script/LuaState.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/ProgramHeap.h"
#include "core/SystemHeap.h"
#include "file/FileDebug.h"
#include "file/FileIO.h"
#include "win32/files.h"
#include "script/HumanScriptLink.h"
#include "script/LuaSandbox.h"
#include "script/LuaPackages.h"
#include "win32/misc.h"

namespace ORV::Lua {
namespace {

// Maps a state's name to its globals table. Coroutine states are entered here under their bare
// thread name, such as "co0".
constexpr const char* kEnvirons = "CLuaState.Environs";
// Maps "globalvm.co0" to the thread itself. This reference is what keeps a running coroutine from
// being collected.
constexpr const char* kCoroutines = "CLuaState.Coroutines";
// Room for "<VM name>.<thread name>": both names are at most 31 characters.
constexpr size_t kThreadKeySize = 2 * CLuaState::kNameSize;
// Chunk sizes are narrowed to 32 bits for BufferLoad, so this is the largest size that survives
// the cast.
constexpr uint64_t kMaxChunkSize = 0xFFFFFFFFull;

// Never set back, so a later thread does not take the name, and with it the environment, of an
// earlier one.
int32_t g_nThreadCounter = 0;

// Copies at most 31 characters into the zeroed array, so the last byte stays the terminator. A
// longer name is cut, and null gives an empty name.
void CopyName(char (&dst)[CLuaState::kNameSize], const char* psz) {
  std::memset(dst, 0, sizeof(dst));
  if (psz) std::strncpy(dst, psz, sizeof(dst) - 1);
}

// Two names of 31 characters, the dot and the terminator make 64 bytes, which is exactly the
// buffer.
void FormatThreadKey(char (&key)[kThreadKeySize], const char* pszVm, const char* pszThread) {
  std::snprintf(key, sizeof(key), "%s.%s", pszVm ? pszVm : "", pszThread ? pszThread : "");
}

// Pushes Environs[name] (nil when the registry table is missing).
void PushEnvironmentOf(lua_State* L, const char* pszName) {
  lua_getfield(L, LUA_REGISTRYINDEX, kEnvirons);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  lua_getfield(L, -1, pszName);
  // Takes the Environs table out from under the value, so the caller finds one new slot on both
  // paths.
  lua_remove(L, -2);
}

// Environs[name] = value on top (popped).
void SetEnvironmentOf(lua_State* L, const char* pszName) {
  lua_getfield(L, LUA_REGISTRYINDEX, kEnvirons);
  if (!lua_istable(L, -1)) {
    // Drops the non-table and the caller's value, so the stack falls by one here just as it does
    // on success.
    lua_pop(L, 2);
    return;
  }
  // setfield wants the table below the value, and the value was pushed first by the caller.
  lua_insert(L, -2);
  lua_setfield(L, -2, pszName);
  lua_pop(L, 1);
}

// Tests the first byte only. The size is checked first, so an empty or null buffer is never read
// and counts as text.
bool IsPrecompiled(const void* pBuffer, size_t nSize) {
  return nSize > 0 && static_cast<const unsigned char*>(pBuffer)[0] == LUA_SIGNATURE[0];
}

constexpr const char* kBinaryRefused = "precompiled chunks are not loaded";

// Puts the error text a failed load or run pushed above nBase on the debugger output.
void ReportLoadFailure(lua_State* L, int nBase) {
  // The type is tested because an error value may be a table, and because lua_tostring would turn
  // a number into a string in place. A loader may also fail without pushing a message, which the
  // height test catches.
  const char* pszText =
      lua_gettop(L) > nBase && lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "no message";
  char szLine[512];
  std::snprintf(szLine, sizeof(szLine), "lua: a chunk failed to load or run: %s\n", pszText);
  OutputDebugStringA(szLine);
}

// Script-side loadstring: returns the compiled function, or nil and a message. The source text
// serves as the chunk name when none is given.
int SafeLoadString(lua_State* L) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, 1, &n);
  const char* name = luaL_optstring(L, 2, s);
  // Charged before parsing, so text beyond the budget raises its error first: 16,000 bytes cost
  // 1,000 units.
  ChargeScript(L, static_cast<double>(n) / 16.0);  // the parser reads every byte
  if (IsPrecompiled(s, n)) {
    lua_pushnil(L);
    lua_pushstring(L, kBinaryRefused);
    return 2;
  }
  if (luaL_loadbuffer(L, s, n, name) == 0) return 1;
  lua_pushnil(L);
  // The parser left its message on top; the nil moves below it to become the first result.
  lua_insert(L, -2);
  return 2;
}

// Reader of load(): calls the function at stack index 1 for each piece; the first byte of the
// first piece decides whether the chunk is text.
struct SPieceReader {
  bool bFirst = true;
  bool bRefused = false;
};

// lua_load calls this until it gets null or a size of 0, either of which ends the chunk.
const char* ReadPiece(lua_State* L, void* pUser, size_t* pSize) {
  auto* pReader = static_cast<SPieceReader*>(pUser);
  *pSize = 0;
  if (pReader->bRefused) return nullptr;
  luaL_checkstack(L, 2, "too many nested functions");
  lua_pushvalue(L, 1);
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return nullptr;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
  // Slot 3 is reserved by SafeLoad. Each piece replaces the one before, so the stack does not grow
  // with the number of pieces.
  lua_replace(L, 3);  // keeps the piece alive while the parser reads it
  size_t n = 0;
  const char* s = lua_tolstring(L, 3, &n);
  if (pReader->bFirst && n > 0) {
    pReader->bFirst = false;
    if (IsPrecompiled(s, n)) {
      pReader->bRefused = true;
      return nullptr;
    }
  }
  ChargeScript(L, static_cast<double>(n) / 16.0);
  *pSize = n;
  return s;
}

int SafeLoad(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  const char* name = luaL_optstring(L, 2, "=(load)");
  // Fixes the layout ReadPiece relies on: the function in slot 1, the name in slot 2 and the
  // current piece in slot 3.
  lua_settop(L, 3);
  SPieceReader reader;
  const int status = lua_load(L, ReadPiece, &reader, name);
  // Must be tested before the status: a refusal ends the input at once, so the parser sees an
  // empty chunk and reports success.
  if (reader.bRefused) {
    lua_pushnil(L);
    lua_pushstring(L, kBinaryRefused);
    return 2;
  }
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

void OpenOne(lua_State* L, lua_CFunction pfnOpen, const char* pszName) {
  lua_pushcfunction(L, pfnOpen);
  lua_pushstring(L, pszName);
  lua_call(L, 1, 0);
}

}  // namespace

// Opens five libraries, then narrows them. The package, io and debug libraries are not opened
// here. The guards go in last, once the library tables have their final contents.
void OpenSandboxLibraries(lua_State* L) {
  const int top = lua_gettop(L);
  OpenOne(L, luaopen_base, "");
  OpenOne(L, luaopen_table, LUA_TABLIBNAME);
  OpenOne(L, luaopen_string, LUA_STRLIBNAME);
  OpenOne(L, luaopen_math, LUA_MATHLIBNAME);
  OpenOne(L, luaopen_os, LUA_OSLIBNAME);
  lua_settop(L, top);

  lua_pushnil(L);
  lua_setglobal(L, "dofile");
  lua_pushnil(L);
  lua_setglobal(L, "loadfile");
  lua_pushcfunction(L, SafeLoadString);
  lua_setglobal(L, "loadstring");
  lua_pushcfunction(L, SafeLoad);
  lua_setglobal(L, "load");

  // os keeps only the clock and calendar functions.
  lua_getglobal(L, LUA_OSLIBNAME);
  // A fresh table is filled by name instead of deleting from the old one, so a function that is
  // not listed cannot slip through.
  lua_newtable(L);
  for (const char* pszName : {"clock", "time", "date", "difftime"}) {
    lua_getfield(L, -2, pszName);
    lua_setfield(L, -2, pszName);
  }
  lua_pushvalue(L, -1);
  lua_setglobal(L, LUA_OSLIBNAME);
  // Lua 5.1 also keeps each registered library table under this registry key, where the full os
  // table would otherwise remain.
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, LUA_OSLIBNAME);
  }
  lua_settop(L, top);
  InstallScriptGuards(L);
}

// ---- CLuaStackGuard ----

CLuaStackGuard::CLuaStackGuard(lua_State* L) : m_pState(L), m_nTop(L ? lua_gettop(L) : 0) {}

// Restores the height only. A globals table replaced in the meantime stays replaced.
CLuaStackGuard::~CLuaStackGuard() {
  if (m_pState) lua_settop(m_pState, m_nTop);
}

// ---- CLuaState ----

int CLuaState::BufferLoad::Load(lua_State* L) {
  // The check comes before the parser sees the bytes, because luaL_loadbuffer would accept binary
  // chunks as well.
  if (IsPrecompiled(m_pBuffer, m_nSize)) {
    lua_pushstring(L, kBinaryRefused);
    return 1;
  }
  const char* pBuffer = m_pBuffer ? static_cast<const char*>(m_pBuffer) : "";
  return luaL_loadbuffer(L, pBuffer, m_nSize, m_pszChunkName ? m_pszChunkName : "") == 0 ? 0 : 1;
}

CLuaState::CLuaState() : m_pOwner(nullptr), m_pState(nullptr), m_szName{} {}

CLuaState::~CLuaState() { Clear(); }

// Forgets the state without closing it; CLuaVM::Close calls lua_close first. The opener array
// keeps its old entries, but a count of 0 makes GetOpened return null for them.
void CLuaState::Clear() {
  m_pOwner = nullptr;
  m_pState = nullptr;
  std::memset(m_szName, 0, sizeof(m_szName));
  m_nOpened = 0;
}

void CLuaState::Init(const char* pszName, lua_State* L, CLuaVM* pOwner) {
  CopyName(m_szName, pszName);
  m_pState = L;
  m_pOwner = pOwner;
  if (!L) return;
  // The next collection cycle starts once memory reaches 101% of what the last one left, so 10 MB
  // left means about 10.1 MB. A step multiplier of 1000 then collects at ten times the pace of
  // allocation. These settings belong to the whole machine, so initialising a coroutine state sets
  // them for all its threads.
  lua_gc(L, LUA_GCSETPAUSE, 101);
  lua_gc(L, LUA_GCSETSTEPMUL, 1000);
  lua_gc(L, LUA_GCRESTART, 0);
}

// Makes the state's named environment the globals of its thread. Chunks compiled afterwards take
// it, while functions that already exist keep theirs. Without an environment table the globals
// stay as they are.
void CLuaState::Activate() {
  lua_State* L = m_pState;
  if (!L || !lua_checkstack(L, 2)) return;
  CLuaStackGuard guard(L);
  PushEnvironmentOf(L, m_szName);
  if (!lua_istable(L, -1)) return;
  lua_replace(L, LUA_GLOBALSINDEX);
}

void CLuaState::CollectGarbage() {
  if (!m_pState) return;
  Activate();
  ScriptCollect(m_pState);
}

// Returns 1 before running anything when the module name is already taken. A failure after the run
// also returns 1, but what the chunk changed stays changed.
int CLuaState::Load(LoadFunctor& loader, const char* pszModule) {
  lua_State* L = m_pState;
  if (!L) return 1;
  CLuaStackGuard guard(L);
  if (!lua_checkstack(L, 8)) return 1;
  Activate();
  if (pszModule) {
    // The look-up may run a script's metamethod: protected, and a failure counts as taken.
    const bool bTaken = ScriptGetField(L, LUA_GLOBALSINDEX, pszModule) != 0 || !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (bTaken) return 1;
    lua_newtable(L);  // T
    lua_newtable(L);  // its metatable
    // Reads that miss in T fall through to the shared environment, while global writes stay in T.
    // With module "m", a chunk's "x = 1" is later reached as m.x.
    PushEnvironment();
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    // T becomes the globals before compiling, because a new chunk takes the globals of that
    // moment. They are not set back on return; the next Activate does that.
    lua_pushvalue(L, -1);
    lua_replace(L, LUA_GLOBALSINDEX);  // T stays below the chunk
  }
  // With a module name this is the index of T, otherwise the height on entry. Everything the
  // loader or the chunk pushes lies above it.
  const int nBase = lua_gettop(L);
  if (loader.Load(L) != 0) {
    ReportLoadFailure(L, nBase);
    return 1;
  }
  if (ScriptPCall(L, 0, LUA_MULTRET, "a chunk failed to load or run") != 0) return 1;
  if (pszModule) {
    // From here the stack is T, the results, Environs and the environment, so -3 is the slot just
    // below Environs. A chunk returning 1, 2 stores 2 under the module name.
    lua_getfield(L, LUA_REGISTRYINDEX, kEnvirons);
    PushEnvironment();
    if (!lua_istable(L, -1)) return 1;
    lua_pushvalue(L, -3);  // T when the chunk returned nothing, else its last result
    if (lua_isnil(L, -1)) {
      // A chunk that returned nil still takes the name: its table, as if it returned nothing.
      lua_pop(L, 1);
      lua_pushvalue(L, nBase);
    }
    if (ScriptSetField(L, -2, pszModule) != 0) return 1;
  }
  return 0;
}

int CLuaState::LoadString(const char* pszText, const char* pszModule) {
  if (!pszText) return 1;
  // The text doubles as the chunk name, so messages quote the source. Its length ends at the first
  // zero byte.
  return LoadBuffer(pszText, std::strlen(pszText), pszModule, pszText);
}

int CLuaState::LoadBuffer(const void* pBuffer, size_t nSize, const char* pszModule, const char* pszChunkName) {
  // Tested before the cast below, which would turn a size of 4 GiB plus 1 into 1. Null is accepted
  // only for an empty chunk.
  if (nSize > kMaxChunkSize || (!pBuffer && nSize != 0)) return 1;
  BufferLoad loader(pBuffer, static_cast<uint32_t>(nSize), pszChunkName);
  return Load(loader, pszModule);
}

namespace {

void ReportFile(const char* pszPath, const char* pszWhy) {
  char szLine[512];
  std::snprintf(szLine, sizeof(szLine), "lua: %s: %s\n", pszPath, pszWhy);
  OutputDebugStringA(szLine);
}

// The data-folder path of a file path: its device ("sim:", "disk:", ...) is the data folder.
const char* DataPath(const char* pszPath) {
  // Cuts after the first colon: "sim:/a.lua" becomes "/a.lua", and a path without a colon is
  // returned whole.
  const char* pColon = std::strchr(pszPath, ':');
  return pColon ? pColon + 1 : pszPath;
}

}  // namespace

int CLuaState::LoadFile(const char* pszPath, const char* pszModule) {
  if (!m_pState || !pszPath) return 1;
  COrv7FileDebugSimple probe(pszPath);
  if (probe.Exists(false) == 0) {
    ReportFile(pszPath, "no such file");
    return 1;
  }
  // The engine's file interface on this platform opens every path; the data folder holds the
  // files, so a missing one is seen there.
  CFileIO file;
  if (file.Open(DataPath(pszPath), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, kFileLoadPriority, false,
                false) < 0) {
    ReportFile(pszPath, "no such file");
    return 1;
  }
  const FileResult nSize = file.GetSize(false, false);
  // Stays 1 unless a LoadBuffer call below replaces it, so the error branches only need to report.
  int result = 1;
  if (nSize < 0 || static_cast<uint64_t>(nSize) > kMaxChunkSize) {
    ReportFile(pszPath, "cannot be read");
  } else if (nSize == 0) {
    // An empty file needs no block and still loads as an empty chunk, so its module name is taken
    // too.
    result = LoadBuffer(nullptr, 0, pszModule, pszPath);
  } else {
    CProgramHeap& heap = GetProgramHeap();
    void* pBuffer = heap.AllocAligned(static_cast<size_t>(nSize), 16);
    // A short read fails the load.
    if (!pBuffer || file.Read(pBuffer, static_cast<uint64_t>(nSize), false, false) != nSize) {
      ReportFile(pszPath, "cannot be read");
    } else {
      result = LoadBuffer(pBuffer, static_cast<size_t>(nSize), pszModule, pszPath);
    }
    // The chunk has been compiled and run by now, and BufferLoad only borrowed the pointer.
    if (pBuffer) heap.Free(pBuffer);
  }
  file.Close(false, false);
  return result;
}

// Clears the module's field and collects at once. The result is 0 even if no such module was
// loaded.
int CLuaState::Unload(const char* pszModule) {
  lua_State* L = m_pState;
  if (!L || !pszModule) return 1;
  {
    CLuaStackGuard guard(L);
    PushEnvironment();
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      ScriptSetField(L, -2, pszModule);
    }
  }
  Activate();
  ScriptCollect(L);
  return 0;
}

// Pushes nothing at all without a state, but nil when the name has no entry, so callers test the
// state first.
void CLuaState::PushEnvironment() {
  if (m_pState) PushEnvironmentOf(m_pState, m_szName);
}

bool CLuaState::HasEnvironment() const {
  lua_State* L = m_pState;
  if (!L) return false;
  CLuaStackGuard guard(L);
  PushEnvironmentOf(L, m_szName);
  return !lua_isnil(L, -1);
}

int CLuaState::ClearStack() {
  if (!m_pState) return 0;
  const int top = lua_gettop(m_pState);
  lua_settop(m_pState, 0);
  return top;
}

// False for a coroutine state, whose thread differs from the one its owner holds.
bool CLuaState::IsMainState() const {
  return m_pState && m_pOwner && m_pOwner->GetLuaState() == m_pState;
}

int CLuaState::CallOpen(int (*pfnOpen)(lua_State*)) {
  if (!m_pState || !pfnOpen) return 1;
  // The count goes on past the log: after 17 calls it is 17, and GetOpened(16) gives null. The
  // opener is called directly, so whatever it pushes stays on this state's stack.
  if (m_nOpened < kOpenLog) m_apfnOpened[m_nOpened] = pfnOpen;
  ++m_nOpened;
  return pfnOpen(m_pState);
}

lua_State* CLuaState::NewThread(const char* pszThreadName) {
  lua_State* L = m_pState;
  if (!L) return nullptr;
  CLuaStackGuard guard(L);
  lua_getfield(L, LUA_REGISTRYINDEX, kCoroutines);
  if (!lua_istable(L, -1)) return nullptr;
  // The pointer stays valid while the Coroutines entry exists. Using the same name again replaces
  // the entry and lets go of the older thread.
  lua_State* pThread = lua_newthread(L);
  char key[kThreadKeySize];
  FormatThreadKey(key, m_szName, pszThreadName);
  lua_setfield(L, -2, key);
  return pThread;
}

void CLuaState::ReleaseThread(const CLuaState& thread) {
  lua_State* L = m_pState;
  if (!L) return;
  CLuaStackGuard guard(L);
  lua_getfield(L, LUA_REGISTRYINDEX, kCoroutines);
  if (!lua_istable(L, -1)) return;
  char key[kThreadKeySize];
  // Rebuilds the key NewThread used, so this must run on the creating state and before the
  // thread's name is cleared.
  FormatThreadKey(key, m_szName, thread.GetName());
  lua_pushnil(L);
  lua_setfield(L, -2, key);
}

// ---- CLuaCoThread ----

CLuaCoThread::CLuaCoThread(CLuaState& parent) { Create(parent); }

CLuaCoThread::~CLuaCoThread() { Release(); }

int32_t CLuaCoThread::PeekCounter() { return g_nThreadCounter; }

void CLuaCoThread::Create(CLuaState& parent) {
  CLuaVM* pVm = parent.GetOwner();
  if (!pVm || !pVm->GetLuaState()) return;
  char szName[kNameSize];
  std::snprintf(szName, sizeof(szName), "co%d", g_nThreadCounter);
  // Advances even when no thread can be made, so a number is not tried twice.
  ++g_nThreadCounter;
  lua_State* pThread = pVm->NewThread(szName);
  if (!pThread) return;
  {
    CLuaStackGuard guard(pThread);
    // E starts empty and reads through M to the parent's environment, so the coroutine sees the
    // parent's globals but keeps its own writes. E becomes the thread's globals at the first
    // Activate.
    lua_newtable(pThread);  // E
    lua_pushvalue(pThread, -1);
    SetEnvironmentOf(pThread, szName);
    lua_newtable(pThread);  // M
    PushEnvironmentOf(pThread, parent.GetName());
    lua_setfield(pThread, -2, "__index");
    lua_setmetatable(pThread, -2);
  }
  Init(szName, pThread, pVm);
}

// The owner must still exist. If its machine is already closed, the thread went with it and only
// the fields are cleared.
void CLuaCoThread::Release() {
  if (!m_pState) return;
  if (m_pOwner && m_pOwner->GetLuaState()) {
    m_pOwner->ReleaseThread(*this);
    // Works on the owner's main state, because the thread may be collected once its entry is gone.
    // Clear comes last, since both removals need the name.
    lua_State* L = m_pOwner->GetLuaState();
    CLuaStackGuard guard(L);
    lua_pushnil(L);
    SetEnvironmentOf(L, m_szName);
  }
  Clear();
}

// ---- allocation ----

void* CLuaAllocStats::Alloc(size_t nSize, uint32_t nAlign) {
  // Object blocks count against the script heap's cap as Lua's own blocks do.
  if (!heap || nSize > 0xFFFFFFFFull || ScriptHeapRefuses(bytesInUse, 0, nSize)) return nullptr;
  void* p = heap->AllocAligned(nSize, nAlign);
  if (!p) return nullptr;
  // Counts the usable size, not the request, because Free has only the pointer to measure. If 20
  // bytes occupy a block of 32, both add and take off 32.
  const size_t nBlock = heap->GetUsableSize(p);
  bytesInUse += static_cast<uint32_t>(nBlock == SysHeap::kSizeError ? nSize : nBlock);
  if (bytesInUse > peakBytes) peakBytes = bytesInUse;
  return p;
}

void CLuaAllocStats::Free(void* p) {
  if (!heap || !p) return;
  const size_t nBlock = heap->GetUsableSize(p);
  // Clamped to the current total, so the unsigned counter stops at 0 instead of wrapping.
  if (nBlock != SysHeap::kSizeError) bytesInUse -= std::min(bytesInUse, static_cast<uint32_t>(nBlock));
  heap->Free(p);
}

// Follows the lua_Alloc contract: a new size of 0 frees, and null reports failure with the
// counters untouched. Lua passes the old size, so no block has to be measured.
void* LuaCountingAlloc(void* pUser, void* pBlock, size_t nOldSize, size_t nNewSize) {
  auto* s = static_cast<CLuaAllocStats*>(pUser);
  if (nNewSize == 0) {
    if (pBlock) {
      s->frees += 1;
      s->bytesInUse -= static_cast<uint32_t>(nOldSize);
      if (s->heap) s->heap->Free(pBlock);
    }
    return nullptr;
  }
  // The counters are 32-bit: a block of 4 GiB or more is refused (Lua raises its memory error),
  // and so is growth over the script heap's cap while a script runs.
  if (nNewSize > 0xFFFFFFFFull || !s->heap) return nullptr;
  if (ScriptHeapRefuses(s->bytesInUse, pBlock ? nOldSize : 0, nNewSize)) return nullptr;
  void* pNew = s->heap->Realloc(pBlock, nNewSize);
  if (!pNew) return nullptr;
  const uint32_t nNew = static_cast<uint32_t>(nNewSize);
  s->allocations += 1;
  // Relies on 32-bit wrap-around: shrinking from 100 to 40 adds 2^32 - 60, which takes 60 off.
  s->bytesInUse += nNew - static_cast<uint32_t>(pBlock ? nOldSize : 0);
  s->totalRequested += nNew;
  s->averageRequest = static_cast<uint32_t>(uint64_t{s->totalRequested} / s->allocations);
  if (nNew > s->largestRequest) s->largestRequest = nNew;
  // 0 means no request has been recorded yet, so the first one is taken whatever its size.
  if (s->smallestRequest == 0 || s->smallestRequest > nNew) s->smallestRequest = nNew;
  if (s->bytesInUse > s->peakBytes) s->peakBytes = s->bytesInUse;
  return pNew;
}

// ---- CLuaVM ----

namespace {
void ResetStats(CLuaAllocStats& s) {
  // Clearing the struct would lose the heap pointer, which Create still needs in order to destroy
  // the heap.
  CProgramHeap* pHeap = s.heap;
  s = CLuaAllocStats{};
  s.heap = pHeap;
}
}  // namespace

CLuaVM::CLuaVM() : m_stats{} {
  CProgramHeap::CreateHeap(&m_stats.heap, 0, 0, 0, "LUAHEAP");
}

CLuaVM::CLuaVM(const char* pszName) : CLuaVM() { Create(pszName); }

CLuaVM::~CLuaVM() {
  // lua_close frees its blocks through LuaCountingAlloc, so the heap has to outlive it.
  Close();
  if (m_stats.heap) CProgramHeap::Destroy(m_stats.heap);
  m_stats.heap = nullptr;
}

// Rebuilds from nothing: the old machine, the counters and the heap all go first. If the heap or
// the state cannot be made, the object is left without a state.
void CLuaVM::Create(const char* pszName) {
  Close();
  ResetStats(m_stats);
  if (m_stats.heap) CProgramHeap::Destroy(m_stats.heap);
  m_stats.heap = nullptr;
  CProgramHeap::CreateHeap(&m_stats.heap, 0, 0, 0, "LUAHEAP");

  // Lua keeps the address of m_stats for the life of the state, so this object must stay where it
  // is.
  lua_State* L = m_stats.heap ? lua_newstate(LuaCountingAlloc, &m_stats) : nullptr;
  if (!L) return;
  OpenSandboxLibraries(L);
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kEnvirons);
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kCoroutines);
  lua_getfield(L, LUA_REGISTRYINDEX, kEnvirons);
  // The machine's own globals become the environment of its name, so activating the main state
  // selects _G.
  lua_getglobal(L, "_G");
  lua_setfield(L, -2, pszName ? pszName : "");
  lua_settop(L, 0);
  Init(pszName, L, this);
}

void CLuaVM::Close() {
  if (m_pState) lua_close(m_pState);
  Clear();
}

CLuaVM& GetGlobalVM() {
  static CLuaVM s_vm;
  return s_vm;
}

void FreeScriptObject(void* p) { GetGlobalVM().GetAllocStats().Free(p); }

void InitGlobalVM() {
  using LuaOpener = int (*)(lua_State*);
  // CallOpen runs these in this order, and all eight fit in its log of 16.
  static constexpr LuaOpener kOpeners[] = {OpenCommonSamplePackage, OpenMissionScriptPackage, OpenBindSamplePackage,
                                           OpenNetTestTypes,        OpenAutoTestTypes,        OpenRadioPackage,
                                           OpenGameScriptPackage,   OpenFlightPathPackage};
  CLuaVM& vm = GetGlobalVM();
  vm.Create("globalvm");
  for (LuaOpener pfn : kOpeners) vm.CallOpen(pfn);
  SealScriptMachine(vm.GetLuaState());
  InstallHumanScriptLinkOps();
}

}  // namespace ORV::Lua
