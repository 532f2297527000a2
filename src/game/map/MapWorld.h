// What the map reads of the game above it: the camera manager's current view, the player plane's
// altitude and the effect bridge's map effects. The game installs the calls before main; without
// them there is no camera and no player plane, and the map's effects are neither loaded nor placed.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

class CDplPackage;

namespace ORV {
class COrv7ObjBase;
}

struct SMapWorldCalls {
  // Whether a camera manager exists; the view's calls are made only while one does.
  bool (*pfnCameraExists)();
  float (*pfnViewFieldOfView)();
  zylib::Vector4 (*pfnViewAnchorPosition)();
  // The current director's camera number (-1 without a director) and the current camera kind.
  int32_t (*pfnCameraNumber)();
  int32_t (*pfnCameraKind)();
  // The current camera's target distance and value; false when it gives none.
  bool (*pfnTargetDistance)(float* pDistance, float* pValue);
  // The reference value of the camera parameter entry of a kind; false without the entry.
  bool (*pfnParameterReference)(int32_t nKind, float* pReference);

  // The object's altitude as its logic last set it, when it is a player plane (null otherwise).
  const float* (*pfnPlaneAltitude)(const ORV::COrv7ObjBase* pObj);

  // The effect bridge: the map package's effect data, the depth bias and environment of the
  // map's effects, an effect number's class (1: continuous), the requests and placed effects of
  // the map's effect list and the placed effects' capacity.
  bool (*pfnLoadEffects)(const CDplPackage* pPackage);
  void (*pfnReleaseEffects)();
  void (*pfnSetEffectDepthBias)(float fBias);
  void (*pfnApplyEffectEnvironment)(float fValue, const void* pRecord, uint32_t uSize);
  int32_t (*pfnEffectClass)(int32_t nNumber);
  void (*pfnRequestEffectAt)(int32_t nNumber, const zylib::Vector4& position, int32_t nStart);
  void (*pfnSpawnPlacedEffect)(int32_t nNumber, const zylib::Vector4& position, const float* afOrientation,
                               int32_t nStart);
  void (*pfnSetPlacedEffectCapacity)(int32_t nCapacity);
};

// The calls in use (the map's own, which find nothing, until the game installs its own).
const SMapWorldCalls& MapWorld();
// Installs the calls (a null entry keeps the map's own); null puts back the map's own.
void SetMapWorldCalls(const SMapWorldCalls* pCalls);
