// Action blocks in loops of arithmetic, variables, members, calls, array fill and string
// concatenation against the same loops in Lua 5.1; counters give loop iterations per second on
// both sides.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <lua.hpp>

#include "vexil/Interpreter.h"
#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/Object.h"
#include "vexil/System.h"
#include "vexil/builtin/InterpreterContext.h"

namespace {

constexpr int kIterations = 1000;

struct Code {
  std::vector<uint8_t> b;
  Code& Op(uint8_t op) { b.push_back(op); return *this; }
  Code& Long(uint8_t op, std::vector<uint8_t> d) {
    b.push_back(op);
    b.push_back(uint8_t(d.size()));
    b.push_back(uint8_t(d.size() >> 8));
    b.insert(b.end(), d.begin(), d.end());
    return *this;
  }
  Code& S(uint16_t i) { return Long(0x96, {0, uint8_t(i), uint8_t(i >> 8)}); }
  Code& I(int32_t n) {
    std::vector<uint8_t> d{7, 0, 0, 0, 0};
    std::memcpy(d.data() + 1, &n, 4);
    return Long(0x96, d);
  }
  // Appends a conditional jump back to the byte offset.
  Code& LoopTo(size_t nStart) {
    const int16_t n = int16_t(int64_t(nStart) - int64_t(b.size() + 5));
    return Long(0x9D, {uint8_t(n), uint8_t(uint16_t(n) >> 8)});
  }
  Code& Add(const Code& o) {
    b.insert(b.end(), o.b.begin(), o.b.end());
    return *this;
  }
};

// Strings: 0 "i", 1 "o", 2 "n", 3 "f", 4 "x", 5 "a", 6 "s", 7 "".
Code Script(int nKind) {
  Code c;
  switch (nKind) {
    case 0: {  // stack arithmetic
      c.I(0);
      const size_t n = c.b.size();
      c.I(3).Op(0x0C).I(3).Op(0x0D).I(1).Op(0x47).Op(0x4C).I(kIterations).Op(0x48).LoopTo(n);
      break;
    }
    case 1: {  // i = i + 1 while i < N
      c.S(0).I(0).Op(0x1D);
      const size_t n = c.b.size();
      c.S(0).S(0).Op(0x1C).I(1).Op(0x47).Op(0x1D).S(0).Op(0x1C).I(kIterations).Op(0x48).LoopTo(n);
      break;
    }
    case 2: {  // o.n = o.n + 1
      c.S(1).I(0).Op(0x43).Op(0x1D).S(1).Op(0x1C).S(2).I(0).Op(0x4F);
      const size_t n = c.b.size();
      c.S(1).Op(0x1C).S(2).S(1).Op(0x1C).S(2).Op(0x4E).I(1).Op(0x47).Op(0x4F);
      c.S(1).Op(0x1C).S(2).Op(0x4E).I(kIterations).Op(0x48).LoopTo(n);
      break;
    }
    case 4: {  // a = []; a[i] = i; i = i + 1 while i < N
      c.S(5).I(0).Op(0x42).Op(0x1D).S(0).I(0).Op(0x1D);
      const size_t n = c.b.size();
      c.S(5).Op(0x1C).S(0).Op(0x1C).S(0).Op(0x1C).Op(0x4F);
      c.S(0).S(0).Op(0x1C).I(1).Op(0x47).Op(0x1D).S(0).Op(0x1C).I(kIterations).Op(0x48).LoopTo(n);
      break;
    }
    case 5: {  // s = ""; s = s + "x"; i = i + 1 while i < N
      c.S(6).S(7).Op(0x1D).S(0).I(0).Op(0x1D);
      const size_t n = c.b.size();
      c.S(6).S(6).Op(0x1C).S(4).Op(0x47).Op(0x1D);
      c.S(0).S(0).Op(0x1C).I(1).Op(0x47).Op(0x1D).S(0).Op(0x1C).I(kIterations).Op(0x48).LoopTo(n);
      break;
    }
    default: {  // i = f(i) with function f(x) { return x + 1 }
      Code body;
      body.S(4).Op(0x1C).I(1).Op(0x47).Op(0x3E);
      c.Long(0x9B, {3, 0, 1, 0, 4, 0, uint8_t(body.b.size()), 0}).Add(body);
      c.S(0).I(0).Op(0x1D);
      const size_t n = c.b.size();
      c.S(0).S(0).Op(0x1C).I(1).S(3).Op(0x3D).Op(0x1D).S(0).Op(0x1C).I(kIterations).Op(0x48).LoopTo(n);
      break;
    }
  }
  return c;
}

const char* const kLua[] = {
    "local v = 0 while true do v = v * 3 / 3 + 1 if not (v < 1000) then break end end",
    "i = 0 repeat i = i + 1 until not (i < 1000)",
    "o = {} o.n = 0 repeat o.n = o.n + 1 until not (o.n < 1000)",
    "function f(x) return x + 1 end i = 0 repeat i = f(i) until not (i < 1000)",
    "a = {} i = 0 repeat a[i] = i i = i + 1 until not (i < 1000)",
    "s = \"\" i = 0 repeat s = s .. \"x\" i = i + 1 until not (i < 1000)",
};

void BM_Actions(benchmark::State& state) {
  vexil::System* s = vexil::CreateSystemWithFunctions(vexil::MemoryFunctions{&std::malloc, &std::free});
  vexil::InterpreterContext* c = s->m_pInterpreter;
  std::vector<const vexil::InternedName*> names;
  for (const char* p : {"i", "o", "n", "f", "x", "a", "s", ""}) names.push_back(s->InternName(p));
  vexil::MovieData md{};
  md.nStrings = uint32_t(names.size());
  md.ppInternedStrings = names.data();
  const Code code = Script(int(state.range(0)));
  vexil::Object* pScope = vexil::NewObject(c);
  // Assignments without a clip target store only into existing members.
  for (const char* p : {"i", "o", "a", "s"}) vexil::DefineOwnMember(p, pScope, vexil::Value());
  uint64_t nSteps = 0;
  for (auto _ : state) {
    vexil::FrameRecord f;
    f.pMovie = &md;
    f.pScope = vexil::NewEnvList(c, nullptr, pScope);
    c->m_pFrame = &f;
    c->m_nStepsLeft = vexil::kActionStepBudget;
    // One top-level run: the calls share its budget, so the count covers their bodies too.
    c->m_nDepth = 1;
    vexil::ActionInterpreter(c, code.b.data(), uint32_t(code.b.size()));
    c->m_nDepth = 0;
    nSteps += vexil::kActionStepBudget - c->m_nStepsLeft;
    c->m_pFrame = nullptr;
    c->m_stack.Clear();
    vexil::Release(f.pScope);
    f.pScope = nullptr;
  }
  state.counters["loops/s"] = benchmark::Counter(double(state.iterations()) * kIterations, benchmark::Counter::kIsRate);
  state.counters["actions/s"] = benchmark::Counter(double(nSteps), benchmark::Counter::kIsRate);
  vexil::Release(pScope);
  vexil::DestroySystem(s);
}
// 0 stack arithmetic, 1 variable arithmetic, 2 member, 3 call, 4 array fill, 5 string concatenation.
BENCHMARK(BM_Actions)->DenseRange(0, 5);

void BM_Lua(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_loadstring(L, kLua[state.range(0)]);
  for (auto _ : state) {
    lua_pushvalue(L, -1);
    lua_call(L, 0, 0);
  }
  state.counters["loops/s"] = benchmark::Counter(double(state.iterations()) * kIterations, benchmark::Counter::kIsRate);
  lua_close(L);
}
BENCHMARK(BM_Lua)->DenseRange(0, 5);

}  // namespace
BENCHMARK_MAIN();
