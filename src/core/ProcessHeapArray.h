// A growable array of {byte size, address} elements over the program heap; tasks take their
// input and output streams as such arrays.
#pragma once
#include <cstdint>

struct ProcessHeapElement {
  uint32_t uSize;
  void* pAddress;
};

class ProcessHeapArray {
public:
  ProcessHeapArray() = default;
  ~ProcessHeapArray();
  ProcessHeapArray(const ProcessHeapArray&) = delete;
  ProcessHeapArray& operator=(const ProcessHeapArray&) = delete;

  // Keeps a buffer of at least n elements (only the count is reset) or makes a new one of n,
  // 16-byte aligned. False when the allocation fails (the array is then empty, capacity 0).
  bool Reserve(int32_t n);
  // Stores the element at the count and raises the largest size seen; false, with nothing
  // stored, when the array is full.
  bool Append(uint32_t uSize, void* pAddress);
  void Clear() { m_nCount = 0; }

  int32_t GetCount() const { return m_nCount; }
  int32_t GetCapacity() const { return m_nCapacity; }
  uint32_t GetLargestSize() const { return m_uLargest; }
  const ProcessHeapElement& At(int32_t i) const { return m_pElements[i]; }

private:
  void Free();

  ProcessHeapElement* m_pElements = nullptr;
  uint32_t m_uLargest = 0;
  int32_t m_nCapacity = 0;
  int32_t m_nCount = 0;
};
