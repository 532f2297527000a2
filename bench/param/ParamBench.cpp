// Loading a parameter text of N float entries (dotted names as the flight
// parameters use) and 200 look-ups by name spread over the entries, in both
// stores. The look-up cost per entry count shows whether a look-up scans.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "file/param/Orv6Txtio.h"
#include "file/param/Txtio.h"

namespace {

// Generates a parameter text of n float entries for two stores, then times parsing it and, apart
// from that, looking up 200 names in a store that was loaded once. A fixture owns the text, the
// store and the 16-byte aligned block the store loads into, and asks for the load size before
// anything is loaded. The two timing templates take the store as type and the text builder as
// argument, so each store must be paired with the builder that writes its header.
std::string Name(int i) { return ".move.speed.param" + std::to_string(i); }

std::string ClassicText(int n) {
  std::string t = "# system\nu16\tlistNum : " + std::to_string(n) + "\nu16\tchildNum : 0\n# data\n";
  for (int i = 0; i < n; ++i) t += "float\t" + Name(i) + " : " + std::to_string(i) + ".5\n";
  return t + "eof\n";
}

std::string PoolText(int n) {
  // Unlike the classic header this one spells the type uint16_t and carries a stringNum entry.
  std::string t = "# system\nuint16_t\tlistNum : " + std::to_string(n) +
                  "\nuint16_t\tchildNum : 0\nuint16_t\tstringNum : 0\n# data\n";
  for (int i = 0; i < n; ++i) t += "float\t" + Name(i) + " : " + std::to_string(i) + ".5\n";
  return t + "eof\n";
}

template <typename Store>
struct Fixture {
  std::string text;
  Store store;
  void* pMem = nullptr;
  uint32_t uSize = 0;
  explicit Fixture(std::string t) : text(std::move(t)) {
    uSize = store.getLoadSize(text.data(), static_cast<uint32_t>(text.size()));
    // Rounds up to a multiple of 16 above uSize, as aligned_alloc wants a multiple of the
    // alignment: 100 gives 112, and 0 still gives 16.
    pMem = std::aligned_alloc(16, (uSize + 16) & ~15u);
  }
  ~Fixture() { std::free(pMem); }
  // Reuses the same block on each call, so repeated loads time no allocation.
  void Load() { store.load(text.data(), static_cast<uint32_t>(text.size()), pMem, uSize); }
};

template <typename Store>
void Load(benchmark::State& state, std::string (*make)(int)) {
  Fixture<Store> f(make(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    f.Load();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.text.size()));
}

template <typename Store>
void Lookup200(benchmark::State& state, std::string (*make)(int)) {
  const int n = static_cast<int>(state.range(0));
  Fixture<Store> f(make(n));
  f.Load();
  std::vector<std::string> names;
  // 7919 is prime and divides none of the entry counts used, so the 200 names are distinct and
  // scattered: for n = 1000 the indices run 0, 919, 838.
  for (int i = 0; i < 200; ++i) names.push_back(Name(static_cast<int>((static_cast<int64_t>(i) * 7919) % n)));
  float sum = 0;
  for (auto _ : state) {
    for (const std::string& s : names) sum += f.store.get(s.c_str(), 0.0f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 200);
}

void BM_ClassicLoad(benchmark::State& s) { Load<ORV::COrv6Txtio>(s, ClassicText); }
void BM_ClassicLookup200(benchmark::State& s) { Lookup200<ORV::COrv6Txtio>(s, ClassicText); }
void BM_PoolLoad(benchmark::State& s) { Load<ORV::Txtio>(s, PoolText); }
void BM_PoolLookup200(benchmark::State& s) { Lookup200<ORV::Txtio>(s, PoolText); }

}  // namespace

BENCHMARK(BM_ClassicLoad)->Arg(1000);
BENCHMARK(BM_ClassicLookup200)->Arg(250)->Arg(1000)->Arg(4000);
BENCHMARK(BM_PoolLoad)->Arg(1000);
BENCHMARK(BM_PoolLookup200)->Arg(250)->Arg(1000)->Arg(4000);

BENCHMARK_MAIN();
