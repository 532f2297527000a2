// The VSync thread: ticks count and call the callback, present clears the count, and Stop ends
// the thread without any tick.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/system/VSync.h"

namespace {

std::atomic<uint32_t> g_nCalls{0};
std::atomic<uint32_t> g_nValue{0};
void OnTick(uint32_t nValue) {
  g_nValue.store(nValue);
  g_nCalls.fetch_add(1);
}

TEST(VSyncTest, StopEndsTheThreadWithNoTick) {
  QX::System::VSync v;
  ASSERT_TRUE(v.Start());
  EXPECT_TRUE(v.IsRunning());
  v.Stop();
  EXPECT_FALSE(v.IsRunning());
  EXPECT_EQ(v.GetTicksSincePresent(), 0u);
}

TEST(VSyncTest, TicksCountAndCallTheCallbackUntilPresent) {
  QX::System::VSync v;
  ASSERT_TRUE(v.Start());
  v.SetCallback(&OnTick, 77);
  g_nCalls.store(0);
  for (int i = 0; i < 3; ++i) {
    const uint32_t nBefore = g_nCalls.load();
    v.Tick();
    while (g_nCalls.load() == nBefore) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(g_nCalls.load(), 3u);
  EXPECT_EQ(g_nValue.load(), 77u);
  EXPECT_EQ(v.GetTicksSincePresent(), 3u);
  v.OnPresent();
  EXPECT_EQ(v.GetTicksSincePresent(), 0u);
  v.Stop();
}

}  // namespace
