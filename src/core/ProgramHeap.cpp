#include "core/ProgramHeap.h"

#include <malloc.h>
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/ProcessHeapCache.h"
#include "core/SystemHeap.h"

namespace SysHeap = ORV::SysHeap;

SHeapTable HeapTable = {};

namespace {

constexpr uint32_t kDefaultAlign = 16;

inline int32_t AtomicAdd(int32_t* pCount, int32_t nDelta) {
  // Wrapping add: the count is a 32-bit signed counter of whole raw blocks.
  return __atomic_fetch_add(pCount, nDelta, __ATOMIC_RELAXED);
}

inline bool IsPowerOfTwo(size_t n) { return n != 0 && (n & (n - 1)) == 0; }

struct SHeader {
  void* pRaw;
  void* pSelf;
  uintptr_t nTag;
};
static_assert(sizeof(SHeader) == kProgramHeapHeaderSize);

inline SHeader ReadHeader(const void* p) {
  SHeader h;
  std::memcpy(&h, static_cast<const char*>(p) - sizeof(SHeader), sizeof(SHeader));
  return h;
}

// Places a tagged block inside a raw block of CalcRawSize(nSize, nAlign) bytes. The three header
// words are stored one by one (a header built on the stack and copied stalls on its reload).
inline void* PlaceBlock(void* pRaw, size_t nAlign) {
  const uintptr_t nRaw = reinterpret_cast<uintptr_t>(pRaw);
  const uintptr_t nP = (nRaw + sizeof(SHeader) + (nAlign - 1)) & ~static_cast<uintptr_t>(nAlign - 1);
  void* p = reinterpret_cast<void*>(nP);
  char* pHeader = static_cast<char*>(p) - sizeof(SHeader);
  const uintptr_t nTag = kProgramHeapTag;
  std::memcpy(pHeader + offsetof(SHeader, pRaw), &pRaw, sizeof(void*));
  std::memcpy(pHeader + offsetof(SHeader, pSelf), &p, sizeof(void*));
  std::memcpy(pHeader + offsetof(SHeader, nTag), &nTag, sizeof(nTag));
  return p;
}

// n + (a - 1) + header; 0 when it overflows.
inline size_t CalcRawSize(size_t nSize, size_t nAlign) {
  const size_t nExtra = sizeof(SHeader) + (nAlign - 1);
  return nSize > ~static_cast<size_t>(0) - nExtra ? 0 : nSize + nExtra;
}

inline int32_t CountOf(size_t nSize) { return static_cast<int32_t>(static_cast<uint32_t>(nSize)); }

CProgramHeap g_ProgramHeap;
bool g_bProgramHeapCreated = false;

void UnregisterProgramHeap() { CProgramHeap::Unregister(&g_ProgramHeap); }

// ---- the program heap's count, in per-thread shares ----
//
// Each thread adds its allocations and frees on the program heap to a share of its own, so the hot
// path writes no shared cache line. The count is the heap's word plus every live thread's share,
// summed under a lock that also guards the list of shares; a thread's share is folded into the word
// under that lock when the thread ends. Nothing is lost or counted twice: a block freed on another
// thread subtracts from that thread's share. Changes after a thread's share was folded (late exit
// destructors) go to the word by atomic add, as do all changes of the other heaps.
struct SThreadCount {
  int32_t nDelta;  // written only by its own thread (relaxed atomics: read by GetBytesInUse)
  uint8_t nState;  // 0 not yet listed, 1 listed, 2 folded at thread exit
  SThreadCount* pPrev;
  SThreadCount* pNext;
};

// Constant-initialised and trivially destructible: safe to reach from any destructor.
thread_local SThreadCount t_count;
SThreadCount g_countList = {0, 1, &g_countList, &g_countList};  // sentinel of the circular list
pthread_mutex_t g_countLock = PTHREAD_MUTEX_INITIALIZER;
pthread_key_t g_countKey;
pthread_once_t g_countKeyOnce = PTHREAD_ONCE_INIT;

void FoldThreadCount(void* pArg) {
  auto* pCount = static_cast<SThreadCount*>(pArg);
  pthread_mutex_lock(&g_countLock);
  AtomicAdd(&g_ProgramHeap.m_nBytesInUse, __atomic_load_n(&pCount->nDelta, __ATOMIC_RELAXED));
  __atomic_store_n(&pCount->nDelta, 0, __ATOMIC_RELAXED);
  pCount->pPrev->pNext = pCount->pNext;
  pCount->pNext->pPrev = pCount->pPrev;
  pCount->nState = 2;
  pthread_mutex_unlock(&g_countLock);
}

void CreateCountKey() { pthread_key_create(&g_countKey, FoldThreadCount); }

__attribute__((noinline)) bool ListThreadCount(SThreadCount* pCount) {
  pthread_once(&g_countKeyOnce, CreateCountKey);
  if (pthread_setspecific(g_countKey, pCount) != 0) return false;  // counted in the word instead
  pthread_mutex_lock(&g_countLock);
  pCount->pNext = g_countList.pNext;
  pCount->pPrev = &g_countList;
  g_countList.pNext->pPrev = pCount;
  g_countList.pNext = pCount;
  pCount->nState = 1;
  pthread_mutex_unlock(&g_countLock);
  return true;
}

// Adds nDelta to the count of pHeap.
inline void CountAdd(CProgramHeap* pHeap, int32_t nDelta) {
  if (pHeap == &g_ProgramHeap) {
    SThreadCount* pCount = &t_count;
    if (__builtin_expect(pCount->nState == 1, 1) || (pCount->nState == 0 && ListThreadCount(pCount))) {
      const uint32_t n = static_cast<uint32_t>(__atomic_load_n(&pCount->nDelta, __ATOMIC_RELAXED));
      __atomic_store_n(&pCount->nDelta, static_cast<int32_t>(n + static_cast<uint32_t>(nDelta)), __ATOMIC_RELAXED);
      return;
    }
  }
  AtomicAdd(&pHeap->m_nBytesInUse, nDelta);
}

int32_t ProgramHeapCount() {
  pthread_mutex_lock(&g_countLock);
  uint32_t n = static_cast<uint32_t>(__atomic_load_n(&g_ProgramHeap.m_nBytesInUse, __ATOMIC_RELAXED));
  for (const SThreadCount* p = g_countList.pNext; p != &g_countList; p = p->pNext)
    n += static_cast<uint32_t>(__atomic_load_n(&p->nDelta, __ATOMIC_RELAXED));
  pthread_mutex_unlock(&g_countLock);
  return static_cast<int32_t>(n);
}

// ---- fast paths over the process heap's per-thread caches ----
//
// The same blocks, prefix, header and counts as the general path through the system heap calls,
// in one step: a block at the default alignment whose raw block fits a cached class is taken from,
// and freed into, the calling thread's cache directly.

constexpr size_t kDefaultExtra = sizeof(SHeader) + (kDefaultAlign - 1);
// Largest size whose raw block, prefix included, is of a cached class.
constexpr size_t kMaxCachedSize = SysHeap::kMaxCached - sizeof(SysHeap::SizeWords) - kDefaultExtra;

// A tagged block at the default alignment, or null when the cache has none (size 0 included).
inline void* AllocCached(CProgramHeap* pHeap, size_t nSize) {
  if (nSize - 1 >= kMaxCachedSize) return nullptr;
  SysHeap::ThreadCache* pCache = &SysHeap::t_processCache;
  if (__builtin_expect(pCache->nState != 1, 0)) return nullptr;
  const size_t nRawSize = nSize + kDefaultExtra;
  void* pBase = SysHeap::CacheTake(pCache, SysHeap::ClassOf(nRawSize + sizeof(SysHeap::SizeWords)));
  if (!pBase) return nullptr;
  auto* pWords = static_cast<SysHeap::SizeWords*>(pBase);
  pWords->nSize = nRawSize;
  pWords->nZero = 0;
  void* p = PlaceBlock(pWords + 1, kDefaultAlign);
  CountAdd(pHeap, CountOf(nRawSize));
  return p;
}

// Frees a tagged block of a cached class into the cache; false when it is not one or there is no room.
inline bool FreeCached(CProgramHeap* pHeap, void* p) {
  // The tag first, as IsTagged: an untagged block has only its 16-byte prefix below it.
  const auto* pBelow = static_cast<const uintptr_t*>(p);
  uintptr_t nTag;
  std::memcpy(&nTag, pBelow - 1, sizeof(nTag));
  if (nTag != kProgramHeapTag) return false;
  uintptr_t anWords[2];  // raw pointer, self
  std::memcpy(anWords, pBelow - 3, sizeof(anWords));
  if (anWords[1] != reinterpret_cast<uintptr_t>(p)) return false;
  auto* pWords = reinterpret_cast<SysHeap::SizeWords*>(anWords[0]) - 1;
  const size_t nRawSize = pWords->nSize;
  if (nRawSize > SysHeap::kMaxCached - sizeof(SysHeap::SizeWords)) return false;
  SysHeap::ThreadCache* pCache = &SysHeap::t_processCache;
  if (__builtin_expect(pCache->nState != 1, 0)) return false;
  if (!SysHeap::CachePut(pCache, pWords, SysHeap::ClassOf(nRawSize + sizeof(SysHeap::SizeWords)))) return false;
  CountAdd(pHeap, -CountOf(nRawSize));
  return true;
}

// Raised by operator new when the heap has no memory left.
class CBadAllocation : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "bad allocation"; }
};

}  // namespace

