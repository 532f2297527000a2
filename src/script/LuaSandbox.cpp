#include "script/LuaSandbox.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <ctime>

#include <dlfcn.h>
#include <link.h>

#include "script/LuaState.h"
#include "win32/misc.h"

namespace ORV::Lua {
namespace {

SScriptLimits g_limits{};

// The processor time the calling thread has spent, in nanoseconds.
int64_t ThreadCpuNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// A time bound on the processor time of the thread that set it: time the thread is not run (a
// loaded machine, a stopped process) does not spend it, so what a run or a frame's pass gets done
// before its bound does not depend on the load. The cheap steady clock is read first: the thread
// cannot have spent the time before that much wall time has gone by, and once it has, the bound
// moves on by what is left of the processor time.
struct SCpuBound {
  std::chrono::steady_clock::time_point notBefore;
  int64_t nCpuEnd = 0;

  void Start(std::chrono::steady_clock::duration d) {
    notBefore = std::chrono::steady_clock::now() + d;
    nCpuEnd = ThreadCpuNanoseconds() + std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  }
  bool Passed() {
    const auto now = std::chrono::steady_clock::now();
    if (now < notBefore) return false;
    const int64_t nLeft = nCpuEnd - ThreadCpuNanoseconds();
    if (nLeft <= 0) return true;
    notBefore = now + std::chrono::nanoseconds(nLeft);
    return false;
  }
};

struct SBudget {
  int nDepth = 0;
  double dRemaining = 0;
  // When the outermost run must end at the latest (its thread's processor time), and growths of
  // the heap until the clock is read again.
  SCpuBound deadline;
  bool bPastDeadline = false;  // the deadline ended this run, with this much budget left
  double dLeftAtDeadline = 0;
  int nGrowthsToClock = 0;
  // The runs of a pass (CScriptPass) take what they spend from it as well.
  int nPassDepth = 0;
  double dPassRemaining = 0;
  SCpuBound passDeadline;
};
SBudget g_budget;
// Script runs on this thread (scripts run on the main thread; the C library's conversions other
// threads make are not the script's).
thread_local int t_nRuns = 0;

// The run's time is its last budget: work the units price low (the collector's above all) cannot
// keep a run going past it. Over it the budget is spent.
// The backstop ending a run is logged once, when the run ends (the budget is meant to end every
// run first).
bool PastDeadline() {
  if (!g_budget.deadline.Passed()) return false;
  if (!g_budget.bPastDeadline) {
    g_budget.bPastDeadline = true;
    g_budget.dLeftAtDeadline = std::max(g_budget.dRemaining, 0.0);
  }
  g_budget.dRemaining = std::min(g_budget.dRemaining, -1.0);
  return true;
}
constexpr int kGrowthsPerClock = 64;

// The cap refused a growth: the collector, which waits for growth the cap no longer gives, gets
// steps of its work (kCapStepKiB of allocation's worth) before each outermost run until its
// cycle ends, so a heap full of what scripts let go is collected without one long stall.
bool g_bCapRefused = false;
constexpr int kCapStepKiB = 1024;

void Report(lua_State* L, const char* pszWhat, int nStatus);

int CapStepFn(lua_State* L) {
  if (lua_gc(L, LUA_GCSTEP, kCapStepKiB)) *static_cast<bool*>(lua_touserdata(L, 1)) = false;  // the cycle ended
  return 0;
}

void CollectAfterCap(lua_State* L) {
  // Not on a suspended coroutine: nothing may run on its stack but its resume.
  if (!g_bCapRefused || g_budget.nDepth != 0 || lua_status(L) != 0) return;
  if (lua_cpcall(L, CapStepFn, &g_bCapRefused) != 0) {
    Report(L, "collection", 0);
    lua_pop(L, 1);
  }
}

std::chrono::steady_clock::duration RunDuration() {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(GetScriptLimits().dRunSeconds));
}

constexpr double kBytesPerInstruction = 16;
constexpr double kReportReserve = 4096;  // budget units, 64 KiB of allocations
constexpr double kCollectPerKiB = 16;     // budget units per KiB in use for a collection or step
constexpr double kMinPause = 100;
constexpr double kMaxStepMul = 1000;
// Bytes of a number text the C library converts per budget unit; longer texts than kNumberText
// are no numbers to scripts.
constexpr double kBytesPerConversion = 4;
constexpr size_t kNumberText = 1024;
constexpr double kEntryCost = 64;  // a call for one table entry, as the instructions of a call
constexpr const char* kBudgetMessage = "script budget exceeded";
constexpr const char* kPristine = "CLuaState.Pristine";
constexpr const char* kPatternSpecials = "^$*+?.([%-";

// Registry keys of the layer's own functions (pushed without allocating).
char g_keyHandler;
char g_keyGetField;
char g_keySetField;

void PushLayerFunction(lua_State* L, const void* pKey, lua_CFunction pfn) {
  lua_pushlightuserdata(L, const_cast<void*>(pKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_isfunction(L, -1)) return;
  lua_pop(L, 1);
  lua_pushcfunction(L, pfn);
}

void StoreLayerFunction(lua_State* L, const void* pKey, lua_CFunction pfn) {
  lua_pushlightuserdata(L, const_cast<void*>(pKey));
  lua_pushcfunction(L, pfn);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

int AbsIndex(lua_State* L, int idx) { return idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx; }

// Calls the wrapped library function (upvalue 1) with the arguments on the stack; its results.
int CallWrapped(lua_State* L, int nResults = LUA_MULTRET) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, nResults);
  return nResults == LUA_MULTRET ? lua_gettop(L) : nResults;
}

// "chunk:line: " of the first frame of T with a line, or "" when there is none.
void FormatWhere(lua_State* T, char* psz, size_t n) {
  psz[0] = '\0';
  lua_Debug ar;
  for (int level = 0; lua_getstack(T, level, &ar); ++level) {
    if (!lua_getinfo(T, "Sl", &ar)) continue;
    if (ar.currentline > 0) {
      std::snprintf(psz, n, "%s:%d: ", ar.short_src, ar.currentline);
      return;
    }
  }
}

// The message on top of L gets the place where T failed in front unless it starts with one.
void PrefixWhere(lua_State* L, lua_State* T) {
  if (!lua_isstring(L, -1)) return;
  char szWhere[LUA_IDSIZE + 32];
  FormatWhere(T, szWhere, sizeof(szWhere));
  if (szWhere[0] == '\0' || std::strncmp(lua_tostring(L, -1), szWhere, std::strlen(szWhere)) == 0) return;
  lua_pushstring(L, szWhere);
  lua_insert(L, -2);
  lua_concat(L, 2);
}

int MessageHandler(lua_State* L) {
  if (!lua_isstring(L, 1)) return 1;
  PrefixWhere(L, L);
  return 1;
}

void Report(lua_State* L, const char* pszWhat, int nStatus) {
  const char* pszText = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1)
                        : nStatus == LUA_ERRMEM          ? "not enough memory"
                                                         : "error object is not a string";
  char szLine[768];
  std::snprintf(szLine, sizeof(szLine), "lua: %s: %s\n", pszWhat ? pszWhat : "script", pszText);
  OutputDebugStringA(szLine);
}

