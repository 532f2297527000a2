// The flight-path tube: strength by the offset, walls, heading limits, the end of the path, the
// shrinking-offset rule and the script's size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "game/flight/path/FlightPathGroup.h"
#include "game/flight/ObjFlightPathTube.h"
#include "game/object/core/ObjBase.h"

namespace {

using namespace ORV;
constexpr float kFlightPathTubeDt = 1.0f / 60.0f;
constexpr float kFlightPathTubeDeg = 0.017453292f;

// An aircraft with a fixed speed of 200 and no flight of its own. Place and Heading write the
// current and the next pose alike, so the craft stands still unless a test changes one of them.
struct Craft : COrv7ObjBase {
  Craft() {
    m_current.m_mtxRotation.SetIdentity();
    m_next.m_mtxRotation.SetIdentity();
  }
  float GetMoveSpeed() override { return 200.0f; }
  void Place(float x, float y, float z) {
    m_current.m_vPosition = m_next.m_vPosition = {x, y, z, 1.0f};
  }
  void Heading(float deg) {
    m_current.m_mtxRotation.SetRotationY(deg * kFlightPathTubeDeg);
    m_next.m_mtxRotation = m_current.m_mtxRotation;
  }
};

class FlightPathTubeTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A straight path along +z at height 1000: keys at z 0, 1000, 2000; width 1000.
    for (int32_t i = 0; i < 3; ++i) {
      // The parameter of a key equals its index, so z = 500, halfway between the first two keys,
      // reads as 0.5.
      COrv7FlightPathGroup::SKey k;
      k.vPosition = {0.0f, 1000.0f, 1000.0f * static_cast<float>(i), 1.0f};
      k.fParam = static_cast<float>(i);
      path.AddKey(k);
    }
    // The offset is measured from the centre line, so a width of 1000 puts the walls at 500 on
    // either side.
    path.m_fWidth = 1000.0f;
    tube.SetAircraft(craft.get());
    craft->Place(0.0f, 1000.0f, 500.0f);
    tube.Begin(&path, false, false);
  }
  COrv7FlightPathGroup path;
  std::unique_ptr<Craft> craft = std::make_unique<Craft>();
  COrv7Obj_FlightPathTube tube;
};

TEST_F(FlightPathTubeTest, OnTheCentreLineStrengthIsZeroAndTheRotationKept) {
  tube.Update(kFlightPathTubeDt);
  EXPECT_EQ(tube.m_nResult, 0);
  EXPECT_FLOAT_EQ(tube.m_last.fStrength, 0.0f);
  EXPECT_FLOAT_EQ(tube.m_vRotation.y, 0.0f);
  EXPECT_NEAR(tube.m_fParam, 0.5f, 1e-5f);
}

// The pose keeps where the aircraft's own flight took it this step (its next position), so a run
// along the tube moves on: a pose from before the step would hold the aircraft where it was.
TEST_F(FlightPathTubeTest, ThePoseKeepsTheAircraftsStep) {
  craft->m_next.m_vPosition = {0.0f, 1000.0f, 503.3f, 1.0f};
  tube.Update(kFlightPathTubeDt);
  EXPECT_EQ(tube.m_nResult, 0);
  EXPECT_FLOAT_EQ(tube.m_vPosition.z, 503.3f);
  EXPECT_FLOAT_EQ(tube.m_vPosition.y, 1000.0f);
}

TEST_F(FlightPathTubeTest, StrengthAtTheMarginEdgeAndFailureAtTheWall) {
  // x = 410 is 90 inside the wall, where the margin begins and the strength starts at 0.1.
  craft->Place(500.0f - 90.0f, 1000.0f, 500.0f);
  tube.Update(kFlightPathTubeDt);
  EXPECT_EQ(tube.m_nResult, 0);
  EXPECT_NEAR(tube.m_last.fStrength, 0.1f, 1e-5f);
  EXPECT_TRUE(tube.m_last.uFlags & COrv7Obj_FlightPathTube::kNearSide);
  // On the wall itself the run fails with result 2 and the tube lets go of its path.
  craft->Place(500.0f, 1000.0f, 500.0f);
  tube.Update(kFlightPathTubeDt);
  EXPECT_EQ(tube.m_nResult, 2);
  EXPECT_EQ(tube.m_pPath, nullptr);
}

