// Script tasks (coroutines, delayed user events and delayed radio lines) and the task manager
// that steps them once a frame.
#pragma once
#include <cstdint>
#include <climits>
#include <list>
#include <memory>
#include <vector>

#include "core/NameHash.h"
#include "game/mission/ObjHandle.h"
#include "script/LuaFunction.h"

class COrv7GameScript;
class COrv7ScriptLatentFunc;
class COrv7ScriptTaskManager;

namespace ORV::Lua {
class CLuaCoThread;
}

class COrv7ScriptTask {
public:
  enum : int32_t { kCoroutine = 0, kSendUserEvent = 1, kPlayRadio = 2 };
  COrv7ScriptTask(int32_t nId, int32_t nKind) : m_nId(nId), m_nKind(nKind) {}
  virtual ~COrv7ScriptTask() = default;
  // True when the task has finished.
  virtual bool Update(float fDelta) = 0;
  virtual void Abort() { m_bAborted = true; }

  int32_t m_nId;
  int32_t m_nKind;
  bool m_bAborted = false;
};

class COrv7ScriptCoroutine : public COrv7ScriptTask {
public:
  COrv7ScriptCoroutine(int32_t nId, COrv7ScriptTaskManager* pManager, const ORV::Lua::CLuaRef& function,
                       const ORV::Lua::CLuaRef& table, ORV::COrv7ObjBase* pOwner);
  ~COrv7ScriptCoroutine() override;
  bool Update(float fDelta) override;
  void Abort() override;
  void SetWait(COrv7ScriptLatentFunc* pWait);
  COrv7ScriptLatentFunc* GetWait() const { return m_pWait.get(); }
  ORV::COrv7ObjBase* GetOwner() const { return m_owner.Get(); }
  void SetOwner(ORV::COrv7ObjBase* pOwner) { m_owner.Set(pOwner); }
  bool HasOwner() const { return m_owner.m_nId >= 0; }

  COrv7ScriptTaskManager* m_pManager;
  ORV::Lua::CLuaCoThread* m_pThread = nullptr;
  ORV::Lua::CLuaRef m_function;
  ORV::Lua::CLuaRef m_table;
  bool m_bPersistent = false;
  int32_t m_nBoundObjective = -1;

private:
  void Drop();

  std::unique_ptr<COrv7ScriptLatentFunc> m_pWait;
  ORV::COrv7ObjHandle m_owner;
  bool m_bStarted = false;
};

class COrv7ScriptTask_SendUserEvent : public COrv7ScriptTask {
public:
  COrv7ScriptTask_SendUserEvent(int32_t nId, const char* pszName, int32_t nObjective, float fDelay);
  bool Update(float fDelta) override;
  char m_szName[64];
  float m_fDelay;
  int32_t m_nObjective;
};

class COrv7ScriptTask_PlayRadio : public COrv7ScriptTask {
public:
  COrv7ScriptTask_PlayRadio(int32_t nId, const char* pszName, int32_t nObjective, float fDelay);
  bool Update(float fDelta) override;
  char m_szName[64];
  float m_fDelay;
  int32_t m_nObjective;
};

class COrv7ScriptTaskManager {
public:
  explicit COrv7ScriptTaskManager(COrv7GameScript* pGameScript);
  ~COrv7ScriptTaskManager();
  COrv7ScriptTaskManager(const COrv7ScriptTaskManager&) = delete;
  COrv7ScriptTaskManager& operator=(const COrv7ScriptTaskManager&) = delete;

  // What a script may have at once: tasks in the list and distinct posted user events. A task
  // made beyond it is refused (id -1), an event beyond it is not posted; both say so once.
  static constexpr size_t kMaxTasks = 4096;
  static constexpr size_t kMaxPostedEvents = 4096;

  // The references are taken as given (they must live on the main state). Nothing runs yet; -1
  // when the list is full.
  int32_t CreateCoroutine(const ORV::Lua::CLuaRef& function, const ORV::Lua::CLuaRef& table, ORV::COrv7ObjBase* pOwner);
  int32_t CreateSendUserEventTask(const char* pszName, int32_t nObjective, float fDelay);
  int32_t CreatePlayRadioTask(const char* pszName, int32_t nObjective, float fDelay);
  COrv7ScriptCoroutine* FindActiveTask(int32_t nId) const;
  void AbortObjectTasks(const ORV::COrv7ObjBase* pObj, bool bSkipPersistent);
  void AbortStateTasks(const ORV::Lua::CLuaRef& table);
  void AbortUserEventTasks();
  void AbortRadioTasks();
  void PostUserEvent(const char* pszName, int32_t nObjective);
  bool HasUserEvent(const char* pszName, int32_t nObjective) const;
  // False (the caller deletes the wait) when waits are not allowed or no coroutine is stepped.
  bool AttachWait(COrv7ScriptLatentFunc* pWait);
  void Update(float fDelta);
  // Deletes every task, persistent ones included, and the posted user events (not while tasks
  // are stepped).
  void Clear();
  // The next task gets id 0 (a new mission start).
  void ResetIds() { m_nNextId = 0; }
  void SetWaitsAllowed(bool bAllowed) { m_bWaitsAllowed = bAllowed; }
  size_t GetTaskCount() const { return m_tasks.size(); }
  COrv7GameScript* GetGameScript() const { return m_pGameScript; }

private:
  struct PostedEvent {
    int32_t nObjective;
    NameHash uName;
  };
  // Ids count up from 0 and start again at 0 after the largest.
  int32_t NextId() { return m_nNextId == INT32_MAX ? (m_nNextId = 0, INT32_MAX) : m_nNextId++; }
  // True (and said once) when no task may be added.
  bool IsFull();

  COrv7GameScript* m_pGameScript;
  COrv7ScriptCoroutine* m_pCurrent = nullptr;
  std::list<std::unique_ptr<COrv7ScriptTask>> m_tasks;
  std::vector<PostedEvent> m_events;
  bool m_bWaitsAllowed = true;
  bool m_bStepping = false;
  bool m_bFullSaid = false;
  bool m_bEventsFullSaid = false;
  int32_t m_nNextId = 0;
};
