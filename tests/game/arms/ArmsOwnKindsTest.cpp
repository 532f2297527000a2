// Weapon kinds with code of their own (semi-active missile, vertically launched NPC missile, the
// ship's flak shell, the beam), the effect factories by phase, the camera's explosion request,
// and the launch record's muzzle and damage factor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/effect/Effect.h"
#include "fakes/ArmsMissileWorldFake.h"
#include "fakes/ArmsSoundFake.h"
#include "fakes/EquipmentSlotFake.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipment.h"
#include "game/arms/classes/ArmsBehavior_Bullet.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsOwnKinds.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/camera/CameraGameDirector.h"
#include "game/flight/DfmStateQuery.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"

using namespace ORV;

namespace {

constexpr float kArmsOwnKindsPi = 3.14159265f;

// The untyped pointer lets a class record, a weapon's state parameters and the burst block all be
// read by word index. It must point at the start of an array of 32-bit words, and nothing checks
// the index.
float F(const void* p, int32_t nWord) { return ArmsWordFloat(static_cast<const uint32_t*>(p), nWord); }

// The role answers come from plain flags, so a test can turn an object into a local player, a
// network player or a dogfighting target at any moment. OnDamage counts its calls and leaves the
// life flags alone, so a hit never destroys the object and a later hit still counts.
class Unit : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return bPlayer; }
  bool IsOtherPlayer() const override { return bOther; }
  bool IsInDfm() override { return bInDfm; }
  int32_t OnDamage(SArmsImpactData*, int32_t, int32_t) override {
    ++nDamaged;
    return 0;
  }
  bool bPlayer = false, bOther = false, bInDfm = false;
  int32_t nDamaged = 0;
};

// What the effect bridge was asked for.
class Effects : public ::CEffectStarter {
public:
  // Creating one of these makes it the global effect starter until the end of its scope, so a test
  // declares it ahead of the calls it wants to observe. The destructor clears the instance and
  // restores no earlier one, so two must not overlap.
  Effects() { SetInstance(this); }
  ~Effects() override { SetInstance(nullptr); }
  Effects(const Effects&) = delete;
  Effects& operator=(const Effects&) = delete;
  int32_t StartEffect(int32_t n, const void*) override {
    numbered.push_back(n);
    // The handle carries the effect number: effect 91 comes back as 591, which the beam test later
    // finds in the stopped list.
    return 500 + n;
  }
  int32_t StartEffectWith(int32_t n, const void*, float, int32_t) override {
    numbered.push_back(n);
    return 500 + n;
  }
  int32_t StartArmsEffect(int32_t n, const void* pObj, float fA, float) override {
    arms.push_back({n, fA});
    lastObject = pObj;
    // Table entries come back as 100 plus the entry, so an expected 103 means entry 3. Numbered
    // effects start at 500 and point effects give 900, which keeps the three sources apart.
    return 100 + n;
  }
  int32_t StartPointEffect(int32_t g, const void*, bool) override {
    points.push_back(g);
    return 900;
  }
  void StopEffect(int32_t h) override { stopped.push_back(h); }
  // Empties the request lists but keeps the stopped handles and the last object. Launching a
  // weapon may start effects too, so tests call this between the spawn and the phase they examine.
  void Clear() {
    numbered.clear();
    arms.clear();
    points.clear();
  }
  std::vector<int32_t> numbered, points, stopped;
  std::vector<std::pair<int32_t, float>> arms;
  const void* lastObject = nullptr;
};

