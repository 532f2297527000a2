// The mission area's sensor post-effect records: record 31 (the view-effect mode word) and
// record 32 (blur distances, Gaussian kernel sigma and gain, noise and three noise curves).
// Both are read with their sizes; anything short, oversized in its counts or not finite is
// refused.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int32_t kSensorRecordMode = 31;
inline constexpr int32_t kSensorRecordBlur = 32;

struct SensorNoiseCurve {
  static constexpr uint32_t kMaxKeys = 16;
  uint32_t keyCount = 0;
  float keys[kMaxKeys][2] = {};  // time, value
};

// Little-endian: blur near, blur far, sigma, gain, noise (five floats), then three curves, each a
// uint32 key count (at most 16) and that many (time, value) float pairs.
struct SensorBlurRecord {
  float blurNear = 0.0f;
  float blurFar = 0.0f;
  float sigma = 0.0f;
  float gain = 0.0f;
  float noise = 0.0f;
  SensorNoiseCurve curves[3];
};

bool ParseSensorModeRecord(const void* pData, size_t uSize, uint32_t* pMode);
bool ParseSensorBlurRecord(const void* pData, size_t uSize, SensorBlurRecord* pOut);
// tap i = gain x exp(-i^2 / (2 sigma^2)) / sqrt(2 sigma^2 pi), i = 0..7. A sigma of 0 or less
// (or not finite) gives the gain at tap 0 alone.
void BuildSensorKernel(float fSigma, float fGain, float afTaps[8]);
