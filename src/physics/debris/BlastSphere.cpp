/*
 * Turns a collision sphere into a blast: Setup places its rigid body, derives mass and inertia
 * from the radius, then loads strength and lifetime.
 */
#include "physics/debris/BlastSphere.h"

#include "physics/rigid/RigidBody.h"

namespace physics {

BlastSphere::BlastSphere() : CollisionSphere(true) {
    flags = 0;
    transform.setIdentity();
}

void BlastSphere::Setup(const Vector3& position, const Quaternion& orientation, float r, const Vector3& velocity,
                        float blastStrength, float blastDuration, uint32_t blastFlagsIn, const float* owner,
                        float torque) {
    body->setPosition(position);
    body->setOrientation(orientation);
    body->setVelocity(velocity);
    body->setRotation(Vector3(0, 0, 0));
    radius = r;
    // Mass follows the cube of the radius, and the inertia is a solid sphere's: r = 2 gives a mass
    // near 33.5 and 0.4 * 33.5 * 4, about 53.6, per axis.
    const float mass = r * 4.1882477f * r * r;
    body->setMass(mass);
    Matrix3 inertia;
    const float d = 0.4f * mass * r * r;
    inertia.setDiagonal(d, d, d);
    body->setInertiaTensor(inertia);
    body->setDamping(0.95f, 0.8f);
    body->clearAccumulators();
    body->setAcceleration(0, 0, 0);
    body->setCanSleep(0.3f, true);
    body->setAwake(true);
    body->calculateDerivedData();
    // Current and peak strength start equal, as do time left and duration.
    strength = peakStrength = blastStrength;
    duration = timeLeft = blastDuration;
    blastFlags = blastFlagsIn;
    body->ownerPosition = owner;
    torqueFactor = torque;
    maxRadius = r;
}

}  // namespace physics
