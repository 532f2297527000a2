// Rendering events: callback objects built in place in the numbered slot cells of the render
// pass. The frame calls Execute with an integer argument on each slot of its sequence.
#pragma once
#include <cstdint>

class COrv7RenderingEventBase {
public:
  COrv7RenderingEventBase() = default;
  virtual ~COrv7RenderingEventBase() = default;
  // Empty in the base (an empty slot).
  virtual void Execute(int32_t /*nArgument*/) {}
  // False in the base.
  virtual bool IsActive() const { return false; }

  uint8_t m_bEnabled = 0;
};

// What fills every slot nobody installed: disabled, does nothing.
class COrv7RenderingEventDummy final : public COrv7RenderingEventBase {};

// Binds an owner of class T to one member callback: form 0 takes no argument, form 1 the
// frame's integer (as a pointer to it, valid during the call). Built enabled.
template <class T>
class COrv7RenderingEvent : public COrv7RenderingEventBase {
public:
  using Member0 = void (T::*)();
  using Member1 = void (T::*)(void*);

  COrv7RenderingEvent(T* pTarget, Member0 pfnMember) : m_pTarget(pTarget), m_nForm(0) {
    m_bEnabled = 1;
    m_member.pfn0 = pfnMember;
  }
  COrv7RenderingEvent(T* pTarget, Member1 pfnMember) : m_pTarget(pTarget), m_nForm(1) {
    m_bEnabled = 1;
    m_member.pfn1 = pfnMember;
  }

  void Execute(int32_t nArgument) override {
    if (!m_bEnabled || !m_pTarget) return;
    if (m_nForm == 0) {
      if (m_member.pfn0) (m_pTarget->*m_member.pfn0)();
    } else if (m_nForm == 1) {
      if (m_member.pfn1) (m_pTarget->*m_member.pfn1)(&nArgument);
    }
  }
  bool IsActive() const override { return true; }
  T* GetTarget() const { return m_pTarget; }
  int32_t GetForm() const { return m_nForm; }

private:
  T* m_pTarget;
  union {
    Member0 pfn0;
    Member1 pfn1;
  } m_member;
  int32_t m_nForm;
};

// The room of one slot cell: a vtable pointer, the enabled byte, the owner and a 16-byte member
// callback with its form fit.
inline constexpr uint32_t kRenderingEventStorage = 64;
namespace rendering_event_detail {
struct Probe {
  void Call() {}
};
}  // namespace rendering_event_detail
static_assert(sizeof(COrv7RenderingEvent<rendering_event_detail::Probe>) <= kRenderingEventStorage,
              "a rendering event fits a slot cell");
static_assert(sizeof(void (rendering_event_detail::Probe::*)()) <= 16, "a member callback takes 16 bytes at most");
