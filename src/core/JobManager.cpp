#include "core/JobManager.h"

#include <immintrin.h>

#include "core/Task.h"
#include "core/lockfree/LfCommon.h"
#include "core/lockfree/LfNodePool.h"
#include "win32/sync.h"

namespace {

// Pushed once per thread to end it; never run.
char g_cStopTask;
char g_cStopJob;
void* const kStopTask = &g_cStopTask;
void* const kStopJob = &g_cStopJob;

constexpr DWORD kNoFlusher = 0xFFFFFFFFu;
thread_local int32_t t_nWorkerSlot = -1;

// A worker that finds the queue empty polls it, busy for about a microsecond and then idle for some
// tens of microseconds, before it sleeps on the item semaphore (time-stamp counter ticks).
constexpr uint64_t kBusySpinCycles = 4000;
constexpr uint64_t kIdleSpinCycles = 100000;

struct WorkerStart {
  JobQueue* pQueue;
  int32_t nSlot;
};

const uint8_t kJobManagerPriorities[JobQueue::kSlotCount] = {0, 7, 7, 7, 0, 0};

}  // namespace

// ---- task threads ---------------------------------------------------------

void TaskThreadSet::Create() {
  for (auto& q : m_aQueues) q.Attach(nullptr);
  for (int32_t i = 0; i < kQueueCount; ++i) {
    m_anSubmitted[i].store(0, std::memory_order_relaxed);
    m_anDone[i].store(0, std::memory_order_relaxed);
  }
  CreateQueues();
  StartThreads();
}

void TaskThreadSet::CreateQueues() {
  for (auto& q : m_aQueues) {
    LfCreateParams p{};
    p.uFlags = LF_QUEUE_BLOCKING_PUSH | LF_QUEUE_BLOCKING_POP;
    p.nBlockSize = 32;
    p.nItemLimit = 0;  // unbounded: a push never waits
    p.nPushTimeout = -1;
    p.nPopTimeout = -1;
    q.Create(&p);
  }
}

void TaskThreadSet::StartThreads() {
  for (int32_t i = 0; i < kQueueCount; ++i) {
    m_aStarts[i] = ThreadStart{this, i};
    HANDLE h = CreateThread(nullptr, 0x10000, ThreadMain, &m_aStarts[i], CREATE_SUSPENDED, nullptr);
    if (h) ResumeThread(h);
    m_ahThreads[i] = h;
  }
}

int32_t TaskThreadSet::Submit(int32_t nQueue, CX360Task* pTask) {
  if (nQueue < 0 || nQueue >= kQueueCount || !pTask) return LF_E_INVALIDARG;
  pTask->Reset();
  m_anSubmitted[nQueue].fetch_add(1, std::memory_order_relaxed);
  int32_t r = LfQueuePush(m_aQueues[nQueue].Get(), pTask);
  if (r != LF_OK) {
    // Not queued (no node memory): run it here so its waiter is not left hanging.
    m_anSubmitted[nQueue].fetch_sub(1, std::memory_order_relaxed);
    pTask->Run();
    pTask->Signal();
    return r;
  }
  return 0;
}

bool TaskThreadSet::IsQueueIdle(int32_t nQueue) const {
  if (nQueue < 0 || nQueue >= kQueueCount) return false;
  return m_anDone[nQueue].load(std::memory_order_acquire) == m_anSubmitted[nQueue].load(std::memory_order_relaxed);
}

DWORD TaskThreadSet::ThreadMain(void* pParam) {
  const auto* start = static_cast<const ThreadStart*>(pParam);
  LfQueueOwner* owner = &start->pSet->m_aQueues[start->nQueue];
  std::atomic<uint32_t>& done = start->pSet->m_anDone[start->nQueue];
  for (;;) {
    void* p = nullptr;
    int32_t r = LfQueuePop(owner->Get(), &p);
    if (r == LF_E_INVALIDARG) return 0;  // queue gone
    if (r != LF_OK) continue;
    if (p == kStopTask) return 0;
    auto* task = static_cast<CX360Task*>(p);
    task->Run();
    task->Signal();
    done.fetch_add(1, std::memory_order_release);
  }
}

void TaskThreadSet::Destroy() {
  // Threads first: a queue is never freed under a thread that waits in it.
  HANDLE live[kQueueCount];
  DWORD n = 0;
  for (int32_t i = 0; i < kQueueCount; ++i) {
    if (!m_ahThreads[i]) continue;
    LfQueuePush(m_aQueues[i].Get(), kStopTask);
    live[n++] = m_ahThreads[i];
  }
  if (n) WaitForMultipleObjects(n, live, TRUE, INFINITE);
  for (int32_t i = 0; i < kQueueCount; ++i) {
    if (m_ahThreads[i]) CloseHandle(m_ahThreads[i]);
    m_ahThreads[i] = nullptr;
    m_aQueues[i].Destroy();
  }
}

// ---- job queue --------------------------------------------------------------