void CProgramHeap::Init(HANDLE hHeap, int32_t nInitialBytes) {
  m_hHeap = hHeap;
  m_nBytesInUse = nInitialBytes;
  Register(this);
}

void CProgramHeap::InitEmpty() { Init(nullptr, 0); }

void* CProgramHeap::Alloc(size_t nSize) {
  if (SysHeap::IsProcessHeap(m_hHeap)) {
    if (void* p = AllocCached(this, nSize)) return p;
  }
  return AllocAligned(nSize, kDefaultAlign);
}

void* CProgramHeap::AllocAligned(size_t nSize, uint32_t nAlign) {
  if (nAlign < 4) nAlign = kDefaultAlign;
  if (nSize == 0 || !IsPowerOfTwo(nAlign)) return nullptr;
  const size_t nRawSize = CalcRawSize(nSize, nAlign);
  if (nRawSize == 0) return nullptr;
  void* pRaw = SysHeap::HeapAlloc(m_hHeap, 0, nRawSize);
  if (!pRaw) return nullptr;
  void* p = PlaceBlock(pRaw, nAlign);
  CountAdd(this, CountOf(nRawSize));  // the system heaps report a block's size as asked
  return p;
}

void* CProgramHeap::AllocAlignedUncounted(void** ppRaw, size_t nSize, uint32_t nAlign) {
  if (nSize == 0 || !IsPowerOfTwo(nAlign)) return nullptr;
  const size_t nRawSize = CalcRawSize(nSize, nAlign);
  if (nRawSize == 0) return nullptr;
  void* pRaw = SysHeap::HeapAlloc(m_hHeap, 0, nRawSize);
  if (!pRaw) return nullptr;
  if (ppRaw) *ppRaw = pRaw;
  return PlaceBlock(pRaw, nAlign);
}

