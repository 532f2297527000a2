// What the effect library's spark, bullet, weather and decal kinds read of the game: weapon effect
// objects, the play, the map's weather and the camera.
#include "app/info/InfoTables.h"
#include "core/Clock.h"
#include "effector/GeneratorWorldHooks.h"
#include "game/arms/Arms.h"
#include "game/arms/classes/ArmsNpcGuns.h"
#include "game/camera/CameraDirector.h"
#include "game/camera/CameraManager.h"
#include "game/effect/EffectHooks.h"
#include "game/effect/WeatherEffectObj.h"
#include "game/map/Map.h"
#include "game/map/MapSet.h"
#include "game/mission/PlayMode.h"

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

// The burst gun keeps a bullet table; the close-in gun shoots without one.
bool GunTable(const void* p, Effector::SGunTable* pOut) {
  const auto* g = dynamic_cast<const ORV::COrv7Arms_NpcMassiveBullet*>(Weapon(p));
  if (!g) return false;
  pOut->fInterval = g->m_fBurstInterval;
  pOut->nKindValue = 2;
  pOut->nCount = g->m_nBulletCount;
  return true;
}

void GunShot(const void* p, int32_t n, Effector::SGunShot* pOut) {
  // Asking for a shot turns the gun's own state (its aim and sound); effects update on the
  // window thread, as the weapons do.
  auto* g = dynamic_cast<ORV::COrv7ArmsShotSource*>(const_cast<ORV::COrv7ArmsEffectObj*>(Weapon(p)));
  if (!g) return;
  ORV::SArmsShotRecord r{};
  g->MakeShot(n, &r);
  pOut->position = r.position;
  pOut->direction = r.velocity;
  pOut->fLife = r.fLife;
}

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

int32_t ViewInside() {
  const COrv7CameraManager* m = COrv7CameraManager::GetInstance();
  const COrv7CameraDirector* d = m ? m->GetCurrentDirector() : nullptr;
  return d && d->m_nEffectiveView == 1 ? 1 : 0;
}

}  // namespace

void InstallGeneratorWorldHooks() {
  Effector::SGeneratorWorldHooks h;
  h.pfnArmsClass = &ArmsClass;
  h.pfnVectorValue = &VectorValue;
  h.pfnTarget = &Target;
  h.pfnGunTable = &GunTable;
  h.pfnGunShot = &GunShot;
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
