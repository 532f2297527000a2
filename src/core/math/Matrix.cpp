/*
 * Implements the 3x3 rotation and 4x4 transform arithmetic, along with the builders that turn
 * axis-angle pairs and quaternions into rows. Vectors are rows multiplied from the left, so in a
 * product B x A the factor B acts first. Both Multiply methods take A as the first argument and B
 * as the second, the reverse of the written product. Results are assembled in temporaries where an
 * operand may be the destination. Matrix34::Invert and Matrix44::Invert both go through the
 * cofactor routine Matrix44::Inverse, which leaves judging the determinant to its caller.
 */
#include "core/math/Matrix.h"

#include <cmath>

namespace zylib {
namespace {

inline Vector4 Scale(const Vector4& v, float s) { return Vector4{v.x * s, v.y * s, v.z * s, v.w * s}; }
inline Vector4 Add(const Vector4& a, const Vector4& b) {
  return Vector4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline float Lane(const Vector4& v, int i) { return (&v.x)[i]; }

}  // namespace

void Matrix34::SetIdentity() {
  row[0] = {1, 0, 0, 0};
  row[1] = {0, 1, 0, 0};
  row[2] = {0, 0, 1, 0};
}

// Positive angles turn Y towards Z: at 90 degrees row 1 is (0, 0, 1). SetRotationY likewise turns
// Z towards X, and SetRotationZ turns X towards Y.
void Matrix34::SetRotationX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  row[0] = {1, 0, 0, 0};
  row[1] = {0, c, s, 0};
  row[2] = {0, -s, c, 0};
}

void Matrix34::SetRotationY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  row[0] = {c, 0, -s, 0};
  row[1] = {0, 1, 0, 0};
  row[2] = {s, 0, c, 0};
}

void Matrix34::SetRotationZ(float a) {
  const float c = std::cos(a), s = std::sin(a);
  row[0] = {c, s, 0, 0};
  row[1] = {-s, c, 0, 0};
  row[2] = {0, 0, 1, 0};
}

void Matrix34::SetAxisAngle(const Vector4& axisAngle) { AxisAngleToRows(this, axisAngle); }

void Matrix34::Multiply(const Matrix34& a, const Matrix34& b) {
  // Callers pass the destination as an operand, as CZyLocator::RotateX does, and writing rows
  // directly would corrupt the later ones. Each row of b is carried through a; b's w lanes are not
  // read, while a's w lanes are combined into the result.
  Matrix34 t;
  for (int i = 0; i < 3; ++i) {
    t.row[i] = Add(Add(Scale(a.row[0], b.row[i].x), Scale(a.row[1], b.row[i].y)), Scale(a.row[2], b.row[i].z));
  }
  *this = t;
}

// v.w is ignored. The result's w comes from the rows' w lanes, so it is 0 when those are 0.
Vector4 Matrix34::RotateVector(const Vector4& v) const {
  return Add(Add(Scale(row[0], v.x), Scale(row[1], v.y)), Scale(row[2], v.z));
}

void Matrix34::RotateVectorInPlace(Vector4* v) const { *v = RotateVector(*v); }

void Matrix34::RotateVectorTo(Vector4* out, const Vector4& v) const { *out = RotateVector(v); }

void Matrix34::Invert() {
  Matrix44 m;
  m.row[0] = row[0];
  m.row[1] = row[1];
  m.row[2] = row[2];
  // With this last row the 4x4 determinant equals that of the 3x3 part.
  m.row[3] = {0, 0, 0, 1};
  Matrix44 inv;
  Vector4 det;
  Matrix44::Inverse(&inv, &det, m);
  const float s = 1.0f / det.x;
  for (int i = 0; i < 3; ++i) row[i] = Scale(inv.row[i], s);
}

void Matrix34::SetElements(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                           float m21, float m22) {
  row[0] = {m00, m01, m02, 0};
  row[1] = {m10, m11, m12, 0};
  row[2] = {m20, m21, m22, 0};
}

void Matrix44::SetZero() {
  for (auto& r : row) r = {0, 0, 0, 0};
}

void Matrix44::SetIdentity() {
  row[0] = {1, 0, 0, 0};
  row[1] = {0, 1, 0, 0};
  row[2] = {0, 0, 1, 0};
  row[3] = {0, 0, 0, 1};
}

void Matrix44::Multiply(const Matrix44& a, const Matrix44& b) {
  Matrix44 t;
  for (int i = 0; i < 4; ++i) {
    const Vector4& br = b.row[i];
    t.row[i] = Add(Add(Scale(a.row[0], br.x), Scale(a.row[1], br.y)), Add(Scale(a.row[2], br.z), Scale(a.row[3], br.w)));
  }
  *this = t;
}

// Multiply places its second argument on the left, hence the swapped order.
void Matrix44::PreMultiply(const Matrix44& a) { Multiply(*this, a); }

void Matrix44::Inverse(Matrix44* out, Vector4* det, const Matrix44& src) {
  // Element (r, c) is m[4 * r + c]; this relies on the rows being contiguous floats.
  const float* m = &src.row[0].x;
  // Cofactors are stored already transposed, so inv[1] belongs to m[4]. Since src is fully read
  // before out is written, out may be src itself. For diag(2, 2, 2, 1), inv[0] is 4 and the
  // determinant 8, giving 0.5.
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Expansion along the first column.
  const float d = m[0] * inv[0] + m[4] * inv[1] + m[8] * inv[2] + m[12] * inv[3];
  *det = Vector4{d, d, d, d};
  // A zero determinant makes this infinite and fills the output with infinities or NaN; callers
  // that can meet a singular matrix must look at *det.
  const float r = 1.0f / d;
  float* o = &out->row[0].x;
  for (int i = 0; i < 16; ++i) o[i] = inv[i] * r;
}