void CProgramHeap::Free(void* p) {
  if (!p) return;
  if (SysHeap::IsProcessHeap(m_hHeap) && FreeCached(this, p)) return;
  void* pRaw = IsTagged(p) ? GetRawPointer(p) : p;
  const size_t nSize = SysHeap::HeapSize(m_hHeap, 0, pRaw);
  SysHeap::HeapFree(m_hHeap, 0, pRaw);
  CountAdd(this, -CountOf(nSize));
}

void* CProgramHeap::Realloc(void* p, size_t nSize) {
  if (nSize == 0) {
    Free(p);
    return nullptr;
  }
  if (!p) return Alloc(nSize);
  void* pNew;
  size_t nOldRawSize;
  if (IsTagged(p)) {
    pNew = SysHeap::HeapAlloc(m_hHeap, 0, nSize);
    if (!pNew) return nullptr;
    const size_t nUsable = GetUsableSize(p);
    std::memcpy(pNew, p, nUsable < nSize ? nUsable : nSize);
    void* pRaw = GetRawPointer(p);
    nOldRawSize = SysHeap::HeapSize(m_hHeap, 0, pRaw);
    SysHeap::HeapFree(m_hHeap, 0, pRaw);
  } else {
    nOldRawSize = SysHeap::HeapSize(m_hHeap, 0, p);
    pNew = SysHeap::HeapReAlloc(m_hHeap, 0, p, nSize);
    if (!pNew) return nullptr;
  }
  CountAdd(this, CountOf(SysHeap::HeapSize(m_hHeap, 0, pNew)) - CountOf(nOldRawSize));
  return pNew;
}

size_t CProgramHeap::GetBlockSize(const void* p) const {
  if (!p) return SysHeap::kSizeError;
  if (IsTagged(p)) return GetUsableSize(p);
  return SysHeap::HeapSize(m_hHeap, 0, p);
}

