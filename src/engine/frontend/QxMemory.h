// The engine's memory front end by memory class, as the game's resource allocators call it.
#pragma once
#include <cstdint>

// The answer of QxMemAlloc when a request failed (all ones).
inline void* const kQxMemAllocFailed = reinterpret_cast<void*>(~static_cast<uintptr_t>(0));

// A block of the memory class (0 main heap, 1 and 2 graphics memory), or null, or
// kQxMemAllocFailed.
void* QxMemAlloc(uint32_t uClass, uint32_t uAlignment, uint32_t uSize);
// Whether the block lies in physical (graphics) memory.
bool QxMemIsPhysical(const void* pBlock);
// Gives engine memory back to the allocator that owns it (with the main heap, QxFrontEnd.cpp).
void QxMemFree(void* pBlock);
