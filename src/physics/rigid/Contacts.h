// Contacts between bodies and the resolver that removes their interpenetration and closing velocity.
#pragma once

#include <cstdint>

#include "physics/rigid/PhysicsMath.h"

namespace physics {

class RigidBody;

class Contact {
public:
    Contact() : m_body{nullptr, nullptr}, friction(0.0f), restitution(0.0f), m_penetration(0.0f), desiredDeltaVelocity(0.0f) {}

    void setBodyData(RigidBody* body0, RigidBody* body1, float contactFriction, float contactRestitution);
    // Wakes the sleeping body when exactly one of two bodies is awake.
    void matchAwakeState();
    void swapBodies();

    void calculateContactBasis();
    Vector3 calculateLocalVelocity(unsigned bodyIndex, float duration);
    void calculateDesiredDeltaVelocity(float duration);
    void calculateInternals(float duration);

    // The arrays receive what each present body was changed by.
    void applyVelocityChange(Vector3 velocityChange[2], Vector3 rotationChange[2]);
    // The change vectors come back divided by moveScale; the true changes are the stored vectors
    // times moveScale.
    void applyPositionChange(Vector3 linearChange[2], Vector3 angularChange[2], float moveScale[2], float penetration);

    // Fields in engine order.
    Vector3 m_contactPoint;
    Vector3 m_contactNormal;  // unit, from body 1 (or the world) toward body 0
    Matrix3 contactToWorld;   // rows: normal, tangent 0, tangent 1
    Vector3 m_contactVelocity;  // contact space, x along the normal
    Vector3 m_relativeContactPosition[2];
    RigidBody* m_body[2];  // body 1 may be null (ground, static box)
    float friction;        // 0 selects the frictionless impulse
    float restitution;
    float m_penetration;   // positive when overlapping
    float desiredDeltaVelocity;
};

class ContactResolver {
public:
    ContactResolver(uint32_t iterations, float velocityEpsilon = 0.01f, float positionEpsilon = 0.01f);
    ContactResolver(uint32_t velocityIterations, uint32_t positionIterations, float velocityEpsilon,
                    float positionEpsilon);

    void setIterations(uint32_t velocityIterations, uint32_t positionIterations);
    void setIterations(uint32_t iterations);
    void setEpsilon(float velocityEpsilon, float positionEpsilon);
    bool isValid() const;

    // Prepares every contact, then runs five position passes and five velocity passes in array order.
    // The iteration counts only decide whether anything runs.
    void resolveContacts(Contact* contacts, int numContacts, float duration);

    static constexpr unsigned kPasses = 5;

    uint32_t velocityIterations;
    uint32_t positionIterations;
    float velocityEpsilon;
    float positionEpsilon;
    uint32_t velocityIterationsUsed;  // contacts given an impulse in the last call
    uint32_t positionIterationsUsed;  // position passes run in the last call

private:
    void prepareContacts(Contact* contacts, int numContacts, float duration);
    void adjustPositions(Contact* contacts, int numContacts);
    void adjustVelocities(Contact* contacts, int numContacts, float duration);
};

}  // namespace physics
