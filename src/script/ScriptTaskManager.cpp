/*
 * Runs the mission script's coroutines and its delayed event and radio tasks from one list,
 * stepped once per frame by the manager's Update. A coroutine is resumed until it yields; a script
 * function that has to wait attaches a latent wait through AttachWait, and the coroutine sleeps
 * until that wait is over. Aborting only marks a task and drops what it holds, and the next pass
 * erases it. Lua threads belong to the game script, so the manager hands each one back when its
 * coroutine finishes or the list is cleared.
 */
#include "script/ScriptTaskManager.h"

#include <lua.hpp>

#include <cstdio>

#include "game/mission/GunnerMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "script/LuaSandbox.h"
#include "game/object/core/ObjBase.h"
#include "script/GameScript.h"
#include "win32/misc.h"
#include "script/LuaState.h"
#include "script/MissionScriptPackage.h"
#include "script/ScriptGame.h"
#include "script/ScriptLatentFunc.h"

using ORV::Lua::CLuaRef;

namespace {

// The class a coroutine's owner is handed to the script as.
uint8_t OwnerClass(const ORV::COrv7ObjBase* pObj) {
  if (!pObj) return ORV::Script::kClassObjectIF;
  switch (pObj->m_nKind) {
    case ORV::kObjKindHuman: return ORV::Script::kClassHumanIF;
    case ORV::kObjKindGunner: return ORV::Script::kClassGunnerIF;
    case ORV::kObjKindGunnerGround: return ORV::Script::kClassVehicleIF;
    default: return ORV::Script::kClassObjectIF;
  }
}

void CopyName(char (&dst)[64], const char* pszName) { std::snprintf(dst, sizeof(dst), "%s", pszName ? pszName : ""); }

}  // namespace

COrv7ScriptCoroutine::COrv7ScriptCoroutine(int32_t nId, COrv7ScriptTaskManager* pManager, const CLuaRef& function,
                                           const CLuaRef& table, ORV::COrv7ObjBase* pOwner)
    : COrv7ScriptTask(nId, kCoroutine), m_pManager(pManager), m_function(function), m_table(table) {
  m_owner.Set(pOwner);
  // If no thread can be made the task is still listed, and its first Update that gets as far as
  // the thread finishes it.
  if (COrv7GameScript* pScript = pManager->GetGameScript()) m_pThread = pScript->CreateThread();
}

COrv7ScriptCoroutine::~COrv7ScriptCoroutine() { Drop(); }

// Runs on Abort and again on destruction; the owner handle is cleared at the end, so the second
// run leaves the owner alone. The controller id is compared first, since another task may have
// taken over the owner meanwhile.
void COrv7ScriptCoroutine::Drop() {
  m_function.Release();
  m_table.Release();
  m_pWait.reset();
  // The owner forgets the task as its controller.
  if (ORV::COrv7ObjBase* pOwner = m_owner.Get())
    if (pOwner->m_pScriptControl && pOwner->m_pScriptControl->m_nControllerTask == m_nId)
      pOwner->m_pScriptControl->m_nControllerTask = -1;
  m_owner.Set(nullptr);
}

void COrv7ScriptCoroutine::Abort() {
  // The thread is kept, because a coroutine can abort itself while it is running on it; the
  // manager releases it after Update has returned.
  COrv7ScriptTask::Abort();
  Drop();
}

// Takes ownership of the wait and deletes the one before it.
void COrv7ScriptCoroutine::SetWait(COrv7ScriptLatentFunc* pWait) { m_pWait.reset(pWait); }

