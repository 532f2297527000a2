/*
 * Keeps items in singly linked chains sorted by key, changed only by compare-and-swap on (index,
 * version) pairs. Removal takes two steps: a node is first marked in its own next word, which
 * decides who gets the value, then unlinked from its predecessor and given back to the pool.
 * Search does the walking for insert, remove and the empty test, and finishes unlinks that others
 * left behind. The chain functions take any dummy node as their start, so one pool can serve many
 * chains. LfOrderedList wraps a single chain with its pool, options and semaphores; inserts link
 * first and signal afterwards, and removals retry through LfPopWait.
 */
#include "core/lockfree/LfList.h"

#include <new>

#include "core/lockfree/LfChain.h"
#include "core/lockfree/LfCommon.h"
#include "win32/sync.h"

namespace {

constexpr uint32_t kMagic = 0x4C465051;  // "LFPQ"
// Top bit of the version half of a node's next: set means the node itself is removed, not its
// successor. Versions therefore count in 31 bits.
constexpr uint32_t kMark = 0x80000000u;
constexpr uintptr_t kRecycledKey = ~uintptr_t(0);

// Adds one and drops the mark bit, so the result is always unmarked: 0x80000005 gives 6, and
// 0x7FFFFFFF wraps to 0.
inline uint32_t NextVersion(uint64_t pair) { return (LfPairVersion(pair) + 1) & 0x7FFFFFFFu; }
inline bool Marked(uint64_t pair) { return (LfPairVersion(pair) & kMark) != 0; }

// Decides where Search stops. In a chain 10, 20, 20, 30 a search for 20 stops at 30 with kAfter
// and at the first 20 with kAtOrAbove.
enum class Mode {
  kAfter,  // stop at the first key above the search key
  kAtOrAbove,  // stop at the first key at or above it; report an exact match
  kFirst,  // stop at the first live item
};

// The place where Search stopped. predNext and currNext are the exact words read there, and
// callers use them as expected values, so a swap fails if either link has changed since.
struct Found {
  LfPoolNode* pred;
  uint64_t predNext;
  uint32_t curr;  // 0 at the end of the chain
  uint64_t currNext;
  bool exact;
};

// Walks from the dummy, unlinking and recycling marked nodes on the way; any
// change seen under the walk restarts it from the dummy.
void Search(const LfChain& c, uint32_t dummy, uintptr_t key, Mode mode, Found* f) {
retry:
  LfPoolNode* pred = c.pPool->Resolve(dummy);
  uint64_t predNext = pred->next.load(std::memory_order_acquire);
  for (;;) {
    uint32_t curr = LfPairIndex(predNext);
    if (curr == 0) {
      *f = {pred, predNext, 0, 0, false};
      return;
    }
    LfPoolNode* n = c.pPool->Resolve(curr);
    uint64_t currNext = n->next.load(std::memory_order_acquire);
    // Confirms that pred still led to curr after curr's next was read. Without it, currNext could
    // come from a node already unlinked and reused elsewhere.
    if (pred->next.load(std::memory_order_acquire) != predNext) goto retry;
    if (Marked(currNext)) {
      uint64_t unlinked = LfPairMake(LfPairIndex(currNext), NextVersion(predNext));
      // Swings pred past the marked node. If pred was itself marked meanwhile, its next word
      // differs and the swap fails, so nothing is unlinked through a removed node.
      if (!pred->next.compare_exchange_strong(predNext, unlinked, std::memory_order_acq_rel)) goto retry;
      n->key.store(kRecycledKey, std::memory_order_relaxed);
      // Only the thread whose swap unlinked the node releases it, so it returns to the pool once.
      c.pPool->Release(curr);
      // The walk goes on with the value just stored; the old word would fail the next check
      // against pred.
      predNext = unlinked;
      continue;
    }
    if (mode == Mode::kFirst) {
      *f = {pred, predNext, curr, currNext, false};
      return;
    }
    uintptr_t k = n->key.load(std::memory_order_relaxed);
    // The key belongs to this use of the node only while its next is unchanged.
    if (n->next.load(std::memory_order_acquire) != currNext) goto retry;
    int32_t cmp = c.pfnCompare(k, key);
    if ((mode == Mode::kAfter && cmp > 0) || (mode == Mode::kAtOrAbove && cmp >= 0)) {
      *f = {pred, predNext, curr, currNext, cmp == 0};
      return;
    }
    pred = n;
    predNext = currNext;
  }
}

}  // namespace

