/*
 * Runs the Lua chunk of a mission or of the hangar and carries game events to its handlers.
 * SetInstance makes one script current, and the hub functions and the handler caller reach it
 * through that pointer. PushHandler finds a handler in the current state table, then the
 * environment, then the globals, and the CallEvent functions add arguments and run it. ChangeState
 * swaps the state table and puts the objects of the objective left behind on a timed release list.
 * Update advances the tasks and that list, and also carries out the deferred destruction of
 * objects and threads.
 */
#include "script/GameScript.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/mission/GunnerMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/event/MissionEvent.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjHuman.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjMissionItem.h"
#include "script/HumanScriptLink.h"
#include "script/LuaSandbox.h"
#include "script/LuaState.h"
#include "script/MissionScriptPackage.h"
#include "script/ScriptGame.h"
#include "script/ScriptObjectGroup.h"
#include "script/ScriptResource.h"
#include "script/ScriptLatentFunc.h"
#include "script/ScriptNesting.h"
#include "game/mission/ScriptPathWalker.h"
#include "win32/misc.h"

using ORV::Lua::CLuaCoThread;
using ORV::Lua::CLuaRef;

namespace {
COrv7GameScript* g_pInstance = nullptr;
uint32_t g_uLifeCount = 0;
// Rises whenever all threads are deleted at once, so a holder of a thread pointer can compare a
// stored number to learn that the pointer is dead. Releasing a single thread does not change it.
uint32_t g_uThreadLife = 0;
const CLuaRef kEmptyRef;

// Hands the script control components' handler calls to the current game script.
class HandlerCaller : public ORV::IOrv7ScriptHandlerCaller {
public:
  int32_t CallHandler(ORV::COrv7ObjBase* pOwner, int32_t nSlot, const char* pszClass, const char* pszLabel,
                      bool bAsTask) override {
    COrv7GameScript* pScript = COrv7GameScript::GetInstance();
    // 3 is the code CallObjectCallback gives when there is no callback to run, so having no script
    // looks the same to the caller.
    return pScript ? pScript->CallObjectCallback(pOwner, nSlot, pszClass, pszLabel, bAsTask) : 3;
  }
  void ForgetObject(ORV::COrv7ObjBase* pObj) override {
    if (COrv7GameScript* pScript = COrv7GameScript::GetInstance()) pScript->ForgetObject(pObj);
  }
};
HandlerCaller g_handlerCaller;

// The mission event hub's handler calls reach the current game script.
bool HubCall(const char* pszHandler) {
  COrv7GameScript* p = COrv7GameScript::GetInstance();
  return p && p->CallEvent(pszHandler);
}
bool HubCallObj(const char* pszHandler, ORV::COrv7ObjBase* pObj) {
  COrv7GameScript* p = COrv7GameScript::GetInstance();
  return p && p->CallEventObj(pszHandler, pObj);
}
bool HubCallObj2(const char* pszHandler, ORV::COrv7ObjBase* pObj, ORV::COrv7ObjBase* pOther) {
  COrv7GameScript* p = COrv7GameScript::GetInstance();
  return p && p->CallEventObj2(pszHandler, pObj, pOther);
}

bool HubCallInt(const char* pszHandler, int32_t nValue) {
  COrv7GameScript* p = COrv7GameScript::GetInstance();
  return p && p->CallEventInt(pszHandler, nValue);
}

uint8_t ClassByName(const char* pszClass) {
  if (std::strcmp(pszClass, "HumanIF") == 0) return ORV::Script::kClassHumanIF;
  if (std::strcmp(pszClass, "GunnerIF") == 0) return ORV::Script::kClassGunnerIF;
  if (std::strcmp(pszClass, "VehicleIF") == 0) return ORV::Script::kClassVehicleIF;
  // Any other name, the empty one included, is treated as a plain object.
  return ORV::Script::kClassObjectIF;
}
}  // namespace

COrv7GameScript* COrv7GameScript::GetInstance() { return g_pInstance; }
void COrv7GameScript::SetInstance(COrv7GameScript* pScript) {
  g_pInstance = pScript;
  ORV::COrv7Obj_Gunner::SetHandlerCaller(pScript ? &g_handlerCaller : nullptr);
  COrv7MissionEvent::ScriptHooks hooks;
  // With no script the hooks stay at their defaults, which replaces the functions installed
  // before.
  if (pScript) hooks = {&HubCall, &HubCallObj, &HubCallObj2, &HubCallInt};
  COrv7MissionEvent::SetScriptHooks(hooks);
  // The registry is a member of the script, so this pointer has to be cleared before the script
  // goes; the destructor does so through SetInstance(nullptr).
  COrv7ScriptPathWalker::MissionRegistry() = pScript ? &pScript->m_nodes : nullptr;
}

