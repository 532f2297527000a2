// Memory of the UI player: the allocator interface, the pools of the memory context, the size
// rule and the block header. Every block the size rule hands out is preceded by one pointer
// naming the allocator or pool that made it, so any block can be freed without knowing where it
// came from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexil {

class RefCountingBase;
class RefVisitor;

class MemoryAllocator {
public:
  MemoryAllocator() = default;
  virtual ~MemoryAllocator() = default;
  // A block of at least nSize bytes, or null.
  virtual void* Allocate(size_t nSize) = 0;
  // Takes back a block this allocator made.
  virtual void Free(void* pBlock) = 0;

  MemoryAllocator(const MemoryAllocator&) = delete;
  MemoryAllocator& operator=(const MemoryAllocator&) = delete;
};

struct MemoryFunctions {
  void* (*pfnAllocate)(size_t nSize) = nullptr;
  void (*pfnFree)(void* pBlock) = nullptr;
};

// Fills the pair with the run-time library's allocate and free.
void DefaultMemoryFunctions(MemoryFunctions* pOut);

class AllocWrapper : public MemoryAllocator {
public:
  explicit AllocWrapper(const MemoryFunctions& functions)
      : m_pfnAllocate(functions.pfnAllocate), m_pfnFree(functions.pfnFree) {}
  void* Allocate(size_t nSize) override { return m_pfnAllocate(nSize); }
  void Free(void* pBlock) override { m_pfnFree(pBlock); }

private:
  void* (*m_pfnAllocate)(size_t);
  void (*m_pfnFree)(void*);
};

// A pool of equal blocks taken from the backing allocator in chunks. A chunk is one link word
// (the chunk list) followed by the blocks; blocks carry no header of their own.
class FixedAllocator : public MemoryAllocator {
public:
  FixedAllocator() = default;
  FixedAllocator(MemoryAllocator* pBacking, uint32_t nBlockSize, uint32_t nBlocksPerChunk) {
    Init(pBacking, nBlockSize, nBlocksPerChunk);
  }
  ~FixedAllocator() override;
  void Init(MemoryAllocator* pBacking, uint32_t nBlockSize, uint32_t nBlocksPerChunk);
  // The size is ignored: every block has the pool's block size.
  void* Allocate(size_t nSize) override;
  void Free(void* pBlock) override;
  // Returns every chunk to the backing allocator.
  void Release();
  // Forgets every chunk without returning any: for a backing that takes them all back itself.
  void Abandon() {
    m_pChunks = nullptr;
    m_pFreeList = nullptr;
  }

  uint32_t GetBlockSize() const { return m_nBlockSize; }
  uint32_t GetBlocksPerChunk() const { return m_nBlocksPerChunk; }
  size_t GetChunkBytes() const { return kLinkSize + size_t(m_nBlockSize) * m_nBlocksPerChunk; }
  // The first chunk; each chunk's first word links the next one.
  void* GetFirstChunk() const { return m_pChunks; }
  static void* NextChunk(void* pChunk) { return *static_cast<void**>(pChunk); }
  static uint8_t* FirstBlock(void* pChunk) { return static_cast<uint8_t*>(pChunk) + kLinkSize; }

  static constexpr size_t kLinkSize = sizeof(void*);

private:
  MemoryAllocator* m_pBacking = nullptr;
  void* m_pChunks = nullptr;
  void* m_pFreeList = nullptr;
  uint32_t m_nBlockSize = 0;
  uint32_t m_nBlocksPerChunk = 0;
};

// The block header: the allocator that made the block, right before it.
constexpr size_t kBlockHeaderSize = sizeof(MemoryAllocator*);
// Blocks of the size rule up to this size, header included, come from the general pools.
constexpr size_t kGeneralPoolMax = 64;
constexpr int kGeneralPoolCount = 8;
// Object pools of block sizes 8, 16, ... ; the first seventeen (up to 136 bytes) as on a 32-bit
// build, then as many more as the largest heap object (a script function, 144 bytes with 8-byte
// pointers) needs with its header. Classes that outgrow it raise the count.
constexpr int kObjectPoolCount = 19;
constexpr size_t kObjectPoolMax = 8 * kObjectPoolCount;
// The largest object the object-pool rule takes.
constexpr size_t kObjectMaxSize = kObjectPoolMax - kBlockHeaderSize;
constexpr size_t kPoolChunkBytes = 1024;

class MemoryContext;

// The context's view of its backing allocator: every block it takes (the pools' chunks and the
// large blocks) carries its size in a prefix, so the bytes the context holds are known, and while
// a cap is set a block past it is refused. The prefix also links the block into the context's
// list of held blocks, so that a library instance's tear-down can give back everything at once.
class CountingBacking : public MemoryAllocator {
public:
  CountingBacking(MemoryAllocator* pInner, MemoryContext* pContext) : m_pInner(pInner), m_pContext(pContext) {}
  void* Allocate(size_t nSize) override;
  void Free(void* pBlock) override;
  struct Prefix {
    size_t nTotal;
    Prefix* pPrev;
    Prefix* pNext;
    size_t nUnused;
  };
  static constexpr size_t kPrefixSize = sizeof(Prefix);  // keeps the inner allocator's alignment
  static_assert(kPrefixSize % 16 == 0, "the prefix keeps 16-byte alignment");

private:
  MemoryAllocator* m_pInner;
  MemoryContext* m_pContext;
};

