/*
 * Parses a 208-byte helicopter record from a fixture file and compares chosen floats with known
 * values, then feeds in damaged, short and overlong copies. Every test starts from a zeroed
 * struct, since a refusal is judged by the struct still being zero afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "game/flight/HeliData.h"

namespace {

using namespace ORV;

std::vector<uint8_t> Fixture() {
  std::ifstream in(std::string(ORV_TEST_DIR) + "/fixtures/heli_data.bin", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares raw bytes, so even a stray -0.0f, whose sign bit is set, counts as a write.
bool AllZero(const SOrv7HeliData& d) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&d);
  for (size_t i = 0; i < sizeof(d); ++i)
    if (p[i] != 0) return false;
  return true;
}

TEST(HeliDataTest, AWholeRecordFillsEveryField) {
  const std::vector<uint8_t> b = Fixture();
  // A fixture that fails to open gives an empty vector, which stops the test here.
  ASSERT_EQ(b.size(), 208u);
  SOrv7HeliData d = {};
  ASSERT_TRUE(ReadHeliDataRecord(b.data(), b.size(), &d));
  EXPECT_FLOAT_EQ(d.fGunPitchUpper, 0.35f);
  EXPECT_FLOAT_EQ(d.fEvasionChainTime, 6.0f);
  EXPECT_FLOAT_EQ(d.afEvasionCooldown[4], 8.0f);
  EXPECT_FLOAT_EQ(d.fMinGroundClearance, 3.0f);
  EXPECT_FLOAT_EQ(d.flight.forwardAccel, 15.0f);
  EXPECT_FLOAT_EQ(d.flight.forwardDrag, 0.006f);
  EXPECT_FLOAT_EQ(d.flight.cameraTiltFactor, 1.0f);
  EXPECT_FLOAT_EQ(d.fGunSamplerA, 1500.0f);
  EXPECT_FLOAT_EQ(d.fGunSamplerC, 0.3f);
}

TEST(HeliDataTest, AShortRecordOrANonFiniteFloatIsRefusedAndLeavesTheDataZero) {
  std::vector<uint8_t> b = Fixture();
  ASSERT_EQ(b.size(), 208u);
  SOrv7HeliData d = {};
  EXPECT_FALSE(ReadHeliDataRecord(b.data(), 207, &d));
  EXPECT_FALSE(ReadHeliDataRecord(nullptr, 208, &d));
  EXPECT_TRUE(AllZero(d));
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    // The first float, one in the middle and the last one (204 + 4 = 208), so a check that stops
    // early is noticed.
    for (size_t at : {size_t{0}, size_t{96}, size_t{204}}) {
      std::vector<uint8_t> c = b;
      std::memcpy(c.data() + at, &bad, 4);
      EXPECT_FALSE(ReadHeliDataRecord(c.data(), c.size(), &d)) << at;
      EXPECT_TRUE(AllZero(d));
    }
  }
}

TEST(HeliDataTest, ALongerRecordUsesItsFirst208Bytes) {
  std::vector<uint8_t> b = Fixture();
  // The 92 added bytes would fail the finite check if the reader looked beyond byte 208.
  b.resize(300, 0xFF);  // NaN bytes past the record
  SOrv7HeliData d = {};
  EXPECT_TRUE(ReadHeliDataRecord(b.data(), b.size(), &d));
  EXPECT_FLOAT_EQ(d.fGunPitchUpper, 0.35f);
}

TEST(HeliDataTest, WithoutAPackageNothingIsLoaded) {
  SOrv7HeliData d = {};
  EXPECT_FALSE(LoadPlayerHeliData(&d));
  EXPECT_TRUE(AllZero(d));
}

}  // namespace
