// The pilot's holds on its flight engine: a remaining angle toward an absolute bank or pitch, and
// the speeds of the performance record the engine flies on.
#pragma once
#include <cmath>

#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/npc/NpcMath.h"
#include "game/flight/FlightEngineNpc.h"

namespace ORV::npc {

// A roll hold toward an absolute bank (the stored angle is the wrapped difference).
inline void SetBankHold(COrv7FlightEngineNpc& e, float fStrength, float fBank) {
  e.m_rollTurnGain = fStrength;
  e.m_rollTurnAngle = Wrap(fBank - BankOf(e.m_pose.m_mtxRotation));
}

// A pitch hold toward an absolute pitch (nose down positive).
inline void SetPitchHold(COrv7FlightEngineNpc& e, float fStrength, float fPitch) {
  e.m_pitchTurnGain = fStrength;
  e.m_pitchTurnAngle = Wrap(fPitch - PitchOf(e.m_pose.m_mtxRotation));
}

// Pitch hold and input toward an absolute pitch; the input only outside one degree. True within
// one degree.
inline bool PitchToAngle(COrv7FlightEngineNpc& e, float fGain, float fPitch) {
  SetPitchHold(e, fGain, fPitch);
  if (std::fabs(e.m_pitchTurnAngle) <= kDegree) return true;
  e.SetPitchInput(e.m_pitchTurnAngle > 0.0f ? fGain : -fGain);
  return false;
}

// The record the engine flies on (the default one without a record of its own).
inline const NpcFlightSpec& EngineSpec(const COrv7FlightEngineNpc& e) {
  return e.m_pSpec ? *e.m_pSpec : DefaultNpcFlightSpec();
}
inline float FurtherSpeed(const COrv7FlightEngineNpc& e) { return EngineSpec(e).fFurtherSpeed * kKmh; }
inline float MaxSpeed(const COrv7FlightEngineNpc& e) { return EngineSpec(e).fMaxSpeed * kKmh; }

}  // namespace ORV::npc
