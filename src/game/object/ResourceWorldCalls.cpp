#include "game/object/ResourceWorldCalls.h"

#include "game/arms/ArmsModelTable.h"
#include "game/camera/CameraManager.h"
#include "game/effect/Effect.h"
#include "game/resource/ResourceWorld.h"

namespace ORV {

namespace {

const SResourceWorldCalls kCalls = {
    [](COrv7ObjBase* pObj) {
      if (CEffect* pEffect = CEffect::GetInstance()) pEffect->AttachObject(pObj);
    },
    [](COrv7ObjBase* pObj) {
      if (CEffect* pEffect = CEffect::GetInstance()) pEffect->QueueObjectRemoval(pObj);
    },
    &COrv7ArmsModelTable::Reset,
    [] {
      if (COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance()) pCameras->Initialize(0);
    },
};

}  // namespace

void InstallResourceWorldCalls() { SetResourceWorldCalls(&kCalls); }

}  // namespace ORV
