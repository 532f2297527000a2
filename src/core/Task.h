// Tasks: the unit of work the job manager's task threads run, the wrapper that
// runs a plain callback as a task on the calling thread, and the empty hooks.
#pragma once
#include <cstdint>

#include "win32/types.h"

// Base of every task. The done event is manual-reset and created signalled, so a
// task that was never submitted counts as done. Virtual slot order: RunItem, Run,
// destructor.
class CX360Task {
public:
  CX360Task();
  CX360Task(const CX360Task&) = delete;
  CX360Task& operator=(const CX360Task&) = delete;

  // One unit of the task's work.
  virtual void RunItem(int32_t nItem) = 0;
  // The whole task; the task threads call this.
  virtual void Run() = 0;
  // Closes the done event.
  virtual ~CX360Task();

  // Waits without time-out on the done event; always true.
  bool Wait();
  // Sets the done event.
  void Signal();
  // Clears the done event; the submitter does this before queueing the task.
  void Reset();
  HANDLE GetDoneEvent() const { return m_hDone; }

protected:
  HANDLE m_hDone;
};

// Free-function form of CX360Task::Wait; returns 0.
int32_t WaitTask(CX360Task* pTask);

// Plain callback run as a task.
using TaskProc = void (*)(void* pUser);

class CTaskProcWrapper : public CX360Task {
public:
  CTaskProcWrapper(TaskProc pfnProc, void* pUser);
  void RunItem(int32_t nItem) override;  // ignores its index, does nothing
  void Run() override;                   // calls the callback with the user pointer

private:
  TaskProc m_pfnProc;
  void* m_pUser;
};

// Base of the game's item tasks: four zeroed words the subclasses use for their
// item count and item parameters. RunItem and Run stay pure.
class CTaskOnXenon : public CX360Task {
public:
  CTaskOnXenon() = default;

protected:
  uintptr_t m_auWork[4] = {};
};

class COrv7Task : public CTaskOnXenon {
public:
  COrv7Task() = default;
};

// Does nothing. Submitted behind other tasks of one task queue it becomes done
// only after all of them, since each queue has exactly one thread running its
// tasks in submission order.
class CTaskFenceOnXenon : public CX360Task {
public:
  CTaskFenceOnXenon() = default;
  void RunItem(int32_t nItem) override;
  void Run() override;
};

// Calls the task's Run on the calling thread; the done event is not touched.
void RunTaskInPlace(CX360Task* pTask);

// Builds a CTaskProcWrapper on the heap, runs it at once on the calling thread
// and deletes it. The callback has returned when this returns.
void RunCallbackAsTask(TaskProc pfnProc, void* pUser);

// Empty hooks: the process entry calls ExitHook just before releasing its
// single-instance mutex; mode event handlers call ModeHookBegin/ModeHookEnd
// around their work.
void ExitHook();
void ModeHookBegin();
void ModeHookEnd();
