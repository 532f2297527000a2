// One frame of N player flight engines (each with its owner, a rolling and pulling input) against
// one step of a Bullet world holding N free rigid boxes under gravity, pushed by a force and a
// torque each frame, stepped once at 1/60 s.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/flight/FlightEnginePlayer.h"
#include "game/object/core/ObjBase.h"

namespace {

// Times one 1/60 s frame of N player flight engines, and one step of a Bullet world with N boxes
// as a yardstick. Both sides start their bodies 500 apart at a height of 3000 and drive them with
// sines and cosines of the same frame time. Construction stays outside the timed loops.
constexpr float kDt = 1.0f / 60.0f;

// The engine keeps a pointer to its sibling owner, so an Aircraft must not be copied or moved; the
// benchmark holds each through a unique_ptr.
struct Aircraft {
  ORV::COrv7ObjBase owner;
  ORV::COrv6FlightEnginePlayer engine;
  explicit Aircraft(int i) {
    owner.m_next.m_mtxRotation.SetIdentity();
    owner.m_next.m_vPosition = {static_cast<float>(i) * 500.0f, 3000.0f, 0.0f, 1.0f};
    engine.SetOwner(&owner);
    engine.m_standardControl = false;
    engine.Reset();
  }
};

void BM_FlightStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Aircraft>> aircraft;
  for (int i = 0; i < n; ++i) aircraft.push_back(std::make_unique<Aircraft>(i));
  int frame = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(frame++) * kDt;
    for (auto& a : aircraft) {
      a->engine.SetPitchInput(0.3f * std::sin(t));
      a->engine.SetRollInput(0.5f * std::cos(0.7f * t));
      a->engine.SetThrottleInput(0.8f);
      a->engine.Step(kDt, true);
      // Ends the frame by making the new state the current one before the next Step.
      a->owner.m_current.Assign(a->owner.m_next);
    }
    benchmark::DoNotOptimize(aircraft.front()->owner.m_next.m_vPosition.y);
  }
}

// Declaration order matters: world takes pointers to the members above it, and the bodies point to
// shape and states, which must outlive them.
struct BulletWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // Half extents, so the box measures 15 by 4 by 19. With 500 between centres the boxes never
  // touch.
  btBoxShape shape{btVector3(7.5f, 2.0f, 9.5f)};
  std::vector<std::unique_ptr<btDefaultMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  explicit BulletWorld(int n) {
    world.setGravity(btVector3(0, -9.8f, 0));
    btVector3 inertia;
    shape.calculateLocalInertia(14000.0f, inertia);
    for (int i = 0; i < n; ++i) {
      btTransform pose(btQuaternion::getIdentity(), btVector3(static_cast<float>(i) * 500.0f, 3000.0f, 0.0f));
      states.push_back(std::make_unique<btDefaultMotionState>(pose));
      btRigidBody::btRigidBodyConstructionInfo info(14000.0f, states.back().get(), &shape, inertia);
      bodies.push_back(std::make_unique<btRigidBody>(info));
      bodies.back()->setLinearVelocity(btVector3(0, 0, 166.0f));
      // Without this Bullet could put slow bodies to sleep and skip their work.
      bodies.back()->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(bodies.back().get());
    }
  }
  // The bodies are destroyed before world, being declared after it, so they have to leave it
  // first.
  ~BulletWorld() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
};

void BM_BulletStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  BulletWorld w(n);
  int frame = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(frame++) * kDt;
    for (auto& b : w.bodies) {
      // 14000 * 9.8 = 137200 cancels gravity; the forward 20000 gives about 1.43 m/s² of
      // acceleration.
      b->applyCentralForce(btVector3(0, 137200.0f, 20000.0f));
      b->applyTorque(btVector3(3000.0f * std::sin(t), 0, 5000.0f * std::cos(0.7f * t)));
    }
    // Zero substeps makes Bullet take one step of exactly kDt instead of accumulating time into
    // fixed steps.
    w.world.stepSimulation(kDt, 0);
    benchmark::DoNotOptimize(w.bodies.front()->getWorldTransform().getOrigin().y());
  }
}

}  // namespace

BENCHMARK(BM_FlightStep)->Arg(1)->Arg(16)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletStep)->Arg(1)->Arg(16)->Arg(200)->Unit(benchmark::kMicrosecond);
