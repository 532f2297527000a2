/*
 * Converts values between ExternalValue and the interpreter's Value in both directions, and on
 * that basis lets a host install natives, set a root variable or call a script function. The entry
 * points that take a Player first reject one without a library, then hold a CurrentPlayer while
 * they work, so that the previous player comes back on every return path. Names are interned
 * before lookup, and members are sought on the movie root's script object. The functions used
 * inside a native call work on the context or arguments handed to them and switch no player.
 */
#include "vexil/HostAccess.h"

#include <cstring>

#include "vexil/DisplayObject.h"
#include "vexil/Object.h"
#include "vexil/PlayerState.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/NameTable.h"

namespace vexil {

namespace {

// Text is borrowed, not copied: pString points into the name or string object behind v, so the
// result must not outlive that text.
ExternalValue ToExternal(const Value& v) {
  ExternalValue e;
  switch (v.Code()) {
    case kTypeBoolean: e.nType = ExternalValue::kBoolean, e.b = v.u.i != 0; break;
    case kTypeInteger: e.nType = ExternalValue::kInteger, e.i = v.u.i; break;
    case kTypeNumber: e.nType = ExternalValue::kNumber, e.f = v.u.f; break;
    case kTypeName:
      if (v.u.pName) e.nType = ExternalValue::kString, e.pString = v.u.pName->Text();
      break;
    case kTypeString:
      if (v.u.pObject) e.nType = ExternalValue::kString, e.pString = StringText(static_cast<String*>(v.u.pObject));
      break;
    default: break;
  }
  return e;
}

Value ToValue(InterpreterContext* c, const ExternalValue& e) {
  Value v;
  switch (e.nType) {
    case ExternalValue::kBoolean: v.SetBoolean(e.b); break;
    case ExternalValue::kInteger: v.SetInteger(e.i); break;
    case ExternalValue::kNumber: v.SetNumber(e.f); break;
    case ExternalValue::kString: {
      // A null pString becomes an empty string. AdoptObject takes over the reference NewString
      // gave; if NewString fails, v stays as default-constructed.
      String* s = NewString(c, e.pString ? e.pString : "");
      if (s) v.AdoptObject(s->Type(), s);
      break;
    }
    default: v.SetUndefined(); break;
  }
  return v;
}

// Makes the player current for the scope.
struct CurrentPlayer {
  InterpreterContext* c;
  Player* pPrevious;
  // c is declared before pPrevious and so is initialised first, which the MakeCurrent call relies
  // on. The player and its library must be non-null.
  explicit CurrentPlayer(Player* p) : c(p->m_pLibrary->m_pInterpreter), pPrevious(c->MakeCurrent(p)) {}
  ~CurrentPlayer() { c->MakeCurrent(pPrevious); }
};

Object* ObjectOf(const Value& v) {
  const intptr_t c = v.Code();
  if (c < kTypeObject || c == 20 || !v.u.pObject) return nullptr;
  return static_cast<Object*>(v.u.pObject);
}

Object* RootObject(InterpreterContext* c, Player* p) {
  Sprite* pRoot = p->m_pState ? p->GetRootObject() : nullptr;
  return pRoot ? ObjectOf(GetScriptObject(c, pRoot)) : nullptr;
}

}  // namespace

ExternalValue GetNativeArgument(const Value* pArgs, int nArgs, int i) {
  // With nArgs 2, i = 2 reads pArgs[1], while 0 and 3 give kNone.
  if (!pArgs || i < 1 || i > nArgs) return ExternalValue{};
  return ToExternal(pArgs[i - 1]);
}

void SetNativeReturn(InterpreterContext* pContext, Value& result, const ExternalValue& value) {
  result = ToValue(pContext, value);
}

Player* GetCurrentPlayer(InterpreterContext* pContext) { return pContext ? pContext->m_pCurrentPlayer : nullptr; }

void RegisterNativeObject(Player* pPlayer, const char* pName, const NativeEntry* pEntries, size_t nEntries) {
  if (!pPlayer || !pPlayer->m_pLibrary || !pName) return;
  CurrentPlayer current(pPlayer);
  // Resolves to the overload that takes the name first, not to this function again.
  RegisterNativeObject(pName, current.c, pEntries, nEntries);
}

bool SetVariable(Player* pPlayer, const char* pName, const ExternalValue& value) {
  if (!pPlayer || !pPlayer->m_pLibrary || !pName) return false;
  CurrentPlayer current(pPlayer);
  Object* pRoot = RootObject(current.c, pPlayer);
  const InternedName* pKey = current.c->Names().Intern(pName);
  if (!pRoot || !pKey) return false;
  AssignMember(pRoot, pKey, ToValue(current.c, value));
  return true;
}

ExternalValue CallFunction(Player* pPlayer, const char* pName, const ExternalValue& argument, char* pText,
                           size_t nTextSize) {
  // Done before any check, so each early return leaves an empty text in the buffer.
  if (pText && nTextSize) pText[0] = 0;
  if (!pPlayer || !pPlayer->m_pLibrary || !pName) return ExternalValue{};
  CurrentPlayer current(pPlayer);
  InterpreterContext* c = current.c;
  const InternedName* pKey = c->Names().Intern(pName);
  if (!pKey) return ExternalValue{};
  Value self, fn;
  bool bFound = false;
  if (Object* pRoot = RootObject(c, pPlayer)) {
    fn = pRoot->GetMember(pKey, &bFound);
    if (bFound) self = ValueFromObject(pRoot);
  }
  // The global object is asked only when the root lacks the member; a root member of that name
  // hides a global function even if it is not callable.
  if (!bFound)
    if (Object* g = GlobalObject(c)) fn = g->GetMember(pKey, &bFound);
  if (!bFound) return ExternalValue{};
  const Value arg = ToValue(c, argument);
  Value result;
  const size_t nDepth = c->m_stack.Depth();
  CallValue(c, fn, self, &arg, 1, result);
  // Drops whatever the call left above the starting depth: 5 goes back to 3 if it began at 3.
  if (c->m_stack.Depth() > nDepth) c->m_stack.SetDepth(nDepth);
  ExternalValue e = ToExternal(result);
  // The text belongs to the local result, which ends with this function, so it must be copied out
  // or replaced.
  if (e.nType == ExternalValue::kString) {
    if (pText && nTextSize) {
      std::strncpy(pText, e.pString, nTextSize - 1);
      // strncpy adds no terminator when the text fills its count: with nTextSize 4, "hello"
      // becomes "hel" plus this zero.
      pText[nTextSize - 1] = 0;
      e.pString = pText;
    } else {
      // Without a buffer the caller still learns that the answer was a string, but not its text.
      e.pString = "";
    }
  }
  return e;
}

}  // namespace vexil
