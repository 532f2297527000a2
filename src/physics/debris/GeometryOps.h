// Small vector, matrix and quaternion operations of the debris and map-part code, over the
// game's four-float vectors and row-vector 4x4 matrices (translation in row 3). Quaternions are
// (x, y, z, w).
#pragma once

#include "core/math/Matrix.h"
#include "core/math/Vector.h"

namespace physics {

inline void VectorAddInPlace(zylib::Vector4* a, const zylib::Vector4& b) {
    a->x += b.x;
    a->y += b.y;
    a->z += b.z;
    a->w += b.w;
}
inline void VectorSetZero(zylib::Vector4* v) { *v = {0.0f, 0.0f, 0.0f, 0.0f}; }
inline void VectorSetOrigin(zylib::Vector4* v) { *v = {0.0f, 0.0f, 0.0f, 1.0f}; }
// Arguments in (w, x, y, z) order, stored as (x, y, z, w).
inline void VectorSetWXYZ(zylib::Vector4* v, float w, float x, float y, float z) { *v = {x, y, z, w}; }
// (x, y, z, 0).
inline zylib::Vector4 VectorFromXYZ(float x, float y, float z) { return {x, y, z, 0.0f}; }
// Component-wise product of x, y and z; w = 0.
inline zylib::Vector4 VectorMultiply3(const zylib::Vector4& a, const zylib::Vector4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, 0.0f};
}

// Identity rows with (x, y, z, 1) as row 3.
void MatrixSetTranslation(zylib::Matrix44* m, float x, float y, float z);
// Rotation about the vertical axis by angle radians (rows (c, 0, -s), (0, 1, 0), (s, 0, c)) with
// (x, y, z) as its translation.
void MatrixSetYawTranslation(zylib::Matrix44* m, float angle, float x, float y, float z);
// The rotation about the vertical axis as a unit quaternion.
zylib::Vector4 YawQuaternion(float angle);
// a := a (x) b, the Hamilton product with a on the left.
void QuaternionMultiply(zylib::Vector4* a, const zylib::Vector4& b);

inline float SelectNonNegative(float value, float a, float b) { return value >= 0.0f ? a : b; }
inline float MaxFloat(float a, float b) { return a > b ? a : b; }
// e^x computed as 2^(x log2 e).
float ExpViaExp2(float x);

}  // namespace physics
