// Michael-Scott queue over nodes addressed by 32-bit indices. Head, tail, the
// free-node stack and every node's next link are (index, version) pairs in one
// 64-bit word, so they never tear and a recycled node fails stale swaps. Nodes
// live in blocks that are freed only when the queue is destroyed, so a thread
// that reads a node another thread just unlinked still reads valid memory.
#include "core/lockfree/LfQueue.h"

#include <cstring>
#include <new>

#include "core/lockfree/LfCommon.h"
#include "core/lockfree/LfNodePool.h"
#include "win32/sync.h"

namespace {

constexpr uint32_t kMagic = 0x4C665175;  // "LfQu"
constexpr int kSegments = 32;

struct alignas(32) LfNode {  // never straddles a cache line
  std::atomic<uint64_t> next;    // (index, 31-bit version)
  std::atomic<uintptr_t> item1;  // while free: the free-stack link (an index)
  std::atomic<uintptr_t> item2;
};

}  // namespace

// The three swapped pairs each get a line pair of their own (the handle is
// 128-byte aligned), so producers, consumers and node recycling do not fight
// over one cache line; the read-mostly fields follow.
struct LfQueue {
  alignas(128) LfPair tail{0};
  alignas(128) LfPair head{0};
  // The free-node stack, in stripes (see LfNodePool.h); bounded queues use stripe 0 only.
  alignas(128) LfFreeStripe aFree[kLfFreeStripes];
  uint32_t uStripeMask = 0;
  alignas(128) std::atomic<int32_t> freeCount{0};
  HANDLE hSpace = nullptr;
  std::atomic<int32_t> waitingPoppers{0};
  HANDLE hItems = nullptr;
  LfBlockList blocks{nullptr};
  int32_t nBlockSize = 0;
  std::atomic<int32_t> budget{-1};
  std::atomic<int32_t> totalNodes{0};
  std::atomic<int64_t> bytes{0};
  std::atomic<uint32_t> magic{0};
  void* pRaw = nullptr;
  LfAllocator* pAlloc = nullptr;
  LfWaitOptions* pOptions = nullptr;
  LfAllocator alloc{};
  LfWaitOptions options{};
  // Block table: block k holds indices 1 + (k << uShift) onwards; segment s has
  // 2^s entries for the blocks with k + 1 in [2^s, 2^(s+1)).
  uint32_t uShift = 0;
  std::atomic<uint32_t> nextBlock{0};
  std::atomic<std::atomic<LfNode*>*> aSegments[kSegments] = {};
};

