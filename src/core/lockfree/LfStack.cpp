// Treiber stack over 32-bit node indices. The top is one 64-bit (index, version)
// word: pops bump the version, pushes keep it, so a pop based on a stale top
// fails even when the same node is back on top.
#include "core/lockfree/LfStack.h"

#include <new>

#include "core/lockfree/LfCommon.h"
#include "core/lockfree/LfNodePool.h"
#include "win32/sync.h"

namespace {
constexpr uint32_t kMagic = 0x4C665374;  // "LfSt"
}

struct LfStack {
  alignas(64) LfPair top{0};
  alignas(128) LfNodePool pool;
  std::atomic<int32_t> waitingPoppers{0};
  HANDLE hItems = nullptr;
  std::atomic<int64_t> bytes{0};
  std::atomic<uint32_t> magic{0};
  void* pRaw = nullptr;
  LfAllocator* pAlloc = nullptr;
  LfWaitOptions* pOptions = nullptr;
  LfAllocator alloc{};
  LfWaitOptions options{};
};

namespace {

inline bool Valid(const LfStack* s) { return s && s->magic.load(std::memory_order_acquire) == kMagic; }

int32_t PopOnce(LfStack* s, void** ppItem, bool* pGot) {
  *pGot = false;
  uint64_t top = s->top.load(std::memory_order_acquire);
  uint32_t idx;
  uint32_t mask = 0;
  for (;;) {
    idx = LfPairIndex(top);
    if (idx == 0) return LF_E_POP_FAILED;
    uint32_t next = LfPairIndex(s->pool.Resolve(idx)->next.load(std::memory_order_relaxed));
    if (s->top.compare_exchange_weak(top, LfPairMake(next, LfPairVersion(top) + 1), std::memory_order_acq_rel,
                                     std::memory_order_acquire))
      break;
    // Colliding threads fall out of step instead of retrying in lockstep.
    mask = LfBackoff(mask) & kLfStackBackoffCap;
    top = s->top.load(std::memory_order_acquire);
  }
  uintptr_t item = s->pool.Resolve(idx)->value.load(std::memory_order_relaxed);
  s->pool.Release(idx);
  *pGot = true;
  if (ppItem) *ppItem = reinterpret_cast<void*>(item);
  return item ? LF_OK : LF_E_POP_FAILED;
}

int32_t PopBlocking(LfStack* s, void** ppItem) {
  return LfPopWait(s->pOptions, s->hItems, &s->waitingPoppers, [&] {
    bool got;
    PopOnce(s, ppItem, &got);
    return got;
  });
}

void FreeHandle(LfStack* s) {
  if (s->hItems) CloseHandle(s->hItems);
  s->pool.Destroy();
  LfDeleteHandle(s);
}

}  // namespace

int32_t LfStackCreate(LfCreateParams* pParams, LfStack** ppStack) {
  LfEnsureProcessorMode();
  if (!ppStack) return LF_E_INVALIDARG;
  *ppStack = nullptr;
  LfStack* s = nullptr;
  if (int32_t r = LfNewHandle(pParams, &s); r != LF_OK) return r;

  int32_t block = LfClampBlockSize(pParams);
  int32_t limit = pParams ? pParams->nItemLimit : 0;
  if (limit > 0xFFFFFFE) limit = 0xFFFFFFE;
  if (limit > 0 && limit < block) block = limit;
  s->pool.Init(s->pAlloc, &s->bytes, block, limit > 0 ? limit : -1);

  uint32_t flags = pParams ? pParams->uFlags : 0;
  if (pParams && LfNeedsOptions(pParams)) {
    LfCopyWaitOptions(pParams, &s->options);
    s->pOptions = &s->options;
  }
  bool ok = true;
  if (flags & LF_QUEUE_BLOCKING_POP) ok = (s->hItems = LfCreateSemaphore()) != nullptr;
  if (ok && (flags & LF_QUEUE_BLOCKING_PUSH) && limit > 0) ok = (s->pool.m_hSpace = LfCreateSemaphore()) != nullptr;
  uint32_t first = ok ? s->pool.TakeBlock() : 0;
  if (!first) {
    FreeHandle(s);
    return LF_E_OUTOFMEMORY;
  }
  s->pool.PushFree(first);
  // One below the free nodes: a bounded blocking stack holds limit - 1 items.
  if (s->pool.m_hSpace) s->pool.m_nFreeCount.fetch_sub(1);
  s->magic.store(kMagic, std::memory_order_release);
  *ppStack = s;
  return LF_OK;
}

