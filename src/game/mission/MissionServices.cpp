#include "game/mission/MissionServices.h"

namespace {
COrv7MissionServices g_defaultServices;
COrv7MissionServices* g_pServices = nullptr;
}  // namespace

COrv7MissionServices& COrv7MissionServices::Get() { return g_pServices ? *g_pServices : g_defaultServices; }
void COrv7MissionServices::SetInstance(COrv7MissionServices* pServices) { g_pServices = pServices; }
