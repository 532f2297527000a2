#include "engine/frontend/QxMemory.h"

// Graphics memory does not exist on this platform, so classes 1 and 2 give null. Main-heap
// requests by class are not wired to the main heap yet: they report failure.
void* QxMemAlloc(uint32_t uClass, uint32_t, uint32_t) {
  if (uClass == 1 || uClass == 2) return nullptr;
  return kQxMemAllocFailed;
}

bool QxMemIsPhysical(const void*) { return false; }