COrv7GameScript::COrv7GameScript(ORV::Lua::CLuaState& state) : m_state(state), m_tasks(this) {
  ++g_uLifeCount;
  // A new mission: what the last one changed in the shared tables goes.
  ORV::Lua::RestoreSharedTables(state.GetLuaState());
  InstallHumanScriptLinkOps();
}

COrv7GameScript::~COrv7GameScript() {
  ++g_uLifeCount;
  m_pResource.reset();
  // Only the current script takes its hooks down. If another was installed meanwhile, its hooks
  // stay in place.
  if (g_pInstance == this) SetInstance(nullptr);
  // The tasks keep their references on the main state only; the threads go here.
  DeleteThreads();
  DestroyQueued();
}

lua_State* COrv7GameScript::GetMainLuaState() const { return m_state.GetLuaState(); }

// The script owns the thread and the caller only borrows the pointer. Each thread is allocated on
// its own, so its address holds while the vector grows. Null when Lua gives no thread, and then
// nothing is stored.
CLuaCoThread* COrv7GameScript::CreateThread() {
  auto p = std::make_unique<CLuaCoThread>();
  p->Create(m_state);
  if (!p->GetLuaState()) return nullptr;
  m_threads.push_back(std::move(p));
  return m_threads.back().get();
}

void COrv7GameScript::DeleteThreads() {
  for (auto& p : m_threads) p->Release();
  m_threads.clear();
  // Both lists hold plain pointers to the threads just deleted and must be emptied with them.
  m_released.clear();
  m_motionThreads.clear();
  ++g_uThreadLife;
}

uint32_t COrv7GameScript::GetThreadLife() { return g_uThreadLife; }

void COrv7GameScript::ReleaseThread(CLuaCoThread* pThread) {
  // Only noted here: the thread stays valid until the next Update that passes the gate, or until
  // DeleteThreads.
  if (pThread) m_released.push_back(pThread);
}

void COrv7GameScript::QueueObjectDestroy(ORV::COrv7ObjBase* pObj) {
  // An object queued twice would be destroyed twice, so a repeat is dropped.
  if (pObj && std::find(m_destroyQueue.begin(), m_destroyQueue.end(), pObj) == m_destroyQueue.end())
    m_destroyQueue.push_back(pObj);
}

// An object released with another (a rider with its host) leaves the queue as it goes
// (ForgetObject), so each is taken off before it is destroyed.
void COrv7GameScript::DestroyQueued() {
  // The front is read anew each turn because destroying one object may take others out of the
  // queue; an iterator would not survive that.
  while (!m_destroyQueue.empty()) {
    ORV::COrv7ObjBase* pObj = m_destroyQueue.front();
    m_destroyQueue.erase(m_destroyQueue.begin());
    ORV::DestroyObj(pObj);
  }
}

namespace {
// Whether the handle was made for the object: its slot and generation, whether or not the
// object still holds the slot (a manager empties the slot before it deletes the object).
bool NamesObject(const ORV::COrv7ObjHandle& h, const ORV::COrv7ObjBase* pObj) {
  ORV::COrv7ObjHandle mine;
  mine.Set(pObj);
  // An object without a slot has a negative id and matches no handle, so two empty handles do not
  // count as equal.
  return mine.m_nId >= 0 && mine.m_nId == h.m_nId && mine.m_uGeneration == h.m_uGeneration;
}
}  // namespace

// Clears the object from the four lists that can name it: the destroy queue, the callbacks, the
// release list and the timed releases. Matching goes by slot and generation, because at this point
// a handle may no longer resolve to the object.
void COrv7GameScript::ForgetObject(const ORV::COrv7ObjBase* pObj) {
  if (!pObj) return;
  std::erase(m_destroyQueue, pObj);
  std::erase_if(m_callbacks, [&](const ObjectCallback& c) { return NamesObject(c.object, pObj); });
  std::erase_if(m_releaseList, [&](const ORV::COrv7ObjHandle& h) { return NamesObject(h, pObj); });
  std::erase_if(m_release, [&](const ReleaseEntry& e) { return NamesObject(e.object, pObj); });
}

