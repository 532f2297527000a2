#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "core/lockfree/LfCommon.h"
#include "core/lockfree/LfQueue.h"
#include "win32/sync.h"
#include "TimeBounds.h"

namespace {

LfCreateParams Params(uint32_t flags, int32_t block, int32_t limit, int32_t pushTimeout = -1,
                      int32_t popTimeout = -1) {
  LfCreateParams p{};
  p.uFlags = flags;
  p.uSize = kLfCreateParamsSize;
  p.nBlockSize = block;
  p.nItemLimit = limit;
  p.nPushTimeout = pushTimeout;
  p.nPopTimeout = popTimeout;
  return p;
}

void* Item(uintptr_t v) { return reinterpret_cast<void*>(v); }

struct Queue {
  LfQueue* q = nullptr;
  explicit Queue(LfCreateParams* p) { EXPECT_EQ(LfQueueCreate(p, &q), 0); }
  ~Queue() { LfQueueDestroy(q); }
};

int64_t Usage(LfQueue* q) {
  int64_t n = -1;
  EXPECT_EQ(LfQueueGetMemoryUsage(q, &n), 0);
  return n;
}

}  // namespace

TEST(LfQueue, CreationRecordSizeWordMatchesTheRecord) {
  EXPECT_EQ(kLfCreateParamsSize, sizeof(LfCreateParams));
  LfCreateParams p = Params(0, 16, 0);
  p.uSize = 48;
  LfQueue* q = reinterpret_cast<LfQueue*>(Item(1));  // cleared on failure
  EXPECT_EQ(static_cast<uint32_t>(LfQueueCreate(&p, &q)), 0x80070057u);
  EXPECT_EQ(q, nullptr);
  p.uSize = 52;  // the 32-bit record's size is not this record's
  EXPECT_EQ(static_cast<uint32_t>(LfQueueCreate(&p, &q)), 0x80070057u);
  p = Params(0, 16, 0);
  p.pfnAlloc = LfDefaultAlloc;  // alloc without free
  EXPECT_EQ(static_cast<uint32_t>(LfQueueCreate(&p, &q)), 0x80070057u);
  EXPECT_EQ(static_cast<uint32_t>(LfQueueCreate(nullptr, nullptr)), 0x80070057u);
  // The owner fills in the size word itself.
  LfQueueOwner owner;
  p = Params(0, 16, 0);
  p.uSize = 0;
  EXPECT_EQ(owner.Create(&p), 0);
  EXPECT_EQ(p.uSize, kLfCreateParamsSize);
  EXPECT_TRUE(owner.IsEmpty());
  EXPECT_EQ(LfQueuePush(owner.Get(), Item(5)), 0);
  EXPECT_FALSE(owner.IsEmpty());
  EXPECT_EQ(owner.Pop(), Item(5));
  EXPECT_EQ(owner.Pop(), nullptr);
  owner.Destroy();
  EXPECT_EQ(owner.Get(), nullptr);
  EXPECT_TRUE(owner.IsEmpty());
}

TEST(LfQueue, FifoAndEmptyPopLeavesOutUnchanged) {
  Queue q(nullptr);
  void* out = Item(0xABC);
  EXPECT_EQ(static_cast<uint32_t>(LfQueuePop(q.q, &out)), 0x80310002u);
  EXPECT_EQ(out, Item(0xABC));
  EXPECT_TRUE(LfQueueIsEmpty(q.q));
  for (uintptr_t i = 1; i <= 100; ++i) ASSERT_EQ(LfQueuePush(q.q, Item(i)), 0);  // several blocks
  EXPECT_FALSE(LfQueueIsEmpty(q.q));
  for (uintptr_t i = 1; i <= 100; ++i) {
    ASSERT_EQ(LfQueuePop(q.q, &out), 0);
    ASSERT_EQ(out, Item(i));
  }
  EXPECT_EQ(LfQueuePop(q.q, nullptr), static_cast<int32_t>(0x80310002u));
  int32_t reserved = -1;
  EXPECT_EQ(LfQueueGetReserved(q.q, &reserved), 0);
  EXPECT_EQ(reserved, 0);
}

