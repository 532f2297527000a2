/*
 * Checks how an aircraft's position, rotation, velocity and state are squeezed into forecast
 * packets and read back. Most tests fill a SForecastAircraft, pass it to a format's Set and then
 * either read the raw bits or decode the result. The raw reads use a bit reader of their own, so
 * an error shared by the writer and its matching decoder would still show. Expected codes are
 * exact, while decoded values are allowed about one quantising step. The remaining tests cover the
 * bit helpers, refusals by the decoder, the choice of state kind and the batch layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "online/packets/ForecastData.h"

using namespace ORV::OnlineGame;

namespace {

// Bits are counted from the lowest bit of each byte, and the first bit read becomes the lowest of
// the result. Position 22, for example, is bit 6 of byte 2.
uint32_t ReadCode(const uint8_t* pStream, uint32_t uPos, uint32_t uBits) {
  uint32_t u = 0;
  for (uint32_t i = 0; i < uBits; ++i) {
    const uint32_t n = uPos + i;
    u |= static_cast<uint32_t>((pStream[n / 8] >> (n % 8)) & 1u) << i;
  }
  return u;
}

// Only handle, position and velocity are set; rotation, angles and state keep their defaults, so a
// test changes just what it examines.
SForecastAircraft Level(float x, float y, float z, float vx, float vy, float vz) {
  SForecastAircraft a;
  a.uHandle = 0x00030007u;
  a.afPosition[0] = x, a.afPosition[1] = y, a.afPosition[2] = z;
  a.afVelocity[0] = vx, a.afVelocity[1] = vy, a.afVelocity[2] = vz;
  return a;
}

}  // namespace

// Each value is clamped to its range, scaled to the largest code and cut to a whole number. Height
// uses 18 bits over 0 to 30000, so -40 gives 0. A speed of 300 out of 1000 gives 0.3 * 32767 =
// 9830.1, stored as 9830. A zero velocity has no direction, so each axis gets the middle of -1 to
// 1: 255.5, stored as 255.
TEST(ForecastDataTest, StreamFieldCodesAtTheirLimits) {
  struct Row {
    const char* what;
    SForecastAircraft a;
    uint32_t uPos, uBits, uCode;
  };
  const Row rows[] = {
      {"x -50500", Level(-50500, 100, 0, 0, 0, 0), 0, 22, 0},
      {"x +50500", Level(50500, 100, 0, 0, 0, 0), 0, 22, 4194303},
      {"x beyond", Level(90000, 100, 0, 0, 0, 0), 0, 22, 4194303},
      {"x below", Level(-90000, 100, 0, 0, 0, 0), 0, 22, 0},
      {"negative height", Level(0, -40, 0, 0, 0, 0), 22, 18, 0},
      {"height 30000", Level(0, 30000, 0, 0, 0, 0), 22, 18, 262143},
      {"z +50500", Level(0, 0, 50500, 0, 0, 0), 40, 22, 4194303},
      {"zero velocity dir x", Level(0, 0, 0, 0, 0, 0), 86, 9, 255},
      {"zero velocity dir y", Level(0, 0, 0, 0, 0, 0), 95, 9, 255},
      {"zero velocity dir z", Level(0, 0, 0, 0, 0, 0), 104, 9, 255},
      {"zero velocity speed", Level(0, 0, 0, 0, 0, 0), 113, 15, 0},
      {"300 u/s speed", Level(0, 0, 0, 0, 0, 300), 113, 15, 9830},
      {"300 u/s dir z", Level(0, 0, 0, 0, 0, 300), 104, 9, 511},
      {"speed above range", Level(0, 0, 0, 0, 0, 5000), 113, 15, 32767},
  };
  for (const Row& r : rows) {
    SObjForecastSerialize s;
    s.Set(r.a);
    EXPECT_EQ(ReadCode(s.auStream, r.uPos, r.uBits), r.uCode) << r.what;
    EXPECT_EQ(s.uHandle, r.a.uHandle);
  }
}

// Yaw takes 8 bits from position 70 over -pi to pi. Zero falls at 127.5 and is cut to 127, which
// decodes to -pi/255, about -0.0123, so a level heading does not come back as exactly zero. Pi and
// -pi keep separate codes, 255 and 0, and do not wrap.
TEST(ForecastDataTest, AnglePiEncodesAsTopCodeAndDecodesBack) {
  struct Row {
    float fYaw;
    uint32_t uCode;
    float fDecoded;
  };
  const Row rows[] = {{kForecastPi, 255, kForecastPi}, {-kForecastPi, 0, -kForecastPi}, {0.0f, 127, -0.0123f}};
  for (const Row& r : rows) {
    SForecastAircraft a = Level(0, 0, 0, 0, 0, 0);
    // With this set the yaw comes from afAngles; the rotation matrix is left at its default.
    a.bAnglesGiven = true;
    a.afAngles[1] = r.fYaw;
    SObjForecastSerialize s;
    s.Set(a);
    EXPECT_EQ(ReadCode(s.auStream, 70, 8), r.uCode) << r.fYaw;
    float af[3];
    s.GetRotation(af);
    EXPECT_NEAR(af[1], r.fDecoded, 1e-3f) << r.fYaw;
  }
}

TEST(ForecastDataTest, WriteBitsAcrossThreeBytesRoundTrips) {
  // An 18-bit field at position 22 takes 2 bits of byte 2 and all of bytes 3 and 4. The value
  // 0x20001 sets just its first and last bit, which catches a slip at either edge.
  const uint32_t auValue[] = {0, 1, 0x2AAAA, 0x15555, 0x3FFFF, 0x20001};
  for (uint32_t v : auValue) {
    uint8_t ab[18] = {};
    // Neighbours set on both sides must stay untouched.
    const uint32_t uOnes = 0x3FFFFF, u22 = 22, u0 = 0;
    WriteBits(ab, &u0, &uOnes, &u22);
    const uint32_t uPos = 22, uBits = 18;
    WriteBits(ab, &uPos, &v, &uBits);
    const uint32_t uPos40 = 40, uTail = 0x3FFFFF;
    WriteBits(ab, &uPos40, &uTail, &u22);
    EXPECT_EQ(ReadCode(ab, 22, 18), v);
    EXPECT_EQ(ReadCode(ab, 0, 22), 0x3FFFFFu);
    EXPECT_EQ(ReadCode(ab, 40, 22), 0x3FFFFFu);
    // Starting at byte 2 with a shift of 6 is position 22 again. The range equals the largest
    // 18-bit code, so the scale is 1 and the float is the code itself, exact because it is below
    // 2^24.
    const uint32_t uShift = 6;
    const float fRange = 262143.0f;
    float f = 0.0f;
    ReadScaledBits(&f, ab + 2, ab + sizeof(ab), &uShift, &uBits, &fRange);
    EXPECT_EQ(static_cast<uint32_t>(f), v);
  }
}

TEST(ForecastDataTest, QuantiserAndReaderEdges) {
  // 77 is a marker: a zero width must leave it in place, while NaN must overwrite it with 0.
  uint32_t uCode = 77;
  const uint32_t u0 = 0, u8 = 8;
  const float fValue = 1.0f, fRange = 2.0f;
  QuantizeUnsigned(&uCode, &fValue, &u0, &fRange);
  EXPECT_EQ(uCode, 77u);  // zero bits leave the output
  const float fNan = std::nanf("");
  QuantizeUnsigned(&uCode, &fNan, &u8, &fRange);
  EXPECT_EQ(uCode, 0u);
  uint8_t ab[2] = {0xFF, 0xFF};
  float f = 5.0f;
  // A shift of 64 bits starts beyond the two bytes given, so the read must yield 0 without
  // touching memory past the end. A zero width yields 0 as well.
  const uint32_t uShift = 64;
  ReadScaledBits(&f, ab, ab + 2, &uShift, &u8, &fRange);
  EXPECT_EQ(f, 0.0f);
  ReadScaledBits(&f, ab, ab + 2, &u0, &u0, &fRange);
  EXPECT_EQ(f, 0.0f);
  // Bytes past the end read as zero.
  const uint32_t u16 = 16, uS1 = 1;
  const float fTop = 65535.0f;
  ReadScaledBits(&f, ab, ab + 2, &uS1, &u16, &fTop);
  EXPECT_EQ(f, 32767.0f);
}

TEST(ForecastDataTest, ShortAndPackedFormsSaturateAndDecode) {
  // The first two coordinates lie outside the signed 16-bit range and must stop at its ends
  // instead of wrapping; 123.9 loses its fraction and is not rounded up.
  SForecastAircraft a = Level(40000, -40000, 123.9f, 1, 2, 3);
  SObjForecastDataShort s;
  s.Set(a);
  EXPECT_EQ(s.anPosition[0], 32767);
  EXPECT_EQ(s.anPosition[1], -32768);
  EXPECT_EQ(s.anPosition[2], 123);
  SObjForecastDataPosOnly p;
  p.Set(a);
  EXPECT_EQ(p.anPosition[0], 32767);
  SForecastDecoded d;
  ASSERT_TRUE(DecodeForecast(9, reinterpret_cast<const uint8_t*>(&p), sizeof(p), &d));
  EXPECT_EQ(d.afPosition[0], 32767.0f);
  EXPECT_FALSE(d.bHasVelocity);

  // Pitch -pi/2: the rotation whose forward row points straight up.
  SForecastAircraft b = Level(0, 0, 0, 0, 0, 0);
  const float r[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
  std::memcpy(b.aafRotation, r, sizeof(r));
  SObjForecastData4ByteRot q;
  q.Set(b);
  EXPECT_EQ(q.uRotation >> 30, 0u);
  ASSERT_TRUE(DecodeForecast(8, reinterpret_cast<const uint8_t*>(&q), sizeof(q), &d));
  EXPECT_NEAR(d.afAngles[0], -kForecastPi / 2, kForecastPi / 511);
  SObjForecastData f6;
  // This form keeps the angles as floats, hence the much tighter tolerance than for the packed
  // rotation above.
  f6.Set(b);
  EXPECT_NEAR(f6.afAngles[0], -kForecastPi / 2, 1e-6f);
}

TEST(ForecastDataTest, DecodersRefuseWrongSizesAndNonFiniteValues) {
  SObjForecastData f6;
  f6.afPosition[1] = std::nanf("");
  SForecastDecoded d;
  EXPECT_FALSE(DecodeForecast(6, reinterpret_cast<const uint8_t*>(&f6), sizeof(f6), &d));
  // With the NaN replaced the same bytes pass, so the NaN alone caused the refusal. The size must
  // then match exactly: one byte less fails, and so does this structure offered as format 11.
  f6.afPosition[1] = 0.0f;
  EXPECT_TRUE(DecodeForecast(6, reinterpret_cast<const uint8_t*>(&f6), sizeof(f6), &d));
  EXPECT_FALSE(DecodeForecast(6, reinterpret_cast<const uint8_t*>(&f6), sizeof(f6) - 1, &d));
  EXPECT_FALSE(DecodeForecast(11, reinterpret_cast<const uint8_t*>(&f6), sizeof(f6), &d));
}

TEST(ForecastDataTest, SerialisedStateRoundTripsWithinItsSteps) {
  SForecastAircraft a = Level(1234.5f, 2500.25f, -8000.75f, 120.0f, -10.0f, 260.0f);
  // A turn of 0.3 about the vertical axis: the forward row is (sin 0.3, 0, cos 0.3), so the yaw
  // must come back as 0.3.
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  const float r[3][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
  std::memcpy(a.aafRotation, r, sizeof(r));
  SObjForecastSerialize st;
  st.Set(a);
  float afP[3], afR[3], afV[3];
  st.GetPosition(afP);
  st.GetRotation(afR);
  st.GetVelocity(afV);
  EXPECT_NEAR(afP[0], a.afPosition[0], 101000.0f / 4194303.0f);
  EXPECT_NEAR(afP[1], a.afPosition[1], 30000.0f / 262143.0f);
  EXPECT_NEAR(afP[2], a.afPosition[2], 101000.0f / 4194303.0f);
  EXPECT_NEAR(afR[1], 0.3f, 2 * kForecastPi / 255);
  // Speed and direction are stored apart, so the error on each axis has two parts: a direction
  // step of 2/511 scaled by the speed, plus one speed step. At about 286.5 that allows roughly
  // 1.15.
  const float fSpeed = std::sqrt(120.0f * 120 + 100 + 260.0f * 260);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(afV[i], a.afVelocity[i], fSpeed * 2.0f / 511 + 1000.0f / 32767);
  EXPECT_EQ(st.GetKind(), 0);
}

TEST(ForecastDataTest, StateKindAndTails) {
  struct Row {
    SForecastSituation s;
    int32_t nKind, nTail;
  };
  // Several situations set two flags to pin which one wins: bModeFive over the toggle, the toggle
  // over the player, and the online path over the bot. With nothing set, kind and tail are both 0.
  SForecastSituation gunner;
  gunner.bModeFive = gunner.bToggle = true;
  SForecastSituation toggle;
  toggle.bToggle = toggle.bPlayer = true;
  SForecastSituation player;
  player.bPlayer = true;
  SForecastSituation playerDfm = player;
  playerDfm.bPlayerDfmActive = true;
  SForecastSituation bot;
  bot.bBotOrRole = bot.bDfmFlag1 = true;
  SForecastSituation path;
  path.bRulesOnlinePathEntry = true;
  SForecastSituation botPath = path;
  botPath.bBotOrRole = true;
  const Row rows[] = {{gunner, 3, 3}, {toggle, 2, 2}, {player, 0, 0}, {playerDfm, 1, 1},
                      {bot, 2, 4},    {path, 3, 5},   {botPath, 3, 5}, {SForecastSituation{}, 0, 0}};
  for (const Row& r : rows) {
    // Starting from -1, which no row expects, shows up an output that was not written.
    int32_t k = -1, t = -1;
    ChooseStateKind(r.s, &k, &t);
    EXPECT_EQ(k, r.nKind);
    EXPECT_EQ(t, r.nTail);
  }

  // The tail selector decides which field is stored and over what range. These tails have 14 bits,
  // so one step is the range divided by 16383. The sync timer stops at 100, which is why 250 comes
  // back as 100.
  SForecastAircraft a = Level(0, 0, 0, 0, 0, 100);
  a.nStateKind = 2, a.nTailSelector = 2, a.fPlayerValue = -1.0f;
  SObjForecastSerialize st;
  st.Set(a);
  float af[2] = {};
  st.GetTail(2, af);
  EXPECT_EQ(st.GetKind(), 2);
  EXPECT_NEAR(af[0], -1.0f, 2.0f / 16383);
  a.nStateKind = 2, a.nTailSelector = 4, a.fDfmValue = 30.0f;
  st.Set(a);
  st.GetTail(4, af);
  EXPECT_NEAR(af[0], 30.0f, 60.0f / 16383);
  a.nStateKind = 0, a.nTailSelector = 0, a.fSyncTimer = 250.0f;
  st.Set(a);
  st.GetTail(0, af);
  EXPECT_NEAR(af[0], 100.0f, 100.0f / 16383 + 1e-3f);
  // The toggle turns a plain state into kind 2 with the player's value.
  const int32_t nToggle = 1;
  st.Set(a, &nToggle);
  EXPECT_EQ(st.GetKind(), 2);
  // Kind 3 must survive the toggle, which changed kind 0 to 2 just above.
  a.nStateKind = 3, a.nTailSelector = 3;
  a.afLook[0] = 0.0f, a.afLook[1] = 0.5f, a.afLook[2] = 0.8660254f;
  st.Set(a, &nToggle);
  EXPECT_EQ(st.GetKind(), 3);
  st.GetTail(3, af);
  // The first value is the negated height component of the look direction, not its angle: the
  // angle would be about -0.524, outside the tolerance of 0.0165.
  EXPECT_NEAR(af[0], -0.5f, 2.0944f / 127);
  EXPECT_NEAR(af[1], 0.0f, 2.0944f / 127);
}

// An unused entry must have a handle id of -1, so that a reader can tell it from a real aircraft.
// Entry 3 at offset 66 means 22 bytes an entry, with no padding between them.
TEST(ForecastDataTest, BatchEntriesStartEmpty) {
  SObjForecastHostAllControlNpc b;
  for (const SObjForecastSerialize& e : b.aEntry) EXPECT_EQ(ForecastHandleId(e.uHandle), -1);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&b.aEntry[3]) - reinterpret_cast<const uint8_t*>(&b), 66);
}
