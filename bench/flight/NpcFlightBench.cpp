// One frame of 200 NPC flight engines (each with its AI aircraft, a pitching, rolling and
// throttling input) against one step of a Bullet world holding 200 free rigid boxes under
// gravity, pushed by a force and a torque each frame, stepped once at 1/60 s.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"

namespace {

// Measures 200 NPC aircraft at two levels, with a Bullet world of 200 boxes for comparison.
// BM_NpcFlightStep drives the flight engines alone with varying inputs, while
// BM_NpcPilotUpdateLogic200 runs the logic and transform update of whole aircraft registered in an
// object manager. All the aircraft in a benchmark share one performance record, which must outlive
// them. Every loop advances by the same 1/60 s frame.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kAircraft = 200;

// Speeds here are in km/h; the Aircraft constructor converts the cruise speed to m/s.
ORV::NpcFlightSpec MakeSpec() {
  ORV::NpcFlightSpec s;
  s.fPitchRateLimit = 1.0f;
  s.fRollRateLimit = 2.5f;
  s.fYawRateLimit = 0.4f;
  s.fCruiseSpeed = 600.0f;
  s.fMaxSpeed = 950.0f;
  s.fMinSpeed = 300.0f;
  s.fAcceleration = 25.0f;
  s.fDeceleration = 40.0f;
  return s;
}

// The engine holds the address of its sibling owner, so the object must stay where it was built.
struct Aircraft {
  ORV::COrv7ObjAircraftNpc2 owner;
  ORV::COrv7FlightEngineNpc engine;
  Aircraft(int i, const ORV::NpcFlightSpec* pSpec) {
    owner.m_current.m_mtxRotation.SetIdentity();
    owner.m_current.m_vPosition = {static_cast<float>(i) * 500.0f, 3000.0f, 0.0f, 1.0f};
    engine.SetOwner(&owner);
    engine.SetSpec(pSpec);
    engine.Reset();
    // 0.2777778 is 1/3.6: 600 km/h becomes 166.7 m/s, close to the 166 the Bullet boxes start
    // with. It is set after Reset so that the start speed is the one that stands.
    engine.SetSpeed(pSpec->fCruiseSpeed * 0.2777778f);
  }
};

void BM_NpcFlightStep(benchmark::State& state) {
  // Declared before the aircraft, so it is destroyed after the engines that were given its
  // address.
  const ORV::NpcFlightSpec spec = MakeSpec();
  std::vector<std::unique_ptr<Aircraft>> aircraft;
  for (int i = 0; i < kAircraft; ++i) aircraft.push_back(std::make_unique<Aircraft>(i, &spec));
  int frame = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(frame++) * kDt;
    for (auto& a : aircraft) {
      a->engine.SetPitchInput(0.3f * std::sin(t));
      a->engine.SetRollInput(0.5f * std::cos(0.7f * t));
      a->engine.SetThrottleInput(0.8f);
      a->engine.Update(kDt);
    }
    benchmark::DoNotOptimize(aircraft.front()->engine.m_pose.m_vPosition.y);
  }
}

// Members are in dependency order: world is built from the addresses of those above it, and the
// bodies use shape and states until they are destroyed.
struct BulletWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // Half extents of a 15 by 4 by 19 box; at 500 apart the boxes never collide, so the step
  // contains no contact solving.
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
      // Keeps every body awake, so each step does the full work for all 200.
      bodies.back()->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(bodies.back().get());
    }
  }
  ~BulletWorld() {
    // Bullet's world does not own its bodies, and these are freed before it, so they are taken out
    // here.
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
};

void BM_BulletStep200(benchmark::State& state) {
  BulletWorld w(kAircraft);
  int frame = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(frame++) * kDt;
    for (auto& b : w.bodies) {
      // The upward force equals the weight, 14000 * 9.8, so the boxes hold their height while the
      // 20000 pushes them forward.
      b->applyCentralForce(btVector3(0, 137200.0f, 20000.0f));
      b->applyTorque(btVector3(3000.0f * std::sin(t), 0, 5000.0f * std::cos(0.7f * t)));
    }
    // With zero substeps the call performs a single step of kDt, matching one engine Update per
    // frame.
    w.world.stepSimulation(kDt, 0);
    benchmark::DoNotOptimize(w.bodies.front()->getWorldTransform().getOrigin().y());
  }
}

// The AI aircraft's whole frame step (UpdateLogic: orders, holds, timers, selection, states,
// countermeasures, fire control, motion source, damage model) for 200 aircraft flying on a
// performance record, a third of them with their bank smoothing retargeted each frame,
// registered in an object manager under mission rules.
void BM_NpcPilotUpdateLogic200(benchmark::State& state) {
  ORV::InstallFlightObjClasses();
  COrv7PlayMode::Set(true, true, false);
  auto manager = std::make_unique<ORV::COrv7ObjManager>();
  // Made current before any aircraft is created and cleared again at the end.
  ORV::SetCurrentObjManager(manager.get());
  const ORV::NpcFlightSpec spec = MakeSpec();
  std::vector<std::unique_ptr<ORV::COrv7ObjAircraftNpc2>> aircraft;
  for (int i = 0; i < kAircraft; ++i) {
    auto p = std::make_unique<ORV::COrv7ObjAircraftNpc2>();
    p->m_pSpec = &spec;
    p->Setup();
    p->Reset();
    // m_pFlightEngine is used only after Setup and Reset have run, and the engine is handed the
    // same record as the aircraft.
    p->m_pFlightEngine->SetSpec(&spec);
    p->SetNextPosition({static_cast<float>(i) * 500.0f, 3000.0f, 0.0f, 1.0f});
    // Done once before registration with true; the frame loop passes false.
    p->UpdateTransform(true);
    manager->RegisterObj(p.get(), i);
    aircraft.push_back(std::move(p));
  }
  int frame = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(frame++) * kDt;
    for (int i = 0; i < kAircraft; ++i) {
      ORV::COrv7ObjAircraftNpc2& a = *aircraft[static_cast<size_t>(i)];
      // Picks i = 1, 4, ... 199, which is 67 of the 200 aircraft; the rest keep their bank value
      // untouched by the benchmark.
      if (i % 3 == 1) a.m_afBank[0] = 0.5f * std::sin(t);
      a.UpdateLogic(kDt, 0);
      // Follows UpdateLogic in every frame, so the measured time covers both calls.
      a.UpdateTransform(false);
    }
    benchmark::DoNotOptimize(aircraft.front()->m_current.m_vPosition.z);
  }
  // The aircraft are about to be destroyed with their vector, so the manager must let go of them
  // first.
  for (auto& p : aircraft) manager->UnregisterObj(p.get(), 0);
  // The manager is a local object; clearing the global pointer keeps it from dangling after the
  // return.
  ORV::SetCurrentObjManager(nullptr);
}

}  // namespace

// Reported in microseconds for a whole frame of 200 aircraft or boxes; divide by 200 for the cost
// of one.
BENCHMARK(BM_NpcPilotUpdateLogic200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NpcFlightStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletStep200)->Unit(benchmark::kMicrosecond);