TEST(LfQueue, BlockSizesClamp) {
  struct {
    int32_t asked, same;
  } cases[] = {{8, 16}, {1000, 256}, {-3, 16}};
  for (auto& c : cases) {
    LfCreateParams a = Params(0, c.asked, 0), b = Params(0, c.same, 0);
    Queue qa(&a), qb(&b);
    EXPECT_EQ(Usage(qa.q), Usage(qb.q)) << c.asked;
  }
  // A queue of 16-node blocks grows on its 16th push (15 free nodes besides the dummy).
  LfCreateParams p = Params(0, 16, 0);
  Queue q(&p);
  int64_t first = Usage(q.q);
  for (int i = 0; i < 15; ++i) LfQueuePush(q.q, Item(1));
  EXPECT_EQ(Usage(q.q), first);
  LfQueuePush(q.q, Item(1));
  EXPECT_GT(Usage(q.q), first);
}

TEST(LfQueue, ItemLimitCountsTheDummy) {
  for (uint32_t flags : {0u, uint32_t(LF_QUEUE_BLOCKING_PUSH)}) {
    LfCreateParams p = Params(flags, 64, 20, 0, 0);
    Queue q(&p);
    for (int i = 1; i <= 19; ++i) ASSERT_EQ(LfQueuePush(q.q, Item(i)), 0) << i;
    EXPECT_EQ(static_cast<uint32_t>(LfQueuePush(q.q, Item(20))), 0x80310001u) << flags;
    void* out;
    EXPECT_EQ(LfQueuePop(q.q, &out), 0);
    EXPECT_EQ(out, Item(1));
    EXPECT_EQ(LfQueuePush(q.q, Item(20)), 0);
    EXPECT_EQ(static_cast<uint32_t>(LfQueuePush(q.q, Item(21))), 0x80310001u);
  }
}

TEST(LfQueue, BlockingPopTimeouts) {
  LfCreateParams p0 = Params(LF_QUEUE_BLOCKING_POP, 16, 0, 0, 0);
  Queue q0(&p0);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(static_cast<uint32_t>(LfQueuePop(q0.q, nullptr)), 0x80310002u);  // no wait: no hang
  if (orv_test::TimeBounded()) { EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500)); }

  LfCreateParams p5 = Params(LF_QUEUE_BLOCKING_POP, 16, 0, 0, 5);
  Queue q5(&p5);
  EXPECT_EQ(static_cast<uint32_t>(LfQueuePop(q5.q, nullptr)), 0x80070102u);
}

TEST(LfQueue, BlockingPopIsWokenByAPush) {
  LfCreateParams p = Params(LF_QUEUE_BLOCKING_POP, 16, 0);
  Queue q(&p);
  std::thread pusher([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    LfQueuePush(q.q, Item(77));
  });
  void* out = nullptr;
  EXPECT_EQ(LfQueuePop(q.q, &out), 0);
  EXPECT_EQ(out, Item(77));
  pusher.join();
}

// A burst of pushes while a popper sleeps wakes it once: the item semaphore is not left with a
// count per item, which would make the popper's later waits return at once, one per count.
TEST(LfQueue, ABurstOfPushesWakesASleepingPopperOnce) {
  struct Gate {
    std::atomic<HANDLE> hSemaphore{nullptr};
    std::atomic<bool> bOpen{false};
    static DWORD Wait(void* pContext, HANDLE h, DWORD dwTimeout, BOOL) {
      auto* g = static_cast<Gate*>(pContext);
      g->hSemaphore = h;
      DWORD r = WaitForSingleObject(h, dwTimeout);
      while (!g->bOpen.load()) std::this_thread::yield();  // still asleep for the whole burst
      return r;
    }
  } gate;
  LfCreateParams p = Params(LF_QUEUE_BLOCKING_POP, 16, 0);
  p.pfnPopWait = &Gate::Wait;
  p.pPopWaitContext = &gate;
  Queue q(&p);
  constexpr uintptr_t kItems = 100;
  std::thread popper([&] {
    for (uintptr_t i = 1; i <= kItems; ++i) {
      void* out = nullptr;
      ASSERT_EQ(LfQueuePop(q.q, &out), 0);
      EXPECT_EQ(out, Item(i));
    }
  });
  while (!gate.hSemaphore.load()) std::this_thread::yield();
  for (uintptr_t i = 1; i <= kItems; ++i) ASSERT_EQ(LfQueuePush(q.q, Item(i)), 0);
  gate.bOpen = true;
  popper.join();
  int nSpare = 0;
  while (WaitForSingleObject(gate.hSemaphore.load(), 0) == WAIT_OBJECT_0) ++nSpare;
  EXPECT_EQ(nSpare, 0);
}

