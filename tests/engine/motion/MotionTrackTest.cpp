/*
 * Checks the number conversions and quaternion decoders behind motion keys, then the pose blending
 * that works on decoded transforms. The decoder tests build keys bit by bit, so they also pin down
 * the field order and byte order. The blend tests fill the output with marker values to show which
 * nodes were written.
 */
#include "engine/motion/MotionTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/motion/LocalTransform.h"
#include "engine/motion/PoseBlend.h"

using namespace ORV;
using zylib::Vector4;

// Exponent 31 is an ordinary exponent here, not infinity or NaN as in IEEE halves: 0x7C00 is 2^16
// = 65536, and 0x7FFF is 65536 * (1 + 1023/1024) = 131008.
TEST(MotionTrackTest, HalfToFloat) {
  const struct {
    uint16_t h;
    float f;
  } cases[] = {{0x7C00, 65536.0f}, {0x0001, std::ldexp(1.0f, -24)}, {0x0200, std::ldexp(1.0f, -15)},
               {0x3C00, 1.0f},     {0xC000, -2.0f},                 {0x7FFF, 131008.0f}};
  for (const auto& c : cases) EXPECT_EQ(HalfToFloat(c.h), c.f) << std::hex << c.h;
  EXPECT_EQ(HalfToFloat(0x8000), 0.0f);
  // Negative zero compares equal to zero, so the sign needs a check of its own.
  EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
}

// Values past the range, infinities included, saturate at 0x7FFF or 0xFFFF. 70000 is 65536 * (1 +
// 69.75/1024), which rounds to mantissa 70 = 0x46.
TEST(MotionTrackTest, FloatToHalf) {
  const struct {
    float f;
    uint16_t h;
  } cases[] = {{1e-30f, 0x0000}, {200000.0f, 0x7FFF}, {70000.0f, 0x7C46}, {1.0f, 0x3C00},
               {-2.0f, 0xC000},  {INFINITY, 0x7FFF},  {-INFINITY, 0xFFFF}, {std::ldexp(1.0f, -24), 0x0001}};
  for (const auto& c : cases) EXPECT_EQ(FloatToHalf(c.f), c.h) << c.f;
  // Every seventh bit pattern must survive the round trip exactly, subnormals and exponent 31
  // among them.
  for (uint32_t h = 0; h < 0x10000; h += 7) EXPECT_EQ(FloatToHalf(HalfToFloat(static_cast<uint16_t>(h))), h);
}

TEST(MotionTrackTest, Packed64Fields) {
  auto key = [](uint64_t field, uint64_t slot) {
    // Three 20-bit fields sit above a 2-bit slot that names the component left out and rebuilt
    // from the others.
    const uint64_t v = field << 42 | field << 22 | field << 2 | slot;
    uint8_t b[8];
    std::memcpy(b, &v, 8);
    Vector4 q;
    DecodeQuatPacked64(b, &q);
    return q;
  };
  Vector4 q = key(0x7FFFF, 3);
  // Zero has no code of its own: 0x7FFFF and 0x80000 decode to either side of it, unevenly, so the
  // tolerance is far below one step.
  EXPECT_NEAR(q.x, -7.16497e-7f, 1e-11f);
  EXPECT_NEAR(q.z, -7.16497e-7f, 1e-11f);
  EXPECT_NEAR(q.w, 1.0f, 1e-6f);
  q = key(0x80000, 0);
  EXPECT_NEAR(q.x, 1.0f, 1e-6f);
  EXPECT_NEAR(q.y, 6.32203e-7f, 1e-11f);
  EXPECT_NEAR(q.w, 6.32203e-7f, 1e-11f);
}

TEST(MotionTrackTest, Packed32And48) {
  const uint8_t k32[4] = {3, 0, 0, 0};
  Vector4 q;
  DecodeQuatPacked32(k32, &q);
  EXPECT_NEAR(q.x, -0.70710678f, 1e-5f);
  EXPECT_NEAR(q.z, -0.70710678f, 1e-5f);
  // All three fields are at their lowest, about -0.7071, so their squares sum to 1.5. The root of
  // 1 - 1.5 gives NaN, which is passed on.
  EXPECT_TRUE(std::isnan(q.w));
  // Big-endian 48 bits: every field at its midpoint 0x4000, slot 1.
  const uint64_t v = uint64_t{0x4000} << 32 | uint64_t{0x4000} << 17 | uint64_t{0x4000} << 2 | 1;
  uint8_t k48[6];
  // The shift runs from 40 down to 0, so the first byte holds the highest bits.
  for (int i = 0; i < 6; ++i) k48[i] = static_cast<uint8_t>(v >> (40 - 8 * i));
  DecodeQuatPacked48(k48, &q);
  EXPECT_NEAR(q.y, 1.0f, 1e-4f);
  EXPECT_NEAR(q.x, 0.0f, 1e-4f);
  EXPECT_NEAR(q.w, 0.0f, 1e-4f);
}

