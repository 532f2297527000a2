// The helicopter manoeuvre prompt: the five-frame symbol, the prompt and who it serves.
#include <gtest/gtest.h>

#include "game/hud/HudHeli.h"
#include "HudFlightRecorder.h"
#include "HudTestEnv.h"

namespace {

using hudtest::DrawCall;
using hudtest::Flying;
using hudtest::Pilot;

// Steps a helicopter part through Update and Draw and reads which symbol frame reaches the
// recorder. Update adds to a ready time while the pilot may start a manoeuvre and shows or hides
// the prompt; Draw turns that time into a frame. The symbol's place comes from the pilot's
// maneuverPoint, so SetUp gives it a value that DrawnFrame can check.
class HudHeliTest : public hudtest::HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    pilot.m_nKind = ORV::kObjKindPlayerHeli;
    pilot.m_nCategory = ORV::kObjCategoryHeli;
    pilot.m_hud.maneuverPoint = {300.0f, 200.0f};
  }
  // The symbol frame drawn by one Draw, -1 for none.
  int32_t DrawnFrame() {
    // Calls from earlier frames must go first, or the count of one below would fail from the
    // second frame on.
    rec.calls.clear();
    heli.Draw();
    const std::vector<DrawCall> s = rec.Of(DrawCall::kSprite, COrv7HudHeli::kSymbolObject);
    if (s.empty()) return -1;
    EXPECT_EQ(s.size(), 1u);
    EXPECT_FLOAT_EQ(s[0].at.x, 300.0f);
    EXPECT_FLOAT_EQ(s[0].at.y, 200.0f);
    return s[0].nValue;
  }

  hudtest::Screen screen{1280.0f, 720.0f};
  hudtest::DrawRecorder rec;
  Pilot pilot;
  COrv7HudHeli heli;
};

TEST_F(HudHeliTest, SymbolCyclesFiveFramesEveryHalfSecondAndRestartsWhenReadyAgain) {
  Flying flying(&pilot);
  pilot.m_hud.bCanStartManeuver = 1;
  std::vector<int32_t> frames;
  // The frame is the number of whole 0.1 s steps modulo five: 0.35 s gives 3, and 0.5 s gives step
  // 5, which wraps to 0.
  for (int32_t i = 0; i < 10; ++i) {
    heli.Update(0.05f);
    frames.push_back(DrawnFrame());
  }
  // Ready times 0.05 .. 0.5: frames change every 0.1 s and wrap after five.
  EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 1, 2, 2, 3, 3, 4, 4, 0}));
  EXPECT_TRUE(heli.m_prompt.IsVisible());

  pilot.m_hud.bCanStartManeuver = 0;
  heli.Update(0.05f);
  EXPECT_EQ(DrawnFrame(), -1);
  EXPECT_FALSE(heli.m_prompt.IsVisible());
  // This check is what proves the restart: if 0.5 s had been kept, 0.52 s would give frame 0 as
  // well.
  EXPECT_FLOAT_EQ(heli.GetReadyTime(), 0.0f);

  pilot.m_hud.bCanStartManeuver = 1;
  heli.Update(0.02f);
  EXPECT_EQ(DrawnFrame(), 0);
}

TEST_F(HudHeliTest, DestroyedOrInactiveHelicopterHidesSymbolAndPrompt) {
  Flying flying(&pilot);
  pilot.m_hud.bCanStartManeuver = 1;
  for (int32_t bits : {0x01, 0x40, 0x800000}) {
    // Clearing the bits and updating makes the part ready again, so each hidden prompt is due to
    // the one bit under test.
    pilot.m_nCondition = 0;
    heli.Update(0.1f);
    ASSERT_TRUE(heli.m_prompt.IsVisible());
    pilot.m_nCondition = bits;
    heli.Update(0.1f);
    EXPECT_FALSE(heli.m_prompt.IsVisible()) << bits;
    EXPECT_EQ(DrawnFrame(), -1) << bits;
  }
  // Bits outside the mask leave it ready.
  pilot.m_nCondition = 0x80;
  heli.Update(0.1f);
  EXPECT_TRUE(heli.IsReady());
}

TEST_F(HudHeliTest, FixedWingPlayerLeavesThePartUntouched) {
  pilot.m_nKind = ORV::kObjKindPlayerPlane;
  pilot.m_nCategory = ORV::kObjCategoryAircraft;
  pilot.m_hud.bCanStartManeuver = 1;
  Flying flying(&pilot);
  // Shown beforehand so that an untouched prompt can be told from one that Update hides.
  heli.m_prompt.SetVisible(1);
  heli.Update(0.3f);
  EXPECT_FALSE(heli.IsReady());
  EXPECT_FLOAT_EQ(heli.GetReadyTime(), 0.0f);
  EXPECT_TRUE(heli.m_prompt.IsVisible());
  EXPECT_EQ(DrawnFrame(), -1);
}

TEST_F(HudHeliTest, PromptSitsAtTheLayoutPointWithItsButton) {
  // No Update has run, so the prompt must already be set up when the part is constructed.
  EXPECT_EQ(heli.m_prompt.m_nDrawObject, 303);
  EXPECT_EQ(heli.m_prompt.GetButton(), 8);
  EXPECT_FLOAT_EQ(heli.m_prompt.m_afPosition[0], 640.0f);
  EXPECT_FLOAT_EQ(heli.m_prompt.m_afPosition[1], 450.0f);
}

}  // namespace
