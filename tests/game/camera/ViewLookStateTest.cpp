/*
 * Steps a view's look state frame by frame and checks the angles, weight and target blend it
 * leaves. Update takes an optional target, the time of the target blend, the frame time and an
 * optional input record; the stick sets a goal that the angles follow at a rate of 7 per second,
 * and SampleLook turns the state into a pose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/camera/CameraPassRecord.h"
#include "game/camera/ViewLookState.h"
#include "game/input/GameInputRecord.h"

namespace {

constexpr float kViewLookStateDt = 1.0f / 60.0f;
constexpr float kHalfPi = 1.5707964f;

// Each frame closes 7/60 of the remaining gap, so after 60 frames about 0.06 % of it is left,
// inside the 0.1 % allowed.
TEST(ViewLookState, FullStickReachesTheYawLimitInASecond) {
  ViewLookState s;
  GameInputRecord in;
  in.fFreeLookX = 1.0f;
  for (int32_t i = 0; i < 60; ++i) s.Update(nullptr, 0.2f, kViewLookStateDt, &in, false);
  EXPECT_NEAR(s.m_angles.fYaw, kHalfPi, kHalfPi * 0.001f);
  EXPECT_EQ(s.m_angles.fPitch, 0.0f);
  EXPECT_EQ(s.GetWeight(), 1.0f);
  EXPECT_FALSE(s.IsAtRest());
}

// At 2/7 s an unlimited step would be twice the gap and land as far beyond the goal as it began
// before it. Limiting the step to the whole gap makes one frame enough, even for the full swing
// from one limit to the other.
TEST(ViewLookState, LongFramesReachTheGoalWithoutSwinging) {
  // From 1/7 s a frame on, the follow lands on the goal; a non-finite frame time keeps the angles.
  for (const float fDelta : {2.0f / 7.0f, 0.5f, 1.0f, 5.0f}) {
    ViewLookState s;
    GameInputRecord in;
    in.fFreeLookX = 1.0f;
    for (int32_t i = 0; i < 8; ++i) {
      s.Update(nullptr, 0.2f, fDelta, &in, false);
      EXPECT_FLOAT_EQ(s.m_angles.fYaw, kHalfPi) << fDelta << " frame " << i;
    }
    in.fFreeLookX = -1.0f;
    s.Update(nullptr, 0.2f, fDelta, &in, false);
    EXPECT_FLOAT_EQ(s.m_angles.fYaw, -kHalfPi) << fDelta;
    s.Update(nullptr, 0.2f, std::numeric_limits<float>::quiet_NaN(), &in, false);
    EXPECT_FLOAT_EQ(s.m_angles.fYaw, -kHalfPi) << fDelta;
  }
}

// Following by a share of the gap never arrives at zero by itself, so an angle below 0.001 is set
// to exactly 0. The loop checks that no smaller remainder is ever left, since the rest state and
// the zero weight are compared exactly.
TEST(ViewLookState, ReleaseSnapsToRest) {
  ViewLookState s;
  GameInputRecord in;
  in.fFreeLookX = -0.7f;
  in.fFreeLookY = 0.4f;  // y up is negated: pitch down
  for (int32_t i = 0; i < 60; ++i) s.Update(nullptr, 0.2f, kViewLookStateDt, &in, false);
  EXPECT_LT(s.m_angles.fYaw, 0.0f);
  EXPECT_LT(s.m_angles.fPitch, 0.0f);
  in = GameInputRecord{};
  bool bSnapped = false;
  for (int32_t i = 0; i < 240 && !bSnapped; ++i) {
    s.Update(nullptr, 0.2f, kViewLookStateDt, &in, false);
    bSnapped = s.m_angles.fYaw == 0.0f && s.m_angles.fPitch == 0.0f;
    if (!bSnapped) {
      EXPECT_TRUE(s.m_angles.fYaw == 0.0f || std::fabs(s.m_angles.fYaw) >= 0.001f);
      EXPECT_TRUE(s.m_angles.fPitch == 0.0f || std::fabs(s.m_angles.fPitch) >= 0.001f);
    }
  }
  EXPECT_TRUE(bSnapped);
  EXPECT_TRUE(s.IsAtRest());
  EXPECT_EQ(s.GetWeight(), 0.0f);
}

// The gap of 0.9 moves the yaw by 0.105 to 3.205, which is past pi and becomes about -3.078.
TEST(ViewLookState, YawPastPiWraps) {
  CameraLookAngles a;
  a.fYawRight = 4.0f;
  a.fYaw = 3.1f;
  a.Step(kViewLookStateDt, 1.0f, 0.0f);
  EXPECT_LT(a.fYaw, 0.0f);
  EXPECT_NEAR(a.fYaw, 3.1f + kViewLookStateDt * 7.0f * 0.9f - 6.2831855f, 1e-5f);
}

// The weight rises linearly from 0 at 0.1 to 1 at 0.5 and is clamped outside: 0.3 gives (0.3 -
// 0.1) / 0.4 = 0.5.
TEST(ViewLookState, FreeLookWeightRamp) {
  const struct {
    float m, w;
  } cases[] = {{0.3f + 0.2f + 1e-6f, 1.0f}, {0.05f + 0.05f - 1e-6f, 0.0f}, {0.3f, 0.5f}, {0.6f, 1.0f}, {0.0f, 0.0f}};
  for (const auto& c : cases) EXPECT_NEAR(FreeLookWeight(c.m), c.w, 1e-5f) << c.m;
}

// With a blend time of 0.2 s, a 0.1 s frame adds one half. A time of 0 has to switch at once in
// both directions without leaving an infinite or NaN value in the state.
TEST(ViewLookState, TargetBlendEasesAndZeroTimeJumps) {
  ViewLookState s;
  const zylib::Vector4 target = {0.0f, 0.0f, 100.0f, 1.0f};
  s.Update(&target, 0.2f, 0.1f, nullptr, false);
  EXPECT_FLOAT_EQ(s.m_fTarget, 0.5f);
  EXPECT_FLOAT_EQ(s.GetTargetBlend(), 0.5f);
  s.Update(&target, 0.2f, 0.1f, nullptr, false);
  EXPECT_EQ(s.GetTargetBlend(), 1.0f);
  s.Update(nullptr, 0.0f, kViewLookStateDt, nullptr, false);
  EXPECT_EQ(s.GetTargetBlend(), 0.0f);
  s.Update(&target, 0.0f, kViewLookStateDt, nullptr, false);
  EXPECT_EQ(s.GetTargetBlend(), 1.0f);
  EXPECT_TRUE(std::isfinite(s.m_fTarget));
}

// Ten frames, because a bad value that once got into the angles would stay there from frame to
// frame.
TEST(ViewLookState, NonFiniteStickIsCentred) {
  ViewLookState s;
  GameInputRecord in;
  in.fFreeLookX = std::numeric_limits<float>::quiet_NaN();
  in.fFreeLookY = std::numeric_limits<float>::infinity();
  for (int32_t i = 0; i < 10; ++i) s.Update(nullptr, 0.2f, kViewLookStateDt, &in, false);
  EXPECT_TRUE(s.IsAtRest());
  CameraPassSample out;
  s.SampleLook(&out, true);
  EXPECT_TRUE(std::isfinite(out.vPosition.x) && std::isfinite(out.qRotation.w));
}

TEST(ViewLookState, LookPoseOrbitsBehind) {
  ViewLookState s;
  CameraPassSample out;
  s.SampleLook(&out, false);
  // At rest the orbit puts the eye 25 behind and 1 above, looking forward.
  EXPECT_NEAR(out.vPosition.x, 0.0f, 1e-4f);
  EXPECT_NEAR(out.vPosition.y, 1.0f, 1e-4f);
  EXPECT_NEAR(out.vPosition.z, -25.0f, 1e-4f);
}

}  // namespace
