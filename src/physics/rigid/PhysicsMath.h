// The rigid-body engine's own maths: a four-lane vector, a quaternion, a 3x3 matrix and a 4x4
// transform, all single precision and 16-byte aligned.
//
// Conventions: row vectors. A point p maps through a Matrix4 to p.x*row0 + p.y*row1 + p.z*row2 + row3;
// rows 0..2 are a body's local axes in world space and row 3 its position. A Matrix3 applies to a
// vector the same way (v.x*row0 + v.y*row1 + v.z*row2). Checked vector operations write 0 into the
// fourth lane of what they produce.
#pragma once

#include <cmath>
#include <limits>

#include "physics/rigid/Checks.h"

namespace physics {

struct alignas(16) Vector3 {
    float x, y, z;
    float pad;  // fourth SIMD lane; carries no meaning

    Vector3() : x(0.0f), y(0.0f), z(0.0f), pad(0.0f) {}
    Vector3(float ax, float ay, float az) : x(ax), y(ay), z(az), pad(0.0f) {}
    Vector3(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), pad(aw) {}

    float operator[](unsigned i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : pad; }
    float* element(unsigned i) { return i == 0 ? &x : i == 1 ? &y : i == 2 ? &z : &pad; }
    const float* element(unsigned i) const { return i == 0 ? &x : i == 1 ? &y : i == 2 ? &z : &pad; }

    void clear() { x = y = z = pad = 0.0f; }

    void operator+=(const Vector3& v) {
        x += v.x; y += v.y; z += v.z; pad = 0.0f;
        checkVector("error operator+=", this);
    }
    void operator-=(const Vector3& v) {
        x -= v.x; y -= v.y; z -= v.z; pad = 0.0f;
        checkVector("error operator-=", this);
    }
    void operator*=(float s) {
        x *= s; y *= s; z *= s; pad = 0.0f;
        checkVector("error operator*=", this);
    }
    Vector3 operator+(const Vector3& v) const {
        Vector3 r(x + v.x, y + v.y, z + v.z);
        checkVector("error operator+", &r);
        return r;
    }
    Vector3 operator-(const Vector3& v) const {
        Vector3 r(x - v.x, y - v.y, z - v.z);
        checkVector("error operator-", &r);
        return r;
    }
    Vector3 operator*(float s) const {
        Vector3 r(x * s, y * s, z * s);
        checkVector("error operator*", &r);
        return r;
    }
    // Negation flips all four lanes and has no check.
    Vector3 operator-() const { return Vector3(-x, -y, -z, -pad); }

