// Multi-producer, multi-consumer throughput of the lock-free queue against a
// well-known concurrent queue and a mutex-guarded deque. Every variant moves the
// same number of pointer items with P producers and P consumers; consumers poll
// (non-blocking pops) so all three do the same kind of work.
#include <benchmark/benchmark.h>

#include <atomic>
#include <concurrentqueue/concurrentqueue.h>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "QueueAdapters.h"
#include "core/lockfree/LfQueue.h"

namespace {

constexpr uint32_t kItems = 200000;

using benchqueue::LfAdapter;
using benchqueue::MutexAdapter;

struct MoodyAdapter {
  moodycamel::ConcurrentQueue<void*> q;
  void Push(void* v) { q.enqueue(v); }
  bool Pop(void*& v) { return q.try_dequeue(v); }
};

template <class Q>
void Run(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Q q;
    std::atomic<uint32_t> consumed{0};
    std::atomic<uintptr_t> checksum{0};
    std::vector<std::thread> pool;
    for (int c = 0; c < threads; ++c) {
      pool.emplace_back([&] {
        uintptr_t sum = 0;
        void* v;
        while (consumed.load(std::memory_order_relaxed) < kItems) {
          if (q.Pop(v)) {
            sum += reinterpret_cast<uintptr_t>(v);
            consumed.fetch_add(1, std::memory_order_relaxed);
          }
        }
        checksum.fetch_add(sum);
      });
    }
    for (int p = 0; p < threads; ++p) {
      pool.emplace_back([&, p] {
        for (uint32_t i = p; i < kItems; i += threads) q.Push(reinterpret_cast<void*>(uintptr_t(i) + 1));
      });
    }
    for (auto& t : pool) t.join();
    benchmark::DoNotOptimize(checksum.load());
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

// The same traffic without the shared count of popped items (one locked add per item on a line
// every consumer polls): consumers stop at the first failed pop after the producers are done.
template <class Q>
void RunToEmpty(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Q q;
    std::atomic<bool> produced{false};
    std::atomic<uintptr_t> checksum{0};
    std::vector<std::thread> consumers, producers;
    for (int c = 0; c < threads; ++c) {
      consumers.emplace_back([&] {
        uintptr_t sum = 0;
        void* v;
        for (;;) {
          if (q.Pop(v)) {
            sum += reinterpret_cast<uintptr_t>(v);
          } else if (produced.load(std::memory_order_acquire)) {
            if (!q.Pop(v)) break;  // every push is done: a failed pop now means empty
            sum += reinterpret_cast<uintptr_t>(v);
          }
        }
        checksum.fetch_add(sum);
      });
    }
    for (int p = 0; p < threads; ++p) {
      producers.emplace_back([&, p] {
        for (uint32_t i = p; i < kItems; i += threads) q.Push(reinterpret_cast<void*>(uintptr_t(i) + 1));
      });
    }
    for (auto& t : producers) t.join();
    produced.store(true, std::memory_order_release);
    for (auto& t : consumers) t.join();
    if (checksum.load() != uintptr_t(kItems) * (kItems + 1) / 2) state.SkipWithError("items lost");
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_LfQueue(benchmark::State& s) { Run<LfAdapter>(s); }
void BM_MoodycamelQueue(benchmark::State& s) { Run<MoodyAdapter>(s); }
void BM_MutexDeque(benchmark::State& s) { Run<MutexAdapter>(s); }
void BM_LfQueueToEmpty(benchmark::State& s) { RunToEmpty<LfAdapter>(s); }
void BM_MoodycamelQueueToEmpty(benchmark::State& s) { RunToEmpty<MoodyAdapter>(s); }
void BM_MutexDequeToEmpty(benchmark::State& s) { RunToEmpty<MutexAdapter>(s); }

BENCHMARK(BM_LfQueue)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoodycamelQueue)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MutexDeque)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LfQueueToEmpty)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoodycamelQueueToEmpty)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MutexDequeToEmpty)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