// The weapon code finds its object manager, arms manager and camera director through global
// instances. The fixture owns them all, publishes them in SetUp and withdraws them in TearDown, so
// no test leaves a pointer to a destroyed member behind.
class ArmsOwnKindsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Class records and tuned values are global and tests write into them, so they go back to
    // their defaults before anything is launched.
    ResetArmsParamAreas();
    ResetArmsTunedValues();
    SetCurrentObjManager(&objects);
    COrv7PlayMode::Setup();
    player.bPlayer = true;
    remote.bOther = true;
    for (COrv7ObjBase* u : {static_cast<COrv7ObjBase*>(&player), static_cast<COrv7ObjBase*>(&npc),
                            static_cast<COrv7ObjBase*>(&enemy), static_cast<COrv7ObjBase*>(&plane),
                            static_cast<COrv7ObjBase*>(&remote)}) {
      // A negative id means the manager took no slot. Weapons refer to owners and targets through
      // this manager, so setup stops here instead of going on with an unregistered object.
      ASSERT_GE(objects.AddObj(u), 0);
      u->m_current.m_mtxRotation.SetIdentity();
      // Both poses start equal, so code that reads either the current or the next one sees the
      // same place and heading.
      u->m_next = u->m_current;
    }
    // The manager's player is the simple unit, not the plane. Tests that need a real player plane
    // pass it as shooter explicitly.
    objects.SetPlayer(&player);
    // Side 2 makes this the hostile object, while shooters and player share side 1. The beam test
    // moves the NPC to side 2 to make the player its opponent.
    enemy.m_nSide = 2;
    npc.m_nSide = player.m_nSide = plane.m_nSide = 1;
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
    COrv7CameraGameDirector::SetInstance(&director);
  }
  void TearDown() override {
    COrv7CameraGameDirector::SetInstance(nullptr);
    // The weapons are shut down while their owners and targets are still registered and alive.
    arms.Shutdown();
    COrv7ArmsManager::SetInstance(nullptr);
    objects.SetPlayer(nullptr);
    // The slots are emptied by hand because the objects are fixture members. The manager is
    // declared first and therefore destroyed last, so it would otherwise hold pointers to units
    // that are already gone.
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
    ResetArmsParamAreas();
    GetAreaHitParams() = SAreaHitParams{};
    // The record given to GiveRecord is a local of the test body, which has ended by now. The
    // pointer and its count are dropped together so the flight part does not refer to a dead
    // record.
    if (npc.m_pFlight) {
      npc.m_pFlight->m_pWeaponRecords = nullptr;
      npc.m_pFlight->m_nWeaponRecords = 0;
    }
  }
  // Launches through the manager with a record filled from the owner. A refused launch stays null
  // through the cast, which is why callers assert on the result before using it.
  COrv7ArmsTemplate* Spawn(int32_t nType, COrv7ObjBase* pOwner, COrv7ObjBase* pTarget = nullptr) {
    COrv7ArmsSpawnInfo s;
    s.InitFromObject(nType, pOwner, pTarget);
    return static_cast<COrv7ArmsTemplate*>(arms.SpawnArms(s));
  }
  // Stores the pointer without copying, so the record must live as long as weapons may read it.
  // The flight part is created on the first call and reused afterwards; the count of 1 leaves
  // index 0 as the one valid entry.
  void GiveRecord(const SArmsWeaponRecord* pRecord) {
    if (!npc.m_pFlight) npc.m_pFlight = new COrv7Obj_Flight(&npc);
    npc.m_pFlight->m_pWeaponRecords = pRecord;
    npc.m_pFlight->m_nWeaponRecords = 1;
  }
  // Writes both poses, so a moved object has no leftover motion between its current and next
  // position.
  static void Place(COrv7Obj* p, float x, float y, float z) {
    p->m_current.m_vPosition = p->m_next.m_vPosition = {x, y, z, 1.0f};
  }
  // The target at the angle (radians) off the shooter's forward axis, 1000 away.
  void TargetAt(COrv7ObjBase* pTarget, float fAngle) { Place(pTarget, 1000.0f * std::sin(fAngle), 0.0f, 1000.0f * std::cos(fAngle)); }
  // The name is checked as well as the type because a shell and the burst it leaves share a type
  // id. With one type 48 shell and its burst both pending, the result is 1, not 2.
  int32_t AreaHitsOfType(int32_t nType) const {
    int32_t n = 0;
    for (int32_t i = 0; i < arms.m_pending.GetCount(); ++i) {
      const COrv7Arms* w = arms.m_pending.At(i);
      n += (w->m_nTypeId == nType && std::string(w->GetName()) == "AreaHit") ? 1 : 0;
    }
    return n;
  }

  COrv7ObjManager objects;
  Unit player, npc, enemy, remote;
  COrv7ObjPlayerPlane plane;
  COrv7ArmsManager arms;
  COrv7CameraGameDirector director;
  ArmsMissileWorldFake world;
};

// ---- semi-active missile ----

TEST_F(ArmsOwnKindsTest, SaamConeIsTwiceAsWideForAnNpcAsForThePlayer) {
  // This is 5 degrees in radians. An NPC's limit is then 10 degrees: 1.95 cones is 9.75 degrees
  // and guided, 2.1 cones is 10.5 degrees and not. The player's plane keeps 2.5 degrees and
  // already loses 7.5.
  const float fCone = 0.08726646f;
  struct Case {
    COrv7ObjBase* pShooter;
    float fAngle;
    bool bGuided;
  } kCases[] = {
      {&npc, fCone * 1.5f, true},  {&npc, fCone * 1.95f, true},  {&npc, fCone * 2.1f, false},
      {&plane, fCone * 0.5f, true}, {&plane, fCone * 1.5f, false},
  };
  for (const Case& c : kCases) {
    TargetAt(&enemy, c.fAngle);
    COrv7ArmsTemplate* p = Spawn(10, c.pShooter, &enemy);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(SaamConeTest(*p), c.bGuided) << c.fAngle / fCone;
  }
  // A dead shooter or a missing target guides nothing.
  TargetAt(&enemy, 0.0f);
  COrv7ArmsTemplate* p = Spawn(10, &npc, &enemy);
  // The life flags are read at each test and not frozen at launch. The same missile loses guidance
  // with either flag set and has it back once both are cleared.
  enemy.m_life.m_uFlags |= 0x1u;
  EXPECT_FALSE(SaamConeTest(*p));
  enemy.m_life.m_uFlags = 0;
  npc.m_life.m_uFlags |= 0x800000u;
  EXPECT_FALSE(SaamConeTest(*p));
  npc.m_life.m_uFlags = 0;
  EXPECT_TRUE(SaamConeTest(*p));
}

