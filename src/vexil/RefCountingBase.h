// The root of the UI player's reference-counted heap objects: a strong count (at zero the object
// clears its references) and a weak count (at zero its memory goes back), and the visit of held
// references that the cycle collector drives.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vexil {

class InterpreterContext;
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
  // The interpreter context whose memory holds the object (null when none does).
  virtual InterpreterContext* OwningContext() const { return nullptr; }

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
// The ends of a count: the strong count reached zero (clear, then drop the strong side's weak
// hold) or the weak count did (free). Both run through one work list per thread: an end reached
// while another is running waits on the list and the outermost end runs them in turn, so the
// machine stack never follows the length of a chain (members, prototypes, nested arrays, scope
// nodes), whatever drops it.
// One outermost release runs at most kEndsPerStep ends; the rest wait, unchanged (their strong
// count 0, their references held, no weak holder can promote them), for the next outermost release
// or the next RunWaitingEnds, which the player's step calls with kEndsPerStep. RunAllWaitingEnds
// runs every one: the collector and the tear-down of a library instance or a memory context call
// it before any memory goes.
void EndStrong(RefCountingBase* p);
void EndWeak(RefCountingBase* p);
constexpr size_t kEndsPerStep = size_t{1} << 17;
// Answers how many still wait.
size_t RunWaitingEnds(size_t nMax);
void RunAllWaitingEnds();
// The ends this thread has run so far (clears and frees of counted objects).
uint64_t EndsRunOnThread();
// While one lives (the outermost), every end waits; its end runs one slice of them, as one
// outermost release would (a player's tear-down drops its objects so).
class EndBatch {
public:
  EndBatch();
  ~EndBatch();
  EndBatch(const EndBatch&) = delete;
  EndBatch& operator=(const EndBatch&) = delete;

private:
  bool m_bOwner;
};

// While one lives (on the thread that destroys a library instance), the ends of the objects of
// the interpreter context are dropped, and those already waiting leave the list: the objects
// are never touched again, and their memory goes back wholesale with the instance's memory
// context (MemoryContext::ReleaseEverything), so a chain of any length costs nothing to drop.
class DiscardEnds {
public:
  explicit DiscardEnds(InterpreterContext* pContext);
  ~DiscardEnds();
  DiscardEnds(const DiscardEnds&) = delete;
  DiscardEnds& operator=(const DiscardEnds&) = delete;

private:
  InterpreterContext* m_pPrevious;
};

inline void WeakRelease(RefCountingBase* p) {
  if (p && p->m_nWeak-- == 1) EndWeak(p);
}
inline void Release(RefCountingBase* p) {
  if (!p) return;
  if (p->m_nStrong-- == 1) EndStrong(p);
}

template <class T>
class StrongRef;

// A weak reference (the second count): the memory stays while it is held, the object may be
// cleared.
template <class T>
class WeakRef {
public:
  WeakRef() = default;
  explicit WeakRef(T* p) : m_p(p) { WeakRetain(p); }
  WeakRef(const WeakRef& o) : m_p(o.m_p) { WeakRetain(m_p); }
  WeakRef(WeakRef&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  ~WeakRef() { WeakRelease(m_p); }
  WeakRef& operator=(const WeakRef& o) {
    Reset(o.m_p);
    return *this;
  }
  WeakRef& operator=(WeakRef&& o) noexcept {
    if (this != &o) {
      T* pOld = m_p;
      m_p = o.m_p;
      o.m_p = nullptr;
      WeakRelease(pOld);
    }
    return *this;
  }
  // The new reference is taken before the old one is dropped.
  void Reset(T* p = nullptr) {
    if (p == m_p) return;
    WeakRetain(p);
    T* pOld = m_p;
    m_p = p;
    WeakRelease(pOld);
  }
  T* Get() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  void Swap(WeakRef& o) noexcept {
    T* p = m_p;
    m_p = o.m_p;
    o.m_p = p;
  }
  // A strong handle while the object is not cleared, else an empty one.
  StrongRef<T> Promote() const;

private:
  T* m_p = nullptr;
};

// A strong reference.
template <class T>
class StrongRef {
public:
  StrongRef() = default;
  explicit StrongRef(T* p) : m_p(p) { Retain(p); }
  StrongRef(const StrongRef& o) : m_p(o.m_p) { Retain(m_p); }
  StrongRef(StrongRef&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  ~StrongRef() { Release(m_p); }
  StrongRef& operator=(const StrongRef& o) {
    Reset(o.m_p);
    return *this;
  }
  StrongRef& operator=(StrongRef&& o) noexcept {
    if (this != &o) {
      T* pOld = m_p;
      m_p = o.m_p;
      o.m_p = nullptr;
      Release(pOld);
    }
    return *this;
  }
  // Takes over one reference the caller owns (a maker's result).
  static StrongRef Adopt(T* p) {
    StrongRef r;
    r.m_p = p;
    return r;
  }
  void Reset(T* p = nullptr) {
    if (p == m_p) return;
    Retain(p);
    T* pOld = m_p;
    m_p = p;
    Release(pOld);
  }
  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  void Swap(StrongRef& o) noexcept {
    T* p = m_p;
    m_p = o.m_p;
    o.m_p = p;
  }

private:
  T* m_p = nullptr;
};

template <class T>
StrongRef<T> WeakRef<T>::Promote() const {
  if (!m_p || m_p->m_nStrong <= 0) return StrongRef<T>();
  return StrongRef<T>(m_p);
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
