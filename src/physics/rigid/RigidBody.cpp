/*
 * Advances a body by one time step: accumulated force and torque change the velocities, the new
 * velocities are damped and then move the pose. Setters write only the raw state; the transform
 * and the world inverse inertia follow when calculateDerivedData runs, which integrate does
 * itself. Forces gathered between steps act for one step and are then cleared. A smoothed speed
 * decides when the body falls asleep, and a non-finite state stops it until the owner clears the
 * stop.
 */
#include "physics/rigid/RigidBody.h"

#include <cmath>

namespace physics {

namespace {

constexpr float kLinearDampingCap = 0.98f;
constexpr float kAngularDampingCap = 0.95f;
constexpr float kDampingRelaxRate = 0.1f;  // per second, times the complement

bool finite3(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

RigidBody::RigidBody()
    : ownerPosition(nullptr),
      m_inverseMass(0.0f),
      m_linearDamping(0.0f),
      m_linearComplement(0.0f),
      m_angularDamping(0.0f),
      m_angularComplement(0.0f),
      motion(0.0f),
      isAwake(false),
      canSleep(false),
      sleepEpsilon(0.0f),
      contactFlags(0),
      waterFactor(0.0f),
      waterTime(0.0f),
      awakeTime(0.0f),
      m_stopped(false) {
    // Matrix3 and Vector3 start zero, Matrix4 as the identity, Quaternion as (0, 0, 0, 1).
}

void RigidBody::setMass(float mass) { m_inverseMass = mass != 0.0f ? 1.0f / mass : 0.0f; }

float RigidBody::getMass() const {
    if (m_inverseMass == 0.0f) return 3.4028235e38f;
    return 1.0f / m_inverseMass;
}

void RigidBody::setInertiaTensor(const Matrix3& inertia) { m_inverseInertiaTensor.setInverse(inertia); }

void RigidBody::getInertiaTensor(Matrix3* out) const { out->setInverse(m_inverseInertiaTensor); }

Matrix3 RigidBody::getInertiaTensor() const { return m_inverseInertiaTensor.inverse(); }

void RigidBody::getInertiaTensorWorld(Matrix3* out) const { out->setInverse(m_inverseInertiaTensorWorld); }

Matrix3 RigidBody::getInertiaTensorWorld() const { return m_inverseInertiaTensorWorld.inverse(); }

void RigidBody::setInverseInertiaTensor(const Matrix3& m) {
    for (int i = 0; i < 3; ++i) m_inverseInertiaTensor.row[i] = m.row[i];
}

void RigidBody::getInverseInertiaTensor(Matrix3* out) const {
    for (int i = 0; i < 3; ++i) out->row[i] = m_inverseInertiaTensor.row[i];
}

void RigidBody::getInverseInertiaTensorWorld(Matrix3* out) const {
    for (int i = 0; i < 3; ++i) out->row[i] = m_inverseInertiaTensorWorld.row[i];
}

void RigidBody::setDamping(float linear, float angular) {
    setLinearDamping(linear);
    setAngularDamping(angular);
}

// The complement keeps the shortfall from 1 as set here, so integrate raises the damping at a
// constant rate instead of a slowing one.
void RigidBody::setLinearDamping(float d) {
    m_linearDamping = d;
    m_linearComplement = 1.0f - d;
}

void RigidBody::setAngularDamping(float d) {
    m_angularDamping = d;
    m_angularComplement = 1.0f - d;
}

void RigidBody::setOrientation(const Quaternion& q) {
    m_orientation = q;
    m_orientation.normalise();
}

void RigidBody::setOrientation(float w, float x, float y, float z) { setOrientation(Quaternion(x, y, z, w)); }

// Reads the derived matrix, so a new orientation shows up only after calculateDerivedData.
void RigidBody::getOrientation(Matrix3* rotation) const {
    for (int i = 0; i < 3; ++i) rotation->row[i] = m_transform.row[i];
}

void RigidBody::setAwake(bool awake) {
    if (awake) {
        // Starting above the threshold delays sleep: at zero speed motion halves every second, so
        // it takes about one second to fall to sleepEpsilon.
        motion = 2.0f * sleepEpsilon;
        isAwake = true;
        awakeTime = 0.0f;
    } else {
        isAwake = false;
        m_velocity.clear();
        m_rotation.clear();
    }
}

void RigidBody::setCanSleep(float epsilon, bool canSleepNow) {
    // Stored before the setAwake call below, which derives motion from it.
    sleepEpsilon = epsilon;
    canSleep = canSleepNow;
    if (!canSleep && !isAwake) setAwake(true);
}

void RigidBody::clearAccumulators() {
    m_forceAccum.clear();
    m_torqueAccum.clear();
}

// Wakes the body but leaves motion alone, unlike addForceAtPoint, which also restarts the delay
// before sleep.
void RigidBody::addForce(const Vector3& f) {
    m_forceAccum += f;
    isAwake = true;
}

void RigidBody::addTorque(const Vector3& t) {
    m_torqueAccum += t;
    isAwake = true;
}

void RigidBody::addForceAtPoint(const Vector3& f, const Vector3& worldPoint, float torqueScale) {
    Vector3 pt = worldPoint;
    pt -= m_position;
    m_forceAccum += f;
    // The lever arm runs from m_position, so a force through that point adds no torque.
    m_torqueAccum += pt % f;
    m_torqueAccum *= torqueScale;
    motion = 2.0f * sleepEpsilon;
    isAwake = true;
    awakeTime = 0.0f;
}

void RigidBody::addForceAtBodyPoint(const Vector3& f, const Vector3& localPoint) {
    Vector3 worldPoint = m_transform.transform(localPoint);
    addForceAtPoint(f, worldPoint, 1.0f);
    isAwake = true;
}

// The order matters: the matrix needs a unit quaternion to be a pure rotation, and the world
// inertia is built from that matrix.
void RigidBody::calculateDerivedData() {
    m_orientation.normalise();
    calculateTransformMatrix(&m_transform, m_position, m_orientation);
    transformInertiaTensor(&m_inverseInertiaTensorWorld, m_transform, m_inverseInertiaTensor);
}

// A cosine ripple around a base level, fading with time in water. The base b stays at 0.03 until t
// = 5 and reaches 0.04 near 6.7; the divisor also starts to grow at t = 5. At t = 0 the result is
// (0.03 - 0.02) / 1 = 0.01. Since b exceeds the ripple's 0.02, the factor stays positive.
void RigidBody::updateWaterFactor() {
    const float t = waterTime;
    float a = 0.15f * t;
    if (a >= 1.0f) a = 1.0f;
    float b = 0.04f * a;
    if (b < 0.03f) b = 0.03f;
    float div = 0.2f * t;
    if (div < 1.0f) div = 1.0f;
    waterFactor = (b - 0.02f * std::cos(1.6f * t)) / div;
}

bool RigidBody::stateIsFinite() const {
    return finite3(m_position) && finite3(m_velocity) && finite3(m_rotation) && std::isfinite(m_orientation.x) &&
           std::isfinite(m_orientation.y) && std::isfinite(m_orientation.z) && std::isfinite(m_orientation.w);
}

void RigidBody::stop() {
    m_stopped = true;
    isAwake = false;
    m_velocity.clear();
    m_rotation.clear();
    clearAccumulators();
    checkFailure("error : integrate stopped", this, nullptr);
}

bool RigidBody::integrate(float duration) {
    // Counted before the early returns, so sleeping and stopped steps add to it too.
    awakeTime += duration;
    if (m_stopped) return false;
    if (!stateIsFinite()) {
        // Set from outside (a contact or the owner); there is no finite pose to go back to.
        stop();
        return false;
    }
    // A sleeping body does not move, but a pose set by the owner still has to reach the transform.
    if (!isAwake) {
        calculateDerivedData();
        return true;
    }

    const Vector3 startPosition = m_position;
    const Quaternion startOrientation = m_orientation;

    if (contactFlags & kInWater) {
        // Uses the time before this step, so the first step in water sees waterTime 0. Leaving the
        // water resets it and a later entry starts over.
        updateWaterFactor();
        waterTime += duration;
    } else {
        waterFactor = 0.0f;
        waterTime = 0.0f;
    }

    // Only the force is scaled by the inverse mass. With mass 2, gravity -9.8 and an upward force
    // of 10, the result is -9.8 + 5 = -4.8.
    m_lastFrameAcceleration = m_acceleration;
    m_lastFrameAcceleration.addScaledVector(m_forceAccum, m_inverseMass);
    Vector3 angularAcceleration = m_inverseInertiaTensorWorld.transform(m_torqueAccum);

    m_velocity.addScaledVector(m_lastFrameAcceleration, duration);
    checkNamed("error : integrate m_velocity0", &m_velocity);
    m_rotation.addScaledVector(angularAcceleration, duration);

    // Damping is the share of velocity kept per second; the power makes it independent of step
    // length. At 0.9, two half-second steps keep 0.9 together, as one full second does.
    m_velocity *= powf(m_linearDamping, duration);
    m_rotation *= powf(m_angularDamping, duration);
    checkNamed("error : integrate m_velocity2", &m_velocity);

    // Starting at 0.5 the complement is 0.5, so damping gains 0.05 per second and reaches the 0.98
    // cap after 9.6 seconds awake.
    m_linearDamping += m_linearComplement * duration * kDampingRelaxRate;
    if (m_linearDamping > kLinearDampingCap) m_linearDamping = kLinearDampingCap;
    m_angularDamping += m_angularComplement * duration * kDampingRelaxRate;
    if (m_angularDamping > kAngularDampingCap) m_angularDamping = kAngularDampingCap;

    m_position.addScaledVector(m_velocity, duration);
    // The sum is no longer a unit quaternion; calculateDerivedData below normalises it.
    m_orientation.addScaledVector(m_rotation, duration);

    m_velocity.pad = 0.0f;
    m_rotation.pad = 0.0f;
    m_position.pad = 0.0f;
    checkNamed("error : integrate m_velocity", &m_velocity);
    checkNamed("error : integrate m_rotation", &m_rotation);
    checkNamed("error : integrate m_position", &m_position);
    checkNamed("error : integrate m_orientation", &m_orientation);

    calculateDerivedData();
    clearAccumulators();

    // Catches what the entry check cannot see, such as a non-finite force or an overflow during
    // this step.
    if (!stateIsFinite()) {
        // Keep the last finite pose so that contacts against the body stay sane.
        m_position = startPosition;
        m_orientation = startOrientation;
        // The transform and world inertia were already derived from the failed pose, so they are
        // rebuilt from the restored one.
        calculateDerivedData();
        stop();
        return false;
    }

    if (canSleep) {
        float current = m_velocity * m_velocity + m_rotation * m_rotation;
        // The same step length every frame: the power is taken again only when it changes.
        thread_local float t_biasDuration = -1.0f;
        thread_local float t_bias = 0.0f;
        if (duration != t_biasDuration) {
            t_bias = static_cast<float>(std::pow(0.5, static_cast<double>(duration)));
            t_biasDuration = duration;
        }
        const float bias = t_bias;
        // A running average of squared speed whose old part halves every second, so a brief pause,
        // as at the top of a bounce, does not put the body to sleep.
        motion = bias * motion + (1.0f - bias) * current;
        if (motion < sleepEpsilon) {
            isAwake = false;
            m_velocity.clear();
            m_rotation.clear();
        } else if (motion > 10.0f * sleepEpsilon) {
            // The cap bounds the wait after fast motion: from 10 times the threshold, a body at
            // zero speed sleeps after about 3.3 seconds.
            motion = 10.0f * sleepEpsilon;
        }
    }
    return true;
}

}  // namespace physics
