// The throttle-mode word shared by the player's input mapping and the player flight engine: the
// controller type of the plane's input settings. 1 passes the analog throttle and brake through
// unchanged and makes the engine hold its speed once the throttle's target speed is passed.
// Nothing sets it yet: 0.
#pragma once
#include <cstdint>

namespace ORV {
inline int32_t g_nThrottleMode = 0;
}  // namespace ORV
