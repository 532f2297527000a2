#include "ui/HudStringMap.h"

#include <gtest/gtest.h>

#include "HudTestBlocks.h"
#include "core/Clock.h"
#include "game/input/ControllerManager.h"
#include "game/mission/RadioManager.h"
#include "save/SaveProperty.h"
#include "ui/TextDataList.h"

namespace {

using namespace hudtest;

double g_now = 0.0;
double Now() { return g_now; }

class HudConvTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetHudClock(&Now);
    // The pad: glyphs pass through as they are.
    CControllerManagerX360::GetInstance().m_nActiveDeviceClass = CControllerManagerX360::kClassPad;
  }
  void TearDown() override { SetHudClock(nullptr); }
  int32_t Convert(uint32_t code, int32_t cap = 16) {
    n = conv.ConvertChar(code, out, cap);
    return n;
  }
  COrv7HudTextCharaConv conv;
  char16_t out[32] = {};
  int32_t n = 0;
};

// Without a test clock the glyphs follow the global clock as of its last tick: every glyph of a
// frame shows the same blink half.
TEST(HudStringMap, WithoutATestClockTheGlyphsFollowTheFrameTime) {
  SetHudClock(nullptr);
  const ORV::CGlobalTimer& clock = ORV::CGlobalTimer::GetInstance();
  EXPECT_EQ(HudNow(), clock.GetFrameTime());
}

TEST(HudStringMap, LaterEntriesWinAndOutOfRangeSlotsAreSkipped) {
  COrv7HudStringMap m;
  m.m_auId[5] = 55;
  const Bytes b = HsmBlock({{3, 0xA}, {300, 0xB}, {3, 0xC}, {-1, 0xD}});
  EXPECT_EQ(m.Load(b.data(), static_cast<uint32_t>(b.size())), 0);
  EXPECT_EQ(m.GetId(3), 0xCu);
  EXPECT_EQ(m.GetId(5), 55u);
  EXPECT_EQ(m.GetId(300), 0u);
  // No magic, too short, or null: left as it was.
  Bytes bad = b;
  bad[1] = 'X';
  EXPECT_EQ(m.Load(bad.data(), static_cast<uint32_t>(bad.size())), -1);
  EXPECT_EQ(m.Load(b.data(), 7), -1);
  EXPECT_EQ(m.Load(nullptr, 100), -1);
  EXPECT_EQ(m.GetId(3), 0xCu);
  // A count past the block: only whole entries inside it are read.
  Bytes cut = HsmBlock({{1, 0x11}, {2, 0x22}});
  Set32(cut, 4, 0x7FFFFFFF);
  EXPECT_EQ(m.Load(cut.data(), static_cast<uint32_t>(cut.size() - 1)), 0);
  EXPECT_EQ(m.GetId(1), 0x11u);
  EXPECT_EQ(m.GetId(2), 0u);
  m.Clear();
  EXPECT_EQ(m.GetId(5), 0u);
}

TEST_F(HudConvTest, ParameterIsCutToCapacityLessOne) {
  conv.SetParam(0, u"abcdef", 6);
  EXPECT_EQ(Convert(0xF201, 4), 3);
  EXPECT_EQ(std::u16string(out), u"abc");
  EXPECT_EQ(Convert(0xF201, 16), 6);
  EXPECT_EQ(out[6], 0);
  EXPECT_EQ(Convert(0xF202), 0);  // empty entry
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(conv.ConvertChar(0xF201, nullptr, 8), 0);
  EXPECT_EQ(conv.ConvertChar(0xF201, out, 0), 0);
  EXPECT_EQ(conv.ConvertChar(0xF201, out, -1), 0);
}

TEST_F(HudConvTest, CyclingGlyphFollowsItsWeights) {
  g_now = 0.5;
  ASSERT_EQ(Convert(0xF425), 1);
  EXPECT_EQ(out[0], 0xE10A);
  g_now = 0.7;
  Convert(0xF425);
  EXPECT_EQ(out[0], 0xE121);
  g_now = 0.1;
  Convert(0xF425);
  EXPECT_EQ(out[0], 0xE120);
}

TEST_F(HudConvTest, BlinkingGlyphFollowsThePhase) {
  g_now = 0.1;
  Convert(0xF400);
  EXPECT_EQ(out[0], 0xE101);
  g_now = 0.4;
  Convert(0xF400);
  EXPECT_EQ(out[0], 0xE111);
  g_now = 0.1;
  Convert(0xF110);
  EXPECT_EQ(out[0], 0xE100);
  Convert(0xF212);
  EXPECT_EQ(out[0], 0xE104);
}

TEST_F(HudConvTest, OtherCodesGoToTheBase) {
  EXPECT_EQ(Convert('A'), 1);
  EXPECT_EQ(out[0], u'A');
  // The base gives 0xF42B its controller icon (the code itself unless a device maps it).
  COrv7TextCharaConv base;
  char16_t expect[16] = {};
  ASSERT_EQ(base.ConvertChar(0xF42B, expect, 16), 1);
  EXPECT_EQ(Convert(0xF42B), 1);
  EXPECT_EQ(out[0], expect[0]);
}

TEST_F(HudConvTest, PadPairIsCutToCapacity) {
  EXPECT_EQ(Convert(0xF422, 16), 3);
  EXPECT_EQ(out[1], u'+');
  EXPECT_EQ(Convert(0xF422, 2), 2);
  EXPECT_EQ(Convert(0xF422, 1), 1);
}

TEST_F(HudConvTest, RadioNameFromTheGlobalList) {
  COrv7TextDataList::GetGlobal().Clear();
  // The caption language of the settings (the default "US") picks the text.
  char acLanguage[3];
  GetSaveRecord().GetSetting().GetCaptionLanguage(acLanguage);
  COrv7TextDataList::GetGlobal().Add(77, acLanguage, u"Falcon");
  COrv7RadioManager::GetInstance().m_auNameTextId[1] = 77;
  EXPECT_EQ(Convert(0xF301), 6);
  EXPECT_EQ(std::u16string(out), u"Falcon");
  EXPECT_EQ(Convert(0xF300), 0);
  COrv7RadioManager::GetInstance().m_auNameTextId[1] = 0;
  COrv7TextDataList::GetGlobal().Clear();
}

TEST_F(HudConvTest, BlinkAndCycleHelpers) {
  g_now = 0.25;
  EXPECT_EQ(HudBlink(0.2f, 0.3f), 1);
  g_now = 0.35;
  EXPECT_EQ(HudBlink(0.2f, 0.3f), 0);
  const float w[3] = {0.1f, 0.1f, 0.1f};
  g_now = 0.25;
  EXPECT_EQ(HudCycleIndex(w, 3), 2);
  EXPECT_EQ(StickGlyph(true, true, false), 0xE104u);
  EXPECT_EQ(StickGlyph(false, false, true), 0xE117u);
  EXPECT_EQ(StickGlyphDirect(true, false, false), 0xE106u);
}

}  // namespace
