/*
 * Supplies the cameras' geometry: projection to the screen, view angles, cubic Bezier curves,
 * timed path segments and a random sway. The curve functions share one set of four weights, and
 * the Hermite segments turn velocities or neighbouring points into Bezier control points before
 * using them. Points carry their position in x, y and z. Apart from the sway, whose state the
 * caller keeps between steps, nothing here remembers earlier calls.
 */
#include "game/camera/CameraMath.h"

#include <algorithm>
#include <cmath>

#include "core/math/Random.h"
#include "core/math/Rotation.h"
#include "core/math/ScreenSize.h"
#include "render/RenderTexturePool.h"

namespace {

using zylib::Vector4;

bool Tiny(float v) { return std::fabs(v) < zylib::kTinyThreshold; }

// No ordering demand on the bounds (a negative amplitude must not fault).
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The four weights sum to 1 for any t, so the curve starts on the first point and ends on the
// last. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
void Weights(float t, float w[4]) {
  const float u = 1.0f - t;
  w[0] = u * u * u;
  w[1] = 3.0f * t * u * u;
  w[2] = 3.0f * t * t * u;
  w[3] = t * t * t;
}

float Bezier(float t, float a, float b, float c, float d) {
  float w[4];
  Weights(t, w);
  return w[0] * a + w[1] * b + w[2] * c + w[3] * d;
}

Vector4 Sub3(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

// x, y, z normalised unless all are tiny.
Vector4 Direction(const Vector4& d) {
  // Returning a tiny vector as it is avoids a division by zero; callers then get almost no offset
  // along it.
  if (d.IsZero3()) return d;
  const float fLength = d.Length3();
  return {d.x / fLength, d.y / fLength, d.z / fLength, 0.0f};
}

Vector4 AddScaled(const Vector4& a, const Vector4& d, float s) {
  return {a.x + d.x * s, a.y + d.y * s, a.z + d.z * s, 0.0f};
}

// The segment fraction, 0 when the segment is empty or not yet started.
float SegmentFraction(float fTime, float t0, float t1) {
  const float e = t1 - t0;
  // The negated test also turns away a NaN duration.
  if (!(e > 0.0f)) return 0.0f;
  return Clamp((fTime - t0) / e, 0.0f, 1.0f);
}

void Interpolate(zylib::EulerAngles* pOut, const zylib::EulerAngles& a, const zylib::EulerAngles& b, float f) {
  zylib::InterpolateEuler(pOut, a, b, f);
}

}  // namespace

int32_t ProjectToScreen(zylib::Vector2* pOut, const Vector4& p, const zylib::Matrix44& m, bool bClip) {
  // The point is a row vector with an implied w of 1, so row 3 of the matrix is the translation.
  const Vector4 v = {p.x * m.row[0].x + p.y * m.row[1].x + p.z * m.row[2].x + m.row[3].x,
                     p.x * m.row[0].y + p.y * m.row[1].y + p.z * m.row[2].y + m.row[3].y,
                     p.x * m.row[0].z + p.y * m.row[1].z + p.z * m.row[2].z + m.row[3].z, 0.0f};
  // Points on or behind the camera plane have no screen position; dividing by a negative z would
  // mirror them into view.
  if (v.z <= 0.0f) {
    *pOut = {0.0f, 0.0f};
    return 0;
  }
  float x = v.x;
  float y = v.y;
  if (std::fabs(v.z) >= zylib::kTinyThreshold) {
    x /= v.z;
    y /= v.z;
  }
  const float w = zylib::GetScreenWidth();
  const float h = zylib::GetScreenHeight();
  // Maps -1..1 to pixels, with y turned over so that +1 is the top row. On a 1280 wide screen, x =
  // 0.5 gives 1280 * 1.5 * 0.5 = 960.
  x = w * (x + 1.0f) * 0.5f;
  y = h * (1.0f - y) * 0.5f;
  // The screen edges count as inside, and written this way the test also rejects NaN.
  if (bClip && !(x >= 0.0f && x <= w && y >= 0.0f && y <= h)) {
    *pOut = {0.0f, 0.0f};
    return 0;
  }
  *pOut = {x, y};
  return 1;
}

int32_t WorldToScreen(zylib::Vector2* pOut, const Vector4& point, bool bClip) {
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  // Works on a copy, so the set's own transform stays as it is.
  zylib::Matrix44 m = set.m_mtxTransform;
  if (set.m_pViewProjection) m.PreMultiply(*set.m_pViewProjection);
  return ProjectToScreen(pOut, point, m, bClip);
}

// The angle is in radians, scaled by fScale / fSize, so fSize must not be zero. The clamp keeps
// the zoom divisor at 10 or more. With zoom 50 and both size and scale 100 the result is 2
// atan(1), about 1.571.
float ZoomToFov(float fZoom, float fSize, float fScale) {
  const float z = Clamp(fZoom, 10.0f, 4000.0f);
  return 2.0f * std::atan(fSize / (2.0f * z)) * fScale / fSize;
}

void DirectionAngles(Vector4* pOut, const Vector4& from, const Vector4& to) {
  const Vector4 d = Direction(Sub3(to, from));
  // Rounding can leave a normalised y just beyond 1, where asin would return NaN.
  pOut->x = std::asin(Clamp(d.y, -1.0f, 1.0f));
  const bool bFlat = (d.x == 0.0f && d.z == 0.0f) || (Tiny(d.x) && Tiny(d.z));
  // Heading 0 looks along -z, and a direction along -x gives +pi/2. Straight up or down has no
  // heading, so 0 is used.
  pOut->y = bFlat ? 0.0f : std::atan2(-d.x, -d.z);
  pOut->z = 0.0f;
}

// Going through quaternions keeps the result a pure rotation, which blending the matrix elements
// would not.
void InterpolateRotation(const zylib::Matrix34& a, const zylib::Matrix34& b, float t, zylib::Matrix34* pOut) {
  const Vector4 q = zylib::QuaternionSlerp(zylib::RotationMatrixToQuaternion(a), zylib::RotationMatrixToQuaternion(b), t);
  zylib::QuaternionToMatrix34(pOut, q);
}

float CubicBezier1(float t, const float* pControl) {
  if (!pControl) return 0.0f;
  return Bezier(Clamp(t, 0.0f, 1.0f), pControl[0], pControl[1], pControl[2], pControl[3]);
}

void CubicBezier3(Vector4* pOut, float t, const Vector4* pControl, bool bAdd) {
  if (!pOut || !pControl) return;
  float w[4];
  Weights(Clamp(t, 0.0f, 1.0f), w);
  // Summed in a local, so pOut may be one of the control points. Adding leaves pOut's w alone,
  // while overwriting sets it to 0.
  Vector4 s = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int32_t n = 0; n < 4; ++n) s = AddScaled(s, pControl[n], w[n]);
  if (bAdd) {
    pOut->x += s.x;
    pOut->y += s.y;
    pOut->z += s.z;
  } else {
    *pOut = {s.x, s.y, s.z, 0.0f};
  }
}

