/*
 * Implements the out-of-line vector maths: lengths, products and normalisation on the first three
 * lanes, plus 2D blending and rotation. The functions keep no state.
 */
#include "core/math/Vector.h"

#include <algorithm>
#include <cmath>

namespace zylib {

float Vector4::Length3() const { return std::sqrt(Dot3(*this)); }

void Vector4::Cross(const Vector4& a, const Vector4& b) {
  // All three results are computed before any is stored, so this vector may also be a or b.
  const float cx = a.y * b.z - a.z * b.y;
  const float cy = a.z * b.x - a.x * b.z;
  const float cz = a.x * b.y - a.y * b.x;
  x = cx;
  y = cy;
  z = cz;
  w = 0.0f;
}

void Vector4::Normalize3() {
  const float inv = 1.0f / Length3();
  x *= inv;
  y *= inv;
  z *= inv;
  w *= inv;
}

bool Vector4::IsZero3() const {
  return std::fabs(x) < kTinyThreshold && std::fabs(y) < kTinyThreshold && std::fabs(z) < kTinyThreshold;
}

float Vec3LengthSq(const Vector4& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

Vector4 Normalize4(const Vector4& v) {
  const float sq = Vec3LengthSq(v);
  if (sq == 0.0f) return Vector4{0.0f, 0.0f, 0.0f, 0.0f};
  // Without this test an infinite square would give a factor of 0 and turn finite components into
  // zeros.
  if (std::isinf(sq)) return Vector4{NAN, NAN, NAN, NAN};
  const float inv = 1.0f / std::sqrt(sq);
  return Vector4{v.x * inv, v.y * inv, v.z * inv, v.w * inv};
}

Vector4 Vec3LengthSqSplat(const Vector4& v) {
  const float s = Vec3LengthSq(v);
  return Vector4{s, s, s, s};
}

void Lerp2D(Vector2* out, float ax, float ay, float bx, float by, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  out->x = ax * (1.0f - t) + bx * t;
  out->y = ay * (1.0f - t) + by * t;
}

float VectorAngleBetween(const Vector4& a, const Vector4& b) {
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
  return std::acos(std::clamp(a.Dot3(b), -1.0f, 1.0f));
}

void RotatePoint2D(Vector2* point, float angle, bool floor) {
  const float c = std::cos(angle), s = std::sin(angle);
  // Both results need the old x and y, so the point is written last.
  float x = c * point->x - s * point->y;
  float y = s * point->x + c * point->y;
  if (floor) {
    x = std::floor(x);
    y = std::floor(y);
  }
  point->x = x;
  point->y = y;
}

}  // namespace zylib
