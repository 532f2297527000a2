// A hierarchical state machine whose states are member functions of the owner T, which derives
// from CHsm<T, N>. A handler answers the null state when it handles an event, else its parent;
// top-level states answer Top. N bounds a state's chain up to and including Top.
#pragma once
#include <cstdint>

#include "core/Queue.h"

namespace ORV::Util {

template <class T>
class CHsmStateWrapper {
public:
  using Handler = CHsmStateWrapper (T::*)(int32_t nEvent, int32_t nArg);

  CHsmStateWrapper() = default;
  CHsmStateWrapper(Handler pfn) : m_pfn(pfn) {}  // NOLINT: states are written as &T::Handler

  bool IsNull() const { return m_pfn == nullptr; }
  Handler GetHandler() const { return m_pfn; }
  // Whole member pointers are compared.
  bool operator==(const CHsmStateWrapper& o) const { return m_pfn == o.m_pfn; }
  bool operator!=(const CHsmStateWrapper& o) const { return m_pfn != o.m_pfn; }

private:
  Handler m_pfn = nullptr;
};

template <class T, int32_t N>
class CHsm {
public:
  using State = CHsmStateWrapper<T>;
  enum : int32_t { EVENT_INIT = -5, EVENT_SUPER = -4, EVENT_ENTRY = -3, EVENT_TICK = -2, EVENT_EXIT = -1 };

  CHsm() : m_current(TopState()), m_source(TopState()) {}
  virtual ~CHsm() = default;

  // The root: answers the null state to every event.
  State Top(int32_t /*nEvent*/, int32_t /*nArg*/) { return State(); }
  static State TopState() { return State(static_cast<typename State::Handler>(&CHsm::Top)); }

  // Enters the initial state, then its default substates, outermost first.
  void Init(State initial) {
    ++m_nRunning;
    m_current = TopState();
    m_source = initial;
    m_current = initial;
    for (;;) {
      TriggerEntry(m_current, 0);
      if (!TriggerInit().IsNull()) break;
    }
    Finished(0);
  }

  // Offers the event to the current state and then its ancestors until one handles it.
  void Dispatch(int32_t nEvent, int32_t nArg) {
    m_source = m_current;
    while (!m_source.IsNull()) m_source = Trigger(m_source, nEvent, nArg);
  }

  // From inside a dispatched handler (m_source the handling state) or outside any (m_source null).
  void Tran(State target, int32_t nArg) {
    ++m_nRunning;
    for (State s = m_current; s != m_source && !s.IsNull(); s = GetSuper(s)) TriggerExit(s);
    if (!m_source.IsNull() && m_source == target) {
      TriggerExit(m_source);
      TriggerEntry(target, nArg);
    } else {
      CQueueStock<State, N> targetPath, sourcePath;
      for (State s = target; !s.IsNull(); s = GetSuper(s)) targetPath.Push(s);
      for (State s = m_source; !s.IsNull(); s = GetSuper(s)) sourcePath.Push(s);
      // Both paths start empty, so ring position k is slot k: oldest (the state) first, Top last.
      int32_t d = targetPath.GetCount() - 1, s = sourcePath.GetCount() - 1;
      while (d >= 0 && s >= 0 && *targetPath.At(d) == *sourcePath.At(s)) {
        --d;
        --s;
      }
      for (int32_t i = 0; i <= s; ++i) TriggerExit(*sourcePath.At(i));
      for (int32_t i = d; i >= 0; --i) TriggerEntry(*targetPath.At(i), nArg);
    }
    m_current = target;
    while (TriggerInit().IsNull()) TriggerEntry(m_current, nArg);
    Finished(nArg);
  }

  // The one entry for a transition asked for from outside the machine (the owner's own calls,
  // such as an abort): it exits every active state and enters the target's chain afresh. Asked
  // for while a transition or Init runs (from an entry, exit or init handler), it waits until
  // that one is complete and then runs; a later such request replaces a waiting one.
  void TranOutside(State target, int32_t nArg = 0) {
    if (m_nRunning > 0) {
      m_pending = target;
      m_nPendingArg = nArg;
      return;
    }
    m_source = State();
    Tran(target, nArg);
    m_source = State();
  }
  bool HasPendingTransition() const { return !m_pending.IsNull(); }

  bool IsIn(State state) const {
    for (State s = m_current; !s.IsNull(); s = GetSuper(s)) {
      if (s == state) return true;
    }
    return false;
  }
  State GetState() const { return m_current; }

  // Calls the state's handler on the owner; the null state answers null.
  State Trigger(State state, int32_t nEvent, int32_t nArg) const {
    // Top is the machine's own member: called directly, not through the owner.
    if (state.IsNull() || state == TopState()) return State();
    T* pOwner = static_cast<T*>(const_cast<CHsm*>(this));
    return (pOwner->*state.GetHandler())(nEvent, nArg);
  }
  State TriggerInit() const { return Trigger(m_current, EVENT_INIT, 0); }
  State TriggerEntry(State state, int32_t nArg) const { return Trigger(state, EVENT_ENTRY, nArg); }
  State TriggerExit(State state) const { return Trigger(state, EVENT_EXIT, 0); }
  State GetSuper(State state) const { return Trigger(state, EVENT_SUPER, 0); }

  State m_current;
  State m_source;

private:
  // Ends a transition or Init; the outermost one runs an outside transition that waited.
  void Finished(int32_t /*nArg*/) {
    if (--m_nRunning > 0 || m_pending.IsNull()) return;
    const State target = m_pending;
    m_pending = State();
    TranOutside(target, m_nPendingArg);
  }

  int32_t m_nRunning = 0;  // transitions (or Init) now running
  State m_pending;         // an outside transition waiting for them
  int32_t m_nPendingArg = 0;
};

}  // namespace ORV::Util
