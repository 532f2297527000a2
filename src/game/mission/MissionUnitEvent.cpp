/*
 * Keeps the receiver pointer without owning it; installing null brings back the static receiver
 * that drops everything.
 */
#include "game/mission/MissionUnitEvent.h"

namespace {
COrv7MissionUnitEvent g_dropAll;
COrv7MissionUnitEvent* g_pEvents = nullptr;
}  // namespace

COrv7MissionUnitEvent& COrv7MissionUnitEvent::Get() { return g_pEvents ? *g_pEvents : g_dropAll; }
void COrv7MissionUnitEvent::SetInstance(COrv7MissionUnitEvent* pEvents) { g_pEvents = pEvents; }
