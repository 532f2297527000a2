// The running mission's game script as the script API reaches it: its task manager, node
// registry, object groups, release list, objectives and state tables and node-action callbacks.
// The game framework makes one per mission, loads the mission's chunk at every start and steps it
// while the mission plays (tests make their own and install it with SetInstance). Event handlers
// are looked up in the current state table first, then globally; nothing reaches Lua while the
// mission plays back a replay (mission state 3).
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "core/NameHash.h"
#include "game/mission/ObjHandle.h"
#include "script/LuaFunction.h"
#include "game/mission/ScriptNodeRegistry.h"
#include "script/ScriptTaskManager.h"

namespace ORV::Lua {
class CLuaState;
class CLuaCoThread;
}  // namespace ORV::Lua

class COrv7ScriptLatentFunc_WaitTutorialEvent;
class COrv7ScriptResource;
class COrv7ScriptObjectGroup;

class COrv7GameScript {
public:
  static constexpr int32_t kObjectives = 20;
  // State changes nested deeper than this (handlers changing state again) are refused.
  static constexpr int32_t kMaxStateChangeDepth = 32;
  // The path "sim:common/<name>" fits a 256-byte buffer with its terminator.
  static constexpr size_t kIncludePathSize = 256;
  static constexpr size_t kMaxIncludeName = kIncludePathSize - 1 - 11;
  struct NodeAction {
    ORV::Lua::CLuaRef function;
    NameHash uAction;
  };

  static COrv7GameScript* GetInstance();
  // The caller keeps ownership; null clears it.
  static void SetInstance(COrv7GameScript* pScript);

  // Runs on the given main state (the global machine's).
  explicit COrv7GameScript(ORV::Lua::CLuaState& state);
  ~COrv7GameScript();
  COrv7GameScript(const COrv7GameScript&) = delete;
  COrv7GameScript& operator=(const COrv7GameScript&) = delete;

  ORV::Lua::CLuaState& GetState() const { return m_state; }
  lua_State* GetMainLuaState() const;
  COrv7ScriptTaskManager& GetTaskManager() { return m_tasks; }
  COrv7ScriptNodeRegistry& GetNodeRegistry() { return m_nodes; }
  // The motion-script threads of the package; made by Reset, gone with Terminate.
  COrv7ScriptResource* GetScriptResource() const { return m_pResource.get(); }

  ORV::Lua::CLuaCoThread* CreateThread();
  // The thread is deleted at the next update.
  void ReleaseThread(ORV::Lua::CLuaCoThread* pThread);
  // A mission start: what the last start's chunk left is let go (Terminate), the node registry
  // only while it is not built, so that a built network survives restarts.
  // Task ids count from 0 again.
  void Reset();
  // Ends the tasks, deletes every thread the script made and forgets the state tables,
  // objectives tables, node-action callbacks, object groups and the release list; empties the
  // node registry when asked. The object callbacks and the objects the script made stay; soldiers
  // that outlive it take their motion-script thread anew (GetThreadLife).
  void Terminate(bool bDestroyRegistry);
  size_t GetThreadCount() const { return m_threads.size(); }

  // A mission control's start: the motion table is prepared again on its next request.
  void Start();
  // The hangar's script: Start, Reset, then item 4 of the hangar package run as a chunk; the node
  // registry is built (and stays open) and the global "OnInit" is called. 0 when it ran, -1
  // without the item, else the chunk's error code.
  static constexpr uint32_t kHangarChunkItem = 4;
  int32_t LoadHangarScript();
  // Whether the last load's "OnInit" ran without an error.
  bool HasRunInit() const { return m_bInitRan; }
  // Item 16 of the current mission's package run as a chunk. When it runs without error the node
  // registry is built once (a built one is kept with what it holds) and the global "OnInit" is
  // called; false when there is no such item or the chunk fails.
  static constexpr uint32_t kMissionChunkItem = 16;
  bool LoadMissionScript();
  // The same over a chunk in memory.
  bool RunMissionChunk(const void* pData, size_t nSize);

  // "OnUpdate", the task manager, released threads and the object release pass; nothing while
  // the gate is closed.
  void Update(float fDelta);
  // Closed while a mission manager exists in its replay state (3).
  static bool IsGateClosed();

