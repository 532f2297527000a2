// The replay's world over the running game: objects and units of the current object and unit
// managers, the camera, the player, the mission clock, fades, sounds and the radio.
#pragma once

namespace ORV {
// Installs it for the process (the replay then reads the game's objects whenever a mission runs).
void InstallReplayWorld();
}  // namespace ORV
