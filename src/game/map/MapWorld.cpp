/*
 * Holds the table of calls through which the map reaches the game and hands it out by reference.
 * Until others are installed, its entries report nothing and do nothing. Installing fills each
 * entry that is null with the default, so callers can use the table without testing entries for
 * null.
 */
#include "game/map/MapWorld.h"

namespace {

// The entries are positional and must follow the member order of SMapWorldCalls: swapping the
// neighbours for camera number (-1) and camera kind (0) would still compile.
constexpr SMapWorldCalls kNone = {
    [] { return false; },
    [] { return 0.0f; },
    [] { return zylib::Vector4{0.0f, 0.0f, 0.0f, 0.0f}; },
    [] { return -1; },
    [] { return 0; },
    [](float*, float*) { return false; },
    [](int32_t, float*) { return false; },
    [](const ORV::COrv7ObjBase*) -> const float* { return nullptr; },
    [](const CDplPackage*) { return false; },
    [] {},
    [](float) {},
    [](float, const void*, uint32_t) {},
    [](int32_t) { return 0; },
    [](int32_t, const zylib::Vector4&, int32_t) {},
    [](int32_t, const zylib::Vector4&, const float*, int32_t) {},
    [](int32_t) {},
};

// Initialized from a constant, so it is ready before any static initializer runs and cannot
// overwrite calls installed before main.
SMapWorldCalls g_calls = kNone;

template <typename T>
void Take(T& to, T from, T fallback) {
  to = from ? from : fallback;
}

}  // namespace

const SMapWorldCalls& MapWorld() { return g_calls; }

void SetMapWorldCalls(const SMapWorldCalls* pCalls) {
  // A null entry goes back to kNone's call, not to one installed earlier, so each install replaces
  // the whole table. A new member needs its own Take line below.
  const SMapWorldCalls& c = pCalls ? *pCalls : kNone;
  Take(g_calls.pfnCameraExists, c.pfnCameraExists, kNone.pfnCameraExists);
  Take(g_calls.pfnViewFieldOfView, c.pfnViewFieldOfView, kNone.pfnViewFieldOfView);
  Take(g_calls.pfnViewAnchorPosition, c.pfnViewAnchorPosition, kNone.pfnViewAnchorPosition);
  Take(g_calls.pfnCameraNumber, c.pfnCameraNumber, kNone.pfnCameraNumber);
  Take(g_calls.pfnCameraKind, c.pfnCameraKind, kNone.pfnCameraKind);
  Take(g_calls.pfnTargetDistance, c.pfnTargetDistance, kNone.pfnTargetDistance);
  Take(g_calls.pfnParameterReference, c.pfnParameterReference, kNone.pfnParameterReference);
  Take(g_calls.pfnPlaneAltitude, c.pfnPlaneAltitude, kNone.pfnPlaneAltitude);
  Take(g_calls.pfnLoadEffects, c.pfnLoadEffects, kNone.pfnLoadEffects);
  Take(g_calls.pfnReleaseEffects, c.pfnReleaseEffects, kNone.pfnReleaseEffects);
  Take(g_calls.pfnSetEffectDepthBias, c.pfnSetEffectDepthBias, kNone.pfnSetEffectDepthBias);
  Take(g_calls.pfnApplyEffectEnvironment, c.pfnApplyEffectEnvironment, kNone.pfnApplyEffectEnvironment);
  Take(g_calls.pfnEffectClass, c.pfnEffectClass, kNone.pfnEffectClass);
  Take(g_calls.pfnRequestEffectAt, c.pfnRequestEffectAt, kNone.pfnRequestEffectAt);
  Take(g_calls.pfnSpawnPlacedEffect, c.pfnSpawnPlacedEffect, kNone.pfnSpawnPlacedEffect);
  Take(g_calls.pfnSetPlacedEffectCapacity, c.pfnSetPlacedEffectCapacity, kNone.pfnSetPlacedEffectCapacity);
}
