#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/math/Random.h"
#include "core/math/Shake2D.h"
#include "engine/frontend/VController.h"
#include "engine/frontend/QxInput.h"

using namespace zylib;
using QX::QxInputSlotState;

namespace {

struct Rig {
  CZyVController vc;
  QxInputSlotState slots[CZyUserInput::kSlotCount]{};
  Rig() { vc.m_aSlot[0].bEnabled = true; }
  void Step(float dt) { vc.UpdateFrom(slots, dt); }
};

// Frames (1-based) at which button 0 pulses while held for the given frames.
std::vector<int> PulseFrames(float dt, int frames, bool accelerate = false) {
  Rig r;
  r.vc.m_aSlot[0].auTrigger[0] = 1u;
  if (accelerate) r.vc.SetAccelerate(true, {0});
  r.slots[0].uHeld = 1u;
  std::vector<int> out;
  for (int f = 1; f <= frames; ++f) {
    r.Step(dt);
    if (r.vc.m_uPulses & 1u) out.push_back(f);
  }
  return out;
}

}  // namespace

TEST(VControllerTest, HeldButtonRepeats) {
  // 64 frames a second: 0.5 s is 32 frames exactly; 1/12 s needs 6 frames of 1/64.
  EXPECT_EQ(PulseFrames(1.0f / 64, 50), (std::vector<int>{1, 33, 39, 45}));
  // 60 frames a second for 0.6 s: on the press, once 0.5 s have gathered, then about every 1/12 s.
  const std::vector<int> p = PulseFrames(1.0f / 60, 36);
  ASSERT_GE(p.size(), 3u);
  EXPECT_EQ(p[0], 1);
  EXPECT_NEAR(p[1], 31, 1);
  EXPECT_NEAR(p[2] - p[1], 5, 1);
  // Acceleration shortens the repeats, never the first delay.
  const std::vector<int> a = PulseFrames(1.0f / 64, 200, true);
  const std::vector<int> n = PulseFrames(1.0f / 64, 200);
  EXPECT_EQ(a[1], n[1]);
  EXPECT_GT(a.size(), n.size());
}

TEST(VControllerTest, ANonFiniteFrameTimeDoesNotStopTheRepeat) {
  // One bad frame time while the key is held: that frame passes no time, the repeat goes on.
  for (const float fBad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), -1.0f}) {
    Rig r;
    r.vc.m_aSlot[0].auTrigger[0] = 1u;
    r.slots[0].uHeld = 1u;
    std::vector<int> pulses;
    for (int f = 1; f <= 51; ++f) {
      r.Step(f == 10 ? fBad : 1.0f / 64);
      if (r.vc.m_uPulses & 1u) pulses.push_back(f);
    }
    // As without the bad frame, one frame later.
    EXPECT_EQ(pulses, (std::vector<int>{1, 34, 40, 46})) << fBad;
  }
}

TEST(VControllerTest, ModifierRulesAndEdges) {
  Rig r;
  auto& m = r.vc.m_aSlot[0];
  m.auTrigger[3] = 0x1;
  m.auRequired[3] = 0x6;  // buttons 1 and 2 both needed
  m.auTrigger[4] = 0x1;
  m.auExcluded[4] = 0x8;  // button 3 blocks
  struct Case { uint32_t held; bool b3, b4; } cases[] = {
      {0x1, false, true}, {0x3, false, true}, {0x7, true, true}, {0x9, false, false}, {0xF, true, false}, {0x6, false, false}};
  for (auto& c : cases) {
    r.slots[0].uHeld = c.held;
    r.Step(1.0f / 60);
    EXPECT_EQ((r.vc.m_uCurrent >> 3) & 1u, c.b3 ? 1u : 0u) << c.held;
    EXPECT_EQ((r.vc.m_uCurrent >> 4) & 1u, c.b4 ? 1u : 0u) << c.held;
  }
  EXPECT_EQ(r.vc.m_uReleased, 1u << 3);  // held in the step before the last
  r.slots[0].uHeld = 0;
  r.Step(1.0f / 60);
  r.slots[0].uHeld = 1;
  r.Step(1.0f / 60);
  EXPECT_TRUE(r.vc.IsExactly({4, 99}));
  EXPECT_NE(r.vc.IsAnyPressed({4}), 0u);
  EXPECT_EQ(r.vc.IsAnyHeld({3, 5}), 0u);
  // A disabled slot block and a suspended controller map nothing.
  m.bEnabled = false;
  r.Step(1.0f / 60);
  EXPECT_EQ(r.vc.m_uCurrent, 0u);
  m.bEnabled = true;
  r.vc.m_bSuspended = true;
  r.Step(1.0f / 60);
  EXPECT_EQ(r.vc.m_uCurrent, 0u);
}

