// Treiber stack over 32-bit node indices. The top is one 64-bit (index, version)
// word: pops bump the version, pushes keep it, so a pop based on a stale top
// fails even when the same node is back on top.
#include "core/lockfree/LfStack.h"

#include <immintrin.h>

#include <new>

#include "core/lockfree/LfCommon.h"
#include "core/lockfree/LfNodePool.h"
#include "win32/sync.h"

namespace {
constexpr uint32_t kMagic = 0x4C665374;  // "LfSt"

// Elimination slots: a push that loses the swap of the top offers its item in a slot while it
// backs off, and a pop that loses it looks for offers while it backs off. Such a pair meets off
// the top's line and is linearised at the hand-over: the push, then at once the pop. Only swaps
// that failed come here, so a lone thread never touches the slots.
//
// A slot's state word is (sequence << 2) | kind. A pusher claims an empty slot (kind 0 to 1),
// stores the item, and offers it (kind 2, release). A popper reads the item of an offer, then
// swaps the offer to taken (kind 3); the sequence, raised by every claim, makes a swap based on an
// earlier offer of the same slot fail. The pusher withdraws an offer by swapping it back to empty,
// or, finding it taken, empties the slot itself.
//
// Back-off here is measured in time-stamp ticks, not in pauses: a pause costs from a few to some
// tens of nanoseconds depending on the processor.
constexpr uint32_t kSlots = 4;
constexpr uint64_t kEmpty = 0, kClaimed = 1, kOffered = 2, kTaken = 3;
//
// An offer stands long (about 12 us at 2.7 GHz): with shorter offers (1.5 and 6 us) four threads
// pushing and popping at once met less often and took 1.3 to 1.7 times as long. The price is a
// push that no pop meets: it waits that long after each swap it lost.
constexpr uint64_t kOfferTicks = 32768;
constexpr uint64_t kStepTicks = 16;  // a back-off step
constexpr uint32_t kMaxMask = 255;   // back-off of up to 256 steps (about 1.5 us)
struct alignas(128) EliminationSlot {
  std::atomic<uint64_t> state{0};
  std::atomic<uintptr_t> item{0};
};
}  // namespace

struct LfStack {
  alignas(64) LfPair top{0};
  EliminationSlot aSlots[kSlots];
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

// The end of a back-off of a random number of steps below the mask, and the next mask.
inline uint64_t BackoffEnd(uint32_t* pMask, uint64_t uExtra) {
  const uint64_t now = LfReadTimeStamp();
  const uint64_t end = now + uExtra + ((*pMask & static_cast<uint32_t>(now >> 4)) + 1) * kStepTicks;
  *pMask = *pMask < kMaxMask ? 2 * *pMask + 1 : kMaxMask;
  return end;
}

// Backs off with the item offered in the calling thread's slot meanwhile. True when a popper
// took it.
bool OfferDuringBackoff(LfStack* s, uintptr_t uItem, uint32_t* pMask) {
  const uint64_t end = BackoffEnd(pMask, kOfferTicks);
  EliminationSlot& e = s->aSlots[LfThreadStripe() % kSlots];
  uint64_t st = e.state.load(std::memory_order_relaxed);
  const uint64_t seq = (st >> 2) + 1;
  if ((st & 3) != kEmpty || !e.state.compare_exchange_strong(st, (seq << 2) | kClaimed, std::memory_order_acquire,
                                                             std::memory_order_relaxed)) {
    while (LfReadTimeStamp() < end) _mm_pause();  // the slot is busy: a plain back-off
    return false;
  }
  e.item.store(uItem, std::memory_order_relaxed);
  const uint64_t offer = (seq << 2) | kOffered;
  e.state.store(offer, std::memory_order_release);
  while (e.state.load(std::memory_order_acquire) == offer && LfReadTimeStamp() < end) _mm_pause();
  uint64_t exp = offer;
  if (e.state.compare_exchange_strong(exp, seq << 2, std::memory_order_acquire, std::memory_order_acquire))
    return false;  // withdrawn: nobody came
  e.state.store(seq << 2, std::memory_order_release);  // taken (kind 3): the slot is free again
  return true;
}

// The item of an offer in any slot, the calling thread's first.
bool TakeOffer(LfStack* s, uint32_t uFirst, uintptr_t* pItem) {
  for (uint32_t k = 0; k < kSlots; ++k) {
    EliminationSlot& e = s->aSlots[(uFirst + k) % kSlots];
    uint64_t st = e.state.load(std::memory_order_acquire);
    if ((st & 3) != kOffered) continue;
    const uintptr_t item = e.item.load(std::memory_order_relaxed);
    if (e.state.compare_exchange_strong(st, (st & ~uint64_t(3)) | kTaken, std::memory_order_acq_rel,
                                        std::memory_order_relaxed)) {
      *pItem = item;
      return true;
    }
  }
  return false;
}

// Backs off looking for an offer meanwhile. True with its item.
bool TakeDuringBackoff(LfStack* s, uint32_t* pMask, uintptr_t* pItem) {
  const uint64_t end = BackoffEnd(pMask, 0);
  const uint32_t first = LfThreadStripe();
  do {
    if (TakeOffer(s, first, pItem)) return true;
    _mm_pause();
  } while (LfReadTimeStamp() < end);
  return false;
}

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
    if (uintptr_t item; TakeDuringBackoff(s, &mask, &item)) {
      *pGot = true;
      if (ppItem) *ppItem = reinterpret_cast<void*>(item);
      return item ? LF_OK : LF_E_POP_FAILED;
    }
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
    if (OfferDuringBackoff(s, reinterpret_cast<uintptr_t>(pItem), &mask)) {
      s->pool.Release(idx);
      return LF_OK;
    }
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