int32_t LfStackDestroy(LfStack* s) {
  LfEnsureProcessorMode();
  if (!s || s->magic.exchange(0) != kMagic) return 1;
  FreeHandle(s);
  return 1;
}

int32_t LfStackPush(LfStack* s, void* pItem) {
  LfEnsureProcessorMode();
  if (!Valid(s)) return LF_E_INVALIDARG;
  int32_t r = LF_E_PUSH_FAILED;
  uint32_t idx = s->pool.Acquire(s->pOptions, &r);
  if (!idx) return r;
  LfPoolNode* n = s->pool.Resolve(idx);
  n->value.store(reinterpret_cast<uintptr_t>(pItem), std::memory_order_relaxed);
  uint64_t top = s->top.load(std::memory_order_relaxed);
  uint32_t mask = 0;
  for (;;) {
    n->next.store(LfPairMake(LfPairIndex(top), 0), std::memory_order_relaxed);
    // seq_cst: pairs with the popper's raise of the waiting count.
    if (s->top.compare_exchange_weak(top, LfPairMake(idx, LfPairVersion(top)), std::memory_order_seq_cst,
                                     std::memory_order_relaxed))
      break;
    mask = LfBackoff(mask) & kLfStackBackoffCap;
    top = s->top.load(std::memory_order_relaxed);
  }
  LfSignalItem(s->hItems, &s->waitingPoppers);
  return LF_OK;
}

int32_t LfStackPop(LfStack* s, void** ppItem) {
  LfEnsureProcessorMode();
  if (!Valid(s)) return LF_E_INVALIDARG;
  if (s->pOptions && (s->pOptions->uFlags & LF_QUEUE_BLOCKING_POP) && s->hItems) return PopBlocking(s, ppItem);
  bool got;
  return PopOnce(s, ppItem, &got);
}

bool LfStackIsEmpty(LfStack* s) {
  LfEnsureProcessorMode();
  if (!Valid(s)) return true;
  return LfPairIndex(s->top.load(std::memory_order_acquire)) == 0;
}

int32_t LfStackGetMemoryUsage(LfStack* s, int64_t* pBytes) {
  LfEnsureProcessorMode();
  if (!Valid(s) || !pBytes) return LF_E_INVALIDARG;
  int64_t b = s->bytes.load();
  *pBytes = Valid(s) ? b : -1;
  return LF_OK;
}

int32_t LfStackGetReserved(LfStack* s, int32_t* pValue) {
  LfEnsureProcessorMode();
  if (!Valid(s) || !pValue) return LF_E_INVALIDARG;
  *pValue = 0;
  return LF_OK;
}

int32_t LfStackVisit(LfStack* s, void* pContext, LfQueueVisitCallback pfnVisit) {
  LfEnsureProcessorMode();
  if (!Valid(s) || !pfnVisit) return LF_E_INVALIDARG;
  uint32_t idx = LfPairIndex(s->top.load(std::memory_order_acquire));
  while (idx) {
    LfPoolNode* n = s->pool.Resolve(idx);
    DWORD r = pfnVisit(pContext, reinterpret_cast<void*>(n->value.load(std::memory_order_relaxed)), n);
    if (r) return LfHresultFromWin32(static_cast<int32_t>(r));
    idx = LfPairIndex(n->next.load(std::memory_order_relaxed));
  }
  return LF_OK;
}
