/*
 * Checks how the 1280 by 720 layout is scaled evenly and centred in screens of other shapes. The
 * mapping reads the global screen size, which must be set before each conversion.
 */
#include "ui/VirtualScreen.h"

#include <gtest/gtest.h>

#include "core/math/ScreenSize.h"

namespace {

struct FitCase {
  float w, h;
  float x0, y0;  // VirtualToScreen of (0, 0)
  float x1, y1;  // VirtualToScreen of (1280, 720)
  float uniform;  // ScaleUniform(720)
  float wide;
};

TEST(VirtualScreen, FitsTheLayoutIntoTheScreen) {
  // The scale is the smaller of w / 1280 and h / 720, and the spare room is split between both
  // sides. For 2560 x 720 the scale is 1, the left bar is (2560 - 1280) / 2 = 640, and the wide
  // factor is 2560 / 1280 = 2.
  const FitCase cases[] = {
      {1280, 720, 0, 0, 1280, 720, 720, 1},          // 16:9
      {2560, 720, 640, 0, 1920, 720, 720, 2},        // wider: pillar-boxed
      {1280, 1024, 0, 152, 1280, 872, 720, 1},       // taller: letter-boxed
      {1920, 1080, 0, 0, 1920, 1080, 1080, 1},
  };
  for (const FitCase& c : cases) {
    zylib::SetScreenSize(c.w, c.h);
    const zylib::Vector2 a = VirtualToScreenPoint({0, 0});
    const zylib::Vector2 b = VirtualToScreenPoint({1280, 720});
    EXPECT_FLOAT_EQ(a.x, c.x0) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(a.y, c.y0) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(b.x, c.x1) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(b.y, c.y1) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(ScaleUniform(720), c.uniform) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(HudWideScale(), c.wide) << c.w << "x" << c.h;
    // A size is scaled without the bar offset that a point gets.
    const zylib::Vector2 s = VirtualToScreenSize({1280, 720});
    EXPECT_FLOAT_EQ(s.x, c.x1 - c.x0);
    EXPECT_FLOAT_EQ(s.y, c.y1 - c.y0);
  }
  // A zero screen must not make the wide factor 0 / 0; it falls back to 1.
  zylib::SetScreenSize(0, 0);
  EXPECT_FLOAT_EQ(HudWideScale(), 1.0f);
  EXPECT_FLOAT_EQ(ScaleX(100), 0.0f);
}

}  // namespace
