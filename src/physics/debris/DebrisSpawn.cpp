/*
 * Turns a box, given as a minimum and maximum or as a collision shape, into a static box of the
 * explosion framework. Both public functions reduce their input to a local centre, an orientation
 * and half extents, and Spawn does the rest. The framework owns the box; the caller gets a plain
 * pointer or null.
 */
#include "physics/debris/DebrisSpawn.h"

#include <cstring>

#include "core/math/Rotation.h"
#include "physics/collision/CollisionModel.h"
#include "physics/debris/BoxesOverlap.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/debris/GeometryOps.h"
#include "physics/rigid/Primitives.h"

namespace physics {
namespace {

constexpr float kMass = 1.0f;
constexpr float kLinearDamping = 0.99f;
constexpr float kInertiaScale = 1.0f;
constexpr float kAngularDamping = 0.95f;

DebrisBox* Spawn(ExplosionFramework& framework, const zylib::Matrix44& transform, const zylib::Vector4& localCentre,
                 const zylib::Vector4& orientation, const Vector3& halfExtents) {
    DebrisBox* box = framework.AddStaticBox();
    if (!box) return nullptr;
    // The w of 1 makes the matrix apply its translation. Only the centre goes through the matrix:
    // the box's orientation comes from the quaternion argument alone.
    zylib::Vector4 centre = {localCentre.x, localCentre.y, localCentre.z, 1.0f};
    transform.TransformVector4(&centre);
    box->Setup(Vector3(centre.x, centre.y, centre.z), Quaternion(orientation.x, orientation.y, orientation.z, orientation.w),
               halfExtents, Vector3(), kMass, kLinearDamping, kInertiaScale, kAngularDamping);
    box->flags |= 1u;
    return box;
}

float ReadFloat(const uint8_t* p) {
    float f;
    // Copied bytewise because a byte pointer need not be aligned for a float.
    std::memcpy(&f, p, 4);
    return f;
}

}  // namespace

DebrisBox* SpawnDebrisFromPart(const zylib::Matrix44& transform, ExplosionFramework& framework, const AxisBox& partBox,
                               float angle) {
    // A side from -1 to 3 gives centre 1 and half extent 2.
    const zylib::Vector4 centre = {(partBox.min[0] + partBox.max[0]) * 0.5f, (partBox.min[1] + partBox.max[1]) * 0.5f,
                                   (partBox.min[2] + partBox.max[2]) * 0.5f, 1.0f};
    const Vector3 half((partBox.max[0] - partBox.min[0]) * 0.5f, (partBox.max[1] - partBox.min[1]) * 0.5f,
                       (partBox.max[2] - partBox.min[2]) * 0.5f);
    return Spawn(framework, transform, centre, YawQuaternion(angle), half);
}

DebrisBox* SpawnDebrisFromCollisionPart(ExplosionFramework& framework, const COrv7CollisionPart& part,
                                        const zylib::Matrix44& transform, float angle) {
    zylib::Vector4 centre;
    // Identity, kept when the shape is a plain box, so that the product below leaves just the yaw.
    zylib::Vector4 own = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector3 half;
    COrv7CollisionObb obb;
    if (part.GetFirstObb(&obb)) {
        centre = obb.centre;
        zylib::Matrix34 rows;
        for (int i = 0; i < 3; ++i) rows.row[i] = obb.axis[i];
        own = zylib::RotationMatrixToQuaternion(rows);
        half = Vector3(obb.extent.x, obb.extent.y, obb.extent.z);
    } else if (const uint8_t* b = part.GetBox()) {
        // The box data starts with its centre as three consecutive floats.
        centre = {ReadFloat(b), ReadFloat(b + 4), ReadFloat(b + 8), 1.0f};
        half = Vector3(CollisionBoxExtent(b, 0), CollisionBoxExtent(b, 1), CollisionBoxExtent(b, 2));
    } else {
        return nullptr;
    }
    zylib::Vector4 q = YawQuaternion(angle);
    // The product does not commute: the yaw has to be the left operand, or a tilted shape would
    // end up in another orientation.
    QuaternionMultiply(&q, own);
    return Spawn(framework, transform, centre, q, half);
}

}  // namespace physics
