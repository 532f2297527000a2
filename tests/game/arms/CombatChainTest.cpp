// The combat chain as the running game wires it, with no stand-ins: weapons fired by the weapon
// manager query the real collision world through the intersect manager, hit the body an actor
// registers for its object and damage it through its life component; lock records, fire
// intervals and the DFM damage factor come from the tuned parameter store.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "../../engine/model/NodeDataFixtures.h"
#include "../../physics/collision/CollisionFixtures.h"
#include "../object/CollisionScene.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "physics/collision/CollisionModel.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsLockParams.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipment.h"
#include "game/arms/ObjEquipmentBullet.h"
#include "game/arms/ObjEquipmentMissile.h"
#include "game/arms/ObjLockon.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/mission/PlayMode.h"
#include "game/mission/TutorialControlEvents.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "game/unit/UnitManager.h"
#include "save/SettingParamList.h"

using namespace ORV;
using zylib::Vector4;

namespace {

constexpr float kCombatChainDt = 1.0f / 60.0f;
constexpr float kCombatChainDeg = 3.14159265f / 180.0f;

// An aircraft that may be locked while alive; the player variant can fly in DFM.
class Craft : public COrv7ObjBase {
public:
  bool CanLockOn(const int32_t*) override { return m_life.IsAlive(); }
  bool IsInDfm() override { return bInDfm; }
  bool bInDfm = false;
};

class Pilot : public COrv7ObjPlayer {
public:
  void SetStandardControl(bool) override {}
  bool IsStandardControl() override { return true; }
  void GetControlVector(zylib::Vector4*) override {}
  void GetForwardAxis(zylib::Vector4*) override {}
  void GetAimLocator(zylib::CZyLocator*, int32_t, int32_t) override {}
  void SetEngineValue(float) override {}
  void SetGearDown(bool) override {}
  void ResetFlightEngine() override {}
  bool IsInDfm() override { return bInDfm; }
  bool bInDfm = false;
};

void Place(COrv7ObjBase* p, const Vector4& at) {
  p->m_current.m_mtxRotation.SetIdentity();
  p->m_current.m_vPosition = at;
  p->m_next = p->m_current;
}

// A 2760-byte player-side tuning record holding the given floats at their offsets.
std::vector<uint8_t> TuningRecord(std::initializer_list<std::pair<uint32_t, float>> values) {
  std::vector<uint8_t> r(COrv7ArmsNewTuner::kRecordSize, 0);
  for (const auto& [uOffset, f] : values) std::memcpy(&r[uOffset], &f, sizeof f);
  return r;
}

class CombatChainTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::Setup();
    GetCurrentSettingParamList().Clear();
    ClearTutorialEventCounts();
    ResetArmsParamAreas();
    ResetArmsTunedValues();
    SetCurrentObjManager(&objects);
    intersect.Setup();
    COrv7IntersectManager::SetInstance(&intersect);
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
  }
  void TearDown() override {
    arms.Shutdown();
    COrv7ArmsManager::SetInstance(nullptr);
    COrv7IntersectManager::SetInstance(nullptr);
    intersect.Release();
    for (COrv7Actor& a : actors) a.ReleaseCollisionShapes();
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < static_cast<int32_t>(units.size()); ++i)
      COrv7UnitManager::GetInstance().SetUnit(200 + i, nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    ResetArmsParamAreas();
    ResetArmsTunedValues();
    GetCurrentSettingParamList().Clear();
    ClearTutorialEventCounts();
    COrv7PlayMode::Setup();
  }
  // An enemy aircraft of its own unit at the point, with hit points and an aircraft actor whose
  // probe (collision mode 0, radius r) stands for it in the collision world.
  Craft& Enemy(const Vector4& at, float fRadius = 8.0f) {
    Craft& t = crafts.emplace_back();
    t.m_nCategory = kObjCategoryAircraft;
    t.m_nOptionWord = 0;
    t.m_nSide = 2;
    t.m_uState = COrv7ObjBase::kActive;
    t.m_life.m_fHitPoints = 1000.0f;
    t.m_life.m_fMaxHp = 1000.0f;
    Place(&t, at);
    EXPECT_GE(objects.AddObj(&t), 0);
    const int32_t nUnit = 200 + static_cast<int32_t>(units.size());
    units.emplace_back();
    COrv7UnitManager::GetInstance().SetUnit(nUnit, &units.back());
    t.m_nUnitId = nUnit;
    COrv7Actor& a = actors.emplace_back();
    a.m_nKind = 1;
    a.m_nCollisionMode = 0;
    a.m_vSphereA = {0.0f, 0.0f, 0.0f, fRadius};
    a.m_vPosition = at;
    a.m_pOwner = &t;
    objects.RefreshSnapshot();
    return t;
  }
  // One frame in the game framework's order: the intersect pool and the world's one-frame
  // bodies free, the actors' collision entries renewed, the weapons stepped, the world's step,
  // then the weapons' late steps that read the results.
  void Frame() {
    intersect.BeginFrame();
    scene.NextFrame();
    for (COrv7Actor& a : actors) {
      a.ReleaseCollisionShapes();
      a.RegisterCollisionShapes(-1);
      a.SetCollisionOwner(a.m_pOwner);
    }
    arms.PreStep(kCombatChainDt);
    arms.Step(kCombatChainDt);
    scene.Step();
    arms.Step2(kCombatChainDt);
    arms.LateStep(kCombatChainDt);
  }
  COrv7Arms* Fire(int32_t nType, COrv7ObjBase* pShooter, COrv7ObjBase* pTarget) {
    COrv7ArmsSpawnInfo s;
    s.InitFromObject(nType, pShooter, pTarget);
    return arms.SpawnArms(s);
  }

  objtest::CollisionScene scene;
  COrv7ObjManager objects;
  COrv7IntersectManager intersect;
  COrv7ArmsManager arms;
  std::deque<Craft> crafts;
  std::deque<COrv7Unit> units;
  std::deque<COrv7Actor> actors;
};