namespace {

inline LfNode* Resolve(const LfQueue* q, uint32_t idx) {
  uint32_t i = idx - 1;
  uint32_t kp = (i >> q->uShift) + 1;
  int s = 31 - __builtin_clz(kp);
  std::atomic<LfNode*>* seg = q->aSegments[s].load(std::memory_order_acquire);
  return seg[kp - (1u << s)].load(std::memory_order_acquire) + (i & ((1u << q->uShift) - 1));
}

inline bool Valid(const LfQueue* q) { return q && q->magic.load(std::memory_order_acquire) == kMagic; }

inline std::atomic<uintptr_t>& FreeLink(const LfQueue* q, uint32_t idx) { return Resolve(q, idx)->item1; }

// Chains of other stripes shorter than this are left to their owners while a new block can be had:
// a consumer's freed nodes then move to a producer a chain at a time, not one by one.
constexpr uint32_t kMinSteal = 16;

// A free node; uMinSteal as LfStripedPop.
uint32_t PopFree(LfQueue* q, uint32_t uMinSteal = 0) {
  return LfStripedPop(
      q->aFree, q->uStripeMask, [q](uint32_t i) -> std::atomic<uintptr_t>& { return FreeLink(q, i); }, uMinSteal);
}

// Pushes one freed node onto the caller's stripe, with its chain-length hint.
void PushFreeNode(LfQueue* q, uint32_t idx) {
  LfFreePushCounted(&q->aFree[LfThreadStripe() & q->uStripeMask].top, idx,
                    [q](uint32_t i) -> std::atomic<uintptr_t>& { return FreeLink(q, i); });
}

// Pushes the chain first..last (already linked through item1) onto the caller's stripe.
void PushFreeChain(LfQueue* q, uint32_t first, uint32_t last) {
  LfFreePushChain(&q->aFree[LfThreadStripe() & q->uStripeMask].top, first, last,
                  [q](uint32_t i) -> std::atomic<uintptr_t>& { return FreeLink(q, i); });
}

bool EnsureSegment(LfQueue* q, int s) {
  if (q->aSegments[s].load(std::memory_order_acquire)) return true;
  size_t n = size_t(1) << s;
  void* p = LfAlloc(q->pAlloc, static_cast<ptrdiff_t>(n * sizeof(std::atomic<LfNode*>)), &q->bytes);
  if (!p) return false;
  auto* seg = static_cast<std::atomic<LfNode*>*>(p);
  for (size_t i = 0; i < n; ++i) new (&seg[i]) std::atomic<LfNode*>(nullptr);
  std::atomic<LfNode*>* expected = nullptr;
  if (!q->aSegments[s].compare_exchange_strong(expected, seg, std::memory_order_acq_rel)) LfFree(q->pAlloc, p, &q->bytes);
  return true;
}

// Claims up to one block of nodes from the budget, allocates it and pushes all
// nodes but one onto the free stack. Returns the kept node's index, 0 on failure.
uint32_t TakeBlock(LfQueue* q) {
  int32_t claim;
  int32_t b = q->budget.load(std::memory_order_relaxed);
  for (;;) {
    if (b == 0) return 0;
    if (b < 0) {
      claim = q->nBlockSize;
      break;
    }
    claim = b < q->nBlockSize ? b : q->nBlockSize;
    if (q->budget.compare_exchange_weak(b, b - claim, std::memory_order_relaxed)) break;
  }
  uint32_t k = q->nextBlock.fetch_add(1, std::memory_order_relaxed);
  uint64_t kp = uint64_t(k) + 1;
  if (kp >= (uint64_t(1) << (32 - q->uShift))) {  // index space used up
    q->budget.store(0);
    return 0;
  }
  int s = 63 - __builtin_clzll(kp);
  if (!EnsureSegment(q, s)) {
    q->budget.store(0);
    return 0;
  }
  void* mem = LfAllocBlock(q->pAlloc, &q->blocks, &q->bytes, size_t(claim) * sizeof(LfNode));
  if (!mem) {
    q->budget.store(0);  // never try to grow again
    return 0;
  }
  auto* nodes = static_cast<LfNode*>(mem);
  uint32_t base = 1 + (k << q->uShift);
  for (int32_t i = 0; i < claim; ++i) {
    new (&nodes[i]) LfNode();
    nodes[i].next.store(0, std::memory_order_relaxed);
    nodes[i].item1.store(i + 1 < claim ? base + i + 1 : 0, std::memory_order_relaxed);
    nodes[i].item2.store(0, std::memory_order_relaxed);
  }
  q->aSegments[s].load(std::memory_order_acquire)[kp - (uint64_t(1) << s)].store(nodes, std::memory_order_release);
  q->totalNodes.fetch_add(claim, std::memory_order_relaxed);
  if (claim > 1) PushFreeChain(q, base + 1, base + claim - 1);
  if (q->hSpace) {
    int32_t old = q->freeCount.fetch_add(claim);
    if (old < -1) {
      int32_t waiters = -old - 1;
      int32_t n = claim - 1 < waiters ? claim - 1 : waiters;
      if (n > 0) LfReleaseSemaphore(q->hSpace, n);
    }
  }
  return base;
}

void Enqueue(LfQueue* q, uint32_t idx, uintptr_t item) {
  LfNode* n = Resolve(q, idx);
  n->item1.store(item, std::memory_order_relaxed);
  n->item2.store(0, std::memory_order_relaxed);
  uint32_t ver = ((LfPairVersion(n->next.load(std::memory_order_relaxed)) & 0x7FFFFFFFu) + 1) & 0x7FFFFFFFu;
  n->next.store(LfPairMake(0, ver), std::memory_order_relaxed);
  uint64_t t;
  for (;;) {
    t = q->tail.load(std::memory_order_acquire);
    LfNode* tn = Resolve(q, LfPairIndex(t));
    uint64_t next = tn->next.load(std::memory_order_acquire);
    if (t != q->tail.load(std::memory_order_acquire)) continue;
    if (LfPairIndex(next) != 0) {
      q->tail.compare_exchange_strong(t, LfPairMake(LfPairIndex(next), LfPairVersion(t) + 1));
      continue;
    }
    uint32_t nv = (LfPairVersion(next) + 1) & 0x7FFFFFFFu;
    // seq_cst: pairs with the popper's raise of the waiting count (see LfPopWait).
    if (tn->next.compare_exchange_strong(next, LfPairMake(idx, nv), std::memory_order_seq_cst)) break;
  }
  q->tail.compare_exchange_strong(t, LfPairMake(idx, LfPairVersion(t) + 1));
  LfSignalItem(q->hItems, &q->waitingPoppers);
}

int32_t PushImpl(LfQueue* q, uintptr_t item) {
  const LfWaitOptions* o = q->pOptions;
  bool blocking = o && (o->uFlags & LF_QUEUE_BLOCKING_PUSH) && q->hSpace;
  uint32_t idx = 0;
  if (q->hSpace) {
    if (q->freeCount.fetch_sub(1) > 0) idx = PopFree(q);
  } else {
    idx = PopFree(q, kMinSteal);
  }
  if (!idx) idx = TakeBlock(q);
  if (!idx && !q->hSpace) idx = PopFree(q);  // no new block: any free node
  if (!idx && !blocking) {
    if (q->hSpace) q->freeCount.fetch_add(1);
    return LF_E_PUSH_FAILED;
  }
  if (!idx) {
    bool spin = LfMultiprocessor() && (o->uFlags & LF_QUEUE_SPIN_PUSH);
    uint32_t mask = 0;
    if (spin) {
      for (int i = 0; i < 1000 && !idx; ++i) {
        mask = LfBackoff(mask);
        idx = PopFree(q);
      }
    }
    while (!idx) {
      if (spin) mask = LfBackoff(mask);
      int32_t r = LfPoolWait(q->hSpace, o->pfnPushWait, o->pPushWaitContext, o->nPushTimeout,
                             (o->uFlags & LF_QUEUE_ALERTABLE_PUSH) != 0, LF_E_PUSH_FAILED);
      if (r != 0) {
        q->freeCount.fetch_add(1);
        return r;
      }
      idx = PopFree(q);
    }
  }
  Enqueue(q, idx, item);
  return LF_OK;
}

int32_t PopNonBlocking(LfQueue* q, void** ppItem) {
  uint32_t mask = 0;
  uint64_t h;
  uintptr_t item;
  uint32_t nextIdx;
  for (;;) {
    h = q->head.load(std::memory_order_seq_cst);
    uint64_t next = Resolve(q, LfPairIndex(h))->next.load(std::memory_order_seq_cst);
    nextIdx = LfPairIndex(next);
    if (nextIdx == 0) {
      // The head had no successor while it was the head: empty. The tail, which
      // pushers write, is not read on this path, so polling an empty queue stays cheap.
      if (h == q->head.load(std::memory_order_acquire)) return LF_E_POP_FAILED;
      continue;
    }
    LfNode* pNext = Resolve(q, nextIdx);
    // Nodes are linked only behind the tail node, so the last node is the tail or its successor.
    // With a node behind the successor the tail is past the head and is not read: pops from a
    // queue holding two items or more stay off the line that every push swaps.
    if (LfPairIndex(pNext->next.load(std::memory_order_acquire)) != 0) {
      // Head unchanged: its successor and the successor's link were read while h was the head.
      if (h != q->head.load(std::memory_order_acquire)) continue;
    } else {
      uint64_t t = q->tail.load(std::memory_order_acquire);
      // Head unchanged since its first read: next and tail were both read while
      // h was the head (versions only grow).
      if (h != q->head.load(std::memory_order_acquire)) continue;
      if (LfPairIndex(h) == LfPairIndex(t)) {  // tail lags behind
        q->tail.compare_exchange_strong(t, LfPairMake(nextIdx, LfPairVersion(t) + 1));
        continue;
      }
    }
    item = pNext->item1.load(std::memory_order_relaxed);
    if (q->head.compare_exchange_strong(h, LfPairMake(nextIdx, LfPairVersion(h) + 1), std::memory_order_acq_rel))
      break;
    // Poppers that lost the head fall out of step instead of retrying in lockstep.
    mask = LfBackoff(mask) & kLfSwapBackoffCap;
  }
  // The old dummy goes back to the free stack; the successor is the new dummy.
  PushFreeNode(q, LfPairIndex(h));
  if (q->hSpace && q->freeCount.fetch_add(1) < 0) LfReleaseSemaphore(q->hSpace, 1);
  if (ppItem) *ppItem = reinterpret_cast<void*>(item);
  return LF_OK;
}

// Empty when the head had no successor while it was the head. The tail, which pushers write, is
// not read: polling an empty queue stays off the pushers' lines.
bool IsEmptyNow(const LfQueue* q, std::memory_order order) {
  for (;;) {
    uint64_t h = q->head.load(order);
    uint64_t next = Resolve(q, LfPairIndex(h))->next.load(order);
    if (h == q->head.load(std::memory_order_acquire)) return LfPairIndex(next) == 0;
  }
}

void FreeQueue(LfQueue* q) {
  if (q->hItems) CloseHandle(q->hItems);
  if (q->hSpace) CloseHandle(q->hSpace);
  LfFreeBlocks(&q->blocks, q->pAlloc, &q->bytes);
  for (auto& s : q->aSegments)
    if (auto* p = s.load()) LfFree(q->pAlloc, p, &q->bytes);
  LfDeleteHandle(q);
}

int32_t PopBlocking(LfQueue* q, void** ppItem) {
  return LfPopWait(q->pOptions, q->hItems, &q->waitingPoppers, [&] { return PopNonBlocking(q, ppItem) == LF_OK; });
}

}  // namespace

