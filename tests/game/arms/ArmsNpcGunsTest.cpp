// The NPC controller weapons: the close-in gun's target choice and engagement, the burst gun's
// bullets, timers and hit filter, the trail weapon's nose and path tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/arms/Arms.h"
#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsIntersectSim.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsNpcGuns.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;

namespace {

// OnDamage counts the call and does not reach the base class, so repeated hits leave the unit's
// life as it was.
class Unit : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return bPlayer; }
  int32_t OnDamage(SArmsImpactData*, int32_t, int32_t) override {
    ++nDamaged;
    return 0;
  }
  bool bPlayer = false;
  int32_t nDamaged = 0;
};

struct SSegment {
  zylib::Vector4 start, end;
  float fRadius;
  uint32_t uFlags;
  int32_t nOwnerKey;
};

// Records each segment request and never runs an intersection itself. Segments and requests are
// appended together, so one index names both. The requests belong to this class and are deleted
// with it, so a weapon must be done with them by then.
class SegmentWorld : public COrv7ArmsDropWorld {
public:
  ~SegmentWorld() override {
    for (COrv7IntersectRequest* r : requests) delete r;
  }
  bool GetPlayer(SArmsDropPlayer* pOut) override {
    *pOut = SArmsDropPlayer{};
    return false;
  }
  COrv7IntersectRequest* RequestSegment(const zylib::Vector4& s, const zylib::Vector4& e, float fRadius, uint32_t uFlags,
                                        int32_t nOwnerKey, bool) override {
    segments.push_back({s, e, fRadius, uFlags, nOwnerKey});
    requests.push_back(new COrv7IntersectRequest());
    return requests.back();
  }
  // Fills in nothing: a request keeps its initial state until a test calls Hit on it.
  void FetchResult(COrv7IntersectRequest*) override { ++nFetches; }
  // Makes request i report a hit on the object.
  void Hit(size_t i, COrv7ObjBase* pObj) {
    // Using at() makes an index without a request throw instead of writing through a bad pointer.
    COrv7IntersectRequest* r = requests.at(i);
    r->m_uCategory = 1;
    r->m_nKind = 2;
    r->m_hitObject.Set(pObj);
    r->m_vHitPosition = {1.0f, 2.0f, 3.0f, 0.0f};
  }
  std::vector<SSegment> segments;
  std::vector<COrv7IntersectRequest*> requests;
  int32_t nFetches = 0;
};

class ArmsNpcGunsTest : public ::testing::Test {
protected:
  // Units must be in the object manager before weapons are spawned for them. The npc gets a flight
  // component with one weapon record, and the recording world is attached after the arms manager
  // is initialised. Side 1 holds the player and both npcs, side 2 the enemy.
  void SetUp() override {
    ResetArmsParamAreas();
    ResetArmsTunedValues();
    SetCurrentObjManager(&objects);
    COrv7PlayMode::Setup();
    player.bPlayer = true;
    for (Unit* u : {&player, &npc, &npc2, &enemy}) {
      ASSERT_GE(objects.AddObj(u), 0);
      u->m_current.m_mtxRotation.SetIdentity();
    }
    objects.SetPlayer(&player);
    enemy.m_nSide = 2;
    npc.m_nSide = npc2.m_nSide = player.m_nSide = 1;
    npc.m_pFlight = new COrv7Obj_Flight(&npc);
    npc.m_pFlight->m_pWeaponRecords = &record;
    npc.m_pFlight->m_nWeaponRecords = 1;
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
    arms.m_bombSim.SetWorld(&world);
  }
  void TearDown() override {
    arms.Shutdown();
    COrv7ArmsManager::SetInstance(nullptr);
    // The record is a fixture member, not memory of the flight component, so it is detached before
    // the units are destroyed.
    npc.m_pFlight->m_pWeaponRecords = nullptr;
    npc.m_pFlight->m_nWeaponRecords = 0;
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
    ResetArmsParamAreas();
  }
  COrv7Arms* Spawn(int32_t nType, COrv7ObjBase* pOwner) {
    COrv7ArmsSpawnInfo s;
    s.InitFromObject(nType, pOwner, nullptr);
    return arms.SpawnArms(s);
  }
  // Moves the owner first because the missile starts where its owner is. The owner stays at that
  // position afterwards.
  COrv7Arms* MissileAt(COrv7ObjBase* pOwner, float x, float y, float z) {
    pOwner->m_current.m_vPosition = {x, y, z, 1.0f};
    return Spawn(29, pOwner);
  }
  // Null if the spawn fails or yields another class, which is why callers check it before use.
  COrv7Arms_NpcCIWS* Gun() { return dynamic_cast<COrv7Arms_NpcCIWS*>(Spawn(47, &npc)); }

