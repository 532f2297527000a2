#include "game/mission/GunnerMissionControl.h"

#include "game/mission/ObjHandle.h"

namespace {
COrv7GunnerMissionControl* g_pCurrent = nullptr;
}

void COrv7GunnerSequencer::PlaySequencer(uint32_t uSection) {
  m_uSection = uSection;
  m_bPlaying = true;
  m_fSectionTime = 0.0f;
  ++m_nPlays;
}

bool COrv7GunnerSequencer::SetObject(uint32_t uSlot, const ORV::COrv7ObjBase* pObj) {
  if (!pObj || m_nBound >= kBound || uSlot >= static_cast<uint32_t>(kBound)) return false;
  Binding& b = m_aBound[m_nBound++];
  b.object.Set(pObj);
  b.nSlot = static_cast<int32_t>(uSlot);
  b.uName = 0;
  b.bMark = false;
  return true;
}

bool COrv7GunnerSequencer::SetObjectByName(NameHash uName, const ORV::COrv7ObjBase* pObj, bool bMark) {
  if (!pObj || m_nBound >= kBound) return false;
  Binding& b = m_aBound[m_nBound++];
  b.object.Set(pObj);
  b.nSlot = -1;
  b.uName = uName;
  b.bMark = bMark;
  return true;
}

void COrv7GunnerSequencer::Reset() {
  m_bPlaying = false;
  m_nBound = 0;
  ++m_nResets;
}

COrv7GunnerMissionControl* COrv7GunnerMissionControl::GetCurrent() { return g_pCurrent; }
void COrv7GunnerMissionControl::SetCurrent(COrv7GunnerMissionControl* pControl) { g_pCurrent = pControl; }

bool COrv7GunnerMissionControl::RequestGameOver(float fDelay, int32_t nMessage) {
  if (m_nResult != kResultNone) return false;
  m_nResult = kResultGameOver;
  m_fEndDelay = fDelay;
  m_nEndMessage = nMessage;
  return true;
}

bool COrv7GunnerMissionControl::RequestClear(float fDelay) {
  if (m_nResult != kResultNone) return false;
  m_nResult = kResultClear;
  m_fEndDelay = fDelay;
  return true;
}

bool COrv7GunnerMissionControl::RequestDd(int32_t nId, bool bFlag) {
  if (nId < 0 || nId >= kDdIds) return false;
  m_nDdId = nId;
  m_bDdFlag = bFlag;
  ++m_nDdRequests;
  return true;
}

void COrv7GunnerMissionControl::PlayTitleLogo() {
  m_nResult = kResultTitleLogo;
}
