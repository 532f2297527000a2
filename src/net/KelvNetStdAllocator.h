// A standard-container allocator over the library allocator.
#pragma once
#include <cstddef>
#include <new>

#include "net/KelvNetUtil.h"

namespace KELV {

// Lets standard containers take memory from KelvAlloc and return it through KelvFree, throwing
// std::bad_alloc on null; it holds no state, so instances compare equal and one may free what
// another allocated.
template <class T>
struct CKelvStdAllocator {
  using value_type = T;
  CKelvStdAllocator() = default;
  template <class U>
  CKelvStdAllocator(const CKelvStdAllocator<U>&) {}
  T* allocate(size_t n) {
    void* p = KelvAlloc(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { KelvFree(p); }
  template <class U>
  bool operator==(const CKelvStdAllocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const CKelvStdAllocator<U>&) const { return false; }
};

}  // namespace KELV