int32_t LfQueueCreate(LfCreateParams* pParams, LfQueue** ppQueue) {
  LfEnsureProcessorMode();
  if (!ppQueue) return LF_E_INVALIDARG;
  *ppQueue = nullptr;
  LfQueue* q = nullptr;
  if (int32_t r = LfNewHandle(pParams, &q); r != LF_OK) return r;

  int32_t block = LfClampBlockSize(pParams);
  int32_t limit = pParams ? pParams->nItemLimit : 0;
  if (limit >= 0x7FFFFFF) limit = 0x7FFFFFE;
  if (limit > 0) {
    if (limit < block) block = limit;
    q->budget.store(limit);
  } else {
    q->budget.store(-1);
  }
  q->nBlockSize = block;
  q->uStripeMask = limit > 0 ? 0 : kLfFreeStripes - 1;
  while ((1u << q->uShift) < static_cast<uint32_t>(block)) ++q->uShift;

  uint32_t flags = pParams ? pParams->uFlags : 0;
  if (pParams && LfNeedsOptions(pParams)) {
    LfCopyWaitOptions(pParams, &q->options);
    q->pOptions = &q->options;
  }
  bool ok = true;
  if (flags & LF_QUEUE_BLOCKING_POP) ok = (q->hItems = LfCreateSemaphore()) != nullptr;
  if (ok && (flags & LF_QUEUE_BLOCKING_PUSH) && limit > 0) ok = (q->hSpace = LfCreateSemaphore()) != nullptr;
  uint32_t dummy = ok ? TakeBlock(q) : 0;
  if (!dummy) {
    FreeQueue(q);
    return LF_E_OUTOFMEMORY;
  }
  Resolve(q, dummy)->next.store(0, std::memory_order_relaxed);
  q->head.store(LfPairMake(dummy, 0), std::memory_order_relaxed);
  q->tail.store(LfPairMake(dummy, 0), std::memory_order_relaxed);
  if (q->hSpace) q->freeCount.fetch_sub(1);
  q->magic.store(kMagic, std::memory_order_release);
  *ppQueue = q;
  return LF_OK;
}

