// Node storage shared by the stack, the ordered list and the hash table: nodes
// addressed by 32-bit indices (0 = null) in blocks of 16..256, a versioned free
// stack, a node budget, and the optional space semaphore with its free count.
// Blocks are freed only by Destroy, so a stale index always resolves to live
// memory; versions make swaps based on stale reads fail.
#pragma once
#include <atomic>
#include <cstdint>
#include <new>

#include "core/lockfree/LfCommon.h"
#include "core/lockfree/LfQueue.h"

struct LfPoolNode {
  std::atomic<uint64_t> next;    // (index, version); in keyed chains the version's top bit is the deletion mark
  std::atomic<uint32_t> free;    // free-stack link, kept apart so traversals never follow it
  std::atomic<uintptr_t> value;
  std::atomic<uintptr_t> key;
};

// Wait options kept from the creation record (its first seven words).
struct LfWaitOptions {
  uint32_t uFlags;
  void* pPushWaitContext;
  void* pPopWaitContext;
  int32_t nPushTimeout;
  int32_t nPopTimeout;
  LfWaitCallback pfnPushWait;
  LfWaitCallback pfnPopWait;
};

class LfNodePool {
public:
  static constexpr int kSegments = 32;

  // nBlockSize already clamped; nBudget -1 for no limit.
  void Init(LfAllocator* pAlloc, std::atomic<int64_t>* pBytes, int32_t nBlockSize, int32_t nBudget);
  void Destroy();

  LfPoolNode* Resolve(uint32_t uIndex) const;
  // Pops a free node, 0 when none.
  uint32_t PopFree();
  void PushFree(uint32_t uIndex);
  // Claims a block from the budget, keeps one node for the caller and frees the
  // rest; raises the free count and wakes pushers when a space semaphore exists.
  uint32_t TakeBlock();

  // Acquires a node as the queue's push does: free-count reservation, free
  // stack, new block, then (blocking form) spin and wait on the space semaphore.
  // Returns the node or sets *pResult to the failure.
  uint32_t Acquire(const LfWaitOptions* pOptions, int32_t* pResult);
  // Puts a node back and gives its free-count unit back (waking a pusher).
  void Release(uint32_t uIndex);

  int32_t BlockSize() const { return m_nBlockSize; }
  int32_t TotalNodes() const { return m_nTotal.load(std::memory_order_relaxed); }

  HANDLE m_hSpace = nullptr;            // bounded blocking-push containers only
  std::atomic<int32_t> m_nFreeCount{0};  // kept only with m_hSpace

private:
  bool EnsureSegment(int s);

  LfPair m_freeTop{0};
  LfAllocator* m_pAlloc = nullptr;
  std::atomic<int64_t>* m_pBytes = nullptr;
  int32_t m_nBlockSize = 16;
  uint32_t m_uShift = 4;
  std::atomic<int32_t> m_nBudget{-1};
  std::atomic<int32_t> m_nTotal{0};
  LfBlockList m_blocks{nullptr};
  std::atomic<uint32_t> m_uNextBlock{0};
  // Block k holds indices 1 + (k << shift) onwards; segment s has 2^s entries
  // for the blocks with k + 1 in [2^s, 2^(s+1)).
  std::atomic<std::atomic<LfPoolNode*>*> m_aSegments[kSegments] = {};
};

// Waits on h through the callback or for the time-out; 258 becomes nFail.
int32_t LfPoolWait(HANDLE h, LfWaitCallback pfnWait, void* pContext, int32_t nTimeout, bool bAlertable, int32_t nFail);
// Back-off after a failed swap of a hot top: short, so a lone loser retries soon.
constexpr uint32_t kLfSwapBackoffCap = 15;
inline bool LfMultiprocessor() { return g_nLfProcessorMode.load(std::memory_order_relaxed) > 0; }

// Wakes one waiting popper after a push (the count is read seq_cst: it pairs
// with the popper raising it before its last try).
inline void LfSignalItem(HANDLE hItems, std::atomic<int32_t>* pWaiting) {
  if (hItems && pWaiting->load(std::memory_order_seq_cst) > 0) LfReleaseSemaphore(hItems, 1);
}
// The pop loop of the containers with an item semaphore: one try, then
// (blocking form) spin and wait on the semaphore. The waiting count is raised
// before the last try, so an item pushed after that try wakes the popper.
template <class F>
int32_t LfPopWait(const LfWaitOptions* o, HANDLE hItems, std::atomic<int32_t>* pWaiting, F&& tryOnce) {
  if (tryOnce()) return LF_OK;
  if (!o || !(o->uFlags & LF_QUEUE_BLOCKING_POP) || !hItems) return LF_E_POP_FAILED;
  bool spin = LfMultiprocessor() && (o->uFlags & LF_QUEUE_SPIN_POP);
  uint32_t mask = 0;
  if (spin) {
    for (int i = 0; i < 1000; ++i) {
      mask = LfBackoff(mask);
      if (tryOnce()) return LF_OK;
    }
  }
  pWaiting->fetch_add(1, std::memory_order_seq_cst);
  int32_t r = LF_OK;
  while (!tryOnce()) {
    if (spin) mask = LfBackoff(mask);
    int32_t w = LfPoolWait(hItems, o->pfnPopWait, o->pPopWaitContext, o->nPopTimeout,
                           (o->uFlags & LF_QUEUE_ALERTABLE_POP) != 0, LF_E_POP_FAILED);
    if (w != 0) {
      r = w;
      break;
    }
  }
  pWaiting->fetch_sub(1, std::memory_order_seq_cst);
  return r;
}

// Clamps shared by the containers built on the pool.
int32_t LfClampBlockSize(const LfCreateParams* pParams);
void LfCopyWaitOptions(const LfCreateParams* pParams, LfWaitOptions* pOut);

// Checks the creation record (size word, allocator pair) and allocates nSize
// bytes for a container handle with the record's allocator or the default one.
int32_t LfAllocHandle(const LfCreateParams* pParams, size_t nSize, LfAllocator* pAlloc, void** ppRaw,
                      int64_t* pBytes, void** ppMem);
// The creation prologue of every container: T has bytes, pRaw, alloc and pAlloc.
template <class T>
int32_t LfNewHandle(const LfCreateParams* pParams, T** ppHandle) {
  LfAllocator alloc;
  void* raw = nullptr;
  int64_t bytes = 0;
  void* mem = nullptr;
  int32_t r = LfAllocHandle(pParams, sizeof(T), &alloc, &raw, &bytes, &mem);
  if (r != LF_OK) return r;
  T* h = new (mem) T();
  h->bytes.store(bytes);
  h->pRaw = raw;
  h->alloc = alloc;
  h->pAlloc = &h->alloc;
  *ppHandle = h;
  return LF_OK;
}
// Its counterpart: destroys the handle and frees it with its own allocator.
template <class T>
void LfDeleteHandle(T* h) {
  LfAllocator alloc = h->alloc;
  void* raw = h->pRaw;
  h->~T();
  LfFree(&alloc, raw, nullptr);
}
