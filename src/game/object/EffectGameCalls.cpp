#include "game/object/EffectGameCalls.h"

#include "app/info/InfoTables.h"
#include "effector/FlashGenerators.h"
#include "effector/GeneratorWorldHooks.h"
#include "file/dpl/AssignTable.h"
#include "game/arms/Arms.h"
#include "game/arms/classes/ArmsNpcGuns.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraDirector.h"
#include "game/camera/CameraManager.h"
#include "game/effect/EffectGameCalls.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjAircraft.h"
#include "game/object/ObjGunner.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/ObjSimpleKinds.h"

namespace ORV {

namespace {

const COrv7CameraDirector* CurrentDirector() {
  const COrv7CameraManager* m = COrv7CameraManager::GetInstance();
  return m ? m->GetCurrentDirector() : nullptr;
}

const COrv7CameraIF* CurrentCamera() {
  const COrv7CameraDirector* d = CurrentDirector();
  return d ? d->m_pCurrentCamera : nullptr;
}

int32_t ViewMode() {
  const COrv7CameraDirector* d = CurrentDirector();
  return d ? d->m_nEffectiveView : 0;
}

bool AllowsScreenEffects() {
  const COrv7CameraManager* p = COrv7CameraManager::GetInstance();
  return !p || p->AllowsScreenEffects();
}

// In a mission of play type 5 the zoomed cameras 72 and 73 scale fade distances by their field of
// view.
float DistanceScale() {
  const int32_t nMission = COrv7PlayMode::GetCurrentMissionId();
  if (nMission <= 0 || COrv7MissionInformation::GetInstance().GetPlayType(nMission) != 5) return 1.0f;
  const COrv7CameraIF* c = COrv7CameraManager::Exists() ? CurrentCamera() : nullptr;
  if (!c) return 1.0f;
  const int32_t n = c->GetCameraNumber();
  return n == 72 || n == 73 ? c->GetFieldOfView() / 0.2f : 1.0f;
}

const COrv7ObjConeRadarEffect* Cone(const void* p) {
  const auto* o = static_cast<const COrv7Obj*>(p);
  return o && o->GetKind() == Effector::kObjectKindCone ? static_cast<const COrv7ObjConeRadarEffect*>(o) : nullptr;
}

bool ConeShape(const void* p, float* pWidth, float* pHeight, float* pRange) {
  const COrv7ObjConeRadarEffect* c = Cone(p);
  if (!c) return false;
  *pWidth = c->GetWidth();
  *pHeight = c->GetHeight();
  *pRange = c->GetRemaining();
  return true;
}

bool ConeRows(const void* p, zylib::Vector4 aRows[3]) {
  const COrv7ObjConeRadarEffect* c = Cone(p);
  if (!c) return false;
  for (int i = 0; i < 3; ++i) aRows[i] = c->m_current.GetMatrix().row[i];
  return true;
}

// The searchlight's beam is the cone's locator; its outer and inner values the cone's radii at
// the ceiling and at the apex, its length the height left to the ceiling.
bool BeamPart(const void* p, zylib::Matrix44* pOut) {
  const COrv7ObjConeRadarEffect* c = Cone(p);
  if (!c) return false;
  pOut->SetRotationTranslationV(c->m_coneLocator.GetMatrix(), c->m_coneLocator.GetPosition());
  return true;
}

bool BeamValues(const void* p, float afValues[3]) {
  const COrv7ObjConeRadarEffect* c = Cone(p);
  if (!c) return false;
  afValues[0] = c->GetWidth();
  afValues[1] = c->GetHeight();
  afValues[2] = c->GetRemaining();
  return true;
}

// Called only for objects of kind 32, which are weapon effect objects.
const COrv7ArmsEffectObj* Weapon(const void* p) { return static_cast<const COrv7ArmsEffectObj*>(p); }

// The burst gun keeps a bullet table; the close-in gun shoots without one.
bool GunTable(const void* p, Effector::SGunTable* pOut) {
  const auto* g = dynamic_cast<const COrv7Arms_NpcMassiveBullet*>(Weapon(p));
  if (!g) return false;
  pOut->fInterval = g->m_fBurstInterval;
  pOut->nKindValue = 2;
  pOut->nCount = g->m_nBulletCount;
  return true;
}

void GunShot(const void* p, int32_t n, Effector::SGunShot* pOut) {
  // Asking for a shot turns the gun's own state (its aim and sound); effects update on the
  // window thread, as the weapons do.
  auto* g = dynamic_cast<COrv7ArmsShotSource*>(const_cast<COrv7ArmsEffectObj*>(Weapon(p)));
  if (!g) return;
  SArmsShotRecord r{};
  g->MakeShot(n, &r);
  pOut->position = r.position;
  pOut->direction = r.velocity;
  pOut->fLife = r.fLife;
}

bool PlaneAfterburner(const COrv7Obj* pObj, float* pLevel) {
  const auto* plane = dynamic_cast<const COrv7ObjPlayerPlane*>(pObj);
  if (!plane) return false;
  *pLevel = plane->m_engine.m_afterburner;
  return true;
}

void AircraftPair(const COrv7AssignFile& file, int32_t nEvent, const COrv7Obj* pObj, int32_t* pSource,
                  int32_t* pIndex) {
  if (const auto* pAircraft = dynamic_cast<const COrv7ObjAircraft*>(pObj))
    file.FindForAircraft(nEvent, pAircraft, pSource, pIndex);
}

void WeaponPair(const COrv7AssignFile& file, int32_t nEvent, const COrv7Obj* pObj, int32_t* pSource,
                int32_t* pIndex) {
  // A weapon, or an effect object that stands for one at an impact (it carries the weapon's type).
  if (const auto* pWeapon = dynamic_cast<const COrv7Arms*>(pObj))
    file.GetForWeapon(nEvent, pWeapon, pSource, pIndex);
  else if (pObj && pObj->GetKind() == kObjKindArms && dynamic_cast<const COrv7ArmsEffectObj*>(pObj))
    file.GetForWeaponType(nEvent, static_cast<uint32_t>(pObj->GetTypeId()), pSource, pIndex);
}

// An effect that follows a gunner's gun takes the gun's muzzle locator as its pose.
bool GunPose(const COrv7Obj* pObj, zylib::Matrix44* pOut) {
  const auto* pGun = dynamic_cast<const COrv7ObjGunnerGun*>(pObj);
  if (!pGun) return false;
  zylib::CZyLocator loc;
  pGun->GetMuzzleLocator(&loc);
  pOut->SetRotationTranslationV(loc.m_mtxRotation, loc.m_vPosition);
  return true;
}

const SEffectGameCalls kCalls = {
    &ViewMode,  &AllowsScreenEffects, &DistanceScale, &ConeShape,        &ConeRows,     &BeamPart,
    &BeamValues, &GunTable,           &GunShot,       &PlaneAfterburner, &AircraftPair, &WeaponPair,
    &GunPose,
};

}  // namespace

void InstallEffectGameCalls() { SetEffectGameCalls(&kCalls); }

}  // namespace ORV