    Vector3 vectorProduct(const Vector3& v) const {
        Vector3 r(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
        checkVector("error vectorProduct", &r);
        return r;
    }
    Vector3 operator%(const Vector3& v) const {
        checkVector("error operator%", this);
        return vectorProduct(v);
    }
    float dotProduct(const Vector3& v) const {
        float r = x * v.x + y * v.y + z * v.z;
        checkVector("error dotProduct%", this);
        return r;
    }
    float operator*(const Vector3& v) const {
        checkVector("error operator *", this);
        return dotProduct(v);
    }
    void addScaledVector(const Vector3& v, float s) {
        x += v.x * s; y += v.y * s; z += v.z * s; pad = 0.0f;
        checkVector("error addScaledVector", this);
    }
    // Component-wise product, in place.
    void scale(const Vector3& v) {
        x *= v.x; y *= v.y; z *= v.z; pad = 0.0f;
        checkVector("error scale", this);
    }
    float squareMagnitude() const {
        float r = x * x + y * y + z * z;
        checkVector("error squareMagnitude", this);
        return r;
    }
    float magnitude() const {
        float r = std::sqrt(x * x + y * y + z * z);
        checkVector("error magnitude", this);
        return r;
    }
    // Unit length when the length is above 1e-8; shorter vectors stay as they are. An infinite length
    // turns every lane into a quiet NaN.
    void normalise() {
        float m = magnitude();
        if (m > 1e-8f) {
            float sq = x * x + y * y + z * z;
            if (std::isinf(sq)) {
                x = y = z = pad = std::numeric_limits<float>::quiet_NaN();
            } else {
                float l = std::sqrt(sq);
                x /= l; y /= l; z /= l; pad /= l;
            }
            pad = 0.0f;
        }
        checkVector("error normalise1", this);
    }
};

inline void swap(Vector3& a, Vector3& b) {
    Vector3 t = a;
    a = b;
    b = t;
}

// Copy of v, normalised, times s.
inline Vector3 normalisedTimes(const Vector3& v, float s) {
    Vector3 r = v;
    r.normalise();
    r *= s;
    return r;
}

// Per lane: s_i < 0 ? -v_i : v_i.
inline Vector3 signSelect(const Vector3& v, const Vector3& s) {
    return Vector3(s.x < 0.0f ? -v.x : v.x, s.y < 0.0f ? -v.y : v.y, s.z < 0.0f ? -v.z : v.z,
                   s.pad < 0.0f ? -v.pad : v.pad);
}

// x, y, z, w with the scalar part last.
struct alignas(16) Quaternion {
    float x, y, z, w;

    Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    Quaternion(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    Quaternion conjugate() const { return Quaternion(-x, -y, -z, w); }

    // Unit length over all four lanes; the zero quaternion stays zero and an infinite length gives
    // quiet NaNs.
    void normalise() {
        float sq = x * x + y * y + z * z + w * w;
        if (std::isinf(sq) && sq > 0.0f) {
            x = y = z = w = std::numeric_limits<float>::quiet_NaN();
            return;
        }
        float l = std::sqrt(sq);
        if (l == 0.0f) {
            x = y = z = w = 0.0f;
            return;
        }
        x /= l; y /= l; z /= l; w /= l;
    }

    // this = this (x) q, the Hamilton product with this on the left.
    void operator*=(const Quaternion& q) {
        Quaternion a = *this;
        x = a.w * q.x + a.x * q.w + a.y * q.z - a.z * q.y;
        y = a.w * q.y - a.x * q.z + a.y * q.w + a.z * q.x;
        z = a.w * q.z + a.x * q.y - a.y * q.x + a.z * q.w;
        w = a.w * q.w - a.x * q.x - a.y * q.y - a.z * q.z;
    }

    // this += 0.5 * ((v*s, 0) (x) this): one Euler step of an angular velocity v over time s.
    void addScaledVector(const Vector3& v, float s) {
        Quaternion r(v.x * s, v.y * s, v.z * s, 0.0f);
        r *= *this;
        x += r.x * 0.5f; y += r.y * 0.5f; z += r.z * 0.5f; w += r.w * 0.5f;
    }
};

// The four lanes of a vector as one SIMD register: lane-wise products and sums give, bit for bit,
// what the same operations on each lane give.
namespace lanes {
typedef float F4 __attribute__((vector_size(16)));
inline F4 load(const Vector3& v) { return F4{v.x, v.y, v.z, v.pad}; }
inline Vector3 store(F4 r) { return Vector3(r[0], r[1], r[2], r[3]); }
}  // namespace lanes

struct alignas(16) Matrix4 {
    Vector3 row[4];

    // The identity.
    Matrix4() { setIdentity(); }

    void setIdentity() {
        row[0] = Vector3(1, 0, 0, 0);
        row[1] = Vector3(0, 1, 0, 0);
        row[2] = Vector3(0, 0, 1, 0);
        row[3] = Vector3(0, 0, 0, 1);
    }
    void setZero() { row[0].clear(); row[1].clear(); row[2].clear(); row[3].clear(); }
    Vector3 getAxis(unsigned i) const { return row[i]; }