int GetFieldFn(lua_State* L) {
  lua_settop(L, 2);
  lua_gettable(L, 1);
  return 1;
}

int SetFieldFn(lua_State* L) {
  lua_settop(L, 3);
  lua_settable(L, 1);
  return 0;
}

int CollectFn(lua_State* L) {
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}

int Panic(lua_State* L) {
  Report(L, "unprotected error", 0);
  throw CLuaPanicError(lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "lua panic");
}

void CountHook(lua_State* L, lua_Debug*) {
  const int nPeriod = lua_gethookcount(L);
  if (g_budget.nDepth > 0) {
    g_budget.dRemaining -= nPeriod;
    if (g_budget.dRemaining < 0 || PastDeadline()) {
      // Every further instruction fails too, so a pcall inside the script cannot swallow it.
      if (nPeriod != 1) lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
      luaL_error(L, kBudgetMessage);
    }
  }
  if (nPeriod != kScriptHookPeriod) lua_sethook(L, CountHook, LUA_MASKCOUNT, kScriptHookPeriod);
}

// ---- string guards ----

bool IsBoundMetatable(lua_State* L, int idx) {
  if (!lua_istable(L, idx)) return false;
  lua_pushvalue(L, idx);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool bBound = lua_type(L, -1) == LUA_TSTRING;
  lua_pop(L, 1);
  return bBound;
}

uint32_t g_uLongestRun = 0;

int RecordRun(lua_State* L) {
  const double d = lua_tonumber(L, 2) - lua_tonumber(L, 1);
  if (d > g_uLongestRun) g_uLongestRun = static_cast<uint32_t>(d);
  return 0;
}

// The longest run of subject bytes that one class item matches, measured with the library's own
// gsub over "()" class "+()" (linear: the item has one repetition and nothing after it).
uint32_t LongestRun(lua_State* L, int nGsub, const char* s, size_t ls, const char* pClass, size_t lc) {
  if (lc == 1 && pClass[0] == '.') return static_cast<uint32_t>(ls);
  char szPattern[64];
  if (lc + 5 > sizeof(szPattern)) return static_cast<uint32_t>(ls);
  std::snprintf(szPattern, sizeof(szPattern), "()%.*s+()", static_cast<int>(lc), pClass);
  g_uLongestRun = 0;
  lua_pushvalue(L, nGsub);
  lua_pushlstring(L, s, ls);
  lua_pushstring(L, szPattern);
  lua_pushcfunction(L, RecordRun);
  lua_call(L, 3, 0);
  return g_uLongestRun;
}

// End of the single-character class at p[i] (as the matcher reads it); lp when it is malformed.
size_t ClassEnd(const char* p, size_t lp, size_t i) {
  const char c = p[i++];
  if (c == '%') return i < lp ? i + 1 : lp;
  if (c == '[') {
    if (i < lp && p[i] == '^') ++i;
    do {
      if (i >= lp) return lp;
      if (p[i++] == '%' && i < lp) ++i;
    } while (i < lp && p[i] != ']');
    return i < lp ? i + 1 : lp;
  }
  return i;
}

