/*
 * Times the script task manager and the script node registry, each beside a bare counterpart. The
 * coroutine half resumes 1,000 Lua threads per iteration, through the task manager on the shared
 * global machine or with plain lua_resume on a private state. The graph half gives one generated
 * grid to the registry's Build and FindRoute, and to a union-find and a breadth-first search
 * written here. The registry is filled before Build, and built before groups or routes are read
 * from it.
 */
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/mission/ScriptNodeRegistry.h"
#include "script/GameScript.h"
#include "script/LuaSandbox.h"
#include "script/LuaState.h"

using namespace ORV::Lua;

namespace {

constexpr int kCoroutines = 1000;
constexpr float kFrame = 1.0f / 60.0f;

// The benchmark library may enter a benchmark function several times while it settles on an
// iteration count, so the flag keeps InitGlobalVM to one call per process.
CLuaVM& Vm() {
  static bool s_bDone = false;
  if (!s_bDone) {
    InitGlobalVM();
    s_bDone = true;
  }
  return GetGlobalVM();
}

// One frame of the task manager over 1,000 coroutines that each yield once a frame.
void BM_TaskManagerYieldingCoroutines(benchmark::State& state) {
  CLuaVM& vm = Vm();
  auto pScript = std::make_unique<COrv7GameScript>(vm);
  COrv7GameScript::SetInstance(pScript.get());
  vm.LoadString("function BenchYield() while true do coroutine.yield() end end\n"
                "function BenchSleep() Game.WaitTime(1e9) end",
                nullptr);
  lua_State* L = vm.GetLuaState();
  lua_getglobal(L, state.range(0) ? "BenchSleep" : "BenchYield");
  CLuaRef fn;
  fn.SetFromTop(L);
  for (int i = 0; i < kCoroutines; ++i) pScript->GetTaskManager().CreateCoroutine(fn, CLuaRef(), nullptr);
  // This first update is outside the timed loop, so the cost of the coroutines' first frame is not
  // counted.
  pScript->Update(kFrame);
  for (auto _ : state) pScript->GetTaskManager().Update(kFrame);
  state.SetItemsProcessed(state.iterations() * kCoroutines);
  fn.Release();
  // pScript is destroyed at the closing brace, so the instance pointer is cleared first and cannot
  // outlive the object.
  COrv7GameScript::SetInstance(nullptr);
}
BENCHMARK(BM_TaskManagerYieldingCoroutines)->Arg(0)->Arg(1);

// The same 1,000 yielding threads resumed with raw lua_resume.
void BM_RawLuaResume(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_dostring(L, "function BenchYield() while true do coroutine.yield() end end");
  std::vector<lua_State*> threads;
  for (int i = 0; i < kCoroutines; ++i) {
    lua_State* T = lua_newthread(L);
    // luaL_ref pops the new thread off L's stack and anchors it in the registry. Without that
    // reference the collector could free it while the vector still holds its raw pointer, and
    // leaving 1,000 threads on the stack would overrun the slots Lua guarantees.
    luaL_ref(L, LUA_REGISTRYINDEX);
    lua_getglobal(T, "BenchYield");
    // The first resume starts the function and runs it to its first yield, so the timed loop only
    // continues threads that are already suspended.
    lua_resume(T, 0);
    threads.push_back(T);
  }
  for (auto _ : state)
    for (lua_State* T : threads) {
      lua_settop(T, 0);
      lua_resume(T, 0);
    }
  state.SetItemsProcessed(state.iterations() * kCoroutines);
  lua_close(L);
}
BENCHMARK(BM_RawLuaResume);

// A 51 x 50 grid of nodes: 4,999 links, registered row by row.
constexpr int kCols = 51;
constexpr int kRows = 50;
std::string NodeName(int c, int r) {
  char sz[32];
  std::snprintf(sz, sizeof(sz), "n%d_%d", c, r);
  return sz;
}
// Each cell links to its right and lower neighbour only, so no link appears twice: 50 * 50 = 2,500
// across plus 51 * 49 = 2,499 down gives 4,999.
std::vector<std::pair<std::string, std::string>> GridLinks() {
  std::vector<std::pair<std::string, std::string>> links;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      if (c + 1 < kCols) links.emplace_back(NodeName(c, r), NodeName(c + 1, r));
      if (r + 1 < kRows) links.emplace_back(NodeName(c, r), NodeName(c, r + 1));
    }
  return links;
}
void FillRegistry(COrv7ScriptNodeRegistry& reg, const std::vector<std::pair<std::string, std::string>>& links) {
  reg.Reset();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      reg.AddNode(NodeName(c, r).c_str(), static_cast<float>(c), 0.0f, static_cast<float>(r), 0.0f);
  for (const auto& l : links) reg.AddLink(l.first.c_str(), l.second.c_str());
}

