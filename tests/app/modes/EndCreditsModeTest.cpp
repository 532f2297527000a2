// The end credits: the projection's bars by display aspect, the quad, and the flow from the
// movie to the second ending.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/modes/ModeCutscene.h"
#include "app/modes/ModeEndCredits.h"
#include "engine/frontend/QxFrontEnd.h"
#include "game/input/ControllerManager.h"
#include "render/DrawList2D.h"
#include "render/RenderPass.h"
#include "ui/UIManager.h"

namespace {

using Credits = COrv7ModeEndCredits;

TEST(EndCreditsProjection, BarsByDisplayAspect) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
  const struct {
    float fAspect;
    float e;
    bool bSides;  // bars left and right, else top and bottom
  } cases[] = {{1280.0f / 720.0f, 0.0f, false}, {4.0f / 3.0f, 120.0f, false}, {2.35f, 206.0f, true},
               {0.0f, 0.0f, false},             {kNaN, 0.0f, false},        {kInf, 0.0f, false},
               {-1.0f, 0.0f, false}};
  for (const auto& c : cases) {
    float m[16];
    EXPECT_NEAR(Credits::Projection(c.fAspect, m), c.e, 1e-3f) << c.fAspect;
    for (float f : m) EXPECT_TRUE(std::isfinite(f)) << c.fAspect;
    // The layout widened by the bars spans the screen: x from -1 to 1, y from 1 to -1.
    const float fLeft = c.bSides ? -c.e : 0.0f, fRight = 1280.0f + (c.bSides ? c.e : 0.0f);
    const float fTop = c.bSides ? 0.0f : -c.e, fBottom = 720.0f + (c.bSides ? 0.0f : c.e);
    EXPECT_NEAR(fLeft * m[0] + m[12], -1.0f, 1e-5f) << c.fAspect;
    EXPECT_NEAR(fRight * m[0] + m[12], 1.0f, 1e-5f) << c.fAspect;
    EXPECT_NEAR(fTop * m[5] + m[13], 1.0f, 1e-5f) << c.fAspect;
    EXPECT_NEAR(fBottom * m[5] + m[13], -1.0f, 1e-5f) << c.fAspect;
    EXPECT_FLOAT_EQ(m[10], 1.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
  }
}

TEST(EndCreditsProjection, OrthoOffCenterRows) {
  float m[16];
  OrthoOffCenter(m, 0.0f, 1280.0f, 720.0f, 0.0f, 0.0f, 1.0f);
  const float want[16] = {2.0f / 1280, 0, 0, 0, 0, -2.0f / 720, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], want[i]) << i;
}

// Six vertices of a triangle list moved by -0.5; the wide flag grows the quad by 2.
TEST(EndCreditsQuad, VerticesAndTheWideFlag) {
  for (bool bWide : {false, true}) {
    DrawList2D list("End Credits Movie", 0x10000);
    list.m_uFlags = bWide ? DrawList2D::kFlagWideQuad : 0;
    Credits::DrawFrame(list, 4.0f / 3.0f, 1280, 720);
    EXPECT_EQ(list.m_nDraws, 1);
    EXPECT_EQ(list.m_nSortKey, -16);
    EXPECT_EQ(list.m_uTexture, Credits::kMovieTexture);
    EXPECT_EQ(list.m_nPrimitiveKind, 4);
    ASSERT_EQ(list.m_uVertexCount, 6u);
    EXPECT_EQ(list.m_auViewport[2], 1280u);
    const auto* v = reinterpret_cast<const Credits::Vertex*>(list.m_abVertices);
    const float d = bWide ? 2.0f : 0.0f;
    const float x0 = -d - 0.5f, x1 = 1280 + d - 0.5f, y0 = -d - 0.5f, y1 = 720 + d - 0.5f;
    const int16_t u0 = static_cast<int16_t>(-d), u1 = static_cast<int16_t>(1280 + d), v1 = static_cast<int16_t>(720 + d);
    const Credits::Vertex want[6] = {{x0, y0, u0, u0}, {x0, y1, u0, v1}, {x1, y1, u1, v1},
                                     {x0, y0, u0, u0}, {x1, y1, u1, v1}, {x1, y0, u1, u0}};
    for (int i = 0; i < 6; ++i) {
      EXPECT_FLOAT_EQ(v[i].fX, want[i].fX) << bWide << " " << i;
      EXPECT_FLOAT_EQ(v[i].fY, want[i].fY) << bWide << " " << i;
      EXPECT_EQ(v[i].nU, want[i].nU) << bWide << " " << i;
      EXPECT_EQ(v[i].nV, want[i].nV) << bWide << " " << i;
    }
  }
}

// Without a movie manager part A lasts until the package has loaded; in part B the skip button
// prepares the second ending, and the mode ends towards it.
TEST(EndCreditsFlow, TheSkipButtonPreparesTheSecondEnding) {
  COrv7RenderPass::Create();
  g_nEnding2Prepared = 0;
  {
    Credits mode;
    mode.Enter();
    EXPECT_EQ(QxSystemGetFrontEndMode(), 1);
    mode.Tick();
    EXPECT_EQ(mode.GetState(), &Credits::StatePartA);
    EXPECT_TRUE(COrv7RenderPass::GetInstance()->PeekEvent(60)->IsActive());
    mode.Tick();
    EXPECT_EQ(mode.GetState(), &Credits::StatePartB);
    for (int n = 0; n < 5; ++n) mode.Tick();
    EXPECT_EQ(mode.GetState(), &Credits::StatePartB) << "part B waits without a movie manager";
    // Input focus lost: the movie pauses.
    CControllerManagerX360::GetInstance().m_bPollingOn = 0;
    mode.Tick();
    EXPECT_EQ(mode.m_bPaused, 1);
    CControllerManagerX360::GetInstance().m_bPollingOn = 1;
    // The demo overlay movie reports the skip to the demo controller.
    COrv7UIManager& ui = COrv7UIManager::GetInstance();
    ui.DispatchMovieMessage(ui.LoadMovie(100250, 0, nullptr, 1), 1200, nullptr, 0, nullptr);
    mode.Tick();
    EXPECT_EQ(g_nEnding2Prepared, 1);
    EXPECT_EQ(mode.GetState(), &Credits::StateLeave);
    EXPECT_FALSE(COrv7RenderPass::GetInstance()->PeekEvent(60)->IsActive());
    EXPECT_EQ(QxSystemGetFrontEndMode(), 0);
    mode.Tick();
    EXPECT_TRUE(mode.m_bFinished);
    EXPECT_EQ(mode.m_pTextureCreator, nullptr);
    mode.Leave();
  }
  g_nEnding2Prepared = 0;
  COrv7RenderPass::Destroy();
}

}  // namespace
