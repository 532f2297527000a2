// The applied aspect kind the render context hands back through the game's render host sets the
// HUD layout's display aspect.
#include <gtest/gtest.h>

#include "app/GameStartup.h"
#include "app/settings/GfxSettings.h"
#include "core/math/ScreenSize.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/system/DisplaySettings.h"
#include "engine/system/RenderHost.h"
#include "render/CameraSet.h"
#include "ui/HudScreenSpace.h"

namespace {

// Publishes display settings for one aspect kind after another and checks that the HUD choice, the
// HUD aspect, the graphics settings, the front end and camera 0 all follow. These are
// process-wide, so the fixture puts them back after the test: the graphics settings from a copy,
// the others to fixed 16:9 values.
struct DisplayAspectTest : ::testing::Test {
  void SetUp() override {
    m_saved = g_GraphicsSettings;
    zylib::SetScreenSize(1280.0f, 720.0f);
  }
  void TearDown() override {
    g_GraphicsSettings = m_saved;
    ORV::Hud::SetAspectChoice(0);
    QxDisplayAspectRatio = 16.0f / 9.0f;
    COrv7CameraSet::GetInstance().SetAspect(16.0f / 9.0f);
  }
  GraphicsSettings m_saved;
};

}  // namespace

TEST_F(DisplayAspectTest, TheAppliedAspectKindSetsTheHudAspect) {
  struct Case {
    int32_t nKind;
    float fRatio;  // what the render context derives for the kind
    int32_t nChoice;
  };
  // Kinds 0 and 7 carry the same 16:9 ratio as kind 2 but expect choice 0 instead of 1, so the
  // ratio alone cannot decide the choice.
  const Case kCases[] = {
      {1, 4.0f / 3.0f, 3}, {2, 16.0f / 9.0f, 1}, {3, 1.6f, 2}, {4, 2.35f, 4}, {0, 16.0f / 9.0f, 0}, {7, 16.0f / 9.0f, 0},
  };
  for (const Case& c : kCases) {
    // No case expects 9, so a choice left over from the previous case cannot pass for a new one.
    ORV::Hud::SetAspectChoice(9);
    QX::System::DisplaySettings s;
    s.nAspectKind = s.nAppliedAspectKind = c.nKind;
    s.nRenderWidth = 1280;
    s.nRenderHeight = 720;
    s.fRenderWidth = 1280.0f;
    s.fRenderHeight = 720.0f;
    s.fAspectRatio = c.fRatio;
    GetGameRenderHost().PublishDisplaySettings(s);
    EXPECT_EQ(ORV::Hud::GetAspectChoice(), c.nChoice) << "kind " << c.nKind;
    EXPECT_FLOAT_EQ(ORV::Hud::GetDisplayAspect(), c.fRatio) << "kind " << c.nKind;
    EXPECT_FLOAT_EQ(g_GraphicsSettings.m_fRenderAspect, c.fRatio) << "kind " << c.nKind;
    EXPECT_FLOAT_EQ(QxDisplayAspectRatio, c.fRatio) << "kind " << c.nKind;
    EXPECT_FLOAT_EQ(COrv7CameraSet::GetInstance().m_afAspect[0], c.fRatio) << "kind " << c.nKind;
  }
}
