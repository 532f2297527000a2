// Row-vector matrices (v' = v x M, translation in row 3), 16-byte aligned rows.
#pragma once

#include "core/math/Vector.h"

namespace zylib {

// Three rotation rows X, Y, Z. Products treat the missing fourth row as zero.
struct alignas(16) Matrix34 {
  Vector4 row[3];

  void SetIdentity();
  void SetRotationX(float angle);
  void SetRotationY(float angle);
  void SetRotationZ(float angle);
  // axisAngle.xyz is the axis (normalised here), w the angle in radians.
  void SetAxisAngle(const Vector4& axisAngle);
  // this := B x A over the 3x3 part.
  void Multiply(const Matrix34& a, const Matrix34& b);
  // v.x * row0 + v.y * row1 + v.z * row2 (all four lanes).
  Vector4 RotateVector(const Vector4& v) const;
  void RotateVectorInPlace(Vector4* v) const;
  void RotateVectorTo(Vector4* out, const Vector4& v) const;
  // Inverse of the matrix extended by (0, 0, 0, 1), rows then scaled by 1 / determinant.
  void Invert();
  void SetElements(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                   float m21, float m22);
};

struct alignas(16) Matrix44 {
  Vector4 row[4];

  float& At(int r, int c) { return (&row[r].x)[c]; }
  float At(int r, int c) const { return (&row[r].x)[c]; }

  void SetZero();
  void SetIdentity();
  void Assign(const Matrix44& o) { *this = o; }
  // this := B x A.
  void Multiply(const Matrix44& a, const Matrix44& b);
  // this := A x this.
  void PreMultiply(const Matrix44& a);
  // Cofactor inverse; the determinant goes to all four lanes of *det. No zero test.
  static void Inverse(Matrix44* out, Vector4* det, const Matrix44& src);
  // In place; left unchanged when |determinant| < 2^-16.
  void Invert();
  // v := v x M.
  void TransformVector4(Vector4* v) const;
  // out := v.x r0 + v.y r1 + v.z r2 + r3 (v's w is taken as 1).
  void TransformPoint(const Vector4& v, Vector4* out) const;
  void SetRotationTranslation(const Matrix34& rot, float x, float y, float z);
  void SetRotationTranslationV(const Matrix34& rot, const Vector4& pos);
};
static_assert(sizeof(Matrix44) == 64);

// Rows of the rotation about axis.xyz (normalised; zero axis gives zero rows) by axis.w radians.
void AxisAngleToRows(Matrix34* out, const Vector4& axisAngle);
// Rotation rows of the unit quaternion q = (x, y, z, w), each with w 0.
void QuaternionToRows(const Vector4& q, Vector4* r0, Vector4* r1, Vector4* r2);
// The same with r3 = (0, 0, 0, 1).
void QuaternionToMatrix44Rows(const Vector4& q, Vector4* r0, Vector4* r1, Vector4* r2, Vector4* r3);
// Right-handed turn by angle about the unit axis (axis.w not read); row 3 = (0, 0, 0, 1).
void AxisAngleMatrix(const Vector4& axis, float angle, Matrix44* out);
// The same with the axis passed through Normalize4 first.
void AxisAngleMatrixN(const Vector4& axis, float angle, Matrix44* out);
// destination := B x source through an aligned temporary (source and destination may alias).
void MultiplyRotationMatrix(const Matrix34& source, Matrix34* destination, const Matrix34& b);

}  // namespace zylib
