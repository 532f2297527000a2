#include "physics/rigid/PhysicsMath.h"

namespace physics {

Matrix4 Matrix4::transpose() const {
    Matrix4 r;
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j) *r.row[i].element(j) = row[j][i];
    return r;
}

float Matrix3::determinant() const {
    const Vector3& a = row[0];
    const Vector3& b = row[1];
    const Vector3& c = row[2];
    return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
}

void Matrix3::setInverse(const Matrix3& m) {
    float det = m.determinant();
    if (det == 0.0f) return;
    float inv = 1.0f / det;
    const Vector3& a = m.row[0];
    const Vector3& b = m.row[1];
    const Vector3& c = m.row[2];
    // Transposed cofactors times 1/det; computed into locals first so that m may be this.
    Vector3 r0((b.y * c.z - b.z * c.y) * inv, (a.z * c.y - a.y * c.z) * inv, (a.y * b.z - a.z * b.y) * inv);
    Vector3 r1((b.z * c.x - b.x * c.z) * inv, (a.x * c.z - a.z * c.x) * inv, (a.z * b.x - a.x * b.z) * inv);
    Vector3 r2((b.x * c.y - b.y * c.x) * inv, (a.y * c.x - a.x * c.y) * inv, (a.x * b.y - a.y * b.x) * inv);
    row[0] = r0;
    row[1] = r1;
    row[2] = r2;
}

Matrix3 Matrix3::inverse() const {
    Matrix3 r;
    r.setInverse(*this);
    return r;
}

Matrix3 Matrix3::transpose() const {
    Matrix3 r;
    r.row[0] = Vector3(row[0].x, row[1].x, row[2].x, row[3].x);
    r.row[1] = Vector3(row[0].y, row[1].y, row[2].y, row[3].y);
    r.row[2] = Vector3(row[0].z, row[1].z, row[2].z, row[3].z);
    r.row[3] = Vector3(row[0].pad, row[1].pad, row[2].pad, row[3].pad);
    return r;
}

void Matrix3::multiply(const Matrix3& m) {
    // Row i of the product is a combination of m's rows weighted by row i's lanes.
    // Summed in the same order in every lane: a.x*m0 + a.y*m1 + a.z*m2 + a.pad*m3. m's rows are
    // read first, so m may be this matrix.
    const lanes::F4 m0 = lanes::load(m.row[0]), m1 = lanes::load(m.row[1]), m2 = lanes::load(m.row[2]),
                    m3 = lanes::load(m.row[3]);
    for (unsigned i = 0; i < 4; ++i) {
        const Vector3& a = row[i];
        row[i] = lanes::store(m0 * a.x + m1 * a.y + m2 * a.z + m3 * a.pad);
    }
}

void calculateTransformMatrix(Matrix4* matrix, const Vector3& p, const Quaternion& q) {
    Vector3* r = matrix->row;
    r[0].x = 1.0f - 2.0f * q.y * q.y - 2.0f * q.z * q.z;
    r[0].y = 2.0f * q.x * q.y + 2.0f * q.w * q.z;
    r[0].z = 2.0f * q.x * q.z - 2.0f * q.w * q.y;
    r[1].x = 2.0f * q.x * q.y - 2.0f * q.w * q.z;
    r[1].y = 1.0f - 2.0f * q.x * q.x - 2.0f * q.z * q.z;
    r[1].z = 2.0f * q.y * q.z + 2.0f * q.w * q.x;
    r[2].x = 2.0f * q.x * q.z + 2.0f * q.w * q.y;
    r[2].y = 2.0f * q.y * q.z - 2.0f * q.w * q.x;
    r[2].z = 1.0f - 2.0f * q.x * q.x - 2.0f * q.y * q.y;
    r[3].x = p.x;
    r[3].y = p.y;
    r[3].z = p.z;
}

void transformInertiaTensor(Matrix3* out, const Matrix4& m, const Matrix3& iit) {
    // t = iit * M, then out = M^T * t, over the 3x3 parts.
    float t[3][3];
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            t[i][j] = iit.row[i].x * m.row[0][j] + iit.row[i].y * m.row[1][j] + iit.row[i].z * m.row[2][j];
    for (unsigned i = 0; i < 3; ++i) {
        Vector3& o = out->row[i];
        for (unsigned j = 0; j < 3; ++j)
            *o.element(j) = m.row[0][i] * t[0][j] + m.row[1][i] * t[1][j] + m.row[2][i] * t[2][j];
    }
    out->row[3].pad = 1.0f;
}

Vector3 pointFromPose(const Vector3& p, const Quaternion& q, const Vector3& pos) {
    Matrix4 m;
    calculateTransformMatrix(&m, pos, q);
    return m.transform(p);
}

Vector3 rotateByQuaternion(const Vector3& v, const Quaternion& q) {
    return pointFromPose(v, q, Vector3());
}

}  // namespace physics
