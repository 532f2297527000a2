// The input services under the names the process shell calls: the input front end and the two
// front-end calls it knows by other names. The controller manager is game/input's.
#pragma once
#include <cstdint>

#include "engine/input/QxInput.h"

// QxInputSetPadRepeat.
void QxInputSetRepeat(int32_t nDelay, int32_t nInterval);
// QxInputSetMouseLevel.
int32_t QxInputSetCooperativeLevel(HWND__* hWnd, int32_t nLevel);
