/*
 * Keeps two separate borrowed receiver pointers, so clearing the installed one with null brings
 * the default back; neither object is deleted here.
 */
#include "game/mission/MissionEventSink.h"

namespace {
COrv7MissionEventSink g_dropAll;
COrv7MissionEventSink* g_pEvents = nullptr;
COrv7MissionEventSink* g_pDefault = nullptr;
}  // namespace

COrv7MissionEventSink& COrv7MissionEventSink::Get() {
  return g_pEvents ? *g_pEvents : g_pDefault ? *g_pDefault : g_dropAll;
}
void COrv7MissionEventSink::SetInstance(COrv7MissionEventSink* pEvents) { g_pEvents = pEvents; }
void COrv7MissionEventSink::SetDefault(COrv7MissionEventSink* pEvents) { g_pDefault = pEvents; }
