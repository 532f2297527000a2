/*
 * Checks the reader-writer locks handed out by a lock pool: which acquires and releases are
 * granted, which error a refused one gives, and how waiters are woken or time out. MakePool builds
 * a pool whose flags choose waiting, owner checks, recursion or spinning, and each test takes a
 * lock from it and passes both to every call. Several tests also read the lock's state word, which
 * must be 0 again once nobody holds or waits for it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/lockfree/LfCommon.h"
#include "core/lockfree/LfLockPool.h"

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the create
// fails, the failure is recorded and the test goes on with whatever pool was set to.
LfLockPool* MakePool(uint32_t flags, int32_t timeout = -1) {
  LfLockPoolParams p{flags, 16, nullptr, timeout, nullptr, kLfLockPoolParamsSize};
  LfLockPool* pool = nullptr;
  EXPECT_EQ(LfLockPoolCreate(&p, &pool), LF_OK);
  return pool;
}

}  // namespace

TEST(LfLockPool, RecordSizeChecked) {
  // Gives 24, or 25 where 24 is the real size, so the record is refused on any build.
  LfLockPoolParams p{0, 16, nullptr, 0, nullptr, 24 + (kLfLockPoolParamsSize == 24 ? 1u : 0u)};
  LfLockPool* pool = nullptr;
  EXPECT_EQ(LfLockPoolCreate(&p, &pool), LF_E_INVALIDARG);
  EXPECT_EQ(pool, nullptr);
}

TEST(LfLockPool, SharedTogetherExclusiveTryFails) {
  LfLockPool* pool = MakePool(LF_LOCK_CAN_WAIT);
  LfLock* l = nullptr;
  ASSERT_EQ(LfLockPoolAllocLock(pool, &l), LF_OK);
  EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_SHARED, l), LF_OK);
  EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_SHARED, l), LF_OK);
  EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_EXCLUSIVE | LF_LOCK_TRY, l), LF_E_TIMEOUT);
  EXPECT_EQ(LfLockPoolFreeLock(pool, l), LF_E_INVALIDARG);  // still locked
  EXPECT_EQ(LfLockRelease(pool, LF_LOCK_SHARED, l), LF_OK);
  EXPECT_EQ(LfLockRelease(pool, LF_LOCK_SHARED, l), LF_OK);
  // Shared holds are counted: two acquires allow two releases, and a third is refused instead of
  // taking the count below zero.
  EXPECT_EQ(LfLockRelease(pool, LF_LOCK_SHARED, l), LF_E_LOCK_NOT_HELD);
  EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_EXCLUSIVE | LF_LOCK_TRY, l), LF_OK);
  // A bad mode leaves the hold in place, as the correct release after it succeeds.
  EXPECT_EQ(LfLockRelease(pool, 2, l), LF_E_LOCK_BAD_MODE);
  EXPECT_EQ(LfLockRelease(pool, LF_LOCK_EXCLUSIVE, l), LF_OK);
  EXPECT_EQ(LfLockRelease(pool, LF_LOCK_EXCLUSIVE, l), LF_E_LOCK_NOT_HELD);
  EXPECT_EQ(LfLockPoolFreeLock(pool, l), LF_OK);
  EXPECT_EQ(LfLockPoolDestroy(pool), LF_OK);
}

TEST(LfLockPool, ReleaseByNonOwnerRefused) {
  LfLockPool* pool = MakePool(LF_LOCK_CAN_WAIT | LF_LOCK_OWNERS);
  LfLock* l = nullptr;
  ASSERT_EQ(LfLockPoolAllocLock(pool, &l), LF_OK);
  ASSERT_EQ(LfLockAcquire(pool, LF_LOCK_EXCLUSIVE, l), LF_OK);
  int32_t other = 0;
  std::thread([&] { other = LfLockRelease(pool, LF_LOCK_EXCLUSIVE, l); }).join();
  EXPECT_EQ(static_cast<uint32_t>(other), 0x80310004u);
  // There is no try flag here, so the call must notice that the caller already owns the lock;
  // waiting would block the thread on itself for good.
  EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_EXCLUSIVE, l), LF_E_LOCK_REENTRY);  // no re-entry in this pool
  EXPECT_EQ(LfLockRelease(pool, LF_LOCK_EXCLUSIVE, l), LF_OK);
  LfLockPoolDestroy(pool);
}

TEST(LfLockPool, RecursionAndUpgrades) {
  LfLockPool* pool = MakePool(LF_LOCK_CAN_WAIT | LF_LOCK_RECURSIVE);
  // LfLockInit prepares a lock in the caller's own storage, so this one is never given to
  // LfLockPoolFreeLock.
  LfLock lock;
  ASSERT_EQ(LfLockInit(pool, &lock), LF_OK);
  ASSERT_EQ(LfLockAcquire(pool, LF_LOCK_EXCLUSIVE, &lock), LF_OK);
  ASSERT_EQ(LfLockAcquire(pool, LF_LOCK_EXCLUSIVE, &lock), LF_OK);
  // Leaves one of the two exclusive holds. The shared re-entry adds a hold and its release removes
  // it, so a single hold is left to downgrade.
  EXPECT_EQ(LfLockRelease(pool, LF_LOCK_EXCLUSIVE, &lock), LF_OK);
  EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_SHARED | LF_LOCK_TRY, &lock), LF_OK);  // re-entry as reader
  EXPECT_EQ(LfLockRelease(pool, LF_LOCK_SHARED, &lock), LF_OK);
  EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_DOWNGRADE, &lock), LF_OK);
  EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_UPGRADE_NOW, &lock), LF_OK);  // the only reader
  EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_UPGRADE, &lock), LF_E_LOCK_UPGRADE_REFUSED);  // not a reader
  EXPECT_EQ(LfLockRelease(pool, LF_LOCK_EXCLUSIVE, &lock), LF_OK);
  EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_DOWNGRADE, &lock), LF_E_LOCK_NOT_HELD);
  LfLockPoolDestroy(pool);
}

TEST(LfLockPool, WaitingWriterWokenByLastReader) {
  LfLockPool* pool = MakePool(LF_LOCK_CAN_WAIT | LF_LOCK_OWNERS);
  LfLock* l = nullptr;
  ASSERT_EQ(LfLockPoolAllocLock(pool, &l), LF_OK);
  ASSERT_EQ(LfLockAcquire(pool, LF_LOCK_SHARED, l), LF_OK);
  std::atomic<bool> got{false};
  std::thread w([&] {
    EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_EXCLUSIVE, l), LF_OK);
    got = true;
    EXPECT_EQ(LfLockRelease(pool, LF_LOCK_EXCLUSIVE, l), LF_OK);
  });
  // Once the writer waits, new readers queue behind it.
  while ((l->uWords.load() >> 17 & 0x7FFF) == 0) std::this_thread::yield();
  // The loop above polls a field of the state word until the writer is queued. A new reader is
  // then turned away though only a reader holds the lock, so a stream of readers cannot keep the
  // writer out.
  EXPECT_EQ(LfLockAcquire(pool, LF_LOCK_SHARED | LF_LOCK_TRY, l), LF_E_TIMEOUT);
  EXPECT_FALSE(got.load());
  int32_t slots = 0;
  LfLockPoolGetSlotCount(pool, &slots);
  EXPECT_EQ(slots, 1);
  EXPECT_EQ(LfLockRelease(pool, LF_LOCK_SHARED, l), LF_OK);
  w.join();
  EXPECT_TRUE(got.load());
  EXPECT_EQ(l->uWords.load(), 0u);  // slot handed back
  LfLockPoolDestroy(pool);
}

TEST(LfLockPool, WaitTimesOut) {
  LfLockPool* pool = MakePool(LF_LOCK_CAN_WAIT, 20);
  LfLock* l = nullptr;
  ASSERT_EQ(LfLockPoolAllocLock(pool, &l), LF_OK);
  ASSERT_EQ(LfLockAcquire(pool, LF_LOCK_EXCLUSIVE, l), LF_OK);
  int32_t r = 0;
  std::thread([&] { r = LfLockAcquire(pool, LF_LOCK_SHARED, l); }).join();
  EXPECT_EQ(r, LF_E_TIMEOUT);
  EXPECT_EQ(LfLockRelease(pool, LF_LOCK_EXCLUSIVE, l), LF_OK);
  // The reader that gave up must also have taken back its mark as a waiter, or the word would not
  // return to 0.
  EXPECT_EQ(l->uWords.load(), 0u);
  LfLockPoolDestroy(pool);
}

TEST(LfLockPool, StressReadersAndWriters) {
  LfLockPool* pool = MakePool(LF_LOCK_CAN_WAIT | LF_LOCK_SPIN);
  LfLock* l = nullptr;
  ASSERT_EQ(LfLockPoolAllocLock(pool, &l), LF_OK);
  int64_t counter = 0;  // guarded by the lock
  std::atomic<int> inside{0};
  std::vector<std::thread> t;
  for (int id = 0; id < 4; ++id)
    t.emplace_back([&, id] {
      for (int i = 0; i < 3000; ++i) {
        // For each i exactly one of the four ids matches, for example id 3 when i is 1. That makes
        // one write per step and 3000 in all, the total checked at the end.
        if ((i + id) % 4 == 0) {
          ASSERT_EQ(LfLockAcquire(pool, LF_LOCK_EXCLUSIVE, l), LF_OK);
          // Only writers touch this count, so a value other than 0 means two writers were inside
          // together.
          EXPECT_EQ(inside.fetch_add(1), 0);
          ++counter;
          inside.fetch_sub(1);
          ASSERT_EQ(LfLockRelease(pool, LF_LOCK_EXCLUSIVE, l), LF_OK);
        } else {
          ASSERT_EQ(LfLockAcquire(pool, LF_LOCK_SHARED, l), LF_OK);
          volatile int64_t seen = counter;
          (void)seen;
          ASSERT_EQ(LfLockRelease(pool, LF_LOCK_SHARED, l), LF_OK);
        }
      }
    });
  for (auto& th : t) th.join();
  EXPECT_EQ(counter, 3000);
  EXPECT_EQ(l->uWords.load(), 0u);
  LfLockPoolDestroy(pool);
}
