// The weapon record of an owner's weapon slot: the flight numbers that the NPC weapon kinds take
// from their shooter at launch (the weapon entry of the owner's weapon table).
#pragma once
#include <cstdint>

namespace ORV {

// The record of the owner's weapon slot the NPC rules read.
struct SArmsWeaponRecord {
  float fRange = 0.0f;
  float fRadius = 0.0f;
  float fDuration = 0.0f;
  float fTurnValue = 0.0f;
  float fDrop = 0.0f;
  float fLaunchSpeed = 0.0f;  // km/h
  float fSpeed = 0.0f;        // km/h
  float fSpread = 0.0f;
  float fScatter = 0.0f;
  float fBurstTime = 0.0f;
  float fInterval = 0.0f;
  float fAngle = 0.0f;         // degrees
  float fAcceleration = 0.0f;  // km/h per s
  float fTurnAngle = 0.0f;     // degrees; the flag value of gun records
  uint8_t uMode = 0;
  uint8_t uDamage = 0;
  // The kind's own values after the first (fScatter): B to F, and the fuse time (s).
  float fExtraB = 0.0f;
  float fExtraC = 0.0f;
  float fExtraD = 0.0f;
  float fExtraE = 0.0f;
  float fExtraF = 0.0f;
  float fFuse = 0.0f;
};

}  // namespace ORV
