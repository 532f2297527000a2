/*
 * Measures the cost of crossing between Lua and C++ in both directions, and of a script heap under
 * heavy allocation. Script loops call the game's wrappers or plain C functions with the same
 * arguments, while two further benchmarks call a Lua handler from C++. These share the global
 * machine, which Setup prepares once, and run with the instruction hook off or on. Most important
 * for new cases is the order: Setup, then SelectHook, then the allocation snapshot, and the hook
 * switched back on at the end. The allocator pair uses machines of its own.
 */
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdlib>

#include "script/LuaFunction.h"
#include "script/LuaSandbox.h"
#include "script/LuaState.h"

using namespace ORV::Lua;

namespace {

// The protected call and the global look-up happen once per iteration, so their cost is spread
// over this many calls.
constexpr int kCallsPerRun = 1000;

// Plain counterparts of the wrappers: the least a C function can do with the same values.
int PlainTwoNumbers(lua_State* L) {
  const double a = luaL_checknumber(L, 1);
  const double b = luaL_checknumber(L, 2);
  // Pushes the midpoint, 0.5 for the arguments (0, 1) used by the loop, so no random generator is
  // part of the baseline.
  lua_pushnumber(L, a + 0.5 * (b - a));
  return 1;
}
int PlainGetX(lua_State* L) {
  luaL_checktype(L, 1, LUA_TUSERDATA);
  lua_pushnumber(L, 0.0);
  return 1;
}
int PlainMoveTo(lua_State* L) {
  luaL_checktype(L, 1, LUA_TUSERDATA);
  // Index 1 is the object itself, because the script calls with a colon; the four numbers of
  // MoveTo(1, 2, 3, 4) are at 2 to 5.
  for (int i = 2; i <= 5; ++i) luaL_checknumber(L, i);
  return 0;
}

// The function loops copy f into a local first, so they do not repeat the table or global look-up,
// while the method loops look the method up on every call. obj and plain are fetched when the
// chunk is loaded, not when a loop runs.
const char* kLoops =
    "function LoopRand(n) local f = Game.RandRealNumber for i = 1, n do f(0, 1) end end\n"
    "function LoopPlainRand(n) local f = PlainRand for i = 1, n do f(0, 1) end end\n"
    "local obj = Game.ObjectIF()\n"
    "function LoopGetX(n) for i = 1, n do obj:GetPositionX() end end\n"
    "function LoopMoveTo(n) for i = 1, n do obj:MoveTo(1, 2, 3, 4) end end\n"
    "local plain = PlainObject\n"
    "function LoopPlainGetX(n) for i = 1, n do plain:GetPositionX() end end\n"
    "function LoopPlainMoveTo(n) for i = 1, n do plain:MoveTo(1, 2, 3, 4) end end\n"
    "function Handler(a, b, c, d, e) return a end\n";

lua_State* Setup() {
  static bool s_bDone = false;
  CLuaVM& vm = GetGlobalVM();
  if (!s_bDone) {
    InitGlobalVM();
    lua_State* L = vm.GetLuaState();
    lua_register(L, "PlainRand", PlainTwoNumbers);
    lua_register(L, "PlainGetX", PlainGetX);
    lua_register(L, "PlainMoveTo", PlainMoveTo);
    // A user-data value whose methods are the plain functions.
    lua_newuserdata(L, sizeof(void*));
    // The stack now grows to user data, metatable, method table. Setting __index pops the method
    // table, lua_setmetatable pops the metatable and lua_setglobal pops the user data, so the
    // stack ends as it began.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushcfunction(L, PlainGetX);
    lua_setfield(L, -2, "GetPositionX");
    lua_pushcfunction(L, PlainMoveTo);
    lua_setfield(L, -2, "MoveTo");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "PlainObject");
    // PlainObject must already be a global here, since running the chunk captures it in a local;
    // loaded earlier, plain would be nil and its loops would fail.
    if (vm.LoadString(kLoops, nullptr) != 0) std::abort();
    s_bDone = true;
  }
  vm.Activate();
  return vm.GetLuaState();
}

// Argument 1: the game's instruction hook on; 0: no hook (its cost is the difference).
void SelectHook(benchmark::State& state, lua_State* L) { SetScriptHook(L, state.range(0) != 0); }

void RunLoop(benchmark::State& state, const char* pszLoop) {
  lua_State* L = Setup();
  SelectHook(state, L);
  // Taken after Setup so that loading the chunk is not counted; only the growth during the loop is
  // divided by the number of calls.
  const uint64_t a0 = GetGlobalVM().GetAllocStats().allocations;
  for (auto _ : state) {
    CScriptRun run;  // every loop is one script run, as the game's calls are
    lua_getglobal(L, pszLoop);
    lua_pushinteger(L, kCallsPerRun);
    if (lua_pcall(L, 1, 0, 0) != 0) std::abort();
  }
  // The machine is shared with the other benchmarks, so the hook is turned back on whichever
  // argument was chosen.
  SetScriptHook(L, true);
  const double calls = static_cast<double>(state.iterations()) * kCallsPerRun;
  state.SetItemsProcessed(static_cast<int64_t>(calls));
  state.counters["allocs/call"] =
      static_cast<double>(GetGlobalVM().GetAllocStats().allocations - a0) / calls;
}

