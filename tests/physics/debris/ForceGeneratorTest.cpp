/*
 * Calls the force generators directly with chosen time steps and reads back the body's velocity,
 * the body's rotation and the generators' public fields. No case steps the body itself, so any
 * change in velocity comes from updateForce. The aircraft cases write contactFlags on the body by
 * hand to stand for side and ground contacts, and the generator reads them on its next call. The
 * registry case uses a stub that logs a letter per call, which makes call order visible.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/math/Random.h"
#include "physics/debris/DestructionForceGenerators.h"
#include "physics/debris/ForceGenerator.h"
#include "physics/rigid/RigidBody.h"

using physics::Quaternion;
using physics::RigidBody;
using physics::Vector3;

namespace {
constexpr float kForceGeneratorDeg = 0.017453292f;

struct Named : physics::ForceGenerator {
    // The log is borrowed and shared by several stubs, so it must outlive them.
    explicit Named(char c, std::string* log) : name(c), out(log) {}
    void updateForce(RigidBody*, float) override { *out += name; }
    char name;
    std::string* out;
};

// No spins, no lift: only the side pushes act.
void PushesOnly(COrv7AircraftDestructionForceGenerator& g, float pushA = 10.0f, float pushB = 20.0f) {
    // Lift is 0 with a duration of 1, so only the two push values can turn the body.
    g.Setup(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, pushA, 1.0f, pushB, 1.0f, Quaternion());
    // Written after Setup so that this value replaces whatever Setup left in the field.
    g.pushBDuration = 1.0f;
}
}  // namespace

TEST(ForceRegistry, RemovesOnlyTheFirstEqualPair) {
    std::string log;
    RigidBody body;
    Named g('g', &log), h('h', &log);
    physics::ForceRegistry r;
    r.add(&body, &g);
    r.add(&body, &h);
    r.add(&body, &g);
    r.add(nullptr, &h);
    // The pairs are g, h, g and a null body with h. Dropping the first g leaves h before g, so the
    // log reads "hg"; dropping the last would give "gh". The null pair counts towards the size of
    // 3 but logs nothing.
    r.remove(&body, &g);
    EXPECT_EQ(r.size(), 3u);
    r.updateForces(0.1f);
    EXPECT_EQ(log, "hg");
    r.clear();
    r.updateForces(0.1f);
    EXPECT_EQ(log, "hg");
}

TEST(AircraftDestructionForce, LiftDurationZeroBecomesAHundredth) {
    COrv7AircraftDestructionForceGenerator g;
    g.Setup(30.0f, 0.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Quaternion());
    EXPECT_FLOAT_EQ(g.liftDuration, 0.01f);
    RigidBody body;
    // One step of 0.01 uses up the whole replaced duration: 30 x 0.01 = 0.3.
    g.updateForce(&body, 0.01f);
    EXPECT_FLOAT_EQ(body.getVelocity().y, 0.3f);
    g.updateForce(&body, 0.01f);
    EXPECT_FLOAT_EQ(body.getVelocity().y, 0.3f);  // lift used up
}

TEST(AircraftDestructionForce, SpinTimesGateAndDivide) {
    struct {
        float time;
        bool spins;
        float divisor;
    } cases[] = {{0.0f, false, 1}, {0.01f, false, 1}, {0.5f, true, 1}, {4.0f, true, 4}};
    for (const auto& c : cases) {
        ORV::CrtSeed(7);
        const int32_t r = ORV::CrtRand();
        // Seeding again makes Setup draw the same first number as r, which the yaw rate uses. A
        // draw of 0 maps to -1 and 32767 to 1, times 90 degrees.
        ORV::CrtSeed(7);
        COrv7AircraftDestructionForceGenerator g;
        g.Setup(0, 1, 90.0f, c.time, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Quaternion());
        const float expected = c.spins ? (2.0f * r / 32767.0f - 1.0f) * 90.0f * kForceGeneratorDeg / c.divisor : 0.0f;
        EXPECT_FLOAT_EQ(g.yawRate, expected) << c.time;
    }
}

TEST(AircraftDestructionForce, BothSidesInOneStepPickZeroThenOne) {
    COrv7AircraftDestructionForceGenerator g;
    PushesOnly(g);
    RigidBody body;
    body.calculateDerivedData();
    // Both side bits are set at once, yet one step takes one side: 255 in secondSide means none
    // chosen yet.
    body.contactFlags = 0x30000u;
    g.updateForce(&body, 0.1f);
    EXPECT_EQ(g.state, 1);
    EXPECT_EQ(g.firstSide, 0);
    EXPECT_EQ(g.secondSide, 255);
    g.updateForce(&body, 0.1f);
    EXPECT_EQ(g.state, 2);
    EXPECT_EQ(g.secondSide, 1);
}

TEST(AircraftDestructionForce, SideZeroReversesPushA) {
    struct {
        uint32_t flags;
        float sign;
    } cases[] = {{0x10000u, -1.0f}, {0x20000u, 1.0f}, {0u, 0.0f}};
    for (const auto& c : cases) {
        COrv7AircraftDestructionForceGenerator g;
        PushesOnly(g);
        RigidBody body;
        body.calculateDerivedData();
        body.contactFlags = c.flags;
        g.updateForce(&body, 0.1f);
        // A push of 10 degrees over 0.1 is 1 degree, about 0.01745 radians, negative for side 0.
        EXPECT_NEAR(body.getRotation().z, c.sign * 10.0f * kForceGeneratorDeg * 0.1f, 1e-6f) << c.flags;
    }
}

TEST(AircraftDestructionForce, GroundContactEndsItForGood) {
    COrv7AircraftDestructionForceGenerator g;
    g.Setup(30.0f, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Quaternion());
    RigidBody body;
    body.contactFlags = 1;
    g.updateForce(&body, 0.1f);
    EXPECT_EQ(g.state, COrv7AircraftDestructionForceGenerator::kFinished);
    // Clearing the contact must not restart the lift, which would otherwise add 30 x 0.1 = 3 to
    // the velocity.
    body.contactFlags = 0;
    g.updateForce(&body, 0.1f);
    EXPECT_FLOAT_EQ(body.getVelocity().y, 0.0f);
}

TEST(HeliDestructionForce, NoLiftFirstThenStopsAfterItsDuration) {
    RigidBody body;
    body.calculateDerivedData();
    COrv7HeliDestructionForceGenerator g;
    g.Setup(&body, 1.0f);
    g.updateForce(&body, 0.5f);
    EXPECT_FLOAT_EQ(body.getVelocity().y, 0.0f);
    EXPECT_FLOAT_EQ(body.getVelocity().z, 0.5f);
    EXPECT_FLOAT_EQ(body.getRotation().y, 0.5f);
    g.updateForce(&body, 0.5f);
    // The lift grows with the time elapsed before the step: 0 on the first call, then 0.5 x 9.8
    // over a step of 0.5, which is 2.45.
    EXPECT_FLOAT_EQ(body.getVelocity().y, 0.5f * 0.5f * 9.8f);
    EXPECT_EQ(g.finished, 0);  // elapsed 1 has not passed 1
    g.updateForce(&body, 0.5f);
    EXPECT_EQ(g.finished, 1);
    const Vector3 v = body.getVelocity();
    g.updateForce(&body, 0.5f);
    EXPECT_FLOAT_EQ(body.getVelocity().y, v.y);
}
