// Lock-free ordered list of (key, value) items sorted by key (a priority queue
// or a keyed set), and the hash table built of such lists. Creation records and
// codes as the queue's; flag 0x100 asks for unique keys.
#pragma once
#include <cstdint>

#include "core/lockfree/LfQueue.h"

struct LfOrderedList;
struct LfHashTable;

using LfCompareCallback = int32_t (*)(uintptr_t a, uintptr_t b);
using LfHashCallback = uint32_t (*)(uintptr_t key, uint32_t uBucketCount);

// Key operations. A null callback keeps the default (LfCompareUnsigned, LfDefaultHash).
struct LfKeyOps {
  LfCompareCallback pfnCompare;
  LfHashCallback pfnHash;
  uint32_t uSize;  // must be sizeof(LfKeyOps) (12 bytes in the original 32-bit layout)
};
constexpr uint32_t kLfKeyOpsSize = sizeof(LfKeyOps);
constexpr uint32_t LF_UNIQUE_KEYS = 0x100;

uint32_t LfDefaultHash(uintptr_t key, uint32_t uBucketCount);

int32_t LfOrderedListCreate(LfCreateParams* pParams, LfKeyOps* pKeyOps, LfOrderedList** ppList);
int32_t LfOrderedListDestroy(LfOrderedList* pList);  // always 1
int32_t LfOrderedListInsert(LfOrderedList* pList, uintptr_t key, void* pValue);
int32_t LfOrderedListPopFirst(LfOrderedList* pList, void** ppValue);
int32_t LfOrderedListRemove(LfOrderedList* pList, uintptr_t key, void** ppValue);
bool LfOrderedListIsEmpty(LfOrderedList* pList);
int32_t LfOrderedListGetMemoryUsage(LfOrderedList* pList, int64_t* pBytes);
int32_t LfOrderedListGetReserved(LfOrderedList* pList, int32_t* pValue);
int32_t LfOrderedListVisit(LfOrderedList* pList, void* pContext, LfQueueVisitCallback pfnVisit);

int32_t LfHashTableCreate(LfCreateParams* pParams, LfKeyOps* pKeyOps, int32_t nBucketCount, LfHashTable** ppTable);
int32_t LfHashTableDestroy(LfHashTable* pTable);  // always 1
int32_t LfHashTableInsert(LfHashTable* pTable, uintptr_t key, void* pValue);
int32_t LfHashTablePopFirst(LfHashTable* pTable, void** ppValue);
int32_t LfHashTableRemove(LfHashTable* pTable, uintptr_t key, void** ppValue);
bool LfHashTableIsEmpty(LfHashTable* pTable);
int32_t LfHashTableGetCount(LfHashTable* pTable, int32_t* pCount);
int32_t LfHashTableGetBucketCount(LfHashTable* pTable, uint32_t* pCount);
int32_t LfHashTableGetMemoryUsage(LfHashTable* pTable, int64_t* pBytes);
int32_t LfHashTableVisit(LfHashTable* pTable, void* pContext, LfQueueVisitCallback pfnVisit);
