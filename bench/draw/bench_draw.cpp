/*
 * Times the building and linking of 1000 small draw requests under several allocation schemes,
 * then the draw-order sort and the render thread round trip, each beside a standard-library
 * counterpart. The engine-side request and hand-off benchmarks share one engine instance, started
 * by whichever calls TheEngine first, and work on the same request manager and arena. They must
 * make that call before touching the manager. The per-thread variant adds a thread-local chunk and
 * list, and goes back to the shared arena only when its chunk runs out. The sorts run on their own
 * generated entries and need no engine.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <memory_resource>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "engine/draw/CoreRequests.h"
#include "engine/draw/EngineMemory.h"
#include "engine/draw/RequestManager.h"

namespace {

using QX::Draw::RequestManager;
constexpr int kRequests = 1000;

// Brings up engine memory first, then the draw system, then a 16 MiB arena out of the 64 MiB set
// up here; teardown stops the draw system before the memory is finalized.
struct Engine {
  Engine() {
    QX::EngineMemory::Get().Initialize(0x4000000);
    RequestManager::DrawSystemStart();
    RequestManager::Get().InitArena(16u << 20);
  }
  ~Engine() {
    RequestManager::DrawSystemStop();
    QX::EngineMemory::Get().Finalize();
  }
};
// A function-local static is initialized once even when two benchmark threads arrive together: the
// second waits until the constructor is done.
Engine& TheEngine() {
  static Engine s_engine;
  return s_engine;
}

// A frame of kRequests 16-byte requests built in the arena and appended to the list.
void BM_ArenaAllocAppend(benchmark::State& state) {
  TheEngine();
  RequestManager& m = RequestManager::Get();
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      void* p;
      QX::Draw::QxDrawAllocRequest(16, &p);
      m.Append(new (p) QX::Draw::RequestNop());
    }
    // The list is dropped and not handed to the render thread, so only building is timed.
    m.DropFrame();
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_ArenaAllocAppend);

// The two designs of a request arena that any thread may build in, each at one and two threads
// (every thread builds kRequests requests an iteration):
//  locked     the engine's: allocation and append under the request manager's lock, held for
//             both by the builder (RequestBuildScope);
//  per-thread a chunk of the shared arena and a request list of each thread's own, bumped and
//             linked without a lock; the list joins the frame's list at the thread's frame end.
// Beside them the arena as it was with no lock at all, correct on one thread only.
void BM_ArenaLockedAllocAppend(benchmark::State& state) {
  TheEngine();
  RequestManager& m = RequestManager::Get();
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      // The scope lasts to the end of the loop body, so no other builder can come between a
      // request's allocation and its append.
      QX::Draw::RequestBuildScope g;
      void* p;
      if (QX::Draw::QxDrawAllocRequest(16, &p) != 0) m.DropFrame();
      m.Append(new (p) QX::Draw::RequestNop());
    }
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
// Wall time is used because waiting on the lock costs elapsed time that CPU time could miss.
BENCHMARK(BM_ArenaLockedAllocAppend)->Threads(1)->Threads(2)->UseRealTime();

// Cursor and limit bound the unused part of the thread's current chunk; head and tail are either
// both null or both set.
struct ThreadArena {
  uint8_t* pCursor = nullptr;
  uint8_t* pLimit = nullptr;
  QX::Draw::IRequestBase* pHead = nullptr;
  QX::Draw::IRequestBase* pTail = nullptr;
};
thread_local ThreadArena t_arena;
constexpr uint32_t kChunk = 64 * 1024;

void* ThreadAlloc(uint32_t nSize) {
  ThreadArena& a = t_arena;
  // Rounds up to a multiple of 128: 16 becomes 143 & ~127 = 128, so a 64 KiB chunk holds 512
  // requests and an iteration of 1000 takes the lock about twice.
  const uint32_t n = (nSize + 127) & ~127u;
  // Both pointers start null, so a thread's first call finds 0 bytes left and fetches a chunk. The
  // rest of a used chunk is abandoned. The rounded size must not exceed kChunk.
  if (static_cast<uint32_t>(a.pLimit - a.pCursor) < n) {
    RequestManager& m = RequestManager::Get();
    QX::Draw::RequestBuildScope g;
    void* p;
    if (QX::Draw::QxDrawAllocRequest(kChunk, &p) != 0) m.DropFrame();
    a.pCursor = static_cast<uint8_t*>(p);
    a.pLimit = a.pCursor + kChunk;
  }
  void* p = a.pCursor;
  a.pCursor += n;
  return p;
}

void ThreadAppend(QX::Draw::IRequestBase* p) {
  ThreadArena& a = t_arena;
  if (a.pTail) a.pTail->SetNext(p);
  else a.pHead = p;
  a.pTail = p;
}

// Passes the thread's list on by its head and clears both ends, so the next ThreadAppend starts a
// new list. The chunk is kept for later iterations.
void ThreadMerge() {
  ThreadArena& a = t_arena;
  if (!a.pHead) return;
  RequestManager::Get().Append(a.pHead);
  a.pHead = a.pTail = nullptr;
}

void BM_ArenaPerThreadAllocAppend(benchmark::State& state) {
  TheEngine();
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) ThreadAppend(new (ThreadAlloc(16)) QX::Draw::RequestNop());
    ThreadMerge();
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_ArenaPerThreadAllocAppend)->Threads(1)->Threads(2)->UseRealTime();

void BM_ArenaUnlockedAllocAppend(benchmark::State& state) {
  TheEngine();
  QX::Draw::RequestArena& a = RequestManager::Get().Arena();
  RequestManager& m = RequestManager::Get();
  QX::Draw::IRequestBase* pTail = nullptr;
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      // Bumps the arena's cursor directly by 128 bytes, the same stride ThreadAlloc gives a
      // 16-byte request. With less than that left, the frame is dropped before the cursor is read
      // again.
      if (a.pLimit - a.pCursor < 128) m.DropFrame();
      auto* p = new (a.pCursor) QX::Draw::RequestNop();
      a.pCursor += 128;
      if (pTail) pTail->SetNext(p);
      pTail = p;
    }
    benchmark::DoNotOptimize(pTail);
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_ArenaUnlockedAllocAppend);

void BM_PmrMonotonicAllocAppend(benchmark::State& state) {
  std::vector<unsigned char> buffer(1 << 20);
  for (auto _ : state) {
    // Constructed anew each iteration, which rewinds it to the start of the buffer. The 1001
    // blocks of 16 bytes take 16016 bytes, well inside 1 MiB, so it never asks its upstream
    // resource for more.
    std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size());
    QX::Draw::IRequestBase* pTail = new (arena.allocate(16, 16)) QX::Draw::RequestNop();
    for (int i = 0; i < kRequests; ++i) {
      auto* p = new (arena.allocate(16, 16)) QX::Draw::RequestNop();
      pTail->SetNext(p);
      pTail = p;
    }
    benchmark::DoNotOptimize(pTail);
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_PmrMonotonicAllocAppend);

void BM_MallocAllocAppend(benchmark::State& state) {
  // The extra block is the list's first node, which lets the loop link without a null test.
  std::vector<void*> blocks(kRequests + 1);
  for (auto _ : state) {
    blocks[0] = std::malloc(16);
    QX::Draw::IRequestBase* pTail = new (blocks[0]) QX::Draw::RequestNop();
    for (int i = 0; i < kRequests; ++i) {
      blocks[i + 1] = std::malloc(16);
      auto* p = new (blocks[i + 1]) QX::Draw::RequestNop();
      pTail->SetNext(p);
      pTail = p;
    }
    benchmark::DoNotOptimize(pTail);
    for (void* b : blocks) std::free(b);
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_MallocAllocAppend);

std::vector<QX::Draw::DrawOrderSort::Entry> Entries() {
  std::vector<QX::Draw::DrawOrderSort::Entry> v(QX::Draw::DrawOrderSort::kMaxFiled);
  uint32_t x = 12345;
  for (uint32_t i = 0; i < v.size(); ++i) {
    x = x * 214013u + 2531011u;
    // Keys run from 0 to just under 512 in steps of 1/64. Equal keys can occur, which is why the
    // peer is a stable sort.
    v[i] = {i + 1, static_cast<float>((x >> 16) & 0x7FFF) / 64.0f};
  }
  return v;
}

void BM_OrderMergeSort4095(benchmark::State& state) {
  const auto src = Entries();
  std::vector<QX::Draw::DrawOrderSort::Entry> work(src.size()), scratch(QX::Draw::DrawOrderSort::kScratch);
  for (auto _ : state) {
    // Restores the unsorted input, since the sort works in place. The copy is timed in both sort
    // benchmarks.
    work = src;
    QX::Draw::DrawOrderSort::MergeSort(work.data(), static_cast<uint32_t>(work.size()), scratch.data());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * src.size());
}
BENCHMARK(BM_OrderMergeSort4095);

void BM_StdStableSort4095(benchmark::State& state) {
  const auto src = Entries();
  std::vector<QX::Draw::DrawOrderSort::Entry> work(src.size());
  for (auto _ : state) {
    work = src;
    std::stable_sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.fKey < b.fKey; });
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * src.size());
}
BENCHMARK(BM_StdStableSort4095);

// One round trip: the window thread publishes a list, kicks and waits for the render thread.
void BM_RenderThreadHandOff(benchmark::State& state) {
  TheEngine();
  RequestManager& m = RequestManager::Get();
  for (auto _ : state) {
    m.HandOff();
    m.Kick();
    m.WaitIdle();
  }
}
BENCHMARK(BM_RenderThreadHandOff)->UseRealTime();

void BM_ConditionVariablePingPong(benchmark::State& state) {
  std::mutex mu;
  std::condition_variable cv;
  int nTurn = 0;  // 0 idle, 1 work pending, -1 quit
  std::thread worker([&] {
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
      // Both sides wait on one condition variable, so each tests nTurn again after waking.
      cv.wait(lock, [&] { return nTurn != 0; });
      if (nTurn < 0) return;
      nTurn = 0;
      cv.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(mu);
    nTurn = 1;
    cv.notify_all();
    cv.wait(lock, [&] { return nTurn == 0; });
  }
  {
    std::lock_guard<std::mutex> lock(mu);
    // Each iteration ends with nTurn back at 0, so the quit value overwrites no pending work. The
    // join must come before the mutex and condition variable go out of scope.
    nTurn = -1;
  }
  cv.notify_all();
  worker.join();
}
BENCHMARK(BM_ConditionVariablePingPong)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
