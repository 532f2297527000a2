#include "core/SystemHeap.h"

#include <pthread.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "core/ProcessHeapCache.h"

namespace ORV::SysHeap {
namespace {

struct NamedBlock {
  NamedBlock* pPrev;
  NamedBlock* pNext;
  SizeWords words;
};
static_assert(sizeof(NamedBlock) == 32);

// Requests past this are refused before reaching the C runtime.
constexpr size_t kMaxRequest = static_cast<size_t>(PTRDIFF_MAX) / 2;

constexpr uint32_t kNamedMagic = 0x48454150u;  // "HEAP"

struct NamedHeap {
  uint32_t nMagic = kNamedMagic;
  bool bSerialize = true;
  size_t nMaximum = 0;
  size_t nUsed = 0;
  std::mutex mutex;
  NamedBlock head{};  // sentinel of the circular block list
};

inline SizeWords* WordsOf(void* pMem) { return static_cast<SizeWords*>(pMem) - 1; }

class OptionalLock {
 public:
  OptionalLock(NamedHeap* pHeap, DWORD dwFlags)
      : m_pMutex(pHeap->bSerialize && (dwFlags & kNoSerialize) == 0 ? &pHeap->mutex : nullptr) {
    if (m_pMutex) m_pMutex->lock();
  }
  ~OptionalLock() {
    if (m_pMutex) m_pMutex->unlock();
  }

