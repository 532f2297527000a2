#include "game/mission/MissionControl.h"

#include <cmath>

#include "game/mission/MissionWorld.h"

namespace {
COrv7MissionWorld g_emptyWorld;
COrv7MissionWorld* g_pWorld = nullptr;
}  // namespace

COrv7MissionWorld& COrv7MissionWorld::Get() { return g_pWorld ? *g_pWorld : g_emptyWorld; }
void COrv7MissionWorld::SetInstance(COrv7MissionWorld* pWorld) { g_pWorld = pWorld; }

void MissionTimer::Step(float fDelta) {
  if (!(uFlags & kRunning) || (uFlags & kPaused)) return;
  if (uFlags & kCountUp) {
    fValue += fDelta;
    return;
  }
  fValue -= fDelta;
  if (fValue <= 0.0f) {
    fValue = 0.0f;
    uFlags &= ~kRunning;
  }
}

void MissionTimer::Reset() {
  fValue = (uFlags & kCountUp) ? 0.0f : fLimit;
  uFlags &= ~kPaused;
}

void MissionTimer::StartCountdown(float fFrom) {
  uFlags &= ~(kCountUp | kPaused);
  fLimit = fFrom;
  fValue = fFrom;
  uFlags |= kRunning;
}

void MissionTimer::StartCountUp() {
  uFlags = (uFlags & ~kPaused) | kCountUp | kRunning;
  fLimit = 0.0f;
  fValue = 0.0f;
}

void COrv7MissionControl::Reset() {
  m_uControlFlags = 0;
  m_uPhaseFlags = 0;
  m_nState = kUndecided;
  m_nFrameCounter = 0;
  m_nObjective = -1;
  m_nGameOverReason = 0;
  m_nFailureCode = 0;
  for (int32_t i = 0; i < kTimers; ++i) {
    m_aTimers[i].Reset();
    m_aTimers[i].Stop();
  }
  m_aTimers[0].StartCountUp();
  m_aTimers[1].StartCountUp();
}

void COrv7MissionControl::Update(float fDelta) {
  for (int32_t i = 0; i < kTimers; ++i) m_aTimers[i].Step(fDelta);
  ++m_nFrameCounter;
  if ((m_uControlFlags & kPlayerHold) && !m_aTimers[4].IsRunning()) StopPlayerHold();
}

int32_t COrv7MissionControl::FailureCode(int32_t nReason, int32_t nExplicitCode) {
  switch (nReason) {
    case 0: return nExplicitCode;
    case 1: return 6;
    case 2: return 4;
    case 3: return 5;
    case 5: return 2;
    case 6: return 3;
    case 7: return 7;
    case 8: return 8;
    case 9: return 9;
    default: return 1;
  }
}

bool COrv7MissionControl::GameOver(int32_t nReason, int32_t nExplicitCode) {
  if (m_nState == kFailed) return false;
  m_nState = kFailed;
  m_nGameOverReason = nReason;
  m_nFailureCode = FailureCode(nReason, nExplicitCode);
  m_aTimers[2].Stop();
  m_aTimers[3].Stop();
  return true;
}

void COrv7MissionControl::StartPlayerHold(float fSeconds) {
  MissionTimer& t = m_aTimers[4];
  t.StartCountdown(std::fabs(fSeconds));
  if (fSeconds < 0.0f || !std::isfinite(fSeconds)) t.Stop();
  m_uControlFlags |= kPlayerHold;
  COrv7MissionWorld::Get().SetPlayerEnabled(false);
}

void COrv7MissionControl::StopPlayerHold() {
  m_aTimers[4].Stop();
  m_aTimers[4].fValue = 0.0f;
  m_uControlFlags &= ~kPlayerHold;
  COrv7MissionWorld::Get().SetPlayerEnabled(true);
}
