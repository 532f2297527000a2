// The system heaps under CProgramHeap: the process heap and heaps created on demand, with the
// calls and flags of the Win32 heap functions, over the C runtime's allocator. A named heap keeps
// its blocks in a list, so destroying it frees everything it still holds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "win32/types.h"

namespace ORV::SysHeap {

constexpr DWORD kNoSerialize = 0x00000001u;  // HEAP_NO_SERIALIZE
constexpr DWORD kZeroMemory = 0x00000008u;   // HEAP_ZERO_MEMORY
constexpr size_t kSizeError = ~static_cast<size_t>(0);

HANDLE GetProcessHeap();
// nMaximumSize 0 makes a growable heap; otherwise allocations beyond it fail. Null on failure.
HANDLE HeapCreate(DWORD dwOptions, size_t nInitialSize, size_t nMaximumSize);
bool HeapDestroy(HANDLE hHeap);  // the process heap is never destroyed
void* HeapAlloc(HANDLE hHeap, DWORD dwFlags, size_t nBytes);
// Null on failure, the old block staying valid.
void* HeapReAlloc(HANDLE hHeap, DWORD dwFlags, void* pMem, size_t nBytes);
bool HeapFree(HANDLE hHeap, DWORD dwFlags, void* pMem);
// The size the block was allocated with; kSizeError for null.
size_t HeapSize(HANDLE hHeap, DWORD dwFlags, const void* pMem);

}  // namespace ORV::SysHeap
