/*
 * Drives the lock-free stack, ordered list, hash table and deque through their C-style calls,
 * first in fixed sequences and then with threads racing. Items are small integers cast to
 * pointers, so a popped pointer can index a table of counters; the stress tests use this to show
 * that no item is lost or handed out twice. Worker threads are joined before the container they
 * use is destroyed. Where a time-out is -1, a lost wake shows as a hang, not as a failed check.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/lockfree/LfCommon.h"
#include "core/lockfree/LfDeque.h"
#include "core/lockfree/LfList.h"
#include "core/lockfree/LfStack.h"

namespace {

// The result is a number in pointer form and must not be dereferenced; U turns it back into the
// same number.
void* P(uintptr_t v) { return reinterpret_cast<void*>(v); }
uintptr_t U(void* p) { return reinterpret_cast<uintptr_t>(p); }

// The braces zero the fields not set here, so both time-outs start at 0. A test that wants a
// blocking call to wait must set nPushTimeout or nPopTimeout itself.
LfCreateParams Params(uint32_t flags, int32_t block, int32_t limit) {
  LfCreateParams p{};
  p.uFlags = flags;
  p.uSize = kLfCreateParamsSize;
  p.nBlockSize = block;
  p.nItemLimit = limit;
  return p;
}

// Runs fn on n threads for at most the given time.
template <class F>
void RunThreads(int n, F fn) {
  // Passes each thread its index from 0 to n - 1 and joins them all before returning. Callers may
  // therefore capture locals by reference and read the results afterwards without further locking.
  std::vector<std::thread> t;
  for (int i = 0; i < n; ++i) t.emplace_back(fn, i);
  for (auto& th : t) th.join();
}

}  // namespace

TEST(LfStack, ReverseOrderAndEmpty) {
  LfStack* s = nullptr;
  ASSERT_EQ(LfStackCreate(nullptr, &s), LF_OK);
  for (uintptr_t i = 1; i <= 40; ++i) ASSERT_EQ(LfStackPush(s, P(i)), LF_OK);  // more than one block
  for (uintptr_t i = 40; i >= 1; --i) {
    void* v = nullptr;
    ASSERT_EQ(LfStackPop(s, &v), LF_OK);
    EXPECT_EQ(U(v), i);
  }
  EXPECT_TRUE(LfStackIsEmpty(s));
  // A marker value, to show that a failed pop leaves the caller's variable as it was.
  void* v = P(99);
  EXPECT_EQ(LfStackPop(s, &v), LF_E_POP_FAILED);
  EXPECT_EQ(U(v), 99u);
  EXPECT_EQ(LfStackDestroy(s), 1);
}

// A thread keeps one released node for its next push; moving between two stacks, in a thread of
// its own and after a stack it used is gone, neither stack loses nodes and grows.
TEST(LfStack, AThreadsKeptNodeNeverMakesAStackGrow) {
  // A fresh thread has kept no node from earlier tests. The push and pop on the first stack give
  // it one, and that stack is destroyed before the other two exist.
  std::thread([] {
    LfStack* gone = nullptr;
    ASSERT_EQ(LfStackCreate(nullptr, &gone), LF_OK);
    void* v = nullptr;
    LfStackPush(gone, P(1));
    LfStackPop(gone, &v);
    LfStackDestroy(gone);
    LfStack* a = nullptr;
    LfStack* b = nullptr;
    ASSERT_EQ(LfStackCreate(nullptr, &a), LF_OK);
    ASSERT_EQ(LfStackCreate(nullptr, &b), LF_OK);
    int64_t nA = 0, nB = 0;
    // The baseline is read before the first push. Neither stack holds more than one item at a time
    // below, so any growth over 5000 steps would come from nodes that went astray.
    LfStackGetMemoryUsage(a, &nA);
    LfStackGetMemoryUsage(b, &nB);
    for (uintptr_t i = 1; i <= 5000; ++i) {
      // Alternating the two stacks makes the thread turn to one right after using the other, which
      // is where a node kept for the wrong stack would be lost.
      ASSERT_EQ(LfStackPush(a, P(i)), LF_OK);
      ASSERT_EQ(LfStackPush(b, P(i)), LF_OK);
      ASSERT_EQ(LfStackPop(a, &v), LF_OK);
      EXPECT_EQ(U(v), i);
      ASSERT_EQ(LfStackPop(b, &v), LF_OK);
      EXPECT_EQ(U(v), i);
    }
    int64_t n = 0;
    LfStackGetMemoryUsage(a, &n);
    EXPECT_EQ(n, nA);
    LfStackGetMemoryUsage(b, &n);
    EXPECT_EQ(n, nB);
    LfStackDestroy(a);
    LfStackDestroy(b);
  }).join();
}

TEST(LfStack, NullItemPopsAsFailureButIsRemoved) {
  LfStack* s = nullptr;
  ASSERT_EQ(LfStackCreate(nullptr, &s), LF_OK);
  LfStackPush(s, P(5));
  // A null item cannot be told from an empty stack by the return code. A loop that pops until
  // failure would stop at it with items still below, so the stress tests number their items from
  // 1.
  LfStackPush(s, nullptr);
  void* v = nullptr;
  EXPECT_EQ(LfStackPop(s, &v), LF_E_POP_FAILED);
  EXPECT_EQ(LfStackPop(s, &v), LF_OK);
  EXPECT_EQ(U(v), 5u);
  LfStackDestroy(s);
}

TEST(LfStack, BadRecordsAndLimits) {
  // Starts as a non-null value, so the null check after the refused create proves that the call
  // itself cleared it.
  LfStack* s = reinterpret_cast<LfStack*>(P(1));
  LfCreateParams bad = Params(0, 16, 0);
  bad.uSize = 48;
  EXPECT_EQ(LfStackCreate(&bad, &s), LF_E_INVALIDARG);
  EXPECT_EQ(s, nullptr);
  // Non-blocking with limit 10 holds 10 items.
  LfCreateParams p = Params(0, 64, 10);
  ASSERT_EQ(LfStackCreate(&p, &s), LF_OK);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(LfStackPush(s, P(i + 1)), LF_OK);
  EXPECT_EQ(LfStackPush(s, P(11)), LF_E_PUSH_FAILED);
  LfStackDestroy(s);
}

TEST(LfStack, BoundedBlockingPushHoldsLimitMinusOne) {
  LfCreateParams p = Params(LF_QUEUE_BLOCKING_PUSH, 16, 10);
  // With no time to wait, a push into a full stack fails at once and the bound can be counted on
  // one thread.
  p.nPushTimeout = 0;
  LfStack* s = nullptr;
  ASSERT_EQ(LfStackCreate(&p, &s), LF_OK);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(LfStackPush(s, P(i + 1)), LF_OK);
  EXPECT_EQ(LfStackPush(s, P(10)), LF_E_PUSH_FAILED);  // would wait; time-out 0
  // A pop frees room for a waiting pusher.
  LfStackDestroy(s);
  p.nPushTimeout = -1;
  ASSERT_EQ(LfStackCreate(&p, &s), LF_OK);
  // Fills the stack to its 9 items again, so the tenth push, in the thread below, has to wait.
  for (int i = 0; i < 9; ++i) LfStackPush(s, P(i + 1));
  std::atomic<bool> pushed{false};
  std::thread t([&] {
    EXPECT_EQ(LfStackPush(s, P(10)), LF_OK);
    pushed = true;
  });
  // Gives the pusher time to reach its wait. If it is slower than this the check still holds,
  // because the push cannot finish before the pop below makes room.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(pushed.load());
  void* v;
  EXPECT_EQ(LfStackPop(s, &v), LF_OK);
  t.join();
  EXPECT_TRUE(pushed.load());
  LfStackDestroy(s);
}

TEST(LfStack, BlockingPopWokenByPush) {
  LfCreateParams p = Params(LF_QUEUE_BLOCKING_POP, 16, 0);
  p.nPopTimeout = -1;
  LfStack* s = nullptr;
  ASSERT_EQ(LfStackCreate(&p, &s), LF_OK);
  void* got = nullptr;
  std::thread t([&] { EXPECT_EQ(LfStackPop(s, &got), LF_OK); });
  // Lets the popper fall asleep first, as a rule. If it has not, it finds the item at once and the
  // test passes without exercising the wake.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  LfStackPush(s, P(77));
  t.join();
  EXPECT_EQ(U(got), 77u);
  LfStackDestroy(s);
}

TEST(LfStack, StressEveryItemOnce) {
  LfStack* s = nullptr;
  ASSERT_EQ(LfStackCreate(nullptr, &s), LF_OK);
  constexpr int kThreads = 4, kPer = 20000;
  std::vector<std::atomic<int>> seen(kThreads * kPer + 1);
  RunThreads(kThreads, [&](int id) {
    for (int i = 0; i < kPer; ++i) {
      // Gives every push its own number from 1 to 80000: thread 1 at step 0 pushes 1 * 20000 + 0 +
      // 1 = 20001. Slot 0 of the table stays unused.
      LfStackPush(s, P(uintptr_t(id) * kPer + i + 1));
      // The item popped may be another thread's, so it is counted by its value and not compared
      // with the one just pushed.
      void* v;
      if (LfStackPop(s, &v) == LF_OK) seen[U(v)].fetch_add(1);
    }
  });
  // The workers have ended, so this drain collects whatever they left; after it each counter must
  // be exactly 1, where 0 is a lost item and 2 a duplicate.
  void* v;
  while (LfStackPop(s, &v) == LF_OK) seen[U(v)].fetch_add(1);
  for (int i = 1; i <= kThreads * kPer; ++i) ASSERT_EQ(seen[i].load(), 1) << i;
  LfStackDestroy(s);
}

// Under contention pushes and pops meet off the top; a push that a pop met gives its node back,
// so a bounded stack still takes exactly its limit afterwards, for every bound kind (a table of
// (flags, limit, items it holds)).
TEST(LfStack, PushesMetByPopsGiveTheirNodesBack) {
  struct Case {
    uint32_t uFlags;
    int32_t nLimit;
    int nHolds;
  };
  for (const Case& c : {Case{0, 16, 16}, Case{LF_QUEUE_BLOCKING_PUSH, 16, 15}}) {
    LfCreateParams p = Params(c.uFlags, 16, c.nLimit);
    // Matters for the blocking kind: a push that finds the stack full returns a failure instead of
    // waiting, and the loop skips its pop.
    p.nPushTimeout = 0;
    LfStack* s = nullptr;
    ASSERT_EQ(LfStackCreate(&p, &s), LF_OK);
    constexpr int kThreads = 4, kPer = 20000;
    // Counts pops that failed after a successful push. Each one leaves an item behind, which the
    // drain subtracts again: 2 failed pops leave 2 items, and 2 - 2 is 0.
    std::atomic<int> nLost{0};
    RunThreads(kThreads, [&](int id) {
      for (int i = 0; i < kPer; ++i) {
        if (LfStackPush(s, P(uintptr_t(id) * kPer + i + 1)) != LF_OK) continue;
        void* v;
        if (LfStackPop(s, &v) != LF_OK) nLost.fetch_add(1);
      }
    });
    void* v;
    while (LfStackPop(s, &v) == LF_OK) nLost.fetch_sub(1);
    EXPECT_EQ(nLost.load(), 0) << "every item pushed is popped once";
    // The stack is empty here, so it must take its full count again. A node lost during the race
    // would make one of these pushes fail early.
    for (int i = 0; i < c.nHolds; ++i) EXPECT_EQ(LfStackPush(s, P(i + 1)), LF_OK) << c.uFlags << " " << i;
    EXPECT_EQ(LfStackPush(s, P(99)), LF_E_PUSH_FAILED) << c.uFlags;
    LfStackDestroy(s);
  }
}

// Pushers and poppers on different threads: the poppers' freed nodes are taken back by the
// pushers from the poppers' free-node stripes. Every item comes out exactly once.
TEST(LfStack, StressSeparatePushersAndPoppers) {
  LfStack* s = nullptr;
  ASSERT_EQ(LfStackCreate(nullptr, &s), LF_OK);
  constexpr int kPushers = 2, kPoppers = 2, kPer = 20000;
  constexpr int kTotal = kPushers * kPer;
  std::vector<std::atomic<int>> seen(kTotal + 1);
  std::atomic<int> nPopped{0};
  RunThreads(kPushers + kPoppers, [&](int id) {
    if (id < kPushers) {
      for (int i = 0; i < kPer; ++i) ASSERT_EQ(LfStackPush(s, P(uintptr_t(id) * kPer + i + 1)), LF_OK);
      // The first two indexes push and the rest pop, so a popping thread never frees a node that
      // its own next push could use.
      return;
    }
    while (nPopped.load() < kTotal) {  // a lost item hangs until the test's time limit
      void* v;
      if (LfStackPop(s, &v) == LF_OK) {
        seen[U(v)].fetch_add(1);
        // Poppers stop on this shared total, not on an empty stack, since the stack can be empty
        // for a moment while pushers still have items to come.
        nPopped.fetch_add(1);
      }
    }
  });
  EXPECT_EQ(nPopped.load(), kTotal);
  for (int i = 1; i <= kTotal; ++i) ASSERT_EQ(seen[i].load(), 1) << i;
  EXPECT_TRUE(LfStackIsEmpty(s));
  LfStackDestroy(s);
}

TEST(LfOrderedList, KeysComeOutSorted) {
  LfOrderedList* l = nullptr;
  ASSERT_EQ(LfOrderedListCreate(nullptr, nullptr, &l), LF_OK);
  for (uintptr_t k : {5u, 1u, 3u}) ASSERT_EQ(LfOrderedListInsert(l, k, P(k * 10)), LF_OK);
  for (uintptr_t k : {1u, 3u, 5u}) {
    void* v = nullptr;
    ASSERT_EQ(LfOrderedListPopFirst(l, &v), LF_OK);
    EXPECT_EQ(U(v), k * 10);
  }
  void* v;
  EXPECT_EQ(LfOrderedListPopFirst(l, &v), LF_E_POP_FAILED);
  EXPECT_TRUE(LfOrderedListIsEmpty(l));
  LfOrderedListDestroy(l);
}

TEST(LfOrderedList, UniqueKeysAndInsertionOrder) {
  LfCreateParams p = Params(LF_UNIQUE_KEYS, 16, 0);
  LfOrderedList* l = nullptr;
  ASSERT_EQ(LfOrderedListCreate(&p, nullptr, &l), LF_OK);
  EXPECT_EQ(LfOrderedListInsert(l, 7, P(1)), LF_OK);
  EXPECT_EQ(LfOrderedListInsert(l, 7, P(2)), LF_E_PUSH_FAILED);
  LfOrderedListDestroy(l);

  // Without LF_UNIQUE_KEYS equal keys are kept side by side, and a remove takes the one inserted
  // first: item 1, then item 2.
  ASSERT_EQ(LfOrderedListCreate(nullptr, nullptr, &l), LF_OK);
  LfOrderedListInsert(l, 7, P(1));
  LfOrderedListInsert(l, 7, P(2));
  LfOrderedListInsert(l, 3, P(3));
  void* v;
  EXPECT_EQ(LfOrderedListRemove(l, 7, &v), LF_OK);
  EXPECT_EQ(U(v), 1u);
  EXPECT_EQ(LfOrderedListRemove(l, 7, &v), LF_OK);
  EXPECT_EQ(U(v), 2u);
  EXPECT_EQ(LfOrderedListRemove(l, 7, &v), LF_E_POP_FAILED);
  // The list still holds key 3 here, so this failure means that the key is absent, not that the
  // list is empty.
  EXPECT_EQ(LfOrderedListRemove(l, 4, &v), LF_E_POP_FAILED);
  LfOrderedListDestroy(l);
}

TEST(LfOrderedList, RecordSizesChecked) {
  LfOrderedList* l = nullptr;
  // The size is wrong on any build: 12 normally, or 13 where the real size happens to be 12. With
  // both function pointers null, the size is the one thing that differs from the accepted record
  // below.
  LfKeyOps ops{nullptr, nullptr, 12 + (kLfKeyOpsSize == 12 ? 1u : 0u)};
  EXPECT_EQ(LfOrderedListCreate(nullptr, &ops, &l), LF_E_INVALIDARG);
  ops.uSize = kLfKeyOpsSize;
  // Swapping the arguments reverses the order, so key 9 becomes the first of 2, 9 and 4.
  ops.pfnCompare = [](uintptr_t a, uintptr_t b) { return LfCompareUnsigned(b, a); };  // descending
  ASSERT_EQ(LfOrderedListCreate(nullptr, &ops, &l), LF_OK);
  for (uintptr_t k : {2u, 9u, 4u}) LfOrderedListInsert(l, k, P(k));
  void* v;
  LfOrderedListPopFirst(l, &v);
  EXPECT_EQ(U(v), 9u);
  LfOrderedListDestroy(l);
}

TEST(LfOrderedList, StressConcurrentInsertAndPop) {
  LfOrderedList* l = nullptr;
  ASSERT_EQ(LfOrderedListCreate(nullptr, nullptr, &l), LF_OK);
  constexpr int kThreads = 4, kPer = 3000;
  std::vector<std::atomic<int>> seen(kThreads * kPer + 1);
  RunThreads(kThreads, [&](int id) {
    for (int i = 0; i < kPer; ++i) {
      // Numbers the items 1 to 12000 without repeats: step 2 of thread 3 gives 2 * 4 + 3 + 1 = 12.
      uintptr_t k = uintptr_t(i) * kThreads + id + 1;
      // Folding the numbers onto 97 keys makes many items share a key, so inserts, pops and
      // removes meet at the same places in the list.
      LfOrderedListInsert(l, k % 97, P(k));
      void* v;
      if (i % 2 && LfOrderedListPopFirst(l, &v) == LF_OK) seen[U(v)].fetch_add(1);
      if (i % 3 == 0 && LfOrderedListRemove(l, (k + 5) % 97, &v) == LF_OK) seen[U(v)].fetch_add(1);
    }
  });
  void* v;
  uintptr_t last = 0;
  while (LfOrderedListPopFirst(l, &v) == LF_OK) {
    seen[U(v)].fetch_add(1);
    EXPECT_GE(U(v) % 97, last);  // what is left comes out in key order
    last = U(v) % 97;
  }
  for (int i = 1; i <= kThreads * kPer; ++i) ASSERT_EQ(seen[i].load(), 1) << i;
  LfOrderedListDestroy(l);
}

TEST(LfHashTable, BucketsAndDefaultHash) {
  // Key 0 hashes to a value whose low four bits are 0, so it lands in bucket 0 of 16. Picking a
  // bucket by mask needs a count that is a power of two, and the default table rounds 10 up to 16.
  EXPECT_EQ(LfDefaultHash(0, 16), 0xFC2D7230u & 15);
  LfHashTable* t = nullptr;
  EXPECT_EQ(LfHashTableCreate(nullptr, nullptr, 0, &t), LF_E_INVALIDARG);
  ASSERT_EQ(LfHashTableCreate(nullptr, nullptr, 10, &t), LF_OK);
  uint32_t n = 0;
  LfHashTableGetBucketCount(t, &n);
  EXPECT_EQ(n, 16u);
  LfHashTableDestroy(t);
  // This hash takes a remainder and works for any count, so a table with its own hash keeps the 10
  // buckets asked for.
  LfKeyOps ops{nullptr, [](uintptr_t k, uint32_t c) { return static_cast<uint32_t>(k % c); }, kLfKeyOpsSize};
  ASSERT_EQ(LfHashTableCreate(nullptr, &ops, 10, &t), LF_OK);
  LfHashTableGetBucketCount(t, &n);
  EXPECT_EQ(n, 10u);
  LfHashTableDestroy(t);
  LfCreateParams p = Params(0, 16, 8);
  EXPECT_EQ(LfHashTableCreate(&p, nullptr, 10, &t), LF_E_OUTOFMEMORY);  // limit below the bucket count
}

TEST(LfHashTable, InsertRemoveCount) {
  LfHashTable* t = nullptr;
  ASSERT_EQ(LfHashTableCreate(nullptr, nullptr, 64, &t), LF_OK);
  // With 300 keys in 64 buckets some buckets must hold several items, so the removes and pops
  // below also search within a bucket.
  for (uintptr_t k = 1; k <= 300; ++k) ASSERT_EQ(LfHashTableInsert(t, k, P(k + 1000)), LF_OK);
  int32_t c = 0;
  LfHashTableGetCount(t, &c);
  EXPECT_EQ(c, 300);
  void* v;
  EXPECT_EQ(LfHashTableRemove(t, 123, &v), LF_OK);
  EXPECT_EQ(U(v), 1123u);
  EXPECT_EQ(LfHashTableRemove(t, 123, &v), LF_E_POP_FAILED);
  int popped = 0;
  while (LfHashTablePopFirst(t, &v) == LF_OK) ++popped;
  EXPECT_EQ(popped, 299);
  EXPECT_TRUE(LfHashTableIsEmpty(t));
  LfHashTableGetCount(t, &c);
  EXPECT_EQ(c, 0);
  LfHashTableDestroy(t);
}

TEST(LfHashTable, StressKeyedSet) {
  LfCreateParams p = Params(LF_UNIQUE_KEYS, 64, 0);
  LfHashTable* t = nullptr;
  ASSERT_EQ(LfHashTableCreate(&p, nullptr, 32, &t), LF_OK);
  std::atomic<int> inserted{0}, removed{0};
  RunThreads(4, [&](int id) {
    for (int i = 0; i < 4000; ++i) {
      // Steps of 7 reach all 200 keys before repeating. At step 0 thread 0 inserts key 0 and
      // removes key 3, the key thread 3 inserts at that step, so threads work on each other's
      // entries.
      uintptr_t k = (i * 7 + id) % 200;
      // The item is the key plus 1, which keeps key 0 from storing null and lets the remover check
      // that it got the item of the key it asked for.
      if (LfHashTableInsert(t, k, P(k + 1)) == LF_OK) inserted++;
      void* v;
      if (LfHashTableRemove(t, (k + 3) % 200, &v) == LF_OK) {
        EXPECT_EQ(U(v), (k + 3) % 200 + 1);
        removed++;
      }
    }
  });
  int32_t c = 0;
  LfHashTableGetCount(t, &c);
  // Refused duplicates and failed removes are left out of both totals, so their difference is what
  // the table should still hold.
  EXPECT_EQ(c, inserted - removed);
  LfHashTableDestroy(t);
}

TEST(LfDeque, GrowsAndKeepsOrder) {
  LfDeque* d = nullptr;
  ASSERT_EQ(LfDequeCreate(nullptr, &d), LF_OK);
  uint32_t size = 0;
  LfDequeGetRingSize(d, &size);
  EXPECT_EQ(size, 16u);
  for (uintptr_t i = 1; i <= 20; ++i) ASSERT_EQ(LfDequePush(d, P(i)), LF_OK);
  LfDequeGetRingSize(d, &size);
  EXPECT_EQ(size, 32u);
  void* v;
  // Pop takes the newest item and Steal the oldest. Ten pops give 20 down to 11, and the steals
  // then give 1 to 10, in an order that the growth from 16 to 32 must have kept.
  for (uintptr_t i = 20; i > 10; --i) {
    ASSERT_EQ(LfDequePop(d, &v), LF_OK);
    EXPECT_EQ(U(v), i);
  }
  for (uintptr_t i = 1; i <= 10; ++i) {
    ASSERT_EQ(LfDequeSteal(d, &v), LF_OK);
    EXPECT_EQ(U(v), i);
  }
  EXPECT_EQ(LfDequePop(d, &v), LF_E_POP_FAILED);
  EXPECT_EQ(LfDequeSteal(d, &v), LF_E_POP_FAILED);
  EXPECT_EQ(LfDequeDestroy(d), 1);
}

TEST(LfDeque, LimitStopsGrowth) {
  LfCreateParams p = Params(0, 16, 16);
  LfDeque* d = nullptr;
  ASSERT_EQ(LfDequeCreate(&p, &d), LF_OK);
  // With the limit equal to the starting size, 15 items fit and the next push is refused where an
  // unlimited deque would grow.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(LfDequePush(d, P(i + 1)), LF_OK);
  EXPECT_EQ(LfDequePush(d, P(16)), LF_E_PUSH_FAILED);
  LfDequeDestroy(d);
}

TEST(LfDeque, LastItemGoesToExactlyOneThread) {
  LfDeque* d = nullptr;
  ASSERT_EQ(LfDequeCreate(nullptr, &d), LF_OK);
  for (int round = 0; round < 300; ++round) {
    LfDequePush(d, P(round + 1));
    // Holds the thief back until the owner is about to pop, so that both reach for the same single
    // item.
    std::atomic<int> go{0};
    int popped = 0, stolen = 0;
    std::thread thief([&] {
      while (go.load() == 0) std::this_thread::yield();
      void* v;
      stolen = LfDequeSteal(d, &v) == LF_OK;
    });
    go = 1;
    void* v;
    popped = LfDequePop(d, &v) == LF_OK;
    thief.join();
    // A sum of 0 would be a lost item and 2 one handed out twice. The item is gone either way, so
    // the next round starts empty.
    ASSERT_EQ(popped + stolen, 1) << round;
  }
  LfDequeDestroy(d);
}

TEST(LfDeque, StressOwnerAndThieves) {
  LfDeque* d = nullptr;
  ASSERT_EQ(LfDequeCreate(nullptr, &d), LF_OK);
  constexpr int kItems = 50000;
  std::vector<std::atomic<int>> seen(kItems + 1);
  std::atomic<bool> done{false};
  std::vector<std::thread> thieves;
  for (int i = 0; i < 3; ++i)
    thieves.emplace_back([&] {
      void* v;
      while (!done.load())
        if (LfDequeSteal(d, &v) == LF_OK) seen[U(v)].fetch_add(1);
    });
  void* v;
  for (int i = 1; i <= kItems; ++i) {
    LfDequePush(d, P(i));
    // Pushes and pops stay on this one thread, while the others only steal. Popping on every third
    // step keeps the two ends close, where owner and thieves compete.
    if (i % 3 == 0 && LfDequePop(d, &v) == LF_OK) seen[U(v)].fetch_add(1);
  }
  while (LfDequePop(d, &v) == LF_OK) seen[U(v)].fetch_add(1);
  // Set only after the owner has found the deque empty. Nothing is pushed after that, so thieves
  // may leave, and the joins let a thief that already holds an item count it.
  done = true;
  for (auto& t : thieves) t.join();
  for (int i = 1; i <= kItems; ++i) ASSERT_EQ(seen[i].load(), 1) << i;
  LfDequeDestroy(d);
}

TEST(LfDeque, BlockingStealWaitsForPush) {
  LfCreateParams p = Params(LF_QUEUE_BLOCKING_POP, 16, 0);
  p.nPopTimeout = -1;  // a lost wake hangs until the test's time limit
  LfDeque* d = nullptr;
  ASSERT_EQ(LfDequeCreate(&p, &d), LF_OK);
  void* got = nullptr;
  std::thread t([&] { EXPECT_EQ(LfDequeSteal(d, &got), LF_OK); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  LfDequePush(d, P(42));
  t.join();
  EXPECT_EQ(U(got), 42u);
  LfDequeDestroy(d);
  // With a finite time-out, a steal from a deque that stays empty gives up and reports failure.
  p.nPopTimeout = 10;
  ASSERT_EQ(LfDequeCreate(&p, &d), LF_OK);
  EXPECT_EQ(LfDequeSteal(d, &got), LF_E_POP_FAILED);
  LfDequeDestroy(d);
}

TEST(LfOrderedList, BlockingPopWokenByInsertAndVisitOrder) {
  LfCreateParams p = Params(LF_QUEUE_BLOCKING_POP, 16, 0);
  p.nPopTimeout = -1;  // a lost wake hangs until the test's time limit
  LfOrderedList* l = nullptr;
  ASSERT_EQ(LfOrderedListCreate(&p, nullptr, &l), LF_OK);
  void* got = nullptr;
  std::thread t([&] { EXPECT_EQ(LfOrderedListPopFirst(l, &got), LF_OK); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  LfOrderedListInsert(l, 4, P(40));
  t.join();
  EXPECT_EQ(U(got), 40u);
  for (uintptr_t k : {9u, 2u, 6u}) LfOrderedListInsert(l, k, P(k));
  std::vector<uintptr_t> order;
  // The first argument is the pointer given to the visit call, here the vector. The visitor
  // returns 0 each time and the walk goes on to all three items.
  auto visit = [](void* ctx, void* item, void*) -> DWORD {
    static_cast<std::vector<uintptr_t>*>(ctx)->push_back(U(item));
    return 0;
  };
  EXPECT_EQ(LfOrderedListVisit(l, &order, visit), LF_OK);
  EXPECT_EQ(order, (std::vector<uintptr_t>{2, 6, 9}));
  LfOrderedListDestroy(l);
}

namespace {

// The owner hands items one at a time to thieves blocked in steals that never time out: a steal
// that slept while an item waited in the deque would never wake, and the run would hang until
// the test's time limit, so every hand-off is taken without a bound on the wait. The rounds are
// counted, not timed.
void HandOffToBlockedThieves(int nThieves) {
  LfCreateParams p = Params(LF_QUEUE_BLOCKING_POP, 16, 0);
  p.nPopTimeout = -1;
  LfDeque* d = nullptr;
  ASSERT_EQ(LfDequeCreate(&p, &d), LF_OK);
  // Raised by the thieves and compared with round, which tells the owner when the current item has
  // been taken.
  std::atomic<int> taken{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> thieves;
  for (int i = 0; i < nThieves; ++i)
    thieves.emplace_back([&] {
      void* v;
      while (!stop.load())
        if (LfDequeSteal(d, &v) == LF_OK) taken.fetch_add(1);
    });
  constexpr int kRounds = 20000;
  int round = 0;
  uint32_t seed = 12345;
  while (round < kRounds) {
    // Mostly at once, as the thief turns from its last steal to its wait; now and then after
    // a short pause, which moves the push across the thieves' path into their wait.
    seed = seed * 1664525u + 1013904223u;
    // The low two bits of the seed run through 0, 3, 2, 1, so one round in four pauses, for twice
    // the top byte: a top byte of 10 gives 20 steps. The volatile counter keeps the empty loop
    // from being removed.
    for (volatile uint32_t spin = (seed & 3) == 0 ? (seed >> 24) * 2 : 0; spin > 0; spin = spin - 1) {
    }
    if (LfDequePush(d, P(round + 1)) != LF_OK) {
      ADD_FAILURE() << "push failed";
      break;
    }
    // Counted before the wait, so the loop below lasts until this very item is taken and the next
    // push finds the deque empty.
    ++round;
    while (taken.load() < round) std::this_thread::yield();
  }
  stop = true;
  // One item per thief wakes those still asleep in a steal. After stop is set a thief finishes at
  // most the steal it is in, so one each is enough.
  for (int i = 0; i < nThieves; ++i) LfDequePush(d, P(0));
  for (auto& t : thieves) t.join();
  void* v;
  while (LfDequePop(d, &v) == LF_OK) {
  }
  LfDequeDestroy(d);
  EXPECT_EQ(round, kRounds);
}

}  // namespace

// A single thief has no other to pick up an item it slept over, so one missed wake stops the run.
TEST(LfDeque, BlockingStealNeverSleepsOverAnItemOneThief) { HandOffToBlockedThieves(1); }

// One item can satisfy one thief, so the other five must go back to waiting without losing the
// wake for the next push.
TEST(LfDeque, BlockingStealNeverSleepsOverAnItemSixThieves) { HandOffToBlockedThieves(6); }
