/*
 * Runs the hangar camera director against a real cinema manager, whose requested state shows what
 * a mode asks of the scene. SetMode chooses the scene or manual camera, SetObject gives them their
 * aircraft slot, and SetCamera switches at once or through a transition from the snapshot camera.
 * An update then moves the current camera, and the manager's update also carries the result to its
 * view. The scene is reached through a global pointer that must be set before Initialize, or the
 * director has no cameras and ignores these calls. Other tests drive the manual camera alone with
 * input records.
 */
#include "game/camera/CameraHangarDirector.h"
#include "game/camera/CameraHangarScene.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/cinema/CinemaManager.h"
#include "engine/model/Actor.h"
#include "game/camera/CameraHangar.h"
#include "game/camera/CameraHangarManual.h"
#include "game/camera/CameraHangarSnapshot.h"
#include "game/camera/CameraHangarWeapon.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraTransition.h"
#include "game/input/GameInputRecord.h"
#include "game/object/ObjAircraft.h"
#include "game/object/core/ObjManager.h"

namespace {

class HangarCameraTest : public ::testing::Test {
protected:
  // The scene pointer is set before director 3 is selected, because that selection initialises the
  // hangar director, and Initialize without a scene makes no cameras.
  void SetUp() override {
    g_pHangarScene = &scene;
    g_pSceneDirection = &published;
    ControllerInputRecord() = GameInputRecord{};
    m_pPreviousObjects = ORV::CurrentObjManager();
    ORV::SetCurrentObjManager(&objects);
    COrv7CameraManager::Create();
    manager = COrv7CameraManager::GetInstance();
    manager->SelectDirector(3);
  }
  // The manager goes first, while the scene and objects its cameras use still exist. The globals
  // point into this fixture, so they are put back before it dies.
  void TearDown() override {
    COrv7CameraManager::Destroy();
    objects.Clear(false);
    ORV::SetCurrentObjManager(m_pPreviousObjects);
    ControllerInputRecord() = GameInputRecord{};
    g_pHangarScene = nullptr;
    g_pSceneDirection = nullptr;
  }
  COrv7CameraHangarDirector& Director() { return manager->m_hangarDirector; }
  // An aircraft at the position whose model has the bounding radius; its slot.
  int32_t AddAircraft(const zylib::Vector4& position, float fRadius) {
    auto* p = new ORV::COrv7ObjAircraft(1);
    p->m_current.m_vPosition = position;
    actor.m_fBoundingRadius = fRadius;
    actor.m_uMeshSetFlags |= ORV::COrv7Actor::kMeshSetReady;
    p->m_model.m_pActor = &actor;
    return objects.AddObj(p);
  }

