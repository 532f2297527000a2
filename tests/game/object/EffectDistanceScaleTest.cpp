// The effect fade distances of the zoomed cameras 72 and 73 scale by their field of view / 0.2,
// only in a mission of play type 5.
#include <gtest/gtest.h>

#include "MissionPlayType.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraDirector.h"
#include "game/camera/CameraManager.h"
#include "game/effect/EffectGameCalls.h"

namespace {

// Puts a camera with a settable number into the current director and compares the game's distance
// scale for pairs of play type and camera number. The fixture creates the camera manager before
// each test and destroys it afterwards.
class CZoomedCamera : public COrv7Camera {
public:
  int32_t GetCameraNumber() const override { return m_nNumber; }
  int32_t m_nNumber = 72;
};

class EffectDistanceScaleTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7CameraManager::Create();
    // Gives the scale expected below: 0.5 / 0.2 = 2.5.
    camera.m_fFieldOfView = 0.5f;
    COrv7CameraManager::GetInstance()->GetCurrentDirector()->m_pCurrentCamera = &camera;
  }
  void TearDown() override {
    // The camera belongs to the fixture, so the director drops its pointer before the manager is
    // destroyed.
    COrv7CameraManager::GetInstance()->GetCurrentDirector()->m_pCurrentCamera = nullptr;
    COrv7CameraManager::Destroy();
    objtest::EndPlayType();
  }
  CZoomedCamera camera;
};

TEST_F(EffectDistanceScaleTest, TheZoomedCamerasScaleOnlyInAMissionOfPlayTypeFive) {
  struct Case {
    int32_t nPlayType, nCamera;
    float fScale;
  };
  for (const Case c : {Case{5, 72, 2.5f}, Case{5, 73, 2.5f}, Case{5, 71, 1.0f}, Case{3, 72, 1.0f},
                       Case{1, 73, 1.0f}, Case{0, 72, 1.0f}}) {
    objtest::SetCurrentPlayType(c.nPlayType);
    camera.m_nNumber = c.nCamera;
    EXPECT_FLOAT_EQ(EffectGame().pfnDistanceScale(), c.fScale) << c.nPlayType << " " << c.nCamera;
  }
  // Without a current mission nothing scales.
  objtest::SetCurrentPlayType(5);
  // The last case left the camera at 72, which would scale by 2.5 in play type 5, so only the
  // ended mission explains 1.0.
  objtest::EndPlayType();
  EXPECT_FLOAT_EQ(EffectGame().pfnDistanceScale(), 1.0f);
}

}  // namespace
