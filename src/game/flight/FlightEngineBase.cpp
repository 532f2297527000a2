/*
 * Keeps the inputs, rates and turn targets that the flight models share, and turns an angle still
 * to go into a change of rate. Inputs are clamped as they are set, the steppers read gain and
 * angle per axis, and ClearFrameInputs ends the step. The rotation accelerations come from the
 * derived model.
 */
#include "game/flight/FlightEngineBase.h"

#include <cmath>

#include "game/object/core/ObjWorld.h"
#include "game/object/core/PlayerPlaneReadings.h"
#include "game/object/core/ObjBase.h"

namespace ORV {

COrv7FlightEngineBase::COrv7FlightEngineBase()
    : m_attitude{0.0f, 0.0f, 0.0f, 0.0f},
      m_speed(0.0f),
      m_pitchRate(0.0f),
      m_yawRate(0.0f),
      m_rollRate(0.0f),
      m_pitchInput(0.0f),
      m_rollInput(0.0f),
      m_yawInput(0.0f),
      m_throttleInput(0.0f),
      m_brakeInput(0.0f),
      m_owner(nullptr),
      m_pitchTurnGain(0.0f),
      m_pitchTurnAngle(0.0f),
      m_rollTurnGain(0.0f),
      m_rollTurnAngle(0.0f),
      m_yawTurnGain(0.0f),
      m_yawTurnAngle(0.0f),
      m_speedCapOn(0.0f),
      m_speedCap(0.0f) {}

// Fills only the speed; the other fields keep what the caller put there, and without an owner so
// does the speed.
void COrv7FlightEngineBase::GetStatus(FlightEngineStatus* pOut) {
  if (!pOut || !m_owner) return;
  pOut->speed = m_owner->GetMoveSpeed();
}

// Keeps the owner and the w component of the attitude.
void COrv7FlightEngineBase::Reset() {
  m_attitude.x = m_attitude.y = m_attitude.z = 0.0f;
  m_speed = 0.0f;
  m_pitchRate = m_yawRate = m_rollRate = 0.0f;
  m_pitchInput = m_rollInput = m_yawInput = m_throttleInput = m_brakeInput = 0.0f;
  m_pitchTurnGain = m_pitchTurnAngle = 0.0f;
  m_rollTurnGain = m_rollTurnAngle = 0.0f;
  m_yawTurnGain = m_yawTurnAngle = 0.0f;
  m_speedCapOn = 0.0f;
  m_speedCap = 0.0f;
}

void COrv7FlightEngineBase::SetThrottleInput(float v) { m_throttleInput = ClampInput(v, 0.0f, 1.0f); }
void COrv7FlightEngineBase::SetBrakeInput(float v) { m_brakeInput = ClampInput(v, 0.0f, 1.0f); }
void COrv7FlightEngineBase::SetPitchInput(float v) { m_pitchInput = ClampInput(v, -1.0f, 1.0f); }
void COrv7FlightEngineBase::SetRollInput(float v) { m_rollInput = ClampInput(v, -1.0f, 1.0f); }
void COrv7FlightEngineBase::SetYawInput(float v) { m_yawInput = ClampInput(v, -1.0f, 1.0f); }

// Leaves the turn angles and the cap value in place; with gain and switch at 0 they have no effect
// until set again.
void COrv7FlightEngineBase::ClearFrameInputs() {
  m_pitchInput = m_rollInput = m_yawInput = m_throttleInput = m_brakeInput = 0.0f;
  m_pitchTurnGain = m_rollTurnGain = m_yawTurnGain = 0.0f;
  m_speedCapOn = 0.0f;
}

int TurnTowardStep(float& rate, float gain, float angle, float accel, float dt) {
  // The landing case below divides by dt.
  if (dt == 0.0f) return 0;
  const float s = angle >= 0.0f ? 1.0f : -1.0f;
  const float r = rate >= 0.0f ? 1.0f : -1.0f;
  const float g = std::fabs(gain);
  const float dec = accel * dt * g;
  const float inc = accel * dt * g * s;
  // Twice the full-gain braking angle rate * rate / (2 * accel), so slowing starts early.
  const float stop = rate * rate / accel;
  if (dec >= std::fabs(rate)) {
    if (std::fabs(rate) * dt >= std::fabs(angle)) {
      // Covers the remaining angle in exactly this step: angle 0.005 with dt 0.1 gives rate 0.05.
      rate = angle / dt;
      return 1;
    }
    if (std::fabs(angle) <= 0.017453292f) {
      // Within one degree the rate is replaced, not increased, by a tenth of a step, which damps
      // overshoot.
      rate = inc * 0.1f;
      return 0;
    }
  }
  // With accel 2, gain 1, dt 0.1 and rate 1, stop is 0.5: an angle of 0.4 slows the rate to 0.8,
  // an angle of 1 raises it to 1.2.
  if (s == r && stop >= std::fabs(angle)) {
    rate -= dec * s;
  } else {
    rate += inc;
  }
  return 0;
}

int COrv7FlightEngineBase::TurnPitchToward(float dt) {
  return TurnTowardStep(m_pitchRate, m_pitchTurnGain, m_pitchTurnAngle, GetRotRate0(), dt);
}

int COrv7FlightEngineBase::TurnRollToward(float dt) {
  return TurnTowardStep(m_rollRate, m_rollTurnGain, m_rollTurnAngle, GetRotRate1(), dt);
}

int COrv7FlightEngineBase::TurnYawToward(float dt) {
  return TurnTowardStep(m_yawRate, m_yawTurnGain, m_yawTurnAngle, GetRotRate2(), dt);
}

bool IsMovingWithObject(const COrv7ObjBase* pOwner) {
  return pOwner && ObjWorld().GetPlayerPlaneReadings().IsNpcMovingWithObj(pOwner);
}

bool IsAttackingPlayerClosely(const COrv7ObjBase* pOwner) {
  if (!pOwner) return false;
  COrv7ObjBase* pTarget = const_cast<COrv7ObjBase*>(pOwner)->GetTarget();
  if (!pTarget || !pTarget->IsPlayer()) return false;
  const IOrv7PlayerPlaneReadings& r = ObjWorld().GetPlayerPlaneReadings();
  return r.IsNpcAttackingBack(pOwner) || r.IsNpcMovingWithObj(pOwner);
}

}  // namespace ORV
