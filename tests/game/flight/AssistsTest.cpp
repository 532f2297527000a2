// The flight assists: crash prevention, stall prevention, the landing assist and the level-off.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../fakes/HudRequestsFake.h"
#include "../object/CollisionScene.h"
#include "game/flight/FlightEnginePlayer.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"
#include "physics/CollisionWorld.h"
#include "save/SettingParamList.h"

using ORV::COrv6FlightEnginePlayer;
using ORV::COrv7FlightAssistAirCrashPrevention;
using ORV::COrv7IntersectRequest;

namespace {

constexpr float kAssistsKmh = ORV::FlightParameters::kKmhToMs;

class AssistTest : public ::testing::Test {
protected:
  void SetUp() override {
    GetCurrentSettingParamList().Clear();
    ORV::SetCurrentObjManager(manager.get());
    player.m_current.m_mtxRotation.SetIdentity();
    player.m_current.m_vPosition = {0.0f, 100.0f, 0.0f, 1.0f};
    player.m_next.Assign(player.m_current);
    crash.m_probeVelocity = {0.0f, 0.0f, 100.0f, 0.0f};
  }
  void TearDown() override {
    ORV::SetCurrentObjManager(nullptr);
    GetCurrentSettingParamList().Clear();
  }
  static void AssistOption(bool bOn) { GetCurrentSettingParamList().SetValue(6, bOn ? 1 : 0); }
  // A hit straight ahead at the distance, the surface facing the aircraft.
  static COrv7IntersectRequest HitAhead(float fDistance) {
    COrv7IntersectRequest hit;
    hit.m_uCategory = 0x08;
    hit.m_vHitPosition = {0.0f, 100.0f, fDistance, 1.0f};
    hit.m_vHitNormal = {0.0f, 0.0f, -1.0f, 0.0f};
    return hit;
  }

  std::unique_ptr<ORV::COrv7ObjManager> manager = std::make_unique<ORV::COrv7ObjManager>();
  ORV::COrv7ObjPlayerPlane player;
  COrv7FlightAssistAirCrashPrevention crash;
};

}  // namespace

TEST_F(AssistTest, DangerByTimeToTheHit) {
  EXPECT_EQ(crash.EvaluateHit(HitAhead(200.0f), &player, false), 0.0f);  // 2 s ahead
  crash.Reset();
  crash.m_probeVelocity = {0.0f, 0.0f, 100.0f, 0.0f};
  const float d = crash.EvaluateHit(HitAhead(100.0f), &player, false);  // 1 s, straight on
  EXPECT_NEAR(crash.m_timeFactor, 0.5f / 0.7f, 1e-5f);
  EXPECT_NEAR(d, 0.5f * (1.0f + 0.5f / 0.7f), 1e-5f);
  EXPECT_NEAR(d, 0.857f, 1e-3f);
  EXPECT_TRUE(crash.m_flags & COrv7FlightAssistAirCrashPrevention::kDanger);
  EXPECT_EQ(crash.m_cooldown, 1.5f);
  // A surface seen edge-on (over 85 degrees) gives no danger.
  COrv7IntersectRequest edge = HitAhead(100.0f);
  edge.m_vHitNormal = {0.0f, 1.0f, 0.0f, 0.0f};
  EXPECT_EQ(crash.EvaluateHit(edge, &player, false), 0.0f);
}

TEST_F(AssistTest, HitsOnAircraftAreIgnored) {
  ORV::COrv7ObjBase other;
  other.m_nKind = ORV::kObjKindOnlineAircraft;
  ASSERT_GE(manager->RegisterObj(&other, ORV::kObjIdAnyFree), 0);
  COrv7IntersectRequest hit = HitAhead(100.0f);
  hit.m_hitObject.Set(&other);
  ASSERT_EQ(hit.m_hitObject.Get(), &other);
  EXPECT_EQ(crash.EvaluateHit(hit, &player, false), 0.0f);
  EXPECT_FALSE(crash.m_flags & COrv7FlightAssistAirCrashPrevention::kDanger);
  other.m_nKind = ORV::kObjKindGround;
  EXPECT_GT(crash.EvaluateHit(hit, &player, false), 0.8f);
  manager->UnregisterObj(&other, -1);
}

