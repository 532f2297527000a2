/*
 * Keeps process-wide counts of events 0 to 63, which grow with or without a mission, and forwards
 * each number to the running mission's tutorial control.
 */
#include "game/mission/TutorialControlEvents.h"

#include <atomic>

#include "game/mission/MissionManager.h"
#include "game/mission/TutorialControl.h"

namespace ORV {

namespace {
constexpr int32_t kEvents = 64;
std::atomic<int32_t> g_anCounts[kEvents];
}  // namespace

void SendTutorialEvent(int32_t nEvent) {
  // Another number is not counted but still goes to the control, which ignores it.
  if (nEvent >= 0 && nEvent < kEvents) g_anCounts[nEvent].fetch_add(1, std::memory_order_relaxed);
  if (g_pMissionManager)
    if (COrv7TutorialControl* p = g_pMissionManager->GetTutorialControl()) p->Signal(nEvent);
}

int32_t GetTutorialEventCount(int32_t nEvent) {
  return nEvent >= 0 && nEvent < kEvents ? g_anCounts[nEvent].load(std::memory_order_relaxed) : 0;
}

void ClearTutorialEventCounts() {
  for (auto& n : g_anCounts) n.store(0, std::memory_order_relaxed);
}

}  // namespace ORV
