/*
 * Holds a pose as rotation rows plus a position, and converts between rotation rows, Euler angles
 * and quaternions. A turn is multiplied on the left, so for row vectors it acts before the
 * rotation already held, about the locator's own axes. MatrixRotationYXZ composes yaw, pitch and
 * roll that way, and the extraction functions read them back from row 2 and the y lanes. The
 * quaternion and keyframe functions keep no state.
 */
#include "core/math/Locator.h"

#include <algorithm>
#include <cmath>

namespace zylib {
namespace {

inline bool Tiny(float v) { return std::fabs(v) < kTinyThreshold; }

// With both arguments near zero the angle would be rounding noise. This happens at a pitch of 90
// degrees, where yaw and roll both come out as 0.
inline float Atan2OrZero(float y, float x) { return (Tiny(y) && Tiny(x)) ? 0.0f : std::atan2(y, x); }

inline Vector4 Scale(const Vector4& v, float s) { return Vector4{v.x * s, v.y * s, v.z * s, v.w * s}; }
inline Vector4 Add(const Vector4& a, const Vector4& b) {
  return Vector4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

// Normalises four lanes; zero stays zero, an infinite length gives all NaN.
Vector4 NormalizeAllLanes(const Vector4& v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
  if (len == 0.0f) return v;
  // Scaling by 1 / inf would turn finite lanes into 0 and only the infinite ones into NaN.
  if (std::isinf(len)) return Vector4{NAN, NAN, NAN, NAN};
  return Scale(v, 1.0f / len);
}

}  // namespace

// RotateX, RotateY and RotateZ turn a zero rotation into zero again, so ResetAt, SetRotation or
// Assign has to come first.
CZyLocator::CZyLocator() : m_mtxRotation{}, m_vPosition{0.0f, 0.0f, 0.0f, 1.0f} {}

CZyLocator::CZyLocator(const CZyLocator& o) = default;

CZyLocator::~CZyLocator() = default;

void CZyLocator::RotateX(float angle) {
  Matrix34 r;
  r.SetRotationX(angle);
  m_mtxRotation.Multiply(m_mtxRotation, r);
}

void CZyLocator::RotateY(float angle) {
  Matrix34 r;
  r.SetRotationY(angle);
  m_mtxRotation.Multiply(m_mtxRotation, r);
}

void CZyLocator::ResetAt(float x, float y, float z) {
  m_mtxRotation.SetIdentity();
  m_vPosition.x = x;
  m_vPosition.y = y;
  m_vPosition.z = z;
}

float CZyLocator::GetHeading() const {
  const Vector4& f = m_mtxRotation.row[2];
  if (std::fabs(f.x) < kTinyThreshold && std::fabs(f.z) < kTinyThreshold) return 0.0f;
  return std::atan2(f.x, f.z);
}

void CZyLocator::RotateZ(float angle) {
  Matrix34 r;
  r.SetRotationZ(angle);
  m_mtxRotation.Multiply(m_mtxRotation, r);
}

void CZyLocator::Assign(const CZyLocator& o) {
  m_mtxRotation = o.m_mtxRotation;
  m_vPosition = o.m_vPosition;
}

float CZyLocator::GetRoll() const { return Atan2OrZero(m_mtxRotation.row[0].y, m_mtxRotation.row[1].y); }

float CZyLocator::GetPitch() const { return -std::asin(std::clamp(m_mtxRotation.row[2].y, -1.0f, 1.0f)); }

void CZyLocator::GetEulerAngles(EulerAngles* out) const { MatrixToEulerAngles(out, m_mtxRotation); }

void MatrixRotationYXZ(Matrix34* out, const EulerAngles& a) {
  Matrix34 r;
  out->SetRotationY(a.yaw);
  r.SetRotationX(a.pitch);
  // Multiply puts its second argument on the left, giving Rx x Ry here and Rz x Rx x Ry below: a
  // vector is rolled first and yawed last.
  out->Multiply(*out, r);
  r.SetRotationZ(a.roll);
  out->Multiply(*out, r);
}

void MatrixToEulerAngles(EulerAngles* out, const Matrix34& m) {
  // Row 2 is (cos p sin y, -sin p, cos p cos y). The clamp keeps a value rounded just past 1 from
  // making asin return NaN.
  out->pitch = -std::asin(std::clamp(m.row[2].y, -1.0f, 1.0f));
  out->yaw = Atan2OrZero(m.row[2].x, m.row[2].z);
  out->roll = Atan2OrZero(m.row[0].y, m.row[1].y);
}

// Rows are not normalised here. With a scale of 2, a pitch of 30 degrees has row[2].y = -1 and
// reads as 90.
void MatrixToEulerAnglesClamped(EulerAngles* out, const Matrix44& t) {
  Matrix34 m;
  m.row[0] = t.row[0];
  m.row[1] = t.row[1];
  m.row[2] = t.row[2];
  MatrixToEulerAngles(out, m);
}

Vector4 QuaternionSlerp(const Vector4& a, const Vector4& b, float t) {
  float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  float sign = 1.0f;
  // q and -q are the same rotation; flipping b takes the shorter arc.
  if (c < 0.0f) {
    sign = -1.0f;
    c = -c;
  }
  float wa, wb;
  // Close to c = 1, sin(theta) nears 0 and the division loses precision, so plain linear weights
  // take over. At c = 0 and t = 0.5 both weights are 0.7071.
  if (c < 0.99999f) {
    const float theta = std::atan2(std::sqrt(1.0f - c * c), c);
    const float inv = 1.0f / std::sin(theta);
    wa = std::sin((1.0f - t) * theta) * inv;
    wb = std::sin(t * theta) * inv;
  } else {
    wa = 1.0f - t;
    wb = t;
  }
  return Add(Scale(a, wa), Scale(b, wb * sign));
}

Vector4 QuaternionSlerpNormalized(const Vector4& a, const Vector4& b, float t) {
  return NormalizeAllLanes(QuaternionSlerp(a, b, t));
}

void QuaternionFromAxisAngle(Vector4* out, const Vector4& axisAngle) {
  Vector4 axis = NormalizeAllLanes(Vector4{axisAngle.x, axisAngle.y, axisAngle.z, 0.0f});
  const float h = axisAngle.w * 0.5f;
  const float s = std::sin(h);
  *out = Vector4{axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

Vector4 QuaternionInverse(const Vector4& q) {
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // A quaternion of almost no length has no inverse; zero is returned instead of dividing.
  if (n <= 1.1920929e-7f) return Vector4{0, 0, 0, 0};
  const float r = 1.0f / n;
  return Vector4{-q.x * r, -q.y * r, -q.z * r, q.w * r};
}

void MatrixRotateTowards(Matrix34* out, const Vector4& from, const Vector4& to, float t) {
  Vector4 axis;
  axis.Cross(from, to);
  // Equal or exactly opposite directions have a zero cross product, which names no axis.
  if (axis.IsZero3()) {
    out->SetIdentity();
    return;
  }
  // The length of the cross product does not matter, since AxisAngleToRows normalises the axis; w
  // carries the angle.
  axis.w = VectorAngleBetween(from, to) * std::clamp(t, 0.0f, 1.0f);
  AxisAngleToRows(out, axis);
}

void MatrixDecompose(const Matrix44& m, Matrix34* rotation, Vector4* position) {
  for (int i = 0; i < 3; ++i) {
    Vector4 r = m.row[i];
    r.w = 0.0f;
    // Scale is divided out and not reported. Rows must be non-zero, as there is no guard.
    const float inv = 1.0f / r.Length3();
    rotation->row[i] = Vector4{r.x * inv, r.y * inv, r.z * inv, 0.0f};
  }
  *position = m.row[3];
  position->w = 0.0f;
}

void KeyframeTangent(Vector4* out, float time, float t0, float t1, const Vector4& p0, const Vector4& p1,
                     const Vector4& vel0, const Vector4& vel1) {
  const float span = t1 - t0;
  float u = span > 0.0f ? (time - t0) / span : 0.0f;
  // Here the result is vel0 at unit length, while the path below returns the derivative by u,
  // which is span times the velocity. Compare directions, not lengths.
  if (span <= 0.0f || u == 0.0f) {
    Vector4 v = vel0;
    v.w = 0.0f;
    if (!v.IsZero3()) v.Normalize3();
    *out = v;
    return;
  }
  u = std::clamp(u, 0.0f, 1.0f);
  const Vector4 c1 = Add(p0, Scale(vel0, span / 3.0f));
  const Vector4 c2 = Add(p1, Scale(vel1, -span / 3.0f));
  const float v = 1.0f - u;
  // Derivatives of the cubic Bernstein weights; they sum to 0. For p0 = 0, p1 = 6, both velocities
  // 2 and span 3, the inner points are 2 and 4, and u = 0.5 gives -1.5 + 3 + 4.5 = 6, that is 3 x
  // 2.
  const float k0 = -3.0f * v * v, k1 = 3.0f * v * (1.0f - 3.0f * u), k2 = 3.0f * u * (2.0f - 3.0f * u),
              k3 = 3.0f * u * u;
  Vector4 r = Add(Add(Scale(p0, k0), Scale(c1, k1)), Add(Scale(c2, k2), Scale(p1, k3)));
  r.w = 0.0f;
  *out = r;
}

}  // namespace zylib
