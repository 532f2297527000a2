// What scripts may reach, run and allocate on the script machine: the budgets of a script run
// (instructions, script heap, string patterns), the protected calls through which the layer runs
// Lua code and reports its errors, the guards on the bound classes and the shared tables that are
// set back for every mission.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>

struct lua_State;

namespace ORV::Lua {

// The budgets of one script run (a chunk, a handler call or a coroutine resume). The game's
// values are these defaults (docs/script.md); tests and fuzz targets use the same.
struct SScriptLimits {
  double dInstructions = 10'000'000;   // Lua instructions, pattern steps and collections charged
  uint32_t uHeapBytes = 32u << 20;      // script heap while a script runs
  uint32_t uPatternSubject = 256u << 10;  // bytes of a subject given to a pattern function
  uint32_t uPatternLength = 256;        // bytes of a pattern
  uint32_t uPatternNesting = 32;        // captures and repeated items of a pattern
  double dPatternSteps = 2'000'000;     // worst-case matcher steps of one call
  double dRunSeconds = 0.03;           // processor time of a run (its thread's), whatever its units
};

const SScriptLimits& GetScriptLimits();
// For harnesses: a lower instruction budget per run; 0 or less restores the game's own.
void SetScriptInstructionCap(double dInstructions);
// For harnesses: a longer processor time per run (a sanitiser build copies more slowly); 0 or less
// restores the game's own.
void SetScriptRunSeconds(double dSeconds);
// The instruction hook runs after this many instructions.
constexpr int kScriptHookPeriod = 1000;

// Puts the instruction hook on L (as every state of the machine has it) or takes it off.
void SetScriptHook(lua_State* L, bool bOn);

// A script run: the outermost one starts the instruction budget and puts the heap cap on.
class CScriptRun {
 public:
  CScriptRun();
  ~CScriptRun();
  CScriptRun(const CScriptRun&) = delete;
  CScriptRun& operator=(const CScriptRun&) = delete;
};
// A pass of script runs, one after the other (the task manager's frame): together they may spend
// one run's instruction budget, and once it is spent the pass starts no further run (the last
// run may still spend its own budget whole). Passes do not nest: an inner one shares the outer's.
class CScriptPass {
 public:
  CScriptPass();
  ~CScriptPass();
  CScriptPass(const CScriptPass&) = delete;
  CScriptPass& operator=(const CScriptPass&) = delete;
  bool IsSpent() const;
};
bool IsScriptRunning();
// Takes n from the running script's budget; over it, raises the budget error in L.
void ChargeScript(lua_State* L, double n);
// Whether the script heap refuses a block growing from nOld to nNew bytes with nInUse in use.
bool ScriptHeapRefuses(uint32_t nInUse, size_t nOld, size_t nNew);

// Calls the function below nArgs arguments as lua_pcall does, as a script run; an error is put on
// the debugger output with its chunk and line ("lua: <what>: <message>") and left on the stack.
int ScriptPCall(lua_State* L, int nArgs, int nResults, const char* pszWhat);
// lua_resume as a script run; an error is reported the same way.
int ScriptResume(lua_State* T, int nArgs, const char* pszWhat);
// Pushes the field k of the value at idx, metamethods run protected; nil and 1 on an error.
int ScriptGetField(lua_State* L, int idx, const char* k);
// Sets the field k of the value at idx to the value on top (popped), protected; 0 or 1.
int ScriptSetField(lua_State* L, int idx, const char* k);
// A full collection, protected; 0 or 1.
int ScriptCollect(lua_State* L);

// Raised by the panic handler (an error outside every protected call) instead of the process
// exiting; the layer's own operations run every Lua call protected, so only raw API use sees it.
class CLuaPanicError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// On a new state: the panic handler, the instruction hook, the guards of the string patterns,
// string.rep, collectgarbage, rawset and setfenv, and the libraries scripts may not have removed.
void InstallScriptGuards(lua_State* L);
// After every package is open: the binding runtime's table goes, the bound classes' metatables
// are protected and get the layer's collector, and the shared tables are recorded.
void SealScriptMachine(lua_State* L);
// A new mission: the shared tables recorded by SealScriptMachine get back their fields and
// metatables, and the collector its settings.
void RestoreSharedTables(lua_State* L);

// The collector of every bound class: frees a block Lua owns once and clears the object's box.
int CollectBoundObject(lua_State* L);

}  // namespace ORV::Lua
