/*
 * Builds the script's Key object and the native functions behind it. Each native checks its this
 * with IsKey, and those that need a player look up the context's current one at call time, so one
 * Key object serves whichever player is current. Key state comes from that player's m_pKeyInput.
 * The listeners sit in the player state's keyListeners, which the add, remove and _listeners
 * natives share with Key::Broadcast. A missing player, input or state gives 0, false or an empty
 * list, not an error.
 */
#include "vexil/builtin/Key.h"

#include "vexil/NativeFrame.h"
#include "vexil/PlayerState.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/Listeners.h"

namespace vexil {

const ValueType* KeyType() {
  // Built on the first call and kept in one static, so each call returns the same address.
  static ClassTable t(kTypeKey);
  return &t.table;
}

namespace as20 {
void Key::Broadcast(InterpreterContext* pContext, Player* pPlayer, const char* pEvent) {
  if (pPlayer && pPlayer->m_pState) BroadcastToListeners(pContext, pPlayer->m_pState->keyListeners, pEvent);
}
}  // namespace as20

namespace {

using A = const Value*;

// The type alone is not enough: the pointer is tested too, so a typed null is also turned away.
bool IsKey(const Value& self) { return IsOfType(self, KeyType()) && self.u.pObject; }
Player* Current(InterpreterContext* c) { return c->m_pCurrentPlayer; }
KeyInput* Input(InterpreterContext* c) { return Current(c) ? Current(c)->m_pKeyInput : nullptr; }
// The key code argument: its integer conversion kept to 16 bits.
uint16_t Code(A a, int n) { return uint16_t(uint32_t(ArgInteger(a, n, 0))); }

void AddListenerNative(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  // Set before the checks, so the script gets undefined whether the listener was added, was listed
  // already or was refused.
  r.SetUndefined();
  if (IsKey(self) && Current(c) && Current(c)->m_pState)
    AddListener(Current(c)->m_pState->keyListeners, ListenerValue(ArgObject(a, n, 0)));
}
void RemoveListenerNative(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  if (!IsKey(self)) return r.SetUndefined();
  Player* p = Current(c);
  // Evaluated left to right: no player or no state gives false before the list is touched.
  r.SetBoolean(p && p->m_pState && RemoveListener(p->m_pState->keyListeners, ListenerValue(ArgObject(a, n, 0))));
}
void GetAscii(InterpreterContext* c, const Value& self, A, int, Value& r) {
  if (!IsKey(self)) return r.SetUndefined();
  KeyInput* k = Input(c);
  // The uint16_t step keeps the answer within 0 to 65535; a code returned as -1 would read 65535.
  r.SetInteger(k ? int32_t(uint16_t(k->GetLastCharCode())) : 0);
}
void GetCode(InterpreterContext* c, const Value& self, A, int, Value& r) {
  if (!IsKey(self)) return r.SetUndefined();
  KeyInput* k = Input(c);
  r.SetInteger(k ? int32_t(uint16_t(k->GetLastKeyCode())) : 0);
}
void IsAccessible(InterpreterContext*, const Value& self, A, int, Value& r) {
  if (!IsKey(self)) return r.SetUndefined();
  r.SetBoolean(false);
}
void IsDown(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  if (!IsKey(self)) return r.SetUndefined();
  KeyInput* k = Input(c);
  // Code drops the high bits first: an argument of 65573 (0x10025) asks for key 37, the same as
  // LEFT.
  r.SetBoolean(k && k->IsKeyDown(Code(a, n)));
}
void IsToggled(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  if (!IsKey(self)) return r.SetUndefined();
  KeyInput* k = Input(c);
  r.SetBoolean(k && k->IsKeyToggled(Code(a, n)));
}
void ListenersGetter(InterpreterContext* c, const Value& self, A, int, Value& r) {
  if (!IsKey(self)) return r.SetUndefined();
  Player* p = Current(c);
  // A nonzero count implies that p and its state exist, so the loop below uses them without
  // testing again.
  const uint32_t nCount = (p && p->m_pState) ? uint32_t(p->m_pState->keyListeners.size()) : 0;
  Array* pArray = NewArray(c, 0);
  if (!pArray) return r.SetNull();
  r.AdoptObject(pArray->Type(), pArray);
  for (uint32_t i = 0; i < nCount; ++i) ArraySetElement(pArray, int32_t(i), p->m_pState->keyListeners[i]);
}

}  // namespace

Value NewKeyObject(InterpreterContext* c) { return MakeClassValue<as20::Key>(c, KeyType()); }

bool InstallKeyObject(InterpreterContext* c, Object* g) {
  Value key = NewKeyObject(c);
  // k is borrowed from key, which has to stay in scope while the members go in.
  auto* k = static_cast<as20::Key*>(key.u.pObject);
  if (!k) return false;
  InstallMethod(k, "addListener", FrameNative<AddListenerNative>);
  InstallMethod(k, "getAscii", FrameNative<GetAscii>);
  InstallMethod(k, "getCode", FrameNative<GetCode>);
  InstallMethod(k, "isAccessible", FrameNative<IsAccessible>);
  InstallMethod(k, "isDown", FrameNative<IsDown>);
  InstallMethod(k, "isToggled", FrameNative<IsToggled>);
  InstallMethod(k, "removeListener", FrameNative<RemoveListenerNative>);
  InstallGetter(k, "_listeners", FrameNative<ListenersGetter>);
  struct Constant {
    const char* pName;
    int32_t n;
  };
  static const Constant kCodes[] = {{"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46},
                                    {"DOWN", 40},     {"END", 35},      {"ENTER", 13},   {"ESCAPE", 27},
                                    {"HOME", 36},     {"INSERT", 45},   {"LEFT", 37},    {"PGDN", 34},
                                    {"PGUP", 33},     {"RIGHT", 39},    {"SHIFT", 16},   {"SPACE", 32},
                                    {"TAB", 9},       {"UP", 38}};
  for (const Constant& e : kCodes) {
    Value v;
    v.SetInteger(e.n);
    InstallValue(k, e.pName, v);
  }
  // Stored last, so the global is left untouched when the object could not be made.
  SetPlainMember(g, c->Names().Intern("Key"), key);
  return true;
}

}  // namespace vexil
