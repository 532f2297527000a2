// The interpreter context as far as the object model needs it: the memory, the name table, the
// prototype table and the holder recorded by the last prototype-chain lookup.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/Random.h"

#include "vexil/ScriptContext.h"
#include "vexil/Value.h"
#include "vexil/ValueStack.h"
#include "vexil/builtin/NameTable.h"

namespace vexil {

class DisplayObject;
class EnvList;
class MemoryContext;
class NativeFunction2;
class Object;
class Player;
class System;
struct FrameRecord;
struct MovieData;


// Memory a player's runs together may add to what the context holds (what they keep from one run
// to the next); a run that would pass it ends as by the run's memory budget, traced as the
// player's ("action limit: player memory in movie <name>").
constexpr size_t kPlayerMemoryBudget = size_t{1} << 26;

class InterpreterContext {
public:
  // False when memory ran out.
  bool Init(MemoryContext* pMemory);
  void Destroy();
  // Releases what the context itself holds (stack, own script context, prototypes), so that a
  // following cycle collection frees everything.
  void DropRoots();

  MemoryContext* Memory() const { return m_pMemory; }
  NameTable& Names() { return m_names; }
  const InternedName* Common(CommonName n) const { return m_names.Common(n); }

  // Prototype objects by type code: 0 to 8 the primitives, 9 the Object prototype, 18 the
  // Function prototype (strong references, dropped by ResetPrototypes).
  Object* Prototype(int nCode) const { return (nCode >= 0 && nCode < kPrototypeCount) ? m_apPrototypes[nCode] : nullptr; }
  void SetPrototype(int nCode, Object* pPrototype);
  void ResetPrototypes();

  // Calls a callable value with this-value and arguments; the result replaces `result`. Only
  // native callbacks, native classes and script functions are called; others answer undefined.
  void Call(const Value& callable, const Value& thisValue, const Value* pArgs, int nArgs, Value& result);

  // The object that held the entry of the last successful chain lookup.
  Object* m_pFoundHolder = nullptr;

  // The player whose step, teardown or restart is running; null between them.
  Player* m_pCurrentPlayer = nullptr;
  // Makes the player current, points the context at its script context (the context's own
  // without a player) and answers the player it replaces.
  Player* MakeCurrent(Player* pPlayer);

  // When set, frame action blocks are handed to this runner instead of the interpreter.
  using BlockRunner = void (*)(InterpreterContext* pContext, const MovieData* pMovie, const uint8_t* pCode,
                               uint32_t nLength, DisplayObject* pTarget);
  BlockRunner m_pfnRunBlock = nullptr;
  void* m_pRunBlockUser = nullptr;

  static constexpr int kPrototypeCount = 64;
  // Entries of the prototype table in use (the process's type count once globals are built).
  size_t m_nPrototypeTableSize = 0;
  // The Object and Function class objects (strong).
  NativeFunction2* m_pObjectClass = nullptr;
  NativeFunction2* m_pFunctionClass = nullptr;
  // The user pointer of the game native running (null for plain native callbacks).
  void* m_pNativeUser = nullptr;
  // Keeps the value whose text a game read last (its text pointer stays valid until the next read).
  Value m_externalHold;

