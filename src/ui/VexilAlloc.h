// The game's allocator of the UI player. While it is bound to the UI memory a movie was loaded
// with, it hands out blocks of the UI player heap (a program heap record over the process heap,
// made on the first allocation); unbound it gives nothing.
#pragma once
#include <cstddef>

#include "vexil/Memory.h"

class COrv7UIMemory;
class CProgramHeap;

// The UI memory a movie binds to while the UI heap is reserved; null otherwise.
COrv7UIMemory* GetUIMemoryBinding();

class COrv7VexilAlloc : public vexil::MemoryAllocator {
public:
  COrv7VexilAlloc() = default;
  explicit COrv7VexilAlloc(COrv7UIMemory* pBinding) : m_pBinding(pBinding) {}
  void* Allocate(size_t nSize) override;
  void Free(void* pBlock) override;
  void Bind(COrv7UIMemory* pBinding) { m_pBinding = pBinding; }
  COrv7UIMemory* GetBinding() const { return m_pBinding; }
  static CProgramHeap& GetPlayerHeap();

private:
  COrv7UIMemory* m_pBinding = nullptr;
};
