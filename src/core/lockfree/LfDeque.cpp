// Chase-Lev deque. Top and bottom are 64-bit counters (index in the low word,
// carry in the high word), so they never wrap into each other; top moves only
// by compare-and-swap, so an item is taken exactly once. Grown-out rings stay
// alive until destroy: a thief may still read a slot of any older ring.
#include "core/lockfree/LfDeque.h"

#include <mutex>
#include <new>

#include "core/lockfree/LfCommon.h"
#include "core/lockfree/LfNodePool.h"
#include "win32/sync.h"

namespace {
constexpr uint32_t kMagic = 0x4C664471;  // "LfDq"
constexpr uint32_t kMaxRing = 0x1FFFFFFE;

struct Ring {
  uint32_t uSize;  // a power of two
  std::atomic<uintptr_t>* pSlots;
  void* pRaw;
  Ring* pRetired;  // the ring this one replaced
};
}  // namespace

struct LfDeque {
  alignas(64) std::atomic<uint64_t> top{0};
  alignas(64) std::atomic<uint64_t> bottom{0};
  std::atomic<Ring*> ring{nullptr};
  alignas(64) HANDLE hNonEmpty = nullptr;
  std::atomic<bool> bEventSet{false};  // changed only under eventLock, with the event
  std::mutex eventLock;
  uint32_t uMaxRing = 0;  // 0: no limit
  std::atomic<int64_t> bytes{0};
  std::atomic<uint32_t> magic{0};
  void* pRaw = nullptr;
  LfAllocator* pAlloc = nullptr;
  LfWaitOptions* pOptions = nullptr;
  LfAllocator alloc{};
  LfWaitOptions options{};
};

namespace {

inline bool Valid(const LfDeque* d) { return d && d->magic.load(std::memory_order_acquire) == kMagic; }

Ring* NewRing(LfDeque* d, uint32_t size) {
  void* raw = nullptr;
  size_t n = sizeof(Ring) + size_t(size) * sizeof(std::atomic<uintptr_t>);
  void* mem = LfAllocAligned(d->pAlloc, n, &raw, &d->bytes);
  if (!mem) return nullptr;
  auto* r = new (mem) Ring{size, reinterpret_cast<std::atomic<uintptr_t>*>(static_cast<Ring*>(mem) + 1), raw, nullptr};
  for (uint32_t i = 0; i < size; ++i) new (&r->pSlots[i]) std::atomic<uintptr_t>(0);
  return r;
}

void FreeRings(LfDeque* d) {
  Ring* r = d->ring.exchange(nullptr);
  while (r) {
    Ring* older = r->pRetired;
    LfFree(d->pAlloc, r->pRaw, &d->bytes);
    r = older;
  }
}

// The flag and the event change together under the lock, so outside it the flag
// tells the event's state. A push stores bottom, then reads the flag: a clear
// flag makes it set both; a set flag can only be cleared later by a reset that
// then sees the pushed item below and sets both again.
void SetNonEmpty(LfDeque* d) {
  std::lock_guard<std::mutex> lock(d->eventLock);
  if (d->bEventSet.load(std::memory_order_seq_cst)) return;
  d->bEventSet.store(true, std::memory_order_seq_cst);
  SetEvent(d->hNonEmpty);
}

// Clears the event when the deque is empty; sets it again if an item slipped
// in meanwhile, so a push is never left without a set event.
void ResetIfEmpty(LfDeque* d) {
  if (!d->hNonEmpty) return;
  std::lock_guard<std::mutex> lock(d->eventLock);
  d->bEventSet.store(false, std::memory_order_seq_cst);
  ResetEvent(d->hNonEmpty);
  if (static_cast<int64_t>(d->bottom.load(std::memory_order_seq_cst) - d->top.load(std::memory_order_seq_cst)) > 0) {
    d->bEventSet.store(true, std::memory_order_seq_cst);
    SetEvent(d->hNonEmpty);
  }
}

bool StealOnce(LfDeque* d, uintptr_t* pItem) {
  for (;;) {
    uint64_t t = d->top.load(std::memory_order_seq_cst);
    uint64_t b = d->bottom.load(std::memory_order_seq_cst);
    if (static_cast<int64_t>(b - t) < 1) return false;
    Ring* r = d->ring.load(std::memory_order_acquire);
    uintptr_t item = r->pSlots[t & (r->uSize - 1)].load(std::memory_order_relaxed);
    if (d->top.compare_exchange_strong(t, t + 1, std::memory_order_seq_cst)) {
      *pItem = item;
      return true;
    }
  }
}

}  // namespace

