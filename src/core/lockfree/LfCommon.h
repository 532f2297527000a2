// Foundations of the lock-free container library: processor mode, atomics on
// words and (index, tag) pairs, back-off, aligned allocation with byte counting,
// node-block lists, result codes and thin wrappers over the Win32 waits.
//
// A pair is one 64-bit word: a 32-bit node index (0 = null) in the low half and a
// 32-bit version in the high half, so pointer and version never tear.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "win32/types.h"

enum : int32_t {
  LF_OK = 0,
  LF_E_PUSH_FAILED = static_cast<int32_t>(0x80310001u),  // push or insert failed or timed out
  LF_E_POP_FAILED = static_cast<int32_t>(0x80310002u),   // pop, remove or find found nothing
  LF_E_LOCK_3 = static_cast<int32_t>(0x80310003u),
  LF_E_LOCK_7 = static_cast<int32_t>(0x80310007u),
  LF_E_INVALIDARG = static_cast<int32_t>(0x80070057u),
  LF_E_OUTOFMEMORY = static_cast<int32_t>(0x80070008u),
  LF_E_FAIL = static_cast<int32_t>(0x80004005u),
  LF_E_TIMEOUT = static_cast<int32_t>(0x80070102u),  // a real wait that timed out
};
constexpr DWORD kLfWaitTimeout = 258;

// 2 unknown, 1 several processors, -1 one processor.
extern std::atomic<int8_t> g_nLfProcessorMode;
int8_t LfResolveProcessorMode();
inline void LfEnsureProcessorMode() {
  if (g_nLfProcessorMode.load(std::memory_order_relaxed) == 2) LfResolveProcessorMode();
}

int32_t LfHresultFromWin32(int32_t nCode);
uint64_t LfReadTimeStamp();
uint32_t LfBackoff(uint32_t uMask);

int32_t LfAtomicIncrement(std::atomic<int32_t>* pWord);
int32_t LfAtomicDecrement(std::atomic<int32_t>* pWord);
int32_t LfAtomicAdd(std::atomic<int32_t>* pWord, int32_t n);

using LfPair = std::atomic<uint64_t>;
constexpr uint64_t LfPairMake(uint32_t uIndex, uint32_t uVersion) {
  return static_cast<uint64_t>(uIndex) | (static_cast<uint64_t>(uVersion) << 32);
}
constexpr uint32_t LfPairIndex(uint64_t v) { return static_cast<uint32_t>(v); }
constexpr uint32_t LfPairVersion(uint64_t v) { return static_cast<uint32_t>(v >> 32); }

bool LfCasPairBumpVersion(LfPair* pPair, uint32_t uExpIndex, uint32_t uExpVersion, uint32_t uNewIndex);
bool LfCasPairBumpVersionMarked(LfPair* pPair, uint32_t uExpIndex, uint32_t uExpVersion,
                                uint32_t uNewIndex, uint32_t uMark);
bool LfCasPair(LfPair* pPair, uint64_t uNew, uint64_t uExpected);
uint64_t LfCasPairValue(LfPair* pPair, uint64_t uNew, uint64_t uExpected);  // the value found
bool LfCasWord(std::atomic<uintptr_t>* pWord, uintptr_t uNew, uintptr_t uExpected);
bool LfCasPairIncrement(LfPair* pPair, uint64_t uExpected);
void LfFullBarrier();

// Time-out 0: 258 at once. Otherwise the wait's result through LfHresultFromWin32.
int32_t LfWait(HANDLE hHandle, DWORD dwTimeout, BOOL bAlertable);
int32_t LfWaitTwo(HANDLE hFirst, HANDLE hSecond, DWORD dwTimeout, BOOL bAlertable);
int32_t LfReleaseSemaphore(HANDLE hSemaphore, int32_t n);
HANDLE LfCreateSemaphore();
HANDLE LfCreateEvent();

struct LfAllocator {
  size_t nAlignment;  // power of two; 0 taken as 1
  void* pContext;
  void* (*pfnAlloc)(void* pContext, size_t nSize);
  void (*pfnFree)(void* pContext, void* pBlock);
};
bool LfAllocatorInit(LfAllocator* pAlloc, size_t nAlignment, void* pContext,
                     void* (*pfnAlloc)(void*, size_t), void (*pfnFree)(void*, void*));
// Null allocator record: the process heap.
void* LfAlloc(const LfAllocator* pAlloc, ptrdiff_t nSize, std::atomic<int64_t>* pBytes);
void LfFree(const LfAllocator* pAlloc, void* pBlock, std::atomic<int64_t>* pBytes);
// Small requests aligned to the next power of two (up to 64), larger ones to 128.
void* LfAllocAligned(const LfAllocator* pAlloc, size_t nSize, void** ppRaw, std::atomic<int64_t>* pBytes);
constexpr size_t kLfProcessHeapAlignment = 8;

// Default allocator: aligned, zero-filled.
void* LfDefaultAlloc(void* pContext, size_t nSize);
void LfDefaultFree(void* pContext, void* pBlock);
void* LfDefaultAllocNoContext(size_t nSize);
void LfDefaultFreeNoContext(void* pBlock);

// Trailer behind every node block. Block lists are only pushed while a container
// lives and popped when it is destroyed, so a plain pointer top has no ABA.
struct LfBlockTrailer {
  LfBlockTrailer* pNext;
  void* pRaw;
};
using LfBlockList = std::atomic<LfBlockTrailer*>;
void* LfAllocBlock(const LfAllocator* pAlloc, LfBlockList* pList, std::atomic<int64_t>* pBytes, size_t nSize);
void LfFreeBlocks(LfBlockList* pList, const LfAllocator* pAlloc, std::atomic<int64_t>* pBytes);

struct LfCreateParams;
bool LfNeedsOptions(const LfCreateParams* pParams);

bool LfSetThreadProcessor(HANDLE hThread, int32_t nProcessor);
int32_t LfCreateThread(HANDLE* phThread, DWORD* pdwId, DWORD (*pfnStart)(void*), void* pArg, int32_t nProcessor);

int32_t LfFormat(char* pBuffer, size_t nSize, const char* pszFormat, ...);
char* LfCopyString(char* pDest, size_t nSize, const char* pszSource);
uint32_t LfNextPowerOfTwo(uint32_t n);

// Ring of 4-byte slots, size a power of two.
struct LfRing {
  uint32_t uSize;
  void* pHeaderEnd;
  uint32_t* pSlots;
};
uint32_t* LfRingSlot(LfRing* pRing, uint32_t uIndex);
void LfRingInit(LfRing* pRing, uint32_t uSize, uint32_t* pSlots);
