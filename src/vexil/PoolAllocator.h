// Standard-container allocator over a memory context: element arrays and nodes by the size rule.
#pragma once
#include <cstddef>
#include <new>

#include "vexil/Memory.h"

namespace vexil {

// Holds a plain pointer to the memory context, which must outlive every container using it.
template <class T>
class PoolAllocator {
public:
  using value_type = T;

  explicit PoolAllocator(MemoryContext* pContext) noexcept : m_pContext(pContext) {}
  template <class U>
  PoolAllocator(const PoolAllocator<U>& other) noexcept : m_pContext(other.GetContext()) {}

  T* allocate(size_t n) {
    // Rejects counts whose byte size, with the block header added, would wrap around and yield a
    // block that is too small.
    if (n > (SIZE_MAX - kBlockHeaderSize) / sizeof(T)) throw std::bad_array_new_length();
    void* p = Allocate(m_pContext, n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { Free(p); }

  MemoryContext* GetContext() const noexcept { return m_pContext; }
  // Containers may exchange buffers only when their allocators compare equal, which here means the
  // same context.
  template <class U>
  bool operator==(const PoolAllocator<U>& other) const noexcept {
    return m_pContext == other.GetContext();
  }

private:
  MemoryContext* m_pContext;
};

}  // namespace vexil
