// Work-stealing deque of one-word items: the owner thread pushes and pops the
// newest end, any thread steals the oldest. The ring grows by doubling.
#pragma once
#include <cstdint>

#include "core/lockfree/LfQueue.h"

struct LfDeque;

// Record as the queue's: block size = initial ring (16..256, a power of two),
// item limit = the largest ring (0 or less: none); flag 0x8 keeps an event set
// while items are held, on which steals wait (pop wait callback or time-out).
int32_t LfDequeCreate(LfCreateParams* pParams, LfDeque** ppDeque);
int32_t LfDequeDestroy(LfDeque* pDeque);  // always 1
int32_t LfDequePush(LfDeque* pDeque, void* pItem);   // owner only
int32_t LfDequePop(LfDeque* pDeque, void** ppItem);  // owner only
int32_t LfDequeSteal(LfDeque* pDeque, void** ppItem);
int32_t LfDequeGetRingSize(LfDeque* pDeque, uint32_t* pSize);
