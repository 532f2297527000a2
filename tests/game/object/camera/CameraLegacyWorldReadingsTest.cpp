// What the legacy cameras read of the game through their default world: the speed of sound of
// the player's flight model at an altitude (the speed zoom's threshold) and an object's death.
#include <gtest/gtest.h>

#include "game/camera/CameraLegacy.h"
#include "game/object/ObjPlayerPlane.h"

namespace {

TEST(CameraLegacyWorldReadingsTest, TheSpeedOfSoundFallsWithAltitudeAndTheDeadTestIsTheObjects) {
  LegacyCameraWorld* pWorld = GetLegacyCameraWorld();
  struct Case {
    float fAltitude, fSpeed;
  } cases[] = {{0.0f, 340.65f}, {2357.1428f, 331.5f}, {10000.0f, 301.83f}};
  for (const Case& c : cases) EXPECT_NEAR(pWorld->SpeedOfSoundAtAltitude(c.fAltitude), c.fSpeed, 0.01f) << c.fAltitude;
  ORV::COrv7ObjPlayerPlane plane;
  EXPECT_FALSE(pWorld->IsDead(&plane));
  EXPECT_FALSE(pWorld->IsDead(nullptr));
  plane.m_life.Kill(0x1u);
  EXPECT_TRUE(pWorld->IsDead(&plane));
}

}  // namespace
