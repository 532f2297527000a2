// Contacts between bodies and the resolver that removes their interpenetration and closing velocity.
#pragma once

#include <cstdint>
#include <vector>

#include "physics/rigid/PhysicsMath.h"

namespace physics {

class RigidBody;

class Contact {
public:
    Contact()
        : m_body{nullptr, nullptr},
          friction(0.0f),
          restitution(0.0f),
          m_penetration(0.0f),
          desiredDeltaVelocity(0.0f),
          m_bounceVelocity(0.0f) {}

    void setBodyData(RigidBody* body0, RigidBody* body1, float contactFriction, float contactRestitution);
    // Wakes the sleeping body when exactly one of two bodies is awake (and the contact closes
    // faster than a resting one).
    void matchAwakeState();
    // The body matchAwakeState would wake, or null.
    RigidBody* sleeperToWake() const;
    void swapBodies();

    void calculateContactBasis();
    Vector3 calculateLocalVelocity(unsigned bodyIndex, float duration);
    // Also fixes the separating speed the contact aims for (its bounce) from the current closing
    // speed: slow, resting contacts aim for none.
    void calculateDesiredDeltaVelocity(float duration);
    // The change still wanted along the normal after the contact velocity has changed: towards the
    // bounce fixed above, which later changes never raise.
    void updateDesiredDeltaVelocity() { desiredDeltaVelocity = m_bounceVelocity - m_contactVelocity.x; }
    // Also clears the impulse summed over the resolver's passes.
    void calculateInternals(float duration);
    // The contact velocity again from the bodies' present velocities (with the share of the last
    // step's acceleration found by calculateInternals), and the change still wanted.
    void refreshContactVelocity();

    // The arrays receive what each present body was changed by. Impulses add up over the calls
    // since calculateInternals: the sum never pulls the bodies together along the normal, and its
    // friction part stays within friction times its normal part. True when the contact velocity
    // and the change still wanted are up to date (the friction impulse, applied as computed);
    // otherwise refreshContactVelocity gives them.
    bool applyVelocityChange(Vector3 velocityChange[2], Vector3 rotationChange[2]);
    // Starts the summed impulse from a world impulse (the one this contact gave in the last step),
    // trimmed to a push with friction inside the cone, and applies it.
    void warmStart(Vector3 worldImpulse, Vector3 velocityChange[2], Vector3 rotationChange[2]);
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
    float m_bounceVelocity;          // separating speed aimed for, along the normal
    Vector3 m_accumulatedImpulse;    // contact space, summed since calculateInternals
    // Applies an impulse given in contact space to the bodies that can move; false when body 0's
    // share was scaled (in water, or a large change).
    bool applyImpulse(const Vector3& impulseContact, Vector3 velocityChange[2], Vector3 rotationChange[2]);

    Vector3 m_velocityFromAcceleration;  // contact space, the acceleration share of the velocity
    Matrix3 m_impulseToVelocity;     // contact space, for the bodies that could move when built
    uint32_t m_impulseToVelocityKey = 0;  // which bodies those were; 0 when not built
    float m_inverseNormalMass = 0.0f;     // with the matrix: 1 / its normal entry, or 0
    float m_inverseTangent[4] = {};       // with the matrix: the inverse of its tangential block, or 0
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

    // Prepares every contact, then runs five position passes and at least five velocity passes in
    // array order; the velocity passes go on while a pass still changes some contact's speed by
    // more than a tenth of the velocity epsilon, up to kVelocityPassBudget contact solves in all
    // (within kMinVelocityPasses..kMaxVelocityPasses passes). With kPileContacts contacts or more
    // (a pile of boxes) they run at most kPilePasses passes and end once no contact's speed changes
    // by more than the epsilon itself. Sleepers that a contact wakes are
    // woken at the end: in this call they hold like the ground. Each call starts from the impulses of
    // the last call's matching contacts. The iteration counts only decide whether anything runs.
    void resolveContacts(Contact* contacts, int numContacts, float duration);

    static constexpr unsigned kPasses = 5;
    static constexpr unsigned kMinVelocityPasses = 20;
    static constexpr unsigned kMaxVelocityPasses = 256;
    static constexpr unsigned kVelocityPassBudget = 20 * 64;
    static constexpr unsigned kPileContacts = 64;
    static constexpr unsigned kPilePasses = 12;

    uint32_t velocityIterations;
    uint32_t positionIterations;
    float velocityEpsilon;
    float positionEpsilon;
    uint32_t velocityIterationsUsed;  // contacts given an impulse in the last call
    uint32_t positionIterationsUsed;  // position passes run in the last call

private:
    // Every (body, contact, slot) of the contacts, grouped by body (the bodies in order of first
    // appearance) and in contact order within a group, so that the contacts sharing a body are one
    // run; m_fill holds each contact's two runs (start and end for slot 0, then slot 1). Rebuilt
    // each call; the storage is kept between calls. The groups are found through an open-addressing
    // table of the bodies, at least twice as large as the slots.
    struct BodySlot {
        const RigidBody* body;
        int contact;
        unsigned slot;
    };
    void findNeighbours(const Contact* contacts, int numContacts);

    // Contacts of the last call, kept to start the next call's impulses from theirs: a contact
    // of the same two bodies within kWarmStartReach (in the first body's space) starts from
    // kWarmStartShare of its impulse. Resting contacts then settle in the first passes.
    struct Remembered {
        const RigidBody* body[2];
        Vector3 localPoint;
        Vector3 impulse;  // world space
    };
    static constexpr float kWarmStartReach = 0.05f;
    static constexpr float kWarmStartShare = 0.9f;
    void warmStartContacts(Contact* contacts, int numContacts);
    void rememberContacts(const Contact* contacts, int numContacts);
    std::vector<Remembered> m_remembered;
    std::vector<BodySlot> m_bodySlots;
    std::vector<int> m_fill;
    std::vector<const RigidBody*> m_tableBody;  // null: a free entry
    std::vector<int> m_tableGroup;
    std::vector<int> m_slotGroup;   // the group of each contact's slots, -1 without a body
    std::vector<int> m_groupStart;  // per group: its first slot, then the next free one while filled
    std::vector<int> m_groupEnd;

    // Sleepers woken by this call's contacts: they are woken once it ends.
    void matchAwakeState(const Contact& contact);
    std::vector<RigidBody*> m_toWake;

    void prepareContacts(Contact* contacts, int numContacts, float duration);
    void adjustPositions(Contact* contacts, int numContacts);
    void adjustVelocities(Contact* contacts, int numContacts, float duration);
};

}  // namespace physics