// Three ease curves from 0 to 1 in one call, with t not clamped. At t = 0.5 they give about 0.166,
// 0.5 and 0.875: a late rise, a symmetric one and an early one.
void EaseCurves(Vector4* pOut, float t) {
  *pOut = {Bezier(t, 0.0f, 0.01f, 0.1f, 1.0f), Bezier(t, 0.0f, 0.01f, 0.99f, 1.0f),
           Bezier(t, 0.0f, 0.999998f, 0.999999f, 1.0f), 0.0f};
}

void CubicBezierPoint(Vector4* pOut, const Vector4& p0, const Vector4& p1, const Vector4& p2, const Vector4& p3,
                      float t) {
  float w[4];
  Weights(t, w);
  Vector4 s = AddScaled({0.0f, 0.0f, 0.0f, 0.0f}, p0, w[0]);
  s = AddScaled(s, p1, w[1]);
  s = AddScaled(s, p2, w[2]);
  *pOut = AddScaled(s, p3, w[3]);
}

// The derivative by t, not by seconds: its weights sum to 0, and at t = 0 it is 3 (p1 - p0). For a
// velocity, divide by the segment's duration.
void CubicBezierTangent(Vector4* pOut, const Vector4& p0, const Vector4& p1, const Vector4& p2, const Vector4& p3,
                        float t) {
  const float u = 1.0f - t;
  Vector4 s = AddScaled({0.0f, 0.0f, 0.0f, 0.0f}, p0, -3.0f * u * u);
  s = AddScaled(s, p1, 3.0f * u * (1.0f - 3.0f * t));
  s = AddScaled(s, p2, -3.0f * t * (3.0f * t - 2.0f));
  *pOut = AddScaled(s, p3, 3.0f * t * t);
}

