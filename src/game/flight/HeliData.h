// The helicopter data record of the player's aircraft package (little-endian floats): gun, view
// and snap rates, the evasion window and cooldowns, the body and probe sizes, the flight-model
// block and the gun-sampler values.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/flight/FlightEngineHeli.h"

namespace ORV {

struct SOrv7HeliData {
  float fGunPitchUpper;
  float fGunPitchLower;
  float fGunPitchAccel;
  float fGunPitchTopSpeed;  // also the gun yaw speed in camera 66
  float fGunReturnRate;
  float fSnapRate;
  float fViewEaseRate;
  float fViewEaseCurve;
  float fSnapStickRadius;
  float fSnapStickDecay;
  float fGunYawLimit;
  float fIncomingLongest;  // seconds to impact
  float fIncomingShortest;
  float fEvasionChainTime;
  float afEvasionCooldown[5];  // by chain count
  float fBodyRadius;
  float fMinGroundClearance;
  float fProbeLength;
  float fProbeRadius;
  float fUnused92;
  HeliFlightParams flight;
  float fGunSamplerA;  // also the snap range
  float fGunSamplerB;
  float fSnapExtra;
  float fGunSamplerC;
  float afUnused192[4];
};
static_assert(sizeof(SOrv7HeliData) == 208);
static_assert(offsetof(SOrv7HeliData, fMinGroundClearance) == 80);
static_assert(offsetof(SOrv7HeliData, flight) == 96);
static_assert(offsetof(SOrv7HeliData, fGunSamplerA) == 176);

// Copies the record when it holds at least 208 bytes and every float is finite; otherwise the
// output is left as it was and false is returned.
bool ReadHeliDataRecord(const void* pData, size_t uSize, SOrv7HeliData* pOut);
// Eases a yaw offset into the heading: a new ease starts (phase 0, start = the offset) once the
// phase has reached 1, the phase advances by dt x rate / |start|, and the curve's share of the
// start less what has already turned is taken from the offset. Returns that amount (0 while the
// offset is 0); the caller turns the body by it.
float EaseYawOffset(float* pfOffset, float* pfPhase, float* pfStart, float fRate, float fCurve, float dt);
// The record from the player aircraft's package: item 7 under mission rules, else item 8.
bool LoadPlayerHeliData(SOrv7HeliData* pOut);
// A bot helicopter's data record: item 1 of the session member's aircraft package (member 0..15),
// item 7 of the local player's for a member below 0; false when there is none.
bool FindBotHeliDataRecord(int32_t nMember, const void** ppData, size_t* pSize);

}  // namespace ORV
