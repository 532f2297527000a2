// The ASM display: entry ring, burst and collapse, aim point and release markers.
// Least form: counts its calls and shows nothing.
#pragma once
#include <cstdint>

#include "game/hud/HudPartCounts.h"

class COrv7HudAsm : public COrv7HudPartCounts {
public:
  // Clears the animation block.
  void Reset() { ++m_nResets; }
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void Draw() { ++m_nDraws; }
};
