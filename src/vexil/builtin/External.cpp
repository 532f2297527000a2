/*
 * Connects the host game with the script interpreter. The game registers native callbacks in
 * context-wide or per-player tables, reads arguments and sets a result while such a callback runs,
 * calls functions of a movie, and reads or writes global variables. Values cross over through
 * ValueToExternal and ExternalToValue, and names become atoms through GameName. Values handed out
 * are first parked in the context, so a text among them stays alive after the call returns, until
 * a later call replaces it.
 */
#include "vexil/External.h"

#include <cstring>

#include "vexil/Interpreter.h"
#include "vexil/Object.h"
#include "vexil/PlayerState.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {
namespace {

// A non-null answer also proves that p and p->m_pState are set, which is why the callers below use
// the state without testing it again.
InterpreterContext* ContextOf(Player* p) {
  return (p && p->m_pState && p->m_pLibrary) ? p->m_pLibrary->m_pInterpreter : nullptr;
}

// The atom of a game name; null for a missing or over-long one.
const InternedName* GameName(InterpreterContext* c, const char* pName) {
  // A null context gives a null atom too, so callers can test the atom alone. The scan stops one
  // byte past the limit: a name of exactly kMaxExternalName bytes passes, a longer one is refused
  // rather than cut.
  if (!c || !pName) return nullptr;
  const size_t n = strnlen(pName, kMaxExternalName + 1);
  return n > kMaxExternalName ? nullptr : c->Names().Intern(pName, n);
}

// A player's table of the slot, made on first use over the context's table of the same slot.
Object* PlayerTable(Player* p, Object* ScriptContext::*pEntry) {
  InterpreterContext* c = ContextOf(p);
  if (!c) return nullptr;
  Object*& t = p->m_pState->script.*pEntry;
  if (!t) {
    t = NewObject(c);
    // The shared table becomes the prototype of the player's table, so a name the player has not
    // registered is still found among the context's functions, while the player's own entry hides
    // a shared one.
    if (t && !t->IsCleared() && c->m_ownScript.*pEntry) t->SetProto(c->m_ownScript.*pEntry);
  }
  return t;
}

void Register(InterpreterContext* c, Object* pTable, const char* pName, NativeCallback pfn, void* pUser) {
  const InternedName* pAtom = GameName(c, pName);
  if (!pTable || !pAtom || !pfn) return;
  Value v;
  // A bare callback fits in the value itself. A user pointer needs a function object to carry it,
  // and v takes over that object's reference, so nothing is released here.
  if (pUser) {
    NativeFunction2* f = NewNativeFunction(c, pfn, nullptr);
    if (!f) return;
    f->m_pUser = pUser;
    v.AdoptObject(f->Type(), f);
  } else {
    v.SetNative(pfn);
  }
  SetPlainMember(pTable, pAtom, v);
}

// The running native's frame when it is still whole: its base and count.
bool NativeFrameOpen(InterpreterContext* c, size_t* pBase, int* pCount) {
  if (!c || c->m_nNativeCalls == 0) return false;
  const size_t nBase = c->m_nNativeFrameBase;
  const int n = c->m_nNativeFrameArgs;
  // A whole frame holds the n arguments and two more entries above its base. Once SetNativeResult
  // has collapsed it, this test fails.
  if (n < 0 || c->m_stack.Depth() < nBase + size_t(n) + 2) return false;
  *pBase = nBase;
  *pCount = n;
  return true;
}

ExternalValue ReadVariable(InterpreterContext* c, Object* pTarget, const char* pName) {
  const InternedName* pAtom = GameName(c, pName);
  if (!pTarget || !pAtom) return {};
  bool bFound = false;
  // Held in the context rather than in a local, so that a text in the answer outlives this
  // function and the stack clean-up. The next variable read replaces it.
  c->m_externalHold = pTarget->GetMember(pAtom, &bFound);
  if (!bFound) c->m_externalHold.SetUndefined();
  c->CleanUpStack();
  return ValueToExternal(c->m_externalHold);
}

void WriteVariable(InterpreterContext* c, Object* pTarget, const char* pName, const ExternalValue& v) {
  const InternedName* pAtom = GameName(c, pName);
  if (pTarget && pAtom) SetPlainMember(pTarget, pAtom, ExternalToValue(c, v));
}

}  // namespace

