/*
 * Fills the map's call table with captureless lambdas and effect functions, so map code reaches
 * the camera, player plane and effects through plain function pointers. Installing passes the
 * address of a static table, which stays valid for the whole run.
 */
#include "game/object/MapWorldCalls.h"

#include "game/camera/CameraManager.h"
#include "game/camera/CameraParameterEntry.h"
#include "game/effect/Effect.h"
#include "game/map/MapWorld.h"
#include "game/object/ObjPlayerPlane.h"

namespace ORV {

namespace {

// Needs an existing camera manager; the table's first entry lets the map ask for that beforehand.
const CameraView& View() { return COrv7CameraManager::GetInstance()->GetView(); }

const SMapWorldCalls kCalls = {
    [] { return COrv7CameraManager::Exists(); },
    [] { return View().GetFieldOfView(); },
    [] { return View().GetAnchorPosition(); },
    [] {
      const COrv7CameraDirector* pDirector = COrv7CameraManager::GetInstance()->GetCurrentDirector();
      return pDirector ? pDirector->GetCameraNumber() : -1;
    },
    [] { return COrv7CameraManager::GetInstance()->GetCurrentCameraKind(); },
    [](float* pDistance, float* pValue) {
      return COrv7CameraManager::GetInstance()->GetTargetDistance(pDistance, pValue);
    },
    [](int32_t nKind, float* pReference) {
      const SCameraParameterEntry* pEntry = GetCameraParameterEntry(nKind);
      // Without an entry the caller's reference value is left untouched.
      if (!pEntry) return false;
      *pReference = pEntry->fReference;
      return true;
    },
    [](const COrv7ObjBase* pObj) -> const float* {
      const COrv7ObjPlayerPlane* pPlane = COrv7ObjPlayerPlane::From(const_cast<COrv7ObjBase*>(pObj));
      // Points into the plane itself, so it must not be kept beyond the plane's life.
      return pPlane ? &pPlane->m_fAltitude : nullptr;
    },
    &CEffect::LoadMapData,
    &CEffect::ReleaseMapData,
    &CEffect::SetMapDepthBias,
    &CEffect::ApplyMapEnvironment,
    &CEffect::GetEffectClass,
    &CEffect::RequestEffectAt,
    &CEffect::SpawnPlacedEffect,
    &CEffect::SetPlacedEffectCapacity,
};

}  // namespace

void InstallMapWorldCalls() { SetMapWorldCalls(&kCalls); }

}  // namespace ORV
