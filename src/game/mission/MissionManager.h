// The mission manager as the input layer reads it: the global pointer (null outside
// missions), its mission state's phase code and flag word. No mission runs yet.
#pragma once
#include <cstdint>

class COrv7MissionState {
public:
  // 2 while the mission runs; 3, 4, 5, 7 and 8 in the other states.
  int32_t m_nPhase = 0;
  uint32_t m_uFlags = 0;
};

class COrv7MissionManager {
public:
  COrv7MissionState* GetMissionState() { return &m_state; }

  COrv7MissionState m_state;
  // The current mission's type value (4 and 201 are tested by the object layer).
  int32_t m_nTypeValue = 0;
};

// Null outside missions.
extern COrv7MissionManager* g_pMissionManager;

// The global mission flag word; bit 0x2000000 restricts the options screen's input capture.
extern uint32_t g_uMissionFlags;
