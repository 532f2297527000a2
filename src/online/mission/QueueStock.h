// A fixed-capacity ring queue over storage it is given: pushing into a full queue fails. The
// oldest element's index stays below the capacity and the count at most the capacity, so a slot's
// index wraps by one subtraction (no division on each access).
#pragma once
#include <cstdint>

namespace ORV::OnlineGame {

template <class T>
class CQueueStock {
public:
  void Attach(T* pStorage, int32_t nCapacity) {
    m_pStorage = pStorage;
    m_nCapacity = pStorage ? nCapacity : 0;
    m_nFirst = m_nCount = 0;
  }
  bool IsAttached() const { return m_pStorage != nullptr; }
  int32_t GetCapacity() const { return m_nCapacity; }
  int32_t GetCount() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }
  bool Push(const T& value) {
    if (m_nCount >= m_nCapacity) return false;
    m_pStorage[Wrap(m_nFirst + m_nCount)] = value;
    ++m_nCount;
    return true;
  }
  // The slot the next push fills (nullptr when full): a record is built in place there and
  // counted by Commit, or left uncounted when refused.
  T* Reserve() { return m_nCount < m_nCapacity ? &m_pStorage[Wrap(m_nFirst + m_nCount)] : nullptr; }
  void Commit() {
    if (m_nCount < m_nCapacity) ++m_nCount;
  }
  // The i-th oldest element (0 the oldest); i must be below the count.
  T& At(int32_t i) { return m_pStorage[Wrap(m_nFirst + i)]; }
  const T& At(int32_t i) const { return m_pStorage[Wrap(m_nFirst + i)]; }
  bool PopFront() {
    if (m_nCount == 0) return false;
    m_nFirst = Wrap(m_nFirst + 1);
    --m_nCount;
    return true;
  }
  void Clear() { m_nFirst = m_nCount = 0; }

private:
  // An index below twice the capacity into the storage.
  int32_t Wrap(int32_t n) const { return n >= m_nCapacity ? n - m_nCapacity : n; }

  T* m_pStorage = nullptr;
  int32_t m_nCapacity = 0;
  int32_t m_nFirst = 0;
  int32_t m_nCount = 0;
};

}  // namespace ORV::OnlineGame