  COrv7CinemaManager cinema;
  // Bound to the object inside cinema, so cinema must be declared before it.
  IOrv7CinemaObject& scene = *cinema.GetObject();
  zylib::Vector4 published = {0.0f, 0.0f, 0.0f, 0.0f};
  ORV::COrv7ObjManager objects;
  ORV::COrv7Actor actor;
  ORV::COrv7ObjManager* m_pPreviousObjects = nullptr;
  COrv7CameraManager* manager = nullptr;
};

bool IsFinite(const zylib::Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TEST_F(HangarCameraTest, InitializeMakesTheCamerasAndTakesModeOne) {
  COrv7CameraHangarDirector& d = Director();
  ASSERT_TRUE(d.HasCameras());
  EXPECT_EQ(d.GetMode(), 1);
  EXPECT_EQ(d.m_pCurrentCamera, d.m_pSceneCamera);
  EXPECT_EQ(d.m_pPreviousCamera, d.m_pSnapshotCamera);
  EXPECT_EQ(d.m_pTransition, nullptr);
  EXPECT_EQ(scene.GetCinemaManager()->GetRequestedState(), 20);
  EXPECT_FLOAT_EQ(d.GetManualBlend(), 0.5f);
  EXPECT_EQ(d.GetCameraNumber(), 0);
}

TEST(HangarDirectorWithoutScene, InitializeDoesNothingAndTheBlendIsZero) {
  COrv7CameraHangarDirector d;
  EXPECT_FLOAT_EQ(d.GetManualBlend(), 0.0f);
  d.Initialize(1);
  EXPECT_FALSE(d.HasCameras());
  EXPECT_FLOAT_EQ(d.GetManualBlend(), 0.0f);
  d.SetMode(3, 0, 0);
  EXPECT_EQ(d.GetMode(), 0);
  CameraView view;
  view.m_fFieldOfView = 0.7f;
  d.Update(0.016f);
  d.GetView(&view);
  EXPECT_FLOAT_EQ(view.m_fFieldOfView, 0.7f);  // left as it is
}

// The scene appears after Initialize: the director still has no cameras and does nothing.
TEST(HangarDirectorWithoutScene, ASceneThatAppearsLaterFindsNoCameras) {
  COrv7CameraHangarDirector d;
  d.Initialize(1);
  COrv7CinemaManager cinema;
  IOrv7CinemaObject& scene = *cinema.GetObject();
  g_pHangarScene = &scene;
  d.SetMode(7, 0, 0);
  d.SetCamera(nullptr, false);
  d.Update(0.016f);
  d.OnEnter(nullptr);
  EXPECT_EQ(d.GetMode(), 0);
  EXPECT_EQ(d.m_pCurrentCamera, nullptr);
  EXPECT_EQ(scene.GetCinemaManager()->GetRequestedState(), 0);
  // The cinema is local, so the global must not outlive it.
  g_pHangarScene = nullptr;
}

TEST_F(HangarCameraTest, ModesRequestTheirSceneStatesAndCameras) {
  COrv7CameraHangarDirector& d = Director();
  // Mode 6 asks for a state by its kind: 0 gives 8, 1 gives 25, 2 gives 33. Mode 1 stands between
  // those rows because setting the mode already held does nothing.
  const struct {
    int32_t nMode, nKind, nState;
    bool bManual;
  } cases[] = {{2, 0, 1, false},  {3, 0, 5, false},  {4, 0, 6, false},   {5, 0, 7, false},  {6, 2, 33, false},
               {1, 0, 20, false}, {6, 1, 25, false}, {1, 0, 20, false},  {6, 0, 8, false},  {7, 0, 1, true},
               {8, 0, 16, false}, {9, 0, 16, true},  {10, 0, 16, true},  {11, 0, 21, false}};
  for (const auto& c : cases) {
    d.SetMode(c.nMode, 0, c.nKind);
    EXPECT_EQ(d.GetMode(), c.nMode);
    EXPECT_EQ(scene.GetCinemaManager()->GetRequestedState(), c.nState) << c.nMode << " " << c.nKind;
    EXPECT_EQ(d.m_pCurrentCamera,
              c.bManual ? static_cast<COrv7CameraIF*>(d.m_pManualCamera) : static_cast<COrv7CameraIF*>(d.m_pSceneCamera))
        << c.nMode;
    EXPECT_EQ(d.m_pTransition, nullptr) << c.nMode;  // every switch immediate
    EXPECT_EQ(d.m_bSwitch, 1);
  }
  // The manual modes differ in what they allow: 10 takes no input, 9 takes input without the pitch
  // limit, and 7 puts the limit back.
  EXPECT_EQ(d.m_pManualCamera->m_bInput, 0);  // mode 10
  d.SetMode(9, 0, 0);
  EXPECT_EQ(d.m_pManualCamera->m_bInput, 1);
  EXPECT_EQ(d.m_pManualCamera->m_bPitchLimit, 0);
  d.SetMode(7, 0, 0);
  EXPECT_EQ(d.m_pManualCamera->m_bPitchLimit, 1);
}

TEST_F(HangarCameraTest, TheSameModeTwiceAndUnknownModesDoNothing) {
  COrv7CameraHangarDirector& d = Director();
  d.SetMode(3, 0, 0);
  // Both values are zeroed as markers, so a repeat that ran the switch again would show as
  // m_bSwitch 1 or state 5.
  d.m_bSwitch = 0;
  scene.GetCinemaManager()->m_nRequestedState = 0;
  d.SetMode(3, 0, 0);
  for (int32_t nMode : {0, 12, -1, 100}) d.SetMode(nMode, 0, 0);
  EXPECT_EQ(d.GetMode(), 3);
  EXPECT_EQ(d.m_bSwitch, 0);
  EXPECT_EQ(scene.GetCinemaManager()->GetRequestedState(), 0);
  EXPECT_EQ(d.m_pCurrentCamera, d.m_pSceneCamera);
}

TEST_F(HangarCameraTest, SetObjectReachesTheSceneAndManualCameras) {
  COrv7CameraHangarDirector& d = Director();
  // The second argument is the manual camera's own mode, separate from the director's. Slot 4
  // holds no object here, and the number is passed on all the same.
  d.SetObject(4, 5);
  EXPECT_EQ(d.m_nObjectSlot, 4);
  EXPECT_EQ(d.m_pSceneCamera->m_nObjectSlot, 4);
  EXPECT_EQ(d.m_pManualCamera->m_nObjectSlot, 4);
  EXPECT_EQ(d.m_pManualCamera->m_nMode, 5);
}

// The re-init request (set by mode 1) frames mode 5 closer; every other mode gets the defaults.
TEST_F(HangarCameraTest, AManualCameraReinitialisesByItsMode) {
  COrv7CameraHangarDirector& d = Director();
  const struct {
    int32_t nMode;
    float fPitch, fBlend;
  } cases[] = {{5, 0.13f, 0.75f}, {7, 0.0f, 0.5f}, {2, 0.0f, 0.5f}};
  for (const auto& c : cases) {
    // Mode 1 raises the reinit request, SetObject picks which starting pose applies, and mode 7
    // makes the manual camera current so that the update runs it. The case's mode is the camera's;
    // the director's is 7 by then.
    d.SetMode(1, 0, 0);
    d.SetObject(-1, c.nMode);
    d.SetMode(7, 0, 0);
    d.m_pManualCamera->m_fPitch = -0.4f;
    d.m_pManualCamera->m_fYaw = 3.0f;
    d.m_pManualCamera->m_fBlend = 0.1f;
    d.Update(0.016f);
    EXPECT_FLOAT_EQ(d.m_pManualCamera->m_fPitch, c.fPitch) << c.nMode;
    EXPECT_FLOAT_EQ(d.m_pManualCamera->m_fBlend, c.fBlend) << c.nMode;
    EXPECT_FLOAT_EQ(d.m_pManualCamera->m_fYaw, 1.2f) << c.nMode;
    EXPECT_EQ(d.m_pManualCamera->m_bReinit, 0);
    EXPECT_FLOAT_EQ(d.GetManualBlend(), c.fBlend);
  }
}

TEST_F(HangarCameraTest, AnEasedSwitchBlendsFromTheSnapshotAndEnds) {
  COrv7CameraHangarDirector& d = Director();
  // The switch copies the manager's view into the snapshot camera, so the view must be set first.
  // The weapon camera stands at height 1, so the blend runs from 5 to 1.
  manager->GetView().m_locator.m_vPosition = zylib::Vector4{0.0f, 5.0f, 0.0f, 1.0f};
  manager->GetView().m_fFieldOfView = 0.4f;
  d.SetCamera(d.m_pWeaponCamera, false);
  ASSERT_NE(d.m_pTransition, nullptr);
  EXPECT_EQ(d.m_pPreviousCamera, d.m_pSnapshotCamera);
  EXPECT_FLOAT_EQ(d.m_pSnapshotCamera->m_locator.m_vPosition.y, 5.0f);
  int32_t nFrames = 0;
  bool bBetween = false;
  while (d.m_pTransition && nFrames < 1000) {
    manager->Update(0.05f);
    const float y = d.m_view.m_locator.m_vPosition.y;
    // A height strictly between the two ends proves a blend and not a jump; the bound of 1000
    // frames stops the loop if the transition doesn't end.
    if (y > 1.0f + 1e-3f && y < 5.0f - 1e-3f) bBetween = true;
    ++nFrames;
  }
  EXPECT_EQ(d.m_pTransition, nullptr);
  EXPECT_TRUE(bBetween);
  EXPECT_LT(nFrames, 1000);
  manager->Update(0.05f);
  EXPECT_FLOAT_EQ(manager->GetView().m_locator.m_vPosition.z, 20.0f);
  EXPECT_FLOAT_EQ(manager->GetView().m_locator.m_vPosition.y, 1.0f);
}

TEST_F(HangarCameraTest, TheWeaponCameraStandsByMode) {
  COrv7CameraHangarDirector& d = Director();
  manager->GetView().m_fFieldOfView = 0.6f;
  // SetMode comes first: it puts the scene camera back, and the weapon camera takes its pose from
  // the mode held when it is selected. Its field of view comes from the manager's view.
  d.SetMode(3, 0, 0);
  d.SetCamera(d.m_pWeaponCamera, true);
  const zylib::CZyLocator& l = d.m_pWeaponCamera->m_locator;
  EXPECT_FLOAT_EQ(l.m_vPosition.x, 3.0f);
  EXPECT_FLOAT_EQ(l.m_vPosition.z, 10.0f);
  EXPECT_FLOAT_EQ(l.m_mtxRotation.row[0].x, 1.0f);
  EXPECT_FLOAT_EQ(d.m_pWeaponCamera->m_fFieldOfView, 0.6f);
  d.SetMode(4, 0, 0);
  d.SetCamera(d.m_pWeaponCamera, true);
  EXPECT_FLOAT_EQ(l.m_vPosition.x, 1.0f);
  EXPECT_FLOAT_EQ(l.m_vPosition.y, 1.0f);
  EXPECT_FLOAT_EQ(l.m_vPosition.z, 20.0f);
  EXPECT_NEAR(l.m_mtxRotation.row[0].x, -1.0f, 1e-6f);
  EXPECT_NEAR(l.m_mtxRotation.row[2].z, -1.0f, 1e-6f);
}

TEST_F(HangarCameraTest, TheSceneCameraShowsTheSecondViewNarrowedToTheAircraft) {
  COrv7CameraHangarDirector& d = Director();
  manager->m_secondView.m_fFieldOfView = 0.5f;
  manager->m_secondView.m_locator.m_vPosition = zylib::Vector4{1.0f, 2.0f, 3.0f, 1.0f};
  d.SetObject(-1, 0);
  // The second argument turns on the size zoom, which multiplies the field of view by the bounding
  // radius and a factor of the mode. Radius 12 at 0.5 gives about 0.662 in mode 2 and 0.298 in
  // mode 11. Slot -1 has no radius, so the angle passes through unscaled.
  d.SetMode(2, 1, 0);
  manager->Update(0.016f);
  EXPECT_FLOAT_EQ(manager->GetView().m_fFieldOfView, 0.5f);  // no object: unscaled
  EXPECT_FLOAT_EQ(manager->GetView().m_locator.m_vPosition.z, 3.0f);
  const int32_t nSlot = AddAircraft(zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f}, 12.0f);
  d.SetObject(nSlot, 0);
  manager->Update(0.016f);
  EXPECT_FLOAT_EQ(manager->GetView().m_fFieldOfView, 0.5f * 12.0f * 0.11026433f);
  d.SetMode(11, 1, 0);
  manager->Update(0.016f);
  EXPECT_FLOAT_EQ(manager->GetView().m_fFieldOfView, 0.5f * 12.0f * 0.049598083f);
  d.SetMode(3, 0, 0);  // size zoom cleared
  manager->Update(0.016f);
  EXPECT_FLOAT_EQ(manager->GetView().m_fFieldOfView, 0.5f);
}

// 1.5607964 is pi/2 - 0.01, just short of vertical, and the limit flag lowers the maximum to 0.33.
// The check inside the loop catches an overshoot that a later step would hide.
TEST(HangarManualCamera, StickUpStopsAtThePitchLimit) {
  const struct {
    uint8_t bLimit;
    float fMax;
  } cases[] = {{1, 0.33f}, {0, 1.5607964f}};
  for (const auto& c : cases) {
    COrv7CameraHangarManual cam;
    cam.Reset();
    cam.m_bPitchLimit = c.bLimit;
    GameInputRecord in;
    in.afStick[0] = 1.0f;
    for (int32_t i = 0; i < 200; ++i) {
      cam.HandleInput(0.016f, &in, false, false);
      ASSERT_LE(cam.m_fPitch, c.fMax);
    }
    EXPECT_FLOAT_EQ(cam.m_fPitch, c.fMax);
    // Downwards the stop is -pi/2 with or without the limit flag. There are twice the steps
    // because the way down from the unlimited top is about twice as long.
    in.afStick[0] = -1.0f;
    for (int32_t i = 0; i < 400; ++i) cam.HandleInput(0.016f, &in, false, false);
    EXPECT_FLOAT_EQ(cam.m_fPitch, -1.5707964f);
  }
}

// A held button moves the blend by 1 a second from 0.5: five steps of 0.05 s change it by 0.25, up
// for 0x4000 and down for 0x8000, and both together cancel. A hundred steps would add 5, but the
// blend stops at 1.
TEST(HangarManualCamera, BlendButtons) {
  const struct {
    uint32_t uHeld;
    float fBlend;
  } cases[] = {{0x4000u | 0x8000u, 0.5f}, {0x4000u, 0.75f}, {0x8000u, 0.25f}, {0u, 0.5f}};
  for (const auto& c : cases) {
    COrv7CameraHangarManual cam;
    cam.Reset();
    GameInputRecord in;
    in.uHeld = c.uHeld;
    for (int32_t i = 0; i < 5; ++i) cam.HandleInput(0.05f, &in, false, false);
    EXPECT_NEAR(cam.m_fBlend, c.fBlend, 1e-5f) << std::hex << c.uHeld;
  }
  COrv7CameraHangarManual cam;
  cam.Reset();
  GameInputRecord in;
  in.uHeld = 0x4000u;
  for (int32_t i = 0; i < 100; ++i) cam.HandleInput(0.05f, &in, false, false);
  EXPECT_FLOAT_EQ(cam.m_fBlend, 1.0f);
}

TEST(HangarManualCamera, LookFollowsTheStickAndReturns) {
  COrv7CameraHangarManual cam;
  cam.Reset();
  GameInputRecord in;
  in.fLookX = 1.0f;
  in.fLookY = 1.0f;
  cam.HandleInput(0.016f, &in, false, false);
  // One step at full stick gives 0.3, with the vertical look reversed in sign; a step with the
  // stick at rest keeps six tenths of it, 0.3 to 0.18.
  EXPECT_FLOAT_EQ(cam.m_fLookX, 0.3f);
  EXPECT_FLOAT_EQ(cam.m_fLookY, -0.3f);
  in.fLookX = in.fLookY = 0.0f;
  cam.HandleInput(0.016f, &in, false, false);
  EXPECT_FLOAT_EQ(cam.m_fLookX, 0.18f);
  EXPECT_FLOAT_EQ(cam.m_fLookY, -0.18f);
  // Input off: neither the stick nor the look moves the camera.
  cam.m_bInput = 0;
  in.afStick[0] = in.afStick[1] = 1.0f;
  in.fLookX = 1.0f;
  cam.HandleInput(0.5f, &in, false, false);
  EXPECT_FLOAT_EQ(cam.m_fPitch, 0.0f);
  EXPECT_FLOAT_EQ(cam.m_fYaw, 1.2f);
  // With input off the look is frozen where it was, not eased back to 0.
  EXPECT_FLOAT_EQ(cam.m_fLookX, 0.18f);
}

TEST(HangarManualCamera, OrbitDistanceIsTheRadiusPlusSevenWithinLimits) {
  // The sum is held between 0 and 28.5: 30 + 7 is cut to 28.5, 5 + 7 gives 12, and -10 + 7 would
  // be negative, so it gives 0.
  const float cases[][2] = {{30.0f, 28.5f}, {21.5f, 28.5f}, {5.0f, 12.0f}, {0.0f, 7.0f}, {-10.0f, 0.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(COrv7CameraHangarManual::OrbitDistance(c[0]), c[1]) << c[0];
}

TEST_F(HangarCameraTest, TheManualCameraOrbitsTheAircraft) {
  COrv7CameraHangarDirector& d = Director();
  // Horizontal length 3 and height -4 make a length of 5, so the published unit direction has a
  // height of -4/5 = -0.8.
  scene.GetCinemaManager()->m_vDirection = zylib::Vector4{3.0f, -4.0f, 0.0f, 0.0f};
  const int32_t nSlot = AddAircraft(zylib::Vector4{10.0f, 2.0f, -5.0f, 1.0f}, 30.0f);
  d.SetObject(nSlot, 7);
  d.SetMode(7, 0, 0);
  manager->Update(0.016f);
  COrv7CameraHangarManual& m = *d.m_pManualCamera;
  EXPECT_FLOAT_EQ(m.m_fDistance, 28.5f);
  const zylib::Vector4& eye = m.m_locator.m_vPosition;
  // The pitch floor keeps the eye off the ground: asin(-2 / 28.5) would put it at height 0, and
  // 0.01 lifts it a little. Here the floor is about -0.06, so the starting pitch of 0 stands.
  const float fExpectedPitch = std::max(0.0f, std::asin(-2.0f / 28.5f) + 0.01f);
  EXPECT_FLOAT_EQ(m.m_fPitch, fExpectedPitch);
  EXPECT_NEAR(eye.x, 10.0f + std::cos(1.2f) * std::cos(fExpectedPitch) * 28.5f, 1e-4f);
  EXPECT_NEAR(eye.z, -5.0f + std::sin(1.2f) * std::cos(fExpectedPitch) * 28.5f, 1e-4f);
  // The camera looks at the centre: its third row points from the centre to the eye.
  const zylib::Vector4& back = m.m_locator.m_mtxRotation.row[2];
  const zylib::Vector4 toEye{eye.x - 10.0f, eye.y - 2.0f, eye.z + 5.0f, 0.0f};
  const float fLength = std::sqrt(toEye.x * toEye.x + toEye.y * toEye.y + toEye.z * toEye.z);
  EXPECT_NEAR(back.x, toEye.x / fLength, 1e-4f);
  EXPECT_NEAR(back.y, toEye.y / fLength, 1e-4f);
  EXPECT_NEAR(back.z, toEye.z / fLength, 1e-4f);
  EXPECT_FLOAT_EQ(m.m_fFieldOfView, 0.3f + 0.55f * 0.5f);
  EXPECT_EQ(m.m_lens.nEnable, 0);
  // The direction keeps its height and horizontal length, turns to the camera's horizontal.
  const zylib::Vector4& v = scene.GetCinemaManager()->m_vDirection;
  EXPECT_FLOAT_EQ(v.y, -4.0f);
  EXPECT_NEAR(std::sqrt(v.x * v.x + v.z * v.z), 3.0f, 1e-4f);
  const float fFlat = std::sqrt(back.x * back.x + back.z * back.z);
  EXPECT_NEAR(v.x / 3.0f, back.x / fFlat, 1e-4f);
  EXPECT_NEAR(published.y, -0.8f, 1e-5f);
  EXPECT_NEAR(published.x * published.x + published.y * published.y + published.z * published.z, 1.0f, 1e-5f);
}

// A centre above the orbit distance gives the lowest floor, -pi/2 + 0.01, never a NaN pose;
// one below the ground lifts the pitch to its floor.
TEST_F(HangarCameraTest, TheMinimumPitchNeverGivesANaNPose) {
  COrv7CameraHangarDirector& d = Director();
  const struct {
    float fHeight, fPitch;
  } cases[] = {{100.0f, -1.0f}, {-100.0f, 1.5607964f}};
  for (const auto& c : cases) {
    objects.Clear(false);
    // Radius 1 makes the orbit distance 8, so height over distance is 12.5 in size, outside asin's
    // range of -1 to 1 unless it is clamped first.
    const int32_t nSlot = AddAircraft(zylib::Vector4{0.0f, c.fHeight, 0.0f, 1.0f}, 1.0f);
    d.SetObject(nSlot, 9);
    d.SetMode(9, 0, 0);
    // The request left by mode 1 would reset the pitch in the update and lose the -1.0 set next.
    d.m_pManualCamera->m_bReinit = 0;
    d.m_pManualCamera->m_fPitch = -1.0f;
    manager->Update(0.016f);
    const COrv7CameraHangarManual& m = *d.m_pManualCamera;
    EXPECT_TRUE(std::isfinite(m.m_fPitch)) << c.fHeight;
    EXPECT_TRUE(IsFinite(m.m_locator.m_vPosition)) << c.fHeight;
    for (const zylib::Vector4& r : m.m_locator.m_mtxRotation.row) EXPECT_TRUE(IsFinite(r)) << c.fHeight;
    // From a centre at -100 an orbit of 8 reaches no higher than -92, so the eye's height must be
    // held at 0 or more apart from the pitch.
    EXPECT_GE(m.m_locator.m_vPosition.y, 0.0f);
    if (c.fHeight > 0.0f) {
      EXPECT_FLOAT_EQ(m.m_fPitch, -1.0f);  // above the floor -pi/2 + 0.01: kept
    } else {
      EXPECT_GT(m.m_fPitch, 1.5707964f);  // raised to asin(1) + 0.01
    }
    // Mode 1 in between makes the next case's SetMode(9) a real switch, since repeating the
    // current mode does nothing.
    d.SetMode(1, 0, 0);
  }
}

TEST_F(HangarCameraTest, WithoutAnObjectTheManualCameraKeepsItsPose) {
  COrv7CameraHangarDirector& d = Director();
  d.SetObject(-1, 7);
  d.SetMode(7, 0, 0);
  d.m_pManualCamera->m_locator.m_vPosition = zylib::Vector4{4.0f, 5.0f, 6.0f, 1.0f};
  manager->Update(0.016f);
  EXPECT_FLOAT_EQ(d.m_pManualCamera->m_locator.m_vPosition.x, 4.0f);
  EXPECT_FLOAT_EQ(manager->GetView().m_locator.m_vPosition.z, 6.0f);
}

TEST_F(HangarCameraTest, FinalizeLeavesNoCamera) {
  COrv7CameraHangarDirector& d = Director();
  // An eased switch leaves a transition running, so Finalize has one to drop besides the cameras.
  d.SetCamera(d.m_pWeaponCamera, false);
  d.Finalize();
  EXPECT_FALSE(d.HasCameras());
  EXPECT_EQ(d.m_pManualCamera, nullptr);
  EXPECT_EQ(d.m_pWeaponCamera, nullptr);
  EXPECT_EQ(d.m_pSnapshotCamera, nullptr);
  EXPECT_EQ(d.m_pTransition, nullptr);
  EXPECT_EQ(d.m_pCurrentCamera, nullptr);
  EXPECT_FLOAT_EQ(d.GetManualBlend(), 0.0f);
  // Calls after Finalize are ignored, so the mode stays at the 1 that Initialize set.
  d.SetMode(5, 0, 0);
  d.SetCamera(nullptr, true);
  manager->Update(0.016f);
  EXPECT_EQ(d.GetMode(), 1);
}
