// The AI aircraft's performance record as its flight engine reads it (owned by the unit data).
#pragma once
#include <cstdint>

namespace ORV {

struct NpcFlightSpec {
  enum : uint32_t { kFlatYaw = 0x1 };

  float fPitchRateLimit = 0.0f;  // radians per second
  float fRollRateLimit = 0.0f;
  float fYawRateLimit = 0.0f;
  float fCruiseSpeed = 0.0f;  // km/h
  float fMaxSpeed = 0.0f;     // km/h
  float fMinSpeed = 0.0f;     // km/h
  float fFurtherSpeed = 0.0f;  // km/h, held by several pilot states
  float fAcceleration = 0.0f;  // m/s per second at full throttle
  float fDeceleration = 0.0f;  // m/s per second at full brake
  float fFlatTurnYaw = 0.0f;   // radians
  uint32_t uFlags = 0;
};

// The record an engine flies on when the aircraft's data give none.
inline const NpcFlightSpec& DefaultNpcFlightSpec() {
  static const NpcFlightSpec s_default = {0.6981317f, 2.0943952f, 0.17453292f, 250.0f,      555.5556f, 83.33334f,
                                          138.8889f,  27.777779f, 27.777779f,  0.17453292f, 0u};
  return s_default;
}

}  // namespace ORV
