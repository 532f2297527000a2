/*
 * Runs the script states of a soldier, each a Lua table whose OnBeginState and OnEndState
 * functions get the soldier and whose Latent function runs as a coroutine. A change of state ends
 * the old table, drops its coroutine and transitions, and then begins the new one. Transitions
 * registered for a state map event codes to the next table, and DispatchEvent follows them. State
 * functions run on a motion script thread, while references are held on the main state. Life
 * counts show whether the game script and its threads are still those the link was made with.
 * Soldier code reaches all this through a table of functions, which must be installed first.
 */
#include "script/HumanScriptLink.h"

#include <lua.hpp>

#include <cstdio>

#include "game/object/ObjHuman.h"
#include "game/object/ObjHumanScriptLinkOps.h"
#include "script/GameScript.h"
#include "script/ScriptResource.h"
#include "script/LuaSandbox.h"
#include "script/LuaState.h"
#include "script/MissionScriptPackage.h"
#include "script/ScriptGame.h"
#include "script/ScriptNesting.h"
#include "script/ScriptTaskManager.h"
#include "win32/misc.h"

using ORV::Lua::CLuaRef;

// The owner of the thread is taken once, because LuaState may replace the thread later. Both life
// counts are snapshots to compare against.
COrv7HumanScriptLink::COrv7HumanScriptLink(ORV::COrv7ObjBase* pSoldier, ORV::Lua::CLuaState* pThread,
                                           COrv7ScriptTaskManager* pTasks, int32_t nMotionScriptType)
    : m_pSoldier(pSoldier),
      m_pThread(pThread),
      m_pVm(pThread ? pThread->GetOwner() : nullptr),
      m_pTasks(pTasks),
      m_uScriptLife(COrv7GameScript::GetLifeCount()),
      m_uThreadLife(COrv7GameScript::GetThreadLife()),
      m_nMotionScriptType(nMotionScriptType) {}

// Tries the hangar's own thread, then the shared thread for the motion script type, then the game
// script's main state. The global VM serves only when there is no game script, so the result is
// not null.
ORV::Lua::CLuaState* COrv7HumanScriptLink::ThreadFor(ORV::COrv7ObjBase* pSoldier, int32_t nMotionScriptType) {
  COrv7GameScript* pScript = COrv7GameScript::GetInstance();
  if (!pScript) return &ORV::Lua::GetGlobalVM();
  ORV::Lua::CLuaState* pThread = nullptr;
  COrv7ScriptResource* pResource = pScript->GetScriptResource();
  // In the hangar a soldier runs the hangar's motion script in a thread of its own.
  if (pResource && COrv7ScriptResource::InHangar()) pThread = pResource->AssignMotionScript(pSoldier, nMotionScriptType);
  if (!pThread) pThread = pScript->GetMotionScriptThread(nMotionScriptType);
  return pThread ? pThread : &pScript->GetState();
}

COrv7HumanScriptLink::~COrv7HumanScriptLink() {
  FreeEntries();
  // Goes through Tasks, so a link that outlives its game script does not touch the old task
  // manager.
  StopLatent();
  m_current.Release();
}

COrv7ScriptTaskManager* COrv7HumanScriptLink::Tasks() const {
  // The pointer alone cannot show that the manager is gone. A link made at life count 3 gets null
  // here once the count is 4, although m_pTasks is still set.
  return m_pTasks && m_uScriptLife == COrv7GameScript::GetLifeCount() ? m_pTasks : nullptr;
}

lua_State* COrv7HumanScriptLink::LuaState() const {
  // When the manager is gone the thread is gone with it. A link made without a manager skips this
  // test and the next.
  if (!m_pThread || (m_pTasks && !Tasks())) return nullptr;
  if (m_pTasks && m_uThreadLife != COrv7GameScript::GetThreadLife()) {
    // The thread went with the game script's others.
    m_uThreadLife = COrv7GameScript::GetThreadLife();
    // Runs once for each change of the thread life, since the new count has just been stored.
    m_pThread = ThreadFor(m_pSoldier, m_nMotionScriptType);
    if (!m_pThread) return nullptr;
  }
  return m_pThread->GetLuaState();
}

// A reference made on the main state does not depend on one thread, which LuaState may replace.
// The thread's own state is only the fallback.
lua_State* COrv7HumanScriptLink::RefState() const {
  lua_State* pMain = m_pVm ? m_pVm->GetLuaState() : nullptr;
  return pMain ? pMain : LuaState();
}

void COrv7HumanScriptLink::FreeEntries() {
  for (Entry& e : m_aEntries) {
    e.nCode = kFreeCode;
    e.table.Release();
  }
  // The state variables are cleared along with the transitions, so neither carries over into the
  // next state.
  for (int32_t& w : m_anWords) w = 0;
}