TEST_F(ArmsOwnKindsTest, InDfmThePlayersSaamIsGuidedWhileItsLockCircleHoldsTheTarget) {
  // One radian is about 57 degrees, far beyond either cone, so a later guided result at this angle
  // can come from the lock circle alone.
  TargetAt(&enemy, 1.0f);
  COrv7ArmsTemplate* p = Spawn(10, &plane, &enemy);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(SaamConeTest(*p)) << "far outside the cone";
  COrv7Obj_DfmCircle* pCircle = plane.m_dfm.GetCircle();
  ASSERT_NE(pCircle, nullptr);
  // This bit hands the decision from the cone to the circle; clearing it further down hands it
  // back.
  plane.m_dfm.m_uFlags |= 0x2u;
  // Bit 0x4 of the circle decides by itself. With it the missile is guided at 1 radian whether or
  // not 0x1 is set, and without it even a target dead ahead at 0 radians is not guided.
  struct Case {
    uint32_t uCircle;
    float fAngle;
    bool bGuided;
  } kCases[] = {{0x4u, 1.0f, true}, {0x5u, 1.0f, true}, {0x1u, 1.0f, false}, {0x0u, 0.0f, false}};
  for (const Case& c : kCases) {
    pCircle->m_uFlags = c.uCircle;
    TargetAt(&enemy, c.fAngle);
    EXPECT_EQ(SaamConeTest(*p), c.bGuided) << std::hex << c.uCircle;
    EXPECT_EQ(GetDfmStateFlags(&plane.m_dfm), c.uCircle);
  }
  // The last case left the target dead ahead, so the cone test passes here although the circle's
  // flags are still 0.
  plane.m_dfm.m_uFlags &= ~0x2u;
  EXPECT_TRUE(SaamConeTest(*p)) << "out of DFM the cone decides again";
  pCircle->m_uFlags = 0;
  // A plane without DFM state is a valid input: it reads as no flags and allows no guidance.
  EXPECT_FALSE(DfmStateAllowsGuidance(nullptr));
  EXPECT_EQ(GetDfmStateFlags(nullptr), 0u);
}

TEST_F(ArmsOwnKindsTest, ABulletsMuzzleMatrixIsItsShootersGunLauncherOfItsMuzzle) {
  CEquipmentSlotFake gun(0);
  gun.m_nLauncherCount = 2;
  // Launcher 1 alone gets an offset, so a result of 4 and 6 proves which launcher was chosen. The
  // plane stands at 7, 8, 9, and the expected x is 4, not 11: the launcher's matrix is taken as it
  // is, without adding the plane's position.
  gun.m_aLaunchers[1].row[3] = zylib::Vector4{4.0f, 5.0f, 6.0f, 1.0f};
  plane.m_weapons.m_pGun = &gun;
  Place(&plane, 7.0f, 8.0f, 9.0f);
  for (const uint8_t uMuzzle : {uint8_t{1}, uint8_t{0}}) {
    COrv7ArmsSpawnInfo s;
    s.InitFromObject(0, &plane, nullptr);
    // Set after InitFromObject, so filling the record from the shooter cannot overwrite the
    // muzzle.
    s.uMuzzle = uMuzzle;
    auto* p = static_cast<COrv7ArmsTemplate*>(arms.SpawnArms(s));
    ASSERT_NE(p, nullptr);
    zylib::Matrix44 m;
    m.SetIdentity();
    p->GetBehaviorBase()->GetMatrixValue(3, &m);
    EXPECT_FLOAT_EQ(m.row[3].x, uMuzzle == 1 ? 4.0f : 0.0f) << int(uMuzzle);
    EXPECT_FLOAT_EQ(m.row[3].z, uMuzzle == 1 ? 6.0f : 0.0f) << int(uMuzzle);
  }
  // Without a gun the shooter's own locator.
  plane.m_weapons.m_pGun = nullptr;
  zylib::CZyLocator muzzle;
  GetArmsMuzzleLocator(&plane, 1, &muzzle);
  EXPECT_FLOAT_EQ(muzzle.m_vPosition.x, 7.0f);
  EXPECT_FLOAT_EQ(muzzle.m_vPosition.y, 8.0f);
  EXPECT_FLOAT_EQ(muzzle.m_vPosition.w, 1.0f);
}

