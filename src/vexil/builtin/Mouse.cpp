/*
 * Builds the script's Mouse object and its four natives. Listeners are kept in the current
 * player's state, not in the object, so the list that addListener fills is the one
 * Mouse::Broadcast reads for that same player. Show and hide go to the player's m_pPointerInput.
 */
#include "vexil/builtin/Mouse.h"

#include "vexil/NativeFrame.h"
#include "vexil/PlayerState.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/Listeners.h"

namespace vexil {

const ValueType* MouseType() {
  static ClassTable t(kTypeMouse);
  return &t.table;
}

namespace as20 {
void Mouse::Broadcast(InterpreterContext* pContext, Player* pPlayer, const char* pEvent) {
  // Without a player or its state there is no list, and the event is dropped.
  if (pPlayer && pPlayer->m_pState) BroadcastToListeners(pContext, pPlayer->m_pState->mouseListeners, pEvent);
}
}  // namespace as20

namespace {

using A = const Value*;

bool IsMouse(const Value& self) { return IsOfType(self, MouseType()) && self.u.pObject; }
Player* Current(InterpreterContext* c) { return c->m_pCurrentPlayer; }

void AddListenerNative(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  // addListener answers undefined on every path; only removeListener reports whether it changed
  // the list.
  r.SetUndefined();
  if (IsMouse(self) && Current(c) && Current(c)->m_pState)
    AddListener(Current(c)->m_pState->mouseListeners, ListenerValue(ArgObject(a, n, 0)));
}
void RemoveListenerNative(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  if (!IsMouse(self)) return r.SetUndefined();
  Player* p = Current(c);
  r.SetBoolean(p && p->m_pState && RemoveListener(p->m_pState->mouseListeners, ListenerValue(ArgObject(a, n, 0))));
}
// Without a pointer source (the game installs none) both answer 0.
template <bool kShow>
void ShowHide(InterpreterContext* c, const Value& self, A, int, Value& r) {
  if (!IsMouse(self)) return r.SetUndefined();
  PointerInput* p = Current(c) ? Current(c)->m_pPointerInput : nullptr;
  // kShow is fixed at compile time, so "show" and "hide" are two instantiations of one body, and
  // the pointer source's own result is passed on.
  r.SetInteger(!p ? 0 : kShow ? p->ShowPointer() : p->HidePointer());
}

}  // namespace

Value NewMouseObject(InterpreterContext* c) { return MakeClassValue<as20::Mouse>(c, MouseType()); }

bool InstallMouseObject(InterpreterContext* c, Object* g) {
  Value mouse = NewMouseObject(c);
  auto* m = static_cast<as20::Mouse*>(mouse.u.pObject);
  // Checked before anything is installed, so on failure the global keeps what it had.
  if (!m) return false;
  InstallMethod(m, "addListener", FrameNative<AddListenerNative>);
  InstallMethod(m, "removeListener", FrameNative<RemoveListenerNative>);
  InstallMethod(m, "show", FrameNative<ShowHide<true>>);
  InstallMethod(m, "hide", FrameNative<ShowHide<false>>);
  SetPlainMember(g, c->Names().Intern("Mouse"), mouse);
  return true;
}

}  // namespace vexil
