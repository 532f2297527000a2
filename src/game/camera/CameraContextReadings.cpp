/*
 * Keeps one HUD point index for the whole process and answers the DFM reading, false for a null
 * player.
 */
#include "game/camera/CameraContextReadings.h"

#include "game/object/core/ObjBase.h"

namespace ORV {

namespace {
int32_t g_nHudPointIndex = 9999;
}

bool PlayerDfmHoldsFirstTarget(COrv7ObjBase* pPlayer) { return pPlayer && pPlayer->GetDfm() != nullptr; }

int32_t GetHudPointIndex() { return g_nHudPointIndex; }
void SetHudPointIndex(int32_t nIndex) { g_nHudPointIndex = nIndex; }

}  // namespace ORV
