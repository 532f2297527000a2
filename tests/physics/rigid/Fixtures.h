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

// A wreck part as the break-up sets one up: mass 1000 with the inertia scaled by the mass.
inline std::unique_ptr<DebrisBox> MakeDebris(const Vector3& position, const Vector3& halfSize,
                                             const Quaternion& orientation = Quaternion()) {
    auto box = std::make_unique<DebrisBox>();
    box->Setup(position, orientation, halfSize, Vector3(), 1000.0f, 0.98f, 1000.0f, 0.95f);
    box->calculateInternals();
    return box;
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
