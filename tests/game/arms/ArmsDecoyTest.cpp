/*
 * Runs flares, ECM and blasts against missiles and aircraft in a small world made of an object
 * manager, a weapon manager and a fake missile world. Weapons are launched from spawn records and
 * advanced by hand, so each test decides the order of updates itself. Decoys act on missiles
 * entered in the weapon manager's list, and blasts on aircraft after the object grid has been
 * rebuilt. The managers are installed globally by the fixture and taken out again at teardown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fakes/ArmsMissileWorldFake.h"
#include "fakes/ArmsTestWeapon.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsBehavior_ECM.h"
#include "game/arms/classes/ArmsBehavior_Explosion.h"
#include "game/arms/classes/ArmsBehavior_Flare.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;
using zylib::Vector4;

namespace {

// One frame at 60 Hz. The blast tests derive a speed from it, so that growth per frame comes out
// as a round number.
constexpr float kArmsDecoyDt = 1.0f / 60.0f;

using Unit = ArmsTestUnit;
template <class Behavior, class State, int32_t Class>
using TestWeapon = ArmsTestWeapon<Behavior, State, Class>;
using Missile = TestWeapon<COrv7ArmsBehavior_Missile, SArmsMissileState, COrv7Arms::kMissile>;
using Flare = TestWeapon<COrv7ArmsBehavior_Flare, SArmsFlareState, COrv7Arms::kFlare>;
using Ecm = TestWeapon<COrv7ArmsBehavior_ECM, SArmsEcmState, COrv7Arms::kSpecial>;
using Blast = TestWeapon<COrv7ArmsBehavior_Explosion, SArmsExplosionState, COrv7Arms::kSpecial>;
using XB = COrv7ArmsBehavior_Explosion;
using FB = COrv7ArmsBehavior_Flare;

// Player on side 1 at the origin, enemy on side 2 at 3000 along z. Both are registered, since
// spawn records refer to objects by id.
class ArmsDecoyTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(&objects);
    COrv7PlayMode::Setup();
    player.bPlayer = true;
    for (Unit* u : {&player, &enemy}) {
      ASSERT_GE(objects.AddObj(u), 0);
      u->m_nCategory = kObjCategoryAircraft;
    }
    objects.SetPlayer(&player);
    world.pPlayer = &player;
    player.m_nSide = 1;
    enemy.m_nSide = 2;
    Place(&player, {0.0f, 0.0f, 0.0f, 1.0f});
    Place(&enemy, {0.0f, 0.0f, 3000.0f, 1.0f});
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
  }
  void TearDown() override {
    // The list holds plain pointers to missiles that were locals of the test body and are gone by
    // now, so it is emptied before the shutdown.
    arms.m_missiles.Clear();
    arms.Shutdown();
    COrv7ArmsManager::SetInstance(nullptr);
    objects.SetPlayer(nullptr);
    // The slots are cleared while the units still exist, so the manager keeps no pointer to a unit
    // destroyed before it.
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
  }
  // Writes the current and the next state alike, so the object stands still instead of appearing
  // to move within the frame.
  static void Place(COrv7ObjBase* p, const Vector4& at) {
    p->m_current.m_mtxRotation.SetIdentity();
    p->m_current.m_vPosition = at;
    p->m_next = p->m_current;
  }
  static SArmsSpawnRecord Record(COrv7ObjBase* pOwner, COrv7ObjBase* pTarget, const Vector4& at, uint8_t uLock = 0) {
    SArmsSpawnRecord r;
    r.rotation.SetIdentity();
    r.position = at;
    r.nSerial = 7;
    // An id of -1 stands for no owner or no target.
    r.nOwnerId = pOwner ? pOwner->m_nObjId : -1;
    r.nTargetId = pTarget ? pTarget->m_nObjId : -1;
    r.uLockShot = uLock;
    return r;
  }
  template <class W>
  void Launch(W* w, const SArmsSpawnRecord& r) {
    // Works on a copy, so a caller's record can be reused for another weapon type. The live flag
    // is set before Launch runs.
    SArmsSpawnRecord rec = r;
    rec.nType = w->m_nTypeId;
    w->m_uFlags |= COrv7Arms::kLiveShot;
    w->Launch(rec);
  }
  // One frame of one weapon: commit last frame's transform, steer, move, update, then apply its
  // behavior. A step may finish the weapon, so IsDone is asked again before the later ones; Move
  // alone runs regardless.
  void Step(COrv7ArmsTemplate* w, float dt = kArmsDecoyDt) {
    world.BeginFrame();
    if (!w->IsDone()) {
      w->CommitTransform();
      w->UpdateGuidance(dt);
    }
    w->Move(dt);
    if (!w->IsDone()) w->Update(dt);
    if (!w->IsDone()) w->ApplyBehavior(dt);
  }
  // An enemy missile 20 ahead of the player, homing on it.
  void LaunchMissileAtPlayer(Missile* m, uint8_t uLock = 0) {
    Launch(m, Record(&enemy, &player, {0.0f, 0.0f, 20.0f, 1.0f}, uLock));
    ASSERT_TRUE(m->IsHoming());
    // Decoys can only find a missile through this list; launching alone does not enter it.
    ASSERT_TRUE(arms.m_missiles.PushBack(m));
  }
  void Regrid() {
    // The iterator must collect the objects first, because the grid is built from what it holds.
    objects.m_iterator.CollectAll(objects);
    objects.m_grid.Rebuild(objects.m_iterator);
  }

  COrv7ObjManager objects;
  Unit player, enemy;
  COrv7ArmsManager arms;
  ArmsMissileWorldFake world;
};

// ---- flares and ECM ----

TEST_F(ArmsDecoyTest, OfTwoFlaresTheFirstUpdatedTakesTheMissile) {
  // The missile is at z = 20, so the second flare at 30 is nearer than the first at 0. The first
  // still wins because it is stepped first: update order decides, not distance.
  Missile m(7);
  LaunchMissileAtPlayer(&m);
  Flare a(72), b(72);
  a.SetParam(FB::kDecoyRadius, 100.0f);
  b.SetParam(FB::kDecoyRadius, 100.0f);
  Launch(&a, Record(&player, nullptr, {0.0f, 0.0f, 0.0f, 1.0f}));
  Launch(&b, Record(&player, nullptr, {0.0f, 0.0f, 30.0f, 1.0f}));
  Step(&a);
  Step(&b);
  EXPECT_TRUE(m.state.view.uFlags & kMslDecoyed);
  EXPECT_FLOAT_EQ(m.state.view.targetPos.z, a.GetPosition().z);
  EXPECT_EQ(a.behavior.m_nDecoyNotices, 1);
  EXPECT_EQ(b.behavior.m_nDecoyNotices, 0);
}

TEST_F(ArmsDecoyTest, AMissileDecoyedOffThePlayerIsToldToTheMission) {
  // Records each notice as a pair of missile and flare, so the test can check who was named as
  // well as how often.
  class Events : public ::COrv7MissionEventSink {
  public:
    void OnMissileDecoyed(COrv7Arms* pMissile, COrv7Arms* pFlare) override { decoyed.push_back({pMissile, pFlare}); }
    std::vector<std::pair<COrv7Arms*, COrv7Arms*>> decoyed;
  } events;
  ::COrv7MissionEventSink::SetInstance(&events);
  Missile m(7), lock(7);
  LaunchMissileAtPlayer(&m);
  LaunchMissileAtPlayer(&lock, 1);
  Flare a(72), b(72);
  for (Flare* f : {&a, &b}) f->SetParam(FB::kDecoyRadius, 100.0f);
  Launch(&a, Record(&player, nullptr, {0.0f, 0.0f, 0.0f, 1.0f}));
  Launch(&b, Record(&player, nullptr, {0.0f, 0.0f, 30.0f, 1.0f}));
  Step(&a);
  Step(&b);
  ::COrv7MissionEventSink::SetInstance(nullptr);
  // The lock shot and the second flare's refused call tell nothing.
  ASSERT_EQ(events.decoyed.size(), 1u);
  EXPECT_EQ(events.decoyed[0].first, &m);
  EXPECT_EQ(events.decoyed[0].second, &a);
}

// Both decoys reach 100 while the missile is only 20 away, so distance cannot be the reason why it
// keeps homing.
TEST_F(ArmsDecoyTest, ALockShotIgnoresFlaresAndEcm) {
  Missile m(7);
  LaunchMissileAtPlayer(&m, 1);
  Flare f(72);
  f.SetParam(FB::kDecoyRadius, 100.0f);
  Launch(&f, Record(&player, nullptr, {0.0f, 0.0f, 0.0f, 1.0f}));
  Ecm e(19);
  e.SetParam(COrv7ArmsBehavior_ECM::kRadius, 100.0f);
  Launch(&e, Record(&player, nullptr, {0.0f, 0.0f, 0.0f, 1.0f}));
  Step(&f);
  Step(&e);
  EXPECT_FALSE(m.state.view.uFlags & kMslDecoyed);
  EXPECT_TRUE(m.IsHoming());
}

TEST_F(ArmsDecoyTest, AnEcmBreaksAnEnemyMissilesTrackInsideItsRadiusOnly) {
  for (const float fRadius : {10.0f, 100.0f}) {
    Missile m(7);
    LaunchMissileAtPlayer(&m);
    Ecm e(19);
    e.SetParam(COrv7ArmsBehavior_ECM::kRadius, fRadius);
    Launch(&e, Record(&player, nullptr, {0.0f, 0.0f, 0.0f, 1.0f}));
    Step(&e);
    // The missile is 20 from the ECM: a radius of 10 leaves it homing, a radius of 100 breaks the
    // track.
    EXPECT_EQ(m.IsHoming(), fRadius < 20.0f) << fRadius;
    // The missile ends with this pass of the loop, so the list has to drop its pointer first.
    arms.m_missiles.Clear();
  }
}

// An ejection speed of 50 gives no velocity at all when the launcher stands still. After 30
// frames, half a second, only the height has changed.
TEST_F(ArmsDecoyTest, AFlareFromAStationaryLauncherOnlyFalls) {
  Flare f(72);
  f.SetParam(FB::kEjectionSpeed, 50.0f);
  Launch(&f, Record(&player, nullptr, {0.0f, 100.0f, 0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(f.state.view.velocity.Length3(), 0.0f);
  for (int i = 0; i < 30; ++i) Step(&f);
  EXPECT_FLOAT_EQ(f.state.next.m_vPosition.x, 0.0f);
  EXPECT_FLOAT_EQ(f.state.next.m_vPosition.z, 0.0f);
  EXPECT_LT(f.state.next.m_vPosition.y, 100.0f);
}

// ---- blasts ----

class ArmsBlastTest : public ArmsDecoyTest {
protected:
  void SetUp() override {
    ArmsDecoyTest::SetUp();
    for (int i = 0; i < 12; ++i) {
      auto u = std::make_unique<Unit>();
      ASSERT_GE(objects.AddObj(u.get()), 0);
      u->m_nCategory = kObjCategoryAircraft;
      u->m_nSide = 2;
      // A grid of 4 by 3 units, 5 apart, at height 1000. The farthest is about 11 from the blast's
      // centre at (5, 1000, 5), while player and enemy are 1000 or more away.
      Place(u.get(), {static_cast<float>(i % 4) * 5.0f, 1000.0f, static_cast<float>(i / 4) * 5.0f, 1.0f});
      units.push_back(std::move(u));
    }
    Regrid();
  }
  void TearDown() override {
    // The base teardown clears the manager's slots, so it has to run before the units are
    // destroyed.
    ArmsDecoyTest::TearDown();
    units.clear();
  }
  // A blast of the player's at (5, 1000, 5) reaching every unit in its second frame.
  void LaunchBlast(Blast* w, float fExcludedId) {
    w->SetParam(XB::kStartDelay, 0.0f);
    w->SetParam(XB::kMaxRadius, 50.0f);
    // Covers the full radius of 50 in a single frame, so all twelve units are touched together.
    w->SetParam(XB::kSpeed, 50.0f / kArmsDecoyDt);
    w->SetParam(XB::kDamage, 7.0f);
    // This parameter is read as an integer, so its bits are stored directly instead of through
    // SetParam. An id of -1 excludes no unit.
    w->state.auParams[XB::kExcludedId] = static_cast<uint32_t>(static_cast<int32_t>(fExcludedId));
    Launch(w, Record(&player, nullptr, {5.0f, 1000.0f, 5.0f, 1.0f}));
  }
  int32_t Damaged() const {
    int32_t n = 0;
    // Counts hits rather than units: a unit damaged twice adds 2.
    for (const auto& u : units) n += static_cast<int32_t>(u->damage.size());
    return n;
  }
  std::vector<std::unique_ptr<Unit>> units;
};

TEST_F(ArmsBlastTest, ABlastTouchingTwelveObjectsDamagesFiveFiveAndTwoOverThreeFrames) {
  Blast w(75);
  LaunchBlast(&w, -1.0f);
  std::vector<int32_t> perFrame;
  int32_t nLast = 0;
  for (int i = 0; i < 5; ++i) {
    Step(&w);
    perFrame.push_back(Damaged() - nLast);
    nLast = Damaged();
  }
  // At most five objects are damaged per frame and the rest wait: 5 + 5 + 2 = 12. The zero at the
  // end shows that none of them is hit again.
  EXPECT_EQ(perFrame, (std::vector<int32_t>{0, 5, 5, 2, 0}));
  for (const auto& u : units) {
    ASSERT_EQ(u->damage.size(), 1u);
    EXPECT_FLOAT_EQ(u->damage[0], 7.0f);
  }
}

TEST_F(ArmsBlastTest, ABlastSparesTheExcludedIdAndSkipsAnObjectRemovedMeanwhile) {
  Blast w(75);
  Unit* pExcluded = units[0].get();
  Unit* pRemoved = units[11].get();
  LaunchBlast(&w, static_cast<float>(pExcluded->m_nObjId));
  Step(&w);
  Step(&w);
  // After two frames the first damage has been dealt and this unit is still waiting. It must be
  // looked up again before its turn, not hit through an old pointer. Twelve less the excluded and
  // the removed one leaves 10.
  objects.UnregisterObj(pRemoved, pRemoved->m_nObjId);
  for (int i = 0; i < 4; ++i) Step(&w);
  EXPECT_TRUE(pExcluded->damage.empty());
  EXPECT_TRUE(pRemoved->damage.empty());
  EXPECT_EQ(Damaged(), 10);
}

TEST_F(ArmsBlastTest, AnObjectOutsideTheHittableRuleIsNotTouched) {
  units[0]->m_uTargetable = 0;
  // This unit still counts as hittable, yet the blast leaves it out: the model's mode is a
  // condition of its own beside IsHittable.
  units[1]->m_model.m_nMode = 2;
  EXPECT_FALSE(units[0]->IsHittable());
  EXPECT_TRUE(units[1]->IsHittable());
  Blast w(75);
  LaunchBlast(&w, -1.0f);
  for (int i = 0; i < 5; ++i) Step(&w);
  EXPECT_TRUE(units[0]->damage.empty());
  EXPECT_TRUE(units[1]->damage.empty());
  EXPECT_EQ(Damaged(), 10);
}

TEST_F(ArmsBlastTest, AWideBlastStartsOneDebrisBlastBelowItsCentreAndANarrowOneNone) {
  struct Case {
    float fMaxRadius;
    bool bDebris;
  };
  for (const Case c : {Case{50.0f, true}, Case{30.0f, false}, Case{20.0f, false}}) {
    world.debrisBlasts.clear();
    Blast w(75);
    LaunchBlast(&w, -1.0f);
    // Set after the launch and still effective, because the blast reads its parameters while it is
    // stepped.
    w.SetParam(XB::kMaxRadius, c.fMaxRadius);
    w.SetParam(XB::kSpeed, 200.0f);
    for (int i = 0; i < 4; ++i) Step(&w);
    ASSERT_EQ(world.debrisBlasts.size(), c.bDebris ? 1u : 0u) << c.fMaxRadius;
    if (!c.bDebris) continue;
    const ArmsMissileWorldFake::DebrisBlast& d = world.debrisBlasts[0];
    EXPECT_FLOAT_EQ(d.position.x, 5.0f);
    EXPECT_FLOAT_EQ(d.position.y, 999.0f);
    EXPECT_FLOAT_EQ(d.position.z, 5.0f);
    EXPECT_FLOAT_EQ(d.fStrength, world.fBlastStrength);
    EXPECT_FLOAT_EQ(d.fRadius, 50.0f);
    // The duration is the time needed to grow to the full radius: 50 / 200 = 0.25 s. Four steps
    // ran, yet only one debris blast was recorded.
    EXPECT_FLOAT_EQ(d.fDuration, 50.0f / 200.0f);
    EXPECT_EQ(d.uFlags, 0u);
    EXPECT_FLOAT_EQ(d.fTorque, 0.5f);
  }
}

TEST_F(ArmsBlastTest, ABlastThatDoesNotGrowStartsADebrisBlastOfNoDuration) {
  Blast w(75);
  LaunchBlast(&w, -1.0f);
  w.SetParam(XB::kSpeed, 0.0f);
  Step(&w);
  ASSERT_EQ(world.debrisBlasts.size(), 1u);
  // Radius over speed would divide by zero here; the duration has to be 0 instead of infinite.
  EXPECT_FLOAT_EQ(world.debrisBlasts[0].fDuration, 0.0f);
}

}  // namespace