TEST_F(ArmsOwnKindsTest, SaamSteersHardOnlyWhileTheConeHoldsAndThePlayerSelectsIt) {
  uint32_t* w = GetArmsParamArea(10)->auWords;
  // Three different values let the resulting seeker angle name the word it came from: 0.13 when
  // the missile steers hard, 0.12 when it does not. Word 14 is expected in neither case.
  SetArmsWordFloat(w, 12, 0.12f);
  SetArmsWordFloat(w, 13, 0.13f);
  SetArmsWordFloat(w, 14, 0.14f);
  TargetAt(&enemy, 0.03f);
  // Runs one frame and returns the seeker angle with the tracking flag. The flag is cleared first,
  // so finding it set afterwards means this very update set it again.
  auto seeker = [&](COrv7ObjBase* pShooter) {
    COrv7ArmsTemplate* p = Spawn(10, pShooter, &enemy);
    auto* s = static_cast<SArmsMissileState*>(p->GetBehaviorState());
    s->view.uFlags &= ~kMslTracking;
    p->Update(1.0f / 60.0f);
    return std::make_pair(s->view.fSeekerHalfAngle, (s->view.uFlags & kMslTracking) != 0);
  };
  plane.m_weapons.m_nSelected = 1;
  EXPECT_EQ(seeker(&plane), std::make_pair(0.13f, true));
  // The target is still 0.03 radians off and inside the cone. The changed selection alone drops
  // the player's missile to the weaker steering, while the NPC in the next check needs no
  // selection.
  plane.m_weapons.m_nSelected = 0;
  EXPECT_EQ(seeker(&plane), std::make_pair(0.12f, false));
  EXPECT_EQ(seeker(&npc), std::make_pair(0.13f, true));
  // Half a radian lies outside even the NPC's limit of about 0.175, so the cone is what fails
  // here.
  TargetAt(&enemy, 0.5f);
  EXPECT_EQ(seeker(&npc), std::make_pair(0.12f, false));
}

// ---- vertically launched NPC missile ----

TEST_F(ArmsOwnKindsTest, VlsSteeringStartIsTheSameForOneShooterAndSerialAndWithinTwentyPercent) {
  SArmsWeaponRecord r;
  r.fRange = 3000.0f;
  r.fSpeed = 1800.0f;
  r.fScatter = 3.0f;
  r.fExtraB = 0.7f;
  r.fExtraC = 90.0f;
  r.uDamage = 40;
  GiveRecord(&r);
  std::vector<float> starts;
  // The steering start is the record's 3.0 times a factor between 0.8 and 1.2, so from 2.4 to 3.6.
  // Serial 5 appears twice to show that the factor is repeatable, and 6 shows that it changes with
  // the serial.
  for (int32_t nSerial : {5, 5, 6, 7, 1000, 123456}) {
    // The counter has to be set before the launch, since the parameters are read straight after it
    // without any update.
    npc.m_nShotCounter = nSerial;
    COrv7ArmsTemplate* p = Spawn(30, &npc, &enemy);
    ASSERT_NE(p, nullptr);
    const float f = F(p->GetStateParams(), 11);
    EXPECT_GE(f, 3.0f * 0.8f);
    EXPECT_LE(f, 3.0f * 1.2f);
    starts.push_back(f);
    EXPECT_FLOAT_EQ(F(p->GetStateParams(), 33), 0.7f);
    // The record holds degrees and the missile's parameters hold radians, so 90 arrives as about
    // 1.571.
    EXPECT_FLOAT_EQ(F(p->GetStateParams(), 34), 90.0f * kDegToRad);
    EXPECT_EQ(F(p->GetStateParams(), 18), 40.0f);
  }
  EXPECT_EQ(starts[0], starts[1]);
  EXPECT_NE(starts[0], starts[2]);
}

// No update runs between launch and the checks, so the aim offset and words 23 and 24 are chosen
// from the target's DFM state at the moment of launch.
TEST_F(ArmsOwnKindsTest, VlsAimsBehindALocalPlayerInDfm) {
  for (bool bInDfm : {false, true}) {
    player.bInDfm = bInDfm;
    COrv7ArmsTemplate* p = Spawn(30, &npc, &player);
    ASSERT_NE(p, nullptr);
    const auto* s = static_cast<SArmsVlsMissileState*>(p->GetBehaviorState());
    if (bInDfm) {
      EXPECT_EQ(F(s->auParams, 23), 0.2f);
      EXPECT_EQ(F(s->auParams, 24), 0.0f);
      EXPECT_EQ(s->view.aimOffset.y, 10.0f);
      EXPECT_EQ(s->view.aimOffset.z, -200.0f);
    } else {
      EXPECT_EQ(s->view.aimOffset.z, 0.0f);
    }
  }
  player.bInDfm = false;
}

// ---- the ship's flak shell ----