class MemoryContext {
public:
  // With bCountLive (a library instance's context) the pools and large blocks come through the
  // counting view of the backing allocator, so the bytes held are known and can be capped.
  explicit MemoryContext(MemoryAllocator* pBacking, bool bCountLive = false);
  ~MemoryContext();
  MemoryContext(const MemoryContext&) = delete;
  MemoryContext& operator=(const MemoryContext&) = delete;

  // What the pools and large blocks come from: the backing allocator or its counting view.
  MemoryAllocator* GetBacking() { return m_bCountLive ? &m_counting : m_pBacking; }
  // Bytes held from the backing allocator now, prefixes included (0 when not counted).
  size_t GetLiveBytes() const { return m_nLive; }
  // A counted context's wholesale end: every pool's chunks and every large block still held go
  // back to the backing allocator, whatever lives in them; no object's end runs. Only for a
  // context whose objects nothing will touch again (a library instance being destroyed, with
  // the waiting ends of its objects dropped). False, with nothing freed, for an uncounted one.
  bool ReleaseEverything();
  bool IsCounted() const { return m_bCountLive; }
  // While set, the context holds at most nBytes from the backing: a block past it is refused
  // and the limit noted as the player's memory budget.
  void SetLiveCap(size_t nBytes) {
    m_nLiveCap = nBytes;
    m_bLiveCap = true;
  }
  void ClearLiveCap() { m_bLiveCap = false; }
  FixedAllocator& GeneralPool(int i) { return m_general[i]; }
  FixedAllocator& ObjectPool(int i) { return m_objects[i]; }

  // A budget on the bytes handed out while it is set (a script run): an allocation past it
  // fails. A refused allocation, and a text or array past its cap, mark the limit as hit.
  void SetBudget(size_t nBytes) {
    m_nBudget = nBytes;
    m_bBudget = true;
    m_bLimitHit = false;
    m_nLimit = kLimitNone;
  }
  void ClearBudget() {
    m_bBudget = false;
    m_bLimitHit = false;
    m_nLimit = kLimitNone;
  }
  // False (the limit hit) when the bytes do not fit what is left.
  bool Charge(size_t nBytes) {
    if (!m_bBudget) return true;
    if (nBytes > m_nBudget) {
      NoteLimit(kLimitMemory);
      return false;
    }
    m_nBudget -= nBytes;
    return true;
  }
  // Which limit was hit first: the memory budget (or a refused allocation), the text cap, the
  // array cap.
  enum Limit : uint8_t { kLimitNone, kLimitMemory, kLimitText, kLimitArray, kLimitPlayerMemory };
  void NoteLimit(Limit n = kLimitMemory) {
    if (!m_bLimitHit) m_nLimit = n;
    m_bLimitHit = true;
  }
  void ClearLimit() {
    m_bLimitHit = false;
    m_nLimit = kLimitNone;
  }
  bool LimitHit() const { return m_bLimitHit; }
  Limit LimitKind() const { return m_nLimit; }

private:
  friend class CountingBacking;
  MemoryAllocator* m_pBacking;
  CountingBacking m_counting;
  CountingBacking::Prefix m_held{0, &m_held, &m_held, 0};  // the blocks taken through m_counting
  bool m_bCountLive;
  size_t m_nLive = 0;
  size_t m_nLiveCap = 0;
  bool m_bLiveCap = false;
  size_t m_nBudget = 0;
  bool m_bBudget = false;
  bool m_bLimitHit = false;
  Limit m_nLimit = kLimitNone;
  FixedAllocator m_general[kGeneralPoolCount];
  FixedAllocator m_objects[kObjectPoolCount];
};

// Size rule: n usable bytes with the header written, from a general pool when n plus the header
// is at most 64 bytes, else from the backing allocator. Null when the allocator fails.
void* Allocate(MemoryContext* pContext, size_t nSize);
// Same, zero-filled.
void* AllocateZeroed(MemoryContext* pContext, size_t nSize);
// Object-pool rule: n (at most kObjectMaxSize) usable bytes from the object pool of index
// (n + 7) / 8, with the header written. Null when n is too large or the allocator fails.
void* AllocateObject(MemoryContext* pContext, size_t nSize);
// Gives the block back to the allocator its header names. Null is ignored.
void Free(void* pBlock);
// The allocator a block's header names.
MemoryAllocator* BlockOwner(const void* pBlock);

// Heap walks over the allocated objects of one object pool: a block is allocated exactly when
// its header word names the pool.
void VisitPoolObjects(MemoryContext* pContext, int nPool, RefVisitor& visitor);
void CollectLiveObjects(MemoryContext* pContext, int nPool, std::vector<RefCountingBase*>& out);
void CollectCycleCandidates(MemoryContext* pContext, int nPool, std::vector<RefCountingBase*>& out);
// The same walks over every object pool, where all script objects live: visit each allocated
// object; gather those whose counts add up to more or less than 0 (referenced); gather those whose
// counts add up to 0 (left unreferenced by a subtracting visit), each visited with the visitor, when
// one is given, as it is found.
void VisitLiveObjects(MemoryContext* pContext, RefVisitor& visitor);
void CollectReferencedObjects(MemoryContext* pContext, std::vector<RefCountingBase*>& out);
void CollectUnreferencedObjects(MemoryContext* pContext, std::vector<RefCountingBase*>& out,
                                RefVisitor* pVisitor = nullptr);

}  // namespace vexil