  COrv7ObjManager objects;
  Unit player, npc, npc2, enemy;
  COrv7ArmsManager arms;
  SegmentWorld world;
  // range, radius, duration, turn value, drop, launch speed, speed, spread, scatter, burst time,
  // interval, angle, acceleration, turn angle, mode, damage
  SArmsWeaponRecord record = {100.0f, 4.0f, 60.0f, 0.0f, 0.0f, 0.0f, 3600.0f, 0.0f,
                              0.3f,   1.0f, 0.2f, 45.0f, 0.0f, 0.0f, 0,   10};
};

TEST_F(ArmsNpcGunsTest, CloseInGunTakesOnlyAnEnemyMissileInRangeAndCone) {
  struct Case {
    Unit* pShooter;
    float x, y, z;
    bool bTaken;
  } kCases[] = {
      {&enemy, 0.0f, 0.0f, 99.0f, true},   {&enemy, 0.0f, 0.0f, 100.0f, false},
      {&enemy, 0.0f, 0.0f, -50.0f, false}, {&enemy, 50.0f, 0.0f, 10.0f, false},  // 79 degrees off a 45 cone
      {&enemy, 30.0f, 0.0f, 40.0f, true},  {&npc2, 0.0f, 0.0f, 50.0f, false},
  };
  // The range limit is exclusive, so 99 is taken and 100 is not. The point (30, 0, 40) is 50 away
  // and about 37 degrees off the nose, inside the cone of 45. The npc2 missile is in range and
  // ahead but from the gun's own side.
  for (const Case& c : kCases) {
    npc.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    COrv7Arms_NpcCIWS* g = Gun();
    ASSERT_NE(g, nullptr);
    COrv7Arms* m = MissileAt(c.pShooter, c.x, c.y, c.z);
    ASSERT_NE(m, nullptr);
    // A step of zero length lets the gun choose a target without using up engagement time.
    g->Update(0.0f);
    EXPECT_EQ(g->m_nEngaged, c.bTaken ? 1 : 0) << c.x << " " << c.z;
    EXPECT_EQ((m->m_uFlags & COrv7Arms::kHeldByGun) != 0, c.bTaken);
    // Clears this case's gun and missile so that neither is present in the next one.
    arms.RemoveAll();
  }
}

TEST_F(ArmsNpcGunsTest, AHeldMissileIsNotTakenBySecondGunAndIsDestroyedAfterTheEngagementTime) {
  COrv7Arms_NpcCIWS* a = Gun();
  COrv7Arms_NpcCIWS* b = Gun();
  ASSERT_TRUE(a && b);
  COrv7Arms* m = MissileAt(&enemy, 0.0f, 0.0f, 50.0f);
  ASSERT_NE(m, nullptr);
  // Gun a runs first and marks the missile, so b finds it held. The engagement takes 0.2 s: 0.15 s
  // is not enough, and the second step brings it to 0.30 s, when the impact is delivered.
  a->Update(0.15f);
  b->Update(0.15f);
  EXPECT_EQ(a->m_nEngaged, 1);
  EXPECT_EQ(b->m_nEngaged, 0);
  EXPECT_FLOAT_EQ(a->m_vAim.z, 1.0f);
  const COrv7ArmsBehavior* pBehavior = static_cast<COrv7ArmsTemplate*>(m)->GetBehaviorBase();
  EXPECT_EQ(pBehavior->m_anCalls[COrv7ArmsBehavior::kOnImpact], 0) << "0.2 s not yet run out";
  a->Update(0.15f);
  EXPECT_EQ(pBehavior->m_anCalls[COrv7ArmsBehavior::kOnImpact], 1);
  EXPECT_EQ(pBehavior->m_pLastImpactObject, nullptr);
  EXPECT_EQ(a->m_nEngaged, 0);
  a->Update(0.1f);
  EXPECT_EQ(a->m_nEngaged, 0) << "a survivor keeps its mark and is not taken again";
}