TEST_F(ArmsOwnKindsTest, ShipShellWithFuseZeroBurstsAfterTwoSeconds) {
  SArmsWeaponRecord r;
  r.fSpeed = 360.0f;
  r.fScatter = 20.0f;  // height of the aim point
  r.fExtraE = 60.0f;   // burst radius
  r.uDamage = 90;
  GiveRecord(&r);
  // The distance rules out a burst near the aim point, leaving the fuse as the reason for the end.
  Place(&enemy, 0.0f, 0.0f, 10000.0f);
  // The shell works from its shooter's own target, so this is needed even though the same enemy is
  // passed to the launch.
  npc.SetTarget(&enemy);
  COrv7ArmsTemplate* p = Spawn(48, &npc, &enemy);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_uFlags & COrv7Arms::kLiveShot, 0u) << "the shell runs no hit tests";
  EXPECT_EQ(static_cast<SArmsMissileState*>(p->GetBehaviorState())->view.aimOffset.z, 20.0f);
  // Seven steps of 0.25 make 1.75 seconds and the shell must still fly; the eighth reaches exactly
  // 2.0. A quarter is exact in binary, so no rounding blurs the limit.
  for (int32_t i = 0; i < 7; ++i) {
    world.BeginFrame();
    p->Update(0.25f);
    ASSERT_EQ(p->m_uFlags & COrv7Arms::kFinished, 0u) << i;
  }
  EXPECT_EQ(AreaHitsOfType(48), 0);
  p->Update(0.25f);
  EXPECT_NE(p->m_uFlags & COrv7Arms::kFinished, 0u);
  EXPECT_EQ(AreaHitsOfType(48), 1);
  // The burst reads its radius and damage from this shared block, which the shell has filled from
  // the record: 60 in word 6 and 90 in word 8.
  EXPECT_EQ(F(GetArmsShipCannonBurst(), 6), 60.0f);
  EXPECT_EQ(F(GetArmsShipCannonBurst(), 8), 90.0f);
}

TEST_F(ArmsOwnKindsTest, ShipShellBurstsNearItsAimPointAndEndsQuietlyWithoutATarget) {
  // Thirty units from the shooter is close enough for the first frame to end the flight, well
  // before the fuse.
  Place(&enemy, 0.0f, 0.0f, 30.0f);
  npc.SetTarget(&enemy);
  COrv7ArmsTemplate* p = Spawn(48, &npc, &enemy);
  ASSERT_NE(p, nullptr);
  world.BeginFrame();
  p->Update(1.0f / 60.0f);
  EXPECT_NE(p->m_uFlags & COrv7Arms::kFinished, 0u);
  EXPECT_EQ(AreaHitsOfType(48), 1);

  // The launch below still names the enemy, yet the shell ends without a burst, because the
  // shooter's missing target is what counts. The area hit total stays at the 1 left by the first
  // shell.
  npc.SetTarget(nullptr);
  COrv7ArmsTemplate* q = Spawn(48, &npc, &enemy);
  ASSERT_NE(q, nullptr);
  q->Update(1.0f / 60.0f);
  EXPECT_NE(q->m_uFlags & COrv7Arms::kFinished, 0u);
  EXPECT_EQ(AreaHitsOfType(48), 1) << "no burst without a target";
}

TEST_F(ArmsOwnKindsTest, ShipShellBurstPlaysEventEightOnItsSoundWhileTheSoundIsItsOwn) {
  // Has to exist before the launches, since each shell takes its sound then: index 0 belongs to
  // the first shell and index 1 to the second.
  fakes::RecordingArmsSounds sounds;
  Place(&enemy, 0.0f, 0.0f, 30.0f);
  npc.SetTarget(&enemy);
  COrv7ArmsTemplate* p = Spawn(48, &npc, &enemy);
  COrv7ArmsTemplate* q = Spawn(48, &npc, &enemy);
  ASSERT_TRUE(p && q);
  ASSERT_EQ(sounds.sounds.size(), 2u);
  // Makes the second shell's slot look reused by someone else. Both shells still burst, but the
  // one whose sound is gone must not send its event to the new holder.
  fakes::RecordingArmsSounds::Recycle(&sounds.sounds[1]);
  world.BeginFrame();
  p->Update(1.0f / 60.0f);
  q->Update(1.0f / 60.0f);
  ASSERT_EQ(AreaHitsOfType(48), 2);
  EXPECT_EQ(sounds.sounds[0].m_nEvents, 1);
  EXPECT_EQ(sounds.sounds[0].m_nLastEvent, 8);
  EXPECT_EQ(sounds.sounds[1].m_nEvents, 0) << "a sound slot handed on hears nothing";
  // The weapons let go of their sounds before the sounds go.
  arms.Shutdown();
  // TearDown shuts the manager down once more, so it is brought back to the initialised state
  // first.
  arms.Init();
}

// ---- the beam ----

