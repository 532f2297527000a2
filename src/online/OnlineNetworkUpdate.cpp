#include "online/OnlineNetworkUpdate.h"

#include <atomic>

#include "online/NetGame.h"

namespace {
std::atomic<uint32_t> g_uNetworkUpdates{0};
std::atomic<uint32_t> g_uSessionSteps{0};
}  // namespace

// As the main loop's frame: the network's update, then the session's step.
void OnlineNetworkUpdate() {
  g_uNetworkUpdates.fetch_add(1, std::memory_order_relaxed);
  COrv7NetGame::Update();
}
void OnlineSessionStep() {
  g_uSessionSteps.fetch_add(1, std::memory_order_relaxed);
  COrv7NetGame::RunSessionStateMachine();
}
uint32_t GetOnlineNetworkUpdateCount() { return g_uNetworkUpdates.load(std::memory_order_relaxed); }
uint32_t GetOnlineSessionStepCount() { return g_uSessionSteps.load(std::memory_order_relaxed); }
