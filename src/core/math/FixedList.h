// Doubly linked list of 32-bit values whose nodes live inside the list object; never allocates.
#pragma once

#include <cstdint>

namespace ORV {

class FixedListBase {
 public:
  struct Node {
    Node* pPrev;
    Node* pNext;
    uint32_t uValue;
  };

  // Links the storage nodes into the free list in address order; also resets a list.
  void Init(Node* storage, uint32_t capacity);

  // Appends a value. Returns End(); a full list refuses the value and still returns End().
  Node* PushBack(uint32_t value);
  // Unlinks a used node, returns it to the free list; returns the node that followed it.
  Node* Erase(Node* node);
  // Links a new node before the given used node (or End()); returns the new node, or null when full.
  Node* InsertBefore(Node* node, uint32_t value);
  void Remove(uint32_t value);
  // Adjacent duplicates collapse to one.
  void Unique();

  Node* Begin() { return m_used.pNext; }
  Node* End() { return &m_used; }
  const Node* Begin() const { return m_used.pNext; }
  const Node* End() const { return &m_used; }
  uint32_t GetUsedCount() const { return m_uUsedCount; }
  uint32_t GetFreeCount() const { return m_uFreeCount; }
  uint32_t GetCapacity() const { return m_uCapacity; }

 protected:
  FixedListBase() = default;
  FixedListBase(const FixedListBase&) = delete;
  FixedListBase& operator=(const FixedListBase&) = delete;

 private:
  static void LinkBefore(Node* at, Node* n);
  static void Unlink(Node* n);
  Node* TakeFree();

  Node m_free{};
  uint32_t m_uFreeCount = 0;
  Node m_used{};
  uint32_t m_uUsedCount = 0;
  uint32_t m_uCapacity = 0;
};

template <uint32_t N>
class FixedList : public FixedListBase {
 public:
  FixedList() { Init(m_nodes, N); }
  void Init() { FixedListBase::Init(m_nodes, N); }
  using FixedListBase::Init;

 private:
  Node m_nodes[N];
};

}  // namespace ORV