// A bullet and a missile fired at an enemy report their hit in the collision world and take hit
// points off it through its life component; a shot that misses its body takes none.
TEST_F(CombatChainTest, ABulletAndAMissileHitTheirTargetThroughTheCollisionWorld) {
  Craft& shooter = crafts.emplace_back();
  shooter.m_nCategory = kObjCategoryAircraft;
  shooter.m_nSide = 1;
  shooter.m_uState = COrv7ObjBase::kActive;
  Place(&shooter, {0.0f, 0.0f, 0.0f, 1.0f});
  ASSERT_GE(objects.AddObj(&shooter), 0);
  struct Case {
    int32_t nType;
    const char* pszName;
  } const kCases[] = {{2, "bullet"}, {7, "missile"}};
  for (const Case& c : kCases) {
    Craft& target = Enemy({0.0f, 0.0f, 300.0f, 1.0f});
    const float fBefore = target.m_life.m_fHitPoints;
    ASSERT_NE(Fire(c.nType, &shooter, &target), nullptr) << c.pszName;
    for (int32_t i = 0; i < 5 * 60 && target.m_life.m_fHitPoints == fBefore; ++i) Frame();
    EXPECT_LT(target.m_life.m_fHitPoints, fBefore) << c.pszName;
    // The target leaves the line of fire for the next case.
    Place(&target, {5000.0f, 0.0f, 300.0f, 1.0f});
    actors.back().m_vPosition = target.m_current.m_vPosition;
    for (int32_t i = 0; i < 6 * 60; ++i) Frame();
  }
}

