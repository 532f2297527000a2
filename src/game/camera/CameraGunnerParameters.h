// The gunner seats' values of the camera parameters: the gunship seat's aim rates, limits,
// initial angles and gun-view eye offset, and the door-gunner seat's aim rates. Angles in
// radians, rates in radians (gunship) or aim units (door gun) per second per unit of input.
#pragma once

#include "core/math/Vector.h"

struct SGunshipCameraParameters {
  float fThirdPersonRate = 0.8f;
  // Gun view: per weapon index 0 to 2, by joystick sensitivity 1 to 5.
  float aafGunViewRate[3][5] = {{0.3f, 0.4f, 0.5f, 0.6f, 0.7f},
                                {0.5f, 0.6f, 0.7f, 0.8f, 0.9f},
                                {0.7f, 0.8f, 0.9f, 1.0f, 1.1f}};
  // Aim pitch stays within [-P1, -P2], aim yaw within [-Y1, -Y2], view yaw within [-V1, -V2].
  float fPitchLimit1 = 0.5235988f, fPitchLimit2 = -0.2617994f;
  float fAimYawLimit1 = 2.0943952f, fAimYawLimit2 = 1.0471976f;
  float fViewYawLimit1 = 3.1415927f, fViewYawLimit2 = 0.0f;
  float fInitialPitch = 0.0f, fInitialYaw = 1.5707964f;
  zylib::Vector4 eyeOffset = {-2.0f, 1.0f, 0.0f, 0.0f};  // in the aircraft's axes
};

struct SDoorGunnerCameraParameters {
  float afRate[5] = {0.6f, 0.8f, 1.0f, 1.2f, 1.4f};
  float afZoomRate[5] = {0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
};

// The values in use; the seats read them at each use.
SGunshipCameraParameters& GunshipCameraParameters();
SDoorGunnerCameraParameters& DoorGunnerCameraParameters();