// Worst-case matcher steps of a pattern over a subject: every start position times the product of
// the choices of its repeated items (each bounded by the longest run its class matches).
double PatternSteps(lua_State* L, int nGsub, const char* s, size_t ls, const char* p, size_t lp, bool bAnchorable,
                    uint32_t* pnNesting) {
  const SScriptLimits& lim = GetScriptLimits();
  size_t i = 0;
  bool bAnchored = false;
  if (bAnchorable && lp > 0 && p[0] == '^') {
    bAnchored = true;
    i = 1;
  }
  double dChoices = 1;
  uint32_t nNesting = 0;
  while (i < lp) {
    const char c = p[i];
    if (c == '(' || c == ')') {
      ++nNesting;
      ++i;
      continue;
    }
    if (c == '%' && i + 1 < lp && p[i + 1] == 'b') {
      // From every opening byte the matcher scans on to the balancing one or the subject's end.
      if (i + 2 < lp && ls > 0) {
        double dOpen = 0;
        for (const char* q = s; (q = static_cast<const char*>(std::memchr(q, p[i + 2], s + ls - q))); ++q) ++dOpen;
        dChoices *= 1.0 + dOpen * static_cast<double>(ls) / (static_cast<double>(ls) + 1.0);
      }
      i += 4;
      continue;
    }
    if (c == '%' && i + 1 < lp && p[i + 1] >= '0' && p[i + 1] <= '9') {
      // A back-reference compares its capture, at most the subject, at every attempt.
      dChoices *= 1.0 + static_cast<double>(ls) / kBytesPerInstruction;
      i += 2;
      continue;
    }
    if (c == '%' && i + 1 < lp && p[i + 1] == 'f') {
      i = i + 2 < lp ? ClassEnd(p, lp, i + 2) : lp;
      continue;
    }
    const size_t nEnd = ClassEnd(p, lp, i);
    const char q = nEnd < lp ? p[nEnd] : '\0';
    if (q == '*' || q == '+' || q == '-') {
      ++nNesting;
      if (nNesting <= lim.uPatternNesting && dChoices <= lim.dPatternSteps)
        dChoices *= 1.0 + LongestRun(L, nGsub, s, ls, p + i, nEnd - i);
      i = nEnd + 1;
    } else if (q == '?') {
      ++nNesting;
      dChoices *= 2;
      i = nEnd + 1;
    } else {
      i = nEnd;
    }
  }
  *pnNesting = nNesting;
  return (bAnchored ? 1.0 : static_cast<double>(ls) + 1.0) * dChoices + static_cast<double>(lp);
}

// find, match, gmatch and gsub: subject, pattern and worst-case steps are checked and the steps
// charged before the library's function runs (upvalue 1; upvalue 2 is the library's gsub).
int GuardedPattern(lua_State* L, bool bFind, bool bAnchorable) {
  const SScriptLimits& lim = GetScriptLimits();
  size_t ls = 0, lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  if (ls > lim.uPatternSubject) return luaL_error(L, "string pattern: subject longer than %d bytes", lim.uPatternSubject);
  if (lp > lim.uPatternLength) return luaL_error(L, "string pattern: pattern longer than %d bytes", lim.uPatternLength);
  double dSteps = static_cast<double>(ls) + static_cast<double>(lp);
  const bool bPlain = bFind && (lua_toboolean(L, 4) || std::strpbrk(p, kPatternSpecials) == nullptr);
  if (!bPlain) {
    uint32_t nNesting = 0;
    dSteps = PatternSteps(L, lua_upvalueindex(2), s, ls, p, lp, bAnchorable, &nNesting);
    if (nNesting > lim.uPatternNesting)
      return luaL_error(L, "string pattern: more than %d captures and repetitions", lim.uPatternNesting);
    if (dSteps > lim.dPatternSteps) return luaL_error(L, "string pattern: too many matching steps");
  }
  ChargeScript(L, dSteps);
  return CallWrapped(L);
}

int GuardedFind(lua_State* L) { return GuardedPattern(L, true, true); }
int GuardedMatch(lua_State* L) { return GuardedPattern(L, false, true); }
int GuardedGmatch(lua_State* L) { return GuardedPattern(L, false, false); }
int GuardedGsub(lua_State* L) { return GuardedPattern(L, false, true); }

int GuardedRep(lua_State* L) {
  size_t l = 0;
  luaL_checklstring(L, 1, &l);
  const double n = luaL_checknumber(L, 2);
  if (l == 0 || !(n >= 1)) {
    lua_pushliteral(L, "");
    return 1;
  }
  if (static_cast<double>(l) * std::floor(n) > GetScriptLimits().uHeapBytes)
    return luaL_error(L, "string.rep: result larger than the script heap");
  // The library copies the text n times.
  ChargeScript(L, static_cast<double>(l) * std::floor(n) / 16.0 + std::floor(n));
  return CallWrapped(L, 1);
}

// table.insert, remove and maxn walk or shift the whole array part of their table in C: its
// length is charged first.
int GuardedTableWalk(lua_State* L) {
  ChargeScript(L, lua_istable(L, 1) ? static_cast<double>(lua_objlen(L, 1)) : 0.0);
  return CallWrapped(L);
}

// table.sort: a heap sort over the table's array part, at most 2 n log2 n comparisons whatever
// the order, each charged as it is made (an order function's own instructions are charged as
// well), so the budget ends a long sort within its run. A comparison with its reads and writes
// of the table takes the time of some 16 instructions (priced half again over), a call of the
// order function twice that.
constexpr double kCompareCost = 24;
constexpr double kOrderCallCost = 32;

bool SortLess(lua_State* L, int a, int b) {
  ChargeScript(L, kCompareCost);
  if (lua_isnil(L, 2)) return lua_lessthan(L, a, b) != 0;
  ChargeScript(L, kOrderCallCost);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, a);
  lua_pushvalue(L, b);
  lua_call(L, 2, 1);
  const bool bLess = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return bLess;
}

// Moves t[nRoot] down the heap t[1..nEnd] until no child is greater.
void SiftDown(lua_State* L, int64_t nRoot, int64_t nEnd) {
  lua_rawgeti(L, 1, static_cast<int>(nRoot));
  const int nMoving = lua_gettop(L);
  for (int64_t nChild = 2 * nRoot; nChild <= nEnd; nChild = 2 * nRoot) {
    lua_rawgeti(L, 1, static_cast<int>(nChild));
    if (nChild + 1 <= nEnd) {
      lua_rawgeti(L, 1, static_cast<int>(nChild + 1));
      if (SortLess(L, nMoving + 1, nMoving + 2)) {
        lua_replace(L, nMoving + 1);
        ++nChild;
      } else {
        lua_pop(L, 1);
      }
    }
    if (!SortLess(L, nMoving, nMoving + 1)) {
      lua_pop(L, 1);
      break;
    }
    lua_rawseti(L, 1, static_cast<int>(nRoot));
    nRoot = nChild;
  }
  lua_rawseti(L, 1, static_cast<int>(nRoot));
}

