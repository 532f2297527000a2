// The weapons tuning values the HUD's special-weapon displays read: the SAAM aim distance (world
// units), the SAAM seeker cone angles of aircraft and helicopters (radians) and the bomb sight's
// area-marker size (world units). The values are those before the tuning data is loaded.
#pragma once

struct SArmsHudTuning {
  float fSaamAimDistance = 0.0f;
  float fSaamConeAircraft = 0.08726646f;  // 5 degrees
  float fSaamConeHeli = 0.08726646f;
  float fAreaMarkerSize = 150.0f;
};
SArmsHudTuning& GetArmsHudTuning();
