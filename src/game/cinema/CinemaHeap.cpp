#include "game/cinema/CinemaHeap.h"

#include "core/ProgramHeap.h"
#include "core/SystemHeap.h"

CProgramHeap& GetCinemaHeap() {
  static CProgramHeap* s_pHeap = [] {
    static CProgramHeap heap;
    // Not listed in HeapTable: its four places are the program and script heaps' (and a few more).
    heap.InitUnlisted(ORV::SysHeap::GetProcessHeap(), 0);
    return &heap;
  }();
  return *s_pHeap;
}

void* CinemaHeapAlloc(size_t nSize) { return nSize ? GetCinemaHeap().AllocAligned(nSize, 16) : nullptr; }

void CinemaHeapFree(void* p) {
  if (p) GetCinemaHeap().Free(p);
}
