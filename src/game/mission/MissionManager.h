// The mission manager as the input layer reads it: the global pointer (null outside
// missions), its mission state's phase code and flag word. No mission runs yet.
#pragma once
#include <cstdint>

class COrv7OnlineBattleControl;

class COrv7MissionState {
public:
  // 2 while the mission runs; 3, 4, 5, 7 and 8 in the other states.
  int32_t m_nPhase = 0;
  uint32_t m_uFlags = 0;
  // Null outside online battles.
  COrv7OnlineBattleControl* GetOnlineBattleControl() { return m_pOnlineBattle; }
  COrv7OnlineBattleControl* m_pOnlineBattle = nullptr;
};

class COrv7MissionManager {
public:
  COrv7MissionState* GetMissionState() { return &m_state; }

  COrv7MissionState m_state;
};

// Null outside missions.
extern COrv7MissionManager* g_pMissionManager;

// The global mission flag word; bit 0x2000000 restricts the options screen's input capture.
extern uint32_t g_uMissionFlags;