// Stores key and value before the node is linked, since other threads can read them from then on.
// If no node can be had, the result set by Acquire is passed on; a refused duplicate gives
// LF_E_PUSH_FAILED.
int32_t LfChainAdd(const LfChain& c, const LfWaitOptions* pWait, uint32_t uDummy, uintptr_t uKey, void* pValue) {
  int32_t r = LF_E_PUSH_FAILED;
  uint32_t idx = c.pPool->Acquire(pWait, &r);
  if (!idx) return r;
  LfPoolNode* n = c.pPool->Resolve(idx);
  n->value.store(reinterpret_cast<uintptr_t>(pValue), std::memory_order_relaxed);
  n->key.store(uKey, std::memory_order_relaxed);
  return LfChainInsert(c, uDummy, idx) ? LF_OK : LF_E_PUSH_FAILED;
}

// Takes over uNode, whose key must already be set: the node ends up either linked or, for a
// duplicate in a unique chain, released. Without unique keys, an equal key goes behind those
// already there, so equal keys leave in the order they were linked.
bool LfChainInsert(const LfChain& c, uint32_t uDummy, uint32_t uNode) {
  LfPoolNode* n = c.pPool->Resolve(uNode);
  uintptr_t key = n->key.load(std::memory_order_relaxed);
  Found f;
  for (;;) {
    Search(c, uDummy, key, c.bUnique ? Mode::kAtOrAbove : Mode::kAfter, &f);
    if (c.bUnique && f.exact) {
      c.pPool->Release(uNode);
      return false;
    }
    // Continues the node's old version instead of starting afresh, so a thread still holding a
    // next word from its earlier use fails its swap. This also clears the mark left by the last
    // removal.
    n->next.store(LfPairMake(f.curr, NextVersion(n->next.load(std::memory_order_relaxed))),
                  std::memory_order_release);
    uint64_t linked = LfPairMake(uNode, NextVersion(f.predNext));
    // seq_cst: pairs with the remover's raise of the waiting count.
    if (f.pred->next.compare_exchange_strong(f.predNext, linked, std::memory_order_seq_cst)) return true;
  }
}

// Removes the node with uKey, or the first live one when bByKey is false, in which case uKey is
// ignored. Returns false only when the search finds no such node; losing a race just starts
// another search.
bool LfChainRemove(const LfChain& c, uint32_t uDummy, bool bByKey, uintptr_t uKey, uintptr_t* pValue) {
  Found f;
  LfPoolNode* n;
  uint64_t marked;
  for (;;) {
    Search(c, uDummy, uKey, bByKey ? Mode::kAtOrAbove : Mode::kFirst, &f);
    if (f.curr == 0 || (bByKey && !f.exact)) return false;
    n = c.pPool->Resolve(f.curr);
    // Read before the mark: once marked, another walker may recycle the node at
    // once. The mark swap fails if the node changed since currNext was read.
    uintptr_t value = n->value.load(std::memory_order_relaxed);
    // Keeps the successor index so walkers can still pass through: next (7, version 4) becomes (7,
    // 0x80000005).
    marked = LfPairMake(LfPairIndex(f.currNext), NextVersion(f.currNext) | kMark);
    // The item is removed at this swap. Of several threads after the same node one succeeds, and
    // an insert behind the node fails because its next word has changed.
    if (n->next.compare_exchange_strong(f.currNext, marked, std::memory_order_acq_rel)) {
      if (pValue) *pValue = value;
      break;
    }
  }
  uint64_t unlinked = LfPairMake(LfPairIndex(marked), NextVersion(f.predNext));
  // Unlinks the node directly if pred is unchanged. Success here makes this thread the one that
  // releases it.
  if (f.pred->next.compare_exchange_strong(f.predNext, unlinked, std::memory_order_acq_rel)) {
    n->key.store(kRecycledKey, std::memory_order_relaxed);
    c.pPool->Release(f.curr);
  } else {
    // A walk over the node's position unlinks it (the key is still the node's).
    Search(c, uDummy, n->key.load(std::memory_order_relaxed), Mode::kAfter, &f);
  }
  return true;
}

