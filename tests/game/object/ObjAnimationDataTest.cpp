/*
 * Checks how a part-animation record is loaded and how small functions turn readings into part
 * values. Record builds the raw bytes, Set takes them into a COrv7ObjAnimationPartData, and
 * GetAuthority then works from the loaded speeds and minimum. The PartAnim functions need no
 * object, so they are checked directly on plain numbers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PartAnimRecord.h"
#include "game/object/ObjAnimationData.h"

using namespace ORV;

namespace {

std::vector<uint8_t> Record(uint8_t a, uint8_t b, uint8_t c, float fSpeedA, float fSpeedB, float fMin) {
  return objtest::PartAnimRecord(0, fSpeedA, fSpeedB, fMin, a, b, c);
}

TEST(ObjAnimationDataTest, OnlyTheOneZeroOneHeaderIsAccepted) {
  COrv7ObjAnimationPartData data;
  EXPECT_FLOAT_EQ(data.Get().fMinAuthority, 0.1f);
  EXPECT_FLOAT_EQ(data.Get().fGearTime, 3.0f);
  const auto good = Record(1, 0, 1, 300.0f, 700.0f, 0.25f);
  ASSERT_TRUE(data.Set(good.data(), good.size()));
  EXPECT_FLOAT_EQ(data.Get().fGearTime, 2.0f);
  for (const auto& bad : {Record(1, 1, 1, 0, 0, 0), Record(0, 0, 1, 0, 0, 0), Record(1, 0, 0, 0, 0, 0)}) {
    EXPECT_FALSE(data.Set(bad.data(), bad.size()));
    // A refused record must leave the loaded values alone: the bad ones carry a minimum of 0, yet
    // the good record's 0.25 still reads back.
    EXPECT_FLOAT_EQ(data.Get().fMinAuthority, 0.25f);
  }
  // The header is right here, so the length alone causes the refusal.
  EXPECT_FALSE(data.Set(good.data(), 95));
  EXPECT_FALSE(data.Set(nullptr, 96));
  EXPECT_FLOAT_EQ(data.Get().fAuthoritySpeedB, 700.0f);
}

TEST(ObjAnimationDataTest, AuthorityFallsLinearlyBetweenTheSpeeds) {
  COrv7ObjAnimationPartData data;
  const auto r = Record(1, 0, 1, 300.0f, 700.0f, 0.2f);
  data.Set(r.data(), r.size());
  EXPECT_FLOAT_EQ(data.GetAuthority(100.0f), 1.0f);
  EXPECT_FLOAT_EQ(data.GetAuthority(300.0f), 1.0f);
  // Halfway from 300 to 700, half of the drop to the minimum is gone: 1 - 0.5 x 0.8 = 0.6.
  EXPECT_FLOAT_EQ(data.GetAuthority(500.0f), 0.6f);
  EXPECT_FLOAT_EQ(data.GetAuthority(700.0f), 0.2f);
  EXPECT_FLOAT_EQ(data.GetAuthority(701.0f), 0.2f);
}

TEST(ObjAnimationDataTest, RampAndApproach) {
  EXPECT_FLOAT_EQ(PartAnim::Ramp(10.0f, 10.0f, 20.0f), 1.0f);
  EXPECT_FLOAT_EQ(PartAnim::Ramp(15.0f, 10.0f, 20.0f), 0.5f);
  EXPECT_FLOAT_EQ(PartAnim::Ramp(20.5f, 10.0f, 20.0f), 0.0f);
  // An empty range has no width to divide by; a value above it must still give 0.
  EXPECT_FLOAT_EQ(PartAnim::Ramp(10.5f, 10.0f, 10.0f), 0.0f);
  EXPECT_FLOAT_EQ(PartAnim::Approach(0.0f, 1.0f, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(PartAnim::Approach(0.9f, 1.0f, 0.25f), 1.0f);
  // The step could reach -3, but the result stops at -1.
  EXPECT_FLOAT_EQ(PartAnim::Approach(0.0f, -3.0f, 5.0f), -1.0f);
}

TEST(ObjAnimationDataTest, TheCompassTurnsTheShortWay) {
  // From 0.9 to -0.9 the short way is up across the seam.
  EXPECT_NEAR(PartAnim::StepCompass(0.9f, -0.9f, 0.05f), 0.95f, 1e-6f);
  // 0.95 + 0.1 = 1.05 passes the seam and wraps by 2 to -0.95.
  EXPECT_NEAR(PartAnim::StepCompass(0.95f, -0.9f, 0.1f), -0.95f, 1e-6f);
  EXPECT_NEAR(PartAnim::StepCompass(-0.9f, 0.9f, 0.05f), -0.95f, 1e-6f);
  EXPECT_NEAR(PartAnim::StepCompass(0.0f, 0.5f, 0.1f), 0.1f, 1e-6f);
  EXPECT_NEAR(PartAnim::StepCompass(0.0f, 0.05f, 0.1f), 0.05f, 1e-6f);
  EXPECT_NEAR(PartAnim::CompassPhase(0.0f), -1.0f, 1e-6f);
  EXPECT_NEAR(PartAnim::CompassPhase(3.14159265f), 0.0f, 1e-5f);
  // A negative heading wraps first: -pi/2 is 3pi/2, and 1.5 - 1 = 0.5.
  EXPECT_NEAR(PartAnim::CompassPhase(-3.14159265f / 2.0f), 0.5f, 1e-5f);
}

TEST(ObjAnimationDataTest, TheHourHandReadsTheSameAfterTwelveHours) {
  float h0, m0, s0, h1, m1, s1;
  PartAnim::ClockHands(3723.0f, &h0, &m0, &s0);
  PartAnim::ClockHands(3723.0f + 720.0f * 60.0f, &h1, &m1, &s1);
  EXPECT_NEAR(h0, h1, 1e-4f);
  EXPECT_NEAR(m0, m1, 1e-4f);
  EXPECT_FLOAT_EQ(s0, s1);
  EXPECT_FLOAT_EQ(s0, 3.0f / 30.0f - 1.0f);
}

TEST(ObjAnimationDataTest, ReadingGroupsSwitchStrictlyAboveTheirValues) {
  // The bits add up: 1 above 20, 2 above 50 and 4 above 80, so 81 gives 7.
  const struct {
    float f;
    uint32_t u;
  } rows[] = {{20.0f, 0u}, {20.01f, 1u}, {50.0f, 1u}, {50.5f, 3u}, {80.0f, 3u}, {81.0f, 7u}, {-5.0f, 0u}};
  for (const auto& r : rows) EXPECT_EQ(PartAnim::ReadingGroups(r.f), r.u) << r.f;
}

}  // namespace