  // The value stack of the interpreter.
  ValueStack m_stack;
  // Slots below this belong to the caller of the running frame block.
  size_t m_nStackFloor = 0;
  FrameRecord* m_pFrame = nullptr;
  std::vector<DisplayObject*> m_targets;
  // The running player's script context; the context's own when none is set.
  ScriptContext* m_pScript = nullptr;
  ScriptContext m_ownScript;
  ScriptContext& Script() { return m_pScript ? *m_pScript : m_ownScript; }
  // The result of the host's last call by name.
  Value m_lastCallResult;
  // The tag of the native class being called.
  int32_t m_nBoundData = 0;
  System* m_pSystem = nullptr;  // its trace output receives the trace action
  ORV::RandomGenerator m_random;
  // Instructions left in the running top-level block, nesting depth, and the flag that ends
  // every nested run once either limit is spent.
  uint32_t m_nStepsLeft = 0;
  uint32_t m_nDepth = 0;
  // Native calls running (their frames' slot addresses are held).
  uint32_t m_nNativeCalls = 0;
  // The innermost native call's frame: the depth below it and its argument count.
  size_t m_nNativeFrameBase = 0;
  int m_nNativeFrameArgs = 0;
  // Outside every run and native call: lets go of the values above the stack's top and of the
  // blocks the stack grew out of.
  void CleanUpStack() {
    if (m_nDepth == 0 && m_nNativeCalls == 0) {
      m_stack.ReleaseAbove();
      m_stack.ReleaseRetiredBlocks();
    }
  }
  // Scope nodes of returned calls whose activation object nobody else held, kept for the next
  // calls of the run (each holds one strong reference; its activation is empty, or holds just the
  // named parameters of the function in m_apSpareOwners, each undefined; its next node null).
  static constexpr uint32_t kSpareScopeCount = 16;
  EnvList* m_apSpareScopes[kSpareScopeCount] = {};
  // The function whose named parameters a spare's activation still holds, each an entry of
  // undefined (kept for that function's next call), or null when the activation is empty.
  // (Each a weak reference to the function.)
  Object* m_apSpareOwners[kSpareScopeCount] = {};
  uint32_t m_nSpareScopes = 0;
  void ReleaseSpareScopes();
  // Nesting of object texts (a toString converting objects in turn).
  uint32_t m_nTextDepth = 0;
  bool m_bAbort = false;
  // Set once an object of the context took a holding outside it (see NoteOutsideHolding); it stays
  // set for the context's life, and the library instance's tear-down then ends the objects one by
  // one instead of dropping their memory wholesale.
  bool m_bOutsideHoldings = false;
  // Runs ended by a limit: the step budget, the nesting depth, the value stack's cap, the memory
  // budget (or a refused allocation), a text or array cap.
  uint32_t m_nLimitErrors = 0;
  // What a player's runs together may add to the memory the context holds (kPlayerMemoryBudget;
  // harnesses that build more on purpose raise it).
  size_t m_nPlayerMemoryBudget = kPlayerMemoryBudget;

  // The limits that end a top-level run, by the names their traces give them.
  enum RunLimit : uint8_t {
    kLimitSteps, kLimitDepth, kLimitStack, kLimitMemory, kLimitText, kLimitArray, kLimitPlayerMemory
  };
  static const char* LimitName(RunLimit n);
  // Ends every running block of the run by the limit: the first end of a run counts in
  // m_nLimitErrors and is traced ("action limit: <name> in movie <name>") through the library's
  // trace output. A limit of the memory context noted meanwhile (a refused allocation, a text or
  // array past its cap) is the cause named, whatever step then found the run unable to go on.
  void EndRun(RunLimit n);
  // Ends the run by the memory context's limit, when one was noted.
  void EndRunByMemoryLimit();

  // Work of a native, or of a step beyond the step itself, charged to the step budget of the
  // running top-level run: bytes scanned, compared or copied (kBytesPerStep a step), elements
  // made, moved, sorted or joined (kElementsPerStep a step). False, the run ended by its budget,
  // when the budget cannot take it (the caller stops its work); outside a run nothing is charged.
  static constexpr uint64_t kBytesPerStep = 32;
  static constexpr uint64_t kElementsPerStep = 8;
  bool ChargeSteps(uint64_t nSteps) {
    if (m_nDepth == 0) return true;
    if (m_bAbort) return false;
    if (nSteps <= m_nStepsLeft) {
      m_nStepsLeft -= uint32_t(nSteps);
      return true;
    }
    m_nStepsLeft = 0;
    EndRun(kLimitSteps);
    return false;
  }
  bool ChargeBytes(uint64_t nBytes) { return ChargeSteps(nBytes / kBytesPerStep); }
  bool ChargeElements(uint64_t nElements) { return ChargeSteps(nElements / kElementsPerStep); }

private:
  MemoryContext* m_pMemory = nullptr;
  NameTable m_names;
  Object* m_apPrototypes[kPrototypeCount] = {};
};

// The context whose top-level run goes on in this thread (null outside runs, set by the run):
// the text conversions and comparisons of the operator tables, which get no context, charge the
// bytes they read to its step budget through it.
extern thread_local InterpreterContext* t_pRunningContext;
inline void ChargeRunningBytes(uint64_t nBytes) {
  if (nBytes >= InterpreterContext::kBytesPerStep)
    if (InterpreterContext* c = t_pRunningContext) c->ChargeBytes(nBytes);
}

}  // namespace vexil
