/*
 * Passes scene queries through one installed call table, held by pointer, so it must outlive its
 * installation.
 */
#include "game/camera/CameraHangarScene.h"

namespace {
const SOrv7HangarSceneCalls* s_pCalls = nullptr;
}

void SetHangarSceneCalls(const SOrv7HangarSceneCalls* pCalls) { s_pCalls = pCalls; }

zylib::Vector4* HangarSceneDirection() { return s_pCalls ? s_pCalls->direction() : nullptr; }

void RequestHangarSceneState(int32_t nState) {
  if (s_pCalls) s_pCalls->requestState(nState);
}
