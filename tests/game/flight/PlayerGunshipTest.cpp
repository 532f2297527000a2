// The gunship gunner seat: weapon cycle, view toggle and its switch, aim channels and limits,
// the ratios, the mounts toward the aim point and the script's angle setter.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/camera/CameraGunnerParameters.h"
#include "game/input/PlaneInputSettings.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerGunnerGunship.h"
#include "save/SettingParamList.h"
#include "fakes/EquipmentSlotFake.h"

namespace {

using ORV::COrv7InputRecord;
using ORV::COrv7ObjPlayerGunnerGunship;

// One step of a 60 Hz game, so the 600-frame loops below cover 10 seconds.
constexpr float kPlayerGunshipDt = 1.0f / 60.0f;

// Replaces the two virtual calls that reach the camera. The test decides through bGunnerView
// whether the gunner view is active, and raised event numbers are kept in order, so a missing,
// doubled or misplaced event shows in a plain vector comparison.
class RecordingGunship : public COrv7ObjPlayerGunnerGunship {
public:
  bool bGunnerView = true;
  std::vector<int32_t> events;

protected:
  bool IsGunnerViewActive() override { return bGunnerView; }
  void RaiseCameraEvent(int32_t n) override { events.push_back(n); }
};

class PlayerGunshipTest : public ::testing::Test {
protected:
  // The camera parameters are one shared object that tests overwrite, so they return to their
  // defaults before Reset, which takes the initial yaw and the aim rate from them. The manager is
  // made current before the seat is registered with it.
  void SetUp() override {
    GetCurrentSettingParamList().Clear();
    GetCurrentSettingParamList().SetValue(115, 3);
    GunshipCameraParameters() = SGunshipCameraParameters();
    ORV::SetCurrentObjManager(manager.get());
    manager->SetPlayer(&seat);
    manager->RegisterObj(&seat, ORV::kObjIdAnyFree);
    intersect.Setup();
    ORV::COrv7IntersectManager::SetInstance(&intersect);
    seat.m_attribute.m_uFlags |= ORV::COrv7Obj_Attribute::kListed;
    seat.Reset();
    seat.Restart();
    seat.m_current.m_mtxRotation.SetIdentity();
    // Placed after Reset and Restart, so the start pose holds whatever those two leave behind.
    // m_next gets the same pose, or the first frame would begin with a jump.
    seat.m_current.m_vPosition = {0.0f, 500.0f, 0.0f, 1.0f};
    seat.m_next.Assign(seat.m_current);
    seat.SetGunnerInput(&input);
  }
  // The seat is a fixture member and not the manager's own, so it is unregistered by hand while
  // the manager is still current.
  void TearDown() override {
    GunshipCameraParameters() = SGunshipCameraParameters();
    ORV::COrv7IntersectManager::SetInstance(nullptr);
    intersect.Release();
    manager->UnregisterObj(&seat, seat.m_nObjId);
    manager->SetPlayer(nullptr);
    ORV::SetCurrentObjManager(nullptr);
  }
  // Both masks are written on each call: a button that stays down must be passed again in uHeld.
  // The analog channels are left alone and keep their values from frame to frame.
  void Frame(uint32_t uPressed = 0, uint32_t uHeld = 0) {
    input.uPressed = uPressed;
    input.uHeld = uHeld;
    intersect.BeginFrame();
    seat.UpdateLogic(kPlayerGunshipDt, 0);
    seat.UpdateMovement(kPlayerGunshipDt);
    input.uPressed = 0;
  }

