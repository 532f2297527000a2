/*
 * Steps three helicopter motion parts through time and checks the angles, rotations and pushes
 * they leave behind. The damage and blast parts take one Start, with a hit direction and strength
 * or with the offset of the blast, and Update then carries them until they come to rest. The
 * hovering part needs no start and draws from the random generator. Angle and speed limits are
 * read from the classes' own constants, so the checks follow a limit when it changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/math/Random.h"
#include "game/object/ObjHeliMotion.h"

namespace {

using namespace ORV;

constexpr float kObjHeliMotionDt = 1.0f / 60.0f;
constexpr float kObjHeliMotionDeg = 0.017453292f;

// Reads x, y and z of a row as consecutive floats; the fourth component takes no part in the
// comparison.
bool IsIdentity(const zylib::Matrix34& m) {
  const float e[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (std::fabs((&m.row[r].x)[c] - e[r][c]) > 1e-6f) return false;
  return true;
}

TEST(ObjHeliDamageTest, AVerticalOrEmptyHitGivesNoRocking) {
  for (const zylib::Vector4& h : {zylib::Vector4{0, 5, 0, 0}, zylib::Vector4{0, -3, 0, 0}, zylib::Vector4{0, 0, 0, 0}}) {
    COrv7ObjHeli_Damage d;
    d.Start(h, 100.0f);
    EXPECT_EQ(d.m_fTarget, 0.0f);
    for (int i = 0; i < 60; ++i) d.Update(kObjHeliMotionDt);
    EXPECT_EQ(d.m_fAngle, 0.0f);
    EXPECT_TRUE(IsIdentity(d.m_rotation));
  }
}

TEST(ObjHeliDamageTest, ATenDegreeRockingSwingsBackToMinusTwoAndSettlesAtZero) {
  COrv7ObjHeli_Damage d;
  // Dividing by kAnglePerHit cancels the scaling inside Start, so the target is ten degrees
  // whatever the constant is.
  d.Start({1.0f, 0.0f, 0.0f, 0.0f}, 10.0f * kObjHeliMotionDeg / COrv7ObjHeli_Damage::kAnglePerHit);
  EXPECT_NEAR(d.m_fTarget, 10.0f * kObjHeliMotionDeg, 1e-5f);
  float fMax = 0.0f, fMin = 0.0f;
  for (int i = 0; i < 600; ++i) {
    d.Update(kObjHeliMotionDt);
    fMax = std::max(fMax, d.m_fAngle);
    fMin = std::min(fMin, d.m_fAngle);
    EXPECT_LE(std::fabs(d.m_fSpeed), COrv7ObjHeli_Damage::kSpeedLimit + 1e-6f);
  }
  EXPECT_NEAR(fMax, 10.0f * kObjHeliMotionDeg, 1e-5f);
  // The return swing is a fifth of the first one and goes the other way.
  EXPECT_NEAR(fMin, -2.0f * kObjHeliMotionDeg, 1e-5f);
  EXPECT_EQ(d.m_fAngle, 0.0f);
  EXPECT_EQ(d.m_fTarget, 0.0f);
  EXPECT_TRUE(IsIdentity(d.m_rotation));
}

TEST(ObjHeliDamageTest, TheRockingTurnsAboutTheHorizontalAxisAcrossTheHit) {
  COrv7ObjHeli_Damage d;
  d.Start({1.0f, 0.0f, 0.0f, 0.0f}, 50.0f);
  EXPECT_NEAR(d.m_axis.x, 0.0f, 1e-6f);
  // The sign of the axis is left open; it only has to be horizontal and at right angles to a hit
  // along x.
  EXPECT_NEAR(std::fabs(d.m_axis.z), 1.0f, 1e-6f);
  d.Update(kObjHeliMotionDt);
  EXPECT_FALSE(IsIdentity(d.m_rotation));
}

TEST(ObjHeliHalcyneTest, BlastStrengthAndAmplitudeFollowTheDistance) {
  // Strength holds 300 up to a distance of 100 and falls in a line to 0 at 1000: at 550 it is 300
  // x 450 / 900 = 150. The amplitudes fit strength / 50 capped at 1, so 3.3333 gives 0.066667.
  struct Case {
    float fDistance, fStrength, fAmplitude;
  } cases[] = {{50.0f, 300.0f, 1.0f}, {100.0f, 300.0f, 1.0f}, {550.0f, 150.0f, 1.0f},
               {990.0f, 3.3333f, 0.066667f}, {1000.0f, 0.0f, 0.0f}, {5000.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    COrv7ObjHeli_Halcyne h;
    h.Start({0.0f, 0.0f, c.fDistance, 0.0f});
    EXPECT_NEAR(h.m_fStrength, c.fStrength, 1e-3f) << c.fDistance;
    EXPECT_NEAR(h.m_fAmplitude, c.fAmplitude, 1e-4f) << c.fDistance;
    EXPECT_NEAR(h.GetFade(), c.fAmplitude, 1e-4f) << c.fDistance;
  }
}

TEST(ObjHeliHalcyneTest, ThePushDecaysAndTheShakeFadesOutOverTenSeconds) {
  COrv7ObjHeli_Halcyne h;
  h.Start({0.0f, 0.0f, 550.0f, 0.0f});
  h.Update(kObjHeliMotionDt);
  // The push uses the strength from before the decay, 150 / 60 = 2.5; the same step then lowers
  // the strength to 147.5.
  EXPECT_NEAR(h.m_push.z, 150.0f * kObjHeliMotionDt, 1e-4f);
  EXPECT_NEAR(h.m_fStrength, 150.0f * (1.0f - kObjHeliMotionDt), 1e-3f);
  for (int i = 0; i < 60 * 11; ++i) {
    h.Update(kObjHeliMotionDt);
    for (int a = 0; a < 3; ++a) EXPECT_LE(std::fabs(h.m_afAngle[a]), COrv7ObjHeli_Halcyne::kLimits[a]);
  }
  EXPECT_GE(h.m_fTime, 10.0f);
  // Eleven more seconds are stepped, yet the clock stops just past 10.
  EXPECT_LT(h.m_fTime, 10.0f + kObjHeliMotionDt * 1.5f);
  EXPECT_EQ(h.GetFade(), 0.0f);
  for (float a : h.m_afAngle) EXPECT_EQ(a, 0.0f);
}

TEST(ObjHeliHoveringTest, AnglesStayWithinTheirLimitsWhateverTheDraws) {
  RandomSeed(1234);
  COrv7ObjHeli_Hovering hv;
  float fMax[3] = {0, 0, 0};
  // The long steps check that the limits hold even when one update could carry an angle far past
  // them.
  for (float dt : {kObjHeliMotionDt, 0.5f, 3.0f}) {
    for (int i = 0; i < 20000; ++i) {
      hv.Update(dt);
      for (int a = 0; a < 3; ++a) {
        EXPECT_LE(std::fabs(hv.m_afAngle[a]), COrv7ObjHeli_Hovering::kLimits[a]);
        EXPECT_LE(std::fabs(hv.m_afSpeed[a]), COrv7ObjHeli_Hovering::kSpeedLimit);
        fMax[a] = std::max(fMax[a], std::fabs(hv.m_afAngle[a]));
      }
    }
  }
  // Without this the limit checks would also pass for angles that stay at zero.
  EXPECT_GT(fMax[2], 0.0f);
  hv.Reset();
  for (float a : hv.m_afAngle) EXPECT_EQ(a, 0.0f);
}

}  // namespace
