// One line a second of game time on the debugger output while a mission runs: the mission frame,
// the player's position, altitude, speed and attitude, so a headless flight can be followed.
#pragma once
#include <cstdint>
#include <string>

namespace ORV {
class COrv7ObjBase;
}

class COrv7FlightLog {
public:
  void Reset();
  // After each framework step: counts the frame and its game time; once a whole second has
  // passed, writes the line of the player object and answers true (none without a player).
  bool Step(float fDelta, ORV::COrv7ObjBase* pPlayer);
  // The line for a player at this frame and time.
  static std::string FormatLine(int32_t nFrame, double dTime, ORV::COrv7ObjBase& player);

  int32_t m_nFrame = 0;
  double m_dTime = 0.0;
};
