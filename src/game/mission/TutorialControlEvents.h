// Events the weapons send to the tutorial control (12 lock gained, 13 lock lost).
#pragma once
#include <cstdint>

namespace ORV {

// The tutorial control does not react to them yet; each event is counted.
void SendTutorialEvent(int32_t nEvent);
int32_t GetTutorialEventCount(int32_t nEvent);
void ClearTutorialEventCounts();

}  // namespace ORV
