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
  float fReserved0 = 0.0f;
  float fAcceleration = 0.0f;  // m/s per second at full throttle
  float fDeceleration = 0.0f;  // m/s per second at full brake
  float fReserved1 = 0.0f;
  uint32_t uFlags = 0;
};

}  // namespace ORV
