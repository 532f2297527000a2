// The object side of the input's player queries (game/input/InputPlayer.h).
#pragma once

namespace ORV {

// Lets the input code read the current manager's player object; runs before main in every
// program holding an object manager.
void InstallInputPlayerHooks();

}  // namespace ORV
