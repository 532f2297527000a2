/*
 * Serves every block from a pool or straight from the backing allocator, and writes the owner's
 * address in the word before it. Free reads that word to route the block back, and the heap walks
 * read it to tell used pool blocks from free ones. Pools grow by whole chunks and keep them until
 * Release or Abandon. In a counted context, chunks and large blocks also pass through
 * CountingBacking, which links them into one ring, so that ReleaseEverything can return them
 * without asking the pools.
 */
#include "vexil/Memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "vexil/RefCountingBase.h"

namespace vexil {

namespace {
void* RuntimeAllocate(size_t nSize) { return std::malloc(nSize); }
void RuntimeFree(void* pBlock) { std::free(pBlock); }

void* WriteHeader(void* pBlock, MemoryAllocator* pOwner) {
  if (!pBlock) return nullptr;
  std::memcpy(pBlock, &pOwner, sizeof pOwner);
  return static_cast<uint8_t*>(pBlock) + kBlockHeaderSize;
}
}  // namespace

void DefaultMemoryFunctions(MemoryFunctions* pOut) {
  pOut->pfnAllocate = RuntimeAllocate;
  pOut->pfnFree = RuntimeFree;
}

FixedAllocator::~FixedAllocator() { Release(); }

// Chunks of an earlier setup go back first, while the backing they came from is still known.
void FixedAllocator::Init(MemoryAllocator* pBacking, uint32_t nBlockSize, uint32_t nBlocksPerChunk) {
  Release();
  m_pBacking = pBacking;
  m_nBlockSize = nBlockSize;
  m_nBlocksPerChunk = nBlocksPerChunk;
}

void* FixedAllocator::Allocate(size_t) {
  if (!m_pFreeList) {
    // A free block stores the list link in its own first word, so a block smaller than a pointer
    // cannot be pooled.
    if (!m_pBacking || m_nBlocksPerChunk == 0 || m_nBlockSize < sizeof(void*)) return nullptr;
    void* pChunk = m_pBacking->Allocate(GetChunkBytes());
    if (!pChunk) return nullptr;
    *static_cast<void**>(pChunk) = m_pChunks;
    m_pChunks = pChunk;
    // Threaded so that the chunk's first block is popped first.
    uint8_t* pFirst = FirstBlock(pChunk);
    for (uint32_t i = m_nBlocksPerChunk; i-- > 0;) {
      void* pBlock = pFirst + size_t(i) * m_nBlockSize;
      *static_cast<void**>(pBlock) = m_pFreeList;
      m_pFreeList = pBlock;
    }
  }
  void* pBlock = m_pFreeList;
  m_pFreeList = *static_cast<void**>(pBlock);
  return pBlock;
}

// The link overwrites the block's first word, where the owner header was. That is what makes the
// heap walks skip the block from now on.
void FixedAllocator::Free(void* pBlock) {
  if (!pBlock) return;
  *static_cast<void**>(pBlock) = m_pFreeList;
  m_pFreeList = pBlock;
}

// Blocks still in use go with their chunks, so nothing may touch them afterwards. The link is read
// before its chunk is freed.
void FixedAllocator::Release() {
  while (m_pChunks) {
    void* pNext = NextChunk(m_pChunks);
    m_pBacking->Free(m_pChunks);
    m_pChunks = pNext;
  }
  m_pFreeList = nullptr;
}

void* CountingBacking::Allocate(size_t nSize) {
  if (nSize > SIZE_MAX - kPrefixSize) return nullptr;
  const size_t nTotal = nSize + kPrefixSize;
  MemoryContext& m = *m_pContext;
  // The min makes the room left 0, not a wrapped huge number, when a cap is set below what is
  // already held. With a cap of 1000 and 900 held, a request of 100 is 132 with a 32-byte prefix,
  // more than the 100 left, and is refused.
  if (m.m_bLiveCap && nTotal > m.m_nLiveCap - std::min(m.m_nLiveCap, m.m_nLive)) {
    m.NoteLimit(MemoryContext::kLimitPlayerMemory);
    return nullptr;
  }
  auto* pRaw = static_cast<uint8_t*>(m_pInner->Allocate(nTotal));
  if (!pRaw) return nullptr;
  Prefix* pHeld = &m.m_held;
  // New blocks go in right behind m_held, the fixed node of the ring. An empty ring points to
  // itself, so linking and unlinking need no null checks.
  auto* pPrefix = new (pRaw) Prefix{nTotal, pHeld, pHeld->pNext, 0};
  pHeld->pNext->pPrev = pPrefix;
  pHeld->pNext = pPrefix;
  m.m_nLive += nTotal;
  return pRaw + kPrefixSize;
}

void CountingBacking::Free(void* pBlock) {
  if (!pBlock) return;
  auto* pPrefix = reinterpret_cast<Prefix*>(static_cast<uint8_t*>(pBlock) - kPrefixSize);
  // Unlinked before the inner free, because the links lie inside the block being freed.
  pPrefix->pPrev->pNext = pPrefix->pNext;
  pPrefix->pNext->pPrev = pPrefix->pPrev;
  m_pContext->m_nLive -= std::min(m_pContext->m_nLive, pPrefix->nTotal);
  m_pInner->Free(pPrefix);
}

bool MemoryContext::ReleaseEverything() {
  if (!m_bCountLive) return false;
  // Every block the context took, the pools' chunks and the large blocks alike, is on the list of
  // held blocks: one walk gives them all back, none unlinked on its own, and the pools forget
  // their chunks.
  for (FixedAllocator& pool : m_objects) pool.Abandon();
  for (FixedAllocator& pool : m_general) pool.Abandon();
  CountingBacking::Prefix* p = m_held.pNext;
  while (p != &m_held) {
    CountingBacking::Prefix* pNext = p->pNext;
    m_pBacking->Free(p);
    p = pNext;
  }
  // An empty ring and forgotten chunks leave the destructor's pool releases with nothing to free a
  // second time.
  m_held.pNext = m_held.pPrev = &m_held;
  m_nLive = 0;
  return true;
}

MemoryContext::MemoryContext(MemoryAllocator* pBacking, bool bCountLive)
    : m_pBacking(pBacking), m_counting(pBacking, this), m_bCountLive(bCountLive) {
  MemoryAllocator* pFrom = GetBacking();
  for (int i = 0; i < kGeneralPoolCount; ++i) {
    // Pool i has blocks of 8 * (i + 1) bytes: pool 2 has 24-byte blocks, 1024 / 24 = 42 to a
    // chunk. The link word comes on top of the 1024 bytes.
    const uint32_t nSize = 8u * uint32_t(i + 1);
    m_general[i].Init(pFrom, nSize, uint32_t(kPoolChunkBytes / nSize));
  }
  for (int i = 0; i < kObjectPoolCount; ++i) {
    const uint32_t nSize = 8u * uint32_t(i + 1);
    m_objects[i].Init(pFrom, nSize, uint32_t(kPoolChunkBytes / nSize));
  }
}

MemoryContext::~MemoryContext() {
  // No object may wait for its end in memory that goes now.
  RunAllWaitingEnds();
  for (int i = kObjectPoolCount; i-- > 0;) m_objects[i].Release();
  for (int i = kGeneralPoolCount; i-- > 0;) m_general[i].Release();
}

// The budget is charged for the header too, but not for rounding up to the pool's block size, and
// Free credits nothing back.
void* Allocate(MemoryContext* pContext, size_t nSize) {
  if (nSize > SIZE_MAX - kBlockHeaderSize) return nullptr;
  const size_t nTotal = nSize + kBlockHeaderSize;
  if (!pContext->Charge(nTotal)) return nullptr;
  void* p;
  if (nTotal > kGeneralPoolMax) {
    MemoryAllocator* pBacking = pContext->GetBacking();
    p = WriteHeader(pBacking->Allocate(nTotal), pBacking);
  } else {
    // Rounds up to the next multiple of 8: 20 usable bytes make 28 with an 8-byte header, and 27 /
    // 8 = 3 picks the 32-byte pool. A total of 64 still fits pool 7.
    FixedAllocator& pool = pContext->GeneralPool(int((nTotal - 1) / 8));
    p = WriteHeader(pool.Allocate(nTotal), &pool);
  }
  // A refusal of the allocator ends a run as the budget's does.
  if (!p) pContext->NoteLimit(MemoryContext::kLimitMemory);
  return p;
}

void* AllocateZeroed(MemoryContext* pContext, size_t nSize) {
  void* p = Allocate(pContext, nSize);
  if (p) std::memset(p, 0, nSize);
  return p;
}

// Never falls back to the backing allocator, since the heap walks see only pool blocks. With
// 8-byte pointers the largest size, 144, gives 151 / 8 = 18, the last pool. A larger size returns
// null without noting a limit.
void* AllocateObject(MemoryContext* pContext, size_t nSize) {
  if (nSize > kObjectMaxSize || !pContext->Charge(nSize + kBlockHeaderSize)) return nullptr;
  FixedAllocator& pool = pContext->ObjectPool(int((nSize + kBlockHeaderSize - 1) / 8));
  void* p = WriteHeader(pool.Allocate(nSize + kBlockHeaderSize), &pool);
  if (!p) pContext->NoteLimit(MemoryContext::kLimitMemory);
  return p;
}

// The pointer must be one that Allocate or AllocateObject returned; the word before any other
// address is not a header.
MemoryAllocator* BlockOwner(const void* pBlock) {
  MemoryAllocator* pOwner;
  std::memcpy(&pOwner, static_cast<const uint8_t*>(pBlock) - kBlockHeaderSize, sizeof pOwner);
  return pOwner;
}

void Free(void* pBlock) {
  if (!pBlock) return;
  BlockOwner(pBlock)->Free(static_cast<uint8_t*>(pBlock) - kBlockHeaderSize);
}

namespace {
// Goes over every block of every chunk, used or not. A free block starts with null or another
// block's address, which cannot equal the pool's own address. The callback gets the bytes after
// the header as a RefCountingBase, so whatever is put in an object pool must begin with one.
template <class F>
void ForEachPoolObject(MemoryContext* pContext, int nPool, F&& fn) {
  if (nPool < 0 || nPool >= kObjectPoolCount) return;
  FixedAllocator& pool = pContext->ObjectPool(nPool);
  const MemoryAllocator* pSelf = &pool;
  for (void* pChunk = pool.GetFirstChunk(); pChunk; pChunk = FixedAllocator::NextChunk(pChunk)) {
    uint8_t* pBlock = FixedAllocator::FirstBlock(pChunk);
    for (uint32_t i = 0; i < pool.GetBlocksPerChunk(); ++i, pBlock += pool.GetBlockSize()) {
      const MemoryAllocator* pOwner;
      std::memcpy(&pOwner, pBlock, sizeof pOwner);
      if (pOwner == pSelf) fn(reinterpret_cast<RefCountingBase*>(pBlock + kBlockHeaderSize));
    }
  }
}
}  // namespace

void VisitPoolObjects(MemoryContext* pContext, int nPool, RefVisitor& visitor) {
  ForEachPoolObject(pContext, nPool, [&](RefCountingBase* p) { p->VisitReferences(visitor); });
}

void CollectLiveObjects(MemoryContext* pContext, int nPool, std::vector<RefCountingBase*>& out) {
  ForEachPoolObject(pContext, nPool, [&](RefCountingBase* p) {
    // Adding in 64 bits keeps large counts from wrapping round to 0.
    if (int64_t(p->m_nStrong) + p->m_nWeak != 0) out.push_back(p);
  });
}

// The opposite test to CollectLiveObjects: while the counts stand still, an object falls in
// exactly one of the two lists.
void CollectCycleCandidates(MemoryContext* pContext, int nPool, std::vector<RefCountingBase*>& out) {
  ForEachPoolObject(pContext, nPool, [&](RefCountingBase* p) {
    if (int64_t(p->m_nStrong) == -int64_t(p->m_nWeak)) out.push_back(p);
  });
}

void VisitLiveObjects(MemoryContext* pContext, RefVisitor& visitor) {
  for (int i = 0; i < kObjectPoolCount; ++i) VisitPoolObjects(pContext, i, visitor);
}

void CollectReferencedObjects(MemoryContext* pContext, std::vector<RefCountingBase*>& out) {
  for (int i = 0; i < kObjectPoolCount; ++i) CollectLiveObjects(pContext, i, out);
}

// The visitor may change counts while the walk is under way, so a later object is judged by its
// counts at the moment the walk reaches it. One already gathered stays in the list even if its
// counts change afterwards.
void CollectUnreferencedObjects(MemoryContext* pContext, std::vector<RefCountingBase*>& out, RefVisitor* pVisitor) {
  for (int i = 0; i < kObjectPoolCount; ++i) {
    ForEachPoolObject(pContext, i, [&](RefCountingBase* p) {
      if (int64_t(p->m_nStrong) != -int64_t(p->m_nWeak)) return;
      out.push_back(p);
      if (pVisitor) p->VisitReferences(*pVisitor);
    });
  }
}

}  // namespace vexil
