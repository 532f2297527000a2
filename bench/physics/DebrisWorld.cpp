// The full debris world (64 debris boxes, 32 static boxes, 8 blasts over flat ground) against the
// same scene in Bullet, with the blasts applied there as radial forces; 1/30 s steps.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/math/Vector.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/rigid/Primitives.h"
#include "physics/rigid/RigidBody.h"

namespace {

// Times one explosion scene in two physics engines; each scene is set up by its constructor and
// advanced by Step, so a single run template serves both. The placement functions give the two the
// same layout of debris, static boxes and blasts. On the engine side a step is one Update call,
// while the Bullet scene first pushes its debris by hand and then simulates. A run is 300 steps of
// 1/30 s, ten simulated seconds, and the hand-made blast forces act during about the first of
// them.
constexpr int kBodies = 64;
constexpr int kStatic = 32;
constexpr int kBlasts = 8;
constexpr int kSteps = 300;
constexpr float kDt = 1.0f / 30;
constexpr float kHalf = 0.4f;
constexpr float kBlastRadius = 6.0f;
constexpr float kBlastStrength = 2000.0f;

// Bodies in an 8 x 8 grid 1.2 m apart, 2 m up; static boxes in a ring around them; blasts in the grid.
void BodyAt(int i, float* p) {
    // Subtracting 3.5 centres the grid on the origin: columns 0 and 7 land at -4.2 and 4.2. The
    // heights cycle through 2.0, 2.3 and 2.6.
    p[0] = (i % 8 - 3.5f) * 1.2f;
    p[1] = 2.0f + 0.3f * (i % 3);
    p[2] = (i / 8 - 3.5f) * 1.2f;
}
void StaticAt(int i, float* p) {
    const float a = 6.2831853f * i / kStatic;
    p[0] = 8.0f * std::cos(a);
    // Both scenes give the static boxes a half height of 1, so at this height they stand on the
    // ground.
    p[1] = 1.0f;
    p[2] = 8.0f * std::sin(a);
}
void BlastAt(int i, float* p) {
    p[0] = (i % 4 - 1.5f) * 2.5f;
    p[1] = 0.5f;
    p[2] = (i / 4 - 0.5f) * 3.0f;
}

// Reports the same upward plane through the origin for any position.
int32_t Flat(const zylib::Vector4&, zylib::Vector4* plane) {
    *plane = zylib::Vector4{0, 1, 0, 0};
    return 1;
}

struct EngineScene {
    physics::ExplosionFramework world;
    EngineScene() {
        world.setGroundPlaneSource(&Flat);
        world.setSurfaceSource(nullptr);
        // Update takes no time argument, so the step length is set here and must equal the one
        // Bullet is stepped with.
        world.duration = kDt;
        for (int i = 0; i < kBodies; ++i) {
            float p[3];
            BodyAt(i, p);
            physics::DebrisBox* b = world.AddBody();
            b->Setup(physics::Vector3(p[0], p[1], p[2]), physics::Quaternion(), physics::Vector3(kHalf, kHalf, kHalf),
                     physics::Vector3(), 10.0f, 0.95f, 1.0f, 0.8f);
            b->calculateInternals();
        }
        for (int i = 0; i < kStatic; ++i) {
            float p[3];
            StaticAt(i, p);
            physics::DebrisBox* s = world.AddStaticBox();
            s->Setup(physics::Vector3(p[0], p[1], p[2]), physics::Quaternion(), physics::Vector3(0.5f, 1.0f, 0.5f),
                     physics::Vector3(), 1.0f, 0.99f, 1.0f, 0.95f);
            s->flags |= physics::ExplosionFramework::kStatic;
        }
        for (int i = 0; i < kBlasts; ++i) {
            float p[3];
            BlastAt(i, p);
            world.AddBlast(nullptr, physics::Vector3(p[0], p[1], p[2]), kBlastStrength, physics::Vector3(), kBlastRadius,
                           1.0f, 0, 1.0f);
        }
    }
    void Step() { world.Update(); }
};

// Bodies hold raw pointers to their motion states and shapes, and the world holds raw pointers to
// the bodies. The members are therefore declared in that order of need, and the destructor takes
// the bodies out of the world before they are freed.
struct BulletScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
    btBoxShape boxShape{btVector3(kHalf, kHalf, kHalf)};
    btBoxShape staticShape{btVector3(0.5f, 1.0f, 0.5f)};
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    // Borrowed pointers to the movable boxes, so the blast loop skips the ground and static boxes.
    // They stay valid while bodies grows, as each body has its own heap allocation.
    std::vector<btRigidBody*> debris;
    float blast[kBlasts][3];
    float timeLeft = 1.0f;

    BulletScene() {
        world.setGravity(btVector3(0, -9.8f, 0));
        Add(&groundShape, 0.0f, btVector3(0, 0, 0));
        for (int i = 0; i < kStatic; ++i) {
            float p[3];
            StaticAt(i, p);
            Add(&staticShape, 0.0f, btVector3(p[0], p[1], p[2]));
        }
        for (int i = 0; i < kBodies; ++i) {
            float p[3];
            BodyAt(i, p);
            debris.push_back(Add(&boxShape, 10.0f, btVector3(p[0], p[1], p[2])));
        }
        for (int i = 0; i < kBlasts; ++i) BlastAt(i, blast[i]);
    }
    ~BulletScene() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& at) {
        btVector3 inertia(0, 0, 0);
        // Bullet treats mass 0 as static, and such a body keeps zero inertia.
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        states.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
        btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), shape, inertia);
        info.m_friction = 0.99f;
        info.m_restitution = 0.7f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
    void Step() {
        // 1 s less 1/30 s per step runs out after 30 steps. The small threshold keeps a rounding
        // remainder from causing one more.
        if (timeLeft > 0.001f) {
            const float b2 = timeLeft * timeLeft;
            for (const auto& c : blast) {
                for (btRigidBody* b : debris) {
                    const btVector3 d = b->getCenterOfMassPosition() - btVector3(c[0], c[1], c[2]);
                    const float len = d.length();
                    // Bodies within about 0.32 m of the blast get no force, which also keeps the
                    // division by len below away from zero.
                    if (len * len <= 0.1f || len > kBlastRadius) continue;
                    // Bullet does not move a sleeping body when a force is applied, so it is woken
                    // first.
                    b->activate();
                    // d / len is the direction, and the strength falls linearly to a fifth at the
                    // radius. With timeLeft at 1, a body 3 m away gets 2000 * (1 - 0.4) = 1200.
                    // Forces from several blasts add up until the step below uses them.
                    b->applyCentralForce(d * (kBlastStrength * b2 / len * (1.0f - len / kBlastRadius * 0.8f)));
                }
            }
            timeLeft -= kDt;
        }
        // With 0 substeps Bullet advances by exactly kDt, without splitting or interpolating.
        world.stepSimulation(kDt, 0);
    }
};

template <typename Scene>
void RunScene(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh scene per iteration, since the blasts die out and the bodies settle. Its
        // construction and destruction are part of the measured time.
        Scene scene;
        for (int s = 0; s < kSteps; ++s) scene.Step();
        benchmark::ClobberMemory();
    }
    state.counters["steps_per_second"] =
        benchmark::Counter(static_cast<double>(kSteps), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DebrisWorld_Engine(benchmark::State& state) { RunScene<EngineScene>(state); }
void BM_DebrisWorld_Bullet(benchmark::State& state) { RunScene<BulletScene>(state); }

}  // namespace

BENCHMARK(BM_DebrisWorld_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DebrisWorld_Bullet)->Unit(benchmark::kMillisecond);
