// The player flight engine on the ground: landing approach and roll, take-off run, the
// ground-contact crash and the collision response.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "../../fakes/FlightGroundFakes.h"
#include "game/camera/CameraManager.h"
#include "game/flight/FlightEnginePlayer.h"
#include "game/object/Vibration.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjManager.h"
#include "save/SettingParamList.h"

using ORV::COrv6FlightEnginePlayer;
using ORV::FlightCollisionHit;

namespace {

constexpr float kGroundKmh = ORV::FlightParameters::kKmhToMs;
constexpr float kGroundDeg = ORV::FlightParameters::kDegToRad;
constexpr float kGroundDt = 1.0f / 60.0f;
// In metres per second squared; this equals 15 km/h lost per second.
constexpr float kRollDecel = 4.1666665f;

class GroundTest : public ::testing::Test {
protected:
  void SetUp() override {
    GetCurrentSettingParamList().Clear();
    ORV::SetCurrentObjManager(manager.get());
    manager->SetPlayer(&plane);
    // With the ground at 0, the altitude given to Place is also the height above ground.
    plane.m_fCachedGroundHeight = 0.0f;
    Place(0.0f);
    engine.SetOwner(&plane);
    engine.m_standardControl = false;
    engine.Reset();
  }
  // The current manager and its player are plain pointers to members of this fixture. They are
  // cleared before those members are destroyed, or the next test could reach objects that no
  // longer exist.
  void TearDown() override {
    manager->SetPlayer(nullptr);
    ORV::SetCurrentObjManager(nullptr);
  }
  void Place(float fAltitude) {
    plane.m_next.m_mtxRotation.SetIdentity();
    plane.m_next.m_vPosition = {0.0f, fAltitude, 0.0f, 1.0f};
    // Both poses start out equal, so the first step sees no movement left over from before.
    plane.m_current.Assign(plane.m_next);
  }
  // One frame as the owner runs it: the step, then the height above ground.
  void Step(float fThrottle, float fPitch = 0.0f, float dt = kGroundDt) {
    engine.SetThrottleInput(fThrottle);
    engine.SetPitchInput(fPitch);
    engine.Step(dt, true);
    // The step writes the next pose. Copying it to the current one makes the following step start
    // from there, and the height is then measured at the new position.
    plane.m_current.Assign(plane.m_next);
    engine.UpdateHeightAboveGround();
  }
  // On the runway in a landing roll at the speed.
  void Rolling(float fSpeed) {
    // The approach is started first and the ground flags are then set by hand, which skips the
    // descent and the touchdown. The speed and the height are set last, so a test begins in the
    // middle of the roll.
    engine.StartLandingApproach();
    engine.m_flags |= COrv6FlightEnginePlayer::kOnGround | COrv6FlightEnginePlayer::kInLandingZone;
    engine.SetSpeed(fSpeed);
    engine.UpdateHeightAboveGround();
  }

  std::unique_ptr<ORV::COrv7ObjManager> manager = std::make_unique<ORV::COrv7ObjManager>();
  // Declared before the engine that points to it, so the engine is destroyed first.
  fakes::RecordingPlane plane;
  COrv6FlightEnginePlayer engine;
};

// Builds a complete, finite hit in which the caller chooses the normal. Tests that need a damaged
// hit change a member afterwards.
FlightCollisionHit GroundHit(const zylib::Vector4& normal) {
  FlightCollisionHit hit{};
  hit.uFlags = 0x8;
  hit.point = {0.0f, 0.0f, 10.0f, 1.0f};
  hit.normal = normal;
  hit.second = {0.0f, 0.5f, 10.0f, 1.0f};
  hit.nSurfaceKind = 1;
  return hit;
}

}  // namespace

