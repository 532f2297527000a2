/*
 * Drives a helicopter object frame by frame, or calls one of its steps directly, and checks
 * steering, formation flight, order paths, attack, firing, death and the binding of its data.
 * Fixture supplies a helicopter at 300 m facing +z with flight parameters; UnitFixture adds a unit
 * in the shared unit manager, from which formation places and altitude bands come. Steps read
 * m_current and write m_next, so a test that runs several frames has to copy the result back.
 * Several tests install a manager or mission data instance that lives on the stack, and take it
 * out again before it is destroyed.
 */
#include <gtest/gtest.h>

#include "../../engine/model/NodeDataFixtures.h"
#include "../flight/path/PathData.h"
#include "../unit/OrderData.h"

#include <cmath>

#include "core/math/Random.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "fakes/DebrisFake.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraWreckSnapshot.h"
#include "game/mission/MissionData.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjHeli.h"
#include "game/unit/UnitManager.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/manager/DebrisManager.h"

namespace {

using namespace ORV;

constexpr float kObjHeliDt = 1.0f / 60.0f;

SHeliNpcParams Params(float fMinSpeed) {
  SHeliNpcParams p = {};
  p.fTurnRate = 0.5f;
  p.fMaxSpeed = 200.0f;  // km/h
  p.fMinSpeed = fMinSpeed;
  p.fAccel = 5.0f;
  p.fGunTurnRate = 1.0f;
  return p;
}

// Replaces the lookups that would need a target unit, order data or weapon templates with plain
// fields, so a test sets exactly what the flight code sees.
struct Heli : COrv7ObjHeli {
  COrv7ObjBase* GetTarget() override { return pTarget; }
  bool ReadOrderEntry(SHeliOrderEntry* pOut) const override {
    // Without a prepared entry the real reader runs, which lets a test cover the reading of order
    // data with the same class.
    if (!bHasEntry) return COrv7ObjHeli::ReadOrderEntry(pOut);
    *pOut = entry;
    return true;
  }
  // Weapon 40 stands for a kind 1 launch, which uses the left and right pair, and weapon 30 for
  // kind 3, which uses the single launch point. Other types give 0.
  int32_t GetLaunchKind(int32_t nWeaponType) const override { return nWeaponType == 40 ? 1 : nWeaponType == 30 ? 3 : 0; }
  COrv7ObjBase* pTarget = nullptr;
  bool bHasEntry = false;
  SHeliOrderEntry entry;
};

// Member order matters: heli has to exist before flight binds to the object EnsureFlight returns,
// and params is declared before heli so that it outlives the helicopter, which keeps a pointer to
// it.
struct Fixture {
  explicit Fixture(float fMinSpeed = 0.0f) : params(Params(fMinSpeed)), flight(*heli.EnsureFlight()) {
    heli.m_current.m_mtxRotation.SetIdentity();
    heli.m_current.m_vPosition = {0.0f, 300.0f, 0.0f, 1.0f};
    // Both poses start equal, so a step that leaves part of m_next untouched does not make the
    // helicopter jump.
    heli.m_next.Assign(heli.m_current);
    heli.SetParams(&params);
  }
  // One whole frame. Without the copy each update would start again from the same pose and the
  // helicopter would not get anywhere.
  void Frame() {
    heli.UpdateLogic(kObjHeliDt, 0);
    heli.m_current.Assign(heli.m_next);
  }
  SHeliNpcParams params;
  Heli heli;
  COrv7Obj_Flight& flight;
};

TEST(ObjHeliTest, WithMinimumSpeedZeroItStopsWithin800OfItsTarget) {
  Fixture f(0.0f);
  COrv7ObjBase target;
  target.m_current.m_mtxRotation.SetIdentity();
  // 700 straight ahead at the same height: inside the 800 limit, and on heading 0 because headings
  // are measured from +z.
  target.m_current.m_vPosition = {0.0f, 300.0f, 700.0f, 1.0f};
  target.m_uState |= COrv7ObjBase::kActive;
  f.heli.pTarget = &target;
  f.heli.m_target.m_uUnitId = 3;
  f.heli.m_target.m_uMemberIndex = 0;
  f.flight.m_uFlags = 0x4u | 0x20u;  // attack, no circling
  // Starts at 20 m/s so that the test sees real braking and not a helicopter that was standing
  // anyway.
  f.heli.m_fSpeed = 20.0f;
  for (int i = 0; i < 60 * 10; ++i) f.Frame();
  EXPECT_EQ(f.heli.m_fTargetSpeed, 0.0f);
  EXPECT_EQ(f.heli.m_fSpeed, 0.0f);
  EXPECT_NEAR(f.heli.m_fTargetHeading, 0.0f, 1e-4f);
}

TEST(ObjHeliTest, WithAMinimumSpeedItKeepsFlying) {
  Fixture f(36.0f);  // 10 m/s
  COrv7ObjBase target;
  target.m_current.m_mtxRotation.SetIdentity();
  target.m_current.m_vPosition = {0.0f, 300.0f, 700.0f, 1.0f};
  target.m_uState |= COrv7ObjBase::kActive;
  f.heli.pTarget = &target;
  f.heli.m_target.m_uUnitId = 3;
  f.heli.m_target.m_uMemberIndex = 0;
  f.flight.m_uFlags = 0x4u;
  for (int i = 0; i < 60; ++i) f.Frame();
  // The same target distance as in the stopping test, but the 36 km/h minimum is 10 m/s and the
  // speed must not fall below it.
  EXPECT_GE(f.heli.m_fSpeed, 36.0f * COrv7ObjHeli::kKmh - 1e-4f);
}

TEST(ObjHeliTest, APointBehindCloserThan30KeepsTheHeadingAtATenthOfTheSpeed) {
  Fixture f;
  // The velocity decides what counts as ahead or behind. It points along +z here, so a negative z
  // lies behind.
  f.heli.m_vVelocity = {0.0f, 0.0f, 20.0f, 0.0f};
  f.heli.m_fSteerHeading = 0.25f;
  EXPECT_EQ(f.heli.SteerTo({0.0f, 310.0f, -20.0f, 1.0f}, 40.0f, 1.0f, nullptr), 0);
  EXPECT_EQ(f.heli.m_fSteerHeading, 0.25f);
  // A tenth of the 40 passed in. The altitude is still taken from the point, even though its
  // heading is ignored.
  EXPECT_FLOAT_EQ(f.heli.m_fTargetSpeed, 4.0f);
  EXPECT_EQ(f.heli.m_fTargetAltitude, 310.0f);
  f.heli.SteerTo({0.0f, 310.0f, -50.0f, 1.0f}, 40.0f, 1.0f, nullptr);
  // At 50 behind, the point is far enough away to turn towards. Straight back is plus or minus pi,
  // and either sign will do.
  EXPECT_NEAR(std::fabs(f.heli.m_fSteerHeading), 3.14159265f, 1e-5f);
}

TEST(ObjHeliTest, SteeringAheadAndOnArrival) {
  Fixture f;
  f.heli.m_vVelocity = {0.0f, 0.0f, 20.0f, 0.0f};
  EXPECT_EQ(f.heli.SteerTo({100.0f, 300.0f, 100.0f, 1.0f}, 10.0f, 0.0f, nullptr), 0);
  // Equal x and z give atan2(100, 100), an eighth of a turn towards +x.
  EXPECT_NEAR(f.heli.m_fSteerHeading, 0.78539816f, 1e-5f);
  const float d = std::sqrt(20000.0f);
  // The arrival speed plus a term that shrinks with the distance left: d is about 141.4, so sqrt(5
  // x 2/3 x 141.4) + 10 is about 31.7 m/s, still below the maximum of 55.6.
  EXPECT_NEAR(f.heli.m_fTargetSpeed, std::sqrt(5.0f * 0.6666667f * d) + 10.0f, 1e-3f);
  // Capped at the maximum speed.
  f.heli.SteerTo({0.0f, 300.0f, 100000.0f, 1.0f}, 10.0f, 0.0f, nullptr);
  EXPECT_FLOAT_EQ(f.heli.m_fTargetSpeed, 200.0f * COrv7ObjHeli::kKmh);
  // One metre away counts as arrived: the result is 1, and speed and heading become the passed
  // values 7 and 0.6 instead of being derived from the point.
  EXPECT_EQ(f.heli.SteerTo({1.0f, 300.0f, 0.0f, 1.0f}, 7.0f, 0.6f, nullptr), 1);
  EXPECT_EQ(f.heli.m_fTargetSpeed, 7.0f);
  EXPECT_EQ(f.heli.m_fSteerHeading, 0.6f);
}

TEST(ObjHeliTest, BelowTheWantedAltitudeItClimbsAtTenMetresASecond) {
  Fixture f;
  f.heli.m_fTargetAltitude = 400.0f;
  f.Frame();
  // One frame of climbing at 10 m/s is 1/6 m, so the height goes from 300 to about 300.167.
  EXPECT_NEAR(f.heli.m_current.m_vPosition.y, 300.0f + 10.0f * kObjHeliDt, 1e-4f);
  f.heli.m_fTargetAltitude = 303.0f;  // within the 5 m margin above: kept
  const float y = f.heli.m_current.m_vPosition.y;
  f.Frame();
  EXPECT_NEAR(f.heli.m_current.m_vPosition.y, 303.0f > y ? std::fmin(303.0f, y + 10.0f * kObjHeliDt) : y, 1e-4f);
}

TEST(ObjHeliTest, TheHoverWobbleFadesWithSpeedAndIsGoneAt100) {
  for (float fSpeed : {0.0f, 100.0f, 150.0f}) {
    Fixture f;
    // The same seed for each speed gives the same draws, so speed alone accounts for a different
    // wobble.
    RandomSeed(77);
    f.params.fMaxSpeed = 1000.0f;
    // No acceleration and a target equal to the speed hold the speed still; the raised maximum,
    // about 278 m/s, keeps 150 from being cut down.
    f.params.fAccel = 0.0f;
    f.heli.m_fSpeed = fSpeed;
    f.heli.m_fTargetSpeed = fSpeed;
    float fMaxDiff = 0.0f;
    for (int i = 0; i < 120; ++i) {
      f.heli.UpdateLogic(kObjHeliDt, 0);
      for (int r = 0; r < 3; ++r) {
        // m_next carries the wobble and m_body is the attitude without it, so their difference is
        // the wobble alone.
        const zylib::Vector4& a = f.heli.m_next.m_mtxRotation.row[r];
        const zylib::Vector4& b = f.heli.m_body.m_mtxRotation.row[r];
        fMaxDiff = std::fmax(fMaxDiff, std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z));
      }
      // Continues from the body without the wobble. Copying m_next instead would feed one frame's
      // wobble into the next.
      f.heli.m_current.Assign(f.heli.m_body);
    }
    if (fSpeed >= 100.0f) {
      EXPECT_LT(fMaxDiff, 1e-6f) << fSpeed;
    } else {
      EXPECT_GT(fMaxDiff, 1e-6f) << fSpeed;
    }
  }
}

