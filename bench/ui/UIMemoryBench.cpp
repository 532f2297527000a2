// The UI heap against glibc malloc on one menu screen's churn: 256 live blocks of mixed sizes
// (16 bytes to 12 KB) freed and taken again in a fixed shuffled order. The UI heap's run reports
// its low-water mark (the least untouched bytes seen).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "ui/UIMemory.h"

namespace {

constexpr int kLive = 256;

std::vector<size_t> Sizes() {
  std::vector<size_t> v(kLive);
  uint32_t x = 12345;
  for (size_t& s : v) {
    x = x * 1103515245u + 12345u;
    const uint32_t r = (x >> 16) % 100;
    s = r < 70 ? 16 + (x >> 8) % 240 : r < 95 ? 256 + (x >> 4) % 3840 : 8193 + (x >> 4) % 4096;
  }
  return v;
}

std::vector<int> Order() {
  std::vector<int> v(kLive);
  uint32_t x = 777;
  for (int i = 0; i < kLive; ++i) v[i] = i;
  for (int i = kLive - 1; i > 0; --i) {
    x = x * 1103515245u + 12345u;
    std::swap(v[i], v[(x >> 16) % (i + 1)]);
  }
  return v;
}

template <typename Alloc, typename Free>
void Churn(benchmark::State& state, Alloc alloc, Free release) {
  const std::vector<size_t> sizes = Sizes();
  const std::vector<int> order = Order();
  std::vector<void*> live(kLive);
  for (int i = 0; i < kLive; ++i) live[i] = alloc(sizes[i]);
  for (auto _ : state) {
    for (int i : order) {
      release(live[i]);
      live[i] = alloc(sizes[i]);
      benchmark::DoNotOptimize(live[i]);
    }
  }
  for (void* p : live) release(p);
  state.SetItemsProcessed(state.iterations() * kLive);
}

void BM_UIHeapChurn(benchmark::State& state) {
  COrv7UIMemory::Initialize();
  Churn(state, [](size_t n) { return COrv7UIMemory::Alloc(n); }, [](void* p) { COrv7UIMemory::Free(p); });
  state.counters["low_water_bytes"] = COrv7UIMemory::GetLowWater();
  COrv7UIMemory::Release();
}
BENCHMARK(BM_UIHeapChurn);

void BM_MallocChurn(benchmark::State& state) {
  Churn(state, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}
BENCHMARK(BM_MallocChurn);

}  // namespace