void BM_GroupLinks5000(benchmark::State& state) {
  const auto links = GridLinks();
  COrv7ScriptNodeRegistry reg;
  for (auto _ : state) {
    // Each round builds from a freshly filled registry; the refill is kept off the clock so that
    // Build and the group query are what is timed.
    state.PauseTiming();
    FillRegistry(reg, links);
    state.ResumeTiming();
    reg.Build();
    benchmark::DoNotOptimize(reg.GetGroups(-1).size());
  }
  state.counters["links"] = static_cast<double>(links.size());
}
BENCHMARK(BM_GroupLinks5000)->Unit(benchmark::kMillisecond);

// Union-find over the same links, the names resolved through a hash map.
void BM_UnionFind5000(benchmark::State& state) {
  const auto links = GridLinks();
  std::unordered_map<std::string, int> index;
  // The size is read before the insertion, so nodes are numbered row by row as r * 51 + c: n3_2
  // becomes 105 and the far corner n50_49 becomes 2549.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) index.emplace(NodeName(c, r), static_cast<int>(index.size()));
  for (auto _ : state) {
    std::vector<int> parent(index.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
    // Path halving: each step points x at its grandparent and moves there. With the chain 0, 1, 2,
    // 3 and root 3, find(0) sets parent[0] to 2, jumps to 2, then reaches 3.
    const auto find = [&](int x) {
      while (parent[x] != x) x = parent[x] = parent[parent[x]];
      return x;
    };
    for (const auto& l : links) {
      // The name look-ups sit inside the timed loop, so hashing two strings per link is part of
      // this result.
      const int a = find(index.at(l.first)), b = find(index.at(l.second));
      if (a != b) parent[a] = b;
    }
    benchmark::DoNotOptimize(find(0));
  }
}
BENCHMARK(BM_UnionFind5000)->Unit(benchmark::kMillisecond);

// The route from the first node to the far corner of the grid.
void BM_FindRoute5000(benchmark::State& state) {
  const auto links = GridLinks();
  COrv7ScriptNodeRegistry reg;
  FillRegistry(reg, links);
  reg.Build();
  const auto& group = reg.GetGroups(-1).front();
  const COrv7ScriptNode* pStart = reg.FindNodeInAnySet(CalcCrc32(NodeName(0, 0).c_str()));
  const COrv7ScriptNode* pGoal = reg.FindNodeInAnySet(CalcCrc32(NodeName(kCols - 1, kRows - 1).c_str()));
  std::vector<const COrv7ScriptNodeRegistry::LinkGroup::Entry*> visited;
  std::vector<const COrv7ScriptNode*> route;
  for (auto _ : state) {
    // Clearing keeps the capacity, so later iterations reuse the storage that earlier ones grew.
    visited.clear();
    route.clear();
    benchmark::DoNotOptimize(COrv7ScriptNodeRegistry::FindRoute(group, pGoal, group.Find(pStart), &visited, &route));
  }
  state.counters["route"] = static_cast<double>(route.size());
}
BENCHMARK(BM_FindRoute5000)->Unit(benchmark::kMillisecond);

// Breadth-first search over adjacency lists of the same links.
void BM_Bfs5000(benchmark::State& state) {
  const auto links = GridLinks();
  std::unordered_map<std::string, int> index;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) index.emplace(NodeName(c, r), static_cast<int>(index.size()));
  std::vector<std::vector<int>> adj(index.size());
  for (const auto& l : links) {
    const int a = index.at(l.first), b = index.at(l.second);
    adj[a].push_back(b);
    adj[b].push_back(a);
  }
  const int goal = index.at(NodeName(kCols - 1, kRows - 1));
  size_t n = 0;
  for (auto _ : state) {
    // One array serves as both visited mark and predecessor: -1 means not reached. The start is
    // its own predecessor, which stops it from being queued again.
    std::vector<int> from(adj.size(), -1);
    std::queue<int> q;
    q.push(0);
    from[0] = 0;
    while (!q.empty() && from[goal] < 0) {
      const int x = q.front();
      q.pop();
      for (int y : adj[x])
        if (from[y] < 0) {
          from[y] = x;
          q.push(y);
        }
    }
    std::vector<int> route;
    // Walks back from the goal and stops before node 0, hence the + 1 below: 50 + 49 = 99 steps
    // make a route of 100 nodes. It relies on the goal having been reached, which holds because
    // the grid is connected.
    for (int x = goal; x != 0; x = from[x]) route.push_back(x);
    n = route.size() + 1;
    benchmark::DoNotOptimize(route.data());
  }
  state.counters["route"] = static_cast<double>(n);
}
BENCHMARK(BM_Bfs5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