TEST(ObjHeliTest, TheBodyTiltsWithItsSpeedUpToItsLimits) {
  Fixture f;
  f.params.fMaxSpeed = 1000.0f;
  // At 1000 m/s per second the target speed is reached within a few frames, which leaves the rest
  // of the three seconds for the tilt to settle at its limit.
  f.params.fAccel = 1000.0f;
  f.heli.m_fTargetSpeed = 100.0f;
  for (int i = 0; i < 60 * 3; ++i) {
    f.heli.UpdateLogic(kObjHeliDt, 0);
    f.heli.m_current.Assign(f.heli.m_body);
  }
  EXPECT_NEAR(f.heli.m_body.GetPitch(), COrv7ObjHeli::kMaxBodyPitch, 1e-5f);
  // Flying straight on gives no reason to bank, so the roll stays at zero.
  EXPECT_NEAR(f.heli.m_body.GetRoll(), 0.0f, 1e-5f);
}

}  // namespace

namespace {

TEST(ObjHeliTest, ADeathCountsOnceAndASilentDeathReportsNone) {
  // The return value says whether the death is to be counted. Causes with bit 0x2 or 0x4 kill just
  // the same but return false, and a second call on a dead helicopter returns false whatever the
  // first one was.
  const struct {
    uint32_t uCause;
    bool bFirst;
  } rows[] = {{0x1u, true}, {0x1u | 0x2u, false}, {0x1u | 0x4u, false}};
  for (const auto& r : rows) {
    Fixture f;
    EXPECT_EQ(f.heli.Destroy(r.uCause, 1.0f), r.bFirst) << r.uCause;
    EXPECT_TRUE(f.heli.m_life.IsDead()) << r.uCause;
    EXPECT_FALSE(f.heli.Destroy(0x1u, 1.0f)) << r.uCause;  // already dead
  }
}

}  // namespace