TEST_F(ArmsNpcGunsTest, CloseInGunLosingItsTargetGoesBackToSearchingWithoutAHit) {
  COrv7Arms_NpcCIWS* g = Gun();
  ASSERT_NE(g, nullptr);
  COrv7Arms* m = MissileAt(&enemy, 0.0f, 0.0f, 50.0f);
  g->Update(0.05f);
  ASSERT_EQ(g->m_nEngaged, 1);
  // The update that notices the loss only returns the gun to searching. The new missile is in
  // range but is left alone until the next update, and the old engagement time is not carried over
  // as a hit on it.
  arms.RemoveArms(m, false);
  COrv7Arms* m2 = MissileAt(&enemy, 0.0f, 10.0f, 60.0f);
  ASSERT_NE(m2, nullptr);
  g->Update(0.05f);
  EXPECT_EQ(g->m_nEngaged, 0);
  EXPECT_EQ(static_cast<COrv7ArmsTemplate*>(m2)->GetBehaviorBase()->m_anCalls[COrv7ArmsBehavior::kOnImpact], 0);
  g->Update(0.05f);
  EXPECT_EQ(g->m_nEngaged, 1);
  EXPECT_NE(m2->m_uFlags & COrv7Arms::kHeldByGun, 0u);
}

TEST_F(ArmsNpcGunsTest, CloseInGunShotsStartAtTheOwnerAlongTheAim) {
  npc.m_current.m_vPosition = {5.0f, 6.0f, 7.0f, 1.0f};
  COrv7Arms_NpcCIWS* g = Gun();
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->m_fMuzzleSpeed, 1000.0f);
  EXPECT_FLOAT_EQ(g->m_fBulletLife, 0.11f);
  EXPECT_FLOAT_EQ(g->m_fCone, 45.0f * 0.017453292f);
  SArmsShotRecord shot;
  g->MakeShot(3, &shot);
  EXPECT_EQ(shot.position.x, 5.0f);
  EXPECT_EQ(shot.position.w, 0.0f);
  // No target has been taken, so the aim is the owner's forward axis, +z. The bullet life of 0.11
  // s is slightly more than the 0.1 s needed to cover the range of 100 at this speed.
  EXPECT_FLOAT_EQ(shot.velocity.z, 1000.0f) << "no spread: the aim unchanged";
  EXPECT_EQ(shot.velocity.w, 0.0f);
  EXPECT_FLOAT_EQ(shot.fLife, 0.11f);
}

TEST_F(ArmsNpcGunsTest, CloseInGunKeepsItsDefaultsForAMissingOrUnusableRecord) {
  npc.m_pFlight->m_nWeaponRecords = 0;  // no record for the slot
  COrv7Arms_NpcCIWS* g = Gun();
  ASSERT_NE(g, nullptr);
  // The default range and engagement time equal the fixture record's values, so these two cannot
  // show that the record was skipped. The cone can: 90 degrees by default against 45 in the
  // record.
  EXPECT_EQ(g->m_fRange, 100.0f);
  EXPECT_EQ(g->m_fEngageTime, 0.2f);
  EXPECT_EQ(g->m_fCone, 1.5707964f);
  EXPECT_EQ(g->m_fBulletLife, 0.0f) << "muzzle speed 0";
  // The slot has a record again, but its speed is NaN and its range and interval are infinite.
  // Each must be replaced by the default, and a muzzle speed of 0 must give a bullet life of 0 and
  // not a division by zero.
  npc.m_pFlight->m_nWeaponRecords = 1;
  const float kInf = std::numeric_limits<float>::infinity();
  record.fSpeed = std::numeric_limits<float>::quiet_NaN();
  record.fRange = kInf;
  record.fInterval = kInf;
  g = Gun();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->m_fRange, 100.0f);
  EXPECT_EQ(g->m_fEngageTime, 0.2f);
  EXPECT_EQ(g->m_fMuzzleSpeed, 0.0f);
  EXPECT_EQ(g->m_fBulletLife, 0.0f);
}

