// Edge clamping of projected points and the state-icon index.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/ScreenSize.h"
#include "game/flight/HudPlacement.h"
#include "render/RenderTexturePool.h"

namespace {

constexpr float kHudPlacementPi = 3.14159265358979f;

class HudPlacementTest : public ::testing::Test {
protected:
  // The screen size is global, so the old one is kept for TearDown; the expected pixels below hold
  // only for 1280 x 720.
  void SetUp() override {
    m_fWidth = zylib::GetScreenWidth();
    m_fHeight = zylib::GetScreenHeight();
    zylib::SetScreenSize(1280.0f, 720.0f);
  }
  // The view-projection matrix lives in a singleton and one test rewrites it, so it goes back to
  // identity for whichever test runs next.
  void TearDown() override {
    zylib::SetScreenSize(m_fWidth, m_fHeight);
    COrv7CameraSet::GetInstance().m_mtxViewProjection.SetIdentity();
  }
  float m_fWidth = 0.0f, m_fHeight = 0.0f;
  // A margin of 96 pixels left and right (1280 - 96 = 1184) and 52 at top and bottom (720 - 52 =
  // 668).
  const zylib::Vector2 kMin = {96.0f, 52.0f}, kMax = {1184.0f, 668.0f};
};

TEST_F(HudPlacementTest, APointAheadInsideTheFrameKeepsItsPosition) {
  zylib::Vector2 at;
  float fAngle = 0.0f;
  EXPECT_EQ(EdgeClampWithAngle(&at, &fAngle, {0.5f, 0.0f, 10.0f, 1.0f}, kMin, kMax), 1);
  // With an identity matrix x = 0.5 lands at (0.5 + 1) / 2 x 1280 = 960.
  EXPECT_FLOAT_EQ(at.x, 960.0f);
  EXPECT_FLOAT_EQ(at.y, 360.0f);
  EXPECT_FLOAT_EQ(fAngle, -kHudPlacementPi * 0.5f);
  EXPECT_EQ(EdgeKindOfAngle(fAngle), 3);
}

TEST_F(HudPlacementTest, OutsidePointsArePinnedToTheEdgeTowardsThem) {
  // Kinds run 0 right, 1 top, 2 left, 3 bottom; positive y is up, so it pins to the small pixel y.
  const struct {
    float x, y;
    int32_t nKind;
    float fAtX, fAtY;
  } cases[] = {{5.0f, 0.0f, 0, 1184.0f, 360.0f},
               {0.0f, 5.0f, 1, 640.0f, 52.0f},
               {-5.0f, 0.0f, 2, 96.0f, 360.0f},
               {0.0f, -5.0f, 3, 640.0f, 668.0f}};
  for (const auto& c : cases) {
    zylib::Vector2 at;
    float fAngle = 0.0f;
    EXPECT_EQ(EdgeClampWithAngle(&at, &fAngle, {c.x, c.y, 10.0f, 1.0f}, kMin, kMax), 0);
    EXPECT_EQ(EdgeKindOfAngle(fAngle), c.nKind) << c.x << " " << c.y;
    EXPECT_NEAR(at.x, c.fAtX, 1e-3f) << c.nKind;
    EXPECT_NEAR(at.y, c.fAtY, 1e-3f) << c.nKind;
  }
}

TEST_F(HudPlacementTest, APointBehindTheCameraIsPinnedEvenWhenItProjectsInside) {
  // Depth term w = z: a point behind has w < 0.
  zylib::Matrix44& m = COrv7CameraSet::GetInstance().m_mtxViewProjection;
  m.SetIdentity();
  m.row[2] = {0.0f, 0.0f, 1.0f, 1.0f};
  m.row[3] = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector2 at;
  float fAngle = 0.0f;
  // Here w = -10: dividing by |w| gives x = 0.1, pixel 704 and inside the frame, while dividing by
  // w would give -0.1 and the left side.
  EXPECT_EQ(EdgeClampWithAngle(&at, &fAngle, {1.0f, 0.0f, -10.0f, 1.0f}, kMin, kMax), 0);
  EXPECT_EQ(EdgeKindOfAngle(fAngle), 0) << "dividing by |w| keeps the side";
}

TEST(HudStateIcon, ConditionWordsMapToTheirIcons) {
  // Indexed by the condition word; 0, 6 and the negative word all give icon 5.
  const int32_t expected[] = {5, 0, 2, 1, 4, 3, 5};
  for (int32_t n = 0; n <= 6; ++n) EXPECT_EQ(HudStateIconIndex(n), expected[n]) << n;
  EXPECT_EQ(HudStateIconIndex(-1), 5);
}

}  // namespace