int32_t JobQueuePriorityFromTable(uint8_t bValue) {
  if (bValue <= 2) return THREAD_PRIORITY_TIME_CRITICAL;
  if (bValue <= 4) return THREAD_PRIORITY_HIGHEST;
  if (bValue <= 6) return THREAD_PRIORITY_ABOVE_NORMAL;
  if (bValue <= 8) return THREAD_PRIORITY_NORMAL;
  return THREAD_PRIORITY_BELOW_NORMAL;
}

JobQueue::JobQueue() : m_hQueue(nullptr), m_ahThreads{}, m_ahIdle{}, m_dwFlushingThread(kNoFlusher) {}

JobQueue::~JobQueue() {
  CloseHandles();
  Destroy();
}

int32_t JobQueue::CreateQueue(int32_t nCapacity) {
  LfCreateParams p{};
  p.uSize = kLfCreateParamsSize;
  p.uFlags = LF_QUEUE_BLOCKING_POP;
  p.pPopWaitContext = this;
  p.nPopTimeout = -1;
  p.pfnPopWait = &JobQueue::OnWait;
  p.nBlockSize = nCapacity;  // clamped to 16..256 by the queue
  p.nItemLimit = 0;
  return LfQueueCreate(&p, &m_hQueue);
}

int32_t JobQueue::Create(int32_t nCapacity, uint32_t uStackSize, const uint8_t* pPriorities, void*, const char*) {
  int32_t r = CreateQueue(nCapacity);
  if (r == LF_OK) StartWorkers(uStackSize, pPriorities);
  return r;
}

void JobQueue::StartWorkers(uint32_t uStackSize, const uint8_t* pPriorities) {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (pPriorities[i] == 0) {
      m_ahThreads[i] = nullptr;
      m_ahIdle[i] = nullptr;
      continue;
    }
    m_ahIdle[i] = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    auto* start = new WorkerStart{this, i};
    m_ahThreads[i] = CreateThread(nullptr, uStackSize, WorkerMain, start, CREATE_SUSPENDED, nullptr);
    if (!m_ahThreads[i]) {
      delete start;
      continue;
    }
    SetThreadPriority(m_ahThreads[i], JobQueuePriorityFromTable(pPriorities[i]));
    // Not idle until the worker first waits for work: a worker that is still
    // starting must neither count as idle (a job it finds would run unseen by
    // a flush) nor turn busy later without a job.
    ResetEvent(m_ahIdle[i]);
    ResumeThread(m_ahThreads[i]);
  }
  // Set again once the worker sleeps in the queue, so the workers of a created
  // queue are idle (a worker that ends at once, finding no queue, is not waited for).
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (!m_ahThreads[i]) continue;
    const HANDLE ah[2] = {m_ahIdle[i], m_ahThreads[i]};
    WaitForMultipleObjects(2, ah, FALSE, INFINITE);
  }
}

int32_t JobQueue::GetWorkerCount() const {
  int32_t n = 0;
  for (HANDLE h : m_ahThreads) n += h != nullptr;
  return n;
}

int32_t JobQueue::Push(CX360Job* pJob) { return LfQueuePush(m_hQueue, pJob); }

int32_t JobQueue::PushIgnore(CX360Job* pJob) {
  LfQueuePush(m_hQueue, pJob);
  return 0;
}

DWORD JobQueue::WorkerMain(void* pParam) {
  auto* start = static_cast<WorkerStart*>(pParam);
  JobQueue* self = start->pQueue;
  t_nWorkerSlot = start->nSlot;
  const int32_t nSlot = start->nSlot;
  delete start;
  bool bWasIdle = false;
  for (;;) {
    void* p = nullptr;
    int32_t r = LfQueueTryPop(self->m_hQueue, &p);
    if (r == LF_E_POP_FAILED) {
      // A pop lost to another worker waits again instead of sleeping in the pop.
      if (self->WaitForWork(nSlot, &bWasIdle)) continue;
      r = LfQueuePop(self->m_hQueue, &p);
    }
    if (r == LF_E_INVALIDARG) return 0;
    if (r != LF_OK || !p) continue;
    if (p == kStopJob) return 0;
    bWasIdle = false;
    static_cast<CX360Job*>(p)->Run();
  }
}

