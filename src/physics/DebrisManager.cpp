#include "physics/DebrisManager.h"

namespace {
COrv7DebrisManager* g_pDebris = nullptr;
}

COrv7DebrisManager* COrv7DebrisManager::Create() {
  if (!g_pDebris) g_pDebris = new COrv7DebrisManager();
  return g_pDebris;
}
COrv7DebrisManager* COrv7DebrisManager::GetInstance() { return g_pDebris; }
