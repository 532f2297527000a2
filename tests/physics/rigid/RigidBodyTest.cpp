/*
 * Drives single bodies through integrate without any contacts and checks what a step does to
 * velocity, pose, damping, sleep state and water state. The tests that step a body first call
 * SetUpFreeBody, then override the setting under test, since that helper sets mass, inertia,
 * damping and sleep in one go. The expected numbers rely on its unit mass and unit inertia. The
 * last test covers the stopped state, which, unlike sleep, waking does not end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics/rigid/RigidBody.h"

using namespace physics;

namespace {

// A unit-mass body with no gravity that never sleeps.
void SetUpFreeBody(RigidBody& b, float linearDamping, float angularDamping) {
    // A new body has inverse mass 0, so it needs a mass before a force can change its velocity.
    b.setMass(1.0f);
    Matrix3 inertia;
    inertia.setDiagonal(1, 1, 1);
    b.setInertiaTensor(inertia);
    b.setDamping(linearDamping, angularDamping);
    // With falling asleep turned off, long runs of integrate are not cut short; 0.3 remains the
    // threshold that motion is measured against.
    b.setCanSleep(0.3f, false);
    b.setAwake(true);
    b.calculateDerivedData();
}

}  // namespace

TEST(RigidBody, NewBodyState) {
    RigidBody b;
    EXPECT_EQ(b.m_orientation.w, 1.0f);
    EXPECT_EQ(b.m_transform.row[3].pad, 1.0f);
    EXPECT_EQ(b.m_position.x, 0.0f);
    EXPECT_EQ(b.ownerPosition, nullptr);
    EXPECT_EQ(b.contactFlags, 0u);
    EXPECT_EQ(b.awakeTime, 0.0f);
    // The largest finite float is returned for a body without a finite mass, so callers get a
    // number and not a division by zero.
    EXPECT_EQ(b.getMass(), 3.4028235e38f);  // inverse mass 0
    b.setMass(4.0f);
    EXPECT_FLOAT_EQ(b.getInverseMass(), 0.25f);
}

TEST(RigidBody, DampingDecaysAndRelaxesToItsCap) {
    struct Case {
        float linear, angular;
        float linearFactor1, angularFactor1;  // velocity kept in the first step (duration 1)
        float linearAfter1, angularAfter1;    // damping after the first step
        float angularFactor2;                 // rotation kept in the second step
    } cases[] = {
        {0.5f, 0.5f, 0.5f, 0.5f, 0.55f, 0.55f, 0.55f},
        {0.99f, 0.99f, 0.99f, 0.99f, 0.98f, 0.95f, 0.95f},  // above the caps: the cap from the second step
        {0.9f, 0.94f, 0.9f, 0.94f, 0.91f, 0.946f, 0.946f},
    };
    // In these one-second steps the damping moves a tenth of the way towards 1, up to its cap: 0.5
    // becomes 0.55 and 0.94 becomes 0.946. A step uses the value from before this change, so the
    // new one first shows in the second step.
    for (const Case& c : cases) {
        RigidBody b;
        SetUpFreeBody(b, c.linear, c.angular);
        b.setVelocity(Vector3(2, 0, 0));
        b.setRotation(Vector3(0, 0, 2));
        ASSERT_TRUE(b.integrate(1.0f));
        EXPECT_FLOAT_EQ(b.m_velocity.x, 2 * c.linearFactor1);
        EXPECT_FLOAT_EQ(b.m_rotation.z, 2 * c.angularFactor1);
        EXPECT_FLOAT_EQ(b.getLinearDamping(), c.linearAfter1);
        EXPECT_FLOAT_EQ(b.getAngularDamping(), c.angularAfter1);
        float before = b.m_rotation.z;
        b.integrate(1.0f);
        EXPECT_FLOAT_EQ(b.m_rotation.z, before * c.angularFactor2);
        for (int i = 0; i < 100; ++i) b.integrate(1.0f);
        EXPECT_FLOAT_EQ(b.getLinearDamping(), 0.98f);
        EXPECT_FLOAT_EQ(b.getAngularDamping(), 0.95f);
    }
}

TEST(RigidBody, IntegrateMovesByVelocityAndGravity) {
    RigidBody b;
    SetUpFreeBody(b, 1.0f, 1.0f);
    b.setAcceleration(0, -10, 0);
    b.addForce(Vector3(2, 0, 0));
    b.integrate(0.5f);
    EXPECT_FLOAT_EQ(b.m_velocity.x, 1.0f);
    EXPECT_FLOAT_EQ(b.m_velocity.y, -5.0f);
    // The position moves with the velocity already updated in this step: -5 * 0.5 = -2.5. With the
    // velocity from before the step it would still be 0.
    EXPECT_FLOAT_EQ(b.m_position.y, -2.5f);
    EXPECT_FLOAT_EQ(b.getLastFrameAcceleration().x, 2.0f);
    EXPECT_EQ(b.m_forceAccum.x, 0.0f);  // accumulators cleared
    // integrate also rebuilds the transform, so it matches the new position without a separate
    // calculateDerivedData call.
    EXPECT_FLOAT_EQ(b.m_transform.row[3].y, -2.5f);
}

TEST(RigidBody, SleepingZeroesTheVelocities) {
    // setAwake(false) stops the body at once.
    RigidBody a;
    SetUpFreeBody(a, 0.99f, 0.95f);
    a.setVelocity(Vector3(1, 2, 3));
    a.setRotation(Vector3(4, 5, 6));
    // This works although SetUpFreeBody turned sleeping off: that setting governs falling asleep
    // inside integrate, not an explicit call.
    a.setAwake(false);
    EXPECT_FALSE(a.getAwake());
    EXPECT_EQ(a.m_velocity.squareMagnitude(), 0.0f);
    EXPECT_EQ(a.m_rotation.squareMagnitude(), 0.0f);

    // A slow body falls asleep inside integrate in the first step in which motion drops below the
    // threshold, with exactly zero velocities; asleep it does not move but its clock runs.
    RigidBody b;
    SetUpFreeBody(b, 0.99f, 0.95f);
    b.setCanSleep(0.3f, true);
    b.setAwake(true);
    b.setVelocity(Vector3(0.1f, 0, 0));
    b.setRotation(Vector3(0, 0.1f, 0));
    int steps = 0;
    // The step limit only ensures that the loop ends if the body never falls asleep.
    while (b.getAwake() && steps < 1000) {
        float motionBefore = b.motion;
        // motion lags behind the speed, so a slow body stays awake for a while. A value below 0.3
        // here would mean that the previous step should already have put it to sleep.
        EXPECT_GE(motionBefore, 0.3f);
        b.integrate(1.0f / 60);
        ++steps;
    }
    EXPECT_FALSE(b.getAwake());
    EXPECT_LT(steps, 120);
    EXPECT_EQ(b.m_velocity.x, 0.0f);
    EXPECT_EQ(b.m_rotation.y, 0.0f);
    Vector3 p = b.m_position;
    float t = b.awakeTime;
    b.integrate(0.5f);
    EXPECT_EQ(b.m_position.x, p.x);
    EXPECT_FLOAT_EQ(b.awakeTime, t + 0.5f);

    // A fast body's motion is capped at ten times the threshold.
    RigidBody c;
    SetUpFreeBody(c, 0.99f, 0.95f);
    c.setCanSleep(0.3f, true);
    c.setVelocity(Vector3(100, 0, 0));
    // Damping takes little off the speed of 100 in these 1.7 seconds, so motion stays at the cap,
    // 10 * 0.3 = 3. The cap also bounds how far motion has to decay once a fast body stops.
    for (int i = 0; i < 100; ++i) c.integrate(1.0f / 60);
    EXPECT_FLOAT_EQ(c.motion, 3.0f);
}

TEST(RigidBody, WaterFactor) {
    struct Case {
        float waterTime;
        float factor;
    } cases[] = {
        {0.0f, 0.01f},
        {1.0f, (0.03f - 0.02f * std::cos(1.6f)) / 1.0f},
        {10.0f, (0.04f - 0.02f * std::cos(16.0f)) / 2.0f},
    };
    // The factor comes from the time before the step: at 0 it is 0.03 - 0.02 * cos(0) = 0.01, and
    // only afterwards does waterTime grow by 0.1.
    for (const Case& c : cases) {
        RigidBody b;
        SetUpFreeBody(b, 0.99f, 0.95f);
        b.contactFlags = RigidBody::kInWater;
        b.waterTime = c.waterTime;
        b.integrate(0.1f);
        EXPECT_NEAR(b.waterFactor, c.factor, 1e-6f);
        EXPECT_FLOAT_EQ(b.waterTime, c.waterTime + 0.1f);
    }
    RigidBody dry;
    SetUpFreeBody(dry, 0.99f, 0.95f);
    // Values left from an earlier stay in water must be cleared by the first step without the
    // water flag.
    dry.waterFactor = 0.5f;
    dry.waterTime = 3.0f;
    dry.integrate(0.1f);
    EXPECT_EQ(dry.waterFactor, 0.0f);
    EXPECT_EQ(dry.waterTime, 0.0f);
}

TEST(RigidBody, ForceAtPointScalesTheWholeTorque) {
    RigidBody b;
    SetUpFreeBody(b, 0.99f, 0.95f);
    b.setAwake(false);
    b.addForceAtPoint(Vector3(0, 1, 0), Vector3(1, 0, 0), 2.0f);
    b.addForceAtPoint(Vector3(0, 1, 0), Vector3(1, 0, 0), 2.0f);
    // The scale applies to the torque gathered so far, not just to the new part: the first call
    // gives (0 + 1) * 2 = 2, the second (2 + 1) * 2 = 6. The force is not scaled and simply adds
    // up to 2.
    EXPECT_FLOAT_EQ(b.m_torqueAccum.z, 6.0f);  // (1*2 + 1)*2
    EXPECT_FLOAT_EQ(b.m_forceAccum.y, 2.0f);
    EXPECT_TRUE(b.getAwake());
    // Waking sets motion to twice the 0.3 threshold, so the body does not fall asleep again at
    // once.
    EXPECT_FLOAT_EQ(b.motion, 0.6f);
}

TEST(RigidBody, NonFiniteStateStopsTheBody) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vector3 velocity, force, position;
        bool poseKept;  // the last finite pose is kept
    } cases[] = {
        {"NaN velocity", Vector3(nan, 0, 0), Vector3(), Vector3(1, 2, 3), false},
        {"infinite force", Vector3(), Vector3(inf, 0, 0), Vector3(1, 2, 3), true},
        {"huge velocity", Vector3(3e38f, 0, 0), Vector3(), Vector3(3e38f, 2, 3), true},
        {"infinite position", Vector3(), Vector3(), Vector3(inf, 2, 3), false},
    };
    // The huge velocity is itself finite; it is the new position, about 3e38 + 2.97e38, that
    // exceeds the float range. The step has to check its result, not only its input.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigidBody b;
        SetUpFreeBody(b, 0.99f, 0.95f);
        b.setPosition(c.position);
        b.setVelocity(c.velocity);
        b.addForce(c.force);
        EXPECT_FALSE(b.integrate(1.0f));
        EXPECT_TRUE(b.isStopped());
        EXPECT_FALSE(b.getAwake());
        EXPECT_EQ(b.m_velocity.x, 0.0f);
        if (c.poseKept) {
            EXPECT_EQ(b.m_position.x, c.position.x);
            EXPECT_TRUE(std::isfinite(b.m_transform.row[3].x));
        }
        // Never integrated again, even when woken.
        b.setAwake(true);
        // A finite velocity would now move the body by about a metre if being stopped ended on
        // waking.
        b.setVelocity(Vector3(1, 0, 0));
        Vector3 p = b.m_position;
        EXPECT_FALSE(b.integrate(1.0f));
        // NaN is not equal to itself, so a position that was already NaN needs its own test.
        EXPECT_TRUE(b.m_position.x == p.x || std::isnan(p.x));
    }
}
