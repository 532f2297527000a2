// The first mode through the real mode manager and render pass.
#include <gtest/gtest.h>

#include "app/ModeManager.h"
#include "render/RenderPass.h"

namespace {

TEST(ModeManager, StartEntersInitAndDrawsFromSlot79) {
  COrv7RenderPass::Destroy();
  COrv7RenderPass* pPass = COrv7RenderPass::Create();
  CModeManager& manager = GetModeManager();
  manager.Start();
  ASSERT_NE(manager.GetCurrentMode(), nullptr);
  EXPECT_TRUE(manager.IsCurrentModeInit());
  EXPECT_EQ(manager.GetCurrentMode()->m_pDescriptor, manager.FindModeByName("Init"));
  EXPECT_EQ(manager.GetCurrentMode()->m_pPrevDescriptor, nullptr);
  EXPECT_EQ(manager.GetCurrentMode()->m_nArgument, 0);
  EXPECT_TRUE(pPass->PeekEvent(79)->IsActive());
  EXPECT_FALSE(pPass->PeekEvent(78)->IsActive());

  // "Init" runs on: ticks never finish it, and the flag stays set after each frame.
  for (int i = 0; i < 5; ++i) {
    manager.Update();
    manager.UpdateInitFlag();
  }
  EXPECT_TRUE(manager.IsCurrentModeInit());
  EXPECT_EQ(manager.FindModeByName("ExitApp"), nullptr);
  EXPECT_EQ(manager.FindModeByHash(0), nullptr);
  COrv7RenderPass::Destroy();
}

}  // namespace
