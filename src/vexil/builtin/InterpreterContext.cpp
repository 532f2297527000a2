/*
 * Carries the shared state of script runs: calls are sorted here by the callable's type code, runs
 * are ended here when a limit is spent, and the strong references the context holds are taken and
 * dropped here. Init has to come first, since the stack and the name table take their memory from
 * it. Destroy drops the roots while the name table still stands, then ends the table.
 */
#include "vexil/builtin/InterpreterContext.h"

#include <cstdio>

#include "vexil/Interpreter.h"
#include "vexil/Memory.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/PlayerState.h"
#include "vexil/System.h"

namespace vexil {

bool InterpreterContext::Init(MemoryContext* pMemory) {
  m_pMemory = pMemory;
  m_stack.SetMemory(pMemory);
  return m_names.Init(pMemory);
}

void ReleaseScriptContext(ScriptContext& s);

void InterpreterContext::ReleaseSpareScopes() {
  while (m_nSpareScopes) {
    EnvList* p = m_apSpareScopes[--m_nSpareScopes];
    // Count and slot are updated before the releases below, so the list no longer names this entry
    // while they run.
    m_apSpareScopes[m_nSpareScopes] = nullptr;
    // The tag's weak hold on its function goes too.
    Object* pOwner = m_apSpareOwners[m_nSpareScopes];
    m_apSpareOwners[m_nSpareScopes] = nullptr;
    WeakRelease(pOwner);
    Release(p);
  }
}

void InterpreterContext::DropRoots() {
  ReleaseSpareScopes();
  m_stack.Destroy();
  m_targets.clear();
  // clear() alone keeps the vector's capacity; this asks for the block to be given back too.
  m_targets.shrink_to_fit();
  m_lastCallResult.SetNull();
  m_externalHold.SetNull();
  m_pNativeUser = nullptr;
  NativeFunction2* apClasses[] = {m_pFunctionClass, m_pObjectClass};
  m_pFunctionClass = m_pObjectClass = nullptr;
  for (NativeFunction2* p : apClasses) Release(p);
  m_nPrototypeTableSize = 0;
  ReleaseScriptContext(m_ownScript);
  ResetPrototypes();
}

thread_local InterpreterContext* t_pRunningContext = nullptr;

const char* InterpreterContext::LimitName(RunLimit n) {
  switch (n) {
    case kLimitSteps: return "step budget";
    case kLimitDepth: return "nesting depth";
    case kLimitStack: return "value stack";
    case kLimitMemory: return "memory";
    case kLimitText: return "text length";
    case kLimitArray: return "array length";
    case kLimitPlayerMemory: return "player memory";
  }
  return "?";
}

void InterpreterContext::EndRun(RunLimit n) {
  // The first limit wins: while the flag stays set, later calls neither count nor trace.
  if (m_bAbort) return;
  m_bAbort = true;
  // A limit noted by the memory context overrides the caller's: EndRun(kLimitStack) with
  // kLimitText noted is traced as "text length".
  switch (m_pMemory ? m_pMemory->LimitKind() : MemoryContext::kLimitNone) {
    case MemoryContext::kLimitMemory: n = kLimitMemory; break;
    case MemoryContext::kLimitText: n = kLimitText; break;
    case MemoryContext::kLimitArray: n = kLimitArray; break;
    case MemoryContext::kLimitPlayerMemory: n = kLimitPlayerMemory; break;
    default: break;
  }
  ++m_nLimitErrors;
  TraceOutput* pTrace = m_pSystem ? m_pSystem->m_pTrace : nullptr;
  if (!pTrace) return;
  const Movie* pMovie = m_pCurrentPlayer ? m_pCurrentPlayer->m_pMovie : nullptr;
  const char* pName = pMovie && pMovie->GetName() ? pMovie->GetName() : "(none)";
  char ac[160];
  // The name is cut at 100 characters, so the longest line is 14 + 13 + 10 + 100 = 137 characters
  // and fits the buffer with its terminator.
  std::snprintf(ac, sizeof ac, "action limit: %s in movie %.100s", LimitName(n), pName);
  pTrace->Trace(ac);
}

void InterpreterContext::EndRunByMemoryLimit() {
  if (m_pMemory && m_pMemory->LimitHit()) EndRun(kLimitMemory);
}

void NoteOutsideHolding(InterpreterContext* pContext) { pContext->m_bOutsideHoldings = true; }

void InterpreterContext::Destroy() {
  DropRoots();
  m_names.Destroy();
}

Player* InterpreterContext::MakeCurrent(Player* pPlayer) {
  Player* pOld = m_pCurrentPlayer;
  m_pCurrentPlayer = pPlayer;
  // With null here, Script() falls back to m_ownScript; a player without a state gets that too.
  m_pScript = (pPlayer && pPlayer->m_pState) ? &pPlayer->m_pState->script : nullptr;
  return pOld;
}

void InterpreterContext::SetPrototype(int nCode, Object* p) {
  if (nCode < 0 || nCode >= kPrototypeCount) return;
  // Retained before the old one is released, so setting the object already in the slot can't drop
  // its last reference.
  Retain(p);
  Object* pOld = m_apPrototypes[nCode];
  m_apPrototypes[nCode] = p;
  Release(pOld);
}

void InterpreterContext::ResetPrototypes() {
  for (auto& p : m_apPrototypes) {
    Object* pOld = p;
    p = nullptr;
    Release(pOld);
  }
  // Not a counted reference, so it could outlast a holder released above.
  m_pFoundHolder = nullptr;
}

void InterpreterContext::Call(const Value& callable, const Value& thisValue, const Value* pArgs, int nArgs,
                              Value& result) {
  const intptr_t nCode = callable.Code();
  // The caller's values may be stored by the run.
  NoteIfOutside(this, callable);
  NoteIfOutside(this, thisValue);
  for (int i = 0; i < nArgs; ++i) NoteIfOutside(this, pArgs[i]);
  // Only a native function object's own run sees its user pointer.
  void* pOuterUser = m_pNativeUser;
  // Cleared for every kind of callable and set again only for a native class; the outer call's
  // pointer comes back at the end, so a native that calls a script function finds its own pointer
  // afterwards.
  m_pNativeUser = nullptr;
  if (nCode == kTypeNativeFunction && callable.u.pfnNative) {
    CallNative(this, callable.u.pfnNative, thisValue, pArgs, nArgs, result);
  } else if (nCode == kTypeNativeClass) {
    auto* p = static_cast<NativeFunction2*>(callable.u.pObject);
    m_nBoundData = p->m_nTag;
    m_pNativeUser = p->m_pUser;
    CallNative(this, p->m_pfnCallback, thisValue, pArgs, nArgs, result);
  } else if (nCode == kTypeFunction) {
    CallScriptFunction(this, static_cast<Function*>(callable.u.pObject), thisValue, pArgs, nArgs, result);
  } else {
    // A native function value with a null pointer ends here too.
    result.SetUndefined();
  }
  m_pNativeUser = pOuterUser;
}

}  // namespace vexil
