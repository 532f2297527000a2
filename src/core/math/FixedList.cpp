#include "core/math/FixedList.h"

namespace ORV {

void FixedListBase::LinkBefore(Node* at, Node* n) {
  n->pNext = at;
  n->pPrev = at->pPrev;
  at->pPrev->pNext = n;
  at->pPrev = n;
}

void FixedListBase::Unlink(Node* n) {
  n->pPrev->pNext = n->pNext;
  n->pNext->pPrev = n->pPrev;
}

void FixedListBase::Init(Node* storage, uint32_t capacity) {
  m_free.pPrev = m_free.pNext = &m_free;
  m_used.pPrev = m_used.pNext = &m_used;
  m_uCapacity = capacity;
  m_uUsedCount = 0;
  m_uFreeCount = capacity;
  for (uint32_t i = 0; i < capacity; ++i) {
    storage[i].uValue = 0;
    LinkBefore(&m_free, &storage[i]);
  }
}

FixedListBase::Node* FixedListBase::TakeFree() {
  if (m_uFreeCount == 0) return nullptr;
  Node* n = m_free.pNext;
  Unlink(n);
  --m_uFreeCount;
  ++m_uUsedCount;
  return n;
}

FixedListBase::Node* FixedListBase::PushBack(uint32_t value) {
  InsertBefore(&m_used, value);
  return &m_used;
}

FixedListBase::Node* FixedListBase::InsertBefore(Node* node, uint32_t value) {
  Node* n = TakeFree();
  if (!n) return nullptr;
  n->uValue = value;
  LinkBefore(node, n);
  return n;
}

FixedListBase::Node* FixedListBase::Erase(Node* node) {
  Node* next = node->pNext;
  Unlink(node);
  LinkBefore(&m_free, node);
  --m_uUsedCount;
  ++m_uFreeCount;
  return next;
}

void FixedListBase::Remove(uint32_t value) {
  for (Node* n = m_used.pNext; n != &m_used;) {
    n = (n->uValue == value) ? Erase(n) : n->pNext;
  }
}

void FixedListBase::Unique() {
  Node* n = m_used.pNext;
  if (n == &m_used) return;
  for (Node* next = n->pNext; next != &m_used; next = n->pNext) {
    if (next->uValue == n->uValue)
      Erase(next);
    else
      n = next;
  }
}

}  // namespace ORV
