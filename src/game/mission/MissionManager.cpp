#include "game/mission/MissionManager.h"

COrv7MissionManager* g_pMissionManager = nullptr;
uint32_t g_uMissionFlags = 0;
