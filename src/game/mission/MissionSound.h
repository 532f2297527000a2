// The mission's sound cues as objects call them. No mission sound bank is loaded yet: nothing
// plays.
#pragma once
#include <cstdint>

class COrv7MissionSound {
public:
  // The destruction sound of an object with a cue number.
  static void PlayExplosion(const void* /*pObj*/, int32_t /*nCue*/) {}
};