// Undefined, null and plain objects come out as None, as does a text kind whose pointer is null.
// An integer stays an integer and is not widened to a float.
ExternalValue ValueToExternal(const Value& v) {
  switch (v.Code()) {
    case kTypeBoolean: return ExternalValue::Boolean(v.u.i != 0);
    case kTypeInteger: return ExternalValue::Integer(v.u.i);
    case kTypeNumber: return ExternalValue::Float(v.u.f);
    case kTypeName: return v.u.pName ? ExternalValue::Text(v.u.pName->Text()) : ExternalValue::None();
    case kTypeString:
      return v.u.pObject ? ExternalValue::Text(static_cast<const String*>(v.u.pObject)->Text()) : ExternalValue::None();
    case kTypeStringObject: {
      const auto* o = static_cast<const StringObject*>(v.u.pObject);
      return (o && o->GetString()) ? ExternalValue::Text(o->GetString()->Text()) : ExternalValue::None();
    }
    default: return ExternalValue::None();
  }
}

// A text longer than kMaxExternalText is cut at that length. Without a context, or when the string
// cannot be made, the value stays as constructed.
Value ExternalToValue(InterpreterContext* c, const ExternalValue& e) {
  Value v;
  switch (e.nType) {
    case ExternalValue::kBoolean: v.SetBoolean(e.b); break;
    case ExternalValue::kInteger: v.SetInteger(e.i); break;
    case ExternalValue::kNumber: v.SetNumber(e.f); break;
    case ExternalValue::kString:
      // The game's text lives only during the call: the value holds a copy.
      if (c && e.pString)
        if (String* s = NewString(c, e.pString, strnlen(e.pString, kMaxExternalText))) v.AdoptObject(TypeTable(kTypeString), s);
      break;
    default: break;
  }
  return v;
}

void RegisterExternalFunction(InterpreterContext* c, const char* pName, NativeCallback pfn, void* pUser) {
  if (c) Register(c, NativeObject(c), pName, pfn, pUser);
}

// The per-player forms write to a table that PlayerTable makes on first use; the context-wide ones
// write to the tables those link to.
void RegisterPlayerExternalFunction(Player* p, const char* pName, NativeCallback pfn, void* pUser) {
  if (InterpreterContext* c = ContextOf(p)) Register(c, PlayerTable(p, &ScriptContext::pNatives), pName, pfn, pUser);
}

void RegisterSecondExternalFunction(InterpreterContext* c, const char* pName, NativeCallback pfn, void* pUser) {
  if (c) Register(c, CommandObject(c), pName, pfn, pUser);
}

void RegisterPlayerSecondExternalFunction(Player* p, const char* pName, NativeCallback pfn, void* pUser) {
  if (InterpreterContext* c = ContextOf(p)) Register(c, PlayerTable(p, &ScriptContext::pCommands), pName, pfn, pUser);
}

void RegisterGlobalFunction(InterpreterContext* c, const char* pName, NativeCallback pfn, void* pUser) {
  if (c) Register(c, GlobalObject(c), pName, pfn, pUser);
}

void RegisterPlayerGlobalFunction(Player* p, const char* pName, NativeCallback pfn, void* pUser) {
  if (InterpreterContext* c = ContextOf(p)) Register(c, PlayerTable(p, &ScriptContext::pGlobal), pName, pfn, pUser);
}

int GetNativeArgumentCount(InterpreterContext* c) {
  size_t nBase;
  int n;
  return NativeFrameOpen(c, &nBase, &n) ? n : 0;
}

ExternalValue GetNativeArgument(InterpreterContext* c, int i) {
  size_t nBase;
  int n;
  // Arguments count from 1. With three of them, argument 1 is at base + 2 and argument 3 at base +
  // 0. Any other index, or a call outside a running native, answers an empty value.
  if (!NativeFrameOpen(c, &nBase, &n) || i < 1 || i > n) return {};
  // The first argument lies nearest the count.
  return ValueToExternal(c->m_stack.SlotFromBottom(nBase + size_t(n - i)));
}

void* GetNativeUserData(InterpreterContext* c) { return c ? c->m_pNativeUser : nullptr; }

void SetNativeResult(InterpreterContext* c, const ExternalValue& e) {
  size_t nBase;
  int n;
  if (!NativeFrameOpen(c, &nBase, &n)) return;
  const Value r = ExternalToValue(c, e);
  // Everything from the base up gives way to the one result: with base 10, two arguments and depth
  // 14, the top four entries are replaced. Arguments therefore have to be read before the result
  // is set, and a second result is ignored.
  c->m_stack.ReplaceTop(c->m_stack.Depth() - nBase, r);
}

