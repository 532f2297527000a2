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

// Free nodes of an unbounded container are spread over stripes, one cache line each; a thread
// recycles into and takes from its own stripe, so producers and consumers do not fight over one
// free-stack top. A thread whose stripe is empty takes another stripe's whole chain in one swap.
// Bounded containers keep one stripe, so a node that is free is always found.
constexpr uint32_t kLfFreeStripes = 8;
struct alignas(128) LfFreeStripe {
  LfPair top{0};
};

// A small number per thread, handed out when the thread first asks (never 0).
uint32_t LfAssignThreadStripe();
inline uint32_t LfThreadStripe() {
  thread_local uint32_t t_uStripe = 0;  // constant-initialised: no guard on the hot path
  uint32_t u = t_uStripe;
  if (__builtin_expect(u == 0, 0)) u = t_uStripe = LfAssignThreadStripe();
  return u;
}

// Back-off after a failed swap of a hot top: short, so a lone loser retries soon.
constexpr uint32_t kLfSwapBackoffCap = 15;

// Link(index) gives the node's free-stack link (an atomic word holding an index).
template <class Link>
uint32_t LfFreePop(LfPair* pTop, Link&& link) {
  uint64_t top = pTop->load(std::memory_order_acquire);
  uint32_t mask = 0;
  for (;;) {
    const uint32_t idx = LfPairIndex(top);
    if (idx == 0) return 0;
    const auto next = static_cast<uint32_t>(link(idx).load(std::memory_order_relaxed));
    if (pTop->compare_exchange_weak(top, LfPairMake(next, LfPairVersion(top) + 1), std::memory_order_acq_rel,
                                    std::memory_order_acquire))
      return idx;
    mask = LfBackoff(mask) & kLfSwapBackoffCap;
    top = pTop->load(std::memory_order_acquire);
  }
}

// Pushes the chain first..last (already linked) onto the stack.
template <class Link>
void LfFreePushChain(LfPair* pTop, uint32_t uFirst, uint32_t uLast, Link&& link) {
  uint64_t top = pTop->load(std::memory_order_relaxed);
  uint32_t mask = 0;
  for (;;) {
    link(uLast).store(LfPairIndex(top), std::memory_order_relaxed);
    if (pTop->compare_exchange_weak(top, LfPairMake(uFirst, LfPairVersion(top) + 1), std::memory_order_release,
                                    std::memory_order_relaxed))
      return;
    mask = LfBackoff(mask) & kLfSwapBackoffCap;
    top = pTop->load(std::memory_order_relaxed);
  }
}

// One free node: from the calling thread's stripe, else the first node of another stripe's
// whole chain, whose rest moves to the caller's stripe. 0 when every stripe is empty.
template <class Link>
uint32_t LfStripedPop(LfFreeStripe* aStripes, uint32_t uMask, Link&& link) {
  const uint32_t s = LfThreadStripe() & uMask;
  if (uint32_t idx = LfFreePop(&aStripes[s].top, link)) return idx;
  for (uint32_t k = 1; k <= uMask; ++k) {
    LfPair* pOther = &aStripes[(s + k) & uMask].top;
    uint64_t top = pOther->load(std::memory_order_acquire);
    while (LfPairIndex(top) != 0 &&
           !pOther->compare_exchange_weak(top, LfPairMake(0, LfPairVersion(top) + 1), std::memory_order_acq_rel,
                                          std::memory_order_acquire)) {
    }
    const uint32_t first = LfPairIndex(top);
    if (first == 0) continue;
    const auto rest = static_cast<uint32_t>(link(first).load(std::memory_order_relaxed));
    if (rest != 0) {
      LfPair* pOwn = &aStripes[s].top;
      uint64_t own = pOwn->load(std::memory_order_relaxed);
      // The caller's stripe was empty a moment ago; usually one swap hands it the rest.
      if (LfPairIndex(own) != 0 || !pOwn->compare_exchange_strong(own, LfPairMake(rest, LfPairVersion(own) + 1),
                                                                  std::memory_order_release, std::memory_order_relaxed)) {
        uint32_t last = rest;
        while (const auto n = static_cast<uint32_t>(link(last).load(std::memory_order_relaxed))) last = n;
        LfFreePushChain(pOwn, rest, last, link);
      }
    }
    return first;
  }
  return 0;
}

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

  // Each thread keeps the last node it released to an unbounded pool for its next acquire from
  // that pool, with no atomic operation (pools are told apart by an id that is never reused).
  struct ThreadNode {
    uint64_t uPool;
    uint32_t uIndex;
  };
  static ThreadNode& OwnNode() {
    thread_local ThreadNode t_node{0, 0};  // constant-initialised: no guard
    return t_node;
  }
  uint64_t m_uId = 0;  // 0: bounded, no thread nodes

  LfFreeStripe m_aFree[kLfFreeStripes];
  uint32_t m_uStripeMask = 0;  // 0: one stripe (bounded pools)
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
inline bool LfMultiprocessor() { return g_nLfProcessorMode.load(std::memory_order_relaxed) > 0; }

// Poppers about to sleep on a container's item semaphore each put one token in its waiting
// count. A push takes one token and releases one count for it, so a burst of pushes wakes each
// sleeper once instead of releasing a count per item; a popper that wakes has no token left and
// puts a new one in before its next try. Counts may outnumber sleepers (a popper that leaves
// after its token was taken leaves a spare count: one spurious wake-up), never the reverse.

// Wakes one waiting popper after a push (the count is read seq_cst: it pairs with the popper
// raising it before its last try).
inline void LfSignalItem(HANDLE hItems, std::atomic<int32_t>* pWaiting) {
  if (!hItems) return;
  int32_t n = pWaiting->load(std::memory_order_seq_cst);
  while (n > 0) {
    if (pWaiting->compare_exchange_weak(n, n - 1, std::memory_order_seq_cst, std::memory_order_seq_cst)) {
      LfReleaseSemaphore(hItems, 1);
      return;
    }
  }
}
// A popper that leaves takes back a token if one is left (else its token became a count).
inline void LfLeaveWaiting(std::atomic<int32_t>* pWaiting) {
  int32_t n = pWaiting->load(std::memory_order_seq_cst);
  while (n > 0 && !pWaiting->compare_exchange_weak(n, n - 1, std::memory_order_seq_cst, std::memory_order_seq_cst)) {
  }
}
// The pop loop of the containers with an item semaphore: one try, then
// (blocking form) spin and wait on the semaphore. The token is put in before
// the last try, so an item pushed after that try wakes the popper.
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
    pWaiting->fetch_add(1, std::memory_order_seq_cst);  // woken: the token was used up
  }
  LfLeaveWaiting(pWaiting);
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
