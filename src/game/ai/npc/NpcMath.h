// Small maths of the AI pilot: the 1/65536 guards, angle wrapping and the engine's attitude.
#pragma once
#include <cmath>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"

namespace ORV::npc {

inline constexpr float kTiny = 1.0f / 65536.0f;
inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kKmh = 0.2777778f;
inline constexpr float kDegree = 0.017453292f;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// atan2, 0 when both arguments are below 1/65536 in magnitude.
inline float Atan2Tiny(float y, float x) {
  if (std::fabs(y) < kTiny && std::fabs(x) < kTiny) return 0.0f;
  return std::atan2(y, x);
}

// Into -pi..pi by adding or subtracting 2 pi once.
inline float Wrap(float a) {
  if (a > kPi) return a - kTwoPi;
  if (a < -kPi) return a + kTwoPi;
  return a;
}

inline float Length3(const zylib::Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
inline float Dot3(const zylib::Vector4& a, const zylib::Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline zylib::Vector4 Sub3(const zylib::Vector4& a, const zylib::Vector4& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

// Normalised unless every component is below 1/65536.
inline zylib::Vector4 NormalizeGuarded(const zylib::Vector4& v) {
  if (std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny) return {v.x, v.y, v.z, 0.0f};
  const float l = Length3(v);
  return {v.x / l, v.y / l, v.z / l, 0.0f};
}

// A world vector in the frame of the rows (x right, y up, z forward).
inline zylib::Vector4 ToLocal(const zylib::Matrix34& m, const zylib::Vector4& v) {
  return {Dot3(v, m.row[0]), Dot3(v, m.row[1]), Dot3(v, m.row[2]), 0.0f};
}

inline float PitchOf(const zylib::Matrix34& m) { return -std::asin(Clamp(m.row[2].y, -1.0f, 1.0f)); }
inline float HeadingOf(const zylib::Matrix34& m) { return Atan2Tiny(m.row[2].x, m.row[2].z); }
inline float BankOf(const zylib::Matrix34& m) { return Atan2Tiny(m.row[0].y, m.row[1].y); }

}  // namespace ORV::npc