TEST_F(ArmsOwnKindsTest, BeamDamagesAtItsIntervalAndTheStormFlagFallsTheFrameAfterItLeaves) {
  Effects effects;
  SArmsWeaponRecord r;
  r.fDuration = 10.0f;
  r.fRadius = 5.0f;
  r.fScatter = 100.0f;  // length
  r.fExtraB = 0.0f;     // start offset
  r.fExtraC = 0.5f;     // hit interval
  r.uDamage = 7;
  GiveRecord(&r);
  // The player is found through this sphere list. With a beam 100 long, standing at z -50 puts the
  // player inside it, and the later move to z 500 puts the player out of reach.
  world.spheres = {{&player, 3.0f}};
  Place(&player, 0.0f, 0.0f, -50.0f);
  npc.m_nSide = 2;
  COrv7ArmsTemplate* p = Spawn(60, &npc);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->GetName(), "NPC_TWISTER");
  // One complete frame for the beam: update, behaviour, then the commit of its pose. With steps of
  // 0.2 the hit timer reads 0.2, 0.4 and 0.6, so the first damage falls in the third frame.
  auto frame = [&] {
    world.BeginFrame();
    p->Update(0.2f);
    p->ApplyBehavior(0.2f);
    p->CommitTransform();
  };
  frame();
  EXPECT_EQ(director.m_eventContext.stormFlag, 1);
  EXPECT_EQ(effects.numbered, std::vector<int32_t>{91});
  frame();
  EXPECT_EQ(player.nDamaged, 0);
  frame();  // the timer passes 0.5 here
  EXPECT_EQ(player.nDamaged, 1);
  frame();
  frame();
  // The timer restarts from zero and not from the leftover 0.1. Keeping the leftover would bring
  // the second hit forward to about this frame.
  EXPECT_EQ(player.nDamaged, 1) << "the overshoot is lost: 0.4 s since the restart";
  EXPECT_EQ(director.m_eventContext.stormFlag, 1);
  Place(&player, 0.0f, 0.0f, 500.0f);
  frame();
  EXPECT_EQ(director.m_eventContext.stormFlag, 0);
  EXPECT_EQ(effects.stopped, std::vector<int32_t>{591});
  // Losing its victim does not end the beam. The shooter's life flag 0x40 set in the next step
  // does.
  EXPECT_FALSE(p->IsFinished());
  npc.m_life.m_uFlags |= 0x40u;
  EXPECT_TRUE(p->IsFinished());
  npc.m_life.m_uFlags = 0;
  // Raised by hand because the player has already left the beam. It shows that ending the weapon
  // lowers the flag even then.
  director.m_eventContext.stormFlag = 1;
  p->Terminate();
  EXPECT_EQ(director.m_eventContext.stormFlag, 0);
}

// ---- effect factories ----

TEST_F(ArmsOwnKindsTest, ThePlayersFlareInDfmStartsPointEffect83WhileItsCircleStateHasFlag20) {
  class DfmPlane : public COrv7ObjPlayerPlane {
  public:
    bool IsInDfm() override { return true; }
  } dfmPlane;
  // The local plane has to be registered and made the player before the launch, so the flare sees
  // an owner that is the player and in DFM.
  ASSERT_GE(objects.AddObj(&dfmPlane), 0);
  dfmPlane.m_current.m_mtxRotation.SetIdentity();
  dfmPlane.m_next = dfmPlane.m_current;
  objects.SetPlayer(&dfmPlane);
  Effects effects;
  COrv7ArmsTemplate* p = Spawn(72, &dfmPlane);
  ASSERT_NE(p, nullptr);
  // The third value sets all five lower bits but not 0x20, which shows that this one bit is tested
  // and not merely a non-zero state.
  for (const uint32_t uFlags : {0x20u, 0x0u, 0x1Fu}) {
    dfmPlane.m_dfm.GetCircle()->m_uFlags = uFlags;
    effects.Clear();
    p->CreateEffect(0, p);
    const bool b83 = !effects.points.empty() && effects.points[0] == 83;
    EXPECT_EQ(b83, uFlags == 0x20u) << std::hex << uFlags;
  }
  // The plane is a local of this test, so the manager must forget it, both as player and as a
  // registered object, before the body ends.
  objects.SetPlayer(&player);
  objects.UnregisterObj(&dfmPlane, dfmPlane.m_nObjId);
}

TEST_F(ArmsOwnKindsTest, MissileExplosionsShakeTheCameraExceptTheRifleGrenades) {
  Effects effects;
  // Both types start the same entry 3 and return 103. They differ in the camera request alone:
  // type 29 raises it and type 32 does not.
  for (int32_t nType : {29, 32}) {
    COrv7ArmsTemplate* p = Spawn(nType, &npc, &enemy);
    ASSERT_NE(p, nullptr);
    Place(p, 4.0f, 5.0f, 6.0f);
    director.m_eventContext.explosionFlag = 0;
    effects.Clear();
    EXPECT_EQ(p->CreateEffect(2, p), 103);
    EXPECT_EQ(effects.arms.size(), 1u);
    EXPECT_EQ(effects.arms[0].first, 3);
    EXPECT_EQ(director.m_eventContext.explosionFlag, nType == 32 ? 0 : 1) << nType;
    if (nType == 29) {
      EXPECT_EQ(director.m_eventContext.explosionStrength, 1.0f);
      // The request carries the weapon's pose and serial, so the camera knows where the blast was
      // and whose it was.
      EXPECT_EQ(director.m_eventContext.explosionObject.GetPosition().z, 6.0f);
      EXPECT_EQ(director.m_eventContext.explosionObject.m_nSerial, p->m_nSerial);
    }
  }
}

