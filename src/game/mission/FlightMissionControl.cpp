#include "game/mission/FlightMissionControl.h"

namespace {
COrv7FlightMissionControl* g_pCurrent = nullptr;
}

COrv7FlightMissionControl* COrv7FlightMissionControl::GetCurrent() { return g_pCurrent; }
void COrv7FlightMissionControl::SetCurrent(COrv7FlightMissionControl* pControl) { g_pCurrent = pControl; }

void COrv7FlightMissionControl::SetMissionFlag(NameHash uName, int32_t nValue) {
  for (Flag& f : m_flags) {
    if (f.uName == uName) {
      f.nValue = nValue;
      return;
    }
  }
  if (m_flags.size() < kMaxFlags) m_flags.push_back({uName, nValue});
}

int32_t COrv7FlightMissionControl::GetMissionFlag(NameHash uName) const {
  for (const Flag& f : m_flags)
    if (f.uName == uName) return f.nValue;
  return 0;
}

void COrv7FlightMissionControl::SetUnitRoamingAreaSize(NameHash uUnit, float fSize) {
  for (UnitRoaming& u : m_units) {
    if (u.uUnit == uUnit) {
      u.fSize = fSize;
      return;
    }
  }
}