int ChargedSort(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const int64_t n = static_cast<int64_t>(lua_objlen(L, 1));
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  luaL_checkstack(L, 8, "");
  for (int64_t i = n / 2; i >= 1; --i) SiftDown(L, i, n);
  for (int64_t nEnd = n; nEnd > 1; --nEnd) {
    lua_rawgeti(L, 1, 1);
    lua_rawgeti(L, 1, static_cast<int>(nEnd));
    lua_rawseti(L, 1, 1);
    lua_rawseti(L, 1, static_cast<int>(nEnd));
    SiftDown(L, 1, nEnd - 1);
  }
  return 0;
}

// table.concat: every entry is charged as it is added, by its bytes, a number for its conversion
// as well (its formatting and the new text take the time of some 250 instructions), so the
// budget ends a long join within its run.
constexpr double kEntryReadCost = 4;
constexpr double kNumberTextCost = 384;

void AddEntry(lua_State* L, luaL_Buffer* pBuffer, int i) {
  lua_rawgeti(L, 1, i);
  if (!lua_isstring(L, -1))
    luaL_error(L, "invalid value (at index %d) in table for " LUA_QL("concat"), i);
  ChargeScript(L, kEntryReadCost + (lua_type(L, -1) == LUA_TNUMBER ? kNumberTextCost
                                                       : static_cast<double>(lua_objlen(L, -1)) / kBytesPerInstruction));
  luaL_addvalue(pBuffer);
}

int ChargedConcat(lua_State* L) {
  size_t nSep = 0;
  const char* pszSep = luaL_optlstring(L, 2, "", &nSep);
  luaL_checktype(L, 1, LUA_TTABLE);
  int i = luaL_optint(L, 3, 1);
  const int nLast = luaL_opt(L, luaL_checkint, 4, static_cast<int>(lua_objlen(L, 1)));
  const double dSepCost = 1.0 + static_cast<double>(nSep) / kBytesPerInstruction;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (; i < nLast; ++i) {
    AddEntry(L, &b, i);
    ChargeScript(L, dSepCost);
    luaL_addlstring(&b, pszSep, nSep);
  }
  if (i == nLast) AddEntry(L, &b, i);
  luaL_pushresult(&b);
  return 1;
}

// The function table.foreach and foreachi call for every entry: each call is charged, so a
// built-in function, which runs no instruction, still pays for the walk.
int ChargedEntryCall(lua_State* L) {
  ChargeScript(L, kEntryCost);
  return CallWrapped(L);
}

int GuardedForeach(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  lua_pushcclosure(L, ChargedEntryCall, 1);
  return CallWrapped(L);
}

// tonumber: a text longer than any number's is refused before the C library reads it.
int GuardedToNumber(lua_State* L) {
  size_t l = 0;
  if (lua_type(L, 1) == LUA_TSTRING && (lua_tolstring(L, 1, &l), l > kNumberText))
    return luaL_error(L, "tonumber: number text longer than %d bytes", static_cast<int>(kNumberText));
  if (lua_type(L, 1) == LUA_TSTRING) ChargeScript(L, static_cast<double>(l) / kBytesPerConversion);
  return CallWrapped(L, 1);
}

// collectgarbage: a collection or a step costs budget in proportion to the heap; the collector
// may not be set to run without pause or to do more than the game's own work per allocation.
int GuardedCollect(lua_State* L) {
  const char* pszOption = luaL_optstring(L, 1, "collect");
  if (std::strcmp(pszOption, "collect") == 0 || std::strcmp(pszOption, "step") == 0)
    ChargeScript(L, 1000.0 + kCollectPerKiB * lua_gc(L, LUA_GCCOUNT, 0));
  if (std::strcmp(pszOption, "setpause") == 0 && luaL_optnumber(L, 2, 0) < kMinPause)
    return luaL_error(L, "collectgarbage: the pause is at least %d", static_cast<int>(kMinPause));
  if (std::strcmp(pszOption, "setstepmul") == 0) {
    const double dStepMul = luaL_optnumber(L, 2, 0);
    if (!(dStepMul <= kMaxStepMul))
      return luaL_error(L, "collectgarbage: the step multiplier is at most %d", static_cast<int>(kMaxStepMul));
  }
  return CallWrapped(L);
}

// rawset may not write into a bound class's metatable.
int GuardedRawset(lua_State* L) {
  if (IsBoundMetatable(L, 1)) return luaL_error(L, "bound classes cannot be changed");
  return CallWrapped(L, 1);
}

// setfenv may not change a built-in (C) function, which every mission shares.
int GuardedSetfenv(lua_State* L) {
  if (lua_iscfunction(L, 1)) return luaL_error(L, "setfenv: built-in functions keep their environment");
  return CallWrapped(L, 1);
}

// Replaces table[name] (a function) by pfn with the old function as upvalue 1 (and upvalue 2 when
// given).
void WrapField(lua_State* L, int nTable, const char* pszName, lua_CFunction pfn, const char* pszSecond = nullptr) {
  lua_getfield(L, nTable, pszName);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  int nUp = 1;
  if (pszSecond) {
    lua_getfield(L, nTable, pszSecond);
    ++nUp;
  }
  lua_pushcclosure(L, pfn, nUp);
  lua_setfield(L, nTable, pszName);
}

// ---- bound classes ----

// __newindex of a bound class: objects keep the runtime's behaviour, class tables are read-only.
int GuardedNewIndex(lua_State* L) {
  if (lua_istable(L, 1)) return luaL_error(L, "bound classes cannot be changed");
  return CallWrapped(L, 0);
}