    // p.x*row0 + p.y*row1 + p.z*row2 + row3 over all four lanes.
    Vector3 transform(const Vector3& p) const {
        return Vector3(p.x * row[0].x + p.y * row[1].x + p.z * row[2].x + row[3].x,
                       p.x * row[0].y + p.y * row[1].y + p.z * row[2].y + row[3].y,
                       p.x * row[0].z + p.y * row[1].z + p.z * row[2].z + row[3].z,
                       p.x * row[0].pad + p.y * row[1].pad + p.z * row[2].pad + row[3].pad);
    }
    Vector3 transformDirection(const Vector3& d) const {
        return Vector3(d.x * row[0].x + d.y * row[1].x + d.z * row[2].x,
                       d.x * row[0].y + d.y * row[1].y + d.z * row[2].y,
                       d.x * row[0].z + d.y * row[1].z + d.z * row[2].z,
                       d.x * row[0].pad + d.y * row[1].pad + d.z * row[2].pad);
    }
    // Inverse of a rigid transform applied to a point.
    Vector3 transformInverse(const Vector3& p) const {
        float dx = p.x - row[3].x, dy = p.y - row[3].y, dz = p.z - row[3].z;
        return Vector3(dx * row[0].x + dy * row[0].y + dz * row[0].z,
                       dx * row[1].x + dy * row[1].y + dz * row[1].z,
                       dx * row[2].x + dy * row[2].y + dz * row[2].z);
    }
    // (row0.v, row1.v, row2.v, row3.v) over three lanes.
    Vector3 transformTranspose(const Vector3& v) const {
        return Vector3(row[0].x * v.x + row[0].y * v.y + row[0].z * v.z,
                       row[1].x * v.x + row[1].y * v.y + row[1].z * v.z,
                       row[2].x * v.x + row[2].y * v.y + row[2].z * v.z,
                       row[3].x * v.x + row[3].y * v.y + row[3].z * v.z);
    }
    Matrix4 transpose() const;
};

// A 3x3 matrix in a four-row, four-lane block; only the upper-left 3x3 carries meaning.
struct alignas(16) Matrix3 {
    Vector3 row[4];

    // All zero.
    Matrix3() {}

    void setZero() { row[0].clear(); row[1].clear(); row[2].clear(); row[3].clear(); }
    void setComponents(const Vector3& a, const Vector3& b, const Vector3& c) {
        row[0] = a; row[1] = b; row[2] = c;
    }
    void setDiagonal(float a, float b, float c) {
        setZero();
        row[0].x = a; row[1].y = b; row[2].z = c;
    }
    // The matrix M with v*M = s x v.
    void setSkewSymmetric(const Vector3& s) {
        row[0] = Vector3(0.0f, s.z, -s.y);
        row[1] = Vector3(-s.z, 0.0f, s.x);
        row[2] = Vector3(s.y, -s.x, 0.0f);
    }
    // v.x*row0 + v.y*row1 + v.z*row2 over all four lanes, summed in that order in every lane.
    Vector3 transform(const Vector3& v) const {
        return lanes::store(lanes::load(row[0]) * v.x + lanes::load(row[1]) * v.y + lanes::load(row[2]) * v.z);
    }
    // (row0.v, row1.v, row2.v): a world vector in a basis whose rows are the axes.
    Vector3 transformTranspose(const Vector3& v) const {
        return Vector3(row[0].x * v.x + row[0].y * v.y + row[0].z * v.z,
                       row[1].x * v.x + row[1].y * v.y + row[1].z * v.z,
                       row[2].x * v.x + row[2].y * v.y + row[2].z * v.z);
    }
    float determinant() const;
    // this = m^-1 when det(m) != 0; a singular m leaves this unchanged.
    void setInverse(const Matrix3& m);
    // m^-1, or all zero when m is singular.
    Matrix3 inverse() const;
    Matrix3 transpose() const;
    // this = this * m over the whole four-by-four block.
    void multiply(const Matrix3& m);
    Matrix3 operator*(const Matrix3& m) const {
        Matrix3 r = *this;
        r.multiply(m);
        return r;
    }
    void scale(float s) {
        for (int i = 0; i < 3; ++i) {
            row[i].x *= s; row[i].y *= s; row[i].z *= s; row[i].pad *= s;
        }
    }
    void add(const Matrix3& m) {
        for (int i = 0; i < 3; ++i) {
            row[i].x += m.row[i].x; row[i].y += m.row[i].y; row[i].z += m.row[i].z;
            row[i].pad += m.row[i].pad;
        }
    }
};

// Rotation rows from q and row 3 from the position; the fourth lanes of the rows keep their values.
void calculateTransformMatrix(Matrix4* matrix, const Vector3& position, const Quaternion& orientation);
// out = M^T * inverseInertia * M over the 3x3 parts (M = the rotation rows), out[3][3] = 1.
void transformInertiaTensor(Matrix3* out, const Matrix4& rotation, const Matrix3& inverseInertia);
// p placed by the pose (q, pos); the result's fourth lane is 1.
Vector3 pointFromPose(const Vector3& p, const Quaternion& q, const Vector3& pos);
// v rotated by q.
Vector3 rotateByQuaternion(const Vector3& v, const Quaternion& q);

}  // namespace physics
