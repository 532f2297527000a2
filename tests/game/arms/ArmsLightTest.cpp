/*
 * Drives a table of six timed lights by hand and checks the single light it blends them into. A
 * light enters through AddLight, ages by the seconds given to Update, and reaches GetBlend
 * weighted by its fade-in and dimmed by its age. The last test goes through BeginArmsObjectLight,
 * which depends on the global map and the arms manager instance, so both are set for it and
 * cleared again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/arms/ArmsLightManager.h"
#include "game/arms/ArmsManager.h"
#include "game/map/Map.h"
#include "render/Light.h"

using namespace ORV;

namespace {

const zylib::Vector4 kRed = {1.0f, 0.0f, 0.0f, 0.0f};
// The length is 2, so a result of 1 shows that the direction was normalised.
const zylib::Vector4 kDown = {0.0f, -2.0f, 0.0f, 0.0f};

TEST(ArmsLightTest, ASeventhLightReplacesTheOldest) {
  COrv7ArmsLightManager lights;
  int32_t anId[7] = {};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lights.AddLight(&anId[i], kDown, kRed, 1.0f, 0.1f), i == 5) << i;
  for (int i = 0; i < 6; ++i) EXPECT_NE(anId[i], 0);
  lights.AddLight(&anId[6], kDown, kRed, 1.0f, 0.1f);
  // UpdateLight zeroes the id it is given when that light is gone, so it gets a copy.
  int32_t nOld = anId[0];
  EXPECT_FALSE(lights.UpdateLight(&nOld, kDown, kRed));
  EXPECT_EQ(nOld, 0);
  // A copy again, because RemoveLight clears it and anId[6] is still needed for the lookup below.
  int32_t nNew = anId[6];
  EXPECT_TRUE(lights.UpdateLight(&nNew, kDown, kRed));
  EXPECT_EQ(nNew, anId[6]);
  lights.RemoveLight(&nNew);
  EXPECT_EQ(nNew, 0);
  EXPECT_EQ(lights.FindLight(anId[6]), nullptr);
}

TEST(ArmsLightTest, BlendOfNoneOneAndTwoLights) {
  COrv7ArmsLightManager lights;
  zylib::Vector4 dir = {7.0f, 7.0f, 7.0f, 7.0f}, col = dir;
  EXPECT_FALSE(lights.GetBlend(&dir, &col));
  EXPECT_EQ(dir.x, 7.0f) << "no active slot: nothing written";
  int32_t nA = 0, nB = 0;
  lights.AddLight(&nA, kDown, kRed, 1.0f, 0.0f);
  lights.Update(0.25f);
  ASSERT_TRUE(lights.GetBlend(&dir, &col));
  EXPECT_FLOAT_EQ(col.x, 0.75f) << "fade-in 0: full weight, fade 1 - 0.25";
  EXPECT_FLOAT_EQ(dir.y, 1.0f) << "normalised and negated";
  EXPECT_EQ(dir.w, 0.0f);
  lights.AddLight(&nB, {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, 1.0f, 0.5f);
  lights.Update(0.25f);  // A: timer 0.5, B: timer 0.25, weight 0.5
  ASSERT_TRUE(lights.GetBlend(&dir, &col));
  EXPECT_FLOAT_EQ(col.x, 0.25f);   // 1 * 0.5 * 1, then * (1 - 0.5)
  EXPECT_FLOAT_EQ(col.y, 0.375f);  // 1 * 0.75 * 0.5
  // Each unit direction counts by its fade-in weight alone, not by its age: A gives (0, -1, 0) * 1
  // and B gives (1, 0, 0) * 0.5. The sum (0.5, -1, 0) is then normalised and negated.
  const float fLen = std::sqrt(0.5f * 0.5f + 1.0f * 1.0f);
  EXPECT_FLOAT_EQ(dir.x, -0.5f / fLen);
  EXPECT_FLOAT_EQ(dir.y, 1.0f / fLen);
}

TEST(ArmsLightTest, ExpiryAndLightsWithoutDuration) {
  COrv7ArmsLightManager lights;
  int32_t nA = 0, nZero = 0;
  lights.AddLight(&nA, kDown, kRed, 0.8f, 0.03f);
  lights.AddLight(&nZero, kDown, kRed, 0.0f, 0.03f);
  zylib::Vector4 dir, col;
  ASSERT_TRUE(lights.GetBlend(&dir, &col));
  EXPECT_EQ(col.x, 0.0f) << "weights start at 0";
  // No time passes, yet the light with duration 0 ends while the one with 0.8 stays.
  lights.Update(0.0f);
  EXPECT_EQ(lights.FindLight(nZero), nullptr) << "no duration: gone at the next update";
  ASSERT_NE(lights.FindLight(nA), nullptr);
  lights.Update(0.5f);
  EXPECT_EQ(lights.FindLight(nA)->fWeight, 1.0f);
  // The timer reaches 0.5 + 0.31 = 0.81, past the duration of 0.8.
  lights.Update(0.31f);
  EXPECT_EQ(lights.FindLight(nA), nullptr);
  EXPECT_FALSE(lights.GetBlend(&dir, &col));
  lights.Reset();
  for (const auto& l : lights.m_aSlots) EXPECT_LT(l.fTimer, 0.0f);
}

TEST(ArmsLightTest, ObjectDrawUsesTheBlendAsLight3OnlyWithMapTextureAndManager) {
  COrv7ArmsManager arms;
  int32_t nId = 0;
  arms.m_lights.AddLight(&nId, kDown, kRed, 1.0f, 0.0f);
  arms.m_lights.Update(0.5f);
  COrv7Map map;
  // One lit case, then the same setup with one condition missing at a time.
  struct Case {
    bool bMap, bTexture, bManager, bLit;
  } kCases[] = {{true, true, true, true}, {false, true, true, false}, {true, false, true, false},
                {true, true, false, false}};
  for (const Case& c : kCases) {
    map.m_abTexturePresent[8 - 4] = c.bTexture ? 1 : 0;
    g_pMap = c.bMap ? &map : nullptr;
    COrv7ArmsManager::SetInstance(c.bManager ? &arms : nullptr);
    EndArmsObjectLight();
    EXPECT_EQ(BeginArmsObjectLight(), c.bLit);
    const SOrv7LightRecord& l3 = COrv7Light::Get(3);
    EXPECT_FLOAT_EQ(l3.afDirection[1], c.bLit ? 1.0f : 0.0f) << "towards the light: the vector negated";
    EXPECT_FLOAT_EQ(l3.afColor[0], c.bLit ? 0.5f : 0.0f);
    EndArmsObjectLight();
    EXPECT_EQ(COrv7Light::Get(3).afDirection[1], 0.0f);
    EXPECT_EQ(COrv7Light::Get(3).afColor[0], 0.0f);
  }
  // No active light: the object draws without light 3.
  g_pMap = &map;
  map.m_abTexturePresent[8 - 4] = 1;
  COrv7ArmsManager::SetInstance(&arms);
  arms.m_lights.Reset();
  EXPECT_FALSE(BeginArmsObjectLight());
  // Both globals point at locals of this test and must not outlive them.
  g_pMap = nullptr;
  COrv7ArmsManager::SetInstance(nullptr);
}

}  // namespace