bool JobQueue::WaitForWork(int32_t nSlot, bool* pbWasIdle) {
  HANDLE idle = m_ahIdle[nSlot];
  if (!LfMultiprocessor() || !idle) return false;
  // Busy for a moment after a job: a gap between a producer's pushes costs no event calls. A
  // worker that was idle before its lost pop is idle again at once.
  uint64_t uStart = LfReadTimeStamp();
  while (!*pbWasIdle && LfReadTimeStamp() - uStart < kBusySpinCycles) {
    if (!LfQueueIsEmpty(m_hQueue)) return true;
    if (m_dwFlushingThread.load(std::memory_order_relaxed) != kNoFlusher) break;
    for (int i = 0; i < 8; ++i) _mm_pause();
  }
  // Then idle: polling a while, so a flush or an idle test does not wait for the poll, and then
  // asleep on the item semaphore. The event is reset before any pop: a worker never holds a job
  // while it counts as idle.
  SetEvent(idle);
  bool bFound = false;
  uStart = LfReadTimeStamp();
  while (!bFound && LfReadTimeStamp() - uStart < kIdleSpinCycles) {
    for (int i = 0; i < 8; ++i) _mm_pause();
    bFound = !LfQueueIsEmpty(m_hQueue);
  }
  // A wake-up whose item another thread took leaves the worker idle and asleep again, so after a
  // flush no worker counts as busy while it holds nothing.
  if (!bFound)
    while (LfQueueWaitForItem(m_hQueue, INFINITE) == LF_OK && LfQueueIsEmpty(m_hQueue)) {
    }
  ResetEvent(idle);
  *pbWasIdle = true;
  return true;
}

DWORD JobQueue::OnWait(void* pContext, HANDLE hSemaphore, DWORD dwTimeout, BOOL bAlertable) {
  auto* self = static_cast<JobQueue*>(pContext);
  // The flushing thread only polls, so its pops never block.
  if (self->m_dwFlushingThread.load(std::memory_order_relaxed) == GetCurrentThreadId())
    return WaitForSingleObject(hSemaphore, 0);
  DWORD r = WaitForSingleObject(hSemaphore, 0);
  if (r != WAIT_TIMEOUT) return r;
  int32_t slot = t_nWorkerSlot;
  HANDLE idle = slot >= 0 && slot < kSlotCount ? self->m_ahIdle[slot] : nullptr;
  if (!idle) return WaitForSingleObjectEx(hSemaphore, dwTimeout, bAlertable);
  // Idle from the moment the worker sleeps, in one step with the wait.
  r = SignalObjectAndWait(idle, hSemaphore, dwTimeout, bAlertable);
  ResetEvent(idle);
  return r;
}

void JobQueue::Flush() {
  m_dwFlushingThread.store(GetCurrentThreadId(), std::memory_order_relaxed);
  HANDLE idle[kSlotCount];
  DWORD n = 0;
  for (HANDLE h : m_ahIdle)
    if (h) idle[n++] = h;
  for (;;) {
    void* p = nullptr;
    if (LfQueuePop(m_hQueue, &p) != LF_OK || !p) break;
    static_cast<CX360Job*>(p)->Run();
  }
  if (n) WaitForMultipleObjects(n, idle, TRUE, INFINITE);
  m_dwFlushingThread.store(kNoFlusher, std::memory_order_relaxed);
}

bool JobQueue::IsIdle() const {
  if (m_hQueue && !LfQueueIsEmpty(m_hQueue)) return false;
  HANDLE idle[kSlotCount];
  DWORD n = 0;
  for (HANDLE h : m_ahIdle)
    if (h) idle[n++] = h;
  return n == 0 || WaitForMultipleObjects(n, idle, TRUE, 0) == WAIT_OBJECT_0;
}

void JobQueue::StopWorkers() {
  HANDLE live[kSlotCount];
  DWORD n = 0;
  for (HANDLE h : m_ahThreads) {
    if (!h) continue;
    LfQueuePush(m_hQueue, kStopJob);
    live[n++] = h;
  }
  if (n) WaitForMultipleObjects(n, live, TRUE, INFINITE);
}

void JobQueue::CloseHandles() {
  // The workers are ended first; they would otherwise keep waiting in a queue
  // that is about to be destroyed.
  if (m_hQueue) StopWorkers();
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (m_ahThreads[i]) CloseHandle(m_ahThreads[i]);
    if (m_ahIdle[i]) CloseHandle(m_ahIdle[i]);
    m_ahThreads[i] = nullptr;
    m_ahIdle[i] = nullptr;
  }
}

int32_t JobQueue::Shutdown() {
  Flush();
  CloseHandles();
  if (!m_hQueue) return 0;
  int32_t r = LfQueueDestroy(m_hQueue);
  m_hQueue = nullptr;
  return r;
}

void JobQueue::Destroy() {
  if (!m_hQueue) return;
  CloseHandles();
  LfQueueDestroy(m_hQueue);
  m_hQueue = nullptr;
}

// ---- singleton --------------------------------------------------------------

JobManager* JobManager::GetInstance() {
  // Function-local static: created on first use, destroyed at exit.
  static JobManager* s_pInstance = [] {
    static JobManager s_Instance;
    s_Instance.m_TaskThreads.Create();
    s_Instance.m_JobQueue.Create(128, 0x10000, kJobManagerPriorities, nullptr, "JobManager");
    return &s_Instance;
  }();
  return s_pInstance;
}

JobManager::~JobManager() {
  m_JobQueue.Destroy();
  m_TaskThreads.Destroy();
}
