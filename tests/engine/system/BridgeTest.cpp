#include "engine/system/TextBridge.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/math/Locator.h"
#include "core/math/Rotation.h"

using namespace zylib;

TEST(BridgeTest, Utf8AndUtf16Conversions) {
  const char in[] = "A\xC3\xA9\xE3\x81\x82";  // A, e-acute, hiragana a
  char16_t wide[8];
  EXPECT_EQ(Utf8Decode(wide, sizeof(wide), in, sizeof(in) - 1), 6u);
  EXPECT_EQ(wide[0], u'A');
  EXPECT_EQ(wide[1], 0xE9);
  EXPECT_EQ(wide[2], 0x3042);
  EXPECT_EQ(wide[3], 0);
  char back[16];
  EXPECT_EQ(Utf16ToUtf8(back, sizeof(back), wide, 6), 6u);
  EXPECT_EQ(std::memcmp(back, in, 6), 0);
  // Bounded: a two-unit output takes two characters and no terminator.
  char16_t tiny[2] = {1, 1};
  EXPECT_EQ(Utf8Decode(tiny, sizeof(tiny), in, sizeof(in) - 1), 4u);
  // A stray continuation byte ends the conversion.
  EXPECT_EQ(Utf8Decode(wide, sizeof(wide), "a\x80z", 3), 2u);
  // A unit with high byte 0xFF counts as its low byte plus 32.
  const char16_t full[] = {0xFF01};
  EXPECT_EQ(Utf16ToUtf8(back, sizeof(back), full, 2), 1u);
  EXPECT_EQ(back[0], '!');
  const char16_t swapped[] = {0x4100};  // 'A' high byte first
  EXPECT_EQ(Utf16ToUtf8Swapped(back, sizeof(back), swapped, 2), 1u);
  EXPECT_EQ(back[0], 'A');
  struct Len { const char* s; size_t n; int32_t len; } lens[] = {
      {"a", 1, 1}, {"\xC3\xA9", 2, 2}, {"\xE3\x81\x82", 3, 3}, {"\xC3", 1, 0}, {"\x80", 1, 0}, {"\xF0\x9F\x98\x80", 4, 0}};
  for (auto& l : lens) EXPECT_EQ(Utf8SequenceLength(l.s, l.n), l.len);
}

TEST(CurveTest, KeyframeTangentAndVectorAngle) {
  const Vector4 p0{0, 0, 0, 1}, p1{3, 0, 0, 1}, v{3, 0, 0, 0};
  Vector4 out;
  KeyframeTangent(&out, 0.5f, 0.0f, 1.0f, p0, p1, v, v);  // straight line at constant speed
  EXPECT_NEAR(out.x, 3.0f, 1e-5f);
  EXPECT_EQ(out.w, 0.0f);
  KeyframeTangent(&out, 0.0f, 0.0f, 1.0f, p0, p1, v, v);  // u = 0: the start velocity, normalised
  EXPECT_NEAR(out.x, 1.0f, 1e-6f);
  KeyframeTangent(&out, 5.0f, 1.0f, 1.0f, p0, p1, Vector4{0, 0, 0, 0}, v);  // no span, tiny velocity
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_NEAR(CalcVectorAngle(Vector4{2, 0, 0, 0}, Vector4{0, 0, 5, 0}), 1.5707964f, 1e-6f);
  EXPECT_NEAR(CalcVectorAngle(Vector4{0, 0, 0, 0}, Vector4{0, 0, 5, 0}), 1.5707964f, 1e-6f);
}
