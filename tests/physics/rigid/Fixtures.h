// Small scenes built by the tests themselves.
#pragma once

#include <memory>
#include <vector>

#include "physics/rigid/BoxContacts.h"
#include "physics/rigid/Contacts.h"
#include "physics/rigid/Portal.h"
#include "physics/rigid/RigidBody.h"

namespace physics::testing {

inline std::unique_ptr<DebrisBox> MakeBox(const Vector3& position, const Vector3& halfSize,
                                          const Quaternion& orientation = Quaternion(), float mass = 1.0f,
                                          float inertiaScale = 1.0f) {
    auto box = std::make_unique<DebrisBox>();
    box->Setup(position, orientation, halfSize, Vector3(), mass, 0.99f, inertiaScale, 0.95f);
    box->calculateInternals();
    return box;
}

// Mass and inertia scale of a body as the debris code sets them up.
struct BodyKind {
    const char* what;
    float mass;
    float inertiaScale;
};

// An obstacle-like body (mass 1, inertia as computed) and a wreck part (mass 500, inertia doubled).
constexpr BodyKind kBodyKinds[] = {{"mass 1, inertia x1", 1.0f, 1.0f}, {"mass 500, inertia x2", 500.0f, 2.0f}};

// A wreck part as the break-up sets one up: mass 500, inertia doubled, dampings 0.98 and 0.95.
inline std::unique_ptr<DebrisBox> MakeDebris(const Vector3& position, const Vector3& halfSize,
                                             const Quaternion& orientation = Quaternion(),
                                             const BodyKind& kind = kBodyKinds[1]) {
    auto box = std::make_unique<DebrisBox>();
    box->Setup(position, orientation, halfSize, Vector3(), kind.mass, 0.98f, kind.inertiaScale, 0.95f);
    box->calculateInternals();
    return box;
}

// Kinetic (linear and angular) plus potential energy of a body under gravity 9.8.
inline double Energy(const RigidBody& b) {
    const double m = b.getMass();
    Matrix3 inertia = b.getInertiaTensorWorld();
    Vector3 iw = inertia.transform(b.m_rotation);
    return 0.5 * m * (b.m_velocity * b.m_velocity) + 0.5 * (b.m_rotation * iw) + m * 9.8 * b.m_position.y;
}

// The debris world's step in miniature: integrate, then generate contacts (box pairs, boxes against
// obstacles, boxes against the ground y = 0), then resolve.
struct Scene {
    static constexpr int kCapacity = 256;

    std::vector<std::unique_ptr<DebrisBox>> boxes;
    std::vector<std::unique_ptr<DebrisBox>> statics;
    Contact contacts[kCapacity];
    CollisionData data;
    ContactResolver resolver{2048, 0.01f, 0.01f};
    CollisionPlane ground;

    Scene() { ground.direction = Vector3(0, 1, 0); }

    double Energy() const {
        double e = 0.0;
        for (const auto& b : boxes) e += physics::testing::Energy(*b->body);
        return e;
    }
    int Awake() const {
        int n = 0;
        for (const auto& b : boxes) n += b->body->getAwake() ? 1 : 0;
        return n;
    }

    void Step(float dt) {
        for (auto& b : boxes) {
            b->body->integrate(dt);
            b->calculateInternals();
        }
        for (auto& s : statics) {
            s->body->calculateDerivedData();
            s->calculateInternals();
        }
        data.reset(contacts, kCapacity);
        data.friction = 0.99f;
        data.restitution = 0.7f;
        data.tolerance = 0.1f;
        for (size_t i = 0; i < boxes.size() && data.contactsLeft > 0; ++i) {
            for (size_t j = i + 1; j < boxes.size() && data.contactsLeft > 0; ++j)
                boxAndStaticBoxNew(*boxes[i], *boxes[j], &data);
            for (size_t j = 0; j < statics.size() && data.contactsLeft > 0; ++j)
                boxAndStaticBox2(*boxes[i], *statics[j], &data);
            if (data.contactsLeft > 0 && boxIntersectsHalfSpace(*boxes[i], ground))
                boxAndHalfSpace(*boxes[i], ground, &data);
        }
        resolver.resolveContacts(contacts, data.contactCount, dt);
    }
};

}  // namespace physics::testing
