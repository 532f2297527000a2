#include "game/arms/ArmsManager.h"

namespace {
COrv7ArmsManager* s_pManager = nullptr;
}

COrv7ArmsManager* COrv7ArmsManager::GetInstance() { return s_pManager; }
void COrv7ArmsManager::SetInstance(COrv7ArmsManager* pManager) { s_pManager = pManager; }
void SetupArmsTuner(bool) {}
