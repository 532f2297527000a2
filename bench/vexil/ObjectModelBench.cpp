// Interning against a standard hash set of string views; cycle collection per 10k objects.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "BenchInstance.h"
#include "vexil/Memory.h"
#include "vexil/Object.h"
#include "vexil/builtin/InterpreterContext.h"

namespace {

std::vector<std::string> Words() {
  std::vector<std::string> v;
  for (int i = 0; i < 4096; ++i) {
    char ac[32];
    // The multiplication is unsigned and wraps modulo 2^32, which scatters the hex suffix: i = 1
    // gives member_1_9e3779b1. The longest word has 20 characters, so it fits the buffer with its
    // terminator.
    std::snprintf(ac, sizeof ac, "member_%d_%x", i, i * 2654435761u);
    v.emplace_back(ac);
  }
  return v;
}


void BM_InternLookup(benchmark::State& state) {
  const auto words = Words();
  BenchInstance inst;
  // Every word goes in before timing starts, so the loop measures repeat lookups and no
  // insertions.
  for (const auto& w : words) inst.ctx.Names().Intern(w.data(), w.size());
  for (auto _ : state)
    for (const auto& w : words) benchmark::DoNotOptimize(inst.ctx.Names().Intern(w.data(), w.size()));
  state.SetItemsProcessed(state.iterations() * int64_t(words.size()));
}
BENCHMARK(BM_InternLookup);

void BM_UnorderedMapLookup(benchmark::State& state) {
  const auto words = Words();
  // The keys are views into words and own no text; words is never changed and is destroyed after
  // the map.
  std::unordered_map<std::string_view, int> map;
  for (const auto& w : words) map.emplace(w, 0);
  for (auto _ : state)
    for (const auto& w : words) benchmark::DoNotOptimize(map.find(std::string_view(w.data(), w.size())));
  state.SetItemsProcessed(state.iterations() * int64_t(words.size()));
}
BENCHMARK(BM_UnorderedMapLookup);

// state.range(0) objects in two-object cycles, half of them held from outside.
void BM_CollectCycles(benchmark::State& state) {
  // Two sets of pairs are built, each pair being two objects, hence the 4: an argument of 10000
  // gives 2500 held pairs and 2500 dropped ones per collection.
  const int nPairs = int(state.range(0) / 4);
  BenchInstance inst;
  vexil::InterpreterContext* c = &inst.ctx;
  const vexil::InternedName* pNext = c->Names().Intern("next");
  std::vector<vexil::Object*> held;
  for (int i = 0; i < nPairs; ++i) {
    vexil::Object* a = vexil::NewObject(c);
    vexil::Object* b = vexil::NewObject(c);
    vexil::DefineOwnMember(pNext, a, vexil::ValueFromObject(b));
    vexil::DefineOwnMember(pNext, b, vexil::ValueFromObject(a));
    // Only a stays held from outside; b is kept through a's "next".
    vexil::Release(b);
    held.push_back(a);
  }
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < nPairs; ++i) {
      vexil::Object* a = vexil::NewObject(c);
      vexil::Object* b = vexil::NewObject(c);
      vexil::DefineOwnMember(pNext, a, vexil::ValueFromObject(b));
      vexil::DefineOwnMember(pNext, b, vexil::ValueFromObject(a));
      // After both releases each object is still referenced by its partner, so counting alone
      // cannot free the pair and it is left for the timed collection.
      vexil::Release(a);
      vexil::Release(b);
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(vexil::CollectCycles(c));
  }
  // Releasing the held objects only turns their pairs into unreachable cycles; the collection
  // after it takes them before inst is torn down.
  for (vexil::Object* p : held) vexil::Release(p);
  vexil::CollectCycles(c);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CollectCycles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
