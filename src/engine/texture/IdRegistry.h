// Fixed-capacity containers under the engine's texture and shader stores: a pool of equal
// blocks, a map from 32-bit ids to pointers and a table that files ids under 256 groups. All
// three keep their entries in memory handed to them by the owning module; only the map's look-up
// index is allocated, once, when the map is set up.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "win32/sync.h"

namespace QX::Texture {

// Equal-sized blocks carved from caller memory; a free block's first word links to the next.
class BlockPool {
public:
  void Init(uint32_t nElementSize, uint32_t nCount, void* pStorage);
  void Relink();
  void* Take();
  void GiveBack(void* pBlock);
  uint32_t GetElementSize() const { return m_nElementSize; }
  uint32_t GetCount() const { return m_nCount; }

private:
  uint8_t* m_pStorage = nullptr;
  void* m_pFreeHead = nullptr;
  uint32_t m_nElementSize = 0;
  uint32_t m_nCount = 0;
};

// Ids in 101 buckets, each an unbalanced search tree over a fixed node store. The end node
// ends every search path. At most capacity - 1 ids are held. Beside the trees, an open-addressed
// index of the nodes answers Find without walking a tree (ids often come in order, which makes
// each tree a list). The index's slots are atomic so that a reader outside the owner's lock may
// probe it (`FindValueUnlocked`), validating its answer against the owner's write sequence.
class IdMap {
public:
  struct Node {
    Node* pGreater;
    Node* pLessEqual;
    uint32_t nKey;
    void* pValue;
  };
  static constexpr uint32_t kBuckets = 101;
  static constexpr size_t kNodeSize = sizeof(Node);

  // The store holds nCapacity nodes (nCapacity * kNodeSize bytes).
  void Init(uint32_t nCapacity, void* pNodeStore);
  void Reset();
  Node* Find(uint32_t nId);
  void* FindValue(uint32_t nId);
  // FindValue without the owner's lock: the answer may be torn by a concurrent write, so the
  // caller must check that no write began or ended while it ran (a sequence count).
  void* FindValueUnlocked(uint32_t nId) const {
    if (!m_index) return nullptr;
    // At most every slot once: a torn index may hold no empty slot on the way.
    for (size_t i = Home(nId), n = 0; n <= m_nIndexMask; i = (i + 1) & m_nIndexMask, ++n) {
      const Slot& s = m_index[i];
      if (!s.nNode.load(std::memory_order_relaxed)) return nullptr;
      if (s.nKey.load(std::memory_order_relaxed) == nId) return s.pValue.load(std::memory_order_relaxed);
    }
    return nullptr;
  }
  int32_t Contains(uint32_t nId);
  int32_t Insert(uint32_t nId, void* pValue);
  int32_t Remove(uint32_t nId);
  // True when Insert of an id not yet held would succeed.
  bool HasRoom() const { return m_pFreeHead && m_pFreeHead->pGreater; }
  uint32_t GetCount() const { return m_nCount; }
  uint32_t GetCapacity() const { return m_nCapacity; }

private:
  Node** FindLink(uint32_t nId);
  // Ids folded, not scrambled: ids handed out in order land in neighbouring slots.
  uint32_t Home(uint32_t nId) const { return (nId ^ (nId >> 16)) & static_cast<uint32_t>(m_nIndexMask); }
  void IndexInsert(Node* pNode);
  void IndexRemove(uint32_t nId);
  struct Slot {
    std::atomic<uint32_t> nKey{0};
    std::atomic<uint32_t> nNode{0};  // 1 + the node's place in the store; 0 for an empty slot
    std::atomic<void*> pValue{nullptr};
  };
  Node* NodeAt(size_t i) const {
    const uint32_t n = m_index[i].nNode.load(std::memory_order_relaxed);
    return n ? &m_pStore[n - 1] : nullptr;
  }
  void Put(size_t i, Node* pNode);
  std::unique_ptr<Slot[]> m_index;  // a power of two of slots, at least twice the capacity
  size_t m_nIndexMask = 0;          // slots - 1; 0 with no index
  Node* m_pStore = nullptr;
  Node* m_pFreeHead = nullptr;
  uint32_t m_nCapacity = 0;
  uint32_t m_nCount = 0;
  Node m_end{};
  Node* m_apRoots[kBuckets] = {};
};

// Payload of a group entry: owner pointer, id, and the group number in bits 0-7 with owner flags
// above it.
struct GroupEntry {
  void* pOwner;
  uint32_t nId;
  uint32_t nPacked;
};

// Registrations filed under 256 groups; a group's entries are contiguous in one list, newest
// first. Every operation runs under the table's own lock.
class GroupTable {
public:
  struct Entry {
    Entry* pPrev;
    Entry* pNext;
    GroupEntry payload;
  };
  static constexpr uint32_t kGroups = 256;
  static constexpr size_t kEntrySize = sizeof(Entry);

  void Init(void* pEntryStore, uint32_t nCapacity);
  void Reset();
  void Teardown();
  // 1 when filed; 0 when every entry is in use (nothing changes then).
  int32_t Add(uint32_t nGroup, void* pOwner, uint32_t nId, uint32_t nFlags);
  // Refused (nothing changes) for an entry that is not in use, such as one removed already.
  void Remove(const GroupEntry* pPayload);
  uint32_t GroupCount(uint32_t nGroup);
  // n = 0 is the group's oldest entry; n at or past count - 1 gives the newest. Null for an
  // empty group.
  const GroupEntry* EntryAt(uint32_t nGroup, uint32_t n);
  const GroupEntry* First();

private:
  void ResetLocked();
  void Lock();
  void Unlock();
  CRITICAL_SECTION m_cs{};
  int32_t m_bLockCreated = 0;
  struct Group {
    Entry* pNewest;
    uint32_t nCount;
  } m_groups[kGroups] = {};
  Entry m_end{};      // ends the list of used entries
  Entry* m_pFree = nullptr;
  Entry* m_pStore = nullptr;
  uint32_t m_nCapacity = 0;
};

}  // namespace QX::Texture
