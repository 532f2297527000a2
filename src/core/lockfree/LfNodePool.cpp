#include "core/lockfree/LfNodePool.h"

#include <new>

#include "win32/sync.h"

void LfNodePool::Init(LfAllocator* pAlloc, std::atomic<int64_t>* pBytes, int32_t nBlockSize, int32_t nBudget) {
  m_pAlloc = pAlloc;
  m_pBytes = pBytes;
  m_nBlockSize = nBlockSize;
  m_uShift = 0;
  while ((1u << m_uShift) < static_cast<uint32_t>(nBlockSize)) ++m_uShift;
  m_nBudget.store(nBudget);
  m_uStripeMask = nBudget < 0 ? kLfFreeStripes - 1 : 0;
  static std::atomic<uint64_t> s_uNextId{0};
  m_uId = nBudget < 0 ? s_uNextId.fetch_add(1, std::memory_order_relaxed) + 1 : 0;
}

void LfNodePool::Destroy() {
  ThreadNode& own = OwnNode();
  if (m_uId && own.uPool == m_uId) own = {0, 0};  // the calling thread's node goes with the pool
  if (m_hSpace) CloseHandle(m_hSpace);
  m_hSpace = nullptr;
  LfFreeBlocks(&m_blocks, m_pAlloc, m_pBytes);
  for (auto& s : m_aSegments)
    if (auto* p = s.exchange(nullptr)) LfFree(m_pAlloc, p, m_pBytes);
}

LfPoolNode* LfNodePool::Resolve(uint32_t uIndex) const {
  uint32_t i = uIndex - 1;
  uint32_t kp = (i >> m_uShift) + 1;
  int s = 31 - __builtin_clz(kp);
  std::atomic<LfPoolNode*>* seg = m_aSegments[s].load(std::memory_order_acquire);
  return seg[kp - (1u << s)].load(std::memory_order_acquire) + (i & ((1u << m_uShift) - 1));
}

uint32_t LfAssignThreadStripe() {
  static std::atomic<uint32_t> s_uNext{0};
  uint32_t u;
  do u = s_uNext.fetch_add(1, std::memory_order_relaxed) + 1;
  while (u == 0);
  return u;
}

uint32_t LfNodePool::PopFree() {
  return LfStripedPop(m_aFree, m_uStripeMask, [this](uint32_t i) -> std::atomic<uint32_t>& { return Resolve(i)->free; });
}

void LfNodePool::PushFree(uint32_t uIndex) {
  LfFreePushChain(&m_aFree[LfThreadStripe() & m_uStripeMask].top, uIndex, uIndex,
                  [this](uint32_t i) -> std::atomic<uint32_t>& { return Resolve(i)->free; });
}

bool LfNodePool::EnsureSegment(int s) {
  if (m_aSegments[s].load(std::memory_order_acquire)) return true;
  size_t n = size_t(1) << s;
  void* p = LfAlloc(m_pAlloc, static_cast<ptrdiff_t>(n * sizeof(std::atomic<LfPoolNode*>)), m_pBytes);
  if (!p) return false;
  auto* seg = static_cast<std::atomic<LfPoolNode*>*>(p);
  for (size_t i = 0; i < n; ++i) new (&seg[i]) std::atomic<LfPoolNode*>(nullptr);
  std::atomic<LfPoolNode*>* expected = nullptr;
  if (!m_aSegments[s].compare_exchange_strong(expected, seg, std::memory_order_acq_rel)) LfFree(m_pAlloc, p, m_pBytes);
  return true;
}

uint32_t LfNodePool::TakeBlock() {
  int32_t claim;
  int32_t b = m_nBudget.load(std::memory_order_relaxed);
  for (;;) {
    if (b == 0) return 0;
    if (b < 0) {
      claim = m_nBlockSize;
      break;
    }
    claim = b < m_nBlockSize ? b : m_nBlockSize;
    if (m_nBudget.compare_exchange_weak(b, b - claim, std::memory_order_relaxed)) break;
  }
  uint32_t k = m_uNextBlock.fetch_add(1, std::memory_order_relaxed);
  uint64_t kp = uint64_t(k) + 1;
  if (kp >= (uint64_t(1) << (32 - m_uShift))) {  // index space used up
    m_nBudget.store(0);
    return 0;
  }
  int s = 63 - __builtin_clzll(kp);
  void* mem = EnsureSegment(s) ? LfAllocBlock(m_pAlloc, &m_blocks, m_pBytes, size_t(claim) * sizeof(LfPoolNode))
                               : nullptr;
  if (!mem) {
    m_nBudget.store(0);  // never try to grow again
    return 0;
  }
  auto* nodes = static_cast<LfPoolNode*>(mem);
  uint32_t base = 1 + (k << m_uShift);
  for (int32_t i = 0; i < claim; ++i) {
    new (&nodes[i]) LfPoolNode();
    nodes[i].next.store(0, std::memory_order_relaxed);
    nodes[i].free.store(i + 1 < claim ? base + i + 1 : 0, std::memory_order_relaxed);
    nodes[i].value.store(0, std::memory_order_relaxed);
    nodes[i].key.store(0, std::memory_order_relaxed);
  }
  m_aSegments[s].load(std::memory_order_acquire)[kp - (uint64_t(1) << s)].store(nodes, std::memory_order_release);
  m_nTotal.fetch_add(claim, std::memory_order_relaxed);
  if (claim > 1) {
    LfFreePushChain(&m_aFree[LfThreadStripe() & m_uStripeMask].top, base + 1, base + claim - 1,
                    [this](uint32_t i) -> std::atomic<uint32_t>& { return Resolve(i)->free; });
  }
  if (m_hSpace) {
    int32_t old = m_nFreeCount.fetch_add(claim);
    if (old < -1) {
      int32_t waiters = -old - 1;
      int32_t n = claim - 1 < waiters ? claim - 1 : waiters;
      if (n > 0) LfReleaseSemaphore(m_hSpace, n);
    }
  }
  return base;
}

