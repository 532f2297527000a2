// The clipped projection's result codes and the point and segment clipping to the screen.
#include <gtest/gtest.h>

#include "core/math/ScreenSize.h"
#include "game/flight/ScreenClip.h"
#include "render/RenderTexturePool.h"

namespace {

using zylib::Vector2;

// Replaces the global camera matrices and screen size with known values for each test, and puts
// the old ones back afterwards.
class ScreenClipTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_fW = zylib::GetScreenWidth();
    m_fH = zylib::GetScreenHeight();
    // The expected positions in the tests rest on this size: the centre is (640, 360).
    zylib::SetScreenSize(1280.0f, 720.0f);
    COrv7CameraSet& set = COrv7CameraSet::GetInstance();
    // The transform is saved by value, but the view projection is a pointer, so only its address
    // needs keeping.
    m_saved = set.m_mtxTransform;
    m_pSavedVp = set.m_pViewProjection;
    m_identity.SetIdentity();
    set.m_mtxTransform = m_identity;
    // The camera set now points into this fixture, which is destroyed after the test. TearDown
    // must therefore restore the pointer.
    set.m_pViewProjection = &m_identity;
  }
  void TearDown() override {
    COrv7CameraSet& set = COrv7CameraSet::GetInstance();
    set.m_mtxTransform = m_saved;
    set.m_pViewProjection = m_pSavedVp;
    zylib::SetScreenSize(m_fW, m_fH);
  }
  float m_fW = 0.0f, m_fH = 0.0f;
  zylib::Matrix44 m_identity, m_saved;
  const zylib::Matrix44* m_pSavedVp = nullptr;
};

// With identity matrices, x is 640 + 640 * x / z and y is 360 - 360 * y / z. The point (1, -1, 10)
// thus lands on (704, 396).
TEST_F(ScreenClipTest, ProjectionCodesBehindOffAndOnScreen) {
  struct Case {
    zylib::Vector4 point;
    float fHalfW, fHalfH;
    int32_t nCode;
    Vector2 at;
  } cases[] = {
      {{0.0f, 0.0f, 10.0f, 1.0f}, 0.0f, 0.0f, 1, {640.0f, 360.0f}},
      {{10.0f, 0.0f, 10.0f, 1.0f}, 0.0f, 0.0f, 1, {1280.0f, 360.0f}},  // on the edge
      {{20.0f, 0.0f, 10.0f, 1.0f}, 0.0f, 0.0f, 0, {1920.0f, 360.0f}},
      {{5.0f, 0.0f, 10.0f, 1.0f}, 100.0f, 100.0f, 0, {960.0f, 360.0f}},  // outside a smaller rectangle
      {{1.0f, -1.0f, 10.0f, 1.0f}, 100.0f, 100.0f, 1, {704.0f, 396.0f}},
  };
  // Half sizes of 0 test against the whole screen; others test against a rectangle about its
  // centre. At 960 the point is 320 from the centre, beyond a half width of 100.
  for (const Case& c : cases) {
    Vector2 at = {-1.0f, -1.0f};
    float fDepth = 0.0f;
    // Position and depth are written for code 0 too, so a caller can use the place of a point that
    // is off the screen.
    EXPECT_EQ(ProjectToScreenClipped(&at, &fDepth, c.point, 2, c.fHalfW, c.fHalfH), c.nCode) << c.point.x;
    EXPECT_FLOAT_EQ(at.x, c.at.x);
    EXPECT_FLOAT_EQ(at.y, c.at.y);
    EXPECT_FLOAT_EQ(fDepth, c.point.z);
  }
  Vector2 at = {-7.0f, -7.0f};
  float fDepth = 0.0f;
  // Behind the camera the depth is still written, though the position is not.
  EXPECT_EQ(ProjectToScreenClipped(&at, &fDepth, {0.0f, 0.0f, -10.0f, 1.0f}, 2, 0.0f, 0.0f), -1);
  EXPECT_EQ(at.x, -7.0f);  // not written behind the camera
  EXPECT_FLOAT_EQ(fDepth, -10.0f);
}

TEST_F(ScreenClipTest, PointMovesAlongTheSegmentOntoTheEdge) {
  Vector2 to = {1920.0f, 360.0f};
  ClipPointToScreen({640.0f, 360.0f}, &to);
  EXPECT_FLOAT_EQ(to.x, 1280.0f);
  EXPECT_FLOAT_EQ(to.y, 360.0f);
  // Cutting y from 1080 to 720 halves the segment, so x becomes 640 + 1280 / 2 = 1280, already on
  // the right edge.
  to = {640.0f + 1280.0f, 360.0f + 720.0f};  // through the corner region: the bottom edge first
  ClipPointToScreen({640.0f, 360.0f}, &to);
  EXPECT_FLOAT_EQ(to.x, 1280.0f);
  EXPECT_FLOAT_EQ(to.y, 720.0f);
  to = {100.0f, 100.0f};  // inside: unchanged
  ClipPointToScreen({640.0f, 360.0f}, &to);
  EXPECT_FLOAT_EQ(to.x, 100.0f);
}

TEST_F(ScreenClipTest, SegmentBeyondOneEdgeIsDroppedOtherwiseClippedAtBothEnds) {
  // Both ends lie left of the screen, so no part can be visible.
  Vector2 a = {-10.0f, 10.0f}, b = {-20.0f, 700.0f};
  EXPECT_EQ(ClipSegmentToScreen(&a, &b), 0);
  a = {-640.0f, 360.0f}, b = {1920.0f, 360.0f};
  ASSERT_EQ(ClipSegmentToScreen(&a, &b), 1);
  EXPECT_FLOAT_EQ(a.x, 0.0f);
  EXPECT_FLOAT_EQ(b.x, 1280.0f);
  EXPECT_FLOAT_EQ(a.y, 360.0f);
  // Past a corner without touching the screen: nothing remains.
  a = {-100.0f, 50.0f}, b = {50.0f, -100.0f};
  // The ends are beyond different edges, but x + y is -50 along the whole segment, so no point has
  // both coordinates at 0 or more.
  EXPECT_EQ(ClipSegmentToScreen(&a, &b), 0);
  a = {10.0f, 10.0f}, b = {20.0f, 20.0f};
  ASSERT_EQ(ClipSegmentToScreen(&a, &b), 1);
  EXPECT_FLOAT_EQ(a.x, 10.0f);
  EXPECT_FLOAT_EQ(b.y, 20.0f);
}

}  // namespace
