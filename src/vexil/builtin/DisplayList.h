// The child list of a sprite or a button: timeline slots by record depth (a current and a spare
// vector for rebuilds), a depth-ordered map for depths of 0 and above, and the instance-name
// table.
#pragma once
#include <cstdint>
#include <functional>
#include <map>

#include "vexil/PoolAllocator.h"
#include "vexil/PooledHashMap.h"

namespace vexil {

class DisplayObject;
class MemoryContext;
class Renderer;
struct InternedName;

// Script depths run from 0 to this; 1048575 is also the mask walk's "no open mask".
constexpr int32_t kMaxScriptDepth = 0xFFFFF;

class DisplayList {
public:
  // Both slot vectors get nSlots null entries (none when memory ran out: GetSlotCount is 0).
  DisplayList(MemoryContext* pMemory, uint32_t nSlots);
  // Frees the name table, the map nodes and both vectors; the objects are not touched.
  ~DisplayList();
  DisplayList(const DisplayList&) = delete;
  DisplayList& operator=(const DisplayList&) = delete;

  uint32_t GetSlotCount() const { return m_nSlots; }
  DisplayObject* GetSlot(uint32_t nSlot) const { return nSlot < m_nSlots ? m_ppCurrent[nSlot] : nullptr; }
  size_t GetScriptChildCount() const { return m_depths.size(); }
  size_t GetNamedCount() const { return m_names.GetCount(); }
  // The n-th entry of the name table in bucket, then chain order; null past the end.
  DisplayObject* NamedAt(size_t n) const;
  // The length of the longest instance name of a sprite in the name table (0 for none).
  size_t LongestSpriteName() const;

  // Empties both vectors and refills them with nSlots null entries; false when memory ran out
  // (the list then has no slots).
  bool Resize(uint32_t nSlots);
  // Stores the object in the current vector's slot and registers its name; false past the end.
  bool SetSlot(DisplayObject* pObject, uint32_t nSlot);
  // Unregisters the slot's object, removes it and clears the slot.
  void RemoveSlot(uint32_t nSlot);
  // Depth 0 to kMaxScriptDepth: an object already there is unregistered, removed and replaced;
  // false for a depth outside them or when memory ran out.
  bool InsertAtDepth(DisplayObject* pObject, int32_t nDepth);
  // Takes the object at a depth of 0 or above out of the map and the name table (not removed).
  void EraseAtDepth(int32_t nDepth);
  // Exchanges the contents of two depth positions; into a free map depth the object moves.
  // The objects' depth fields follow. False when a depth is outside the list.
  bool MoveToDepth(int32_t nFrom, int32_t nTo, DisplayObject* pObject);
  // Negative depths read the current vector at depth + 16383 (within its slots), depths 0 to
  // kMaxScriptDepth the map; null when empty or outside.
  DisplayObject* FindAtDepth(int32_t nDepth) const;
  // The object registered under the name here, else inside each sprite child, depth first.
  DisplayObject* FindDescendant(const InternedName* pName) const;
  DisplayObject* FindByName(const InternedName* pName) const;

  // During a rebuild: the object the spare vector holds in the slot when its placement id is
  // the given one; it leaves the spare vector (null otherwise).
  DisplayObject* TakeSpare(uint32_t nSlot, int32_t nPlacementId);
  void BeginRebuild();
  void EndRebuild();
  // Unregisters the current vector's names and clears its slots without removing the objects.
  void DropTimelineSlots();
  // Removes every object of the current vector and of the map and empties the name table and
  // the slots.
  void RemoveAll();

  void UpdateTransforms();
  void Render(Renderer* pRenderer);
  DisplayObject* FindMouseTarget(float x, float y) const;
  bool HitTestPoint(float x, float y) const;
  // Whether any object's OnKeyPress consumed the press (slots in order, then the map).
  bool OnKeyPress();

  void RegisterName(DisplayObject* pObject);
  void UnregisterName(DisplayObject* pObject);

  // Every object, current vector in slot order, then the map in ascending depth.
  template <class F>
  void ForEach(F&& fn) const {
    for (uint32_t i = 0; i < m_nSlots; ++i)
      if (m_ppCurrent[i]) fn(m_ppCurrent[i]);
    for (auto& [d, p] : m_depths) fn(p);
  }

private:
  using DepthMap = std::map<int32_t, DisplayObject*, std::less<int32_t>,
                            PoolAllocator<std::pair<const int32_t, DisplayObject*>>>;
  DisplayObject** SlotOf(int32_t nDepth);

  MemoryContext* m_pMemory;
  DisplayObject** m_ppCurrent = nullptr;
  DisplayObject** m_ppSpare = nullptr;
  uint32_t m_nSlots = 0;
  DepthMap m_depths;
  PooledHashMap m_names;
};

}  // namespace vexil