TEST_F(GroundTest, LandingApproachHoldsTheThrustLevel) {
  Place(3000.0f);
  engine.UpdateHeightAboveGround();
  engine.StartLandingApproach();
  // Six seconds at full throttle: during the approach the level stays at 0.49 whatever the input
  // asks for.
  for (int i = 0; i < 60 * 6; ++i) Step(1.0f);
  EXPECT_TRUE(engine.m_flags & COrv6FlightEnginePlayer::kLandingApproach);
  EXPECT_FALSE(engine.m_flags & COrv6FlightEnginePlayer::kOnGround);
  EXPECT_FLOAT_EQ(engine.m_thrustLevel, 0.49f);
  // Down on the runway: the touchdown sets the ground flag and the level falls to 0.
  plane.m_fCachedGroundHeight = plane.m_next.m_vPosition.y;
  // Sets a disturbance so that the touchdown has something to clear; the null check below would
  // prove nothing otherwise.
  engine.SetDisturbance(0, true);
  engine.UpdateHeightAboveGround();
  engine.SetInLandingZone(true);
  Step(1.0f);
  EXPECT_TRUE(engine.m_flags & COrv6FlightEnginePlayer::kOnGround);
  EXPECT_EQ(engine.m_disturbance, nullptr);
  // The throttle is still full here, so the fall to 0 comes from being on the ground in a landing
  // and not from the input.
  for (int i = 0; i < 60 * 4; ++i) Step(1.0f);
  EXPECT_EQ(engine.m_thrustLevel, 0.0f);
}

TEST_F(GroundTest, NoGroundHeightMeansNoTouchdown) {
  Place(100.0f);
  // A NaN stands for an unknown ground. The height then reads 0, the same number as standing on
  // the runway, so code has to look at the kNoGroundHeight flag before it trusts that 0.
  plane.m_fCachedGroundHeight = std::nanf("");
  engine.UpdateHeightAboveGround();
  EXPECT_TRUE(engine.m_flags & COrv6FlightEnginePlayer::kNoGroundHeight);
  EXPECT_EQ(engine.m_heightAboveGround, 0.0f);
  EXPECT_FALSE(engine.HasWheelContact());
  engine.StartLandingApproach();
  Step(0.0f);
  EXPECT_FALSE(engine.m_flags & COrv6FlightEnginePlayer::kOnGround);
  // Nor is a collision answered.
  const FlightCollisionHit hit = GroundHit({0.0f, 1.0f, 0.0f, 0.0f});
  EXPECT_EQ(engine.ResolveCollision(kGroundDt, {0.0f, -50.0f, 100.0f, 0.0f}, &hit), 0.0f);
}

TEST_F(GroundTest, RollBelow55DeceleratesAtIdleOnly) {
  // 15 m/s is 54 km/h, just under the limit of 55 below which the constant deceleration applies.
  const float v0 = 15.0f;
  Rolling(v0);
  float last = engine.m_speed;
  int steps = 0;
  // At this rate the roll takes about 3.6 seconds, or 216 steps. The limit of 10000 ends the loop
  // if the speed never reaches 0.
  while (engine.m_speed > 0.0f && steps < 10000) {
    Step(0.0f);
    // One step takes off 4.1667 / 60, about 0.069 m/s. The comparison is left out below 2.78 m/s,
    // which is 10 km/h.
    if (steps < 5 && engine.m_speed > 2.7777777f) EXPECT_NEAR(last - engine.m_speed, kRollDecel * kGroundDt, 1e-5f);
    last = engine.m_speed;
    ++steps;
  }
  EXPECT_TRUE(engine.m_flags & COrv6FlightEnginePlayer::kRollout);
  EXPECT_FALSE(engine.m_flags & COrv6FlightEnginePlayer::kLandingApproach);
  // The stopping distance is 15 * 15 / (2 * 4.1667) = 27 m, and one step at the starting speed
  // adds 0.25 m of allowance for the stepwise sum.
  EXPECT_LE(engine.m_rollDistance, v0 * v0 / (2.0f * kRollDecel) + v0 * kGroundDt);
  EXPECT_GT(engine.m_rollDistance, 0.0f);
  EXPECT_TRUE(engine.IsStoppedOnGround());
}

