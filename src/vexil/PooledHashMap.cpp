/*
 * Keeps entries in singly linked chains, new ones at the front, and grows the bucket array before
 * an insert would overfill it. Rehash and Erase compute the bucket from PointerHash(key), so the
 * nHash given to Find and InsertOrAssign must be that same value or entries are missed.
 */
#include "vexil/PooledHashMap.h"

#include "vexil/Memory.h"

namespace vexil {

PooledHashMap::PooledHashMap(MemoryContext* pContext, uint32_t nInitialExtra) : m_pContext(pContext) {
  // A failure here leaves zero buckets, which lookups accept and the first insert tries to mend.
  Rehash(nInitialExtra);
}

PooledHashMap::~PooledHashMap() {
  Clear();
  Free(m_ppBuckets);
}

bool PooledHashMap::Rehash(uint32_t nExtra) {
  const uint64_t nNew64 = uint64_t(nExtra) + 2ull * m_nBuckets;
  if (nNew64 == 0 || nNew64 > UINT32_MAX / sizeof(Entry*)) return false;
  const uint32_t nNew = uint32_t(nNew64);
  auto** ppNew = static_cast<Entry**>(AllocateZeroed(m_pContext, nNew * sizeof(Entry*)));
  if (!ppNew) return false;
  // Entries are relinked, not copied, and only once the new array exists, so a failed call changes
  // nothing.
  for (uint32_t i = 0; i < m_nBuckets; ++i) {
    for (Entry* p = m_ppBuckets[i]; p;) {
      Entry* pNext = p->next;
      Entry*& head = ppNew[PointerHash(p->key) % nNew];
      p->next = head;
      head = p;
      p = pNext;
    }
  }
  Free(m_ppBuckets);
  m_ppBuckets = ppNew;
  m_nBuckets = nNew;
  return true;
}

PooledHashMap::Entry* PooledHashMap::Find(uint32_t nHash, uintptr_t key) const {
  if (m_nBuckets == 0) return nullptr;
  for (Entry* p = m_ppBuckets[nHash % m_nBuckets]; p; p = p->next)
    if (p->key == key) return p;
  return nullptr;
}

bool PooledHashMap::InsertOrAssign(uint32_t nHash, uintptr_t key, uintptr_t value) {
  if (Entry* p = Find(nHash, key)) {
    p->value = value;
    return true;
  }
  if (m_nBuckets == 0 && !Rehash(5)) return false;
  // With 5 buckets the fifth entry gives 5 / 5 = 1.0, so the table first grows to 1 + 2 x 5 = 11.
  // The bucket is chosen afterwards, from the new count.
  if (float(m_nCount + 1) / float(m_nBuckets) > 0.8f) Rehash(1);  // a failed growth keeps the old buckets
  auto* pEntry = static_cast<Entry*>(Allocate(m_pContext, sizeof(Entry)));
  if (!pEntry) return false;
  ++m_nCount;
  pEntry->key = key;
  pEntry->value = value;
  Entry*& head = m_ppBuckets[nHash % m_nBuckets];
  pEntry->next = head;
  head = pEntry;
  return true;
}

bool PooledHashMap::Erase(uintptr_t key) {
  if (m_nBuckets == 0) return false;
  for (Entry** pp = &m_ppBuckets[PointerHash(key) % m_nBuckets]; *pp; pp = &(*pp)->next) {
    if ((*pp)->key == key) {
      Entry* p = *pp;
      *pp = p->next;
      Free(p);
      --m_nCount;
      return true;
    }
  }
  return false;
}

void PooledHashMap::Clear() {
  for (uint32_t i = 0; i < m_nBuckets; ++i) {
    for (Entry* p = m_ppBuckets[i]; p;) {
      Entry* pNext = p->next;
      Free(p);
      p = pNext;
    }
    m_ppBuckets[i] = nullptr;
  }
  m_nCount = 0;
}

}  // namespace vexil
