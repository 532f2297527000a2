/*
 * Holds the one table of game calls that the effect code reads through. It starts out filled with
 * do-nothing defaults, and installing replaces it field by field, so no entry is ever null and
 * callers invoke entries unchecked.
 */
#include "game/effect/EffectGameCalls.h"

namespace {

// Entries match the struct's fields by position; the aircraft and weapon pairs share a signature,
// so swapping them would still compile. The defaults leave output arguments untouched, so callers
// preset them.
constexpr SEffectGameCalls kNone = {
    [] { return 0; },
    [] { return true; },
    [] { return 1.0f; },
    [](const void*, float*, float*, float*) { return false; },
    [](const void*, zylib::Vector4*) { return false; },
    [](const void*, zylib::Matrix44*) { return false; },
    [](const void*, float*) { return false; },
    [](const void*, Effector::SGunTable*) { return false; },
    [](const void*, int32_t, Effector::SGunShot*) {},
    [](const ORV::COrv7Obj*, float*) { return false; },
    [](const ORV::COrv7AssignFile&, int32_t, const ORV::COrv7Obj*, int32_t*, int32_t*) {},
    [](const ORV::COrv7AssignFile&, int32_t, const ORV::COrv7Obj*, int32_t*, int32_t*) {},
    [](const ORV::COrv7Obj*, zylib::Matrix44*) { return false; },
};

// Constant-initialized, so an install made from another file's static initializer is not
// overwritten later.
SEffectGameCalls g_calls = kNone;

template <typename T>
void Take(T& to, T from, T fallback) {
  to = from ? from : fallback;
}

}  // namespace

const SEffectGameCalls& EffectGame() { return g_calls; }

// The hook installers copy the cone and gun pointers, so install before they run.
void SetEffectGameCalls(const SEffectGameCalls* pCalls) {
  // A null entry returns to its default, not to the previously installed call.
  const SEffectGameCalls& c = pCalls ? *pCalls : kNone;
  Take(g_calls.pfnViewMode, c.pfnViewMode, kNone.pfnViewMode);
  Take(g_calls.pfnAllowsScreenEffects, c.pfnAllowsScreenEffects, kNone.pfnAllowsScreenEffects);
  Take(g_calls.pfnDistanceScale, c.pfnDistanceScale, kNone.pfnDistanceScale);
  Take(g_calls.pfnConeShape, c.pfnConeShape, kNone.pfnConeShape);
  Take(g_calls.pfnConeRows, c.pfnConeRows, kNone.pfnConeRows);
  Take(g_calls.pfnBeamPart, c.pfnBeamPart, kNone.pfnBeamPart);
  Take(g_calls.pfnBeamValues, c.pfnBeamValues, kNone.pfnBeamValues);
  Take(g_calls.pfnGunTable, c.pfnGunTable, kNone.pfnGunTable);
  Take(g_calls.pfnGunShot, c.pfnGunShot, kNone.pfnGunShot);
  Take(g_calls.pfnPlaneAfterburner, c.pfnPlaneAfterburner, kNone.pfnPlaneAfterburner);
  Take(g_calls.pfnAircraftPair, c.pfnAircraftPair, kNone.pfnAircraftPair);
  Take(g_calls.pfnWeaponPair, c.pfnWeaponPair, kNone.pfnWeaponPair);
  Take(g_calls.pfnGunPose, c.pfnGunPose, kNone.pfnGunPose);
}
