#include "script/ScriptCameraBindings.h"

#include <cmath>

#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraModifier.h"
#include "game/camera/CameraShakeRequest.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace ORV::Script {
namespace {

// Rows of the declaration table (MissionScriptEntries.inc).
enum ERow : uint16_t {
  kSetMs01StadiumImpactCamera = 116,
  kStartMs04WindFanned = 124,
  kStartMs04Shaking = 125,
  kSetMissionEventFlag = 131,
  kSetMs14CameraFlag = 132,
  kSetMs14AutoPilotOnFocus = 133,
};

// The object of the name in the current object manager; none for nil or an unknown name.
COrv7ObjBase* FindNamed(const char* pszName) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager && pszName ? pManager->FindObjByName(pszName) : nullptr;
}

// The same pass and priority for all three views, on no object.
CameraShakeRequest ShakeOf(int32_t nPriority, const char* pszPass) {
  CameraShakeRequest request;
  request.Set(nullptr, nPriority, pszPass, nPriority, pszPass, nPriority, pszPass, false, false);
  return request;
}

}  // namespace

bool CallScriptCameraBinding(const SScriptCall& c, SScriptResult&) {
  const UScriptValue* a = c.aArgs;
  COrv7CameraGameDirector* pDirector = COrv7CameraGameDirector::GetInstance();
  switch (c.nEntry) {
    case kSetMissionEventFlag:
      // The director refuses a nil name, an action outside 2 to 20 and a full list.
      if (pDirector) pDirector->RegisterCameraTrigger(a[0].s, a[1].i, a[2].i, FindNamed(a[3].s));
      return true;
    case kSetMs14CameraFlag:
      if (pDirector) pDirector->RegisterCameraTrigger(a[0].s, a[1].i, a[2].i, nullptr);
      return true;
    case kSetMs01StadiumImpactCamera:
      if (pDirector && a[0].s && a[1].s) pDirector->RegisterStadiumImpactCamera(a[0].s, a[1].s, a[2].i);
      return true;
    case kSetMs14AutoPilotOnFocus:
      if (pDirector && a[0].s) pDirector->RegisterAutoPilotOnFocus(a[0].s, a[1].b ? 1 : 0);
      return true;
    case kStartMs04WindFanned:
      if (pDirector) pDirector->RequestShake(ShakeOf(152, "CAMERA_PASS_GUN_SHIP_WIND"));
      return true;
    // The first modifier fades in over 0.1 s with the value as its weight (a value that is no
    // number is ignored).
    case kStartMs04Shaking:
      if (pDirector && std::isfinite(a[0].f)) {
        pDirector->StartModifier(0, ShakeOf(154, "CAMERA_PASS_GUN_SHIP_CONTINUE_WIND"), 0.1f);
        if (COrv7CameraModifier* p = pDirector->GetModifier(0)) p->weight = a[0].f;
      }
      return true;
    default: return false;
  }
}

}  // namespace ORV::Script
