// Stack: every thread pushes and pops. Deque: thread 0 owns it and pushes four
// items then pops four, the other threads steal. The peer is a std::vector
// behind one std::mutex used the same way (steals take the oldest through a
// head index).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "core/lockfree/LfDeque.h"
#include "core/lockfree/LfStack.h"

namespace {

// Shared by all threads of a run. Thread 0 creates the object before its loop and destroys it
// after; the library holds the threads at a barrier on entering and leaving the loop, so the
// others touch the pointer only in between.
LfStack* g_pStack = nullptr;
LfDeque* g_pDeque = nullptr;

// The live items are those from head to the end. PopFront() advances head instead of shifting the
// vector, so taken items stay in front until the container runs empty.
struct LockedVector {
  std::mutex lock;
  std::vector<void*> items;
  size_t head = 0;
  void Push(void* p) {
    std::lock_guard<std::mutex> g(lock);
    items.push_back(p);
  }
  bool PopBack(void** pp) {
    std::lock_guard<std::mutex> g(lock);
    if (items.size() == head) return false;
    *pp = items.back();
    items.pop_back();
    // Both expressions belong to the if. Push a and b, PopFront() takes a and sets head to 1,
    // PopBack() takes b and leaves size 1 equal to head: the leftover slot is cleared and head
    // returns to 0.
    if (items.size() == head) items.clear(), head = 0;
    return true;
  }
  bool PopFront(void** pp) {
    std::lock_guard<std::mutex> g(lock);
    if (items.size() == head) return false;
    *pp = items[head++];
    if (items.size() == head) items.clear(), head = 0;
    return true;
  }
};
LockedVector* g_pVector = nullptr;

void BM_LfStack(benchmark::State& state) {
  if (state.thread_index() == 0) LfStackCreate(nullptr, &g_pStack);
  void* v;
  for (auto _ : state) {
    // The address of v serves as a mere token. With several threads the pop may return another
    // thread's token, and nothing here dereferences it.
    LfStackPush(g_pStack, &v);
    benchmark::DoNotOptimize(LfStackPop(g_pStack, &v));
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) LfStackDestroy(g_pStack);
}

void BM_MutexVectorStack(benchmark::State& state) {
  if (state.thread_index() == 0) g_pVector = new LockedVector();
  void* v;
  for (auto _ : state) {
    g_pVector->Push(&v);
    benchmark::DoNotOptimize(g_pVector->PopBack(&v));
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) delete g_pVector;
}

void BM_LfDeque(benchmark::State& state) {
  if (state.thread_index() == 0) LfDequeCreate(nullptr, &g_pDeque);
  void* v = nullptr;
  bool owner = state.thread_index() == 0;
  for (auto _ : state) {
    if (owner) {
      for (int i = 0; i < 4; ++i) LfDequePush(g_pDeque, &v);
      for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(LfDequePop(g_pDeque, &v));
    } else {
      benchmark::DoNotOptimize(LfDequeSteal(g_pDeque, &v));
    }
  }
  // Counts iterations, not calls: the owner's covers eight operations, a thief's a single attempt,
  // which counts even when it finds nothing.
  state.SetItemsProcessed(state.iterations());
  if (owner) LfDequeDestroy(g_pDeque);
}

void BM_MutexVectorDeque(benchmark::State& state) {
  if (state.thread_index() == 0) g_pVector = new LockedVector();
  void* v = nullptr;
  bool owner = state.thread_index() == 0;
  for (auto _ : state) {
    if (owner) {
      for (int i = 0; i < 4; ++i) g_pVector->Push(&v);
      for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(g_pVector->PopBack(&v));
    } else {
      benchmark::DoNotOptimize(g_pVector->PopFront(&v));
    }
  }
  state.SetItemsProcessed(state.iterations());
  if (owner) delete g_pVector;
}

}  // namespace

// Wall time makes waiting on other threads show up in the result.
BENCHMARK(BM_LfStack)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
BENCHMARK(BM_MutexVectorStack)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
BENCHMARK(BM_LfDeque)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
BENCHMARK(BM_MutexVectorDeque)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

BENCHMARK_MAIN();
