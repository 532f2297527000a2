// What the effect library's spark, bullet, weather and decal kinds read of the game: weapon effect
// objects, the play, the map's weather and the camera (the guns and the camera through the game's
// calls, EffectGameCalls.h).
#include "app/info/InfoTables.h"
#include "core/Clock.h"
#include "effector/GeneratorWorldHooks.h"
#include "game/effect/EffectGameCalls.h"
#include "game/effect/EffectHooks.h"
#include "game/effect/WeatherEffectObj.h"
#include "game/map/Map.h"
#include "game/map/MapSet.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ArmsEffectObj.h"

namespace {

// Called only for objects of kind 32, which are weapon effect objects.
const ORV::COrv7ArmsEffectObj* Weapon(const void* p) { return static_cast<const ORV::COrv7ArmsEffectObj*>(p); }

int32_t ArmsClass(const void* p) { return Weapon(p)->GetArmsClass(); }

bool VectorValue(const void* p, int32_t nKey, zylib::Vector4* pOut) {
  *pOut = {0.0f, 1.0f, 0.0f, 0.0f};
  Weapon(p)->GetVectorValue(nKey, pOut);
  return true;
}

const void* Target(const void* p) { return Weapon(p)->GetTarget(); }

int32_t MissionId() {
  const int32_t n = COrv7PlayMode::GetCurrentMissionId();
  return n > 0 ? n : 0;
}

int32_t PlayType() {
  const int32_t n = MissionId();
  return n > 0 ? ORV::COrv7MissionInformation::GetInstance().GetPlayType(n) : 0;
}

float FrameDelta() { return ORV::CGlobalTimer::GetInstance().GetFrameDelta(); }

bool WeatherDrift(float* pAzimuth, float* pPolar, float* pSpeed) {
  COrv7MapSet* pSet = COrv7MapSet::GetInstance();
  if (!COrv7Map::Exists() || !pSet) return false;
  const float* b = pSet->GetParameterBlock(2, 1);
  *pAzimuth = b[175];
  *pPolar = b[176];
  *pSpeed = b[177];
  return true;
}

// Called only for objects of kind 34, the bridge's weather objects.
const ORV::COrv7ObjWeatherEffect* Weather(const void* p) { return static_cast<const ORV::COrv7ObjWeatherEffect*>(p); }

int32_t WeatherIndex(const void* p) { return Weather(p)->m_nWeatherIndex; }

void WeatherRow(const void* p, float* pIntensity, zylib::Vector4* pColour) {
  *pIntensity = Weather(p)->GetIntensity();
  *pColour = Weather(p)->GetColour();
}

int32_t ViewInside() { return EffectGame().pfnViewMode() == 1 ? 1 : 0; }

}  // namespace

void InstallGeneratorWorldHooks() {
  Effector::SGeneratorWorldHooks h;
  h.pfnArmsClass = &ArmsClass;
  h.pfnVectorValue = &VectorValue;
  h.pfnTarget = &Target;
  h.pfnGunTable = EffectGame().pfnGunTable;
  h.pfnGunShot = EffectGame().pfnGunShot;
  h.pfnMissionId = &MissionId;
  h.pfnPlayType = &PlayType;
  h.pfnFrameDelta = &FrameDelta;
  h.pfnWeatherDrift = &WeatherDrift;
  h.pfnWeatherIndex = &WeatherIndex;
  h.pfnWeatherRow = &WeatherRow;
  h.pfnViewInside = &ViewInside;
  Effector::SetGeneratorWorldHooks(h);
}

void RemoveGeneratorWorldHooks() { Effector::SetGeneratorWorldHooks({}); }
