// Engine lock, the biased lock, the value pair with two waiters, threads with priority codes, the
// guarded registry.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/draw/EngineSync.h"

namespace {

using QX::EngineBiasedLock;
using QX::EngineLock;
using QX::EngineThread;
using QX::MutexEventState;

// Exercises the engine's locks, waits, threads and registry with real threads, mostly by checking
// return values and plain variables that stay correct only if the lock orders the accesses. The
// biased lock has the most states: the thread that calls Init owns it and enters without the inner
// lock until another thread's Enter revokes the bias, and Rebias restores it. Enter reports which
// way it got in, and that same value goes back to Leave. Helper threads are joined before the
// objects they use are deleted or leave scope.
TEST(EngineLock, InitAndDeleteTwiceAndReentry) {
  EngineLock lock;
  lock.Init();
  lock.Init();
  lock.Enter();
  lock.Enter();  // recursive for its holder
  lock.Leave();
  lock.Leave();
  lock.Delete();
  lock.Delete();
  EXPECT_FALSE(lock.IsInitialised());
}

TEST(EngineBiasedLock, TheOwnerEntersUnlockedUntilAnotherThreadTakesIt) {
  EngineBiasedLock lock;
  lock.Init();
  ASSERT_TRUE(lock.IsOwner());
  EngineBiasedLock::Entry e = lock.Enter();
  EXPECT_EQ(e, EngineBiasedLock::kOwnerUnlocked);
  // A second Enter on the owning thread reports kNested, and each level is left with its own
  // value, inner first.
  EXPECT_EQ(lock.Enter(), EngineBiasedLock::kNested);
  lock.Leave(EngineBiasedLock::kNested);
  lock.Leave(e);

  std::thread other([&] {
    EXPECT_FALSE(lock.IsOwner());
    EngineBiasedLock::Entry o = lock.Enter();
    EXPECT_EQ(o, EngineBiasedLock::kLocked);
    EXPECT_TRUE(lock.IsRevoked());
    EXPECT_EQ(lock.Enter(), EngineBiasedLock::kLocked);  // the inner lock is recursive
    lock.Leave(EngineBiasedLock::kLocked);
    lock.Leave(o);
  });
  other.join();

  // Revoked: the owner takes the inner lock until it rebiases while holding the lock.
  e = lock.Enter();
  EXPECT_EQ(e, EngineBiasedLock::kLocked);
  lock.Rebias();
  EXPECT_FALSE(lock.IsRevoked());
  // The bias is already back, yet this section was entered through the inner lock, so it must be
  // left as kLocked to release it.
  lock.Leave(e);
  e = lock.Enter();
  EXPECT_EQ(e, EngineBiasedLock::kOwnerUnlocked);
  lock.Leave(e);
  lock.Delete();
  EXPECT_FALSE(lock.IsInitialised());
}

TEST(EngineBiasedLock, ARevokerWaitsForTheOwnersUnlockedSection) {
  EngineBiasedLock lock;
  lock.Init();
  int value = 0;  // plain: the lock alone orders the two threads
  // Entered before the other thread exists, so that thread is certain to find the owner's section
  // open.
  const EngineBiasedLock::Entry e = lock.Enter();
  ASSERT_EQ(e, EngineBiasedLock::kOwnerUnlocked);
  // -1 tells a thread that never read apart from one that read the initial 0.
  int seen = -1;
  std::thread other([&] {
    EngineBiasedLock::Guard g(lock);
    seen = value;
  });
  // The other thread clears the bias before it waits for the owner's section to end.
  while (!lock.IsRevoked()) std::this_thread::yield();
  // The other thread is inside Enter by now. If it did not wait for Leave, it could read 0 here
  // instead of 1.
  value = 1;
  lock.Leave(e);
  other.join();
  EXPECT_EQ(seen, 1);
  lock.Delete();
}

TEST(EngineBiasedLock, CountsExactlyWithTheOwnerRebiasingUnderContention) {
  EngineBiasedLock lock;
  lock.Init();
  constexpr int kThreads = 3, kRounds = 20000;
  // Not atomic on purpose: two threads inside the lock together could lose an increment, and the
  // total would miss (3 + 1) * 20000 = 80000.
  long count = 0;
  std::atomic<int> started{0};
  std::vector<std::thread> others;
  for (int t = 0; t < kThreads; ++t) {
    others.emplace_back([&] {
      started.fetch_add(1);
      for (int i = 0; i < kRounds; ++i) {
        EngineBiasedLock::Guard g(lock);
        ++count;
      }
    });
  }
  while (started.load() < kThreads) std::this_thread::yield();
  for (int i = 0; i < kRounds; ++i) {
    EngineBiasedLock::Guard g(lock);
    ++count;
    // Called while the guard still holds the lock. It happens at i = 0, 64, ... 19968, 313 times,
    // so the bias keeps moving while the others revoke it.
    if (i % 64 == 0) lock.Rebias();
  }
  for (auto& t : others) t.join();
  EXPECT_EQ(count, static_cast<long>(kThreads + 1) * kRounds);
  lock.Delete();
}

TEST(MutexEventState, ServesTwoWaitersForDifferentValues) {
  MutexEventState state;
  state.Create();
  state.Set(0, 0);
  state.WaitFor(0, 0);  // at once: the pair already holds it
  // (2, 0) matches neither waiter, so both have to block.
  state.Set(2, 0);
  std::atomic<bool> bIdleDone{false}, bBusyDone{false};
  std::thread idle([&] {
    state.WaitFor(0, 0);
    bIdleDone = true;
  });
  std::thread busy([&] {
    state.WaitFor(1, 0);
    bBusyDone = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // both waiting, most likely
  state.Set(1, 0);
  // Returns only if the change reached the busy waiter, even with the idle one waiting on the same
  // state. A wake-up spent on the idle thread alone would hang here.
  busy.join();
  EXPECT_TRUE(bBusyDone.load());
  EXPECT_FALSE(bIdleDone.load());  // (1, 0) is not what it waits for
  state.Set(0, 0);
  idle.join();
  EXPECT_TRUE(bIdleDone.load());
  state.Destroy();
}

// The argument must point to an atomic int. The 7 is what Join is expected to return.
uint32_t Body(void* p) {
  static_cast<std::atomic<int>*>(p)->fetch_add(1);
  return 7;
}

TEST(EngineThread, PriorityCodesAndExitCode) {
  std::atomic<int> n{0};
  const struct {
    int32_t nCode;
    int32_t nPriority;
  } kCases[] = {{5, 2}, {1, -2}, {3, 0}};
  for (const auto& c : kCases) {
    EngineThread t;
    ASSERT_TRUE(t.Start(Body, &n, c.nCode, 4096, 0, "QX::Test"));
    EXPECT_EQ(t.GetPriority(), c.nPriority);
    EXPECT_STREQ(t.GetName(), "QX::Test");
    EXPECT_EQ(t.Join(), 7u);
  }
  EngineThread inherit;
  ASSERT_TRUE(inherit.Start(Body, &n, 0, 0, 0, "QX::Draw::RequestManager"));
  // Code 0 leaves the new thread at the priority of the thread that started it.
  EXPECT_EQ(inherit.GetPriority(), GetThreadPriority(GetCurrentThread()));
  EXPECT_EQ(inherit.Join(), 7u);
  EXPECT_EQ(n.load(), 4);
}

// Runs on the new thread, so it reads that thread's own name. The buffer must hold 16 bytes, 15
// characters and the terminator.
uint32_t ReadName(void* p) {
  pthread_getname_np(pthread_self(), static_cast<char*>(p), 16);
  return 0;
}

// The system sees the thread's name, cut to its 15 bytes.
TEST(EngineThread, TheThreadCarriesItsName) {
  char szName[16] = {};
  EngineThread t;
  ASSERT_TRUE(t.Start(ReadName, szName, 1, 8192, 0, "QX::Draw::Geometry::RequestManager"));
  t.Join();
  EXPECT_STREQ(szName, "QX::Draw::Geome");
}

TEST(GuardedIdRegistry, InsertFindRemoveUnderConcurrentUse) {
  std::vector<QX::Texture::IdMap::Node> store(256);
  QX::GuardedIdRegistry reg;
  reg.Init(store.data(), 256);
  int a, b;
  EXPECT_EQ(reg.Insert(5, &a), 1);
  // A duplicate id returns 0 and leaves the first entry in place, so the lookup still gives &a.
  EXPECT_EQ(reg.Insert(5, &b), 0);
  EXPECT_EQ(reg.Find(5), &a);
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (uint32_t i = 0; i < 50; ++i) {
        // Each thread has its own range, 1000 to 1049 for t = 0 and 1300 to 1349 for t = 3, so no
        // thread can remove an id that another is looking up.
        const uint32_t id = 1000 + t * 100 + i;
        reg.Insert(id, &a);
        if (reg.Find(id) != &a) ADD_FAILURE();
        reg.Remove(id);
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(reg.Find(1000), nullptr);
  reg.Clear();
  EXPECT_EQ(reg.Find(5), nullptr);
  reg.Destroy();
  EXPECT_EQ(reg.GetCapacity(), 0u);
}

}  // namespace
