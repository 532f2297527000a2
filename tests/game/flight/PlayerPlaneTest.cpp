// The player plane: input mapping, the both-yaw level-off, input locks, the ground lift with its
// self-damage, the gear sequence, instruments, slow motion, placement and a golden 300-frame run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../fakes/FlightGroundFakes.h"
#include "../object/CollisionScene.h"
#include "game/arms/ObjEquipmentBullet.h"
#include "game/camera/CameraSlowMotion.h"
#include "game/input/PlaneInputSettings.h"
#include "game/input/StickAxes.h"
#include "game/input/ThrottleMode.h"
#include "game/mission/MissionData.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "game/object/ObjPlayerPlane.h"
#include "physics/CollisionWorld.h"
#include "save/SettingParamList.h"
#include "fakes/EquipmentSlotFake.h"
#include "fakes/ObjEffectBridgeFake.h"

using ORV::COrv6FlightEnginePlayer;
using ORV::COrv7InputRecord;
using ORV::COrv7ObjPlayerPlane;

namespace {

constexpr float kPlayerPlaneDt = 1.0f / 60.0f;

// Sets up one plane as the registered player of its own object manager, with a collision scene and
// an intersect manager behind it. Much of what the plane reads is process-wide (settings, throttle
// mode, slow motion, current managers), so SetUp puts it into a known state before each test and
// TearDown takes down the pointers to members that are about to be destroyed.
class PlayerPlaneTest : public ::testing::Test {
protected:
  void SetUp() override {
    GetCurrentSettingParamList().Clear();
    // The value 0 selects the standard control scheme, which the control scheme test below takes
    // as its starting point.
    GetCurrentSettingParamList().SetValue(COrv7ObjPlayerPlane::kSettingStandardControl, 0);
    // TearDown does not restore the input settings or the throttle mode, so a test that changes
    // them relies on this reset to keep the change from the next test.
    ORV::GetPlaneInputSettings() = ORV::PlaneInputSettings();
    ORV::g_nThrottleMode = 0;
    CameraSlowMotion::State() = CameraSlowMotion::Values();
    ORV::SetCurrentObjManager(manager.get());
    manager->SetPlayer(&plane);
    manager->RegisterObj(&plane, ORV::kObjIdAnyFree);
    intersect.Setup();
    ORV::COrv7IntersectManager::SetInstance(&intersect);
    plane.m_attribute.m_uFlags |= ORV::COrv7Obj_Attribute::kListed;
    plane.Reset();
    plane.SetInputRecord(&input);
    // The gear tests count on this length: fully extended is a gear time of 3.0, and a third of
    // the way is 1.0.
    plane.m_partAnimation.m_fLength = 3.0f;
    // Flat ground at height 0. Tests that want no cached height write -65536 here instead.
    plane.m_fCachedGroundHeight = 0.0f;
    plane.PlaceAt(0.0f, 1000.0f, 0.0f, 0.0f);
  }
  void TearDown() override {
    ORV::StickAxes = {};
    ORV::COrv7IntersectManager::SetInstance(nullptr);
    intersect.Release();
    // Unregistering uses the id that registration gave the plane, and has to happen while the
    // manager is still the fixture's live one.
    manager->UnregisterObj(&plane, plane.m_nObjId);
    manager->SetPlayer(nullptr);
    ORV::SetCurrentObjManager(nullptr);
    CameraSlowMotion::State() = CameraSlowMotion::Values();
  }
  // One frame as the object manager runs it for the player.
  void Frame(float dt = kPlayerPlaneDt) {
    // The order matters: the intersect manager opens its frame first, Update then queues the sweep
    // requests, and UpdateMovement reads and drops them. Tests that need a hit run these steps by
    // hand to get in between.
    scene.NextFrame();
    intersect.BeginFrame();
    plane.Update(dt);
    plane.UpdateMovement(dt);
    plane.UpdateAfterMove(dt);
    plane.UpdateTransform(false);
  }

