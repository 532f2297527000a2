#include "game/arms/ArmsManager.h"

namespace ORV {

namespace {
COrv7ArmsManager* g_pArmsManager = nullptr;
}

COrv7ArmsManager* COrv7ArmsManager::GetInstance() { return g_pArmsManager; }
void COrv7ArmsManager::SetInstance(COrv7ArmsManager* pManager) { g_pArmsManager = pManager; }

}  // namespace ORV