bool COrv7ScriptCoroutine::Update(float fDelta) {
  if (m_bAborted) return true;
  // Checked before the wait, so the owner's death ends the coroutine even while it sleeps. A
  // persistent one outlives its owner.
  if (!m_bPersistent && HasOwner()) {
    const ORV::COrv7ObjBase* pOwner = GetOwner();
    if (!pOwner || pOwner->m_life.IsDead()) return true;
  }
  if (m_pWait) {
    // The update that ends a wait does not resume the script. A wait of 0.05 seconds with steps of
    // 0.02 is over in the third update, and the script goes on in the fourth.
    if (m_pWait->Update(fDelta)) m_pWait.reset();
    return false;
  }
  lua_State* T = m_pThread ? m_pThread->GetLuaState() : nullptr;
  if (!T) return true;
  int nArgs = 0;
  if (!m_bStarted) {
    // When the stack cannot grow the start is put off to the next update.
    if (!lua_checkstack(T, 4)) return false;
    lua_settop(T, 0);
    m_function.Push(T);
    if (!lua_isfunction(T, -1)) return true;
    // The table goes in first, as the function's self argument: with a table the function gets two
    // arguments, without one only the owner.
    if (m_table.IsValid()) {
      m_table.Push(T);
      ++nArgs;
    }
    ORV::Lua::PushScriptObject(T, OwnerClass(GetOwner()), GetOwner());
    ++nArgs;
    // Later resumes pass no arguments, so a yield returns nothing to the script.
    m_bStarted = true;
  } else if (lua_status(T) != LUA_YIELD) {
    // A dead thread cannot be resumed again.
    return true;
  }
  const int nStatus = ORV::Lua::ScriptResume(T, nArgs, "script coroutine");
  if (nStatus != LUA_YIELD) return true;  // returned, or raised an error: finished either way
  // Drops the yielded values, so the next resume finds an empty stack.
  lua_settop(T, 0);
  return false;
}

COrv7ScriptTask_SendUserEvent::COrv7ScriptTask_SendUserEvent(int32_t nId, const char* pszName, int32_t nObjective,
                                                             float fDelay)
    : COrv7ScriptTask(nId, kSendUserEvent), m_fDelay(fDelay), m_nObjective(nObjective) {
  CopyName(m_szName, pszName);
}

bool COrv7ScriptTask_SendUserEvent::Update(float fDelta) {
  m_fDelay -= fDelta;
  // The delay has to fall below zero: 0.5 with steps of 0.25 gives 0.25, 0.0 and -0.25, so the
  // event goes out in the third update.
  if (!(m_fDelay < 0.0f)) return false;
  if (COrv7GameScript* pScript = COrv7GameScript::GetInstance()) {
    // The script's handler runs before the event is posted. Waits of coroutines further down the
    // list can see the event in this same pass, earlier ones in the next frame.
    pScript->CallEventStr("OnUserEvent", m_szName);
    pScript->GetTaskManager().PostUserEvent(m_szName, m_nObjective);
  }
  return true;
}

COrv7ScriptTask_PlayRadio::COrv7ScriptTask_PlayRadio(int32_t nId, const char* pszName, int32_t nObjective, float fDelay)
    : COrv7ScriptTask(nId, kPlayRadio), m_fDelay(fDelay), m_nObjective(nObjective) {
  CopyName(m_szName, pszName);
}

bool COrv7ScriptTask_PlayRadio::Update(float fDelta) {
  m_fDelay -= fDelta;
  if (!(m_fDelay < 0.0f)) return false;
  COrv7RadioManager::GetInstance().PlayLineByName(CalcCrc32(m_szName), 1);
  return true;
}

COrv7ScriptTaskManager::COrv7ScriptTaskManager(COrv7GameScript* pGameScript) : m_pGameScript(pGameScript) {}

COrv7ScriptTaskManager::~COrv7ScriptTaskManager() { m_tasks.clear(); }

void COrv7ScriptTaskManager::Clear() {
  // Refused during a pass: it would destroy the task that is running and the iterator Update
  // holds.
  if (m_bStepping) return;
  for (auto& p : m_tasks) {
    // Abort lets each owner forget its controller task before the thread is handed back.
    p->Abort();
    if (p->m_nKind != COrv7ScriptTask::kCoroutine) continue;
    auto* pCo = static_cast<COrv7ScriptCoroutine*>(p.get());
    if (m_pGameScript) m_pGameScript->ReleaseThread(pCo->m_pThread);
    pCo->m_pThread = nullptr;
  }
  m_tasks.clear();
  m_events.clear();
}

