// State machine whose current state is a member function of T, called with an event code.
#pragma once
#include <cstdint>

// Event codes handed to a state.
inline constexpr int32_t kFsmEnter = -3;
inline constexpr int32_t kFsmTick = -2;
inline constexpr int32_t kFsmExit = -1;
inline constexpr int32_t kFsmDraw = 0;

template <class T>
class CFsm {
public:
  // A state may be a virtual member: the call then goes through T's virtual table.
  using State = int32_t (T::*)(int32_t nEvent);

  CFsm() = default;
  virtual ~CFsm() = default;

  // The current state's answer to the event; 0 without a state.
  int32_t Call(int32_t nEvent) { return m_pfnState ? (Self()->*m_pfnState)(nEvent) : 0; }
  // Exit to the current state, then enter to the new one (a state may change to itself).
  void ChangeState(State pfnState) {
    if (m_pfnState) (Self()->*m_pfnState)(kFsmExit);
    m_pfnState = pfnState;
    if (m_pfnState) (Self()->*m_pfnState)(kFsmEnter);
  }
  // Enter to the new state without an exit to the old one.
  void SetState(State pfnState) {
    m_pfnState = pfnState;
    if (m_pfnState) (Self()->*m_pfnState)(kFsmEnter);
  }
  State GetState() const { return m_pfnState; }
  bool HasState() const { return m_pfnState != nullptr; }

private:
  T* Self() { return static_cast<T*>(this); }

  State m_pfnState = nullptr;
};