 private:
  std::mutex* m_pMutex;
};

NamedHeap* AsNamed(HANDLE h) {
  auto* p = static_cast<NamedHeap*>(h);
  return (p && p->nMagic == kNamedMagic) ? p : nullptr;
}

// ---- process heap: per-thread caches of small blocks (see ProcessHeapCache.h) ----

// Bytes to ask the C runtime for a block of nTotal bytes (prefix included).
inline size_t CapacityFor(size_t nTotal) { return nTotal <= kMaxCached ? ClassSize(ClassOf(nTotal)) : nTotal; }

pthread_key_t g_cacheKey;
pthread_once_t g_cacheKeyOnce = PTHREAD_ONCE_INIT;

void FlushThreadCache(void* pArg) {
  auto* pCache = static_cast<ThreadCache*>(pArg);
  for (uint32_t c = 0; c < kClassCount; ++c) {
    for (CachedBlock* p = pCache->apHead[c]; p;) {
      CachedBlock* pNext = p->pNext;
      AsanUnpoison(p, ClassSize(c));
      std::free(p);
      p = pNext;
    }
    pCache->apHead[c] = nullptr;
    pCache->anCount[c] = 0;
  }
  pCache->nBytes = 0;
  pCache->nState = 2;  // frees from later exit-time destructors go straight to the C runtime
}

void CreateCacheKey() { pthread_key_create(&g_cacheKey, FlushThreadCache); }

}  // namespace

__thread ThreadCache t_processCache;
ProcessHeapTag g_processHeap{0x50524F43u};

ThreadCache* RegisterThreadCache() {
  ThreadCache* pCache = &t_processCache;
  if (pCache->nState == 2) return nullptr;
  if (pCache->nState == 0) {
    pthread_once(&g_cacheKeyOnce, CreateCacheKey);
    pthread_setspecific(g_cacheKey, pCache);  // flushed when the thread ends
    pCache->nState = 1;
  }
  return pCache;
}

namespace {

void* ProcessAlloc(DWORD dwFlags, size_t nBytes) {
  if (nBytes > kMaxRequest) return nullptr;
  const size_t nTotal = sizeof(SizeWords) + nBytes;
  void* pBase = nullptr;
  if (nTotal <= kMaxCached) {
    const uint32_t c = ClassOf(nTotal);
    ThreadCache* pCache = LiveCache();
    pBase = pCache ? CacheTake(pCache, c) : nullptr;
    if (pBase) {
      if (dwFlags & kZeroMemory) std::memset(pBase, 0, nTotal);
    } else {
      pBase = (dwFlags & kZeroMemory) ? std::calloc(1, ClassSize(c)) : std::malloc(ClassSize(c));
    }
  } else {
    pBase = (dwFlags & kZeroMemory) ? std::calloc(1, nTotal) : std::malloc(nTotal);
  }
  if (!pBase) return nullptr;
  auto* pWords = static_cast<SizeWords*>(pBase);
  pWords->nSize = nBytes;
  pWords->nZero = 0;
  return pWords + 1;
}

void ProcessFree(void* pMem) {
  SizeWords* pWords = WordsOf(pMem);
  const size_t nTotal = sizeof(SizeWords) + pWords->nSize;
  if (nTotal <= kMaxCached) {
    const uint32_t c = ClassOf(nTotal);
    ThreadCache* pCache = LiveCache();
    if (pCache && CachePut(pCache, pWords, c)) return;
  }
  std::free(pWords);
}

void* NamedAlloc(NamedHeap* pHeap, DWORD dwFlags, size_t nBytes) {
  if (nBytes > kMaxRequest) return nullptr;
  OptionalLock lock(pHeap, dwFlags);
  if (pHeap->nMaximum != 0 && nBytes > pHeap->nMaximum - pHeap->nUsed) return nullptr;
  void* pBase = (dwFlags & kZeroMemory) ? std::calloc(1, sizeof(NamedBlock) + nBytes)
                                        : std::malloc(sizeof(NamedBlock) + nBytes);
  if (!pBase) return nullptr;
  auto* pBlock = static_cast<NamedBlock*>(pBase);
  pBlock->words.nSize = nBytes;
  pBlock->words.nZero = 0;
  pBlock->pNext = pHeap->head.pNext;
  pBlock->pPrev = &pHeap->head;
  pHeap->head.pNext->pPrev = pBlock;
  pHeap->head.pNext = pBlock;
  pHeap->nUsed += nBytes;
  return pBlock + 1;
}

NamedBlock* BlockOf(void* pMem) { return static_cast<NamedBlock*>(pMem) - 1; }

void Unlink(NamedHeap* pHeap, NamedBlock* pBlock) {
  pBlock->pPrev->pNext = pBlock->pNext;
  pBlock->pNext->pPrev = pBlock->pPrev;
  pHeap->nUsed -= pBlock->words.nSize;
}

}  // namespace

HANDLE GetProcessHeap() { return static_cast<HANDLE>(&g_processHeap); }

HANDLE HeapCreate(DWORD dwOptions, size_t nInitialSize, size_t nMaximumSize) {
  if (nMaximumSize != 0 && nInitialSize > nMaximumSize) return nullptr;
  // The heap's own record comes from the C runtime directly, outside every counted heap.
  void* pMem = std::malloc(sizeof(NamedHeap));
  if (!pMem) return nullptr;
  auto* pHeap = new (pMem) NamedHeap;
  pHeap->bSerialize = (dwOptions & kNoSerialize) == 0;
  pHeap->nMaximum = nMaximumSize;
  pHeap->head.pPrev = pHeap->head.pNext = &pHeap->head;
  return pHeap;
}

bool HeapDestroy(HANDLE hHeap) {
  NamedHeap* pHeap = AsNamed(hHeap);
  if (!pHeap) return false;
  for (NamedBlock* p = pHeap->head.pNext; p != &pHeap->head;) {
    NamedBlock* pNext = p->pNext;
    std::free(p);
    p = pNext;
  }
  pHeap->nMagic = 0;
  pHeap->~NamedHeap();
  std::free(pHeap);
  return true;
}

void* HeapAlloc(HANDLE hHeap, DWORD dwFlags, size_t nBytes) {
  if (IsProcessHeap(hHeap)) return ProcessAlloc(dwFlags, nBytes);
  NamedHeap* pHeap = AsNamed(hHeap);
  return pHeap ? NamedAlloc(pHeap, dwFlags, nBytes) : nullptr;
}

void* HeapReAlloc(HANDLE hHeap, DWORD dwFlags, void* pMem, size_t nBytes) {
  if (!pMem || nBytes > kMaxRequest) return nullptr;
  if (IsProcessHeap(hHeap)) {
    const size_t nOld = WordsOf(pMem)->nSize;
    // At the capacity of the new size's class, so the block can join a cache when it is freed.
    void* pBase = std::realloc(WordsOf(pMem), CapacityFor(sizeof(SizeWords) + nBytes));
    if (!pBase) return nullptr;
    auto* pWords = static_cast<SizeWords*>(pBase);
    pWords->nSize = nBytes;
    if ((dwFlags & kZeroMemory) && nBytes > nOld) std::memset(reinterpret_cast<char*>(pWords + 1) + nOld, 0, nBytes - nOld);
    return pWords + 1;
  }
  NamedHeap* pHeap = AsNamed(hHeap);
  if (!pHeap) return nullptr;
  const size_t nOld = BlockOf(pMem)->words.nSize;
  void* pNew = NamedAlloc(pHeap, dwFlags, nBytes);
  if (!pNew) return nullptr;
  std::memcpy(pNew, pMem, nOld < nBytes ? nOld : nBytes);
  if ((dwFlags & kZeroMemory) && nBytes > nOld) std::memset(static_cast<char*>(pNew) + nOld, 0, nBytes - nOld);
  HeapFree(hHeap, dwFlags, pMem);
  return pNew;
}

bool HeapFree(HANDLE hHeap, DWORD dwFlags, void* pMem) {
  if (!pMem) return true;
  if (IsProcessHeap(hHeap)) {
    ProcessFree(pMem);
    return true;
  }
  NamedHeap* pHeap = AsNamed(hHeap);
  if (!pHeap) return false;
  NamedBlock* pBlock = BlockOf(pMem);
  {
    OptionalLock lock(pHeap, dwFlags);
    Unlink(pHeap, pBlock);
  }
  std::free(pBlock);
  return true;
}

size_t HeapSize(HANDLE hHeap, DWORD dwFlags, const void* pMem) {
  if (!pMem) return kSizeError;
  if (!IsProcessHeap(hHeap) && !AsNamed(hHeap)) return kSizeError;
  return (static_cast<const SizeWords*>(pMem) - 1)->nSize;
}

}  // namespace ORV::SysHeap
