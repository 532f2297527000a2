// The Array sorts on 10k elements (text keys, numeric keys, a comparison function, and sortOn by
// a numeric member) against std::sort on keys made beforehand and against Lua's table.sort on
// the same values. Each iteration sorts a fresh copy of the same shuffled input on both sides.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <lua.hpp>

#include "BenchInstance.h"
#include "vexil/Memory.h"
#include "vexil/NativeFrame.h"
#include "vexil/NumberText.h"
#include "vexil/Object.h"
#include "vexil/builtin/InterpreterContext.h"

namespace {

constexpr int kCount = 10000;

std::vector<int32_t> Input() {
  std::vector<int32_t> v(kCount);
  uint32_t x = 12345;
  for (int32_t& n : v) {
    x = x * 1664525u + 1013904223u;
    n = int32_t(x >> 12) % 1000000;
  }
  return v;
}


vexil::Value Int(int32_t n) {
  vexil::Value v;
  v.SetInteger(n);
  return v;
}

// The input as an array, or as objects holding it under "a".
vexil::Array* Fill(vexil::InterpreterContext* c, const std::vector<int32_t>& in, bool bObjects) {
  vexil::Array* a = vexil::NewArray(c);
  const vexil::InternedName* pField = c->Names().Intern("a", 1);
  for (int i = 0; i < kCount; ++i) {
    if (!bObjects) {
      vexil::ArraySetElement(a, i, Int(in[size_t(i)]));
      continue;
    }
    vexil::Object* o = vexil::NewObject(c);
    vexil::SetPlainMember(o, pField, Int(in[size_t(i)]));
    vexil::ArraySetElement(a, i, vexil::ValueFromObject(o));
    vexil::Release(o);
  }
  return a;
}

void NumberOrder(vexil::InterpreterContext*, const vexil::Value&, const vexil::Value* a, int n, vexil::Value& r) {
  r.SetNumber(n == 2 ? float(vexil::ToNumber(a[0]) - vexil::ToNumber(a[1])) : 0.0f);
}

// 0 text keys, 1 numeric keys, 2 a comparison function, 3 sortOn by a numeric member.
void BM_ArraySort(benchmark::State& state) {
  const int nKind = int(state.range(0));
  const auto in = Input();
  BenchInstance inst;
  vexil::InterpreterContext* c = &inst.ctx;
  vexil::Value fn;
  fn.SetNative(vexil::FrameNative<NumberOrder>);
  const vexil::InternedName* pField = c->Names().Intern("a", 1);
  const uint32_t nNumeric = vexil::kSortNumeric;
  for (auto _ : state) {
    vexil::Array* a = Fill(c, in, nKind == 3);
    bool bDone = false;
    if (nKind == 0) bDone = vexil::SortArray(c, a, 0);
    if (nKind == 1) bDone = vexil::SortArray(c, a, vexil::kSortNumeric);
    if (nKind == 2) bDone = vexil::SortArray(c, a, 0, nullptr, &fn);
    if (nKind == 3) bDone = vexil::SortArrayOn(c, a, &pField, &nNumeric, 1);
    benchmark::DoNotOptimize(bDone);
    vexil::Release(a);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ArraySort)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// The peer: the same copy and sort with the keys made beforehand (texts for 0 and 2's text
// keys, numbers otherwise); kind 2 compares numbers read from the texts as the function does.
void BM_StdSortPrecomputed(benchmark::State& state) {
  const int nKind = int(state.range(0));
  const auto in = Input();
  std::vector<std::string> texts;
  for (int32_t n : in) texts.push_back(std::to_string(n));
  std::vector<float> numbers(in.begin(), in.end());
  for (auto _ : state) {
    if (nKind == 0 || nKind == 2) {
      std::vector<std::string> keys = texts;
      if (nKind == 0) std::sort(keys.begin(), keys.end());
      else
        std::sort(keys.begin(), keys.end(),
                  [](const std::string& x, const std::string& y) { return std::atof(x.c_str()) < std::atof(y.c_str()); });
      benchmark::DoNotOptimize(keys.data());
    } else {
      std::vector<float> keys = numbers;
      std::sort(keys.begin(), keys.end());
      benchmark::DoNotOptimize(keys.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_StdSortPrecomputed)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// Lua 5.1's table.sort on a fresh table: 0 strings, 1 numbers, 2 numbers with a Lua comparison
// function, 3 tables by their field "a" through a Lua comparison function.
void BM_LuaTableSort(benchmark::State& state) {
  const int nKind = int(state.range(0));
  const auto in = Input();
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_dostring(L,
                "function fill(src, kind) local t = {} "
                "for i = 1, #src do local v = src[i] "
                "if kind == 0 then t[i] = tostring(v) elseif kind == 3 then t[i] = {a = v} else t[i] = v end end "
                "return t end "
                "function by_number(x, y) return x < y end "
                "function by_field(x, y) return x.a < y.a end "
                "function run(src, kind) local t = fill(src, kind) "
                "if kind == 2 then table.sort(t, by_number) elseif kind == 3 then table.sort(t, by_field) "
                "else table.sort(t) end return t end");
  lua_createtable(L, kCount, 0);
  for (int i = 0; i < kCount; ++i) {
    lua_pushnumber(L, in[size_t(i)]);
    lua_rawseti(L, -2, i + 1);
  }
  const int nSource = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_getglobal(L, "run");
    lua_rawgeti(L, LUA_REGISTRYINDEX, nSource);
    lua_pushinteger(L, nKind);
    lua_call(L, 2, 1);
    lua_pop(L, 1);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
  lua_close(L);
}
BENCHMARK(BM_LuaTableSort)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