// The segment of an intersect request against an actor's registered body: the hit names the
// actor's object.
TEST_F(CombatChainTest, AnActorsBodyNamesItsObjectInAHit) {
  Craft& t = Enemy({0.0f, 0.0f, 100.0f, 1.0f}, 5.0f);
  Frame();
  ASSERT_EQ(actors.back().GetCollisionEntryCount(), 1);
  COrv7IntersectRequest* r = intersect.RequestSegment({0, 0, 0, 1}, {0, 0, 200, 1}, 0.1f, 1, -1, false);
  ASSERT_NE(r, nullptr);
  scene.Step();
  intersect.FetchResult(r);
  ASSERT_TRUE(r->HasHit());
  EXPECT_EQ(r->m_hitObject.Get(), &t);
  EXPECT_EQ(r->m_nKind, 9);  // an aircraft actor's body
  EXPECT_NEAR(r->m_vHitPosition.z, 95.0f, 0.2f);
}

// An actor whose slot holds collision parts registers them as a model body under its skeleton: an
// intersect request through them hits and names the actor's object, the actor's own parts query
// answers the same segment, and a segment beside them misses both.
TEST_F(CombatChainTest, AnActorsCollisionPartsAnswerQueriesAgainstTheCollisionWorld) {
  Craft& t = Enemy({0.0f, 0.0f, 300.0f, 1.0f});
  // A flat plate of 10 by 10 at the node, the node at the target.
  coltest::ModelBuilder m("COLH", 0, 1, 1);
  const uint32_t uPart = m.AddBoxPart(0, {0, 0, 0}, {5, 1, 5}, COrv7CollisionPart::kBoxQuery | COrv7CollisionPart::kPackets);
  m.AddPackets(uPart, coltest::FlatSquare(0, 5));
  std::vector<uint8_t>& block = m.Finish();
  COrv7CollisionModel* pParts = COrv7CollisionModel::Bind(block.data(), static_cast<uint32_t>(block.size()));
  ASSERT_NE(pParts, nullptr);
  orv_test::SkeletonSlot slot(orv_test::AttachPointNodeData({1}));
  ASSERT_NE(slot.Skeleton(), nullptr);
  zylib::Matrix44* pNode = slot.Skeleton()->GetNodeWorldMatrix(0);
  pNode->SetIdentity();
  pNode->row[3] = t.m_current.m_vPosition;
  slot.state.SetCollisionParts(pParts);
  COrv7Actor& a = actors.back();
  a.m_nKind = 2;
  a.m_nCollisionMode = 1;
  a.m_nCollisionSource = 0;  // the base slot alone, as the builder leaves a single model
  a.m_apSlots[0] = &slot.model;
  struct Unhook {
    COrv7Actor& a;
    ~Unhook() {
      a.ReleaseCollisionShapes();
      a.m_apSlots[0] = nullptr;
    }
  } unhook{a};
  Frame();
  ASSERT_EQ(a.GetCollisionEntryCount(), 1);
  EXPECT_EQ(a.GetCollisionEntry(0)->GetKind(), COrv7CollisionBody::kModel);
  COrv7IntersectRequest* pThrough = intersect.RequestSegment({0, 50, 300, 1}, {0, -50, 300, 1}, 0.1f, 1, -1, false);
  COrv7IntersectRequest* pBeside = intersect.RequestSegment({20, 50, 300, 1}, {20, -50, 300, 1}, 0.1f, 1, -1, false);
  ASSERT_NE(pThrough, nullptr);
  ASSERT_NE(pBeside, nullptr);
  scene.Step();
  intersect.FetchResult(pThrough);
  intersect.FetchResult(pBeside);
  ASSERT_TRUE(pThrough->HasHit());
  EXPECT_EQ(pThrough->m_hitObject.Get(), &t);
  EXPECT_NEAR(pThrough->m_vHitPosition.y, 0.0f, 1e-3f);
  EXPECT_FALSE(pBeside->HasHit());
  Vector4 at{};
  EXPECT_EQ(a.QueryCollisionParts(&at, {}, {0, 50, 300, 1}, {0, -50, 300, 1}), 1);
  EXPECT_NEAR(at.y, 0.0f, 1e-3f);
  EXPECT_NEAR(at.z, 300.0f, 1e-3f);
  EXPECT_EQ(a.QueryCollisionParts(&at, {}, {20, 50, 300, 1}, {20, -50, 300, 1}), 0);
}