int32_t LfDequeCreate(LfCreateParams* pParams, LfDeque** ppDeque) {
  LfEnsureProcessorMode();
  if (!ppDeque) return LF_E_INVALIDARG;
  *ppDeque = nullptr;
  LfDeque* d = nullptr;
  if (int32_t r = LfNewHandle(pParams, &d); r != LF_OK) return r;

  uint32_t size = LfNextPowerOfTwo(static_cast<uint32_t>(LfClampBlockSize(pParams)));
  int32_t limit = pParams ? pParams->nItemLimit : 0;
  d->uMaxRing = limit <= 0 ? 0 : (static_cast<uint32_t>(limit) > kMaxRing ? kMaxRing : static_cast<uint32_t>(limit));
  if (pParams && LfNeedsOptions(pParams)) {
    LfCopyWaitOptions(pParams, &d->options);
    d->pOptions = &d->options;
  }
  bool ok = true;
  if (pParams && (pParams->uFlags & LF_QUEUE_BLOCKING_POP))
    ok = (d->hNonEmpty = CreateEventA(nullptr, TRUE, FALSE, nullptr)) != nullptr;
  Ring* r = ok ? NewRing(d, size) : nullptr;
  if (!r) {
    if (d->hNonEmpty) CloseHandle(d->hNonEmpty);
    LfDeleteHandle(d);
    return LF_E_OUTOFMEMORY;
  }
  d->ring.store(r);
  d->magic.store(kMagic, std::memory_order_release);
  *ppDeque = d;
  return LF_OK;
}

int32_t LfDequeDestroy(LfDeque* d) {
  LfEnsureProcessorMode();
  if (!d || d->magic.exchange(0) != kMagic) return 1;
  if (d->hNonEmpty) CloseHandle(d->hNonEmpty);
  FreeRings(d);
  LfDeleteHandle(d);
  return 1;
}

int32_t LfDequePush(LfDeque* d, void* pItem) {
  LfEnsureProcessorMode();
  if (!Valid(d)) return LF_E_INVALIDARG;
  uint64_t b = d->bottom.load(std::memory_order_relaxed);
  uint64_t t = d->top.load(std::memory_order_seq_cst);
  Ring* r = d->ring.load(std::memory_order_relaxed);
  if (b - t >= r->uSize - 1) {
    uint32_t size = r->uSize * 2;
    if (r->uSize > 0x40000000u || (d->uMaxRing && size > d->uMaxRing)) return LF_E_PUSH_FAILED;
    Ring* g = NewRing(d, size);
    if (!g) return LF_E_PUSH_FAILED;
    for (uint64_t i = t; i != b; ++i)
      g->pSlots[i & (size - 1)].store(r->pSlots[i & (r->uSize - 1)].load(std::memory_order_relaxed),
                                      std::memory_order_relaxed);
    g->pRetired = r;
    d->ring.store(g, std::memory_order_release);
    r = g;
  }
  r->pSlots[b & (r->uSize - 1)].store(reinterpret_cast<uintptr_t>(pItem), std::memory_order_relaxed);
  d->bottom.store(b + 1, std::memory_order_seq_cst);
  if (d->hNonEmpty && !d->bEventSet.load(std::memory_order_seq_cst)) SetNonEmpty(d);
  return LF_OK;
}

int32_t LfDequePop(LfDeque* d, void** ppItem) {
  LfEnsureProcessorMode();
  if (!Valid(d)) return LF_E_INVALIDARG;
  uint64_t b = d->bottom.load(std::memory_order_relaxed) - 1;
  d->bottom.store(b, std::memory_order_seq_cst);
  uint64_t t = d->top.load(std::memory_order_seq_cst);
  int64_t left = static_cast<int64_t>(b - t);
  if (left < 0) {
    d->bottom.store(b + 1, std::memory_order_seq_cst);
    ResetIfEmpty(d);
    return LF_E_POP_FAILED;
  }
  Ring* r = d->ring.load(std::memory_order_relaxed);
  uintptr_t item = r->pSlots[b & (r->uSize - 1)].load(std::memory_order_relaxed);
  if (left > 0) {
    if (ppItem) *ppItem = reinterpret_cast<void*>(item);
    return LF_OK;
  }
  // The last item: race the thieves for it on top.
  uint64_t expected = t;  // a failed swap overwrites its expected value
  bool won = d->top.compare_exchange_strong(expected, t + 1, std::memory_order_seq_cst);
  d->bottom.store(t + 1, std::memory_order_seq_cst);
  ResetIfEmpty(d);
  if (!won) return LF_E_POP_FAILED;
  if (ppItem) *ppItem = reinterpret_cast<void*>(item);
  return LF_OK;
}

int32_t LfDequeSteal(LfDeque* d, void** ppItem) {
  LfEnsureProcessorMode();
  if (!Valid(d)) return LF_E_INVALIDARG;
  uintptr_t item;
  for (;;) {
    if (StealOnce(d, &item)) {
      if (ppItem) *ppItem = reinterpret_cast<void*>(item);
      return LF_OK;
    }
    if (!d->hNonEmpty) return LF_E_POP_FAILED;
    ResetIfEmpty(d);
    const LfWaitOptions* o = d->pOptions;
    int32_t w = o ? LfPoolWait(d->hNonEmpty, o->pfnPopWait, o->pPopWaitContext, o->nPopTimeout,
                               (o->uFlags & LF_QUEUE_SPIN_POP) != 0, LF_E_POP_FAILED)
                  : LF_E_POP_FAILED;
    if (w != 0) return LF_E_POP_FAILED;
  }
}

int32_t LfDequeGetRingSize(LfDeque* d, uint32_t* pSize) {
  LfEnsureProcessorMode();
  if (!Valid(d) || !pSize) return LF_E_INVALIDARG;
  *pSize = d->ring.load()->uSize;
  return LF_OK;
}
