/*
 * Builds yaw and translation matrices and quaternions for debris placement by converting to the
 * math types that already do the work.
 */
#include "physics/debris/GeometryOps.h"

#include <cmath>

#include "core/math/Rotation.h"
#include "physics/rigid/PhysicsMath.h"

namespace physics {

void MatrixSetTranslation(zylib::Matrix44* m, float x, float y, float z) {
    m->SetIdentity();
    m->row[3] = {x, y, z, 1.0f};
}

void MatrixSetYawTranslation(zylib::Matrix44* m, float angle, float x, float y, float z) {
    zylib::Matrix34 rot;
    rot.SetRotationY(angle);
    m->SetRotationTranslation(rot, x, y, z);
}

zylib::Vector4 YawQuaternion(float angle) {
    zylib::Matrix34 rot;
    rot.SetRotationY(angle);
    return zylib::RotationMatrixToQuaternion(rot);
}

void QuaternionMultiply(zylib::Vector4* a, const zylib::Vector4& b) {
    Quaternion q(a->x, a->y, a->z, a->w);
    // The product is formed in a copy, so b may refer to the same vector as a.
    q *= Quaternion(b.x, b.y, b.z, b.w);
    *a = {q.x, q.y, q.z, q.w};
}

// The factor is 1 / ln 2: x = 1 gives 2^1.4427, about 2.718.
float ExpViaExp2(float x) { return std::exp2(x * 1.44269504088896340736f); }

}  // namespace physics
