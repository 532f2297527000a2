/*
 * Checks when a task's done event is set: it starts set on a fence that was never submitted, is
 * clear after Reset, and is set again by Signal, not by running the callback in place. CallRecord
 * counts the callback's runs and notes the thread, which shows that both ways of running stay on
 * the caller.
 */
#include <gtest/gtest.h>

#include "core/Task.h"
#include "win32/sim_sync.h"
#include "win32/sync.h"

namespace {
struct CallRecord {
  int calls = 0;
  DWORD thread = 0;
};
void Record(void* p) {
  auto* r = static_cast<CallRecord*>(p);
  ++r->calls;
  r->thread = GetCurrentThreadId();
}
}  // namespace

TEST(Task, NeverSubmittedTaskIsDone) {
  CTaskFenceOnXenon fence;
  EXPECT_EQ(WaitForSingleObject(fence.GetDoneEvent(), 0), WAIT_OBJECT_0);
  EXPECT_TRUE(fence.Wait());
  EXPECT_EQ(WaitTask(&fence), 0);
}

TEST(Task, RunCallbackAsTaskRunsOnTheCallerAndLeavesNoHandle) {
  size_t before = SimOpenHandleCount();
  CallRecord r;
  RunCallbackAsTask(Record, &r);
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(r.thread, GetCurrentThreadId());
  EXPECT_EQ(SimOpenHandleCount(), before);
}

TEST(Task, RunTaskInPlaceLeavesTheDoneEventAlone) {
  CallRecord r;
  CTaskProcWrapper task(Record, &r);
  task.RunItem(5);  // ignores its index
  EXPECT_EQ(r.calls, 0);
  // Clears the event, so the time-out below shows that running in place did not set it.
  task.Reset();
  RunTaskInPlace(&task);
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(r.thread, GetCurrentThreadId());
  EXPECT_EQ(WaitForSingleObject(task.GetDoneEvent(), 0), WAIT_TIMEOUT);
  task.Signal();
  EXPECT_EQ(WaitForSingleObject(task.GetDoneEvent(), 0), WAIT_OBJECT_0);
  ExitHook();
  ModeHookBegin();
  ModeHookEnd();
}