// t[k] = the value on top (popped), without metamethods.
void RawSetField(lua_State* L, int nTable, const char* k) {
  lua_pushstring(L, k);
  lua_insert(L, -2);
  lua_rawset(L, nTable);
}

void GuardClass(lua_State* L, int nMt) {
  lua_pushcfunction(L, CollectBoundObject);
  RawSetField(L, nMt, "__gc");
  lua_pushboolean(L, 0);
  RawSetField(L, nMt, "__metatable");
  // Boxes are kept in the runtime's shared table, out of the scripts' reach.
  lua_pushnil(L);
  RawSetField(L, nMt, "tolua_ubox");
  lua_pushnil(L);
  RawSetField(L, nMt, ".collector");
  lua_pushliteral(L, "__newindex");
  lua_rawget(L, nMt);
  if (lua_isfunction(L, -1)) {
    lua_pushcclosure(L, GuardedNewIndex, 1);
    RawSetField(L, nMt, "__newindex");
  } else {
    lua_pop(L, 1);
  }
}

void GuardBoundClasses(lua_State* L) {
  const int top = lua_gettop(L);
  lua_newtable(L);  // the metatables found, guarded after the walk
  const int nFound = lua_gettop(L);
  int n = 0;
  lua_pushnil(L);
  while (lua_next(L, LUA_REGISTRYINDEX)) {
    if (lua_istable(L, -2) && lua_type(L, -1) == LUA_TSTRING) {
      lua_pushvalue(L, -1);
      lua_rawget(L, LUA_REGISTRYINDEX);
      if (lua_rawequal(L, -1, -3)) {
        lua_pushvalue(L, -3);
        lua_rawseti(L, nFound, ++n);
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, nFound, i);
    GuardClass(L, lua_gettop(L));
    lua_pop(L, 1);
  }
  lua_settop(L, top);
}

// Calling a class table constructs: its ".call" entry with the table and the arguments.
int ProxyCall(lua_State* L) {
  lua_pushliteral(L, ".call");
  lua_rawget(L, 1);
  if (!lua_isfunction(L, -1)) return luaL_error(L, "attempt to call a class table without a constructor");
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

int ProxyNewIndex(lua_State* L) { return luaL_error(L, "bound classes cannot be changed"); }

// Pushes the scripts' table of the bound class metatable at nMt (made once, kept in nProxies): a
// copy of the class's fields, whose metatable reads the rest from the class, refuses new fields,
// constructs when called and is protected. The runtime's checks take it for the class table.
void PushClassProxy(lua_State* L, int nMt, int nProxies) {
  lua_pushvalue(L, nMt);
  lua_rawget(L, nProxies);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  const int nProxy = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, nMt)) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, nProxy);
  }
  lua_createtable(L, 0, 4);
  lua_pushvalue(L, nMt);
  RawSetField(L, lua_gettop(L) - 1, "__index");
  lua_pushcfunction(L, ProxyNewIndex);
  RawSetField(L, lua_gettop(L) - 1, "__newindex");
  lua_pushcfunction(L, ProxyCall);
  RawSetField(L, lua_gettop(L) - 1, "__call");
  lua_pushboolean(L, 0);
  RawSetField(L, lua_gettop(L) - 1, "__metatable");
  lua_setmetatable(L, nProxy);
  lua_pushvalue(L, nProxy);
  lua_pushvalue(L, nMt);
  lua_rawget(L, LUA_REGISTRYINDEX);  // the class's type name
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, nMt);
  lua_pushvalue(L, nProxy);
  lua_rawset(L, nProxies);
}

bool IsClassMetatable(lua_State* L, int idx) {
  if (!lua_istable(L, idx)) return false;
  lua_pushvalue(L, idx);
  lua_rawget(L, LUA_REGISTRYINDEX);
  bool bClass = false;
  if (lua_type(L, -1) == LUA_TSTRING) {
    lua_rawget(L, LUA_REGISTRYINDEX);
    bClass = lua_rawequal(L, -1, idx) != 0;
  }
  lua_pop(L, 1);
  return bClass;
}

// Module tables reachable from the table at idx hold the class proxies in place of the classes.
void ReplaceClassTables(lua_State* L, int idx, int nProxies, int nSeen) {
  idx = AbsIndex(L, idx);
  lua_pushvalue(L, idx);
  lua_rawget(L, nSeen);
  const bool bSeen = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (bSeen || !lua_checkstack(L, 10)) return;
  lua_pushvalue(L, idx);
  lua_pushboolean(L, 1);
  lua_rawset(L, nSeen);
  lua_pushnil(L);
  while (lua_next(L, idx)) {
    if (IsClassMetatable(L, lua_gettop(L))) {
      PushClassProxy(L, lua_gettop(L), nProxies);
      lua_pushvalue(L, -3);
      lua_insert(L, -2);
      lua_rawset(L, idx);  // replacing the value of an existing key while traversing is allowed
    } else if (lua_istable(L, -1)) {
      ReplaceClassTables(L, -1, nProxies, nSeen);
    }
    lua_pop(L, 1);
  }
}

int HideClassesFn(lua_State* L) {
  lua_newtable(L);
  const int nProxies = lua_gettop(L);
  lua_newtable(L);
  const int nSeen = lua_gettop(L);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  ReplaceClassTables(L, -1, nProxies, nSeen);
  return 0;
}

// ---- shared tables ----

bool IsWeak(lua_State* L, int idx) {
  if (!lua_getmetatable(L, idx)) return false;
  lua_getfield(L, -1, "__mode");
  const bool bWeak = !lua_isnil(L, -1);
  lua_pop(L, 2);
  return bWeak;
}

