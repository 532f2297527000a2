// Interpolation of a keyframe pair: position by a cubic Bezier whose inner control points
// lead along each key's velocity by a third of the interval, rotation by spherical Euler blending.
#pragma once

#include "core/math/Rotation.h"

namespace ORV {

struct SCameraKeyframe {
  zylib::Vector4 vPos;
  zylib::Vector4 vRot;
  zylib::Vector4 vVel;
  float fTime;
};

// Outside [a.fTime, b.fTime], or with an interval of at most 0, the first key is copied.
inline void InterpolateKeyframe(const SCameraKeyframe& a, const SCameraKeyframe& b, float t, zylib::Vector4* pPos,
                                zylib::Vector4* pRot) {
  const float d = b.fTime - a.fTime;
  if (d <= 0.0f || t < a.fTime || t > b.fTime) {
    *pPos = a.vPos;
    *pRot = a.vRot;
    return;
  }
  const float u = (t - a.fTime) / d, v = 1.0f - u, k = d / 3.0f;
  const float w0 = v * v * v, w1 = 3.0f * v * v * u, w2 = 3.0f * v * u * u, w3 = u * u * u;
  const auto mix = [&](float p0, float v0, float p3, float v3) {
    return w0 * p0 + w1 * (p0 + v0 * k) + w2 * (p3 - v3 * k) + w3 * p3;
  };
  *pPos = {mix(a.vPos.x, a.vVel.x, b.vPos.x, b.vVel.x), mix(a.vPos.y, a.vVel.y, b.vPos.y, b.vVel.y),
           mix(a.vPos.z, a.vVel.z, b.vPos.z, b.vVel.z), 1.0f};
  zylib::EulerAngles e;
  zylib::InterpolateEuler(&e, {a.vRot.x, a.vRot.y, a.vRot.z}, {b.vRot.x, b.vRot.y, b.vRot.z}, u);
  *pRot = {e.pitch, e.yaw, e.roll, 0.0f};
}

}  // namespace ORV
