/*
 * Sets up the boxes that debris uses and registers contacts in the caller's array. Setup fills the
 * body first and then has it derive its world transform. The shape keeps its own copy of that
 * transform, which calculateInternals refreshes, so call it after the body's pose changes and
 * before reading the shape's axes.
 */
#include "physics/rigid/Primitives.h"

#include <cmath>

#include "physics/rigid/Contacts.h"
#include "physics/rigid/RigidBody.h"

namespace physics {

// Bits 0, 1 and 2 of the index make x, y and z negative: corner 5 (binary 101) is (-1, 1, -1).
const float kVertexSigns[8][3] = {{1, 1, 1},  {-1, 1, 1},  {1, -1, 1},  {-1, -1, 1},
                                  {1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};

CollisionPrimitive::CollisionPrimitive() : flags(0), body(nullptr), boundingRadius(0.0f), m_ownsBody(false) {}

CollisionPrimitive::CollisionPrimitive(bool ownBody)
    : flags(0), body(ownBody ? new RigidBody() : nullptr), boundingRadius(0.0f), m_ownsBody(ownBody) {}

CollisionPrimitive::~CollisionPrimitive() {
    if (m_ownsBody) delete body;
}

void CollisionPrimitive::calculateInternals() {
    if (body) transform = body->m_transform;
}

DebrisBox::DebrisBox() : CollisionPrimitive(true) {}

void DebrisBox::Setup(const Vector3& position, const Quaternion& orientation, const Vector3& halfExtents,
                      const Vector3& velocity, float mass, float linearDamping, float inertiaScale,
                      float angularDamping) {
    RigidBody* b = body;
    b->setPosition(position);
    b->setOrientation(orientation);
    b->setVelocity(velocity);
    b->setRotation(Vector3());
    halfSize = halfExtents;
    b->setMass(mass);
    // A squared extent that is not a number counts as 1.
    const auto square = [](float h) {
        const float sq = h * h;
        return std::isnan(sq) ? 1.0f : sq;
    };
    const float hx2 = square(halfExtents.x);
    const float hy2 = square(halfExtents.y);
    const float hz2 = square(halfExtents.z);
    Matrix3 inertia;
    inertia.setDiagonal((hy2 + hz2) * mass * inertiaScale * 0.083f, (hx2 + hz2) * mass * inertiaScale * 0.083f,
                        (hx2 + hy2) * mass * inertiaScale * 0.083f);
    b->setInertiaTensor(inertia);
    b->setDamping(linearDamping, angularDamping);
    b->clearAccumulators();
    b->setAcceleration(0.0f, -9.8f, 0.0f);
    // Must precede setAwake, which starts motion at twice this threshold, here 0.6.
    b->setCanSleep(0.3f, true);
    b->setAwake(true);
    b->contactFlags = 0;
    b->clearStopped();
    flags = 0xF0000;
    b->calculateDerivedData();
    // Lasts until the first awake step, which replaces it according to the in-water flag.
    b->waterFactor = 0.1f;
    // The half-diagonal: the sphere through the corners, so that edge and corner overlaps pass the
    // early rejection.
    boundingRadius = std::sqrt(hx2 + hy2 + hz2);
}

// There is no check of count against contactsLeft, so a generator must make sure of the room
// before it writes. Two contacts registered from a fresh capacity of 8 leave contactsLeft 6 and
// contactCount 2.
void CollisionData::addContacts(int count) {
    for (int i = 0; i < count; ++i) {
        Contact* c = contacts;
        checkNamed("error addContacts", &c->m_contactNormal);
        if (std::fabs(c->m_penetration) > 1000.0f) continue;
        if (c->m_contactNormal.magnitude() < 1e-8f) {
            checkFailure("error addContacts", this, c);
            continue;
        }
        --contactsLeft;
        ++contactCount;
        ++contacts;
    }
}

}  // namespace physics
