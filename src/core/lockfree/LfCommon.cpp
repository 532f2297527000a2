#include "core/lockfree/LfCommon.h"

#include <malloc.h>
#include <x86intrin.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/lockfree/LfQueue.h"
#include "win32/sync.h"

std::atomic<int8_t> g_nLfProcessorMode{2};

int8_t LfResolveProcessorMode() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  DWORD_PTR mask = info.dwActiveProcessorMask;
  bool several = info.dwNumberOfProcessors > 1 || (mask & (mask - 1)) != 0;
  int8_t mode = several ? 1 : -1;
  g_nLfProcessorMode.store(mode, std::memory_order_seq_cst);  // a full barrier follows the store
  return mode;
}

int32_t LfHresultFromWin32(int32_t nCode) {
  if (nCode > 0) return static_cast<int32_t>(0x80070000u | (static_cast<uint32_t>(nCode) & 0xFFFFu));
  return nCode;
}

uint64_t LfReadTimeStamp() { return __rdtsc(); }

uint32_t LfBackoff(uint32_t uMask) {
  uint32_t spins = (uMask & static_cast<uint32_t>(LfReadTimeStamp())) + 1;
  for (uint32_t i = 0; i < spins; ++i) _mm_pause();
  return uMask <= 511 ? 2 * uMask + 1 : uMask;
}

// Locked atomics throughout; the processor mode is still resolved and kept.
int32_t LfAtomicIncrement(std::atomic<int32_t>* pWord) { return pWord->fetch_add(1) + 1; }
int32_t LfAtomicDecrement(std::atomic<int32_t>* pWord) { return pWord->fetch_sub(1) - 1; }
int32_t LfAtomicAdd(std::atomic<int32_t>* pWord, int32_t n) { return pWord->fetch_add(n); }

bool LfCasPairBumpVersion(LfPair* pPair, uint32_t uExpIndex, uint32_t uExpVersion, uint32_t uNewIndex) {
  uint64_t exp = LfPairMake(uExpIndex, uExpVersion);
  return pPair->compare_exchange_strong(exp, LfPairMake(uNewIndex, uExpVersion + 1));
}

bool LfCasPairBumpVersionMarked(LfPair* pPair, uint32_t uExpIndex, uint32_t uExpVersion, uint32_t uNewIndex,
                                uint32_t uMark) {
  uint32_t ver = ((uExpVersion + 1) & 0x7FFFFFFFu) | ((uMark & 1u) << 31);
  uint64_t exp = LfPairMake(uExpIndex, uExpVersion);
  return pPair->compare_exchange_strong(exp, LfPairMake(uNewIndex, ver));
}

bool LfCasPair(LfPair* pPair, uint64_t uNew, uint64_t uExpected) {
  return pPair->compare_exchange_strong(uExpected, uNew);
}

uint64_t LfCasPairValue(LfPair* pPair, uint64_t uNew, uint64_t uExpected) {
  pPair->compare_exchange_strong(uExpected, uNew);
  return uExpected;  // the value found (equal to the expected one on success)
}

bool LfCasWord(std::atomic<uintptr_t>* pWord, uintptr_t uNew, uintptr_t uExpected) {
  return pWord->compare_exchange_strong(uExpected, uNew);
}

bool LfCasPairIncrement(LfPair* pPair, uint64_t uExpected) {
  return pPair->compare_exchange_strong(uExpected, uExpected + 1);
}

void LfFullBarrier() {
  // A locked read-modify-write is a full barrier on this processor.
  std::atomic<int32_t> local{0};
  local.fetch_add(1, std::memory_order_seq_cst);
}

int32_t LfWait(HANDLE hHandle, DWORD dwTimeout, BOOL bAlertable) {
  if (dwTimeout == 0) return static_cast<int32_t>(kLfWaitTimeout);
  return LfHresultFromWin32(static_cast<int32_t>(WaitForSingleObjectEx(hHandle, dwTimeout, bAlertable)));
}