TEST_F(AssistTest, AltitudeFloorAndMissingProbe) {
  // Without a probe only the floor speaks; forced, it gives the danger by depth.
  EXPECT_EQ(crash.Evaluate(0.1f, 20.0f, &player, false, false), 0.0f);
  EXPECT_TRUE(crash.m_flags & COrv7FlightAssistAirCrashPrevention::kDanger);
  EXPECT_NEAR(crash.Evaluate(0.1f, 20.0f, &player, false, true), 10.0f / 30.0f, 1e-6f);
  EXPECT_EQ(crash.Evaluate(0.1f, 20.0f, &player, true, true), 0.0f);  // floor 15
  EXPECT_EQ(crash.Evaluate(0.1f, 20.0f, nullptr, false, true), 0.0f);
  // The low-altitude mode holds off the floor until 30 m are passed.
  crash.m_flags |= COrv7FlightAssistAirCrashPrevention::kLowAltitudeMode;
  EXPECT_EQ(crash.Evaluate(0.1f, 5.0f, &player, false, true), 0.0f);
  crash.Evaluate(0.1f, 31.0f, &player, false, true);
  EXPECT_FALSE(crash.m_flags & COrv7FlightAssistAirCrashPrevention::kLowAltitudeMode);
}

// A probe the evaluation did not read in its frame is dropped by the next frame's probe, even
// when that one issues nothing: its record went back to the pool and serves another caller.
TEST_F(AssistTest, AProbeOfAnEarlierFrameIsNeverFetched) {
  objtest::CollisionScene scene;
  ORV::COrv7IntersectManager intersect;
  intersect.Setup();
  ORV::COrv7IntersectManager::SetInstance(&intersect);
  player.m_next.m_vPosition = {0.0f, 100.0f, 10.0f, 1.0f};
  crash.Probe(0.1f, &player);
  ASSERT_NE(crash.m_probe, nullptr);  // frame 1: no evaluation reads it

  intersect.BeginFrame();  // frame 2: another caller's segment takes the same record and hits
  COrv7IntersectRequest* other = intersect.RequestSegment({0.0f, 100.0f, 0.0f, 1.0f}, {0.0f, 100.0f, 300.0f, 1.0f},
                                                          0.1f, 66, 7, false);
  ASSERT_EQ(other, crash.m_probe);
  ASSERT_NE(scene.Sphere({0.0f, 100.0f, 101.0f, 1.0f}, 0.9f, 0x04, 0), nullptr);
  scene.Step();
  intersect.FetchResult(other);
  ASSERT_TRUE(other->HasHit());
  player.m_next.Assign(player.m_current);  // held still: this frame's probe issues nothing
  crash.Probe(0.1f, &player);
  EXPECT_EQ(crash.m_probe, nullptr);
  EXPECT_EQ(crash.Evaluate(0.1f, 100.0f, &player, false, false), 0.0f);
  EXPECT_EQ(crash.m_flags & COrv7FlightAssistAirCrashPrevention::kDanger, 0u);

  intersect.BeginFrame();
  ORV::COrv7IntersectManager::SetInstance(nullptr);
}

