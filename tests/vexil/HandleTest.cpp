/*
 * Checks the handles that wrap display objects, then the text helpers. The handle tests advance
 * the player, wrap the fixture's root in a sprite handle and reach its children by name or depth.
 * Casting to another handle type keeps the object only when its kind fits, otherwise the result is
 * null. Null handles still accept calls and answer fixed values, so lookups can be chained without
 * a check at each step.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "vexil/DisplayObjectRef.h"
#include "vexil/TimelineFixture.h"

using namespace vexil;
using vexil_test::TimelineTest;

namespace {

using VexilHandles = TimelineTest;

TEST_F(VexilHandles, CastsKeepOnlyTheirKind) {
  player->Advance();
  SpriteRef r;
  r.Set(root);
  DisplayObjectRef kid = r.FindChild("kid");
  ASSERT_FALSE(kid.IsNull());
  EXPECT_TRUE(ButtonRef(kid).IsNull());
  EXPECT_FALSE(SpriteRef(kid).IsNull());
  ButtonRef b(r.FindChild("a"));
  EXPECT_FALSE(b.IsNull());
  b.SetEnabled(false);
  EXPECT_FALSE(b.IsEnabled());
  SpriteRef shape(SpriteRef(kid).GetChildAtDepth(-16383));
  EXPECT_TRUE(shape.IsNull());
  EXPECT_TRUE(shape.FindChild("kid").IsNull());
  EXPECT_TRUE(r.FindChild("never seen").IsNull());
  EXPECT_EQ(SpriteRef(kid).GetParent().Get(), root);
  EXPECT_TRUE(r.GetParent().IsNull());
}

TEST_F(VexilHandles, SpriteHandleDrivesTheTimeline) {
  player->Advance();
  SpriteRef r;
  r.Set(root);
  EXPECT_EQ(r.GetCurrentFrame(), 1);
  EXPECT_EQ(r.GetTotalFrames(), 5);
  // Stepping back from frame 1 wraps to the last frame, 5, and leaves the clip stopped.
  r.PrevFrame();
  EXPECT_EQ(r.GetCurrentFrame(), 5);
  EXPECT_FALSE(r.IsPlaying());
  EXPECT_TRUE(r.GotoLabel("lbl"));
  EXPECT_EQ(r.GetCurrentFrame(), 3);
  EXPECT_STREQ(r.GetLabelName(0), "lbl");
  SpriteRef c = r.CreateEmptyMovieClip("c", 7);
  EXPECT_EQ(r.GetChildAtDepth(7).Get(), c.Get());
  EXPECT_EQ(r.GetNamedChildCount(), 4u);  // kid, a, b, c
  c.RemoveMovieClip();
  EXPECT_TRUE(r.GetChildAtDepth(7).IsNull());
  TextRef t(r.FindChild("b"));
  ASSERT_FALSE(t.IsNull());
  // 1193046 is 0x123456, three different bytes, so swapped channels would show.
  t.SetTextColor(1193046);
  EXPECT_EQ(t.GetTextColor(), 1193046u);
  t.SetText("abc");
  EXPECT_EQ(t.GetTextLength(), 3u);
  EXPECT_STREQ(t.GetVariable(), "v");
}

TEST_F(VexilHandles, EmptyHandlesAnswerNeutralValues) {
  SpriteRef s;
  TextRef t;
  EXPECT_TRUE(s.IsNull());
  EXPECT_EQ(s.GetX(), 0.0f);
  EXPECT_EQ(s.GetAlpha(), 0.0f);
  EXPECT_FALSE(s.IsVisible());
  EXPECT_EQ(s.GetName(), nullptr);
  EXPECT_EQ(s.GetMatrix()[0], 1.0f);
  EXPECT_EQ(s.GetColorTransform().mul[0], 0);
  EXPECT_EQ(s.GetCurrentFrame(), 0);
  EXPECT_FALSE(s.LoadMovie("x", nullptr));
  EXPECT_FALSE(s.HitTestPoint(0, 0));
  // Calls with no result to compare: the test only needs them to return without crashing.
  s.SetX(5);
  s.GotoFrame(2);
  EXPECT_TRUE(s.CreateEmptyMovieClip("c", 1).IsNull());
  EXPECT_EQ(t.GetText(), nullptr);
  EXPECT_EQ(t.GetTextColor(), 0u);
  t.SetText("x");
}

TEST(VexilTextUtilities, PackAndUnpackUtf8) {
  struct Case {
    // The packed form holds the UTF-8 bytes with the first one highest: 0xE9 encodes as C3 A9,
    // giving 0xC3A9.
    uint32_t nCode, nPacked;
    int nBytes;
  } const kCases[] = {{0x41, 0x41, 1}, {0xE9, 0xC3A9, 2}, {0x20AC, 0xE282AC, 3}, {0x7FF, 0xDFBF, 2}};
  for (const Case& c : kCases) {
    EXPECT_EQ(PackUtf8(c.nCode), c.nPacked) << c.nCode;
    // Filled with ones so that the zero found after the last byte must have been written by the
    // call.
    char ac[4] = {1, 1, 1, 1};
    EXPECT_EQ(UnpackUtf8(c.nPacked, ac), c.nBytes);
    EXPECT_EQ(ac[c.nBytes], 0);
  }
  char ac[4] = {};
  UnpackUtf8(0xC3A9, ac);
  EXPECT_EQ(uint8_t(ac[0]), 0xC3);
  EXPECT_EQ(uint8_t(ac[1]), 0xA9);
  uint16_t au[2] = {9, 9};
  EXPECT_EQ(PutUtf16Unit(0x41, au, 2), 1);
  EXPECT_EQ(au[1], 0);
  EXPECT_EQ(PutUtf16Unit(0x41, au, 0), 0);
  bool b = false;
  EXPECT_EQ(ParseInteger("ff", 16, &b), 255);
  EXPECT_TRUE(b);
  // The leading digits still count, but the flag turns false because "x" is left over.
  EXPECT_EQ(ParseInteger("12x", 10, &b), 12);
  EXPECT_FALSE(b);
  EXPECT_EQ(ParseInteger("", 10, &b), 0);
  EXPECT_FALSE(b);
  EXPECT_DOUBLE_EQ(ParseNumber("1.5", &b), 1.5);
  EXPECT_TRUE(b);
}

}  // namespace