// The worker's pair of calls: a pop that never waits, and a wait for an item that pops nothing.
TEST(LfQueue, TryPopNeverWaitsAndWaitForItemIsWokenByAPushWithoutPopping) {
  LfCreateParams p = Params(LF_QUEUE_BLOCKING_POP, 16, 0);
  Queue q(&p);
  void* out = Item(5);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(LfQueueTryPop(q.q, &out), LF_E_POP_FAILED);
  EXPECT_EQ(out, Item(5));
  EXPECT_EQ(LfQueueWaitForItem(q.q, 5), LF_E_TIMEOUT);
  if (orv_test::TimeBounded()) { EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500)); }

  std::thread pusher([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    LfQueuePush(q.q, Item(77));
  });
  EXPECT_EQ(LfQueueWaitForItem(q.q, INFINITE), LF_OK);
  pusher.join();
  EXPECT_EQ(LfQueueWaitForItem(q.q, INFINITE), LF_OK);  // still there: at once
  EXPECT_EQ(LfQueueTryPop(q.q, &out), LF_OK);
  EXPECT_EQ(out, Item(77));
  EXPECT_EQ(LfQueueTryPop(q.q, &out), LF_E_POP_FAILED);

  LfCreateParams pPlain = Params(0, 16, 0);
  Queue plain(&pPlain);
  EXPECT_EQ(LfQueueWaitForItem(plain.q, 0), LF_E_INVALIDARG);  // no item semaphore
  EXPECT_EQ(LfQueueTryPop(nullptr, &out), LF_E_INVALIDARG);
}

TEST(LfQueue, BlockingPushWaitsForRoom) {
  LfCreateParams p = Params(LF_QUEUE_BLOCKING_PUSH, 16, 4, 5, 0);
  Queue q(&p);
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(LfQueuePush(q.q, Item(i)), 0);
  EXPECT_EQ(static_cast<uint32_t>(LfQueuePush(q.q, Item(4))), 0x80070102u);  // the real wait timed out

  LfCreateParams pi = Params(LF_QUEUE_BLOCKING_PUSH, 16, 4, -1, 0);
  Queue qi(&pi);
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(LfQueuePush(qi.q, Item(i)), 0);
  std::thread popper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    void* out;
    LfQueuePop(qi.q, &out);
  });
  EXPECT_EQ(LfQueuePush(qi.q, Item(4)), 0);  // waits until the pop makes room
  popper.join();
  void* out;
  for (uintptr_t i = 2; i <= 4; ++i) {
    ASSERT_EQ(LfQueuePop(qi.q, &out), 0);
    EXPECT_EQ(out, Item(i));
  }
}

namespace {
DWORD GiveUp(void*, HANDLE, DWORD, BOOL) { return 258; }
DWORD Interrupted(void*, HANDLE, DWORD, BOOL) { return 0xC0; }
}  // namespace

TEST(LfQueue, WaitCallbackResults) {
  struct {
    LfWaitCallback cb;
    uint32_t push, pop;
  } cases[] = {{GiveUp, 0x80310001u, 0x80310002u}, {Interrupted, 0x800700C0u, 0x800700C0u}};
  for (auto& c : cases) {
    LfCreateParams p = Params(LF_QUEUE_BLOCKING_PUSH | LF_QUEUE_BLOCKING_POP, 16, 2);
    p.pfnPushWait = c.cb;
    p.pfnPopWait = c.cb;
    Queue q(&p);
    EXPECT_EQ(static_cast<uint32_t>(LfQueuePop(q.q, nullptr)), c.pop);
    EXPECT_EQ(LfQueuePush(q.q, Item(1)), 0);
    EXPECT_EQ(static_cast<uint32_t>(LfQueuePush(q.q, Item(2))), c.push);
  }
}

namespace {
// Frees late, so the test may call into a destroyed handle without reading freed memory.
struct DeferredFree {
  std::vector<void*> blocks;
  int64_t requested = 0;
  static void* Alloc(void* ctx, size_t n) {
    static_cast<DeferredFree*>(ctx)->requested += static_cast<int64_t>(n);
    return LfDefaultAlloc(nullptr, n);
  }
  static void Free(void* ctx, void* p) { static_cast<DeferredFree*>(ctx)->blocks.push_back(p); }
  ~DeferredFree() {
    for (void* p : blocks) LfDefaultFree(nullptr, p);
  }
};
}  // namespace

