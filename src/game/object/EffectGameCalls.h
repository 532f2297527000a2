// The effect bridge's calls into the game (game/effect/EffectGameCalls.h): the camera manager, the
// cone objects, the guns, the player plane and the aircraft and weapon effect pairs.
#pragma once

namespace ORV {

void InstallEffectGameCalls();

}  // namespace ORV
