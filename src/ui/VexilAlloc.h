// The game's allocator of the UI player. No UI heap exists yet: blocks come from the process
// heap.
#pragma once
#include <cstddef>

#include "vexil/Memory.h"

class COrv7VexilAlloc : public vexil::MemoryAllocator {
public:
  void* Allocate(size_t nSize) override;
  void Free(void* pBlock) override;
};
