/*
 * Checks the point, colour transform and rectangle helpers on plain structs, then their text
 * forms, which need the fixture's interpreter to make the names.
 */
#include <gtest/gtest.h>

#include "vexil/Geometry.h"
#include "vexil/PlayerFixture.h"
#include "vexil/builtin/InterpreterContext.h"

using namespace vexil;

TEST(VexilGeometry, PointLengthAndNormalize) {
  GeomPoint p{3, 4};
  EXPECT_FLOAT_EQ(PointLength(p), 5.0f);
  PointNormalize(p, 10);
  EXPECT_FLOAT_EQ(p.x, 6.0f);
  EXPECT_FLOAT_EQ(p.y, 8.0f);
  // A point of length 0 has no direction to scale, and dividing by that length would give NaN.
  GeomPoint zero;
  PointNormalize(zero, 10);
  EXPECT_EQ(zero.x, 0.0f);
}

TEST(VexilGeometry, RgbSetsTheOffsetsAndKeepsAlpha) {
  GeomColorTransform t;
  t.afMultiplier[3] = 0.5f;
  t.afOffset[3] = 7;
  // The colour goes into the offsets and its multipliers drop to 0, so nothing of the source
  // colour remains.
  ColorTransformSetRgb(t, 0x123456);
  EXPECT_EQ(t.afOffset[0], 0x12);
  EXPECT_EQ(t.afOffset[1], 0x34);
  EXPECT_EQ(t.afOffset[2], 0x56);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t.afMultiplier[i], 0.0f);
  EXPECT_EQ(t.afMultiplier[3], 0.5f);
  EXPECT_EQ(t.afOffset[3], 7.0f);
  EXPECT_EQ(ColorTransformRgb(t), 0x123456);
}

TEST(VexilGeometry, InflateGrowsBothSides) {
  GeomRect r{0, 0, 10, 10};
  // The amount counts on both sides: x is 0 - 1 = -1 and width is 10 + 2 * 1 = 12.
  RectInflate(r, 1, 2);
  EXPECT_EQ(r.x, -1.0f);
  EXPECT_EQ(r.y, -2.0f);
  EXPECT_EQ(r.width, 12.0f);
  EXPECT_EQ(r.height, 14.0f);
}

class VexilGeometryText : public vexil_test::PlayerTest {};

TEST_F(VexilGeometryText, TextForms) {
  InterpreterContext* c = sys->m_pInterpreter;
  EXPECT_STREQ(ColorTransformToName(c, GeomColorTransform())->Text(),
               "(redMultiplier=1, greenMultiplier=1, blueMultiplier=1, alphaMultiplier=1, redOffset=0, "
               "greenOffset=0, blueOffset=0, alphaOffset=0)");
  EXPECT_STREQ(RectToName(c, GeomRect{-1, -2, 12, 14.5f})->Text(), "( x = -1, y = -2, w = 12, h = 14.5 )");
  EXPECT_STREQ(PointToName(c, GeomPoint{3, 4})->Text(), "(x = 3, y = 4)");
}