void Matrix44::Invert() {
  Matrix44 inv;
  Vector4 det;
  Inverse(&inv, &det, *this);
  // The test is on the determinant, which shrinks with the cube of a uniform scale: a scale of
  // 0.02 gives 0.000008, below 2^-16, and the matrix stays as it was. A NaN determinant passes the
  // test and the NaN result is stored.
  if (std::fabs(det.x) < kTinyThreshold) return;
  *this = inv;
}

void Matrix44::TransformVector4(Vector4* v) const {
  const Vector4 s = *v;
  *v = Add(Add(Scale(row[0], s.x), Scale(row[1], s.y)), Add(Scale(row[2], s.z), Scale(row[3], s.w)));
}

void Matrix44::TransformPoint(const Vector4& v, Vector4* out) const {
  // The copy lets out point at v. Row 3 is added unscaled, so translation applies in full whatever
  // v.w holds.
  const Vector4 s = v;
  *out = Add(Add(Scale(row[0], s.x), Scale(row[1], s.y)), Add(Scale(row[2], s.z), row[3]));
}

void Matrix44::SetRotationTranslation(const Matrix34& rot, float x, float y, float z) {
  for (int i = 0; i < 3; ++i) {
    row[i] = rot.row[i];
    // Clearing w keeps the last column at (0, 0, 0, 1) even if the rotation rows carry something
    // in their fourth lane.
    row[i].w = 0.0f;
  }
  row[3] = {x, y, z, 1.0f};
}

void Matrix44::SetRotationTranslationV(const Matrix34& rot, const Vector4& p) {
  SetRotationTranslation(rot, p.x, p.y, p.z);
}

void AxisAngleToRows(Matrix34* out, const Vector4& axisAngle) {
  // The w lane holds the angle and must not enter the axis.
  Vector4 a{axisAngle.x, axisAngle.y, axisAngle.z, 0.0f};
  const float len = a.Length3();
  if (len == 0.0f) {
    a = {0, 0, 0, 0};
  } else {
    // An infinite length gives all NaN through inf / inf, as intended.
    const float inv = 1.0f / len;
    a = {a.x * inv, a.y * inv, a.z * inv, 0.0f};
    // With inv = 0 the finite lanes would become 0; this sets all three to NaN. NaN fails the zero
    // test below, so it reaches the rows.
    if (std::isinf(len)) a = {NAN, NAN, NAN, 0.0f};
  }
  const float c = std::cos(axisAngle.w), s = std::sin(axisAngle.w), t = 1.0f - c;
  const float x = a.x, y = a.y, z = a.z;
  // Without this exit a zero axis would give cos(angle) times the identity, as it does in
  // AxisAngleMatrix.
  if (x == 0.0f && y == 0.0f && z == 0.0f) {
    out->row[0] = out->row[1] = out->row[2] = {0, 0, 0, 0};
    return;
  }
  // Row-vector form: v x R turns v about the axis by the angle.
  out->row[0] = {t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0};
  // For the Z axis and 90 degrees, c = 0 and s = t = 1, so row 0 is (0, 1, 0) and row 1 is (-1, 0,
  // 0), the same as SetRotationZ.
  out->row[1] = {t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0};
  out->row[2] = {t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0};
}

// Nothing is normalised here; a length other than 1 distorts the rows. Each term is a product of
// two components, so q and -q give the same rows. The quaternion (0, 0, 0.7071, 0.7071) gives row
// 0 = (0, 1, 0), a 90 degree turn about Z.
void QuaternionToRows(const Vector4& q, Vector4* r0, Vector4* r1, Vector4* r2) {
  // Local copies allow q to be one of the output rows.
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  *r0 = {1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z, 2.0f * x * z - 2.0f * w * y, 0.0f};
  *r1 = {2.0f * x * y - 2.0f * w * z, 1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z + 2.0f * w * x, 0.0f};
  *r2 = {2.0f * x * z + 2.0f * w * y, 2.0f * y * z - 2.0f * w * x, 1.0f - 2.0f * x * x - 2.0f * y * y, 0.0f};
}

void QuaternionToMatrix44Rows(const Vector4& q, Vector4* r0, Vector4* r1, Vector4* r2, Vector4* r3) {
  QuaternionToRows(q, r0, r1, r2);
  *r3 = {0.0f, 0.0f, 0.0f, 1.0f};
}

// The axis is used as given, so it must already have unit length.
void AxisAngleMatrix(const Vector4& axis, float angle, Matrix44* out) {
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  const float x = axis.x, y = axis.y, z = axis.z;
  out->row[0] = {c + t * x * x, t * x * y + s * z, t * x * z - s * y, 0.0f};
  out->row[1] = {t * x * y - s * z, c + t * y * y, t * y * z + s * x, 0.0f};
  out->row[2] = {t * x * z + s * y, t * y * z - s * x, c + t * z * z, 0.0f};
  out->row[3] = {0.0f, 0.0f, 0.0f, 1.0f};
}

void AxisAngleMatrixN(const Vector4& axis, float angle, Matrix44* out) {
  AxisAngleMatrix(Normalize4(axis), angle, out);
}

void MultiplyRotationMatrix(const Matrix34& source, Matrix34* destination, const Matrix34& b) {
  Matrix34 t;
  t.Multiply(source, b);
  *destination = t;
}

}  // namespace zylib
