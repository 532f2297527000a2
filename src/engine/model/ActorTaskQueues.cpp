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
    pTask->Reset();
    p(nQueue, pTask);
    return;
  }
  JobManager::GetInstance()->GetTaskThreads().Submit(nQueue, pTask);
}

void SetActorTaskSink(ActorTaskSink pSink) { g_pSink.store(pSink); }

}  // namespace ORV