TEST_F(ArmsNpcGunsTest, BurstGunCountsBulletsAndGuardsItsRecord) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float fBurstTime, fInterval, fSpeed;
    int32_t nCount;
    float fBulletLife;
  } kCases[] = {
      {1.0f, 0.3f, 3600.0f, 3, 0.1f}, {1.0f, 1.5f, 3600.0f, 1, 0.1f}, {1.0f, 0.0f, 3600.0f, 1, 0.1f},
      {1.0f, 0.3f, 0.0f, 3, 0.0f},    {1.0f, kNaN, kNaN, 1, 0.0f},
  };
  // The count is the whole number of intervals in the burst time, at least one: 1.0 / 0.3 gives 3,
  // and 1.0 / 1.5 would give 0 but becomes 1. A zero or NaN interval also gives one bullet.
  for (const Case& c : kCases) {
    record.fBurstTime = c.fBurstTime;
    record.fScatter = c.fInterval;
    record.fSpeed = c.fSpeed;
    auto* g = dynamic_cast<COrv7Arms_NpcMassiveBullet*>(Spawn(46, &npc));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_nBulletCount, c.nCount) << c.fInterval;
    EXPECT_FLOAT_EQ(g->m_fBulletLife, c.fBulletLife) << c.fSpeed;
    EXPECT_TRUE(std::isfinite(g->m_fLife));
    const float fInterval = std::isfinite(c.fInterval) ? c.fInterval : 0.0f;
    // For the first case this is 3 * 0.3 + 0.1 = 1.0 s plus the start delay, so the gun lasts
    // until its last bullet has run out.
    EXPECT_FLOAT_EQ(g->m_fLife, c.nCount * fInterval + g->m_fStartDelay + g->m_fBulletLife);
    EXPECT_LE(g->m_fStartDelay, 0.1f);
  }
}

TEST_F(ArmsNpcGunsTest, BurstGunBulletNHasTheSameOffsetOnEveryRun) {
  record.fSpread = 0.05f;
  auto* a = dynamic_cast<COrv7Arms_NpcMassiveBullet*>(Spawn(46, &npc));
  auto* b = dynamic_cast<COrv7Arms_NpcMassiveBullet*>(Spawn(46, &npc));
  ASSERT_TRUE(a && b);
  // The seeds differ, so equal velocities below show that a bullet's offset depends on its number
  // and not on the gun's seed or on earlier calls.
  ASSERT_NE(a->m_nSeedB, b->m_nSeedB);
  // Set after both guns were spawned, yet the shots start from this height, so MakeShot reads the
  // owner's position at the time of the call.
  npc.m_current.m_vPosition = {0.0f, 100.0f, 0.0f, 1.0f};
  for (int32_t n : {0, 1, 7, 1000}) {
    SArmsShotRecord sa, sb;
    a->MakeShot(n, &sa);
    b->MakeShot(n, &sb);
    EXPECT_EQ(sa.velocity.x, sb.velocity.x) << n;
    EXPECT_EQ(sa.velocity.y, sb.velocity.y) << n;
    EXPECT_EQ(sa.velocity.z, sb.velocity.z) << n;
    // A bullet starts 1/30 s along its own path from the owner. Spread only turns the direction;
    // the length of the velocity stays at 1000.
    EXPECT_FLOAT_EQ(sa.position.y, 100.0f + sa.velocity.y * 0.033333335f);
    EXPECT_EQ(sa.position.w, 0.0f);
    EXPECT_NEAR(std::sqrt(sa.velocity.x * sa.velocity.x + sa.velocity.y * sa.velocity.y + sa.velocity.z * sa.velocity.z),
                1000.0f, 0.01f);
  }
  SArmsShotRecord s0, s1;
  a->MakeShot(0, &s0);
  a->MakeShot(1, &s1);
  EXPECT_NE(s0.velocity.x, s1.velocity.x);
}

