// The member objects of the player flight engine: the drift model, the three flight assists and
// the pursuit bias. Their steps join the engine as their models are built; here they hold their
// state and its reset.
#pragma once
#include <cstdint>

#include "game/flight/FlightParameters.h"

namespace ORV {

class COrv7ObjBase;

class COrv6FlightEngineDrift {
public:
  virtual ~COrv6FlightEngineDrift() = default;
  // Back to the initial state, parameters unbound.
  void Init();
  void Bind(const FlightDriftParams* pParams);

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
};

class COrv7FlightAssistAirCrashPrevention {
public:
  enum : uint32_t { kDanger = 0x1, kEngaged = 0x2, kLowAltitudeMode = 0x200, kForcedPull = 0x10000 };
  virtual ~COrv7FlightAssistAirCrashPrevention() = default;
  void Reset() { *this = COrv7FlightAssistAirCrashPrevention(); }

  uint32_t m_flags = 0;
  zylib::Vector4 m_probeVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_danger = 0.0f;
  float m_timeFactor = 0.0f;
  float m_angleFactor = 0.0f;
  float m_upDot = 0.0f;
  float m_pushAccum = 0.0f;
  float m_cooldown = 0.0f;
  int32_t m_probe = 0;
};

class COrv7FlightAssistAutoStallPrevention {
public:
  enum : uint32_t { kEngaged = 0x10000 };
  virtual ~COrv7FlightAssistAutoStallPrevention() = default;
  void Reset() { *this = COrv7FlightAssistAutoStallPrevention(); }

  uint32_t m_flags = 0;
  float m_approach = 0.0f;
};

class COrv7FlightAssistLanding {
public:
  virtual ~COrv7FlightAssistLanding() = default;
};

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