// The lock record of a lock-capable missile is the one the tuner applied: the lock-on, samplers,
// slots and HUD read it through GetArmsLockParams, and the test setter writes the same store.
TEST_F(CombatChainTest, TheTunedLockRecordIsTheOneTheReadersGet) {
  const std::vector<uint8_t> rec = TuningRecord({{1078, 2.0f}, {1082, 6.0f}, {1086, 3000.0f}, {1090, 30.0f},
                                                 {1094, 0.5f}});
  ASSERT_TRUE(COrv7ArmsNewTuner::GetInstance().Apply(rec.data(), static_cast<uint32_t>(rec.size())));
  const SArmsLockParams* p = GetArmsLockParams(6, nullptr);
  EXPECT_EQ(p->uMaxLocks, 2);
  EXPECT_EQ(p->uMaxCandidates, 6);
  EXPECT_FLOAT_EQ(p->fLockRange, 3000.0f);
  EXPECT_NEAR(p->fConeAngle, 30.0f * kCombatChainDeg, 1e-5f);
  EXPECT_FLOAT_EQ(p->afReload[0], 0.5f);
  EXPECT_EQ(static_cast<const void*>(p), GetLockParams(6, nullptr));
  // The missile slot's reload time is the record's first reload time.
  Pilot pilot;
  ASSERT_GE(objects.AddObj(&pilot), 0);
  objects.SetPlayer(&pilot);
  EXPECT_FLOAT_EQ(GetArmsFireInterval(6, &pilot), 0.5f);
  // A written record lands in the same store; null puts the family defaults back.
  SArmsLockParams mine;
  mine.uMaxLocks = 4;
  mine.fLockRange = 12000.0f;
  SetArmsLockParams(6, &mine);
  EXPECT_EQ(GetArmsLockParams(6, nullptr)->uMaxLocks, 4);
  SetArmsLockParams(6, nullptr);
  EXPECT_EQ(GetArmsLockParams(6, nullptr)->uMaxLocks, 0);
  EXPECT_FLOAT_EQ(GetArmsLockParams(6, nullptr)->fLockRange, 0.0f);
  // A type without a template answers the static default head.
  EXPECT_EQ(GetArmsLockParams(200, nullptr)->uLockFlags, 3);
  EXPECT_FLOAT_EQ(GetArmsLockParams(200, nullptr)->afReload[1], 0.2f);
}