ExternalValue CallMovieFunction(Player* p, const char* pName, const ExternalValue* pArgs, int nArgs) {
  InterpreterContext* c = ContextOf(p);
  const InternedName* pAtom = GameName(c, pName);
  // The atom is null when the player has no context, so this also guards the uses of c below.
  if (!pAtom) return {};
  constexpr int kMaxArgs = 4;
  if (nArgs < 0 || !pArgs) nArgs = 0;
  // Arguments past the fourth are dropped without notice.
  if (nArgs > kMaxArgs) nArgs = kMaxArgs;
  Player* pPrevious = c->MakeCurrent(p);
  {
    // The block destroys the converted arguments while p is still the current player, before the
    // previous one is put back.
    Value args[kMaxArgs];
    for (int i = 0; i < nArgs; ++i) args[i] = ExternalToValue(c, pArgs[i]);
    CallCallbackByName(c, pAtom, args, nArgs);
  }
  c->MakeCurrent(pPrevious);
  c->CleanUpStack();
  // The result stays in m_lastCallResult, so a returned text lasts until that member is next
  // replaced or ResetContext clears it.
  return ValueToExternal(c->m_lastCallResult);
}

ExternalValue CallMovieFunction0(Player* p, const char* pName) { return CallMovieFunction(p, pName, nullptr, 0); }
ExternalValue CallMovieFunction1(Player* p, const char* pName, const ExternalValue& a1) {
  return CallMovieFunction(p, pName, &a1, 1);
}
ExternalValue CallMovieFunction2(Player* p, const char* pName, const ExternalValue& a1, const ExternalValue& a2) {
  const ExternalValue a[] = {a1, a2};
  return CallMovieFunction(p, pName, a, 2);
}
ExternalValue CallMovieFunction3(Player* p, const char* pName, const ExternalValue& a1, const ExternalValue& a2,
                                 const ExternalValue& a3) {
  const ExternalValue a[] = {a1, a2, a3};
  return CallMovieFunction(p, pName, a, 3);
}
ExternalValue CallMovieFunction4(Player* p, const char* pName, const ExternalValue& a1, const ExternalValue& a2,
                                 const ExternalValue& a3, const ExternalValue& a4) {
  const ExternalValue a[] = {a1, a2, a3, a4};
  return CallMovieFunction(p, pName, a, 4);
}

void RegisterPlayerNativeObject(Player* p, const char* pName, const NativeEntry* pTable) {
  InterpreterContext* c = ContextOf(p);
  if (!GameName(c, pName)) return;
  constexpr size_t kMaxEntries = 1024;
  // The table ends at the first entry without a callback; the cap bounds the walk when no such
  // entry comes. A null table registers an object with zero entries.
  size_t n = 0;
  while (pTable && n < kMaxEntries && pTable[n].pfn) ++n;
  Player* pPrevious = c->MakeCurrent(p);
  RegisterNativeObject(pName, c, pTable, n);
  c->MakeCurrent(pPrevious);
}

void SetGlobalVariable(InterpreterContext* c, const char* pName, const ExternalValue& v) {
  if (c) WriteVariable(c, c->m_ownScript.pGlobal, pName, v);
}
ExternalValue GetGlobalVariable(InterpreterContext* c, const char* pName) {
  return c ? ReadVariable(c, c->m_ownScript.pGlobal, pName) : ExternalValue{};
}
void SetPlayerVariable(Player* p, const char* pName, const ExternalValue& v) {
  // Unlike registration, variable access does not create the player's global table. While that is
  // null, writes do nothing and reads answer an empty value.
  if (InterpreterContext* c = ContextOf(p)) WriteVariable(c, p->m_pState->script.pGlobal, pName, v);
}
ExternalValue GetPlayerVariable(Player* p, const char* pName) {
  InterpreterContext* c = ContextOf(p);
  return c ? ReadVariable(c, p->m_pState->script.pGlobal, pName) : ExternalValue{};
}

Player* GetCurrentPlayer(InterpreterContext* c) { return c ? c->m_pCurrentPlayer : nullptr; }

void ReportArgumentError(const char*, const char*, const char*, int) {}

}  // namespace vexil
