// The object side of the cameras' player readings (game/camera/CameraPlayerReadings.h).
#pragma once

namespace ORV {

// Lets the cameras read the player kinds, their flight models and weapons and the game resource;
// runs before main with the object core's world (object/ObjGameWorld.cpp).
void InstallCameraPlayerReadings();
// The game director's world of the game: the camera library's readings, with the controller
// vibration patterns of the camera sequences played by the vibration manager.
void InstallCameraDirectorWorld();

}  // namespace ORV