// The free code never matches, so an unused entry cannot pass for a transition. The result points
// into the entries and holds only until they are freed.
const CLuaRef* COrv7HumanScriptLink::FindTransition(int32_t nCode) const {
  for (const Entry& e : m_aEntries)
    if (e.nCode == nCode && nCode != kFreeCode) return &e.table;
  return nullptr;
}

void COrv7HumanScriptLink::RegisterTransition(int32_t nCode, const CLuaRef& table) {
  // The first registration of a code wins: after 5 with table A, a second 5 with table B is
  // ignored until the state changes. When no entry is free, the new transition is dropped.
  if (nCode == kFreeCode || FindTransition(nCode)) return;
  for (Entry& e : m_aEntries) {
    if (e.nCode != kFreeCode) continue;
    e.nCode = nCode;
    e.table.Assign(table);
    return;
  }
}

void COrv7HumanScriptLink::DispatchEvent(int32_t nCode) {
  for (const Entry& e : m_aEntries) {
    if (e.nCode != nCode || nCode == kFreeCode || !e.table.IsValid()) continue;
    // The entries are freed by the change: change to a copy.
    const CLuaRef table(e.table);
    ChangeScriptState(table);
    // The loop must end here. The change has freed the entries and the new state may have refilled
    // them, so going on could fire the same code again.
    return;
  }
}

bool COrv7HumanScriptLink::CallStateFunction(const char* pszName) {
  lua_State* L = LuaState();
  if (!L || !m_current.IsValid() || !lua_checkstack(L, 8)) return false;
  ORV::Lua::CLuaStackGuard guard(L);
  m_current.Push(L);
  if (!lua_istable(L, -1)) return false;
  ORV::Lua::ScriptGetField(L, -1, pszName);
  // A state need not define every function. A missing one gives false without an error, and
  // ChangeScriptState carries on regardless.
  if (!lua_isfunction(L, -1)) return false;
  ORV::Lua::PushScriptObject(L, ORV::Script::kClassHumanIF, m_pSoldier);
  char szWhat[96];
  std::snprintf(szWhat, sizeof(szWhat), "script state %s", pszName);
  return ORV::Lua::ScriptPCall(L, 1, 0, szWhat) == 0;
}

void COrv7HumanScriptLink::ChangeScriptState(const CLuaRef& table) {
  // A state function may change the state again (through the soldier's actions): nested changes
  // are capped so that a script cannot recurse without end.
  const CScriptNesting nesting(m_nDepth, kMaxDepth);
  if (!nesting.IsEntered()) {
    OutputDebugStringA("script state: too many nested state changes, change refused\n");
    return;
  }
  const CLuaRef next(table);  // the argument may be one of the entries freed below
  // OnEndState must run while m_current still holds the old table, and the entries must be freed
  // before OnBeginState, which may register the new state's transitions.
  if (m_current.IsValid()) CallStateFunction("OnEndState");
  StopLatent();
  FreeEntries();
  m_current.Release();
  // An invalid table ends the old state and leaves the soldier with none.
  if (!next.IsValid()) return;
  m_current.Assign(next);
  CallStateFunction("OnBeginState");
  StartLatent();
}

bool COrv7HumanScriptLink::ChangeScriptStateByName(const char* pszName) {
  lua_State* L = LuaState();
  if (!L || !pszName || !lua_checkstack(L, 6)) return false;
  CLuaRef table;
  {
    ORV::Lua::CLuaStackGuard guard(L);
    ORV::Lua::ScriptGetField(L, LUA_GLOBALSINDEX, pszName);
    if (!lua_istable(L, -1)) return false;
    lua_State* R = RefState();
    if (R != L) {
      if (!lua_checkstack(R, 1)) return false;
      // The name is looked up on the thread, whose globals can differ from the main state's, but
      // the reference is made on the main state. The table therefore has to be moved across first.
      lua_xmove(L, R, 1);
    }
    table.SetFromTop(R);
  }
  ChangeScriptState(table);
  // True means that the name led to a table, even if the nesting limit then refused the change.
  return true;
}

