// The root of the UI player's reference-counted heap objects, as far as the memory pools'
// heap walks need it: the two counts and the visit of held references.
#pragma once
#include <cstdint>

namespace vexil {

class RefCountingBase;

// Told of every reference an object holds.
class RefVisitor {
public:
  virtual ~RefVisitor() = default;
  virtual void Visit(RefCountingBase* pObject) = 0;
};

class RefCountingBase {
public:
  RefCountingBase() = default;
  virtual ~RefCountingBase() = default;
  // Drops every reference the object holds.
  virtual void ClearReferences() {}
  // Gives the object's memory back.
  virtual void Free() {}
  virtual void VisitReferences(RefVisitor& visitor) {}

  int32_t m_nStrong = 1;
  int32_t m_nWeak = 1;
};

}  // namespace vexil