void HermiteSegment(Vector4* pPosition, zylib::EulerAngles* pRotation, float fTime, float t0, float t1,
                    const Vector4& p0, const Vector4& p3, const zylib::EulerAngles& a, const zylib::EulerAngles& b,
                    const Vector4& v0, const Vector4& v3) {
  const float f = SegmentFraction(fTime, t0, t1);
  if (f == 0.0f) {
    *pPosition = p0;
    *pRotation = a;
    return;
  }
  // A cubic Bezier leaves its first point at three times the first control offset, so a third of
  // the duration times the velocity makes the path start at v0 and arrive at v3. Over 1.5 s, a
  // speed of 2 puts the control point 1 unit away.
  const float e3 = (t1 - t0) / 3.0f;
  CubicBezierPoint(pPosition, p0, AddScaled(p0, v0, e3), AddScaled(p3, v3, -e3), p3, f);
  Interpolate(pRotation, a, b, f);
}

void HermiteSegmentAuto(Vector4* pPosition, zylib::EulerAngles* pRotation, float fTime, float t0, float t1,
                        const Vector4& p0, const Vector4& p3, const zylib::EulerAngles& a,
                        const zylib::EulerAngles& b, const Vector4* pPrevious, const Vector4* pNext) {
  const float f = SegmentFraction(fTime, t0, t1);
  if (f == 0.0f) {
    *pPosition = p0;
    *pRotation = a;
    return;
  }
  // Without a neighbour the segment's own end stands in, and that control point falls on the
  // straight line between p0 and p3.
  const Vector4& previous = pPrevious ? *pPrevious : p0;
  const Vector4& next = pNext ? *pNext : p3;
  const float l3 = Sub3(p3, p0).Length3() / 3.0f;
  // The tangent at each end runs parallel to the line between the points on either side of it, so
  // two consecutive segments meet without a kink. Handles are a third of the chord long.
  const Vector4 c1 = AddScaled(p0, Direction(Sub3(p3, previous)), l3);
  const Vector4 c2 = AddScaled(p3, Direction(Sub3(next, p0)), -l3);
  CubicBezierPoint(pPosition, p0, c1, c2, p3, f);
  Interpolate(pRotation, a, b, f);
}

// The output is a whenever the time lies outside the segment, even after t1, so callers need the
// result to tell. It is written first, so pOut must not be b. Inside a segment of positive length,
// w comes from b unblended.
bool LerpSegment(Vector4* pOut, float fTime, float t0, float t1, const Vector4& a, const Vector4& b) {
  *pOut = a;
  if (fTime < t0 || fTime > t1) return false;
  const float e = t1 - t0;
  if (e <= 0.0f) return true;
  const float u = Clamp((fTime - t0) / e, 0.0f, 1.0f);
  *pOut = {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u, b.w};
  return true;
}

void CameraSwayState::Step(CameraSwayState* s, float fPeriod, float fAmplitude, float fDelta) {
  if (!s || std::fabs(fPeriod) < zylib::kTinyThreshold) return;
  const float a = fAmplitude;
  // A swing has run its period: the old target becomes the start, and a new one is drawn within
  // the amplitude on x and y. For a = 0.5, a draw of 0 gives -0.5 and 32767 gives 0.5.
  if (fPeriod < s->fTimer) {
    s->fTimer = 0.0f;
    s->vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
    s->vStart = s->vTarget;
    const float r1 = static_cast<float>(ORV::CrtRand());
    const float r2 = static_cast<float>(ORV::CrtRand());
    s->vTarget = {r1 * 2.0f * a / 32767.0f - a, r2 * 2.0f * a / 32767.0f - a, 0.0f, 0.0f};
  }
  const float f = Clamp(s->fTimer / fPeriod, 0.0f, 1.0f);
  const Vector4 d = Sub3(s->vTarget, s->vStart);
  // Speeds up for the first 65% of the period, then brakes twice as hard. For a period of 2 and a
  // distance of 1 the velocity gains 1.3 and loses 1.4, so it ends near rest before the next swing
  // resets it.
  if (f < 0.65f) {
    s->vVelocity.x += d.x * fDelta;
    s->vVelocity.y += d.y * fDelta;
  } else {
    s->vVelocity.x -= 2.0f * d.x * fDelta;
    s->vVelocity.y -= 2.0f * d.y * fDelta;
  }
  s->vVelocity.z = 0.0f;
  // The output carries on from its last value rather than jumping to the start point, so a new
  // swing causes no step.
  s->vOutput.x = Clamp(s->vOutput.x + s->vVelocity.x * fDelta, -a, a);
  s->vOutput.y = Clamp(s->vOutput.y + s->vVelocity.y * fDelta, -a, a);
  s->vOutput.z = 0.0f;
  s->vOutput.w = 0.0f;
  s->fTimer += fDelta;
}