TEST(MotionTrackTest, EulerAppliesXThenYThenZ) {
  const float a[3] = {0.0f, 0.0f, 1.5707964f};
  Vector4 q;
  MotionEulerToQuaternion(a, &q);
  EXPECT_NEAR(q.z, 0.70710678f, 1e-6f);
  EXPECT_NEAR(q.w, 0.70710678f, 1e-6f);
  const float s[3] = {0.25f, 0.5f, 0.0f};
  const float c[3] = {s[0], s[1], s[2]};
  DecodeQuatSmallest3(c, 2, &q);
  EXPECT_FLOAT_EQ(q.x, 0.25f);
  EXPECT_FLOAT_EQ(q.y, 0.5f);
  // Slot 2 rebuilds z from 1 - (0.0625 + 0.25), and the third stored value goes to w.
  EXPECT_NEAR(q.z, std::sqrt(1.0f - 0.3125f), 1e-6f);
  EXPECT_FLOAT_EQ(q.w, 0.0f);
}

TEST(PoseBlendTest, FiveNodesGroupAndTail) {
  LocalTransform a[6], b[6], out[6];
  for (int i = 0; i < 6; ++i) {
    a[i] = {{0, 0, 0, 1}, {float(i), 0, 0, 7}};
    b[i] = {{0, 0, 1, 0}, {float(i) + 2, 4, 0, 3}};
    // Markers: the blend covers five nodes, so the sixth must keep its 9s.
    out[i] = {{9, 9, 9, 9}, {9, 9, 9, 9}};
  }
  BlendPoses(a, b, out, 5, 0.5f);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(out[i].vTranslation.x, float(i) + 1) << i;
    EXPECT_FLOAT_EQ(out[i].vTranslation.y, 2.0f);
    EXPECT_EQ(out[i].vTranslation.w, 1.0f);
    // Halfway between no turn and a half turn about z is a quarter turn, with z = sin 45°.
    EXPECT_NEAR(out[i].qRotation.z, 0.70710678f, 1e-6f);
  }
  EXPECT_EQ(out[5].vTranslation.x, 9.0f);

  BlendPoses(a, a, a, 5, 0.3f);  // with itself, in place
  EXPECT_FLOAT_EQ(a[4].vTranslation.x, 4.0f);
  EXPECT_EQ(a[4].vTranslation.w, 1.0f);
  EXPECT_NEAR(a[4].qRotation.w, 1.0f, 1e-6f);

  const float f[5] = {1, 1, 1, 1, 0};
  // The weight 1 is scaled by each node's factor: node 0 reaches the second pose (x = 0), while
  // node 4 stays at the first (4 + 2 = 6).
  BlendPosesMasked(b, a, out, 5, 1.0f, f);
  EXPECT_FLOAT_EQ(out[0].vTranslation.x, 0.0f);
  EXPECT_FLOAT_EQ(out[4].vTranslation.x, 6.0f);  // factor 0: the first pose
  // With a count of 0 nothing is written, so node 4 keeps 6 rather than becoming 5.
  BlendPoses(a, b, out, 0, 0.5f);
  EXPECT_FLOAT_EQ(out[4].vTranslation.x, 6.0f);
}

TEST(PoseBlendTest, NormalizeSpecialValues) {
  float zero[4] = {0, 0, 0, 0}, two[4] = {2, 0, 0, 0}, inf[4] = {INFINITY, 0, 1, 0};
  NormalizeQuaternion(zero);
  NormalizeQuaternion(two);
  NormalizeQuaternion(inf);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(zero[i], 0.0f);
    EXPECT_EQ(two[i], i == 0 ? 1.0f : 0.0f);
    // NaN is not equal to itself, so the bits are compared.
    uint32_t bits;
    std::memcpy(&bits, &inf[i], 4);
    EXPECT_EQ(bits, 0x7FC00000u);
  }
}
