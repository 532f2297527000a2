// The render pass's numbered slots hold rendering events and call them in slot order.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "render/RenderPass.h"

namespace {

struct Target {
  std::vector<int>* pOrder;
  int nId;
  void* pLastArg = nullptr;
  void Draw() { pOrder->push_back(nId); }
  void DrawWith(void* pArg) {
    pLastArg = pArg;
    pOrder->push_back(nId);
  }
};

TEST(RenderPass, SlotsHoldAndCallTheirEvents) {
  COrv7RenderPass pass;
  std::vector<int> order;
  Target a{&order, 1}, b{&order, 2}, c{&order, 3};
  new (pass.GetEvent(79)) COrv7RenderingEvent<Target>(&a, &Target::Draw);
  new (pass.GetEvent(3)) COrv7RenderingEvent<Target>(&b, &Target::Draw);
  new (pass.GetEvent(64)) COrv7RenderingEvent<Target>(&c, &Target::DrawWith);
  pass.Render();
  EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(c.pLastArg, &pass);

  order.clear();
  pass.DisableEvent(64);
  pass.Render();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  pass.EnableEvent(64);
  pass.ResetEvent(3);
  EXPECT_FALSE(pass.PeekEvent(3)->IsActive());
  order.clear();
  pass.Render();
  EXPECT_EQ(order, (std::vector<int>{3, 1}));

  order.clear();
  pass.SetMode(2);  // off
  pass.Render();
  EXPECT_TRUE(order.empty());
}

// The map's slots run per view in their own order; 28 only in the first view.
TEST(RenderPass, MapSlotsRunPerViewInTheirOrder) {
  COrv7RenderPass pass;
  std::vector<int> order;
  std::vector<Target> targets;
  targets.reserve(10);
  for (int n : {15, 21, 28, 29, 30, 31, 32, 34, 35}) {
    targets.push_back(Target{&order, n});
    if (n == 30 || n == 34 || n == 32)
      new (pass.GetEvent(static_cast<uint32_t>(n))) COrv7RenderingEvent<Target>(&targets.back(), &Target::DrawWith);
    else
      new (pass.GetEvent(static_cast<uint32_t>(n))) COrv7RenderingEvent<Target>(&targets.back(), &Target::Draw);
  }
  pass.SetViewCount(2);
  pass.Render();
  EXPECT_EQ(order, (std::vector<int>{15, 21, 29, 28, 30, 31, 34, 32, 21, 29, 30, 31, 34, 32, 35}));
  ASSERT_NE(targets[4].pLastArg, nullptr);
  EXPECT_EQ(*static_cast<const int32_t*>(targets[4].pLastArg), COrv7RenderPass::kMainTargetId);
  order.clear();
  pass.SetViewCount(1);
  pass.Render();
  EXPECT_EQ(order, (std::vector<int>{15, 21, 29, 28, 30, 31, 34, 32, 35}));
}

TEST(RenderPass, SlotsOutsideTheRangeAreRefused) {
  COrv7RenderPass pass;
  EXPECT_EQ(pass.GetEvent(COrv7RenderPass::kSlotCount), nullptr);
  EXPECT_EQ(pass.PeekEvent(COrv7RenderPass::kSlotCount), nullptr);
  pass.ResetEvent(1000);
  pass.DisableEvent(1000);
  // A new pass holds only empty events.
  for (uint32_t i = 0; i < COrv7RenderPass::kSlotCount; ++i) EXPECT_FALSE(pass.PeekEvent(i)->IsActive());
}

// The game surface's targets follow the render size; the shadow squares, "KeepEye" and
// "Realtime IBL" keep theirs, also over a new layout.
uint32_t g_nRenderWidth = 0, g_nRenderHeight = 0;
void TestRenderSize(uint32_t* pWidth, uint32_t* pHeight) {
  *pWidth = g_nRenderWidth;
  *pHeight = g_nRenderHeight;
}

TEST(GameSurface, TargetsFollowTheRenderSize) {
  SetRenderSizeSource(&TestRenderSize);
  g_nRenderWidth = 1280;
  g_nRenderHeight = 720;
  COrv7GameSurface s;
  s.DescribeTargets();
  struct Row {
    int32_t nTarget;
    const char* pszName;
    float x, y, w, h;
    int32_t nId;
  };
  const Row at720[] = {{0, "Shadow 0", 0, 0, 1024, 1024, 17},   {2, "Shadow 2", 0, 2048, 1024, 1024, 17},
                       {5, "Sand Effect", 0, 0, 160, 90, 27},   {7, "Sobel Filter", 0, 0, 320, 180, 28},
                       {6, "Low Resolution Effect", 0, 0, 640, 360, 23}, {15, "KeepEye", 0, 0, 580, 600, 57},
                       {19, "Realtime IBL", 0, 0, 128, 128, 0x4010114}, {16, "Final", 0, 0, 1280, 720, 0}};
  auto check = [&](const Row& r) {
    const GameSurfaceTarget* t = s.GetTarget(r.nTarget);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->pszName), r.pszName);
    EXPECT_FLOAT_EQ(t->x, r.x) << r.pszName;
    EXPECT_FLOAT_EQ(t->y, r.y) << r.pszName;
    EXPECT_FLOAT_EQ(t->fWidth, r.w) << r.pszName;
    EXPECT_FLOAT_EQ(t->fHeight, r.h) << r.pszName;
    EXPECT_EQ(t->nTextureId, r.nId) << r.pszName;
  };
  for (const Row& r : at720) check(r);
  s.SetSize(1, 512, 512);
  g_nRenderWidth = 1920;
  g_nRenderHeight = 1080;
  s.LayoutTargets();
  const Row at1080[] = {{1, "Shadow 1", 0, 1024, 512, 512, 17}, {5, "Sand Effect", 0, 0, 240, 135, 27},
                        {15, "KeepEye", 0, 0, 580, 600, 57}, {3, "HiResolution", 0, 0, 1920, 1080, 20}};
  for (const Row& r : at1080) check(r);
  EXPECT_EQ(s.GetTarget(20), nullptr);
  EXPECT_EQ(s.GetTextureId(-1), 0);
  SetRenderSizeSource(nullptr);
}

}  // namespace