int32_t LfPoolWait(HANDLE h, LfWaitCallback pfnWait, void* pContext, int32_t nTimeout, bool bAlertable, int32_t nFail) {
  DWORD ms = nTimeout < 0 ? INFINITE : static_cast<DWORD>(nTimeout);
  int32_t r;
  if (pfnWait) {
    DWORD w = pfnWait(pContext, h, ms, bAlertable ? TRUE : FALSE);
    if (w == 0) return 0;
    r = static_cast<int32_t>(w) == static_cast<int32_t>(kLfWaitTimeout) ? nFail : LfHresultFromWin32(static_cast<int32_t>(w));
    return r;
  }
  r = LfWait(h, ms, bAlertable ? TRUE : FALSE);
  return r == static_cast<int32_t>(kLfWaitTimeout) ? nFail : r;
}

uint32_t LfNodePool::Acquire(const LfWaitOptions* o, int32_t* pResult) {
  if (m_uId) {
    ThreadNode& own = OwnNode();
    if (own.uPool == m_uId && own.uIndex) {
      const uint32_t idx = own.uIndex;
      own.uIndex = 0;
      return idx;
    }
  }
  bool blocking = o && (o->uFlags & LF_QUEUE_BLOCKING_PUSH) && m_hSpace;
  uint32_t idx = 0;
  if (m_hSpace) {
    if (m_nFreeCount.fetch_sub(1) > 0) idx = PopFree();
  } else {
    idx = PopFree();
  }
  if (!idx) idx = TakeBlock();
  if (idx) return idx;
  if (!blocking) {
    if (m_hSpace) m_nFreeCount.fetch_add(1);
    *pResult = LF_E_PUSH_FAILED;
    return 0;
  }
  bool spin = LfMultiprocessor() && (o->uFlags & LF_QUEUE_SPIN_PUSH);
  uint32_t mask = 0;
  if (spin) {
    for (int i = 0; i < 1000 && !idx; ++i) {
      mask = LfBackoff(mask);
      idx = PopFree();
    }
  }
  while (!idx) {
    if (spin) mask = LfBackoff(mask);
    int32_t r = LfPoolWait(m_hSpace, o->pfnPushWait, o->pPushWaitContext, o->nPushTimeout,
                           (o->uFlags & LF_QUEUE_ALERTABLE_PUSH) != 0, LF_E_PUSH_FAILED);
    if (r != 0) {
      m_nFreeCount.fetch_add(1);
      *pResult = r;
      return 0;
    }
    idx = PopFree();
  }
  return idx;
}

void LfNodePool::Release(uint32_t uIndex) {
  if (m_uId) {
    ThreadNode& own = OwnNode();
    // A slot that holds another pool's node is left alone (that pool may still want it), unless
    // the slot is empty. So a thread holds at most one node of all pools.
    if (own.uIndex == 0) {
      own.uPool = m_uId;
      own.uIndex = uIndex;
      return;
    }
  }
  PushFree(uIndex);
  if (m_hSpace && m_nFreeCount.fetch_add(1) < 0) LfReleaseSemaphore(m_hSpace, 1);
}

int32_t LfClampBlockSize(const LfCreateParams* p) {
  int32_t block = p ? p->nBlockSize : 16;
  if (block < 16) block = 16;
  if (block > 256) block = 256;
  return block;
}

void LfCopyWaitOptions(const LfCreateParams* p, LfWaitOptions* o) {
  *o = {p->uFlags, p->pPushWaitContext, p->pPopWaitContext, p->nPushTimeout,
        p->nPopTimeout, p->pfnPushWait, p->pfnPopWait};
}

int32_t LfAllocHandle(const LfCreateParams* p, size_t nSize, LfAllocator* pAlloc, void** ppRaw, int64_t* pBytes,
                      void** ppMem) {
  if (p && (p->uSize != kLfCreateParamsSize || (p->pfnAlloc && !p->pfnFree))) return LF_E_INVALIDARG;
  if (p && p->pfnAlloc)
    LfAllocatorInit(pAlloc, 16, p->pAllocContext, p->pfnAlloc, p->pfnFree);
  else
    LfAllocatorInit(pAlloc, 16, nullptr, LfDefaultAlloc, LfDefaultFree);
  std::atomic<int64_t> bytes{0};
  *ppMem = LfAllocAligned(pAlloc, nSize, ppRaw, &bytes);
  *pBytes = bytes.load();
  return *ppMem ? LF_OK : LF_E_OUTOFMEMORY;
}
