// The job manager: four task queues with one task thread each, and a job queue
// served by job workers. Tasks signal their done events; jobs do not, their
// producer flushes the job queue instead.
#pragma once
#include <atomic>
#include <cstdint>

#include "core/lockfree/LfQueue.h"
#include "win32/types.h"

class CX360Task;

// A job: one virtual operation, run by a job worker or by the flushing thread.
class CX360Job {
public:
  virtual void Run() = 0;

protected:
  ~CX360Job() = default;
};

// Template layers between CX360Job and the game's jobs. The four arguments
// change nothing at run time. The constructor zeroes the 208-byte parameter
// area behind the vtable and one further word.
template <int A, int B, int C, int D>
class CJobOnXenon : public CX360Job {
public:
  CJobOnXenon() : m_abParams{}, m_uExtra(0) {}

protected:
  ~CJobOnXenon() = default;
  uint8_t m_abParams[208];
  uintptr_t m_uExtra;
};

template <int A, int B, int C, int D>
class COrv7Job : public CJobOnXenon<A, B, C, D> {
public:
  COrv7Job() = default;

protected:
  ~COrv7Job() = default;
};

// Batch of at most 15 two-word entries that producers of many small jobs fill
// before pushing one job for it.
struct JobBatch {
  static constexpr int32_t kMaxEntries = 15;
  struct Entry {
    uintptr_t uFirst;
    uintptr_t uSecond;
  };
  int32_t nCount = 0;
  Entry aEntries[kMaxEntries] = {};

  void Reset() { nCount = 0; }
  bool HasRoom() const { return nCount < kMaxEntries; }
  bool IsEmpty() const { return nCount == 0; }
  void Set(int32_t i, uintptr_t uFirst, uintptr_t uSecond) {
    aEntries[i].uFirst = uFirst;
    aEntries[i].uSecond = uSecond;
  }
};

// Four task queues, each with exactly one thread that runs its tasks in
// submission order and then sets their done events.
class TaskThreadSet {
public:
  static constexpr int32_t kQueueCount = 4;

  TaskThreadSet() = default;
  // Clears the handles, creates the four queues, starts the four threads.
  void Create();
  void CreateQueues();
  void StartThreads();
  // Resets the task's done event, then pushes it to queue nQueue (0..3). Returns 0.
  int32_t Submit(int32_t nQueue, CX360Task* pTask);
  // Ends the threads (one stop task each), then destroys the queue handles.
  void Destroy();

  LfQueueOwner& GetQueueOwner(int32_t nQueue) { return m_aQueues[nQueue]; }
  LfQueue* GetQueue(int32_t nQueue) const { return m_aQueues[nQueue].Get(); }
  // True when every task submitted to queue nQueue has run and been signalled, so a task
  // that waits only on its queue's order may be done on the calling thread instead.
  bool IsQueueIdle(int32_t nQueue) const;

private:
  struct ThreadStart {
    TaskThreadSet* pSet;
    int32_t nQueue;
  };
  static DWORD ThreadMain(void* pParam);

  LfQueueOwner m_aQueues[kQueueCount];
  // Tasks queued and tasks signalled by each queue's thread.
  std::atomic<uint32_t> m_anSubmitted[kQueueCount] = {};
  std::atomic<uint32_t> m_anDone[kQueueCount] = {};
  ThreadStart m_aStarts[kQueueCount] = {};
  // Kept so that shutdown can wait for the threads before freeing the queues.
  HANDLE m_ahThreads[kQueueCount] = {};
};

// A job queue: a lock-free queue of CX360Job pointers and up to six workers.
class JobQueue {
public:
  static constexpr int32_t kSlotCount = 6;

  JobQueue();
  ~JobQueue();
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  // Creates the queue (node blocks of nCapacity, clamped to 16..256) and starts
  // one worker per nonzero byte of the six-byte priority table. Returns the
  // queue's creation code. pReserved and pszName are not used.
  int32_t Create(int32_t nCapacity, uint32_t uStackSize, const uint8_t* pPriorities,
                 void* pReserved, const char* pszName);
  // The same queue without workers.
  int32_t CreateQueue(int32_t nCapacity);
  void StartWorkers(uint32_t uStackSize, const uint8_t* pPriorities);

  // LfQueuePush of the job pointer; the queue's code.
  int32_t Push(CX360Job* pJob);
  // The same, returning 0 whatever happened.
  int32_t PushIgnore(CX360Job* pJob);

  // Runs the queued jobs on the calling thread, then waits until every worker
  // is idle. Only one thread may flush a queue at a time, and nobody else may
  // push meanwhile.
  void Flush();
  // True when the queue is empty (or absent) and every worker is idle right now.
  bool IsIdle() const;
  // Ends the workers (one stop job each) and closes their thread handles and
  // idle events.
  void CloseHandles();
  // Flush, CloseHandles, then destroys the queue handle; returns the
  // destruction's result (0 when there was no queue).
  int32_t Shutdown();
  // Destroys the queue handle, after ending any workers still waiting in it.
  void Destroy();

  LfQueue* GetQueue() const { return m_hQueue; }
  HANDLE GetWorkerThread(int32_t nSlot) const { return m_ahThreads[nSlot]; }
  HANDLE GetIdleEvent(int32_t nSlot) const { return m_ahIdle[nSlot]; }
  int32_t GetWorkerCount() const;

  // The pop wait callback: lets the flushing thread poll only, and marks a
  // worker idle while it sleeps on the item semaphore.
  static DWORD OnWait(void* pContext, HANDLE hSemaphore, DWORD dwTimeout, BOOL bAlertable);

private:
  static DWORD WorkerMain(void* pParam);
  // A worker's wait for a job after a failed pop (several processors only): polls (unless
  // *pbWasIdle: it was idle before that pop), then idle, polls and sleeps until the queue holds
  // something; *pbWasIdle tells whether it turned idle. False where it cannot: the worker then
  // takes the queue's blocking pop and its wait callback.
  bool WaitForWork(int32_t nSlot, bool* pbWasIdle);
  void StopWorkers();

  LfQueue* m_hQueue;
  HANDLE m_ahThreads[kSlotCount];
  HANDLE m_ahIdle[kSlotCount];
  std::atomic<DWORD> m_dwFlushingThread;  // 0xFFFFFFFF when nobody flushes
};

// Worker priority from a priority-table byte (nonzero).
int32_t JobQueuePriorityFromTable(uint8_t bValue);

class JobManager {
public:
  // The singleton, created on first use: the task threads, then the job queue
  // "JobManager" (capacity 128, stack 0x10000, table 0, 7, 7, 7, 0, 0).
  static JobManager* GetInstance();

  TaskThreadSet& GetTaskThreads() { return m_TaskThreads; }
  JobQueue& GetJobQueue() { return m_JobQueue; }

  ~JobManager();

private:
  JobManager() = default;

  TaskThreadSet m_TaskThreads;
  JobQueue m_JobQueue;
};