  // Members are destroyed in reverse order, so the plane goes before the intersect manager, the
  // scene and the object manager it works with.
  std::unique_ptr<ORV::COrv7ObjManager> manager = std::make_unique<ORV::COrv7ObjManager>();
  objtest::CollisionScene scene;
  ORV::COrv7IntersectManager intersect;
  fakes::RecordingPlane plane;
  COrv7InputRecord input;
};

TEST_F(PlayerPlaneTest, IsKindThreeAndAPlayerObject) {
  EXPECT_EQ(plane.GetKind(), ORV::kObjKindPlayerPlane);
  EXPECT_EQ(COrv7ObjPlayerPlane::From(&plane), &plane);
  EXPECT_EQ(ORV::COrv7ObjPlayer::From(&plane), &plane);
  EXPECT_EQ(plane.m_pFlightEngine, &plane.m_engine);
  EXPECT_EQ(plane.m_engine.GetOwner(), &plane);
  EXPECT_EQ(plane.GetDfm(), plane.GetDfmPlayer());
  // Only the plane and the gunner seats on it count as planes.
  struct Case {
    int32_t nKind;
    bool bPlane;
    bool bPlayer;
  };
  // The same object is given one kind after another, which shows that the two casts go by the kind
  // number and not by the C++ type. Kinds 2 and 4 are players but not planes, and 7 is neither.
  for (const Case& c : {Case{2, false, true}, Case{3, true, true}, Case{4, false, true}, Case{5, true, true},
                        Case{6, true, true}, Case{7, false, false}}) {
    plane.m_nKind = c.nKind;
    EXPECT_EQ(COrv7ObjPlayerPlane::From(&plane) != nullptr, c.bPlane) << c.nKind;
    EXPECT_EQ(ORV::COrv7ObjPlayer::From(&plane) != nullptr, c.bPlayer) << c.nKind;
  }
  // Puts the real kind back before TearDown unregisters the plane.
  plane.m_nKind = ORV::kObjKindPlayerPlane;
}

TEST_F(PlayerPlaneTest, BothYawInputsHeldInTheAirRequestTheLevelOffAfterAFifthOfASecond) {
  input.uHeld = 0x4u | 0x8u | 0x10u;  // both yaws and the throttle
  // 11 frames are 0.183 s, just short of the 0.2 s limit; the 3 further frames bring the timer to
  // about 0.233 s. The margin on both sides keeps float rounding from deciding the result.
  for (int32_t i = 0; i < 11; ++i) Frame();
  EXPECT_EQ(plane.m_engine.m_flags & COrv6FlightEnginePlayer::kLevelHeld, 0u);
  for (int32_t i = 0; i < 3; ++i) Frame();
  EXPECT_GT(plane.m_fBothYawTime, 0.2f);
  EXPECT_NE(plane.m_engine.m_flags & COrv6FlightEnginePlayer::kLevelHeld, 0u);
  // Throttle and brake were dropped meanwhile.
  EXPECT_EQ(plane.m_afFrameInputs[2], 0.0f);
  EXPECT_EQ(plane.m_afFrameInputs[3], 0.0f);
  EXPECT_EQ(plane.m_afFrameInputs[4], 0.0f);
  // Letting go clears both.
  input.uHeld = 0x10u;
  // One frame without the yaws is enough: the timer falls straight to 0 instead of running down,
  // and the held throttle counts again.
  Frame();
  EXPECT_EQ(plane.m_fBothYawTime, 0.0f);
  EXPECT_EQ(plane.m_engine.m_flags & COrv6FlightEnginePlayer::kLevelHeld, 0u);
  EXPECT_EQ(plane.m_afFrameInputs[3], 1.0f);
}

TEST_F(PlayerPlaneTest, BothYawTimerDoesNotGrowOnTheGround) {
  plane.m_engine.m_flags |= COrv6FlightEnginePlayer::kOnGround;
  input.uHeld = 0x4u | 0x8u;
  // A single step suffices, since a timer that counted here would already read 1/60 s.
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_EQ(plane.m_fBothYawTime, 0.0f);
}

TEST_F(PlayerPlaneTest, InputLocksZeroTheirInputs) {
  struct Case {
    uint32_t uLock;
    bool bFlightKept;
    bool bThrottleKept;
  };
  // Bit 0x100 takes the throttle alone, while 0x10, 0x20 and 0x40 each take the throttle together
  // with pitch, roll and yaw, which are frame inputs 0 to 2. Only one yaw is held, because both
  // together would start the level-off timer and blur the result.
  for (const Case& c : {Case{0x0, true, true}, Case{0x100, true, false}, Case{0x20, false, false},
                        Case{0x10, false, false}, Case{0x40, false, false}}) {
    plane.m_uInputLock = c.uLock;
    input.uHeld = 0x4u | 0x10u;  // one yaw and the throttle
    input.afAnalog[0] = 0.5f;
    input.afAnalog[1] = -0.5f;
    plane.UpdateLogic(kPlayerPlaneDt, 0);
    EXPECT_EQ(plane.m_afFrameInputs[0] != 0.0f, c.bFlightKept) << c.uLock;
    EXPECT_EQ(plane.m_afFrameInputs[1] != 0.0f, c.bFlightKept) << c.uLock;
    EXPECT_EQ(plane.m_afFrameInputs[2] != 0.0f, c.bFlightKept) << c.uLock;
    EXPECT_EQ(plane.m_afFrameInputs[3] != 0.0f, c.bThrottleKept) << c.uLock;
  }
}

TEST_F(PlayerPlaneTest, TheStickAxesFollowTheStickUnderEveryLock) {
  input.afAnalog[0] = 0.5f;   // pitch: vertical
  input.afAnalog[1] = -1.5f;  // roll: horizontal, clamped
  // Locks 0x20 and 0x40 zero the plane's own frame inputs, as the test above shows, yet the shared
  // stick axes keep following the stick.
  for (uint32_t uLock : {0x0u, 0x20u, 0x40u}) {
    plane.m_uInputLock = uLock;
    plane.UpdateLogic(kPlayerPlaneDt, 0);
    EXPECT_FLOAT_EQ(ORV::StickAxes.fHorizontal, -1.0f) << uLock;
    EXPECT_FLOAT_EQ(ORV::StickAxes.fVertical, 0.5f) << uLock;
  }
  // Disabling the controls, unlike a lock, also brings the shared axes back to zero.
  plane.m_nControlsEnabled = 0;
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_FLOAT_EQ(ORV::StickAxes.fHorizontal, 0.0f);
  EXPECT_FLOAT_EQ(ORV::StickAxes.fVertical, 0.0f);
}

TEST_F(PlayerPlaneTest, ControlsDisabledMapNothing) {
  plane.m_nControlsEnabled = 0;
  // With the controls enabled this button gives a throttle of 1.0, so the 0 below comes from the
  // disabled controls and not from a missing input.
  input.uHeld = 0x10u;
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_EQ(plane.m_afFrameInputs[3], 0.0f);
}

TEST_F(PlayerPlaneTest, AnalogThrottleOfThrottleModeOnePassesThrough) {
  ORV::GetPlaneInputSettings().bAnalogThrottle = 1;
  input.afAnalog[4] = 0.5f;
  ORV::g_nThrottleMode = 1;
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_FLOAT_EQ(plane.m_afFrameInputs[3], 0.5f);
  // Mode 0 sends the same 0.5 through the engine's input curve, where mode 1 hands it on
  // unchanged. The analog setting stays on for both, so the mode is the only difference.
  ORV::g_nThrottleMode = 0;
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_FLOAT_EQ(plane.m_afFrameInputs[3], COrv6FlightEnginePlayer::InputCurve(0.5f, 1));
}

TEST_F(PlayerPlaneTest, APlaneBelowTheGroundIsLiftedAndDamagesItself) {
  // No cached ground height: the collision response reports nothing, the ground check lifts.
  plane.m_fCachedGroundHeight = -65536.0f;
  // Both poses are put below the ground and both must come out at 20: the frame's motion runs from
  // the current to the next pose, so lifting one alone would leave the motion crossing the ground.
  plane.m_current.m_vPosition.y = -6.0f;
  plane.m_next.m_vPosition.y = -6.0f;
  plane.m_engine.SetSpeed(100.0f);
  plane.impacts.clear();
  plane.UpdateMovement(kPlayerPlaneDt);
  EXPECT_FLOAT_EQ(plane.m_current.m_vPosition.y, 20.0f);
  EXPECT_FLOAT_EQ(plane.m_next.m_vPosition.y, 20.0f);
  // The lift also brakes the plane, from 100 down to 30.
  EXPECT_NEAR(plane.m_engine.m_speed, 30.0f, 1e-3f);
  ASSERT_EQ(plane.impacts.size(), 1u);
  const ORV::SArmsImpactData& impact = plane.impacts[0];
  // A sweep hit reports the same kind 1003, so the kind alone does not tell a ground lift from a
  // collision. The target is the plane itself and the attacker handle is empty.
  EXPECT_EQ(impact.uKind, 1003u);
  EXPECT_FLOAT_EQ(impact.fDamage, 20.0f);
  EXPECT_EQ(impact.nWeaponSerial, 11111);
  EXPECT_EQ(impact.target.Get(), &plane);
  EXPECT_EQ(impact.attacker.Get(), nullptr);
}

TEST_F(PlayerPlaneTest, APlaneAboveTheGroundTakesNoGroundDamage) {
  plane.m_fCachedGroundHeight = -65536.0f;
  // A height of -4 is left alone while -6 in the test above is lifted, so the check tolerates a
  // small depth and its limit lies between the two.
  plane.m_current.m_vPosition.y = -4.0f;
  plane.m_next.m_vPosition.y = -4.0f;
  plane.impacts.clear();
  plane.UpdateMovement(kPlayerPlaneDt);
  EXPECT_FLOAT_EQ(plane.m_current.m_vPosition.y, -4.0f);
  EXPECT_TRUE(plane.impacts.empty());
}

TEST_F(PlayerPlaneTest, GearSequenceSetsItsStates) {
  struct Case {
    bool bDown, bImmediate;
    int32_t nState;
    float fTime;
  };
  // An immediate change jumps the gear time to its end, 3.0 for down or 0.0 for up. A gradual one
  // only sets the moving state and keeps the 1.5, so a reversal halfway continues from where the
  // gear stands.
  for (const Case& c : {Case{true, true, 4, 3.0f}, Case{true, false, 3, 1.5f}, Case{false, true, 1, 0.0f},
                        Case{false, false, 2, 1.5f}}) {
    plane.m_fGearTime = 1.5f;
    plane.SetGearSequence(c.bDown, c.bImmediate);
    EXPECT_EQ(plane.GetGearState(), c.nState);
    EXPECT_FLOAT_EQ(plane.m_fGearTime, c.fTime);
  }
}

TEST_F(PlayerPlaneTest, ExtendingGearReadsDownAtAThirdOfItsLengthWhileItsTimeRunsOn) {
  plane.m_engine.StartLandingApproach();  // keeps the gear down in the air
  plane.SetGearSequence(true, false);
  // Four steps of 0.25 s add up to exactly 1.0, a third of the length, and the gear still reads as
  // extending. The fifth step is the one that turns it to down.
  for (int32_t i = 0; i < 4; ++i) plane.UpdateLogic(0.25f, 0);
  EXPECT_EQ(plane.GetGearState(), COrv7ObjPlayerPlane::kGearExtending);
  EXPECT_FLOAT_EQ(plane.m_fGearTime, 1.0f);
  plane.UpdateLogic(0.25f, 0);
  EXPECT_EQ(plane.GetGearState(), COrv7ObjPlayerPlane::kGearDown);
  // Another 5 s would carry the time far past the length, so this shows that it stops at 3.0 and
  // the gauge ratio at 1.0.
  for (int32_t i = 0; i < 20; ++i) plane.UpdateLogic(0.25f, 0);
  EXPECT_EQ(plane.GetGearState(), COrv7ObjPlayerPlane::kGearDown);
  EXPECT_FLOAT_EQ(plane.m_fGearTime, 3.0f);
  EXPECT_FLOAT_EQ(plane.m_partAnimation.m_gauges.fGearRatio, 1.0f);
}

// The flight engine reads the plane's gear: down in the air outside a landing approach, it asks the
// plane to retract it.
TEST_F(PlayerPlaneTest, GearDownInTheAirOutsideAnApproachRetracts) {
  plane.SetGearSequence(true, true);
  plane.UpdateLogic(0.25f, 0);
  EXPECT_EQ(plane.GetGearState(), COrv7ObjPlayerPlane::kGearRetracting);
}

TEST_F(PlayerPlaneTest, RetractingGearStopsUpAtZero) {
  plane.m_fGearTime = 0.3f;
  plane.SetGearSequence(false, false);
  // 0.3 less 0.25 leaves 0.05, so the gear is still moving. The next step would give -0.2, which
  // has to be held at 0 as the state turns to up.
  plane.UpdateLogic(0.25f, 0);
  EXPECT_EQ(plane.GetGearState(), COrv7ObjPlayerPlane::kGearRetracting);
  plane.UpdateLogic(0.25f, 0);
  EXPECT_EQ(plane.GetGearState(), COrv7ObjPlayerPlane::kGearUp);
  EXPECT_EQ(plane.m_fGearTime, 0.0f);
}

TEST_F(PlayerPlaneTest, ClimbRateKeepsItsLastValueOnAFrameWithoutTime) {
  // Puts the last altitude one unit below the plane, so the first step has a height change to turn
  // into a rate.
  plane.m_fLastAltitude = plane.m_next.m_vPosition.y - 1.0f;
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  const float fRate = plane.m_partAnimation.m_gauges.fClimbRate;
  ASSERT_TRUE(std::isfinite(fRate));
  EXPECT_NE(fRate, 0.0f);
  // The rate is a height change over time, so a zero step has no rate of its own and the gauge
  // must keep the previous one. The last altitude is still brought up to date.
  plane.UpdateLogic(0.0f, 0);
  EXPECT_EQ(plane.m_partAnimation.m_gauges.fClimbRate, fRate);
  EXPECT_FLOAT_EQ(plane.m_fLastAltitude, plane.m_next.m_vPosition.y);
}

// The cockpit clock shows the mission header's start clock plus the mission time, and a reset
// takes the mission time as the spawn time; without a mission manager both stay 0.
TEST_F(PlayerPlaneTest, TheClockShowsTheHeadersStartClockPlusTheMissionTime) {
  // Runs before any mission manager exists, so clock and spawn time are seen at 0 first.
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_EQ(plane.m_partAnimation.m_gauges.fClock, 0.0f);
  EXPECT_EQ(plane.m_fSpawnTime, 0.0f);
  std::vector<uint8_t> header(ORV::kMissionHeaderBytes, 0);
  // 09:30 is 34200 s, and with 42.5 s of mission time the clock reads 34242.5. A float holds that
  // value exactly, so the exact comparison is sound.
  const uint32_t uStart = 9 * 3600 + 30 * 60;
  // Copies the bytes, because the header is a plain byte buffer with the start clock at offset
  // 532.
  std::memcpy(&header[532], &uStart, sizeof(uStart));
  COrv7MissionData data;
  data.SetHeader(header.data(), header.size());
  COrv7MissionData::SetInstance(&data);
  CreateMissionManager();
  g_pMissionManager->m_fMissionTime = 42.5f;
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_EQ(plane.m_partAnimation.m_gauges.fClock, 34242.5f);
  plane.Reset();
  EXPECT_EQ(plane.m_fSpawnTime, 42.5f);
  // The manager and the data pointer are global and data is a local, so both are cleared before
  // the test ends. Other tests also expect to run without a mission manager.
  DeleteMissionManager();
  COrv7MissionData::SetInstance(nullptr);
}

TEST_F(PlayerPlaneTest, SlowMotionFliesStraightAtTheAnchorVelocity) {
  // Gives the plane some frames of normal flight before slow motion takes over.
  for (int32_t i = 0; i < 10; ++i) Frame();
  CameraSlowMotion::State().bTrackOn = true;
  input.afAnalog[0] = 1.0f;  // a pull that slow motion ignores
  // This first slow frame stores the anchor position and velocity, so they can only be read after
  // it.
  Frame();
  const zylib::Vector4 p = plane.m_vSlowAnchorPosition;
  const zylib::Vector4 v = plane.m_vSlowAnchorVelocity;
  // With an anchor velocity near zero the position checks below would pass for a plane that stands
  // still.
  ASSERT_GT(std::fabs(v.z) + std::fabs(v.x) + std::fabs(v.y), 1.0f);
  for (int32_t i = 0; i < 30; ++i) Frame();
  // The anchor frame itself adds no time, so the 30 frames after it give 0.5 s. The position is
  // then the anchor plus velocity times that time, whatever the stick does.
  const float t = plane.m_fSlowTime;
  EXPECT_NEAR(t, 30 * kPlayerPlaneDt, 1e-5f);
  EXPECT_NEAR(plane.m_current.m_vPosition.x, p.x + v.x * t, 1e-2f);
  EXPECT_NEAR(plane.m_current.m_vPosition.y, p.y + v.y * t, 1e-2f);
  EXPECT_NEAR(plane.m_current.m_vPosition.z, p.z + v.z * t, 1e-2f);
}

TEST_F(PlayerPlaneTest, PlaceAtRaisesTheSeatAndTurnsToTheHeading) {
  plane.PlaceAt(10.0f, 50.0f, -20.0f, 1.0f);
  EXPECT_FLOAT_EQ(plane.m_current.m_vPosition.x, 10.0f);
  // The seat sits 2.5 above the given point, so 50 becomes 52.5. The engine keeps a pose of its
  // own, which has to receive the same height.
  EXPECT_FLOAT_EQ(plane.m_current.m_vPosition.y, 52.5f);
  EXPECT_FLOAT_EQ(plane.m_current.m_vPosition.z, -20.0f);
  zylib::Vector4 angles;
  plane.COrv7ObjBase::GetRotationAngles(&angles);
  EXPECT_NEAR(angles.y, 1.0f, 1e-5f);
  EXPECT_NEAR(plane.m_engine.m_pose.m_vPosition.y, 52.5f, 1e-5f);
}

TEST_F(PlayerPlaneTest, ApplyPoseKeepsPitchAndYawAndDropsRollOutsideAChase) {
  plane.ApplyPose({1.0f, 2.0f, 3.0f, 1.0f}, {0.3f, -0.5f, 0.7f, 0.0f});
  // ApplyPose writes the next pose. It is copied to the current one before the angles are read
  // back.
  plane.m_current.Assign(plane.m_next);
  zylib::Vector4 a;
  plane.COrv7ObjBase::GetRotationAngles(&a);
  EXPECT_NEAR(a.x, 0.3f, 1e-5f);
  EXPECT_NEAR(a.y, -0.5f, 1e-5f);
  EXPECT_NEAR(a.z, 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(plane.m_engine.m_pose.m_vPosition.z, 3.0f);
}

TEST_F(PlayerPlaneTest, ScriptedAttackArmsTheCounter) {
  // The plane serves as its own target here, which is enough to see that the handle is stored. The
  // 4.0 ends up in the counter's m_fLastDt.
  plane.StartScriptedAttack(&plane, 4.0f);
  EXPECT_EQ(plane.m_nAttackActive, 1);
  EXPECT_EQ(plane.m_attackCounter.m_nPhase, ORV::COrv7Obj_DfmAttackCounter::kLocked);
  EXPECT_EQ(plane.m_attackCounter.m_bNoStop, 1);
  EXPECT_FLOAT_EQ(plane.m_attackCounter.m_fLastDt, 4.0f);
  EXPECT_EQ(plane.m_attackCounter.m_hTargetOverride.Get(), &plane);
  EXPECT_TRUE(plane.m_attackTimer.IsRunning());
  // A reset has to end a running attack, timer included, or it would carry over into the next
  // flight.
  plane.Reset();
  EXPECT_EQ(plane.m_nAttackActive, 0);
  EXPECT_FALSE(plane.m_attackTimer.IsRunning());
}

TEST_F(PlayerPlaneTest, LockInputWithAutopilotForcesTheLevelOffAndUnlockEndsIt) {
  plane.LockInput(true, true, true);
  EXPECT_TRUE(plane.IsAutoControlActive());
  EXPECT_NE(plane.m_engine.m_flags & COrv6FlightEnginePlayer::kLevelForced, 0u);
  // 0x4F is 0x40 plus the four low bits. Bit 0x40 is one of the locks that zero the flight inputs,
  // and the low bits include the gun (0x01) and weapon switching (0x08). Unlocking with the same
  // arguments must clear every one of them.
  EXPECT_EQ(plane.m_uInputLock, 0x4Fu);
  plane.UnlockInput(true, true, true);
  EXPECT_FALSE(plane.IsAutoControlActive());
  EXPECT_EQ(plane.m_engine.m_flags & COrv6FlightEnginePlayer::kLevelForced, 0u);
  EXPECT_EQ(plane.m_uInputLock, 0u);
}

TEST_F(PlayerPlaneTest, StandardControlFollowsItsSettingUnlessTheSchemeIsFixed) {
  EXPECT_TRUE(plane.IsStandardControl());
  plane.SetStandardControl(false);
  EXPECT_FALSE(plane.IsStandardControl());
  EXPECT_EQ(plane.m_nControlScheme, 1);
  // Scheme 3 is fixed: SetStandardControl leaves it as it is, and the plane does not report
  // standard control whatever the setting says.
  plane.m_nControlScheme = 3;
  plane.SetStandardControl(true);
  EXPECT_FALSE(plane.IsStandardControl());
  EXPECT_EQ(plane.m_nControlScheme, 3);
}

TEST_F(PlayerPlaneTest, FillStatsRecordWritesHitPointsRateAndFiveValues) {
  // A null record is accepted and ignored.
  plane.FillStatsRecord(nullptr);
  COrv7ObjPlayerPlane::StatsRecord r;
  // The pattern makes a byte that FillStatsRecord leaves out stand apart from one it sets. The
  // reserved bytes start at 0 instead and have to stay there.
  std::memset(&r, 0xAB, sizeof(r));
  r.auReserved[0] = r.auReserved[1] = 0;
  plane.FillStatsRecord(&r);
  // The hit points are cut to a whole number first and then to their low eight bits, so a maximum
  // of 300 would be stored as 44.
  EXPECT_EQ(r.uMaxHp, static_cast<uint8_t>(static_cast<int32_t>(plane.m_life.m_fMaxHp)));
  EXPECT_EQ(r.auReserved[0], 0);
  EXPECT_EQ(r.auReserved[1], 0);
  EXPECT_EQ(r.auValues[3], plane.m_engine.m_params.miscExtra);
}

TEST_F(PlayerPlaneTest, FrameMarksTheRunAndWritesTheControlRecord) {
  input.uHeld = 0x10u;
  Frame();
  EXPECT_NE(plane.m_uRequest & COrv7ObjPlayerPlane::kReqFrameRun, 0u);
  float fThrottle;
  // Slot 3 of the integer record carries the bits of a float, so they are copied out and not
  // converted.
  std::memcpy(&fThrottle, &plane.m_anControlRecord[3], sizeof(fThrottle));
  EXPECT_EQ(fThrottle, 1.0f);
  EXPECT_EQ(plane.m_anControlRecord[0], -1);
  EXPECT_EQ(plane.m_anControlRecord[1], -1);
}

TEST_F(PlayerPlaneTest, PlayerEffectsOfThePlane) {
  ORV::CObjEffectBridgeFake bridge;
  // The bridge is global and this one is a local of the test, so it is taken out again in the last
  // line.
  ORV::SetObjEffectBridge(&bridge);
  ORV::SPlayerEffectParams params;
  params.afLowHeight[0] = 2000.0f;
  params.afSprayInterval[0] = 1.0f;
  ORV::COrv7Obj_PlayerEffect fx(&plane);
  fx.SetParams(&params);
  // Full afterburner runs the engine effects once; below it they stop.
  plane.m_engine.m_hasAfterburner = true;
  plane.m_engine.m_afterburner = 1.0f;
  plane.m_engine.m_flags |= COrv6FlightEnginePlayer::kOnGround;
  // Two updates in the same state must start each effect once only, which shows that a running
  // effect is remembered and not restarted.
  fx.Update(kPlayerPlaneDt, 0, 0, 0, 0, 0, 0, 0, 0);
  fx.Update(kPlayerPlaneDt, 0, 0, 0, 0, 0, 0, 0, 0);
  for (int32_t n : {11, 12, 13}) EXPECT_EQ(bridge.Count(n), 1) << n;
  EXPECT_FALSE(bridge.Started(5));  // on the ground: no spray
  plane.m_engine.m_afterburner = 0.5f;
  plane.m_engine.m_flags &= ~COrv6FlightEnginePlayer::kOnGround;
  fx.Update(kPlayerPlaneDt, 0, 0, 0, 0, 0, 0, 0, 0);
  // Leaving full afterburner stops the three engine effects, and their handles 25 to 27 go back to
  // -1, the value for no effect.
  EXPECT_EQ(bridge.stopped.size(), 3u);
  for (int32_t i = 25; i <= 27; ++i) EXPECT_EQ(fx.m_anHandle[i], -1);
  EXPECT_TRUE(bridge.Started(5) || bridge.Started(6) || bridge.Started(4));  // airborne and low
  // Landing effects at the aircraft and on it.
  struct Case {
    // Each landing starts two effects in this order: one at a position (nAt), then one on the
    // aircraft (nAttached). Kind 3 has none, as the check after the loop shows.
    int32_t nKind, nCategory, nAt, nAttached;
  } kCases[] = {{0, 0, 87, 4}, {1, 0, 88, 6}, {2, 11, 89, 5}, {6, 4, 89, 7}, {9, 0, 89, 7}};
  ORV::COrv7ObjBase other;
  for (const Case& c : kCases) {
    // Clearing for each case lets the indices 0 and 1 below refer to this landing's starts.
    bridge.Clear();
    other.m_nCategory = c.nCategory;
    fx.PlayLandingEffect(c.nKind, &other);
    ASSERT_EQ(bridge.starts.size(), 2u) << c.nKind;
    EXPECT_EQ(bridge.starts[0].call, ORV::CObjEffectBridgeFake::kAt);
    EXPECT_EQ(bridge.starts[0].nNumber, c.nAt);
    EXPECT_EQ(bridge.starts[1].call, ORV::CObjEffectBridgeFake::kAircraft);
    EXPECT_EQ(bridge.starts[1].nNumber, c.nAttached);
  }
  bridge.Clear();
  fx.PlayLandingEffect(3, &other);
  EXPECT_TRUE(bridge.starts.empty());
  ORV::SetObjEffectBridge(nullptr);
}

TEST_F(PlayerPlaneTest, GunPressStartsTheGunEffectUnlessTheGunIsLocked) {
  plane.m_effect.SetOwner(&plane);
  plane.m_effect.CreatePlayerEffect(&plane);
  ORV::COrv7Obj_PlayerEffect* pEffect = plane.m_effect.m_pPlayerEffect;
  ASSERT_NE(pEffect, nullptr);
  input.uPressed = 0x40u;
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_EQ(pEffect->m_bGunEffect, 1);
  // The button is still marked as pressed, so it is the lock that ends the effect and not a
  // release.
  plane.m_uInputLock = ORV::COrv7ObjPlayer::kLockGun;
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_EQ(pEffect->m_bGunEffect, 0);
  // A mission's gun request fires through the lock once.
  plane.m_uRequest |= COrv7ObjPlayerPlane::kReqFireGun;
  // The update uses up the request bit, so a request left by the mission fires one time and the
  // lock holds again afterwards.
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_EQ(pEffect->m_bGunEffect, 1);
  EXPECT_EQ(plane.m_uRequest & COrv7ObjPlayerPlane::kReqFireGun, 0u);
  EXPECT_GT(pEffect->m_nUpdates, 0);
}

// The flight HUD's gun readings follow the plane's gun slot each frame: the trigger the gun button
// holds, and the slot's overheat flag and heat ratio.
TEST_F(PlayerPlaneTest, TheHudsGunReadingsFollowTheGunSlot) {
  // The slot's previous gun is kept and put back at the end, because this gun is a local and must
  // not stay in the plane's weapons.
  COrv7ObjEquipment_Bullet gun(0, &plane);
  ORV::COrv7ObjEquipmentPlayerUnit& w = plane.m_weapons;
  ::COrv7ObjEquipment* const pKept = w.m_pGun;
  w.m_pGun = &gun;
  input.uHeld = 0x40u;
  input.uPressed = 0x40u;
  Frame();
  EXPECT_EQ(gun.m_bFireHeld, 1);
  EXPECT_EQ(plane.m_hud.bGunTrigger, 1);
  EXPECT_EQ(plane.m_hud.bGunOverheat, 0);
  // Heat and overheat are written by hand, so the check covers how the HUD copies them and not how
  // a gun heats up.
  gun.m_fHeat = 0.75f;
  gun.m_bOverheated = 1;
  input.uHeld = input.uPressed = 0;
  Frame();
  EXPECT_EQ(plane.m_hud.bGunTrigger, 0);
  EXPECT_EQ(plane.m_hud.bGunOverheat, 1);
  EXPECT_FLOAT_EQ(plane.m_hud.fGunHeat, 0.75f);
  // An empty gun slot must read as cold, not keep the last gun's values.
  w.m_pGun = nullptr;
  Frame();
  EXPECT_EQ(plane.m_hud.bGunOverheat, 0);
  EXPECT_EQ(plane.m_hud.fGunHeat, 0.0f);
  w.m_pGun = pKept;
}

TEST_F(PlayerPlaneTest, WeaponButtonsSetTheSlotsFireFlagsAndLocksBlockThem) {
  CEquipmentSlotFake gun(0, COrv7ObjEquipment::kGun);
  CEquipmentSlotFake missile(6, COrv7ObjEquipment::kMissile);
  CEquipmentSlotFake special(8, COrv7ObjEquipment::kSpecial);
  CEquipmentSlotFake flare(72, COrv7ObjEquipment::kFlare);
  missile.SetCount(4);
  special.SetCount(4);
  ORV::COrv7ObjEquipmentPlayerUnit& w = plane.m_weapons;
  w.m_pGun = &gun;
  w.m_pFlare = &flare;
  // The missile starts as the selected weapon at index 0, with the special at index 1. The
  // expected switch therefore shows both in the slot index and in which weapon receives the
  // trigger.
  PutSelected(w, &missile, 0);
  w.m_apSelectable[1] = &special;
  // Presses four buttons in one frame, but holds only the gun's, so the special gets its pressed
  // flag without the held one.
  input.uPressed = 0x40u | 0x80u | 0x100u | 0x200u;
  input.uHeld = 0x40u;
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_EQ(gun.m_bFirePressed, 1);
  EXPECT_EQ(gun.m_bFireHeld, 1);
  EXPECT_EQ(flare.m_bFirePressed, 1);
  EXPECT_EQ(w.GetCurrentSlotIndex(), 1);  // switched before the current trigger
  EXPECT_EQ(special.m_bFirePressed, 1);
  EXPECT_EQ(special.m_bFireHeld, 0);
  EXPECT_EQ(missile.m_bFirePressed, 0);
  EXPECT_TRUE(plane.IsGunFiring());
  // Slot index 1 is locked by 0x04, switching by 0x08, the gun by 0x01, the special by 0x200.
  flare.ClearFireFlags();
  // Flare and special are cleared by hand, but the gun's flags are left set, so the locked update
  // itself has to bring them to 0. The buttons stay pressed throughout.
  special.ClearFireFlags();
  plane.m_uInputLock = 0x04u | 0x08u | 0x01u | 0x200u;
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_EQ(gun.m_bFirePressed, 0);
  EXPECT_EQ(gun.m_bFireHeld, 0);
  EXPECT_EQ(special.m_bFirePressed, 0);
  EXPECT_EQ(flare.m_bFirePressed, 0);
  EXPECT_EQ(w.GetCurrentSlotIndex(), 1);
  EXPECT_FALSE(plane.IsGunFiring());
  // The control hold fires nothing.
  plane.m_uInputLock = 0;
  // The locks are back to 0, so the hold alone must keep the weapons from firing.
  plane.SetControlHold(true);
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_EQ(gun.m_bFirePressed, 0);
  EXPECT_EQ(special.m_bFirePressed, 0);
  // The slots are locals of this test, so the plane has to let go of them before they are
  // destroyed.
  w.m_pGun = nullptr;
  w.m_pFlare = nullptr;
  w.m_apSelectable[0] = w.m_apSelectable[1] = nullptr;
}

TEST_F(PlayerPlaneTest, ATapOfTheFocusButtonCyclesTheTarget) {
  input.uHeld = 0x400u;
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  // Nothing happens while the button is down. The release decides, since only then is it known
  // whether this was a tap or a hold.
  EXPECT_EQ(plane.m_lockon.m_nCycles, 0);
  input.uHeld = 0;
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_EQ(plane.m_lockon.m_nCycles, 1);
  EXPECT_NE(plane.m_uRequest & COrv7ObjPlayerPlane::kReqFocusCycled, 0u);
  // A hold past the focus hold time does not cycle.
  input.uHeld = 0x400u;
  // 60 steps hold the button for a full second, so the release after it no longer counts as a tap
  // and the counter stays at 1.
  for (int32_t i = 0; i < 60; ++i) plane.UpdateLogic(kPlayerPlaneDt, 0);
  input.uHeld = 0;
  plane.UpdateLogic(kPlayerPlaneDt, 0);
  EXPECT_EQ(plane.m_lockon.m_nCycles, 1);
}

// A sweep request that meets ground of the map areas at the point in the frame's collision jobs:
// the slot's request is replaced by a short vertical one through a small sphere there.
void HitRequest(objtest::CollisionScene* pScene, ORV::COrv7IntersectManager* pIntersect,
                ORV::COrv7IntersectRequest** ppSlot, const zylib::Vector4& point) {
  // The segment runs from 0.5 above the point to 0.5 below it, through the middle of the sphere,
  // so a hit is certain wherever the plane is.
  ASSERT_NE(pScene->Sphere(point, 0.05f, 0x04, 0), nullptr);
  *ppSlot = pIntersect->RequestSegment({point.x, point.y + 0.5f, point.z, 1.0f}, {point.x, point.y - 0.5f, point.z, 1.0f},
                                       0.0f, 2, -1, false);
  // A failed ASSERT leaves only this helper, not the test that called it. The fatal checks also
  // require the function to return void.
  ASSERT_NE(*ppSlot, nullptr);
}

TEST_F(PlayerPlaneTest, SweepQueuesItsSegmentsAndTakesTheFirstHitInItsReadingOrder) {
  for (int32_t i = 0; i < 5; ++i) Frame();
  intersect.BeginFrame();
  // Stops halfway through a frame: the requests are queued but not yet run. HitRequest can then
  // replace some of them, scene.Step carries them out, and UpdateMovement reads the results.
  plane.Update(kPlayerPlaneDt);
  // Without a model every attach point is the origin: the six point segments run from the
  // current to the next position.
  for (int32_t i = 0; i < 6; ++i) {
    ORV::COrv7IntersectRequest* r = plane.m_apSweep[i];
    ASSERT_NE(r, nullptr) << i;
    EXPECT_FLOAT_EQ(r->m_fRadius, 0.1f);
    EXPECT_EQ(r->m_vStart.z, plane.m_current.m_vPosition.z);
    EXPECT_EQ(r->m_vEnd.z, plane.m_next.m_vPosition.z);
    ASSERT_NE(r->m_pQuery, nullptr);
  }
  const zylib::Vector4 a = {1.0f, 2.0f, 3.0f, 1.0f};
  const zylib::Vector4 b = {4.0f, 5.0f, 6.0f, 1.0f};
  // The hit at a has the lower index and is requested first, so neither index order nor request
  // order would make b the reported crash position.
  HitRequest(&scene, &intersect, &plane.m_apSweep[1], a);
  HitRequest(&scene, &intersect, &plane.m_apSweep[3], b);
  scene.Step();
  plane.impacts.clear();
  plane.UpdateMovement(kPlayerPlaneDt);
  // Segment 3 is read before segment 1.
  EXPECT_EQ(plane.m_engine.m_crashPos.x, b.x);
  EXPECT_EQ(plane.m_engine.m_crashPos.z, b.z);
  ASSERT_EQ(plane.impacts.size(), 1u);
  EXPECT_EQ(plane.impacts[0].uKind, 1003u);
  EXPECT_EQ(plane.impacts[0].fX, b.x);
  EXPECT_GT(plane.impacts[0].fDamage, 0.0f);
  // The hit is this frame's only.
  for (ORV::COrv7IntersectRequest* r : plane.m_apSweep) EXPECT_EQ(r, nullptr);
}

TEST_F(PlayerPlaneTest, ADyingPlaneThatHitsSomethingCrashesAndLeavesTheWorld) {
  plane.Activate();
  ASSERT_TRUE(plane.HasState(ORV::COrv7ObjBase::kActivated));
  for (int32_t i = 0; i < 3; ++i) Frame();
  intersect.BeginFrame();
  plane.Update(kPlayerPlaneDt);
  // The kill falls between queueing the sweep and reading it, so the plane is already dying when
  // it finds the hit. A living plane takes damage from a hit, as the test above shows; a dying one
  // is deactivated.
  plane.m_life.Kill(0x8u);
  HitRequest(&scene, &intersect, &plane.m_apSweep[0], {0.0f, 0.0f, 0.0f, 1.0f});
  scene.Step();
  plane.UpdateMovement(kPlayerPlaneDt);
  EXPECT_FALSE(plane.HasState(ORV::COrv7ObjBase::kActivated));
}

TEST_F(PlayerPlaneTest, RestartClearsTheRequestsAndRefillsTheLife) {
  // Sets many request bits at once, so one that Restart forgets would remain visible.
  plane.m_uRequest = 0xFFFFu;
  plane.m_life.m_fHitPoints = 1.0f;
  plane.Restart();
  EXPECT_EQ(plane.m_uRequest, 0u);
  EXPECT_EQ(plane.m_life.m_fHitPoints, plane.m_life.m_fMaxHp);
  EXPECT_EQ(plane.GetGearState(), COrv7ObjPlayerPlane::kGearUp);
  // -1 means that no slow motion is running; 0 would already be the time of an anchor frame.
  EXPECT_EQ(plane.m_fSlowTime, -1.0f);
}

// A scripted 300-frame flight over flat ground: stick, throttle, a both-yaw hold and the gear.
struct GoldenRun {
  std::vector<float> track;  // x, y, z, pitch, yaw, roll per frame
  // Kept as raw bytes so that two runs can be compared whole and the file can hold them as plain
  // numbers.
  uint8_t stats[sizeof(COrv7ObjPlayerPlane::StatsRecord)];
};

void ScriptFrame(int32_t i, COrv7InputRecord* pIn) {
  *pIn = COrv7InputRecord();
  // The record is cleared first, so an input not set for this frame counts as released. The stick
  // pulls one way for a second, the other way at half strength for the next, and then rests while
  // the roll input takes over.
  pIn->afAnalog[0] = i < 60 ? 0.5f : (i < 120 ? -0.25f : 0.0f);
  pIn->afAnalog[1] = i >= 120 && i < 180 ? 0.75f : 0.0f;
  if (i < 200) pIn->uHeld |= 0x10u;
  // 40 frames are about 0.67 s, well beyond the 0.2 s that the level-off request needs. Frames 240
  // to 259 then run with no input at all.
  if (i >= 200 && i < 240) pIn->uHeld |= 0x4u | 0x8u;
  if (i >= 260) pIn->uHeld |= 0x20u;
}

class PlayerPlaneGoldenTest : public PlayerPlaneTest {
protected:
  // On a newly built plane: the engine keeps its rate caps and speed segment across resets.
  GoldenRun Run() {
    GoldenRun out{};
    auto pPlane = std::make_unique<fakes::RecordingPlane>();
    fakes::RecordingPlane& p = *pPlane;
    // The new plane takes the player's place in the fixture's manager. The fixture's own plane
    // stays registered and gets the role back at the end.
    manager->SetPlayer(&p);
    manager->RegisterObj(&p, ORV::kObjIdAnyFree);
    p.m_attribute.m_uFlags |= ORV::COrv7Obj_Attribute::kListed;
    p.Reset();
    p.SetInputRecord(&input);
    p.m_partAnimation.m_fLength = 3.0f;
    p.m_fCachedGroundHeight = 0.0f;
    p.PlaceAt(0.0f, 300.0f, 0.0f, 0.5f);
    for (int32_t i = 0; i < 300; ++i) {
      ScriptFrame(i, &input);
      // Frame 150 falls in the middle of the roll input, so the gear moves while the plane is
      // turning.
      if (i == 150) {
        p.SetGearDown(true);
        p.SetGearSequence(true, false);
      }
      // The same order of calls as Frame, except that the collision scene is not advanced.
      intersect.BeginFrame();
      p.Update(kPlayerPlaneDt);
      p.UpdateMovement(kPlayerPlaneDt);
      p.UpdateAfterMove(kPlayerPlaneDt);
      p.UpdateTransform(false);
      zylib::Vector4 a;
      p.COrv7ObjBase::GetRotationAngles(&a);
      const zylib::Vector4& pos = p.m_current.m_vPosition;
      // Six values per frame make 1800 in all, so in the comparisons i / 6 is the frame and i % 6
      // the value within it. Index 605 is frame 100, value 5, the roll.
      for (float f : {pos.x, pos.y, pos.z, a.x, a.y, a.z}) out.track.push_back(f);
    }
    // Bytes that FillStatsRecord does not write would otherwise hold leftovers and could make the
    // byte comparison differ between runs.
    std::memset(out.stats, 0, sizeof(out.stats));
    p.FillStatsRecord(out.stats);
    // Unregisters the plane while it still exists, since it is destroyed when Run returns, and
    // gives the player role back to the plane that TearDown expects.
    manager->UnregisterObj(&p, p.m_nObjId);
    manager->SetPlayer(&plane);
    return out;
  }
};

std::string GoldenPath() { return std::string(ORV_TEST_DIR) + "/fixtures/player_plane_golden.txt"; }

TEST_F(PlayerPlaneGoldenTest, ScriptedRunGivesTheGoldenPoseTrackAndStatsBytes) {
  // The engine reads the stick sensitivity at the end of each step: a first run settles it.
  Run();
  const GoldenRun a = Run();
  const GoldenRun b = Run();
  // Bit for bit the same at every run.
  ASSERT_EQ(a.track.size(), 1800u);
  // Compares bits and not values, which also tells 0.0 from -0.0. The loop after it only finds the
  // first differing value for the message.
  EXPECT_EQ(std::memcmp(a.track.data(), b.track.data(), a.track.size() * sizeof(float)), 0);
  for (size_t i = 0; i < a.track.size(); ++i) {
    if (a.track[i] != b.track[i]) {
      ADD_FAILURE() << "first difference at frame " << i / 6 << " value " << i % 6 << ": " << a.track[i] << " "
                    << b.track[i];
      break;
    }
  }
  EXPECT_EQ(std::memcmp(a.stats, b.stats, sizeof(a.stats)), 0);
  for (float f : a.track) ASSERT_TRUE(std::isfinite(f));

  // With this variable set, the run rewrites the golden file and then goes on to compare against
  // what it has just written. Such a run passes whatever the flight did, so the new file needs
  // checking on its own.
  if (std::getenv("ORV_WRITE_GOLDEN")) {
    std::ofstream out(GoldenPath());
    // Without the cast a uint8_t would be written as a character and not as a number.
    for (uint8_t u : a.stats) out << static_cast<int>(u) << ' ';
    out << '\n';
    for (size_t i = 0; i < a.track.size(); i += 6) {
      char line[160];
      std::snprintf(line, sizeof(line), "%.6f %.6f %.6f %.6f %.6f %.6f\n", a.track[i], a.track[i + 1], a.track[i + 2],
                    a.track[i + 3], a.track[i + 4], a.track[i + 5]);
      out << line;
    }
  }
  std::ifstream in(GoldenPath());
  // Without the file the test stops here, as every check below needs it.
  ASSERT_TRUE(in.good()) << GoldenPath();
  std::string statsLine;
  std::getline(in, statsLine);
  std::istringstream stats(statsLine);
  for (size_t i = 0; i < sizeof(a.stats); ++i) {
    // If the line has too few numbers, n keeps -1, which no byte can equal, so a short line fails
    // instead of passing by chance.
    int n = -1;
    stats >> n;
    EXPECT_EQ(n, a.stats[i]) << "stats byte " << i;
  }
  // Positions to a centimetre, angles to a thousandth of a radian: the same road on any build.
  for (size_t i = 0; i < a.track.size(); ++i) {
    float f = 0.0f;
    ASSERT_TRUE(in >> f) << "golden value " << i;
    // The first three values of a frame are positions. Their margin grows with the distance,
    // because a float gets coarser there: at 1000 it is 0.02. Angles get a fixed 0.001.
    const float tol = (i % 6) < 3 ? 0.01f + std::fabs(f) * 1e-5f : 1e-3f;
    ASSERT_NEAR(a.track[i], f, tol) << "frame " << i / 6 << " value " << i % 6;
  }
}

}  // namespace