bool COrv7ScriptTaskManager::IsFull() {
  if (m_tasks.size() < kMaxTasks) return false;
  // Said once only, as a script may go on asking for tasks every frame.
  if (!m_bFullSaid) OutputDebugStringA("script tasks: the task list is full, no task is added\n");
  m_bFullSaid = true;
  return true;
}

int32_t COrv7ScriptTaskManager::CreateCoroutine(const CLuaRef& function, const CLuaRef& table,
                                                ORV::COrv7ObjBase* pOwner) {
  if (IsFull()) return -1;
  const int32_t nId = NextId();
  // Appending is allowed during a pass, so a coroutine may create another; list iterators stay
  // valid.
  m_tasks.push_back(std::make_unique<COrv7ScriptCoroutine>(nId, this, function, table, pOwner));
  return nId;
}

int32_t COrv7ScriptTaskManager::CreateSendUserEventTask(const char* pszName, int32_t nObjective, float fDelay) {
  if (IsFull()) return -1;
  const int32_t nId = NextId();
  m_tasks.push_back(std::make_unique<COrv7ScriptTask_SendUserEvent>(nId, pszName, nObjective, fDelay));
  return nId;
}

int32_t COrv7ScriptTaskManager::CreatePlayRadioTask(const char* pszName, int32_t nObjective, float fDelay) {
  if (IsFull()) return -1;
  const int32_t nId = NextId();
  m_tasks.push_back(std::make_unique<COrv7ScriptTask_PlayRadio>(nId, pszName, nObjective, fDelay));
  return nId;
}

COrv7ScriptCoroutine* COrv7ScriptTaskManager::FindActiveTask(int32_t nId) const {
  // The kind is tested as well as the id, because the cast is valid for coroutines only.
  for (const auto& p : m_tasks)
    if (p->m_nId == nId && p->m_nKind == COrv7ScriptTask::kCoroutine) return static_cast<COrv7ScriptCoroutine*>(p.get());
  return nullptr;
}

// Ends the coroutines that the object owns and those of other owners that wait on it. It has to
// run while the handles still resolve to the object, since a vanished one compares as null. Tasks
// are only marked, so a script may call this from inside a pass.
void COrv7ScriptTaskManager::AbortObjectTasks(const ORV::COrv7ObjBase* pObj, bool bSkipPersistent) {
  if (!pObj) return;
  for (const auto& p : m_tasks) {
    if (p->m_nKind != COrv7ScriptTask::kCoroutine || p->m_bAborted) continue;
    auto* pCo = static_cast<COrv7ScriptCoroutine*>(p.get());
    if (bSkipPersistent && pCo->m_bPersistent) continue;
    const COrv7ScriptLatentFunc* pWait = pCo->GetWait();
    if (pCo->GetOwner() == pObj || (pWait && pWait->GetTarget() == pObj)) pCo->Abort();
  }
}

void COrv7ScriptTaskManager::AbortStateTasks(const CLuaRef& table) {
  for (const auto& p : m_tasks) {
    if (p->m_nKind != COrv7ScriptTask::kCoroutine || p->m_bAborted) continue;
    auto* pCo = static_cast<COrv7ScriptCoroutine*>(p.get());
    // Only coroutines created with this table are ended; the persistent ones go on into the next
    // state.
    if (!pCo->m_bPersistent && pCo->m_table.Equals(table)) pCo->Abort();
  }
}

void COrv7ScriptTaskManager::AbortUserEventTasks() {
  for (const auto& p : m_tasks)
    if (p->m_nKind == COrv7ScriptTask::kSendUserEvent) p->Abort();
  // Events already posted go too, or a later wait of the same name and objective would end at
  // once.
  m_events.clear();
}

void COrv7ScriptTaskManager::AbortRadioTasks() {
  for (const auto& p : m_tasks)
    if (p->m_nKind == COrv7ScriptTask::kPlayRadio) p->Abort();
}