TEST_F(AssistTest, OptionOffChangesNothingUnlessForced) {
  crash.m_danger = 0.9f;
  float p = -0.5f, n = 0.5f;
  EXPECT_FALSE(crash.ApplyPitch(p, false));
  EXPECT_FALSE(crash.ApplyThrottle(n, 0.0f, 0.0f, false));
  EXPECT_EQ(p, -0.5f);
  EXPECT_EQ(n, 0.5f);
  // Forced: the pull-up replaces the command.
  EXPECT_TRUE(crash.ApplyPitch(p, true));
  EXPECT_FLOAT_EQ(p, 0.9f);
  EXPECT_TRUE(crash.m_flags & COrv7FlightAssistAirCrashPrevention::kForcedPull);
  AssistOption(true);
  p = 0.0f;
  EXPECT_TRUE(crash.ApplyPitch(p, false));
  EXPECT_FLOAT_EQ(p, 0.9f);
  EXPECT_TRUE(crash.ApplyThrottle(n, 0.0f, 0.0f, false));
  EXPECT_EQ(n, -1.0f);
  // Not while buffeting or stalled.
  n = 0.5f;
  EXPECT_FALSE(crash.ApplyThrottle(n, 0.1f, 0.0f, false));
  EXPECT_FALSE(crash.ApplyThrottle(n, 0.0f, 0.2f, false));
}

TEST_F(AssistTest, PushingAgainstTheAssistRegainsControl) {
  AssistOption(true);
  crash.m_danger = 0.5f;
  // Nose down at 0.1 a frame: the accumulator reaches 0.1, 0.2 (still assisted), then 0.3.
  float expected[3] = {0.4f, 0.4f, -0.1f * 0.1f / 0.8f};
  bool engaged[3] = {true, true, false};
  for (int i = 0; i < 3; ++i) {
    float p = -0.1f;
    EXPECT_EQ(crash.ApplyPitch(p, false), engaged[i]) << i;
    EXPECT_NEAR(p, expected[i], 1e-6f) << i;
  }
  // Letting go decays the accumulator by x0.4 a frame.
  float p = 0.0f;
  crash.ApplyPitch(p, false);
  EXPECT_NEAR(crash.m_pushAccum, 0.3f * 0.4f, 1e-6f);
}

TEST_F(AssistTest, UpsideDownPullsTheOtherWay) {
  AssistOption(true);
  crash.m_danger = 0.5f;
  crash.m_upDot = -1.0f;
  float p = 0.0f;
  EXPECT_TRUE(crash.ApplyPitch(p, false));
  EXPECT_FLOAT_EQ(p, -0.5f);
}

TEST(FlightAssists, LandingAssistCapsTheThrottle) {
  ORV::COrv7FlightAssistLanding landing;
  struct Row {
    float kmh, in, out;
  } rows[] = {{400, 1, 1}, {500, 1, 0.5f}, {550, 1, 0}, {600, 0.8f, 0}, {500, 0, -0.2f}, {500, -0.9f, -1}};
  for (const Row& r : rows) {
    float n = r.in;
    EXPECT_TRUE(landing.Apply(n, r.kmh * kAssistsKmh));
    EXPECT_NEAR(n, r.out, 1e-4f) << r.kmh << " " << r.in;
  }
}

TEST(FlightAssists, StallPreventionEasesTheBrakeNearRecoverySpeed) {
  GetCurrentSettingParamList().Clear();
  ORV::COrv7FlightAssistAutoStallPrevention stall;
  stall.UpdateApproach(100.0f, 90.0f);
  EXPECT_NEAR(stall.m_approach, 1.0f - 10.0f / 27.777779f, 1e-6f);
  float n = -1.0f, brake = 1.0f;
  EXPECT_FALSE(stall.Apply(n, brake));  // option off
  EXPECT_EQ(n, -1.0f);
  GetCurrentSettingParamList().SetValue(6, 1);
  EXPECT_TRUE(stall.Apply(n, brake));
  EXPECT_NEAR(n, -10.0f / 27.777779f, 1e-5f);
  EXPECT_NEAR(brake, 10.0f / 27.777779f, 1e-5f);
  stall.UpdateApproach(200.0f, 90.0f);
  EXPECT_EQ(stall.m_approach, 0.0f);
  GetCurrentSettingParamList().Clear();
}

