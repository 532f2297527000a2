// The game resource's calls into the game (game/resource/ResourceWorld.h): the effect bridge, the
// weapon model table and the camera manager.
#pragma once

namespace ORV {

void InstallResourceWorldCalls();

}  // namespace ORV
