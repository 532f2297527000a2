// Reader-writer locks of the lock pool. Waiting writers go before new readers;
// a woken waiter re-checks the lock and waits again when it cannot take it, so
// a surplus or stray signal only costs an extra check. A lock holds a borrowed
// slot exactly while its waiter counts are nonzero: the slot is attached by
// the swap that counts the first waiter and detached by the one that removes
// the last.
#include "core/lockfree/LfLockPool.h"

#include <new>

#include "core/lockfree/LfCommon.h"
#include "core/lockfree/LfNodePool.h"
#include "win32/sync.h"

namespace {

constexpr uint32_t kMagic = 0x4C66506C;  // "LfPl"
constexpr uint32_t kReaders = 0x7FFF;
constexpr uint32_t kUpgrade = 0x8000;
constexpr uint32_t kWriter = 0x10000;
constexpr uint32_t kWaitWriter = 0x20000;
constexpr uint32_t kWaitReaders = 0x7FFF;
constexpr uint32_t kSpin = 0x8000;
constexpr int kSlotShift = 17;
constexpr uint32_t kMaxSlots = 0x7FFF;  // slot + 1 fits in 15 bits
constexpr int kSlotChunk = 128;
constexpr int kMaxLockBlocks = 4096;

inline uint32_t St(uint64_t w) { return static_cast<uint32_t>(w); }
inline uint32_t Wt(uint64_t w) { return static_cast<uint32_t>(w >> 32); }
inline uint64_t Mk(uint32_t s, uint32_t wt) { return uint64_t(s) | (uint64_t(wt) << 32); }
inline uint32_t SlotOf(uint32_t wt) { return wt >> kSlotShift; }  // slot + 1, 0 none
inline uint32_t WaitWriters(uint32_t s) { return s >> 17; }

struct Slot {
  HANDLE hReaders;  // semaphore
  HANDLE hWriter;   // auto-reset event
  uint32_t uIndex;
  std::atomic<uint32_t> uNextFree;
};

}  // namespace

struct LfLockPool {
  int32_t nOwnerMode = -1;  // -1 none, 0 owners, 1 owners with re-entry
  std::atomic<uint32_t> uSlotCount{0};
  std::atomic<Slot*> aSlotChunks[(kMaxSlots + kSlotChunk) / kSlotChunk] = {};
  LfPair freeSlots{0};  // (slot + 1, version)
  LfPair freeLocks{0};  // (lock index + 1, version)
  std::atomic<int32_t> nFreeLocks{0};
  std::atomic<uint32_t> uLockBlocks{0};
  std::atomic<LfLock*> aLockBlocks[kMaxLockBlocks] = {};
  void* aLockBlockRaw[kMaxLockBlocks] = {};
  std::atomic<int64_t> bytes{0};
  std::atomic<int32_t> nLocks{0};
  int32_t nBlockSize = 16;
  std::atomic<uint32_t> magic{0};
  void* pRaw = nullptr;
  LfAllocator alloc{};
  LfAllocator* pAlloc = nullptr;
  LfLockPoolParams* pOptions = nullptr;
  LfLockPoolParams options{};
  uint32_t uFlags = 0;
};

