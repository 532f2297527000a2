/*
 * Holds the one debris manager pointer, filled by the first Create and replaced by SetInstance.
 * The breaking, settling and stepping calls change nothing, and the tests and filters answer
 * false.
 */
#include "physics/DebrisManager.h"

namespace {
COrv7DebrisManager* g_pDebris = nullptr;
}

// Later calls return the instance already there, so its state survives them.
COrv7DebrisManager* COrv7DebrisManager::Create() {
  if (!g_pDebris) g_pDebris = new COrv7DebrisManager();
  return g_pDebris;
}
COrv7DebrisManager* COrv7DebrisManager::GetInstance() { return g_pDebris; }
// The former manager is not deleted here. After a null, GetInstance returns null until Create
// makes a new one.
void COrv7DebrisManager::SetInstance(COrv7DebrisManager* pManager) { g_pDebris = pManager; }

void COrv7DebrisManager::BreakRandomPart(ORV::COrv7ObjBase*, ORV::COrv7Actor*, float, float, int32_t, PartFilter) {}
void COrv7DebrisManager::BreakParts(ORV::COrv7ObjBase*, ORV::COrv7Actor*, float, int32_t, int32_t, float,
                                    PartFilter) {}
void COrv7DebrisManager::BreakNamedPart(ORV::COrv7ObjBase*, ORV::COrv7Actor*, float, int32_t, int32_t, int32_t) {}
bool COrv7DebrisManager::IsRootBreakable(ORV::COrv7ObjBase*, ORV::COrv7Actor*, float) { return false; }
void COrv7DebrisManager::SettleWreck(ORV::COrv7ObjBase*, ORV::COrv7Actor*, float, float, float) {}
void COrv7DebrisManager::StepBodies(float) {}
bool COrv7DebrisManager::FilterA(const ORV::COrv7Actor*, int32_t) { return false; }
bool COrv7DebrisManager::FilterB(const ORV::COrv7Actor*, int32_t) { return false; }
bool COrv7DebrisManager::FilterC(const ORV::COrv7Actor*, int32_t) { return false; }
float COrv7DebrisManager::GetBreakupValue(int32_t) const { return 0.0f; }
