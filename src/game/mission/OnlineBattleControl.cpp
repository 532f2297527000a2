#include "game/mission/OnlineBattleControl.h"

namespace {
int32_t g_nChangesDone = 0;
}

void OnAircraftChangeDone(int32_t, int32_t) { ++g_nChangesDone; }
int32_t GetAircraftChangeDoneCount() { return g_nChangesDone; }
