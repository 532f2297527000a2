// Keyed curves, atlas frames, distance fades, the random source and the down-axis rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "effector/EffectCurves.h"
#include "effector/EffectRandom.h"

using namespace Effector;

namespace {

// Keys not listed stay 0, in values and positions alike, because the curve starts
// value-initialised. The tests therefore list all sixteen positions where a trailing 0 would break
// the rising order, and park the unused ones at 255. More than sixteen numbers would write past
// the arrays.
SKeyCurve Curve(std::initializer_list<int> v, std::initializer_list<int> t) {
  SKeyCurve c{};
  int i = 0;
  for (int x : v) c.v[i++] = static_cast<uint8_t>(x);
  i = 0;
  for (int x : t) c.t[i++] = static_cast<uint8_t>(x);
  return c;
}

}  // namespace

TEST(KeyCurve, TwoKeyLineAndSegments) {
  SKeyCurve c = Curve({0, 255}, {0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255});
  EXPECT_FLOAT_EQ(EvalKeyCurve(c, 0.0f, 2.0f), 0.0f);
  // Time 1 of 2 is halfway between position 0 and 255, so the value is half of 255, scaled to 0 to
  // 1.
  EXPECT_FLOAT_EQ(EvalKeyCurve(c, 1.0f, 2.0f), 0.5f);
  EXPECT_FLOAT_EQ(EvalKeyCurve(c, 2.0f, 2.0f), 1.0f);
  // Below t[0] the first segment's line goes on.
  SKeyCurve d = Curve({51, 102}, {51, 102, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255});
  // Values equal positions on this curve, so the line through (51, 51) and (102, 102) reaches 0 at
  // position 0. Holding the first key instead would give 0.2.
  EXPECT_NEAR(EvalKeyCurve(d, 0.0f, 1.0f), 0.0f, 1e-6f);
}

TEST(KeyCurve, PastTheLastKeyIsZeroAndEqualKeysStep) {
  SKeyCurve c{};
  // The values are flat at 200, so a result of 0 can only mean that the position lay past the last
  // key, not that two keys were blended.
  for (int i = 0; i < 16; ++i) {
    c.v[i] = 200;
    c.t[i] = static_cast<uint8_t>(i * 13);
  }
  c.t[15] = 200;
  // pos = 220 lies past the last key.
  EXPECT_EQ(EvalKeyCurve(c, 220.5f / 254.99998f, 1.0f), 0.0f);
  // Position 76.5 lies between the keys at 65 and 78, which both hold 200.
  EXPECT_FLOAT_EQ(EvalKeyCurve(c, 0.3f, 1.0f), 200.0f / 255.0f);
  SKeyCurve e = Curve({60, 90}, {10, 10, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255});
  // Keys 0 and 1 share a position: below it the value is key 0's.
  EXPECT_FLOAT_EQ(EvalKeyCurve(e, 5.5f / 254.99998f, 1.0f), 60.0f / 255.0f);
}

TEST(KeyCurve, ZeroRangeGivesTheFirstKeyNeverNaN) {
  SKeyCurve c = Curve({77, 255}, {0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255});
  // Dividing by the range would give NaN for 0 / 0 and an infinity for the others; all three must
  // give key 0's value, 77.
  for (float x : {0.0f, 1.0f, -3.0f}) {
    const float f = EvalKeyCurve(c, x, 0.0f);
    EXPECT_FALSE(std::isnan(f));
    EXPECT_FLOAT_EQ(f, 77.0f / 255.0f);
  }
  // This quotient overflows a float to infinity. Only the absence of NaN is asked for, not a
  // particular value.
  EXPECT_FALSE(std::isnan(EvalKeyCurve(c, 1e30f, 1e-30f)));
}

