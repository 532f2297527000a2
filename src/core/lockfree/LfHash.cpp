// Hash table: a fixed array of buckets, each the dummy node of its own sorted
// chain (see LfChain.h). All buckets share one node pool.
#include <new>

#include "core/lockfree/LfChain.h"
#include "core/lockfree/LfCommon.h"
#include "core/lockfree/LfList.h"
#include "win32/sync.h"

namespace {
// Marks a live handle: Valid compares against it, and destroy swaps it for 0.
constexpr uint32_t kMagic = 0x4C464854;  // "LFHT"
// Upper limit for the requested count. With 4-byte entries the bucket array stays near 1 GB, so
// its byte size still fits a 32-bit size_t.
constexpr uint32_t kMaxBuckets = 0xFFFFFFF;
}  // namespace

// The table's handle. The chain points at the pool inside this same record, so the record must
// stay at its address while in use. The pool and the bucket array both charge their memory to
// bytes.
struct LfHashTable {
  alignas(128) LfNodePool pool;
  uint32_t* pBuckets = nullptr;  // dummy index per bucket
  uint32_t uBucketCount = 0;
  std::atomic<int32_t> waitingPoppers{0};
  std::atomic<int32_t> itemCount{0};
  HANDLE hItems = nullptr;
  std::atomic<int64_t> bytes{0};
  std::atomic<uint32_t> magic{0};
  void* pRaw = nullptr;
  void* pBucketsRaw = nullptr;
  LfAllocator* pAlloc = nullptr;
  LfChainOptions* pOptions = nullptr;
  LfAllocator alloc{};
  LfChainOptions options{};
  LfChain chain{};
};

namespace {

inline bool Valid(const LfHashTable* t) { return t && t->magic.load(std::memory_order_acquire) == kMagic; }

// Maps a key to the dummy node that starts its chain, not to a bucket number. Insert and remove
// both come through here, so a key is looked for in the chain it was put in, provided the hash
// gives the same answer each time.
inline uint32_t Bucket(const LfHashTable* t, uintptr_t key) {
  // A custom hash may answer out of range; keep it inside the array.
  return t->pBuckets[t->options.pfnHash(key, t->uBucketCount) % t->uBucketCount];
}

// Serves destroy and the failure paths of create, so the semaphore and the bucket array may not
// exist yet. The handle goes last because the pool, the allocator pointer and the byte counter
// live in it.
void FreeTable(LfHashTable* t) {
  if (t->hItems) CloseHandle(t->hItems);
  t->pool.Destroy();
  if (t->pBucketsRaw) LfFree(t->pAlloc, t->pBucketsRaw, &t->bytes);
  LfDeleteHandle(t);
}

// Hands LfPopWait one removal attempt as a lambda, whose false result means nothing was found. A
// null ppValue drops the value but still removes the item.
int32_t RemoveImpl(LfHashTable* t, bool byKey, uintptr_t key, void** ppValue) {
  return LfPopWait(&t->options.wait, t->hItems, &t->waitingPoppers, [&] {
    uintptr_t v;
    bool got = false;
    if (byKey) {
      got = LfChainRemove(t->chain, Bucket(t, key), true, key, &v);
    } else {
      // Without a key, buckets are tried in array order and the first live node wins. With key 90
      // in bucket 0 and key 5 in bucket 3, 90 comes out first: order holds within a bucket, not
      // across the table.
      for (uint32_t b = 0; b < t->uBucketCount && !got; ++b) got = LfChainRemove(t->chain, t->pBuckets[b], false, 0, &v);
    }
    if (!got) return false;
    t->itemCount.fetch_sub(1, std::memory_order_relaxed);
    if (ppValue) *ppValue = reinterpret_cast<void*>(v);
    return true;
  });
}

}  // namespace

