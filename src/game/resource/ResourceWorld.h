// What the game resource asks of the game above it: the effect bridge's object attach and
// removal, the weapon model table's reset and the camera manager's restart. The game installs
// the calls before main; without them there is no effect bridge, no weapon model table and no
// camera manager, so they do nothing.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

struct SResourceWorldCalls {
  // The effect bridge: a new object joins it; an object leaving an online game is queued for
  // removal.
  void (*pfnAttachEffects)(COrv7ObjBase* pObj);
  void (*pfnQueueEffectRemoval)(COrv7ObjBase* pObj);
  // The weapon model table drops its extra models and restores the defaults.
  void (*pfnResetArmsModels)();
  // The camera manager starts again on the active player.
  void (*pfnInitializeCamera)();
  // A session player's aircraft packages, asked for in the running mission, are loaded: its
  // aircraft object builds its model from them.
  void (*pfnMemberAircraftLoaded)(int32_t nPlayer);
};

// The calls in use (the resource's own, which do nothing, until the game installs its own).
const SResourceWorldCalls& ResourceWorld();
// Installs the calls (a null entry keeps the resource's own); null puts back the resource's own.
void SetResourceWorldCalls(const SResourceWorldCalls* pCalls);

}  // namespace ORV