void BM_GameRandRealNumber(benchmark::State& s) { RunLoop(s, "LoopRand"); }
void BM_PlainTwoNumbers(benchmark::State& s) { RunLoop(s, "LoopPlainRand"); }
void BM_ObjGetPositionX(benchmark::State& s) { RunLoop(s, "LoopGetX"); }
void BM_PlainGetPositionX(benchmark::State& s) { RunLoop(s, "LoopPlainGetX"); }
void BM_ObjMoveTo(benchmark::State& s) { RunLoop(s, "LoopMoveTo"); }
void BM_PlainMoveTo(benchmark::State& s) { RunLoop(s, "LoopPlainMoveTo"); }
BENCHMARK(BM_GameRandRealNumber)->Arg(0)->Arg(1);
BENCHMARK(BM_PlainTwoNumbers)->Arg(0)->Arg(1);
BENCHMARK(BM_ObjGetPositionX)->Arg(0)->Arg(1);
BENCHMARK(BM_PlainGetPositionX)->Arg(0)->Arg(1);
BENCHMARK(BM_ObjMoveTo)->Arg(0)->Arg(1);
BENCHMARK(BM_PlainMoveTo)->Arg(0)->Arg(1);

void BM_LuaFunctionCall5(benchmark::State& state) {
  SelectHook(state, Setup());
  CLuaFunction fn(&GetGlobalVM());
  CLuaArgs args;
  // The arguments 0 to 4 are pushed once, before the timed loop, whereas the plain version below
  // pushes its five numbers on every iteration.
  for (int i = 0; i < 5; ++i) args.PushNumber(i);
  CLuaArgs results;
  const uint64_t a0 = GetGlobalVM().GetAllocStats().allocations;
  for (auto _ : state) {
    if (fn.Call("Handler", &args, &results, 1, false) != 0) std::abort();
  }
  SetScriptHook(GetGlobalVM().GetLuaState(), true);
  state.counters["allocs/call"] = static_cast<double>(GetGlobalVM().GetAllocStats().allocations - a0) /
                                  static_cast<double>(state.iterations());
}
BENCHMARK(BM_LuaFunctionCall5)->Arg(0)->Arg(1);

void BM_PlainGetFieldPcall5(benchmark::State& state) {
  lua_State* L = Setup();
  SelectHook(state, L);
  const uint64_t a0 = GetGlobalVM().GetAllocStats().allocations;
  for (auto _ : state) {
    lua_getfield(L, LUA_GLOBALSINDEX, "Handler");
    for (int i = 0; i < 5; ++i) lua_pushnumber(L, i);
    if (lua_pcall(L, 5, 1, 0) != 0) std::abort();
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    // Removes the single result; otherwise the stack would grow by one slot per iteration.
    lua_pop(L, 1);
  }
  SetScriptHook(L, true);
  state.counters["allocs/call"] = static_cast<double>(GetGlobalVM().GetAllocStats().allocations - a0) /
                                  static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainGetFieldPcall5)->Arg(0)->Arg(1);

// Allocation-heavy script on a machine with the counting allocator against Lua's default.
const char* kChurn = "local t = {} for i = 1, 2000 do t[i] = { i, tostring(i) } end t = nil collectgarbage()";

// The chunk is compiled anew in each iteration, so parsing is timed too. It ends with a full
// collection, which keeps garbage from one iteration out of the next.
void BM_ScriptHeapAllocator(benchmark::State& state) {
  CLuaVM vm("benchvm");
  lua_State* L = vm.GetLuaState();
  for (auto _ : state) {
    if (luaL_dostring(L, kChurn) != 0) std::abort();
  }
}
BENCHMARK(BM_ScriptHeapAllocator);

void BM_LuaDefaultAllocator(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  // Pause 101 starts a new cycle once memory is about 1% above what the last one left, and step
  // multiplier 1000 collects at ten times the pace of allocation, so the collector works almost
  // constantly.
  lua_gc(L, LUA_GCSETPAUSE, 101);
  lua_gc(L, LUA_GCSETSTEPMUL, 1000);
  for (auto _ : state) {
    if (luaL_dostring(L, kChurn) != 0) std::abort();
  }
  lua_close(L);
}
BENCHMARK(BM_LuaDefaultAllocator);

}  // namespace

BENCHMARK_MAIN();
