// The sound world of the game: what the weapon, object and debris sounds read of weapons, objects,
// the player, the camera and the mission's sound.
#pragma once

namespace ORV {

// Installs the game's sound world (once; later calls keep it).
void InstallSoundWorld();

}  // namespace ORV
