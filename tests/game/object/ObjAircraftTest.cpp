#include <gtest/gtest.h>

#include <cmath>

#include "ObjTestSupport.h"
#include "core/math/Random.h"
#include "engine/model/Actor.h"
#include "game/flight/DFM.h"
#include "game/flight/ObjDfm.h"
#include "game/object/ObjAircraft.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/core/IntersectManager.h"

using namespace ORV;
using objtest::ManagerTest;

namespace {

class SpeedAircraft : public COrv7ObjAircraft {
public:
  float GetMoveSpeed() override { return fSpeed; }
  void ForwardToFlightA(float f) override { afForwarded[0] = f; }
  void ForwardToFlightB(float f) override { afForwarded[1] = f; }
  void ForwardToFlightC(float f) override { afForwarded[2] = f; }
  float fSpeed = 0.0f;
  float afForwarded[3] = {-1.0f, -1.0f, -1.0f};
};

class ObjAircraftTest : public ManagerTest {
protected:
  // A ready actor keeps a shot-down aircraft active while it falls.
  void Place(COrv7ObjAircraft& a, float fHeight) {
    actor.m_uMeshSetFlags = COrv7Actor::kMeshSetReady;
    actor.m_pModelData = &data;
    a.m_model.m_pActor = &actor;
    a.m_current.m_vPosition = {100.0f, fHeight, 50.0f, 1.0f};
    a.m_next.Assign(a.m_current);
    a.Activate();
    ASSERT_TRUE(a.HasState(COrv7ObjBase::kActivated));
  }
  COrv7ActorModelData data;
  COrv7Actor actor;
};

TEST_F(ObjAircraftTest, ConstructedAsAircraftWithCrashDefaults) {
  COrv7ObjAircraft a(41);
  EXPECT_EQ(a.GetKind(), kObjKindAircraft);
  EXPECT_EQ(a.GetCategory(), kObjCategoryAircraft);
  EXPECT_EQ(a.GetTypeId(), 41u);
  EXPECT_EQ(a.GetFarUpdateCounter(), 0);
  const auto* pMotion = static_cast<const SAircraftCrashMotion*>(a.GetCrashMotion());
  ASSERT_EQ(pMotion, &a.GetCrashMotionRecord());
  EXPECT_EQ(pMotion->pose.m_mtxRotation.row[0].x, 0.0f);
  EXPECT_EQ(pMotion->pose.m_vPosition.w, 1.0f);
  EXPECT_EQ(pMotion->fMin, -9.8f);
  EXPECT_EQ(pMotion->fMax, 9.8f);
  EXPECT_EQ(pMotion->afGroupB[2], 1.0e10f);
  EXPECT_EQ(pMotion->nCrashFlag, 0);
}

TEST_F(ObjAircraftTest, CountersOfOneStep) {
  COrv7ObjAircraft a;
  COrv7ObjAircraft other;
  for (int32_t n = 0; n < 3; ++n) {
    EXPECT_EQ(a.ForEachCounted(&other), n);
    EXPECT_EQ(other.GetParamInt(), n);
  }
  a.PreUpdate(0.1f, 0);
  EXPECT_EQ(a.GetCountedLastStep(), 3);
  EXPECT_EQ(a.ForEachCounted(&other), 0);

  a.NotifyThreat(0);
  a.NotifyThreat(0);
  a.OnSkippedUpdate();
  EXPECT_EQ(a.GetFarUpdateCounter(), 3);
  a.UpdateState(0.1f);
  EXPECT_EQ(a.GetThreatCount(), 2);
  EXPECT_EQ(a.GetFarUpdateCounter(), 2);
  a.UpdateState(0.1f);
  EXPECT_EQ(a.GetThreatCount(), 0);
  a.SetParamInt(9);
  a.Reset();
  EXPECT_EQ(a.GetParamInt(), 0);
  EXPECT_EQ(a.GetFarUpdateCounter(), 0);
}

TEST_F(ObjAircraftTest, SwitchCandidateActivatesOnlyAsTheSwitchPlayer) {
  COrv7ObjAircraft a;
  a.m_attribute.m_uSwitch = 0x1u;
  a.Activate();
  EXPECT_FALSE(a.HasState(COrv7ObjBase::kActivated));
  a.m_attribute.m_uSwitch = 0x3u;
  a.Activate();
  EXPECT_TRUE(a.HasState(COrv7ObjBase::kActivated));
}

TEST_F(ObjAircraftTest, DestroyedNearTheGroundIsDeactivatedAtOnce) {
  COrv7ObjAircraft a;
  Place(a, 2.0f);
  EXPECT_FALSE(a.Destroy(0x2808u, 0.0f));
  EXPECT_TRUE(a.m_life.IsDead());
  EXPECT_FALSE(a.HasState(COrv7ObjBase::kActivated));
  EXPECT_EQ(a.GetCrashSpinA(), 0.0f);
}

TEST_F(ObjAircraftTest, DestroyedInTheAirStartsTheTumble) {
  for (const bool bQuarter : {false, true}) {
    COrv7ObjAircraft a;
    Place(a, 500.0f);
    if (bQuarter) a.m_attribute.m_uFlags |= COrv7Obj_Attribute::kAircraftScale10;
    const int32_t nSeed = GetRandomSeed();
    EXPECT_TRUE(a.Destroy(0x2808u, 0.0f));
    EXPECT_TRUE(a.m_life.IsDead());
    EXPECT_GE(a.GetCrashSpinA(), 0.5f);
    EXPECT_LE(a.GetCrashSpinA(), 2.0f);
    EXPECT_LE(std::fabs(a.GetCrashSpinB()), bQuarter ? 0.25f : 1.0f);
    EXPECT_EQ(a.GetCrashFallSpeed(), 0.0f);
    EXPECT_NE(GetRandomSeed(), nSeed);
  }
}

TEST_F(ObjAircraftTest, CrashFallGainRotationAndCap) {
  const struct {
    float fSpeed, fStartFall, fDelta, fFall;
    bool bTurns;
  } rows[] = {
      {83.333336f, 0.0f, 0.5f, 2.45f, true},      // at the limit the fall still gains
      {83.34f, 10.0f, 0.5f, 10.0f, false},        // faster: no gain, no nose-down turn
      {0.0f, 277.0f, 1.0f, 277.7778f, true},      // the cap
  };
  for (const auto& r : rows) {
    SpeedAircraft a;
    Place(a, 500.0f);
    ASSERT_TRUE(a.Destroy(0x2808u, 0.0f));
    a.m_deathTimer.Start(10.0f, 1);
    a.fSpeed = r.fSpeed;
    a.SetCrashFallSpeed(r.fStartFall);
    const zylib::Vector4 before = a.m_next.m_mtxRotation.row[2];
    a.PostMoveCheck(r.fDelta);
    EXPECT_FLOAT_EQ(a.GetCrashFallSpeed(), r.fFall) << r.fSpeed;
    EXPECT_FLOAT_EQ(a.m_next.m_vPosition.y, 500.0f - r.fFall * r.fDelta) << r.fSpeed;
    EXPECT_EQ(a.m_next.m_mtxRotation.row[2].y != before.y, r.bTurns) << r.fSpeed;
    EXPECT_EQ(a.afForwarded[0], r.fDelta);
    EXPECT_EQ(a.afForwarded[1], a.GetCrashSpinA());
    EXPECT_EQ(a.afForwarded[2], a.GetCrashSpinB());
    EXPECT_TRUE(a.HasState(COrv7ObjBase::kActivated));
  }
}

TEST_F(ObjAircraftTest, FallEndsWhenTheDeathTimerRunsOut) {
  SpeedAircraft a;
  Place(a, 500.0f);
  ASSERT_TRUE(a.Destroy(0x2808u, 0.0f));
  a.m_deathTimer.Start(0.1f, 1);
  a.PostMoveCheck(0.1f);
  EXPECT_TRUE(a.HasState(COrv7ObjBase::kActivated));
  a.m_deathTimer = Util::CTimer();
  a.PostMoveCheck(0.1f);
  EXPECT_FALSE(a.HasState(COrv7ObjBase::kActivated));
}

TEST_F(ObjAircraftTest, CrashFlagFollowsTheFlightRecord) {
  COrv7ObjAircraft a;
  a.FlagCrashMotion();
  EXPECT_EQ(a.GetCrashMotionRecord().nCrashFlag, 1);
  a.ResetCrashMotion();
  EXPECT_EQ(a.GetCrashMotionRecord().nCrashFlag, 0);
  a.EnsureFlight()->m_uMode = 2;
  a.FlagCrashMotion();
  EXPECT_EQ(a.GetCrashMotionRecord().nCrashFlag, 0);
  a.m_pFlight->m_uMode = 3;
  a.FlagCrashMotion();
  EXPECT_EQ(a.GetCrashMotionRecord().nCrashFlag, 1);
  EXPECT_TRUE(COrv7ObjAircraft::CrashMotionAlwaysTrue(&a));
}

TEST_F(ObjAircraftTest, PlayerSidePairsOnlyOnline) {
  COrv7ObjAircraft a;
  objtest::Player player;
  a.m_attribute.m_uControl = 0x1u;
  EXPECT_FALSE(a.IsLocalVersusPlayerSide(&player));
  EXPECT_FALSE(a.IsPlayerLikePair(nullptr));
  COrv7PlayMode::Set(true, true, true);
  COrv7PlayMode::SetHost(true);
  EXPECT_TRUE(a.IsLocalVersusPlayerSide(&player));
  EXPECT_TRUE(a.IsPlayerLikePair(&player));
  COrv7ObjAircraft plain;
  EXPECT_FALSE(a.IsPlayerLikePair(&plain));
  COrv7PlayMode::SetHost(false);
}

}  // namespace

