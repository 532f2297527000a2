// Poses, Euler angles and quaternions (radians).
#pragma once

#include "core/math/Matrix.h"

namespace zylib {

// M = Rz(roll) x Rx(pitch) x Ry(yaw).
struct EulerAngles {
  float pitch, yaw, roll;
};

class CZyLocator {
 public:
  CZyLocator();
  CZyLocator(const CZyLocator& o);
  CZyLocator& operator=(const CZyLocator& o) = default;
  virtual ~CZyLocator();

  const Matrix34& GetMatrix() const { return m_mtxRotation; }
  Matrix34& GetMatrix() { return m_mtxRotation; }
  const Vector4& GetPosition() const { return m_vPosition; }
  Vector4& GetPosition() { return m_vPosition; }

  // rotation := R(angle) x rotation.
  void RotateX(float angle);
  void RotateY(float angle);
  void RotateZ(float angle);
  void SetRotation(const Matrix34& m) { m_mtxRotation = m; }
  void Assign(const CZyLocator& o);

  // Identity rotation; position xyz set, its w kept.
  void ResetAt(float x, float y, float z);
  void SetIdentity() { ResetAt(0.0f, 0.0f, 0.0f); }
  // atan2(forward.x, forward.z); 0 when both are below 2^-16 in magnitude.
  float GetHeading() const;

  float GetRoll() const;
  float GetPitch() const;
  void GetEulerAngles(EulerAngles* out) const;

  // A new locator has an all-zero rotation (not the identity) and position (0, 0, 0, 1).
  Matrix34 m_mtxRotation;
  Vector4 m_vPosition;
};

void MatrixRotationYXZ(Matrix34* out, const EulerAngles& angles);
void MatrixToEulerAngles(EulerAngles* out, const Matrix34& m);
// The same extraction on an object's 4x4 transform (rows 0 to 2).
void MatrixToEulerAnglesClamped(EulerAngles* out, const Matrix44& transform);

Vector4 QuaternionSlerp(const Vector4& a, const Vector4& b, float t);
Vector4 QuaternionSlerpNormalized(const Vector4& a, const Vector4& b, float t);
// axisAngle.xyz the axis, w the angle.
void QuaternionFromAxisAngle(Vector4* out, const Vector4& axisAngle);
Vector4 QuaternionInverse(const Vector4& q);

// Rotation turning from towards to by clamp(t, 0, 1) of the angle between them (unit vectors).
void MatrixRotateTowards(Matrix34* out, const Vector4& from, const Vector4& to, float t);
// Rows normalised, their w 0; position = row 3 with w 0.
void MatrixDecompose(const Matrix44& m, Matrix34* rotation, Vector4* position);

// Direction of a keyframed cubic position curve at time (not normalised, w = 0).
void KeyframeTangent(Vector4* out, float time, float t0, float t1, const Vector4& p0, const Vector4& p1,
                     const Vector4& vel0, const Vector4& vel1);

}  // namespace zylib
