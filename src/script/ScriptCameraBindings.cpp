#include "script/ScriptCameraBindings.h"

#include "game/camera/CameraGameDirector.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace ORV::Script {
namespace {

// Rows of the declaration table (MissionScriptEntries.inc).
enum ERow : uint16_t {
  kSetMs01StadiumImpactCamera = 116,
  kSetMissionEventFlag = 131,
  kSetMs14CameraFlag = 132,
  kSetMs14AutoPilotOnFocus = 133,
};

// The object of the name in the current object manager; none for nil or an unknown name.
COrv7ObjBase* FindNamed(const char* pszName) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager && pszName ? pManager->FindObjByName(pszName) : nullptr;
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
    default: return false;
  }
}

}  // namespace ORV::Script
