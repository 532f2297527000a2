/*
 * Serves memory in two separate ways. EngineMemory passes calls to the installed allocator or,
 * without one, uses an EnginePool over one aligned block under its own lock. The pool finds a free
 * block through row and column bitmaps over size classes, splits off what a request does not need
 * and merges free neighbours on release. EngineBlockHeap carves memory its caller supplies by
 * first fit, finding neighbours from sizes stored in the headers. The pool gives out nothing until
 * Initialize has succeeded.
 */
#include "engine/draw/EngineMemory.h"

#include <cstdlib>
#include <cstring>

namespace QX {

static_assert(sizeof(EnginePool::Block) <= EnginePool::kHeader, "pool header exceeds its 64 bytes");
static_assert(sizeof(EngineBlockHeap::Header) == EngineBlockHeap::kHeader, "block heap header is 32 bytes");

namespace {
uint32_t HighBit(uint32_t v) { return 31u - static_cast<uint32_t>(__builtin_clz(v)); }
uint32_t LowBit(uint32_t v) { return static_cast<uint32_t>(__builtin_ctz(v)); }
}  // namespace

// Sizes below 32 each have their own column in row 0. Above that a row spans one power of two in
// 16 steps, as the shift leaves a value from 16 to 31. Size 100 has high bit 6, so it goes to row
// 2, column 100 >> 2 = 25.
void EnginePool::ClassOf(uint32_t nSize, uint32_t* pRow, uint32_t* pCol) {
  uint32_t f = 0;
  if (nSize != 0 && HighBit(nSize) >= 5) f = HighBit(nSize) - 4;
  *pRow = f;
  *pCol = (nSize >> f) & 31;
}

void EnginePool::Init(void* pMemory, uint32_t nSize) {
  std::memset(m_apHeads, 0, sizeof(m_apHeads));
  std::memset(m_anColBits, 0, sizeof(m_anColBits));
  m_nRowBits = 0;
  m_nFreeBytes = 0;
  m_pMemory = static_cast<uint8_t*>(pMemory);
  m_nTotal = pMemory ? nSize : 0;
  m_pFirst = nullptr;
  if (!pMemory || nSize < 2 * kHeader) return;
  Block* b = reinterpret_cast<Block*>(m_pMemory);
  *b = Block{nullptr, nullptr, nullptr, nullptr, nSize - kHeader, 0};
  m_pFirst = b;
  Insert(b);
}

void EnginePool::Insert(Block* b) {
  uint32_t f, s;
  ClassOf(b->nSize, &f, &s);
  if (f > 26) {  // payloads of 2 GiB and more share the largest class
    f = 26;
    s = 31;
  }
  b->pPrevFree = nullptr;
  b->pNextFree = m_apHeads[f][s];
  if (b->pNextFree) b->pNextFree->pPrevFree = b;
  m_apHeads[f][s] = b;
  m_nRowBits |= 1u << f;
  m_anColBits[f] |= 1u << s;
  b->nState = 1;
  m_nFreeBytes += b->nSize;
}

// The class is computed again from nSize, so a block must leave its list before its size changes,
// or the wrong head and bits would be updated.
void EnginePool::Remove(Block* b) {
  uint32_t f, s;
  ClassOf(b->nSize, &f, &s);
  if (f > 26) {
    f = 26;
    s = 31;
  }
  if (b->pPrevFree) b->pPrevFree->pNextFree = b->pNextFree;
  else m_apHeads[f][s] = b->pNextFree;
  if (b->pNextFree) b->pNextFree->pPrevFree = b->pPrevFree;
  if (!m_apHeads[f][s]) {
    m_anColBits[f] &= ~(1u << s);
    if (m_anColBits[f] == 0) m_nRowBits &= ~(1u << f);
  }
  b->pNextFree = b->pPrevFree = nullptr;
  b->nState = 0;
  m_nFreeBytes -= b->nSize;
}

EnginePool::Block* EnginePool::Find(uint32_t r) {
  uint32_t f, s;
  ClassOf(r, &f, &s);
  // A class holds a range of sizes, so a request that lies inside one moves up a column, where the
  // first block is sure to fit. For 2112 the row is 7 and column 16 starts at 2048; the search
  // begins at column 17, which starts at 2176.
  if (f > 0 && (r & ((1u << f) - 1)) != 0) {
    if (++s == 32) {
      ++f;
      s = 0;
    }
  }
  if (f > 26) return nullptr;
  Block* b = nullptr;
  const uint32_t cols = m_anColBits[f] & (s < 32 ? (~0u << s) : 0u);
  if (cols) {
    b = m_apHeads[f][LowBit(cols)];
  } else {
    const uint32_t rows = f + 1 < 32 ? m_nRowBits & (~0u << (f + 1)) : 0u;
    if (!rows) return nullptr;
    const uint32_t row = LowBit(rows);
    b = m_apHeads[row][LowBit(m_anColBits[row])];
  }
  if (!b || b->nSize < r) return nullptr;  // only a clamped oversized class can be short
  Remove(b);
  return b;
}

// Splits b after nFrontPayload bytes of payload; returns the back part (detached). The front
// keeps its state and list membership untouched by this call.
EnginePool::Block* EnginePool::Split(Block* b, uint32_t nFrontPayload) {
  // b must be off the free lists and have room for the front payload plus a header, or the
  // unsigned size of the back part would wrap.
  Block* back = reinterpret_cast<Block*>(reinterpret_cast<uint8_t*>(b) + kHeader + nFrontPayload);
  *back = Block{b->pNext, b, nullptr, nullptr, b->nSize - nFrontPayload - kHeader, 0};
  if (b->pNext) b->pNext->pPrev = back;
  b->pNext = back;
  b->nSize = nFrontPayload;
  return back;
}

void* EnginePool::Allocate(uint64_t nSize64, uint32_t nAlignment) {
  if (nSize64 == 0 || nSize64 >= 0xFFFFFFBEull) return nullptr;
  const uint32_t nSize = static_cast<uint32_t>(nSize64);
  if (nAlignment & (nAlignment - 1)) return nullptr;
  // Multiples of 64 keep later headers on 64-byte boundaries: 100 becomes 128, or 256 with an
  // alignment of 256.
  uint64_t need64 = (static_cast<uint64_t>(nSize) + 63) & ~63ull;
  if (nAlignment > 64) need64 = (need64 + nAlignment - 1) & ~static_cast<uint64_t>(nAlignment - 1);
  if (need64 >= 0xFFFFFFBEull) return nullptr;
  const uint32_t need = static_cast<uint32_t>(need64);
  uint64_t r = need;
  Block* b = Find(need);
  for (;;) {
    if (!b) return nullptr;
    uintptr_t payload = reinterpret_cast<uintptr_t>(b) + kHeader;
    if (nAlignment <= 64 || payload % nAlignment == 0) break;
    uintptr_t gap = nAlignment - payload % nAlignment;
    // The gap holds the back part's header and must leave the front at least 64 bytes of payload.
    // With alignment 256 and a payload 192 past a boundary, the gap of 64 becomes 320.
    if (gap < 128) gap = ((payload + 128 + nAlignment - 1) & ~static_cast<uintptr_t>(nAlignment - 1)) - payload;
    if (static_cast<uint64_t>(need) + gap <= b->nSize) {
      Block* back = Split(b, static_cast<uint32_t>(gap - kHeader));
      Insert(b);
      b = back;
      break;
    }
    // Too short once shifted: the block goes back, and the search asks for one alignment more, so
    // the loop reaches larger blocks or ends with null.
    Insert(b);
    r += nAlignment;
    if (r >= 0xFFFFFFBEull) return nullptr;
    b = Find(static_cast<uint32_t>(r));
  }
  // A tail needs 64 bytes of header and 64 of payload; a smaller remainder stays with the block,
  // so a need of 128 met from 192 keeps all 192.
  if (b->nSize - need >= 128) {
    Block* tail = Split(b, need);
    Insert(tail);
  }
  b->nState = 2;
  b->pNextFree = b->pPrevFree = nullptr;
  return reinterpret_cast<uint8_t*>(b) + kHeader;
}

void EnginePool::Free(void* p) {
  if (!p) return;
  Block* b = HeaderOf(p);
  if (b->nState != 2) return;
  Block* lower = b->pPrev;
  if (lower && lower->nState == 1 && reinterpret_cast<uint8_t*>(lower) + kHeader + lower->nSize == reinterpret_cast<uint8_t*>(b)) {
    Remove(lower);
    b->nState = 0;  // the header is inside the merged block now
    lower->nSize += b->nSize + kHeader;
    lower->pNext = b->pNext;
    if (b->pNext) b->pNext->pPrev = lower;
    b = lower;
  }
  Block* upper = b->pNext;
  if (upper && upper->nState == 1 && reinterpret_cast<uint8_t*>(b) + kHeader + b->nSize == reinterpret_cast<uint8_t*>(upper)) {
    Remove(upper);
    upper->nState = 0;
    b->nSize += upper->nSize + kHeader;
    b->pNext = upper->pNext;
    if (upper->pNext) upper->pNext->pPrev = b;
  }
  // One merge on each side is enough, because no two adjacent blocks are left free by Allocate or
  // Free.
  Insert(b);
}

int32_t EnginePool::Owns(const void* p) const {
  const uint8_t* q = static_cast<const uint8_t*>(p);
  return m_pMemory && q >= m_pMemory && q < m_pMemory + m_nTotal ? 1 : 0;
}

EngineMemory& EngineMemory::Get() {
  static EngineMemory s_memory;
  return s_memory;
}

void EngineMemory::Configure(const EngineMemoryConfig& config) {
  static const uint32_t kDefaults[3] = {0xA000000, 0xE000000, 0xF00000};
  m_config = config;
  for (int i = 0; i < 3; ++i)
    if (m_config.anWord[i] == 0) m_config.anWord[i] = kDefaults[i];
}

// Each call picks its branch by the allocator installed at that moment, so Install belongs before
// this and must not change while blocks are out.
bool EngineMemory::Initialize(uint32_t nSize) {
  if (m_pAllocator) {
    m_pAllocator->Initialize(nSize);
    return true;
  }
  m_poolLock.Init();
  if (m_pPoolBlock) return true;
  // aligned_alloc takes a multiple of the alignment, so the size is rounded down: 1000 gives 960,
  // and less than 64 gives 0 and fails.
  const size_t nBytes = nSize & ~static_cast<size_t>(63);
  m_pPoolBlock = nBytes ? std::aligned_alloc(64, nBytes) : nullptr;
  if (!m_pPoolBlock) return false;
  m_pool.Init(m_pPoolBlock, static_cast<uint32_t>(nBytes));
  m_bPoolCreated = 1;
  return true;
}

void EngineMemory::Finalize() {
  if (m_pAllocator) {
    m_pAllocator->Finalize();
    return;
  }
  m_poolLock.Delete();
  m_bPoolCreated = 0;
  std::free(m_pPoolBlock);
  m_pPoolBlock = nullptr;
  m_pool.Init(nullptr, 0);
}

void* EngineMemory::Allocate(uint64_t nSize, uint64_t nAlignment) {
  // Checked before narrowing: an alignment of 2^32 would become 0 in 32 bits and pass as no
  // alignment.
  if (nSize > 0xFFFFFFFFull || nAlignment > 0x80000000ull) return nullptr;
  if (m_pAllocator) return m_pAllocator->Allocate(static_cast<size_t>(nSize), static_cast<size_t>(nAlignment));
  if (!m_bPoolCreated) return nullptr;
  EngineLockGuard g(m_poolLock);
  return m_pool.Allocate(nSize, static_cast<uint32_t>(nAlignment));
}

void EngineMemory::Free(void* p) {
  if (m_pAllocator) {
    m_pAllocator->Free(p);
    return;
  }
  if (!m_bPoolCreated || !p) return;
  EngineLockGuard g(m_poolLock);
  m_pool.Free(p);
}

int32_t EngineMemory::Owns(void* p) {
  if (m_pAllocator) return m_pAllocator->Contains(p) ? 1 : 0;
  return m_pool.Owns(p);
}

uint64_t EngineMemory::GetFreeSize() {
  if (m_pAllocator) return m_pAllocator->GetFreeSize();
  if (!m_bPoolCreated) return 0;
  EngineLockGuard g(m_poolLock);
  return m_pool.GetFreeBytes();
}

void EngineBlockHeap::Init(uint32_t nAlignment) {
  if (nAlignment < 16 || (nAlignment & (nAlignment - 1))) nAlignment = 16;
  m_nAlignment = nAlignment;
  m_nMask = nAlignment - 1;
  m_free.pNext = m_free.pPrev = &m_free;
  m_used.pNext = m_used.pPrev = &m_used;
  m_pEnd = m_pFirst = nullptr;
  m_nUsable = 0;
}

void EngineBlockHeap::Unlink(Header* h) {
  h->pPrev->pNext = h->pNext;
  h->pNext->pPrev = h->pPrev;
  h->pNext = h->pPrev = nullptr;
}

void EngineBlockHeap::LinkAfter(Header* pAt, Header* h) {
  h->pPrev = pAt;
  h->pNext = pAt->pNext;
  pAt->pNext->pPrev = h;
  pAt->pNext = h;
}

void EngineBlockHeap::Attach(void* pMemory, uint32_t nSize) {
  Init(m_nAlignment);
  if (!pMemory) return;
  const uintptr_t base = reinterpret_cast<uintptr_t>(pMemory);
  // The gap, 1 to m_nAlignment bytes, puts the first payload rather than its header on the
  // boundary. With alignment 16, an aligned base and 1024 bytes, it is 16 and usable is 1024 - 64
  // - 16 = 944.
  const uintptr_t gap = m_nAlignment - ((base + kHeader) & m_nMask);
  if (static_cast<uint64_t>(nSize) < 64 + gap + m_nAlignment) return;
  const uint32_t usable = static_cast<uint32_t>((nSize - 64 - gap) & ~static_cast<uint64_t>(m_nMask));
  m_pFirst = reinterpret_cast<Header*>(base + gap);
  // The end header stays in use with size 0, so merging stops there and the last block has a
  // header above it to hold its nPrevSize.
  m_pEnd = reinterpret_cast<Header*>(base + gap + usable);
  *m_pEnd = Header{nullptr, nullptr, 1, 0, usable, 0};
  *m_pFirst = Header{nullptr, nullptr, 0, usable, 0, 0};
  LinkAfter(&m_free, m_pFirst);
  m_nUsable = usable;
}

void* EngineBlockHeap::Allocate(uint32_t nSize, uint32_t nTag) {
  // Header and payload are rounded together so that the next payload is aligned too: 100 bytes at
  // alignment 16 take 144.
  const uint64_t need64 = (static_cast<uint64_t>(nSize) + kHeader + m_nMask) & ~static_cast<uint64_t>(m_nMask);
  if (need64 > 0xFFFFFFFFull) return nullptr;
  const uint32_t need = static_cast<uint32_t>(need64);
  Header* h = m_free.pNext;
  while (h != &m_free && h->nSize < need) h = h->pNext;
  if (h == &m_free) return nullptr;
  // Splits only when more than a header is left. A need of 144 from 944 leaves a rest of 800,
  // which the header above it must record as nPrevSize.
  if (h->nSize > need + kHeader) {
    Header* rest = reinterpret_cast<Header*>(reinterpret_cast<uint8_t*>(h) + need);
    *rest = Header{nullptr, nullptr, 0, h->nSize - need, need, 0};
    LinkAfter(h, rest);
    reinterpret_cast<Header*>(reinterpret_cast<uint8_t*>(rest) + rest->nSize)->nPrevSize = rest->nSize;
    h->nSize = need;
  }
  Unlink(h);
  LinkAfter(m_used.pPrev, h);
  h->bInUse = 1;
  h->nTag = nTag;
  return reinterpret_cast<uint8_t*>(h) + kHeader;
}

void EngineBlockHeap::Free(void* p) {
  if (!p) return;
  Header* h = reinterpret_cast<Header*>(static_cast<uint8_t*>(p) - kHeader);
  if (!h->bInUse || h == m_pEnd) return;
  Unlink(h);
  h->bInUse = 0;
  // Sizes run from header to header, so a merge is one addition; without the nPrevSize update
  // above it, a later Free would step back to a wrong address.
  if (h->nPrevSize != 0) {
    Header* lower = reinterpret_cast<Header*>(reinterpret_cast<uint8_t*>(h) - h->nPrevSize);
    if (!lower->bInUse) {
      Unlink(lower);
      lower->nSize += h->nSize;
      h = lower;
      reinterpret_cast<Header*>(reinterpret_cast<uint8_t*>(h) + h->nSize)->nPrevSize = h->nSize;
    }
  }
  Header* upper = reinterpret_cast<Header*>(reinterpret_cast<uint8_t*>(h) + h->nSize);
  if (!upper->bInUse) {
    Unlink(upper);
    h->nSize += upper->nSize;
    reinterpret_cast<Header*>(reinterpret_cast<uint8_t*>(h) + h->nSize)->nPrevSize = h->nSize;
  }
  LinkAfter(&m_free, h);
}

// Sizes include the headers, so the largest request that fits is 32 less than a nonzero *pLargest.
void EngineBlockHeap::Statistics(uint32_t* pFree, uint32_t* pLargest) const {
  uint32_t nFree = 0, nLargest = 0;
  for (const Header* h = m_free.pNext; h != &m_free; h = h->pNext) {
    nFree += h->nSize;
    if (h->nSize > nLargest) nLargest = h->nSize;
  }
  if (pFree) *pFree = nFree;
  if (pLargest) *pLargest = nLargest;
}

}  // namespace QX
