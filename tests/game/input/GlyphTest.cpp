// Button glyph tables and the glyph translation.
#include <gtest/gtest.h>

#include "game/input/ControllerManager.h"
#include "game/input/GlyphRules.h"
#include "game/mission/MissionManager.h"
#include "game/object/ObjManager.h"
#include "save/Property.h"
#include "save/SettingParamList.h"
#include "game/object/ObjBase.h"
#include "game/input/InputMissionTest.h"

using namespace ORV;

namespace {

double g_dClock = 0.0;
double TestClock() { return g_dClock; }
int32_t French() { return 2; }

class GlyphTest : public InputMissionTest {
protected:
  void SetUp() override {
    InputMissionTest::SetUp();
    m.m_pfnGlyphClock = TestClock;
  }
  void TearDown() override {
    COrv7Property::SetLanguageSource(nullptr);
    InputMissionTest::TearDown();
  }
};

TEST_F(GlyphTest, TablesHoldEveryEntry) {
  EXPECT_EQ(glyph::KeycapGlyphs().size(), 117u);
  EXPECT_EQ(glyph::JoystickGlyphs().size(), 34u);
  for (const glyph::KeyGlyph& g : glyph::KeycapGlyphs()) {
    EXPECT_EQ(m.m_keyGlyphsA.at(g.nCode), g.uA) << g.nCode;
    EXPECT_EQ(m.m_keyGlyphsB.at(g.nCode), g.uB) << g.nCode;
  }
  for (const glyph::KeyGlyph& g : glyph::JoystickGlyphs()) EXPECT_EQ(m.m_joyGlyphsB.at(g.nCode), g.uB);
  EXPECT_EQ(m.m_keyGlyphsA.at(0x20), 0xE26D);
  EXPECT_EQ(m.m_joyGlyphsA.at(0), 0x20);
}

TEST_F(GlyphTest, LanguageOverrides) {
  struct Case {
    int32_t (*source)();
    uint16_t a, b;
  };
  for (const Case& c : {Case{nullptr, 0xE26D, 0xE43A}, Case{French, 0xE300, 0xE4CB}}) {
    COrv7Property::SetLanguageSource(c.source);
    CControllerManagerX360 k;
    EXPECT_EQ(k.m_keyGlyphsA.at(0x20), c.a);
    EXPECT_EQ(k.m_keyGlyphsB.at(0x20), c.b);
  }
}

TEST_F(GlyphTest, PadContexts) {
  m.m_nActiveDeviceClass = CControllerManagerX360::kClassPad;
  struct Case {
    int32_t key120;
    uint32_t ctx, glyph, expected;
  };
  const Case cases[] = {{1, 0xF42C, 0xE100, 0xE104}, {0, 0xF42C, 0xE100, 0xE106}, {0, 0xF42B, 0xE100, 0xE102},
                        {0, 0xF100, 0xE100, 0xE100}};
  for (const Case& c : cases) {
    GetCurrentSettingParamList().Clear();
    GetCurrentSettingParamList().SetValue(120, c.key120);
    EXPECT_EQ(m.GetGlyphForKey(c.ctx, c.glyph), c.expected) << std::hex << c.ctx;
  }
}

TEST_F(GlyphTest, KeyboardPlaneFlight) {
  m.m_nActiveDeviceClass = CControllerManagerX360::kClassKeyboard;
  Mission(kObjKindPlayerPlane, false, 2);
  m.m_defaultPlaneKeys[0x100] = 0x20;
  m.m_planeKeys.clear();
  m.m_defaultMenuKeys[0x20] = 0x0D;
  struct Case {
    uint32_t ctx, glyph;
    uint16_t expected;
    uint8_t throttle;
  };
  const Case cases[] = {{0xF400, 0xE100, 0xE26D, 0}, {0xF100, 0xE100, 0xE25C, 1}, {0xF400, 0xE10F, 0xE10F, 0},
                        {0xF400, 0xF4FF, 0xF4FF, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(m.GetGlyphForKey(c.ctx, c.glyph), c.expected) << std::hex << c.ctx << " " << c.glyph;
    EXPECT_EQ(m.m_bThrottlePrompt, c.throttle);
  }
}

TEST_F(GlyphTest, HeliMouseLookBlinks) {
  m.m_nActiveDeviceClass = CControllerManagerX360::kClassMouse;
  Mission(kObjKindPlayerHeli, false);
  GetCurrentSettingParamList().SetValue(150, 1);
  m.m_heliKeys.clear();
  m.m_heliMouse.clear();
  m.m_defaultHeliKeys[0x20000] = m.m_defaultHeliKeys[0x40000] = 0;
  m.m_defaultHeliKeys[0x80000] = m.m_defaultHeliKeys[0x100000] = 0;
  m.m_defaultHeliMouse[0x20000] = 306;
  m.m_defaultHeliMouse[0x40000] = 307;
  m.m_defaultHeliMouse[0x80000] = 305;
  m.m_defaultHeliMouse[0x100000] = 304;
  struct Case {
    double t;
    uint16_t expected;
  };
  for (const Case& c : {Case{0.1, 0xE4A1}, Case{0.4, 0xE2D6}, Case{0.7, 0xE4A1}, Case{1.0, 0xE2D6}}) {
    g_dClock = c.t;
    int32_t n = 0;
    uint16_t run[10] = {};
    m.TranslateGlyph(0xF410, 0xE10B, &n, run);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(run[0], c.expected) << c.t;
  }
}

TEST_F(GlyphTest, LockOnPlaceholderFillsTen) {
  m.m_nActiveDeviceClass = CControllerManagerX360::kClassKeyboard;
  m.m_defaultMenuKeys[0x400] = 0x51;
  int32_t n = 0;
  uint16_t run[10] = {};
  m.TranslateGlyph(0xF42A, 0xF42A, &n, run);
  ASSERT_EQ(n, 10);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(run[i], 0x20);
  EXPECT_EQ(run[9], 0xE243);
  EXPECT_EQ(m.m_bFlightPrompt, 1);
}

TEST_F(GlyphTest, EveryRuleGlyphResolves) {
  // Each row's glyph answers without looping, in every situation.
  m.m_nActiveDeviceClass = CControllerManagerX360::kClassKeyboard;
  for (int kind = 3; kind <= 6; ++kind)
    for (int menu = 0; menu < 2; ++menu) {
      Mission(static_cast<EObjKind>(kind), menu != 0);
      for (const glyph::GlyphRule& r : glyph::KeyboardGlyphRules()) (void)m.GetGlyphForKey(0xF400, r.uGlyph);
    }
  g_pMissionManager = nullptr;
  for (const glyph::GlyphRule& r : glyph::KeyboardGlyphRules()) (void)m.GetGlyphForKey(0xF400, r.uGlyph);
  SUCCEED();
}

}  // namespace
