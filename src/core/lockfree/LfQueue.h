// Lock-free FIFO queue of two-word items (the public form stores one pointer),
// growing its nodes in blocks, optionally bounded and optionally blocking.
// Functions return HRESULT-style codes (see LfCommon.h).
#pragma once
#include <cstdint>

#include "win32/types.h"

struct LfQueue;

// Wait callback: (context, semaphore, time-out ms, alertable). Returns 0 when it
// took one count from the semaphore, 258 when it gave up, or another wait result.
using LfWaitCallback = DWORD (*)(void* pContext, HANDLE hSemaphore, DWORD dwTimeout, BOOL bAlertable);
using LfAllocCallback = void* (*)(void* pContext, size_t nSize);
using LfFreeCallback = void (*)(void* pContext, void* pBlock);

enum : uint32_t {
  LF_QUEUE_BLOCKING_PUSH = 0x4,
  LF_QUEUE_BLOCKING_POP = 0x8,
  LF_QUEUE_ALERTABLE_PUSH = 0x10,
  LF_QUEUE_ALERTABLE_POP = 0x20,
  LF_QUEUE_SPIN_PUSH = 0x40,
  LF_QUEUE_SPIN_POP = 0x80,
  LF_QUEUE_FLAG_100 = 0x100,  // accepted, no effect on a queue
};

// Creation record. Its size word must equal sizeof(LfCreateParams) (52 bytes in
// the original 32-bit layout; pointers are native width here).
struct LfCreateParams {
  uint32_t uFlags;
  void* pPushWaitContext;
  void* pPopWaitContext;
  int32_t nPushTimeout;  // ms; -1 infinite; 0 do not wait
  int32_t nPopTimeout;
  LfWaitCallback pfnPushWait;
  LfWaitCallback pfnPopWait;
  uint32_t uSize;
  int32_t nBlockSize;   // clamped to 16..256
  int32_t nItemLimit;   // <= 0 no limit; >= 0x7FFFFFF becomes 0x7FFFFFE
  LfAllocCallback pfnAlloc;
  LfFreeCallback pfnFree;
  void* pAllocContext;
};

constexpr uint32_t kLfCreateParamsSize = sizeof(LfCreateParams);

int32_t LfQueueCreate(LfCreateParams* pParams, LfQueue** ppQueue);
int32_t LfQueueDestroy(LfQueue* pQueue);  // always 1
int32_t LfQueuePush(LfQueue* pQueue, void* pItem);
int32_t LfQueuePop(LfQueue* pQueue, void** ppItem);
// One pop attempt that never waits, whatever the queue's flags.
int32_t LfQueueTryPop(LfQueue* pQueue, void** ppItem);
// Blocking-pop queues: returns LF_OK at once when the queue holds an item, else sleeps on the item
// semaphore (no wait callback) until a push wakes it; pops nothing, so the item may be gone by then.
// LF_E_TIMEOUT after the time-out, LF_E_INVALIDARG for a queue without blocking pops.
int32_t LfQueueWaitForItem(LfQueue* pQueue, DWORD dwTimeout);
bool LfQueueIsEmpty(LfQueue* pQueue);
int32_t LfQueueGetMemoryUsage(LfQueue* pQueue, int64_t* pBytes);
int32_t LfQueueGetReserved(LfQueue* pQueue, int32_t* pValue);
// Callback (context, item word 1, node); iteration stops at the first nonzero result.
using LfQueueVisitCallback = DWORD (*)(void* pContext, void* pItem, void* pNode);
int32_t LfQueueVisit(LfQueue* pQueue, void* pContext, LfQueueVisitCallback pfnVisit);
int32_t LfCompareUnsigned(uintptr_t a, uintptr_t b);

// One-word owner of a queue handle.
class LfQueueOwner {
public:
  LfQueueOwner() : m_hQueue(nullptr) {}
  void Attach(LfQueue* hQueue) { m_hQueue = hQueue; }
  // Sets the record's size word (when there is a record) and creates the queue.
  int32_t Create(LfCreateParams* pParams);
  // One item, or null when the pop failed.
  void* Pop();
  bool IsEmpty() const;
  void Destroy();
  LfQueue* Get() const { return m_hQueue; }

private:
  LfQueue* m_hQueue;
};