TEST_F(GroundTest, RollAtThrustLevelOneKeepsItsSpeed) {
  engine.m_params.thrustMinWait = 1e9f;
  Rolling(15.0f);
  // The throttle input is 0 during the loop, yet the speed holds: the thrust level decides whether
  // the roll slows down, not the input.
  engine.m_thrustLevel = 1.0f;
  for (int i = 0; i < 60; ++i) Step(0.0f);
  EXPECT_NEAR(engine.m_speed, 15.0f, 1e-4f);
}

TEST_F(GroundTest, RollAbove55FollowsTheDrag) {
  // The curve expected below has no term for gndDrag0, so it holds only while that parameter is 0.
  ASSERT_EQ(engine.m_params.gndDrag0, 0.0f);
  const float v0 = engine.m_params.gndSpeedTakeoffHigh;
  Rolling(v0);
  int checked = 0;
  for (int i = 1; i <= 600; ++i) {
    Step(0.0f);
    // 15.277778 m/s is 55 km/h. Below it the constant deceleration takes over and the exponential
    // no longer applies.
    if (engine.m_speed < 15.277778f) break;
    const float t = static_cast<float>(i) * kGroundDt;
    EXPECT_NEAR(engine.m_speed / (v0 * std::exp(-0.25f * t)), 1.0f, 0.01f) << t;
    ++checked;
  }
  // Makes sure that the loop compared more than five seconds of the roll and did not leave early
  // with next to nothing checked.
  EXPECT_GT(checked, 300);
}

TEST_F(GroundTest, TakeoffRunLiftsOffPastTheTakeoffSpeed) {
  for (float pitch : {0.5f, 0.0f}) {
    // The first pass ends in the air, so the state and the pose are set back before the second.
    engine.Reset();
    Place(0.0f);
    engine.UpdateHeightAboveGround();
    engine.StartTakeoff(300.0f);
    engine.SetInLandingZone(true);
    float liftSpeed = -1.0f;
    for (int i = 0; i < 60 * 30 && liftSpeed < 0.0f; ++i) {
      const float before = engine.m_speed;
      Step(1.0f, pitch);
      // Keeps the speed from before the step that cleared the ground flag. Together with the speed
      // after it, this encloses the threshold: one value lies at or below it, the other above.
      if (!(engine.m_flags & COrv6FlightEnginePlayer::kOnGround)) liftSpeed = before;
    }
    const float R = engine.m_params.gndSpeedTakeoff;
    const float M = engine.m_params.gndSpeedTakeoffMid;
    ASSERT_GT(liftSpeed, 0.0f) << pitch;
    // Above 0.4 it leaves past R, else only past M; the step that crossed started below it.
    EXPECT_GT(engine.m_speed, pitch > 0.4f ? R : M) << pitch;
    EXPECT_LE(liftSpeed, pitch > 0.4f ? R : M) << pitch;
    EXPECT_TRUE(engine.m_flags & COrv6FlightEnginePlayer::kTakeoffRun);
    EXPECT_GT(engine.m_rollDistance, 0.0f);
  }
}

