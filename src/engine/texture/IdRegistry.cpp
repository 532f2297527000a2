/*
 * Provides a free-list block pool, an id map and a table of groups, laid over storage handed in.
 * The map holds each id both in a binary tree chosen by remainder and in an open-addressed index
 * that serves look-ups; Insert and Remove keep the two in step. The group table strings all
 * entries on one ring, where each group is an unbroken run from newest to oldest. It has its own
 * lock, while the pool and the map rely on their caller's.
 */
#include "engine/texture/IdRegistry.h"

#include <algorithm>
#include <cstring>

namespace QX::Texture {

void BlockPool::Init(uint32_t nElementSize, uint32_t nCount, void* pStorage) {
  m_nElementSize = nElementSize;
  m_nCount = nCount;
  m_pStorage = static_cast<uint8_t*>(pStorage);
  m_pFreeHead = nullptr;
  if (m_pStorage) Relink();
}

void BlockPool::Relink() {
  m_pFreeHead = nullptr;
  // Blocks too small to hold a link leave the pool empty.
  if (!m_pStorage || m_nCount == 0 || m_nElementSize < sizeof(void*)) return;
  for (uint32_t i = 0; i < m_nCount; ++i) {
    void* pNext = i + 1 < m_nCount ? m_pStorage + static_cast<size_t>(i + 1) * m_nElementSize : nullptr;
    // A free block stores the address of the next one in its first bytes. With three 304-byte
    // blocks, offset 0 leads to 304, 304 to 608, and 608 to null.
    std::memcpy(m_pStorage + static_cast<size_t>(i) * m_nElementSize, &pNext, sizeof(pNext));
  }
  m_pFreeHead = m_pStorage;
}

void* BlockPool::Take() {
  void* p = m_pFreeHead;
  if (p) std::memcpy(&m_pFreeHead, p, sizeof(void*));
  return p;
}

void BlockPool::GiveBack(void* pBlock) {
  if (!pBlock) return;
  // Overwrites the start of the block, so whatever lived there must be finished with. The block is
  // the next one taken.
  std::memcpy(pBlock, &m_pFreeHead, sizeof(void*));
  m_pFreeHead = pBlock;
}

void IdMap::Init(uint32_t nCapacity, void* pNodeStore) {
  m_nCapacity = nCapacity;
  m_pStore = static_cast<Node*>(pNodeStore);
  // The index gets at least 16 slots and twice the capacity, so probing meets an empty slot: for
  // 100 ids, 128 is too few and 256 is chosen.
  uint32_t nBits = 4;
  while (nBits < 31 && (1u << nBits) < 2ull * nCapacity) ++nBits;
  m_index.reset(m_pStore ? new Slot[size_t{1} << nBits] : nullptr);
  m_nIndexMask = m_pStore ? (size_t{1} << nBits) - 1 : 0;
  m_pFreeHead = nullptr;
  m_nCount = 0;
  // Empty links point at a member of the map itself, so the map must stay at its address.
  for (Node*& r : m_apRoots) r = &m_end;
  if (m_pStore) Reset();
}

void IdMap::Reset() {
  m_pFreeHead = nullptr;
  if (m_pStore && m_nCapacity) {
    for (uint32_t i = 0; i < m_nCapacity; ++i) {
      // While a node is free, pGreater is its link to the next free node.
      m_pStore[i] = Node{i + 1 < m_nCapacity ? &m_pStore[i + 1] : nullptr, nullptr, 0, nullptr};
    }
    m_pFreeHead = m_pStore;
  }
  for (Node*& r : m_apRoots) r = &m_end;
  if (m_index)
    for (size_t i = 0; i <= m_nIndexMask; ++i) Put(i, nullptr);
  m_nCount = 0;
}

void IdMap::Put(size_t i, Node* pNode) {
  Slot& s = m_index[i];
  s.nKey.store(pNode ? pNode->nKey : 0, std::memory_order_relaxed);
  s.pValue.store(pNode ? pNode->pValue : nullptr, std::memory_order_relaxed);
  // The node number is stored plus one, so that 0 marks an empty slot; the key cannot do that,
  // since 0 may be an id.
  s.nNode.store(pNode ? static_cast<uint32_t>(pNode - m_pStore) + 1 : 0, std::memory_order_relaxed);
}

void IdMap::IndexInsert(Node* pNode) {
  if (!m_index) return;
  size_t i = Home(pNode->nKey);
  while (m_index[i].nNode.load(std::memory_order_relaxed)) i = (i + 1) & m_nIndexMask;
  Put(i, pNode);
}

void IdMap::IndexRemove(uint32_t nId) {
  if (!m_index) return;
  const size_t nMask = m_nIndexMask;
  auto node = [&](size_t i) { return NodeAt(i); };
  size_t j = Home(nId);
  while (node(j) && node(j)->nKey != nId) j = (j + 1) & nMask;
  if (!node(j)) return;
  // Backward shift: a later node of the run moves into the hole unless its home lies after it.
  Put(j, nullptr);
  for (size_t k = (j + 1) & nMask; node(k); k = (k + 1) & nMask) {
    const size_t nHome = Home(node(k)->nKey);
    // Compares distances from home and from the hole, masked so that they survive wrap-around.
    // With the hole at 3 and a node at 5, home 3 gives 2 >= 2 and the node moves; home 4 gives 1
    // and it stays, as a probe from 4 would miss it in slot 3.
    if (((k - nHome) & nMask) >= ((k - j) & nMask)) {
      Put(j, node(k));
      Put(k, nullptr);
      j = k;
    }
  }
}

// The link that leads to the node holding the id, or to the end node.
IdMap::Node** IdMap::FindLink(uint32_t nId) {
  // The end node takes the id sought, so the walk stops there without a null test. Even a search
  // therefore writes to the map and needs the caller's lock.
  m_end.nKey = nId;
  Node** ppLink = &m_apRoots[nId % kBuckets];
  while ((*ppLink)->nKey != nId) ppLink = nId > (*ppLink)->nKey ? &(*ppLink)->pGreater : &(*ppLink)->pLessEqual;
  return ppLink;
}

IdMap::Node* IdMap::Find(uint32_t nId) {
  if (m_index) {
    for (size_t i = Home(nId);; i = (i + 1) & m_nIndexMask) {
      Node* p = NodeAt(i);
      if (!p || m_index[i].nKey.load(std::memory_order_relaxed) == nId) return p;
    }
  }
  Node* p = *FindLink(nId);
  return p == &m_end ? nullptr : p;
}

void* IdMap::FindValue(uint32_t nId) {
  Node* p = Find(nId);
  return p ? p->pValue : nullptr;
}

int32_t IdMap::Contains(uint32_t nId) { return Find(nId) ? 1 : 0; }

int32_t IdMap::Insert(uint32_t nId, void* pValue) {
  if (m_nCount > m_nCapacity) return 0;
  Node** ppLink = FindLink(nId);
  // An id already present keeps its old value.
  if (*ppLink != &m_end) return 0;
  Node* pNode = m_pFreeHead;
  if (!pNode || !pNode->pGreater) return 0;  // the last free node stays: capacity - 1 ids
  m_pFreeHead = pNode->pGreater;
  *pNode = Node{&m_end, &m_end, nId, pValue};
  *ppLink = pNode;
  // Follows the filling of the node, whose key and value are copied into the slot.
  IndexInsert(pNode);
  ++m_nCount;
  return 1;
}

int32_t IdMap::Remove(uint32_t nId) {
  Node** ppLink = FindLink(nId);
  Node* pNode = *ppLink;
  if (pNode == &m_end) return 0;
  IndexRemove(nId);
  if (pNode->pGreater == &m_end) {
    *ppLink = pNode->pLessEqual;
  } else if (pNode->pLessEqual == &m_end) {
    *ppLink = pNode->pGreater;
  } else {
    // The largest node of the smaller subtree takes the removed node's place.
    Node** ppMax = &pNode->pLessEqual;
    while ((*ppMax)->pGreater != &m_end) ppMax = &(*ppMax)->pGreater;
    // With 50 removed, 30 as its smaller child and 20 below that, unhooking 30 first makes 20 the
    // smaller child of 50. The copy below then gives 30 the child 20 and not itself.
    Node* pMax = *ppMax;
    *ppMax = pMax->pLessEqual;
    pMax->pGreater = pNode->pGreater;
    pMax->pLessEqual = pNode->pLessEqual;
    *ppLink = pMax;
  }
  pNode->pGreater = m_pFreeHead;
  pNode->pLessEqual = nullptr;
  m_pFreeHead = pNode;
  --m_nCount;
  return 1;
}

void GroupTable::Lock() {
  if (!TryEnterCriticalSection(&m_cs)) EnterCriticalSection(&m_cs);
}
void GroupTable::Unlock() { LeaveCriticalSection(&m_cs); }

void GroupTable::Init(void* pEntryStore, uint32_t nCapacity) {
  if (!m_bLockCreated) {
    InitializeCriticalSection(&m_cs);
    m_bLockCreated = 1;
  }
  m_pStore = static_cast<Entry*>(pEntryStore);
  // Without storage the capacity is 0, so Add finds no free entry and returns 0.
  m_nCapacity = m_pStore ? nCapacity : 0;
  Reset();
}

void GroupTable::ResetLocked() {
  m_end.pPrev = m_end.pNext = &m_end;
  m_pFree = nullptr;
  // Runs backwards so that entries are handed out from index 0 upwards.
  for (uint32_t i = m_nCapacity; i-- > 0;) {
    m_pStore[i].pNext = m_pFree;
    m_pStore[i].pPrev = nullptr;
    m_pFree = &m_pStore[i];
  }
  for (Group& g : m_groups) g = Group{&m_end, 0};
}

void GroupTable::Reset() {
  if (!m_bLockCreated) return;
  Lock();
  ResetLocked();
  Unlock();
}

void GroupTable::Teardown() {
  Reset();
  m_pStore = nullptr;
  m_nCapacity = 0;
  if (m_bLockCreated) {
    DeleteCriticalSection(&m_cs);
    m_bLockCreated = 0;
  }
}

int32_t GroupTable::Add(uint32_t nGroup, void* pOwner, uint32_t nId, uint32_t nFlags) {
  Lock();
  Entry* e = m_pFree;
  if (!e) {
    Unlock();
    return 0;
  }
  Group& g = m_groups[nGroup & 0xFF];
  m_pFree = e->pNext;
  ++g.nCount;
  // The low 8 bits hold the group, the rest the flags: group 0x105 with flags 0xABCD12 packs to
  // 0xABCD05.
  e->payload = GroupEntry{pOwner, nId, (nGroup & 0xFF) | (nFlags & ~0xFFu)};
  // Immediately before the group's newest entry (the end node for an empty group).
  Entry* pBefore = g.pNewest;
  e->pNext = pBefore;
  e->pPrev = pBefore->pPrev;
  // Needs the old previous link, which the next line replaces.
  pBefore->pPrev->pNext = e;
  pBefore->pPrev = e;
  g.pNewest = e;
  Unlock();
  return 1;
}

void GroupTable::Remove(const GroupEntry* pPayload) {
  if (!pPayload) return;
  Lock();
  // Steps back from the payload to its entry, so the pointer must be one that EntryAt or First
  // gave out.
  Entry* e = reinterpret_cast<Entry*>(reinterpret_cast<uintptr_t>(pPayload) - offsetof(Entry, payload));
  // A free entry has no previous link: removing it again is refused.
  if (!e->pPrev) {
    Unlock();
    return;
  }
  Group& g = m_groups[e->payload.nPacked & 0xFF];
  if (g.nCount) --g.nCount;
  if (g.pNewest == e) g.pNewest = e->pNext;
  // For the group's last entry, pNext belongs to another group or is the end node, so the line
  // above cannot be left to stand.
  if (g.nCount == 0) g.pNewest = &m_end;
  e->pPrev->pNext = e->pNext;
  e->pNext->pPrev = e->pPrev;
  // Appended to the free list.
  e->pNext = nullptr;
  e->pPrev = nullptr;
  // Walks the whole free list; a removed entry is reused only after those already free.
  Entry** ppTail = &m_pFree;
  while (*ppTail) ppTail = &(*ppTail)->pNext;
  *ppTail = e;
  Unlock();
}

uint32_t GroupTable::GroupCount(uint32_t nGroup) {
  Lock();
  uint32_t n = m_groups[nGroup & 0xFF].nCount;
  Unlock();
  return n;
}

const GroupEntry* GroupTable::EntryAt(uint32_t nGroup, uint32_t n) {
  Lock();
  const Group& g = m_groups[nGroup & 0xFF];
  const GroupEntry* p = nullptr;
  if (g.nCount) {
    Entry* e = g.pNewest;
    // Counts n from the oldest entry: of three, n = 0 takes two steps from the newest and n = 1
    // takes one. From n = 2 upwards the newest is returned.
    if (n < g.nCount - 1)
      for (uint32_t i = 0; i < g.nCount - 1 - n; ++i) e = e->pNext;
    p = &e->payload;
  }
  Unlock();
  return p;
}

// Gives the newest entry of whichever group stands first on the ring, or null when the table is
// empty. The pointer leads into the table and describes that entry only until it is removed.
const GroupEntry* GroupTable::First() {
  Lock();
  const GroupEntry* p = m_end.pNext != &m_end ? &m_end.pNext->payload : nullptr;
  Unlock();
  return p;
}

}  // namespace QX::Texture
