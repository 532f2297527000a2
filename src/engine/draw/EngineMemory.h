// The engine's main heap: every call goes to the allocator object the application installs, or
// without one to a built-in two-level segregated-fit pool over one C-runtime block. Modules
// that need many small blocks of one lifetime carve them from a first-fit block heap.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/draw/EngineSync.h"

// The allocator interface the application installs as the engine's main heap. Slot order:
// destructor, Initialize, Finalize, Allocate, Free, Contains, GetFreeSize and one the engine
// never calls.
class qxOrvCustomMemory {
public:
  virtual ~qxOrvCustomMemory() = default;
  virtual void Initialize(uint32_t nSize) = 0;
  virtual void Finalize() = 0;
  virtual void* Allocate(size_t nSize, size_t nAlignment) = 0;
  virtual void Free(void* pBlock) = 0;
  virtual int32_t Contains(void* pBlock) = 0;
  virtual uint64_t GetFreeSize() = 0;
  virtual void Reserved() = 0;
};

namespace QX {

// Six words; the first three default to 0xA000000 (main heap), 0xE000000 (second memory) and
// 0xF00000 (dynamic vertex buffer) when 0.
struct EngineMemoryConfig {
  uint32_t anWord[6];
};

// Built-in pool: 64-byte block headers, 27 x 32 size classes.
class EnginePool {
public:
  static constexpr uint32_t kHeader = 64;
  struct Block {
    Block* pNext;      // higher address
    Block* pPrev;      // lower address
    Block* pNextFree;
    Block* pPrevFree;
    uint32_t nSize;    // payload bytes after the header
    uint32_t nState;   // 0 detached, 1 free, 2 in use
  };

  // Lays the pool over memory of nSize bytes (64-byte aligned); the whole span becomes one
  // free block of payload nSize - 64.
  void Init(void* pMemory, uint32_t nSize);
  void* Allocate(uint64_t nSize, uint32_t nAlignment);
  void Free(void* p);
  int32_t Owns(const void* p) const;
  uint32_t GetFreeBytes() const { return m_nFreeBytes; }
  // The class (row, column) of a size.
  static void ClassOf(uint32_t nSize, uint32_t* pRow, uint32_t* pCol);
  static Block* HeaderOf(void* p) { return reinterpret_cast<Block*>(static_cast<uint8_t*>(p) - kHeader); }

private:
  void Insert(Block* b);
  void Remove(Block* b);
  Block* Find(uint32_t nRequest);
  Block* Split(Block* b, uint32_t nFrontPayload);

  uint8_t* m_pMemory = nullptr;
  uint32_t m_nTotal = 0;
  uint32_t m_nFreeBytes = 0;
  Block* m_apHeads[27][32] = {};
  uint32_t m_nRowBits = 0;
  uint32_t m_anColBits[27] = {};
  Block* m_pFirst = nullptr;
};

// The main heap. Sizes above 4 GiB are refused (null), never truncated to 32 bits.
class EngineMemory {
public:
  static EngineMemory& Get();
  void Install(qxOrvCustomMemory* pAllocator) { m_pAllocator = pAllocator; }
  qxOrvCustomMemory* GetAllocator() const { return m_pAllocator; }
  void Configure(const EngineMemoryConfig& config);
  const EngineMemoryConfig& GetConfig() const { return m_config; }
  // With no allocator: takes nSize bytes from the C runtime for the built-in pool. False when
  // the block is not available.
  bool Initialize(uint32_t nSize);
  void Finalize();
  void* Allocate(uint64_t nSize, uint64_t nAlignment);
  void Free(void* p);
  int32_t Owns(void* p);
  uint64_t GetFreeSize();

private:
  qxOrvCustomMemory* m_pAllocator = nullptr;
  EngineMemoryConfig m_config{{0xA000000, 0xE000000, 0xF00000, 0, 0, 0}};
  int32_t m_bPoolCreated = 0;
  EngineLock m_poolLock;
  EnginePool m_pool;
  void* m_pPoolBlock = nullptr;
};

// First-fit heap over one block; 32-byte headers. No lock: one thread per heap.
class EngineBlockHeap {
public:
  struct Header {
    Header* pNext;
    Header* pPrev;
    uint32_t bInUse;
    uint32_t nSize;      // header to next header
    uint32_t nPrevSize;  // size of the block just below, 0 for the first
    uint32_t nTag;
  };
  static constexpr uint32_t kHeader = 32;

  void Init(uint32_t nAlignment);
  // Null memory detaches.
  void Attach(void* pMemory, uint32_t nSize);
  void* Allocate(uint32_t nSize, uint32_t nTag);
  void Free(void* p);
  void Statistics(uint32_t* pFree, uint32_t* pLargest) const;
  uint32_t GetUsableSize() const { return m_nUsable; }
  void* GetFirstBlock() const { return m_pFirst; }

private:
  static void Unlink(Header* h);
  static void LinkAfter(Header* pAt, Header* h);
  Header m_free{};
  Header m_used{};
  Header* m_pEnd = nullptr;
  Header* m_pFirst = nullptr;
  uint32_t m_nUsable = 0;
  uint32_t m_nAlignment = 16;
  uint32_t m_nMask = 15;
};

}  // namespace QX
