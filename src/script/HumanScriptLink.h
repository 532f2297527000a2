// A soldier's link to its motion script: the current script state (a Lua table), the event
// transitions that state registered, and the state's "Latent" coroutine task.
#pragma once
#include <cstdint>

#include "script/LuaFunction.h"

class COrv7ScriptTaskManager;

namespace ORV {
class COrv7ObjBase;
namespace Lua {
class CLuaState;
class CLuaVM;
}
}  // namespace ORV

class COrv7HumanScriptLink {
public:
  static constexpr int32_t kTransitions = 38;
  static constexpr int32_t kFreeCode = -100;
  static constexpr int32_t kWords = 5;
  static constexpr int32_t kMaxDepth = 16;

  // pThread: the Lua thread of the soldier's motion-script type; pTasks: the game script's task
  // manager (null without a mission script: no "Latent" task starts). A link made with the game
  // script's tasks calls nothing more once that game script is gone, and takes the thread of its
  // type anew once the game script deleted its threads (a mission restart).
  COrv7HumanScriptLink(ORV::COrv7ObjBase* pSoldier, ORV::Lua::CLuaState* pThread, COrv7ScriptTaskManager* pTasks,
                       int32_t nMotionScriptType = 0);
  // The thread a soldier of that motion-script type runs in under the current game script (the
  // global machine without one); null when none can be had.
  static ORV::Lua::CLuaState* ThreadFor(ORV::COrv7ObjBase* pSoldier, int32_t nMotionScriptType);
  ~COrv7HumanScriptLink();
  COrv7HumanScriptLink(const COrv7HumanScriptLink&) = delete;
  COrv7HumanScriptLink& operator=(const COrv7HumanScriptLink&) = delete;

  // The first table registered for a code is kept; a full table ignores the call.
  void RegisterTransition(int32_t nCode, const ORV::Lua::CLuaRef& table);
  // Changes to the table registered for the code; nothing without one.
  void DispatchEvent(int32_t nCode);
  void ChangeScriptState(const ORV::Lua::CLuaRef& table);
  // The table of that name in the thread's environment (its globals); false when it is not a table.
  bool ChangeScriptStateByName(const char* pszName);
  void StartLatent();
  // Calls that field of the current table with the soldier's interface; a Lua error is reported
  // on the debugger output. False when nothing was called or the call failed.
  bool CallStateFunction(const char* pszName);
  bool IsLatentRunning() const;
  void StopLatent();

  const ORV::Lua::CLuaRef& GetCurrentTable() const { return m_current; }
  int32_t GetLatentTask() const { return m_nLatentTask; }
  int32_t GetTransitionCode(int32_t i) const { return i >= 0 && i < kTransitions ? m_aEntries[i].nCode : kFreeCode; }
  const ORV::Lua::CLuaRef* FindTransition(int32_t nCode) const;

private:
  struct Entry {
    int32_t nCode = kFreeCode;
    ORV::Lua::CLuaRef table;
  };
  void FreeEntries();
  lua_State* LuaState() const;
  // Where references are kept: the machine's main state (threads may go first).
  lua_State* RefState() const;
  COrv7ScriptTaskManager* Tasks() const;

  ORV::COrv7ObjBase* m_pSoldier;
  mutable ORV::Lua::CLuaState* m_pThread;
  ORV::Lua::CLuaVM* m_pVm;
  COrv7ScriptTaskManager* m_pTasks;
  uint32_t m_uScriptLife;
  mutable uint32_t m_uThreadLife;
  int32_t m_nMotionScriptType;
  int32_t m_nLatentTask = -1;
  ORV::Lua::CLuaRef m_current;
  Entry m_aEntries[kTransitions];
  int32_t m_anWords[kWords] = {};
  int32_t m_nDepth = 0;
};

// Lets soldiers make and use their links through this layer (idempotent).
void InstallHumanScriptLinkOps();
