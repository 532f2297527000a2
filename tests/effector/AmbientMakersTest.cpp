// The random effect maker's slots, the spark maker's far circle and the helicopter snow's gates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effector/AmbientMakers.h"
#include "effector/EffectRandom.h"
#include "effector/cloud/CloudManager.h"

namespace {

using namespace Effector;

struct SStart {
  int32_t nNumber;
  float x, y, z, fTurn;
};
std::vector<SStart> g_starts;
bool g_bPlayer = true, g_bScene = true, g_bSnowPlayer = true;

struct AmbientFixture : ::testing::Test {
  AmbientFixture() {
    g_starts.clear();
    g_bPlayer = g_bScene = g_bSnowPlayer = true;
    EffectRandom::Get().Init();
    SAmbientHooks h;
    // The position is filled in even when the result is false, so a maker has to go by the
    // returned flag and not by the numbers.
    h.pfnPlayerPosition = [](float p[3]) {
      p[0] = 100.0f, p[1] = 2000.0f, p[2] = -50.0f;
      return g_bPlayer;
    };
    h.pfnCameraDirection = [](float d[3]) { d[0] = 0.0f, d[1] = 0.0f, d[2] = 1.0f; };
    h.pfnCameraEye = [](float e[3]) { e[0] = 1.0f, e[1] = 2.0f, e[2] = 3.0f; };
    h.pfnSnowScene = [] { return g_bScene; };
    h.pfnSnowPlayer = [] { return g_bSnowPlayer; };
    h.pfnStart = [](int32_t n, const float p[3], float t) { g_starts.push_back({n, p[0], p[1], p[2], t}); };
    SetAmbientHooks(h);
  }
  ~AmbientFixture() override { SetAmbientHooks(SAmbientHooks{}); }
};

TEST_F(AmbientFixture, ALongFrameFiresARandomSlotOnceWithoutCatchUp) {
  CRandomEffectMaker m;
  m.Update(1.3f);
  EXPECT_TRUE(g_starts.empty());  // not enabled
  m.nEnabled = 1;
  m.aSlots[1].fInterval = 0.0f;  // slot 1 off
  m.Update(1.3f);
  ASSERT_EQ(g_starts.size(), 1u);
  // The timer goes back to 0 instead of keeping what was left of the 1.3 s, so one long frame
  // gives one start and no debt.
  EXPECT_FLOAT_EQ(m.afTimer[0], 0.0f);
  const SStart& s = g_starts[0];
  EXPECT_GE(s.nNumber, 40);
  EXPECT_LE(s.nNumber, 42);
  EXPECT_LE(std::fabs(s.x - 100.0f), 250.0f);
  // With the player at z -50 and the camera looking along +z, the accepted z runs from -1300 to
  // -800.
  EXPECT_LE(std::fabs(s.z - (-50.0f - 1000.0f)), 250.0f);  // led away from the camera direction
  EXPECT_GE(s.fTurn, 0.0f);
  EXPECT_LT(s.fTurn, 3.1416f);
  m.aSlots[1].fInterval = 0.5f;
  m.aSlots[0].fInterval = 0.0f;
  g_starts.clear();
  m.Update(0.6f);
  ASSERT_EQ(g_starts.size(), 1u);
  EXPECT_GE(g_starts[0].nNumber, 43);
  EXPECT_FLOAT_EQ(g_starts[0].y, 20.0f);
  // The data block is taken only at its size: slots, enabled word, first timer.
  const float block[8] = {0.25f, 1.0f, 2.0f, 0.75f, 3.0f, 4.0f, 0.0f, 0.125f};
  // Eight floats are 32 bytes. Three floats make a slot, so block[3] is slot 1's interval;
  // block[6] is 0.0f, whose bits also read as integer 0.
  EXPECT_FALSE(m.Load(block, 31));
  ASSERT_TRUE(m.Load(block, 32));
  EXPECT_FLOAT_EQ(m.aSlots[1].fInterval, 0.75f);
  EXPECT_EQ(m.nEnabled, 0);
  EXPECT_FLOAT_EQ(m.afTimer[0], 0.125f);
}

TEST_F(AmbientFixture, SparksLandOnTheFarCircleWithinOneRadian) {
  CSparkMaker s;
  const float h = CCloudManager::Get().GetParameters()[14];
  for (int i = 0; i < 20; ++i) s.Update(1.0f / 60.0f * 61.0f);
  ASSERT_FALSE(g_starts.empty());
  for (const SStart& e : g_starts) {
    EXPECT_EQ(e.nNumber, 62);
    // The player stands at z -50, hence the plus sign.
    const float dx = e.x - 100.0f, dz = e.z + 50.0f;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 21000.0f, 0.5f);
    const float a = std::atan2(dz, dx);
    EXPECT_GE(a, -1e-4f);
    EXPECT_LT(a, 1.0f);
    EXPECT_FLOAT_EQ(e.y, h);
  }
  g_starts.clear();
  g_bPlayer = false;
  s.ResetTimer();
  s.Update(0.1f);
  EXPECT_TRUE(g_starts.empty());
}

TEST_F(AmbientFixture, SnowStartsOnlyInItsSceneAboveTheCamera) {
  CHeliSnow snow;
  g_bScene = false;
  // These ten steps add up to 2.5 s, yet none of it may be saved up for when the scene comes on.
  for (int i = 0; i < 10; ++i) snow.Update(0.25f);
  EXPECT_TRUE(g_starts.empty());
  EXPECT_FLOAT_EQ(snow.fTimer, 0.0f);  // the timer waits too
  g_bScene = true;
  snow.Update(0.25f);
  ASSERT_EQ(g_starts.size(), 1u);
  EXPECT_EQ(g_starts[0].nNumber, 92);
  // The camera eye is at y 2, so the start lies 30 above it.
  EXPECT_FLOAT_EQ(g_starts[0].y, 32.0f);
  g_bSnowPlayer = false;
  for (int i = 0; i < 10; ++i) snow.Update(0.25f);
  EXPECT_EQ(g_starts.size(), 1u);
}

}  // namespace
