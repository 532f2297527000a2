// The bots' A* path search over the mission's path grid: 20 m cells flown at the start's altitude
// and lifted over the terrain, steps that grow with the cost travelled, at most 1024 nodes, and a
// smoothing pass that keeps the waypoints needed to clear the terrain.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Vector.h"
#include "game/ai/bot/PathfindingGrid.h"
#include "game/ai/bot/PathfindingNode.h"

namespace ORV {

// A handle to a shared, counted block of up to 64 waypoints.
class COrv7PathfindingPath {
public:
  static constexpr int32_t kCapacity = 64;
  COrv7PathfindingPath();
  COrv7PathfindingPath(const COrv7PathfindingPath& o);
  COrv7PathfindingPath& operator=(const COrv7PathfindingPath& o) {
    Assign(o);
    return *this;
  }
  virtual ~COrv7PathfindingPath();

  // Ignored once 64 are held.
  void PushBack(const zylib::Vector4& v);
  // Null when empty.
  const zylib::Vector4* Back() const;
  void PopBack();
  void Assign(const COrv7PathfindingPath& o);
  int32_t GetCount() const { return m_pBlock ? m_pBlock->nCount : 0; }
  const zylib::Vector4* At(int32_t i) const {
    return m_pBlock && i >= 0 && i < m_pBlock->nCount ? &m_pBlock->aEntries[i] : nullptr;
  }
  int32_t GetReferences() const { return m_pBlock ? m_pBlock->nReferences : 0; }

private:
  struct Block {
    zylib::Vector4 aEntries[kCapacity];
    int32_t nCount;
    int32_t nReferences;
  };
  void Drop();
  Block* m_pBlock = nullptr;
};

// Cell pair to node, 4096 open-addressed slots keyed by the CRC of the pair.
class COrv7PathfindingDictionary {
public:
  static constexpr int32_t kSlots = 4096;
  struct Slot {
    int32_t nKeyI;
    int32_t nKeyJ;
    Orv7PathfindingNode* pValue;
  };
  COrv7PathfindingDictionary();
  // The slot holding the pair, else the first empty one of its probes; null when none is left.
  Slot* FindSlot(int32_t i, int32_t j);
  static bool IsEmpty(const Slot& s);
  Orv7PathfindingNode* Find(int32_t i, int32_t j);
  bool Insert(int32_t i, int32_t j, Orv7PathfindingNode* p);

private:
  Slot m_aSlots[kSlots];
};

// The nodes a search created.
class COrv7PathfindingCloseList {
public:
  COrv7PathfindingDictionary m_dictionary;
};

// The nodes waiting to be expanded in ascending f; equal f keeps arrival order. A fixed pool of
// 1024 entries in a doubly linked list.
class COrv7PathfindingOpenList {
public:
  static constexpr int32_t kCapacity = 1024;
  COrv7PathfindingOpenList();
  bool IsEmpty() const { return m_nHead < 0; }
  Orv7PathfindingNode* Front() const { return m_nHead >= 0 ? m_aEntries[m_nHead].pNode : nullptr; }
  // False when the pool is used up.
  bool Insert(Orv7PathfindingNode* p);
  void Remove(Orv7PathfindingNode* p);
  void Move(Orv7PathfindingNode* p) {
    Remove(p);
    Insert(p);
  }
  int32_t GetCount() const { return m_nCount; }

private:
  struct Entry {
    Orv7PathfindingNode* pNode;
    int32_t nPrev;
    int32_t nNext;
  };
  Entry m_aEntries[kCapacity];
  int32_t m_nHead = -1;
  int32_t m_nTail = -1;
  int32_t m_nFree = 0;
  int32_t m_nCount = 0;
};

class COrv7Pathfinding {
public:
  static constexpr float kClearance = 5.0f;
  // Constructed on first use.
  static COrv7Pathfinding& GetInstance();
  virtual ~COrv7Pathfinding() = default;

  // Mission item 17 (data and size); null clears. A block the grid refuses leaves no grid.
  bool SetGrid(const void* pData, size_t uSize) { return m_grid.SetGrid(pData, uSize); }
  bool HasGrid() const { return m_grid.HasGrid(); }
  const COrv7PathfindingGrid& GetGrid() const { return m_grid; }

  // The route from start to goal, ordered from its far end to the start (the last entry is the
  // start's position): the fallback [goal, start] without a grid, a partial route when the 1024
  // nodes run out. A goal that cannot be reached gives the fallback only where its straight line
  // clears the terrain, else the route toward the nearest node met (at least the start).
  COrv7PathfindingPath FindPath(const zylib::Vector4& start, const zylib::Vector4& goal);
  COrv7PathfindingPath BuildPath(const Orv7PathfindingNode* pEnd) const;
  bool IsLineClear(const Orv7PathfindingNode& a, const Orv7PathfindingNode& b) const;

  // What the last search ended on, for tests: 0 goal, 1 nodes used up, 2 open list empty, 3 no grid.
  int32_t GetLastOutcome() const { return m_nLastOutcome; }

private:
  COrv7PathfindingGrid m_grid;
  int32_t m_nLastOutcome = 3;
};

}  // namespace ORV
