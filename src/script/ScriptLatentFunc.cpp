/*
 * Decides at each update whether the condition a script coroutine sleeps on is over. The waits
 * hold an object handle, a task id or a copied name and ask the game afresh in Update, so nothing
 * has to notify them. Those that look up tasks or posted events go through m_pTaskManager, which
 * COrv7ScriptTaskManager::AttachWait sets before the first Update. A wait on an object ends when
 * the object is gone, so its coroutine does not sleep on it for good.
 */
#include "script/ScriptLatentFunc.h"

#include <cstdio>

#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjGunnerGround.h"
#include "game/object/ObjHuman.h"
#include "script/ScriptTaskManager.h"

COrv7ScriptLatentFunc::COrv7ScriptLatentFunc(int32_t nKind, const char* pszName, const ORV::COrv7ObjBase* pTarget)
    : m_nKind(nKind), m_pszName(pszName) {
  m_target.Set(pTarget);
}

bool COrv7ScriptLatentFunc_WaitCoroutine::Update(float) {
  // An aborted coroutine still counts as active until the manager's pass erases it from the list.
  return !m_pTaskManager || !m_pTaskManager->FindActiveTask(m_nTask);
}

// An object that is gone counts as dead.
bool COrv7ScriptLatentFunc_WaitObjDead::Update(float) {
  const ORV::COrv7ObjBase* pObj = GetTarget();
  return !pObj || pObj->m_life.IsDead();
}

// Humans and vehicles are moving while their move order runs; other kinds are over at once.
bool COrv7ScriptLatentFunc_WaitReachDestination::Update(float) {
  const ORV::COrv7ObjBase* pObj = GetTarget();
  if (!pObj) return true;
  if (pObj->m_nKind != ORV::kObjKindHuman && pObj->m_nKind != ORV::kObjKindGunnerGround) return true;
  if (!pObj->m_pScriptControl || !pObj->m_pScriptControl->m_move.bActive) return true;
  // Over once the action machine stops moving.
  if (const auto* pGunner = dynamic_cast<const ORV::COrv7ObjGunnerGround*>(pObj))
    return pGunner->m_pActionState && !pGunner->m_pActionState->IsMoving();
  if (const auto* pHuman = dynamic_cast<const ORV::COrv7ObjHuman*>(pObj)) return !pHuman->m_action.IsMoving();
  // Reached when the object's class does not bear out its kind; the wait then lasts until the move
  // order ends.
  return false;
}

namespace {
const ORV::COrv7ObjHuman* AsHuman(const ORV::COrv7ObjBase* pObj) {
  // The kind is tested first, so the cast runs for humans only; null means no object or another
  // kind.
  return pObj && pObj->m_nKind == ORV::kObjKindHuman ? dynamic_cast<const ORV::COrv7ObjHuman*>(pObj) : nullptr;
}
}  // namespace

// Only a human turns: over when its action machine leaves the rotate state; any other object never.
bool COrv7ScriptLatentFunc_WaitRotateTo::Update(float) {
  const ORV::COrv7ObjBase* pObj = GetTarget();
  if (!pObj) return true;
  const ORV::COrv7ObjHuman* pHuman = AsHuman(pObj);
  return pHuman && !pHuman->m_action.IsIn(ORV::COrv7ObjHuman_ActionState::kStateRotate);
}

bool COrv7ScriptLatentFunc_WaitOneshotAction::Update(float) {
  const ORV::COrv7ObjHuman* pHuman = AsHuman(GetTarget());
  // Unlike WaitRotateTo, an object that is no human ends this wait at once.
  return !pHuman || !pHuman->m_action.IsIn(ORV::COrv7ObjHuman_ActionState::kStateAction);
}

bool COrv7ScriptLatentFunc_WaitMotionProgress::Update(float) {
  const ORV::COrv7ObjHuman* pHuman = AsHuman(GetTarget());
  return !pHuman || pHuman->IsMotionDone(m_fProgress);
}

