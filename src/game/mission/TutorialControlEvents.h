// Events the weapons send to the tutorial control (12 lock gained, 13 lock lost).
#pragma once
#include <cstdint>

namespace ORV {

// Each event is counted and signalled to the running mission's tutorial control.
void SendTutorialEvent(int32_t nEvent);
int32_t GetTutorialEventCount(int32_t nEvent);
void ClearTutorialEventCounts();

}  // namespace ORV
