/*
 * Keeps one shared set of values per gunner seat, built from the header's defaults on first use; a
 * write through the returned reference is seen by later callers.
 */
#include "game/camera/CameraGunnerParameters.h"

SGunshipCameraParameters& GunshipCameraParameters() {
  static SGunshipCameraParameters s;
  return s;
}

SDoorGunnerCameraParameters& DoorGunnerCameraParameters() {
  static SDoorGunnerCameraParameters s;
  return s;
}
