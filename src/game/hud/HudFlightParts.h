// The flight HUD's members other than the arms part: the built parts with the radar, and least
// forms of the aircraft and helicopter parts, which count their calls and show nothing.
#pragma once
#include <cstdint>

#include "game/hud/HudFlightPlayer.h"
#include "game/hud/HudFlightReticle.h"
#include "game/hud/HudLocator.h"
#include "game/hud/HudLockonSeeker.h"
#include "game/hud/HudMissileAlert.h"
#include "game/hud/HudPartCounts.h"
#include "game/hud/HudRader.h"

class COrv7HudAircraft : public COrv7HudPartCounts {
public:
  void Reset() { ++m_nResets; }
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void Draw() { ++m_nDraws; }
};

class COrv7HudHeli : public COrv7HudPartCounts {
public:
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void Draw() { ++m_nDraws; }
};