  // The event calls: the handler of the current state table gets the table first; without one
  // (or without a state table) the global handler gets the arguments alone. False when no
  // handler ran or it failed.
  bool CallEvent(const char* pszHandler);
  bool CallEventObj(const char* pszHandler, ORV::COrv7ObjBase* pObj);
  bool CallEventObj2(const char* pszHandler, ORV::COrv7ObjBase* pObj, ORV::COrv7ObjBase* pOther);
  // The text is cut to 31 characters.
  bool CallEventStr(const char* pszHandler, const char* pszText);
  bool CallEventInt(const char* pszHandler, int32_t nValue);
  // Runs "sim:common/<name>"; refused (false) for a name with a path separator, a colon, "..", or
  // too long for the path's 256 bytes (more than kMaxIncludeName).
  bool Include(const char* pszName);
  // Objective 0..19; others are ignored.
  void SetObjectivesTable(int32_t nObjective, const ORV::Lua::CLuaRef& table);
  // The table of the gunner mission control's objective number (0 without one); an empty
  // reference when none was set.
  const ORV::Lua::CLuaRef& GetCurrentObjectivesTable() const;
  // The objective number of the objectives entry holding the table, -1 when none.
  int32_t FindObjectivesEntry(const ORV::Lua::CLuaRef& table) const;
  void ChangeState(const ORV::Lua::CLuaRef& table);
  // Counts the release entries down (the 10 s after a state change first); due objects leave
  // the game. Forced passes run whatever the timer.
  void UpdateObjectRelease(float fDelta, bool bForce, const ORV::Lua::CLuaRef& table);
  float GetStateChangeTimer() const { return m_fStateChangeTimer; }
  size_t GetReleaseEntryCount() const { return m_release.size(); }
  const ORV::Lua::CLuaRef& GetStateTable() const { return m_stateTable; }
  int32_t GetStateChanges() const { return m_nStateChanges; }
  // The first callback of a hash wins, so a second of the same hash is not kept; at most
  // kMaxNodeActions hashes.
  static constexpr size_t kMaxNodeActions = 1024;
  void SetNodeActionCallback(const ORV::Lua::CLuaRef& function, NameHash uAction);
  void SetNodeActionDefaultCallback(const ORV::Lua::CLuaRef& function);
  const std::vector<NodeAction>& GetNodeActions() const { return m_nodeActions; }
  // A human reached a node with an action: its own tasks but the persistent ones end and the
  // first callback of the hash (else the default one) starts as a coroutine owned by it, kept as
  // its node-action task. The task id, -1 when no callback runs.
  int32_t StartNodeAction(ORV::COrv7ObjBase* pObj, NameHash uAction);
  int32_t StartDefaultNodeAction(ORV::COrv7ObjBase* pObj);
  void StopNodeAction(ORV::COrv7ObjBase* pObj);
  const ORV::Lua::CLuaRef& GetDefaultNodeAction() const { return m_defaultNodeAction; }

  // Groups of the current state; a second group of one name is kept, but lookups find the first.
  // Made by the script, gone when a state begins; beyond kMaxObjectGroups none is made (the name
  // hash is returned all the same, and finds the first group of the name, if any).
  static constexpr size_t kMaxObjectGroups = 1024;
  NameHash CreateObjectGroup(const char* pszName);
  COrv7ScriptObjectGroup* FindObjectGroup(NameHash uNameHash) const;
  int32_t GetObjectGroupCount() const { return static_cast<int32_t>(m_groups.size()); }
  // Null outside 0..count-1.
  COrv7ScriptObjectGroup* GetObjectGroup(int32_t nIndex) const;
  void DestroyObjectGroups();
  // Objects the script made that the script releases when their state ends.
  void AddObjectRelease(const ORV::COrv7ObjBase* pObj);
  void CancelObjectRelease(const ORV::COrv7ObjBase* pObj);
  bool IsReleaseListed(const ORV::COrv7ObjBase* pObj) const;
  // The script callbacks of an object (slots 0 dead, 1 damage, 2 reaction). The object's script
  // control component marks its slots and calls them through CallObjectCallback.
  static constexpr int32_t kCallbackSlots = 3;
  bool SetObjectCallback(const ORV::COrv7ObjBase* pObj, int32_t nSlot, const ORV::Lua::CLuaRef& function,
                         const ORV::Lua::CLuaRef& table);
  bool HasObjectCallback(const ORV::COrv7ObjBase* pObj, int32_t nSlot) const;
  // Calls (or starts as a task) the object's callback of the slot with the object's interface
  // of the class named as its one argument: 0 done, 1 failed, 3 no function.
  int32_t CallObjectCallback(ORV::COrv7ObjBase* pObj, int32_t nSlot, const char* pszClass, const char* pszLabel,
                             bool bAsTask);