TEST(LfQueue, DestroyedAndForeignHandles) {
  DeferredFree heap;
  LfCreateParams p = Params(0, 16, 0);
  p.pfnAlloc = DeferredFree::Alloc;
  p.pfnFree = DeferredFree::Free;
  p.pAllocContext = &heap;
  LfQueue* q = nullptr;
  ASSERT_EQ(LfQueueCreate(&p, &q), 0);
  EXPECT_EQ(Usage(q), heap.requested);  // a record counts the requested sizes
  EXPECT_EQ(LfQueuePush(q, Item(1)), 0);
  EXPECT_EQ(LfQueueDestroy(q), 1);
  EXPECT_FALSE(heap.blocks.empty());
  EXPECT_EQ(LfQueueDestroy(q), 1);
  EXPECT_EQ(static_cast<uint32_t>(LfQueuePush(q, Item(1))), 0x80070057u);
  EXPECT_EQ(static_cast<uint32_t>(LfQueuePop(q, nullptr)), 0x80070057u);
  EXPECT_TRUE(LfQueueIsEmpty(q));

  alignas(128) static unsigned char foreign[4096] = {};
  auto* f = reinterpret_cast<LfQueue*>(foreign);
  EXPECT_EQ(static_cast<uint32_t>(LfQueuePush(f, Item(1))), 0x80070057u);
  int64_t bytes;
  EXPECT_EQ(static_cast<uint32_t>(LfQueueGetMemoryUsage(f, &bytes)), 0x80070057u);
  EXPECT_EQ(LfQueueDestroy(nullptr), 1);
  EXPECT_TRUE(LfQueueIsEmpty(nullptr));
}

namespace {
DWORD Collect(void* ctx, void* item, void* node) {
  auto* v = static_cast<std::vector<uintptr_t>*>(ctx);
  v->push_back(reinterpret_cast<uintptr_t>(item));
  EXPECT_NE(node, nullptr);
  return reinterpret_cast<uintptr_t>(item) == 3 ? 87 : 0;
}
}  // namespace

TEST(LfQueue, VisitOldestToNewest) {
  Queue q(nullptr);
  for (uintptr_t i = 1; i <= 5; ++i) LfQueuePush(q.q, Item(i));
  void* out;
  LfQueuePop(q.q, &out);
  std::vector<uintptr_t> seen;
  EXPECT_EQ(static_cast<uint32_t>(LfQueueVisit(q.q, &seen, Collect)), 0x80070057u);  // 87 converted
  EXPECT_EQ(seen, (std::vector<uintptr_t>{2, 3}));
  EXPECT_EQ(static_cast<uint32_t>(LfQueueVisit(q.q, &seen, nullptr)), 0x80070057u);
  EXPECT_EQ(LfCompareUnsigned(1, 2), -1);
  EXPECT_EQ(LfCompareUnsigned(~uintptr_t(0), 2), 1);
  EXPECT_EQ(LfCompareUnsigned(2, 2), 0);
}

TEST(LfQueue, NeedsOptions) {
  LfCreateParams p = Params(LF_QUEUE_BLOCKING_POP | LF_QUEUE_BLOCKING_PUSH, 16, 0, 0, 0);
  EXPECT_FALSE(LfNeedsOptions(&p));
  p.uFlags |= LF_QUEUE_FLAG_100;
  EXPECT_TRUE(LfNeedsOptions(&p));
  p = Params(0, 16, 0, 0, -1);
  EXPECT_TRUE(LfNeedsOptions(&p));
}

namespace {
// Allocator whose requests fail from the nth on (counting from 1); 0 never fails.
struct FailingAlloc {
  int nCalls = 0;
  int nFailFrom = 0;
  static void* Alloc(void* pContext, size_t nSize) {
    auto* self = static_cast<FailingAlloc*>(pContext);
    if (self->nFailFrom && ++self->nCalls >= self->nFailFrom) return nullptr;
    return LfDefaultAlloc(nullptr, nSize);
  }
  static void Free(void*, void* pBlock) { LfDefaultFree(nullptr, pBlock); }
};
}  // namespace

