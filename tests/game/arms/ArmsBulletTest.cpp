/*
 * Fires bullets and cannon shells through the real launch and frame sequence and checks flight,
 * fall-off, launch modes, damage multipliers and impact effects. Shots start at the origin and fly
 * along +z toward an enemy 1000 units away, with the player and npc behind the muzzle. Tests set
 * parameters on the weapon first, then call Launch with a spawn record, then call Step until the
 * weapon is done or a frame cap is met. The fake world supplies the spheres that can be struck and
 * collects blasts, impulses and markers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fakes/ArmsMissileWorldFake.h"
#include "fakes/ArmsTestWeapon.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsBehavior_Bullet.h"
#include "game/arms/classes/ArmsBehavior_Cannon.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;
using zylib::Vector4;

namespace {

constexpr float kArmsBulletDt = 1.0f / 60.0f;

using Unit = ArmsTestUnit;
template <class Behavior, class State, int32_t Class>
using TestWeapon = ArmsTestWeapon<Behavior, State, Class>;
using Bullet = TestWeapon<COrv7ArmsBehavior_Bullet, SArmsBulletState, COrv7Arms::kBullet>;
using Cannon = TestWeapon<COrv7ArmsBehavior_Cannon, SArmsCannonState, COrv7Arms::kCannon>;
using BB = COrv7ArmsBehavior_Bullet;
using CB = COrv7ArmsBehavior_Cannon;

class ArmsBulletTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Bullet tuning is reset here and again in TearDown, so changed values pass neither into these
    // tests nor out of them.
    ResetArmsBulletTuning();
    SetCurrentObjManager(&objects);
    COrv7PlayMode::Setup();
    player.bPlayer = true;
    for (Unit* u : {&player, &npc, &enemy}) {
      ASSERT_GE(objects.AddObj(u), 0);
      u->m_nCategory = kObjCategoryAircraft;
      u->m_life.m_fHitPoints = 1000.0f;
    }
    objects.SetPlayer(&player);
    world.pPlayer = &player;
    player.m_nSide = npc.m_nSide = 1;
    enemy.m_nSide = 2;
    Place(&player, {0.0f, 0.0f, -50.0f, 1.0f});
    Place(&npc, {0.0f, 0.0f, -60.0f, 1.0f});
    Place(&enemy, {0.0f, 0.0f, 1000.0f, 1.0f});
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
  }
  void TearDown() override {
    arms.Shutdown();
    COrv7ArmsManager::SetInstance(nullptr);
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    // One test switches the play mode to online, so it is set up afresh for whatever runs next.
    COrv7PlayMode::Setup();
    ResetArmsBulletTuning();
  }
  static void Place(COrv7ObjBase* p, const Vector4& at) {
    p->m_current.m_mtxRotation.SetIdentity();
    p->m_current.m_vPosition = at;
    p->m_next = p->m_current;
  }
  static SArmsSpawnRecord Record(COrv7ObjBase* pOwner, COrv7ObjBase* pTarget, uint8_t uMode = 0) {
    SArmsSpawnRecord r;
    r.rotation.SetIdentity();
    r.position = {0.0f, 0.0f, 0.0f, 1.0f};
    r.nSerial = 7;
    r.nOwnerId = pOwner ? pOwner->m_nObjId : -1;
    r.nTargetId = pTarget ? pTarget->m_nObjId : -1;
    r.uLaunchMode = uMode;
    return r;
  }
  template <class W>
  void Launch(W* w, const SArmsSpawnRecord& r) {
    // The record is copied because the type id comes from the weapon. Record can then stay
    // independent of the weapon class, and the caller's record is left unchanged.
    SArmsSpawnRecord rec = r;
    rec.nType = w->m_nTypeId;
    w->m_uFlags |= COrv7Arms::kLiveShot;
    w->Launch(rec);
  }
  // One frame as the arms manager runs it: commit, step, apply.
  void Step(COrv7ArmsTemplate* w, float dt = kArmsBulletDt) {
    world.BeginFrame();
    if (!w->IsDone()) {
      w->CommitTransform();
      w->UpdateGuidance(dt);
    }
    w->Move(dt);
    if (!w->IsDone()) w->Update(dt);
    if (!w->IsDone()) w->ApplyBehavior(dt);
  }
  // A bullet without spread, muzzle advance or tracer.
  static void Plain(Bullet* w) {
    w->SetParam(BB::kSpread, 0.0f);
    w->SetParam(BB::kMuzzleAdvance, 0.0f);
  }
  // A plain bullet that flies level for five seconds.
  static void Level(Bullet* w) {
    Plain(w);
    // Drop has to be zero as well as the range time long, because an npc's bullet starts dropping
    // at once, whatever its range time.
    w->SetParam(BB::kDrop, 0.0f);
    w->SetParam(BB::kRangeTime, 5.0f);
    // The lifetime is longer than the range time, so the round does not expire before its five
    // level seconds are over.
    w->SetParam(BB::kLifetime, 6.0f);
  }

  COrv7ObjManager objects;
  Unit player, npc, enemy;
  COrv7ArmsManager arms;
  ArmsMissileWorldFake world;
};

// ---- bullets ----

TEST_F(ArmsBulletTest, APlayerBulletKeepsSpeedAndHeightToItsRangeTimeAnNpcBulletDropsAtOnce) {
  struct Case {
    Unit* pOwner;
    bool bDropsEarly;
  };
  for (const Case c : {Case{&player, false}, Case{&npc, true}}) {
    Bullet w(c.pOwner == &player ? 0 : 28);
    Plain(&w);
    // Half a second is 30 frames. The first check, after 20 frames, falls inside the range time;
    // the second, after 60 frames or one second, falls past it but within the two-second lifetime.
    w.SetParam(BB::kRangeTime, 0.5f);
    w.SetParam(BB::kLifetime, 2.0f);
    Launch(&w, Record(c.pOwner, nullptr));
    const float fSpeed = w.Param(BB::kMuzzleSpeed);
    // The round starts a random fraction of a frame ahead of the muzzle.
    const float z0 = w.state.current.m_vPosition.z;
    for (int i = 0; i < 20; ++i) Step(&w);
    EXPECT_EQ(w.state.next.m_vPosition.y < 0.0f, c.bDropsEarly) << c.bDropsEarly;
    EXPECT_FLOAT_EQ(w.state.view.fSpeed, fSpeed);
    // The distance is measured from z0, not from the muzzle, because the random head start would
    // otherwise count as flight. Dropping does not change the forward speed for either owner.
    EXPECT_NEAR(w.state.next.m_vPosition.z - z0, fSpeed * 20.0f * kArmsBulletDt, 1e-2f);
    for (int i = 0; i < 40; ++i) Step(&w);
    EXPECT_LT(w.state.next.m_vPosition.y, 0.0f) << "every bullet drops after its range time";
  }
}

TEST_F(ArmsBulletTest, FallOffHalfFromATenthWithRangeOneLeavesThreeQuartersAtFiftyFiveHundredths) {
  Bullet w(0);
  Plain(&w);
  w.SetParam(BB::kDamage, 40.0f);
  w.SetParam(BB::kFallOffStart, 0.1f);
  w.SetParam(BB::kFallOffFraction, 0.5f);
  w.SetParam(BB::kRangeTime, 1.0f);
  Launch(&w, Record(&player, nullptr));
  // Fall-off runs linearly from the start time to the range time: (0.55 - 0.1) / (1.0 - 0.1) = 0.5
  // of the way, which takes half of the 0.5 fraction and leaves 40 * 0.75 = 30. Before 0.1 the
  // damage is whole, and past the range time it stays at 20.
  EXPECT_FLOAT_EQ(w.behavior.GetDamageAt(0.55f), 30.0f);
  EXPECT_FLOAT_EQ(w.behavior.GetDamageAt(0.05f), 40.0f);
  EXPECT_FLOAT_EQ(w.behavior.GetDamageAt(3.0f), 20.0f);
}

TEST_F(ArmsBulletTest, AHitscanShotDamagesThroughTheLineTestInItsFirstFrameOnly) {
  for (const uint8_t uMode : {uint8_t{3}, uint8_t{5}}) {
    // The enemy is shared by both passes, so its list is emptied for the count to cover one mode
    // only.
    enemy.damage.clear();
    world.spheres = {{&enemy, 5.0f}};
    Bullet w(0);
    Plain(&w);
    w.SetParam(BB::kRangeTime, 3.0f);
    w.SetParam(BB::kLifetime, 4.0f);
    Launch(&w, Record(&player, nullptr, uMode));
    Step(&w);
    ASSERT_EQ(enemy.damage.size(), 1u) << int(uMode);
    // The enemy is 1000 ahead: the fall-off is read at the time the round would take.
    const float t = 1000.0f / w.state.view.velocity.Length3();
    // Although the hit lands in the first frame, its damage is that of a round which flew the
    // distance. At a speed of 2000, for example, 1000 units would be read at 0.5 seconds.
    EXPECT_NEAR(enemy.damage[0], w.behavior.GetDamageAt(t), 1e-3f);
    while (!w.IsDone() && w.state.fAge < 4.0f) Step(&w);
    EXPECT_EQ(enemy.damage.size(), 1u) << "the contact deals no second direct hit, mode " << int(uMode);
  }
}

TEST_F(ArmsBulletTest, AnObjectStruckTakesFallOffDamageAndEndsTheBulletWithItsEffect) {
  world.spheres = {{&enemy, 5.0f}};
  Bullet w(28);
  Plain(&w);
  w.SetParam(BB::kDamage, 10.0f);
  w.SetParam(BB::kDrop, 0.0f);
  w.SetParam(BB::kRangeTime, 5.0f);
  w.SetParam(BB::kLifetime, 6.0f);
  Launch(&w, Record(&npc, nullptr));
  int32_t nFrames = 0;
  while (!w.IsDone() && nFrames < 600) {
    Step(&w);
    ++nFrames;
  }
  ASSERT_EQ(enemy.damage.size(), 1u);
  EXPECT_FLOAT_EQ(enemy.damage[0], 10.0f);
  EXPECT_EQ(w.behavior.m_nLastImpactPhase, 1);
  EXPECT_EQ(w.behavior.m_nLastImpactSound, 1);
  // 200 frames are about 3.3 seconds, less than both the range time and the lifetime, so it was
  // the contact and not age that ended the bullet.
  EXPECT_LT(nFrames, 200);
}

TEST_F(ArmsBulletTest, LaunchModesSetTheirFlags) {
  struct Case {
    uint8_t uMode;
    uint32_t uFlags;
    int32_t nHitState;
  };
  // Both hitscan modes, 3 and 5, start in hit state 2 and the others in 0. Mode 5 is mode 3 with
  // impact effects turned off as well.
  for (const Case c : {Case{0, 0u, 0}, Case{2, kBulNoDirectDamage, 0}, Case{3, kBulHitscan | kBulNoTracer, 2},
                       Case{4, kBulNoTracer, 0}, Case{5, kBulNoImpactEffects | kBulHitscan | kBulNoTracer, 2},
                       Case{6, kBulNoObject, 0}}) {
    Bullet w(28);
    Launch(&w, Record(&npc, nullptr, c.uMode));
    EXPECT_EQ(w.state.view.uFlags, c.uFlags) << int(c.uMode);
    EXPECT_EQ(w.state.view.nHitState, c.nHitState) << int(c.uMode);
    // A launch with a tracer has already recorded a phase before any frame is stepped, so an empty
    // list shows that none was started.
    EXPECT_EQ(w.phases.empty(), (c.uFlags & kBulNoTracer) != 0) << int(c.uMode);
  }
}

// A DFM component that counts the hits the player's weapons report.
class HitDfm : public COrv7Obj_Dfm {
public:
  void OnWeaponHit() override { ++nHits; }
  int32_t nHits = 0;
};

TEST_F(ArmsBulletTest, ThePlayersDfmFlagsMultiplyItsBulletsDamage) {
  // The enemy is the unit struck in each row, while pCurrent is the player's current target. Flag
  // 0x2 gives five times the damage when the struck unit is not that target. Flag 0x20 works when
  // it is: twice at level 4, five times at level 26, and nothing extra against a bot. With 0x22
  // and another target only the first applies, so 10 becomes 50.
  struct Case {
    uint32_t uFlags;
    Unit* pCurrent;
    int32_t nLevel;
    bool bBot;
    float fDamage;
  } kCases[] = {
      {0x0u, &enemy, 26, false, 10.0f},  {0x2u, &npc, 26, false, 50.0f},   {0x2u, &enemy, 26, false, 10.0f},
      {0x20u, &enemy, 4, false, 20.0f},  {0x20u, &enemy, 26, false, 50.0f}, {0x20u, &enemy, 26, true, 10.0f},
      {0x20u, &npc, 4, false, 10.0f},    {0x22u, &npc, 26, false, 50.0f},
  };
  HitDfm dfm;
  player.pDfm = &dfm;
  world.spheres = {{&enemy, 5.0f}};
  for (const Case& c : kCases) {
    enemy.damage.clear();
    dfm.m_uFlags = c.uFlags;
    player.pTarget = c.pCurrent;
    world.nDfmLevel = c.nLevel;
    enemy.bBot = c.bBot;
    Bullet w(0);
    Level(&w);
    w.SetParam(BB::kDamage, 10.0f);
    Launch(&w, Record(&player, nullptr));
    // 600 frames are ten seconds, longer than the six-second lifetime, so a round that misses
    // still ends by itself before the cap.
    for (int i = 0; i < 600 && !w.IsDone(); ++i) Step(&w);
    ASSERT_EQ(enemy.damage.size(), 1u) << std::hex << c.uFlags;
    EXPECT_FLOAT_EQ(enemy.damage[0], c.fDamage) << std::hex << c.uFlags << std::dec << " " << c.nLevel << c.bBot;
  }
  EXPECT_EQ(dfm.nHits, 0) << "no other player was hit";
  enemy.bOtherPlayer = true;
  // With the flags cleared, the report of a hit on another player is shown not to depend on a
  // damage multiplier.
  dfm.m_uFlags = 0;
  Bullet w(0);
  Level(&w);
  Launch(&w, Record(&player, nullptr));
  for (int i = 0; i < 600 && !w.IsDone(); ++i) Step(&w);
  EXPECT_EQ(dfm.nHits, 1) << "hitting another player tells the player's DFM component";
}

TEST_F(ArmsBulletTest, ThePlayersHitsPushDebrisAndHitsOnThePlayerMarkTheirDirection) {
  world.spheres = {{&enemy, 5.0f}};
  Bullet mine(0);
  Level(&mine);
  Launch(&mine, Record(&player, nullptr));
  for (int i = 0; i < 600 && !mine.IsDone(); ++i) Step(&mine);
  ASSERT_EQ(world.impulses.size(), 1u);
  const ArmsMissileWorldFake::Impulse& push = world.impulses[0];
  // The round flies along +z into the near side of the sphere, where the normal points back along
  // -z, so the push goes onward along +z.
  EXPECT_FLOAT_EQ(push.direction.z, 1.0f) << "along minus the hit normal";
  EXPECT_FLOAT_EQ(push.fStrength, 20.0f);
  EXPECT_FLOAT_EQ(push.fRadius, 1.0f);
  EXPECT_FLOAT_EQ(push.fTorque, 0.25f);
  // The sphere has a radius of 5, so its near surface is at 995; the tolerance of 6 accepts a
  // contact there as well as at the centre.
  EXPECT_NEAR(push.position.z, 1000.0f, 6.0f);
  EXPECT_TRUE(world.markers.empty());

  // An enemy round on the player: a marker of kind 2 along its velocity, offline only; no push.
  Place(&player, {0.0f, 0.0f, 300.0f, 1.0f});
  world.spheres = {{&player, 5.0f}};
  world.impulses.clear();
  for (const bool bOnline : {false, true}) {
    world.markers.clear();
    COrv7PlayMode::Set(!bOnline, true, bOnline);
    Bullet theirs(28);
    Level(&theirs);
    Launch(&theirs, Record(&enemy, nullptr));
    for (int i = 0; i < 600 && !theirs.IsDone(); ++i) Step(&theirs);
    ASSERT_FALSE(player.damage.empty()) << bOnline;
    if (bOnline) {
      EXPECT_TRUE(world.markers.empty());
      continue;
    }
    ASSERT_EQ(world.markers.size(), 1u);
    EXPECT_EQ(world.markers[0].pOwner, &enemy);
    EXPECT_EQ(world.markers[0].nKind, 2);
    // The marker carries the velocity at its full length, not a unit direction.
    EXPECT_FLOAT_EQ(world.markers[0].direction.z, theirs.state.view.velocity.z);
  }
  EXPECT_TRUE(world.impulses.empty());
}

// ---- cannon shells ----

TEST_F(ArmsBulletTest, ACannonShellWithoutATargetEndsInItsFirstFrame) {
  Cannon w(49);
  Launch(&w, Record(&npc, nullptr));
  Step(&w);
  EXPECT_TRUE(w.IsDone());
  EXPECT_TRUE(enemy.damage.empty());
  EXPECT_TRUE(world.blasts.empty());
}

TEST_F(ArmsBulletTest, ScatterZeroLandsOnTheLedPoint) {
  // The cannon tests that need a firing solution set the target on the owner as well as in the
  // spawn record; the test above sets neither.
  npc.SetTarget(&enemy);
  enemy.m_vVelocity = {10.0f, 0.0f, 0.0f, 0.0f};
  Cannon w(49);
  w.SetParam(CB::kScatter, 0.0f);
  w.SetParam(CB::kHorizontalSpeed, 100.0f);
  Launch(&w, Record(&npc, &enemy));
  const SArmsCannonView& c = w.state.view;
  ASSERT_FALSE(w.IsDone());
  const float T = 1000.0f / 100.0f;
  // The flight time uses the enemy's present distance, 1000 / 100 = 10 seconds, not the distance
  // to the led point, which is about 1005. In that time the enemy moves 10 * 10 = 100 along x, and
  // this is the lead.
  EXPECT_FLOAT_EQ(c.fFlightTime, T);
  EXPECT_FLOAT_EQ(c.impactPoint.x, 10.0f * T);
  EXPECT_FLOAT_EQ(c.impactPoint.z, 1000.0f);
  // Flown out, the arc ends at the impact point.
  world.fGround = -1.0f;
  int32_t nFrames = 0;
  // A flight of 10 seconds takes 600 frames, so 2000 leaves ample room and still stops a shell
  // that never lands.
  while (!w.IsDone() && nFrames < 2000) {
    Step(&w);
    ++nFrames;
  }
  EXPECT_NEAR(w.state.current.m_vPosition.x, c.impactPoint.x, 2.0f);
  EXPECT_NEAR(w.state.current.m_vPosition.z, c.impactPoint.z, 2.0f);
  EXPECT_NEAR(w.state.current.m_vPosition.y, 0.0f, 2.0f);
  EXPECT_EQ(w.behavior.m_nLastImpactPhase, 2);
}

TEST_F(ArmsBulletTest, ANonPositiveCannonSpeedKeepsTheDefaultSolution) {
  npc.SetTarget(&enemy);
  // Dividing the distance by these speeds would give an infinite time for 0 and -20 seconds for
  // -50. Neither can be flown, so the shell keeps its default one-second solution and its velocity
  // stays finite.
  for (const float fSpeed : {0.0f, -50.0f}) {
    Cannon w(49);
    w.SetParam(CB::kHorizontalSpeed, fSpeed);
    Launch(&w, Record(&npc, &enemy));
    const SArmsCannonView& c = w.state.view;
    EXPECT_FLOAT_EQ(c.fFlightTime, 1.0f) << fSpeed;
    EXPECT_FLOAT_EQ(c.impactPoint.y, -1000.0f) << fSpeed;
    EXPECT_FLOAT_EQ(c.velocity.y, -100.0f) << fSpeed;
    EXPECT_TRUE(std::isfinite(c.velocity.x) && std::isfinite(c.velocity.z)) << fSpeed;
  }
}

TEST_F(ArmsBulletTest, AShellWithABlastRadiusAddsItsBlastAtTheImpactPoint) {
  npc.SetTarget(&enemy);
  world.fGround = -1.0f;
  Cannon w(50);
  w.SetParam(CB::kBlastRadius, 30.0f);
  w.SetParam(CB::kBlastDamage, 70.0f);
  w.SetParam(CB::kScatter, 0.0f);
  Launch(&w, Record(&npc, &enemy));
  for (int i = 0; i < 2000 && !w.IsDone(); ++i) Step(&w);
  ASSERT_EQ(world.blasts.size(), 1u);
  EXPECT_FLOAT_EQ(world.blasts[0].fRadius, 30.0f);
  EXPECT_FLOAT_EQ(world.blasts[0].fDamage, 70.0f);
  // The blast is placed at the planned impact point itself, so it can be compared exactly. The
  // shell's own last position only comes near that point, which is why the earlier landing test
  // allows 2 units.
  EXPECT_FLOAT_EQ(world.blasts[0].position.z, w.state.view.impactPoint.z);
  EXPECT_FLOAT_EQ(world.blasts[0].fSpeed, 200.0f);
}

}  // namespace