namespace {

// A wreck's crash motion: gravity, the air's slowing, the nose dropping and the ground's contact.
TEST_F(ObjAircraftTest, CrashMotionFallsUnderGravityUntilTheGround) {
  SpeedAircraft a;
  Place(a, 500.0f);
  a.m_current.m_mtxRotation.SetIdentity();
  a.m_next.Assign(a.m_current);
  a.fSpeed = 200.0f;
  ASSERT_TRUE(a.Destroy(0x2808u, 0.0f));
  a.m_deathTimer.Start(100.0f, 1);
  a.StartCrashMotion();
  ASSERT_TRUE(a.IsCrashMotionRunning());
  EXPECT_FLOAT_EQ(a.GetCrashMotionSpeed(), 200.0f);  // along the nose at the engine's speed
  const float fDelta = 1.0f / 60.0f;
  for (int i = 0; i < 180; ++i) {  // 3 s
    a.PostMoveCheck(fDelta);
    a.m_current.Assign(a.m_next);
  }
  const zylib::Vector4& p = a.m_current.m_vPosition;
  // 3 s of gravity (9.8) is 44 m, a little more with the frames' steps.
  EXPECT_NEAR(500.0f - p.y, 44.1f, 1.0f);
  EXPECT_LT(a.GetCrashMotionRecord().vVelocity.z, 200.0f * 0.7f);  // slowed by the air
  EXPECT_GT(p.z, 50.0f + 400.0f);                                    // still moving on
  EXPECT_LT(a.m_current.m_mtxRotation.row[2].y, -0.1f);             // nose down
  EXPECT_GT(a.GetCrashFallSpeed(), 29.0f);
  EXPECT_TRUE(a.HasState(COrv7ObjBase::kActivated));
  // It keeps falling until the ground (height 0 here) ends it.
  int nSteps = 0;
  while (a.HasState(COrv7ObjBase::kActivated) && nSteps < 60 * 60) {
    a.PostMoveCheck(fDelta);
    a.m_current.Assign(a.m_next);
    ++nSteps;
  }
  EXPECT_FALSE(a.HasState(COrv7ObjBase::kActivated));
  EXPECT_LT(a.m_current.m_vPosition.y, 5.0f);
  EXPECT_GT(nSteps, 60 * 3);
}

// The crash motion is started once for each life: the reset record begins the next fall again.
TEST_F(ObjAircraftTest, CrashMotionStartsFromTheCurrentPose) {
  SpeedAircraft a;
  Place(a, 800.0f);
  a.m_current.m_mtxRotation.SetIdentity();
  a.m_vVelocity = {30.0f, -5.0f, 0.0f, 0.0f};
  a.StartCrashMotion();
  EXPECT_EQ(a.GetCrashMotionRecord().pose.m_vPosition.y, 800.0f);
  EXPECT_EQ(a.GetCrashMotionRecord().vVelocity.x, 30.0f);
  EXPECT_EQ(a.GetCrashMotionRecord().fLead, -9.8f);
  a.ResetCrashMotion();
  EXPECT_FALSE(a.IsCrashMotionRunning());
}

}  // namespace

