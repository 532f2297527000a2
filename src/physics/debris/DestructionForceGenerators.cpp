/*
 * Drives the main wreck body by changing its velocity, rotation and orientation a little on each
 * updateForce call. Setup has to run first, since it fixes the rates, durations and axes that the
 * updates use. Directions are stored relative to the wreck's starting orientation and turned by
 * its current one, so they follow it as it tumbles. The aircraft generator also reads the body's
 * contact flags, which tell it when to roll and when to stop; the helicopter one stops by time
 * alone.
 */
#include "physics/debris/DestructionForceGenerators.h"

#include <algorithm>
#include <cmath>

#include "core/math/Random.h"
#include "physics/rigid/RigidBody.h"

using physics::Matrix3;
using physics::Matrix4;
using physics::Quaternion;
using physics::RigidBody;
using physics::Vector3;

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr uint32_t kOnGround = 1u;
constexpr uint32_t kLeftHangs = 0x10000u;
constexpr uint32_t kRightHangs = 0x20000u;

float RandUnit() { return static_cast<float>(ORV::CrtRand()) / 32767.0f; }
// A draw of 0 gives -1 and a draw of 32767 gives 1.
float RandSigned() { return 2.0f * RandUnit() - 1.0f; }

float SpinRate(float base, float range, float time) {
    // A time this short switches the spin off and also skips the random draw, which shifts the
    // draws that follow.
    if (!(time > 0.01f)) return 0.0f;
    // The result is in radians per second, and times below 1 count as 1. Base 10, range 50 and
    // time 2 give a rate between -20 and 30 degrees per second before conversion.
    return (RandSigned() * range + base) * kDegToRad / std::max(time, 1.0f);
}

// The body's rotation rows: its axes in world space.
Vector3 ToWorld(const RigidBody& body, const Vector3& a) {
    const Matrix4 t = body.getTransform();
    return t.row[0] * a.x + t.row[1] * a.y + t.row[2] * a.z;
}
}  // namespace

COrv7AircraftDestructionForceGenerator::COrv7AircraftDestructionForceGenerator()
    : lift(0, 0, 0), rollPushA(0, 0, 0), rollPushB(0, 0, 0), initialOrientation(0, 0, 0, 1) {}

void COrv7AircraftDestructionForceGenerator::Setup(float liftIn, float liftDurationIn, float yawRange, float yawTime,
                                                   float pitchBase, float pitchRange, float pitchTime, float rollBase,
                                                   float rollRange, float rollTime, float pushAAngle,
                                                   float pushADurationIn, float pushBAngle, float pushBLongest,
                                                   const Quaternion& orientation) {
    state = 0;
    lift = Vector3(0, liftIn, 0);
    // Kept above zero because updateForce divides by it.
    liftDuration = liftDurationIn > 0.01f ? liftDurationIn : 0.01f;
    liftTime = 0.0f;
    yawRate = SpinRate(0.0f, yawRange, yawTime);
    pitchRate = SpinRate(pitchBase, pitchRange, pitchTime);
    rollRate = SpinRate(rollBase, rollRange, rollTime);
    // Each angle starts equal to its previous value, so the first step turns the body by that
    // step's increment alone.
    yawAngle = prevYawAngle = pitchAngle = prevPitchAngle = rollAngle = prevRollAngle = 0.0f;
    rollPushA = Vector3(0, 0, pushAAngle * kDegToRad);
    pushADuration = pushADurationIn;
    pushATime = 0.0f;
    rollPushB = Vector3(0, 0, pushBAngle * kDegToRad);
    pushBDuration = RandUnit() * pushBLongest;
    pushBTime = 0.0f;
    initialOrientation = orientation;
    firstSide = secondSide = kNoSide;
}

Vector3 COrv7AircraftDestructionForceGenerator::Transport(const RigidBody& body, const Vector3& v) const {
    Matrix4 m;
    // The dot products with the rows of the initial rotation express v in the wreck's starting
    // axes, and ToWorld rebuilds it from the current ones. The vector therefore turns along with
    // the body.
    physics::calculateTransformMatrix(&m, Vector3(0, 0, 0), initialOrientation);
    // Rows of the transposed rotation: the columns of m.
    const Vector3 u(m.row[0].x * v.x + m.row[0].y * v.y + m.row[0].z * v.z,
                    m.row[1].x * v.x + m.row[1].y * v.y + m.row[1].z * v.z,
                    m.row[2].x * v.x + m.row[2].y * v.y + m.row[2].z * v.z);
    return ToWorld(body, u);
}

