// The falling-boxes scene of the physics benchmarks, in this engine and in Bullet: a few dozen
// boxes dropped in columns onto a plane, stepped at 1/60 s.
#pragma once
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "physics/rigid/BoxContacts.h"
#include "physics/rigid/Contacts.h"
#include "physics/rigid/Portal.h"
#include "physics/rigid/RigidBody.h"

namespace boxdrop {


constexpr int kColumns = 3;  // kColumns x kColumns columns
constexpr int kLayers = 4;
constexpr int kBoxes = kColumns * kColumns * kLayers;
constexpr int kSteps = 600;
constexpr float kDt = 1.0f / 60;
constexpr float kHalf[3] = {0.5f, 0.3f, 0.4f};
// Mass and inertia scale of the boxes, as the debris code sets bodies up: an obstacle-like body
// (mass 1, the inertia as computed) and a wreck part (mass 500, inertia doubled). Both engines get
// the same inertia.
struct BodyKind {
    float mass;
    float inertiaScale;
};
constexpr BodyKind kKinds[] = {{1.0f, 1.0f}, {500.0f, 2.0f}};

struct Placement {
    float x, y, z;
    float qx, qy, qz, qw;  // unit quaternion
};

// Columns 1.6 m apart, layers 1.0 m apart from 1 m up, each box turned a little about its own axis.
inline Placement PlaceBox(int i) {
    int layer = i / (kColumns * kColumns);
    int column = i % (kColumns * kColumns);
    Placement p;
    p.x = (column % kColumns - 1) * 1.6f + 0.05f * layer;
    p.z = (column / kColumns - 1) * 1.6f - 0.03f * layer;
    p.y = 1.0f + 1.0f * layer;
    float angle = 0.2f * static_cast<float>((i * 7) % 5) - 0.4f;
    float ax = 0.3f, ay = 0.9f, az = 0.3f;
    float l = std::sqrt(ax * ax + ay * ay + az * az);
    float s = std::sin(angle * 0.5f) / l;
    p.qx = ax * s;
    p.qy = ay * s;
    p.qz = az * s;
    p.qw = std::cos(angle * 0.5f);
    return p;
}

// The debris world's step: integrate, box pairs, ground, resolve; 256 contacts at most.
struct EngineScene {
    std::vector<std::unique_ptr<physics::DebrisBox>> boxes;
    physics::Contact contacts[256];
    physics::CollisionData data;
    physics::ContactResolver resolver{2048, 0.01f, 0.01f};
    physics::CollisionPlane ground;

    explicit EngineScene(const BodyKind& kind) {
        ground.direction = physics::Vector3(0, 1, 0);
        for (int i = 0; i < kBoxes; ++i) {
            Placement p = PlaceBox(i);
            auto box = std::make_unique<physics::DebrisBox>();
            box->Setup(physics::Vector3(p.x, p.y, p.z), physics::Quaternion(p.qx, p.qy, p.qz, p.qw),
                       physics::Vector3(kHalf[0], kHalf[1], kHalf[2]), physics::Vector3(), kind.mass, 0.98f, kind.inertiaScale, 0.95f);
            box->calculateInternals();
            boxes.push_back(std::move(box));
        }
    }

    void Step() {
        for (auto& b : boxes) {
            b->body->integrate(kDt);
            b->calculateInternals();
        }
        data.reset(contacts, 256);
        data.friction = 0.99f;
        data.restitution = 0.7f;
        data.tolerance = 0.1f;
        for (size_t i = 0; i < boxes.size() && data.contactsLeft > 0; ++i) {
            for (size_t j = i + 1; j < boxes.size() && data.contactsLeft > 0; ++j)
                physics::boxAndStaticBoxNew(*boxes[i], *boxes[j], &data);
            if (data.contactsLeft > 0 && physics::boxIntersectsHalfSpace(*boxes[i], ground))
                physics::boxAndHalfSpace(*boxes[i], ground, &data);
        }
        resolver.resolveContacts(contacts, data.contactCount, kDt);
    }

    int Asleep() const {
        int n = 0;
        for (const auto& b : boxes) n += b->body->getAwake() ? 0 : 1;
        return n;
    }
};

struct BulletScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
    btBoxShape boxShape{btVector3(kHalf[0], kHalf[1], kHalf[2])};
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    BodyKind kind;

    explicit BulletScene(const BodyKind& kind) : kind(kind) {
        world.setGravity(btVector3(0, -9.8f, 0));
        AddBody(&groundShape, 0.0f, btTransform::getIdentity());
        for (int i = 0; i < kBoxes; ++i) {
            Placement p = PlaceBox(i);
            AddBody(&boxShape, kind.mass, btTransform(btQuaternion(p.qx, p.qy, p.qz, p.qw), btVector3(p.x, p.y, p.z)));
        }
    }
    ~BulletScene() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }

    void AddBody(btCollisionShape* shape, float mass, const btTransform& pose) {
        // The same inertia as the engine's boxes.
        btVector3 inertia(0, 0, 0);
        if (mass > 0) {
            const float x2 = kHalf[0] * kHalf[0], y2 = kHalf[1] * kHalf[1], z2 = kHalf[2] * kHalf[2];
            const float k = mass * kind.inertiaScale * 0.083f;
            inertia = btVector3((y2 + z2) * k, (x2 + z2) * k, (x2 + y2) * k);
        }
        states.push_back(std::make_unique<btDefaultMotionState>(pose));
        btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), shape, inertia);
        info.m_friction = 0.99f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }

    void Step() { world.stepSimulation(kDt, 0); }

    int Asleep() const {
        int n = 0;
        for (size_t i = 1; i < bodies.size(); ++i) n += bodies[i]->isActive() ? 0 : 1;
        return n;
    }
};

}  // namespace boxdrop
