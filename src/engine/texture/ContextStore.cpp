/*
 * Creates, finds and releases contexts over the block pool and the id map. A creation takes a
 * block under the pool lock, leaves that lock, then builds and inserts under the map lock; a block
 * left unused goes back afterwards. On release, DropReference removes the id at count 0, and
 * GiveBack later returns the block. Insertions and removals sit inside a Writing scope, by which
 * the unlocked Find notices them.
 */
#include "engine/texture/ContextStore.h"

namespace QX::Texture {

namespace {
// Only leaves the section: the caller must have entered it through LockPool or LockMap first.
class Held {
public:
  explicit Held(CRITICAL_SECTION& cs) : m_cs(cs) {}
  ~Held() { LeaveCriticalSection(&m_cs); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

private:
  CRITICAL_SECTION& m_cs;
};
}  // namespace

// Held with the map lock over every change of the map: the count is odd while it lasts.
class ContextStore::Writing {
public:
  // The map lock keeps other writers out, so a plain load and store will do. The fence keeps the
  // map's changes from showing before the odd count: one write takes the count from 4 to 5, then
  // to 6.
  explicit Writing(std::atomic<uint32_t>& n) : m_n(n) {
    m_n.store(m_n.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
  }
  ~Writing() { m_n.store(m_n.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
  Writing(const Writing&) = delete;
  Writing& operator=(const Writing&) = delete;

private:
  std::atomic<uint32_t>& m_n;
};

ContextStore::ContextStore(uint32_t nBlockSize, CountOf pfnCount) : m_nBlockSize(nBlockSize), m_pfnCount(pfnCount) {
  InitializeCriticalSection(&m_poolLock);
  InitializeCriticalSection(&m_mapLock);
  m_map.Init(0, nullptr);
}

ContextStore::~ContextStore() {
  DeleteCriticalSection(&m_mapLock);
  DeleteCriticalSection(&m_poolLock);
}

void ContextStore::LockPool() {
  if (!TryEnterCriticalSection(&m_poolLock)) EnterCriticalSection(&m_poolLock);
}
void ContextStore::LockMap() {
  if (!TryEnterCriticalSection(&m_mapLock)) EnterCriticalSection(&m_mapLock);
}

void ContextStore::Setup(void* pBlocks, void* pNodes, uint32_t nCapacity) {
  {
    LockPool();
    Held g(m_poolLock);
    m_nCapacity = pBlocks ? nCapacity : 0;
    m_pBlocks = static_cast<uint8_t*>(pBlocks);
    m_pool.Init(m_nBlockSize, m_nCapacity, pBlocks);
    m_nTaken = 0;
  }
  LockMap();
  Held g(m_mapLock);
  Writing w(m_nMapWrites);
  m_map.Init(pNodes ? nCapacity : 0, pNodes);
}

void ContextStore::Teardown() {
  {
    LockMap();
    Held g(m_mapLock);
    Writing w(m_nMapWrites);
    m_map.Init(0, nullptr);
  }
  LockPool();
  Held g(m_poolLock);
  m_pool.Init(m_nBlockSize, 0, nullptr);
  m_pBlocks = nullptr;
  m_nCapacity = 0;
  m_nTaken = 0;
}

bool ContextStore::OwnsBlock(const void* p) const {
  const auto* b = static_cast<const uint8_t*>(p);
  // Pointers into the middle of a block count too. With 304-byte blocks and a capacity of 10,
  // offsets 0 to 3039 are accepted.
  return m_pBlocks && b >= m_pBlocks && b < m_pBlocks + static_cast<size_t>(m_nCapacity) * m_nBlockSize;
}

uint32_t ContextStore::GetIdCount() {
  LockMap();
  Held g(m_mapLock);
  return m_map.GetCount();
}

void* ContextStore::FindLocked(uint32_t nId) {
  LockMap();
  Held g(m_mapLock);
  return m_map.GetCapacity() ? m_map.FindValue(nId) : nullptr;
}

void* ContextStore::FindReferenced(uint32_t nId) {
  LockMap();
  Held g(m_mapLock);
  void* p = m_map.GetCapacity() ? m_map.FindValue(nId) : nullptr;
  // Still under the map lock, which DropReference needs to reach 0, so the context cannot be
  // dropped between the look-up and this increment.
  if (p) m_pfnCount(p).fetch_add(1);
  return p;
}

void* ContextStore::TakeBlock() {
  LockPool();
  Held g(m_poolLock);
  void* p = m_nCapacity ? m_pool.Take() : nullptr;
  if (p) ++m_nTaken;
  return p;
}

void ContextStore::GiveBack(void* pBlock) {
  if (!pBlock) return;
  LockPool();
  Held g(m_poolLock);
  // A pointer from outside the pool is ignored and leaves the taken count alone.
  if (!OwnsBlock(pBlock)) return;
  m_pool.GiveBack(pBlock);
  if (m_nTaken) --m_nTaken;
}

void* ContextStore::FindOrCreate(uint32_t nId, Build pfnBuild, void* pArg, bool* pbCreated) {
  if (pbCreated) *pbCreated = false;
  // The block is taken first: the pool lock is never held under the map lock.
  void* pBlock = TakeBlock();
  void* p = nullptr;
  bool bCreated = false;
  {
    LockMap();
    Held g(m_mapLock);
    p = m_map.GetCapacity() ? m_map.FindValue(nId) : nullptr;
    if (p) {
      m_pfnCount(p).fetch_add(1);
    } else if (pBlock && m_map.HasRoom()) {
      // Room was checked before building because the result of Insert is not looked at. Building
      // stays outside the Writing scope, so unlocked look-ups are disturbed only by the insertion.
      p = pfnBuild(pBlock, pArg);
      Writing w(m_nMapWrites);
      m_map.Insert(nId, p);
      bCreated = true;
    }
  }
  // The id was found, or the map had no room: the spare block returns once the map lock is left.
  if (!bCreated) GiveBack(pBlock);
  if (pbCreated) *pbCreated = bCreated;
  return p;
}

void* ContextStore::Create(uint32_t nId, Build pfnBuild, void* pArg) {
  void* pBlock = TakeBlock();
  if (!pBlock) return nullptr;
  void* p = nullptr;
  {
    LockMap();
    Held g(m_mapLock);
    if (m_map.GetCapacity() && !m_map.Contains(nId) && m_map.HasRoom()) {
      p = pfnBuild(pBlock, pArg);
      Writing w(m_nMapWrites);
      m_map.Insert(nId, p);
    }
  }
  if (!p) GiveBack(pBlock);
  return p;
}

void ContextStore::Reenter(uint32_t nId, void* pContext) {
  LockMap();
  Held g(m_mapLock);
  if (!m_map.GetCapacity()) return;
  // One scope spans both steps, so a look-up that meets the gap between them retries under the
  // lock. Remove comes first because Insert refuses an id already present.
  Writing w(m_nMapWrites);
  m_map.Remove(nId);
  m_map.Insert(nId, pContext);
}

int32_t ContextStore::DropReference(void* pContext, uint32_t nId) {
  std::atomic<int32_t>& c = m_pfnCount(pContext);
  // Above one the count cannot reach 0 here: no lock is needed.
  int32_t n = c.load();
  // A failed exchange reloads n. A count of 3 returns 2 here; a count of 1 goes on to the lock.
  while (n > 1)
    if (c.compare_exchange_weak(n, n - 1)) return n - 1;
  LockMap();
  Held g(m_mapLock);
  // FindReferenced may have raised the count before the lock was had, so the result can still be
  // above 0, and the id then stays.
  n = c.fetch_sub(1) - 1;
  // The id may by now name another context, whose entry must stay.
  if (n == 0 && m_map.GetCapacity() && m_map.FindValue(nId) == pContext) {
    Writing w(m_nMapWrites);
    m_map.Remove(nId);
  }
  return n;
}

void ContextStore::Forget(void* pContext, uint32_t nId) {
  LockMap();
  Held g(m_mapLock);
  if (m_map.GetCapacity() && m_map.FindValue(nId) == pContext) {
    Writing w(m_nMapWrites);
    m_map.Remove(nId);
  }
}

}  // namespace QX::Texture