int32_t LfWaitTwo(HANDLE hFirst, HANDLE hSecond, DWORD dwTimeout, BOOL bAlertable) {
  HANDLE h[2] = {hFirst, hSecond};
  return LfHresultFromWin32(static_cast<int32_t>(WaitForMultipleObjectsEx(2, h, FALSE, dwTimeout, bAlertable)));
}

int32_t LfReleaseSemaphore(HANDLE hSemaphore, int32_t n) {
  if (ReleaseSemaphore(hSemaphore, n, nullptr)) return 0;
  return LfHresultFromWin32(static_cast<int32_t>(ERROR_INVALID_HANDLE));
}

HANDLE LfCreateSemaphore() { return CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr); }
HANDLE LfCreateEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }

bool LfAllocatorInit(LfAllocator* pAlloc, size_t nAlignment, void* pContext, void* (*pfnAlloc)(void*, size_t),
                     void (*pfnFree)(void*, void*)) {
  if (!pAlloc) return false;
  pAlloc->nAlignment = nAlignment ? nAlignment : 1;
  pAlloc->pContext = pContext;
  pAlloc->pfnAlloc = pfnAlloc;
  pAlloc->pfnFree = pfnFree;
  return pfnAlloc && pfnFree && (pAlloc->nAlignment & (pAlloc->nAlignment - 1)) == 0;
}

void* LfAlloc(const LfAllocator* pAlloc, ptrdiff_t nSize, std::atomic<int64_t>* pBytes) {
  if (nSize <= 0) return nullptr;
  if (pAlloc) {
    void* p = pAlloc->pfnAlloc(pAlloc->pContext, static_cast<size_t>(nSize));
    if (p && pBytes) pBytes->fetch_add(nSize);
    return p;
  }
  void* p = std::malloc(static_cast<size_t>(nSize));
  if (p && pBytes) pBytes->fetch_add(static_cast<int64_t>(malloc_usable_size(p)));
  return p;
}

void LfFree(const LfAllocator* pAlloc, void* pBlock, std::atomic<int64_t>* pBytes) {
  if (!pBlock) return;
  if (pAlloc) {
    pAlloc->pfnFree(pAlloc->pContext, pBlock);
    return;
  }
  if (pBytes) pBytes->fetch_sub(static_cast<int64_t>(malloc_usable_size(pBlock)));
  std::free(pBlock);
}

void* LfAllocAligned(const LfAllocator* pAlloc, size_t nSize, void** ppRaw, std::atomic<int64_t>* pBytes) {
  size_t b = nSize <= 64 ? LfNextPowerOfTwo(static_cast<uint32_t>(nSize)) : 128;
  size_t own = pAlloc ? (pAlloc->nAlignment ? pAlloc->nAlignment : 1) : kLfProcessHeapAlignment;
  if (own >= b) b = 1;
  void* raw = LfAlloc(pAlloc, static_cast<ptrdiff_t>(nSize + b - 1), pBytes);
  if (ppRaw) *ppRaw = raw;
  if (!raw) return nullptr;
  uintptr_t a = (reinterpret_cast<uintptr_t>(raw) + b - 1) & ~(static_cast<uintptr_t>(b) - 1);
  return reinterpret_cast<void*>(a);
}

void* LfDefaultAlloc(void*, size_t nSize) { return LfDefaultAllocNoContext(nSize); }
void LfDefaultFree(void*, void* pBlock) { LfDefaultFreeNoContext(pBlock); }

void* LfDefaultAllocNoContext(size_t nSize) {
  size_t n = (nSize + 7) & ~size_t(7);
  void* p = std::aligned_alloc(8, n ? n : 8);
  if (p) std::memset(p, 0, n);
  return p;
}

void LfDefaultFreeNoContext(void* pBlock) { std::free(pBlock); }