namespace {

// A mirror shot down here stops following its owner's states: its crash motion takes it down from
// the forecast's pose and speed, and the next life starts without it.
TEST_F(ObjAircraftTest, AShotDownMirrorFallsByItsCrashMotion) {
  COrv7ObjOnlineAircraft a;
  Place(a, 600.0f);
  a.m_current.m_mtxRotation.SetIdentity();
  a.m_next.Assign(a.m_current);
  a.m_forecast.m_fSpeed = 150.0f;
  ASSERT_TRUE(a.Destroy(0x2808u, 0.0f));
  a.m_deathTimer.Start(100.0f, 1);
  ASSERT_TRUE(a.IsCrashMotionRunning());
  EXPECT_FLOAT_EQ(a.GetMoveSpeed(), 150.0f);  // the forecast's speed along the nose
  for (int i = 0; i < 120; ++i) {  // 2 s
    a.PostMoveCheck(1.0f / 60.0f);
    a.m_current.Assign(a.m_next);
  }
  EXPECT_NEAR(600.0f - a.m_current.m_vPosition.y, 19.6f, 1.0f);  // 2 s of gravity
  EXPECT_GT(a.m_current.m_vPosition.z, 50.0f + 200.0f);
  EXPECT_FLOAT_EQ(a.GetMoveSpeed(), a.GetCrashMotionSpeed());
  a.Reset();
  EXPECT_FALSE(a.IsCrashMotionRunning());
}

// An online aircraft gets its online dogfight object, owned by it, only while the mission's DFM
// service exists.
TEST_F(ObjAircraftTest, AnOnlineAircraftHasADogfightObjectOnlyWithTheDfmService) {
  DestroyDfm();
  COrv7ObjOnlineAircraft before;
  before.Setup();
  EXPECT_EQ(before.GetDfm(), nullptr);
  CreateDfm();
  COrv7ObjOnlineAircraft during;
  during.Setup();
  ASSERT_NE(during.GetDfm(), nullptr);
  EXPECT_EQ(during.GetDfm()->m_pOwner, &during);
  DestroyDfm();
  COrv7ObjOnlineAircraft after;
  after.Setup();
  EXPECT_EQ(after.GetDfm(), nullptr);
}

// The local aircraft of the process, with its model's hit sphere.
class LocalAircraft : public COrv7ObjAircraft {
public:
  bool IsPlayer() const override { return true; }
};

// A member who joins the running battle has no model built for its seat on the others: its mirror
// still takes a hit sphere (the local aircraft's) once it comes into play, so a missile's segment
// through it hits it; without a local aircraft it stays without one.
TEST_F(ObjAircraftTest, AMirrorWithoutAModelTakesTheLocalAircraftsHitSphere) {
  COrv7ObjOnlineAircraft alone;
  alone.Activate();
  ASSERT_TRUE(alone.HasState(COrv7ObjBase::kActivated));
  EXPECT_EQ(alone.m_model.m_fRadius, 0.0f);

  LocalAircraft local;
  local.m_model.SetRadius(7.5f);
  local.m_current.m_vPosition = {0.0f, 500.0f, -2000.0f, 1.0f};
  COrv7ObjOnlineAircraft mirror;
  mirror.m_current.m_vPosition = {0.0f, 500.0f, 0.0f, 1.0f};
  mirror.m_next.Assign(mirror.m_current);
  ASSERT_EQ(m->RegisterObj(&local, 1), 1);
  ASSERT_EQ(m->RegisterObj(&mirror, 2), 2);
  m->SetPlayer(&local);
  m->SetupAll();
  local.m_nSerial = 1001;
  mirror.Activate();
  ASSERT_EQ(mirror.GetActor(), nullptr);
  EXPECT_EQ(mirror.m_model.m_fRadius, 7.5f);
  // A missile's step from the local aircraft's side passes 3 m beside the mirror's centre.
  COrv7IntersectManager intersect;
  COrv7IntersectRequest hit;
  EXPECT_TRUE(intersect.IntersectSegmentNow({3.0f, 500.0f, -40.0f, 1.0f}, {3.0f, 500.0f, 40.0f, 1.0f}, 0.5f, 0x01,
                                            1001, &hit));
  EXPECT_TRUE(hit.m_hitObject.IsObject(&mirror));
  m->SetPlayer(nullptr);
  m->UnregisterObj(&mirror, kObjIdNone);
  m->UnregisterObj(&local, kObjIdNone);
}

}  // namespace
