/*
 * Compares QxShaderLookup with a std::unordered_map find over the same 2,048 shader ids. Both
 * benchmarks go through one shared store, which creates the contexts and records each pointer in
 * the map.
 */
#include <benchmark/benchmark.h>

#include <unordered_map>

#include "engine/draw/EngineMemory.h"
#include "engine/shader/ShaderContext.h"

namespace {

constexpr uint32_t kIds = 2048;
constexpr uint32_t kFirst = 0x10000000;

using QX::Shader::IShaderContext;
using QX::Shader::ShaderContextManager;

struct Store {
  Store() {
    QX::EngineMemory::Get().Initialize(0x4000000);
    QX::Shader::ShaderImplement::Get().Initialize(0x100000, kIds + 64);
    for (uint32_t i = 0; i < kIds; ++i) {
      // Ids are spaced 7 apart, so i = 2 gives 0x1000000E; the look-ups repeat this formula and
      // therefore ask only for ids registered here.
      QX::Shader::ShaderContextXenon* p = nullptr;
      ShaderContextManager::Get().CreateContextReferenced(kFirst + i * 7, &p);
      map[kFirst + i * 7] = p;
    }
  }
  std::unordered_map<uint32_t, IShaderContext*> map;
};
Store& TheStore() {
  // Built on first use and kept until exit, so the engine set-up runs once whichever benchmark
  // comes first.
  static Store s;
  return s;
}

void BM_QxShaderLookup(benchmark::State& state) {
  TheStore();
  uint32_t i = 0;
  for (auto _ : state) {
    IShaderContext* p = nullptr;
    QxShaderLookup(kFirst + (i++ % kIds) * 7, &p);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_QxShaderLookup);

void BM_UnorderedMapLookup(benchmark::State& state) {
  Store& s = TheStore();
  uint32_t i = 0;
  for (auto _ : state) {
    auto it = s.map.find(kFirst + (i++ % kIds) * 7);
    benchmark::DoNotOptimize(it);
  }
}
BENCHMARK(BM_UnorderedMapLookup);

}  // namespace

BENCHMARK_MAIN();