// Records the table at idx and every table reachable from it (fields and metatables) in the
// record table at nRecord: record[t] = {copy of t's fields, t's metatable or false}.
void RecordTable(lua_State* L, int idx, int nRecord) {
  idx = AbsIndex(L, idx);
  if (!lua_istable(L, idx) || IsWeak(L, idx)) return;
  lua_pushvalue(L, idx);
  lua_rawget(L, nRecord);
  const bool bSeen = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (bSeen || !lua_checkstack(L, 8)) return;
  lua_pushvalue(L, idx);
  lua_createtable(L, 2, 0);
  const int nEntry = lua_gettop(L);
  lua_newtable(L);
  lua_rawseti(L, nEntry, 1);
  if (!lua_getmetatable(L, idx)) lua_pushboolean(L, 0);
  lua_rawseti(L, nEntry, 2);
  lua_rawset(L, nRecord);
  lua_pushvalue(L, idx);
  lua_rawget(L, nRecord);
  lua_rawgeti(L, -1, 1);
  const int nCopy = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, idx)) {
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_rawset(L, nCopy);
    if (lua_istable(L, -1)) RecordTable(L, -1, nRecord);
    lua_pop(L, 1);
  }
  if (lua_getmetatable(L, idx)) {
    RecordTable(L, -1, nRecord);
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
}

int RecordFn(lua_State* L) {
  lua_newtable(L);
  const int nRecord = lua_gettop(L);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  RecordTable(L, -1, nRecord);
  lua_pop(L, 1);
  lua_pushliteral(L, "");
  if (lua_getmetatable(L, -1)) RecordTable(L, -1, nRecord);
  lua_settop(L, nRecord);
  lua_setfield(L, LUA_REGISTRYINDEX, kPristine);
  return 0;
}

int RestoreFn(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kPristine);
  if (!lua_istable(L, -1)) return 0;
  const int nRecord = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, nRecord)) {
    const int nTable = lua_gettop(L) - 1;
    const int nEntry = lua_gettop(L);
    lua_rawgeti(L, nEntry, 1);
    const int nCopy = lua_gettop(L);
    lua_rawgeti(L, nEntry, 2);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_pushnil(L);
    }
    lua_setmetatable(L, nTable);
    // Fields the mission added go; clearing fields while traversing is allowed.
    lua_pushnil(L);
    while (lua_next(L, nTable)) {
      lua_pop(L, 1);
      lua_pushvalue(L, -1);
      lua_rawget(L, nCopy);
      const bool bKept = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (!bKept) {
        lua_pushvalue(L, -1);
        lua_pushnil(L);
        lua_rawset(L, nTable);
      }
    }
    lua_pushnil(L);
    while (lua_next(L, nCopy)) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, nTable);
    }
    lua_settop(L, nTable);
  }
  return 0;
}

}  // namespace

const SScriptLimits& GetScriptLimits() { return g_limits; }

void SetScriptInstructionCap(double dInstructions) {
  g_limits.dInstructions = dInstructions > 0 ? dInstructions : SScriptLimits{}.dInstructions;
}

void SetScriptRunSeconds(double dSeconds) {
  g_limits.dRunSeconds = dSeconds > 0 ? dSeconds : SScriptLimits{}.dRunSeconds;
}

CScriptRun::CScriptRun() {
  ++t_nRuns;
  if (g_budget.nDepth++ == 0) {
    g_budget.dRemaining = GetScriptLimits().dInstructions;
    g_budget.deadline.Start(RunDuration());
    g_budget.bPastDeadline = false;
    g_budget.nGrowthsToClock = kGrowthsPerClock;
  }
}

CScriptRun::~CScriptRun() {
  --t_nRuns;
  if (--g_budget.nDepth != 0) return;
  if (g_budget.nPassDepth > 0)
    g_budget.dPassRemaining -= GetScriptLimits().dInstructions - std::max(g_budget.dRemaining, 0.0);
  if (g_budget.bPastDeadline) {
    g_budget.bPastDeadline = false;
    char szLine[160];
    std::snprintf(szLine, sizeof(szLine), "lua: run ended by its time bound with %.0f of %.0f units left\n",
                  g_budget.dLeftAtDeadline, GetScriptLimits().dInstructions);
    OutputDebugStringA(szLine);
  }
}

CScriptPass::CScriptPass() {
  if (g_budget.nPassDepth++ == 0) {
    g_budget.dPassRemaining = GetScriptLimits().dInstructions;
    g_budget.passDeadline.Start(RunDuration());
  }
}

CScriptPass::~CScriptPass() { --g_budget.nPassDepth; }

bool CScriptPass::IsSpent() const {
  return g_budget.dPassRemaining <= 0 || g_budget.passDeadline.Passed();
}

void SetScriptHook(lua_State* L, bool bOn) {
  if (!L) return;
  if (bOn) {
    lua_sethook(L, CountHook, LUA_MASKCOUNT, kScriptHookPeriod);
  } else {
    lua_sethook(L, nullptr, 0, 0);
  }
}

bool IsScriptRunning() { return g_budget.nDepth > 0; }

void ChargeScript(lua_State* L, double n) {
  if (g_budget.nDepth == 0) return;
  g_budget.dRemaining -= n;
  if (g_budget.dRemaining < 0 || PastDeadline()) {
    g_budget.dRemaining = -1;  // spent; what reporting the error needs is still given
    luaL_error(L, kBudgetMessage);
  }
}

