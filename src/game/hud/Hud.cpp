#include "game/hud/Hud.h"

namespace ORV {

namespace {
COrv7Hud* g_pHud = nullptr;
}

COrv7Hud* COrv7Hud::GetInstance() { return g_pHud; }
void COrv7Hud::SetInstance(COrv7Hud* pHud) { g_pHud = pHud; }

}  // namespace ORV
