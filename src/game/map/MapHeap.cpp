/*
 * Serves the map's allocations from a single heap record, which the first call sets up over the
 * process heap and later calls share.
 */
#include "game/map/MapHeap.h"

#include <cstdint>

#include "core/ProgramHeap.h"
#include "core/SystemHeap.h"

namespace {
CProgramHeap& Heap() {
  static CProgramHeap* s_pHeap = [] {
    static CProgramHeap heap;
    heap.InitUnlisted(ORV::SysHeap::GetProcessHeap(), 0);
    return &heap;
  }();
  return *s_pHeap;
}
}  // namespace

void* MapHeap::Alloc(size_t nSize) { return Heap().AllocAligned(nSize, 16); }
void MapHeap::Free(void* p) {
  if (p) Heap().Free(p);
}
int32_t MapHeap::GetBytesInUse() { return Heap().m_nBytesInUse; }