// A missile of a lock-capable type, selected in the player's real missile slot, locks through the
// player's lock-on a target within the tuned range and cone, with the occlusion requests answered
// by the collision world; targets outside the cone or beyond the range get no seeker.
TEST_F(CombatChainTest, ALockCapableMissileLocksATargetInRangeAndConeOnly) {
  // Type 6 locks two targets within 3000 m and a 30 degree cone, air and surface objects alike
  // (the two 16-bit lock switches of the record).
  std::vector<uint8_t> rec = TuningRecord({{1078, 2.0f}, {1082, 6.0f}, {1086, 3000.0f}, {1090, 30.0f},
                                           {1094, 0.5f}});
  rec[1098] = 1;
  rec[1100] = 1;
  ASSERT_TRUE(COrv7ArmsNewTuner::GetInstance().Apply(rec.data(), static_cast<uint32_t>(rec.size())));
  Pilot pilot;
  pilot.m_nCategory = kObjCategoryAircraft;
  pilot.m_nSide = 1;
  pilot.m_uState = COrv7ObjBase::kActive;
  Place(&pilot, {0.0f, 0.0f, 0.0f, 1.0f});
  ASSERT_GE(objects.AddObj(&pilot), 0);
  objects.SetPlayer(&pilot);
  pilot.m_lockon.Reset();
  auto* pSlot = new COrv7ObjEquipment_Missile(6, &pilot);
  pSlot->Initialize();
  pSlot->SetAmmo(20, 20);
  pilot.m_weapons.m_pMissile = pSlot;
  pilot.m_weapons.m_apAll[2] = pSlot;
  pilot.m_weapons.m_apSelectable[1] = pSlot;
  pilot.m_weapons.m_nSelected = 1;
  pSlot->Select();
  pilot.m_lockon.SetWeapon(6, true);
  EXPECT_EQ(pilot.m_lockon.m_nMaxLocks, 2);
  EXPECT_FLOAT_EQ(pilot.m_lockon.m_fLockRange, 3000.0f);
  EXPECT_EQ(pilot.m_lockon.m_pLockParams->uLockFlags, SArmsLockParams::kLocksFlag80 | SArmsLockParams::kLocksFlag02);

  Craft& inCone = Enemy({2000.0f * std::sin(5.0f * kCombatChainDeg), 0.0f, 2000.0f * std::cos(5.0f * kCombatChainDeg), 1.0f});
  Craft& offCone = Enemy({2000.0f * std::sin(40.0f * kCombatChainDeg), 0.0f, 2000.0f * std::cos(40.0f * kCombatChainDeg), 1.0f});
  Craft& farAway = Enemy({0.0f, 300.0f, 5000.0f, 1.0f});
  const Vector4 forward{0.0f, 0.0f, 1.0f, 0.0f};
  // The player plane's order: targeting and the line-of-sight requests in the logic step, the
  // world's jobs, the results fetched in the movement step.
  for (int32_t i = 0; i < 3 * 60; ++i) {
    intersect.BeginFrame();
    scene.NextFrame();
    for (COrv7Actor& a : actors) {
      a.ReleaseCollisionShapes();
      a.RegisterCollisionShapes(-1);
      a.SetCollisionOwner(a.m_pOwner);
    }
    pilot.m_lockon.SelectStep(kCombatChainDt, forward);
    scene.Step();
    pilot.m_lockon.UpdateMovement();
  }
  EXPECT_TRUE(pilot.m_lockon.IsLockedOn(&inCone));
  EXPECT_FALSE(pilot.m_lockon.IsLockedOn(&offCone));
  EXPECT_FALSE(pilot.m_lockon.IsLockedOn(&farAway));
  COrv7ObjHandle h;
  h.Set(&offCone);
  EXPECT_EQ(pilot.m_lockon.CountSeekersLockedOn(h), 0);
  h.Set(&farAway);
  EXPECT_EQ(pilot.m_lockon.CountSeekersLockedOn(h), 0);
  EXPECT_EQ(pilot.m_lockon.CountLockableTargets(), 2);  // both seekers on the one target in reach
  // The line of sight to the locked target is clear in the collision world.
  EXPECT_EQ(pilot.m_lockon.GetTargetStatus(&inCone), 2);
  pilot.m_weapons.m_apSelectable[1] = nullptr;
  pilot.m_weapons.m_apAll[2] = nullptr;
  pilot.m_weapons.m_pMissile = nullptr;
  delete pSlot;
  objects.SetPlayer(nullptr);
}