int32_t LfHashTableCreate(LfCreateParams* pParams, LfKeyOps* pKeyOps, int32_t nBucketCount, LfHashTable** ppTable) {
  LfEnsureProcessorMode();
  if (!ppTable) return LF_E_INVALIDARG;
  *ppTable = nullptr;
  if (pKeyOps && pKeyOps->uSize != kLfKeyOpsSize) return LF_E_INVALIDARG;
  if (nBucketCount <= 0 || static_cast<uint32_t>(nBucketCount) > kMaxBuckets) return LF_E_INVALIDARG;
  bool customHash = pKeyOps && pKeyOps->pfnHash;
  // LfDefaultHash masks with count - 1, which reaches every bucket only for a power of two, so a
  // request for 10 becomes 16. A custom hash gets the exact count.
  uint32_t buckets = customHash ? static_cast<uint32_t>(nBucketCount) : LfNextPowerOfTwo(static_cast<uint32_t>(nBucketCount));
  LfHashTable* t = nullptr;
  if (int32_t r = LfNewHandle(pParams, &t); r != LF_OK) return r;

  int32_t block = LfClampBlockSize(pParams);
  int32_t limit = pParams ? pParams->nItemLimit : 0;
  if (limit >= 0x7FFFFFF) limit = 0x7FFFFFE;
  // Every bucket uses up one pool node as its dummy, so a limit below the bucket count cannot
  // work: limit 10 with 16 buckets ends here.
  if (limit > 0 && static_cast<uint32_t>(limit) < buckets) {
    FreeTable(t);
    return LF_E_OUTOFMEMORY;
  }
  t->pool.Init(t->pAlloc, &t->bytes, block, limit > 0 ? limit : -1);

  uint32_t flags = pParams ? pParams->uFlags : 0;
  t->options.pfnCompare = pKeyOps && pKeyOps->pfnCompare ? pKeyOps->pfnCompare : LfCompareUnsigned;
  t->options.pfnHash = customHash ? pKeyOps->pfnHash : LfDefaultHash;
  if (pParams) LfCopyWaitOptions(pParams, &t->options.wait);
  t->pOptions = &t->options;
  t->chain = {&t->pool, t->options.pfnCompare, (flags & LF_UNIQUE_KEYS) != 0};
  t->uBucketCount = buckets;

  bool ok = true;
  if (flags & LF_QUEUE_BLOCKING_POP) ok = (t->hItems = LfCreateSemaphore()) != nullptr;
  if (ok && (flags & LF_QUEUE_BLOCKING_PUSH) && limit > 0) ok = (t->pool.m_hSpace = LfCreateSemaphore()) != nullptr;
  // If a semaphore could not be made, the array stays null and control falls through to the shared
  // failure exit below.
  void* array = ok ? LfAllocAligned(t->pAlloc, size_t(buckets) * sizeof(uint32_t), &t->pBucketsRaw, &t->bytes) : nullptr;
  t->pBuckets = static_cast<uint32_t*>(array);
  // Blocks until every bucket has its dummy; the rest stay free.
  uint32_t made = 0;
  while (t->pBuckets && made < buckets) {
    uint32_t kept = t->pool.TakeBlock();
    if (!kept) break;
    // TakeBlock hands back one node directly. Putting it on the free list lets the inner loop draw
    // every dummy the same way.
    t->pool.PushFree(kept);
    uint32_t idx;
    while (made < buckets && (idx = t->pool.PopFree()) != 0) {
      // Index 0 ends a chain, so each bucket starts out empty.
      t->pool.Resolve(idx)->next.store(0, std::memory_order_relaxed);
      t->pBuckets[made++] = idx;
    }
  }
  if (!t->pBuckets || made < buckets) {
    FreeTable(t);
    return LF_E_OUTOFMEMORY;
  }
  // The dummies are not free nodes; one more keeps the bounded blocking form
  // one below the free nodes, as the other containers.
  if (t->pool.m_hSpace) t->pool.m_nFreeCount.fetch_sub(static_cast<int32_t>(buckets) + 1);
  // Published last: the release store pairs with the acquire load in Valid, so whoever sees the
  // magic also sees the finished table.
  t->magic.store(kMagic, std::memory_order_release);
  *ppTable = t;
  return LF_OK;
}

int32_t LfHashTableDestroy(LfHashTable* t) {
  LfEnsureProcessorMode();
  // The exchange clears the magic before anything is freed and lets just one caller reach
  // FreeTable.
  if (!t || t->magic.exchange(0) != kMagic) return 1;
  FreeTable(t);
  return 1;
}

int32_t LfHashTableInsert(LfHashTable* t, uintptr_t key, void* pValue) {
  LfEnsureProcessorMode();
  if (!Valid(t)) return LF_E_INVALIDARG;
  // The node is linked before the count and the signal, so a popper that wakes can already find
  // it. A full pool or a duplicate under LF_UNIQUE_KEYS returns early and leaves both untouched.
  if (int32_t r = LfChainAdd(t->chain, &t->options.wait, Bucket(t, key), key, pValue); r != LF_OK) return r;
  t->itemCount.fetch_add(1, std::memory_order_relaxed);
  LfSignalItem(t->hItems, &t->waitingPoppers);
  return LF_OK;
}

int32_t LfHashTablePopFirst(LfHashTable* t, void** ppValue) {
  LfEnsureProcessorMode();
  if (!Valid(t)) return LF_E_INVALIDARG;
  return RemoveImpl(t, false, 0, ppValue);
}

int32_t LfHashTableRemove(LfHashTable* t, uintptr_t key, void** ppValue) {
  LfEnsureProcessorMode();
  if (!Valid(t)) return LF_E_INVALIDARG;
  return RemoveImpl(t, true, key, ppValue);
}

// Looks at the buckets one after another, so while other threads insert or remove, the answer is
// no snapshot of a single moment. An invalid handle counts as empty.
bool LfHashTableIsEmpty(LfHashTable* t) {
  LfEnsureProcessorMode();
  if (!Valid(t)) return true;
  for (uint32_t b = 0; b < t->uBucketCount; ++b)
    if (!LfChainIsEmpty(t->chain, t->pBuckets[b])) return false;
  return true;
}

int32_t LfHashTableGetCount(LfHashTable* t, int32_t* pCount) {
  LfEnsureProcessorMode();
  if (!Valid(t) || !pCount) return LF_E_INVALIDARG;
  *pCount = t->itemCount.load();
  return LF_OK;
}

int32_t LfHashTableGetBucketCount(LfHashTable* t, uint32_t* pCount) {
  LfEnsureProcessorMode();
  if (!Valid(t) || !pCount) return LF_E_INVALIDARG;
  *pCount = t->uBucketCount;
  return LF_OK;
}

int32_t LfHashTableGetMemoryUsage(LfHashTable* t, int64_t* pBytes) {
  LfEnsureProcessorMode();
  if (!Valid(t) || !pBytes) return LF_E_INVALIDARG;
  *pBytes = t->bytes.load();
  return LF_OK;
}

int32_t LfHashTableVisit(LfHashTable* t, void* pContext, LfQueueVisitCallback pfnVisit) {
  LfEnsureProcessorMode();
  if (!Valid(t) || !pfnVisit) return LF_E_INVALIDARG;
  for (uint32_t b = 0; b < t->uBucketCount; ++b) {
    // Items arrive bucket by bucket, sorted only within each. A nonzero callback result ends the
    // whole visit, not just this bucket.
    int32_t r = LfChainVisit(t->chain, t->pBuckets[b], pContext, pfnVisit);
    if (r) return r;
  }
  return LF_OK;
}