void COrv7GameScript::Update(float fDelta) {
  // While the gate is closed nothing below runs, so queued objects and released threads wait as
  // well.
  if (IsGateClosed()) return;
  CallEvent("OnUpdate");
  m_tasks.Update(fDelta);
  // Comes after the handler and the tasks, so an object queued by either is destroyed in the same
  // update.
  DestroyQueued();
  for (CLuaCoThread* pThread : m_released) {
    // Looked up again because a thread may have been released twice; the second time it is no
    // longer found and is skipped.
    auto it = std::find_if(m_threads.begin(), m_threads.end(), [&](const auto& p) { return p.get() == pThread; });
    if (it == m_threads.end()) continue;
    (*it)->Release();
    m_threads.erase(it);
  }
  m_released.clear();
  UpdateObjectRelease(fDelta, false, m_stateTable);
}

void COrv7GameScript::Reset() {
  // A node registry already marked as built survives the reset, and RunMissionChunk then does not
  // build it again.
  Terminate(!m_nodes.IsBuilt());
  m_tasks.ResetIds();
  m_pResource = std::make_unique<COrv7ScriptResource>(this);
}

void COrv7GameScript::Terminate(bool bDestroyRegistry) {
  m_tasks.Clear();
  m_pResource.reset();
  DeleteThreads();
  m_stateTable.Release();
  m_previousTable.Release();
  m_release.clear();
  m_fStateChangeTimer = 0.0f;
  for (CLuaRef& r : m_aObjectives) r.Release();
  m_nodeActions.clear();
  m_defaultNodeAction.Release();
  DestroyObjectGroups();
  m_releaseList.clear();
  if (bDestroyRegistry) m_nodes.Reset();
  // Collects last, when the references above are released, so the tables they kept alive can go in
  // the same collection.
  if (lua_State* L = GetMainLuaState()) ORV::Lua::ScriptCollect(L);
}

void COrv7GameScript::Start() { COrv7ScriptResource::RearmMotionTable(); }

// Returns -1 when no chunk is found, the load error when it does not load or run, and 0 otherwise.
// The result of OnInit does not change the 0; it is kept in m_bInitRan.
int32_t COrv7GameScript::LoadHangarScript() {
  Start();
  Reset();
  size_t nSize = 0;
  const ORV::MissionItemFinder pfnFind = ORV::HangarItemLookup();
  const void* pData = pfnFind ? pfnFind(kHangarChunkItem, &nSize) : nullptr;
  if (!pData) return -1;
  if (const int nError = m_state.LoadBuffer(pData, nSize, nullptr, "hangar"); nError != 0) {
    OutputDebugStringA("hangar script: the chunk failed to load or run\n");
    return nError;
  }
  m_nodes.Build();
  CallInit("hangar script OnInit");
  return 0;
}

bool COrv7GameScript::CallInit(const char* pszLabel) {
  m_bInitRan = false;
  lua_State* L = GetMainLuaState();
  if (!L || !lua_checkstack(L, 6)) return false;
  const int top = lua_gettop(L);
  // Looked up in the globals only, unlike the event handlers, which go through PushHandler.
  ORV::Lua::ScriptGetField(L, LUA_GLOBALSINDEX, "OnInit");
  if (lua_isfunction(L, -1)) m_bInitRan = ORV::Lua::ScriptPCall(L, 0, 0, pszLabel) == 0;
  // Restores the stack height on each path: whether OnInit was absent, failed or ran, nothing is
  // left behind.
  lua_settop(L, top);
  return m_bInitRan;
}

bool COrv7GameScript::LoadMissionScript() {
  size_t nSize = 0;
  const void* pData = ORV::MissionItemLookup()(kMissionChunkItem, &nSize);
  if (!pData || nSize == 0) OutputDebugStringA("mission script: no chunk in the mission package; no script runs\n");
  const bool bRan = pData && nSize != 0 && RunMissionChunk(pData, nSize);
  // Motion scripts are preloaded even when the mission has no chunk or the chunk failed.
  if (m_pResource) m_pResource->PreloadMotionScripts();
  return bRan;
}

bool COrv7GameScript::RunMissionChunk(const void* pData, size_t nSize) {
  if (!pData) return false;
  if (m_state.LoadBuffer(pData, nSize, nullptr, "mission") != 0) {
    OutputDebugStringA("mission script: the chunk failed to load or run\n");
    return false;
  }
  // Built after the chunk has run and before OnInit, so OnInit finds the nodes in place. The built
  // mark keeps them for a restart.
  if (!m_nodes.IsBuilt()) {
    m_nodes.Build();
    m_nodes.SetBuilt();
  }
  CallInit("mission script OnInit");
  return true;
}

bool COrv7GameScript::IsGateClosed() { return g_pMissionManager && g_pMissionManager->m_state.m_nPhase == 3; }

