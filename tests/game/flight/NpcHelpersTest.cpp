// The AI flight engine's steering helpers and the equipment's launcher pose.
#include <gtest/gtest.h>

#include "core/math/Matrix.h"
#include "game/arms/ObjEquipment.h"
#include "game/flight/FlightEngineNpc.h"

namespace {

using namespace ORV;
// The conversions are written out because expected angles are given in degrees or as parts of pi,
// while the engine's headings are in radians.
constexpr float kNpcHelpersDeg = 0.017453292f;
constexpr float kNpcHelpersPi = 3.1415927f;

TEST(NpcSteeringTest, HeadingErrorWrapsOnce) {
  COrv7FlightEngineNpc e;
  struct Row {
    float fCurrent, fTarget, fError;
  } rows[] = {
      {0.0f, kNpcHelpersPi, kNpcHelpersPi},                 // exactly pi: kept
      {0.0f, 1.5f * kNpcHelpersPi, -0.5f * kNpcHelpersPi},  // 3 pi / 2: -pi / 2
      {0.0f, -1.5f * kNpcHelpersPi, 0.5f * kNpcHelpersPi},
      {0.5f, 0.25f, -0.25f},
  };
  for (const Row& r : rows) {
    e.m_fHeading = r.fCurrent;
    // The first argument must reach the command unchanged in each row; the wrap touches only the
    // error.
    e.SetHeadingError(0.7f, r.fTarget);
    EXPECT_NEAR(e.m_fHeadingError, r.fError, 1e-6f) << r.fTarget;
    EXPECT_FLOAT_EQ(e.m_fHeadingCommand, 0.7f);
  }
}

TEST(NpcSteeringTest, AHeadingAcrossTheSeamIsReached) {
  COrv7FlightEngineNpc e;
  e.m_fHeading = 179.8f * kNpcHelpersDeg;
  // The raw difference is -359.6 degrees; one wrap makes it +0.4, close enough to count as
  // reached.
  EXPECT_TRUE(e.SteerToHeading(0.5f, -179.8f * kNpcHelpersDeg));
  EXPECT_NEAR(e.m_fHeadingError, 0.4f * kNpcHelpersDeg, 1e-5f);
  EXPECT_FLOAT_EQ(e.m_rollInput, 0.0f) << "no roll when reached";
  // From 179.8 to 10 degrees the error is -169.8, so the turn goes on and 0.5 becomes the roll
  // input.
  EXPECT_FALSE(e.SteerToHeading(0.5f, 10.0f * kNpcHelpersDeg));
  EXPECT_FLOAT_EQ(e.m_rollInput, 0.5f);
}

TEST(NpcSteeringTest, RecordSpeedInMetresASecond) {
  COrv7FlightEngineNpc e;
  // 600 km/h divided by 3.6 is 166.67 m/s, and the same speed holds while no record is set.
  EXPECT_FLOAT_EQ(e.GetRecordSpeed(), 166.66667f);
  const float record[4] = {0.0f, 0.0f, 0.0f, 600.0f};
  e.m_pSpeedRecord = record;
  EXPECT_FLOAT_EQ(e.GetRecordSpeed(), 166.66667f);
}

TEST(NpcSteeringTest, SpeedTargetBrakesOrThrottlesAndIgnoresTheCurrentSpeed) {
  COrv7FlightEngineNpc e;
  e.m_speed = 100.0f;
  // A target equal to the current speed sets neither input and leaves the flag at 0.
  e.SetSpeedTarget(0.6f, 100.0f);
  EXPECT_FLOAT_EQ(e.m_fSpeedTargetFlag, 0.0f);
  EXPECT_FLOAT_EQ(e.m_throttleInput, 0.0f);
  EXPECT_FLOAT_EQ(e.m_brakeInput, 0.0f);
  e.SetSpeedTarget(0.6f, 80.0f);
  EXPECT_FLOAT_EQ(e.m_fSpeedTargetFlag, 1.0f);
  EXPECT_FLOAT_EQ(e.m_fSpeedTarget, 80.0f);
  EXPECT_FLOAT_EQ(e.m_brakeInput, 0.6f);
  // Speeding up must also clear the 0.6 brake left by the call before, or both inputs would act
  // together.
  e.SetSpeedTarget(0.4f, 120.0f);
  EXPECT_FLOAT_EQ(e.m_throttleInput, 0.4f);
  EXPECT_FLOAT_EQ(e.m_brakeInput, 0.0f);
}

class Launcher : public COrv7ObjEquipment {
public:
  void GetLauncherMatrix(zylib::Matrix44* pOut, int32_t nLauncher, int32_t nVariant) const override {
    pOut->SetIdentity();
    // The launcher index goes into z so that the test can see it arrive, and the 7 in w shows that
    // the pose sets w to 1 itself.
    pOut->row[3] = {1.0f, 2.0f, static_cast<float>(nLauncher), 7.0f};
    variant = nVariant;
  }
  // Mutable because the const override records the variant it was asked for.
  mutable int32_t variant = 0;
};

TEST(LauncherPoseTest, RowsAndPositionOfTheLauncherMatrix) {
  Launcher l;
  zylib::Matrix34 rows;
  zylib::Vector4 pos;
  EXPECT_EQ(l.GetLauncherPose(&rows, &pos, 3), &pos);
  EXPECT_EQ(l.variant, -1);
  EXPECT_FLOAT_EQ(rows.row[0].x, 1.0f);
  EXPECT_FLOAT_EQ(rows.row[2].z, 1.0f);
  EXPECT_FLOAT_EQ(pos.z, 3.0f);
  EXPECT_FLOAT_EQ(pos.w, 1.0f);
  // A slot that fills nothing: the cleared matrix.
  COrv7ObjEquipment none;
  // Both outputs still hold the values of the first call, so the zeros below prove that they are
  // overwritten.
  none.GetLauncherPose(&rows, &pos, 0);
  EXPECT_FLOAT_EQ(rows.row[0].x, 0.0f);
  EXPECT_FLOAT_EQ(pos.x, 0.0f);
  EXPECT_FLOAT_EQ(pos.w, 1.0f);
}

}  // namespace