  std::unique_ptr<ORV::COrv7ObjManager> manager = std::make_unique<ORV::COrv7ObjManager>();
  ORV::COrv7IntersectManager intersect;
  RecordingGunship seat;
  COrv7InputRecord input;
};

// The seat keeps its angles with the opposite sign to the camera parameters, hence the minus here
// and at the limits in the tests below.
TEST_F(PlayerGunshipTest, IsKindSixWithItsResetValues) {
  EXPECT_EQ(seat.GetKind(), ORV::kObjKindGunshipGunner);
  EXPECT_EQ(ORV::COrv7ObjPlayerPlane::From(&seat), &seat);
  const SGunshipCameraParameters& cp = GunshipCameraParameters();
  EXPECT_FLOAT_EQ(seat.m_fAimYaw, -cp.fInitialYaw);
  EXPECT_FLOAT_EQ(seat.m_fViewYaw, -cp.fInitialYaw);
  EXPECT_FLOAT_EQ(seat.m_fAimRate, cp.aafGunViewRate[0][0]);
  EXPECT_TRUE(seat.m_bGunView);
  EXPECT_TRUE(seat.m_bHeavyWeaponEnabled);
  EXPECT_TRUE(seat.m_bThirdPersonAllowed);
  EXPECT_FALSE(seat.m_bHookRunning);
}

TEST_F(PlayerGunshipTest, WeaponCycleSkipsTheHeavyWeaponWhenItIsOff) {
  // With it on: 0, 1, 2, 0.
  std::vector<int32_t> seen;
  for (int i = 0; i < 3; ++i) {
    Frame(COrv7ObjPlayerGunnerGunship::kCycle);
    seen.push_back(seat.m_weapons.GetCurrentSlotIndex());
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 0}));
  EXPECT_EQ(seat.events, (std::vector<int32_t>{41, 41, 41}));

  // The heavy weapon is index 0. Switching it off while it is selected has to move the selection
  // at once, without waiting for the next cycle press.
  seat.EnableHeavyWeapon(false);  // index 0 current: forced to 1
  EXPECT_EQ(seat.m_weapons.GetCurrentSlotIndex(), 1);
  seen.clear();
  for (int i = 0; i < 4; ++i) {
    Frame(COrv7ObjPlayerGunnerGunship::kCycle);
    seen.push_back(seat.m_weapons.GetCurrentSlotIndex());
  }
  // From 1 the cycle goes to 2, then steps over 0 back to 1.
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 1, 2, 1}));
  // Not in the gunner view: no cycle.
  seat.bGunnerView = false;
  Frame(COrv7ObjPlayerGunnerGunship::kCycle);
  EXPECT_EQ(seat.m_weapons.GetCurrentSlotIndex(), 1);
  // The weapon type is a different number from the slot index: index 1 answers type 2.
  EXPECT_EQ(seat.GetWeaponType(), 2);
}

TEST_F(PlayerGunshipTest, TurningThirdPersonOffForcesTheGunViewOnce) {
  Frame(COrv7ObjPlayerGunnerGunship::kToggleView);
  ASSERT_FALSE(seat.m_bGunView);
  EXPECT_EQ(seat.events, (std::vector<int32_t>{43}));
  seat.events.clear();
  // The second call changes nothing and must stay silent. Event 42 marks the entry into the gun
  // view, 43 the way out of it.
  seat.EnableThirdPersonView(false);
  seat.EnableThirdPersonView(false);
  EXPECT_TRUE(seat.m_bGunView);
  EXPECT_EQ(seat.events, (std::vector<int32_t>{42}));
  // The toggle is refused while the view is not allowed.
  Frame(COrv7ObjPlayerGunnerGunship::kToggleView);
  EXPECT_TRUE(seat.m_bGunView);
}

TEST_F(PlayerGunshipTest, OfTwoChannelsOnOneAxisOnlyTheLargerActs) {
  // Limits of 10 radians either way keep the clamp out of the result, which is then the bare step
  // of one frame.
  GunshipCameraParameters().fPitchLimit1 = 10.0f;
  GunshipCameraParameters().fPitchLimit2 = -10.0f;
  struct Case {
    float a, b, expected;
  };
  // Channels 2 and 4 both drive the pitch, and the larger magnitude wins whole: 0.3 and -0.8 give
  // -0.8, not their sum -0.5. In the tie of the last case channel 2 wins.
  for (const Case& c : {Case{0.3f, -0.8f, -0.8f}, Case{0.9f, -0.2f, 0.9f}, Case{-0.5f, 0.5f, -0.5f}}) {
    // Sets the pitch back to 0 so that the cases do not add up; the yaw is passed through
    // unchanged.
    seat.SetGunAngles(0.0f, seat.m_fAimYaw);
    input.afAnalog[2] = c.a;
    input.afAnalog[4] = c.b;
    Frame();
    EXPECT_NEAR(seat.m_fViewPitch, seat.m_fAimRate * kPlayerGunshipDt * -c.expected, 1e-6f) << c.a << " " << c.b;
  }
}

