/*
 * Hands out the installed COrv7MissionEvent, or a static fallback object when none is installed.
 */
#include "game/mission/MissionEvent.h"

namespace {
COrv7MissionEvent g_dropAll;
COrv7MissionEvent* g_pEvents = nullptr;
}  // namespace

COrv7MissionEvent& COrv7MissionEvent::Get() { return g_pEvents ? *g_pEvents : g_dropAll; }
void COrv7MissionEvent::SetInstance(COrv7MissionEvent* pEvents) { g_pEvents = pEvents; }