TEST_F(ArmsNpcGunsTest, BurstGunTestsOnlyWhileItsCheckTimerRuns) {
  struct Case {
    float fInterval, fRadius;
    uint8_t uDamage;
  } kOff[] = {{0.0f, 4.0f, 10}, {0.2f, 0.0f, 10}, {0.2f, 4.0f, 0}};
  for (const Case& c : kOff) {
    record.fInterval = c.fInterval;
    record.fRadius = c.fRadius;
    record.uDamage = c.uDamage;
    auto* g = dynamic_cast<COrv7Arms_NpcMassiveBullet*>(Spawn(46, &npc));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_fCheckTimer, 0.0f);
    for (int32_t i = 0; i < 20; ++i) g->Update(0.05f);
    EXPECT_TRUE(world.segments.empty()) << c.fInterval << " " << c.fRadius << " " << int(c.uDamage);
  }
  // The last case above left the damage at 0, so the whole record is restored before a gun that
  // should run its checks.
  record = {100.0f, 4.0f, 60.0f, 0.0f, 0.0f, 0.0f, 3600.0f, 0.0f, 0.3f, 1.0f, 0.2f, 45.0f, 0.0f, 0.0f, 0, 10};
  auto* g = dynamic_cast<COrv7Arms_NpcMassiveBullet*>(Spawn(46, &npc));
  ASSERT_NE(g, nullptr);
  ASSERT_GT(g->m_fCheckTimer, 0.0f) << "this seed's draw is not 0 mod 100";
  // Six steps of 0.05 s are 0.3 s, longer than the 0.2 s interval, so a check falls due wherever
  // the seed placed the timer. Stopping at the first one keeps the count at 1.
  for (int32_t i = 0; i < 6 && world.segments.empty(); ++i) g->Update(0.05f);
  ASSERT_EQ(world.segments.size(), 1u);
  EXPECT_EQ(world.segments[0].uFlags, 64u);
  EXPECT_EQ(world.segments[0].fRadius, 4.0f);
  EXPECT_EQ(world.segments[0].nOwnerKey, npc.m_nSerial);
  EXPECT_FLOAT_EQ(world.segments[0].end.z - world.segments[0].start.z, 100.0f) << "speed times bullet life";
}

TEST_F(ArmsNpcGunsTest, BurstGunHitSparesTheNpcOwnersTeam) {
  struct Case {
    Unit* pOwner;
    Unit* pHit;
    bool bDamaged;
  } kCases[] = {{&npc, &npc2, false}, {&npc, &enemy, true}, {&npc, &player, false}, {&player, &enemy, true}};
  // The last case fires from the player, who needs a flight component with a record of its own for
  // the gun to read.
  player.m_pFlight = new COrv7Obj_Flight(&player);
  player.m_pFlight->m_pWeaponRecords = &record;
  player.m_pFlight->m_nWeaponRecords = 1;
  for (const Case& c : kCases) {
    auto* g = dynamic_cast<COrv7Arms_NpcMassiveBullet*>(Spawn(46, c.pOwner));
    ASSERT_NE(g, nullptr);
    for (int32_t i = 0; i < 10 && !g->m_pHitRequest; ++i) g->Update(0.05f);
    ASSERT_NE(g->m_pHitRequest, nullptr);
    // The request just issued is the last in the list, because guns from earlier cases are not
    // updated again.
    world.Hit(world.requests.size() - 1, c.pHit);
    // The enemy is hit in two cases, so the change is compared and not the running total.
    const int32_t n0 = c.pHit->nDamaged;
    g->ApplyBehavior(0.05f);
    EXPECT_EQ(c.pHit->nDamaged - n0, c.bDamaged ? 1 : 0) << (c.pOwner == &player) << " " << c.pHit->m_nSide;
  }
  player.m_pFlight->m_pWeaponRecords = nullptr;
  player.m_pFlight->m_nWeaponRecords = 0;
}

