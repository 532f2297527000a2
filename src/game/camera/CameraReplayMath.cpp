/*
 * Supplies the curves, random numbers, lens conversion and view rotations that the shot cameras
 * build on. Apart from the wobble state passed in by the caller and the random generator, nothing
 * is kept between calls.
 */
#include "game/camera/CameraReplayMath.h"

#include <algorithm>
#include <cmath>

#include "core/math/Bridge.h"
#include "core/math/Matrix.h"

using zylib::Matrix34;
using zylib::Vector4;

void HandheldShake(CameraWobbleState* pState, float fPeriod, float fAmplitude, float fDelta) {
  if (fPeriod == 0.0f) return;
  CameraSwayState::Step(pState, fPeriod, fAmplitude, fDelta);
}

void ResetWobble(CameraWobbleState* pState) { *pState = CameraWobbleState{}; }

// Starts at a and ends at d; b and c only pull the curve. For 0, 0, 1, 1 the middle gives 0.375 +
// 0.125 = 0.5. Past the end it holds d.
float CubicBezier(float t, float a, float b, float c, float d) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float u = 1.0f - t;
  return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

void BezierPoint(Vector4* pOut, float t, const Vector4* p, bool bAdd) {
  // Computed in full before *pOut is written, so the output may be one of the control points.
  const Vector4 v = {CubicBezier(t, p[0].x, p[1].x, p[2].x, p[3].x), CubicBezier(t, p[0].y, p[1].y, p[2].y, p[3].y),
                     CubicBezier(t, p[0].z, p[1].z, p[2].z, p[3].z), 0.0f};
  if (bAdd) {
    pOut->x += v.x;
    pOut->y += v.y;
    pOut->z += v.z;
  } else {
    *pOut = v;
  }
}

Vector4 EaseCurve(float t) {
  Vector4 v;
  EaseCurves(&v, t);
  return v;
}

float CameraZoomCurve(float t) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  // Almost all change falls around the middle: 0.4 gives about 0.006, 0.45 about 0.06 and 0.55
  // about 0.94. Both halves meet at 0.5.
  if (t <= 0.5f) return 0.5f * std::pow(2.0f * t, 20.0f);
  return 1.0f - 0.5f * std::pow(2.0f * (1.0f - t), 20.0f);
}

void LookAtMatrix(const Vector4& eye, const Vector4& up, const Vector4& target, Matrix34* pOut) {
  Vector4 back = {eye.x - target.x, eye.y - target.y, eye.z - target.z, 0.0f};
  // Eye and target coincide, so there is no direction to normalise.
  if (back.IsZero3()) {
    pOut->SetIdentity();
    return;
  }
  back.Normalize3();
  Vector4 right;
  right.Cross(up, back);
  // Looking straight along the up vector leaves no sideways axis, so the rotation comes from the
  // direction angles instead.
  if (right.IsZero3()) {
    DirectionRotation(eye, target, pOut);
    return;
  }
  right.Normalize3();
  Vector4 realUp;
  realUp.Cross(back, right);
  pOut->row[0] = {right.x, right.y, right.z, 0.0f};
  pOut->row[1] = {realUp.x, realUp.y, realUp.z, 0.0f};
  pOut->row[2] = {back.x, back.y, back.z, 0.0f};
}

float FilmFocalLengthToFov(float fFocal) { return ZoomToFov(fFocal, 36.0f, 24.0f); }

float RandUnit() { return static_cast<float>(zylib::RandInt()) * (1.0f / 32767.0f); }

void DirectionRotation(const Vector4& from, const Vector4& to, Matrix34* pOut) {
  Vector4 a;
  DirectionAngles(&a, from, to);
  zylib::MatrixRotationYXZ(pOut, {a.x, a.y, 0.0f});
}
