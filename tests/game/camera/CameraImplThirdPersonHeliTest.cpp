/*
 * Tests the helicopter chase view, mainly its zoom, which moves a distance between kNear and kFar.
 * HandleInput advances the zoom from the look button and the frame time, and Update then places
 * the camera, so each frame calls them in that order. The constructor looks at the player's
 * category to choose the ends of the zoom, so the helicopter has to be registered before the view
 * is built.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraAtlasTestData.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraImplFactory.h"
#include "game/camera/CameraImplThirdPersonHeli.h"
#include "game/input/GameInputRecord.h"

namespace {

constexpr float kCameraImplThirdPersonHeliDt = 1.0f / 60.0f;
constexpr float kNear = COrv7CameraImpl_ThirdPersonHeli::kNear;
constexpr float kFar = COrv7CameraImpl_ThirdPersonHeli::kFar;

// Registers a helicopter at height 50 as the player. The scope is declared first, so it exists
// before the helicopter and outlives it, and the category is set before the object is added.
struct HeliScope {
  HeliScope() {
    heli.m_nCategory = ORV::kObjCategoryHeli;
    heli.m_current.m_vPosition = {0.0f, 50.0f, 0.0f, 1.0f};
    scope.Add(&heli);
  }
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake heli;
};

// A null input counts as the button being released. Holding the button moves the distance outwards
// from the near end, and how long it is held decides where it settles after release. The range is
// checked on every frame of both phases, since an overshoot could vanish again before the end.
TEST(CameraImplThirdPersonHeli, DistanceStaysInRangeAndEasesToTheChosenEnd) {
  HeliScope h;
  COrv7CameraGame owner(65, nullptr);
  COrv7CameraImpl_ThirdPersonHeli view(&owner, nullptr);
  EXPECT_EQ(view.m_fDistanceFrom, kFar);
  EXPECT_EQ(view.m_fDistanceTo, kNear);
  EXPECT_EQ(view.m_fZoomTimer, 1.0f);
  // Released at first: the ease starts halfway and ends at the near end.
  view.HandleInput(kCameraImplThirdPersonHeliDt, nullptr, true, true);
  EXPECT_NEAR(view.m_fDistance, 0.5f * (kNear + kFar), 0.1f);  // one frame past halfway
  for (int32_t i = 0; i < 120; ++i) view.HandleInput(kCameraImplThirdPersonHeliDt, nullptr, true, true);
  EXPECT_EQ(view.m_fDistance, kNear);

  // At 60 frames a second the holds last 1 s, 2 s and about 6.7 s. The first still returns to the
  // near end and the second settles at the far one, so the choice switches between them; the third
  // shows that a longer hold does not switch it back.
  const struct {
    int32_t nHeld;
    float fEnd;
  } cases[] = {{60, kNear}, {120, kFar}, {400, kFar}};
  for (const auto& c : cases) {
    GameInputRecord in;
    in.fLookB = 1.0f;
    view.m_fDistance = kNear;
    for (int32_t i = 0; i < c.nHeld; ++i) {
      view.HandleInput(kCameraImplThirdPersonHeliDt, &in, true, true);
      EXPECT_GE(view.m_fDistance, kNear);
      EXPECT_LE(view.m_fDistance, kFar);
    }
    const float fHeld = view.m_fDistance;
    // The end is already chosen while the button is held; the release only starts the ease towards
    // it.
    EXPECT_EQ(view.m_fDistanceTo, c.fEnd) << c.nHeld;
    in.fLookB = 0.0f;
    view.HandleInput(kCameraImplThirdPersonHeliDt, &in, true, true);
    EXPECT_NEAR(view.m_fDistance, fHeld, 0.01f);  // no jump on release
    // With the release frame this makes 131 frames, about 2.2 s, enough for the ease to finish.
    // The comparison after it is exact because the distance must land on the end itself, not just
    // come near it.
    for (int32_t i = 0; i < 130; ++i) {
      view.HandleInput(kCameraImplThirdPersonHeliDt, &in, true, true);
      EXPECT_GE(view.m_fDistance, kNear);
      EXPECT_LE(view.m_fDistance, kFar);
    }
    EXPECT_EQ(view.m_fDistance, c.fEnd) << c.nHeld;
  }
}

TEST(CameraImplThirdPersonHeli, StartNeedsAPassAndUpdateReportsZero) {
  HeliScope h;
  atlasdata::Atlas atlas;
  COrv7CameraGame owner(65, nullptr);
  COrv7CameraImpl_ThirdPersonHeli view(&owner, nullptr);
  CameraView previous;
  EXPECT_FALSE(view.Start(previous, -1, false));
  // Update is called even though Start failed: it must cope with having no pass and leave the
  // locator at zero.
  EXPECT_EQ(view.Update(kCameraImplThirdPersonHeliDt), 0);
  EXPECT_EQ(owner.m_locator.m_vPosition.x, 0.0f);
  view.SetPassData(0, &atlas.record, "atlas");
  EXPECT_TRUE(view.Start(previous, -1, false));
  for (int32_t i = 0; i < 60; ++i) {
    view.HandleInput(kCameraImplThirdPersonHeliDt, nullptr, true, true);
    EXPECT_EQ(view.Update(kCameraImplThirdPersonHeliDt), 0);
  }
  EXPECT_EQ(owner.m_vAnchor.y, 50.0f);
  const zylib::Vector4& p = owner.m_locator.m_vPosition;
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_TRUE(std::isfinite(owner.m_fFieldOfView));
  EXPECT_STREQ(view.GetName(), "ThirdPersonHeli");
}

// For a player of another category the zoom timer starts at 0 and not 1, and input leaves the
// distance at the near end.
TEST(CameraImplThirdPersonHeli, NotAHelicopterChoosesNoEnds) {
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake plane;
  scope.Add(&plane);
  COrv7CameraGame owner(65, nullptr);
  COrv7CameraImpl_ThirdPersonHeli view(&owner, nullptr);
  EXPECT_EQ(view.m_fZoomTimer, 0.0f);
  view.HandleInput(kCameraImplThirdPersonHeliDt, nullptr, true, true);
  EXPECT_EQ(view.m_fDistance, kNear);
  // The factory goes by the camera number alone and builds this view for 65 even though the player
  // is no helicopter.
  COrv7CameraImplFactory factory(&owner, nullptr);
  COrv7CameraImpl* pView = factory.Create(65);
  ASSERT_NE(pView, nullptr);
  EXPECT_STREQ(pView->GetName(), "ThirdPersonHeli");
  delete pView;
}

}  // namespace
