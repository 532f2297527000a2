// The flight HUD's members other than the arms part: the built parts with the radar and the
// aircraft part and the helicopter part.
#pragma once
#include <cstdint>

#include "game/hud/HudAircraft.h"
#include "game/hud/HudFlightPlayer.h"
#include "game/hud/HudFlightReticle.h"
#include "game/hud/HudHeli.h"
#include "game/hud/HudLocator.h"
#include "game/hud/HudLockonSeeker.h"
#include "game/hud/HudMissileAlert.h"
#include "game/hud/HudPartCounts.h"
#include "game/hud/HudRader.h"

