// Force generators on the main wreck body of a broken aircraft or helicopter.
#pragma once

#include <cstdint>

#include "physics/debris/ForceGenerator.h"
#include "physics/rigid/PhysicsMath.h"

// Keeps the wreck briefly aloft, tumbles it with damped random spins and rolls it toward the side
// whose parts come off first. Ends for good once the wreck touches the ground.
class COrv7AircraftDestructionForceGenerator : public physics::ForceGenerator {
public:
    static constexpr int32_t kFinished = 10;
    static constexpr uint8_t kNoSide = 255;

    COrv7AircraftDestructionForceGenerator();

    // Angles in degrees, times in seconds; random draws in the order yaw, pitch, roll, push B.
    void Setup(float lift, float liftDuration, float yawRange, float yawTime, float pitchBase, float pitchRange,
               float pitchTime, float rollBase, float rollRange, float rollTime, float pushAAngle, float pushADuration,
               float pushBAngle, float pushBLongestDuration, const physics::Quaternion& initialOrientation);
    void updateForce(physics::RigidBody* body, float dt) override;

    physics::Vector3 lift;
    physics::Vector3 rollPushA;
    physics::Vector3 rollPushB;
    physics::Quaternion initialOrientation;
    int32_t state = 0;
    float pushADuration = 0.0f;
    float pushBDuration = 0.0f;
    float pushATime = 0.0f;
    float pushBTime = 0.0f;
    float liftDuration = 0.0f;
    float liftTime = 0.0f;
    float yawRate = 0.0f, yawAngle = 0.0f, prevYawAngle = 0.0f;
    float pitchRate = 0.0f, pitchAngle = 0.0f, prevPitchAngle = 0.0f;
    float rollRate = 0.0f, rollAngle = 0.0f, prevRollAngle = 0.0f;
    uint8_t firstSide = kNoSide;
    uint8_t secondSide = kNoSide;

private:
    // A vector in the generator's axes brought to world space through the initial and the
    // body's current orientation.
    physics::Vector3 Transport(const physics::RigidBody& body, const physics::Vector3& v) const;
};

// Lifts the wreck progressively, pushes it forward and spins it about the up axis for a while.
class COrv7HeliDestructionForceGenerator : public physics::ForceGenerator {
public:
    COrv7HeliDestructionForceGenerator() = default;

    void Setup(physics::RigidBody* body, float duration);
    void updateForce(physics::RigidBody* body, float dt) override;

    physics::Vector3 liftAxis;
    physics::Vector3 driftAxis;
    physics::Vector3 spinAxis;
    int32_t finished = 0;
    float duration = 0.0f;
    float elapsed = 0.0f;
};