// The lock-on's line-of-sight requests are answered by the collision world: a candidate behind
// the terrain is occluded, one in the open is not.
TEST_F(CombatChainTest, TheLockOnSeesTheTerrainBetweenThePlayerAndACandidate) {
  scene.Ground(0.0f);
  Pilot pilot;
  pilot.m_nCategory = kObjCategoryAircraft;
  pilot.m_nSide = 1;
  pilot.m_uState = COrv7ObjBase::kActive;
  Place(&pilot, {0.0f, 200.0f, 0.0f, 1.0f});
  ASSERT_GE(objects.AddObj(&pilot), 0);
  objects.SetPlayer(&pilot);
  pilot.m_lockon.Reset();
  Craft& open = Enemy({0.0f, 150.0f, 2000.0f, 1.0f});
  Craft& hidden = Enemy({150.0f, -100.0f, 2000.0f, 1.0f});
  const Vector4 forward{0.0f, 0.0f, 1.0f, 0.0f};
  for (int32_t i = 0; i < 10; ++i) {
    intersect.BeginFrame();
    scene.NextFrame();
    pilot.m_lockon.SelectStep(kCombatChainDt, forward);
    scene.Step();
    pilot.m_lockon.UpdateMovement();
  }
  EXPECT_EQ(pilot.m_lockon.GetTargetStatus(&open), 2);
  EXPECT_EQ(pilot.m_lockon.GetTargetStatus(&hidden), 3);
  objects.SetPlayer(nullptr);
}

// A gun's fire interval is its type's tuned reload time (the DFM one while the player is in DFM);
// a type without a template fires every 2 s; remote shooters use the same interval.
TEST_F(CombatChainTest, AGunFiresAtItsTunedInterval) {
  Pilot pilot;
  ASSERT_GE(objects.AddObj(&pilot), 0);
  objects.SetPlayer(&pilot);
  SArmsParamArea* a = GetArmsParamArea(2);
  ASSERT_NE(a, nullptr);
  SetArmsWordFloat(a->Block(0), 3, 0.125f);
  SetArmsWordFloat(a->Block(0), 4, 0.05f);
  COrv7ObjEquipment_Bullet gun(2, &pilot);
  EXPECT_FLOAT_EQ(gun.GetFireInterval(), 0.125f);
  pilot.bInDfm = true;
  EXPECT_FLOAT_EQ(gun.GetFireInterval(), 0.05f);
  pilot.bInDfm = false;
  EXPECT_FLOAT_EQ(arms.GetFireIntervalForKind(2, &pilot), 0.125f);
  EXPECT_EQ(GetArmsTemplate(200), nullptr);
  COrv7ObjEquipment_Bullet none(200, &pilot);
  EXPECT_FLOAT_EQ(none.GetFireInterval(), 2.0f);
  EXPECT_FLOAT_EQ(GetArmsFireInterval(200, &pilot), 2.0f);
}

// A held gun of the player fires through its launcher at the tuned reload time: over one second
// of steady fire at 60 Hz it spends one round per interval.
TEST_F(CombatChainTest, AHeldGunSpendsOneRoundPerTunedInterval) {
  Pilot pilot;
  pilot.m_nCategory = kObjCategoryAircraft;
  pilot.m_nSide = 1;
  pilot.m_uState = COrv7ObjBase::kActive;
  Place(&pilot, {0.0f, 0.0f, 0.0f, 1.0f});
  ASSERT_GE(objects.AddObj(&pilot), 0);
  objects.SetPlayer(&pilot);
  SArmsParamArea* a = GetArmsParamArea(2);
  ASSERT_NE(a, nullptr);
  for (const float fInterval : {0.125f, 0.25f}) {
    SCOPED_TRACE(fInterval);
    SetArmsWordFloat(a->Block(0), 3, fInterval);
    COrv7ObjEquipment_Bullet gun(2, &pilot);
    gun.Initialize();
    gun.SetAmmo(500, 500);
    gun.Select();
    gun.m_bFireHeld = 1;
    uint32_t uAtStart = 0;
    for (int32_t i = 0; i < 94; ++i) {
      if (i == 34) uAtStart = gun.m_uAmmo;
      gun.Update(kCombatChainDt);
      Frame();
    }
    EXPECT_EQ(uAtStart - gun.m_uAmmo, static_cast<uint32_t>(std::lround(1.0f / fInterval)));
    gun.m_bFireHeld = 0;
    gun.Update(kCombatChainDt);
    for (int32_t i = 0; i < 120; ++i) Frame();
  }
  objects.SetPlayer(nullptr);
}

