#include "game/mission/MissionDfmEvent.h"

namespace {
COrv7MissionDfmEvent g_dropAll;
COrv7MissionDfmEvent* g_pInstalled = nullptr;
}  // namespace

COrv7MissionDfmEvent& COrv7MissionDfmEvent::Get() { return g_pInstalled ? *g_pInstalled : g_dropAll; }
void COrv7MissionDfmEvent::SetInstance(COrv7MissionDfmEvent* pEvents) { g_pInstalled = pEvents; }
COrv7MissionDfmEvent* COrv7MissionDfmEvent::GetInstalled() { return g_pInstalled; }