// An event posted again adds nothing: HasUserEvent sees one of them as well.
void COrv7ScriptTaskManager::PostUserEvent(const char* pszName, int32_t nObjective) {
  const NameHash uName = CalcCrc32(pszName ? pszName : "");
  // Looked up before the limit is tested, so repeating a known event is accepted without a message
  // even when the list is full.
  for (const PostedEvent& e : m_events)
    if (e.nObjective == nObjective && e.uName == uName) return;
  if (m_events.size() >= kMaxPostedEvents) {
    if (!m_bEventsFullSaid) OutputDebugStringA("script tasks: too many user events, the event is not posted\n");
    m_bEventsFullSaid = true;
    return;
  }
  m_events.push_back({nObjective, uName});
}

bool COrv7ScriptTaskManager::HasUserEvent(const char* pszName, int32_t nObjective) const {
  const NameHash uName = CalcCrc32(pszName ? pszName : "");
  // Both name and objective have to match; the event stays until Clear or AbortUserEventTasks
  // empties the list.
  for (const PostedEvent& e : m_events)
    if (e.nObjective == nObjective && e.uName == uName) return true;
  return false;
}

bool COrv7ScriptTaskManager::AttachWait(COrv7ScriptLatentFunc* pWait) {
  // A wait can be attached only while a coroutine is being updated, as m_pCurrent is null
  // otherwise. On false the caller still owns the wait.
  if (!pWait || !m_bWaitsAllowed || !m_pCurrent) return false;
  pWait->m_pTaskManager = this;
  m_pCurrent->SetWait(pWait);
  return true;
}

void COrv7ScriptTaskManager::Update(float fDelta) {
  // A script run by this pass may lead back here; a nested pass could erase the task that is still
  // running.
  if (m_bStepping) return;
  m_bStepping = true;
  // The frame's coroutines share one run's budget: once it is spent the rest wait for the next
  // frame.
  const ORV::Lua::CScriptPass pass;
  // std::list: tasks appended during the pass are reached in the same pass.
  for (auto it = m_tasks.begin(); it != m_tasks.end();) {
    COrv7ScriptTask* pTask = it->get();
    COrv7ScriptCoroutine* pCo =
        pTask->m_nKind == COrv7ScriptTask::kCoroutine ? static_cast<COrv7ScriptCoroutine*>(pTask) : nullptr;
    m_pCurrent = pCo;
    // In a pilot mission a coroutine bound to an objective ends when the gunner's objective
    // changes: one bound to 3 is aborted here once the number is 4, and erased further down in the
    // same pass. Without a gunner control the number is -1, which ends every bound one.
    if (pCo && COrv7PlayMode::IsPilotMission() && g_pMissionManager && pCo->m_nBoundObjective != -1) {
      const COrv7GunnerMissionControl* pGunner = COrv7GunnerMissionControl::GetCurrent();
      const int32_t nObjective = pGunner ? pGunner->GetObjectiveNumber() : -1;
      if (pCo->m_nBoundObjective != nObjective) pCo->Abort();
    }
    // A skipped coroutine does not update its wait either, so a timed wait does not count this
    // frame's time. Aborted coroutines and the event and radio tasks are still handled.
    if (pCo && !pCo->m_bAborted && pass.IsSpent()) {
      m_pCurrent = nullptr;
      ++it;
      continue;
    }
    const bool bFinished = pTask->m_bAborted || pTask->Update(fDelta);
    // Cleared right after the step, so that script code run outside a coroutine cannot attach a
    // wait to it.
    m_pCurrent = nullptr;
    if (bFinished) {
      if (pCo && m_pGameScript) {
        // Released only now that Update has returned and the thread is no longer running; this has
        // to come before the erase, which deletes the task.
        m_pGameScript->ReleaseThread(pCo->m_pThread);
        pCo->m_pThread = nullptr;
      }
      it = m_tasks.erase(it);
    } else {
      ++it;
    }
  }
  m_pCurrent = nullptr;
  m_bStepping = false;
}
