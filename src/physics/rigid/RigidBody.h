// The simulated body of the debris physics: mass and inertia, pose, velocities, force and torque
// accumulators, damping that relaxes over time, sleeping, and an in-water response factor.
#pragma once

#include <cstdint>

#include "physics/rigid/PhysicsMath.h"

namespace physics {

class RigidBody {
public:
    // Orientation (0, 0, 0, 1), identity transform, everything else zero; mass, inertia, damping,
    // acceleration and sleep settings come from the owner's set-up before the first step.
    RigidBody();

    void setMass(float mass);  // a zero mass makes the body immovable
    float getMass() const;     // 3.4028235e38 for an immovable body
    void setInverseMass(float inverseMass) { m_inverseMass = inverseMass; }
    float getInverseMass() const { return m_inverseMass; }
    bool hasFiniteMass() const { return m_inverseMass >= 0.0f; }

    void setInertiaTensor(const Matrix3& inertia);  // a singular tensor keeps the old inverse
    void getInertiaTensor(Matrix3* out) const;
    Matrix3 getInertiaTensor() const;
    void getInertiaTensorWorld(Matrix3* out) const;
    Matrix3 getInertiaTensorWorld() const;
    void setInverseInertiaTensor(const Matrix3& m);
    void getInverseInertiaTensor(Matrix3* out) const;
    Matrix3 getInverseInertiaTensor() const { return m_inverseInertiaTensor; }
    void getInverseInertiaTensorWorld(Matrix3* out) const;
    Matrix3 getInverseInertiaTensorWorld() const { return m_inverseInertiaTensorWorld; }

    void setDamping(float linear, float angular);
    void setLinearDamping(float d);
    void setAngularDamping(float d);
    float getLinearDamping() const { return m_linearDamping; }
    float getAngularDamping() const { return m_angularDamping; }

    void setPosition(const Vector3& v) { m_position = v; }
    void setPosition(float x, float y, float z) { m_position.x = x; m_position.y = y; m_position.z = z; }
    Vector3 getPosition() const { return m_position; }
    const Vector3* getPositionPtr() const { return &m_position; }

    void setOrientation(const Quaternion& q);
    void setOrientation(float w, float x, float y, float z);
    Quaternion getOrientation() const { return m_orientation; }
    void getOrientation(Matrix3* rotation) const;  // the transform's rotation rows

    Matrix4 getTransform() const { return m_transform; }
    const Matrix4* getTransformPtr() const { return &m_transform; }
    Vector3 getPointInLocalSpace(const Vector3& p) const { return m_transform.transformInverse(p); }
    Vector3 getPointInWorldSpace(const Vector3& p) const { return m_transform.transform(p); }
    Vector3 getDirectionInWorldSpace(const Vector3& d) const { return m_transform.transformDirection(d); }

    void setVelocity(const Vector3& v) { m_velocity = v; }
    Vector3 getVelocity() const { return m_velocity; }
    void addVelocity(const Vector3& v) { m_velocity += v; }
    void setRotation(const Vector3& v) { m_rotation = v; }
    Vector3 getRotation() const { return m_rotation; }
    void addRotation(const Vector3& v) { m_rotation += v; }

    void setAcceleration(const Vector3& a) { m_acceleration = a; }
    void setAcceleration(float x, float y, float z) { m_acceleration = Vector3(x, y, z); }
    Vector3 getAcceleration() const { return m_acceleration; }
    Vector3 getLastFrameAcceleration() const { return m_lastFrameAcceleration; }

    void setAwake(bool awake);
    bool getAwake() const { return isAwake; }
    void setCanSleep(float epsilon, bool canSleepNow);
    uint32_t getContactFlags() const { return contactFlags; }

    void clearAccumulators();
    void addForce(const Vector3& f);
    void addTorque(const Vector3& t);
    // Force at a world point; the whole torque accumulator is then scaled by torqueScale.
    void addForceAtPoint(const Vector3& f, const Vector3& worldPoint, float torqueScale);
    void addForceAtBodyPoint(const Vector3& f, const Vector3& localPoint);

    void calculateDerivedData();
    // One step. Returns false, without moving the body, once the body has been stopped because its
    // state became NaN or infinite (see isStopped).
    bool integrate(float duration);

    // True once integrate found a non-finite position, orientation, velocity or rotation: the body
    // was put to sleep with zero velocities (at its last finite pose when it had one) and is never
    // integrated again until the owner sets it up anew (clearStopped).
    bool isStopped() const { return m_stopped; }
    void clearStopped() { m_stopped = false; }

    static constexpr uint32_t kInWater = 2;  // contactFlags bit the engine reads

    // Fields in engine order. The debris world writes contactFlags and ownerPosition directly.
    Matrix3 m_inverseInertiaTensor;
    Vector3 m_position;
    Quaternion m_orientation;
    Vector3 m_velocity;
    Vector3 m_rotation;  // angular velocity, radians per second, world axes
    Matrix3 m_inverseInertiaTensorWorld;
    Matrix4 m_transform;
    Vector3 m_forceAccum;
    Vector3 m_torqueAccum;
    Vector3 m_acceleration;
    Vector3 m_lastFrameAcceleration;
    const float* ownerPosition;  // x, y, z the owning framework copies in; null when unused
    float m_inverseMass;
    float m_linearDamping;
    float m_linearComplement;
    float m_angularDamping;
    float m_angularComplement;
    float motion;  // smoothed squared speed
    bool isAwake;
    bool canSleep;
    float sleepEpsilon;
    uint32_t contactFlags;
    float waterFactor;
    float waterTime;
    float awakeTime;

private:
    bool stateIsFinite() const;
    void stop();
    void updateWaterFactor();

    bool m_stopped;
};

}  // namespace physics
