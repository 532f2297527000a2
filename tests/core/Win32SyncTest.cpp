#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/ProgramHeap.h"
#include "win32/sim_sync.h"
#include "win32/sync.h"

TEST(Win32Sync, EventsAndSemaphores) {
  HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE autoEv = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  HANDLE sem = CreateSemaphoreA(nullptr, 1, 2, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  SetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);  // stays set
  EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_TIMEOUT);  // consumed
  LONG prev = -1;
  EXPECT_TRUE(ReleaseSemaphore(sem, 1, &prev));
  EXPECT_EQ(prev, 1);
  EXPECT_FALSE(ReleaseSemaphore(sem, 1, nullptr));  // above the maximum
  HANDLE both[2] = {autoEv, sem};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  SetEvent(autoEv);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_TIMEOUT);
  EXPECT_EQ(SignalObjectAndWait(manual, sem, 1, FALSE), WAIT_TIMEOUT);
  for (HANDLE h : {manual, autoEv, sem}) EXPECT_TRUE(CloseHandle(h));
  // Closed, null and foreign handles fail instead of touching memory.
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(sem));
  EXPECT_FALSE(CloseHandle(manual));
}

static DWORD WaitThenSignal(void* p) {
  auto** h = static_cast<HANDLE*>(p);
  WaitForSingleObject(h[0], INFINITE);
  SetEvent(h[1]);
  return 3;
}

TEST(Win32Sync, ThreadsStartSuspendedAndRecordSettings) {
  HANDLE ev[2] = {CreateEventA(nullptr, FALSE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0x4000, WaitThenSignal, ev, CREATE_SUSPENDED, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(SimThreadRequestedStackSize(t), 0x4000u);
  EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_BELOW_NORMAL);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(ResumeThread(t), 1u);
  SetEvent(ev[0]);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);  // a hang ends by the test's time limit
  EXPECT_EQ(WaitForSingleObject(ev[1], 0), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 3u);
  for (HANDLE h : {t, ev[0], ev[1]}) CloseHandle(h);
}

struct StartFlags {
  std::atomic<bool> bStarted{false};
  std::atomic<bool> bRelease{false};
};

DWORD MarkStartedThenHold(void* p) {
  auto* f = static_cast<StartFlags*>(p);
  f->bStarted = true;
  while (!f->bRelease) std::this_thread::yield();
  return 0;
}

// A thread's own record is system memory: its start and its end change the
// program heap's count at no time the creator cannot see.
TEST(Win32Sync, AThreadMovesTheProgramHeapCountOnlyInCallsOfItsCreator) {
  for (int i = 0; i < 20; ++i) {
    // The first thread of the process grows the handle table, which stays.
    if (i == 0) {
      StartFlags warm;
      warm.bRelease = true;
      HANDLE t = CreateThread(nullptr, 0, MarkStartedThenHold, &warm, 0, nullptr);
      WaitForSingleObject(t, INFINITE);
      CloseHandle(t);
    }
    const int32_t nBefore = GetProgramHeap().GetBytesInUse();
    StartFlags f;
    HANDLE t = CreateThread(nullptr, 0, MarkStartedThenHold, &f, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(t, nullptr);
    const int32_t nCreated = GetProgramHeap().GetBytesInUse();
    ResumeThread(t);
    while (!f.bStarted) std::this_thread::yield();
    EXPECT_EQ(GetProgramHeap().GetBytesInUse(), nCreated) << i;  // nothing freed by the start
    f.bRelease = true;
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    CloseHandle(t);
    EXPECT_EQ(GetProgramHeap().GetBytesInUse(), nBefore) << i;  // the record went with the handle
  }
}

TEST(Win32Sync, AWaitLeavesTheProgramHeapCountAlone) {
  HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const int32_t nBefore = GetProgramHeap().GetBytesInUse();
  EXPECT_EQ(WaitForSingleObject(ev, 1), WAIT_TIMEOUT);  // the first waiter of the event
  EXPECT_EQ(GetProgramHeap().GetBytesInUse(), nBefore);
  CloseHandle(ev);
}

TEST(Win32Sync, TlsAndCriticalSection) {
  DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  int x = 0;
  EXPECT_TRUE(TlsSetValue(slot, &x));
  EXPECT_EQ(TlsGetValue(slot), &x);
  EXPECT_TRUE(TlsFree(slot));
  EXPECT_FALSE(TlsFree(slot));
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));  // recursive
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  DeleteCriticalSection(&cs);
}

// Another thread's try fails while the section is held, even held twice, and succeeds once it
// is left as often as it was entered; four threads adding under the section, re-entering it on
// every step, lose no count and end with it free.
TEST(Win32Sync, CriticalSectionExcludesOtherThreadsAndCountsReentry) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  auto otherTries = [&cs] {
    bool b = false;
    std::thread([&] {
      b = TryEnterCriticalSection(&cs) != FALSE;
      if (b) LeaveCriticalSection(&cs);
    }).join();
    return b;
  };
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_FALSE(otherTries());
  LeaveCriticalSection(&cs);
  EXPECT_FALSE(otherTries());
  LeaveCriticalSection(&cs);
  EXPECT_TRUE(otherTries());

  constexpr int kThreads = 4, kSteps = 20000;
  int64_t nCount = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kSteps; ++i) {
        EnterCriticalSection(&cs);
        EnterCriticalSection(&cs);
        const int64_t n = nCount;
        if (i % 512 == 0) std::this_thread::yield();  // let others pile up asleep on it
        nCount = n + 1;
        LeaveCriticalSection(&cs);
        LeaveCriticalSection(&cs);
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(nCount, int64_t{kThreads} * kSteps);
  EXPECT_TRUE(otherTries());
  DeleteCriticalSection(&cs);
}

// No time-out: a unit that reaches no waiter hangs until the test's time limit.
static DWORD TakeOne(void* p) { return WaitForSingleObject(static_cast<HANDLE>(p), INFINITE); }

// Back-to-back releases while the woken waiters have not run yet: each unit
// still reaches a waiter.
TEST(Win32Sync, EverySemaphoreReleaseWakesAWaiter) {
  HANDLE sem = CreateSemaphoreA(nullptr, 0, 100, nullptr);
  HANDLE t[3];
  for (HANDLE& h : t) h = CreateThread(nullptr, 0, TakeOne, sem, 0, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (int i = 0; i < 3; ++i) ReleaseSemaphore(sem, 1, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(3, t, TRUE, INFINITE), WAIT_OBJECT_0);
  for (HANDLE h : t) {
    DWORD code = 1;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, WAIT_OBJECT_0);
    CloseHandle(h);
  }
  EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_TIMEOUT);
  CloseHandle(sem);
}
