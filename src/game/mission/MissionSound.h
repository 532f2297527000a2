// The mission's sound cues as objects call them. No mission sound bank is loaded yet: nothing
// plays.
#pragma once
#include <cstdint>

class COrv7ArmsSpawnInfo;

class COrv7MissionSound {
public:
  // The destruction sound of an object with a cue number.
  static void PlayExplosion(const void* /*pObj*/, int32_t /*nCue*/) {}
  // The sound of a weapon just spawned for its owner (counted).
  static void OnArmsFired(const void* /*pWeapon*/, const COrv7ArmsSpawnInfo& /*spawn*/, const void* /*pOwner*/) {
    ++s_nArmsFired;
  }
  static inline int32_t s_nArmsFired = 0;
};
