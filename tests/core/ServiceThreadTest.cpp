#include <gtest/gtest.h>

#include <atomic>

#include "core/ServiceThread.h"
#include "win32/sim_sync.h"
#include "win32/sync.h"

namespace {
std::atomic<int> g_nCalls{0};
int32_t OneOneOneZero(void*) { return ++g_nCalls < 4 ? 1 : 0; }

struct Gate {
  HANDLE hStarted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE hRelease = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> nRuns{0};
  ~Gate() {
    CloseHandle(hStarted);
    CloseHandle(hRelease);
  }
};
int32_t Blocked(void* p) {
  auto* g = static_cast<Gate*>(p);
  ++g->nRuns;
  SetEvent(g->hStarted);
  WaitForSingleObject(g->hRelease, INFINITE);
  return 0;
}
int32_t NeverRun(void* p) {
  ADD_FAILURE() << "second post ran";
  return 0;
}
}  // namespace

TEST(ServiceThread, FunctionReturningOneRunsAgain) {
  CServiceThread t;
  t.Create(0, "Init", 2);
  EXPECT_EQ(SimThreadRequestedStackSize(t.GetThread()), 0x10000u);
  EXPECT_TRUE(t.WaitIdle(0));  // idle after creation
  g_nCalls = 0;
  ASSERT_TRUE(t.Post(OneOneOneZero, nullptr));
  EXPECT_TRUE(t.WaitIdle(5000));
  EXPECT_EQ(g_nCalls.load(), 4);
  EXPECT_TRUE(t.WaitIdle(0));
  g_nCalls = 3;
  EXPECT_TRUE(t.Post(OneOneOneZero, nullptr));  // a new post succeeds
  t.WaitIdleForever();
  EXPECT_EQ(g_nCalls.load(), 4);
  t.Close();
}

TEST(ServiceThread, BusyPostIsRefused) {
  CServiceThread t;
  t.Create(0x4000, "FileManager", 2);
  Gate gate;
  ASSERT_TRUE(t.Post(Blocked, &gate));
  WaitForSingleObject(gate.hStarted, INFINITE);
  EXPECT_FALSE(t.Post(NeverRun, nullptr));
  EXPECT_FALSE(t.WaitIdle(0));
  SetEvent(gate.hRelease);
  EXPECT_TRUE(t.WaitIdle(5000));
  EXPECT_EQ(gate.nRuns.load(), 1);
  t.Close();
}

TEST(ServiceThread, CloseAfterStopClosesNothingTwice) {
  size_t before = SimOpenHandleCount();
  {
    CServiceThread t;
    t.Create(0, "GamerIcon", 2);
    EXPECT_EQ(SimOpenHandleCount(), before + 4);  // three events and the thread
    t.Stop();
    EXPECT_EQ(t.GetThread(), nullptr);
    EXPECT_EQ(SimOpenHandleCount(), before);  // the thread closed its own events
    t.Close();
    EXPECT_EQ(SimOpenHandleCount(), before);
  }
  CServiceThread never;
  never.Close();  // nothing created: nothing to close
  EXPECT_EQ(SimOpenHandleCount(), before);
}

TEST(EventFlags, TestMasks) {
  EventFlags f(0x5, 0x80000000u);
  struct {
    uint32_t lo, hi;
    bool all, holds;
  } cases[] = {
      {0, 0, true, true},    {0, 0, false, false},         {0x5, 0, true, true},
      {0x7, 0, true, false}, {0x7, 0, false, true},        {0, 0x80000000u, true, true},
      {0x2, 0x1, false, false}, {0x1, 0x80000000u, true, true},
  };
  for (auto& c : cases) {
    uint32_t out[2] = {0xDEAD, 0xBEEF};
    EXPECT_EQ(f.Test(out, c.lo, c.hi, c.all), c.holds) << c.lo << " " << c.hi << " " << c.all;
    if (c.holds) {
      EXPECT_EQ(out[0], 0x5u);
      EXPECT_EQ(out[1], 0x80000000u);
    } else {
      EXPECT_EQ(out[0], 0xDEADu);
    }
  }
  uint32_t out[2];
  EXPECT_TRUE(f.Wait(out, 0x4, 0, false));  // holds: returns at once
  EventHolder h;
  h.Reset();  // no event: nothing to do
}
