// The UI player's chained hash map of word keys to word values, with buckets and entries from
// the memory context. Pointer keys hash as the address divided by 4.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vexil {

class MemoryContext;

class PooledHashMap {
public:
  struct Entry {
    uintptr_t key;
    uintptr_t value;
    Entry* next;
  };

  // A new table takes its first buckets from the rehash step on zero buckets with this extra
  // count (5 for the child lists of sprites and buttons).
  PooledHashMap(MemoryContext* pContext, uint32_t nInitialExtra = 5);
  ~PooledHashMap();
  PooledHashMap(const PooledHashMap&) = delete;
  PooledHashMap& operator=(const PooledHashMap&) = delete;

  static uint32_t PointerHash(uintptr_t key) { return uint32_t(key / 4); }

  // Sets the key's value, adding the entry when absent; false only when memory ran out.
  bool InsertOrAssign(uint32_t nHash, uintptr_t key, uintptr_t value);
  Entry* Find(uint32_t nHash, uintptr_t key) const;
  // Unlinks the key's entry from bucket (key / 4) mod the count; false when absent.
  bool Erase(uintptr_t key);
  void Clear();

  uint32_t GetBucketCount() const { return m_nBuckets; }
  uint32_t GetCount() const { return m_nCount; }
  Entry* GetBucket(uint32_t i) const { return m_ppBuckets[i]; }

  // Buckets in order, each chain from its front.
  template <class F>
  void ForEach(F&& fn) const {
    for (uint32_t i = 0; i < m_nBuckets; ++i)
      for (Entry* p = m_ppBuckets[i]; p; p = p->next) fn(*p);
  }

private:
  // New bucket count nExtra + 2 x the old one; every entry moves to bucket (key / 4) mod it.
  bool Rehash(uint32_t nExtra);

  Entry** m_ppBuckets = nullptr;
  uint32_t m_nBuckets = 0;
  uint32_t m_nCount = 0;
  MemoryContext* m_pContext;
};

}  // namespace vexil
