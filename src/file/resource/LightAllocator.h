// Memory traits and the "light" allocators from which a resource group's package blocks are cut:
// each reserves one block and hands out pieces by advancing a pointer; pieces are never freed one
// by one, the whole pool is rewound or released at once.
#pragma once
#include <cstdint>

namespace ORV {

// The engine's memory calls by memory kind (engine/frontend/QxMemory.h) that the video trait asks
// first; the engine's user installs them. Alloc answers null for no memory, or the all-ones
// pointer when the trait heap is to serve instead.
struct VideoMemoryCalls {
  void* (*pfnAlloc)(uint32_t uKind, uint32_t uAlignment, uint32_t uSize);
  bool (*pfnIsPhysical)(const void* pBlock);
  void (*pfnFree)(void* pBlock);
};
// Null: no engine memory (video blocks are null, as the engine answers on this platform).
void SetVideoMemoryCalls(const VideoMemoryCalls* pCalls);

// Video memory: class-1 engine memory, else the video trait heap.
struct UAllocTraitVideo {
  static void* Allocate(uint32_t uSize, uint32_t uAlignment);
  static void Free(void* pBlock);
};

// Physics memory: the physics trait heap only.
struct UAllocTraitPhysic {
  static void* Allocate(uint32_t uSize, uint32_t uAlignment);
  static void Free(void* pBlock);
};

// System memory: the program heap over the process heap; the block's real size is known.
struct UAllocTraitSystem {
  static void* Allocate(uint32_t uSize, uint32_t uAlignment);
  static void Free(void* pBlock);
  static uint32_t GetBlockSize(const void* pBlock);
};

template <class Trait>
class COrv7MemPoolLightT {
public:
  COrv7MemPoolLightT() = default;
  COrv7MemPoolLightT(const COrv7MemPoolLightT&) = delete;
  COrv7MemPoolLightT& operator=(const COrv7MemPoolLightT&) = delete;
  virtual ~COrv7MemPoolLightT();

  // Gives back the current block, reserves a new one; size and free are both uSize, or 0 when the
  // trait had no memory. The new base.
  void* Reserve(uint32_t uSize, uint32_t uAlignment);
  // Gives the block back; size and free keep their (stale) values.
  void Release();
  // A piece of uSize bytes (rounded up to 4) at the alignment (at least 4); null when it does
  // not fit or no block is held.
  void* Alloc(uint32_t uSize, uint32_t uAlignment);
  void Reset() { m_uFree = m_uSize; }
  // Reserve, with size and free set to the block's real size when the trait knows it.
  void* Create(uint32_t uSize, uint32_t uAlignment);
  // A forward piece of uSize bytes rounded up to 4; null when fewer bytes remain.
  void* Allocate(uint32_t uSize) { return Alloc(uSize, 4); }

  uint8_t* GetBase() const { return m_pBase; }
  uint32_t GetSize() const { return m_uSize; }
  uint32_t GetFree() const { return m_uFree; }

private:
  uint8_t* m_pBase = nullptr;
  uint32_t m_uSize = 0;
  uint32_t m_uFree = 0;
};

class COrv7MemResourceAllocatorBase {
public:
  virtual ~COrv7MemResourceAllocatorBase() = default;
  virtual uint32_t GetFree() const = 0;
  virtual uint32_t GetSize() const = 0;
  virtual void* Reserve(uint32_t uSize, uint32_t uAlignment) = 0;
  virtual void Release() = 0;
  virtual void* Alloc(uint32_t uSize, uint32_t uAlignment) = 0;
  virtual void Free(void* pBlock) = 0;
  virtual void Reset() = 0;
};

template <class Trait>
class COrv7ResourceLightAllocatorT : public COrv7MemResourceAllocatorBase {
public:
  ~COrv7ResourceLightAllocatorT() override { m_pool.Release(); }
  uint32_t GetFree() const override { return m_pool.GetFree(); }
  uint32_t GetSize() const override { return m_pool.GetSize(); }
  void* Reserve(uint32_t uSize, uint32_t uAlignment) override { return m_pool.Reserve(uSize, uAlignment); }
  void Release() override { m_pool.Release(); }
  void* Alloc(uint32_t uSize, uint32_t uAlignment) override { return m_pool.Alloc(uSize, uAlignment); }
  // Pieces are never freed one by one.
  void Free(void*) override {}
  void Reset() override { m_pool.Reset(); }

  const COrv7MemPoolLightT<Trait>& GetPool() const { return m_pool; }

private:
  COrv7MemPoolLightT<Trait> m_pool;
};

extern template class COrv7MemPoolLightT<UAllocTraitVideo>;
extern template class COrv7MemPoolLightT<UAllocTraitPhysic>;
extern template class COrv7MemPoolLightT<UAllocTraitSystem>;

// The game resource's per-player element: the physics allocator is destroyed first.
struct COrv7ResourceAllocatorPair {
  COrv7ResourceLightAllocatorT<UAllocTraitVideo> video;
  COrv7ResourceLightAllocatorT<UAllocTraitPhysic> physic;
};

}  // namespace ORV
