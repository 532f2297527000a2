// The replay shot cameras' tuning values as the camera manager sets them up.
#pragma once
#include <cstdint>

// The replay shot cameras' tuning values; none is kept yet, the default set-up is counted.
class COrv7CameraReplay {
public:
  static void SetDefaultTuning() { ++s_nDefaultTunings; }
  static inline int32_t s_nDefaultTunings = 0;
};
