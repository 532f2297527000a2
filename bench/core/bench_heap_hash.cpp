// Program heap alloc/free against glibc malloc/free, and the bit-wise name hash against zlib's
// table-driven crc32 (a different CRC variant of the same width: a cost comparison only).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "core/ProgramHeap.h"

namespace {

constexpr int kBatch = 32;

// One block allocated and freed per iteration.
void BM_ProgramHeapPair(benchmark::State& state) {
  CProgramHeap& heap = GetProgramHeap();
  const size_t n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* p = heap.Alloc(n);
    benchmark::DoNotOptimize(p);
    heap.Free(p);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_MallocPair(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(n);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
  state.SetItemsProcessed(state.iterations());
}

// A batch of blocks held at once, then freed in allocation order.
void BM_ProgramHeapBatch(benchmark::State& state) {
  CProgramHeap& heap = GetProgramHeap();
  const size_t n = static_cast<size_t>(state.range(0));
  void* ap[kBatch];
  for (auto _ : state) {
    for (void*& p : ap) p = heap.Alloc(n);
    benchmark::DoNotOptimize(ap);
    for (void* p : ap) heap.Free(p);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MallocBatch(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  void* ap[kBatch];
  for (auto _ : state) {
    for (void*& p : ap) p = std::malloc(n);
    benchmark::DoNotOptimize(ap);
    for (void* p : ap) std::free(p);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

std::vector<std::string> MakeNames(size_t nLength) {
  std::vector<std::string> names;
  uint32_t seed = 12345;
  for (int i = 0; i < 64; ++i) {
    std::string s;
    for (size_t c = 0; c < nLength; ++c) {
      seed = seed * 214013u + 2531011u;
      s.push_back(static_cast<char>('a' + ((seed >> 16) & 0x7FFF) % 26));
    }
    names.push_back(s);
  }
  return names;
}

void BM_NameHash(benchmark::State& state) {
  const std::vector<std::string> names = MakeNames(static_cast<size_t>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CalcCrc32(names[i++ & 63].c_str()));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ZlibCrc32(benchmark::State& state) {
  const std::vector<std::string> names = MakeNames(static_cast<size_t>(state.range(0)));
  size_t i = 0;
  for (auto _ : state) {
    const std::string& s = names[i++ & 63];
    benchmark::DoNotOptimize(crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void HeapSizes(benchmark::internal::Benchmark* b) { b->RangeMultiplier(4)->Range(16, 4096)->Threads(1)->Threads(2)->Threads(4); }

}  // namespace

BENCHMARK(BM_ProgramHeapPair)->Apply(HeapSizes);
BENCHMARK(BM_MallocPair)->Apply(HeapSizes);
BENCHMARK(BM_ProgramHeapBatch)->Apply(HeapSizes);
BENCHMARK(BM_MallocBatch)->Apply(HeapSizes);
BENCHMARK(BM_NameHash)->RangeMultiplier(2)->Range(8, 64);
BENCHMARK(BM_ZlibCrc32)->RangeMultiplier(2)->Range(8, 64);

int main(int argc, char** argv) {
  // A batch of 32 blocks of 4 KiB sits at glibc's default trim threshold (128 KiB): whichever side
  // happens to free into the top of the heap would pay a system call per iteration. A high
  // threshold keeps both sides on the allocator's own paths.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
