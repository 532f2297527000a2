/*
 * Times the look-up of 2048 registered texture ids, with and without a second thread that keeps
 * creating and releasing textures, and sets it beside a std::unordered_map guarded by one mutex.
 * The two texture benchmarks share a single store, filled on first use and kept until the program
 * exits. The background thread works on its own id range, so the ids being looked up are not the
 * ones it touches. It starts before the timed loop and is stopped and joined when its owner leaves
 * scope.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/draw/EngineMemory.h"
#include "engine/system/TextureContextXenon.h"
#include "engine/system/TextureStore.h"

namespace {

constexpr uint32_t kIds = 2048;
constexpr uint32_t kFirst = 0x10000000;
constexpr uint32_t kLoaderFirst = 0x20000000;

using QX::Texture::TextureContextManager;

struct Store {
  Store() {
    QX::EngineMemory::Get().Initialize(0x2000000);
    QX::Texture::TextureImplement::Get().Initialize(0, 2 * kIds + 64);
    // The reference taken here is not dropped anywhere in these benchmarks, so the contexts stay
    // held for every later look-up.
    for (uint32_t i = 0; i < kIds; ++i)
      TextureContextManager::Get().CreateContext(kFirst + i, 21, 4, 4, 1, 0)->AddRef();
  }
};
Store& TheStore() {
  static Store s;
  return s;
}

// Creates and releases textures in another id range until told to stop.
class Loader {
public:
  // The step runs on the new thread with a counter that starts at 0. Whatever it captures by
  // reference must outlive this object.
  template <class F>
  explicit Loader(F step) : m_thread([this, step] {
      // Relaxed order is enough, since the flag guards no other data and the join does the
      // synchronizing.
      for (uint32_t n = 0; !m_bStop.load(std::memory_order_relaxed); ++n) step(n);
    }) {}
  ~Loader() {
    m_bStop = true;
    m_thread.join();
  }

private:
  // Declared before the thread, because members are initialized in this order and the thread reads
  // the flag as soon as it starts.
  std::atomic<bool> m_bStop{false};
  std::thread m_thread;
};

void BM_QxTextureLookup(benchmark::State& state) {
  TheStore();
  Loader loader([](uint32_t n) {
    // The ids cycle through 32 values: n = 33 gives 0x20000001.
    const uint32_t id = kLoaderFirst + (n & 31);
    if (auto* p = TextureContextManager::Get().CreateContext(id, 21, 4, 4, 1, 0)) {
      p->AddRef();
      p->Release();
    }
  });
  for (auto _ : state) {
    uint32_t nFound = 0;
    for (uint32_t i = 0; i < kIds; ++i) {
      QX::Texture::ITextureContext* p = nullptr;
      // A return of 0 counts as found.
      nFound += QxTextureLookup(kFirst + i, &p) == 0 ? 1 : 0;
      benchmark::DoNotOptimize(p);
    }
    benchmark::DoNotOptimize(nFound);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIds);
}
BENCHMARK(BM_QxTextureLookup);

// The same look-ups with no loader running (the id map's own cost).
void BM_QxTextureLookupNoLoader(benchmark::State& state) {
  TheStore();
  for (auto _ : state) {
    for (uint32_t i = 0; i < kIds; ++i) {
      QX::Texture::ITextureContext* p = nullptr;
      QxTextureLookup(kFirst + i, &p);
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIds);
}
BENCHMARK(BM_QxTextureLookupNoLoader);

void BM_UnorderedMapUnderMutex(benchmark::State& state) {
  std::unordered_map<uint32_t, void*> map;
  std::mutex lock;
  static int s_value[kIds];
  for (uint32_t i = 0; i < kIds; ++i) map[kFirst + i] = &s_value[i];
  // Declared after the map and the mutex, so it is destroyed first and the thread has ended before
  // they go.
  Loader loader([&](uint32_t n) {
    const uint32_t id = kLoaderFirst + (n & 31);
    {
      std::lock_guard<std::mutex> g(lock);
      map[id] = &s_value[0];
    }
    // The insert and the erase lock separately, which lets a look-up come in between them.
    std::lock_guard<std::mutex> g(lock);
    map.erase(id);
  });
  for (auto _ : state) {
    uint32_t nFound = 0;
    for (uint32_t i = 0; i < kIds; ++i) {
      void* p = nullptr;
      {
        // The lock is taken for each look-up, not for a whole pass, as an insert on the other
        // thread may rehash the map at any time.
        std::lock_guard<std::mutex> g(lock);
        auto it = map.find(kFirst + i);
        if (it != map.end()) p = it->second;
      }
      nFound += p ? 1 : 0;
      benchmark::DoNotOptimize(p);
    }
    benchmark::DoNotOptimize(nFound);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIds);
}
BENCHMARK(BM_UnorderedMapUnderMutex);

}  // namespace

BENCHMARK_MAIN();
