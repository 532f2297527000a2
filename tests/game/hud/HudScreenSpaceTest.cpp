/*
 * Checks the conversions between the 1280 x 720 layout, the back buffer and the world, then the
 * marker placement, clipping and world drawing built on them. The fixture puts a simple
 * perspective matrix into the shared camera set, sets a 1280 x 720 screen and installs a recording
 * sink, so expected pixels can be worked out by hand. Camera set, screen size, aspect choice and
 * sink are global state, which TearDown puts back after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/Matrix.h"
#include "core/math/ScreenSize.h"
#include "ui/HudScreenSpace.h"
#include "render/RenderTexturePool.h"

namespace {

using namespace ORV::Hud;
constexpr float kHudScreenSpacePi = 3.14159265358979f;

// Records the sink's calls.
struct RecordingDraw : COrv7HudScreenDraw {
  struct Line {
    int32_t nStyle;
    Vec2 a, b;
  };
  std::vector<Line> lines;
  std::vector<std::vector<float>> ellipses;
  // The two trailing integers are dropped, so tests see only the style and the end points.
  void DrawLine(int32_t nStyle, const Vec2& a, const Vec2& b, uint32_t, uint32_t) override {
    lines.push_back({nStyle, a, b});
  }
  void DrawEllipse(const Vec2& c, float rx, float ry, uint32_t, uint32_t) override {
    ellipses.push_back({c.x, c.y, rx, ry});
  }
};

// A camera at the origin looking down +z: (x, y, z) -> (x, y, 0, z), so NDC = (x / z, y / z).
zylib::Matrix44 Perspective() {
  zylib::Matrix44 m;
  m.SetZero();
  m.At(0, 0) = 1.0f;
  m.At(1, 1) = 1.0f;
  // Input z goes to output w, which makes the later divide by w a divide by depth.
  m.At(2, 3) = 1.0f;
  return m;
}

class HudScreenSpaceTest : public ::testing::Test {
protected:
  // The camera set is copied before anything is changed. The pointer is then aimed at the set's
  // own matrix, so code reading through either one sees the same projection.
  void SetUp() override {
    saved = COrv7CameraSet::GetInstance();
    COrv7CameraSet& set = COrv7CameraSet::GetInstance();
    set.m_mtxViewProjection = Perspective();
    set.m_pViewProjection = &set.m_mtxViewProjection;
    set.m_vCameraPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    zylib::SetScreenSize(1280.0f, 720.0f);
    COrv7HudScreenDraw::SetInstance(&draw);
  }
  // The sink is detached first because draw is a member and dies with the fixture. The pointer is
  // set again after the copy, so it ends at the singleton's own matrix and not at one inside
  // saved.
  void TearDown() override {
    COrv7HudScreenDraw::SetInstance(nullptr);
    SetAspectChoice(0);
    zylib::SetScreenSize(0.0f, 0.0f);
    const zylib::Matrix44 m = saved.m_mtxViewProjection;
    COrv7CameraSet::GetInstance() = saved;
    COrv7CameraSet::GetInstance().m_mtxViewProjection = m;
    COrv7CameraSet::GetInstance().m_pViewProjection = &COrv7CameraSet::GetInstance().m_mtxViewProjection;
  }
  COrv7CameraSet saved;
  RecordingDraw draw;
};

TEST_F(HudScreenSpaceTest, WideScreensGetPillarBoxesAndTallOnesLetterBoxes) {
  zylib::SetScreenSize(2560.0f, 1080.0f);  // wider than 16:9
  // At 1080 high a 16:9 picture is 1920 wide, which leaves bars of 320 on each side. The scale is
  // 1.5, so layout x 1280 lands on 1920 + 320 = 2240.
  EXPECT_FLOAT_EQ(LayoutToScreenX(0.0f), (2560.0f - 1920.0f) / 2.0f);
  EXPECT_FLOAT_EQ(LayoutToScreenX(1280.0f), 2560.0f - 320.0f);
  EXPECT_FLOAT_EQ(LayoutToScreenY(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(LayoutToScreenY(720.0f), 1080.0f);
  EXPECT_FLOAT_EQ(LayoutScaleLength(720.0f), 1080.0f);
  EXPECT_FLOAT_EQ(LayoutStretch(), 2560.0f / 1920.0f);
  EXPECT_FLOAT_EQ(LayoutAspect(), 16.0f / 9.0f);

  zylib::SetScreenSize(1280.0f, 960.0f);  // 4:3
  EXPECT_FLOAT_EQ(LayoutToScreenX(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(LayoutToScreenX(1280.0f), 1280.0f);
  // The scale is 1 here and the 720 high picture sits 120 down, so layout y 720 lands on 840.
  EXPECT_FLOAT_EQ(LayoutToScreenY(0.0f), (960.0f - 720.0f) / 2.0f);
  EXPECT_FLOAT_EQ(LayoutToScreenY(720.0f), 840.0f);
  EXPECT_FLOAT_EQ(LayoutScaleLength(1280.0f), 1280.0f);
  EXPECT_FLOAT_EQ(LayoutStretch(), 1.0f);
  EXPECT_FLOAT_EQ(LayoutAspect(), 4.0f / 3.0f);
  // Scaling a point leaves out the bar offset: y stays 360, while as a position it would become
  // 480.
  const Vec2 p = LayoutScalePoint({640.0f, 360.0f});
  EXPECT_FLOAT_EQ(p.x, 640.0f);
  EXPECT_FLOAT_EQ(p.y, 360.0f);

  // The setting's choice wins over the back buffer: 2.35 on the 4:3 buffer pillar-boxes.
  SetAspectChoice(4);
  EXPECT_FLOAT_EQ(GetDisplayAspect(), 2.35f);
  EXPECT_FLOAT_EQ(LayoutToScreenY(0.0f), 0.0f);
  SetAspectChoice(3);
  EXPECT_FLOAT_EQ(GetDisplayAspect(), 4.0f / 3.0f);
}

TEST_F(HudScreenSpaceTest, CentreTests) {
  // The sizes are half extents about (640, 360). The left edge at 540 counts as inside and the
  // right edge at 740 does not, so a zero width holds not even the centre.
  EXPECT_TRUE(IsInCentreRect({640.0f - 100.0f, 360.0f}, 100.0f, 50.0f));
  EXPECT_FALSE(IsInCentreRect({640.0f + 100.0f, 360.0f}, 100.0f, 50.0f));
  EXPECT_FALSE(IsInCentreRect({640.0f, 360.0f}, 0.0f, 50.0f));
  // A tall ellipse: its foci lie on the vertical axis.
  EXPECT_TRUE(IsInCentreEllipse({640.0f, 360.0f + 99.0f}, 50.0f, 100.0f));
  // The foci lie 86.6 from the centre, as 100² - 50² = 7500. From 60 to the side the two distances
  // add up to about 211, more than the 200 of the long axis, so the point is outside.
  EXPECT_FALSE(IsInCentreEllipse({640.0f + 60.0f, 360.0f}, 50.0f, 100.0f));
  EXPECT_TRUE(IsInCentreEllipse({640.0f + 99.0f, 360.0f}, 100.0f, 50.0f));
  EXPECT_FALSE(IsInCentreEllipse({640.0f, 360.0f + 60.0f}, 100.0f, 50.0f));
  EXPECT_TRUE(IsZero2D({1e-6f, -1e-6f}));
  EXPECT_FALSE(IsZero2D({0.0f, 1e-3f}));
}

TEST_F(HudScreenSpaceTest, TwoDimensionalOperations) {
  Vec2 v = {3.0f, 4.0f};
  Normalize2D(&v);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  Vec2 z = {0.0f, 0.0f};
  // A zero vector must come back as zero, not as the result of a division by its length.
  Normalize2D(&z);
  EXPECT_EQ(z.x, 0.0f);
  Vec2 r;
  // This form takes the cosine and sine, here 0 and 1 for a quarter turn. With the last argument
  // true, the length of 1.5 comes out as 1.
  Rotate2D(&r, {1.5f, 0.0f}, 0.0f, 1.0f, true);
  EXPECT_EQ(r.x, 0.0f);
  EXPECT_EQ(r.y, 1.0f);
  Rotate2D(&r, {1.0f, 0.0f}, kHudScreenSpacePi / 2.0f);
  EXPECT_NEAR(r.y, 1.0f, 1e-6f);
  const zylib::Vector4 t = TransformPoint44(Perspective(), {2.0f, 3.0f, 5.0f, 1.0f});
  EXPECT_EQ(t.x, 2.0f);
  EXPECT_EQ(t.w, 5.0f);
  // Pairs of input and expected kind. The values just outside the table, 6 and -1, fall back to 5,
  // the same result as for 0.
  const int32_t kinds[][2] = {{0, 5}, {1, 0}, {2, 2}, {3, 1}, {4, 4}, {5, 3}, {6, 5}, {-1, 5}};
  for (const auto& k : kinds) EXPECT_EQ(MapMarkerKind(k[0]), k[1]) << k[0];
}

TEST_F(HudScreenSpaceTest, MarkersInsideKeepTheirPositionAndOthersGoToTheBorder) {
  Vec2 out;
  float angle = 0.0f;
  // In front, right of the centre.
  EXPECT_EQ(PlaceMarker(&out, &angle, {0.5f, 0.0f, 1.0f, 1.0f}, 400.0f, 300.0f, kMarkerRect), 0);
  // NDC x 0.5 is 640 + 0.5 * 640 = 960. That is 320 from the centre and within the half width of
  // 400, so the position is kept and 0 is returned.
  EXPECT_FLOAT_EQ(out.x, 960.0f);
  EXPECT_FLOAT_EQ(out.y, 360.0f);
  // Behind the camera at the centre: R = 0, the right edge.
  EXPECT_EQ(PlaceMarker(&out, &angle, {0.0f, 0.0f, -1.0f, 1.0f}, 400.0f, 300.0f, kMarkerRect), 1);
  EXPECT_FLOAT_EQ(out.x, 640.0f + 400.0f);
  EXPECT_FLOAT_EQ(out.y, 360.0f);
  EXPECT_FLOAT_EQ(angle, kHudScreenSpacePi / 2.0f);
  // Far above: the top edge.
  EXPECT_EQ(PlaceMarker(&out, &angle, {0.0f, 5.0f, 1.0f, 1.0f}, 0.0f, 0.0f, kMarkerRect), 1);
  EXPECT_NEAR(out.x, 640.0f, 1e-3f);
  // Half extents of zero stand for the whole screen here, so the border is y = 0.
  EXPECT_FLOAT_EQ(out.y, 0.0f);
  EXPECT_FLOAT_EQ(angle, kHudScreenSpacePi);
  // Ellipse mode off screen to the left.
  EXPECT_EQ(PlaceMarker(&out, &angle, {-5.0f, 0.0f, 1.0f, 1.0f}, 200.0f, 100.0f, kMarkerEllipse), 1);
  EXPECT_NEAR(out.x, 440.0f, 1e-3f);
  EXPECT_NEAR(angle, kHudScreenSpacePi / 2.0f, 1e-5f);
  // Plain mode behind.
  EXPECT_EQ(PlaceMarker(&out, &angle, {0.0f, 0.0f, -1.0f, 1.0f}, 0.0f, 0.0f, kMarkerPlain), -1);
  // The outputs are zeroed on -1, so no values from the previous call are left in them.
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(angle, 0.0f);
  // A rectangle given by corners: inside, then below it.
  EXPECT_EQ(PlaceMarkerInRect(&out, &angle, {0.0f, 0.0f, 1.0f, 1.0f}, {540.0f, 310.0f}, {740.0f, 410.0f}), 0);
  EXPECT_FLOAT_EQ(angle, -kHudScreenSpacePi / 2.0f);
  EXPECT_EQ(PlaceMarkerInRect(&out, &angle, {0.0f, -0.9f, 1.0f, 1.0f}, {540.0f, 310.0f}, {740.0f, 410.0f}), 1);
  // Unclamped, the point would be at 360 + 0.9 * 360 = 684; the rectangle stops it at 410.
  EXPECT_NEAR(out.y, 410.0f, 1e-3f);
  EXPECT_FLOAT_EQ(angle, -kHudScreenSpacePi / 2.0f);
}

TEST_F(HudScreenSpaceTest, Clipping) {
  Vec2 p = {640.0f, 360.0f}, q = {-640.0f, 360.0f};
  EXPECT_TRUE(ClipSegment(&p, &q));
  EXPECT_FLOAT_EQ(q.x, 0.0f);
  EXPECT_FLOAT_EQ(p.x, 640.0f);
  Vec2 a = {-10.0f, 100.0f}, b = {-20.0f, 200.0f};
  EXPECT_FALSE(ClipSegment(&a, &b));
  // A segment that misses the screen is left as it was.
  EXPECT_EQ(a.x, -10.0f);
  Vec2 c = {-100.0f, 360.0f}, d = {1380.0f, 360.0f};
  EXPECT_TRUE(ClipSegment(&c, &d));
  EXPECT_FLOAT_EQ(c.x, 0.0f);
  EXPECT_FLOAT_EQ(d.x, 1280.0f);
  Vec2 e = {640.0f, 360.0f}, f = {1920.0f, 1080.0f};
  ClipSegmentEnd(e, &f);
  // The line passes exactly through the corner, so both limits are met at the same point.
  EXPECT_FLOAT_EQ(f.x, 1280.0f);
  EXPECT_FLOAT_EQ(f.y, 720.0f);
}

TEST_F(HudScreenSpaceTest, WorldLinesAndCircles) {
  DrawWorldLine({0.0f, 0.0f, 1.0f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}, 1, 0, 0);
  ASSERT_EQ(draw.lines.size(), 1u);
  EXPECT_EQ(draw.lines[0].nStyle, 1);
  EXPECT_FLOAT_EQ(draw.lines[0].b.x, 960.0f);
  DrawWorldLine({0.0f, 0.0f, -1.0f, 1.0f}, {0.0f, 0.0f, -2.0f, 1.0f}, 0, 0, 0);
  // Style 3 draws nothing although both ends are visible, and neither does the line before, which
  // lies wholly behind the camera.
  DrawWorldLine({0.0f, 0.0f, 1.0f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}, 3, 0, 0);
  EXPECT_EQ(draw.lines.size(), 1u);
  // One end behind: the screen end goes 1000 pixels out from the visible one.
  DrawWorldLine({0.0f, 0.0f, 2.0f, 1.0f}, {4.0f, 0.0f, -2.0f, 1.0f}, 2, 0, 0);
  ASSERT_EQ(draw.lines.size(), 2u);
  const auto& l = draw.lines[1];
  EXPECT_NEAR(std::hypot(l.b.x - l.a.x, l.b.y - l.a.y), 1000.0f, 1e-2f);
  // Dividing by the negative depth would give x = 4 / -2 = -2, on the wrong side. The line must
  // still leave to the right, where the hidden end really is.
  EXPECT_GT(l.b.x, l.a.x);
  const zylib::Vector4 square[4] = {
      {-1.0f, -1.0f, 4.0f, 1.0f}, {1.0f, -1.0f, 4.0f, 1.0f}, {1.0f, 1.0f, 4.0f, 1.0f}, {-1.0f, 1.0f, 4.0f, 1.0f}};
  DrawWorldPolygon(square, 4, 0, 0, 0);
  // Four points give four lines, the last one closing the square, on top of the two already
  // recorded.
  EXPECT_EQ(draw.lines.size(), 6u);

  // A circle ahead: the d' points lie left and right, the d points ahead and behind.
  DrawWorldCircle({0.0f, 1.0f, 10.0f, 1.0f}, 2.0f, 0, 0);
  ASSERT_EQ(draw.ellipses.size(), 1u);
  EXPECT_NEAR(draw.ellipses[0][0], 640.0f, 1e-3f);
  // The radius of 2 at depth 10 is 0.2 in NDC, or 128 pixels. The height comes from the near and
  // far points, at y 1/8 and 1/12.
  EXPECT_NEAR(draw.ellipses[0][2], 640.0f * 0.2f, 1e-2f);
  EXPECT_GT(draw.ellipses[0][3], 0.0f);
  // At the camera's height the ellipse is flat: nothing.
  DrawWorldCircle({0.0f, 0.0f, 10.0f, 1.0f}, 2.0f, 0, 0);
  // Reaching behind the camera: nothing.
  DrawWorldCircle({0.0f, 1.0f, 1.0f, 1.0f}, 2.0f, 0, 0);
  // The last circle spans depths -1 to 3, so part of it has no valid projection.
  EXPECT_EQ(draw.ellipses.size(), 1u);
}

}  // namespace
