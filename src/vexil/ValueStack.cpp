/*
 * Grows, fills and empties the value stack, whose slots are all constructed values from the moment
 * a block is made. A push first makes room through Reserve, then writes into the slots it gained;
 * a drop only lowers the depth. A growth copies the values to a larger block and puts the old one
 * on the retired list, where it stays until ReleaseRetiredBlocks or Destroy. The high-water mark
 * tells ReleaseAbove how far up left-over values can reach.
 */
#include "vexil/ValueStack.h"

#include <new>

#include "vexil/Memory.h"

namespace vexil {

namespace {
void ReleaseBlock(Value* pBase, size_t nCapacity) {
  if (!pBase) return;
  for (size_t i = 0; i < nCapacity; ++i) pBase[i].~Value();
  Free(pBase);
}
}  // namespace

bool ValueStack::GrowStack(size_t n) {
  const size_t c = m_nCapacity;
  // The depth is at most c, so the new size holds the depth plus n: with c at 100 and n at 1 it is
  // 155.
  const size_t nNew = c == 0 ? n : n + c + c / 2 + 4;
  if (!m_pMemory || nNew < c || nNew > (SIZE_MAX / sizeof(Value))) return false;
  try {
    // Room in the list is made before the allocation, so the push_back further down cannot throw
    // and strand the new block.
    m_retired.reserve(m_retired.size() + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto* p = static_cast<Value*>(Allocate(m_pMemory, sizeof(Value) * nNew));
  if (!p) return false;
  // The old block keeps its values (and their references) until it is released.
  for (size_t i = 0; i < m_nDepth; ++i) new (p + i) Value(m_pBase[i]);
  for (size_t i = m_nDepth; i < nNew; ++i) new (p + i) Value();
  if (m_pBase) m_retired.push_back({m_pBase, c});
  m_pBase = p;
  m_nCapacity = nNew;
  return true;
}

bool ValueStack::Reserve(size_t n) {
  if (n > m_nCapacity - m_nDepth && !GrowStack(n)) return false;
  m_nDepth += n;
  if (m_nDepth > m_nHighWater) m_nHighWater = m_nDepth;
  return true;
}

bool ValueStack::SetDepth(size_t n) {
  if (n > m_nDepth) return Reserve(n - m_nDepth);
  m_nDepth = n;
  return true;
}

bool ValueStack::Ensure1000() {
  if (m_nCapacity >= 1000) return true;
  // The depth is below 1000 here, since the capacity is, so the subtraction cannot wrap.
  const size_t n = 1000 - m_nDepth;
  if (!Reserve(n)) return false;
  Drop(n);
  return true;
}

bool ValueStack::PushValueGrowing(const Value& v) {
  // The value may sit in this stack: copy it before a growth retires its block.
  const Value copy = v;
  if (!Reserve(1)) return false;
  Top() = copy;
  return true;
}
bool ValueStack::PushArguments(ArgumentList args, size_t n) {
  // The values may sit in this stack: copy them before a growth retires its block.
  Value copies[4];
  for (size_t i = 0; i < n; ++i) copies[i] = *args.ap[i];
  if (!Reserve(n)) return false;
  for (size_t i = 0; i < n; ++i) SlotFromTop(i) = copies[i];
  return true;
}

void FillValues(Value* pBegin, Value* pEnd, const Value& v) {
  const Value copy = v;
  for (Value* p = pBegin; p && p < pEnd; ++p) *p = copy;
}

bool ValueStack::PushBoolean(bool b) {
  if (!Reserve(1)) return false;
  Top().SetBoolean(b);
  return true;
}
bool ValueStack::PushInteger(int32_t n) {
  if (!Reserve(1)) return false;
  Top().SetInteger(n);
  return true;
}
bool ValueStack::PushNumber(float f) {
  if (!Reserve(1)) return false;
  Top().SetNumber(f);
  return true;
}
bool ValueStack::PushAtom(const InternedName* pAtom) {
  if (!Reserve(1)) return false;
  Top().SetName(pAtom);
  return true;
}

void ValueStack::ReplaceTop(size_t n, const Value& v) {
  const Value copy = v;
  Drop(n);
  PushValue(copy);
}

bool ValueStack::PushFrame(const Value& thisValue, int32_t nCount) {
  // The argument may be a value just popped, still in the slot that Reserve hands back; the count
  // would then overwrite it before it was read.
  const Value self = thisValue;
  if (!Reserve(2)) return false;
  SlotFromTop(1).SetInteger(nCount);
  Top() = self;
  return true;
}

bool ValueStack::PushFrame(const Value& thisValue, const Value& argument, int32_t nCount) {
  const Value self = thisValue, arg = argument;
  if (!Reserve(3)) return false;
  SlotFromTop(2) = arg;
  SlotFromTop(1).SetInteger(nCount);
  Top() = self;
  return true;
}

void ValueStack::ReleaseAbove() {
  // Slots above the highest top since the last release hold nothing.
  const size_t nEnd = m_nHighWater < m_nCapacity ? m_nHighWater : m_nCapacity;
  for (size_t i = m_nDepth; i < nEnd; ++i) m_pBase[i].SetNull();
  m_nHighWater = m_nDepth;
}

void ValueStack::ReleaseRetiredBlocks() {
  // Taken first: releasing a value may run code that pushes.
  std::vector<Retired> retired;
  retired.swap(m_retired);
  for (const Retired& r : retired) ReleaseBlock(r.pBase, r.nCapacity);
}

void ValueStack::Destroy() {
  ReleaseRetiredBlocks();
  Value* p = m_pBase;
  const size_t n = m_nCapacity;
  // The fields are reset first, so code run by a released value finds an empty stack instead of
  // the block being freed.
  m_pBase = nullptr;
  m_nCapacity = m_nDepth = m_nHighWater = 0;
  ReleaseBlock(p, n);
  std::vector<Retired>().swap(m_retired);
}

}  // namespace vexil