bool ScriptHeapRefuses(uint32_t nInUse, size_t nOld, size_t nNew) {
  if (g_budget.nDepth == 0 || nNew <= nOld) return false;
  if (static_cast<uint64_t>(nInUse) - nOld + nNew > GetScriptLimits().uHeapBytes) {
    g_bCapRefused = true;
    return true;
  }
  // Growth costs budget too (the library's string functions copy what they allocate); once it is
  // spent, only the little that reporting the error needs is still given.
  const double dLeft = g_budget.dRemaining - static_cast<double>(nNew - nOld) / kBytesPerInstruction;
  if (--g_budget.nGrowthsToClock <= 0) {
    g_budget.nGrowthsToClock = kGrowthsPerClock;
    if (g_budget.dRemaining >= 0) PastDeadline();  // the hook or the next charge raises the error
  }
  if (dLeft < -kReportReserve) {
    g_budget.dRemaining = std::min(g_budget.dRemaining, -1.0);
    return true;
  }
  g_budget.dRemaining = dLeft;
  return false;
}

int ScriptPCall(lua_State* L, int nArgs, int nResults, const char* pszWhat) {
  CollectAfterCap(L);
  const int nFunction = lua_gettop(L) - nArgs;
  PushLayerFunction(L, &g_keyHandler, MessageHandler);
  lua_insert(L, nFunction);
  int nStatus;
  {
    CScriptRun run;
    nStatus = lua_pcall(L, nArgs, nResults, nFunction);
  }
  lua_remove(L, nFunction);
  if (nStatus != 0) Report(L, pszWhat, nStatus);
  return nStatus;
}

int ScriptResume(lua_State* T, int nArgs, const char* pszWhat) {
  CollectAfterCap(T);
  int nStatus;
  {
    CScriptRun run;
    nStatus = lua_resume(T, nArgs);
  }
  if (nStatus != 0 && nStatus != LUA_YIELD) {
    if (nStatus != LUA_ERRMEM && lua_checkstack(T, 2)) PrefixWhere(T, T);
    Report(T, pszWhat, nStatus);
  }
  return nStatus;
}

int ScriptGetField(lua_State* L, int idx, const char* k) {
  idx = AbsIndex(L, idx);
  PushLayerFunction(L, &g_keyGetField, GetFieldFn);
  lua_pushvalue(L, idx);
  lua_pushstring(L, k ? k : "");
  if (ScriptPCall(L, 2, 1, "table look-up") != 0) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return 1;
  }
  return 0;
}

int ScriptSetField(lua_State* L, int idx, const char* k) {
  idx = AbsIndex(L, idx);
  PushLayerFunction(L, &g_keySetField, SetFieldFn);
  lua_pushvalue(L, idx);
  lua_pushstring(L, k ? k : "");
  lua_pushvalue(L, -4);
  if (ScriptPCall(L, 3, 0, "table update") != 0) {
    lua_pop(L, 2);
    return 1;
  }
  lua_pop(L, 1);
  return 0;
}

int ScriptCollect(lua_State* L) {
  const int nStatus = lua_cpcall(L, CollectFn, nullptr);
  if (nStatus != 0) {
    Report(L, "collection", nStatus);
    lua_pop(L, 1);
    return 1;
  }
  return 0;
}

void InstallScriptGuards(lua_State* L) {
  const int top = lua_gettop(L);
  lua_atpanic(L, Panic);
  SetScriptHook(L, true);
  StoreLayerFunction(L, &g_keyHandler, MessageHandler);
  StoreLayerFunction(L, &g_keyGetField, GetFieldFn);
  StoreLayerFunction(L, &g_keySetField, SetFieldFn);

  lua_pushnil(L);
  lua_setglobal(L, "newproxy");
  lua_pushnil(L);
  lua_setglobal(L, "gcinfo");
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  const int nGlobals = lua_gettop(L);
  WrapField(L, nGlobals, "collectgarbage", GuardedCollect);
  WrapField(L, nGlobals, "rawset", GuardedRawset);
  WrapField(L, nGlobals, "setfenv", GuardedSetfenv);
  WrapField(L, nGlobals, "tonumber", GuardedToNumber);
  lua_getglobal(L, LUA_STRLIBNAME);
  if (lua_istable(L, -1)) {
    const int nString = lua_gettop(L);
    lua_getfield(L, nString, "gsub");  // kept for the guards' own measuring
    const int nGsub = lua_gettop(L);
    for (const auto& [pszName, pfn] : {std::pair<const char*, lua_CFunction>{"find", GuardedFind},
                                       {"match", GuardedMatch},
                                       {"gmatch", GuardedGmatch},
                                       {"gsub", GuardedGsub}}) {
      lua_getfield(L, nString, pszName);
      if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        continue;
      }
      lua_pushvalue(L, nGsub);
      lua_pushcclosure(L, pfn, 2);
      lua_setfield(L, nString, pszName);
    }
    WrapField(L, nString, "rep", GuardedRep);
  }
  lua_getglobal(L, LUA_TABLIBNAME);
  if (lua_istable(L, -1)) {
    const int nTable = lua_gettop(L);
    for (const char* pszName : {"insert", "remove", "maxn"}) WrapField(L, nTable, pszName, GuardedTableWalk);
    lua_pushcfunction(L, ChargedSort);
    lua_setfield(L, nTable, "sort");
    lua_pushcfunction(L, ChargedConcat);
    lua_setfield(L, nTable, "concat");
    WrapField(L, nTable, "foreach", GuardedForeach);
    WrapField(L, nTable, "foreachi", GuardedForeach);
  }
  lua_settop(L, top);
}

void SealScriptMachine(lua_State* L) {
  if (!L) return;
  const int top = lua_gettop(L);
  lua_pushnil(L);
  lua_setglobal(L, "tolua");
  GuardBoundClasses(L);
  lua_settop(L, top);
  if (lua_cpcall(L, HideClassesFn, nullptr) != 0) {
    Report(L, "hiding the bound classes", 0);
    lua_settop(L, top);
  }
  if (lua_cpcall(L, RecordFn, nullptr) != 0) {
    Report(L, "recording the shared tables", 0);
    lua_settop(L, top);
  }
}

