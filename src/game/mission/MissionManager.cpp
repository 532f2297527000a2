#include "game/mission/MissionManager.h"

COrv7MissionManager* g_pMissionManager = nullptr;
