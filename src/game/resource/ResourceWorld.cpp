/*
 * Keeps one table of calls that starts out with do-nothing entries. Installing replaces it entry
 * by entry with a fallback, so code that goes through ResourceWorld() can call an entry without
 * testing it for null.
 */
#include "game/resource/ResourceWorld.h"

namespace ORV {

namespace {

constexpr SResourceWorldCalls kNone = {
    [](COrv7ObjBase*) {},
    [](COrv7ObjBase*) {},
    [] {},
    [] {},
    [](int32_t) {},
};

SResourceWorldCalls g_calls = kNone;

template <typename T>
void Take(T& to, T from, T fallback) {
  to = from ? from : fallback;
}

}  // namespace

const SResourceWorldCalls& ResourceWorld() { return g_calls; }

void SetResourceWorldCalls(const SResourceWorldCalls* pCalls) {
  // A null table makes kNone the source as well as the fallback.
  const SResourceWorldCalls& c = pCalls ? *pCalls : kNone;
  Take(g_calls.pfnAttachEffects, c.pfnAttachEffects, kNone.pfnAttachEffects);
  Take(g_calls.pfnQueueEffectRemoval, c.pfnQueueEffectRemoval, kNone.pfnQueueEffectRemoval);
  Take(g_calls.pfnResetArmsModels, c.pfnResetArmsModels, kNone.pfnResetArmsModels);
  Take(g_calls.pfnInitializeCamera, c.pfnInitializeCamera, kNone.pfnInitializeCamera);
  Take(g_calls.pfnMemberAircraftLoaded, c.pfnMemberAircraftLoaded, kNone.pfnMemberAircraftLoaded);
}

}  // namespace ORV
