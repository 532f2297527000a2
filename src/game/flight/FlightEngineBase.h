// The common base of the flight models: shared attitude, speed and rate state, the five
// frame-scoped control inputs with their clamps, and the per-axis turn-toward-target steppers.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;

// Filled by GetStatus; the caller owns it.
struct FlightEngineStatus {
  float speed;
  float maxSpeed;
  float breakSpeed;
  float thrustLevel;
  float spool;
  float powerLevel;
};

class COrv7FlightEngineBase {
public:
  COrv7FlightEngineBase();
  virtual ~COrv7FlightEngineBase() = default;

  virtual void SetSpeed(float fSpeed) { m_speed = fSpeed; }
  virtual float GetRotRate0() = 0;  // pitch acceleration
  virtual float GetRotRate1() = 0;  // roll acceleration
  virtual float GetRotRate2() = 0;  // yaw acceleration
  virtual void GetStatus(FlightEngineStatus* pOut);
  virtual void ResetState() {}
  virtual void SetOwner(COrv7ObjBase* pOwner) { m_owner = pOwner; }
  virtual void Reset();
  virtual void Update(float /*dt*/) {}
  virtual void SetThrottleInput(float v);
  virtual void SetBrakeInput(float v);
  virtual void SetPitchInput(float v);
  virtual void SetRollInput(float v);
  virtual void SetYawInput(float v);

  // One turn step on an axis; 1 when the step lands on the target.
  int TurnPitchToward(float dt);
  int TurnRollToward(float dt);
  int TurnYawToward(float dt);

  COrv7ObjBase* GetOwner() const { return m_owner; }

  // Towards a speed (m/s) with the strength as input: the speed cap at the target, then brake
  // when above it or throttle when below; nothing at the target.
  void HoldSpeed(float fStrength, float fTarget) {
    if (m_speed == fTarget) return;
    m_speedCapOn = 1.0f;
    m_speedCap = fTarget;
    if (fTarget < m_speed) SetBrakeInput(fStrength);
    else SetThrottleInput(fStrength);
  }

  zylib::Vector4 m_attitude;
  float m_speed;
  float m_pitchRate;
  float m_yawRate;
  float m_rollRate;
  float m_pitchInput;
  float m_rollInput;
  float m_yawInput;
  float m_throttleInput;
  float m_brakeInput;
  COrv7ObjBase* m_owner;
  float m_pitchTurnGain;
  float m_pitchTurnAngle;
  float m_rollTurnGain;
  float m_rollTurnAngle;
  float m_yawTurnGain;
  float m_yawTurnAngle;
  float m_speedCapOn;
  float m_speedCap;

protected:
  // Clears the five inputs, the three turn gains and the speed-cap switch (end of a step).
  void ClearFrameInputs();
};

// The turn stepper on one axis: changes only the rate; 1 when the step lands on the target.
int TurnTowardStep(float& rate, float gain, float angle, float accel, float dt);

// Clamps to [lo, hi]; a NaN passes unchanged.
inline float ClampInput(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// NPC-owner queries of the NPC flight engine.
bool IsAttackingPlayerClosely(const COrv7ObjBase* pOwner);
bool IsMovingWithObject(const COrv7ObjBase* pOwner);

}  // namespace ORV