TEST_F(ArmsNpcGunsTest, TrailWeaponTestsItsNoseAndPathAndDamagesOnlyThePlayer) {
  record.fBurstTime = 20.0f;  // front offset
  record.fScatter = 30.0f;    // rear length
  record.fInterval = 0.1f;
  // Puts the weapon on the other side from npc2. When npc2 is struck without damage, shared sides
  // cannot be the reason.
  npc.m_nSide = 2;
  npc.m_current.m_vPosition = {0.0f, 500.0f, 0.0f, 1.0f};
  auto* t = dynamic_cast<COrv7Arms_NpcICBM*>(Spawn(53, &npc));
  ASSERT_NE(t, nullptr);
  t->Update(0.2f);
  ASSERT_EQ(t->m_nPathCount, 1);
  ASSERT_EQ(world.segments.size(), 1u) << "one path point: the nose only";
  // The nose segment starts 20 behind the owner's position at z = 0 and runs another 30 back, to
  // -50.
  EXPECT_FLOAT_EQ(world.segments[0].start.z, -20.0f);
  EXPECT_FLOAT_EQ(world.segments[0].end.z, -50.0f);
  world.Hit(0, &npc2);
  t->ApplyBehavior(0.2f);
  EXPECT_EQ(npc2.nDamaged, 0);

  npc.m_current.m_vPosition = {0.0f, 500.0f, 300.0f, 1.0f};
  t->Update(1.0f);  // the second sample 1 s after the first
  ASSERT_EQ(t->m_nPathCount, 2);
  // The second update adds a nose segment at index 1 and, now that two samples exist, a path
  // segment at index 2 joining them from z = 0 to 300.
  ASSERT_EQ(world.segments.size(), 3u);
  EXPECT_EQ(world.segments[2].start.z, 0.0f);
  EXPECT_EQ(world.segments[2].end.z, 300.0f);
  world.Hit(2, &player);
  t->ApplyBehavior(1.0f);
  EXPECT_EQ(player.nDamaged, 1);
  // Far more samples than the path can hold, so the count must stop at the limit.
  for (int32_t i = 0; i < 15; ++i) t->Update(1.0f);
  EXPECT_EQ(t->m_nPathCount, COrv7Arms_NpcICBM::kPathPoints);
}

TEST_F(ArmsNpcGunsTest, ControllersEndWithTheirOwnerOrLife) {
  COrv7Arms* t = Spawn(53, &npc);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->IsFinished());
  EXPECT_STREQ(t->GetName(), "NPC_ICBM");
  // Setting this bit on the owner ends the weapon, and clearing it again shows that the answer is
  // worked out from the owner on each call until the 60 s duration has passed.
  npc.m_life.m_uFlags |= 0x800000u;
  EXPECT_TRUE(t->IsFinished());
  npc.m_life.m_uFlags = 0;
  t->Update(61.0f);
  EXPECT_TRUE(t->IsFinished());
  // The live count is compared with this starting value. A hit marks the gun finished, and
  // removing it brings the count back.
  const int32_t n = GetArmsTemplate(47)->GetLiveCount();
  COrv7Arms* g = Spawn(47, &npc);
  EXPECT_EQ(GetArmsTemplate(47)->GetLiveCount(), n + 1);
  g->OnHit(nullptr, zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f}, 0, 0.0f, 0);
  EXPECT_NE(g->m_uFlags & COrv7Arms::kFinished, 0u);
  arms.RemoveAll();
  EXPECT_EQ(GetArmsTemplate(47)->GetLiveCount(), n);
}

}  // namespace