// Several producers and consumers at once: every item is popped exactly once,
// and each consumer sees each producer's items in push order.
TEST(LfQueue, MultiProducerMultiConsumerStress) {
#if defined(__SANITIZE_THREAD__)
  constexpr uint32_t kPerProducer = 4000;
#else
  constexpr uint32_t kPerProducer = 40000;
#endif
  constexpr int kProducers = 4, kConsumers = 4;
  struct Variant {
    const char* name;
    uint32_t flags;
    int32_t block;
    int32_t limit;
    bool bNoGrowth = false;  // an unbounded queue whose ring cannot grow: pushes wrap it while full
  } variants[] = {
      {"non-blocking", 0, 16, 0},
      {"blocking pop", LF_QUEUE_BLOCKING_POP | LF_QUEUE_SPIN_POP, 16, 0},
      {"bounded blocking push", LF_QUEUE_BLOCKING_PUSH | LF_QUEUE_BLOCKING_POP, 16, 64},
      // The job manager's own queues: the task queues and the job queue.
      {"task queue", LF_QUEUE_BLOCKING_PUSH | LF_QUEUE_BLOCKING_POP, 32, 0},
      {"job queue", LF_QUEUE_BLOCKING_POP, 128, 0},
      {"full ring", 0, 16, 0, true},
  };
  for (const Variant& v : variants) {
    LfCreateParams p = Params(v.flags, v.block, v.limit);
    FailingAlloc fa;
    if (v.bNoGrowth) {
      p.pfnAlloc = FailingAlloc::Alloc;
      p.pfnFree = FailingAlloc::Free;
      p.pAllocContext = &fa;
    }
    Queue q(&p);
    fa.nFailFrom = v.bNoGrowth ? 1 : 0;
    std::vector<std::atomic<uint8_t>> seen(kProducers * kPerProducer);
    std::atomic<uint32_t> popped{0};
    std::atomic<bool> orderOk{true};
    const uint32_t total = kProducers * kPerProducer;
    // No bound on the waits: a lost item hangs until the test's time limit.
    std::vector<std::thread> threads;
    for (int c = 0; c < kConsumers; ++c) {
      threads.emplace_back([&] {
        uint32_t last[kProducers] = {};
        bool blocking = v.flags & LF_QUEUE_BLOCKING_POP;
        for (;;) {
          void* out = nullptr;
          int32_t r = LfQueuePop(q.q, &out);
          if (r != 0) {
            if (popped.load() >= total) return;
            std::this_thread::yield();
            continue;
          }
          uintptr_t x = reinterpret_cast<uintptr_t>(out);
          if (x == 0) return;  // end marker for blocking consumers
          uint32_t prod = static_cast<uint32_t>(x >> 32) - 1, seq = static_cast<uint32_t>(x);
          if (seq <= last[prod]) orderOk = false;
          last[prod] = seq;
          seen[prod * kPerProducer + seq - 1].fetch_add(1);
          if (popped.fetch_add(1) + 1 == total && blocking)
            for (int i = 0; i < kConsumers; ++i) LfQueuePush(q.q, nullptr);
        }
      });
    }
    for (int pr = 0; pr < kProducers; ++pr) {
      threads.emplace_back([&, pr] {
        for (uint32_t s = 1; s <= kPerProducer; ++s) {
          uintptr_t x = (uintptr_t(pr + 1) << 32) | s;
          while (LfQueuePush(q.q, Item(x)) != 0) std::this_thread::yield();
        }
      });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(popped.load(), total) << v.name;
    EXPECT_TRUE(orderOk.load()) << v.name;
    uint32_t once = 0;
    for (auto& s : seen) once += s.load() == 1;
    EXPECT_EQ(once, total) << v.name;
  }
}

// A consumer's freed nodes go back to the producer in chains (the producer takes a new block
// while the other stripes hold only short chains), and the node count stays bounded by the items
// in flight plus a few chains, not by the items moved.
TEST(LfQueue, NodesFreedByAConsumerReachTheProducerWithoutUnboundedGrowth) {
  LfCreateParams p = Params(0, 16, 0);
  Queue q(&p);
  const int64_t nStart = Usage(q.q);
  constexpr uintptr_t kItems = 20000;
  std::atomic<uintptr_t> nPopped{0};
  std::thread consumer([&] {
    uintptr_t nExpect = 1;
    while (nExpect <= kItems) {
      void* out = nullptr;
      if (LfQueuePop(q.q, &out) != 0) continue;
      EXPECT_EQ(out, Item(nExpect));
      ++nExpect;
      nPopped.store(nExpect - 1, std::memory_order_release);
    }
  });
  for (uintptr_t i = 1; i <= kItems; ++i) {
    while (i - nPopped.load(std::memory_order_acquire) > 4) std::this_thread::yield();  // at most 4 in flight
    ASSERT_EQ(LfQueuePush(q.q, Item(i)), 0);
  }
  consumer.join();
  EXPECT_TRUE(LfQueueIsEmpty(q.q));
  // Each block of 16 nodes is 512 bytes and its trailer; eight blocks beyond the first at most.
  EXPECT_LE(Usage(q.q) - nStart, 8 * 1024) << Usage(q.q) - nStart;
}

// An unbounded queue grows past its first block several times while it is popped from: order,
// visits and the empty test hold across every growth, and a drained queue grows no further.
TEST(LfQueue, GrowthKeepsOrderAndVisitsAcrossBlocks) {
  LfCreateParams p = Params(0, 16, 0);
  Queue q(&p);
  uintptr_t next = 1, expect = 1;
  void* out = nullptr;
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 150; ++i) ASSERT_EQ(LfQueuePush(q.q, Item(next++)), 0);
    for (int i = 0; i < 50; ++i) {
      ASSERT_EQ(LfQueuePop(q.q, &out), 0);
      ASSERT_EQ(out, Item(expect++));
    }
  }
  std::vector<uintptr_t> seen;
  auto visit = [](void* pContext, void* pItem, void* pNode) -> DWORD {
    static_cast<std::vector<uintptr_t>*>(pContext)->push_back(reinterpret_cast<uintptr_t>(pItem));
    return pNode ? 0 : 1;
  };
  EXPECT_EQ(LfQueueVisit(q.q, &seen, visit), 0);
  ASSERT_EQ(seen.size(), next - expect);
  for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], expect + i);
  while (expect < next) {
    EXPECT_FALSE(LfQueueIsEmpty(q.q));
    ASSERT_EQ(LfQueuePop(q.q, &out), 0);
    ASSERT_EQ(out, Item(expect++));
  }
  EXPECT_TRUE(LfQueueIsEmpty(q.q));
  EXPECT_EQ(static_cast<uint32_t>(LfQueuePop(q.q, &out)), 0x80310002u);
  // Now large enough: the same traffic again takes no memory.
  const int64_t grown = Usage(q.q);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(LfQueuePush(q.q, Item(next++)), 0);
  while (LfQueuePop(q.q, &out) == 0) ASSERT_EQ(out, Item(expect++));
  EXPECT_EQ(expect, next);
  EXPECT_EQ(Usage(q.q), grown);
}

