// Michael-Scott queue over nodes addressed by 32-bit indices. Head, tail, the
// free-node stack and every node's next link are (index, version) pairs in one
// 64-bit word, so they never tear and a recycled node fails stale swaps. Nodes
// live in blocks that are freed only when the queue is destroyed, so a thread
// that reads a node another thread just unlinked still reads valid memory.
//
// Unbounded queues keep their items in rings of slots instead (see LfQueueRing): a push claims a
// slot by one swap of the ring's push position and a pop by one swap of its pop position, so an
// item costs two swaps on two words instead of the list's three to five.
#include "core/lockfree/LfQueue.h"

#include <immintrin.h>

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

// A slot of a ring: seq == position + 1 once the item of that position is in. Pops never write
// slots: a slot is free again once the pop position has passed its previous lap.
struct LfQueueSlot {
  std::atomic<uint64_t> seq;
  std::atomic<uintptr_t> item;
};

constexpr uint64_t kRingClosed = uint64_t(1) << 63;  // in enqPos: no more pushes into this ring

// A ring of a power-of-two number of slots, holding one item fewer than it has slots. A push
// that finds it full closes it and moves on to a successor twice its size; pops drain a closed
// ring before they move on, so first-in, first-out order holds across rings. Rings are freed only
// with the queue (they are node blocks), so a thread that reads a ring just left reads valid memory.
struct alignas(128) LfQueueRing {
  alignas(128) std::atomic<uint64_t> enqPos{0};
  alignas(128) std::atomic<uint64_t> deqPos{0};
  // A pop position pushes have seen (never above deqPos): pushes test room against it and read
  // deqPos, the poppers' line, only when it says the ring is full.
  alignas(128) std::atomic<uint64_t> deqSeen{0};
  std::atomic<LfQueueRing*> next{nullptr};
  uint64_t uMask = 0;  // the uMask + 1 slots follow the ring

  // Consecutive positions share lines (spreading them over lines was measured slower).
  LfQueueSlot& Slot(uint64_t pos) { return reinterpret_cast<LfQueueSlot*>(this + 1)[pos & uMask]; }
  const LfQueueSlot& Slot(uint64_t pos) const { return reinterpret_cast<const LfQueueSlot*>(this + 1)[pos & uMask]; }
};

}  // namespace

