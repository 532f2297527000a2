/*
 * Serves the UI player's blocks from one shared heap, created on first use, as long as the
 * allocator has a binding.
 */
#include "ui/VexilAlloc.h"

#include "core/ProgramHeap.h"
#include "core/SystemHeap.h"
#include "ui/UIMemory.h"

CProgramHeap& COrv7VexilAlloc::GetPlayerHeap() {
  static CProgramHeap* s_pHeap = [] {
    static CProgramHeap heap;
    heap.InitUnlisted(ORV::SysHeap::GetProcessHeap(), 0);
    return &heap;
  }();
  return *s_pHeap;
}

void* COrv7VexilAlloc::Allocate(size_t nSize) {
  if (!m_pBinding) return nullptr;
  return GetPlayerHeap().Alloc(nSize == 0 ? 1 : nSize);
}

void COrv7VexilAlloc::Free(void* pBlock) {
  // Blocks must be freed before Bind(nullptr), since an unbound allocator ignores the call.
  if (m_pBinding && pBlock) GetPlayerHeap().Free(pBlock);
}

COrv7UIMemory* GetUIMemoryBinding() {
  static COrv7UIMemory s_memory;
  return COrv7UIMemory::IsReserved() ? &s_memory : nullptr;
}
