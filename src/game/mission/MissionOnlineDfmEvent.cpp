#include "game/mission/MissionOnlineDfmEvent.h"

namespace {
COrv7MissionOnlineDfmEvent g_dropAll;
COrv7MissionOnlineDfmEvent* g_pInstalled = nullptr;
}  // namespace

COrv7MissionOnlineDfmEvent& COrv7MissionOnlineDfmEvent::Get() { return g_pInstalled ? *g_pInstalled : g_dropAll; }
void COrv7MissionOnlineDfmEvent::SetInstance(COrv7MissionOnlineDfmEvent* pEvents) { g_pInstalled = pEvents; }
COrv7MissionOnlineDfmEvent* COrv7MissionOnlineDfmEvent::GetInstalled() { return g_pInstalled; }
