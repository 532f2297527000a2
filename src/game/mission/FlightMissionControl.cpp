#include "game/mission/FlightMissionControl.h"

#include <cmath>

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

bool COrv7FlightMissionControl::IsInsideArea(float fX, float fZ) const {
  if (m_areaRects.empty()) {
    const float* b = m_afAreaBounds;
    return fX >= b[0] && fX <= b[2] && fZ >= b[1] && fZ <= b[3];
  }
  for (const AreaRect& r : m_areaRects) {
    const float c = std::cos(r.fAngle), s = std::sin(r.fAngle);
    const float dx = fX - r.fX, dz = fZ - r.fZ;
    if (std::fabs(dx * c - dz * s) <= r.fWidth * 0.5f && std::fabs(dx * s + dz * c) <= r.fDepth * 0.5f) return true;
  }
  return false;
}
