// The map's calls into the game (game/map/MapWorld.h): the camera manager's view, the player plane
// and the effect bridge.
#pragma once

namespace ORV {

void InstallMapWorldCalls();

}  // namespace ORV