// Returns how many values it pushed: 0 for no handler, with the stack as before; 1 for a plain
// function; 2 for a function of the state table followed by that table. Callers pass the number on
// to CallPushed. The check for 12 stack slots also leaves room for the arguments they add.
int COrv7GameScript::PushHandler(lua_State* L, const char* pszHandler, bool bTableOnly) {
  if (!L || !pszHandler || IsGateClosed() || !lua_checkstack(L, 12)) return 0;
  if (m_stateTable.IsValid()) {
    m_stateTable.Push(L);
    if (lua_istable(L, -1)) {
      ORV::Lua::ScriptGetField(L, -1, pszHandler);
      if (lua_isfunction(L, -1)) {
        // Lua expects the function below its arguments. The swap makes the state table the first
        // argument, as in a method call.
        lua_insert(L, -2);  // function, table
        return 2;
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  // The begin and end handlers of a state stop here, so a global function of the same name is not
  // run for a state that has none.
  if (bTableOnly) return 0;
  m_state.PushEnvironment();
  if (lua_istable(L, -1)) {
    ORV::Lua::ScriptGetField(L, -1, pszHandler);
    lua_remove(L, -2);
  } else {
    lua_pop(L, 1);
    // The nil stands in for the handler, so both branches leave exactly one value and the test
    // below can pop it.
    lua_pushnil(L);
  }
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    ORV::Lua::ScriptGetField(L, LUA_GLOBALSINDEX, pszHandler);
  }
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return 0;
  }
  return 1;
}

bool COrv7GameScript::CallPushed(lua_State* L, int nPushed, int nArgs, const char* pszHandler) {
  // The function itself is no argument. A state-table handler with one object gives 2 - 1 + 1 = 2
  // arguments, a global one 1 - 1 + 1 = 1.
  return ORV::Lua::ScriptPCall(L, nPushed - 1 + nArgs, 0, pszHandler) == 0;
}

bool COrv7GameScript::CallEvent(const char* pszHandler) {
  lua_State* L = GetMainLuaState();
  // The height is taken before anything is pushed and restored at the end, whatever the lookup or
  // the call leaves. False means either that no handler was found or that it failed.
  const int top = L ? lua_gettop(L) : 0;
  const int n = PushHandler(L, pszHandler, false);
  const bool bDone = n > 0 && CallPushed(L, n, 0, pszHandler);
  if (L) lua_settop(L, top);
  return bDone;
}

bool COrv7GameScript::CallEventObj(const char* pszHandler, ORV::COrv7ObjBase* pObj) {
  lua_State* L = GetMainLuaState();
  const int top = L ? lua_gettop(L) : 0;
  const int n = PushHandler(L, pszHandler, false);
  bool bDone = false;
  if (n > 0) {
    ORV::Lua::PushScriptObject(L, ORV::Script::kClassObjectIF, pObj);
    bDone = CallPushed(L, n, 1, pszHandler);
  }
  if (L) lua_settop(L, top);
  return bDone;
}

bool COrv7GameScript::CallEventObj2(const char* pszHandler, ORV::COrv7ObjBase* pObj, ORV::COrv7ObjBase* pOther) {
  lua_State* L = GetMainLuaState();
  const int top = L ? lua_gettop(L) : 0;
  const int n = PushHandler(L, pszHandler, false);
  bool bDone = false;
  if (n > 0) {
    ORV::Lua::PushScriptObject(L, ORV::Script::kClassObjectIF, pObj);
    ORV::Lua::PushScriptObject(L, ORV::Script::kClassObjectIF, pOther);
    bDone = CallPushed(L, n, 2, pszHandler);
  }
  if (L) lua_settop(L, top);
  return bDone;
}

bool COrv7GameScript::CallEventStr(const char* pszHandler, const char* pszText) {
  lua_State* L = GetMainLuaState();
  const int top = L ? lua_gettop(L) : 0;
  const int n = PushHandler(L, pszHandler, false);
  bool bDone = false;
  if (n > 0) {
    const char* psz = pszText ? pszText : "";
    // At most 31 bytes of the text reach the script; the rest is cut. Lua makes its own copy, so
    // the caller's buffer need not outlive the call.
    lua_pushlstring(L, psz, strnlen(psz, 31));
    bDone = CallPushed(L, n, 1, pszHandler);
  }
  if (L) lua_settop(L, top);
  return bDone;
}

bool COrv7GameScript::CallEventInt(const char* pszHandler, int32_t nValue) {
  lua_State* L = GetMainLuaState();
  const int top = L ? lua_gettop(L) : 0;
  const int n = PushHandler(L, pszHandler, false);
  bool bDone = false;
  if (n > 0) {
    lua_pushnumber(L, nValue);
    bDone = CallPushed(L, n, 1, pszHandler);
  }
  if (L) lua_settop(L, top);
  return bDone;
}

bool COrv7GameScript::Include(const char* pszName) {
  if (!pszName) return false;
  const size_t n = std::strlen(pszName);
  // Separators, colons and double dots are refused so that the name can only mean an entry
  // directly under the common folder, not another path or device.
  if (n == 0 || n > kMaxIncludeName || std::strchr(pszName, '/') || std::strchr(pszName, '\\') ||
      std::strchr(pszName, ':') || std::strstr(pszName, "..")) {
    OutputDebugStringA("script include: the name is refused\n");
    return false;
  }
  char szPath[kIncludePathSize];
  // The prefix has 11 characters. The strict comparison leaves room for the terminating zero, so
  // snprintf never cuts an accepted name.
  static_assert(sizeof("sim:common/") - 1 + kMaxIncludeName < kIncludePathSize);
  std::snprintf(szPath, sizeof(szPath), "sim:common/%s", pszName);
  return m_state.LoadFile(szPath, nullptr) == 0;
}

void COrv7GameScript::SetObjectivesTable(int32_t nObjective, const CLuaRef& table) {
  if (nObjective >= 0 && nObjective < kObjectives) m_aObjectives[nObjective] = table;
}

const CLuaRef& COrv7GameScript::GetCurrentObjectivesTable() const {
  const COrv7GunnerMissionControl* pGunner = COrv7GunnerMissionControl::GetCurrent();
  int32_t n = pGunner ? pGunner->GetObjectiveNumber() : -1;
  // No gunner control, or one without an objective, both fall back to the first table.
  if (n == -1) n = 0;
  return n >= 0 && n < kObjectives ? m_aObjectives[n] : kEmptyRef;
}

int32_t COrv7GameScript::FindObjectivesEntry(const CLuaRef& table) const {
  if (!table.IsValid()) return -1;
  // When one table serves several objectives, the lowest number is returned.
  for (int32_t i = 0; i < kObjectives; ++i)
    if (m_aObjectives[i].IsValid() && m_aObjectives[i].Equals(table)) return i;
  return -1;
}

void COrv7GameScript::ChangeState(const CLuaRef& table) {
  // Begin and end handlers that change the state again nest one change in another: a cycle of
  // them ends here, before the C stack of the interpreter runs out.
  const CScriptNesting nesting(m_nStateChangeDepth, kMaxStateChangeDepth);
  if (!nesting.IsEntered()) {
    OutputDebugStringA("lua: Game.ChangeState: state changes nested too deep, the change is refused\n");
    return;
  }
  lua_State* L = GetMainLuaState();
  if (m_stateTable.IsValid()) {
    if (L) {
      const int top = lua_gettop(L);
      // Has to run while m_stateTable still holds the state being left, since that is where
      // PushHandler looks.
      if (const int n = PushHandler(L, "OnEndState", true); n > 0) CallPushed(L, n, 0, "OnEndState");
      lua_settop(L, top);
    }
    const int32_t nLeft = FindObjectivesEntry(m_stateTable);
    if (nLeft >= 0) {
      if (const ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager()) {
        for (int32_t i = 0; i < ORV::COrv7ObjManager::kSlots; ++i) {
          ORV::COrv7ObjBase* pObj = pManager->GetObj(i);
          // Objects store their objective plus one: those of objective 0 carry 1. Setting the word
          // to 0 below keeps an object from being listed again at the next change.
          if (!pObj || pObj->m_nOptionWord != nLeft + 1) continue;
          pObj->m_nOptionWord = 0;
          ReleaseEntry& e = m_release.emplace_back();
          // A random delay from 1 to 3 seconds, so the objects do not all vanish together: a
          // remainder of 0 gives 1, 500 gives 2 and 1000 gives 3.
          e.fSeconds = 1.0f + 2.0f * static_cast<float>(std::rand() % 1001) / 1000.0f;
          e.object.Set(pObj);
          e.nObjective = nLeft;
        }
      }
    }
    // Forced before m_previousTable is replaced. If the last change was less than ten seconds ago,
    // that older table's tasks are still running, and without this call they would lose their
    // abort.
    UpdateObjectRelease(0.0f, true, table);
    // The tasks of the state left now may run on for about ten seconds; then UpdateObjectRelease
    // aborts them.
    m_fStateChangeTimer = 10.0f;
    m_previousTable = m_stateTable;
  }
  ++m_nStateChanges;
  if (!table.IsValid()) return;
  const int32_t nNew = FindObjectivesEntry(table);
  COrv7GunnerMissionControl* pGunner = COrv7GunnerMissionControl::GetCurrent();
  // Once the mission has a result no new state is entered, though the sequence at the end is still
  // played.
  if (!pGunner || pGunner->m_nResult == COrv7GunnerMissionControl::kResultNone) {
    if (nNew >= 0) {
      if (pGunner) pGunner->SetObjective(nNew);
      // Called while m_stateTable is still the old table, so a handler there is found before a
      // global one.
      CallEventInt("OnObjectivesUpdate", nNew);
    }
    m_tasks.AbortUserEventTasks();
    m_tasks.AbortRadioTasks();
    DestroyObjectGroups();
    // Set before OnBeginState, which is searched for in this table only.
    m_stateTable = table;
    if (L) {
      const int top = lua_gettop(L);
      if (const int n = PushHandler(L, "OnBeginState", true); n > 0) CallPushed(L, n, 0, "OnBeginState");
      lua_settop(L, top);
    }
  }
  // Sequences are numbered from 1, so objective 0 plays sequence 1.
  if (nNew >= 0 && pGunner) pGunner->GetSequencer().PlaySequencer(static_cast<uint32_t>(nNew + 1));
}

NameHash COrv7GameScript::CreateObjectGroup(const char* pszName) {
  const NameHash uHash = CalcCrc32(pszName ? pszName : "");
  if (m_groups.size() >= kMaxObjectGroups) {
    OutputDebugStringA("script object groups: too many groups, none is made\n");
    // The hash is returned even though no group was made, so a caller learns of the refusal only
    // when FindObjectGroup does not find it.
    return uHash;
  }
  m_groups.push_back(std::make_unique<COrv7ScriptObjectGroup>(uHash));
  return uHash;
}

COrv7ScriptObjectGroup* COrv7GameScript::FindObjectGroup(NameHash uNameHash) const {
  // Names are not checked for repeats; of two groups with the same name the older one is found.
  for (const auto& p : m_groups)
    if (p->GetNameHash() == uNameHash) return p.get();
  return nullptr;
}

COrv7ScriptObjectGroup* COrv7GameScript::GetObjectGroup(int32_t nIndex) const {
  return nIndex >= 0 && nIndex < GetObjectGroupCount() ? m_groups[static_cast<size_t>(nIndex)].get() : nullptr;
}

void COrv7GameScript::DestroyObjectGroups() { m_groups.clear(); }

void COrv7GameScript::UpdateObjectRelease(float fDelta, bool bForce, const CLuaRef& table) {
  if (m_fStateChangeTimer > 0.0f) m_fStateChangeTimer -= fDelta;
  // An unforced call does nothing until the delay of a state change has run out. The initial 0 is
  // not below zero, so nothing happens before the first change.
  if (!bForce && !(m_fStateChangeTimer < 0.0f)) return;
  if (m_previousTable.IsValid()) {
    m_tasks.AbortStateTasks(m_previousTable);
    m_previousTable.Release();
  }
  const int32_t nTable = FindObjectivesEntry(table);
  // Due entries; one whose object still carries another listed object waits a second more,
  // unless every object riding on it is itself due and held (a carrier cycle goes together).
  std::vector<size_t> held;
  std::vector<char> release(m_release.size(), 0);
  for (size_t i = 0; i < m_release.size(); ++i) {
    ReleaseEntry& e = m_release[i];
    e.fSeconds -= fDelta;
    // Due when its time is up, or when play is more than one objective ahead: an object left at
    // objective 0 goes at once when objective 2 begins, but waits out its time during objective 1.
    if (!(e.fSeconds < 0.0f) && !(nTable >= 0 && nTable - e.nObjective > 1)) continue;
    // Null when the object has already gone. Such an entry is no carrier, so it is marked for
    // removal and no release is attempted.
    const ORV::COrv7ObjBase* pObj = e.object.Get();
    bool bCarrier = false;
    for (size_t j = 0; pObj && j < m_release.size() && !bCarrier; ++j) {
      const ORV::COrv7ObjBase* pRider = m_release[j].object.Get();
      bCarrier = j != i && pRider && pRider->m_pParent == pObj;
    }
    if (bCarrier) {
      held.push_back(i);
    } else {
      release[i] = 1;
    }
  }
  std::vector<char> inHeld(m_release.size(), 0);
  for (size_t i : held) inHeld[i] = 1;
  // Strikes out each carrier with a rider that is not held, and repeats because one loss can cause
  // another. If A carries B and B carries C, which is not due, B drops out first and then A. Two
  // objects that ride on each other both stay in. Marks are only cleared, so the loop ends.
  for (bool bChanged = true; bChanged;) {
    bChanged = false;
    for (size_t i : held) {
      if (!inHeld[i]) continue;
      const ORV::COrv7ObjBase* pObj = m_release[i].object.Get();
      for (size_t j = 0; j < m_release.size(); ++j) {
        const ORV::COrv7ObjBase* pRider = m_release[j].object.Get();
        if (j != i && pRider && pRider->m_pParent == pObj && !inHeld[j]) {
          inHeld[i] = 0;
          bChanged = true;
          break;
        }
      }
    }
  }
  for (size_t i : held) {
    if (inHeld[i]) {
      release[i] = 1;
    } else {
      // The riders that are due go now, and the carrier is looked at again once the extra second
      // has passed.
      m_release[i].fSeconds += 1.0f;
    }
  }
  // Pointers are gathered and the list is packed before anything is released. A release that leads
  // back to ForgetObject then changes a finished list, not one in the middle of a loop.
  std::vector<ORV::COrv7ObjBase*> gone;
  for (size_t i = 0; i < m_release.size(); ++i)
    if (release[i])
      if (ORV::COrv7ObjBase* pObj = m_release[i].object.Get()) gone.push_back(pObj);
  size_t k = 0;
  for (size_t i = 0; i < m_release.size(); ++i)
    if (!release[i]) m_release[k++] = m_release[i];
  m_release.resize(k);
  for (ORV::COrv7ObjBase* pObj : gone) ORV::Script::ReleaseScriptObject(pObj);
}

void COrv7GameScript::SetNodeActionCallback(const CLuaRef& function, NameHash uAction) {
  // The first callback for an action stays; a later one for the same action is ignored.
  for (const NodeAction& a : m_nodeActions)
    if (a.uAction == uAction) return;
  if (m_nodeActions.size() >= kMaxNodeActions) {
    OutputDebugStringA("script node actions: too many actions, the callback is not kept\n");
    return;
  }
  m_nodeActions.push_back({function, uAction});
}

void COrv7GameScript::SetNodeActionDefaultCallback(const CLuaRef& function) { m_defaultNodeAction = function; }

namespace {
int32_t* NodeActionTask(ORV::COrv7ObjBase* pObj) {
  // Only humans have a field for the task id. For any other object the action still runs, but its
  // id is kept nowhere on the object.
  auto* pHuman = pObj && pObj->m_nKind == ORV::kObjKindHuman ? dynamic_cast<ORV::COrv7ObjHuman*>(pObj) : nullptr;
  return pHuman ? &pHuman->m_action.m_nNodeActionTask : nullptr;
}

int32_t StartNodeCoroutine(COrv7ScriptTaskManager& tasks, ORV::COrv7ObjBase* pObj, const CLuaRef& function) {
  tasks.AbortObjectTasks(pObj, true);
  int32_t* pTask = NodeActionTask(pObj);
  // Reads -1 until the new task exists, so code that runs during the creation does not see the id
  // of the task just aborted.
  if (pTask) *pTask = -1;
  const int32_t nTask = tasks.CreateCoroutine(function, CLuaRef(), pObj);
  if (pTask) *pTask = nTask;
  return nTask;
}
}  // namespace

int32_t COrv7GameScript::StartNodeAction(ORV::COrv7ObjBase* pObj, NameHash uAction) {
  if (!pObj) return -1;
  for (const NodeAction& a : m_nodeActions)
    if (a.uAction == uAction) return a.function.IsValid() ? StartNodeCoroutine(m_tasks, pObj, a.function) : -1;
  return StartDefaultNodeAction(pObj);
}

int32_t COrv7GameScript::StartDefaultNodeAction(ORV::COrv7ObjBase* pObj) {
  if (!pObj || !m_defaultNodeAction.IsValid()) return -1;
  return StartNodeCoroutine(m_tasks, pObj, m_defaultNodeAction);
}

void COrv7GameScript::StopNodeAction(ORV::COrv7ObjBase* pObj) {
  if (!pObj) return;
  m_tasks.AbortObjectTasks(pObj, true);
  if (int32_t* pTask = NodeActionTask(pObj)) *pTask = -1;
}

void COrv7GameScript::AddObjectRelease(const ORV::COrv7ObjBase* pObj) {
  // The test for an existing entry keeps the list to one handle per object.
  if (!pObj || IsReleaseListed(pObj)) return;
  ORV::COrv7ObjHandle h;
  h.Set(pObj);
  m_releaseList.push_back(h);
}

// Takes the object off both the release list and the timed releases begun by ChangeState, so a
// pending countdown no longer removes it.
void COrv7GameScript::CancelObjectRelease(const ORV::COrv7ObjBase* pObj) {
  std::erase_if(m_releaseList, [&](const ORV::COrv7ObjHandle& h) { return h.IsObject(pObj); });
  auto it = std::find_if(m_release.begin(), m_release.end(), [&](const ReleaseEntry& e) { return e.object.IsObject(pObj); });
  if (it != m_release.end()) m_release.erase(it);
}

bool COrv7GameScript::IsReleaseListed(const ORV::COrv7ObjBase* pObj) const {
  return std::any_of(m_releaseList.begin(), m_releaseList.end(),
                     [&](const ORV::COrv7ObjHandle& h) { return h.IsObject(pObj); });
}

bool COrv7GameScript::SetObjectCallback(const ORV::COrv7ObjBase* pObj, int32_t nSlot, const CLuaRef& function,
                                        const CLuaRef& table) {
  if (!pObj || nSlot < 0 || nSlot >= kCallbackSlots) return false;
  // An object has one callback per slot: setting it again replaces the function and table in
  // place, so lookups need only the first match.
  for (ObjectCallback& c : m_callbacks) {
    if (c.nSlot == nSlot && c.object.IsObject(pObj)) {
      c.function = function;
      c.table = table;
      return true;
    }
  }
  ObjectCallback& c = m_callbacks.emplace_back();
  // Held as a handle, not a pointer, so a later object in the same place is not mistaken for this
  // one.
  c.object.Set(pObj);
  c.nSlot = nSlot;
  c.function = function;
  c.table = table;
  return true;
}

bool COrv7GameScript::HasObjectCallback(const ORV::COrv7ObjBase* pObj, int32_t nSlot) const {
  return std::any_of(m_callbacks.begin(), m_callbacks.end(),
                     [&](const ObjectCallback& c) { return c.nSlot == nSlot && c.object.IsObject(pObj); });
}

// Returns 0 when the callback ran or its task was made, 1 when that failed, and 3 when there is
// nothing to call. Unlike the event calls it does not ask IsGateClosed, so it also works while the
// gate is closed.
int32_t COrv7GameScript::CallObjectCallback(ORV::COrv7ObjBase* pObj, int32_t nSlot, const char* pszClass,
                                            const char* pszLabel, bool bAsTask) {
  auto it = std::find_if(m_callbacks.begin(), m_callbacks.end(),
                         [&](const ObjectCallback& c) { return c.nSlot == nSlot && c.object.IsObject(pObj); });
  if (!pObj || it == m_callbacks.end() || !it->function.IsValid()) return 3;
  if (bAsTask) {
    const int32_t nTask = m_tasks.CreateCoroutine(it->function, CLuaRef(), pObj);
    // The task id is kept in the object's script control, if it has one; the return value tells
    // only success or failure.
    if (pObj->m_pScriptControl && nTask >= 0) pObj->m_pScriptControl->m_nSecondId = nTask;
    return nTask >= 0 ? 0 : 1;
  }
  lua_State* L = GetMainLuaState();
  if (!L || !lua_checkstack(L, 3)) return 1;
  const int nTop = lua_gettop(L);
  it->function.Push(L);
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, nTop);
    return 3;
  }
  ORV::Lua::PushScriptObject(L, ClassByName(pszClass ? pszClass : ""), pObj);
  const int nStatus = ORV::Lua::ScriptPCall(L, 1, 0, pszLabel ? pszLabel : "callback");
  lua_settop(L, nTop);
  return nStatus == 0 ? 0 : 1;
}

// Prefers the thread of the loaded motion script. Otherwise one thread is made per type and used
// again on later calls. Null when kMotionThreads types are already served or no thread can be
// made.
CLuaCoThread* COrv7GameScript::GetMotionScriptThread(int32_t nType) {
  if (m_pResource)
    if (CLuaCoThread* pThread = m_pResource->GetMotionScript(nType)) return pThread;
  for (const auto& e : m_motionThreads)
    if (e.first == nType) return e.second;
  if (m_motionThreads.size() >= kMotionThreads) return nullptr;
  CLuaCoThread* pThread = CreateThread();
  // Only the pointer is noted; the thread belongs to m_threads, and DeleteThreads empties both
  // together.
  if (pThread) m_motionThreads.emplace_back(nType, pThread);
  return pThread;
}

uint32_t COrv7GameScript::GetLifeCount() { return g_uLifeCount; }

// Takes ownership: the wait held before is deleted, and the caller must not delete the new one.
void COrv7GameScript::SetTutorialWait(COrv7ScriptLatentFunc_WaitTutorialEvent* pWait) { m_pTutorialWait.reset(pWait); }