size_t CProgramHeap::GetUsableSize(const void* p) const {
  const SHeader h = ReadHeader(p);
  const size_t nRawSize = SysHeap::HeapSize(m_hHeap, 0, h.pRaw);
  if (nRawSize == SysHeap::kSizeError) return nRawSize;
  return static_cast<const char*>(h.pRaw) + nRawSize - static_cast<const char*>(p);
}

void* CProgramHeap::GetRawPointer(const void* p) { return ReadHeader(p).pRaw; }

bool CProgramHeap::IsTagged(const void* p) {
  if (!p) return false;
  // Tag first, then the self pointer: an untagged block of the system heaps has only the two size
  // words below it, and its second word (0) never equals the tag, so the test stays inside them.
  const auto* pWords = static_cast<const uintptr_t*>(p);
  uintptr_t nTag;
  std::memcpy(&nTag, pWords - 1, sizeof(nTag));
  if (nTag != kProgramHeapTag) return false;
  const void* pSelf;
  std::memcpy(&pSelf, pWords - 2, sizeof(pSelf));
  return pSelf == p;
}

void CProgramHeap::AddBytes(int32_t nBytes) { CountAdd(this, nBytes); }

void CProgramHeap::CountBlock(const void* pRaw) { CountAdd(this, CountOf(SysHeap::HeapSize(m_hHeap, 0, pRaw))); }

int32_t CProgramHeap::GetBytesInUse() const {
  if (this == &g_ProgramHeap) return ProgramHeapCount();
  return __atomic_load_n(&m_nBytesInUse, __ATOMIC_RELAXED);
}

void* CProgramHeap::RawAlloc(size_t nSize) {
  return nSize == 0 ? nullptr : SysHeap::HeapAlloc(m_hHeap, 0, nSize);
}

void* CProgramHeap::RawRealloc(void* pRaw, size_t nSize) { return SysHeap::HeapReAlloc(m_hHeap, 0, pRaw, nSize); }

bool CProgramHeap::RawFree(void* pRaw) { return SysHeap::HeapFree(m_hHeap, 0, pRaw); }

size_t CProgramHeap::RawSize(const void* pRaw) const { return SysHeap::HeapSize(m_hHeap, 0, pRaw); }

uint32_t CProgramHeap::CreateHeap(CProgramHeap** ppHeap, size_t nInitialSize, size_t nMaximumSize,
                                  int32_t nSerialize, const char* /*pszName*/) {
  if (!ppHeap) return 0;
  *ppHeap = nullptr;
  HANDLE hHeap = SysHeap::HeapCreate(nSerialize == 0 ? SysHeap::kNoSerialize : 0, nInitialSize, nMaximumSize);
  if (!hHeap) return 0;
  void* pMem = SysHeap::HeapAlloc(hHeap, SysHeap::kNoSerialize, sizeof(CProgramHeap));
  if (!pMem) {
    SysHeap::HeapDestroy(hHeap);
    return 0;
  }
  auto* pHeap = new (pMem) CProgramHeap;
  pHeap->m_hHeap = hHeap;
  pHeap->m_nBytesInUse = CountOf(SysHeap::HeapSize(hHeap, 0, pMem));
  const uint32_t nCount = Register(pHeap);
  if (nCount == 0) {
    // The table is full: a heap nobody can account for is not handed out.
    SysHeap::HeapDestroy(hHeap);
    return 0;
  }
  *ppHeap = pHeap;
  return nCount;
}

void CProgramHeap::Destroy(CProgramHeap* pHeap) {
  if (!pHeap) return;
  Unregister(pHeap);
  HANDLE hHeap = pHeap->m_hHeap;
  if (hHeap && hHeap != SysHeap::GetProcessHeap()) SysHeap::HeapDestroy(hHeap);
}

uint32_t CProgramHeap::Register(CProgramHeap* pHeap) {
  if (HeapTable.m_nCount >= SHeapTable::kMaxHeaps) return 0;
  HeapTable.m_apHeap[HeapTable.m_nCount++] = pHeap;
  return HeapTable.m_nCount;
}

void CProgramHeap::Unregister(CProgramHeap* pHeap) {
  uint32_t nOut = 0;
  for (uint32_t i = 0; i < HeapTable.m_nCount; ++i) {
    if (HeapTable.m_apHeap[i] != pHeap) HeapTable.m_apHeap[nOut++] = HeapTable.m_apHeap[i];
  }
  for (uint32_t i = nOut; i < HeapTable.m_nCount; ++i) HeapTable.m_apHeap[i] = nullptr;
  HeapTable.m_nCount = nOut;
}