// Marked nodes do not count as items: Search unlinks them on its way to the first live one.
bool LfChainIsEmpty(const LfChain& c, uint32_t uDummy) {
  Found f;
  Search(c, uDummy, 0, Mode::kFirst, &f);
  return f.curr == 0;
}

// Walks without unlinking anything and skips marked nodes. The next word is read before the
// callback runs, and the walk continues from that copy. A nonzero callback result stops it and is
// returned through LfHresultFromWin32.
int32_t LfChainVisit(const LfChain& c, uint32_t uDummy, void* pContext, LfQueueVisitCallback pfnVisit) {
  uint32_t idx = LfPairIndex(c.pPool->Resolve(uDummy)->next.load(std::memory_order_acquire));
  while (idx) {
    LfPoolNode* n = c.pPool->Resolve(idx);
    uint64_t next = n->next.load(std::memory_order_acquire);
    if (!Marked(next)) {
      DWORD r = pfnVisit(pContext, reinterpret_cast<void*>(n->value.load(std::memory_order_relaxed)), n);
      if (r) return LfHresultFromWin32(static_cast<int32_t>(r));
    }
    idx = LfPairIndex(next);
  }
  return LF_OK;
}

// Takes the high half of a 64-bit multiply-and-add and masks it, so uBucketCount must be a power
// of two. Key 0 leaves just the added constant, whose high half 0xFC2D7230 gives bucket 48 of 64.
uint32_t LfDefaultHash(uintptr_t key, uint32_t uBucketCount) {
  uint64_t h = static_cast<uint64_t>(key) * 0xFAF57CEE85433E40ull + 0xFC2D7230D92F2EACull;
  return static_cast<uint32_t>(h >> 32) & (uBucketCount - 1);
}

// The list's handle. chain points at the pool in the same record, so the record must not move
// while in use.
struct LfOrderedList {
  alignas(128) LfNodePool pool;
  uint32_t uHead = 0;  // the dummy that starts the sorted chain
  std::atomic<int32_t> waitingPoppers{0};
  HANDLE hItems = nullptr;
  std::atomic<int64_t> bytes{0};
  std::atomic<uint32_t> magic{0};
  void* pRaw = nullptr;
  LfAllocator* pAlloc = nullptr;
  LfChainOptions* pOptions = nullptr;
  LfAllocator alloc{};
  LfChainOptions options{};
  LfChain chain{};
};

namespace {

inline bool Valid(const LfOrderedList* l) { return l && l->magic.load(std::memory_order_acquire) == kMagic; }

// Also cleans up after a failed create, when the semaphore may be missing. The handle is deleted
// last because it holds the pool and its byte counter.
void FreeList(LfOrderedList* l) {
  if (l->hItems) CloseHandle(l->hItems);
  l->pool.Destroy();
  LfDeleteHandle(l);
}

// Each attempt takes one node off the single chain; a false result tells LfPopWait that nothing
// was found.
int32_t RemoveImpl(LfOrderedList* l, bool byKey, uintptr_t key, void** ppValue) {
  return LfPopWait(&l->options.wait, l->hItems, &l->waitingPoppers, [&] {
    uintptr_t v;
    if (!LfChainRemove(l->chain, l->uHead, byKey, key, &v)) return false;
    if (ppValue) *ppValue = reinterpret_cast<void*>(v);
    return true;
  });
}

}  // namespace

