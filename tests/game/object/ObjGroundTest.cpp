/*
 * Checks the ground vehicle object: steering and speed of the hull, turret and gun aim, firing,
 * unit orders, and how it sinks or breaks up when destroyed. SteerToPoint and FollowUnitRoute set
 * a target heading and speed, UpdateHullMove moves m_next towards them, and a test commits m_next
 * itself when it runs several frames. Probes replace the flight component and the debris manager,
 * so shots and debris are counted instead of made. Most objects are wired by hand to locals, and
 * these links are undone before the locals end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <tuple>

#include "../../engine/model/NodeDataFixtures.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/frontend/Qxd20Image.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsNpcTuner.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/ObjGround.h"
#include "game/unit/UnitManager.h"
#include "physics/manager/DebrisManager.h"
#include "../unit/OrderData.h"
#include "ModelGeometryFixture.h"
#include "ObjTestSupport.h"
#include "fakes/ObjEffectBridgeFake.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjMissionData.h"

using namespace ORV;

namespace {

constexpr float kObjGroundPi = std::numbers::pi_v<float>;

// A flight component whose entries are ready on demand and that records what fires.
class FlightProbe : public COrv7Obj_Flight {
public:
  explicit FlightProbe(COrv7ObjBase* pOwner) : COrv7Obj_Flight(pOwner) {}
  // The test decides which entry is ready, so no timer, range or target check stands in the way.
  // The arrays cover entries 0 to 2.
  bool IsEntryReady(int32_t i) const override { return abReady[i]; }
  void FireEntry(int32_t i) override { ++anFired[i]; }
  bool abReady[3] = {false, false, false};
  int32_t anFired[3] = {0, 0, 0};
};

// Lets a test choose the play type and counts requests for debris without producing it.
class Ground : public COrv7ObjGround {
public:
  int32_t GetPlayType() const override { return nPlayType; }
  void SpawnDestroyDebris(float) override { ++nDebris; }
  int32_t nPlayType = 0;
  int32_t nDebris = 0;
};

class ObjGroundTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    param.fMaxSpeed = 36.0f;  // 10 m/s
    param.fAccel = 2.0f;
    param.fTurnRate = 1.0f;
    param.fTurretRate = 1.0f;
    param.uFlags = 1;
    // The object only points at these values. The member param is declared before g, so it is
    // still there when g is destroyed.
    g.m_pGroundParam = &param;
    g.m_current.m_mtxRotation.SetIdentity();
    // Movement starts from m_next, so both locators must agree before the first step.
    g.m_next.Assign(g.m_current);
  }
  SGroundMoveParam param;
  Ground g;
};

TEST_F(ObjGroundTest, ConstructsAsKindNineCategorySix) {
  EXPECT_EQ(g.m_nKind, kObjKindGround);
  EXPECT_EQ(g.m_nCategory, 6);
  // The mark is used up by the first UpdateLogic, which picks a different base mode than later
  // calls.
  EXPECT_EQ(g.m_bFirstUpdate, 1);
}

TEST_F(ObjGroundTest, HeadingErrorOfPiTurnsPositive) {
  // At exactly pi both ways round are equally long, and the positive one is taken. One step turns
  // by 1 rad/s x 0.1 s = 0.1 rad.
  g.m_fTargetHeading = kObjGroundPi;
  g.UpdateHullMove(0.1f);
  EXPECT_NEAR(COrv7ObjGround::HeadingOf(g.m_next.m_mtxRotation.row[2]), 0.1f, 1e-5f);
  // Just past pi the shorter way is negative.
  g.m_next.Assign(g.m_current);
  // The error wraps to -(pi - 0.01), so the hull turns the other way by the same 0.1 rad.
  g.m_fTargetHeading = kObjGroundPi + 0.01f;
  g.UpdateHullMove(0.1f);
  EXPECT_NEAR(COrv7ObjGround::HeadingOf(g.m_next.m_mtxRotation.row[2]), -0.1f, 1e-5f);
}

TEST_F(ObjGroundTest, GoalStraightBehindTurnsExtraAtQuarterArrival) {
  // Current heading 0; a goal 20 m behind.
  EXPECT_EQ(g.SteerToPoint({0.0f, 0.0f, -20.0f, 1.0f}, 4.0f, 0.0f, 0.0f), COrv7ObjGround::kSteerTravelling);
  // A quarter of the arrival speed of 4. The heading aims 10 degrees (0.1745 rad) past the goal,
  // so the hull does not sit on the tie at pi.
  EXPECT_FLOAT_EQ(g.m_fTargetSpeed, 1.0f);
  EXPECT_NEAR(g.m_fTargetHeading, kObjGroundPi + 0.17453292f, 1e-5f);
  // Closer than 10 m the current heading is kept, the extra turn still comes.
  EXPECT_EQ(g.SteerToPoint({0.0f, 0.0f, -5.0f, 1.0f}, 4.0f, 0.0f, 0.0f), COrv7ObjGround::kSteerTravelling);
  EXPECT_NEAR(g.m_fTargetHeading, 0.17453292f, 1e-6f);
  // Behind but off to a side: no extra turn.
  g.SteerToPoint({20.0f, 0.0f, -0.5f, 1.0f}, 4.0f, 0.0f, 0.0f);
  // atan2(20, -0.5) is about 1.6 rad. The goal is slightly behind the hull but not in line with
  // it, so the plain bearing is used.
  EXPECT_NEAR(g.m_fTargetHeading, std::atan2(20.0f, -0.5f), 1e-6f);
}

TEST_F(ObjGroundTest, BrakingStartsAtStoppingDistance) {
  // The acceleration of 2 from the fixture is also the braking rate, and the second argument of
  // SteerToPoint is the arrival speed.
  g.m_fSpeed = 10.0f;
  // (10 - 2)^2 / (2 * 2) = 16 m.
  EXPECT_EQ(g.SteerToPoint({0.0f, 0.0f, 16.1f, 1.0f}, 2.0f, 0.0f, 0.0f), COrv7ObjGround::kSteerTravelling);
  EXPECT_FLOAT_EQ(g.m_fTargetSpeed, 10.0f);  // cruise 0: the largest speed
  EXPECT_EQ(g.SteerToPoint({0.0f, 0.0f, 15.9f, 1.0f}, 2.0f, 0.0f, 0.0f), COrv7ObjGround::kSteerBraking);
  EXPECT_FLOAT_EQ(g.m_fTargetSpeed, 2.0f);
}

TEST_F(ObjGroundTest, ZeroAccelerationNeverBrakesEarly) {
  // The stopping distance divides by the acceleration. With zero there is no such distance, so the
  // hull keeps to the cruise speed of 7 even 4 m from the goal.
  param.fAccel = 0.0f;
  g.m_fSpeed = 10.0f;
  EXPECT_EQ(g.SteerToPoint({0.0f, 0.0f, 4.0f, 1.0f}, 0.0f, 0.0f, 7.0f), COrv7ObjGround::kSteerTravelling);
  EXPECT_FLOAT_EQ(g.m_fTargetSpeed, 7.0f);
}

TEST_F(ObjGroundTest, HullStopsInsideArrivalRadiusWithoutOvershoot) {
  const zylib::Vector4 goal = {0.0f, 0.0f, 60.0f, 1.0f};
  const float dt = 1.0f / 60.0f;
  int32_t nResult = 0;
  float fMaxZ = 0.0f;
  // The cap of 6000 frames is 100 s. The trip needs far less: 25 m to reach 10 m/s, 25 m to brake
  // and 10 m at full speed in between.
  for (int32_t i = 0; i < 6000 && !(nResult == COrv7ObjGround::kSteerArrived && g.m_fSpeed == 0.0f); ++i) {
    nResult = g.SteerToPoint(goal, 0.0f, 0.0f, 0.0f);
    g.UpdateHullMove(dt);
    // Steering measures from m_current while the hull move writes m_next. Without this copy the
    // distance to the goal would never shrink.
    g.m_current.Assign(g.m_next);
    fMaxZ = std::max(fMaxZ, g.m_current.m_vPosition.z);
  }
  EXPECT_EQ(nResult, COrv7ObjGround::kSteerArrived);
  EXPECT_EQ(g.m_fSpeed, 0.0f);
  EXPECT_LT(std::fabs(goal.z - g.m_current.m_vPosition.z), 3.0f);
  // Coming to rest inside the radius is not enough; the hull must not have passed the goal at any
  // moment and then come back.
  EXPECT_LE(fMaxZ, goal.z);
}

TEST_F(ObjGroundTest, SpeedStopsOnTargetAndIsCapped) {
  g.m_fTargetSpeed = 1.0f;
  // One second at an acceleration of 2 would give 2 m/s, but the speed stops at its target of 1.
  g.UpdateHullMove(1.0f);
  EXPECT_FLOAT_EQ(g.m_fSpeed, 1.0f);
  g.m_fTargetSpeed = 50.0f;
  // 20 s would allow 40 m/s. The limit of 36 km/h times 0.2777778 holds it at 10.
  for (int i = 0; i < 20; ++i) g.UpdateHullMove(1.0f);
  EXPECT_NEAR(g.m_fSpeed, 36.0f * 0.2777778f, 1e-5f);
}

TEST_F(ObjGroundTest, SweepOffsetsStayWithinSpreadInThousandths) {
  // The values sit on both sides of the wrap: 2000 is the last step and gives plus the spread, so
  // 2001 must fall back into range.
  for (int32_t r : {0, 1, 1000, 1001, 2000, 2001, 32767, 12345}) {
    const float f = COrv7ObjGround::SweepOffset(r, 1.0f);
    EXPECT_LE(std::fabs(f), 1.0f) << r;
    EXPECT_NEAR(f * 1000.0f, std::round(f * 1000.0f), 1e-3f) << r;
  }
  EXPECT_FLOAT_EQ(COrv7ObjGround::SweepOffset(0, 0.5f), -0.5f);
  EXPECT_FLOAT_EQ(COrv7ObjGround::SweepOffset(2000, 0.5f), 0.5f);
}

TEST_F(ObjGroundTest, LeadWeightTable) {
  // The weight is 1 up to a speed of 10, falls evenly to 0.5 at 50 and then to 0 at 100. For 30
  // that is 1 - 20 / 40 x 0.5 = 0.75, for 75 it is 0.5 - 25 / 50 x 0.5 = 0.25.
  const float t[4] = {10.0f, 100.0f, 50.0f, 0.5f};
  struct Case {
    float v, w;
  };
  for (const Case& c : {Case{5.0f, 1.0f}, Case{10.0f, 1.0f}, Case{30.0f, 0.75f}, Case{50.0f, 0.5f},
                        Case{75.0f, 0.25f}, Case{100.0f, 0.0f}, Case{101.0f, 0.0f}})
    EXPECT_NEAR(COrv7ObjGround::LeadWeight(t, c.v), c.w, 1e-6f) << c.v;
}

TEST_F(ObjGroundTest, TurretLimitsZeroLeaveItFree) {
  COrv7ObjBase target;
  // Straight behind, so the turret needs pi. Ten updates of one second at 1 rad/s are more than
  // enough.
  target.m_current.m_vPosition = {0.0f, 0.0f, -100.0f, 1.0f};
  target.m_uState |= COrv7ObjBase::kActive;
  g.m_pFlight = new COrv7Obj_Flight(&g);
  g.m_pFlight->m_uOrderFlags = 0x4;
  g.m_target.SetFromObject(&target);
  ASSERT_EQ(m->RegisterObj(&target, 5), 5);
  ASSERT_EQ(m->RegisterObj(&g, 6), 6);
  g.m_target.SetFromObject(&target);
  ASSERT_EQ(g.GetTarget(), &target);
  for (int i = 0; i < 10; ++i) g.UpdateAttack(1.0f);
  // Plus and minus pi are the same direction, so only the size is compared.
  EXPECT_NEAR(std::fabs(g.m_fTurretYaw), kObjGroundPi, 1e-4f);
  // Limits clamp before the wrap.
  g.m_fTurretYaw = 0.0f;
  param.fYawMax = 0.5f;
  param.fYawMin = -0.5f;
  // The target is still behind, out of reach, so the turret runs against one of the limits and
  // stays there.
  for (int i = 0; i < 10; ++i) g.UpdateAttack(1.0f);
  EXPECT_FLOAT_EQ(std::fabs(g.m_fTurretYaw), 0.5f);
  m->UnregisterObj(&g, g.m_nObjId);
  m->UnregisterObj(&target, target.m_nObjId);
}

TEST_F(ObjGroundTest, PlayTypeThreeFiresOnlyAfterClearSegment) {
  COrv7IntersectManager intersect;
  // Sight requests are taken from this pool, so it must exist before the first UpdateFireEntries.
  // It is freed only after the manager has been withdrawn.
  intersect.AllocatePool();
  COrv7IntersectManager::SetInstance(&intersect);
  COrv7ObjBase target;
  target.m_current.m_vPosition = {0.0f, 0.0f, 50.0f, 1.0f};
  target.m_uState |= COrv7ObjBase::kActive;
  ASSERT_EQ(m->RegisterObj(&target, 5), 5);
  ASSERT_EQ(m->RegisterObj(&g, 6), 6);
  auto* pFlight = new FlightProbe(&g);
  g.m_pFlight = pFlight;
  pFlight->m_missionData.m_aWeaponEntries[0].bPresent = true;
  pFlight->abReady[0] = true;
  g.m_target.SetFromObject(&target);
  g.nPlayType = 3;
  // A segment that hits something: the shot is dropped.
  g.UpdateFireEntries(0.0f);
  ASSERT_NE(g.m_pSightRequest, nullptr);
  // No intersection pass runs in this test, so the hit is written into the request by hand. Any
  // shot waiting on it is then given up.
  g.m_pSightRequest->m_uCategory = 1;
  g.UpdateMovement(0.0f);
  EXPECT_EQ(pFlight->anFired[0], 0);
  EXPECT_EQ(g.m_pSightRequest, nullptr);
  EXPECT_EQ(g.m_bShotPending[0], 0);
  // The next request finds the way clear.
  g.UpdateFireEntries(0.0f);
  EXPECT_EQ(pFlight->anFired[0], 0);
  ASSERT_NE(g.m_pSightRequest, nullptr);
  EXPECT_EQ(g.m_bShotPending[0], 1);
  // The request's category was left alone, which counts as a clear line. The shot goes out now,
  // and both the request and the mark are gone afterwards.
  g.UpdateMovement(0.0f);  // nothing was hit
  EXPECT_EQ(pFlight->anFired[0], 1);
  EXPECT_EQ(g.m_pSightRequest, nullptr);
  EXPECT_EQ(g.m_bShotPending[0], 0);
  // Weapon type 51 (equipment kind 18) needs no segment test.
  pFlight->abReady[0] = false;
  pFlight->m_missionData.m_aWeaponEntries[1].bPresent = true;
  pFlight->m_missionData.m_aWeaponEntries[1].nEquipKind = 18;
  pFlight->abReady[1] = true;
  g.UpdateFireEntries(0.0f);
  EXPECT_EQ(pFlight->anFired[1], 1);
  EXPECT_EQ(g.m_pSightRequest, nullptr);
  pFlight->abReady[1] = false;
  pFlight->abReady[0] = true;
  // Other play types fire at once.
  g.nPlayType = 1;
  g.UpdateFireEntries(0.0f);
  // The second shot of entry 0 leaves inside UpdateFireEntries itself, with no UpdateMovement in
  // between.
  EXPECT_EQ(pFlight->anFired[0], 2);
  EXPECT_EQ(g.m_pSightRequest, nullptr);
  COrv7IntersectManager::SetInstance(nullptr);
  intersect.FreePool();
  m->UnregisterObj(&g, g.m_nObjId);
  m->UnregisterObj(&target, target.m_nObjId);
}

TEST_F(ObjGroundTest, GunPitchJointShowsAtMostItsLimit) {
  const float fLimit = COrv7ObjGround::PitchLimitOfKey(0x8036);
  EXPECT_NEAR(fLimit, 30.0f * 0.017453292f, 1e-6f);
  const zylib::Vector4 q = COrv7ObjGround::PitchJointRotation(1.0f, fLimit);
  // The joint turns about x by the negative angle, so x of the quaternion is -sin(angle / 2) and
  // this gets the angle back. 1 rad is about 57 degrees and is cut to 30, while 0.2 rad passes
  // unchanged.
  EXPECT_NEAR(2.0f * std::asin(-q.x), fLimit, 1e-5f);
  const zylib::Vector4 q2 = COrv7ObjGround::PitchJointRotation(0.2f, fLimit);
  EXPECT_NEAR(2.0f * std::asin(-q2.x), 0.2f, 1e-5f);
}

// The model's joints: turret yaw 0x801A and gun pitch 0x8036 (30 degrees at most) in the four
// level-of-detail slots, which share one skeleton.
TEST_F(ObjGroundTest, ThePitchJointOfKey8036ShowsAtMostThirtyDegrees) {
  orv_test::SkeletonSlot slot(orv_test::AttachPointNodeData({1, 0x801A, 0x8036}, true));
  ASSERT_NE(slot.Skeleton(), nullptr);
  const COrv7ActorModelState& state = slot.state;
  COrv7Actor actor;
  // The four slots share one model, so whichever level of detail is picked, the pose lands in the
  // skeleton that is read below.
  for (int i = 0; i < 4; ++i) actor.m_apSlots[i] = &slot.model;
  actor.m_nLodEnabled = 1;
  actor.m_fScreenSize = 20.0f;
  g.m_model.m_pActor = &actor;
  g.BindComponents();
  // Set again after binding, so that the fixture's parameters are in force whatever BindComponents
  // has put there.
  g.m_pGroundParam = &param;
  // The indices follow the order of the node keys given above: key 1 is node 0, the turret is node
  // 1 and the gun is node 2.
  EXPECT_EQ(g.m_nTurretYawNode, 1);
  EXPECT_EQ(g.m_nGunPitchNode, 2);
  EXPECT_NEAR(g.m_fGunPitchLimit, 30.0f * 0.017453292f, 1e-6f);
  // The pitch joint carries the negative angle, hence the sign. The yaw joint checked below turns
  // by the positive one.
  const auto shown = [&] { return -2.0f * std::asin(state.m_pSkeleton->GetLocalTransform(2)->qRotation.x); };
  g.m_fTurretPitch = 1.0f;  // the aim needs 57 degrees
  g.m_fTurretYaw = 0.5f;
  g.UpdateBonePose(0.0f);
  EXPECT_NEAR(shown(), 30.0f * 0.017453292f, 1e-5f);
  EXPECT_NEAR(2.0f * std::asin(state.m_pSkeleton->GetLocalTransform(1)->qRotation.y), 0.5f, 1e-5f);
  g.m_fTurretPitch = 0.3f;
  g.UpdateBonePose(0.0f);
  EXPECT_NEAR(shown(), 0.3f, 1e-5f);
  // Too small on the screen: the joints stay as they are.
  actor.m_fScreenSize = 9.0f;
  g.m_fTurretPitch = 0.1f;
  g.UpdateBonePose(0.0f);
  EXPECT_NEAR(shown(), 0.3f, 1e-5f);
  g.m_model.m_pActor = nullptr;
  // The slots point at a model that belongs to the test, so the actor lets go of them before it is
  // destroyed.
  for (int i = 0; i < 4; ++i) actor.m_apSlots[i] = nullptr;
}

// The HUD's threat warning from weapon entry 0 of class 7: aiming while its timer runs below the
// aim time, aimed once it reaches it.
TEST_F(ObjGroundTest, AimWarningFollowsEntryZerosTimer) {
  class TimedFlight : public COrv7Obj_Flight {
  public:
    explicit TimedFlight(COrv7ObjBase* pOwner) : COrv7Obj_Flight(pOwner) {}
    // One chosen entry runs at a time; -1 means none. The timer is given for entry 0 alone.
    bool IsEntryRunning(int32_t i) const override { return i == nRunning; }
    float GetEntryTimer(int32_t i) const override { return i == 0 ? fTimer : 0.0f; }
    int32_t nRunning = -1;
    float fTimer = 0.0f;
  };
  EXPECT_EQ(g.GetAimWarningState(), 0);  // no flight component
  TimedFlight flight(&g);
  g.m_pFlight = &flight;
  SFlightWeaponEntry& e = flight.m_missionData.m_aWeaponEntries[0];
  e.bPresent = true;
  e.nWeaponClass = 7;
  e.fAimTime = 2.0f;
  struct Case {
    int32_t nRunning, nClass;
    float fTimer;
    int32_t nState;
  };
  // The row with entry 2 running still warns: a running entry is needed, but the timer is read
  // from entry 0. A timer of zero gives no warning, and exactly 2.0 already counts as aimed.
  for (const Case& c : {Case{-1, 7, 1.0f, 0}, Case{0, 7, 0.0f, 0}, Case{0, 7, 1.0f, 1}, Case{2, 7, 1.99f, 1},
                        Case{0, 7, 2.0f, 2}, Case{0, 7, 5.0f, 2}, Case{0, 6, 1.0f, 0}}) {
    flight.nRunning = c.nRunning;
    flight.fTimer = c.fTimer;
    e.nWeaponClass = c.nClass;
    EXPECT_EQ(g.GetAimWarningState(), c.nState) << c.nRunning << " " << c.nClass << " " << c.fTimer;
  }
  e.bPresent = false;  // no entry 0
  e.nWeaponClass = 7;
  flight.nRunning = 1;
  flight.fTimer = 1.0f;
  EXPECT_EQ(g.GetAimWarningState(), 0);
  // The component is a local and g outlives it, so the pointer must not stay behind.
  g.m_pFlight = nullptr;
}

TEST_F(ObjGroundTest, ThrowAboveTargetHeightHasNoVerticalSpeed) {
  // At a height of 80 the vertical part would need the root of a negative number. It becomes 0,
  // and the distance is divided by 0.01 instead of by zero.
  const zylib::Vector4 v = COrv7ObjGround::ThrowVelocity({6000.0f, 80.0f, 3000.0f, 1.0f}, 1.0f);
  EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_FLOAT_EQ(v.x, (6203.0f - 6000.0f) * 0.6f / 0.01f);
  const zylib::Vector4 w = COrv7ObjGround::ThrowVelocity({6203.0f, 21.0f, 3219.0f, 1.0f}, 0.5f);
  // The climb of 20 is scaled by 0.6 and multiplied by 19.6133, twice the gravity: the root of
  // 235.4 is 15.34, and the factor 0.5 halves it to 7.67.
  EXPECT_NEAR(w.y, std::sqrt(20.0f * 0.6f * 19.6133f) * 0.5f, 1e-4f);
}

TEST_F(ObjGroundTest, SinkingObjectNeverBreaksIntoDebris) {
  g.m_nCategory = 8;
  // A depth below zero marks an object that sinks. Its destruction succeeds but takes the sinking
  // path and asks for no debris.
  g.m_fSinkDepth = -3.0f;
  EXPECT_TRUE(g.Destroy(0x1u, 0.0f));
  EXPECT_EQ(g.nDebris, 0);
  EXPECT_EQ(g.m_fSinkTime, 0.0f);
  Ground other;
  other.m_nCategory = 6;
  EXPECT_TRUE(other.Destroy(0x1u, 0.0f));
  EXPECT_EQ(other.nDebris, 1);
}

TEST_F(ObjGroundTest, FirstUpdateSetsBaseModeThenMovingKeeps) {
  // The first call clears the mark and sets mode 3 with 10 whatever the hull is doing. The second
  // one looks at the speed, which is 0, and goes to mode 0 with 2.5.
  g.UpdateLogic(0.1f, 0);
  EXPECT_EQ(g.m_bFirstUpdate, 0);
  EXPECT_FLOAT_EQ(g.m_fBaseFloat, 10.0f);
  EXPECT_EQ(g.m_nBaseMode, 3);
  g.UpdateLogic(0.1f, 0);
  EXPECT_FLOAT_EQ(g.m_fBaseFloat, 2.5f);
  EXPECT_EQ(g.m_nBaseMode, 0);  // standing
}

TEST_F(ObjGroundTest, TypeSixFourSevenHoldsAnObstacleBoxUntilReset) {
  COrv7DebrisManager debris;
  COrv7DebrisManager::SetInstance(&debris);
  // The search has to skip this taken box, so the object is expected in slot 1.
  debris.m_aStaticBoxes[0].nKind = 1;  // taken by another object
  COrv7Actor actor;
  g.m_model.m_pActor = &actor;
  g.m_nTypeId = COrv7ObjGround::kStaticBoxType;
  // Turned away from the identity on purpose: the box centre lies 100 ahead along the heading, so
  // it shows in x (10 + 100) and leaves z at 20.
  g.m_current.m_mtxRotation = COrv7ObjGround::YawRows(kObjGroundPi * 0.5f);  // facing +X
  g.m_current.m_vPosition = {10.0f, 0.0f, 20.0f, 1.0f};
  g.UpdateLogic(0.1f, 0);
  ASSERT_EQ(g.m_nStaticBox, 1);
  const COrv7DebrisManager::SStaticBox& box = debris.m_aStaticBoxes[1];
  EXPECT_EQ(box.nKind, 1);
  EXPECT_NEAR(box.vCentre.x, 110.0f, 1e-3f);
  EXPECT_NEAR(box.vCentre.y, 3.7f, 1e-4f);
  EXPECT_NEAR(box.vCentre.z, 20.0f, 1e-3f);
  EXPECT_NEAR(box.fYaw, kObjGroundPi * 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(box.vHalfExtents.z, 192.25f * 0.5f);
  g.UpdateLogic(0.1f, 0);  // keeps its box
  EXPECT_EQ(g.m_nStaticBox, 1);
  // Reset gives the slot back by setting its kind to 0, so another object can take it.
  g.Reset();
  EXPECT_EQ(g.m_nStaticBox, -1);
  EXPECT_EQ(debris.m_aStaticBoxes[1].nKind, 0);
  g.m_model.m_pActor = nullptr;
  COrv7DebrisManager::SetInstance(nullptr);
}

// A player in a dogfight, which changes both the gun types and the choice of lead table.
class DfmPlayer : public COrv7ObjBase {
public:
  bool IsInDfm() override { return true; }
};

TEST_F(ObjGroundTest, FireInDfmSwapsGunTypesAndLeavesFromTheTurret) {
  FlightProbe flight(&g);
  g.m_pFlight = &flight;
  g.m_model.m_vCentre = {1.0f, 2.0f, 3.0f, 1.0f};
  g.m_model.UpdateWorldCentres(g.m_current);  // the model centre in the world: the object stands at the origin
  g.m_fTurretYaw = kObjGroundPi * 0.5f;
  // Types 37 and 38 move up by five, and only with a player in the dogfight; 39 is never swapped.
  // The first row has no player at all.
  for (const auto& [from, to, dfm] : {std::tuple{37, 37, false}, {37, 42, true}, {38, 43, true}, {39, 39, true}}) {
    DfmPlayer player;
    m->m_pPlayer = dfm ? &player : nullptr;
    COrv7ArmsLaunchInfo shot;
    shot.nWeaponType = from;
    g.Fire(&shot);
    // Fire changes the caller's launch info in place, both the weapon type and the locator.
    EXPECT_EQ(shot.nWeaponType, to) << from;
    EXPECT_FLOAT_EQ(shot.locator.m_vPosition.y, 2.0f);  // from the model centre
    EXPECT_NEAR(std::fabs(shot.locator.m_mtxRotation.row[2].x), 1.0f, 1e-5f);  // turned with the turret
    // The player ends with this pass of the loop, so the manager must not keep its address.
    m->m_pPlayer = nullptr;
  }
  g.m_pFlight = nullptr;
}

// A unit of the unit manager whose current main-order step is the one given.
class OrderedUnit {
public:
  // Adds one record of the given kind and size and keeps a pointer to its bytes, so that a test
  // can fill in fields by offset.
  OrderedUnit(uint8_t uKind, size_t nBytes) {
    step = &orders.Add(0, uKind, nBytes);
  }
  // The unit gets its order data as it is built here. Bytes have to be written before this call,
  // and a record changed later needs another Install.
  void Install(int32_t nId) {
    orders.Build();
    unit.SetOrderData(orders.View(), orders.Bounds());
    unit.m_mainOrder.m_nList = 0;
    unit.m_mainOrder.m_nStep = 0;
    unit.m_current.m_mtxRotation.SetIdentity();
    m_nId = nId;
    COrv7UnitManager::GetInstance().SetUnit(nId, &unit);
  }
  // The unit is a member of this object, so the manager must forget it before the members are
  // destroyed.
  ~OrderedUnit() { COrv7UnitManager::GetInstance().SetUnit(m_nId, nullptr); }
  ORV::test::OrderData orders;
  std::vector<uint8_t>* step;
  COrv7Unit unit;
  int32_t m_nId = -1;
};

TEST_F(ObjGroundTest, FollowsTheUnitsMoveStep) {
  OrderedUnit u(COrv7Unit_OrderBase::kMove, 604);
  // The route speed is read from the record in km/h: 18 x 0.2777778 = 5 m/s.
  ORV::test::PutF32(*u.step, 548, 18.0f);  // 5 m/s
  u.Install(3);
  u.unit.m_current.m_vPosition = {0.0f, 0.0f, 100.0f, 1.0f};
  g.m_nUnitId = 3;
  g.FollowUnitRoute(0.1f);
  EXPECT_FLOAT_EQ(g.m_fTargetSpeed, 10.0f);  // travelling: the hull's own top speed
  EXPECT_FLOAT_EQ(g.m_fTargetHeading, 0.0f);
  // Near the unit the route speed is the arrival speed.
  g.m_current.m_vPosition = {0.0f, 0.0f, 98.0f, 1.0f};
  g.FollowUnitRoute(0.1f);
  EXPECT_NEAR(g.m_fTargetSpeed, 5.0f, 1e-5f);
  // A record too short for its fields stops the hull.
  g.m_fSpeed = 3.0f;
  // 100 bytes end long before the speed at offset 548. The record is then not read at all, and the
  // hull stops at once; braking at 2 m/s2 for 0.1 s would only bring it from 3 down to 2.8.
  u.step->resize(100);
  u.Install(3);
  g.FollowUnitRoute(0.1f);
  EXPECT_EQ(g.m_fSpeed, 0.0f);
  EXPECT_EQ(g.m_fTargetSpeed, 0.0f);
}

TEST_F(ObjGroundTest, BaseModeWhileMovingUnderTheMoveStep) {
  OrderedUnit u(COrv7Unit_OrderBase::kMove, 604);
  u.Install(3);
  u.unit.m_current.m_vPosition = {0.0f, 0.0f, 100.0f, 1.0f};
  g.m_nUnitId = 3;
  // A value that the moving and standing cases never produce, so a mode that was kept can be told
  // from one that was set.
  g.m_nBaseMode = 7;
  // Skips the first-update case, which would set mode 3 and hide the result.
  g.m_bFirstUpdate = 0;
  g.m_fSpeed = 0.0f;
  // The step has zero length, so acceleration adds nothing to the speed chosen by the test.
  g.UpdateLogic(0.0f, 0);
  EXPECT_EQ(g.m_nBaseMode, 0);  // standing
  g.m_fSpeed = 1.0f;
  g.UpdateLogic(0.0f, 0);
  EXPECT_EQ(g.m_nBaseMode, 2);
  COrv7Obj_Flight flight(&g);
  // With this order flag a moving hull takes mode 3 in place of 2.
  flight.m_uOrderFlags = 0x10;
  g.m_pFlight = &flight;
  g.UpdateLogic(0.0f, 0);
  EXPECT_EQ(g.m_nBaseMode, 3);
  g.m_pFlight = nullptr;
  // Under another step kind the mode is kept.
  OrderedUnit e(COrv7Unit_OrderBase::kEngage, 307);
  e.Install(4);
  e.unit.m_current.m_vPosition = {0.0f, 0.0f, 100.0f, 1.0f};
  g.m_nUnitId = 4;
  g.m_nBaseMode = 7;
  g.UpdateLogic(0.0f, 0);
  EXPECT_EQ(g.m_nBaseMode, 7);
}

TEST_F(ObjGroundTest, EngageStepHoldsTheSlotOnceReached) {
  OrderedUnit u(COrv7Unit_OrderBase::kEngage, 307);
  u.Install(4);
  u.unit.m_current.m_mtxRotation = COrv7ObjGround::YawRows(1.0f);
  // One metre away counts as reached. The hull then takes over the unit's heading of 1 rad, where
  // it would otherwise steer by the bearing to the unit.
  u.unit.m_current.m_vPosition = {0.0f, 0.0f, 1.0f, 1.0f};
  g.m_nUnitId = 4;
  g.m_fSpeed = 2.0f;
  g.FollowUnitRoute(0.1f);
  EXPECT_TRUE((g.m_uGroundFlags & COrv7ObjGround::kHolding) != 0);
  EXPECT_EQ(g.m_fSpeed, 0.0f);
  EXPECT_NEAR(g.m_fTargetHeading, 1.0f, 1e-5f);
  // Holding: the next steps leave the hull alone.
  u.unit.m_current.m_vPosition = {0.0f, 0.0f, 50.0f, 1.0f};
  g.FollowUnitRoute(0.1f);
  EXPECT_EQ(g.m_fTargetSpeed, 0.0f);
  // The hold does not end by itself, however far the unit moves. Only clearing the flag lets the
  // hull follow again.
  g.ClearGroundFlag();
  g.FollowUnitRoute(0.1f);
  EXPECT_GT(g.m_fTargetSpeed, 0.0f);
}

TEST_F(ObjGroundTest, OtherStepKindsStopTheHull) {
  // A step that is neither a move nor an engage order. Both speeds drop to zero in one call, with
  // no braking.
  OrderedUnit u(11, 8);
  u.Install(5);
  g.m_nUnitId = 5;
  g.m_fSpeed = g.m_fTargetSpeed = 4.0f;
  g.FollowUnitRoute(0.1f);
  EXPECT_EQ(g.m_fSpeed, 0.0f);
  EXPECT_EQ(g.m_fTargetSpeed, 0.0f);
}

class RunningFlight : public FlightProbe {
public:
  using FlightProbe::FlightProbe;
  // Reports entries as running, so the attack update gets as far as the choice between sector and
  // target.
  bool IsEntryRunning(int32_t) const override { return true; }
};

TEST_F(ObjGroundTest, SectorFireUnderAMoveStepIgnoresTheTarget) {
  OrderedUnit u(COrv7Unit_OrderBase::kMove, 604);
  u.Install(6);
  g.m_nUnitId = 6;
  RunningFlight flight(&g);
  g.m_pFlight = &flight;
  flight.m_uOrderFlags = 0x4u;
  COrv7ObjBase target;
  target.m_uState |= COrv7ObjBase::kActive;
  // The target stands at a yaw of pi / 2, the sector at 0. From 0.5 the two pull the turret in
  // opposite directions, so the sign of the step shows which one won.
  target.m_current.m_vPosition = {50.0f, 0.0f, 0.0f, 1.0f};  // to the right
  ASSERT_EQ(m->RegisterObj(&target, 9), 9);
  g.m_target.SetFromObject(&target);
  g.m_fTurretYaw = 0.5f;
  g.UpdateAttack(0.1f);
  // The sector (no spread in the step) lies straight ahead: the turret turns back, not to the target.
  EXPECT_NEAR(g.m_fTurretYaw, 0.4f, 1e-5f);
  // The order has one step, so index 5 finds none. The turret now turns towards the target and
  // gains the 0.1 rad it lost before.
  u.unit.m_mainOrder.m_nStep = 5;  // no step: the target is aimed at again
  g.UpdateAttack(0.1f);
  EXPECT_NEAR(g.m_fTurretYaw, 0.5f, 1e-5f);
  g.m_target.Clear();
  m->UnregisterObj(&target, 9);
  g.m_pFlight = nullptr;
}

TEST_F(ObjGroundTest, LeadTableByPlayTypeAndDogfight) {
  COrv7ArmsNpcTuner& tuner = COrv7ArmsNpcTuner::GetInstance();
  // Each value encodes its place: element k of table i is 10 i + k, so a result of 11 in t[1] can
  // only come from table 1.
  for (int32_t i = 0; i < COrv7ArmsNpcTuner::kLeadTables; ++i)
    for (int32_t k = 0; k < 4; ++k) tuner.m_aafLead[i][k] = static_cast<float>(10 * i + k);
  float t[4];
  g.GetLeadTable(t);
  EXPECT_EQ(t[1], 1.0f);  // default
  DfmPlayer player;
  m->m_pPlayer = &player;
  g.GetLeadTable(t);
  EXPECT_EQ(t[1], 11.0f);  // the player in a dogfight
  // The dogfight player is still set, so this shows that play type 3 takes precedence over it.
  g.nPlayType = 3;
  g.GetLeadTable(t);
  EXPECT_EQ(t[1], 21.0f);  // play type 3 first
  m->m_pPlayer = nullptr;
  // The tuner outlives the test, so its tables must not keep the test numbers. A first limit of
  // 1e30 makes the lead weight 1 at ordinary speeds.
  for (auto& table : tuner.m_aafLead) {
    table[0] = table[1] = table[2] = 1.0e30f;
    table[3] = 1.0f;
  }
}

// An actor whose slot 0 holds a model image header with a bounding sphere.
struct SphereActor {
  // Links header, mesh set, model and actor by hand. The radius goes into both the model header
  // and the actor, since both are read.
  explicit SphereActor(float cx, float r) {
    header.afSphere[0] = cx;
    header.afSphere[3] = r;
    mesh.m_pModel = reinterpret_cast<uint8_t*>(&header);
    model.m_pMeshSet = &mesh;
    actor.m_apSlots[0] = &model;
    actor.m_pModelData = &data;
    actor.SetBoundingRadius(r, 0);
  }
  // The links point at plain members of this struct. They are cut before the member destructors
  // run, so that none of them treats another as its own to release.
  ~SphereActor() {
    actor.m_apSlots[0] = nullptr;
    mesh.m_pModel = nullptr;
    model.m_pMeshSet = nullptr;
  }
  QX::Model::Qxd20Header header{};
  COrv7ActorMeshSet mesh;
  COrv7ActorModel model;
  COrv7ActorModelData data;
  COrv7Actor actor;
};

// Records the break-ups and bodies the ground object asks for.
class DebrisLog : public COrv7DebrisManager {
public:
  // Takes the manager's place for as long as it lives, so it has to exist before the object under
  // test is destroyed by Destroy.
  DebrisLog() { SetInstance(this); }
  ~DebrisLog() override { SetInstance(nullptr); }
  void BreakUpModel(COrv7ObjBase*, COrv7Actor* pActor, float, int32_t, int32_t, const zylib::Vector4* pV) override {
    ++nBreakUps;
    // Notes whether a velocity was passed at all, which a zero vector alone could not show. The
    // value is copied because the pointer is good only for the call.
    bVelocity = pV != nullptr;
    if (pV) velocity = *pV;
    // The base class still handles the actor, but it gets no owner, no velocity and zero for the
    // numbers.
    COrv7DebrisManager::BreakUpModel(nullptr, pActor, 0.0f, 0, 0, nullptr);
  }
  bool SpawnBody(COrv7ObjBase*, const zylib::Vector4& p, float fSize, float fA, float fSpin, int32_t nKind) override {
    // Reports success without creating a body, so the caller carries on as if one had been made.
    bodies.push_back({p.x, p.y, p.z, fSize, fA, fSpin, nKind});
    return true;
  }
  struct Body {
    float x, y, z, fSize, fA, fSpin;
    int32_t nKind;
  };
  int32_t nBreakUps = 0;
  bool bVelocity = false;
  zylib::Vector4 velocity = {};
  std::vector<Body> bodies;
};

TEST_F(ObjGroundTest, SinkDepthComesFromTheModelExtents) {
  // The pose bounds of the model image: a quad with x from 0 to 10.
  const std::vector<uint8_t> quad = geomfixture::Quad();
  SphereActor a(1.0f, 4.0f);
  // Replaces the header with a full model image, because the pose bounds need real vertices and
  // not just a sphere.
  a.mesh.m_pModel = const_cast<uint8_t*>(quad.data());
  a.mesh.m_nModelSize = quad.size();
  FlightProbe flight(&g);
  g.m_model.m_pActor = &a.actor;
  g.m_nCategory = 8;
  g.m_pFlight = &flight;
  g.Reset();
  // Half of the x extent of 10, as a negative depth.
  EXPECT_FLOAT_EQ(g.m_fSinkDepth, -5.0f);
  g.m_fSinkDepth = -1.0f;  // kept once set
  g.Reset();
  EXPECT_FLOAT_EQ(g.m_fSinkDepth, -1.0f);
  // Other categories, or no flight component, do not sink.
  COrv7ObjGround h;
  h.m_model.m_pActor = &a.actor;
  h.Reset();
  // h has an actor but is still of category 6. With category 8 it lacks a flight component, so
  // both checks leave the depth at 0.
  EXPECT_EQ(h.m_fSinkDepth, 0.0f);
  h.m_nCategory = 8;
  h.Reset();
  EXPECT_EQ(h.m_fSinkDepth, 0.0f);
  g.m_pFlight = nullptr;
  g.m_model.m_pActor = nullptr;
  h.m_model.m_pActor = nullptr;
}

TEST_F(ObjGroundTest, DestructionByCategory) {
  CObjEffectBridgeFake effects;
  CObjEffectBridgeInstall install(&effects);
  struct Case {
    int32_t nCategory;
    uint32_t uInfo, uMeshSet, uOrderFlags;
    bool bSink;
    int32_t nBreakUps, nBodies, nDestroyKind;
    bool bEffect10;
    float fSize;  // of the body, when one
  };
  // Radius 3: the extra body's size is 2s = 6, or 30 for a large model.
  const Case cases[] = {
      {6, 0, 0, 0, false, 1, 1, 0, false, 6.0f},
      {4, 0x10000, 0, 0, false, 1, 1, 0, false, 30.0f},
      {6, 0x80, 0, 0, false, 0, 0, 0, false, 0.0f},        // no break-up
      {6, 0, 0, 0x80000, false, 0, 0, 0, false, 0.0f},     // no debris
      {5, 0, 0x400, 0, false, 0, 1, 6, false, 3.0f},       // one body of the bounding radius
      {5, 0, 0, 0, false, 0, 0, 0, false, 0.0f},
      {11, 0, 0, 0, false, 0, 0, 0, true, 0.0f},           // the effect only
      {8, 0, 0, 0, true, 0, 0, 0, true, 0.0f},             // sinks, never breaks up
      {7, 0, 0, 0, false, 0, 0, 0, false, 0.0f},
  };
  for (const Case& c : cases) {
    // A fresh actor for each case, because a break-up marks the actor and would stop the next one.
    SphereActor a(0.0f, 3.0f);
    a.data.m_uFlags = c.uInfo;
    a.actor.m_uMeshSetFlags = c.uMeshSet;
    DebrisLog debris;
    effects.Clear();
    COrv7ObjGround o;
    FlightProbe flight(&o);
    flight.m_uOrderFlags = c.uOrderFlags;
    o.m_pFlight = &flight;
    o.m_model.m_pActor = &a.actor;
    o.m_nCategory = c.nCategory;
    o.m_current.m_vPosition = {100.0f, 10.0f, -50.0f, 1.0f};
    // The depth is set directly, since the sphere model has no extents from which Reset could
    // derive it.
    if (c.bSink) o.m_fSinkDepth = -2.0f;
    EXPECT_TRUE(o.Destroy(0x1u, 0.0f)) << c.nCategory;
    EXPECT_EQ(debris.nBreakUps, c.nBreakUps) << c.nCategory;
    ASSERT_EQ(static_cast<int32_t>(debris.bodies.size()), c.nBodies) << c.nCategory;
    EXPECT_EQ(o.m_nDestroyKind, c.nDestroyKind) << c.nCategory;
    EXPECT_EQ(effects.Started(10), c.bEffect10) << c.nCategory;
    if (c.nBodies == 1) {
      const DebrisLog::Body& b = debris.bodies[0];
      EXPECT_FLOAT_EQ(b.fSize, c.fSize) << c.nCategory;
      EXPECT_FLOAT_EQ(b.fA, 15.0f);
      EXPECT_FLOAT_EQ(b.fSpin, 0.5f);
      // The single body of category 5 takes the bounding radius as its size and follows other
      // rules of placement, so only the break-up's body is checked for its position.
      if (c.nCategory != 5) {
        // Within 2s * 0.75 of the object in x and z, half a radius-size below it.
        EXPECT_LE(std::fabs(b.x - 100.0f), 4.5f);
        // The scatter is 6 x 0.75 = 4.5 for the large model too: its body has size 30, but the
        // offsets still come from the radius of 3.
        EXPECT_LE(std::fabs(b.z + 50.0f), 4.5f);
        EXPECT_FLOAT_EQ(b.y, 10.0f - 1.5f);
        EXPECT_NE(a.actor.m_uFlags & COrv7Actor::kDebrisMade, 0u);
      }
    }
    // flight was declared after o and is therefore destroyed first, so o has to drop the pointer
    // now.
    o.m_pFlight = nullptr;
    o.m_model.m_pActor = nullptr;
  }
}

TEST_F(ObjGroundTest, ExplosionVariantOneGivesTheAlternateBody) {
  // Only variant 1 selects the alternate body; 0 and 2 stand for the values on either side of it.
  for (const int32_t nVariant : {0, 1, 2}) {
    SphereActor a(0.0f, 3.0f);
    a.actor.m_uMeshSetFlags = 0x400;
    DebrisLog debris;
    COrv7ObjGround o;
    o.m_model.m_pActor = &a.actor;
    o.m_nCategory = 5;
    o.m_nExplosionVariant = nVariant;
    EXPECT_TRUE(o.Destroy(0x1u, 0.0f));
    ASSERT_EQ(debris.bodies.size(), 1u);
    EXPECT_EQ(debris.bodies[0].nKind,
              nVariant == 1 ? COrv7DebrisManager::kAlternateBody : COrv7DebrisManager::kPlainBody);
    // The break-up's extra body is always the plain kind.
    COrv7ObjGround b;
    b.m_model.m_pActor = &a.actor;
    b.m_nExplosionVariant = nVariant;
    // The actor may already carry the debris mark. Without clearing its flags the second object
    // would leave the model whole and no body would follow.
    a.actor.m_uFlags = 0;
    EXPECT_TRUE(b.Destroy(0x1u, 0.0f));
    // The log runs on over both objects, so the break-up's body is the second entry.
    ASSERT_EQ(debris.bodies.size(), 2u);
    EXPECT_EQ(debris.bodies[1].nKind, COrv7DebrisManager::kPlainBody);
    o.m_model.m_pActor = b.m_model.m_pActor = nullptr;
  }
}

TEST_F(ObjGroundTest, ATypeThirteenMemberThrowsItsPiecesAndABrokenModelStaysWhole) {
  SphereActor a(0.0f, 3.0f);
  DebrisLog debris;
  SOrv7MemberRecord member;
  // This kind makes the break-up pass a throw velocity and leaves out the extra body.
  member.uUnitKind = 13;
  COrv7ObjGround o;
  FlightProbe flight(&o);
  flight.m_missionData.m_pMember = &member;
  o.m_pFlight = &flight;
  o.m_model.m_pActor = &a.actor;
  // At this height the velocity has no vertical part, the same case as in the throw test above,
  // now reached through Destroy.
  o.m_current.m_vPosition = {6000.0f, 80.0f, 3000.0f, 1.0f};  // above the throw's height
  EXPECT_TRUE(o.Destroy(0x1u, 0.0f));
  EXPECT_EQ(debris.nBreakUps, 1);
  ASSERT_TRUE(debris.bVelocity);
  EXPECT_EQ(debris.velocity.y, 0.0f);
  EXPECT_TRUE(std::isfinite(debris.velocity.x) && std::isfinite(debris.velocity.z));
  EXPECT_TRUE(debris.bodies.empty());
  // The model is broken now: a second object on the same model does not break it again.
  COrv7ObjGround p;
  p.m_model.m_pActor = &a.actor;
  EXPECT_TRUE(p.Destroy(0x1u, 0.0f));
  // The mark sits on the actor and not on the object, so p is destroyed normally but causes no
  // second break-up.
  EXPECT_EQ(debris.nBreakUps, 1);
  o.m_pFlight = nullptr;
  o.m_model.m_pActor = p.m_model.m_pActor = nullptr;
}

TEST_F(ObjGroundTest, DyingStepEndsADeadObjectUnlessItSinks) {
  CObjEffectBridgeFake effects;
  CObjEffectBridgeInstall install(&effects);
  COrv7PlayMode::Set(true, true, false);
  for (const int32_t nCategory : {6, 7}) {
    effects.Clear();
    COrv7ObjGround o;
    o.m_nCategory = nCategory;
    o.Activate();
    // The hit points are emptied without a call to Destroy, so it is PostMoveCheck that has to
    // notice the death and end the object.
    o.m_life.m_fHitPoints = 0.0f;
    o.PostMoveCheck(0.1f);
    EXPECT_FALSE(o.HasState(COrv7ObjBase::kActive)) << nCategory;
    // Both categories are deactivated, but only category 6 starts effect 2.
    EXPECT_EQ(effects.Started(2), nCategory == 6) << nCategory;  // the death effect
  }
  COrv7ObjGround s;
  s.m_nCategory = 8;
  s.m_fSinkDepth = -2.0f;
  s.Activate();
  s.m_life.m_fHitPoints = 0.0f;
  s.PostMoveCheck(0.1f);
  // Two steps add up to a sink time of 0.2 s, and the object stays active although it has no hit
  // points left.
  s.PostMoveCheck(0.1f);
  EXPECT_TRUE(s.HasState(COrv7ObjBase::kActive));
  EXPECT_NEAR(s.m_fSinkTime, 0.2f, 1e-6f);
  // The play mode is global, so it is set up afresh for the tests that follow.
  COrv7PlayMode::Setup();
}

}  // namespace

namespace {

// The script control's fire offset is turned by the object's rotation onto the muzzle locator.
TEST(ObjGroundFireOffsetTest, ScriptControlMovesTheFireLocator) {
  COrv7ObjGround g;
  g.m_current.m_mtxRotation = COrv7ObjGround::YawRows(std::numbers::pi_v<float> * 0.5f);  // facing +X
  g.m_current.m_vPosition = {10.0f, 0.0f, 0.0f, 1.0f};
  zylib::CZyLocator before;
  // The muzzle position itself does not matter here. Two locators are taken, and only their
  // difference is compared.
  g.GetFireLocator(&before, -1);
  g.EnsureScriptControl();
  ASSERT_NE(g.m_pScriptControl, nullptr);
  // Facing +X, the object's up axis is (0, 1, 0) and its forward axis is (1, 0, 0). One unit up
  // and two forward therefore give a shift of (2, 1, 0) in the world.
  g.m_pScriptControl->m_vFireOffset = {0.0f, 1.0f, 2.0f, 0.0f};
  zylib::CZyLocator after;
  g.GetFireLocator(&after, -1);
  EXPECT_NEAR(after.m_vPosition.x - before.m_vPosition.x, 2.0f, 1e-5f);
  EXPECT_NEAR(after.m_vPosition.y - before.m_vPosition.y, 1.0f, 1e-5f);
  EXPECT_NEAR(after.m_vPosition.z - before.m_vPosition.z, 0.0f, 1e-5f);
}

}  // namespace
