/*
 * Routes actor tasks to an installed sink or to the job manager's queues, and finishes some of
 * them on the calling thread. These shortcuts apply only without a sink, so a sink receives every
 * accepted task and fence. Null tasks and queue numbers out of range are dropped without being run
 * or signalled.
 */
#include "engine/model/ActorTaskQueues.h"

#include <atomic>

#include "core/JobManager.h"
#include "core/Task.h"

namespace ORV {

namespace {
std::atomic<ActorTaskSink> g_pSink{nullptr};
}

void SubmitActorTask(int32_t nQueue, CX360Task* pTask) {
  if (!pTask || nQueue < 0 || nQueue >= TaskThreadSet::kQueueCount) return;
  if (ActorTaskSink p = g_pSink.load()) {
    // The reset comes before the hand-over, since a sink may finish the task at once and a later
    // reset would erase its signal.
    pTask->Reset();
    p(nQueue, pTask);
    return;
  }
  JobManager::GetInstance()->GetTaskThreads().Submit(nQueue, pTask);
}

void SubmitEmptyActorTask(int32_t nQueue, CX360Task* pTask) {
  if (!pTask || nQueue < 0 || nQueue >= TaskThreadSet::kQueueCount) return;
  if (g_pSink.load()) return SubmitActorTask(nQueue, pTask);
  pTask->Run();
  pTask->Signal();
}

void SubmitActorTaskOfNodes(int32_t nQueue, CX360Task* pTask, uint64_t nNodes) {
  if (!pTask || nQueue < 0 || nQueue >= TaskThreadSet::kQueueCount) return;
  // The idle test keeps the task from overtaking earlier ones; 64 nodes still run here, 65 are
  // queued.
  if (!g_pSink.load() && nNodes <= kInPlaceActorNodes &&
      JobManager::GetInstance()->GetTaskThreads().IsQueueIdle(nQueue)) {
    pTask->Run();
    pTask->Signal();
    return;
  }
  SubmitActorTask(nQueue, pTask);
}

void SubmitActorFence(int32_t nQueue, CX360Task* pFence) {
  if (!pFence || nQueue < 0 || nQueue >= TaskThreadSet::kQueueCount) return;
  if (!g_pSink.load()) {
    TaskThreadSet& threads = JobManager::GetInstance()->GetTaskThreads();
    // With nothing left ahead of it, the fence is already reached.
    if (threads.IsQueueIdle(nQueue)) {
      pFence->Signal();
      return;
    }
  }
  SubmitActorTask(nQueue, pFence);
}

void SetActorTaskSink(ActorTaskSink pSink) { g_pSink.store(pSink); }

}  // namespace ORV