TEST_F(ArmsOwnKindsTest, EffectTablesOfMissilesBombsCannonsAndDecoys) {
  Effects effects;
  // Each row gives the table entry a phase leads to and whether the camera shakes. For example,
  // type 29 in phase 4 starts entry 2, returns 102 and raises the explosion flag, while phase 14
  // lies past its table and returns -1.
  struct Case {
    int32_t nType;
    uint32_t uPhase;
    int32_t nEntry;  // -1 nothing
    bool bShake;
  } kCases[] = {
      {29, 0, -1, false}, {29, 1, 0, false}, {29, 4, 2, true},  {29, 5, 4, true},   {29, 6, 3, false},
      {29, 7, 5, true},   {29, 12, 10, true}, {29, 13, 1, true}, {29, 14, -1, false},
      {52, 0, 0, false},  {52, 1, 3, true},   {52, 3, 2, true},  {52, 5, 3, false},  {52, 6, 5, true},
      {52, 11, 10, true}, {52, 12, 1, true},  {52, 13, -1, false},
      {49, 0, 0, false},  {49, 1, 3, false},  {49, 2, 2, false}, {49, 3, 4, false},  {49, 4, -1, false},
      {19, 0, 0, false},  {19, 1, -1, false}, {58, 0, 0, false}, {58, 1, -1, false}, {75, 0, -1, false},
  };
  for (const Case& c : kCases) {
    COrv7ArmsTemplate* p = Spawn(c.nType, &npc, &enemy);
    ASSERT_NE(p, nullptr) << c.nType;
    effects.Clear();
    // The flag is never lowered by the effect code under test here, so it is reset for each row;
    // otherwise one shaking row would colour the next.
    director.m_eventContext.explosionFlag = 0;
    const int32_t h = p->CreateEffect(c.uPhase, p);
    EXPECT_EQ(h, c.nEntry < 0 ? -1 : 100 + c.nEntry) << c.nType << " phase " << c.uPhase;
    EXPECT_EQ(director.m_eventContext.explosionFlag, c.bShake ? 1 : 0) << c.nType << " phase " << c.uPhase;
  }
}

TEST_F(ArmsOwnKindsTest, LargeBlastTestOfThePlayersBombs) {
  Effects effects;
  // The middle type is the exception on both counts: it fails the large blast test, and phase 5
  // then starts nothing instead of entry 3.
  for (int32_t nType : {15, 16, 17}) {
    COrv7ArmsTemplate* p = Spawn(nType, &plane, &enemy);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CreateEffect(5, p), nType == 16 ? -1 : 103) << nType;
    EXPECT_EQ(ArmsLargeBlastTest(p), nType != 16);
  }
}

TEST_F(ArmsOwnKindsTest, PlayerMuzzleFlashesAndLaunchEffects) {
  Effects effects;
  // The 120 mm gun flashes its own group only.
  COrv7ArmsTemplate* p = Spawn(5, &plane);
  ASSERT_NE(p, nullptr);
  effects.Clear();  // the launch started its own
  EXPECT_EQ(p->CreateEffect(0, p), 100);
  EXPECT_EQ(effects.points, std::vector<int32_t>{63});
  ASSERT_EQ(effects.arms.size(), 1u);
  EXPECT_EQ(effects.arms[0], std::make_pair(0, 1.0f));
  // Without a gun equipment the other guns flash nothing; an NPC's gun never flashes.
  COrv7ArmsTemplate* g = Spawn(0, &plane);
  effects.Clear();
  g->CreateEffect(0, g);
  EXPECT_TRUE(effects.points.empty());
  COrv7ArmsTemplate* n = Spawn(28, &npc);
  effects.Clear();
  n->CreateEffect(0, n);
  EXPECT_TRUE(effects.points.empty());
  EXPECT_EQ(effects.arms.size(), 1u);
  // The player's missile launch adds its two point groups.
  COrv7ArmsTemplate* m = Spawn(6, &plane, &enemy);
  effects.Clear();
  EXPECT_EQ(m->CreateEffect(1, m), 100);
  // The comparison covers the order too: group 49 has to start before 50.
  EXPECT_EQ(effects.points, (std::vector<int32_t>{49, 50}));
}

TEST_F(ArmsOwnKindsTest, GunPortFlashesFollowTheFiringLauncher) {
  class Gun : public ::COrv7ObjEquipment {
  public:
    int32_t GetLauncherCount() const override { return nCount; }
    int32_t GetCurrentLauncher() const override { return nCurrent; }
    int32_t nCount = 2, nCurrent = 1;
  } gun;
  Effects effects;
  plane.m_weapons.m_pGun = &gun;
  COrv7ArmsTemplate* p = Spawn(0, &plane);
  ASSERT_NE(p, nullptr);
  // With two launchers, the current one picks its ports: launcher 1 flashes 16 and 18, launcher 2
  // flashes 15 and 17. Category 5 keeps the first of each pair, and a single launcher flashes both
  // sides at once.
  struct Case {
    int32_t nCount, nCurrent, nCategory;
    std::vector<int32_t> groups;
  } kCases[] = {
      {2, 1, 4, {16, 18}}, {2, 2, 4, {15, 17}}, {2, 1, 5, {16}}, {1, 0, 4, {15, 16, 17, 18}}, {1, 0, 5, {15, 16}},
  };
  for (const Case& c : kCases) {
    gun.nCount = c.nCount;
    gun.nCurrent = c.nCurrent;
    plane.m_nCategory = c.nCategory;
    effects.Clear();
    EXPECT_EQ(p->CreateEffect(0, p), 100);
    EXPECT_EQ(effects.points, c.groups) << c.nCount << " " << c.nCurrent << " " << c.nCategory;
  }
  // The gun is a local of this test, so the plane lets go of it before it is destroyed.
  plane.m_weapons.m_pGun = nullptr;
}

