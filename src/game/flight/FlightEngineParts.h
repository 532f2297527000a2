// The member objects of the player flight engine: the drift model, the three flight assists and
// the pursuit bias. Their steps join the engine as their models are built; here they hold their
// state and its reset.
#pragma once
#include <cstdint>

#include "game/flight/FlightParameters.h"

namespace ORV {

class COrv7ObjBase;
struct COrv7IntersectRequest;

// One step's inputs of the drift model; pitch and roll without the stick sensitivity.
struct DriftInput {
  float speed;
  float slip;
  float pitch;
  float roll;
  float yaw;
  float throttle;
  float brake;
};

class COrv6FlightEngineDrift {
public:
  virtual ~COrv6FlightEngineDrift() = default;
  // Back to the initial state, parameters unbound.
  void Init();
  void Bind(const FlightDriftParams* pParams);
  void SetParams(const FlightDriftParams* pParams) {
    if (pParams) Bind(pParams);
  }
  // Start check, end check, follow-factor decay; whether a drift is in progress.
  bool Update(float dt, const DriftInput& in, bool bBuffeting, bool bStalled, bool bStandardControl);
  float GetStartKick() const;
  float GetSpeedLossFactor(float fSpeed) const;
  float GetPitchDivisor() const { return Divisor(m_params ? m_params->pitchRate : 0.0f); }
  float GetYawDivisor() const { return Divisor(m_params ? m_params->yawRate : 0.0f); }

  const FlightDriftParams* m_params = nullptr;
  float m_elapsed = 0.0f;
  float m_startSpeed = 0.0f;
  float m_followFactor = 1.0f;
  float m_slip = 0.0f;
  float m_holdTime = 0.0f;
  float m_releaseTime = 0.0f;
  bool m_startLatch = false;
  float m_startThreshold = 0.6f;
  float m_releaseThreshold = 0.8f;
  float m_releaseTimeLimit = 1.0f;
  bool m_active = false;
  bool m_bound = false;

private:
  void StartCheck(float dt, const DriftInput& in, bool bBuffeting, bool bStalled, bool bStandardControl);
  bool EndCheck(float dt, const DriftInput& in, bool bStandardControl);
  float Divisor(float fRate) const;
};

class COrv7FlightAssistAirCrashPrevention {
public:
  enum : uint32_t { kDanger = 0x1, kEngaged = 0x2, kLowAltitudeMode = 0x200, kForcedPull = 0x10000 };
  virtual ~COrv7FlightAssistAirCrashPrevention() = default;
  void Reset() { *this = COrv7FlightAssistAirCrashPrevention(); }

  // Queues a 3 s look-ahead segment test from the owner's current position.
  void Probe(float dt, COrv7ObjBase* pOwner);
  // The danger of the last probe's result (0 to 1).
  float Evaluate(float dt, float fHeight, COrv7ObjBase* pPlayer, bool bLowFloor, bool bForced);
  // Evaluation steps after the fetch: the danger of a fetched result (a hit-flags word of 0 is no hit).
  float EvaluateHit(const COrv7IntersectRequest& hit, COrv7ObjBase* pPlayer, bool bForced);
  bool ApplyPitch(float& fPitch, bool bForced);
  bool ApplyThrottle(float& fNetThrottle, float fBuffet, float fStall, bool bForced);

  uint32_t m_flags = 0;
  zylib::Vector4 m_probeVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_danger = 0.0f;
  float m_timeFactor = 0.0f;
  float m_angleFactor = 0.0f;
  float m_upDot = 0.0f;
  float m_pushAccum = 0.0f;
  float m_cooldown = 0.0f;
  COrv7IntersectRequest* m_probe = nullptr;
};

class COrv7FlightAssistAutoStallPrevention {
public:
  enum : uint32_t { kEngaged = 0x10000 };
  virtual ~COrv7FlightAssistAutoStallPrevention() = default;
  void Reset() { *this = COrv7FlightAssistAutoStallPrevention(); }
  void UpdateApproach(float fSpeed, float fRecoverySpeed);
  // Only while the flight-assist option is on.
  bool Apply(float& fNetThrottle, float& fBrakeInput);

  uint32_t m_flags = 0;
  float m_approach = 0.0f;
};

class COrv7FlightAssistLanding {
public:
  virtual ~COrv7FlightAssistLanding() = default;
  bool Apply(float& fNetThrottle, float fSpeed);
};

// The controls option "flight-assist" (settings key 6) is 1.
bool IsFlightAssistOn();

class COrv7FlightEngineSpecBias {
public:
  virtual ~COrv7FlightEngineSpecBias() = default;
  // Factors 1, state and timer 0.
  void Reset() { *this = COrv7FlightEngineSpecBias(); }
  // Once a frame from the engine's step; the height has no effect.
  void Update(float dt, bool bChasing, bool bEscaping, float fHeight, COrv7ObjBase* pOwner);
  // ResetSpecBias: state and timer 0, rotation factor and boost target 1 (the boost keeps its value).
  void ResetBias() { Enter(0); }

  int32_t m_state = 0;  // 0 idle, 1 chasing, 2 escaping, 3 after an escape, 4 after a chase
  float m_timer = 0.0f;
  float m_rotationFactor = 1.0f;
  float m_boostTarget = 1.0f;
  float m_boostFactor = 1.0f;

private:
  void Enter(int32_t nState);
  void Ramp(float fHold, float fFactor);
};

}  // namespace ORV
