/*
 * Distance tests between points, and random numbers scaled from one shared generator.
 */
#include "sound/SoundUtil.h"

#include <cmath>

#include "core/math/Random.h"
#include "core/math/Vector.h"

bool SoundIsWithin(const zylib::Vector4& a, const zylib::Vector4& b, float fRange) {
  constexpr float kTiny = 1.0f / 65536.0f;
  // Near-equal points count as within range even when fRange is 0 or negative.
  if (std::fabs(a.x - b.x) <= kTiny && std::fabs(a.y - b.y) <= kTiny && std::fabs(a.z - b.z) <= kTiny) return true;
  return SoundDistance(a, b) <= fRange;
}

float SoundDistance(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The product is 64 bits wide because a large n would overflow 32. n itself comes up just for the
// draw 32767.
int32_t SoundRandomInt(int32_t n) {
  return static_cast<int32_t>(static_cast<int64_t>(ORV::CrtRand()) * n / 32767);
}
float SoundRandom01() { return static_cast<float>(ORV::CrtRand()) / 32767.0f; }
float SoundRandomScaled(float x) { return static_cast<float>(ORV::CrtRand()) / 32767.0f * x; }
// Runs from -(x + 0.0001) to about x - 0.0001.
float SoundRandomSigned(float x) { return static_cast<float>(ORV::CrtRand()) / 32767.0f * 2.0f * x - (x + 0.0001f); }
