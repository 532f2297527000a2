/*
 * Defines the shared parity value, 0 before any dynamic initialisation runs.
 */
#include "core/FrameParity.h"

std::atomic<int32_t> g_nFrameParity{0};
