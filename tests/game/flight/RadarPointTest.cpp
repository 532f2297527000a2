/*
 * Checks the radar's 2D helpers, which change a point in place: rounding down, rotating by a given
 * sine and cosine, and pulling a point back to the edge of a square while reporting its direction.
 */
#include <gtest/gtest.h>

#include "game/flight/RadarPoint.h"

namespace {

TEST(RadarPoint, FloorAndRotate) {
  zylib::Vector2 p = {1.7f, -0.2f};
  // Rounding goes towards minus infinity, so -0.2 becomes -1, not 0.
  ORV::FloorPoint(&p);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, -1.0f);
  zylib::Vector2 q = {10.0f, 0.0f};
  // The sine comes before the cosine: x' = x cos - y sin and y' = x sin + y cos. The last argument
  // asks for the result to be rounded down.
  ORV::RotateBySinCos(&q, 1.0f, 0.0f, false);
  EXPECT_FLOAT_EQ(q.x, 0.0f);
  EXPECT_FLOAT_EQ(q.y, 10.0f);
  zylib::Vector2 r = {3.0f, 1.0f};
  ORV::RotateBySinCos(&r, 0.5f, 0.8660254f, true);  // (2.098, 2.366)
  EXPECT_EQ(r.x, 2.0f);
  EXPECT_EQ(r.y, 2.0f);
}

TEST(RadarPoint, ClampToSquareEdge) {
  struct Case {
    float x, y;
    bool bMoved;
    float fx, fy, fAngle;
  };
  // The angle runs from straight up, positive to the right, with y growing downwards. For (100,
  // 20) the offset from the centre is (20, -60), giving atan2(20, 60) = 0.32175.
  const Case cases[] = {
      {80.0f, 80.0f, false, 80.0f, 80.0f, 0.0f},         // centre
      {100.0f, 20.0f, false, 100.0f, 20.0f, 0.3217506f},  // inside
      {80.0f, -80.0f, true, 80.0f, 0.0f, 0.0f},          // straight up
      {400.0f, 80.0f, true, 160.0f, 80.0f, 1.5707964f},  // right
      {240.0f, 240.0f, true, 160.0f, 160.0f, 2.3561945f},  // lower right corner
      {0.0f, 120.0f, false, 0.0f, 120.0f, -2.0344439f},  // on the left edge
  };
  for (const Case& c : cases) {
    zylib::Vector2 p = {c.x, c.y};
    // The start value shows that the angle is written even when the point is not moved.
    float a = 99.0f;
    const bool b = ORV::ClampToSquareEdge(&p, &a, 80.0f, 80.0f);
    EXPECT_EQ(b, c.bMoved) << c.x << "," << c.y;
    EXPECT_NEAR(p.x, c.fx, 1e-3f);
    EXPECT_NEAR(p.y, c.fy, 1e-3f);
    EXPECT_NEAR(a, c.fAngle, 1e-5f);
  }
}

}  // namespace