int32_t LfQueueDestroy(LfQueue* q) {
  LfEnsureProcessorMode();
  if (!q || q->magic.exchange(0) != kMagic) return 1;
  FreeQueue(q);
  return 1;
}

int32_t LfQueuePush(LfQueue* q, void* pItem) {
  LfEnsureProcessorMode();
  if (!Valid(q)) return LF_E_INVALIDARG;
  return PushImpl(q, reinterpret_cast<uintptr_t>(pItem));
}

int32_t LfQueuePop(LfQueue* q, void** ppItem) {
  LfEnsureProcessorMode();
  if (!Valid(q)) return LF_E_INVALIDARG;
  if (q->pOptions && (q->pOptions->uFlags & LF_QUEUE_BLOCKING_POP) && q->hItems) return PopBlocking(q, ppItem);
  return PopNonBlocking(q, ppItem);
}

int32_t LfQueueTryPop(LfQueue* q, void** ppItem) {
  LfEnsureProcessorMode();
  if (!Valid(q)) return LF_E_INVALIDARG;
  return PopNonBlocking(q, ppItem);
}

int32_t LfQueueWaitForItem(LfQueue* q, DWORD dwTimeout) {
  LfEnsureProcessorMode();
  if (!Valid(q) || !q->hItems) return LF_E_INVALIDARG;
  // The token goes in before the test (the pop wait's order), so a push after the test wakes us.
  q->waitingPoppers.fetch_add(1, std::memory_order_seq_cst);
  if (!IsEmptyNow(q, std::memory_order_seq_cst)) {
    LfLeaveWaiting(&q->waitingPoppers);
    return LF_OK;
  }
  const int32_t r = LfWait(q->hItems, dwTimeout, FALSE);
  if (r == LF_OK) return LF_OK;  // the push that released the count took the token
  LfLeaveWaiting(&q->waitingPoppers);
  return r == static_cast<int32_t>(kLfWaitTimeout) ? LF_E_TIMEOUT : r;
}

