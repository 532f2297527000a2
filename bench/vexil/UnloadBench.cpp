// A screen movie's close while its variables hold a chain of 10^6 objects (o.n = previous o), as
// the game closes one: the player destroyed, the movie unloaded, the library instance destroyed.
// Against Lua 5.1 closing a state whose global holds the same chain of tables ({n = previous}).
// Each iteration builds its chain untimed; only the close is timed (manual time, CPU of the
// thread).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <lua.hpp>

#include "BenchMovies.h"
#include "vexil/Memory.h"
#include "vexil/Object.h"
#include "vexil/Renderer.h"
#include "vexil/RefCountingBase.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vxbmovie/VxbWriter.h"

namespace {

constexpr int kChain = 1000000;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

using bench_movies::ManyShapes;
using bench_movies::NullRenderer;

void BM_VexilCloseWithChain(benchmark::State& state) {
  std::vector<uint8_t> image;
  if (!vxbmovie::BuildMovie(ManyShapes(1), image)) {
    state.SkipWithError("movie");
    return;
  }
  NullRenderer renderer;
  vexil::MemoryFunctions fns;
  vexil::DefaultMemoryFunctions(&fns);
  double player = 0, movie = 0, instance = 0;
  for (auto _ : state) {
    vexil::System* s = vexil::CreateSystemWithFunctions(fns);
    s->m_pRenderer = &renderer;
    vexil::Movie* m = s->LoadMovie("m", image.data(), image.size(), 0);
    vexil::Player* p = m ? s->CreatePlayer(m, 0) : nullptr;
    vexil::InterpreterContext* c = s->m_pInterpreter;
    vexil::Value root = p ? vexil::GetScriptObject(c, p->GetRootObject()) : vexil::Value();
    if (root.Code() < vexil::kTypeObject) {
      state.SkipWithError(!m ? "movie refused" : !p ? "player" : "root clip's object");
      vexil::DestroySystem(s);
      return;
    }
    c->m_nPlayerMemoryBudget = size_t{1} << 30;
    {
      vexil::Value head;
      for (int i = 0; i < kChain; ++i) {
        vexil::Object* o = vexil::NewObject(c);
        if (!o) break;
        vexil::DefineOwnMember("n", o, head);
        head = vexil::ValueFromObject(o);
        vexil::Release(o);
      }
      vexil::DefineOwnMember("head", static_cast<vexil::Object*>(root.u.pObject), head);
    }
    root = vexil::Value();
    const double t0 = ThreadSeconds();
    s->DestroyPlayer(p);
    const double t1 = ThreadSeconds();
    s->UnloadMovie("m");
    const double t2 = ThreadSeconds();
    vexil::DestroySystem(s);
    const double t3 = ThreadSeconds();
    state.SetIterationTime(t3 - t0);
    player += t1 - t0;
    movie += t2 - t1;
    instance += t3 - t2;
  }
  state.counters["objects"] = double(kChain);
  // The parts of the close, in ms an iteration: the player's tear-down, the movie's unload, the
  // library instance's tear-down.
  const double n = double(state.iterations());
  state.counters["player_ms"] = player * 1e3 / n;
  state.counters["movie_ms"] = movie * 1e3 / n;
  state.counters["instance_ms"] = instance * 1e3 / n;
}
BENCHMARK(BM_VexilCloseWithChain)->UseManualTime()->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_LuaCloseWithChain(benchmark::State& state) {
  for (auto _ : state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "local h = nil for i = 1, 1000000 do h = {n = h} end head = h");
    const double t0 = ThreadSeconds();
    lua_close(L);
    state.SetIterationTime(ThreadSeconds() - t0);
  }
  state.counters["objects"] = double(kChain);
}
BENCHMARK(BM_LuaCloseWithChain)->UseManualTime()->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
