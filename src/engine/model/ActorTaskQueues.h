// Where the actor update pushes its tasks: the job manager's four task queues, or a sink that
// takes their place.
#pragma once
#include <cstdint>

class CX360Task;

namespace ORV {

using ActorTaskSink = void (*)(int32_t nQueue, CX360Task* pTask);

// Resets the task's event and pushes it onto task queue nQueue (0..3); the job manager is made
// when it does not exist yet.
void SubmitActorTask(int32_t nQueue, CX360Task* pTask);
// The same for a task with no items: without a sink it runs on the calling thread, as nothing
// of it waits on the queue's order.
void SubmitEmptyActorTask(int32_t nQueue, CX360Task* pTask);
// The same for a task over nNodes skeleton nodes: without a sink, a task of at most
// kInPlaceActorNodes nodes on a queue whose tasks are all done runs on the calling thread, as
// waking the queue's thread costs more than such a task.
constexpr uint64_t kInPlaceActorNodes = 64;
void SubmitActorTaskOfNodes(int32_t nQueue, CX360Task* pTask, uint64_t nNodes);
// The same for a fence: without a sink, a queue whose tasks are all done has it signalled here.
void SubmitActorFence(int32_t nQueue, CX360Task* pFence);
// Null: back to the job manager. The sink gets the task with its event already reset.
void SetActorTaskSink(ActorTaskSink pSink);

}  // namespace ORV
