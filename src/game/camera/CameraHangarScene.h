#pragma once

#include <cstdint>

#include "core/math/Vector.h"

// The hangar scene as the hangar cameras use it: the direction its camera records drive and its
// state requests. The cinema library installs the calls; while none are installed, or no scene
// exists, there is no scene.
struct SOrv7HangarSceneCalls {
  zylib::Vector4* (*direction)();  // null while no scene exists
  void (*requestState)(int32_t nState);
};

// The calls stay owned by the installer; null removes them.
void SetHangarSceneCalls(const SOrv7HangarSceneCalls* pCalls);
zylib::Vector4* HangarSceneDirection();
inline bool HangarSceneExists() { return HangarSceneDirection() != nullptr; }
void RequestHangarSceneState(int32_t nState);

// Where the scene reads its direction from; null while nothing reads it.
inline zylib::Vector4* g_pSceneDirection = nullptr;