void RestoreSharedTables(lua_State* L) {
  if (!L) return;
  const int top = lua_gettop(L);
  if (lua_cpcall(L, RestoreFn, nullptr) != 0) Report(L, "restoring the shared tables", 0);
  lua_settop(L, top);
  lua_gc(L, LUA_GCSETPAUSE, 101);
  lua_gc(L, LUA_GCSETSTEPMUL, 1000);
  lua_gc(L, LUA_GCRESTART, 0);
}

int CollectBoundObject(lua_State* L) {
  if (lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) < sizeof(void*)) return 0;
  if (!lua_getmetatable(L, 1)) return 0;
  const bool bBound = IsBoundMetatable(L, -1);
  lua_pop(L, 1);
  if (!bBound) return 0;
  void** ppBox = static_cast<void**>(lua_touserdata(L, 1));
  void* p = *ppBox;
  if (!p) return 0;
  // Only a block Lua owns (registered for collection) is freed, and only once.
  lua_getfield(L, LUA_REGISTRYINDEX, "tolua_gc");
  if (!lua_istable(L, -1)) return 0;
  lua_pushlightuserdata(L, p);
  lua_rawget(L, -2);
  const bool bOwned = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (!bOwned) return 0;
  lua_pushlightuserdata(L, p);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_getfield(L, LUA_REGISTRYINDEX, "tolua_ubox");
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, p);
    lua_rawget(L, -2);
    const bool bThisBox = lua_rawequal(L, -1, 1) != 0;
    lua_pop(L, 1);
    if (bThisBox) {
      lua_pushlightuserdata(L, p);
      lua_pushnil(L);
      lua_rawset(L, -3);
    }
  }
  *ppBox = nullptr;
  FreeScriptObject(p);
  return 0;
}

}  // namespace ORV::Lua

// ---- the C library's work for the Lua core ----
//
// The core converts texts to numbers (arithmetic, tonumber, every number argument) with strtod
// and compares texts with strcoll, inside single instructions. The program's own definitions of
// the two take the place of the C library's for the Lua library (the executable's symbols come
// first); a call from the Lua library while a script runs on this thread is charged to the run.
// Over a budget a number text is no number, and a comparison reads a bounded prefix only, until
// the count hook ends the run (within its period).
namespace ORV::Lua {
namespace {

struct SLuaText {
  uintptr_t uBegin = 0;
  uintptr_t uEnd = 0;
};

int FindLuaText(dl_phdr_info* pInfo, size_t, void* pUser) {
  auto* pText = static_cast<SLuaText*>(pUser);
  const uintptr_t uAnchor = reinterpret_cast<uintptr_t>(&lua_newstate);
  for (int i = 0; i < pInfo->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = pInfo->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
    const uintptr_t uBegin = pInfo->dlpi_addr + ph.p_vaddr;
    if (uAnchor >= uBegin && uAnchor < uBegin + ph.p_memsz) {
      pText->uBegin = uBegin;
      pText->uEnd = uBegin + ph.p_memsz;
      return 1;
    }
  }
  return 0;
}

// Whether the caller at uReturn is the Lua library, during a script run on this thread.
bool IsScriptLibraryCall(const void* pReturn) {
  if (t_nRuns == 0) return false;
  static const SLuaText s_text = [] {
    SLuaText text;
    dl_iterate_phdr(FindLuaText, &text);
    return text;
  }();
  const uintptr_t u = reinterpret_cast<uintptr_t>(pReturn);
  return u >= s_text.uBegin && u < s_text.uEnd;
}

// Takes n from the running script's budget without raising (there is no state to raise in);
// whether it is spent.
bool ChargeQuietly(double n) {
  if (g_budget.nDepth == 0) return false;
  if (g_budget.dRemaining < 0 || PastDeadline()) return true;
  g_budget.dRemaining -= n;
  if (g_budget.dRemaining < 0) g_budget.dRemaining = -1;
  return g_budget.dRemaining < 0;
}

template <typename Fn>
Fn NextSymbol(const char* pszName) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, pszName));
}

}  // namespace
}  // namespace ORV::Lua

extern "C" double strtod(const char* s, char** ppEnd) {
  using Fn = double (*)(const char*, char**);
  static const Fn s_pfnNext = ORV::Lua::NextSymbol<Fn>("strtod");
  if (ORV::Lua::IsScriptLibraryCall(__builtin_return_address(0))) {
    const size_t l = strnlen(s, ORV::Lua::kNumberText + 1);
    if (l > ORV::Lua::kNumberText ||
        ORV::Lua::ChargeQuietly(static_cast<double>(l) / ORV::Lua::kBytesPerConversion)) {
      if (ppEnd) *ppEnd = const_cast<char*>(s);
      return 0;
    }
  }
  return s_pfnNext(s, ppEnd);
}

extern "C" int strcoll(const char* a, const char* b) {
  using Fn = int (*)(const char*, const char*);
  static const Fn s_pfnNext = ORV::Lua::NextSymbol<Fn>("strcoll");
  if (ORV::Lua::IsScriptLibraryCall(__builtin_return_address(0))) {
    if (ORV::Lua::ChargeQuietly(0)) return std::strncmp(a, b, ORV::Lua::kNumberText);
    const size_t l = std::min(std::strlen(a), std::strlen(b));
    if (ORV::Lua::ChargeQuietly(static_cast<double>(l) / ORV::Lua::kBytesPerInstruction))
      return std::strncmp(a, b, ORV::Lua::kNumberText);
  }
  return s_pfnNext(a, b);
}
