// The store under the texture and shader stores: reference-counted contexts in equal blocks of
// a pool, found by 32-bit id through a map. The pool and the map each have their own lock and
// no operation holds both. Finding a context with a new reference and dropping a context's last
// reference (which takes its id out of the map) both run under the map lock, so a context that
// is found is never one on its way back to the pool. Works in memory handed to it; never
// allocates. Find (no reference) reads the map without its lock: every write to the map makes
// the write count odd while it runs, and a look-up that saw a write take part retries under
// the lock. Setup and Teardown must not run beside look-ups (the blocks go with them).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/texture/IdRegistry.h"
#include "win32/sync.h"

namespace QX::Texture {

class ContextStore {
public:
  // The reference count of a context (the pointer the map holds).
  using CountOf = std::atomic<int32_t>& (*)(void* pContext);
  // Constructs a context in the block and returns the pointer the map is to hold.
  using Build = void* (*)(void* pBlock, void* pArg);

  ContextStore(uint32_t nBlockSize, CountOf pfnCount);
  ~ContextStore();
  ContextStore(const ContextStore&) = delete;
  ContextStore& operator=(const ContextStore&) = delete;

  // Lays the pool over nCapacity blocks and the map over nCapacity nodes (null: an empty store).
  void Setup(void* pBlocks, void* pNodes, uint32_t nCapacity);
  // Forgets every block and id (the contexts in them are the caller's to end first).
  void Teardown();

  // The id's context, or null; no reference is added.
  void* Find(uint32_t nId) {
    const uint32_t nBefore = m_nMapWrites.load(std::memory_order_acquire);
    if (!(nBefore & 1)) {
      void* p = m_map.FindValueUnlocked(nId);
      std::atomic_thread_fence(std::memory_order_acquire);
      if (m_nMapWrites.load(std::memory_order_relaxed) == nBefore) return p;
    }
    return FindLocked(nId);
  }
  // The id's context with one more reference, or null.
  void* FindReferenced(uint32_t nId);
  // The id's context with one more reference (*pbCreated false), or else a new one built with
  // one reference and entered under the id (*pbCreated true). Null when the id is absent and
  // the pool is empty or the map full.
  void* FindOrCreate(uint32_t nId, Build pfnBuild, void* pArg, bool* pbCreated);
  // A new context built and entered under the id; null when the id is entered already, the
  // pool is empty or the map full.
  void* Create(uint32_t nId, Build pfnBuild, void* pArg);
  // Points the id at another context built in the same block (a context rebuilt in place).
  void Reenter(uint32_t nId, void* pContext);

  // Drops one reference of the context entered (or once entered) under the id and returns the
  // count left. When that is 0 the id has left the map in the same step.
  int32_t DropReference(void* pContext, uint32_t nId);
  // Takes the id out of the map when it still names the context.
  void Forget(void* pContext, uint32_t nId);
  // Gives a block back (its context already destroyed).
  void GiveBack(void* pBlock);

  bool OwnsBlock(const void* p) const;
  uint8_t* GetBlocks() const { return m_pBlocks; }
  uint32_t GetBlockSize() const { return m_nBlockSize; }
  uint32_t GetCapacity() const { return m_nCapacity; }
  uint32_t GetTakenCount() const { return m_nTaken.load(); }
  uint32_t GetIdCount();

private:
  void* FindLocked(uint32_t nId);
  void* TakeBlock();
  void LockPool();
  void LockMap();
  class Writing;

  const uint32_t m_nBlockSize;
  const CountOf m_pfnCount;
  CRITICAL_SECTION m_poolLock{};
  CRITICAL_SECTION m_mapLock{};
  uint32_t m_nCapacity = 0;
  std::atomic<uint32_t> m_nTaken{0};
  uint8_t* m_pBlocks = nullptr;
  BlockPool m_pool;
  IdMap m_map;
  // Odd while a write to the map runs; apart from the locks' line.
  alignas(64) std::atomic<uint32_t> m_nMapWrites{0};
};

}  // namespace QX::Texture
