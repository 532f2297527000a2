/*
 * Runs tasks and jobs on real threads and checks where they ran, when waits and flushes return,
 * and when a queue counts as idle. A task goes to a numbered queue with its own thread and is
 * waited for one by one; a job goes to a JobQueue whose workers share the load and is waited for
 * by Flush. Some tests use the JobManager singleton, so its queues carry over from test to test,
 * while others build a private queue to choose the workers or to check shutdown. Gates, started
 * flags and counters fix the order of events.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "core/JobManager.h"
#include "core/Task.h"
#include "win32/sim_sync.h"
#include "win32/sync.h"
#include "TimeBounds.h"

namespace {

// A task that records its thread and can be held at a gate or slowed down. m_bDone is set last, so
// a Wait that returned before Run had finished would find it false.
class RecordTask : public CX360Task {
public:
  void RunItem(int32_t) override {}
  void Run() override {
    if (m_hGate) WaitForSingleObject(m_hGate, INFINITE);
    m_dwThread = GetCurrentThreadId();
    std::this_thread::sleep_for(std::chrono::milliseconds(m_nSleepMs));
    m_bDone = true;
  }
  HANDLE m_hGate = nullptr;
  int m_nSleepMs = 0;
  std::atomic<DWORD> m_dwThread{0};
  std::atomic<bool> m_bDone{false};
};

// A job that counts its runs. The count goes up last, so whoever sees the new count also sees
// m_dwThread. The counter and the optional started flag belong to the test and must outlive the
// job.
class CountJob : public COrv7Job<0, 3, 0, 0> {
public:
  explicit CountJob(std::atomic<int>* pCount, int nSleepMs = 0) : m_pCount(pCount), m_nSleepMs(nSleepMs) {}
  void Run() override {
    if (m_pStarted) m_pStarted->store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(m_nSleepMs));
    m_dwThread = GetCurrentThreadId();
    m_pCount->fetch_add(1);
  }
  // True if a job whose parameters nobody has set starts with all of them zero.
  bool ParamsZeroed() const {
    for (uint8_t b : m_abParams)
      if (b) return false;
    return m_uExtra == 0;
  }
  std::atomic<int>* m_pCount;
  std::atomic<bool>* m_pStarted = nullptr;
  int m_nSleepMs;
  std::atomic<DWORD> m_dwThread{0};
};

// Polls without blocking. On an auto-reset event a true result would also use up the signal.
bool IsSet(HANDLE h) { return WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }

}  // namespace

TEST(JobManager, SingletonLayout) {
  JobManager* jm = JobManager::GetInstance();
  EXPECT_EQ(jm, JobManager::GetInstance());
  JobQueue& jq = jm->GetJobQueue();
  EXPECT_NE(jq.GetQueue(), nullptr);
  EXPECT_EQ(jq.GetWorkerCount(), 3);
  for (int32_t s = 0; s < JobQueue::kSlotCount; ++s) {
    // The singleton's three workers sit in slots 1 to 3; the other slots have neither thread nor
    // idle event.
    bool worker = s >= 1 && s <= 3;
    EXPECT_EQ(jq.GetWorkerThread(s) != nullptr, worker) << s;
    EXPECT_EQ(jq.GetIdleEvent(s) != nullptr, worker) << s;
    if (worker) {
      EXPECT_EQ(SimThreadPriority(jq.GetWorkerThread(s)), THREAD_PRIORITY_NORMAL);
      EXPECT_EQ(SimThreadRequestedStackSize(jq.GetWorkerThread(s)), 0x10000u);
    }
  }
  for (int32_t i = 0; i < TaskThreadSet::kQueueCount; ++i) EXPECT_NE(jm->GetTaskThreads().GetQueue(i), nullptr);
}

TEST(JobManager, PriorityTable) {
  const uint8_t in[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 255};
  const int out[] = {THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_HIGHEST,
                     THREAD_PRIORITY_HIGHEST,       THREAD_PRIORITY_ABOVE_NORMAL,  THREAD_PRIORITY_ABOVE_NORMAL,
                     THREAD_PRIORITY_NORMAL,        THREAD_PRIORITY_NORMAL,        THREAD_PRIORITY_BELOW_NORMAL,
                     THREAD_PRIORITY_BELOW_NORMAL,  THREAD_PRIORITY_BELOW_NORMAL};
  // Entries are one byte each, so sizeof gives their number. Priorities fall in pairs: 1 and 2 are
  // time critical, 7 and 8 normal, and from 9 up to 255 all are below normal.
  for (size_t i = 0; i < sizeof(in); ++i) EXPECT_EQ(JobQueuePriorityFromTable(in[i]), out[i]) << int(in[i]);
}

TEST(JobManager, TaskRunsOnItsQueueThread) {
  TaskThreadSet& tasks = JobManager::GetInstance()->GetTaskThreads();
  RecordTask a, b, c;
  // The delay gives a Wait that returns too early the chance to show up as an unset m_bDone.
  a.m_nSleepMs = 10;
  EXPECT_EQ(tasks.Submit(2, &a), 0);
  EXPECT_EQ(tasks.Submit(2, &b), 0);
  EXPECT_EQ(tasks.Submit(1, &c), 0);
  a.Wait();
  EXPECT_TRUE(a.m_bDone.load());  // Run had returned
  b.Wait();
  c.Wait();
  EXPECT_NE(a.m_dwThread.load(), GetCurrentThreadId());
  // Tasks of queue 2 share one thread, and queue 1 has another.
  EXPECT_EQ(a.m_dwThread.load(), b.m_dwThread.load());
  EXPECT_NE(a.m_dwThread.load(), c.m_dwThread.load());
  // 4 is past the last queue, and the task is refused with the code for an invalid argument.
  EXPECT_EQ(tasks.Submit(4, &a), static_cast<int32_t>(0x80070057u));
}

TEST(JobManager, FenceCompletesAfterTheTasksBeforeIt) {
  TaskThreadSet& tasks = JobManager::GetInstance()->GetTaskThreads();
  // Manual reset, so a single SetEvent lets all three tasks through one after another; an
  // auto-reset event would release only the first.
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  RecordTask t[3];
  for (auto& x : t) {
    x.m_hGate = gate;
    tasks.Submit(3, &x);
  }
  CTaskFenceOnXenon fence;
  tasks.Submit(3, &fence);
  // Time for a fence that does not wait its turn to complete wrongly. The closed gate keeps a
  // correct one pending however slow the machine is.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(IsSet(fence.GetDoneEvent()));
  SetEvent(gate);
  fence.Wait();
  for (auto& x : t) {
    EXPECT_TRUE(x.m_bDone.load());
    EXPECT_TRUE(IsSet(x.GetDoneEvent()));
  }
  CloseHandle(gate);
}

// Polls until the queue's thread has counted its last task (it signals the task first).
bool BecomesIdle(TaskThreadSet& tasks, int32_t q) {
  while (!tasks.IsQueueIdle(q)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return tasks.IsQueueIdle(q);
}

TEST(JobManager, AQueueIsIdleOnlyOnceEveryTaskSubmittedToItIsDone) {
  TaskThreadSet& tasks = JobManager::GetInstance()->GetTaskThreads();
  // The queue is shared with other tests, so it must be seen empty before this one counts on it.
  ASSERT_TRUE(BecomesIdle(tasks, 2));
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  RecordTask a, b;
  a.m_hGate = gate;
  tasks.Submit(2, &a);
  tasks.Submit(2, &b);
  // The first task is stuck at the gate, so neither can be done yet.
  EXPECT_FALSE(tasks.IsQueueIdle(2));
  SetEvent(gate);
  a.Wait();
  b.Wait();
  EXPECT_TRUE(BecomesIdle(tasks, 2));
  // A queue number out of range reads as not idle, so polling on one would never end.
  EXPECT_FALSE(tasks.IsQueueIdle(-1));
  EXPECT_FALSE(tasks.IsQueueIdle(TaskThreadSet::kQueueCount));
  CloseHandle(gate);
}

TEST(JobManager, FlushEmptyQueueReturnsAtOnce) {
  JobQueue& jq = JobManager::GetInstance()->GetJobQueue();
  // Clears what earlier tests may have left, so that the second flush meets an empty queue.
  jq.Flush();
  auto t0 = std::chrono::steady_clock::now();
  jq.Flush();
  if (orv_test::TimeBounded()) { EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1)); }
  EXPECT_TRUE(jq.IsIdle());
}

TEST(JobManager, FlushWaitsForARunningLongJob) {
  JobQueue& jq = JobManager::GetInstance()->GetJobQueue();
  std::atomic<int> count{0};
  std::atomic<bool> started{false};
  CountJob job(&count, 100);
  // The flag shows that a worker has taken the job. Flush also runs waiting jobs on the calling
  // thread, so flushing sooner could break the thread check below.
  job.m_pStarted = &started;
  EXPECT_EQ(jq.Push(&job), 0);
  while (!started.load()) std::this_thread::yield();  // a worker has it
  jq.Flush();
  EXPECT_EQ(count.load(), 1);
  EXPECT_NE(job.m_dwThread.load(), GetCurrentThreadId());
}

TEST(JobManager, TwoHundredJobsAllRun) {
  JobQueue& jq = JobManager::GetInstance()->GetJobQueue();
  std::atomic<int> count{0};
  // The queue holds pointers to the jobs, and a deque does not move its elements as it grows at
  // the end. The atomic member also rules out moving a job.
  std::deque<CountJob> jobs;
  for (int i = 0; i < 200; ++i) jobs.emplace_back(&count);
  EXPECT_TRUE(jobs[0].ParamsZeroed());
  for (auto& j : jobs) jq.PushIgnore(&j);
  while (count.load() < 200) std::this_thread::yield();  // a lost job hangs until the test's time limit
  EXPECT_EQ(count.load(), 200);
  jq.Flush();
  EXPECT_TRUE(jq.IsIdle());
}

TEST(JobManager, QueueWithoutWorkersRunsJobsOnTheFlusher) {
  JobQueue jq;
  EXPECT_TRUE(jq.IsIdle());  // no queue yet
  // Creates the queue alone, with no threads, so only the flushing thread can run the jobs.
  ASSERT_EQ(jq.CreateQueue(128), 0);
  std::atomic<int> count{0};
  CountJob a(&count), b(&count);
  jq.Push(&a);
  jq.Push(&b);
  EXPECT_FALSE(jq.IsIdle());  // a job waits, though no worker is busy
  jq.Flush();
  EXPECT_EQ(count.load(), 2);
  EXPECT_EQ(a.m_dwThread.load(), GetCurrentThreadId());
  EXPECT_TRUE(jq.IsIdle());
}

TEST(JobManager, IsIdleFalseWhileAJobIsQueuedBehindABusyWorker) {
  JobQueue jq;
  // One entry for each worker slot: 0 means no worker, any other value is its priority number.
  // Here slot 0 alone gets a worker, at normal priority.
  const uint8_t one[6] = {7, 0, 0, 0, 0, 0};
  ASSERT_EQ(jq.Create(16, 0x10000, one, nullptr, "test"), 0);
  std::atomic<int> count{0};
  std::atomic<bool> started{false};
  // The only worker is busy for 50 ms, which leaves the second job waiting behind it.
  CountJob slow(&count, 50), queued(&count);
  slow.m_pStarted = &started;
  jq.Push(&slow);
  while (!started.load()) std::this_thread::yield();
  jq.Push(&queued);
  EXPECT_FALSE(jq.IsIdle());
  jq.Flush();
  EXPECT_EQ(count.load(), 2);
  EXPECT_TRUE(jq.IsIdle());
}

TEST(JobManager, TextureBlendQueueAndShutdown) {
  // Taken before the queue exists, so that the last check finds any thread or event handle left
  // open.
  size_t before = SimOpenHandleCount();
  JobQueue jq;
  const uint8_t table[6] = {15, 15, 15, 15, 15, 0};
  ASSERT_EQ(jq.Create(264, 0x4000, table, nullptr, "TextureBlendJob"), 0);
  EXPECT_EQ(jq.GetWorkerCount(), 5);
  for (int32_t s = 0; s < 5; ++s) {
    EXPECT_EQ(SimThreadPriority(jq.GetWorkerThread(s)), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_EQ(SimThreadRequestedStackSize(jq.GetWorkerThread(s)), 0x4000u);
  }
  EXPECT_EQ(jq.GetWorkerThread(5), nullptr);
  std::atomic<int> count{0};
  std::deque<CountJob> jobs;
  for (int i = 0; i < 300; ++i) jobs.emplace_back(&count);
  for (auto& j : jobs) jq.Push(&j);
  // Shutdown flushes, ends the workers and destroys the queue.
  EXPECT_EQ(jq.Shutdown(), 1);
  EXPECT_EQ(count.load(), 300);
  EXPECT_EQ(jq.GetQueue(), nullptr);
  EXPECT_EQ(jq.GetWorkerCount(), 0);
  // A second Shutdown finds nothing to end and returns 0.
  EXPECT_EQ(jq.Shutdown(), 0);
  EXPECT_EQ(SimOpenHandleCount(), before);
}

TEST(JobManager, PrivateTaskThreadSetEndsItsThreads) {
  size_t before = SimOpenHandleCount();
  {
    TaskThreadSet set;
    set.Create();
    RecordTask t;
    set.Submit(0, &t);
    t.Wait();
    EXPECT_TRUE(t.m_bDone.load());
    set.Destroy();
    EXPECT_EQ(set.GetQueue(0), nullptr);
  }
  EXPECT_EQ(SimOpenHandleCount(), before);
}

TEST(JobBatch, Operations) {
  JobBatch b;
  EXPECT_TRUE(b.IsEmpty());
  for (int i = 0; i < JobBatch::kMaxEntries; ++i) {
    EXPECT_TRUE(b.HasRoom());
    // Set does not advance the count; the caller does.
    b.Set(b.nCount++, i, i * 2);
  }
  EXPECT_FALSE(b.HasRoom());
  // Entry 14 was stored with twice its index, 28.
  EXPECT_EQ(b.aEntries[14].uSecond, 28u);
  b.Reset();
  EXPECT_TRUE(b.IsEmpty());
}

TEST(JobManager, WorkersOfANewQueueStayIdleWhileTheyStart) {
  const uint8_t three[6] = {0, 7, 7, 7, 0, 0};
  for (int i = 0; i < 20; ++i) {
    JobQueue jq;
    ASSERT_EQ(jq.Create(128, 0x10000, three, nullptr, "test"), 0);
    bool bAlwaysIdle = true;
    // Polls during the first 5 ms, while the threads are starting; one false reading is kept to
    // the end. Twenty fresh queues give the race more chances to show.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    while (std::chrono::steady_clock::now() < until) bAlwaysIdle = bAlwaysIdle && jq.IsIdle();
    EXPECT_TRUE(bAlwaysIdle) << i;
  }
}

// Workers that found nothing poll and then sleep; both count as idle, and a job pushed to a
// sleeping worker wakes it without a flush. A flush right after jobs ran does not wait out the
// workers' polling.
TEST(JobManager, IdleWorkersPollThenSleepAndAPushWakesOne) {
  JobQueue jq;
  const uint8_t two[6] = {7, 7, 0, 0, 0, 0};
  ASSERT_EQ(jq.Create(16, 0x10000, two, nullptr, "test"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the polling: asleep
  EXPECT_TRUE(jq.IsIdle());
  std::atomic<int> count{0};
  CountJob job(&count);
  jq.Push(&job);
  while (count.load() < 1) std::this_thread::yield();  // a worker left asleep hangs until the test's time limit
  EXPECT_EQ(count.load(), 1);
  EXPECT_NE(job.m_dwThread.load(), GetCurrentThreadId());
  std::deque<CountJob> jobs;
  for (int i = 0; i < 64; ++i) jobs.emplace_back(&count);
  // The same 64 jobs are pushed again each round, which is only allowed because Flush has finished
  // them all. With the first job the count ends at 1 + 20 * 64 = 1281.
  for (int nRound = 0; nRound < 20; ++nRound) {
    for (auto& j : jobs) jq.Push(&j);
    const auto t0 = std::chrono::steady_clock::now();
    jq.Flush();
    if (orv_test::TimeBounded()) { EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1)); }
    EXPECT_EQ(count.load(), 1 + (nRound + 1) * 64);
  }
  jq.Shutdown();
}