namespace {

inline bool Valid(const LfLockPool* p) { return p && p->magic.load(std::memory_order_acquire) == kMagic; }

Slot* SlotAt(LfLockPool* p, uint32_t i) { return &p->aSlotChunks[i / kSlotChunk].load(std::memory_order_acquire)[i % kSlotChunk]; }

// A new slot, or null when the pool has no more.
Slot* CreateSlot(LfLockPool* p) {
  uint32_t i = p->uSlotCount.load();
  do {
    if (i >= kMaxSlots) return nullptr;
  } while (!p->uSlotCount.compare_exchange_weak(i, i + 1));
  std::atomic<Slot*>& chunk = p->aSlotChunks[i / kSlotChunk];
  if (!chunk.load(std::memory_order_acquire)) {
    void* mem = LfAlloc(p->pAlloc, sizeof(Slot) * kSlotChunk, &p->bytes);
    if (!mem) return nullptr;
    Slot* fresh = static_cast<Slot*>(mem);
    for (int k = 0; k < kSlotChunk; ++k) new (&fresh[k]) Slot{nullptr, nullptr, 0, {0}};
    Slot* expected = nullptr;
    if (!chunk.compare_exchange_strong(expected, fresh)) LfFree(p->pAlloc, mem, &p->bytes);
  }
  Slot* s = SlotAt(p, i);
  s->uIndex = i;
  s->hReaders = LfCreateSemaphore();
  s->hWriter = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  return s;
}

void PushSlot(LfLockPool* p, uint32_t i) {
  Slot* s = SlotAt(p, i);
  uint64_t top = p->freeSlots.load(std::memory_order_relaxed);
  for (;;) {
    s->uNextFree.store(LfPairIndex(top), std::memory_order_relaxed);
    if (p->freeSlots.compare_exchange_weak(top, LfPairMake(i + 1, LfPairVersion(top) + 1), std::memory_order_release,
                                           std::memory_order_relaxed))
      return;
  }
}

// Slot index + 1, or 0 when none can be had.
uint32_t TakeSlot(LfLockPool* p) {
  uint64_t top = p->freeSlots.load(std::memory_order_acquire);
  while (LfPairIndex(top)) {
    uint32_t link = SlotAt(p, LfPairIndex(top) - 1)->uNextFree.load(std::memory_order_relaxed);
    if (p->freeSlots.compare_exchange_weak(top, LfPairMake(link, LfPairVersion(top) + 1), std::memory_order_acq_rel,
                                           std::memory_order_acquire))
      return LfPairIndex(top);
  }
  Slot* s = CreateSlot(p);
  return s && s->hReaders && s->hWriter ? s->uIndex + 1 : 0;
}

LfLock* LockAt(LfLockPool* p, uint32_t i) {
  return p->aLockBlocks[i / p->nBlockSize].load(std::memory_order_acquire) + i % p->nBlockSize;
}

void PushLock(LfLockPool* p, uint32_t i) {
  LfLock* l = LockAt(p, i);
  uint64_t top = p->freeLocks.load(std::memory_order_relaxed);
  for (;;) {
    l->uOwner.store(LfPairIndex(top), std::memory_order_relaxed);
    if (p->freeLocks.compare_exchange_weak(top, LfPairMake(i + 1, LfPairVersion(top) + 1), std::memory_order_release,
                                           std::memory_order_relaxed))
      break;
  }
  p->nFreeLocks.fetch_add(1);
}

bool AddLockBlock(LfLockPool* p) {
  uint32_t k = p->uLockBlocks.load();
  do {
    if (k >= kMaxLockBlocks) return false;
  } while (!p->uLockBlocks.compare_exchange_weak(k, k + 1));
  void* raw = nullptr;
  void* mem = LfAllocAligned(p->pAlloc, sizeof(LfLock) * p->nBlockSize + 15, &raw, &p->bytes);
  if (!mem) return false;
  auto a = (reinterpret_cast<uintptr_t>(mem) + 15) & ~uintptr_t(15);
  auto* locks = reinterpret_cast<LfLock*>(a);
  for (int i = 0; i < p->nBlockSize; ++i) new (&locks[i]) LfLock();
  p->aLockBlockRaw[k] = raw;
  p->aLockBlocks[k].store(locks, std::memory_order_release);
  p->nLocks.fetch_add(p->nBlockSize);
  for (int i = 0; i < p->nBlockSize; ++i) PushLock(p, k * p->nBlockSize + i);
  return true;
}

int32_t Wait(LfLockPool* p, HANDLE h) {
  const LfLockPoolParams& o = p->options;
  return LfPoolWait(h, o.pfnWait, o.pWaitContext, o.nTimeout, (p->uFlags & LF_LOCK_ALERTABLE) != 0, LF_E_TIMEOUT);
}

// After a swap that may have unblocked waiters: readers go when no writer holds
// or waits, else one writer is woken when the lock is free of readers.
void WakeAfter(LfLockPool* p, uint64_t w) {
  uint32_t s = St(w), wt = Wt(w), slot = SlotOf(wt);
  if (!slot) return;
  Slot* sl = SlotAt(p, slot - 1);
  if (WaitWriters(s) == 0) {
    if (!(s & kWriter) && (wt & kWaitReaders)) LfReleaseSemaphore(sl->hReaders, static_cast<int32_t>(wt & kWaitReaders));
  } else if (!(s & kWriter) && (s & kReaders) == 0) {
    SetEvent(sl->hWriter);
  }
}

// New words with the waiter counts changed; detaches the slot (returned in
// *pFreed) when no waiter is left.
uint64_t WithWaiters(uint64_t w, uint32_t s, uint32_t wt, uint32_t* pFreed) {
  *pFreed = 0;
  if (WaitWriters(s) == 0 && (wt & kWaitReaders) == 0) {
    *pFreed = SlotOf(wt);
    wt &= ~(kSpin | (~0u << kSlotShift));
  }
  return Mk(s, wt);
}

enum class Kind { kReader, kWriter, kUpgrader };

// Can the words be taken by a fresh acquisition of this kind? Returns the new words.
bool FreshTake(Kind k, uint64_t w, uint64_t* pNew) {
  uint32_t s = St(w);
  if (k == Kind::kReader) {
    if ((s & kWriter) || WaitWriters(s) || (s & kReaders) == kReaders) return false;
    *pNew = w + 1;
    return true;
  }
  bool onlyWaiting = (s & ~(~0u << 17)) == 0 && (Wt(w) & kSpin);
  if (s != 0 && !onlyWaiting) return false;
  *pNew = Mk(s | kWriter, Wt(w));
  return true;
}

// Waits as a counted waiter (the counting swap is done) until the lock is taken.
int32_t WaitCounted(LfLockPool* p, Kind k, LfLock* l, uint32_t slot) {
  Slot* sl = SlotAt(p, slot - 1);
  for (;;) {
    int32_t r = Wait(p, k == Kind::kReader ? sl->hReaders : sl->hWriter);
    uint64_t w = l->uWords.load();
    for (;;) {
      uint32_t s = St(w), wt = Wt(w), freed = 0;
      uint64_t nw;
      if (r != 0) {  // give up: leave the waiter count
        if (k == Kind::kReader) wt -= 1;
        else s -= kWaitWriter;
        if (k == Kind::kUpgrader) s &= ~kUpgrade;
        nw = WithWaiters(w, s, wt, &freed);
      } else if (k == Kind::kReader) {
        if ((s & kWriter) || WaitWriters(s)) break;
        nw = WithWaiters(w, s + 1, wt - 1, &freed);
      } else {
        bool free = !(s & kWriter) && (s & kReaders) == 0;
        if (!free || (k == Kind::kWriter && (s & kUpgrade))) {
          // Keep the waiting upgrader from being left asleep.
          if (s & kUpgrade) SetEvent(sl->hWriter);
          break;
        }
        s = (s - kWaitWriter) | kWriter;
        if (k == Kind::kUpgrader) s &= ~kUpgrade;
        nw = WithWaiters(w, s, wt, &freed);
      }
      if (l->uWords.compare_exchange_weak(w, nw)) {
        if (freed) PushSlot(p, freed - 1);
        if (r != 0) {
          WakeAfter(p, nw);  // waiters held back by this one may go now
          return r;
        }
        return LF_OK;
      }
    }
  }
}

// Counts the caller as a waiter of kind k (taking the lock instead when it
// became free) and waits.
int32_t WaitFor(LfLockPool* p, Kind k, LfLock* l) {
  uint32_t spare = 0;  // a slot taken for a swap that failed
  uint64_t w = l->uWords.load();
  for (;;) {
    uint64_t nw;
    if (k != Kind::kUpgrader && FreshTake(k, w, &nw)) {
      if (l->uWords.compare_exchange_weak(w, nw)) {
        if (spare) PushSlot(p, spare - 1);
        return LF_OK;
      }
      continue;
    }
    uint32_t s = St(w), wt = Wt(w);
    if (k == Kind::kReader) {
      wt += 1;
    } else {
      s += kWaitWriter;
      if (k == Kind::kUpgrader) s = (s - 1) | kUpgrade;  // the caller's read lock goes
    }
    if (p->uFlags & LF_LOCK_SPIN) wt |= kSpin;
    uint32_t slot = SlotOf(wt);
    if (!slot) {
      if (!spare) spare = TakeSlot(p);
      if (!spare) return LF_E_OUTOFMEMORY;
      slot = spare;
      wt |= slot << kSlotShift;
    }
    nw = Mk(s, wt);
    if (l->uWords.compare_exchange_weak(w, nw)) {
      if (spare && spare != slot) PushSlot(p, spare - 1);
      if (k == Kind::kUpgrader) WakeAfter(p, nw);  // the last other reader may be gone already
      return WaitCounted(p, k, l, slot);
    }
  }
}

int32_t AcquireRw(LfLockPool* p, Kind k, bool tryOnly, LfLock* l) {
  uint32_t mask = 0;
  bool mp = LfMultiprocessor();
  for (int round = 0;; ++round) {
    uint64_t w = l->uWords.load(), nw;
    if (FreshTake(k, w, &nw)) {
      if (l->uWords.compare_exchange_weak(w, nw)) return LF_OK;
      continue;
    }
    if (tryOnly) return LF_E_TIMEOUT;
    if (p->options.nTimeout == 0 && mp && !(Wt(w) & kSpin)) return LF_E_TIMEOUT;
    if (!mp || round >= 1000) break;
    mask = LfBackoff(mask);
  }
  return WaitFor(p, k, l);
}

void SetOwner(LfLockPool* p, LfLock* l) {
  if (p->nOwnerMode >= 0) {
    l->uOwner.store(GetCurrentThreadId(), std::memory_order_relaxed);
    l->uRecursion.store(0, std::memory_order_relaxed);
  }
}

bool OwnedByMe(LfLockPool* p, LfLock* l) {
  return p->nOwnerMode >= 0 && (St(l->uWords.load()) & kWriter) &&
         l->uOwner.load(std::memory_order_relaxed) == GetCurrentThreadId();
}

}  // namespace