TEST_F(ArmsOwnKindsTest, NetworkPlayersBulletsShowNothingInPhasesTwoAndThree) {
  Effects effects;
  COrv7ArmsTemplate* p = Spawn(28, &remote);
  ASSERT_NE(p, nullptr);
  effects.Clear();
  // A weapon owned by a network player stays silent in these two phases, while phases 1 and 9
  // still start entries 3 and 10. The NPC's bullet below shows what they give otherwise: entries 2
  // and 4.
  EXPECT_EQ(p->CreateEffect(2, p), -1);
  EXPECT_EQ(p->CreateEffect(3, p), -1);
  EXPECT_TRUE(effects.arms.empty());
  EXPECT_EQ(p->CreateEffect(1, p), 103);
  EXPECT_EQ(p->CreateEffect(9, p), 110);
  EXPECT_EQ(p->CreateEffect(10, p), -1);
  COrv7ArmsTemplate* q = Spawn(28, &npc);
  EXPECT_EQ(q->CreateEffect(2, q), 102);
  EXPECT_EQ(q->CreateEffect(3, q), 104);
}

TEST_F(ArmsOwnKindsTest, ImpactEffectsStartOnTheStandInAtTheImpactPoint) {
  Effects effects;
  COrv7ArmsTemplate* p = Spawn(29, &npc, &enemy);
  ASSERT_NE(p, nullptr);
  COrv7ArmsBehavior::COrv7ArmsEffectDummyObj dummy;
  p->GetBehaviorBase()->MakeEffectDummy(&dummy);
  p->GetBehaviorBase()->COrv7ArmsBehavior::CreateEffect(4, &dummy);
  EXPECT_EQ(effects.lastObject, &dummy);
  p->GetBehaviorBase()->COrv7ArmsBehavior::CreateEffect(4, nullptr);
  EXPECT_EQ(effects.lastObject, p);
}

// ---- object helpers and the launch record ----

TEST_F(ArmsOwnKindsTest, CopyPoseTakesPosesAndIdentityWords) {
  COrv7ObjBase a;
  a.m_current.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  a.m_next.m_vPosition = {4.0f, 5.0f, 6.0f, 1.0f};
  a.m_current.m_mtxRotation.SetIdentity();
  // A value off the diagonal tells a copied rotation from one that was merely set to identity.
  a.m_current.m_mtxRotation.row[0].y = 0.5f;
  a.m_nSerial = 77;
  a.m_nTypeId = 12;
  a.m_nCategory = 5;
  a.m_nSide = 3;
  a.m_nKind = 8;
  COrv7ObjBase b;
  b.CopyPose(a);
  EXPECT_EQ(b.m_current.m_vPosition.z, 3.0f);
  EXPECT_EQ(b.m_next.m_vPosition.y, 5.0f);
  EXPECT_EQ(b.m_current.m_mtxRotation.row[0].y, 0.5f);
  EXPECT_EQ(b.m_nSerial, 77);
  EXPECT_EQ(b.m_nTypeId, 12);
  EXPECT_EQ(b.m_nCategory, 5);
  EXPECT_EQ(b.m_nSide, 3);
  EXPECT_EQ(b.m_nKind, 8);
}

TEST_F(ArmsOwnKindsTest, LaunchRecordCarriesTheMuzzleAndScalesTheBulletsDamage) {
  const float fBase = F(GetArmsParamArea(28)->Block(0), 9);
  // The factor applies to the shot's own copies of the damage. If it were written into the class
  // record, a second shot at 1.89 would already deal about 3.57 times the base.
  for (float fFactor : {1.0f, 1.89f}) {
    COrv7ArmsSpawnInfo s;
    s.InitFromObject(28, &npc, nullptr);
    s.fScale = fFactor;
    s.uMuzzle = 3;
    auto* p = static_cast<COrv7ArmsTemplate*>(arms.SpawnArms(s));
    ASSERT_NE(p, nullptr);
    auto* b = static_cast<SArmsBulletState*>(p->GetBehaviorState());
    EXPECT_EQ(b->view.uMuzzle, 3);
    EXPECT_FLOAT_EQ(b->view.fDamage, fBase * fFactor);
    EXPECT_FLOAT_EQ(F(p->GetStateParams(), 9), fBase * fFactor);
    EXPECT_FLOAT_EQ(F(GetArmsParamArea(28)->Block(0), 9), fBase) << "the class record is kept";
  }
}

}  // namespace
