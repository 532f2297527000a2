// Collision shapes of the debris physics and the collision data that collects their contacts.
#pragma once

#include <cstdint>

#include "physics/rigid/PhysicsMath.h"

namespace physics {

class RigidBody;
class Contact;

// Base of the shapes; no virtual operations. A primitive built as an owner creates its body and
// deletes it with itself.
class CollisionPrimitive {
public:
    CollisionPrimitive();
    ~CollisionPrimitive();
    CollisionPrimitive(const CollisionPrimitive&) = delete;
    CollisionPrimitive& operator=(const CollisionPrimitive&) = delete;

    // transform = the body's transform (there is no offset between body and shape).
    void calculateInternals();
    Vector3 getAxis(unsigned i) const { return transform.row[i]; }
    const Matrix4& getTransform() const { return transform; }

    Matrix4 transform;  // rows 0..2 the shape's axes in world space, row 3 its centre
    uint32_t flags;     // for the owning framework
    RigidBody* body;
    float boundingRadius;

protected:
    explicit CollisionPrimitive(bool ownBody);

private:
    bool m_ownsBody;
};

// The engine's box primitive; always owns its body.
class DebrisBox : public CollisionPrimitive {
public:
    DebrisBox();

    // Places the box and sets its body up: pose, velocity, mass, a solid-box inertia, damping,
    // gravity (0, -9.8, 0), sleeping with threshold 0.3, awake, collision flags 0xF0000, and the
    // half-diagonal as the bounding radius. A squared half extent that is not a number counts as 1.
    void Setup(const Vector3& position, const Quaternion& orientation, const Vector3& halfExtents,
               const Vector3& velocity, float mass, float linearDamping, float inertiaScale, float angularDamping);

    Vector3 halfSize;  // half extents along axes 0, 1, 2
};

class CollisionSphere : public CollisionPrimitive {
public:
    CollisionSphere() : radius(0.0f) {}
    // With ownBody a new body is created and owned.
    explicit CollisionSphere(bool ownBody) : CollisionPrimitive(ownBody), radius(0.0f) {}

    float radius;  // boundingRadius equals it
};

// Half-space: points p with direction.p <= offset are inside.
struct CollisionPlane {
    Vector3 direction;  // unit normal
    float offset = 0.0f;
};

// The caller's contact array and the generators' cursor into it.
struct CollisionData {
    Contact* contactArray = nullptr;
    Contact* contacts = nullptr;  // next free contact
    int32_t contactsLeft = 0;
    int32_t contactCount = 0;
    float friction = 0.0f;
    float restitution = 0.0f;
    float tolerance = 0.0f;  // carried; no generator reads it

    // Cursor at the array start, capacity free slots, nothing registered.
    void reset(Contact* array, int32_t capacity) {
        contactArray = array;
        contacts = array;
        contactsLeft = capacity;
        contactCount = 0;
    }
    bool hasMoreContacts() const { return contactsLeft > 0; }
    // Registers the contacts just written at the cursor. A contact whose penetration exceeds 1000 in
    // magnitude, or whose normal is shorter than 1e-8, is not registered; it keeps the cursor, so it
    // and the rest of the batch are overwritten by the next generator.
    void addContacts(int count);
};

// The eight box corners in the order the generators visit them.
extern const float kVertexSigns[8][3];

}  // namespace physics