TEST_F(PlayerGunshipTest, AimYawStaysInItsLimitsWhenTheViewYawLeavesThem) {
  const SGunshipCameraParameters& cp = GunshipCameraParameters();
  // Third person is needed here: in the gun view the view yaw is tied to the aim yaw and could not
  // go past the aim limits.
  Frame(COrv7ObjPlayerGunnerGunship::kToggleView);  // third person
  input.afAnalog[3] = -1.0f;                      // yaw grows
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_FLOAT_EQ(seat.m_fViewYaw, -cp.fViewYawLimit2);
  EXPECT_FLOAT_EQ(seat.m_fAimYaw, -cp.fAimYawLimit2);
  input.afAnalog[3] = 1.0f;
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_FLOAT_EQ(seat.m_fViewYaw, -cp.fViewYawLimit1);
  EXPECT_FLOAT_EQ(seat.m_fAimYaw, -cp.fAimYawLimit1);
  EXPECT_FLOAT_EQ(seat.GetAimYawRatio(), 1.0f);
  // In gun view the view follows the aim.
  Frame(COrv7ObjPlayerGunnerGunship::kToggleView);
  // The view had gone past the aim limit, so the toggle has to bring it back onto the aim.
  EXPECT_FLOAT_EQ(seat.m_fViewYaw, seat.m_fAimYaw);
}

TEST_F(PlayerGunshipTest, RatiosRunAcrossTheRangeAndAreZeroForEqualLimits) {
  const SGunshipCameraParameters& cp = GunshipCameraParameters();
  seat.SetGunAngles(-cp.fPitchLimit2, -cp.fAimYawLimit2);
  EXPECT_FLOAT_EQ(seat.GetAimPitchRatio(), 0.0f);
  EXPECT_FLOAT_EQ(seat.GetAimYawRatio(), 0.0f);
  seat.SetGunAngles(-cp.fPitchLimit1, -cp.fAimYawLimit1);
  EXPECT_FLOAT_EQ(seat.GetAimPitchRatio(), 1.0f);
  EXPECT_FLOAT_EQ(seat.GetAimYawRatio(), 1.0f);
  // cp refers to the same shared object, so both limits of each pair are now equal. The range is 0
  // wide, and the ratio must be 0 instead of a division by zero.
  GunshipCameraParameters().fPitchLimit2 = cp.fPitchLimit1;
  GunshipCameraParameters().fAimYawLimit2 = cp.fAimYawLimit1;
  EXPECT_EQ(seat.GetAimPitchRatio(), 0.0f);
  EXPECT_EQ(seat.GetAimYawRatio(), 0.0f);
}

TEST_F(PlayerGunshipTest, ScriptAnglesRefuseNonFiniteValues) {
  seat.SetGunAngles(0.1f, -1.2f);
  // One bad angle refuses the whole call: the finite yaw 0 passed here must not replace -1.2.
  seat.SetGunAngles(NAN, 0.0f);
  seat.SetGunAngles(0.0f, INFINITY);
  EXPECT_FLOAT_EQ(seat.m_fAimPitch, 0.1f);
  EXPECT_FLOAT_EQ(seat.m_fViewYaw, -1.2f);
}