  // The Lua thread of a soldier motion-script type: for types 0..3 the package's motion script
  // when it has one (shared by the type), else a thread made on first use (null once kMotionThreads
  // types have one, or when no thread can be made). The game script keeps it.
  static constexpr size_t kMotionThreads = 16;
  ORV::Lua::CLuaCoThread* GetMotionScriptThread(int32_t nType);
  // Counts game scripts made and deleted: what a game script handed out is gone once it changed.
  static uint32_t GetLifeCount();
  // Counts the times a game script deleted its threads at once (Terminate and the destructor):
  // a thread handed out is gone once it changed.
  static uint32_t GetThreadLife();

  // The tutorial's prepared wait (WaitOrBegin): a new one deletes the one it replaces; Take
  // hands it over and empties the slot.
  void SetTutorialWait(COrv7ScriptLatentFunc_WaitTutorialEvent* pWait);
  COrv7ScriptLatentFunc_WaitTutorialEvent* GetTutorialWait() const { return m_pTutorialWait.get(); }
  COrv7ScriptLatentFunc_WaitTutorialEvent* TakeTutorialWait() { return m_pTutorialWait.release(); }

  // An object taken out of the game, deleted at the next update (or with the game script).
  void QueueObjectDestroy(ORV::COrv7ObjBase* pObj);
  size_t GetDestroyQueueCount() const { return m_destroyQueue.size(); }
  // An object being released (the object base's Release, through the object world): the destroy
  // queue, the object callbacks and the release list and entries keep nothing of it.
  void ForgetObject(const ORV::COrv7ObjBase* pObj);
  size_t GetObjectCallbackCount() const { return m_callbacks.size(); }
  size_t GetReleaseListCount() const { return m_releaseList.size(); }

private:
  ORV::Lua::CLuaState& m_state;
  COrv7ScriptTaskManager m_tasks;
  COrv7ScriptNodeRegistry m_nodes;
  std::vector<std::unique_ptr<ORV::Lua::CLuaCoThread>> m_threads;
  std::vector<ORV::Lua::CLuaCoThread*> m_released;
  ORV::Lua::CLuaRef m_aObjectives[kObjectives];
  ORV::Lua::CLuaRef m_stateTable;
  int32_t m_nStateChanges = 0;
  // State changes under way, one inside another's handlers.
  int32_t m_nStateChangeDepth = 0;
  std::vector<NodeAction> m_nodeActions;
  ORV::Lua::CLuaRef m_defaultNodeAction;
  std::vector<std::unique_ptr<COrv7ScriptObjectGroup>> m_groups;
  std::vector<ORV::COrv7ObjHandle> m_releaseList;
  struct ReleaseEntry {
    float fSeconds;
    ORV::COrv7ObjHandle object;
    int32_t nObjective;
  };
  std::vector<ReleaseEntry> m_release;
  ORV::Lua::CLuaRef m_previousTable;
  float m_fStateChangeTimer = 0.0f;
  // The global "OnInit", when there is one; whether it ran without an error.
  bool CallInit(const char* pszLabel);
  bool m_bInitRan = false;
  // Releases and deletes every thread of the list.
  void DeleteThreads();
  // Pushes the handler and, for a state-table handler, the table; the count of values pushed
  // before the arguments (0 when there is no handler).
  int PushHandler(lua_State* L, const char* pszHandler, bool bTableOnly);
  bool CallPushed(lua_State* L, int nPushed, int nArgs, const char* pszHandler);
  std::vector<ORV::COrv7ObjBase*> m_destroyQueue;
  void DestroyQueued();
  struct ObjectCallback {
    ORV::COrv7ObjHandle object;
    int32_t nSlot;
    ORV::Lua::CLuaRef function;
    ORV::Lua::CLuaRef table;
  };
  std::list<ObjectCallback> m_callbacks;
  std::vector<std::pair<int32_t, ORV::Lua::CLuaCoThread*>> m_motionThreads;
  std::unique_ptr<COrv7ScriptLatentFunc_WaitTutorialEvent> m_pTutorialWait;
  std::unique_ptr<COrv7ScriptResource> m_pResource;
};