// Mode 1 fades out at the far range, mode 2 fades in at the near one, mode 3 does both, mode 0 is
// always 1 and the other modes tried give 0. The widths are half widths: the near ramp runs from
// 50 to 150 and the far one from 900 to 1100, with 0.5 at the ranges themselves.
TEST(DistanceFadeTest, ModesAtTheirRanges) {
  struct Case {
    int mode;
    float d, want;
  };
  const Case cases[] = {{3, 40, 0},   {3, 100, 0.5f}, {3, 500, 1},    {3, 1000, 0.5f}, {3, 1200, 0},
                        {0, 5000, 1}, {1, 900, 1},    {1, 1100, 0},   {2, 50, 0},      {2, 150, 1},
                        {4, 500, 0},  {-1, 500, 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(DistanceFade(c.mode, 100, 50, 1000, 100, c.d), c.want) << c.mode << " " << c.d;
  // Read from a definition: mode byte 6, floats at 16 to 28.
  uint8_t def[352] = {};
  def[6] = 3;
  const float f[4] = {100, 50, 1000, 100};
  std::memcpy(def + 16, f, 16);
  EXPECT_FLOAT_EQ(DistanceFade(def, 1000), 0.5f);
}

// A half width of 0 leaves a ramp of no length, which must not turn into 0 / 0. The near step
// counts its own range as inside: 99 gives 0 and 100 gives 1.
TEST(DistanceFadeTest, ZeroHalfWidthIsAStep) {
  EXPECT_EQ(DistanceFade(1, 0, 0, 1000, 0, 999), 1.0f);
  EXPECT_EQ(DistanceFade(1, 0, 0, 1000, 0, 1001), 0.0f);
  EXPECT_EQ(DistanceFade(2, 100, 0, 0, 0, 99), 0.0f);
  EXPECT_EQ(DistanceFade(2, 100, 0, 0, 0, 100), 1.0f);
  EXPECT_FALSE(std::isnan(DistanceFade(3, 100, 0, 1000, 0, 1000)));
}

TEST(Atlas, FramesRunAlongRowsAndWrap) {
  STextureAnimation d{};
  // The strip starts in the last 64-texel column of a 2048 page, so frame 1 already has to wrap to
  // the next row.
  d.uOrigin = 1984;
  d.vOrigin = 256;
  d.width = 64;
  d.height = 32;
  d.frameCount0 = 8;
  d.animated0 = 1;
  d.uOrigin2 = 100;
  d.vOrigin2 = 50;
  d.width2 = 10;
  d.height2 = 20;
  float p[4], s[4];
  AtlasFrameRects(d, 0, 0.5f, p, s);
  // Frames advance at 30 a second: 0.5 s is frame 15, and 15 modulo 8 is 7. Then u = 1984 + 7 * 64
  // = 2432, which wraps to 384, one row of 32 further down.
  EXPECT_FLOAT_EQ(p[0] * 2048, 384);
  EXPECT_FLOAT_EQ(p[1] * 2048, 256 + 32);
  EXPECT_FLOAT_EQ(p[2] * 2048, 64);
  EXPECT_FLOAT_EQ(s[0] * 2048, 100);  // not animated
  EXPECT_FLOAT_EQ(s[3] * 2048, 20);
  d.uOrigin = 600;  // a 512 page: the strip starts in the right half
  AtlasFrameRects(d, 1, 0.1f, p, s);
  // 0.1 s is frame 3, so u is 792 texels; it is not brought back into the 512 page.
  EXPECT_FLOAT_EQ(p[0] * 512, 600 + 3 * 64);
  d.uOrigin = 1984;
  float idx[4];
  AtlasFrameIndices(d, 0.5f, idx);
  EXPECT_FLOAT_EQ(idx[0], 7);
  EXPECT_FLOAT_EQ(idx[1], 8);
  EXPECT_FLOAT_EQ(idx[2], 0);
  int32_t u, v;
  EXPECT_EQ(AtlasFrameTexel(d, 7, &u, &v), 256);
  EXPECT_EQ(u, 384);
  EXPECT_EQ(v, 288);
  // A frame count of 0 stays on the first frame.
  d.frameCount0 = 0;
  // There is no count to take a modulo by, so even 3 s, which would be frame 90, keeps the origin.
  AtlasFrameRects(d, 0, 3.0f, p, s);
  EXPECT_FLOAT_EQ(p[0] * 2048, 1984);
  // The fields are little-endian: 0xC0, 0x07 is 0x07C0 = 1984 and 0, 1 is 256. The last of the 22
  // bytes is shaderParamB.
  uint8_t bytes[22] = {0xC0, 0x07, 0, 1, 64, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 1, 0, 0, 3, 4};
  const STextureAnimation r = ReadTextureAnimation(bytes);
  EXPECT_EQ(r.uOrigin, 1984);
  EXPECT_EQ(r.vOrigin, 256);
  EXPECT_EQ(r.shaderParamB, 4);
  uint8_t blk[52] = {};
  blk[48] = 2;
  EXPECT_FLOAT_EQ(BlendWeight(blk), 0.5f);
}

// The outputs are 15-bit integers divided by 32768, a power of two, so the floats are exact and
// can be compared with EXPECT_EQ. The seed left by Init is the raw number behind table value 0,
// and the draws continue from it.
TEST(EffectRandomTest, InitMatchesTheGoldenTable) {
  EffectRandom r;
  r.Init();
  const uint32_t kFirst[] = {25628, 27564, 6296, 30941, 16677, 12923};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.GetTableValue(i), static_cast<float>(kFirst[i]) / 32768.0f) << i;
  EXPECT_EQ(r.GetTableValue(6399), 27731.0f / 32768.0f);
  EXPECT_EQ(r.GetSeed(), 25628u);
  EXPECT_EQ(r.GetBasis(1).y, 1.0f);
  const uint32_t kNext[] = {10323, 8693, 21115};
  for (uint32_t n : kNext) EXPECT_EQ(r.Next(), static_cast<float>(n) / 32768.0f);
}

TEST(EffectRandomTest, PositionCellsWrap) {
  EffectRandom r;
  r.Init();
  // Cells are 1638.4 units wide, 80 across the span from -65536 to 65536. The upper edge is
  // therefore cell 80, which wraps to cell 0, the same as the lower edge.
  EXPECT_EQ(r.PositionValue(65536, 65536), r.GetTableValue(0));
  EXPECT_EQ(r.PositionValue(-65536, -65536), r.GetTableValue(0));
  EXPECT_EQ(r.PositionValue(-65536 + 3 * 1638.4f + 1, -65536 + 7 * 1638.4f + 100), 18063.0f / 32768.0f);
  // Converting NaN or infinity to an integer cell is undefined in C++, so such positions have to
  // be caught first; they give 0.
  EXPECT_EQ(r.PositionValue(NAN, 0), 0.0f);
  EXPECT_EQ(r.PositionValue(INFINITY, 0), 0.0f);
  // Table value 0 is about 0.782; times 4 and floored it is 3, so the angle is three quarter
  // turns.
  EXPECT_FLOAT_EQ(r.PositionRightAngle(65536, 65536), std::floor(r.GetTableValue(0) * 4) * 1.5707964f);
}

TEST(EffectRandomTest, PushPopAndGeneratorSequences) {
  EffectRandom r;
  r.Init();
  r.PushSeed(7);
  // PushSeed stores the next output, not the seed it replaces, so PopSeed resumes the sequence
  // from 10323.
  EXPECT_EQ(r.GetSavedSeed(), 10323u);  // the next output, seed not advanced
  EXPECT_EQ(r.Next(), static_cast<float>(EffectRandom::Output(EffectRandom::Step(7))) / 32768.0f);
  r.PopSeed();
  EXPECT_EQ(r.GetSeed(), 10323u);
  SGeneratorSeed g{1, 42.0f};
  const uint32_t a = EffectRandom::Step(42);
  // Worked out before the call, because the call moves the shared seed on even when the generator
  // uses its own.
  const uint32_t shared = EffectRandom::Output(EffectRandom::Step(r.GetSeed()));
  EXPECT_EQ(r.NextForGenerator(&g), static_cast<float>(EffectRandom::Output(a)) / 32768.0f);
  // The generator's new seed comes from a second step of its own sequence, scaled to a whole
  // number from 0 to 9999, so the value returned and the seed kept are different draws.
  EXPECT_EQ(g.fSeed, std::floor(static_cast<float>(EffectRandom::Output(EffectRandom::Step(a))) / 32768.0f * 10000.0f));
  EXPECT_EQ(r.GetSeed(), shared);
  // With the first field 0 the generator's own seed is ignored and the draw comes from the shared
  // one.
  SGeneratorSeed h{0, 42.0f};
  const uint32_t before = r.GetSeed();
  EXPECT_EQ(r.NextForGenerator(&h), static_cast<float>(EffectRandom::Output(EffectRandom::Step(before))) / 32768.0f);
  for (int i = 0; i < 100; ++i) {
    const int32_t n = r.NextSeedValue();
    // The largest output, 32767 / 32768 * 10000, is about 9999.7 and floors to 9999, so 10000
    // cannot occur.
    EXPECT_TRUE(n >= 0 && n <= 9999);
    const float q = r.NextRightAngle();
    EXPECT_TRUE(q == 0.0f || q == 1.5707964f || q == 2 * 1.5707964f || q == 3 * 1.5707964f);
  }
}

TEST(DownToDirection, QuarterTurnAndIdentity) {
  zylib::Vector4 r0, r1, r2;
  DownToDirectionRows({1, 0, 0, 0}, &r0, &r1, &r2);
  // A quarter turn about -z (axis = direction x down).
  EXPECT_NEAR(r0.x, 0, 1e-5f);
  // The rows are dotted with a vector: down, (0, -1, 0), gives (1, 0, 0), the direction asked for.
  // Read as columns, the same numbers would turn the other way.
  EXPECT_NEAR(r0.y, -1, 1e-5f);
  EXPECT_NEAR(r1.x, 1, 1e-5f);
  EXPECT_NEAR(r1.y, 0, 1e-5f);
  EXPECT_NEAR(r2.z, 1, 1e-5f);
  // Down onto itself has a zero cross product and so no axis to normalise; the rows must be the
  // exact identity.
  DownToDirectionRows({0, -1, 0, 0}, &r0, &r1, &r2);
  EXPECT_EQ(r0.x, 1);
  EXPECT_EQ(r1.y, 1);
  EXPECT_EQ(r2.z, 1);
}
