// Quaternion steps shared by the motion nodes (x, y, z, w order).
#pragma once
#include <cmath>

#include "core/math/Vector.h"
#include "engine/motion/LocalTransform.h"

namespace ORV::motion {

constexpr float kEpsilon = 1.5258789e-05f;  // 2^-16

inline zylib::Vector4 QMul(const zylib::Vector4& a, const zylib::Vector4& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Conjugate over the squared length; zero for a near-zero quaternion.
inline zylib::Vector4 QInverse(const zylib::Vector4& q) {
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (n <= 1.1920929e-7f) return {0.0f, 0.0f, 0.0f, 0.0f};
  const float r = 1.0f / n;
  return {-q.x * r, -q.y * r, -q.z * r, q.w * r};
}

// Unit quaternion of the angle (radians) about the axis (normalised here).
inline zylib::Vector4 QAxisAngle(float x, float y, float z, float fAngle) {
  const float l = std::sqrt(x * x + y * y + z * z);
  if (!(l > 0.0f)) return {0.0f, 0.0f, 0.0f, 1.0f};
  const float s = std::sin(fAngle * 0.5f) / l;
  return {x * s, y * s, z * s, std::cos(fAngle * 0.5f)};
}

inline void SetIdentity(LocalTransform* p) {
  p->qRotation = {0.0f, 0.0f, 0.0f, 1.0f};
  p->vTranslation = {0.0f, 0.0f, 0.0f, 1.0f};
}

inline LocalTransform Identity() {
  LocalTransform t;
  SetIdentity(&t);
  return t;
}

}  // namespace ORV::motion