int32_t LfOrderedListCreate(LfCreateParams* pParams, LfKeyOps* pKeyOps, LfOrderedList** ppList) {
  LfEnsureProcessorMode();
  if (!ppList) return LF_E_INVALIDARG;
  *ppList = nullptr;
  if (pKeyOps && pKeyOps->uSize != kLfKeyOpsSize) return LF_E_INVALIDARG;
  LfOrderedList* l = nullptr;
  if (int32_t r = LfNewHandle(pParams, &l); r != LF_OK) return r;

  int32_t block = LfClampBlockSize(pParams);
  int32_t limit = pParams ? pParams->nItemLimit : 0;
  if (limit >= 0x7FFFFFF) limit = 0x7FFFFFE;
  // Keeps the first block within the limit: a limit of 10 with a block size of 64 gives a block of
  // 10.
  if (limit > 0 && limit < block) block = limit;
  l->pool.Init(l->pAlloc, &l->bytes, block, limit > 0 ? limit : -1);

  uint32_t flags = pParams ? pParams->uFlags : 0;
  l->options.pfnCompare = pKeyOps && pKeyOps->pfnCompare ? pKeyOps->pfnCompare : LfCompareUnsigned;
  l->options.pfnHash = pKeyOps && pKeyOps->pfnHash ? pKeyOps->pfnHash : LfDefaultHash;
  if (pParams) LfCopyWaitOptions(pParams, &l->options.wait);
  l->pOptions = &l->options;
  l->chain = {&l->pool, l->options.pfnCompare, (flags & LF_UNIQUE_KEYS) != 0};

  bool ok = true;
  if (flags & LF_QUEUE_BLOCKING_POP) ok = (l->hItems = LfCreateSemaphore()) != nullptr;
  if (ok && (flags & LF_QUEUE_BLOCKING_PUSH) && limit > 0) ok = (l->pool.m_hSpace = LfCreateSemaphore()) != nullptr;
  // The chain needs a dummy so that every real node has a predecessor to swap on. It comes from
  // the first block, so create fails if that block cannot be allocated.
  uint32_t dummy = ok ? l->pool.TakeBlock() : 0;
  if (!dummy) {
    FreeList(l);
    return LF_E_OUTOFMEMORY;
  }
  l->pool.Resolve(dummy)->next.store(0, std::memory_order_relaxed);
  l->uHead = dummy;
  if (l->pool.m_hSpace) l->pool.m_nFreeCount.fetch_sub(1);
  // Set once everything else is in place; Valid turns callers away until then.
  l->magic.store(kMagic, std::memory_order_release);
  *ppList = l;
  return LF_OK;
}

int32_t LfOrderedListDestroy(LfOrderedList* l) {
  LfEnsureProcessorMode();
  // Null or an already cleared magic is no error: the answer is 1 either way.
  if (!l || l->magic.exchange(0) != kMagic) return 1;
  FreeList(l);
  return 1;
}

int32_t LfOrderedListInsert(LfOrderedList* l, uintptr_t key, void* pValue) {
  LfEnsureProcessorMode();
  if (!Valid(l)) return LF_E_INVALIDARG;
  // On failure no popper is signalled, as nothing was linked.
  if (int32_t r = LfChainAdd(l->chain, &l->options.wait, l->uHead, key, pValue); r != LF_OK) return r;
  LfSignalItem(l->hItems, &l->waitingPoppers);
  return LF_OK;
}

// Takes the item with the lowest key in the order of the compare function.
int32_t LfOrderedListPopFirst(LfOrderedList* l, void** ppValue) {
  LfEnsureProcessorMode();
  if (!Valid(l)) return LF_E_INVALIDARG;
  return RemoveImpl(l, false, 0, ppValue);
}

int32_t LfOrderedListRemove(LfOrderedList* l, uintptr_t key, void** ppValue) {
  LfEnsureProcessorMode();
  if (!Valid(l)) return LF_E_INVALIDARG;
  return RemoveImpl(l, true, key, ppValue);
}

bool LfOrderedListIsEmpty(LfOrderedList* l) {
  LfEnsureProcessorMode();
  if (!Valid(l)) return true;
  return LfChainIsEmpty(l->chain, l->uHead);
}

int32_t LfOrderedListGetMemoryUsage(LfOrderedList* l, int64_t* pBytes) {
  LfEnsureProcessorMode();
  if (!Valid(l) || !pBytes) return LF_E_INVALIDARG;
  *pBytes = l->bytes.load();
  return LF_OK;
}

// Answers 0 for any valid list and result pointer.
int32_t LfOrderedListGetReserved(LfOrderedList* l, int32_t* pValue) {
  LfEnsureProcessorMode();
  if (!Valid(l) || !pValue) return LF_E_INVALIDARG;
  *pValue = 0;
  return LF_OK;
}

int32_t LfOrderedListVisit(LfOrderedList* l, void* pContext, LfQueueVisitCallback pfnVisit) {
  LfEnsureProcessorMode();
  if (!Valid(l) || !pfnVisit) return LF_E_INVALIDARG;
  return LfChainVisit(l->chain, l->uHead, pContext, pfnVisit);
}
