// What the replay shots read of the real player plane and its actor: the actor's view mode and
// its change (through the player's display mode), the first bounding sphere's centre.
#include <gtest/gtest.h>

#include "engine/model/Actor.h"
#include "game/camera/CameraReplayWorld.h"
#include "game/object/ObjPlayerPlane.h"

namespace {

TEST(CameraReplayWorldReadingsTest, TheShotsReadAndSetThePlayerActorsViewModeAndBoundingCentre) {
  ORV::COrv7Actor actor;
  ORV::COrv7ObjPlayerPlane plane;
  ReplayCameraWorld* pWorld = GetReplayCameraWorld();
  zylib::Vector4 c{};
  EXPECT_EQ(pWorld->GetActorViewMode(&plane), 0) << "no actor";
  EXPECT_FALSE(pWorld->GetBoundingCentre(&plane, &c));
  plane.m_model.m_pActor = &actor;
  struct Case {
    int32_t nMode, nRead;
  };
  for (const Case& k : {Case{1, 1}, Case{2, 2}, Case{0, 0}, Case{5, 0}}) {
    pWorld->ApplyViewMode(&plane, k.nMode);
    EXPECT_EQ(actor.GetDisplayMode(), k.nMode);
    EXPECT_EQ(pWorld->GetActorViewMode(&plane), k.nRead) << k.nMode;
  }
  actor.m_vSphereA = {1.5f, -2.0f, 7.0f, 12.0f};
  ASSERT_TRUE(pWorld->GetBoundingCentre(&plane, &c));
  EXPECT_EQ(c.x, 1.5f);
  EXPECT_EQ(c.y, -2.0f);
  EXPECT_EQ(c.z, 7.0f);
  EXPECT_EQ(c.w, 1.0f);
  plane.m_model.m_pActor = nullptr;
}

}  // namespace
