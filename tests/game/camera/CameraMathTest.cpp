/*
 * Checks the camera math functions against results worked out by hand: projection to the screen,
 * zoom to field of view, direction angles, rotation blending, Bezier, Hermite and linear segments,
 * and a random sway. Results often come back through an output pointer, which several tests fill
 * beforehand to see what is overwritten and what is left alone. Projection depends on a global
 * screen size, which the fixture sets and resets, and the sway draws from a global random
 * sequence, which its test seeds.
 */
#include "game/camera/CameraMath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Random.h"
#include "core/math/Rotation.h"
#include "core/math/ScreenSize.h"
#include "render/RenderTexturePool.h"

namespace {

constexpr float kCameraMathPi = 3.14159265f;

zylib::Matrix44 Identity() {
  zylib::Matrix44 m;
  m.SetIdentity();
  return m;
}

class CameraMathTest : public ::testing::Test {
protected:
  void SetUp() override { zylib::SetScreenSize(1280.0f, 720.0f); }
  void TearDown() override { zylib::SetScreenSize(0.0f, 0.0f); }
};

}  // namespace

TEST_F(CameraMathTest, ProjectToScreen) {
  const zylib::Matrix44 m = Identity();
  // x and y are divided by depth and mapped to pixels with y pointing down: (0.5, 0.5) at depth 2
  // gives x = (1 + 0.25) * 640 = 800 and y = (1 - 0.25) * 360 = 270. Clipping rejects 1.5, which
  // otherwise lands at 1600. A depth of 0 or less fails either way, and failure writes zeros over
  // the -1 set below.
  const struct {
    zylib::Vector4 p;
    bool bClip;
    int32_t nResult;
    float x, y;
  } cases[] = {
      {{0.0f, 0.0f, 1.0f, 1.0f}, true, 1, 640.0f, 360.0f},
      {{0.5f, 0.5f, 2.0f, 7.0f}, true, 1, 800.0f, 270.0f},  // w ignored
      {{1.0f, -1.0f, 1.0f, 1.0f}, true, 1, 1280.0f, 720.0f},  // the edge is on screen
      {{1.5f, 0.0f, 1.0f, 1.0f}, true, 0, 0.0f, 0.0f},
      {{1.5f, 0.0f, 1.0f, 1.0f}, false, 1, 1600.0f, 360.0f},
      {{0.0f, 0.0f, 0.0f, 1.0f}, false, 0, 0.0f, 0.0f},  // behind
      {{0.2f, 0.3f, -1.0f, 1.0f}, true, 0, 0.0f, 0.0f},
      {{0.2f, 0.3f, -1.0f, 1.0f}, false, 0, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    zylib::Vector2 out = {-1.0f, -1.0f};
    EXPECT_EQ(ProjectToScreen(&out, c.p, m, c.bClip), c.nResult) << c.p.x << " " << c.p.z;
    EXPECT_FLOAT_EQ(out.x, c.x);
    EXPECT_FLOAT_EQ(out.y, c.y);
  }
  // A tiny depth is not divided by.
  zylib::Vector2 out;
  EXPECT_EQ(ProjectToScreen(&out, {0.5f, 0.0f, 1e-6f, 1.0f}, m, false), 1);
  EXPECT_FLOAT_EQ(out.x, 960.0f);
}

TEST_F(CameraMathTest, WorldToScreenUsesTheCameraSetsMatrices) {
  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  zylib::Matrix44 viewProjection = Identity();
  viewProjection.row[3] = {0.5f, 0.0f, 0.0f, 1.0f};
  // Points the shared camera set at a local matrix, so it has to be pointed back before the test
  // ends.
  set.m_pViewProjection = &viewProjection;
  set.m_mtxTransform = Identity();
  set.m_mtxTransform.row[0].x = 2.0f;
  zylib::Vector2 out;
  // ref x transform: x' = 2 (x + 0.5).
  EXPECT_EQ(WorldToScreen(&out, {0.0f, 0.0f, 2.0f, 1.0f}, true), 1);
  // The offset comes before the scale: 2 * (0 + 0.5) = 1, which depth 2 turns into 0.5 and 960
  // pixels. The other order would give 800.
  EXPECT_FLOAT_EQ(out.x, 1280.0f * (0.5f + 1.0f) * 0.5f);
  set.m_pViewProjection = &set.m_mtxViewProjection;
  set.m_mtxTransform = Identity();
  EXPECT_EQ(WorldToScreen(&out, {0.0f, 0.0f, 2.0f, 1.0f}, true), 1);
  EXPECT_FLOAT_EQ(out.x, 640.0f);
}

TEST_F(CameraMathTest, ZoomToFovHoldsTheZoom) {
  // Equal results show that the zoom is held within limits: the lower one is 10 or more, the upper
  // one 4000 or less.
  EXPECT_EQ(ZoomToFov(5.0f, 36.0f, 24.0f), ZoomToFov(10.0f, 36.0f, 24.0f));
  EXPECT_EQ(ZoomToFov(10000.0f, 36.0f, 24.0f), ZoomToFov(4000.0f, 36.0f, 24.0f));
  EXPECT_FLOAT_EQ(ZoomToFov(50.0f, 36.0f, 24.0f), 2.0f * std::atan(36.0f / 100.0f) * 24.0f / 36.0f);
}

TEST_F(CameraMathTest, DirectionAngles) {
  const struct {
    zylib::Vector4 to;
    float fPitch, fYaw;
  } cases[] = {
      {{0.0f, 10.0f, 0.0f, 1.0f}, kCameraMathPi * 0.5f, 0.0f},   // straight up
      {{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 0.0f},          // the same point
      {{0.0f, 0.0f, -5.0f, 1.0f}, 0.0f, 0.0f},         // looking down -z
      {{3.0f, 0.0f, 0.0f, 1.0f}, 0.0f, -kCameraMathPi * 0.5f},
      {{0.0f, 0.0f, 5.0f, 1.0f}, 0.0f, kCameraMathPi},
  };
  for (const auto& c : cases) {
    zylib::Vector4 out = {9.0f, 9.0f, 9.0f, 9.0f};
    DirectionAngles(&out, {0.0f, 0.0f, 0.0f, 1.0f}, c.to);
    EXPECT_FLOAT_EQ(out.x, c.fPitch) << c.to.x << c.to.y << c.to.z;
    // Straight behind can come out as pi or -pi, so the sign of the yaw is left out of the
    // comparison.
    EXPECT_NEAR(std::fabs(out.y), std::fabs(c.fYaw), 1e-6f);
    EXPECT_EQ(out.z, 0.0f);
  }
}

TEST_F(CameraMathTest, InterpolateRotationHalfway) {
  zylib::Matrix34 a, b, out;
  a.SetIdentity();
  b.SetRotationY(kCameraMathPi * 0.5f);
  // Halfway to a quarter turn is 45 degrees, with 0.7071 in the corner; averaging the matrix
  // elements would give 0.5 there and no longer a rotation.
  InterpolateRotation(a, b, 0.5f, &out);
  zylib::Matrix34 expected;
  expected.SetRotationY(kCameraMathPi * 0.25f);
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(out.row[r].x, expected.row[r].x, 1e-5f);
    EXPECT_NEAR(out.row[r].y, expected.row[r].y, 1e-5f);
    EXPECT_NEAR(out.row[r].z, expected.row[r].z, 1e-5f);
  }
  InterpolateRotation(a, b, 0.0f, &out);
  EXPECT_NEAR(out.row[0].x, 1.0f, 1e-6f);
}

TEST_F(CameraMathTest, BezierCurves) {
  const float kControl[4] = {1.0f, 2.0f, 3.0f, 4.0f};
  EXPECT_EQ(CubicBezier1(0.5f, nullptr), 0.0f);
  // Parameters outside 0 to 1 are held at the ends. In the middle, (1 + 3 * 2 + 3 * 3 + 4) / 8 =
  // 2.5.
  EXPECT_FLOAT_EQ(CubicBezier1(-1.0f, kControl), 1.0f);
  EXPECT_FLOAT_EQ(CubicBezier1(2.0f, kControl), 4.0f);
  EXPECT_FLOAT_EQ(CubicBezier1(0.5f, kControl), 2.5f);

  const zylib::Vector4 p[4] = {{0, 0, 0, 5}, {1, 0, 0, 5}, {2, 0, 0, 5}, {3, 3, 3, 5}};
  zylib::Vector4 out = {1.0f, 1.0f, 1.0f, 7.0f};
  // With true the point is added to what out holds, 1 + 3 = 4, and w is left alone; with false out
  // is overwritten and w cleared. The w of 5 in the points is not used.
  CubicBezier3(&out, 1.0f, p, true);
  EXPECT_EQ(out.x, 4.0f);
  EXPECT_EQ(out.w, 7.0f);
  CubicBezier3(&out, 3.0f, p, false);
  EXPECT_EQ(out.x, 3.0f);
  EXPECT_EQ(out.w, 0.0f);

  zylib::Vector4 ease;
  EaseCurves(&ease, 0.0f);
  EXPECT_EQ(ease.x, 0.0f);
  EXPECT_EQ(ease.z, 0.0f);
  EaseCurves(&ease, 1.0f);
  EXPECT_FLOAT_EQ(ease.x, 1.0f);
  EXPECT_FLOAT_EQ(ease.y, 1.0f);
  EXPECT_FLOAT_EQ(ease.z, 1.0f);
  EaseCurves(&ease, 0.1f);
  EXPECT_LT(ease.x, 0.1f) << "slow start";
  EXPECT_GT(ease.z, 0.1f) << "fast start";

  // The tangent is the derivative of the point.
  for (float t : {0.0f, 0.3f, 0.7f, 1.0f}) {
    zylib::Vector4 a, b, d;
    // The difference reaches 0.001 past both ends of 0 to 1, so this function must not clamp: at t
    // = 0 a clamped x would give a slope of 1.5 instead of 3.
    CubicBezierPoint(&a, p[0], p[1], p[2], p[3], t - 1e-3f);
    CubicBezierPoint(&b, p[0], p[1], p[2], p[3], t + 1e-3f);
    CubicBezierTangent(&d, p[0], p[1], p[2], p[3], t);
    EXPECT_NEAR(d.x, (b.x - a.x) / 2e-3f, 1e-2f) << t;
    EXPECT_NEAR(d.y, (b.y - a.y) / 2e-3f, 1e-2f) << t;
    EXPECT_EQ(d.w, 0.0f);
  }
}

TEST_F(CameraMathTest, HermiteSegmentsBeforeTheStartGiveTheFirstPoint) {
  const zylib::Vector4 p0 = {1.0f, 2.0f, 3.0f, 9.0f}, p3 = {11.0f, 2.0f, 3.0f, 0.0f};
  const zylib::Vector4 v = {10.0f, 0.0f, 0.0f, 0.0f};
  const zylib::EulerAngles a = {0.1f, 0.2f, 0.3f}, b = {0.5f, 0.6f, 0.7f};
  const struct {
    // Time before the start, time at the start, an empty segment and a reversed one. They all
    // yield the first point with its own w, so a length of zero or less is not divided by.
    float fTime, t0, t1;
  } cases[] = {{0.0f, 1.0f, 2.0f}, {1.0f, 1.0f, 2.0f}, {5.0f, 2.0f, 2.0f}, {5.0f, 3.0f, 2.0f}};
  for (const auto& c : cases) {
    zylib::Vector4 pos;
    zylib::EulerAngles rot;
    HermiteSegment(&pos, &rot, c.fTime, c.t0, c.t1, p0, p3, a, b, v, v);
    EXPECT_EQ(pos.x, p0.x);
    EXPECT_EQ(pos.w, p0.w);
    EXPECT_EQ(rot.pitch, a.pitch);
    EXPECT_EQ(rot.roll, a.roll);
    HermiteSegmentAuto(&pos, &rot, c.fTime, c.t0, c.t1, p0, p3, a, b, nullptr, nullptr);
    EXPECT_EQ(pos.x, p0.x);
    EXPECT_EQ(rot.yaw, a.yaw);
  }
  zylib::Vector4 pos;
  zylib::EulerAngles rot;
  HermiteSegment(&pos, &rot, 0.5f, 0.0f, 1.0f, p0, p3, a, b, v, v);
  EXPECT_NEAR(pos.x, 6.0f, 1e-5f) << "a straight segment at constant speed";
  EXPECT_EQ(pos.w, 0.0f);
  HermiteSegment(&pos, &rot, 3.0f, 0.0f, 1.0f, p0, p3, a, b, v, v);
  EXPECT_NEAR(pos.x, 11.0f, 1e-5f);
  EXPECT_NEAR(rot.pitch, b.pitch, 1e-4f);
  HermiteSegmentAuto(&pos, &rot, 0.5f, 0.0f, 1.0f, p0, p3, a, b, nullptr, nullptr);
  EXPECT_NEAR(pos.x, 6.0f, 1e-5f);
  EXPECT_NEAR(pos.y, 2.0f, 1e-5f);
}

TEST_F(CameraMathTest, LerpSegment) {
  const zylib::Vector4 a = {0.0f, 0.0f, 0.0f, 1.0f}, b = {10.0f, 20.0f, 30.0f, 5.0f};
  const struct {
    float fTime, t0, t1;
    bool bResult;
    // Outside the segment the call returns false but still writes a. Inside, w is taken whole from
    // b: 5 at half time, not 3. An empty segment at its own time succeeds with a.
    float x, w;
  } cases[] = {{-0.1f, 0.0f, 1.0f, false, 0.0f, 1.0f}, {1.1f, 0.0f, 1.0f, false, 0.0f, 1.0f},
               {0.5f, 0.0f, 1.0f, true, 5.0f, 5.0f},   {1.0f, 0.0f, 1.0f, true, 10.0f, 5.0f},
               {2.0f, 2.0f, 2.0f, true, 0.0f, 1.0f}};
  for (const auto& c : cases) {
    zylib::Vector4 out = {7.0f, 7.0f, 7.0f, 7.0f};
    EXPECT_EQ(LerpSegment(&out, c.fTime, c.t0, c.t1, a, b), c.bResult) << c.fTime;
    EXPECT_EQ(out.x, c.x);
    EXPECT_EQ(out.w, c.w);
  }
}

TEST_F(CameraMathTest, SwayStaysWithinItsAmplitudeAndRedrawsOnlyAfterThePeriod) {
  EXPECT_NO_FATAL_FAILURE(CameraSwayState::Step(nullptr, 1.0f, 1.0f, 0.1f));
  CameraSwayState s;
  CameraSwayState::Step(&s, 1e-6f, 1.0f, 0.1f);
  EXPECT_EQ(s.fTimer, 0.0f) << "a tiny period does nothing";

  ORV::CrtSeed(7);
  // Seeding twice alike gives the two draws in advance: the first goes to x, the second to y.
  const int32_t r1 = ORV::CrtRand(), r2 = ORV::CrtRand();
  ORV::CrtSeed(7);
  const float a = 0.5f, fPeriod = 0.1f, dt = 0.03f;
  // The timer is compared before dt is added. Four steps bring it to 0.12 without a draw; the
  // fifth finds it past 0.1, draws a target and restarts it at 0.03.
  CameraSwayState::Step(&s, fPeriod, a, dt);
  EXPECT_EQ(s.vTarget.x, 0.0f) << "no draw before the timer passes the period";
  for (int n = 0; n < 3; ++n) CameraSwayState::Step(&s, fPeriod, a, dt);
  EXPECT_EQ(s.vTarget.x, 0.0f);
  EXPECT_GT(s.fTimer, fPeriod);
  CameraSwayState::Step(&s, fPeriod, a, dt);
  EXPECT_FLOAT_EQ(s.vTarget.x, r1 * 2.0f * a / 32767.0f - a);
  EXPECT_FLOAT_EQ(s.vTarget.y, r2 * 2.0f * a / 32767.0f - a);
  EXPECT_FLOAT_EQ(s.fTimer, dt);

  for (int n = 0; n < 2000; ++n) {
    // With dt at twice the period, each step from the second on draws a new target, and the output
    // must still stay within the amplitude.
    CameraSwayState::Step(&s, fPeriod, a, 0.2f);
    ASSERT_LE(std::fabs(s.vOutput.x), a);
    ASSERT_LE(std::fabs(s.vOutput.y), a);
    ASSERT_EQ(s.vOutput.z, 0.0f);
  }
}