COrv7ScriptLatentFunc_WaitUserEvent::COrv7ScriptLatentFunc_WaitUserEvent(const char* pszName, int32_t nObjective)
    : COrv7ScriptLatentFunc(6, "Game.WaitUserEvent", nullptr), m_nObjective(nObjective) {
  // A name over 127 characters is cut, and null becomes the empty name.
  std::snprintf(m_szName, sizeof(m_szName), "%s", pszName ? pszName : "");
}

bool COrv7ScriptLatentFunc_WaitUserEvent::Update(float) {
  // Looking does not use the event up: one posted before the wait began ends it at its first
  // update.
  return m_pTaskManager && m_pTaskManager->HasUserEvent(m_szName, m_nObjective);
}

COrv7ScriptLatentFunc_WaitMissionFlag::COrv7ScriptLatentFunc_WaitMissionFlag(const char* pszName, int32_t nValue)
    : COrv7ScriptLatentFunc(9, "Game.WaitFlag", nullptr), m_nValue(nValue) {
  std::snprintf(m_szName, sizeof(m_szName), "%s", pszName ? pszName : "");
}

bool COrv7ScriptLatentFunc_WaitMissionFlag::Update(float) {
  const COrv7FlightMissionControl* pFlight = COrv7FlightMissionControl::GetCurrent();
  // Outside a flight mission the wait is over at once; the flag condition of a tutorial wait is
  // then merely not met.
  return !pFlight || pFlight->GetMissionFlag(CalcCrc32(m_szName)) == m_nValue;
}

void COrv7ScriptLatentFunc_WaitTutorialEvent::AddMissionFlag(const char* pszName, int32_t nValue) {
  m_uConditions |= kMissionFlag;
  std::snprintf(m_szFlag, sizeof(m_szFlag), "%s", pszName ? pszName : "");
  m_nFlagValue = nValue;
}

bool COrv7ScriptLatentFunc_WaitTutorialEvent::Update(float fDelta) {
  // With no condition added nothing could end the wait, so it does not begin.
  if (m_uConditions == 0) return true;
  COrv7TutorialControl* pTutorial = g_pMissionManager ? g_pMissionManager->GetTutorialControl() : nullptr;
  const auto occurred = [pTutorial](int32_t nEvent) { return pTutorial && pTutorial->HasHappened(nEvent); };
  // Checked in this order; a later condition that holds overwrites the end type.
  int32_t nEnd = 0;
  if ((m_uConditions & kEvent) && occurred(m_nEvent)) nEnd = 1;
  if ((m_uConditions & kSecondEvent) && occurred(m_nSecondEvent)) nEnd = 2;
  if ((m_uConditions & kInput) && pTutorial && pTutorial->CounterReached(m_nInput, m_fHold)) nEnd = 4;
  if (m_uConditions & kTime) {
    // With a limit of 2.0 and updates of 0.5 the fourth update gives end type 3; if the mission
    // flag matches in that same update, 5 is recorded instead.
    m_fElapsed += fDelta;
    if (m_fElapsed >= m_fLimit) nEnd = 3;
  }
  if (m_uConditions & kMissionFlag) {
    const COrv7FlightMissionControl* pFlight = COrv7FlightMissionControl::GetCurrent();
    if (pFlight && pFlight->GetMissionFlag(CalcCrc32(m_szFlag)) == m_nFlagValue) nEnd = 5;
  }
  if (!nEnd) return false;
  if (pTutorial) {
    // Whichever condition ended the wait, the input counter and both events are withdrawn, since
    // the other conditions may still be pending in the tutorial control.
    pTutorial->nLastWaitEndType = nEnd;
    if (m_uConditions & kInput) pTutorial->StopCounter(m_nInput);
    if (m_uConditions & kEvent) pTutorial->Unwait(m_nEvent);
    if (m_uConditions & kSecondEvent) pTutorial->Unwait(m_nSecondEvent);
  }
  return true;
}
