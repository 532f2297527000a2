// The player's flight-stick deflection, each axis -1..1, as the flight assists read it.
#pragma once

namespace ORV {

struct SStickAxes {
  float fHorizontal = 0.0f;
  float fVertical = 0.0f;
};

extern SStickAxes StickAxes;

}  // namespace ORV
