// The operand stack of a player context. Growth moves the values to a larger block but keeps the
// old block (its values still referenced) until the retired blocks are released, so slot
// addresses taken before a nested growth stay readable. Popping only moves the top: a popped
// value lives in its slot until a push writes over it or the blocks are released.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexil/Value.h"

namespace vexil {

class MemoryContext;

class ValueStack {
public:
  ValueStack() = default;
  ~ValueStack() { Destroy(); }
  ValueStack(const ValueStack&) = delete;
  ValueStack& operator=(const ValueStack&) = delete;

  // Blocks come from the memory context's size rule; without one every growth fails.
  void SetMemory(MemoryContext* pMemory) { m_pMemory = pMemory; }

  size_t Depth() const { return m_nDepth; }
  size_t Capacity() const { return m_nCapacity; }
  bool IsEmpty() const { return m_nDepth == 0; }
  void Clear() { m_nDepth = 0; }
  // The slot left (its value stays until it is written again).
  Value& Pop() { return m_pBase[--m_nDepth]; }
  void Drop(size_t n) { m_nDepth = n < m_nDepth ? m_nDepth - n : 0; }
  // Moves the top up n slots, growing first when they do not fit; false (nothing changed) when
  // memory ran out.
  bool Reserve(size_t n);
  // Grows the current block to hold n more slots than the depth.
  bool GrowStack(size_t n);
  Value& Top() { return m_pBase[m_nDepth - 1]; }
  Value& SlotFromTop(size_t k) { return m_pBase[m_nDepth - 1 - k]; }
  Value& SlotFromBottom(size_t i) { return m_pBase[i]; }
  // Grows with the slots as they are (null past the old capacity), or moves the top down.
  bool SetDepth(size_t n);
  // Makes sure 1000 slots exist.
  bool Ensure1000();

  // Pushes two to four call arguments so that the first ends on top (each slot's old value is
  // released); false, nothing pushed, when memory ran out.
  bool PushCallArguments(const Value& a1, const Value& a2) { return PushArguments({&a1, &a2}, 2); }
  bool PushCallArguments(const Value& a1, const Value& a2, const Value& a3) {
    return PushArguments({&a1, &a2, &a3}, 3);
  }
  bool PushCallArguments(const Value& a1, const Value& a2, const Value& a3, const Value& a4) {
    return PushArguments({&a1, &a2, &a3, &a4}, 4);
  }

  // The next slot when the block has room for it: the depth grows by one and the slot keeps its
  // old value for the caller to replace; null, nothing changed, when the block is full.
  Value* PushSlot() {
    if (m_nDepth >= m_nCapacity) return nullptr;
    Value* p = m_pBase + m_nDepth++;
    if (m_nDepth > m_nHighWater) m_nHighWater = m_nDepth;
    return p;
  }
  // Typed pushes: the slot's old value is released.
  bool PushValue(const Value& v) {
    if (m_nDepth >= m_nCapacity) return PushValueGrowing(v);
    // With room, no growth retires the block, so v stays readable even when it sits here.
    Value& slot = m_pBase[m_nDepth++];
    if (m_nDepth > m_nHighWater) m_nHighWater = m_nDepth;
    slot = v;
    return true;
  }
private:
  bool PushValueGrowing(const Value& v);
  struct ArgumentList {
    const Value* ap[4];
  };
  bool PushArguments(ArgumentList args, size_t n);

public:
  bool PushBoolean(bool b);
  bool PushInteger(int32_t n);
  bool PushNumber(float f);
  bool PushAtom(const InternedName* pAtom);
  // The n operands on top are replaced by one result.
  void ReplaceTop(size_t n, const Value& v);
  // Call frames: the count below "this", the argument below the count.
  bool PushFrame(const Value& thisValue, int32_t nCount);
  bool PushFrame(const Value& thisValue, const Value& argument, int32_t nCount);

  // Releases the values left in the slots above the top.
  void ReleaseAbove();
  // Releases every retired block's values and gives the blocks back.
  void ReleaseRetiredBlocks();
  size_t RetiredBlocks() const { return m_retired.size(); }
  // Releases every value and block.
  void Destroy();

private:
  struct Retired {
    Value* pBase;
    size_t nCapacity;
  };
  MemoryContext* m_pMemory = nullptr;
  std::vector<Retired> m_retired;
  Value* m_pBase = nullptr;
  size_t m_nCapacity = 0;
  size_t m_nDepth = 0;
  size_t m_nHighWater = 0;  // the highest depth since the slots above the top were last released
};

// Stores the value into every slot of [pBegin, pEnd), releasing what each held.
void FillValues(Value* pBegin, Value* pEnd, const Value& v);

}  // namespace vexil
