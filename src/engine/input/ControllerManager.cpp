#include "engine/input/ControllerManager.h"

namespace {
bool g_bInputStarted = false;
int32_t g_nRepeatDelay = 0;
int32_t g_nRepeatInterval = 0;
}  // namespace

void QxInputInitialize() { g_bInputStarted = true; }
void QxInputFinalize() { g_bInputStarted = false; }

void QxInputSetRepeat(int32_t nDelay, int32_t nInterval) {
  g_nRepeatDelay = nDelay;
  g_nRepeatInterval = nInterval;
}

// The level is applied to the mouse device only; no device kind is enabled yet.
int32_t QxInputSetCooperativeLevel(HWND__*, int32_t) { return 0; }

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
