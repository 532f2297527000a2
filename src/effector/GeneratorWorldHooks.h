// What the spark, bullet, weather and decal kinds and the decal system read of the game beyond
// an owner's pose: weapon effect objects (class, impact normal, target, launch direction, a gun's
// bullet table), the play (mission id, play type, the player's anchor), the map's weather rows and
// drift, and the camera's view-inside flag. The game installs the answers; without them a weapon
// has class 0, no normal, no target and no table, no mission is set and no object carries weather.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace Effector {

constexpr int32_t kObjectKindWeather = 34;

// A gun with a bullet table: its emit interval, kind value and bullet count.
struct SGunTable {
  float fInterval = 1.0f;
  int32_t nKindValue = 2;
  int32_t nCount = 1000;
};
// One bullet of the table.
struct SGunShot {
  zylib::Vector4 position;
  zylib::Vector4 direction;
  float fLife = 0.0f;
};

struct SGeneratorWorldHooks {
  // A weapon effect object's class (GetArmsClass).
  int32_t (*pfnArmsClass)(const void* pWeapon) = nullptr;
  // A weapon effect object's vector value by key (2 the impact normal); false when it gives none.
  bool (*pfnVectorValue)(const void* pWeapon, int32_t nKey, zylib::Vector4* pOut) = nullptr;
  // A weapon effect object's target, null without one.
  const void* (*pfnTarget)(const void* pWeapon) = nullptr;
  // The launch direction of a weapon reporting state 1 or 3; false in any other state.
  bool (*pfnLaunchDirection)(const void* pWeapon, zylib::Vector4* pOut) = nullptr;
  // A gun with a bullet table (weapon sub-kinds 46 and 47): false for any other object.
  bool (*pfnGunTable)(const void* pWeapon, SGunTable* pOut) = nullptr;
  void (*pfnGunShot)(const void* pWeapon, int32_t nIndex, SGunShot* pOut) = nullptr;
  // The current mission id of the active play record (0 none) and that mission's play type.
  int32_t (*pfnMissionId)() = nullptr;
  int32_t (*pfnPlayType)() = nullptr;
  // The player's position and forward axis when the weather follows the player (see the weather
  // kind); false to follow the camera.
  bool (*pfnPlayerAnchor)(zylib::Vector4* pPosition, zylib::Vector4* pForward) = nullptr;
  // The global clock's frame time (0 while paused).
  float (*pfnFrameDelta)() = nullptr;
  // The map's weather drift: azimuth and polar angle in degrees, speed; false without a map.
  bool (*pfnWeatherDrift)(float* pAzimuth, float* pPolar, float* pSpeed) = nullptr;
  // A weather effect object's index (0 to 2) and its row: intensity and colour.
  int32_t (*pfnWeatherIndex)(const void* pObject) = nullptr;
  void (*pfnWeatherRow)(const void* pObject, float* pIntensity, zylib::Vector4* pColour) = nullptr;
  // The camera's view-inside flag (0 without a camera manager).
  int32_t (*pfnViewInside)() = nullptr;
};
void SetGeneratorWorldHooks(const SGeneratorWorldHooks& hooks);
const SGeneratorWorldHooks& GetGeneratorWorldHooks();

}  // namespace Effector