TEST_F(PlayerGunshipTest, MountsPointAtTheAimPointWithoutAModel) {
  // Yaw counts from +x as atan2(-z, x), so looking along +z is -pi/2.
  seat.SetGunAngles(0.0f, -1.5707964f);
  Frame();
  // Without a model the mounts sit at the origin, w 1; the view looks along +z from the eye.
  for (const auto& v : seat.m_avMountPositions) EXPECT_FLOAT_EQ(v.w, 1.0f);
  EXPECT_EQ(seat.m_nAimHit, 0);
  EXPECT_FLOAT_EQ(seat.m_vAimPoint.w, 1.0f);
  zylib::CZyLocator view;
  seat.GetAimLocator(&view, -1, 0);
  EXPECT_NEAR(view.m_mtxRotation.row[2].z, 1.0f, 1e-5f);
  const auto& eye = GunshipCameraParameters().eyeOffset;
  EXPECT_NEAR(view.m_vPosition.x, eye.x, 1e-5f);
  EXPECT_NEAR(view.m_vPosition.y, 500.0f + eye.y, 1e-4f);
  // With nothing hit, the aim point lies 2000 ahead along the view.
  EXPECT_NEAR(seat.m_vAimPoint.z, 2000.0f, 1e-2f);
  // The mount at the origin toward (eye.x, 500 + eye.y, 2000): horizontal atan2(-z, x).
  const float x = eye.x, y = 500.0f + eye.y, z = 2000.0f;
  const float h = std::atan2(-z, x);
  EXPECT_NEAR(seat.m_afMountAngles[0][1], h, 1e-5f);
  // After the turn by h, x cos h - z sin h is the horizontal distance. A target above gives a
  // negative angle: 500 up at 2000 away is about -0.245.
  EXPECT_NEAR(seat.m_afMountAngles[0][0], std::atan2(-y, x * std::cos(h) - z * std::sin(h)), 1e-5f);
}

TEST_F(PlayerGunshipTest, HookAnimationRunsOnceStarted) {
  // A frame before the start must not advance the time, so the two frames after it give exactly
  // two steps.
  Frame();
  EXPECT_FLOAT_EQ(seat.m_fHookTime, 0.0f);
  seat.StartHookAnimation();
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(seat.m_fHookTime, 2.0f * kPlayerGunshipDt);
  seat.Restart();
  EXPECT_FALSE(seat.m_bHookRunning);
  EXPECT_FLOAT_EQ(seat.m_fHookTime, 0.0f);
}

TEST_F(PlayerGunshipTest, FireButtonsPullTheCurrentWeapon) {
  CEquipmentSlotFake cannon(5, COrv7ObjEquipment::kCannon);
  PutSelected(seat.m_weapons, &cannon, 0);
  Frame(COrv7ObjPlayerGunnerGunship::kFire, COrv7ObjPlayerGunnerGunship::kFire);
  EXPECT_EQ(cannon.m_bFirePressed, 1);  // the selected slot fires
  EXPECT_EQ(cannon.m_bFireHeld, 1);
  Frame(0, COrv7ObjPlayerGunnerGunship::kFire);  // held, not pressed again
  EXPECT_EQ(cannon.m_bFirePressed, 0);
  EXPECT_EQ(cannon.m_bFireHeld, 1);
  // The cannon is local to this test while the seat lives on until the fixture ends, so the slot
  // must not keep its address.
  seat.m_weapons.m_apSelectable[0] = nullptr;
}

}  // namespace

TEST_F(PlayerGunshipTest, TheSideViewZoomsOnlyWhileHeldOutsideTheGunView) {
  Frame(0, COrv7ObjPlayerGunnerGunship::kHeldView);
  EXPECT_FALSE(seat.m_bZoomView);  // gun view
  Frame(COrv7ObjPlayerGunnerGunship::kToggleView);
  Frame(0, COrv7ObjPlayerGunnerGunship::kHeldView);
  EXPECT_TRUE(seat.m_bZoomView);
  EXPECT_EQ(seat.m_pCameraSeat, nullptr);
  // Frame writes a held mask of 0, which counts as letting go and ends the zoom.
  Frame();
  EXPECT_FALSE(seat.m_bZoomView);
}
