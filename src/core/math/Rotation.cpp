/*
 * Converts between directions, Euler angles, quaternions and rotation rows, and adds small
 * geometry tests and matrix inverses. Euler interpolation goes through quaternions and a matrix,
 * then back to angles. The functions keep no state and write only to their out parameters or the
 * matrix passed in. Most expect unit or orthogonal input, as noted at each one.
 */
#include "core/math/Rotation.h"

#include <algorithm>
#include <cmath>

namespace zylib {
namespace {

inline bool Tiny(float v) { return std::fabs(v) < kTinyThreshold; }
inline Vector4 Sub(const Vector4& a, const Vector4& b) { return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
inline bool Same3(const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool Bad(float v) { return std::isnan(v) || std::isinf(v); }

// Hamilton product a * b (b applied first).
Vector4 QMul(const Vector4& a, const Vector4& b) {
  return Vector4{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                 a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

}  // namespace

float CalcVectorAngle(const Vector4& a, const Vector4& b) {
  Vector4 na = a, nb = b;
  na.w = nb.w = 0.0f;
  if (!na.IsZero3()) na.Normalize3();
  if (!nb.IsZero3()) nb.Normalize3();
  // Rounding can push the dot product of unit vectors just past 1, where acos returns NaN, hence
  // the clamp. A tiny vector is not normalised, so its dot product is near 0 and the angle comes
  // out near pi/2.
  return std::acos(std::clamp(na.Dot3(nb), -1.0f, 1.0f));
}

void DirectionToEuler(EulerAngles* out, const Vector4& d) {
  out->roll = 0.0f;
  // A vertical direction has no heading, so yaw is set to 0 and only the pitch below carries the
  // direction.
  if (Tiny(d.x) && Tiny(d.z)) {
    out->yaw = 0.0f;
  } else {
    Vector4 h{d.x, 0.0f, d.z, 0.0f};
    h.Normalize3();
    const float yaw = VectorAngleBetween(h, Vector4{0, 0, 1, 0});
    out->yaw = d.x < 0.0f ? -yaw : yaw;
  }
  if (Tiny(d.x) && Tiny(d.y) && Tiny(d.z)) {
    out->pitch = 0.0f;
    return;
  }
  // Turned by the yaw into the Y-Z plane: (0, y, horizontal length).
  Vector4 v{0.0f, d.y, std::sqrt(d.x * d.x + d.z * d.z), 0.0f};
  v.Normalize3();
  const float pitch = VectorAngleBetween(v, Vector4{0, 0, 1, 0});
  // Positive pitch turns +Z downwards, so an upward direction needs a negative one: (0, 1, 0)
  // gives -pi/2.
  out->pitch = d.y > 0.0f ? -pitch : pitch;
}

float HeadingAngleXZ(const Vector4& from, const Vector4& to) {
  const float dx = to.x - from.x, dz = to.z - from.z;
  if (Tiny(dx) && Tiny(dz)) return 0.0f;
  const float len = std::sqrt(dx * dx + dz * dz);
  float a = std::acos(std::clamp(dz / len, -1.0f, 1.0f));
  if (dx < 0.0f) a = -a;
  // The length test above prevents 0 / 0; this one turns NaN coordinates into 0.
  return std::isnan(a) ? 0.0f : a;
}

Vector4 EulerToQuaternion(const EulerAngles& e) {
  // Row vectors: v x Rz x Rx x Ry applies roll, then pitch, then yaw.
  const Vector4 qz{0.0f, 0.0f, std::sin(e.roll * 0.5f), std::cos(e.roll * 0.5f)};
  const Vector4 qx{std::sin(e.pitch * 0.5f), 0.0f, 0.0f, std::cos(e.pitch * 0.5f)};
  const Vector4 qy{0.0f, std::sin(e.yaw * 0.5f), 0.0f, std::cos(e.yaw * 0.5f)};
  return QMul(qy, QMul(qx, qz));
}

// Expects a unit quaternion; another length gives rows that are not orthonormal. A yaw of pi/2, q
// = (0, 0.707, 0, 0.707), makes row 2 (1, 0, 0), so +Z turns to +X.
void QuaternionToMatrix34(Matrix34* out, const Vector4& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  out->row[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0};
  out->row[1] = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0};
  out->row[2] = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0};
}

Vector4 RotationMatrixToQuaternion(const Matrix34& m) {
  const Vector4& r0 = m.row[0];
  const Vector4& r1 = m.row[1];
  const Vector4& r2 = m.row[2];
  const float trace = r0.x + r1.y + r2.z;
  float x, y, z, w;
  // Each branch takes the root for a component known to be large, so the divisor s stays away from
  // zero. A half turn about Y has diagonal (-1, 1, -1): the trace is -1, the third branch gives s
  // = 4, y = 1 and w = 0.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
    w = 0.25f * s;
    x = (r1.z - r2.y) / s;
    y = (r2.x - r0.z) / s;
    z = (r0.y - r1.x) / s;
  } else if (r0.x > r1.y && r0.x > r2.z) {
    const float s = std::sqrt(1.0f + r0.x - r1.y - r2.z) * 2.0f;  // 4x
    x = 0.25f * s;
    w = (r1.z - r2.y) / s;
    y = (r0.y + r1.x) / s;
    z = (r0.z + r2.x) / s;
  } else if (r1.y > r2.z) {
    const float s = std::sqrt(1.0f + r1.y - r0.x - r2.z) * 2.0f;  // 4y
    y = 0.25f * s;
    w = (r2.x - r0.z) / s;
    x = (r0.y + r1.x) / s;
    z = (r1.z + r2.y) / s;
  } else {
    const float s = std::sqrt(1.0f + r2.z - r0.x - r1.y) * 2.0f;  // 4z
    z = 0.25f * s;
    w = (r0.y - r1.x) / s;
    x = (r0.z + r2.x) / s;
    y = (r1.z + r2.y) / s;
  }
  const float len = std::sqrt(x * x + y * y + z * z + w * w);
  // q and -q are the same rotation, so the sign is chosen to keep w from being negative.
  const float k = (w < 0.0f ? -1.0f : 1.0f) / (len > 0.0f ? len : 1.0f);
  return Vector4{x * k, y * k, z * k, w * k};
}

void InterpolateEuler(EulerAngles* out, const EulerAngles& a, const EulerAngles& b, float t) {
  const Vector4 qa = EulerToQuaternion(a);
  Vector4 qb = EulerToQuaternion(b);
  float dot = qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w;
  // Negating one quaternion keeps its rotation but makes the blend take the shorter way round.
  if (dot < 0.0f) {
    qb = Vector4{-qb.x, -qb.y, -qb.z, -qb.w};
    dot = -dot;
  }
  Vector4 q = qa;
  const float s2 = 1.0f - dot * dot;
  // For equal rotations sin(theta) would be 0, so qa is kept as the result. Otherwise, yaw 0 to
  // pi/2 at t = 0.5 has theta = pi/4 and both weights about 0.541, which gives yaw pi/4.
  if (s2 > 0.0f) {
    const float theta = std::atan2(std::sqrt(s2), dot);
    const float inv = 1.0f / std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) * inv, wb = std::sin(t * theta) * inv;
    q = Vector4{qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb, qa.w * wa + qb.w * wb};
  }
  Matrix34 m;
  QuaternionToMatrix34(&m, q);
  MatrixToEulerAngles(out, m);
}

float IntersectSegmentPlane(const Vector4& start, const Vector4& end, const Vector4& normal,
                            const Vector4& point, Vector4* out) {
  constexpr float kMiss = -1.0f / 1024.0f;
  const float e = normal.Dot3(Sub(start, point));
  if (e < 0.0f) return kMiss;
  const Vector4 se = Sub(start, end);
  const float o = normal.Dot3(se);
  if (o == 0.0f) return kMiss;
  // e is the start's distance from the plane and o the distance lost on the way to end. k is not
  // limited to 0..1: heights 3 and 1 above the plane give 3 / 2 = 1.5, a crossing beyond end, so
  // callers must check the range.
  const float k = e / o;
  *out = Vector4{start.x - k * se.x, start.y - k * se.y, start.z - k * se.z, 0.0f};
  return k;
}

bool IsPointInBox(const Vector4& point, const Vector4& p0, const Vector4& p1, const Vector4& p2,
                  const Vector4& p3, float height) {
  // p0-p3 and p1-p2 are the diagonals. A collapsed edge pair or diagonal leaves no usable axis to
  // normalise.
  if ((Same3(p0, p1) && Same3(p2, p3)) || (Same3(p0, p2) && Same3(p1, p3)) || Same3(p0, p3) || Same3(p1, p2))
    return false;
  Vector4 c{(p0.x + p1.x + p2.x + p3.x) * 0.25f, (p0.y + p1.y + p2.y + p3.y) * 0.25f,
            (p0.z + p1.z + p2.z + p3.z) * 0.25f, 0.0f};
  // The box rises from the mean corner height: corners at y = 2 with height 4 put the centre at 4
  // and accept y from 2 to 6.
  c.y = height < 0.0f ? 0.0f : c.y + height * 0.5f;
  // Two adjacent edges meeting at p2 serve as the box axes, so the corners must form a rectangle
  // for the half-length tests to be exact.
  Vector4 a0 = Sub(p2, p0), a1 = Sub(p2, p3);
  const float h0 = a0.Length3() * 0.5f, h1 = a1.Length3() * 0.5f;
  a0.Normalize3();
  a1.Normalize3();
  const Vector4 off = Sub(point, c);
  if (std::fabs(off.Dot3(a0)) > h0 || std::fabs(off.Dot3(a1)) > h1) return false;
  if (height >= 0.0f && std::fabs(off.y) > height * 0.5f) return false;
  return true;
}

void NormalizeRows3x3(Matrix34* m) {
  for (auto& r : m->row) {
    // Every row needs a non-zero length; a zero row would become NaN.
    const float inv = 1.0f / r.Length3();
    r.x *= inv;
    r.y *= inv;
    r.z *= inv;
  }
}

void InvertRigidToMatrix44(Matrix44* out, const CZyLocator& l) {
  const Matrix34& r = l.m_mtxRotation;
  const Vector4& p = l.m_vPosition;
  out->row[0] = {r.row[0].x, r.row[1].x, r.row[2].x, 0};
  out->row[1] = {r.row[0].y, r.row[1].y, r.row[2].y, 0};
  out->row[2] = {r.row[0].z, r.row[1].z, r.row[2].z, 0};
  // The position is rotated by the transpose and negated, which is the inverse only when the rows
  // are unit length.
  out->row[3] = {-p.Dot3(r.row[0]), -p.Dot3(r.row[1]), -p.Dot3(r.row[2]), 1};
}

void InvertOrthogonalToMatrix44(Matrix44* out, const Matrix44& m) {
  float inv[3];
  // Dividing by the squared length undoes the scale twice, once for the row's own length and once
  // for the inverse: row (2, 0, 0) has inv 1/4 and yields 0.5. No row may be zero.
  for (int i = 0; i < 3; ++i) inv[i] = 1.0f / m.row[i].Dot3(m.row[i]);
  const Vector4& p = m.row[3];
  // Built in a local so that out may be the same matrix as m.
  Matrix44 o;
  for (int j = 0; j < 3; ++j) {
    o.row[j] = {m.At(0, j) * inv[0], m.At(1, j) * inv[1], m.At(2, j) * inv[2], 0};
  }
  o.row[3] = {-p.Dot3(m.row[0]) * inv[0], -p.Dot3(m.row[1]) * inv[1], -p.Dot3(m.row[2]) * inv[2], 1};
  *out = o;
}

// w is not tested.
bool IsInvalidVec3(const Vector4& v) { return Bad(v.x) || Bad(v.y) || Bad(v.z); }

bool IsInvalidMatrix3x3(const Matrix34& m) {
  for (const auto& r : m.row)
    if (IsInvalidVec3(r)) return true;
  return false;
}

}  // namespace zylib
