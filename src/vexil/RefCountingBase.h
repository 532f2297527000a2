// The root of the UI player's reference-counted heap objects: a strong count (at zero the object
// clears its references) and a weak count (at zero its memory goes back), and the visit of held
// references that the cycle collector drives.
#pragma once
#include <cstdint>

namespace vexil {

class RefCountingBase;
struct Value;

// Told of every reference an object holds. The collector overrides the reference forms so that it
// can also clear a reference in place.
class RefVisitor {
public:
  virtual ~RefVisitor() = default;
  virtual void Visit(RefCountingBase* pObject) = 0;
  // A strong reference held in a pointer field.
  virtual void VisitStrong(RefCountingBase** ppObject) {
    if (*ppObject) Visit(*ppObject);
  }
  // A weak reference held in a pointer field.
  virtual void VisitWeak(RefCountingBase** ppObject) {
    if (*ppObject) Visit(*ppObject);
  }
  // A value: only reference-counted payloads are references.
  virtual void VisitValue(Value& value);
};

class RefCountingBase {
public:
  RefCountingBase() = default;
  virtual ~RefCountingBase() = default;
  // Drops every reference the object holds.
  virtual void ClearReferences() {}
  // Gives the object's memory back.
  virtual void Free() {}
  virtual void VisitReferences(RefVisitor& /*visitor*/) {}

  RefCountingBase(const RefCountingBase&) = delete;
  RefCountingBase& operator=(const RefCountingBase&) = delete;

  int32_t m_nStrong = 1;
  int32_t m_nWeak = 1;
};

inline void Retain(RefCountingBase* p) {
  if (p) ++p->m_nStrong;
}
inline void WeakRetain(RefCountingBase* p) {
  if (p) ++p->m_nWeak;
}
inline void WeakRelease(RefCountingBase* p) {
  if (p && p->m_nWeak-- == 1) p->Free();
}
inline void Release(RefCountingBase* p) {
  if (!p) return;
  if (p->m_nStrong-- == 1) {
    p->ClearReferences();
    WeakRelease(p);
  }
}

// Visits a pointer field of any class derived from RefCountingBase.
template <class T>
void VisitStrongField(RefVisitor& v, T*& p) {
  RefCountingBase* q = p;
  v.VisitStrong(&q);
  p = static_cast<T*>(q);
}
template <class T>
void VisitWeakField(RefVisitor& v, T*& p) {
  RefCountingBase* q = p;
  v.VisitWeak(&q);
  p = static_cast<T*>(q);
}

}  // namespace vexil
