/*
 * Draws shapes, numbers and registered layout objects through a real renderer and reads back the
 * commands it recorded. Each draw call appends zero or more commands to a list, and the fixture's
 * helpers view a command by its kind to get at its points or text. Indices therefore depend on the
 * calls made before, until BeginFrame empties the list. The object tests first build a block of
 * bytes with the helpers from HudTestBlocks.h and register it, then draw by object number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "HudTestBlocks.h"
#include "core/math/ScreenSize.h"
#include "ui/VirtualScreen.h"
#include "ui/HudRenderer.h"

namespace {

using Vec2 = zylib::Vector2;
using namespace hudtest;

class HudShapesTest : public ::testing::Test {
protected:
  // A new renderer per test means command indices start at 0. The layout language has to match the
  // "EN" key under which the tests build their records.
  void SetUp() override {
    zylib::SetScreenSize(1280.0f, 720.0f);
    r = std::make_unique<COrv7HudRenderer>();
    r->Initialize();
    SetHudLayoutLanguage("EN");
  }
  void TearDown() override { r->Finalize(); }
  // Any kind other than lines is read as a polygon, so call this only for those two kinds; a text
  // or sprite command would be misread.
  uint32_t Count(uint32_t i) const {
    const HudCommandHeader* h = r->GetCommand(i);
    if (h->uKind == kHudCmdLines) return reinterpret_cast<const HudLinesCommand*>(h)->uCount;
    return reinterpret_cast<const HudPolygonCommand*>(h)->uCount;
  }
  // Points are stored as x, y pairs: point k is at [2 * k] and [2 * k + 1]. The same limit on
  // kinds holds as for Count.
  const float* Points(uint32_t i) const {
    const HudCommandHeader* h = r->GetCommand(i);
    if (h->uKind == kHudCmdLines) return HudCommandPoints(reinterpret_cast<const HudLinesCommand*>(h));
    return HudCommandPoints(reinterpret_cast<const HudPolygonCommand*>(h));
  }
  std::u16string Literal(uint32_t i) const {
    const auto* c = reinterpret_cast<const HudTextCommand*>(r->GetCommand(i));
    // The offset counts bytes from the start of the command, hence the byte pointer before the
    // cast to characters. The string must end in a zero, since its length is taken from that.
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const uint8_t*>(c) + c->uLiteralOffset);
  }
  const Vec2 zero{0, 0};
  std::unique_ptr<COrv7HudRenderer> r;
};

TEST_F(HudShapesTest, CirclePointCountFromRadius) {
  // A radius this small records no command at all, not an empty one.
  r->DrawCircle(zero, 0.3f, 0, 0, false, false, false);
  EXPECT_EQ(r->GetCommandCount(), 0u);
  r->DrawCircle({5, 5}, 100, 0, 0, false, false, false);
  ASSERT_EQ(r->GetCommandCount(), 1u);
  EXPECT_EQ(Count(0), 128u);
  // Closed: the last point is the first one again.
  EXPECT_NEAR(Points(0)[0], Points(0)[2 * 127], 1e-3);
  // The first point is at (0, r) from the centre: 5 + 100 = 105.
  EXPECT_NEAR(Points(0)[1], 105.0f, 1e-3);
}

TEST_F(HudShapesTest, DashedCircleRecordsEveryOtherSegment) {
  r->DrawCircle(zero, 2.0f, 0, 0, true, false, false);  // count 8: six steps, three dashes
  EXPECT_EQ(r->GetCommandCount(), 3u);
}

TEST_F(HudShapesTest, DiscIsOneTriangleList) {
  r->DrawDisc({10, 10}, 5, 0, 0);
  ASSERT_EQ(r->GetCommandCount(), 1u);
  EXPECT_EQ(r->GetCommand(0)->uKind, kHudCmdPolygon);
  // 48 triangles of three points each; no points are shared between them.
  EXPECT_EQ(Count(0), 144u);
  EXPECT_FLOAT_EQ(Points(0)[3], 15.0f);  // second point (0, r) + centre
}

TEST_F(HudShapesTest, ArcFractionAboveOneIsClamped) {
  // A fraction of 0.01 is too small to record anything. Above one, 3.0 gives the 128 points of a
  // full circle, twice the 64 of the half arc.
  r->DrawArc(zero, 10, 0, 0.01f, 0);
  EXPECT_EQ(r->GetCommandCount(), 0u);
  r->DrawArc(zero, 10, 0, 0.5f, 0);
  r->DrawArc(zero, 10, 0, 3.0f, 0);
  ASSERT_EQ(r->GetCommandCount(), 2u);
  EXPECT_EQ(Count(0), 64u);
  EXPECT_EQ(Count(1), 128u);
  EXPECT_FLOAT_EQ(Points(0)[1], -10.0f);  // starts at the top
}

TEST_F(HudShapesTest, RingSweepsAndEndsAtTheSweptAngle) {
  r->DrawRing(zero, 50, 0, 0, 90, 0, 0.0f, 0, false, false, false);
  EXPECT_EQ(r->GetCommandCount(), 0u);
  r->DrawRing(zero, 50, 0, 0, 90, 0, 0.5f, 0, false, false, false);
  ASSERT_EQ(r->GetCommandCount(), 1u);
  const uint32_t n = Count(0);
  const float x = Points(0)[2 * (n - 1)], y = Points(0)[2 * (n - 1) + 1];
  // Half of the 90 degree sweep is 45 degrees, 0.7853982 radians. Screen y grows downwards, so
  // atan2(x, -y) measures the angle clockwise from the top.
  EXPECT_NEAR(std::atan2(x, -y), 0.7853982f, 1e-4);
}

TEST_F(HudShapesTest, DashedRingOfFivePointsRecordsTwoPieces) {
  // Radius 50: 66 steps of 2pi/64; a sweep of 3.5 steps gives 5 points.
  const float end = 3.5f * 360.0f / 64.0f;
  r->DrawRing(zero, 50, 0, 0, end, 0, 1.0f, 0, true, false, false);
  // The points are at steps 0, 1, 2, 3 and 3.5. They bound four segments, and every other one is
  // recorded, which makes two.
  EXPECT_EQ(r->GetCommandCount(), 2u);
  r->BeginFrame();
  r->DrawRing(zero, 50, 8, 0, end, 0, 1.0f, 0, true, false, false);
  ASSERT_EQ(r->GetCommandCount(), 2u);
  EXPECT_EQ(r->GetCommand(0)->uKind, kHudCmdPolygon);
  // With a width of 8 each dash is a polygon of its own with two points at either end.
  EXPECT_EQ(Count(0), 4u);
  r->BeginFrame();
  r->DrawRing(zero, 50, 8, 0, end, 0, 1.0f, 0, false, false, false);
  ASSERT_EQ(r->GetCommandCount(), 1u);
  // Undashed, the five steps share one polygon with two points per step.
  EXPECT_EQ(Count(0), 10u);
}

TEST_F(HudShapesTest, DashedLineDashes) {
  r->DrawDashedLine({0, 0}, {10, 0}, 4, 0, 0);
  ASSERT_EQ(r->GetCommandCount(), 3u);
  // The period of 4 is half dash, half gap. The third dash runs from 8 to 10 and ends just at the
  // end of the line.
  const float expect[3][2] = {{0, 2}, {4, 6}, {8, 10}};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(Points(i)[0], expect[i][0]);
    EXPECT_FLOAT_EQ(Points(i)[2], expect[i][1]);
  }
  // A zero period or a line without length must return early, as neither gives a usable step.
  r->DrawDashedLine({0, 0}, {10, 0}, 0, 0, 0);
  r->DrawDashedLine({3, 3}, {3, 3}, 4, 0, 0);
  EXPECT_EQ(r->GetCommandCount(), 3u);
}

TEST_F(HudShapesTest, LongDashedLineStopsAtAFullList) {
  // This line would need ten million dashes. Drawing has to end when the list is full, without
  // writing past it.
  r->DrawDashedLine({0, 0}, {1e7f, 0}, 1, 0, 0);
  EXPECT_EQ(r->GetCommandCount(), COrv7HudRenderer::kMaxCommands);
}

TEST_F(HudShapesTest, SegmentedLineIsLimitedToThirtyTwo) {
  // The 40 is held to 32 steps, one unit each on this line. The second call, with 1, records
  // nothing, so command 0 is the only one.
  r->DrawSegmentedLine({0, 0}, {32, 0}, 40, 0, 0, false);
  r->DrawSegmentedLine({0, 0}, {32, 0}, 1, 0, 0, false);
  ASSERT_EQ(r->GetCommandCount(), 1u);
  EXPECT_EQ(Count(0), 32u);
  EXPECT_FLOAT_EQ(Points(0)[2 * 31], 31.0f);  // the last segment 31/32 .. 32/32
  EXPECT_FLOAT_EQ(Points(0)[2 * 30], 30.0f);
}

TEST_F(HudShapesTest, BezierFractionOutsideItsRangeDrawsNothing) {
  const Vec2 a{0, 0}, b{10, 0}, c{20, 10}, d{30, 10};
  // Fractions of 0 and 1.5 are both refused. Unlike the arc, a value above one is not clamped.
  r->DrawBezier(a, b, c, d, 10, 0, 0, 0.0f, 0);
  r->DrawBezier(a, b, c, d, 10, 0, 0, 1.5f, 0);
  EXPECT_EQ(r->GetCommandCount(), 0u);
  r->DrawBezier(a, b, c, d, 10, 0, 0, 1.0f, 0);
  EXPECT_EQ(r->GetCommandCount(), 10u);
  r->BeginFrame();
  r->DrawBezier(a, b, c, d, 10, 0, 0, 1.0f, 1);
  // The last argument of 1 keeps every other one of the ten segments.
  EXPECT_EQ(r->GetCommandCount(), 5u);
}

TEST_F(HudShapesTest, GlowLineAddsATranslucentBand) {
  const Vec2 p[2] = {{0, 0}, {10, 0}};
  r->DrawGlowLine(p, 0xFF112233, 0, zero, false);
  ASSERT_EQ(r->GetCommandCount(), 2u);
  // The band keeps the colour and takes 0.3 of the alpha: 255 * 0.3 = 76.5, cut to 76 or 0x4C.
  EXPECT_EQ(r->GetCommand(1)->uColour, 0x4C112233u);
  EXPECT_FLOAT_EQ(Points(1)[1], -2.0f);
  // Without length there is no direction for a band, so this call adds one command instead of two.
  const Vec2 q[2] = {{5, 5}, {5, 5}};
  r->DrawGlowLine(q, 0xFF112233, 0, zero, false);
  EXPECT_EQ(r->GetCommandCount(), 3u);
}

TEST_F(HudShapesTest, ArrowHeadAndPolyline) {
  r->DrawArrowHead({0, 0}, {10, 0}, 0, 0, zero, 0, 2, 90, 1.0f, false);
  ASSERT_EQ(r->GetCommandCount(), 1u);
  EXPECT_EQ(r->GetCommand(0)->uKind, kHudCmdPolygon);
  EXPECT_FLOAT_EQ(Points(0)[2], 10.0f);  // the tip
  const Vec2 p[3] = {{0, 0}, {10, 0}, {10, 10}};
  r->DrawArrowPolyline(p, 3, 0, 1.0f, 0, zero, false, false, 3);
  EXPECT_EQ(r->GetCommandCount(), 4u);  // the polyline and two arrowheads
  // A single point has no segment, so neither line nor arrowhead is recorded.
  r->DrawArrowPolyline(p, 1, 0, 1.0f, 0, zero, false, false, 3);
  EXPECT_EQ(r->GetCommandCount(), 4u);
}

TEST_F(HudShapesTest, NumbersArePadded) {
  // The fourth argument picks the padding up to the width of 3: 1 for zeros, 0 for spaces.
  r->DrawNumber(7, 3, 0, 1, zero, 0, 0, false, false);
  r->DrawNumber(7, 3, 0, 0, zero, 0, 0, false, false);
  ASSERT_EQ(r->GetCommandCount(), 2u);
  EXPECT_EQ(Literal(0), u"007");
  EXPECT_EQ(Literal(1), u"  7");
}

TEST_F(HudShapesTest, ObjectItemsFollowTheModes) {
  const Bytes rec = Record({{"EN",
                             {LinesItem(0x11223344, 5, {{0, 0}, {1, 1}}), TextItem(9, 10, 10),
                              RingItem(50, 0, 0, 3.5f * 360.0f / 64.0f, 1.0f), SpriteItem(0, 0, 0)}}});
  const Bytes hud = HudBlock({{20, rec}});
  r->GetDrawObjects().Register(hud.data(), static_cast<uint32_t>(hud.size()), nullptr);
  r->DrawObject(20, zero, nullptr, 0, {1, 1}, 1.0f, nullptr, 1, 1);
  ASSERT_EQ(r->GetCommandCount(), 5u);  // lines, text, two dashed ring pieces, sprite
  const auto* lines = reinterpret_cast<const HudLinesCommand*>(r->GetCommand(0));
  EXPECT_EQ(lines->uConvert, 1u);
  // The item's colour has its top byte moved to the bottom: 0x11 leaves the front of 0x11223344
  // and ends up last.
  EXPECT_EQ(lines->h.uColour, 0x22334411u);
  EXPECT_EQ(lines->h.uFlags, 5u);
  const auto* text = reinterpret_cast<const HudTextCommand*>(r->GetCommand(1));
  EXPECT_EQ(text->uTextId, 9u);
  EXPECT_EQ(text->bScaleWithScreen, 1);
  EXPECT_EQ(r->GetCommand(4)->uKind, kHudCmdSprite);
  // Overrides and missing objects.
  r->BeginFrame();
  const uint32_t colour = 0xFFFFFFFF;
  r->DrawObject(20, zero, &colour, 0, {1, 1}, 1.0f, nullptr, 0, 0);
  // With both modes 0 the ring is one solid piece, so there is one command fewer than before.
  EXPECT_EQ(r->GetCommandCount(), 4u);
  EXPECT_EQ(r->GetCommand(0)->uColour, colour);
  // Object 21 was not registered and 600 is far beyond the registered one; both are ignored.
  r->DrawObject(21, zero, nullptr, 0, {1, 1}, 1.0f, nullptr, 0, 0);
  r->DrawObject(600, zero, nullptr, 0, {1, 1}, 1.0f, nullptr, 0, 0);
  EXPECT_EQ(r->GetCommandCount(), 4u);
}

// Mode 1 at place mode 0 takes the offset as pixels (a projected position): on a 1920 x 1080
// screen the item's points grow by 1.5 about it, and the offset is not converted again.
TEST_F(HudShapesTest, APixelOffsetIsNotConvertedAgain) {
  zylib::SetScreenSize(1920.0f, 1080.0f);
  const Bytes rec = Record({{"EN", {LinesItem(0x11223344, 5, {{0, -10}, {10, 0}})}}});
  const Bytes hud = HudBlock({{20, rec}});
  r->GetDrawObjects().Register(hud.data(), static_cast<uint32_t>(hud.size()), nullptr);
  r->DrawObject(20, {960, 540}, nullptr, 0, {1, 1}, 1.0f, nullptr, 1, 0);
  r->DrawObject(20, {640, 360}, nullptr, 0, {1, 1}, 1.0f, nullptr, 1, 1);
  ASSERT_EQ(r->GetCommandCount(), 2u);
  const auto* pixels = reinterpret_cast<const HudLinesCommand*>(r->GetCommand(0));
  EXPECT_EQ(pixels->uConvert, 0u);
  const float* p = Points(0);
  EXPECT_FLOAT_EQ(p[0], 960.0f);
  // The scale is 1920 / 1280 = 1.5, so the item's y of -10 becomes -15 and 540 - 15 = 525. The
  // offset itself is used as it is.
  EXPECT_FLOAT_EQ(p[1], 525.0f);
  EXPECT_FLOAT_EQ(p[2], 975.0f);
  EXPECT_FLOAT_EQ(p[3], 540.0f);
  // The virtual placement lands on the same pixels once converted.
  const auto* virt = reinterpret_cast<const HudLinesCommand*>(r->GetCommand(1));
  EXPECT_EQ(virt->uConvert, 1u);
  // The point is stored as 640 + 10 = 650 and converted later: 650 * 1.5 = 975.
  EXPECT_FLOAT_EQ(VirtualToScreenX(Points(1)[2]), 975.0f);
  EXPECT_FLOAT_EQ(VirtualToScreenY(Points(1)[1]), 525.0f);
  // TearDown does not touch the screen size, so the test sets it back itself.
  zylib::SetScreenSize(1280.0f, 720.0f);
}

TEST_F(HudShapesTest, ItemOperations) {
  const Bytes rec = Record({{"EN", {SpriteItem(0, 100, 50, 20, 40), TextItem(3, 5, 5)}}});
  const Bytes hud = HudBlock({{30, rec}});
  r->GetDrawObjects().Register(hud.data(), static_cast<uint32_t>(hud.size()), nullptr);
  r->DrawBarItemV(30, 0, 0.5f, zero, nullptr, 0, {1, 1}, 1.0f, nullptr, false, false);
  ASSERT_EQ(r->GetCommandCount(), 1u);
  const auto* s = reinterpret_cast<const HudSpriteCommand*>(r->GetCommand(0));
  // The bar cuts the source rectangle and the drawn size by the same fraction, so the picture is
  // cropped and not squeezed: 16 to 8 in the source, 40 to 20 on screen.
  EXPECT_EQ(s->anRect[3], 8);
  EXPECT_FLOAT_EQ(s->afSize[1], 20.0f);
  EXPECT_FLOAT_EQ(s->afPosition[0], 100.0f);
  r->DrawBarItemH(30, 0.25f, zero, nullptr, 0, {1, 1}, 1.0f, nullptr, false, false);
  s = reinterpret_cast<const HudSpriteCommand*>(r->GetCommand(1));
  // The horizontal bar does the same to the widths: 16 to 4 and 20 to 5.
  EXPECT_EQ(s->anRect[2], 4);
  EXPECT_FLOAT_EQ(s->afSize[0], 5.0f);
  r->DrawNumberItem(42, 0, 30, 0, zero, nullptr, nullptr, false, false);
  ASSERT_EQ(r->GetCommandCount(), 3u);
  EXPECT_EQ(Literal(2), u"42");
  // An unregistered object, a null sprite item and a null text item each record nothing.
  r->DrawNumberItem(42, 0, 31, 0, zero, nullptr, nullptr, false, false);
  r->DrawSpriteItem(30, nullptr, zero, nullptr, 0, {1, 1}, 1.0f, nullptr, false, false);
  r->DrawTextItem(nullptr, u"x", zero, nullptr, nullptr, nullptr, 0, -1, false, false);
  EXPECT_EQ(r->GetCommandCount(), 3u);
}

}  // namespace
