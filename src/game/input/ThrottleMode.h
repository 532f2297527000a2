// The throttle-mode word shared by the player's input mapping and the player flight engine:
// 1 makes the engine hold its speed once the throttle's target speed is passed. The input
// mapping does not set it yet: 0.
#pragma once
#include <cstdint>

namespace ORV {
inline int32_t g_nThrottleMode = 0;
}  // namespace ORV
