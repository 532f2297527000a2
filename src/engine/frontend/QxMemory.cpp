#include "engine/frontend/QxMemory.h"

// Graphics memory does not exist on this platform, so classes 1 and 2 give null. The main heap
// (class 0) is not reachable from the front end yet: those requests report failure.
void* QxMemAlloc(uint32_t uClass, uint32_t, uint32_t) {
  if (uClass == 1 || uClass == 2) return nullptr;
  return kQxMemAllocFailed;
}

// No block of this front end is ever handed out.
void QxMemFree(void*) {}

bool QxMemIsPhysical(const void*) { return false; }
