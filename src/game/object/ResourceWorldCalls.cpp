/*
 * Hands the resource layer a table of callbacks into the effect, arms model, camera and object
 * code. The table is a static constant, so the registered pointer stays valid for the whole run.
 */
#include "game/object/ResourceWorldCalls.h"

#include "game/arms/ArmsModelTable.h"
#include "game/camera/CameraManager.h"
#include "game/effect/Effect.h"
#include "game/object/ObjActorFactory.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/core/ObjManager.h"
#include "game/resource/ResourceWorld.h"

namespace ORV {

namespace {

// Entries are matched to SResourceWorldCalls by position, so their order must follow its members.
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
    // A member's airframe loaded in the running battle: its mirror takes its model.
    [](int32_t nPlayer) {
      const COrv7ObjManager* pManager = CurrentObjManager();
      COrv7ObjBase* pObj = pManager ? pManager->GetMemberSlotObj(nPlayer) : nullptr;
      if (!pObj || pObj->IsPlayer()) return;
      // A mirror only takes the model; the actor is built just for other players or bots that are
      // not mirrors.
      if (COrv7ObjOnlineAircraft* pMirror = COrv7ObjOnlineAircraft::Cast(pObj)) pMirror->TakeModel();
      else if (pObj->IsOtherPlayer() || pObj->IsBot()) BuildObjActor(pObj, 0);
    },
};

}  // namespace

void InstallResourceWorldCalls() { SetResourceWorldCalls(&kCalls); }

}  // namespace ORV