namespace {

// A unit in slot 7 facing +x at (1000, 200, 0), removed again when the test ends.
struct UnitFixture : Fixture {
  UnitFixture() {
    // A quarter turn about the up axis takes the unit's forward direction from +z to +x, so an
    // offset along its z shows up in world x.
    unit.m_current.m_mtxRotation.SetRotationY(1.5707963f);
    unit.m_current.m_vPosition = {1000.0f, 200.0f, 0.0f, 1.0f};
    COrv7UnitManager::GetInstance().SetUnit(7, &unit);
    heli.m_nUnitId = 7;
    heli.m_nMemberIndex = 2;
    heli.bHasEntry = true;
  }
  // The manager is shared between tests and holds the address of unit. The destructor body runs
  // before the member is destroyed, so no stale pointer is left in slot 7.
  ~UnitFixture() { COrv7UnitManager::GetInstance().SetUnit(7, nullptr); }
  COrv7Unit unit;
};

TEST(ObjHeliTest, AMoveEntryWithSpacingSendsEachMemberToItsColumnPlace) {
  UnitFixture f;
  f.heli.entry = {COrv7Unit_OrderBase::kMove, 72.0f, 30.0f, 0x8u, 11, 0};
  f.heli.UpdateFormation();
  // Member 2 sits 2 x 30 ahead along the unit's forward axis (+x): (1060, 200, 0).
  EXPECT_NEAR(f.heli.m_fTargetAltitude, 200.0f, 1e-4f);
  // The place lies far along +x from a helicopter at x = 0, so the wanted heading is close to a
  // quarter turn.
  EXPECT_NEAR(f.heli.m_fSteerHeading, std::atan2(1060.0f, 0.0f), 0.06f);
  // Without the column flag the member record's offset counts.
  f.heli.entry.uFlags = 0;
  f.heli.m_vFormationOffset = {0.0f, 0.0f, -1000.0f, 0.0f};
  // Arrives at once below the helicopter and sets the steering heading to 0. The quarter turn
  // checked at the end can then only come from the formation step.
  f.heli.SteerTo({0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 0.0f, nullptr);
  f.heli.UpdateFormation();  // the point is the unit's origin minus 1000 along +x: (0, 200, 0)
  // The place is 100 m lower than the helicopter and still counts as reached, so height plays no
  // part in arrival.
  EXPECT_EQ(f.heli.m_fTargetSpeed, 0.0f);
  EXPECT_EQ(f.heli.m_fSpeed, 0.0f);
  EXPECT_NEAR(f.heli.m_fSteerHeading, 1.5707963f, 1e-5f);  // arrival takes the unit's heading
}

TEST(ObjHeliTest, ASubKind11MoveStopsWithinFiveMetresAndOtherMovesKeepTheirSpeed) {
  for (int32_t nSub : {11, 0}) {
    UnitFixture f;
    f.heli.m_current.m_vPosition = {1000.0f, 200.0f, 4.0f, 1.0f};
    // Facing -z puts the place 4 m straight ahead, which keeps the rule for close points behind
    // out of this test.
    f.heli.m_vVelocity = {0.0f, 0.0f, -1.0f, 0.0f};
    f.heli.entry = {COrv7Unit_OrderBase::kMove, 72.0f, 0.0f, 0u, nSub, 0};
    f.heli.UpdateFormation();
    if (nSub == 11) {
      EXPECT_EQ(f.heli.m_fTargetSpeed, 0.0f);
    } else {
      // 72 km/h is 20 m/s. An ordinary move passes its place at that speed, and the distance still
      // to go adds a little on top.
      EXPECT_GT(f.heli.m_fTargetSpeed, 20.0f);
    }
  }
}

TEST(ObjHeliTest, AnEngageEntryHoldsUntilItFacesItsPlace) {
  UnitFixture f;
  // 200 m from the unit along z, too far to count as arrived, so the result depends on the
  // direction faced.
  f.heli.m_current.m_vPosition = {1000.0f, 200.0f, -200.0f, 1.0f};
  f.heli.entry = {COrv7Unit_OrderBase::kEngage, 72.0f, 0.0f, 0u, 0, 0};
  // Facing +z, the place straight ahead: it flies.
  f.heli.m_vVelocity = {0.0f, 0.0f, 1.0f, 0.0f};
  f.heli.UpdateFormation();
  EXPECT_GT(f.heli.m_fTargetSpeed, 0.0f);
  // Facing 45 degrees off: it only turns.
  f.heli.m_vVelocity = {1.0f, 0.0f, 1.0f, 0.0f};
  f.heli.UpdateFormation();
  EXPECT_EQ(f.heli.m_fTargetSpeed, 0.0f);
  // Another entry kind stops it.
  f.heli.m_fSpeed = 5.0f;
  f.heli.entry.nKind = COrv7Unit_OrderBase::kBranch;
  f.heli.UpdateFormation();
  EXPECT_EQ(f.heli.m_fSpeed, 0.0f);
  EXPECT_EQ(f.heli.m_fTargetSpeed, 0.0f);
}

TEST(ObjHeliTest, TheOrdersPathStartsOnceAndItsFlagFollowsTheEntry) {
  COrv7FlightPathDataBase::Create();
  COrv7FlightPathDataBase* pDb = COrv7FlightPathDataBase::GetInstance();
  ASSERT_NE(pDb, nullptr);
  // The database and the trace keep the address itself, as the check on m_pPath shows, so the
  // value is static and outlives them.
  static const int kPath = 0;
  pDb->AddPath(5, &kPath);
  UnitFixture f;
  f.heli.entry = {COrv7Unit_OrderBase::kMove, 72.0f, 0.0f, 0x1000000u, 0, 5};
  f.heli.UpdatePathFromOrder();
  EXPECT_EQ(f.heli.m_nPathFlag, 0);
  EXPECT_EQ(f.heli.m_nLastPathId, 5);
  EXPECT_EQ(f.heli.m_path.m_nState, COrv7ObjHeli_FlightPath::kApproach);
  EXPECT_EQ(f.heli.m_path.m_trace.m_pPath, &kPath);
  // With a path running nothing changes.
  f.heli.entry = {COrv7Unit_OrderBase::kEngage, 0.0f, 0.0f, 0u, 0, 9};
  f.heli.UpdatePathFromOrder();
  EXPECT_EQ(f.heli.m_nLastPathId, 5);
  // Idle again: the same id is not started twice; an engage entry sets the flag.
  f.heli.m_path.Reset();
  f.heli.m_path.SetOwner(&f.heli);
  f.heli.entry.nPathId = 5;
  f.heli.UpdatePathFromOrder();
  EXPECT_EQ(f.heli.m_nPathFlag, 1);
  EXPECT_EQ(f.heli.m_path.m_nState, COrv7ObjHeli_FlightPath::kIdle);
  // An unknown id starts nothing; another entry kind forgets the last id.
  f.heli.entry.nPathId = 6;
  f.heli.UpdatePathFromOrder();
  EXPECT_EQ(f.heli.m_path.m_nState, COrv7ObjHeli_FlightPath::kIdle);
  // The id is remembered even though no path was found for it.
  EXPECT_EQ(f.heli.m_nLastPathId, 6);
  f.heli.entry.nKind = COrv7Unit_OrderBase::kProperty;
  f.heli.UpdatePathFromOrder();
  EXPECT_EQ(f.heli.m_nLastPathId, 0);
  COrv7FlightPathDataBase::Release();
}

// A path id of the mission's flight paths starts that path (the first group holding the id), played
// back after the approach; an id only a holder stored is held untyped.
TEST(ObjHeliTest, TheOrdersPathIdStartsTheMissionsPathOfThatId) {
  std::vector<SFlightPathKey> keys;
  pathtest::PathSpec route;
  route.name = "route";
  const std::vector<SFlightPathKey> k = pathtest::Straight(3, 20.0f, 100.0f);
  route.keyCount = static_cast<int32_t>(k.size());
  route.keyOffset = pathtest::AppendKeys(&keys, k);
  pathtest::GroupSpec a{"first", 0, {}}, b{"second", 0, {route}};
  a.paths.push_back(route);
  // Both groups hold a path with the same keys, but the first one is renamed. The search by id
  // therefore has to pass over group 0 and find the path in group 1.
  a.paths[0].name = "other";
  const std::vector<uint8_t> bytes = pathtest::Descriptor({a, b}, 4);
  COrv7FlightPathDataBase::Create();
  COrv7FlightPathDataBase* pDb = COrv7FlightPathDataBase::GetInstance();
  // Both lengths are given in bytes, so the number of keys is multiplied by the key size.
  pDb->Load(bytes.data(), static_cast<uint32_t>(bytes.size()), keys.data(),
            static_cast<uint32_t>(keys.size() * sizeof(SFlightPathKey)));
  ASSERT_EQ(pDb->GetGroupCount(), 2);
  const int32_t nId = pathtest::Hash("route");
  UnitFixture f;
  f.heli.entry = {COrv7Unit_OrderBase::kMove, 72.0f, 0.0f, 0u, 0, nId};
  f.heli.UpdatePathFromOrder();
  EXPECT_EQ(f.heli.m_path.m_nState, COrv7ObjHeli_FlightPath::kApproach);
  // A loaded path goes into m_pKeyed, unlike one added by address, which the test before this
  // finds in m_pPath.
  EXPECT_EQ(f.heli.m_path.m_trace.m_pKeyed, pDb->GetGroup(1)->FindPathById(nId));
  EXPECT_FLOAT_EQ(f.heli.m_path.m_trace.m_position.z, 100.0f) << "the approach ends at the path's first key";
  COrv7FlightPathDataBase::Release();
}

TEST(ObjHeliTest, WhileCirclingThePointStaysInsideTheUnitsAltitudeBand) {
  UnitFixture f;
  f.heli.bHasEntry = false;
  COrv7ObjBase target;
  target.m_current.m_mtxRotation.SetIdentity();
  // The target flies at 900, above the first band and below the second, so its own height would
  // break either limit.
  target.m_current.m_vPosition = {0.0f, 900.0f, 300.0f, 1.0f};
  target.m_uState |= COrv7ObjBase::kActive;
  f.heli.pTarget = &target;
  f.heli.m_target.m_uUnitId = 3;
  f.heli.m_target.m_uMemberIndex = 0;
  f.unit.m_fMaxAltitude = 500.0f;
  f.heli.UpdateAttack(kObjHeliDt);
  EXPECT_LE(f.heli.m_fTargetAltitude, 500.0f);
  EXPECT_GE(f.heli.m_fTargetAltitude, 480.0f);
  f.unit.m_fMaxAltitude = 9999.0f;
  f.unit.m_fMinAltitude = 1200.0f;
  f.heli.UpdateAttack(kObjHeliDt);
  // The lower end is now 1200. Anything wanted below it is raised to exactly that height.
  EXPECT_EQ(f.heli.m_fTargetAltitude, 1200.0f);
}

TEST(ObjHeliTest, TheFireLocatorTakesTheLaunchPointsAndThePairAlternates) {
  Fixture f;
  zylib::Matrix44 point, left, right;
  for (zylib::Matrix44* m : {&point, &left, &right}) {
    // The translation sits in row 3. The x values 5, -2 and 2 tell the single point, the left and
    // the right one apart, while 0 means the helicopter's own position.
    m->SetZero();
    m->At(0, 0) = m->At(1, 1) = m->At(2, 2) = m->At(3, 3) = 1.0f;
  }
  point.At(3, 0) = 5.0f;
  left.At(3, 0) = -2.0f;
  right.At(3, 0) = 2.0f;
  zylib::CZyLocator out;
  // Without attach points every weapon fires from the helicopter itself.
  f.heli.GetFireLocator(&out, 40);
  EXPECT_EQ(out.m_vPosition.x, 0.0f);
  f.heli.m_pLaunchPoint = &point;
  f.heli.m_apLaunchPair[0] = &left;
  f.heli.m_apLaunchPair[1] = &right;
  f.heli.GetFireLocator(&out, 30);
  EXPECT_EQ(out.m_vPosition.x, 5.0f);
  f.heli.GetFireLocator(&out, 7);
  EXPECT_EQ(out.m_vPosition.x, 0.0f);
  COrv7ArmsLaunchInfo shot;
  shot.nWeaponType = 40;
  f.heli.Fire(&shot);
  // A kind 1 shot moves the index to the other side, so shots leave in turn: 0, 1, 0.
  EXPECT_EQ(f.heli.m_nLaunchIndex, 1);
  f.heli.Fire(&shot);
  EXPECT_EQ(f.heli.m_nLaunchIndex, 0);
  f.heli.GetFireLocator(&out, 40);
  EXPECT_EQ(out.m_vPosition.x, -2.0f);
  // A missing partner keeps the index.
  f.heli.m_apLaunchPair[1] = nullptr;
  f.heli.Fire(&shot);
  EXPECT_EQ(f.heli.m_nLaunchIndex, 0);
}

TEST(ObjHeliTest, AShownModelBreaksIntoOneDebrisBody) {
  fakes::RecordingDebrisManager debris;
  for (const bool bShown : {true, false}) {
    debris.log.clear();
    Fixture f;
    COrv7Actor actor;
    // A model whose mesh set is not ready counts as not shown. The helicopter still dies, but no
    // debris body is made.
    actor.m_uMeshSetFlags = bShown ? COrv7Actor::kMeshSetReady : 0u;
    actor.m_vSphereA = {0.0f, 0.0f, 0.0f, 7.5f};
    f.heli.m_model.m_pActor = &actor;
    EXPECT_TRUE(f.heli.Destroy(0x1u, 1.0f));
    EXPECT_EQ(f.heli.m_nDebrisWord, bShown ? 6 : 0);
    if (bShown) {
      // At the position, twice the bounding radius, strength 1 and spin 50.
      ASSERT_EQ(debris.log.size(), 1u);
      EXPECT_EQ(debris.log[0], "body 0 300 0 15 1 50");
    } else {
      EXPECT_TRUE(debris.log.empty());
    }
    // The actor is declared after the fixture and is destroyed first, so the helicopter has to let
    // go of it here.
    f.heli.m_model.m_pActor = nullptr;
  }
}

TEST(ObjHeliTest, TheWreckRidesItsDebrisBodyDownAndReleasesItAtTheEnd) {
  COrv7DebrisManager debris;
  debris.CreateWorld();
  // The ground source answers 0 and writes no plane, so nothing stops the fall and the numbers
  // below are those of free fall.
  debris.GetWorld()->setGroundPlaneSource([](const zylib::Vector4&, zylib::Vector4*) { return int32_t{0}; });
  COrv7DebrisManager::SetInstance(&debris);
  Fixture f;
  COrv7Actor actor;
  actor.m_uMeshSetFlags = COrv7Actor::kMeshSetReady;
  actor.m_vSphereA = {0.0f, 0.0f, 0.0f, 2.0f};
  f.heli.m_model.m_pActor = &actor;
  f.heli.Activate();
  ASSERT_TRUE(f.heli.Destroy(0x1u, 1.0f));
  f.heli.m_deathTimer.Start(3.0f, 1);
  // Two seconds of the debris step and the wreck's check: about 19.6 m down, the velocity with it.
  for (int i = 0; i < 120; ++i) {
    // The world moves the body first and PostMoveCheck then copies its pose and velocity to the
    // wreck. In the reverse order the wreck would lag one step behind.
    debris.GetWorld()->duration = kObjHeliDt;
    debris.Update(kObjHeliDt);
    f.heli.m_deathTimer.Update(kObjHeliDt);
    f.heli.PostMoveCheck(kObjHeliDt);
  }
  // Half of 9.8 x 2 squared is 19.6 m of fall, and 9.8 x 2 gives the same figure for the speed.
  // The tolerance of 1 covers the error of stepping.
  EXPECT_NEAR(f.heli.m_current.m_vPosition.y, 300.0f - 19.6f, 1.0f);
  EXPECT_EQ(f.heli.m_next.m_vPosition.y, f.heli.m_current.m_vPosition.y);
  EXPECT_NEAR(f.heli.m_vVelocity.y, -19.6f, 1.0f);
  EXPECT_TRUE(f.heli.HasState(COrv7ObjBase::kActive));
  // The dying time ends: the body leaves the world with the wreck.
  f.heli.m_deathTimer.Start(0.0f, 1);
  f.heli.PostMoveCheck(kObjHeliDt);
  EXPECT_FALSE(f.heli.HasState(COrv7ObjBase::kActive));
  // The wreck owns its body's place in the world; leaving it there would keep a body with no
  // object behind it.
  EXPECT_EQ(debris.GetWorld()->getBodyCount(), 0u);
  f.heli.m_model.m_pActor = nullptr;
  COrv7DebrisManager::SetInstance(nullptr);
}

TEST(ObjHeliTest, TheWreckSnapshotIsTakenWhenTheDyingTimerRunsOut) {
  Fixture f;
  f.heli.Activate();
  f.heli.m_vVelocity = {1.0f, 2.0f, 3.0f, 0.0f};
  SObjTransformSnapshot& snap = GetCameraWreckSnapshot();
  // The snapshot is shared by the whole program, so flags left by an earlier test are cleared
  // first.
  snap = SObjTransformSnapshot();
  f.heli.m_deathTimer.Start(1.0f, 1);
  // The timer still has a second to run and is not advanced here, so this check must neither take
  // the snapshot nor end the wreck.
  f.heli.PostMoveCheck(kObjHeliDt);
  EXPECT_EQ(snap.abFlags[0], 0);
  EXPECT_TRUE(f.heli.HasState(COrv7ObjBase::kActive));
  f.heli.m_deathTimer.Start(0.0f, 1);
  f.heli.PostMoveCheck(kObjHeliDt);
  EXPECT_EQ(snap.abFlags[0], 1);
  EXPECT_EQ(snap.abFlags[1], 1);
  EXPECT_EQ(snap.position.y, 300.0f);
  EXPECT_EQ(snap.velocity.z, 3.0f);
  EXPECT_FALSE(f.heli.HasState(COrv7ObjBase::kActive));
}

TEST(ObjHeliTest, ActionTimersCountOnlyWhereThePlayIsDecided) {
  Fixture f;
  f.heli.StartActionTimer(3.0f);
  f.heli.StartActionTimer(16.0f);  // no such timer
  COrv7PlayMode::Set(true, true, true);
  // With the third play mode value set and no host role, the timer stays at 0 although it was
  // started. The later Set call clears that value, and counting begins.
  COrv7PlayMode::SetHost(false);
  f.heli.UpdateActionTimers(0.5f);
  EXPECT_EQ(f.heli.GetActionTimer(3), 0.0f);
  COrv7PlayMode::Set(true, true, false);
  f.heli.UpdateActionTimers(0.5f);
  f.heli.UpdateActionTimers(0.25f);
  // Timers count up from zero by the time passed in: 0.5 + 0.25 = 0.75. Timer 4 was not started,
  // and index 16 reads as 0.
  EXPECT_FLOAT_EQ(f.heli.GetActionTimer(3), 0.75f);
  EXPECT_EQ(f.heli.GetActionTimer(4), 0.0f);
  EXPECT_EQ(f.heli.GetActionTimer(16), 0.0f);
  f.heli.Reset();
  EXPECT_EQ(f.heli.GetActionTimer(3), 0.0f);
}

}  // namespace

namespace {

TEST(ObjHeliTest, TheOrderEntryIsReadFromTheUnitsCurrentStep) {
  UnitFixture f;
  f.heli.bHasEntry = false;
  SHeliOrderEntry e;
  EXPECT_FALSE(f.heli.ReadOrderEntry(&e));  // no order data
  test::OrderData d;
  std::vector<uint8_t>& move = d.Add(0, COrv7Unit_OrderBase::kMove, COrv7Unit_OrderBase::kMoveBytes);
  // The reader takes the fields of a move entry from fixed byte offsets: speed at 548, flags at
  // 600 and the sub-kind as a single byte at 617. An engage entry has its flags at 292 and yields
  // no speed.
  test::PutF32(move, 548, 72.0f);
  test::PutU32(move, 600, 0x1000008u);
  move[617] = 11;
  std::vector<uint8_t>& engage = d.Add(0, COrv7Unit_OrderBase::kEngage, COrv7Unit_OrderBase::kEngageBytes);
  test::PutU32(engage, 292, 0x8u);
  d.Add(0, COrv7Unit_OrderBase::kMove, 100);  // too short for a move
  d.Build();
  f.unit.m_mainOrder.SetData(d.View(), d.Bounds());
  f.unit.m_mainOrder.m_nList = 0;
  f.unit.m_mainOrder.m_nStep = 0;
  ASSERT_TRUE(f.heli.ReadOrderEntry(&e));
  EXPECT_EQ(e.nKind, COrv7Unit_OrderBase::kMove);
  EXPECT_EQ(e.fSpeed, 72.0f);
  EXPECT_EQ(e.uFlags, 0x1000008u);
  EXPECT_EQ(e.nSubKind, 11);
  f.unit.m_mainOrder.m_nStep = 1;
  ASSERT_TRUE(f.heli.ReadOrderEntry(&e));
  EXPECT_EQ(e.nKind, COrv7Unit_OrderBase::kEngage);
  EXPECT_EQ(e.uFlags, 0x8u);
  EXPECT_EQ(e.fSpeed, 0.0f);
  f.unit.m_mainOrder.m_nStep = 2;
  ASSERT_TRUE(f.heli.ReadOrderEntry(&e));
  EXPECT_EQ(e.nKind, COrv7Unit_OrderBase::kMove);
  // The kind of a short entry is still reported, but its fields stay zero because they would lie
  // outside its 100 bytes.
  EXPECT_EQ(e.fSpeed, 0.0f);
  EXPECT_EQ(e.uFlags, 0u);
  // The order data is declared after the fixture and goes first, so the unit must not keep a view
  // of it.
  f.unit.m_mainOrder.SetData(nullptr, {});
}

}  // namespace

namespace {

TEST(ObjHeliTest, BindingFindsTheLaunchPointsInTheFirstSlotWithAttachPoints) {
  // The nodes are deliberately out of order. Id 64 is the single launch point at index 2, 65 the
  // first of the pair at index 3 and 66 the second at index 1, so a lookup by position would fail.
  orv_test::SkeletonSlot slot(orv_test::AttachPointNodeData({9, 66, 64, 65}));
  ASSERT_NE(slot.Skeleton(), nullptr);
  const COrv7ActorModelState& state = slot.state;
  COrv7Actor actor;
  actor.m_apSlots[2] = &slot.model;  // slots 0 and 1 are empty
  Fixture f;
  f.heli.m_model.m_pActor = &actor;
  // Starts on the second side to show that binding puts the alternation back to the first.
  f.heli.m_nLaunchIndex = 1;
  f.heli.BindComponents();
  EXPECT_EQ(f.heli.m_pLaunchPoint, state.m_pSkeleton->GetNodeWorldMatrix(2));
  EXPECT_EQ(f.heli.m_apLaunchPair[0], state.m_pSkeleton->GetNodeWorldMatrix(3));
  EXPECT_EQ(f.heli.m_apLaunchPair[1], state.m_pSkeleton->GetNodeWorldMatrix(1));
  EXPECT_EQ(f.heli.m_nLaunchIndex, 0);
  // The pointers go with the model.
  f.heli.Release();
  EXPECT_EQ(f.heli.m_pLaunchPoint, nullptr);
  EXPECT_EQ(f.heli.m_apLaunchPair[0], nullptr);
  f.heli.m_model.m_pActor = nullptr;
  actor.m_apSlots[2] = nullptr;
}

// Unit records as the mission data would answer them for unit 7, member 2.
class HeliRecords : public COrv7MissionData {
public:
  HeliRecords() { SetInstance(this); }
  ~HeliRecords() override { SetInstance(nullptr); }
  const SHeliNpcParams* GetHeliParams(int32_t nUnit, int32_t nMember) const override {
    return nUnit == 7 && nMember == 2 && bParams ? &params : nullptr;
  }
  const SOrv7MemberFormationOffset* GetMemberFormationOffset(int32_t nUnit, int32_t nMember) const override {
    return nUnit == 7 && nMember == 2 ? &formation : nullptr;
  }
  const SOrv7AltitudeBand* GetUnitAltitudeBand(int32_t nUnit) const override {
    return nUnit == 7 && bBand ? &band : nullptr;
  }
  SHeliNpcParams params = Params(30.0f);
  SOrv7MemberFormationOffset formation;
  SOrv7AltitudeBand band;
  bool bParams = true;
  bool bBand = true;
};

TEST(ObjHeliTest, BindingTakesTheMembersParametersAndFormationFromTheMissionData) {
  UnitFixture f;
  HeliRecords records;
  records.formation.vOffset = {0.0f, 0.0f, -1000.0f, 7.0f};
  records.formation.fHeadingOffset = 0.25f;
  f.heli.BindComponents();
  EXPECT_EQ(f.heli.m_pParams, &records.params);
  EXPECT_FLOAT_EQ(f.heli.m_vFormationOffset.z, -1000.0f);
  // The w of 7 is dropped: added to a position, it would spoil the position's own w of 1.
  EXPECT_FLOAT_EQ(f.heli.m_vFormationOffset.w, 0.0f);
  EXPECT_FLOAT_EQ(f.heli.m_fFormationHeading, 0.25f);
  // The engage step holds the unit's heading plus the heading offset on arrival.
  f.heli.entry = {COrv7Unit_OrderBase::kEngage, 72.0f, 0.0f, 0u, 0, 0};
  // 1000 behind the unit along +x is (0, 200, 0), so the helicopter already stands on its place
  // and takes the arrival heading.
  f.heli.m_current.m_vPosition = {0.0f, 200.0f, 0.0f, 1.0f};
  f.heli.UpdateFormation();
  EXPECT_NEAR(f.heli.m_fSteerHeading, 1.5707963f + 0.25f, 1e-5f);
  // Non-finite records are refused: no parameters (the flight steps are skipped), no offset.
  records.params.fAccel = NAN;
  records.formation.fHeadingOffset = INFINITY;
  f.heli.BindComponents();
  EXPECT_EQ(f.heli.m_pParams, nullptr);
  EXPECT_FLOAT_EQ(f.heli.m_vFormationOffset.z, 0.0f);
  EXPECT_FLOAT_EQ(f.heli.m_fFormationHeading, 0.0f);
  // With no parameters a frame must leave the pose alone and not work with a missing pointer.
  f.Frame();
  EXPECT_TRUE(std::isfinite(f.heli.m_current.m_vPosition.x));
  // No record for the member: what was handed in stays.
  records.bParams = false;
  f.heli.SetParams(&f.params);
  f.heli.BindComponents();
  EXPECT_EQ(f.heli.m_pParams, &f.params);
}

TEST(ObjHeliTest, TheMissionsAltitudeBandBoundsTheCirclePoint) {
  UnitFixture f;
  HeliRecords records;
  f.heli.bHasEntry = false;
  COrv7ObjBase target;
  target.m_current.m_mtxRotation.SetIdentity();
  target.m_current.m_vPosition = {0.0f, 900.0f, 300.0f, 1.0f};
  target.m_uState |= COrv7ObjBase::kActive;
  f.heli.pTarget = &target;
  f.heli.m_target.m_uUnitId = 3;
  f.heli.m_target.m_uMemberIndex = 0;
  // The mission's band comes before the unit's own, whose values are left as they were until the
  // last step.
  records.band = {0.0f, 500.0f};
  f.heli.UpdateAttack(kObjHeliDt);
  EXPECT_LE(f.heli.m_fTargetAltitude, 500.0f);
  records.band = {1200.0f, 9999.0f};
  f.heli.UpdateAttack(kObjHeliDt);
  EXPECT_EQ(f.heli.m_fTargetAltitude, 1200.0f);
  // A band with a non-finite end falls back to the unit's own band.
  records.band = {NAN, 500.0f};
  // One bad end rejects the whole band: the usable maximum of 500 is dropped too, or the result
  // could not reach 1500.
  f.unit.m_fMinAltitude = 1500.0f;
  f.heli.UpdateAttack(kObjHeliDt);
  EXPECT_EQ(f.heli.m_fTargetAltitude, 1500.0f);
}

TEST(ObjHeliTest, TheLaunchKindIsTheWeaponTemplatesKind) {
  COrv7ObjHeli heli;
  EXPECT_EQ(heli.GetLaunchKind(0), 0);  // no weapons manager
  COrv7ArmsManager arms;
  COrv7ArmsManager::SetInstance(&arms);
  int32_t nMissile = -1;
  // Looks for the first missile row that has a class name, so the test does not depend on a
  // particular type number.
  for (int32_t t = 0; t < 76 && nMissile < 0; ++t)
    if (const SArmsTypeRow* r = GetArmsTypeRow(t); r && r->pszClass && r->nArmsClass == COrv7Arms::kMissile) nMissile = t;
  ASSERT_GE(nMissile, 0);
  EXPECT_EQ(heli.GetLaunchKind(0), COrv7Arms::kBullet);
  EXPECT_EQ(heli.GetLaunchKind(nMissile), COrv7Arms::kMissile);
  // Types outside the table, below or above, give kind 0 and do not read past its ends.
  EXPECT_EQ(heli.GetLaunchKind(-1), 0);
  EXPECT_EQ(heli.GetLaunchKind(5000), 0);
  COrv7ArmsManager::SetInstance(nullptr);
}

}  // namespace