TEST_F(FlightPathTubeTest, HeadingLimits) {
  // The path runs along +z, so this heading is 89 degrees off it and the factor is 1 - 89 / 90,
  // about 0.011. At 136 degrees the run fails.
  craft->Heading(89.0f);
  craft->Place(450.0f, 1000.0f, 500.0f);
  tube.Update(kFlightPathTubeDt);
  EXPECT_EQ(tube.m_nResult, 0);
  EXPECT_NEAR(tube.m_last.fHeadingFactor, 1.0f / 90.0f, 1e-4f);
  craft->Heading(136.0f);
  tube.Update(kFlightPathTubeDt);
  EXPECT_EQ(tube.m_nResult, 2);
}

TEST_F(FlightPathTubeTest, PastTheLastSegmentTheRunEndsWithOne) {
  // The last key is at z = 2000. Passing it gives result 1, distinct from the 2 of a failed run.
  craft->Place(0.0f, 1000.0f, 2100.0f);
  tube.Update(kFlightPathTubeDt);
  EXPECT_EQ(tube.m_nResult, 1);
  EXPECT_EQ(tube.m_pPath, nullptr);
}

TEST_F(FlightPathTubeTest, AShrinkingOffsetGetsNoCorrection) {
  craft->Place(470.0f, 1000.0f, 500.0f);
  tube.Update(kFlightPathTubeDt);
  EXPECT_GT(tube.m_last.fStrength, 0.1f);
  // 460 is still inside the margin that begins at 410, but the offset fell from 470, so the craft
  // is already returning and the strength is 0. The first update is needed to give the tube an
  // offset to compare with.
  craft->Place(460.0f, 1000.0f, 510.0f);
  tube.Update(kFlightPathTubeDt);
  EXPECT_FLOAT_EQ(tube.m_last.fStrength, 0.0f);
  EXPECT_EQ(tube.m_last.uFlags & COrv7Obj_FlightPathTube::kNearSide, 0u);
}

TEST_F(FlightPathTubeTest, SetSizeRefusesZeroNegativeAndNonFiniteValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // One value of each pair is acceptable, so both arguments have to be checked separately.
  const float bad[][2] = {{0.0f, 50.0f}, {-1.0f, 50.0f}, {nan, 50.0f}, {inf, 50.0f},
                          {200.0f, 0.0f}, {200.0f, -5.0f}, {200.0f, nan}, {200.0f, inf}};
  for (const auto& b : bad) {
    EXPECT_FALSE(tube.SetSize(b[0], b[1]));
    EXPECT_EQ(tube.m_uFlags & COrv7Obj_FlightPathTube::kSizeOverride, 0u);
    // A refused call leaves the stored width at 100, even where the width was the good half of the
    // pair.
    EXPECT_FLOAT_EQ(tube.m_fWidthOverride, 100.0f);
  }
  EXPECT_TRUE(tube.SetSize(200.0f, 40.0f));
  craft->m_attribute.m_uControl |= 0x200;
  EXPECT_FLOAT_EQ(tube.GetWidth(), 200.0f);
  EXPECT_FLOAT_EQ(tube.GetMargin(), 40.0f);
  // A width of 200 puts the wall at 100, and the margin of 40 begins at 60. x = 70 lies 10 into
  // it: 0.1 + 10 / 40 * 0.1 = 0.125.
  craft->Place(70.0f, 1000.0f, 500.0f);
  tube.Update(kFlightPathTubeDt);
  EXPECT_NEAR(tube.m_last.fStrength, 0.1f + 10.0f / 40.0f * 0.1f, 1e-5f);
}

TEST(FlightPathTubeFactorTest, SpeedFactorBySign) {
  EXPECT_FLOAT_EQ(COrv7Obj_FlightPathTube::SpeedFactor(1.0f), 0.5f);
  EXPECT_FLOAT_EQ(COrv7Obj_FlightPathTube::SpeedFactor(-1.0f), 1.5f);
  EXPECT_FLOAT_EQ(COrv7Obj_FlightPathTube::SpeedFactor(0.0f), 1.0f);
}

}  // namespace
