#include "engine/input/ControllerManager.h"

#include "engine/input/QxInput.h"

void QxInputSetRepeat(int32_t nDelay, int32_t nInterval) {
  QxInputSetPadRepeat(static_cast<uint32_t>(nDelay), static_cast<uint32_t>(nInterval));
}

int32_t QxInputSetCooperativeLevel(HWND__* hWnd, int32_t nLevel) { return QxInputSetMouseLevel(hWnd, nLevel); }

CControllerManagerX360& CControllerManagerX360::GetInstance() {
  static CControllerManagerX360 s_manager;
  return s_manager;
}

void CControllerManagerX360::RequestEnumerate() { m_bEnumerateRequested = 1; }

void CControllerManagerX360::SetInputEnabled(bool bOn) {
  m_bInputEnabled = bOn ? 1 : 0;
  m_bInputActive = bOn ? 1 : 0;
  // Off stops the motors; there are no controllers to stop yet.
}

void CControllerManagerX360::StopVibrationOnce() { m_bVibrationStopped = 1; }
void CControllerManagerX360::ClearVibrationStopped() { m_bVibrationStopped = 0; }

void CControllerManagerX360::Update() {
  // The enumeration request is consumed by the input layer's next poll.
  if (m_bInputEnabled) m_bEnumerateRequested = 0;
}
