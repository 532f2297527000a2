/*
 * Forwards two calls to the input front end; a negative time becomes a large unsigned value.
 */
#include "engine/input/ControllerManager.h"

void QxInputSetRepeat(int32_t nDelay, int32_t nInterval) {
  QxInputSetPadRepeat(static_cast<uint32_t>(nDelay), static_cast<uint32_t>(nInterval));
}

int32_t QxInputSetCooperativeLevel(HWND__* hWnd, int32_t nLevel) { return QxInputSetMouseLevel(hWnd, nLevel); }
