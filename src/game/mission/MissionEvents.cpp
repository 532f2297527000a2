/*
 * Keeps the one event hub instance, made by the first Create, counts raised events, and passes an
 * end request on to the framework as end code 2.
 */
#include "game/mission/MissionEvents.h"

namespace {
COrv7MissionEvents* s_pEvents = nullptr;
}

COrv7MissionEvents* COrv7MissionEvents::GetInstance() { return s_pEvents; }

COrv7MissionEvents* COrv7MissionEvents::Create(IOrv7GameFramework* pFramework) {
  if (!s_pEvents) s_pEvents = new COrv7MissionEvents();
  s_pEvents->m_pFramework = pFramework;
  return s_pEvents;
}

void COrv7MissionEvents::Delete() {
  delete s_pEvents;
  s_pEvents = nullptr;
}

void COrv7MissionEvents::Raise(int32_t nEvent) {
  // Event numbers outside the table still count here.
  ++m_nRaised;
  if (nEvent >= 0 && nEvent < kEvents) ++m_anCounts[nEvent];
  if (nEvent == kEventEndRequested && m_pFramework) m_pFramework->SetEndCode(2);
}
