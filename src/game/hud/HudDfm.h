// The DFM display: pursuit and escape rings, bursts, warning levels and the escape gauge.
// Least form: counts its calls and shows nothing.
#pragma once
#include <cstdint>

#include "game/hud/HudPartCounts.h"

class COrv7HudDfm : public COrv7HudPartCounts {
public:
  void Reset() { ++m_nResets; }
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void Draw() { ++m_nDraws; }
};
