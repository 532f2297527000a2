#include "physics/rigid/Contacts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "physics/rigid/RigidBody.h"

namespace physics {

namespace {

// Contacts closing slower than this are resting and take no restitution: bouncing them would add
// energy every step (a step of gravity alone closes at 0.16 m/s at 60 Hz).
constexpr float kRestitutionSpeedLimit = 0.25f;
// A dry body whose velocity change exceeds 1 receives this share of it.
constexpr float kLargeChangeScale = 0.75f;
// Angular moves are limited to this times the lever arm across the normal.
constexpr float kAngularLimit = 1000.0f;

}  // namespace

void Contact::setBodyData(RigidBody* body0, RigidBody* body1, float contactFriction, float contactRestitution) {
    m_body[0] = body0;
    m_body[1] = body1;
    friction = contactFriction;
    restitution = contactRestitution;
}

void Contact::matchAwakeState() {
    if (RigidBody* b = sleeperToWake()) b->setAwake(true);
}

RigidBody* Contact::sleeperToWake() const {
    if (!m_body[1]) return nullptr;
    bool awake0 = m_body[0]->getAwake();
    bool awake1 = m_body[1]->getAwake();
    // A resting contact leaves the sleeper asleep, holding like the ground; otherwise a stack
    // never sleeps, each body waking the one that fell asleep first.
    if (!(-m_contactVelocity.x > kRestitutionSpeedLimit)) return nullptr;
    if (awake0 == awake1) return nullptr;
    return awake0 ? m_body[1] : m_body[0];
}

void Contact::swapBodies() {
    m_contactNormal *= -1.0f;
    RigidBody* t = m_body[0];
    m_body[0] = m_body[1];
    m_body[1] = t;
}

void Contact::calculateContactBasis() {
    const Vector3& n = m_contactNormal;
    Vector3 t0;
    if (std::fabs(n.x) > std::fabs(n.y)) {
        float s = 1.0f / std::sqrt(n.z * n.z + n.x * n.x);
        t0 = Vector3(n.z * s, 0.0f, -n.x * s);
    } else {
        float s = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        t0 = Vector3(0.0f, -n.z * s, n.y * s);
    }
    Vector3 t1 = n % t0;
    checkNamed("calculateContactBasis m_contactNormal", &m_contactNormal);
    checkNamed("calculateContactBasis contactTangent0", &t0);
    checkNamed("calculateContactBasis contactTangent1", &t1);
    contactToWorld.setComponents(m_contactNormal, t0, t1);
}

Vector3 Contact::calculateLocalVelocity(unsigned i, float duration) {
    const RigidBody* b = m_body[i];
    Vector3 v = b->m_rotation % m_relativeContactPosition[i];
    checkNamed("calculateLocalVelocity velocity", &v);
    v += b->m_velocity;
    checkNamed("calculateLocalVelocity velocity+", &v);
    Vector3 contactVelocity = contactToWorld.transformTranspose(v);
    checkNamed("calculateLocalVelocity contactVelocity", &contactVelocity);
    // Only the planar part of last step's acceleration counts.
    Vector3 acc = contactToWorld.transformTranspose(b->m_lastFrameAcceleration * duration);
    checkNamed("calculateLocalVelocity accVelocity", &acc);
    acc.x = 0.0f;
    checkNamed("calculateLocalVelocity accVelocity+", &acc);
    return contactVelocity + acc;
}

void Contact::calculateDesiredDeltaVelocity(float duration) {
    Vector3 d = m_contactNormal * duration;
    checkNamed("calculateLocalVelocity durationXcontactNormal", &d);
    float fromAcc = m_body[0]->m_lastFrameAcceleration * d;
    if (m_body[1]) fromAcc -= m_body[1]->m_lastFrameAcceleration * d;
    float r = std::fabs(m_contactVelocity.x) > kRestitutionSpeedLimit ? restitution : 0.0f;
    desiredDeltaVelocity = -m_contactVelocity.x - r * (m_contactVelocity.x - fromAcc);
    m_bounceVelocity = desiredDeltaVelocity + m_contactVelocity.x;
}

void Contact::calculateInternals(float duration) {
    m_accumulatedImpulse.clear();
    m_impulseToVelocityKey = 0;
    if (!m_body[0]) swapBodies();
    if (!m_body[0]) {
        // No body at all: nothing to resolve.
        m_contactVelocity.clear();
        m_penetration = 0.0f;
        desiredDeltaVelocity = 0.0f;
        return;
    }
    calculateContactBasis();
    m_velocityFromAcceleration.clear();
    m_relativeContactPosition[0] = m_contactPoint - m_body[0]->m_position;
    if (m_body[1]) m_relativeContactPosition[1] = m_contactPoint - m_body[1]->m_position;
    m_contactVelocity = calculateLocalVelocity(0, duration);
    if (m_body[1]) m_contactVelocity -= calculateLocalVelocity(1, duration);
    calculateDesiredDeltaVelocity(duration);
    Vector3 motion = m_contactVelocity;
    refreshContactVelocity();
    m_velocityFromAcceleration = motion - m_contactVelocity;
    m_contactVelocity = motion;
    updateDesiredDeltaVelocity();
}

void Contact::refreshContactVelocity() {
    const RigidBody* b0 = m_body[0];
    Vector3 v = b0->m_rotation % m_relativeContactPosition[0];
    v += b0->m_velocity;
    if (const RigidBody* b1 = m_body[1]) {
        v -= b1->m_rotation % m_relativeContactPosition[1];
        v -= b1->m_velocity;
    }
    m_contactVelocity = contactToWorld.transformTranspose(v) + m_velocityFromAcceleration;
    updateDesiredDeltaVelocity();
}

bool Contact::applyVelocityChange(Vector3 velocityChange[2], Vector3 rotationChange[2]) {
    // A sleeping body holds like the ground: it does not move until a contact wakes it.
    RigidBody* b0 = m_body[0];
    RigidBody* b1 = m_body[1] && m_body[1]->getAwake() ? m_body[1] : nullptr;
    const bool move0 = b0->getAwake();
    for (unsigned i = 0; i < 2; ++i) {
        velocityChange[i].clear();
        rotationChange[i].clear();
    }
    if (!move0 && !b1) return false;
    const Matrix3 still;
    const Matrix3& i0 = move0 ? b0->m_inverseInertiaTensorWorld : still;
    const float m0 = move0 ? b0->m_inverseMass : 0.0f;
    const Vector3& r0 = m_relativeContactPosition[0];
    const Vector3& n = m_contactNormal;

    Vector3 impulseContact;
    if (friction == 0.0f) {
        Vector3 a0 = i0.transform(r0 % n);
        float k = (a0 % r0) * n + m0;
        if (b1) {
            const Vector3& r1 = m_relativeContactPosition[1];
            Vector3 a1 = b1->m_inverseInertiaTensorWorld.transform(r1 % n);
            k += (a1 % r1) * n + b1->m_inverseMass;
        }
        // Two immovable bodies give k = 0: no impulse.
        impulseContact = Vector3(k != 0.0f ? desiredDeltaVelocity / k : 0.0f, 0.0f, 0.0f);
    } else {
        // Bodies and contact points stay put during the velocity passes: the matrix is built once
        // for each set of bodies that can move.
        const uint32_t key = 4u | (move0 ? 1u : 0u) | (b1 ? 2u : 0u);
        if (m_impulseToVelocityKey != key) {
            Matrix3 s;
            s.setSkewSymmetric(r0);
            Matrix3 w = s * i0 * s;
            w.scale(-1.0f);
            float inverseMass = m0;
            if (b1) {
                s.setSkewSymmetric(m_relativeContactPosition[1]);
                Matrix3 w1 = s * b1->m_inverseInertiaTensorWorld * s;
                w1.scale(-1.0f);
                w.add(w1);
                inverseMass += b1->m_inverseMass;
            }
            Matrix3 k = contactToWorld * w * contactToWorld.transpose();
            k.row[0].x += inverseMass;
            k.row[1].y += inverseMass;
            k.row[2].z += inverseMass;
            m_impulseToVelocity = k;
            m_impulseToVelocityKey = key;
            // The divisions of the solve, once: the push per unit of normal speed, and the inverse
            // of the tangential block (zero when it is not positive: no friction change).
            m_inverseNormalMass = k.row[0].x > 0.0f ? 1.0f / k.row[0].x : 0.0f;
            const float det = k.row[1].y * k.row[2].z - k.row[1].z * k.row[2].y;
            if (det > 0.0f) {
                const float inv = 1.0f / det;
                m_inverseTangent[0] = k.row[2].z * inv;
                m_inverseTangent[1] = -k.row[1].z * inv;
                m_inverseTangent[2] = -k.row[2].y * inv;
                m_inverseTangent[3] = k.row[1].y * inv;
            } else {
                m_inverseTangent[0] = m_inverseTangent[1] = m_inverseTangent[2] = m_inverseTangent[3] = 0.0f;
            }
        }
        const Matrix3& k = m_impulseToVelocity;
        // The push along the normal first, then friction against the sliding left after it. Both
        // add up over the resolver's passes: the summed push never pulls, and the summed friction
        // stays within friction times the summed push. (Solving all three together for one point
        // lets the corners of a face trade large opposing friction impulses that set it sliding.)
        float pushTotal = m_accumulatedImpulse.x + desiredDeltaVelocity * m_inverseNormalMass;
        if (!(pushTotal > 0.0f)) pushTotal = 0.0f;
        const float push = pushTotal - m_accumulatedImpulse.x;
        const float slideY = m_contactVelocity.y + k.row[1].x * push;
        const float slideZ = m_contactVelocity.z + k.row[2].x * push;
        const float frictionY = m_accumulatedImpulse.y - (m_inverseTangent[0] * slideY + m_inverseTangent[1] * slideZ);
        const float frictionZ = m_accumulatedImpulse.z - (m_inverseTangent[2] * slideY + m_inverseTangent[3] * slideZ);
        const float planar2 = frictionY * frictionY + frictionZ * frictionZ;
        const float limit = friction * pushTotal;
        float scale = 1.0f;
        // Outside the cone: slide, with the friction on the cone.
        if (planar2 > limit * limit) scale = limit / std::sqrt(planar2);
        impulseContact = Vector3(push, frictionY * scale - m_accumulatedImpulse.y, frictionZ * scale - m_accumulatedImpulse.z);
        m_accumulatedImpulse = Vector3(pushTotal, frictionY * scale, frictionZ * scale);
        // Applied as computed, the impulse changes the contact velocity by the matrix times it.
        if (!applyImpulse(impulseContact, velocityChange, rotationChange)) return false;
        m_contactVelocity += k.transform(impulseContact);
        updateDesiredDeltaVelocity();
        return true;
    }
    if (friction == 0.0f) {
        // Summed over the passes, the push never turns into a pull.
        float pushTotal = m_accumulatedImpulse.x + impulseContact.x;
        if (!(pushTotal > 0.0f)) pushTotal = 0.0f;
        impulseContact.x = pushTotal - m_accumulatedImpulse.x;
        m_accumulatedImpulse.x = pushTotal;
    }

    applyImpulse(impulseContact, velocityChange, rotationChange);
    return false;
}

bool Contact::applyImpulse(const Vector3& impulseContact, Vector3 velocityChange[2], Vector3 rotationChange[2]) {
    RigidBody* b0 = m_body[0];
    RigidBody* b1 = m_body[1] && m_body[1]->getAwake() ? m_body[1] : nullptr;
    for (unsigned i = 0; i < 2; ++i) {
        velocityChange[i].clear();
        rotationChange[i].clear();
    }
    Vector3 impulse = contactToWorld.transform(impulseContact);
    impulse.pad = 0.0f;

    bool asGiven = true;
    if (b0->getAwake()) {
        rotationChange[0] = b0->m_inverseInertiaTensorWorld.transform(m_relativeContactPosition[0] % impulse);
        velocityChange[0] = impulse * b0->m_inverseMass;
        if (b0->contactFlags & RigidBody::kInWater) {
            velocityChange[0] *= b0->waterFactor;
            rotationChange[0] *= b0->waterFactor;
            asGiven = false;
        } else if (velocityChange[0].squareMagnitude() > 1.0f) {
            velocityChange[0] *= kLargeChangeScale;
            rotationChange[0] *= kLargeChangeScale;
            asGiven = false;
        }
        b0->addVelocity(velocityChange[0]);
        b0->addRotation(rotationChange[0]);
    }

    if (b1) {
        rotationChange[1] = b1->m_inverseInertiaTensorWorld.transform(impulse % m_relativeContactPosition[1]);
        velocityChange[1] = impulse * -b1->m_inverseMass;
        b1->addVelocity(velocityChange[1]);
        b1->addRotation(rotationChange[1]);
    }
    return asGiven;
}

void Contact::warmStart(Vector3 worldImpulse, Vector3 velocityChange[2], Vector3 rotationChange[2]) {
    // The impulse in this contact's basis, trimmed to what the contact could give: a push, and
    // friction inside the cone.
    Vector3 j = contactToWorld.transformTranspose(worldImpulse);
    if (!(j.x > 0.0f)) return;
    const float planar = std::sqrt(j.y * j.y + j.z * j.z);
    const float limit = friction * j.x;
    if (planar > limit) {
        const float s = planar > 0.0f ? limit / planar : 0.0f;
        j.y *= s;
        j.z *= s;
    }
    j.pad = 0.0f;
    m_accumulatedImpulse = j;
    applyImpulse(j, velocityChange, rotationChange);
}

void Contact::applyPositionChange(Vector3 linearChange[2], Vector3 angularChange[2], float moveScale[2],
                                  float penetration) {
    const Vector3& n = m_contactNormal;
    float angularInertia[2] = {0.0f, 0.0f};
    float linearInertia[2] = {0.0f, 0.0f};
    float total = 0.0f;
    // A sleeping body holds like the ground: it does not move until a contact wakes it.
    RigidBody* moving[2];
    for (unsigned i = 0; i < 2; ++i) moving[i] = m_body[i] && m_body[i]->getAwake() ? m_body[i] : nullptr;
    for (unsigned i = 0; i < 2; ++i) {
        linearChange[i].clear();
        angularChange[i].clear();
        moveScale[i] = 1.0f;
        if (!moving[i]) continue;
        const Vector3& r = m_relativeContactPosition[i];
        Vector3 perUnit = moving[i]->m_inverseInertiaTensorWorld.transform(r % n);
        checkNamed("applyPositionChange a", &perUnit);
        angularInertia[i] = (perUnit % r) * n;
        checkScalar("applyPositionChange b", &angularInertia[i]);
        linearInertia[i] = moving[i]->m_inverseMass;
        total += linearInertia[i] + angularInertia[i];
    }
    checkScalar("applyPositionChange ti", &total);

    // Nothing here can move (two immovable or sleeping bodies): leave both where they are.
    if (!(total > 0.0f)) return;

    float angularMove[2];
    float linearMove[2];
    angularMove[0] = angularInertia[0] * penetration / total;
    linearMove[0] = linearInertia[0] * penetration / total;
    if (m_body[0]->contactFlags & RigidBody::kInWater) {
        angularMove[0] *= m_body[0]->waterFactor;
        linearMove[0] *= m_body[0]->waterFactor;
    }
    angularMove[1] = -angularInertia[1] * penetration / total;
    linearMove[1] = -linearInertia[1] * penetration / total;
    checkScalar("applyPositionChange m", &linearMove[0]);

    for (unsigned i = 0; i < 2; ++i) {
        RigidBody* b = moving[i];
        if (!b) continue;
        const Vector3& r = m_relativeContactPosition[i];

        Vector3 projection = r;
        projection.addScaledVector(n, -(r * n));
        float limit = kAngularLimit * projection.magnitude();
        if (std::fabs(angularMove[i]) > limit) {
            float totalMove = linearMove[i] + angularMove[i];
            angularMove[i] = angularMove[i] > 0.0f ? limit : -limit;
            linearMove[i] = totalMove - angularMove[i];
        }

        if (angularMove[i] == 0.0f) {
            angularChange[i].clear();
            moveScale[i] = 1.0f;
        } else {
            angularChange[i] = b->m_inverseInertiaTensorWorld.transform(r % n);
            moveScale[i] = angularMove[i] / angularInertia[i];
        }
        linearChange[i] = n * (linearMove[i] / moveScale[i]);

        Vector3 position = b->m_position;
        position.addScaledVector(n, linearMove[i]);
        b->setPosition(position);

        // Turns by half of the computed angular change.
        Quaternion q = b->m_orientation;
        q.addScaledVector(angularChange[i], 0.5f * moveScale[i]);
        b->setOrientation(q);
    }
}

ContactResolver::ContactResolver(uint32_t iterations, float velocityEps, float positionEps)
    : ContactResolver(iterations, iterations, velocityEps, positionEps) {}

ContactResolver::ContactResolver(uint32_t velocityIters, uint32_t positionIters, float velocityEps,
                                 float positionEps)
    : velocityIterations(velocityIters),
      positionIterations(positionIters),
      velocityEpsilon(velocityEps),
      positionEpsilon(positionEps),
      velocityIterationsUsed(0),
      positionIterationsUsed(0) {}

void ContactResolver::setIterations(uint32_t velocityIters, uint32_t positionIters) {
    velocityIterations = velocityIters;
    positionIterations = positionIters;
}

void ContactResolver::setIterations(uint32_t iterations) { setIterations(iterations, iterations); }

void ContactResolver::setEpsilon(float velocityEps, float positionEps) {
    velocityEpsilon = velocityEps;
    positionEpsilon = positionEps;
}

bool ContactResolver::isValid() const {
    return velocityIterations > 0 && positionIterations > 0 && positionEpsilon >= 0.0f;
}

void ContactResolver::resolveContacts(Contact* contacts, int numContacts, float duration) {
    if (numContacts <= 0 || !isValid()) return;
    m_toWake.clear();
    prepareContacts(contacts, numContacts, duration);
    adjustPositions(contacts, numContacts);
    adjustVelocities(contacts, numContacts, duration);
    // Sleepers that a contact woke move from the next step on, when their own contacts (with the
    // ground and what they rest on) are generated again; in this one they held like the ground.
    for (RigidBody* b : m_toWake) b->setAwake(true);
}

void ContactResolver::prepareContacts(Contact* contacts, int numContacts, float duration) {
    for (int i = 0; i < numContacts; ++i) contacts[i].calculateInternals(duration);
}

inline void ContactResolver::matchAwakeState(const Contact& c) {
    // Most contacts join two awake bodies, or a body and the ground: nothing to wake.
    if (!c.m_body[1] || c.m_body[0]->getAwake() == c.m_body[1]->getAwake()) return;
    if (RigidBody* b = c.sleeperToWake())
        if (std::find(m_toWake.begin(), m_toWake.end(), b) == m_toWake.end()) m_toWake.push_back(b);
}

void ContactResolver::findNeighbours(const Contact* c, int numContacts) {
    const size_t slots = static_cast<size_t>(numContacts) * 2;
    size_t size = 16;
    while (size < slots * 2) size *= 2;
    const size_t mask = size - 1;
    m_tableBody.assign(size, nullptr);
    m_tableGroup.resize(size);
    m_slotGroup.assign(slots, -1);
    m_groupEnd.clear();  // counts first
    for (size_t s = 0; s < slots; ++s) {
        const RigidBody* body = c[s / 2].m_body[s % 2];
        if (!body) continue;
        size_t h = static_cast<size_t>((reinterpret_cast<uintptr_t>(body) >> 4) * 0x9E3779B97F4A7C15ull) & mask;
        // The table is never more than half full: a free entry comes within its size.
        while (m_tableBody[h] && m_tableBody[h] != body) h = (h + 1) & mask;
        if (!m_tableBody[h]) {
            m_tableBody[h] = body;
            m_tableGroup[h] = static_cast<int>(m_groupEnd.size());
            m_groupEnd.push_back(0);
        }
        const int g = m_tableGroup[h];
        m_slotGroup[s] = g;
        ++m_groupEnd[static_cast<size_t>(g)];
    }
    m_groupStart.resize(m_groupEnd.size());
    int total = 0;
    for (size_t g = 0; g < m_groupEnd.size(); ++g) {
        m_groupStart[g] = total;
        total += m_groupEnd[g];
        m_groupEnd[g] = total;
    }
    m_bodySlots.resize(static_cast<size_t>(total));
    // Each contact's slots name the run of m_bodySlots that holds its body, the contacts of that
    // body in array order.
    m_fill.assign(slots * 2, 0);  // run start and end, slot 0 and slot 1
    for (size_t s = 0; s < slots; ++s) {
        const int g = m_slotGroup[s];
        if (g < 0) continue;
        int* run = &m_fill[s * 2];
        run[0] = m_groupStart[static_cast<size_t>(g)];
        run[1] = m_groupEnd[static_cast<size_t>(g)];
    }
    std::vector<int>& next = m_groupStart;  // filled from each group's start on
    for (size_t s = 0; s < slots; ++s) {
        const int g = m_slotGroup[s];
        if (g < 0) continue;
        m_bodySlots[static_cast<size_t>(next[static_cast<size_t>(g)]++)] = {c[s / 2].m_body[s % 2], static_cast<int>(s / 2), static_cast<unsigned>(s % 2)};
    }
}

void ContactResolver::adjustPositions(Contact* c, int numContacts) {
    positionIterationsUsed = 0;
    Vector3 linearChange[2];
    Vector3 angularChange[2];
    float moveScale[2] = {1.0f, 1.0f};
    bool neighboursFound = false;  // found on the first move: most steps of resting bodies make none
    for (unsigned pass = 0; pass < kPasses; ++pass) {
        for (int i = 0; i < numContacts; ++i) {
            Contact& ci = c[i];
            // A NaN penetration counts as below the epsilon.
            if (!ci.m_body[0] || !(ci.m_penetration >= positionEpsilon)) continue;
            if (!neighboursFound) {
                findNeighbours(c, numContacts);
                neighboursFound = true;
            }
            matchAwakeState(ci);
            ci.applyPositionChange(linearChange, angularChange, moveScale, ci.m_penetration);
            // Every contact sharing a body with this one (itself included) sees the move: the
            // contacts of body 0, then those of body 1, each in array order.
            const int* run = &m_fill[static_cast<size_t>(i) * 4];
            for (unsigned b = 0; b < 2; ++b) {
                for (int n = run[2 * b]; n < run[2 * b + 1]; ++n) {
                    const BodySlot& o = m_bodySlots[n];
                    Contact& cj = c[o.contact];
                    const unsigned k = o.slot;
                    Vector3 delta = linearChange[b] + angularChange[b] % cj.m_relativeContactPosition[k];
                    float along = (delta * cj.m_contactNormal) * moveScale[b];
                    if (k == 0)
                        cj.m_penetration -= along;
                    else
                        cj.m_penetration += along;
                }
            }
        }
        ++positionIterationsUsed;
    }
}

namespace {

bool pairBefore(const RigidBody* a0, const RigidBody* a1, const RigidBody* b0, const RigidBody* b1) {
    std::less<const RigidBody*> less;
    return a0 != b0 ? less(a0, b0) : less(a1, b1);
}

}  // namespace

void ContactResolver::rememberContacts(const Contact* c, int numContacts) {
    m_remembered.clear();
    for (int i = 0; i < numContacts; ++i) {
        const Contact& k = c[i];
        if (!k.m_body[0] || !(k.m_accumulatedImpulse.x > 0.0f)) continue;
        Remembered r;
        r.body[0] = k.m_body[0];
        r.body[1] = k.m_body[1];
        r.localPoint = k.m_body[0]->getPointInLocalSpace(k.m_contactPoint);
        r.impulse = k.contactToWorld.transform(k.m_accumulatedImpulse);
        r.impulse.pad = 0.0f;
        m_remembered.push_back(r);
    }
    std::sort(m_remembered.begin(), m_remembered.end(), [](const Remembered& a, const Remembered& b) {
        return pairBefore(a.body[0], a.body[1], b.body[0], b.body[1]);
    });
}

void ContactResolver::warmStartContacts(Contact* c, int numContacts) {
    if (m_remembered.empty()) return;
    Vector3 velocityChange[2];
    Vector3 rotationChange[2];
    for (int i = 0; i < numContacts; ++i) {
        Contact& k = c[i];
        if (!k.m_body[0]) continue;
        auto first = std::lower_bound(m_remembered.begin(), m_remembered.end(), k, [](const Remembered& r, const Contact& x) {
            return pairBefore(r.body[0], r.body[1], x.m_body[0], x.m_body[1]);
        });
        const Vector3 local = k.m_body[0]->getPointInLocalSpace(k.m_contactPoint);
        const Remembered* best = nullptr;
        float bestDistance = kWarmStartReach * kWarmStartReach;
        for (auto it = first; it != m_remembered.end() && it->body[0] == k.m_body[0] && it->body[1] == k.m_body[1];
             ++it) {
            const float d = (it->localPoint - local).squareMagnitude();
            if (d <= bestDistance) {
                bestDistance = d;
                best = &*it;
            }
        }
        if (best) k.warmStart(best->impulse * kWarmStartShare, velocityChange, rotationChange);
    }
}

void ContactResolver::adjustVelocities(Contact* c, int numContacts, float /*duration*/) {
    velocityIterationsUsed = 0;
    Vector3 velocityChange[2];
    Vector3 rotationChange[2];
    warmStartContacts(c, numContacts);
    const float settled = 0.1f * velocityEpsilon;
    // An impact on a few contacts (a box landing flat on another) needs many passes to settle, to a
    // tenth of the epsilon. A pile of kPileContacts contacts or more runs kPilePasses passes that
    // end once no contact changes by the epsilon: its many contacts share the work of each pass.
    const bool pile = static_cast<unsigned>(numContacts) >= kPileContacts;
    const unsigned maxPasses =
        pile ? kPilePasses
             : std::clamp(kVelocityPassBudget / static_cast<unsigned>(numContacts), kMinVelocityPasses, kMaxVelocityPasses);
    const float done = pile ? velocityEpsilon : settled;
    const float done2 = done * done;
    for (unsigned pass = 0; pass < maxPasses; ++pass) {
        float largest2 = 0.0f;  // the largest change of a contact's speed in this pass, squared
        for (int i = 0; i < numContacts; ++i) {
            Contact& ci = c[i];
            if (!ci.m_body[0]) continue;
            // Read from the bodies as they are now, after the contacts before this one.
            ci.refreshContactVelocity();
            // A contact that has pushed in an earlier pass may still give back part of its push or
            // hold against sliding.
            if (!(ci.desiredDeltaVelocity >= velocityEpsilon)) {
                if (!(ci.m_accumulatedImpulse.x > 0.0f)) continue;
                // Pushing, and neither separating nor sliding faster than a tenth of the epsilon: settled.
                const Vector3& v = ci.m_contactVelocity;
                if (ci.desiredDeltaVelocity > -settled && v.y * v.y + v.z * v.z < settled * settled)
                    continue;
            }
            matchAwakeState(ci);
            const Vector3 before = ci.m_contactVelocity;
            if (!ci.applyVelocityChange(velocityChange, rotationChange)) ci.refreshContactVelocity();
            const float change2 = (ci.m_contactVelocity - before).squareMagnitude();
            if (change2 > largest2) largest2 = change2;
            ++velocityIterationsUsed;
        }
        // Settled to a tenth of the epsilon: a small stack left awake then holds still instead of
        // creeping on what each step leaves unsolved.
        if (pass + 1 >= kPasses && !(largest2 > done2)) break;
    }
    rememberContacts(c, numContacts);
}

}  // namespace physics