namespace {

class LevelOffTest : public AssistTest {
protected:
  void SetUp() override {
    AssistTest::SetUp();
    manager->SetPlayer(&player);
    engine.SetOwner(&player);
    engine.Reset();
  }
  void TearDown() override {
    manager->SetPlayer(nullptr);
    AssistTest::TearDown();
  }
  // Banked by the angle, level in pitch.
  void Bank(float fRadians) {
    player.m_next.m_mtxRotation.SetIdentity();
    player.m_next.RotateZ(fRadians);
    player.m_current.Assign(player.m_next);
  }
  COrv6FlightEnginePlayer engine;
};

}  // namespace

TEST_F(LevelOffTest, ExpertReportsLevelWithWingsLevelAndSlowRoll) {
  engine.m_standardControl = false;
  engine.m_flags |= COrv6FlightEnginePlayer::kLevelHeld;
  Bank(0.04f * ORV::FlightParameters::kDegToRad);
  engine.m_bodyRollRate = 0.05f;
  engine.Step(1.0f / 60.0f, true);
  EXPECT_TRUE(engine.m_flags & COrv6FlightEnginePlayer::kLevelReached);
  // Too fast a roll, or too much bank: not yet.
  Bank(0.04f * ORV::FlightParameters::kDegToRad);
  engine.m_bodyRollRate = 0.08f;
  engine.Step(1.0f / 60.0f, true);
  EXPECT_FALSE(engine.m_flags & COrv6FlightEnginePlayer::kLevelReached);
  Bank(0.06f * ORV::FlightParameters::kDegToRad);
  engine.m_bodyRollRate = 0.0f;
  engine.Step(1.0f / 60.0f, true);
  EXPECT_FALSE(engine.m_flags & COrv6FlightEnginePlayer::kLevelReached);
}

TEST_F(LevelOffTest, StandardNeverReportsLevel) {
  engine.m_standardControl = true;
  engine.m_flags |= COrv6FlightEnginePlayer::kLevelHeld;
  for (int i = 0; i < 5; ++i) {
    Bank(0.0f);
    engine.m_bodyRollRate = 0.0f;
    engine.m_bodyPitchRate = 0.0f;
    engine.Step(1.0f / 60.0f, true);
    EXPECT_FALSE(engine.m_flags & COrv6FlightEnginePlayer::kLevelReached);
  }
}

TEST_F(LevelOffTest, HudMessagesEightAndNine) {
  fakes::RecordingHudRequests hud;
  AssistOption(true);
  engine.m_standardControl = false;
  engine.m_crashPrevention.m_danger = 0.5f;
  engine.Step(1.0f / 60.0f, true);
  EXPECT_TRUE(hud.Has(8));
  EXPECT_FALSE(hud.Has(9));
  // Danger seen but the pull-up not engaged (the option off): message 9.
  hud.ids.clear();
  AssistOption(false);
  engine.m_crashPrevention.m_flags |= COrv7FlightAssistAirCrashPrevention::kDanger;
  engine.Step(1.0f / 60.0f, true);
  EXPECT_TRUE(hud.Has(9));
  EXPECT_FALSE(hud.Has(8));
}

TEST_F(LevelOffTest, NoLevelOffMessageDuringAForcedPull) {
  fakes::RecordingHudRequests hud;
  engine.m_standardControl = false;
  engine.m_flags |= COrv6FlightEnginePlayer::kLevelHeld;
  // The pull-up of the last hit still runs (cooldown left), though it does not engage now.
  engine.m_crashPrevention.m_flags |= COrv7FlightAssistAirCrashPrevention::kForcedPull;
  engine.m_crashPrevention.m_cooldown = 1.0f;
  engine.Step(1.0f / 60.0f, true);
  EXPECT_TRUE(engine.m_crashPrevention.m_flags & COrv7FlightAssistAirCrashPrevention::kForcedPull);
  EXPECT_FALSE(hud.Has(10));
  engine.m_crashPrevention.m_cooldown = 0.0f;
  engine.Step(1.0f / 60.0f, true);
  EXPECT_TRUE(hud.Has(10));
}
