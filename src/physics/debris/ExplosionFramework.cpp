/*
 * Steps the debris world and finds its contacts. UpdateObjects ages the blasts, applies their
 * pushes, moves the boxes and then drops expired blasts; GenerateContacts fills the shared cData
 * from the boxes' current poses. Flag bits on each box choose which of these interactions it takes
 * part in. LandBox records ground and water in the body's contactFlags, where the wreck's force
 * generators look for the ground bit. The three lists own their objects, so pointers handed out
 * become invalid once the object is removed or cleared.
 */
#include "physics/debris/ExplosionFramework.h"

#include <algorithm>
#include <cmath>

#include "core/math/Vector.h"
#include "physics/MapSurfaceProbe.h"
#include "physics/collision/CollisionWorld.h"
#include "physics/debris/BlastSphere.h"
#include "physics/rigid/BoxContacts.h"
#include "physics/rigid/Portal.h"
#include "physics/rigid/RigidBody.h"

namespace physics {

namespace {
int32_t MapSurface(float x, float z) { return MapSurfaceProbe::IsMarkedAt(x, z); }
}  // namespace

ExplosionFramework::ExplosionFramework()
    : m_ground(&COrv7CollisionWorld::QueryGroundPlane), m_surface(&MapSurface) {
    m_bodies.reserve(kMaxBodies);
    m_staticBoxes.reserve(kMaxStaticBoxes);
    m_blasts.reserve(kMaxBlasts);
    // No blast exists yet, so this just zeroes the contact count.
    Reset();
}

ExplosionFramework::~ExplosionFramework() {
    ClearBlasts();
    ClearBodies();
    ClearStaticBoxes();
}

DebrisBox* ExplosionFramework::AddBody() {
    if (m_bodies.size() >= kMaxBodies) return nullptr;
    DebrisBox* box = new DebrisBox();
    m_bodies.push_back(box);
    return box;
}

DebrisBox* ExplosionFramework::AddStaticBox() {
    if (m_staticBoxes.size() >= kMaxStaticBoxes) return nullptr;
    DebrisBox* box = new DebrisBox();
    box->flags |= kStatic;
    m_staticBoxes.push_back(box);
    return box;
}

void ExplosionFramework::RemoveBody(DebrisBox* box) {
    auto it = std::find(m_bodies.begin(), m_bodies.end(), box);
    if (it == m_bodies.end()) return;
    // Later boxes move down one place, so indices used with getBody change.
    m_bodies.erase(it);
    delete box;
}

void ExplosionFramework::ClearBodies() {
    for (DebrisBox* b : m_bodies) delete b;
    m_bodies.clear();
}

void ExplosionFramework::ClearStaticBoxes() {
    for (DebrisBox* b : m_staticBoxes) delete b;
    m_staticBoxes.clear();
}

void ExplosionFramework::ClearBlasts() {
    for (BlastSphere* b : m_blasts) delete b;
    m_blasts.clear();
}

BlastSphere* ExplosionFramework::NewBlast() {
    if (m_blasts.size() >= kMaxBlasts) return nullptr;
    BlastSphere* blast = new BlastSphere();
    m_blasts.push_back(blast);
    return blast;
}

// UpdateObjects reads the owner's position through a pointer on every step, so those three floats
// must outlive the blast. It also deletes the blast when its time runs out, so the returned
// pointer should not be kept beyond that.
RigidBody* ExplosionFramework::AddBlast(const float* ownerPosition, const Vector3& position, float strength,
                                        const Vector3& velocity, float radius, float blastDuration, uint32_t flags,
                                        float torqueFactor) {
    BlastSphere* blast = NewBlast();
    if (!blast) return nullptr;
    blast->Setup(position, Quaternion(), radius, velocity, strength, blastDuration, flags, ownerPosition, torqueFactor);
    return blast->body;
}

// Existing blasts are put back to fixed values, not removed; debris and static boxes are left as
// they are.
void ExplosionFramework::Reset() {
    for (BlastSphere* b : m_blasts) {
        b->Setup(Vector3(0, 0, 200), Quaternion(), 2.0f, Vector3(0, 0, 0), 10.0f, 1.0f, 0, nullptr, 1.0f);
        b->body->setMass(33.50598f);
    }
    cData.contactCount = 0;
}

int32_t ExplosionFramework::ImpactEffectFor(float speed, bool water) {
    int32_t n;
    // The limits are exclusive: a speed of exactly 20 gives 66, and 12 on water gives 67. At 1 or
    // below there is no effect, on water too.
    if (speed > 20.0f) n = 64;
    else if (speed > 5.0f) n = 66;
    else if (speed > 1.0f) n = 68;
    else return -1;
    return water ? n + 1 : n;
}

void ExplosionFramework::GenerateContacts() {
    cData.reset(contacts, kMaxContacts);
    cData.friction = 0.99f;
    cData.restitution = 0.7f;
    cData.tolerance = 0.1f;
    const size_t n = m_bodies.size();
    // The contact array is shared and filled in list order, so earlier bodies come first when it
    // runs out. Bodies not reached keep their contactFlags from before.
    for (size_t i = 0; i < n && cData.contactsLeft > 0; ++i) {
        DebrisBox* a = m_bodies[i];
        if (a->flags & kHitsDebris) {
            // Starting at i + 1 tests each pair once and never a box against itself.
            for (size_t j = i + 1; j < n; ++j) {
                if (!(m_bodies[j]->flags & kHitsDebris)) continue;
                boxAndStaticBoxNew(*a, *m_bodies[j], &cData);
                if (cData.contactsLeft < 1) return;
            }
        }
        if (a->flags & kHitsStatic) {
            for (DebrisBox* s : m_staticBoxes) {
                boxAndStaticBox2(*a, *s, &cData);
                if (cData.contactsLeft < 1) return;
            }
        }
        if (a->flags & kHitsGround) LandBox(a);
    }
}

void ExplosionFramework::LandBox(DebrisBox* a) {
    if (!m_ground) return;
    RigidBody* body = a->body;
    const Vector3 p = body->getPosition();
    zylib::Vector4 point{p.x, p.y, p.z, 1.0f};
    zylib::Vector4 g{};
    // Without a ground plane here the contact flags stay unchanged.
    if (!m_ground(point, &g)) return;
    CollisionPlane plane;
    plane.direction = Vector3(g.x, g.y, g.z);
    plane.offset = g.w;
    if (!boxIntersectsHalfSpace(*a, plane)) {
        // Clearing the bit makes the next touch count as a first one, with its own impact effect.
        // The water bit stays until a later landing adds contacts.
        body->contactFlags &= ~kOnGround;
        return;
    }
    // Has to be read before the bit is set at the end, or no landing would ever count as the
    // first.
    const bool firstTouch = !(body->contactFlags & kOnGround);
    const int32_t surface = m_surface ? m_surface(p.x, p.z) : 0;
    // Saved before boxAndHalfSpace runs, so that it names the first slot that call fills.
    Contact* first = cData.contacts;
    const int32_t before = cData.contactCount;
    boxAndHalfSpace(*a, plane, &cData);
    if (cData.contactCount > before) {
        const Vector3 impact = first->m_contactPoint + first->m_contactNormal * first->m_penetration;
        if (firstTouch && m_effect) {
            const int32_t number = ImpactEffectFor(body->getVelocity().magnitude(), surface == 1);
            if (number >= 0) m_effect(number, impact);
        }
        if (surface == 1) body->contactFlags |= kOnWater;
        else body->contactFlags &= ~kOnWater;
    }
    // Set for any overlap with the ground, even when no contact could be added.
    body->contactFlags |= kOnGround;
}

void ExplosionFramework::UpdateObjects(float dt) {
    for (BlastSphere* b : m_blasts) {
        // The velocity of a directional blast is the direction of its push, not a motion, so such
        // a blast is not integrated.
        if (b->blastFlags & BlastSphere::kDirectional) b->body->calculateDerivedData();
        else b->body->integrate(dt);
        // An owned blast is moved to its owner after integration, which overrides any drift, and
        // before calculateInternals, which then works with the final position.
        if (b->body->ownerPosition) {
            const float* o = b->body->ownerPosition;
            b->body->setPosition(o[0], o[1], o[2]);
        }
        b->calculateInternals();
        if (b->duration > 0.0f) {
            // The strength falls with the square of the time left: at half time it is a quarter of
            // the peak, while a growing blast has reached three quarters of its radius. With all
            // its time left, a growing blast has radius 0.
            const float f = b->timeLeft / b->duration;
            const float f2 = f * f;
            if (b->blastFlags & BlastSphere::kGrows) b->radius = (1.0f - f2) * b->maxRadius;
            b->strength = f2 * b->peakStrength;
        }
        b->timeLeft -= dt;
    }
    for (BlastSphere* b : m_blasts) {
        for (DebrisBox* box : m_bodies) {
            if (!(box->flags & kPushedByBlasts)) continue;
            Vector3 point;
            if (!boxSphereClosestPoint(*box, *b, &point)) continue;
            if (b->blastFlags & BlastSphere::kDirectional) {
                const Vector3 f = b->body->getVelocity() * b->strength;
                // Pushes with a squared size of 0.1 or less are skipped. The force acts at the
                // blast's own position, not at the closest point of the box.
                if (f.squareMagnitude() > 0.1f) box->body->addForceAtPoint(f, b->body->getPosition(), b->torqueFactor);
            } else {
                // A blast of radius 0 pushes nothing.
                if (!(b->radius > 0.0f)) continue;
                const Vector3 d = point - b->body->getPosition();
                const float d2 = d.squareMagnitude();
                // Keeps the division by the length below away from zero.
                if (!(d2 > 0.1f)) continue;
                const float len = std::sqrt(d2);
                // The push points away from the blast and weakens with distance: for radius 10 it
                // has 60% of the strength at distance 5 and 20% at the edge.
                const Vector3 f = d * (b->strength / len * (1.0f - len / b->radius * 0.8f));
                box->body->addForceAtPoint(f, point, 1.0f);
            }
        }
    }
    // Boxes move after all pushes have been added, so a blast acts in the same step. A box with
    // bit 1 set is not integrated; its derived data is just refreshed.
    for (DebrisBox* box : m_bodies) {
        if (box->flags & 2u) box->body->calculateDerivedData();
        else box->body->integrate(dt);
        box->calculateInternals();
    }
    for (DebrisBox* s : m_staticBoxes) {
        s->body->calculateDerivedData();
        s->calculateInternals();
    }
    // Expired blasts go last, so they still push in their final step. The index stays put after an
    // erase because the next blast slides into that slot.
    for (size_t i = 0; i < m_blasts.size();) {
        if (m_blasts[i]->timeLeft < 0.001f) {
            delete m_blasts[i];
            m_blasts.erase(m_blasts.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

}  // namespace physics
