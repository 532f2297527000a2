/*
 * Reserve sets the capacity and discards earlier contents; Append then fills the buffer and never
 * grows it.
 */
#include "core/ProcessHeapArray.h"

#include "core/ProgramHeap.h"

ProcessHeapArray::~ProcessHeapArray() { Free(); }

void ProcessHeapArray::Free() {
  if (m_pElements) GetProgramHeap().Free(m_pElements);
  m_pElements = nullptr;
  m_nCapacity = m_nCount = 0;
}

bool ProcessHeapArray::Reserve(int32_t n) {
  if (m_pElements && m_nCapacity >= n) {
    m_nCount = 0;
    return true;
  }
  // Old elements are dropped, not copied, even if the allocation below fails.
  Free();
  // Reached without a buffer: 0 succeeds with capacity 0, a negative n fails.
  if (n <= 0) return n == 0;
  void* p = GetProgramHeap().AllocAligned(static_cast<size_t>(n) * sizeof(ProcessHeapElement), 16);
  if (!p) return false;
  m_pElements = static_cast<ProcessHeapElement*>(p);
  m_nCapacity = n;
  return true;
}

bool ProcessHeapArray::Append(uint32_t uSize, void* pAddress) {
  // Also covers the null buffer, where both are 0.
  if (m_nCount >= m_nCapacity) return false;
  m_pElements[m_nCount++] = {uSize, pAddress};
  if (uSize > m_uLargest) m_uLargest = uSize;
  return true;
}