// The three swapped pairs each get a line pair of their own (the handle is
// 128-byte aligned), so producers, consumers and node recycling do not fight
// over one cache line; the read-mostly fields follow.
struct LfQueue {
  alignas(128) LfPair tail{0};
  alignas(128) std::atomic<LfQueueRing*> tailRing{nullptr};  // unbounded queues: the ring pushed to
  alignas(128) LfPair head{0};
  alignas(128) std::atomic<LfQueueRing*> headRing{nullptr};  // unbounded queues: the ring popped from
  // The free-node stack (only bounded queues use nodes: one stack, so a free node is always found).
  alignas(128) LfPair freeTop{0};
  bool bRings = false;  // unbounded: items in rings, the node list is not used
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

// A free node, 0 when none.
uint32_t PopFree(LfQueue* q) {
  return LfFreePop(&q->freeTop, [q](uint32_t i) -> std::atomic<uintptr_t>& { return FreeLink(q, i); });
}

// Pushes the chain first..last (already linked through item1) onto the free-node stack.
void PushFreeChain(LfQueue* q, uint32_t first, uint32_t last) {
  LfFreePushChain(&q->freeTop, first, last, [q](uint32_t i) -> std::atomic<uintptr_t>& { return FreeLink(q, i); });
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

int32_t RingPush(LfQueue* q, uintptr_t item);
int32_t RingPop(LfQueue* q, void** ppItem);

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
  if (q->bRings) return RingPush(q, item);
  const LfWaitOptions* o = q->pOptions;
  bool blocking = o && (o->uFlags & LF_QUEUE_BLOCKING_PUSH) && q->hSpace;
  uint32_t idx = 0;
  if (q->hSpace) {
    if (q->freeCount.fetch_sub(1) > 0) idx = PopFree(q);
  } else {
    idx = PopFree(q);
  }
  if (!idx) idx = TakeBlock(q);
  if (!idx && !q->hSpace) idx = PopFree(q);  // no new block: a node freed meanwhile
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
  if (q->bRings) return RingPop(q, ppItem);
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
  PushFreeChain(q, LfPairIndex(h), LfPairIndex(h));
  if (q->hSpace && q->freeCount.fetch_add(1) < 0) LfReleaseSemaphore(q->hSpace, 1);
  if (ppItem) *ppItem = reinterpret_cast<void*>(item);
  return LF_OK;
}

// A ring of nSlots (a power of two) slots from the queue's allocator, on the block list.
LfQueueRing* NewRing(LfQueue* q, uint64_t nSlots) {
  void* mem = LfAllocBlock(q->pAlloc, &q->blocks, &q->bytes, sizeof(LfQueueRing) + nSlots * sizeof(LfQueueSlot));
  if (!mem) return nullptr;
  auto* r = new (mem) LfQueueRing();
  r->uMask = nSlots - 1;
  auto* slots = reinterpret_cast<LfQueueSlot*>(r + 1);
  for (uint64_t i = 0; i < nSlots; ++i) {
    new (&slots[i]) LfQueueSlot();
    slots[i].seq.store(0, std::memory_order_relaxed);  // no position's item
    slots[i].item.store(0, std::memory_order_relaxed);
  }
  q->totalNodes.fetch_add(static_cast<int32_t>(nSlots), std::memory_order_relaxed);
  return r;
}

// The successor of a ring this thread closed at pos: twice its size (up to 2^30 slots). When it
// cannot be had, the queue never tries to grow again and the ring is opened again (it keeps
// serving the items it has room for); null then.
LfQueueRing* GrowRing(LfQueue* q, LfQueueRing* r, uint64_t pos) {
  const uint64_t n = r->uMask + 1;
  LfQueueRing* nx = NewRing(q, n < (uint64_t(1) << 30) ? 2 * n : n);
  if (!nx) {
    q->budget.store(0);
    r->enqPos.store(pos & ~kRingClosed, std::memory_order_release);
    return nullptr;
  }
  r->next.store(nx, std::memory_order_release);
  return nx;
}

// A closed ring's successor once the thread that closed it has linked it; null when that thread
// opened the ring again instead.
LfQueueRing* AwaitNextRing(LfQueueRing* r) {
  uint32_t spins = 0;
  LfQueueRing* nx;
  while (!(nx = r->next.load(std::memory_order_acquire))) {
    if (!(r->enqPos.load(std::memory_order_acquire) & kRingClosed)) return nullptr;
    if (++spins < 64) _mm_pause();
    else SwitchToThread();
  }
  return nx;
}

// A pusher claimed this position and has not stored its item yet: it is a few instructions away
// unless it was preempted, so spin briefly, then give up the processor.
void AwaitPusher(uint32_t* pSpins) {
  if (++*pSpins < 64) _mm_pause();
  else SwitchToThread();
}

// Raises the ring's seen pop position to d (pop positions only grow).
void RaiseSeen(LfQueueRing* r, uint64_t d) {
  uint64_t seen = r->deqSeen.load(std::memory_order_relaxed);
  while (static_cast<int64_t>(d - seen) > 0 &&
         !r->deqSeen.compare_exchange_weak(seen, d, std::memory_order_release, std::memory_order_relaxed)) {
  }
}

int32_t RingPush(LfQueue* q, uintptr_t item) {
  for (;;) {
    LfQueueRing* r = q->tailRing.load(std::memory_order_acquire);
    uint64_t pos = r->enqPos.load(std::memory_order_relaxed);
    uint32_t mask = 0;
    bool bClosedHere = false;
    while (!(pos & kRingClosed)) {
      // One slot stays free (a ring of n slots holds n - 1 items): position pos may be filled once
      // the pop position is past pos + 1 - n, the previous lap of the next slot.
      const uint64_t least = pos + 1 - r->uMask;
      bool bRoom = static_cast<int64_t>(r->deqSeen.load(std::memory_order_acquire) - least) >= 0;
      if (!bRoom) {
        const uint64_t d = r->deqPos.load(std::memory_order_acquire);
        bRoom = static_cast<int64_t>(d - least) >= 0;
        if (bRoom) RaiseSeen(r, d);
        else if (q->budget.load(std::memory_order_relaxed) == 0) return LF_E_PUSH_FAILED;
      }
      const uint64_t want = bRoom ? pos + 1 : pos | kRingClosed;
      // seq_cst: pairs with the popper's raise of the waiting count (see LfPopWait).
      if (r->enqPos.compare_exchange_weak(pos, want, std::memory_order_seq_cst, std::memory_order_relaxed)) {
        if (!bRoom) {
          bClosedHere = true;
          break;
        }
        LfQueueSlot& slot = r->Slot(pos);
        slot.item.store(item, std::memory_order_relaxed);
        slot.seq.store(pos + 1, std::memory_order_release);
        LfSignalItem(q->hItems, &q->waitingPoppers);
        return LF_OK;
      }
      if (bRoom) mask = LfBackoff(mask) & kLfSwapBackoffCap;
    }
    if (bClosedHere) {
      LfQueueRing* nx = GrowRing(q, r, pos);
      if (!nx) return LF_E_PUSH_FAILED;  // no memory for a successor: full like a bounded queue
      q->tailRing.compare_exchange_strong(r, nx, std::memory_order_acq_rel);
    } else if (LfQueueRing* nx = AwaitNextRing(r)) {
      q->tailRing.compare_exchange_strong(r, nx, std::memory_order_acq_rel);
    }
  }
}

int32_t RingPop(LfQueue* q, void** ppItem) {
  for (;;) {
    LfQueueRing* r = q->headRing.load(std::memory_order_acquire);
    uint64_t pos = r->deqPos.load(std::memory_order_relaxed);
    uint32_t spins = 0;
    for (;;) {
      LfQueueSlot& slot = r->Slot(pos);
      const uint64_t seq = slot.seq.load(std::memory_order_seq_cst);
      const auto dif = static_cast<int64_t>(seq - (pos + 1));
      if (dif == 0) {
        // The item is read before the claim: once the pop position passes it, a push of the next
        // lap may overwrite the slot.
        const uintptr_t item = slot.item.load(std::memory_order_relaxed);
        if (r->deqPos.compare_exchange_weak(pos, pos + 1, std::memory_order_release, std::memory_order_relaxed)) {
          if (ppItem) *ppItem = reinterpret_cast<void*>(item);
          return LF_OK;
        }
        // A lost swap leaves the position's line here with the position that won: try that one at
        // once (a back-off hands the line to the next popper and was measured slower).
      } else if (dif < 0) {
        // The slot has no item for this lap. Every position below the push position was claimed.
        const uint64_t e = r->enqPos.load(std::memory_order_seq_cst);
        if ((e & ~kRingClosed) > pos) {
          AwaitPusher(&spins);
          pos = r->deqPos.load(std::memory_order_relaxed);
          continue;
        }
        if (!(e & kRingClosed)) return LF_E_POP_FAILED;
        break;  // a closed ring, drained: its successor holds what was pushed after
      } else {
        pos = r->deqPos.load(std::memory_order_relaxed);
      }
    }
    LfQueueRing* nx = r->next.load(std::memory_order_acquire);
    if (!nx) return LF_E_POP_FAILED;
    q->headRing.compare_exchange_strong(r, nx, std::memory_order_acq_rel);
  }
}

// Empty when no position is claimed past the pop position in the head ring and its successors.
bool RingIsEmpty(const LfQueue* q, std::memory_order order) {
  const LfQueueRing* r = q->headRing.load(std::memory_order_acquire);
  for (;;) {
    const uint64_t pos = r->deqPos.load(order);
    if (r->Slot(pos).seq.load(order) == pos + 1) return false;
    const uint64_t e = r->enqPos.load(order);  // read after the pop position: never below it
    if ((e & ~kRingClosed) != pos) return false;
    if (!(e & kRingClosed)) return true;
    const LfQueueRing* nx = r->next.load(std::memory_order_acquire);
    if (!nx) return true;
    r = nx;
  }
}

int32_t RingVisit(LfQueue* q, void* pContext, LfQueueVisitCallback pfnVisit) {
  for (LfQueueRing* r = q->headRing.load(); r; r = r->next.load()) {
    const uint64_t e = r->enqPos.load();
    for (uint64_t pos = r->deqPos.load(); pos < (e & ~kRingClosed); ++pos) {
      LfQueueSlot& slot = r->Slot(pos);
      if (slot.seq.load() != pos + 1) continue;  // its push is still storing it
      DWORD res = pfnVisit(pContext, reinterpret_cast<void*>(slot.item.load(std::memory_order_relaxed)), &slot);
      if (res) return LfHresultFromWin32(static_cast<int32_t>(res));
    }
    if (!(e & kRingClosed)) break;
  }
  return LF_OK;
}

// Empty when the head had no successor while it was the head. The tail, which pushers write, is
// not read: polling an empty queue stays off the pushers' lines.
bool IsEmptyNow(const LfQueue* q, std::memory_order order) {
  if (q->bRings) return RingIsEmpty(q, order);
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
  while ((1u << q->uShift) < static_cast<uint32_t>(block)) ++q->uShift;

  uint32_t flags = pParams ? pParams->uFlags : 0;
  if (pParams && LfNeedsOptions(pParams)) {
    LfCopyWaitOptions(pParams, &q->options);
    q->pOptions = &q->options;
  }
  bool ok = true;
  if (flags & LF_QUEUE_BLOCKING_POP) ok = (q->hItems = LfCreateSemaphore()) != nullptr;
  if (ok && (flags & LF_QUEUE_BLOCKING_PUSH) && limit > 0) ok = (q->hSpace = LfCreateSemaphore()) != nullptr;
  if (ok && limit <= 0) {
    // Unbounded: a first ring of the block size (rounded up to a power of two).
    q->bRings = true;
    LfQueueRing* r = NewRing(q, LfNextPowerOfTwo(static_cast<uint32_t>(block)));
    if (!r) {
      FreeQueue(q);
      return LF_E_OUTOFMEMORY;
    }
    q->headRing.store(r, std::memory_order_relaxed);
    q->tailRing.store(r, std::memory_order_relaxed);
    q->magic.store(kMagic, std::memory_order_release);
    *ppQueue = q;
    return LF_OK;
  }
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
  if (q->bRings) return RingVisit(q, pContext, pfnVisit);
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
