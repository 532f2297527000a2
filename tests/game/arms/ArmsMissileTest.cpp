/*
 * Flies missile behaviours frame by frame against a fake world and checks their state after
 * launch, in flight and at impact. TestWeapon holds a behaviour together with the parameter and
 * state block it is bound to, and the fixture supplies the object manager, the arms manager and
 * four units. A test places units, adjusts parameters, calls Launch with a spawn record and then
 * repeats Step. Flight state is read through the view inside the weapon's state, and hits through
 * the units' damage counters and the lists kept by the fake world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "fakes/ArmsMissileWorldFake.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/arms/classes/ArmsBehavior_VLSMissile.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;
using zylib::Vector4;

namespace {

// Fixed 60 Hz step that links frame counts to seconds: 30 steps are half a second, 120 steps are
// two. Tolerances written as a multiple of it allow that many frames of error.
constexpr float kArmsMissileDt = 1.0f / 60.0f;

// Player, bot and speed answers come from plain fields, so a test can change a unit's role before
// a launch. OnDamage counts the call and still forwards to the base class, so the ordinary damage
// handling runs as well.
class Unit : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return bPlayer; }
  bool IsBot() const override { return bBot; }
  float GetMoveSpeed() override { return fMoveSpeed; }
  int32_t OnDamage(SArmsImpactData* pImpact, int32_t nWord, int32_t nSender) override {
    ++nDamaged;
    return COrv7ObjBase::OnDamage(pImpact, nWord, nSender);
  }
  bool bPlayer = false, bBot = false;
  float fMoveSpeed = 0.0f;
  int32_t nDamaged = 0;
};

// Smallest weapon around one behaviour. The parameter block lives inside State, so SetParam writes
// into the same words that were bound to the behaviour. Binding happens in the constructor, which
// leaves a test free to change parameters between construction and Launch.
template <class Behavior, class State>
class TestWeapon : public COrv7ArmsTemplate {
public:
  explicit TestWeapon(int32_t nType) {
    m_nTypeId = nType;
    m_nArmsClass = kMissile;
    behavior.Bind(state.auParams, &state);
  }
  COrv7ArmsBehavior* GetBehaviorBase() override { return &behavior; }
  COrv7ArmsBehavior* GetBehavior() override { return &behavior; }
  const void* GetDefaultParams() const override { return nullptr; }
  int32_t CreateEffect(uint32_t, COrv7ArmsEffectObj*) override { return -1; }
  void* GetStateParams() override { return state.auParams; }
  void* GetBehaviorState() override { return &state; }
  // Set a value before Launch if the launch copies it into the view. The seeker half angle and
  // target turn rate are such copies, taken from the mode 0 words for a mode 0 shot.
  void SetParam(int32_t nWord, float f) { SetArmsWordFloat(state.auParams, nWord, f); }
  float Param(int32_t nWord) const { return ArmsWordFloat(state.auParams, nWord); }

  // Declared ahead of behavior so that it is built first and destroyed last, since behavior is
  // handed its address.
  State state;
  Behavior behavior;
};
using Missile = TestWeapon<COrv7ArmsBehavior_Missile, SArmsMissileState>;
using Vls = TestWeapon<COrv7ArmsBehavior_VLSMissile, SArmsVlsMissileState>;
using B = COrv7ArmsBehavior_Missile;

class ArmsMissileTest : public ::testing::Test {
protected:
  // The object manager has to be current and the units added before a record is built, because
  // records refer to units by object id. Both hostile units sit on the z axis, straight ahead of a
  // launch at identity rotation, with other at 500 in front of the usual target at 3000.
  void SetUp() override {
    ResetArmsMissileTuning();
    SetCurrentObjManager(&objects);
    COrv7PlayMode::Setup();
    player.bPlayer = true;
    for (Unit* u : {&player, &npc, &enemy, &other}) {
      ASSERT_GE(objects.AddObj(u), 0);
      u->m_nCategory = kObjCategoryAircraft;
    }
    objects.SetPlayer(&player);
    world.pPlayer = &player;
    player.m_nSide = npc.m_nSide = 1;
    enemy.m_nSide = other.m_nSide = 2;
    Place(&enemy, {0.0f, 0.0f, 3000.0f, 1.0f});
    Place(&other, {0.0f, 0.0f, 500.0f, 1.0f});
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
  }
  // The arms manager shuts down while the units and the object manager still exist. The slots are
  // then emptied because the units are fixture members declared after objects: they are destroyed
  // first, and the manager would otherwise be left holding pointers to them.
  void TearDown() override {
    arms.Shutdown();
    COrv7ArmsManager::SetInstance(nullptr);
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
    ResetArmsMissileTuning();
  }
  // Writes both poses. With only the current one changed, the next pose would still hold the old
  // position and the two would disagree.
  static void Place(COrv7ObjBase* p, const Vector4& at) {
    p->m_current.m_mtxRotation.SetIdentity();
    p->m_current.m_vPosition = at;
    p->m_next = p->m_current;
  }
  // A null owner or target becomes id -1, which is how a shot without a target is built. The pose
  // is the origin at identity rotation, so an unmodified record launches along +z.
  static SArmsSpawnRecord Record(COrv7ObjBase* pOwner, COrv7ObjBase* pTarget, uint8_t uMode = 0, uint8_t uLock = 0) {
    SArmsSpawnRecord r;
    r.rotation.SetIdentity();
    r.position = {0.0f, 0.0f, 0.0f, 1.0f};
    r.nSerial = 7;
    r.nOwnerId = pOwner ? pOwner->m_nObjId : -1;
    r.nTargetId = pTarget ? pTarget->m_nObjId : -1;
    r.uLaunchMode = uMode;
    r.uLockShot = uLock;
    return r;
  }
  template <class W>
  void Launch(W* w, const SArmsSpawnRecord& r) {
    // Record leaves the type unset, so it is filled in on a copy to match the weapon being
    // launched. The live-shot flag goes on first so that it is already there when Launch runs.
    SArmsSpawnRecord rec = r;
    rec.nType = w->m_nTypeId;
    w->m_uFlags |= COrv7Arms::kLiveShot;
    w->Launch(rec);
  }
  // One frame as the arms manager runs it: commit, step, apply.
  void Step(COrv7ArmsTemplate* w, float dt = kArmsMissileDt) {
    world.BeginFrame();
    if (!w->IsDone()) {
      // The velocity comes from the gap between the current and next poses, so it must be taken
      // before the commit makes the next pose current. A gap of 1 unit over 1/60 s gives 60 units
      // per second.
      const Vector4 a = w->m_current.m_vPosition, b = w->m_next.m_vPosition;
      w->m_vVelocity = {(b.x - a.x) / dt, (b.y - a.y) / dt, (b.z - a.z) / dt, 0.0f};
      w->CommitTransform();
      w->UpdateGuidance(dt);
    }
    // Move is called even for a finished missile. The check is repeated before each later stage
    // because an earlier stage may have ended the flight within this same frame.
    w->Move(dt);
    if (!w->IsDone()) w->Update(dt);
    if (!w->IsDone()) w->ApplyBehavior(dt);
  }
  // Sets the velocity along with the displacement it causes, so code that leads the target by its
  // velocity sees a value that agrees with the motion. The next pose is not touched.
  static void MoveTarget(Unit* u, const Vector4& v, float dt = kArmsMissileDt) {
    u->m_vVelocity = v;
    u->m_current.m_vPosition.x += v.x * dt;
    u->m_current.m_vPosition.y += v.y * dt;
    u->m_current.m_vPosition.z += v.z * dt;
  }

  COrv7ObjManager objects;
  Unit player, npc, enemy, other;
  COrv7ArmsManager arms;
  ArmsMissileWorldFake world;
};

// ---- flight ----

TEST_F(ArmsMissileTest, ATargetLeavingTheSeekerConeEndsTrackingForGood) {
  Missile w(7);
  // The half angle is in radians, so 0.5 is a cone of about 28.6 degrees to each side of the nose.
  w.SetParam(B::kSeekerMode0, 0.5f);
  w.SetParam(B::kLifetime, 2.0f);
  Launch(&w, Record(&npc, &enemy));
  const SArmsMissileView& m = w.state.view;
  for (int i = 0; i < 20; ++i) Step(&w);
  EXPECT_TRUE(m.uFlags & kMslTracking);
  // Level with the launch point but far to the side and behind the missile, so the bearing is more
  // than 90 degrees off the nose. One step is enough to drop tracking, and moving the target back
  // ahead must not restore it.
  Place(&enemy, {3000.0f, 0.0f, -200.0f, 1.0f});
  Step(&w);
  EXPECT_FALSE(m.uFlags & kMslTracking);
  Place(&enemy, {0.0f, 0.0f, 3000.0f, 1.0f});
  Vector4 aim;
  for (int i = 0; i < 30; ++i) Step(&w);
  EXPECT_FALSE(m.uFlags & kMslTracking);
  EXPECT_FALSE(w.behavior.IsHoming());
  // Without tracking, the aim point is 64000 units along the missile's own forward axis, which
  // keeps it flying straight.
  w.behavior.GetAimPoint(&aim, w.state.next);
  const Vector4 p = w.state.next.m_vPosition, f = w.state.next.m_mtxRotation.row[2];
  EXPECT_NEAR(aim.x, p.x + f.x * 64000.0f, 0.5f);
  EXPECT_NEAR(aim.z, p.z + f.z * 64000.0f, 0.5f);
  // Counts the 20 + 1 + 30 steps already taken. The limit of 1000 only stops the loop if the
  // lifetime of 2 s, about 120 frames, fails to end the flight.
  int32_t nFrames = 51;
  while (!w.IsDone() && nFrames < 1000) {
    Step(&w);
    ++nFrames;
  }
  EXPECT_FALSE(m.uFlags & kMslTracking);
  EXPECT_NEAR(w.state.fAge, 2.0f, 2.0f * kArmsMissileDt);
}

TEST_F(ArmsMissileTest, GuidanceDelayZeroGuidesFromTheFirstFrame) {
  struct Case {
    float fDelay;
    bool bGuidedAtStart;
  };
  // Guidance, the flight effect and thrust start together. With a delay of 0 they are on at launch
  // and the first step already raises the speed; with 0.5 s the speed after one step is no higher
  // than the initial one.
  for (const Case c : {Case{0.0f, true}, Case{0.5f, false}}) {
    Missile w(7);
    w.SetParam(B::kGuidanceDelay, c.fDelay);
    Launch(&w, Record(&npc, &enemy));
    EXPECT_EQ((w.state.view.uFlags & kMslGuidance) != 0, c.bGuidedAtStart) << c.fDelay;
    Step(&w);
    EXPECT_EQ((w.state.view.uFlags & kMslFlightEffect) != 0, c.bGuidedAtStart) << c.fDelay;
    EXPECT_EQ(w.state.view.fSpeed > w.Param(B::kInitialSpeed), c.bGuidedAtStart) << c.fDelay;
  }
}

TEST_F(ArmsMissileTest, TopAttackClimbsAboveTheTargetThenDivesAtAFullTurnASecond) {
  // The climb flag is checked straight after Launch, so the target's state and attribute bits have
  // to be in place before it.
  enemy.m_uState |= 0x2u | COrv7ObjBase::kActive | COrv7ObjBase::kOnRadar | COrv7ObjBase::kLockOnAllowed;
  enemy.m_attribute.m_uFlags |= 0x40u;
  Missile w(7);
  Launch(&w, Record(&player, &enemy));
  const SArmsMissileView& m = w.state.view;
  ASSERT_TRUE(m.uFlags & kMslClimb);
  Step(&w);
  Vector4 aim;
  w.behavior.GetAimPoint(&aim, w.state.next);
  // While climbing, the missile aims at a point kClimbHeight above the target with the same z.
  // After the switch to the dive, the aim point drops back to the target's own height.
  EXPECT_FLOAT_EQ(aim.y, enemy.GetPosition().y + w.Param(B::kClimbHeight));
  EXPECT_FLOAT_EQ(aim.z, 3000.0f);
  EXPECT_FALSE(m.uFlags & kMslDive);
  // Puts the target 10 units inside the dive distance as measured from the missile's next
  // position, so the following step switches from climb to dive whatever value the parameter has.
  Place(&enemy, {0.0f, 0.0f, w.state.next.m_vPosition.z + w.Param(B::kDiveDistance) - 10.0f, 1.0f});
  Step(&w);
  EXPECT_FALSE(m.uFlags & kMslClimb);
  EXPECT_TRUE(m.uFlags & kMslDive);
  // Two pi radians per second, one full turn each second.
  EXPECT_FLOAT_EQ(m.fTurnRate, 6.2831855f);
  w.behavior.GetAimPoint(&aim, w.state.next);
  EXPECT_FLOAT_EQ(aim.y, enemy.GetPosition().y);
}

TEST_F(ArmsMissileTest, ANegativeAccelerationFloorsTheSpeedAtOne) {
  Missile w(7);
  // One step takes away 10000 / 60, about 167 units per second. That is more than the launch
  // speed, so the result would be negative without the floor of 1.
  w.SetParam(B::kAcceleration, -10000.0f);
  Launch(&w, Record(&npc, &enemy));
  Step(&w);
  EXPECT_FLOAT_EQ(w.state.view.fSpeed, 1.0f);
}

TEST_F(ArmsMissileTest, TheDecayPhaseFollowsItsFormulaUnclamped) {
  Missile w(7);
  Launch(&w, Record(&npc, &enemy));
  SArmsMissileView& m = w.state.view;
  m.uFlags |= kMslSpeedDecay;
  m.fSpeed = 400.0f;
  m.fDecaySpeed = -50.0f;
  m.fDecayTime = 2.0f;
  // The step takes one frame off the clock before using it, leaving 1.0 of 2.0 s. The speed is
  // then the decay speed plus half the remaining gap: -50 + (400 + 50) * 0.5 = 175.
  m.fDecayClock = 1.0f + kArmsMissileDt;
  Step(&w);
  EXPECT_NEAR(m.fSpeed, -50.0f + 450.0f * 0.5f, 1e-3f);
  // With the clock at 0 the speed lands exactly on the decay speed, so the floor of 1 does not
  // apply in this phase. The clock also stays at 0: one more frame off it would give about -51.9.
  m.fDecayClock = 0.0f;
  Step(&w);
  EXPECT_FLOAT_EQ(m.fSpeed, -50.0f);
}

// ---- hits ----

TEST_F(ArmsMissileTest, ACameraFollowedLockShotDetonatesWithin30OfItsTarget) {
  // Nothing is listed in world.spheres here, so the missile ends through the 30 unit distance rule
  // and not by striking a body. The impact still names the target and damages it once.
  Place(&enemy, {0.0f, 0.0f, 200.0f, 1.0f});
  Missile w(7);
  w.m_uFlags |= COrv7Arms::kFinishingShot;
  Launch(&w, Record(&player, &enemy, 0, 1));
  int32_t n = 0;
  while (!w.IsDone() && n < 200) {
    Step(&w);
    ++n;
  }
  ASSERT_TRUE(w.IsDone());
  EXPECT_EQ(w.behavior.m_impact.nKind, 2);
  EXPECT_EQ(w.behavior.m_impact.pObject, &enemy);
  EXPECT_EQ(enemy.nDamaged, 1);
  EXPECT_LT(w.state.view.fTargetDistance, 30.0f);
  EXPECT_GT(w.state.view.fTargetDistance, 5.0f);  // no contact
}

TEST_F(ArmsMissileTest, LockShotsAndModeFourPassThroughWhatTheyMayNotStrike) {
  struct Case {
    uint8_t uMode, uLock;
    Unit* pInPath;
    bool bPasses;
  };
  // The enemy is the target in each case. A lock shot flies through a bystander, a mode 4 shot
  // flies through even its own target, and a plain shot stops at whichever of the two is in its
  // path.
  for (const Case c : {Case{0, 1, &other, true}, Case{4, 0, &enemy, true}, Case{0, 0, &other, false},
                       Case{0, 0, &enemy, false}}) {
    Place(&enemy, {0.0f, 0.0f, c.pInPath == &enemy ? 500.0f : 3000.0f, 1.0f});
    world.spheres = {{c.pInPath, 20.0f}};
    enemy.nDamaged = other.nDamaged = 0;
    Missile w(7);
    Launch(&w, Record(&player, &enemy, c.uMode, c.uLock));
    // 150 steps are 2.5 s, long enough for a missile that is not stopped to get more than 50 units
    // beyond the object at 500.
    for (int i = 0; i < 150 && !w.IsDone(); ++i) Step(&w);
    const int32_t n = int(c.uMode) * 10 + c.uLock;
    EXPECT_EQ(w.IsDone(), !c.bPasses) << n;
    EXPECT_EQ(w.state.view.nHit, c.bPasses ? 0 : 1) << n;
    EXPECT_EQ(c.pInPath->nDamaged, c.bPasses ? 0 : 1) << n;
    if (c.bPasses) EXPECT_GT(w.state.current.m_vPosition.z, c.pInPath->GetPosition().z + 50.0f) << n;
  }
}

TEST_F(ArmsMissileTest, AHitOnThePlayerMarksItsDirectionOfflineOnly) {
  for (const bool bOnline : {false, true}) {
    // The fake world is shared by both passes, so markers from the offline pass must be cleared
    // before the online pass expects none.
    world.markers.clear();
    COrv7PlayMode::Set(!bOnline, true, bOnline);
    Place(&player, {0.0f, 0.0f, 400.0f, 1.0f});
    world.spheres = {{&player, 20.0f}};
    Missile w(7);
    Launch(&w, Record(&enemy, &player));
    for (int i = 0; i < 120 && !w.IsDone(); ++i) Step(&w);
    ASSERT_TRUE(w.IsDone()) << bOnline;
    if (bOnline) {
      EXPECT_TRUE(world.markers.empty());
      continue;
    }
    ASSERT_EQ(world.markers.size(), 1u);
    EXPECT_EQ(world.markers[0].pOwner, &enemy);
    EXPECT_EQ(world.markers[0].nKind, 1);
    EXPECT_GT(world.markers[0].direction.z, 0.0f) << "along the missile's flight";
  }
}

TEST_F(ArmsMissileTest, AnObjectHitDetonatesAndTheBlastSparesTheDirectlyHitObject) {
  Place(&enemy, {0.0f, 0.0f, 400.0f, 1.0f});
  world.spheres = {{&enemy, 20.0f}};
  Missile w(7);
  w.SetParam(B::kBlastRadius, 60.0f);
  Launch(&w, Record(&player, &enemy));
  for (int i = 0; i < 120 && !w.IsDone(); ++i) Step(&w);
  ASSERT_TRUE(w.IsDone());
  EXPECT_EQ(enemy.nDamaged, 1);
  ASSERT_EQ(world.blasts.size(), 1u);
  // The struck object has already taken its direct damage. Excluding it from the blast keeps one
  // detonation from hurting it twice.
  EXPECT_EQ(world.blasts[0].pExcluded, &enemy);
  EXPECT_FLOAT_EQ(world.blasts[0].fRadius, 60.0f);
  EXPECT_FLOAT_EQ(world.blasts[0].fDamage, w.Param(B::kDamage));
  EXPECT_FLOAT_EQ(world.blasts[0].fSpeed, 200.0f);

  // A ground burst damages nobody directly, so its blast excludes nobody.
  world.spheres.clear();
  world.blasts.clear();
  // On a straight path pitched 0.5 rad down from height 0, the missile meets the ground at -5
  // after about 5 / sin(0.5), or 10.4 units.
  world.fGround = -5.0f;
  Missile g(7);
  g.SetParam(B::kBlastRadius, 60.0f);
  SArmsSpawnRecord r = Record(&player, nullptr);
  r.rotation.SetRotationX(0.5f);
  // The sign that lowers the nose depends on the rotation convention, so it is read from the
  // forward row and flipped if the row points up.
  if (r.rotation.row[2].y > 0.0f) r.rotation.SetRotationX(-0.5f);  // nose down
  Launch(&g, r);
  for (int i = 0; i < 120 && !g.IsDone(); ++i) Step(&g);
  ASSERT_TRUE(g.IsDone());
  ASSERT_EQ(world.blasts.size(), 1u);
  EXPECT_EQ(world.blasts[0].pExcluded, nullptr);
  EXPECT_EQ(g.behavior.m_impact.pObject, nullptr);
}

TEST_F(ArmsMissileTest, ADecoyedMissileWhoseFlareDiesFliesStraightAndNeverReTracks) {
  COrv7ArmsSpawnInfo s;
  s.InitFromObject(71, &enemy, nullptr);
  COrv7Arms* pFlare = arms.SpawnArms(s);
  ASSERT_NE(pFlare, nullptr);
  Missile w(7);
  Launch(&w, Record(&npc, &enemy));
  for (int i = 0; i < 5; ++i) Step(&w);
  w.behavior.SetTargetObject(false, pFlare);
  const SArmsMissileView& m = w.state.view;
  // A decoyed missile no longer counts as homing, yet its tracking flag stays on while the flare
  // lives, because it now follows the flare.
  EXPECT_TRUE(m.uFlags & kMslDecoyed);
  EXPECT_FALSE(w.behavior.IsHoming());
  Step(&w);
  EXPECT_TRUE(m.uFlags & kMslTracking);
  // Marks the flare finished without removing it from the manager, so the same object can be
  // revived below and offered again.
  pFlare->m_uFlags |= COrv7Arms::kFinished;
  Step(&w);
  EXPECT_FALSE(m.uFlags & (kMslTracking | kMslDecoyed));
  // A later flare sets the decoyed flag again but no tracking.
  pFlare->m_uFlags &= ~COrv7Arms::kFinished;
  w.behavior.SetTargetObject(false, pFlare);
  // Heading before the 30 steps. If the revived flare were followed, the nose would turn away from
  // it.
  const Vector4 f0 = w.state.next.m_mtxRotation.row[2];
  for (int i = 0; i < 30; ++i) Step(&w);
  EXPECT_FALSE(m.uFlags & kMslTracking);
  const Vector4 f1 = w.state.next.m_mtxRotation.row[2];
  EXPECT_NEAR(f0.x, f1.x, 1e-5f);
  EXPECT_NEAR(f0.y, f1.y, 1e-5f);
  EXPECT_NEAR(f0.z, f1.z, 1e-5f);
}

TEST_F(ArmsMissileTest, ALockShotIgnoresDecoysAndTheFlagForm) {
  Missile w(7);
  Launch(&w, Record(&player, &enemy, 0, 1));
  // The same call has opposite results: a lock shot keeps tracking, while an ordinary shot loses
  // tracking and gains the ignore-target flag.
  w.behavior.SetTarget(1, 0);
  EXPECT_TRUE(w.state.view.uFlags & kMslTracking);
  EXPECT_FALSE(w.state.view.uFlags & kMslIgnoreTarget);
  Missile n(7);
  Launch(&n, Record(&npc, &enemy));
  n.behavior.SetTarget(1, 0);
  EXPECT_FALSE(n.state.view.uFlags & kMslTracking);
  EXPECT_TRUE(n.state.view.uFlags & kMslIgnoreTarget);
}

TEST_F(ArmsMissileTest, ImpactEffectTable) {
  struct Case {
    int32_t nType;
    bool bObj, bPlayer;
    int32_t nKind, nKill, nSub;
    bool bHigh;
    int32_t nPhase, nSound;
  };
  // Rows that differ in one input isolate its effect. The first two change only bHigh, which moves
  // type 24 from phase 2 to phase 4 and leaves the sound at 1.
  const Case cases[] = {
      {24, false, false, 2, -1, 0, true, 2, 1},  {24, false, false, 2, -1, 0, false, 4, 1},
      {7, false, false, 2, -1, 0, false, 13, 1}, {24, true, true, 2, 0, 0, false, 4, 0},
      {7, true, false, 2, 2, 0, false, 6, 1},    {7, true, true, 2, 0, 0, false, 2, 0},
      {7, false, false, 0, 0, 0, false, 4, 2},   {7, false, false, 1, 0, 0, false, 5, 3},
      {7, false, false, 6, 0, 0, false, 7, 4},   {7, false, false, 6, 3, 3, false, 10, 8},
      {7, false, false, 6, 0, 9, false, 12, 6},  {7, false, false, 9, 0, 0, false, 2, 8},
  };
  for (const Case& c : cases) {
    const SArmsImpactEffect e =
        ChooseArmsImpactEffect(c.nType, c.bObj ? &enemy : nullptr, c.bPlayer, c.nKind, c.nKill, c.nSub, c.bHigh);
    EXPECT_EQ(e.nPhase, c.nPhase) << c.nType << " " << c.nKind << " " << c.nSub;
    EXPECT_EQ(e.nSound, c.nSound) << c.nType << " " << c.nKind << " " << c.nSub;
  }
  // Same arguments as the table row that gives phase 6 for an aircraft. The category of the object
  // alone changes the phase to 3.
  other.m_nCategory = 11;
  EXPECT_EQ(ChooseArmsImpactEffect(7, &other, false, 2, 2, 0, false).nPhase, 3);
}

// ---- intercept assist ----

TEST_F(ArmsMissileTest, AssistLatencyIsCappedAt500Milliseconds) {
  GetArmsMissileTuning().bInterceptAssist = 1;
  world.bHasMember = true;
  enemy.bBot = true;
  // Launch writes the solved acceleration into the view, so each latency needs a fresh missile.
  // The value is returned by copy because the missile ends with the call.
  const auto accel = [&](float fLatency) {
    world.fLatency = fLatency;
    Missile w(7);
    SArmsSpawnRecord r = Record(&npc, &enemy);
    r.uAssist = 1;
    Launch(&w, r);
    return w.state.view.fAcceleration;
  };
  const float a500 = accel(0.5f);
  EXPECT_NE(a500, 222.2222f);
  EXPECT_GT(a500, 0.0f);
  // 0.8 s is treated as 0.5 s, while 0.3 s gives its own result, so latency matters between the
  // two limits. Below 0.1 s, or for NaN, the configured acceleration is kept.
  EXPECT_FLOAT_EQ(accel(0.8f), a500);
  EXPECT_NE(accel(0.3f), a500);
  EXPECT_FLOAT_EQ(accel(0.05f), 222.2222f);  // below 100 ms the acceleration stays
  EXPECT_FLOAT_EQ(accel(NAN), 222.2222f);
}

TEST_F(ArmsMissileTest, AssistWithAZeroFlightTimeLeavesTheAcceleration) {
  GetArmsMissileTuning().bInterceptAssist = 1;
  // With no latency share and the target on the launch point, the solved flight time is 0. The
  // acceleration formula divides by the square of that time, so it must be skipped.
  GetArmsMissileTuning().fLatencyFactor = 0.0f;
  world.bHasMember = true;
  world.fLatency = 0.3f;
  enemy.bBot = true;
  Place(&enemy, {0.0f, 0.0f, 0.0f, 1.0f});
  Missile w(7);
  SArmsSpawnRecord r = Record(&npc, &enemy);
  r.uAssist = 1;
  Launch(&w, r);
  EXPECT_FLOAT_EQ(w.state.view.fAcceleration, w.Param(B::kAcceleration));
  EXPECT_TRUE(std::isfinite(w.state.view.fAcceleration));
}

TEST_F(ArmsMissileTest, SetInterceptTimeSolvesTheAccelerationAndLeavesItForNoTime) {
  Missile w(7);
  Launch(&w, Record(&npc, &enemy));
  SArmsMissileView& m = w.state.view;
  // Written after Launch because the launch fills these fields itself. The launcher velocity is
  // zeroed so that it adds nothing to the distance covered.
  m.targetPos = {0.0f, 0.0f, 1000.0f, 1.0f};
  m.targetVelocity = {0.0f, 0.0f, 50.0f, 0.0f};
  m.launcherVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  m.fSpeed = 100.0f;
  w.behavior.SetInterceptTime(2.0f);
  // In 2 s the target reaches 1000 + 50 * 2 = 1100 and the missile covers 100 * 2 = 200 without
  // thrust. The missing 900 needs 2 * 900 / 4 = 450. A zero, negative or NaN time then leaves that
  // 450 in place.
  EXPECT_FLOAT_EQ(m.fAcceleration, 2.0f * (1100.0f - 200.0f) / 4.0f);
  for (const float t : {0.0f, -1.0f, NAN}) {
    w.behavior.SetInterceptTime(t);
    EXPECT_FLOAT_EQ(m.fAcceleration, 450.0f) << t;
  }
}

// ---- bad launch records ----

TEST_F(ArmsMissileTest, ALaunchModeAboveFourTakesTheModeZeroRule) {
  Missile w(7);
  // Modes run up to 4. A larger value gets the mode 0 cone and turn rate and none of the mode
  // flags.
  Launch(&w, Record(&npc, &enemy, 9));
  const SArmsMissileView& m = w.state.view;
  EXPECT_FLOAT_EQ(m.fSeekerHalfAngle, w.Param(B::kSeekerMode0));
  EXPECT_FLOAT_EQ(m.fTurnRateTarget, w.Param(B::kTurnMode0));
  EXPECT_EQ(m.uFlags & (kMslMode123 | kMslMode23 | kMslMode1 | kMslMode3 | kMslIgnoreTarget), 0u);
}

TEST_F(ArmsMissileTest, ANonFinitePoseOrSpeedFinishesTheMissile) {
  // Each pass spoils one input: the position, the launcher velocity or the initial speed. One step
  // must be enough to finish the missile.
  for (int i = 0; i < 3; ++i) {
    Missile w(7);
    SArmsSpawnRecord r = Record(&npc, &enemy);
    if (i == 0) r.position.x = NAN;
    if (i == 1) r.launcherVelocity.y = INFINITY;
    if (i == 2) w.SetParam(B::kInitialSpeed, INFINITY);
    Launch(&w, r);
    Step(&w);
    EXPECT_TRUE(w.IsDone()) << i;
  }
}

// ---- vertically launched ----

TEST_F(ArmsMissileTest, VlsThrustReachesItsAccelerationAtAbout097Seconds) {
  Vls w(30);
  // Steering would begin at 2 s, after the 90 steps (1.5 s) below, so the thrust ramp is measured
  // without it. The half angle of pi lets the seeker accept a target in any direction.
  w.SetParam(B::kSteeringStart, 2.0f);
  Launch(&w, Record(&npc, &enemy));
  EXPECT_FLOAT_EQ(w.state.view.fSeekerHalfAngle, 3.1415927f);
  EXPECT_FLOAT_EQ(w.state.view.fAcceleration, 0.0f);
  // Stays -1 if the acceleration is never reached, which then fails the range check below.
  float fAt = -1.0f;
  for (int i = 0; i < 90 && fAt < 0.0f; ++i) {
    Step(&w);
    if (w.state.view.fAcceleration >= w.Param(B::kAcceleration)) fAt = w.state.fAge;
  }
  EXPECT_NEAR(fAt, 0.97f, 0.02f);
}

TEST_F(ArmsMissileTest, VlsWithoutKickDecayGoesToPhaseFourWithoutABlend) {
  Vls w(30);
  w.SetParam(COrv7ArmsBehavior_VLSMissile::kKickDecayTime, 0.0f);
  w.SetParam(B::kSteeringStart, 0.5f);
  // Distinct values for the mode 0 turn rate and seeker angle, so that finding them in the view
  // shows they were applied at once and not blended in.
  w.SetParam(B::kTurnMode0, 1.25f);
  w.SetParam(B::kSeekerMode0, 0.6f);
  Launch(&w, Record(&npc, &enemy));
  while (!(w.state.view.uFlags & kMslSteering)) Step(&w);
  EXPECT_EQ(w.state.vls.nPhase, 4);
  EXPECT_FLOAT_EQ(w.state.view.fTurnRate, 1.25f);
  EXPECT_FALSE(w.state.view.uFlags & kMslBlending);
  EXPECT_FLOAT_EQ(w.state.view.fSeekerHalfAngle, 0.6f);
}

TEST_F(ArmsMissileTest, VlsBuildsAKickWhileSteeringIsOffAndDecaysItOverTheKickTime) {
  // The target lies to the side along +x while the missile points up, so the kick builds on the x
  // axis.
  Place(&enemy, {3000.0f, 0.0f, 0.0f, 1.0f});
  Vls w(30);
  w.SetParam(COrv7ArmsBehavior_VLSMissile::kKickDecayTime, 0.5f);
  w.SetParam(COrv7ArmsBehavior_VLSMissile::kKickTurnRate, 2.0f);
  w.SetParam(B::kSteeringStart, 1.0f);
  SArmsSpawnRecord r = Record(&npc, &enemy);
  r.rotation.SetRotationX(-1.5707964f);  // nose up
  Launch(&w, r);
  const SArmsVlsView& v = w.state.vls;
  float fLast = 0.0f;
  while (!(w.state.view.uFlags & kMslSteering)) {
    Step(&w);
    // The step that turns steering on also leaves phase 0, so its kick is not compared with the
    // earlier ones. The last value kept is the full kick, near 75 after 1 s.
    if (v.nPhase == 0) {
      EXPECT_GE(v.kick.x, fLast);
      fLast = v.kick.x;
    }
  }
  EXPECT_NEAR(fLast, 75.0f, 2.0f);
  EXPECT_EQ(v.nPhase, 1);
  EXPECT_FLOAT_EQ(w.state.view.fTurnRateTarget, 2.0f);
  int32_t nPhase2Frames = 0;
  while (v.nPhase != 4 && nPhase2Frames < 200) {
    Step(&w);
    if (v.nPhase == 2) ++nPhase2Frames;
  }
  EXPECT_EQ(v.nPhase, 4);
  // The kick fades during phase 2, and 0.5 s is 30 frames, give or take 3. Phase 4 then has no
  // kick left and uses the mode 0 turn rate and seeker angle.
  EXPECT_NEAR(nPhase2Frames * kArmsMissileDt, 0.5f, 3 * kArmsMissileDt);
  EXPECT_FLOAT_EQ(v.kick.x, 0.0f);
  EXPECT_FLOAT_EQ(w.state.view.fTurnRateTarget, w.Param(B::kTurnMode0));
  EXPECT_FLOAT_EQ(w.state.view.fSeekerHalfAngle, w.Param(B::kSeekerMode0));
}

// ---- golden track ----

TEST_F(ArmsMissileTest, A120FrameFlightAgainstAManoeuvringTargetKeepsItsTrack) {
  Place(&enemy, {800.0f, 200.0f, 2500.0f, 1.0f});
  world.fGround = -500.0f;
  Missile w(7);
  // 120 frames are 2 s, well inside this lifetime, and the ground lies far below, so neither can
  // cut the recorded track short.
  w.SetParam(B::kLifetime, 10.0f);
  w.SetParam(B::kLeadGain, 1.0f);
  w.SetParam(B::kLeadDistance, 2000.0f);
  Launch(&w, Record(&npc, &enemy));
  struct Pose {
    int32_t nFrame;
    float x, y, z;
  };
  // Positions are read after the commit, so frame 0 still shows the launch point. The entries must
  // stay in ascending frame order: k moves on only after a match, and an entry out of order would
  // block those behind it.
  const Pose golden[] = {
      {0, 0.0f, 0.0f, 0.0f},         {30, 8.543f, 0.826f, 67.689f},   {60, 57.305f, 13.947f, 180.601f},
      {90, 93.421f, 35.585f, 354.298f}, {119, 98.907f, 55.541f, 579.403f},
  };
  size_t k = 0;
  for (int32_t i = 0; i < 120; ++i) {
    const float t = static_cast<float>(i) * kArmsMissileDt;
    // The target moves before the missile steps. Swapping the two would make guidance work from
    // the previous frame's target and shift the recorded positions.
    MoveTarget(&enemy, {300.0f * std::cos(t * 2.0f), 40.0f * std::sin(t * 3.0f), -250.0f, 0.0f});
    Step(&w);
    if (k < std::size(golden) && golden[k].nFrame == i) {
      const Vector4 p = w.state.current.m_vPosition;
      EXPECT_NEAR(p.x, golden[k].x, 0.05f) << i;
      EXPECT_NEAR(p.y, golden[k].y, 0.05f) << i;
      EXPECT_NEAR(p.z, golden[k].z, 0.05f) << i;
      ++k;
    }
  }
  EXPECT_FALSE(w.IsDone());
}

}  // namespace
