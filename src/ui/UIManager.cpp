#include "ui/UIManager.h"

#include "core/Clock.h"
#include "game/input/Orv7Input.h"

COrv7UIManager& COrv7UIManager::GetInstance() {
  static COrv7UIManager s_manager;
  return s_manager;
}

// Wall time of the frame: the UI keeps stepping while the game clock is paused or scaled.
void COrv7UIManager::Update() { Advance(ORV::CGlobalTimer::GetInstance().m_fFrameDelta); }

// The menu map is frozen until a UI step has run, so that on frames without one it keeps its
// edges for the next step. No movie is loaded: a step advances nothing.
void COrv7UIManager::Advance(float fDelta) {
  zylib::CZyUserInput& menu = ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kMenu];
  menu.m_bSuspended = true;
  if (!(fDelta > 0.0f)) return;
  m_fStepTime += fDelta;
  if (m_fStepTime < kStepSeconds) return;
  m_fStepTime -= kStepSeconds;
  // A long frame runs one step and drops the rest.
  if (m_fStepTime >= kStepSeconds) m_fStepTime = 0.0f;
  ++m_nSteps;
  menu.m_bSuspended = false;
}