void COrv7HumanScriptLink::StartLatent() {
  COrv7ScriptTaskManager* pTasks = Tasks();
  lua_State* L = RefState();
  if (!pTasks || !L || !m_current.IsValid() || !lua_checkstack(L, 6)) return;
  CLuaRef function;
  {
    ORV::Lua::CLuaStackGuard guard(L);
    m_current.Push(L);
    if (!lua_istable(L, -1)) return;
    ORV::Lua::ScriptGetField(L, -1, "Latent");
    // Latent is optional; without it the task number stays at -1 from StopLatent.
    if (!lua_isfunction(L, -1)) return;
    function.SetFromTop(L);
  }
  m_nLatentTask = pTasks->CreateCoroutine(function, m_current, m_pSoldier);
  // Looked up by number because the coroutine may not be active after its creation.
  if (COrv7ScriptCoroutine* pTask = pTasks->FindActiveTask(m_nLatentTask)) pTask->m_bPersistent = true;
}

bool COrv7HumanScriptLink::IsLatentRunning() const {
  COrv7ScriptTaskManager* pTasks = Tasks();
  if (!pTasks || m_nLatentTask < 0) return false;
  const COrv7ScriptCoroutine* pTask = pTasks->FindActiveTask(m_nLatentTask);
  // An aborted task can still be found in the manager, but no longer counts as running.
  return pTask && !pTask->m_bAborted;
}

void COrv7HumanScriptLink::StopLatent() {
  if (COrv7ScriptTaskManager* pTasks = Tasks(); pTasks && m_nLatentTask >= 0)
    if (COrv7ScriptCoroutine* pTask = pTasks->FindActiveTask(m_nLatentTask)) pTask->Abort();
  // Reset even when the manager is gone, so a second call finds nothing to stop.
  m_nLatentTask = -1;
}

namespace {

COrv7HumanScriptLink* CreateLink(ORV::COrv7ObjHuman* pSoldier, int32_t nMotionScriptType) {
  COrv7GameScript* pScript = COrv7GameScript::GetInstance();
  ORV::Lua::CLuaState* pThread = COrv7HumanScriptLink::ThreadFor(pSoldier, nMotionScriptType);
  if (!pThread || !pThread->GetLuaState()) return nullptr;
  // Without a game script the link gets no task manager: state functions still run, but no Latent
  // coroutine starts.
  return new COrv7HumanScriptLink(pSoldier, pThread, pScript ? &pScript->GetTaskManager() : nullptr,
                                  nMotionScriptType);
}

void DestroyLink(ORV::COrv7ObjHuman* pSoldier, COrv7HumanScriptLink* pLink) {
  COrv7GameScript* pScript = COrv7GameScript::GetInstance();
  if (pScript) pScript->GetTaskManager().AbortObjectTasks(pSoldier, false);
  delete pLink;
  if (COrv7ScriptResource* pResource = pScript ? pScript->GetScriptResource() : nullptr)
    pResource->ReleaseMotionScript(pSoldier);
}

void Dispatch(COrv7HumanScriptLink* pLink, int32_t nCode) { pLink->DispatchEvent(nCode); }
void EnterState(COrv7HumanScriptLink* pLink, const char* pszName) { pLink->ChangeScriptStateByName(pszName); }
void CallState(COrv7HumanScriptLink* pLink, const char* pszName) { pLink->CallStateFunction(pszName); }

bool IsLatentRunning(const COrv7HumanScriptLink* pLink) { return pLink->IsLatentRunning(); }

void StopUnboundTasks(ORV::COrv7ObjHuman* pSoldier) {
  if (COrv7GameScript* pScript = COrv7GameScript::GetInstance())
    pScript->GetTaskManager().AbortObjectTasks(pSoldier, true);
}

// Only a node with an action starts one.
int32_t RunNodeScript(ORV::COrv7ObjHuman* pSoldier, const COrv7ScriptNode* pNode) {
  COrv7GameScript* pScript = COrv7GameScript::GetInstance();
  // An action of 0 means the node has none; -1 tells the caller that nothing was started.
  if (!pScript || !pNode || pNode->m_uAction == 0) return -1;
  return pScript->StartNodeAction(pSoldier, pNode->m_uAction);
}

ORV::MotionSet* MotionTable() {
  COrv7GameScript* pScript = COrv7GameScript::GetInstance();
  COrv7ScriptResource* pResource = pScript ? pScript->GetScriptResource() : nullptr;
  return pResource ? pResource->GetMotionTable() : nullptr;
}

// Filled by position, so the order must match the fields of SOrv7HumanScriptLinkOps.
constexpr ORV::SOrv7HumanScriptLinkOps kLinkOps = {CreateLink,    DestroyLink,     Dispatch,         EnterState,
                                                   CallState,     IsLatentRunning, StopUnboundTasks, RunNodeScript,
                                                   MotionTable};

}  // namespace

// The table has static storage, so the pointer handed over stays valid while the program runs.
void InstallHumanScriptLinkOps() { ORV::SetHumanScriptLinkOps(&kLinkOps); }
