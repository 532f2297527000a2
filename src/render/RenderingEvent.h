// Rendering events: callback objects kept in the numbered slots of the render pass.
#pragma once
#include <cstdint>

class COrv7RenderingEventBase {
public:
  COrv7RenderingEventBase() = default;
  virtual ~COrv7RenderingEventBase() = default;
  // Empty in the base (an empty slot).
  virtual void Execute(void* pArg) {}
  // False in the base.
  virtual bool IsActive() const { return false; }

  uint8_t m_bEnabled = 1;
};

// Calls a member of the target: kind 0 without an argument, kind 1 with the argument.
template <class T>
class COrv7RenderingEvent : public COrv7RenderingEventBase {
public:
  using Member0 = void (T::*)();
  using Member1 = void (T::*)(void*);

  COrv7RenderingEvent(T* pTarget, Member0 pfnMember) : m_pTarget(pTarget), m_pfnMember0(pfnMember), m_nKind(0) {}
  COrv7RenderingEvent(T* pTarget, Member1 pfnMember) : m_pTarget(pTarget), m_pfnMember1(pfnMember), m_nKind(1) {}

  void Execute(void* pArg) override {
    if (!m_bEnabled || !m_pTarget) return;
    if (m_nKind == 0) {
      if (m_pfnMember0) (m_pTarget->*m_pfnMember0)();
    } else if (m_pfnMember1) {
      (m_pTarget->*m_pfnMember1)(pArg);
    }
  }
  bool IsActive() const override { return true; }
  T* GetTarget() const { return m_pTarget; }

private:
  T* m_pTarget;
  Member0 m_pfnMember0 = nullptr;
  Member1 m_pfnMember1 = nullptr;
  int32_t m_nKind;
};

// Room for any rendering event built in a slot.
inline constexpr uint32_t kRenderingEventStorage = 64;
