#include "game/mission/MissionAsmEvent.h"

namespace {
COrv7MissionAsmEvent g_dropAll;
COrv7MissionAsmEvent* g_pInstalled = nullptr;
}  // namespace

COrv7MissionAsmEvent& COrv7MissionAsmEvent::Get() { return g_pInstalled ? *g_pInstalled : g_dropAll; }
void COrv7MissionAsmEvent::SetInstance(COrv7MissionAsmEvent* pEvents) { g_pInstalled = pEvents; }
