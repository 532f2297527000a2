// Rotation and geometry helpers of the utility library (radians; tiny threshold 2^-16).
#pragma once

#include "core/math/Locator.h"

namespace zylib {

// Angle between a and b, each normalised unless all of its x, y, z are tiny.
float CalcVectorAngle(const Vector4& a, const Vector4& b);
// Yaw and pitch that point +Z along direction; roll 0.
void DirectionToEuler(EulerAngles* out, const Vector4& direction);
// Signed angle about the vertical axis from +Z to the horizontal direction from -> to.
float HeadingAngleXZ(const Vector4& from, const Vector4& to);
// Spherical interpolation of two Euler sets through quaternions (shortest arc).
void InterpolateEuler(EulerAngles* out, const EulerAngles& a, const EulerAngles& b, float t);
// Returns the segment parameter of the crossing and writes the point; -1/1024 (nothing written)
// when start is behind the plane or the segment runs parallel to it.
float IntersectSegmentPlane(const Vector4& start, const Vector4& end, const Vector4& normal,
                            const Vector4& point, Vector4* out);
// Point inside the box on the four corners and height (negative height: no vertical test).
bool IsPointInBox(const Vector4& point, const Vector4& p0, const Vector4& p1, const Vector4& p2,
                  const Vector4& p3, float height);
void NormalizeRows3x3(Matrix34* m);
// Inverse of a rigid pose: transposed rotation, row 3 = (-(p.X), -(p.Y), -(p.Z), 1).
void InvertRigidToMatrix44(Matrix44* out, const CZyLocator& locator);
// As above for orthogonal but scaled rows (a 4x4 transform with the position in row 3).
void InvertOrthogonalToMatrix44(Matrix44* out, const Matrix44& m);
bool IsInvalidVec3(const Vector4& v);
bool IsInvalidMatrix3x3(const Matrix34& m);

// Euler angles to quaternion and back, in the rotation order of EulerAngles.
Vector4 EulerToQuaternion(const EulerAngles& e);
void QuaternionToMatrix34(Matrix34* out, const Vector4& q);
// Three orthonormal rotation rows to the unit quaternion that QuaternionToMatrix34 turns back
// into them (w >= 0).
Vector4 RotationMatrixToQuaternion(const Matrix34& m);

}  // namespace zylib