int32_t LfLockPoolCreate(LfLockPoolParams* pParams, LfLockPool** ppPool) {
  LfEnsureProcessorMode();
  if (!ppPool) return LF_E_INVALIDARG;
  *ppPool = nullptr;
  if (pParams && pParams->uSize != kLfLockPoolParamsSize) return LF_E_INVALIDARG;
  LfLockPool* p = nullptr;  // no creation record: the default allocator
  if (int32_t r = LfNewHandle(nullptr, &p); r != LF_OK) return r;
  uint32_t flags = pParams ? pParams->uFlags : 0;
  p->uFlags = flags;
  p->nOwnerMode = (flags & LF_LOCK_RECURSIVE) ? 1 : (flags & LF_LOCK_OWNERS) ? 0 : -1;
  int32_t block = pParams ? pParams->nBlockSize : 16;
  p->nBlockSize = block < 16 ? 16 : (block > 256 ? 256 : block);
  if (pParams && (flags & (LF_LOCK_CAN_WAIT | LF_LOCK_SPIN | LF_LOCK_ALERTABLE))) {
    p->options = *pParams;
    p->pOptions = &p->options;
  } else {
    p->options = {flags, p->nBlockSize, nullptr, 0, nullptr, kLfLockPoolParamsSize};
  }
  p->magic.store(kMagic, std::memory_order_release);
  *ppPool = p;
  return LF_OK;
}