// When no more memory can be had, an unbounded queue refuses pushes like a full bounded one,
// keeps what it holds in order and takes pushes again once pops made room.
TEST(LfQueue, UnboundedQueueWithoutMemoryFailsPushesAndKeepsWorking) {
  FailingAlloc fa;
  LfCreateParams p = Params(0, 16, 0);
  p.pfnAlloc = FailingAlloc::Alloc;
  p.pfnFree = FailingAlloc::Free;
  p.pAllocContext = &fa;
  Queue q(&p);
  fa.nFailFrom = 1;  // every later request fails
  const int64_t start = Usage(q.q);
  uintptr_t pushed = 0;
  while (LfQueuePush(q.q, Item(pushed + 1)) == 0) ++pushed;
  EXPECT_EQ(pushed, 15u);
  EXPECT_EQ(static_cast<uint32_t>(LfQueuePush(q.q, Item(99))), 0x80310001u);
  void* out = nullptr;
  ASSERT_EQ(LfQueuePop(q.q, &out), 0);
  EXPECT_EQ(out, Item(1));
  EXPECT_EQ(LfQueuePush(q.q, Item(16)), 0);
  EXPECT_EQ(static_cast<uint32_t>(LfQueuePush(q.q, Item(99))), 0x80310001u);
  for (uintptr_t i = 2; i <= 16; ++i) {
    ASSERT_EQ(LfQueuePop(q.q, &out), 0);
    ASSERT_EQ(out, Item(i));
  }
  EXPECT_TRUE(LfQueueIsEmpty(q.q));
  EXPECT_EQ(Usage(q.q), start);
  EXPECT_EQ(fa.nCalls, 1);  // one failed growth; the queue never tried again
}
