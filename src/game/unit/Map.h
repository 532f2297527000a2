// A small fixed map: N + 1 entries of (key, value, used) and a count; no allocation.
#pragma once
#include <cstdint>

namespace ORV::Util {

template <class K, class V, int N>
class CMap {
public:
  static constexpr int32_t kEntries = N + 1;
  struct Entry {
    K key{};
    V value{};
    int32_t used = 0;
  };

  const V* Find(const K& key) const {
    for (const Entry& e : m_aEntries)
      if (e.used != 0 && e.key == key) return &e.value;
    return nullptr;
  }
  V* Find(const K& key) { return const_cast<V*>(static_cast<const CMap*>(this)->Find(key)); }
  // False when full or the key is present.
  bool Insert(const K& key, const V& value) {
    if (m_nCount >= kEntries || Find(key)) return false;
    for (Entry& e : m_aEntries) {
      if (e.used != 0) continue;
      e.key = key;
      e.value = value;
      e.used = 1;
      ++m_nCount;
      return true;
    }
    return false;
  }
  bool Erase(const K& key) {
    if (m_nCount == 0) return false;
    for (Entry& e : m_aEntries) {
      if (e.used == 0 || !(e.key == key)) continue;
      e.used = 0;
      --m_nCount;
      return true;
    }
    return false;
  }
  void Clear() {
    for (Entry& e : m_aEntries) e.used = 0;
    m_nCount = 0;
  }
  int32_t GetCount() const { return m_nCount; }

  Entry m_aEntries[kEntries];
  int32_t m_nCount = 0;
};

}  // namespace ORV::Util
