// The engine's memory front end by memory kind, as the game's resource allocators call it.
#pragma once
#include <cstdint>

// A value no allocation returns; the resource allocators fall back to their own heap on it.
inline void* const kQxMemAllocFailed = reinterpret_cast<void*>(~static_cast<uintptr_t>(0));

// Kind 0: a block of the main heap, or null. Kinds 1 and 2 (graphics memory) and any other kind:
// null on this platform.
void* QxMemAlloc(uint32_t uKind, uint32_t uAlignment, uint32_t uSize);
// Whether the block lies in physical (graphics) memory: never on this platform.
bool QxMemIsPhysical(const void* pBlock);
// Gives a main-heap block back; blocks the main heap does not own are ignored (QxFrontEnd.cpp).
void QxMemFree(void* pBlock);
