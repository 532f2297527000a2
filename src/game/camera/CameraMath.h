// Camera maths: screen projection, field-of-view and angle conversions, curve segments and the
// legacy cameras' random sway. Plain values in and out; no state but the records passed in.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"

// Pixels of a world point under M (row-vector), 1 when it projects in front of the camera (and,
// with bClip, inside [0, W] x [0, H]); otherwise (0, 0) and 0.
int32_t ProjectToScreen(zylib::Vector2* pOut, const zylib::Vector4& point, const zylib::Matrix44& m, bool bClip);
// ProjectToScreen with the render camera set's current world-to-screen matrix.
int32_t WorldToScreen(zylib::Vector2* pOut, const zylib::Vector4& point, bool bClip);

// Vertical angle (radians) of a zoom given like a focal length on an s-wide frame, scaled by k;
// the zoom is held to [10, 4000].
float ZoomToFov(float fZoom, float fSize, float fScale);

// (pitch, yaw, 0) that look from one point toward another; w untouched.
void DirectionAngles(zylib::Vector4* pOut, const zylib::Vector4& from, const zylib::Vector4& to);
// Slerp of two rotations through quaternions.
void InterpolateRotation(const zylib::Matrix34& a, const zylib::Matrix34& b, float t, zylib::Matrix34* pOut);

// Cubic Bernstein sums. t is clamped to [0, 1]; null control values give 0.
float CubicBezier1(float t, const float* pControl);
// With bAdd the sum is added to x, y, z; else it replaces them and w becomes 0.
void CubicBezier3(zylib::Vector4* pOut, float t, const zylib::Vector4* pControl, bool bAdd);
// Slow-start (x), slow start and end (y) and fast-start (z) ease values at t (not clamped).
void EaseCurves(zylib::Vector4* pOut, float t);
void CubicBezierPoint(zylib::Vector4* pOut, const zylib::Vector4& p0, const zylib::Vector4& p1,
                      const zylib::Vector4& p2, const zylib::Vector4& p3, float t);
void CubicBezierTangent(zylib::Vector4* pOut, const zylib::Vector4& p0, const zylib::Vector4& p1,
                        const zylib::Vector4& p2, const zylib::Vector4& p3, float t);
// Timed segment from P0 to P3 with end velocities; before its start, or when empty, P0 and A.
void HermiteSegment(zylib::Vector4* pPosition, zylib::EulerAngles* pRotation, float fTime, float t0, float t1,
                    const zylib::Vector4& p0, const zylib::Vector4& p3, const zylib::EulerAngles& a,
                    const zylib::EulerAngles& b, const zylib::Vector4& v0, const zylib::Vector4& v3);
// As HermiteSegment with the inner points aimed from the previous and at the next point (P0
// and P3 when missing).
void HermiteSegmentAuto(zylib::Vector4* pPosition, zylib::EulerAngles* pRotation, float fTime, float t0, float t1,
                        const zylib::Vector4& p0, const zylib::Vector4& p3, const zylib::EulerAngles& a,
                        const zylib::EulerAngles& b, const zylib::Vector4* pPrevious, const zylib::Vector4* pNext);
// Writes A, then the lerp toward B when the time lies in [t0, t1]; false outside.
bool LerpSegment(zylib::Vector4* pOut, float fTime, float t0, float t1, const zylib::Vector4& a,
                 const zylib::Vector4& b);

// Random sway of the legacy cameras: the output drifts toward a target redrawn each period.
struct CameraSwayState {
  zylib::Vector4 vStart = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 vTarget = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 vOutput = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  float fTimer = 0.0f;

  // Nothing for a null state or a period below 2^-16 in magnitude.
  static void Step(CameraSwayState* pState, float fPeriod, float fAmplitude, float fDelta);
};
