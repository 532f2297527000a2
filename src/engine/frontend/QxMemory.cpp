#include "engine/frontend/QxMemory.h"

#include "engine/draw/EngineMemory.h"

void* QxMemAlloc(uint32_t uKind, uint32_t uAlignment, uint32_t uSize) {
  // Graphics memory (kinds 1 and 2) does not exist on this platform.
  if (uKind != 0) return nullptr;
  return QX::EngineMemory::Get().Allocate(uSize, uAlignment);
}

bool QxMemIsPhysical(const void*) { return false; }
