#include "core/SystemHeap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace ORV::SysHeap {
namespace {

// Every block starts with a prefix whose last two words are the block size and 0, so the
// 16 bytes below any block handed out are always readable (the program heap's tag test reads
// them on untagged blocks).
struct SizeWords {
  size_t nSize;
  size_t nZero;
};
static_assert(sizeof(SizeWords) == 16);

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

struct ProcessHeapTag {
  uint32_t nMagic;
};
ProcessHeapTag g_processHeap{0x50524F43u};

inline bool IsProcessHeap(HANDLE h) { return h == static_cast<HANDLE>(&g_processHeap); }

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

void* ProcessAlloc(DWORD dwFlags, size_t nBytes) {
  if (nBytes > kMaxRequest) return nullptr;
  void* pBase = (dwFlags & kZeroMemory) ? std::calloc(1, sizeof(SizeWords) + nBytes)
                                        : std::malloc(sizeof(SizeWords) + nBytes);
  if (!pBase) return nullptr;
  auto* pWords = static_cast<SizeWords*>(pBase);
  pWords->nSize = nBytes;
  pWords->nZero = 0;
  return pWords + 1;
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
    void* pBase = std::realloc(WordsOf(pMem), sizeof(SizeWords) + nBytes);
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
    std::free(WordsOf(pMem));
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
