// Test control of the COM stand-in. Game code never includes this header.
#pragma once
#include "com/com.h"

namespace comsim {
// Initialisation count and mode of the calling thread (-1 mode when not initialised).
int InitCount();
long InitMode();
void Reset();
}  // namespace comsim