void COrv7AircraftDestructionForceGenerator::updateForce(RigidBody* body, float dt) {
    // The finished state latches. ExplosionFramework::LandBox clears the ground bit when the box
    // leaves the ground, and without the latch a bouncing wreck would start to lift and spin
    // again.
    if ((body->contactFlags & kOnGround) || state >= kFinished) {
        state = kFinished;
        return;
    }
    // The lift fades linearly: with a lift of 9.8 over 5 seconds, 4.9 is left after 2.5 seconds.
    // The clamp keeps it from pulling the wreck down afterwards.
    float f = 1.0f - liftTime / liftDuration;
    if (!(f > 0.0f)) f = 0.0f;
    body->addVelocity(lift * (dt * f));
    liftTime += dt;

    auto spin = [&](float rate, float& angle, float& prev, float damping, int axis) {
        // Raising the damping to the power dt ties the decay to elapsed time and not to the number
        // of steps. The angle levels off instead of growing for ever: for small steps and damping
        // 0.7 it nears about 2.8 times the rate.
        angle = std::pow(damping, dt) * (dt * rate + angle);
        // The orientation already contains the earlier turns, so just the change since the last
        // step is applied.
        const float d = angle - prev;
        Vector3 v(0, 0, 0);
        *v.element(static_cast<unsigned>(axis)) = d;
        const Vector3 w = Transport(*body, v);
        Quaternion q = body->getOrientation();
        q.addScaledVector(w, 1.0f);
        body->m_orientation = q;
        prev = angle;
    };
    // Axes 1, 0 and 2 are y, x and z. Each spin starts from the orientation the one before it
    // wrote, so their order affects the result.
    spin(yawRate, yawAngle, prevYawAngle, 0.7f, 1);
    spin(pitchRate, pitchAngle, prevPitchAngle, 0.7f, 0);
    spin(rollRate, rollAngle, prevRollAngle, 0.75f, 2);

    const uint32_t cf = body->contactFlags;
    // State 0 waits for the first side to hang, 1 for the opposite side, and 2 has both. If both
    // bits appear at once, left counts as first and right is taken on the next update.
    if (state == 0) {
        if (cf & kLeftHangs) {
            firstSide = 0;
            state = 1;
        } else if (cf & kRightHangs) {
            firstSide = 1;
            state = 1;
        }
    } else if (state == 1) {
        if (firstSide == 1 && (cf & kLeftHangs)) {
            secondSide = 0;
            state = 2;
        } else if (firstSide == 0 && (cf & kRightHangs)) {
            secondSide = 1;
            state = 2;
        }
    }
    // The two sides push with opposite signs. The push starts in the same update that sets the
    // side and may overlap with the second push below.
    if ((firstSide == 0 || firstSide == 1) && pushADuration > pushATime) {
        const Vector3 v = firstSide == 0 ? -rollPushA : rollPushA;
        body->addRotation(Transport(*body, v) * dt);
        pushATime += dt;
    }
    if ((secondSide == 0 || secondSide == 1) && pushBDuration > pushBTime) {
        const Vector3 v = secondSide == 0 ? -rollPushB : rollPushB;
        body->addRotation(Transport(*body, v) * dt);
        pushBTime += dt;
    }
}

void COrv7HeliDestructionForceGenerator::Setup(RigidBody* body, float durationIn) {
    const Matrix4 t = body->getTransform();
    Matrix3 rot;
    for (int i = 0; i < 3; ++i) {
        Vector3 r = t.row[i];
        const float len = r.magnitude();
        // Normalising removes any scale from the axes; a zero row is left alone to avoid dividing
        // by zero.
        rot.row[i] = len > 0.0f ? r * (1.0f / len) : r;
    }
    const Matrix3 inv = rot.inverse();
    // World up and forward are stored through the inverse of the starting rotation, and
    // updateForce turns them back with the current one.
    liftAxis = inv.transform(Vector3(0, 1, 0));
    driftAxis = inv.transform(Vector3(0, 0, 1));
    spinAxis = inv.transform(Vector3(0, 1, 0));
    duration = durationIn;
    elapsed = 0.0f;
    finished = 0;
}

void COrv7HeliDestructionForceGenerator::updateForce(RigidBody* body, float dt) {
    if (finished) return;
    // The lift grows with time: 1 second into a duration of 4 it is a quarter of 9.8, or 2.45 per
    // second. A duration of 0 gives one update at full share, after which the generator finishes.
    const float share = duration > 0.0f ? elapsed / duration : 1.0f;
    body->addVelocity(ToWorld(*body, liftAxis) * (share * dt * 9.8f));
    body->addVelocity(ToWorld(*body, driftAxis) * dt);
    body->addRotation(ToWorld(*body, spinAxis) * dt);
    elapsed += dt;
    if (elapsed > duration) finished = 1;
}
