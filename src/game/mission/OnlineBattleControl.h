// The online battle control of the mission state, as the aircraft change control reads it, and
// the notice of a finished aircraft change. No online battle runs yet.
#pragma once
#include <cstdint>

class COrv7OnlineBattleControl {
public:
  // Set once the battle has ended: no aircraft change is taken any more.
  bool m_bEnded = false;
};

// Tells the online battle and mission event code that a session player's aircraft change is
// complete (counted only).
void OnAircraftChangeDone(int32_t nSessionPlayer, int32_t nLocalPlayer);
int32_t GetAircraftChangeDoneCount();