// The tuned DFM damage factor is one stored value: applying a tuning record sets what the
// finishing-shot prediction and the weapons' DFM damage read, and a reset puts 1 back.
TEST_F(CombatChainTest, TheTunedDfmDamageFactorIsOneStoredValue) {
  EXPECT_FLOAT_EQ(GetArmsDfmDamageFactor(), 1.0f);
  const std::vector<uint8_t> rec = TuningRecord({{170, 3.0f}, {1926, 10.0f}, {1930, 20.0f}, {1934, 30.0f}});
  ASSERT_TRUE(COrv7ArmsNewTuner::GetInstance().Apply(rec.data(), static_cast<uint32_t>(rec.size())));
  EXPECT_FLOAT_EQ(GetArmsDfmDamageFactor(), 3.0f);
  float afRgb[3];
  GetArmsMissileLightColour(afRgb);
  EXPECT_FLOAT_EQ(afRgb[0], 10.0f);
  EXPECT_FLOAT_EQ(afRgb[2], 30.0f);
  ResetArmsTunedValues();
  EXPECT_FLOAT_EQ(GetArmsDfmDamageFactor(), 1.0f);
  GetArmsMissileLightColour(afRgb);
  EXPECT_FLOAT_EQ(afRgb[1], 150.0f);
}

// The tuned DFM damage factor scales the damage of a real hit of the player's missile in DFM and
// the finishing-shot prediction alike.
TEST_F(CombatChainTest, TheTunedDfmDamageFactorScalesARealHitAndThePrediction) {
  Pilot pilot;
  pilot.m_nCategory = kObjCategoryAircraft;
  pilot.m_nSide = 1;
  pilot.m_uState = COrv7ObjBase::kActive;
  Place(&pilot, {0.0f, 0.0f, 0.0f, 1.0f});
  ASSERT_GE(objects.AddObj(&pilot), 0);
  objects.SetPlayer(&pilot);
  pilot.bInDfm = true;
  Craft& target = Enemy({0.0f, 0.0f, 400.0f, 1.0f});
  target.m_uTargetable |= 0x1u;
  // The damage one missile does, and the prediction for it, under the factor.
  auto shot = [&](float fFactor, float* pfPredicted) {
    std::vector<uint8_t> rec = TuningRecord({{170, fFactor}});
    EXPECT_TRUE(COrv7ArmsNewTuner::GetInstance().Apply(rec.data(), static_cast<uint32_t>(rec.size())));
    // The record's zero weapon words (a missile lifetime of 0 among them) give way to the
    // defaults; the tuned values stay.
    ResetArmsParamAreas();
    EXPECT_FLOAT_EQ(GetArmsDfmDamageFactor(), fFactor);
    target.m_life.m_fHitPoints = target.m_life.m_fMaxHp = 100000.0f;
    EXPECT_TRUE(arms.PredictedDamage(&pilot, &target, 7, false, pfPredicted));
    const float fBefore = target.m_life.m_fHitPoints;
    EXPECT_NE(Fire(7, &pilot, &target), nullptr);
    for (int32_t i = 0; i < 5 * 60 && target.m_life.m_fHitPoints == fBefore; ++i) Frame();
    for (int32_t i = 0; i < 60; ++i) Frame();
    return fBefore - target.m_life.m_fHitPoints;
  };
  float fPredicted1 = 0.0f, fPredicted3 = 0.0f;
  const float fDamage1 = shot(1.0f, &fPredicted1);
  const float fDamage3 = shot(3.0f, &fPredicted3);
  ASSERT_GT(fDamage1, 0.0f);
  EXPECT_NEAR(fDamage3, 3.0f * fDamage1, 1e-3f * fDamage3);
  ASSERT_GT(fPredicted1, 0.0f);
  EXPECT_FLOAT_EQ(fPredicted3, 3.0f * fPredicted1);
  objects.SetPlayer(nullptr);
}

}  // namespace
