// Per-thread caches of the process heap's small blocks, shared by the system heap and the program
// heap's fast path (internal to orv_core: include only from SystemHeap.cpp and ProgramHeap.cpp).
//
// Process-heap blocks up to kMaxCached bytes (prefix included) are taken from the C runtime at the
// capacity of their size class, so a freed block can serve any later request of its class. Each
// thread keeps a few freed blocks per class and hands them out again without touching the C
// runtime or any shared state; blocks beyond a class's quota go back to the C runtime. A block
// may be freed on another thread than the one that allocated it: it joins the freeing thread's
// cache. The size words always hold the size that was asked for, so the heap's reported sizes do
// not depend on the class.
#pragma once
#include <cstddef>
#include <cstdint>

// GCC says __SANITIZE_ADDRESS__, clang says __has_feature(address_sanitizer).
#if defined(__SANITIZE_ADDRESS__)
#define ORV_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_HEAP_ASAN 1
#endif
#endif
#if defined(ORV_HEAP_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace ORV::SysHeap {

// Every process-heap block starts with a prefix whose last two words are the block size and 0, so
// the 16 bytes below any block handed out are always readable (the program heap's tag test reads
// them on untagged blocks).
struct SizeWords {
  size_t nSize;
  size_t nZero;
};
static_assert(sizeof(SizeWords) == 16);

// Classes: 16-byte steps up to 1 KiB, then four steps per power of two up to 8 KiB.
constexpr size_t kSmallStep = 16;
constexpr size_t kSmallLimit = 1024;
constexpr size_t kMaxCached = 8192;
constexpr uint32_t kSmallClasses = kSmallLimit / kSmallStep;  // 64: 16 .. 1024
constexpr uint32_t kClassCount = kSmallClasses + 3 * 4;       // then 1280 .. 8192
constexpr size_t kCacheBytesPerThread = 512 * 1024;

inline uint32_t ClassOf(size_t nTotal) {
  if (nTotal <= kSmallLimit) return static_cast<uint32_t>((nTotal + kSmallStep - 1) / kSmallStep) - 1;
  // 1024 < nTotal <= 8192: power p = 10..12, quarter q = 0..3.
  const size_t n = nTotal - 1;
  const uint32_t p = 63u - static_cast<uint32_t>(__builtin_clzll(n));  // 10 .. 12
  const uint32_t q = static_cast<uint32_t>(n >> (p - 2)) & 3u;
  return kSmallClasses + (p - 10) * 4 + q;
}

constexpr size_t CalcClassSize(uint32_t c) {
  if (c < kSmallClasses) return (c + 1) * kSmallStep;
  const uint32_t k = c - kSmallClasses;
  const size_t nBase = size_t(1024) << (k / 4);
  return nBase + (nBase / 4) * (k % 4 + 1);
}

struct ClassSizeTable {
  uint32_t an[kClassCount];
  constexpr ClassSizeTable() : an{} {
    for (uint32_t c = 0; c < kClassCount; ++c) an[c] = static_cast<uint32_t>(CalcClassSize(c));
  }
};
inline constexpr ClassSizeTable kClassSizes{};

inline size_t ClassSize(uint32_t c) { return kClassSizes.an[c]; }

inline uint32_t QuotaOf(uint32_t c) { return c < kSmallClasses ? 64 : 32; }

struct CachedBlock {
  CachedBlock* pNext;
};

struct ThreadCache {
  CachedBlock* apHead[kClassCount];
  uint16_t anCount[kClassCount];
  size_t nBytes;
  uint8_t nState;  // 0 not yet registered, 1 live, 2 flushed at thread exit
};

// Constant-initialised and trivially destructible: safe to reach from any destructor.
extern __thread ThreadCache t_processCache;

// Registers the calling thread's cache for its flush at thread exit; null once it was flushed.
ThreadCache* RegisterThreadCache();

// The calling thread's cache, or null once it was flushed at thread exit.
inline ThreadCache* LiveCache() {
  ThreadCache* pCache = &t_processCache;
  if (__builtin_expect(pCache->nState == 1, 1)) return pCache;
  return RegisterThreadCache();
}

// Cached blocks are poisoned under AddressSanitizer (all but their link word), so a use after free
// is still reported while the block waits in a cache.
#if defined(ORV_HEAP_ASAN)
inline void AsanPoison(void* p, size_t n) { __asan_poison_memory_region(static_cast<char*>(p) + sizeof(void*), n - sizeof(void*)); }
inline void AsanUnpoison(void* p, size_t n) { __asan_unpoison_memory_region(p, n); }
#else
inline void AsanPoison(void*, size_t) {}
inline void AsanUnpoison(void*, size_t) {}
#endif

// A cached block of class c (its prefix included), or null when the class's list is empty.
inline void* CacheTake(ThreadCache* pCache, uint32_t c) {
  CachedBlock* pBlock = pCache->apHead[c];
  if (!pBlock) return nullptr;
  AsanUnpoison(pBlock, ClassSize(c));
  pCache->apHead[c] = pBlock->pNext;
  --pCache->anCount[c];
  pCache->nBytes -= ClassSize(c);
  return pBlock;
}

// Keeps the block (its prefix included) of class c; false when the class or the cache is full.
inline bool CachePut(ThreadCache* pCache, void* pBase, uint32_t c) {
  if (pCache->anCount[c] >= QuotaOf(c) || pCache->nBytes + ClassSize(c) > kCacheBytesPerThread) return false;
  auto* pBlock = static_cast<CachedBlock*>(pBase);
  pBlock->pNext = pCache->apHead[c];
  pCache->apHead[c] = pBlock;
  ++pCache->anCount[c];
  pCache->nBytes += ClassSize(c);
  AsanPoison(pBlock, ClassSize(c));
  return true;
}

// The process heap's handle (the address of its tag record).
struct ProcessHeapTag {
  uint32_t nMagic;
};
extern ProcessHeapTag g_processHeap;
inline bool IsProcessHeap(const void* h) { return h == static_cast<const void*>(&g_processHeap); }

}  // namespace ORV::SysHeap
