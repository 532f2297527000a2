// The player's frame input record and the three process-wide settings the player plane's input
// mapping reads.
#pragma once
#include <cstdint>

namespace ORV {

// Held action flags, the flags pressed this frame, then analog channels: 0 pitch, 1 roll, 2 and 3
// the two yaw values, 4 throttle, 5 brake, further channels up to 13.
struct COrv7InputRecord {
  static constexpr int32_t kChannels = 14;
  uint32_t uHeld = 0;
  uint32_t uPressed = 0;
  float afAnalog[kChannels] = {};
};

// The local player's flight record, read directly by the flight and DFM code; the game framework
// fills it from the flight action map each frame.
inline COrv7InputRecord& GetPlayerFlightRecord() {
  static COrv7InputRecord s;
  return s;
}

// The local player's gunner-seat record (held 0x1 and 0x2; pressed 0x2, 0x40 and 0x80; the aim
// controls on channels 2 to 5, 12 and 13). Nothing fills it yet.
inline COrv7InputRecord& GetPlayerGunnerRecord() {
  static COrv7InputRecord s;
  return s;
}

// Analog throttle and analog yaw (non-zero: on). The third setting, the controller type (1 passes
// the analog throttle and brake through), is the throttle-mode word the flight engine reads
// (g_nThrottleMode, ThrottleMode.h).
struct PlaneInputSettings {
  uint8_t bAnalogThrottle = 0;
  uint8_t bAnalogYaw = 0;
};

inline PlaneInputSettings& GetPlaneInputSettings() {
  static PlaneInputSettings s;
  return s;
}

}  // namespace ORV
