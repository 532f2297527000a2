#include "game/mission/MissionManager.h"

#include "game/mission/MissionControl.h"

COrv7MissionManager* g_pMissionManager = nullptr;
uint32_t g_uMissionFlags = 0;

void COrv7MissionManager::Reset(int32_t nKind) {
  ++m_nResets;
  m_nLastResetKind = nKind;
  m_nNextPhase = -1;
  m_state.m_nPhase = 2;
  if (COrv7MissionControl* p = m_state.GetMissionControl()) p->Reset();
}

float COrv7MissionManager::Step(float fDelta) {
  ++m_nSteps;
  if (m_nNextPhase >= 0) {
    m_state.m_nPhase = m_nNextPhase;
    m_nNextPhase = -1;
  }
  if (m_state.m_nPhase == 2)
    if (COrv7MissionControl* p = m_state.GetMissionControl()) p->Update(fDelta);
  return fDelta;
}

COrv7MissionManager* CreateMissionManager() {
  if (!g_pMissionManager) g_pMissionManager = new COrv7MissionManager();
  return g_pMissionManager;
}

void DeleteMissionManager() {
  delete g_pMissionManager;
  g_pMissionManager = nullptr;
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