TEST_F(GroundTest, GroundContactOutsideTheLandingZoneIsACrash) {
  fakes::RecordingSound sound;
  fakes::RecordingEffects effects;
  Rolling(10.0f);
  for (int i = 0; i < 60; ++i) Step(0.0f);
  EXPECT_TRUE(plane.impacts.empty());  // inside the zone
  // Pairs the surface under the aircraft with the effect expected for a crash on it: 2 and 6 share
  // effect 61, and 0 and 7 share 59.
  struct Row {
    int32_t nSurface, nEffect;
  } rows[] = {{1, 60}, {2, 61}, {6, 61}, {0, 59}, {7, 59}};
  // Leaving the zone is the one change from the quiet second above, so the crashes below come from
  // the zone flag.
  engine.SetInLandingZone(false);
  for (const Row& r : rows) {
    plane.impacts.clear();
    sound.cues.clear();
    effects.starts.clear();
    plane.m_nSurfaceKind = r.nSurface;
    // Restarts the ground time, so each row counts its four crashes from the same point and not
    // from where the previous row stopped.
    engine.m_groundTime = 0.0f;
    for (int i = 0; i < 60; ++i) Step(0.0f);  // one second at 60 Hz: 4 crashes
    ASSERT_EQ(plane.impacts.size(), 4u) << r.nSurface;
    EXPECT_EQ(plane.impacts[0].uKind, 1003u);
    EXPECT_EQ(plane.impacts[0].fDamage, 10.0f);
    ASSERT_EQ(sound.cues.size(), 4u);
    EXPECT_EQ(sound.cues[0].nBank, 2);
    EXPECT_EQ(sound.cues[0].nCue, 98);
    EXPECT_EQ(sound.cues[0].nVolume, 100);
    ASSERT_EQ(effects.starts.size(), 4u);
    EXPECT_EQ(effects.starts[0].nNumber, r.nEffect) << r.nSurface;
    EXPECT_EQ(engine.m_surfaceKind, r.nSurface);
  }
}

TEST_F(GroundTest, GroundCrashPlaysTheCrashPattern) {
  // Curve set 0 of one unit; pattern 68 plays it looping.
  const int32_t blob[] = {1, 1, 0, 1, 0, 8, 1, 68, 0, 1, 0, 0, 0};
  ORV::COrv7VibrationManager& v = ORV::COrv7VibrationManager::GetInstance();
  ASSERT_TRUE(v.LoadPatterns(blob, sizeof(blob)));
  Rolling(10.0f);
  engine.SetInLandingZone(false);
  // 16 steps are about 0.27 seconds, long enough for one crash at four per second and too short
  // for a second.
  for (int i = 0; i < 16; ++i) Step(0.0f);
  int32_t n = 0;
  for (int32_t i = 0; i < ORV::COrv7VibrationManager::kChannelCount; ++i)
    n += v.m_pChannels[i].m_bPlaying && v.m_anChannelPattern[i] == 68;
  EXPECT_EQ(n, 1);
  // The vibration manager is a single shared instance and the pattern loops, so it would still be
  // playing in later tests.
  v.StopAll();
}

TEST_F(GroundTest, CollisionPushCapsTheSpeed) {
  Place(200.0f);
  engine.UpdateHeightAboveGround();
  engine.SetSpeed(250.0f);
  // The normal points against the movement along +z, which makes this a head-on hit.
  const FlightCollisionHit hit = GroundHit({0.0f, 0.0f, -1.0f, 0.0f});
  const float damage = engine.ResolveCollision(kGroundDt, {0.0f, 0.0f, 250.0f, 0.0f}, &hit);
  EXPECT_GT(damage, 0.0f);
  ASSERT_TRUE(engine.m_flags & COrv6FlightEnginePlayer::kCollisionPush);
  Step(1.0f);
  // The limit is 500 km/h. The aircraft came in at 250 m/s, or 900 km/h, and the cap holds even
  // with full throttle.
  EXPECT_LE(engine.m_speed, 138.88889f + 1e-3f);
}

TEST_F(GroundTest, SecondCollisionWithinOneSecondDoesNoDamage) {
  Place(200.0f);
  engine.UpdateHeightAboveGround();
  const FlightCollisionHit hit = GroundHit({0.0f, 0.0f, -1.0f, 0.0f});
  const zylib::Vector4 v = {0.0f, 0.0f, 200.0f, 0.0f};
  EXPECT_GT(engine.ResolveCollision(kGroundDt, v, &hit), 0.0f);
  // 30 steps are half a second, inside the one-second pause after a hit.
  for (int i = 0; i < 30; ++i) Step(0.5f);
  EXPECT_EQ(engine.ResolveCollision(kGroundDt, v, &hit), 0.0f);
  EXPECT_TRUE(engine.m_flags & COrv6FlightEnginePlayer::kHitTimer);
  // With these 40 steps, 70 have passed since the first hit, about 1.17 seconds. Only 0.67 seconds
  // have passed since the second, so the ended timer shows that a hit without damage does not
  // start the pause again.
  for (int i = 0; i < 40; ++i) Step(0.5f);
  EXPECT_FALSE(engine.m_flags & COrv6FlightEnginePlayer::kHitTimer);
  EXPECT_GT(engine.ResolveCollision(kGroundDt, v, &hit), 0.0f);
}