bool LfQueueIsEmpty(LfQueue* q) {
  LfEnsureProcessorMode();
  if (!Valid(q)) return true;
  return IsEmptyNow(q, std::memory_order_acquire);
}

int32_t LfQueueGetMemoryUsage(LfQueue* q, int64_t* pBytes) {
  LfEnsureProcessorMode();
  if (!Valid(q) || !pBytes) return LF_E_INVALIDARG;
  *pBytes = q->bytes.load();
  return LF_OK;
}

int32_t LfQueueGetReserved(LfQueue* q, int32_t* pValue) {
  LfEnsureProcessorMode();
  if (!Valid(q) || !pValue) return LF_E_INVALIDARG;
  *pValue = 0;
  return LF_OK;
}

int32_t LfQueueVisit(LfQueue* q, void* pContext, LfQueueVisitCallback pfnVisit) {
  LfEnsureProcessorMode();
  if (!Valid(q) || !pfnVisit) return LF_E_INVALIDARG;
  uint32_t idx = LfPairIndex(Resolve(q, LfPairIndex(q->head.load()))->next.load());
  while (idx) {
    LfNode* n = Resolve(q, idx);
    DWORD r = pfnVisit(pContext, reinterpret_cast<void*>(n->item1.load(std::memory_order_relaxed)), n);
    if (r) return LfHresultFromWin32(static_cast<int32_t>(r));
    idx = LfPairIndex(n->next.load());
  }
  return LF_OK;
}

int32_t LfCompareUnsigned(uintptr_t a, uintptr_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int32_t LfQueueOwner::Create(LfCreateParams* pParams) {
  if (pParams) pParams->uSize = kLfCreateParamsSize;
  return LfQueueCreate(pParams, &m_hQueue);
}

void* LfQueueOwner::Pop() {
  void* p = nullptr;
  return LfQueuePop(m_hQueue, &p) == LF_OK ? p : nullptr;
}

bool LfQueueOwner::IsEmpty() const { return !m_hQueue || LfQueueIsEmpty(m_hQueue); }

void LfQueueOwner::Destroy() {
  if (m_hQueue) {
    LfQueueDestroy(m_hQueue);
    m_hQueue = nullptr;
  }
}
