/*
 * Creates, drives and tears down the control that runs the current mission's rules. Setup has the
 * state build a control for the play mode and remembers whether mission data came with it; Reset
 * then puts the state in phase 2 and begins the control's phases, so Setup has to run before
 * Reset. From there Step updates the control directly, while Start, Update and RequestRestart hand
 * over to the state machine. The score, checkpoint, timer and event calls go to whatever control
 * is current and do nothing, or return a fallback, when there is none.
 */
#include "game/mission/MissionManager.h"

#include "file/param/MissionData.h"
#include "game/mission/DominationControl.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/MissionControl.h"
#include "game/mission/PlayMode.h"

COrv7MissionManager* g_pMissionManager = nullptr;
uint32_t g_uMissionFlags = 0;

namespace {

// The mission data's phase list, header and flags for a flight rule control.
void SetMissionData(COrv7FlightMissionControl* p, const ORV::MissionRootView* pData) {
  // Without data the control simply keeps the lists it was constructed with.
  if (!pData) return;
  p->SetPhaseList(pData->pPhases);
  p->SetHeader(pData->pValue);
  // The second argument is the first value of the groups, or 0 when the groups or their values are
  // absent.
  p->SetFlagList(pData->pFlags, pData->pGroups && pData->pGroups->pValue ? pData->pGroups->pValue[0] : 0);
}

}  // namespace

void COrv7MissionState::CreateMissionControl(const ORV::MissionRootView* pData) {
  // The previous owned control is ended and deleted before a new one exists, so repeated calls
  // neither leak nor leave two controls registered.
  ReleaseMissionControl();
  COrv7MissionControl* p = nullptr;
  if (!COrv7PlayMode::IsPilotMission()) {
    auto* pGunner = new COrv7GunnerMissionControl();
    COrv7GunnerMissionControl::SetCurrent(pGunner);
    p = pGunner;
  } else if (COrv7PlayMode::IsMissionRules()) {
    auto* pFlight = new COrv7FlightMissionControl();
    SetMissionData(pFlight, pData);
    COrv7FlightMissionControl::SetCurrent(pFlight);
    p = pFlight;
  } else if (COrv7PlayMode::IsOnline()) {
    // Versus rules: the rule control of the room's rule (co-op play has mission rules).
    COrv7OnlineBattleControl* pBattle = nullptr;
    // Rules 1 and 4 also fill a typed pointer for their own getters; rule 2 is reachable only as
    // the general online battle.
    switch (COrv7PlayMode::GetOnlineRule()) {
      case 1: pBattle = m_pCapitalBattle = new COrv7CapitalBattleControl(); break;
      case 2: pBattle = new COrv7BattleRoyaleControl(); break;
      case 4: pBattle = m_pDomination = new COrv7DominationControl(); break;
      default: break;
    }
    if (pBattle) {
      SetMissionData(pBattle, pData);
      COrv7FlightMissionControl::SetCurrent(pBattle);
      m_pOnlineBattle = pBattle;
      p = pBattle;
    }
  }
  // An online rule other than 1, 2 or 4 ends here without a control, which is why the callers
  // below test for null.
  if (!p) return;
  m_pOwnedControl = m_pMissionControl = p;
  // Start comes last, so code it reaches already finds this control through the state and as the
  // current one of its kind.
  p->Start();
}

void COrv7MissionState::ReleaseMissionControl() {
  // End runs while the control is still registered. Each pointer is then cleared only if it holds
  // this control, so one that was since replaced by another survives, and none is left pointing at
  // deleted memory.
  if (COrv7MissionControl* p = m_pOwnedControl) {
    p->End();
    if (COrv7FlightMissionControl::GetCurrent() == p) COrv7FlightMissionControl::SetCurrent(nullptr);
    if (COrv7GunnerMissionControl::GetCurrent() == p) COrv7GunnerMissionControl::SetCurrent(nullptr);
    if (m_pOnlineBattle == p) m_pOnlineBattle = nullptr;
    if (m_pCapitalBattle == p) m_pCapitalBattle = nullptr;
    if (m_pDomination == p) m_pDomination = nullptr;
    delete p;
  }
  // The comparison needs the old owned pointer, so it comes before that is cleared. A current
  // control that is not the owned one stays set.
  if (m_pMissionControl == m_pOwnedControl) m_pMissionControl = nullptr;
  m_pOwnedControl = nullptr;
}

void COrv7MissionManager::Setup(const ORV::MissionRootView* pData) {
  ++m_nSetups;
  m_bWithoutMissionData = pData == nullptr;
  m_state.CreateMissionControl(pData);
}