void* LfAllocBlock(const LfAllocator* pAlloc, LfBlockList* pList, std::atomic<int64_t>* pBytes, size_t nSize) {
  void* raw = nullptr;
  // Keep the trailer aligned behind the payload.
  size_t payload = (nSize + alignof(LfBlockTrailer) - 1) & ~(alignof(LfBlockTrailer) - 1);
  void* block = LfAllocAligned(pAlloc, payload + sizeof(LfBlockTrailer), &raw, pBytes);
  if (!block) return nullptr;
  auto* trailer = reinterpret_cast<LfBlockTrailer*>(static_cast<char*>(block) + payload);
  trailer->pRaw = raw;
  LfBlockTrailer* top = pList->load(std::memory_order_relaxed);
  do {
    trailer->pNext = top;
  } while (!pList->compare_exchange_weak(top, trailer, std::memory_order_release, std::memory_order_relaxed));
  return block;
}

void LfFreeBlocks(LfBlockList* pList, const LfAllocator* pAlloc, std::atomic<int64_t>* pBytes) {
  LfBlockTrailer* t = pList->exchange(nullptr, std::memory_order_acquire);
  while (t) {
    LfBlockTrailer* next = t->pNext;
    LfFree(pAlloc, t->pRaw, pBytes);
    t = next;
  }
}

bool LfNeedsOptions(const LfCreateParams* p) {
  if (!p) return false;
  return (p->uFlags & 0x1F0u) != 0 || p->pPushWaitContext || p->pPopWaitContext || p->nPushTimeout ||
         p->nPopTimeout || p->pfnPushWait || p->pfnPopWait;
}

bool LfSetThreadProcessor(HANDLE hThread, int32_t nProcessor) {
  static DWORD_PTR s_uProcessMask = [] {
    DWORD_PTR proc = 0, sys = 0;
    GetProcessAffinityMask(nullptr, &proc, &sys);
    return proc;
  }();
  // Negative indices: the remainder is negative and the shift count wraps mod 32.
  uint32_t shift = static_cast<uint32_t>(nProcessor % 4) & 31u;
  DWORD_PTR mask = static_cast<DWORD_PTR>(1u << shift) & s_uProcessMask;
  return SetThreadAffinityMask(hThread, mask) != 0;
}

int32_t LfCreateThread(HANDLE* phThread, DWORD* pdwId, DWORD (*pfnStart)(void*), void* pArg, int32_t nProcessor) {
  HANDLE h = CreateThread(nullptr, 0, pfnStart, pArg, CREATE_SUSPENDED, pdwId);
  if (phThread) *phThread = h;
  if (!h) return LfHresultFromWin32(static_cast<int32_t>(ERROR_NOT_ENOUGH_MEMORY));
  LfSetThreadProcessor(h, nProcessor);
  ResumeThread(h);
  return 0;
}

int32_t LfFormat(char* pBuffer, size_t nSize, const char* pszFormat, ...) {
  va_list ap;
  va_start(ap, pszFormat);
  int n = std::vsnprintf(pBuffer, nSize, pszFormat, ap);
  va_end(ap);
  return n;
}

char* LfCopyString(char* pDest, size_t nSize, const char* pszSource) {
  if (!pDest || nSize == 0) return pDest;
  std::snprintf(pDest, nSize, "%s", pszSource ? pszSource : "");
  return pDest;
}

uint32_t LfNextPowerOfTwo(uint32_t n) {
  uint32_t p = 1;
  while (p < n && p != 0x80000000u) p <<= 1;
  return p;
}

uint32_t* LfRingSlot(LfRing* pRing, uint32_t uIndex) { return pRing->pSlots + (uIndex & (pRing->uSize - 1)); }

void LfRingInit(LfRing* pRing, uint32_t uSize, uint32_t* pSlots) {
  pRing->uSize = uSize;
  pRing->pHeaderEnd = pRing + 1;
  pRing->pSlots = pSlots;
}