int32_t LfLockPoolDestroy(LfLockPool* p) {
  LfEnsureProcessorMode();
  if (!p || p->magic.exchange(0) != kMagic) return LF_E_INVALIDARG;
  uint32_t slots = p->uSlotCount.load();
  for (uint32_t i = 0; i < slots; ++i) {
    Slot* s = SlotAt(p, i);
    if (s->hReaders) CloseHandle(s->hReaders);
    if (s->hWriter) CloseHandle(s->hWriter);
  }
  for (auto& c : p->aSlotChunks)
    if (Slot* s = c.load()) LfFree(p->pAlloc, s, &p->bytes);
  uint32_t blocks = p->uLockBlocks.load();
  for (uint32_t k = 0; k < blocks && k < kMaxLockBlocks; ++k)
    if (p->aLockBlockRaw[k]) LfFree(p->pAlloc, p->aLockBlockRaw[k], &p->bytes);
  LfDeleteHandle(p);
  return LF_OK;
}

int32_t LfLockPoolAllocLock(LfLockPool* p, LfLock** ppLock) {
  LfEnsureProcessorMode();
  if (!Valid(p) || !ppLock) return LF_E_INVALIDARG;
  *ppLock = nullptr;
  for (;;) {
    uint64_t top = p->freeLocks.load(std::memory_order_acquire);
    while (LfPairIndex(top)) {
      uint32_t i = LfPairIndex(top) - 1;
      uint32_t link = LockAt(p, i)->uOwner.load(std::memory_order_relaxed);
      if (p->freeLocks.compare_exchange_weak(top, LfPairMake(link, LfPairVersion(top) + 1), std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
        p->nFreeLocks.fetch_sub(1);
        LfLock* l = LockAt(p, i);
        LfLockInit(p, l);
        *ppLock = l;
        return LF_OK;
      }
    }
    if (!AddLockBlock(p)) return LF_E_OUTOFMEMORY;
  }
}

int32_t LfLockPoolFreeLock(LfLockPool* p, LfLock* l) {
  LfEnsureProcessorMode();
  if (!Valid(p) || !l || (reinterpret_cast<uintptr_t>(l) & 15)) return LF_E_INVALIDARG;
  if (l->uWords.load() != 0) return LF_E_INVALIDARG;
  uint32_t blocks = p->uLockBlocks.load();
  for (uint32_t k = 0; k < blocks && k < kMaxLockBlocks; ++k) {
    LfLock* b = p->aLockBlocks[k].load(std::memory_order_acquire);
    if (b && l >= b && l < b + p->nBlockSize) {
      PushLock(p, k * p->nBlockSize + static_cast<uint32_t>(l - b));
      return LF_OK;
    }
  }
  return LF_E_INVALIDARG;  // not a record of this pool
}

int32_t LfLockInit(LfLockPool* p, LfLock* l) {
  if (!Valid(p) || !l) return LF_E_INVALIDARG;
  l->uWords.store(0);
  l->uOwner.store(0);
  l->uRecursion.store(0);
  return LF_OK;
}

int32_t LfLockAcquire(LfLockPool* p, int32_t nMode, LfLock* l) {
  LfEnsureProcessorMode();
  if (!Valid(p) || !l) return LF_E_INVALIDARG;
  bool tryOnly = (nMode & LF_LOCK_TRY) || !(p->uFlags & LF_LOCK_CAN_WAIT);
  int32_t m = nMode & ~LF_LOCK_TRY;
  switch (m) {
    case LF_LOCK_SHARED:
    case LF_LOCK_EXCLUSIVE: {
      if (OwnedByMe(p, l)) {
        if (p->nOwnerMode == 0) return LF_E_LOCK_REENTRY;
        if (m == LF_LOCK_EXCLUSIVE) {
          l->uRecursion.fetch_add(1, std::memory_order_relaxed);
        } else {
          l->uWords.fetch_add(1);  // a reader beside the caller's own write lock
        }
        return LF_OK;
      }
      int32_t r = AcquireRw(p, m == LF_LOCK_SHARED ? Kind::kReader : Kind::kWriter, tryOnly, l);
      if (r == LF_OK && m == LF_LOCK_EXCLUSIVE) SetOwner(p, l);
      return r;
    }
    case LF_LOCK_DOWNGRADE: {
      uint64_t w = l->uWords.load();
      for (;;) {
        if (!(St(w) & kWriter)) return LF_E_LOCK_NOT_HELD;
        if (p->nOwnerMode >= 0) {
          if (l->uOwner.load(std::memory_order_relaxed) != GetCurrentThreadId()) return LF_E_LOCK_NOT_HELD;
          if (l->uRecursion.load(std::memory_order_relaxed) > 0) return LF_E_LOCK_UPGRADE_REFUSED;
          l->uOwner.store(0, std::memory_order_relaxed);
        }
        uint64_t nw = Mk((St(w) & ~kWriter) + 1, Wt(w));
        if (l->uWords.compare_exchange_weak(w, nw)) {
          WakeAfter(p, nw);
          return LF_OK;
        }
      }
    }
    case LF_LOCK_UPGRADE:
    case LF_LOCK_UPGRADE_NOW: {
      uint64_t w = l->uWords.load();
      for (;;) {
        uint32_t s = St(w);
        if ((s & kWriter) || (s & kReaders) == 0) return LF_E_LOCK_UPGRADE_REFUSED;
        if (s & kUpgrade) return LF_E_LOCK_UPGRADE_PENDING;
        if ((s & kReaders) == 1) {
          if (l->uWords.compare_exchange_weak(w, Mk((s - 1) | kWriter, Wt(w)))) {
            SetOwner(p, l);
            return LF_OK;
          }
          continue;
        }
        if (m == LF_LOCK_UPGRADE_NOW) return LF_E_LOCK_UPGRADE_REFUSED;
        if (tryOnly) return LF_E_TIMEOUT;
        break;
      }
      // The caller's read lock is given up for the pending upgrade; if the wait
      // fails the caller holds nothing.
      int32_t r = WaitFor(p, Kind::kUpgrader, l);
      if (r == LF_OK) SetOwner(p, l);
      return r;
    }
    default:
      return LF_E_INVALIDARG;
  }
}

int32_t LfLockRelease(LfLockPool* p, int32_t nMode, LfLock* l) {
  LfEnsureProcessorMode();
  if (!Valid(p) || !l) return LF_E_INVALIDARG;
  if (nMode == LF_LOCK_SHARED) {
    uint64_t w = l->uWords.load();
    for (;;) {
      if ((St(w) & kReaders) == 0) return LF_E_LOCK_NOT_HELD;
      if (l->uWords.compare_exchange_weak(w, w - 1)) break;
    }
    if (((St(w) - 1) & kReaders) == 0) WakeAfter(p, w - 1);
    return LF_OK;
  }
  if (nMode != LF_LOCK_EXCLUSIVE) return LF_E_LOCK_BAD_MODE;
  uint64_t w = l->uWords.load();
  if (!(St(w) & kWriter)) return LF_E_LOCK_NOT_HELD;
  if (p->nOwnerMode >= 0) {
    if (l->uOwner.load(std::memory_order_relaxed) != GetCurrentThreadId()) return LF_E_LOCK_NOT_HELD;
    uint32_t rec = l->uRecursion.load(std::memory_order_relaxed);
    if (rec > 0) {
      l->uRecursion.store(rec - 1, std::memory_order_relaxed);
      return LF_OK;
    }
    l->uOwner.store(0, std::memory_order_relaxed);
  }
  for (;;) {
    if (!(St(w) & kWriter)) return LF_E_LOCK_NOT_HELD;
    uint64_t nw = Mk(St(w) & ~kWriter, Wt(w));
    if (l->uWords.compare_exchange_weak(w, nw)) {
      WakeAfter(p, nw);
      return LF_OK;
    }
  }
}

int32_t LfLockPoolReserveSlots(LfLockPool* p, int32_t nCount) {
  LfEnsureProcessorMode();
  if (!Valid(p)) return LF_E_INVALIDARG;
  while (static_cast<int32_t>(p->uSlotCount.load()) < nCount) {
    Slot* s = CreateSlot(p);
    if (!s || !s->hReaders || !s->hWriter) return LF_E_FAIL;
    PushSlot(p, s->uIndex);
  }
  return LF_OK;
}

int32_t LfLockPoolReserveLocks(LfLockPool* p, int32_t nCount) {
  LfEnsureProcessorMode();
  if (!Valid(p)) return LF_E_INVALIDARG;
  while (p->nFreeLocks.load() < nCount)
    if (!AddLockBlock(p)) return LF_E_FAIL;
  return LF_OK;
}

int32_t LfLockPoolGetSlotCount(LfLockPool* p, int32_t* pCount) {
  if (!Valid(p) || !pCount) return LF_E_INVALIDARG;
  *pCount = static_cast<int32_t>(p->uSlotCount.load());
  return LF_OK;
}

int32_t LfLockPoolGetMemoryUsage(LfLockPool* p, int64_t* pBytes) {
  if (!Valid(p) || !pBytes) return LF_E_INVALIDARG;
  *pBytes = p->bytes.load();
  return LF_OK;
}

int32_t LfLockPoolGetLockCount(LfLockPool* p, int32_t* pCount) {
  if (!Valid(p) || !pCount) return LF_E_INVALIDARG;
  *pCount = p->nLocks.load();
  return LF_OK;
}