TEST(VControllerTest, AxesDeadZoneInvertAndOneSided) {
  Rig r;
  auto& m = r.vc.m_aSlot[0];
  m.auTrigger[0] = 1u << 2;  // virtual axis 0 reads physical axis 2
  m.uAxisEnable = 1u;
  m.aAxis[2] = CZyAnalogAxis{0, 0, 0.9f, 0.1f, 2.0f};
  struct Case { float in; bool oneSided, positiveSide, invert; float out, raw; } cases[] = {
      {0.05f, false, false, false, 0, 0},      // dead zone
      {0.3f, false, false, false, 0.4f, 0.3f},  // 2 * (0.3 - 0.1)
      {-0.95f, false, false, false, -1, -1},   // capped, saturated
      {0.3f, false, false, true, -0.4f, -0.3f},
      {-0.5f, true, true, false, 0, 0},        // opposite half of a one-sided axis
      {0.5f, true, true, false, 0.8f, 0.5f},
      {0.5f, true, false, false, 0, 0},
  };
  for (auto& c : cases) {
    m.uAxisOneSided = c.oneSided ? 1u : 0u;
    m.uAxisSide = c.positiveSide ? 1u : 0u;
    m.uAxisInvert = c.invert ? 1u : 0u;
    r.slots[0].fAxis[2] = c.in;
    r.Step(1.0f / 60);
    EXPECT_NEAR(r.vc.m_afAxis[0], c.out, 1e-6f) << c.in;
    EXPECT_NEAR(r.vc.m_afAxisRaw[0], c.raw, 1e-6f) << c.in;
    EXPECT_EQ(r.vc.m_uCurrent & 1u, c.out != 0 ? 1u : 0u) << c.in;
  }
  CZyAnalogAxis a{0, 0, 0.8f, 0.2f, 1};
  EXPECT_EQ(a.Clip(0.1f), 0.0f);
  EXPECT_EQ(a.Clip(-0.9f), -1.0f);
  EXPECT_EQ(a.Clip(0.5f), 0.5f);
  EXPECT_EQ(a.m_fRaw, 0.5f);
}

// A virtual axis over several physical axes takes the highest-numbered one that maps to a value;
// axes whose virtual bit is not enabled, or whose modifiers fail, stay 0.
TEST(VControllerTest, AVirtualAxisOverSeveralAxesTakesTheLastThatMaps) {
  Rig r;
  auto& m = r.vc.m_aSlot[0];
  for (auto& a : m.aAxis) a = CZyAnalogAxis{0, 0, 0.9f, 0.1f, 1.0f};
  m.auTrigger[31] = (1u << 3) | (1u << 17) | (1u << 30);
  m.auTrigger[5] = 1u << 3;
  m.auRequired[5] = 1u << 4;  // modifier not held
  m.auTrigger[6] = 1u << 17;  // axis not enabled
  m.uAxisEnable = (1u << 31) | (1u << 5);
  struct Case { float a3, a17, a30, out; } cases[] = {
      {0.5f, 0.6f, 0.7f, 0.6f},    // axis 30 wins
      {0.5f, 0.6f, 0.05f, 0.5f},   // 30 in its dead zone: 17
      {-0.5f, 0.0f, 0.0f, -0.4f},  // only 3
      {0.0f, 0.0f, 0.0f, 0.0f},
  };
  for (auto& c : cases) {
    r.slots[0].fAxis[3] = c.a3;
    r.slots[0].fAxis[17] = c.a17;
    r.slots[0].fAxis[30] = c.a30;
    r.Step(1.0f / 60);
    EXPECT_NEAR(r.vc.m_afAxis[31], c.out, 1e-6f) << c.a3 << " " << c.a17 << " " << c.a30;
    EXPECT_EQ(r.vc.m_uCurrent >> 31, c.out != 0 ? 1u : 0u);
    EXPECT_EQ(r.vc.m_afAxis[5], 0.0f);
    EXPECT_EQ(r.vc.m_afAxis[6], 0.0f);
  }
}

TEST(VControllerTest, EngineSlotsReadAsIdle) {
  CZyVController vc;
  EXPECT_EQ(vc.m_iMode, 3);
  vc.m_aSlot[0].bEnabled = true;
  vc.m_aSlot[0].auTrigger[0] = 1u;
  vc.Update(1.0f / 60);
  EXPECT_EQ(vc.m_uCurrent, 0u);
  EXPECT_EQ(QX::QxInputGetSlotState(14), nullptr);
}

TEST(Shake2DTest, PeriodZeroNeverMovesAndTargetsComeFromGlobalGenerator) {
  ORV::Util::COrv7Shake2D still;
  for (int i = 0; i < 10; ++i) still.Update(0.1f);
  EXPECT_EQ(still.GetOffsetX(), 0.0f);

  ORV::RandomSeed(0);
  ORV::Util::COrv7Shake2D s;
  s.SetParams(0.5f, 2.0f);
  s.Update(0.3f);  // elapsed 0: blends zero targets
  s.Update(0.3f);  // elapsed 0.3 <= 0.5: still no draw
  EXPECT_EQ(s.GetOffsetX(), 0.0f);
  EXPECT_EQ(s.m_fNextX, 0.0f);
  s.Update(0.1f);  // elapsed 0.6 > 0.5: draws x then y, blends with g = 0
  const float step = (1.0f / 32767.0f) * 2.0f * 2.0f;
  EXPECT_FLOAT_EQ(s.m_fNextX, 0 * step - 2.0f);
  EXPECT_FLOAT_EQ(s.m_fNextY, 21468 * step - 2.0f);
  EXPECT_EQ(s.GetOffsetX(), 0.0f);
  s.Update(0.25f);  // elapsed 0.1: g = sin(0.2 * pi / 2)
  const float g = std::sin(0.2f * 3.14159265f / 2);
  EXPECT_NEAR(s.GetOffsetY(), s.m_fNextY * g, 1e-5f);
  s.Reset();
  EXPECT_EQ(s.m_fPeriod, 0.5f);
  EXPECT_EQ(s.m_fNextY, 0.0f);
}
