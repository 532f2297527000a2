// Lock-free LIFO stack of one-word items over the shared node pool; optionally
// bounded and blocking, with the creation record and codes of the queue.
#pragma once
#include <cstdint>

#include "core/lockfree/LfQueue.h"

struct LfStack;

int32_t LfStackCreate(LfCreateParams* pParams, LfStack** ppStack);
int32_t LfStackDestroy(LfStack* pStack);  // always 1
int32_t LfStackPush(LfStack* pStack, void* pItem);
// The non-blocking form reports 0x80310002 also when the popped item is null.
int32_t LfStackPop(LfStack* pStack, void** ppItem);
bool LfStackIsEmpty(LfStack* pStack);
int32_t LfStackGetMemoryUsage(LfStack* pStack, int64_t* pBytes);
int32_t LfStackGetReserved(LfStack* pStack, int32_t* pValue);
int32_t LfStackVisit(LfStack* pStack, void* pContext, LfQueueVisitCallback pfnVisit);
