/*
 * Step keeps a running frame count and game clock, and when the clock crosses into a new whole
 * second it sends FormatLine's text to DebugPrint.
 */
#include "app/modes/FlightLog.h"

#include <cmath>
#include <cstdio>

#include "app/EngineHooks.h"
#include "game/object/core/ObjBase.h"

namespace {
constexpr double kDegrees = 57.29577951308232;
constexpr double kKmhPerUnit = 3.6;
// Values that print as zero print without a sign.
double Shown(double v) { return std::fabs(v) < 0.005 ? 0.0 : v; }
}  // namespace

void COrv7FlightLog::Reset() {
  m_nFrame = 0;
  m_dTime = 0.0;
}

std::string COrv7FlightLog::FormatLine(int32_t nFrame, double dTime, ORV::COrv7ObjBase& player) {
  const zylib::Vector4& p = player.GetPosition();
  zylib::Vector4 angles{};
  player.GetRotationAngles(&angles);
  double dHeading = angles.y * kDegrees;
  // A negative heading gains one turn, so -90 prints as 270.
  if (dHeading < 0.0) dHeading += 360.0;
  char line[256];
  std::snprintf(line, sizeof(line),
                "flight: frame %d t %.2f s pos %.2f %.2f %.2f alt %.2f m speed %.2f km/h pitch %.2f roll %.2f "
                "heading %.2f\n",
                nFrame, dTime, Shown(p.x), Shown(p.y), Shown(p.z), Shown(p.y), Shown(player.GetMoveSpeed() * kKmhPerUnit),
                Shown(angles.x * kDegrees), Shown(angles.z * kDegrees), Shown(dHeading));
  return line;
}

bool COrv7FlightLog::Step(float fDelta, ORV::COrv7ObjBase* pPlayer) {
  const double dBefore = m_dTime;
  ++m_nFrame;
  // A NaN added here would stay in the sum and, never equal to itself, pass the test below every
  // frame.
  if (std::isfinite(fDelta) && fDelta > 0.0f) m_dTime += fDelta;
  // From 0.98 to 1.01 a line is due, from 1.01 to 1.03 none; a 2.5 s step gives one line, and a
  // second passed without a player is not made up later.
  if (!pPlayer || std::floor(m_dTime) == std::floor(dBefore)) return false;
  DebugPrint(FormatLine(m_nFrame, m_dTime, *pPlayer).c_str());
  return true;
}