void COrv7MissionManager::Reset(int32_t nKind) {
  ++m_nResets;
  m_nLastResetKind = nKind;
  // Drops a phase still waiting from SetNextPhase, which would otherwise replace phase 2 on the
  // next Step.
  m_nNextPhase = -1;
  m_state.m_nPhase = 2;
  if (COrv7MissionControl* p = m_state.GetMissionControl()) {
    p->Reset();
    if (nKind == 1) p->RequestSkip();
    // A mission set up without data (no mission package) has no phase list to finish: it plays
    // until an end request.
    if (!m_bWithoutMissionData) p->BeginPhase();
  }
}

float COrv7MissionManager::Step(float fDelta) {
  ++m_nSteps;
  // A requested phase is used once and takes effect before the update: after SetNextPhase(4), the
  // next Step sets phase 4 and already leaves the control alone. Phase 0 is a valid request, as -1
  // means none.
  if (m_nNextPhase >= 0) {
    m_state.m_nPhase = m_nNextPhase;
    m_nNextPhase = -1;
  }
  if (m_state.m_nPhase == 2) {
    if (COrv7MissionControl* p = m_state.GetMissionControl()) {
      p->Update(fDelta);
      // Once the last phase is done there is nothing to move on to.
      if ((p->m_uPhaseFlags & COrv7MissionControl::kPhaseCleared) && !p->IsAllPhasesDone()) p->NextPhase();
    }
  }
  return fDelta;
}

namespace {
// Kept outside the manager, so the setting outlasts Destroy and a later Create.
bool s_bStateMachineDriven = false;
}

COrv7MissionManager* COrv7MissionManager::Create() {
  if (!g_pMissionManager) g_pMissionManager = new COrv7MissionManager();
  return g_pMissionManager;
}

void COrv7MissionManager::Destroy() {
  // The destructor releases the control while the global pointer is still set; it is cleared only
  // afterwards.
  delete g_pMissionManager;
  g_pMissionManager = nullptr;
}

void COrv7MissionManager::SetStateMachineDriven(bool bOn) { s_bStateMachineDriven = bOn; }
bool COrv7MissionManager::IsStateMachineDriven() { return s_bStateMachineDriven; }

void COrv7MissionManager::Start(int32_t nKind) {
  // A retry starts with the mission sounds' resume allowed again.
  m_uFlags &= ~kRestartRequested;
  m_bStarted = true;
  m_state.Start(nKind);
}

void COrv7MissionManager::CallScriptInit(int32_t nFlag) {
  if (COrv7MissionControl* p = m_state.GetMissionControl()) p->CallScriptInit(nFlag != 0 ? 1 : 0);
}

void COrv7MissionManager::Update(float fDelta) { m_state.Update(fDelta); }

void COrv7MissionManager::RequestRestart() {
  // The bit stays set until the next Start.
  m_uFlags |= kRestartRequested;
  m_state.RequestRestart();
}

void COrv7MissionManager::OnObjDestroyed(const SOrv7ScoreObject* pAttacker, const SOrv7ScoreObject* pVictim,
                                         const void* pImpact) {
  if (m_state.m_nPhase != 2) return;
  if (COrv7MissionControl* p = m_state.GetMissionControl()) p->OnObjDestroyed(pAttacker, pVictim, pImpact);
}

void COrv7MissionManager::SaveCheckpoint(ORV::SuspensionEntryBlock* pRecord) {
  if (COrv7MissionControl* p = m_state.GetMissionControl()) p->SaveCheckpoint(pRecord);
}

void COrv7MissionManager::RestoreCheckpoint(const ORV::SuspensionEntryBlock* pRecord) {
  if (COrv7MissionControl* p = m_state.GetMissionControl()) p->RestoreCheckpoint(pRecord);
}

COrv7MissionScore* COrv7MissionManager::GetMissionScore() {
  COrv7MissionControl* p = m_state.GetMissionControl();
  // This points into the control itself, so it must be fetched again after Setup or Release.
  return p ? &p->m_score : nullptr;
}

float COrv7MissionManager::GetMissionTime() const {
  const COrv7MissionControl* p = m_state.GetMissionControl();
  // Both conditions are needed: a started mission whose control is gone falls back to the stored
  // value.
  return m_bStarted && p ? p->m_aTimers[0].fValue : m_fMissionTime;
}

int32_t COrv7MissionManager::GetFrameCount() const {
  const COrv7MissionControl* p = m_state.GetMissionControl();
  return p ? p->m_nFrameCounter : -1;
}

const MissionTimer* COrv7MissionManager::GetTimer3() const {
  const COrv7MissionControl* p = m_state.GetMissionControl();
  return p ? &p->m_aTimers[3] : nullptr;
}

const COrv7TutorialControl* COrv7MissionManager::GetTutorialControl() const {
  const COrv7MissionControl* p = m_state.GetMissionControl();
  return p ? &p->m_tutorial : nullptr;
}
