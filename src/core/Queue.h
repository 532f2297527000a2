// Fixed-capacity ring queues. CQueueStock refuses an element when full, CQueueRelease drops its
// oldest to make room. The Base forms carry no storage: their owner points m_pBuffer at a buffer
// it owns and sets m_nCapacity. Nothing here allocates.
#pragma once
#include <cstdint>

namespace ORV::Util {

template <class T>
class CQueueBase {
public:
  CQueueBase() = default;
  CQueueBase(const CQueueBase&) = delete;
  CQueueBase& operator=(const CQueueBase&) = delete;
  virtual ~CQueueBase() = default;
  virtual bool Push(const T& value) = 0;

  void PopFront() {
    if (m_nCount <= 0 || m_nCapacity <= 0) return;
    --m_nCount;
    m_nHead = Wrap(m_nHead + 1);
  }
  void Clear() { m_nHead = m_nCount = 0; }
  bool IsEmpty() const { return m_nCount == 0; }
  bool IsFull() const { return m_nCount == m_nCapacity; }
  int32_t GetCapacity() const { return m_nCapacity; }
  int32_t GetCount() const { return m_nCount; }

  T* Front() const { return m_nCount > 0 ? Ring(0) : nullptr; }
  T* Back() const { return m_nCount > 0 ? Ring(m_nCount - 1) : nullptr; }
  // Storage slot i (not a ring position).
  T* At(int32_t i) const { return m_pBuffer && i >= 0 && i < m_nCapacity ? m_pBuffer + i : nullptr; }

  // Elements from a to b inclusive in ring order; 0 when either is not in the storage.
  int32_t Distance(const T* a, const T* b) const {
    const int32_t sa = SlotOf(a), sb = SlotOf(b);
    if (sa < 0 || sb < 0) return 0;
    return sb >= sa ? sb - sa + 1 : m_nCapacity - sa + sb + 1;
  }
  // The element n positions newer than e; null past the newest.
  T* Next(const T* e, int32_t n) const {
    const int32_t s = SlotOf(e);
    if (s < 0 || n < 0 || e == Back() || n >= Distance(e, Back())) return nullptr;
    return m_pBuffer + Wrap(s + n);
  }
  // The element n positions older than e; null past the oldest.
  T* Prev(const T* e, int32_t n) const {
    const int32_t s = SlotOf(e);
    if (s < 0 || n < 0 || e == Front() || n >= Distance(Front(), e)) return nullptr;
    return m_pBuffer + Wrap(s - n + m_nCapacity);
  }

  // Mean of the elements (float queues); 0 when empty.
  float Average() const {
    float sum = 0.0f;
    int32_t n = 0;
    for (const T* e = Front(); e; e = Next(e, 1)) {
      sum += static_cast<float>(*e);
      ++n;
    }
    return n > 0 ? sum / static_cast<float>(n) : 0.0f;
  }
  // Population variance (float queues); 0 when empty.
  float Variance() const {
    const float mean = Average();
    float sum = 0.0f;
    int32_t n = 0;
    for (const T* e = Front(); e; e = Next(e, 1)) {
      const float d = static_cast<float>(*e) - mean;
      sum += d * d;
      ++n;
    }
    return n > 0 ? sum / static_cast<float>(n) : 0.0f;
  }

  T* m_pBuffer = nullptr;
  int32_t m_nCapacity = 0;
  int32_t m_nHead = 0;
  int32_t m_nCount = 0;

protected:
  T* Ring(int32_t k) const { return m_pBuffer + Wrap(m_nHead + k); }
  // v modulo the capacity; v below twice the capacity in every caller that keeps m_nHead in range.
  int32_t Wrap(int32_t v) const {
    if (v >= 0 && v < m_nCapacity) return v;
    if (v >= m_nCapacity && v < 2 * m_nCapacity) return v - m_nCapacity;
    const int32_t r = v % m_nCapacity;
    return r < 0 ? r + m_nCapacity : r;
  }
  // The slot of e, -1 when e is null or not an element of the storage.
  int32_t SlotOf(const T* e) const {
    if (!e || !m_pBuffer || m_nCapacity <= 0) return -1;
    const uintptr_t p = reinterpret_cast<uintptr_t>(e), b = reinterpret_cast<uintptr_t>(m_pBuffer);
    if (p < b) return -1;
    const uintptr_t off = p - b;
    if (off % sizeof(T) != 0 || off / sizeof(T) >= static_cast<uintptr_t>(m_nCapacity)) return -1;
    return static_cast<int32_t>(off / sizeof(T));
  }
  // Writes at ring position m_nCount; the caller checked for room.
  void Append(const T& value) {
    *Ring(m_nCount) = value;
    ++m_nCount;
  }
};

template <class T>
class CQueueStockBase : public CQueueBase<T> {
public:
  bool Push(const T& value) override {
    if (this->m_nCount >= this->m_nCapacity) return false;
    this->Append(value);
    return true;
  }
};

template <class T>
class CQueueReleaseBase : public CQueueBase<T> {
public:
  bool Push(const T& value) override {
    if (this->m_nCapacity <= 0) return true;
    if (this->m_nCount >= this->m_nCapacity) this->PopFront();
    this->Append(value);
    return true;
  }
};

template <class T, int32_t N>
class CQueueStock : public CQueueStockBase<T> {
  static_assert(N > 0);

public:
  CQueueStock() {
    this->m_pBuffer = m_aData;
    this->m_nCapacity = N;
  }

private:
  T m_aData[N] = {};
};

template <class T, int32_t N>
class CQueueRelease : public CQueueReleaseBase<T> {
  static_assert(N > 0);

public:
  CQueueRelease() {
    this->m_pBuffer = m_aData;
    this->m_nCapacity = N;
  }

private:
  T m_aData[N] = {};
};

}  // namespace ORV::Util
