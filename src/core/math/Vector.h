// Value types of the game's own maths: four-lane vectors, plain 3- and 2-component vectors.
// Angles are radians here; the engine's 65536-unit angles live in QxMath.h.
#pragma once

namespace zylib {

// Below this magnitude a component counts as zero (2^-16).
inline constexpr float kTinyThreshold = 1.0f / 65536.0f;

struct alignas(16) Vector4 {
  float x, y, z, w;

  float Dot3(const Vector4& o) const { return x * o.x + y * o.y + z * o.z; }
  float Length3() const;
  // this := a x b, w := 0.
  void Cross(const Vector4& a, const Vector4& b);
  // Scales all four lanes by 1 / |xyz|; the caller guarantees a non-zero length.
  void Normalize3();
  bool IsZero3() const;
};
static_assert(sizeof(Vector4) == 16 && alignof(Vector4) == 16);

struct Vec3 {
  float x, y, z;
  void Set(float fx, float fy, float fz) { x = fx; y = fy; z = fz; }
  Vec3& SetR(float fx, float fy, float fz) { Set(fx, fy, fz); return *this; }
};

struct Vector2 {
  float x, y;
  void Copy(const Vector2& o) { x = o.x; y = o.y; }
};

float Vec3LengthSq(const Vector4& v);

// v with all four lanes divided by |xyz|; a zero length gives (0, 0, 0, 0), a squared length
// that overflows gives four NaNs.
Vector4 Normalize4(const Vector4& v);
inline void SetVector3W(Vector4* out, float x, float y, float z, float w) { *out = Vector4{x, y, z, w}; }
Vector4 Vec3LengthSqSplat(const Vector4& v);

// t is clamped to [0, 1]; out = a * (1 - t) + b * t.
void Lerp2D(Vector2* out, float ax, float ay, float bx, float by, float t);
// acos of the clamped 3-component dot product of two unit vectors, radians.
float VectorAngleBetween(const Vector4& a, const Vector4& b);
// Rotates (x, y) by angle; with floor set both results are rounded down.
void RotatePoint2D(Vector2* point, float angle, bool floor);

}  // namespace zylib
