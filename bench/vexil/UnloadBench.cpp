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

class NullRenderer : public vexil::Renderer {
public:
  void SetPlayer(vexil::Player*) override {}
  void SetMovie(vexil::Movie*) override {}
  void SetZ(float) override {}
  void SetMatrix(const float*) override {}
  void SetColorTransform(const int16_t*) override {}
  void SetFill(const vexil::InternedName*, int32_t, const int16_t*, bool) override {}
  void DrawTriangles(uint16_t, const void*, uint32_t, const uint16_t*, const float*) override {}
  void BeginText() override {}
  void SetFont(const void*, float, const int16_t*) override {}
  float GetGlyphAdvance(const char*) override { return 16.0f; }
  void DrawGlyph(const char*, float, float) override {}
  void EndText() override {}
  void BeginMask() override {}
  void EndMask() override {}
  void BeginMasked() override {}
  void EndMasked() override {}
  void PushBlendMode(uint16_t) override {}
  void PopBlendMode() override {}
};

// A root of two frames: frame 1 places n shapes, one a depth, each moved by its own matrix;
// frame 2 modifies every one. The timeline loops, so every other step rebuilds the list.
std::string ManyShapes(int n) {
  std::string t = "header\nchunk StringTable\n u32 1\n str \"\"\n";
  t += "chunk ColorTable\n u32 1\n i16 256 128 64 256\n";
  t += "chunk MatrixTable\n u32 2\n f32 1 0 0 1 10 20\n f32 2 0 0 2 5 5\n";
  t += "chunk RectTable\n u32 1\n f32 0 0 10 10\n";
  t += "chunk ContentBegin\n u32 0\nchunk MovieProperties\n u32 0 0 0 2 0 2\n u16 0 0\n f32 30 0 0 640 480\n";
  t += "chunk DefinitionCounts\n u32 1 0 1 0 0 0 0 0\n";
  t += "chunk DefineShape\n u32 1 0 0 0 1\n";
  t += "chunk ShapeMesh\n u32 0\n u16 0 3\n u32 3\n f32 0 0 0 0 10 0 1 0 10 10 1 1\n u16 0 1 2\n";
  t += "chunk DefineSprite\n u32 2 0 0 0 2 0\n u16 " + std::to_string(n) + " 0\n";
  t += "chunk ShowFrame\n u32 0 " + std::to_string(n) + "\n";
  for (int i = 0; i < n; ++i)
    t += "chunk PlaceObject\n u32 1 " + std::to_string(i + 1) + " 0 -1\n u16 1 0 " + std::to_string(i) +
         " 0 0\n u8 0 0\n u32 0 -1 -1 0 0\n";
  t += "chunk ShowFrame\n u32 0 " + std::to_string(n) + "\n";
  for (int i = 0; i < n; ++i) t += "chunk ModifyObject\n u32 1 0 -1\n u16 " + std::to_string(i) + "\n";
  t += "chunk End\n";
  return t;
}

void BM_VexilCloseWithChain(benchmark::State& state) {
  std::vector<uint8_t> image;
  if (!vxbmovie::BuildMovie(ManyShapes(1), image)) {
    state.SkipWithError("movie");
    return;
  }
  NullRenderer renderer;
  vexil::MemoryFunctions fns;
  vexil::DefaultMemoryFunctions(&fns);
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
    s->UnloadMovie("m");
    vexil::DestroySystem(s);
    state.SetIterationTime(ThreadSeconds() - t0);
  }
  state.counters["objects"] = double(kChain);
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