int64_t CProgramHeap::GetTotalBytes() {
  int64_t nTotal = 0;
  for (uint32_t i = 0; i < HeapTable.m_nCount; ++i) nTotal += HeapTable.m_apHeap[i]->GetBytesInUse();
  return nTotal;
}

CProgramHeap& GetProgramHeap() {
  // First use happens during static initialisation, before any worker thread exists.
  if (!g_bProgramHeapCreated) {
    g_bProgramHeapCreated = true;
    g_ProgramHeap.Init(SysHeap::GetProcessHeap(), 0);
    std::atexit(UnregisterProgramHeap);
  }
  return g_ProgramHeap;
}

size_t GetProgramHeapBlockSize(const void* p) { return GetProgramHeap().GetBlockSize(p); }

uint32_t FloorLog2(uint32_t nValue) {
  uint32_t n = 0;
  while (nValue > 1) {
    nValue >>= 1;
    ++n;
  }
  return n;
}

// ---- C runtime aligned blocks ----

namespace {
CCrtAlignedHeap g_aCrtAlignedHeap[2];
}

CCrtAlignedHeap& GetCrtAlignedHeap(uint32_t nIndex) { return g_aCrtAlignedHeap[nIndex & 1]; }

void CCrtAlignedHeap::Init(uint32_t nSizeAlign) {
  m_nBytesInUse = 0;
  m_nSizeAlign = nSizeAlign;
}

void* CCrtAlignedHeap::Alloc(size_t nSize, uint32_t nAlign) {
  if (nAlign < sizeof(void*)) nAlign = sizeof(void*);
  if (!IsPowerOfTwo(nAlign)) return nullptr;
  void* p = nullptr;
  if (posix_memalign(&p, nAlign, nSize == 0 ? 1 : nSize) != 0) return nullptr;
  AtomicAdd(&m_nBytesInUse, CountOf(malloc_usable_size(p)));
  return p;
}

void* CCrtAlignedHeap::AllocUnaligned(size_t nSize) {
  void* p = std::malloc(nSize == 0 ? 1 : nSize);
  if (p) AtomicAdd(&m_nBytesInUse, CountOf(malloc_usable_size(p)));
  return p;
}

void CCrtAlignedHeap::Free(void* p) {
  if (!p) return;
  AtomicAdd(&m_nBytesInUse, -CountOf(malloc_usable_size(p)));
  std::free(p);
}

void CCrtAlignedHeap::AddBytes(int32_t nBytes) { AtomicAdd(&m_nBytesInUse, nBytes); }

void CCrtAlignedHeap::CountBlock(const void* p) {
  if (p) AtomicAdd(&m_nBytesInUse, CountOf(malloc_usable_size(const_cast<void*>(p))));
}

int32_t CCrtAlignedHeap::GetBytesInUse() const { return __atomic_load_n(&m_nBytesInUse, __ATOMIC_RELAXED); }

// ---- global operator new and delete, all over the program heap ----

void* operator new(size_t nSize) {
  if (nSize == 0) nSize = 1;
  for (;;) {
    if (void* p = GetProgramHeap().Alloc(nSize)) return p;
    std::new_handler pHandler = std::get_new_handler();
    if (!pHandler) throw CBadAllocation();
    pHandler();
  }
}

void* operator new[](size_t nSize) { return ::operator new(nSize); }

void* operator new(size_t nSize, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(nSize);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](size_t nSize, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(nSize);
  } catch (...) {
    return nullptr;
  }
}

// Over-aligned types get the same tagged blocks with their alignment.
void* operator new(size_t nSize, std::align_val_t align) {
  if (nSize == 0) nSize = 1;
  const size_t nAlign = static_cast<size_t>(align);
  if (nAlign > 0x80000000u) throw CBadAllocation();
  for (;;) {
    if (void* p = GetProgramHeap().AllocAligned(nSize, static_cast<uint32_t>(nAlign))) return p;
    std::new_handler pHandler = std::get_new_handler();
    if (!pHandler) throw CBadAllocation();
    pHandler();
  }
}

void* operator new[](size_t nSize, std::align_val_t align) { return ::operator new(nSize, align); }

void* operator new(size_t nSize, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(nSize, align);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](size_t nSize, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(nSize, align);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* p) noexcept {
  if (p) GetProgramHeap().Free(p);
}
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete(void* p, size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, size_t) noexcept { ::operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { ::operator delete(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { ::operator delete(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { ::operator delete(p); }