TEST_F(GroundTest, GrazingHitWithTheAssistOption) {
  GetCurrentSettingParamList().SetValue(6, 1);
  Place(200.0f);
  engine.UpdateHeightAboveGround();
  // Along the surface: angle pi/2, so the damage rises with the speed from 25 to 57.5.
  struct Row {
    float speed, damage;
  } rows[] = {{40.0f, 25.0f}, {50.0f, 25.0f}, {275.0f, 41.25f}, {500.0f, 57.5f}, {800.0f, 57.5f}};
  for (const Row& r : rows) {
    // No steps run between the rows, so the timer is cleared by hand. Otherwise the one-second
    // pause would turn the next damage into 0.
    engine.m_hitTimer = 0.0f;
    const FlightCollisionHit hit = GroundHit({0.0f, 1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(engine.ResolveCollision(kGroundDt, {0.0f, 0.0f, r.speed, 0.0f}, &hit), r.damage, 1e-3f) << r.speed;
  }
  // A head-on hit at the option's side: more.
  engine.m_hitTimer = 0.0f;
  const FlightCollisionHit wall = GroundHit({0.0f, 0.0f, -1.0f, 0.0f});
  // At the same 50 m/s a graze costs 25, so the angle alone raises the damage to 57.5.
  EXPECT_NEAR(engine.ResolveCollision(kGroundDt, {0.0f, 0.0f, 50.0f, 0.0f}, &wall), 57.5f, 1e-3f);
  GetCurrentSettingParamList().Clear();
}

TEST_F(GroundTest, HardHitWithoutTheOptionIsFatal) {
  Place(200.0f);
  engine.UpdateHeightAboveGround();
  engine.m_timeSinceDfm = 10.0f;
  const FlightCollisionHit wall = GroundHit({0.0f, 0.0f, -1.0f, 0.0f});
  EXPECT_EQ(engine.ResolveCollision(kGroundDt, {0.0f, 0.0f, 200.0f, 0.0f}, &wall), 999.0f);
  // A graze leaves two hit points.
  engine.m_hitTimer = 0.0f;
  // With 70 hit points a graze costs 68, so the damage is worked out from what is left and the
  // aircraft survives with 2.
  plane.m_life.m_fHitPoints = 70.0f;
  const FlightCollisionHit floor = GroundHit({0.0f, 1.0f, 0.0f, 0.0f});
  EXPECT_EQ(engine.ResolveCollision(kGroundDt, {0.0f, 0.0f, 200.0f, 0.0f}, &floor), 68.0f);
}

TEST_F(GroundTest, BadHitsCountAsNoHit) {
  Place(200.0f);
  engine.UpdateHeightAboveGround();
  FlightCollisionHit hit = GroundHit({std::nanf(""), 1.0f, 0.0f, 0.0f});
  EXPECT_EQ(engine.ResolveCollision(kGroundDt, {0.0f, 0.0f, 100.0f, 0.0f}, &hit), 0.0f);
  // Starts again from a good hit, so the infinite point is what gets this one refused and not the
  // NaN normal before it.
  hit = GroundHit({0.0f, 1.0f, 0.0f, 0.0f});
  hit.point.x = INFINITY;
  EXPECT_EQ(engine.ResolveCollision(kGroundDt, {0.0f, 0.0f, 100.0f, 0.0f}, &hit), 0.0f);
  EXPECT_EQ(engine.ResolveCollision(kGroundDt, {0.0f, 0.0f, 100.0f, 0.0f}, nullptr), 0.0f);
  hit.uFlags = 0;
  EXPECT_EQ(engine.ResolveCollision(kGroundDt, {0.0f, 0.0f, 100.0f, 0.0f}, &hit), 0.0f);
  // A refused hit must not start the push either, since the push would cap the speed in the next
  // step.
  EXPECT_FALSE(engine.m_flags & COrv6FlightEnginePlayer::kCollisionPush);
}

TEST_F(GroundTest, AlignmentWithoutWheelPointsKeepsThePitch) {
  Rolling(20.0f);
  // Nose 5 degrees up and banked, 3 m above the runway.
  plane.m_next.m_mtxRotation.SetIdentity();
  plane.m_next.RotateY(0.3f);
  // A negative turn about X raises the nose. After the step the pitch and the heading must be the
  // same, while the bank is taken out and the height brought to 0.
  plane.m_next.RotateX(-5.0f * kGroundDeg);
  plane.m_next.RotateZ(0.2f);
  plane.m_next.m_vPosition.y = 3.0f;
  engine.UpdateHeightAboveGround();
  ASSERT_FLOAT_EQ(engine.m_heightAboveGround, 3.0f);
  Step(0.0f);
  const zylib::Matrix34& m = plane.m_next.m_mtxRotation;
  // Adding the three diagonal elements lets one test find a NaN in any of them.
  EXPECT_FALSE(std::isnan(m.row[0].x + m.row[1].y + m.row[2].z));
  // Row 2 of the matrix is the nose direction: its y gives the pitch and its x and z give the
  // heading.
  EXPECT_NEAR(std::asin(m.row[2].y), 5.0f * kGroundDeg, 1e-4f);
  EXPECT_NEAR(std::atan2(m.row[2].x, m.row[2].z), 0.3f, 1e-4f);
  EXPECT_NEAR(m.row[0].y, 0.0f, 1e-5f);  // wings level
  EXPECT_NEAR(plane.m_next.m_vPosition.y, 0.0f, 1e-4f);
}

TEST_F(GroundTest, TakeoffHandOverStartsFromTheCutSceneCamera) {
  COrv7MissionManager* pMission = CreateMissionManager();
  ASSERT_NE(pMission, nullptr);
  pMission->m_nTakeoffHandover = 1;
  // The pass with a camera manager comes first. It is destroyed at the end of that pass, so the
  // second one runs without it and falls back to the runway pose.
  for (bool bManager : {true, false}) {
    if (bManager) {
      COrv7CameraManager::Create();
      COrv7CameraDdDirector& dd = COrv7CameraManager::GetInstance()->m_ddDirector;
      dd.m_camera.m_locator.m_vPosition = {0.0f, 20.0f, 100.0f, 1.0f};
      dd.m_vOffset = {0.0f, 0.0f, 10.0f, 1.0f};
    }
    engine.Reset();
    Place(0.0f);
    engine.UpdateHeightAboveGround();
    engine.StartTakeoff(300.0f);
    engine.SetInLandingZone(true);
    Step(1.0f);
    // The first frame of the run has weight 0: the pose is the camera's plus the offset.
    const zylib::Vector4 at = plane.m_next.m_vPosition;
    if (bManager) {
      EXPECT_NEAR(at.y, 20.0f, 0.01f);
      // The camera at z = 100 plus the offset of 10 gives 110.
      EXPECT_NEAR(at.z, 110.0f, 0.01f);
    } else {
      EXPECT_NEAR(at.y, 0.0f, 0.01f) << "no cut-scene director: the runway pose";
      EXPECT_LT(std::fabs(at.z), 1.0f);
    }
    COrv7CameraManager::Destroy();
  }
  DeleteMissionManager();
}
