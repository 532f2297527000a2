/*
 * Drives a soldier object directly, without a game loop: a test sets fields, calls one or a few
 * methods and checks the resulting state, speed, pose or script event. Recording subclasses
 * override the script hooks, so what the soldier would tell its script can be read back from plain
 * members. The fixtures start with an identity rotation, so the soldier faces +Z, and with m_next
 * equal to m_current. Steps read m_current and write m_next; a test that wants several steps in a
 * row must copy m_next back between them. Local objects are hooked into managers and global
 * pointers for the length of a test, and are unhooked again before they go out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "../../engine/motion/tree/TreeFixtures.h"
#include "engine/motion/MotionSet.h"
#include "engine/motion/MotionSetHandles.h"
#include "engine/motion/tree/MotionNode_Crossfade.h"
#include "engine/motion/tree/MotionNode_Oneshot.h"
#include "engine/motion/tree/MotionPlayer.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "engine/model/Actor.h"
#include "game/mission/MissionControl.h"
#include "game/object/ObjHuman.h"
#include "game/object/ObjMissionItem.h"
#include "game/object/ObjPhysics.h"
#include "game/mission/MissionManager.h"
#include "game/mission/ScriptNodeRegistry.h"
#include "game/mission/ScriptPathWalker.h"
#include "game/unit/UnitManager.h"
#include "ObjTestSupport.h"

using namespace ORV;
using H = COrv7ObjHuman;
using AS = COrv7ObjHuman_ActionState;

namespace {

// GetFireLocator counts and then forwards to the base, so a shot still gets its real locator and
// the count shows whether Fire got past its early checks. CallScriptState keeps the name without
// calling the base, so no script has to be loaded.
class Soldier : public COrv7ObjHuman {
public:
  zylib::CZyLocator* GetFireLocator(zylib::CZyLocator* pOut, int32_t nWeaponType) override {
    ++nFireLocators;
    return COrv7ObjHuman::GetFireLocator(pOut, nWeaponType);
  }
  void CallScriptState(const char* pszName) override { last = pszName; }
  int32_t nFireLocators = 0;
  std::string last;
};

class ObjHumanTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // With the identity rotation, row 2, the forward axis, is +Z. m_next gets the same pose, so
    // methods agree whichever of the two locators they read.
    s.m_current.m_mtxRotation.SetIdentity();
    s.m_next.Assign(s.m_current);
  }
  Soldier s;
};

TEST_F(ObjHumanTest, KindCategoryAndTuning) {
  EXPECT_EQ(s.m_nKind, kObjKindHuman);
  EXPECT_EQ(s.m_nCategory, 6);
  EXPECT_FLOAT_EQ(s.m_fTurnRate, 180.0f);
  EXPECT_FLOAT_EQ(s.m_fBrakeDecel, 15.0f);
  EXPECT_FLOAT_EQ(s.m_fLookahead, 3.0f);
  EXPECT_EQ(s.m_pOrderDriver, nullptr);  // no mission manager
}

TEST_F(ObjHumanTest, HitDirections) {
  const zylib::Vector4 f = {0.0f, 0.0f, 1.0f, 0.0f};
  const zylib::Vector4 o = {0.0f, 0.0f, 0.0f, 1.0f};
  struct Case {
    zylib::Vector4 point;
    int32_t nDir;
  };
  // The order of arguments is forward, own position, hit point. +X is the soldier's left. The
  // point (3, 0, 3) lies at exactly 45 degrees and counts as a side, not as the front. A point
  // straight overhead has no horizontal offset and falls back to the front.
  for (const Case& c : {Case{{0.0f, 0.0f, -5.0f, 1.0f}, H::DIR_REAR}, Case{{0.0f, 0.0f, 5.0f, 1.0f}, H::DIR_FRONT},
                        Case{{3.0f, 0.0f, 3.0f, 1.0f}, H::DIR_LEFT}, Case{{-3.0f, 0.0f, 3.0f, 1.0f}, H::DIR_RIGHT},
                        Case{{5.0f, 0.0f, 0.0f, 1.0f}, H::DIR_LEFT}, Case{{0.0f, 7.0f, 0.0f, 1.0f}, H::DIR_FRONT}})
    EXPECT_EQ(H::ClassifyDirection(f, o, c.point), c.nDir) << c.point.x << "," << c.point.z;
  // RecordDamage works out the direction from the soldier's own pose: 2 behind the origin gives
  // DIR_REAR. The last argument is stored as the dying type unchanged.
  s.RecordDamage({0.0f, 0.0f, -2.0f, 1.0f}, H::DAMAGE_SMG, 4);
  EXPECT_EQ(s.m_nDamageDir, H::DIR_REAR);
  EXPECT_EQ(s.m_nDyingType, 4);
}

TEST_F(ObjHumanTest, DamageKinds) {
  // For 2 and 5 the first argument settles the kind even when the second is -1. For 40 the second
  // decides: 2 makes it an explosion, while 3 and -1 both end up as DAMAGE_SMG.
  EXPECT_EQ(H::DamageKindOf(2, -1), H::DAMAGE_GUN);
  EXPECT_EQ(H::DamageKindOf(3, 1), H::DAMAGE_GUN);
  EXPECT_EQ(H::DamageKindOf(5, -1), H::DAMAGE_EXPLOSION);
  EXPECT_EQ(H::DamageKindOf(40, 2), H::DAMAGE_EXPLOSION);
  EXPECT_EQ(H::DamageKindOf(40, 3), H::DAMAGE_SMG);
  EXPECT_EQ(H::DamageKindOf(40, -1), H::DAMAGE_SMG);
}

TEST_F(ObjHumanTest, KindSixtyFourShowsTheGroupsOfThirtyOne) {
  int32_t a[2], b[2];
  // The return value is the middle group and the array receives its two neighbours: 183 comes with
  // 182 and 184.
  EXPECT_EQ(H::GetHeldWeaponGroups(64, a), 183);
  EXPECT_EQ(H::GetHeldWeaponGroups(31, b), 183);
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[1], b[1]);
  EXPECT_EQ(a[0], 182);
  EXPECT_EQ(a[1], 184);
  EXPECT_EQ(H::GetHeldWeaponGroups(65, a), 171);
  EXPECT_EQ(a[0], 170);
  // The array still holds 170 from the call before, so the -1 in it shows that a kind without
  // groups overwrites the output instead of leaving old values behind.
  EXPECT_EQ(H::GetHeldWeaponGroups(7, a), -1);
  EXPECT_EQ(a[0], -1);
  s.SetHeldWeapon(64);
  EXPECT_EQ(s.m_pMuzzleNode, nullptr);  // no model
}

class Vehicle : public COrv7ObjBase {};

TEST_F(ObjHumanTest, DyingWhileRiding) {
  Vehicle v;
  ASSERT_EQ(m->RegisterObj(&v, 3), 3);
  struct Case {
    uint32_t uWeapon;
    float fSpeed;
    uint8_t bInVehicle;
    int32_t nDying;
    int32_t nState;
  };
  // The speed limit is inclusive: at 10.0 the rider is thrown off, at 9.9 he dies in place. Weapon
  // type 75 throws him off even from a standing vehicle. With m_bInVehicle at 0 he stays attached
  // whatever the weapon and speed, as the last case shows with 75 at 20.
  for (const Case& c : {Case{75, 0.0f, 1, H::DYING_FALL_ATTACH, AS::kStateFall},
                        Case{20, 10.0f, 1, H::DYING_FALL_VEHICLE, AS::kStateFall},
                        Case{20, 9.9f, 1, H::DYING_ATTACH, AS::kStateDie},
                        Case{75, 20.0f, 0, H::DYING_ATTACH, AS::kStateDie}}) {
    v.m_vVelocity = {c.fSpeed, 0.0f, 0.0f, 0.0f};
    // The soldier reaches the vehicle, and with it the velocity set just above, through this link.
    s.m_action.m_link.Set(&v);
    // ChooseDying leaves the soldier in a fall or die state, so the vehicle state has to be
    // entered again for the next case. The flag is written after Enter so that entering the state
    // cannot replace the value under test.
    s.m_action.Enter(AS::kStateVehicle);
    s.m_bInVehicle = c.bInVehicle;
    EXPECT_TRUE(s.ChooseDying(c.uWeapon));
    EXPECT_EQ(s.m_nDyingType, c.nDying) << c.uWeapon << " " << c.fSpeed;
    EXPECT_EQ(s.m_action.m_nState, c.nState) << c.uWeapon << " " << c.fSpeed;
  }
  // A vehicle of type 848 keeps its rider unless weapon type 75 hits.
  v.m_nTypeId = 848;
  // A speed of 30 is far above the limit of 10, so weapon 20 would throw the rider off any vehicle
  // that follows the normal rule.
  v.m_vVelocity = {30.0f, 0.0f, 0.0f, 0.0f};
  s.m_action.Enter(AS::kStateVehicle);
  s.ChooseDying(20);
  EXPECT_EQ(s.m_nDyingType, H::DYING_ATTACH);
  s.m_action.Enter(AS::kStateVehicle);
  s.ChooseDying(75);
  EXPECT_EQ(s.m_nDyingType, H::DYING_FALL_ATTACH);
  // On foot without a node: the directional death.
  s.m_action.Enter(AS::kStateIdle);
  s.ChooseDying(20);
  EXPECT_EQ(s.m_action.m_nState, AS::kStateDieDirectional);
  // The vehicle is a local object, so its slot is given back before it is destroyed.
  m->UnregisterObj(&v, 3);
}

TEST_F(ObjHumanTest, OrderDrivenSoldierFiresOnlyWhenAttacking) {
  // With an order driver set, Fire asks for a locator only at ATTENTION_ATTACK. Without a driver
  // the attention is not consulted, so the later shot at ATTENTION_NONE goes out and raises the
  // count to 2.
  COrv7HumanOrderDriver driver(&s);
  s.m_pOrderDriver = &driver;
  COrv7ArmsLaunchInfo shot;
  s.m_current.m_vPosition = {4.0f, 0.0f, 2.0f, 1.0f};
  s.m_nAttention = H::ATTENTION_CAUTION;
  s.Fire(&shot);
  EXPECT_EQ(s.nFireLocators, 0);
  s.m_nAttention = H::ATTENTION_ATTACK;
  s.Fire(&shot);
  EXPECT_EQ(s.nFireLocators, 1);
  // Without a muzzle node the shot leaves from the locator raised by 1.
  EXPECT_FLOAT_EQ(shot.locator.m_vPosition.x, 4.0f);
  EXPECT_FLOAT_EQ(shot.locator.m_vPosition.y, 1.0f);
  // The driver lives on the stack while the soldier belongs to the fixture and outlives it, so
  // this also drops the pointer in time.
  s.m_pOrderDriver = nullptr;
  s.m_nAttention = H::ATTENTION_NONE;
  s.Fire(&shot);
  EXPECT_EQ(s.nFireLocators, 2);
  // A null launch info is turned away before the locator is asked for, so the count stays at 2.
  s.Fire(nullptr);
  EXPECT_EQ(s.nFireLocators, 2);
}

// A missile shot tells the current script state "OnFire"; a gun shot does not.
TEST_F(ObjHumanTest, MissileShotsCallOnFire) {
  COrv7ArmsManager arms;
  COrv7ArmsManager::SetInstance(&arms);
  int32_t nMissile = -1, nBullet = -1;
  // Takes the first missile type and the first bullet type from the weapon table, so the test does
  // not depend on particular type numbers. Rows that are absent or have no class name are passed
  // over, and -1 marks a class not found yet.
  for (int32_t t = 0; t < 76; ++t) {
    const SArmsTypeRow* r = GetArmsTypeRow(t);
    if (!r || !r->pszClass) continue;
    if (r->nArmsClass == COrv7Arms::kMissile && nMissile < 0) nMissile = t;
    if (r->nArmsClass == COrv7Arms::kBullet && nBullet < 0) nBullet = t;
  }
  ASSERT_GE(nMissile, 0);
  ASSERT_GE(nBullet, 0);
  COrv7ArmsLaunchInfo shot;
  shot.nWeaponType = nBullet;
  s.Fire(&shot);
  EXPECT_EQ(s.last, "");
  shot.nWeaponType = nMissile;
  s.Fire(&shot);
  EXPECT_EQ(s.last, "OnFire");
  // The manager is a local object, so the global instance must let go of it before the test
  // returns.
  COrv7ArmsManager::SetInstance(nullptr);
}

// The action crossfade between the soldier root and the one-shot, and one-shots from set handles.
TEST_F(ObjHumanTest, ActionCrossfadeAndOneshotMotions) {
  treetest::Rig rig{4};
  s.m_model.m_pActor = &rig.actor;
  s.CreateScriptParts();
  COrv7MotionNode_CinemaCrossfade* pCross = s.m_pActionCrossfade;
  ASSERT_NE(pCross, nullptr);
  COrv7MotionNode_Oneshot* pShot = pCross->GetCinemaNode();
  EXPECT_EQ(pCross->GetNextNode(), s.m_pSoldierRoot);
  s.ReturnToIdleMotion();  // already idle
  EXPECT_FALSE(pCross->IsFading());
  s.EnterActionMotion();
  EXPECT_EQ(pCross->GetNextNode(), pShot);
  EXPECT_TRUE(pCross->IsFading());
  // Half of the 0.2 s fade. If the second EnterActionMotion restarted the fade, the elapsed time
  // would be back at 0 instead of 0.1. The next step of 0.2 takes it to 0.3, past the end.
  pCross->Advance(0.1f);
  s.EnterActionMotion();  // already on the one-shot: the fade goes on
  EXPECT_NEAR(pCross->GetElapsed(), 0.1f, 1e-6f);
  pCross->Advance(0.2f);
  EXPECT_FALSE(pCross->IsFading());  // 0.2 s
  s.ReturnToIdleMotion();
  EXPECT_EQ(pCross->GetNextNode(), s.m_pSoldierRoot);
  EXPECT_FALSE(pCross->IsFading());  // at once

  // The checks below show what this ramp does to the root: x equals the progress and the height
  // stays at 2, so progress 10 puts the soldier at (10, 2).
  std::vector<uint8_t> bytes = motiontest::BuildSet({{"cut", treetest::Ramp(40, 2.0f)}});
  const uint32_t uSet = MotionSetHandles::Register(MotionSet::Prepare(bytes.data(), bytes.size()));
  ASSERT_NE(uSet, MotionSetHandles::kNone);
  // Remembered to show that a clip played from a set handle is not added to the player's own
  // library: the count is the same afterwards.
  const int32_t nSets = s.m_pMotionPlayer->m_library.GetCount();
  s.PlayOneshotMotion(static_cast<int32_t>(uSet), 0, 0);
  ASSERT_NE(pShot->m_pClip, nullptr);
  EXPECT_EQ(pShot->m_bFrameOverride, 1);
  EXPECT_EQ(s.m_pMotionPlayer->m_library.GetCount(), nSets);
  s.SetMotionProgress(10.0f);  // the root pose places the soldier
  EXPECT_NEAR(s.m_current.m_vPosition.x, 10.0f, 1e-4f);
  EXPECT_NEAR(s.m_current.m_vPosition.y, 2.0f, 1e-4f);
  EXPECT_NEAR(s.m_next.m_vPosition.x, 10.0f, 1e-4f);
  // A progress that is not a number is ignored, so the soldier keeps the place that progress 10
  // gave him.
  s.SetMotionProgress(std::nanf(""));
  EXPECT_NEAR(s.m_current.m_vPosition.x, 10.0f, 1e-4f);
  // Keeping the root: the soldier stands at the player object's locator.
  COrv7ObjBase player;
  // The three coordinates differ from one another and from anything the clip yields. At progress 5
  // the clip's root would put x at 5, so the 7 can come only from the player's locator.
  player.m_current.m_vPosition = {7.0f, 8.0f, 9.0f, 1.0f};
  m->m_pPlayer = &player;
  s.PlayOneshotMotion(static_cast<int32_t>(uSet), 0, 1);
  EXPECT_EQ(pShot->m_bKeepRoot, 1);
  s.SetMotionProgress(5.0f);
  EXPECT_FLOAT_EQ(s.m_current.m_vPosition.x, 7.0f);
  EXPECT_FLOAT_EQ(s.m_next.m_vPosition.z, 9.0f);
  m->m_pPlayer = nullptr;
  // A released set: the one-shot lets go of its clip before any use.
  MotionSetHandles::Unregister(uSet);
  // The one-shot still points at a clip of the set that has just been unregistered.
  // SetMotionProgress has to notice the dead handle and clear the pointer before it reads the
  // clip. Playing from the same dead handle then leaves the clip null as well.
  s.SetMotionProgress(3.0f);
  EXPECT_EQ(pShot->m_pClip, nullptr);
  s.PlayOneshotMotion(static_cast<int32_t>(uSet), 0, 0);
  EXPECT_EQ(pShot->m_pClip, nullptr);
  s.ReleaseScriptParts();
  // The fixture's soldier outlives the local rig, so he must not keep a pointer to its actor.
  s.m_model.m_pActor = nullptr;
}

TEST_F(ObjHumanTest, AttentionChangeTellsTheScriptState) {
  s.SetAttention(H::ATTENTION_ATTACK);
  EXPECT_EQ(s.last, "OnChangeAttention");
  // Emptied so that a second message would show: setting the attention it already has must not
  // call the script again.
  s.last.clear();
  s.SetAttention(H::ATTENTION_ATTACK);
  EXPECT_TRUE(s.last.empty());
}

TEST_F(ObjHumanTest, WalkStepArrival) {
  // From standstill: within 0.5 m.
  s.m_fTargetSpeed = 1.0f;
  // A distance of exactly 0.5 still counts as arrived. The calls here all measure from the same
  // place, because WalkStep writes the new place to m_next and nothing copies it to m_current.
  EXPECT_TRUE(s.WalkStep(0.1f, {0.0f, 0.0f, 0.5f, 1.0f}, true));
  EXPECT_FALSE(s.WalkStep(0.1f, {0.0f, 0.0f, 0.7f, 1.0f}, true));
  // Moving: within 2 m only when the goal lies behind the motion.
  s.m_fSpeed = 1.0f;
  s.m_vVelocity = {0.0f, 0.0f, 1.0f, 0.0f};
  // The goal is 1.5 m away in both this call and the next. Ahead of the motion it is still to be
  // reached; behind it the soldier has passed it, which counts as arrival. At 3 m behind he is
  // outside the 2 m range and has to go on.
  EXPECT_FALSE(s.WalkStep(0.1f, {0.0f, 0.0f, 1.5f, 1.0f}, true));
  EXPECT_TRUE(s.WalkStep(0.1f, {0.0f, 0.0f, -1.5f, 1.0f}, true));
  EXPECT_FALSE(s.WalkStep(0.1f, {0.0f, 0.0f, -3.0f, 1.0f}, true));
  // The height never changes.
  s.m_current.m_vPosition.y = 4.0f;
  s.WalkStep(0.1f, {0.0f, 10.0f, 10.0f, 1.0f}, false);
  EXPECT_FLOAT_EQ(s.m_next.m_vPosition.y, 4.0f);
}

TEST_F(ObjHumanTest, ShouldBrakeAndBrakeStep) {
  // The 0.4 s is the speed of 6 divided by the default braking deceleration of 15, and the
  // distance is half of 6 times 0.4. A goal at 1.3 is therefore too far to brake for, and one at
  // 1.1 is not.
  s.m_fSpeed = s.m_fTargetSpeed = 6.0f;  // t = 0.4 s, stopping distance 1.2 m
  float fDecel = 0.0f;
  EXPECT_FALSE(s.ShouldBrake({0.0f, 0.0f, 1.3f, 1.0f}, &fDecel));
  EXPECT_TRUE(s.ShouldBrake({0.0f, 0.0f, 1.1f, 1.0f}, &fDecel));
  // The deceleration is fitted to the distance left: 2 * 1.1 / 0.4^2 = 13.75, a little less than
  // the default 15.
  EXPECT_NEAR(fDecel, 2.0f * 1.1f / 0.16f, 1e-4f);
  EXPECT_TRUE(s.ShouldBrake({0.0f, 0.0f, 0.1f, 1.0f}, &fDecel));
  // The same formula gives 2 * 0.1 / 0.16 = 1.25 here, which is raised to the lower limit of 4.
  EXPECT_FLOAT_EQ(fDecel, 4.0f);
  // Zero velocity counts as stopped.
  EXPECT_TRUE(s.BrakeStep(0.1f));
  s.m_vVelocity = {0.0f, 0.0f, 6.0f, 0.0f};
  s.m_fSpeed = 6.0f;
  EXPECT_FALSE(s.BrakeStep(0.1f));
  // 6 - 15 * 0.1 = 4.5, using the soldier's own m_fBrakeDecel and not the value ShouldBrake
  // returned.
  EXPECT_NEAR(s.m_fSpeed, 4.5f, 1e-5f);
}

TEST_F(ObjHumanTest, TurnStepIsLimitedAndSigned) {
  s.m_fTurnRate = 90.0f;
  // The goal lies 90 degrees to the side, on -X, and half a second at 90 degrees per second covers
  // 45 of them, so the turn is not finished. Angles towards +X are positive, hence the minus sign
  // and m_bTurnPositive at 0.
  EXPECT_FALSE(s.TurnStep(0.5f, s.m_current, {-10.0f, 0.0f, 0.0f, 1.0f}, false));
  EXPECT_EQ(s.m_bTurning, 1);
  EXPECT_NEAR(s.m_fTurnAngle, -45.0f * 0.017453292f, 1e-5f);
  EXPECT_EQ(s.m_bTurnPositive, 0);
  const zylib::Vector4& f = s.m_next.m_mtxRotation.row[2];
  EXPECT_NEAR(std::atan2(f.x, f.z), -45.0f * 0.017453292f, 1e-5f);
  // m_current was not changed by the first step, so this goal is straight ahead of it and the turn
  // is done at once.
  EXPECT_TRUE(s.TurnStep(0.5f, s.m_current, {0.0f, 0.0f, 10.0f, 1.0f}, false));
}

}  // namespace

namespace {

// Both overrides replace the base version, so events and state names are collected in call order
// and no script runs. Events are codes, states are names.
class ScriptedSoldier : public COrv7ObjHuman {
public:
  void DispatchScriptEvent(int32_t nCode) override { events.push_back(nCode); }
  void EnterScriptState(const char* pszName) override { states.push_back(pszName); }
  std::vector<int32_t> events;
  std::vector<std::string> states;
};

class HumanActionTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    s.m_current.m_mtxRotation.SetIdentity();
    s.m_next.Assign(s.m_current);
    // Start must follow the pose setup. It runs through the initial state into idle without a
    // tick, so a test begins with one recorded state and one recorded event.
    s.m_action.Start();
  }
  // Runs one step of the action state machine and then makes its result the current pose. It does
  // not call UpdateMovement and does not derive m_vVelocity from the motion, so tests that need
  // either do it themselves.
  void Tick(float dt = 0.1f) {
    s.m_action.Tick(dt);
    s.m_current.Assign(s.m_next);
  }
  ScriptedSoldier s;
};

TEST_F(HumanActionTest, InitEntersStateInitThenStands) {
  ASSERT_EQ(s.states.size(), 1u);
  EXPECT_EQ(s.states[0], "State_Init");
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateIdle));
  ASSERT_EQ(s.events.size(), 1u);
  EXPECT_EQ(s.events[0], AS::EVENT_IDLE);
}

TEST_F(HumanActionTest, MoveToBehindWithoutTargetTurnsFirst) {
  ASSERT_TRUE(s.m_action.MoveTo(1.0f, {0.0f, 0.0f, -20.0f, 1.0f}, 0));
  EXPECT_EQ(s.m_action.m_nMoveDirection, H::DIR_REAR);
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateTurn));
  // The event tells the script that a walk follows the turn, and IsMoving is already true while
  // the soldier only turns.
  EXPECT_EQ(s.events.back(), AS::EVENT_TURNWALK);
  EXPECT_TRUE(s.m_action.IsMoving());
  // The turn ends facing the goal, then walks.
  for (int i = 0; i < 20 && s.m_action.IsIn(AS::kStateTurn); ++i) Tick();
  // Half a turn at the default 180 degrees per second takes about ten ticks of 0.1 s. The limit of
  // 20 in the loop leaves room and still ends it if the turn never does.
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateWalk));
}

TEST_F(HumanActionTest, MoveToBehindWithTargetChoosesLocomotionDirectly) {
  COrv7ObjBase target;
  ASSERT_EQ(m->RegisterObj(&target, 4), 4);
  s.m_target.SetFromObject(&target);
  // The test rests on a target that resolves. Without one, the same goal behind the soldier would
  // lead to the turn state, as in the test above.
  ASSERT_NE(s.GetTarget(), nullptr);
  s.m_action.MoveTo(3.0f, {0.0f, 0.0f, -20.0f, 1.0f}, 0);
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateRun));
  s.m_target.Clear();
  m->UnregisterObj(&target, 4);
}

TEST_F(HumanActionTest, SpeedClassesAtTheirBoundaries) {
  struct Case {
    float fSpeed;
    int32_t nState;
    int32_t nEvent;
  };
  // The lower bound of a class belongs to it: 2.5 already runs and 5.0 already dashes.
  for (const Case& c : {Case{2.49f, AS::kStateWalk, AS::EVENT_WALK}, Case{2.5f, AS::kStateRun, AS::EVENT_RUN},
                        Case{4.99f, AS::kStateRun, AS::EVENT_RUN}, Case{5.0f, AS::kStateDash, AS::EVENT_DASH}}) {
    // Back to idle, so that each speed is chosen from a standing start and not from the motion of
    // the case before.
    s.m_action.Enter(AS::kStateIdle);
    ASSERT_TRUE(s.m_action.MoveTo(c.fSpeed, {0.0f, 0.0f, 50.0f, 1.0f}, 0));
    EXPECT_EQ(s.m_action.m_nState, c.nState) << c.fSpeed;
    EXPECT_EQ(s.events.back(), c.nEvent) << c.fSpeed;
    // The move sets braking to twice the speed: 2.49 gives 4.98 and 5.0 gives 10. The upper limit
    // of 20 would take effect from a speed of 10.
    EXPECT_FLOAT_EQ(s.m_fBrakeDecel, std::clamp(2.0f * c.fSpeed, 0.0f, 20.0f));
  }
}

TEST_F(HumanActionTest, WalkArrivesAndStands) {
  s.m_action.MoveTo(1.0f, {0.0f, 0.0f, 2.0f, 1.0f}, 0);
  ASSERT_TRUE(s.m_action.IsIn(AS::kStateWalk));
  for (int i = 0; i < 100 && s.m_action.IsMoving(); ++i) {
    // Arrival depends on the direction of motion, so the velocity must follow the speed that the
    // step has just set.
    s.m_vVelocity = {0.0f, 0.0f, s.m_fSpeed, 0.0f};
    Tick();
  }
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateIdle));
  EXPECT_NEAR(s.m_current.m_vPosition.z, 2.0f, 2.0f);
}

TEST_F(HumanActionTest, DestroyedWithCauseEightDiesAsIfHitFromAhead) {
  // A quarter turn, so that forward is +X. A damage point computed along a fixed world axis
  // instead of the soldier's own would then show up.
  s.m_current.m_mtxRotation = COrv7ObjGround::YawRows(std::numbers::pi_v<float> * 0.5f);  // facing +X
  s.m_current.m_vPosition = {1.0f, 0.0f, 2.0f, 1.0f};
  s.m_nDyingType = 4;
  EXPECT_TRUE(s.Destroy(0x1u, 0.0f));  // other causes record nothing
  EXPECT_EQ(s.m_nDyingType, 4);
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateIdle));
  // A second soldier with the same pose, because the first has already been through Destroy.
  ScriptedSoldier t;
  t.m_current.m_mtxRotation = s.m_current.m_mtxRotation;
  t.m_current.m_vPosition = s.m_current.m_vPosition;
  t.m_next.Assign(t.m_current);
  t.m_action.Start();
  t.m_nDyingType = 4;
  // 0x9 carries bit 8 next to the bit 1 used above. That bit makes Destroy record a made-up hit 10
  // m ahead: from x = 1 facing +X the point is x = 11, with z still 2. The dying type of 4 is
  // reset to 0.
  EXPECT_TRUE(t.Destroy(0x9u, 0.0f));
  EXPECT_EQ(t.m_nDamageKind, H::DAMAGE_SMG);
  EXPECT_EQ(t.m_nDyingType, 0);
  EXPECT_EQ(t.m_nDamageDir, H::DIR_FRONT);
  EXPECT_NEAR(t.m_vDamagePoint.x, 11.0f, 1e-5f);
  EXPECT_NEAR(t.m_vDamagePoint.z, 2.0f, 1e-5f);
  EXPECT_TRUE(t.m_action.IsIn(AS::kStateDieDirectional));
  EXPECT_EQ(t.events.back(), AS::EVENT_DIE);
}

TEST_F(HumanActionTest, StepBackEndsOneTickAfterReachingZero) {
  s.m_action.StepBack(1.0f, 0.25f);
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateStepBack));
  EXPECT_EQ(s.events.back(), AS::EVENT_STEPBACK);
  // 0.125 and 0.25 are exact in binary, so two ticks leave exactly 0 and no rounding remainder.
  // The state checks the time left at the start of a tick, so it takes a third tick to end it.
  Tick(0.125f);
  Tick(0.125f);  // exactly 0 left
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateStepBack));
  EXPECT_EQ(s.m_action.m_fStepBackTime, 0.0f);
  Tick(0.125f);
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateIdle));
  EXPECT_EQ(s.m_fSpeed, 0.0f);
  EXPECT_LT(s.m_current.m_vPosition.z, 0.0f);  // it stepped backwards
}

TEST_F(HumanActionTest, MoveToRefusesNonFiniteInput) {
  const float fNan = std::nanf("");
  EXPECT_FALSE(s.m_action.MoveTo(fNan, {0.0f, 0.0f, 5.0f, 1.0f}, 0));
  EXPECT_FALSE(s.m_action.MoveTo(1.0f, {fNan, 0.0f, 5.0f, 1.0f}, 0));
  // A nonzero third argument names a script node. Here there is nowhere to look it up, so the move
  // is refused although the position and speed are valid.
  EXPECT_FALSE(s.m_action.MoveTo(1.0f, {0.0f, 0.0f, 0.0f, 1.0f}, 0x55u));  // no node registry
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateIdle));
}

TEST_F(HumanActionTest, AutoBrakeAdjustStopsNearTheGoal) {
  s.m_action.m_bAutoBrakeAdjustSpeed = true;
  ASSERT_TRUE(s.m_action.MoveTo(2.0f, {0.0f, 0.0f, 6.0f, 1.0f}, 0));
  ASSERT_TRUE(s.m_action.IsIn(AS::kStateWalk));
  bool bStopped = false;
  for (int i = 0; i < 200 && s.m_action.IsMoving(); ++i) {
    // BrakeStep takes zero velocity as stopped, so without this line the stop state would end on
    // its first tick, however fast the soldier was.
    s.m_vVelocity = {0.0f, 0.0f, s.m_fSpeed, 0.0f};
    Tick(0.05f);
    if (s.m_action.IsIn(AS::kStateStop)) {
      bStopped = true;
      EXPECT_TRUE(s.m_action.IsMoving());
      // The fitted deceleration never goes below the limit of 4, even when little distance is
      // left.
      EXPECT_GE(s.m_fBrakeDecel, 4.0f);
    }
  }
  EXPECT_TRUE(bStopped);
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateIdle));
  EXPECT_EQ(s.m_fSpeed, 0.0f);
  EXPECT_NEAR(s.m_current.m_vPosition.z, 6.0f, 1.0f);
}

TEST_F(HumanActionTest, AutomaticMotionScale) {
  s.m_action.m_afAutoMotionScale[0] = 3.0f;  // reference
  s.m_action.m_afAutoMotionScale[1] = 1.0f;  // low
  s.m_action.m_afAutoMotionScale[2] = 5.0f;  // high
  // The rate is 0.5 at the low speed, 1 at the reference and 1.5 at the high speed, and the values
  // between lie on straight lines: 2 is halfway from 1 to 3 and gives 0.75. Speeds outside the
  // range keep the end values, as 0 and 9 show.
  for (const auto& [v, rate] : {std::pair{0.0f, 0.5f}, {1.0f, 0.5f}, {2.0f, 0.75f}, {3.0f, 1.0f}, {4.0f, 1.25f},
                                {5.0f, 1.5f}, {9.0f, 1.5f}})
    EXPECT_FLOAT_EQ(s.m_action.AutoMotionRate(v), rate) << v;
  // A reference of 0 turns the scaling off, and the motion plays at its normal rate whatever the
  // speed.
  s.m_action.m_afAutoMotionScale[0] = 0.0f;
  EXPECT_FLOAT_EQ(s.m_action.AutoMotionRate(4.0f), 1.0f);
}

TEST_F(HumanActionTest, BrakeWindowOpensAboveTheLowSpeed) {
  // The window runs from 2 up to 6. A speed of 1 leaves it closed, 4 lies halfway and gives a
  // factor of 0.5, and 9 is beyond the top and gives the full 1.
  s.m_action.SetBrakeMotion("stop", 6.0f, 2.0f, 0.5f, false);
  EXPECT_STREQ(s.m_action.m_szBrakeMotion, "stop");
  s.m_fSpeed = 1.0f;
  s.m_action.UpdateBrakeWindow();
  EXPECT_FALSE(s.m_action.m_bBrakeReady);
  s.m_fSpeed = 4.0f;
  s.m_action.UpdateBrakeWindow();
  EXPECT_TRUE(s.m_action.m_bBrakeReady);
  EXPECT_FLOAT_EQ(s.m_action.m_fBrakeFactor, 0.5f);
  s.m_fSpeed = 9.0f;
  s.m_action.UpdateBrakeWindow();
  EXPECT_FLOAT_EQ(s.m_action.m_fBrakeFactor, 1.0f);
  s.m_action.SetBrakeMotion("", 0.0f, 0.0f, 1.0f, false);
  EXPECT_STREQ(s.m_action.m_szBrakeMotion, "");
  EXPECT_FALSE(s.m_action.m_bBrakeReady);
}

TEST_F(HumanActionTest, OneshotBrakeStartsInsideItsTravelAndClearsOnExit) {
  s.m_action.MoveTo(3.0f, {0.0f, 0.0f, 10.0f, 1.0f}, 0);
  ASSERT_TRUE(s.m_action.IsIn(AS::kStateRun));
  s.m_action.SetOneshotBrakeMotion("halt", 0.2f);
  // Written after SetOneshotBrakeMotion so that the call cannot replace it. Braking starts once
  // the distance to the goal is within this travel: 10 m is too far, and after the jump to z = 7
  // the remaining 3 m are inside the 4.
  s.m_action.m_fOneshotBrakeTravel = 4.0f;  // no motion library to measure it
  Tick();
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateRun));  // 10 m away
  s.m_current.m_vPosition.z = 7.0f;
  s.m_next.Assign(s.m_current);
  Tick();
  ASSERT_TRUE(s.m_action.IsIn(AS::kStateBrake));
  EXPECT_EQ(s.events.back(), AS::EVENT_BRAKE);
  EXPECT_TRUE(s.m_action.IsMoving());
  Tick();  // nothing plays: the brake motion is done at once
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateIdle));
  // The brake motion serves one stop. Leaving the state clears its name and flag, so the next move
  // does not brake with it unless it is set again.
  EXPECT_FALSE(s.m_action.m_bOneshotBrakeSet);
  EXPECT_STREQ(s.m_action.m_szOneshotBrake, "");
  EXPECT_EQ(s.m_fSpeed, 0.0f);
}

TEST_F(HumanActionTest, FootstepOnASlopeAndBack) {
  s.m_action.m_fFootstepMoveSpeed = 1.5f;
  s.m_action.MoveTo(3.0f, {0.0f, 0.0f, 50.0f, 1.0f}, 0);
  ASSERT_TRUE(s.m_action.IsIn(AS::kStateRun));
  // 0.6 radians is about 34.4 degrees.
  s.m_current.RotateX(0.6f);  // above 30 degrees
  s.m_next.Assign(s.m_current);
  Tick();
  ASSERT_TRUE(s.m_action.IsIn(AS::kStateFootstep));
  // The speed at the moment of entry, which is still building up towards 3. It is kept because the
  // footstep state forces the speed to 1.5, and it has to come back unchanged on level ground.
  const float fSpeed = s.m_action.m_fFootSavedSpeed;
  EXPECT_GT(fSpeed, 0.0f);
  EXPECT_EQ(s.events.back(), AS::EVENT_FOOTSTEP);
  Tick();
  EXPECT_FLOAT_EQ(s.m_fSpeed, 1.5f);
  s.m_current.m_mtxRotation.SetIdentity();
  s.m_next.Assign(s.m_current);
  Tick();
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateRun));
  EXPECT_FLOAT_EQ(s.m_fSpeed, fSpeed);
  EXPECT_FLOAT_EQ(s.m_fTargetSpeed, 3.0f);
}

TEST_F(HumanActionTest, BlendToNodeThenFalls) {
  COrv7ScriptNode node;
  node.m_vPosition = {2.0f, 0.0f, 4.0f, 1.0f};
  node.m_vRotation = {0.0f, 90.0f, 0.0f, 0.0f};
  // The node must be set before the state is entered, since Enter reads the goal pose from it.
  s.m_action.m_pDeathNode = &node;
  s.m_action.Enter(AS::kStateBlendToNode);
  node.m_vPosition = {99.0f, 0.0f, 99.0f, 1.0f};  // the blend took the node's place on entry
  // The blend lasts 0.1 s, so this tick is half of it: halfway from the origin to (2, 4) is (1,
  // 2). The second tick completes it and goes straight on into the fall.
  Tick(0.05f);
  EXPECT_NEAR(s.m_current.m_vPosition.x, 1.0f, 1e-5f);
  EXPECT_NEAR(s.m_current.m_vPosition.z, 2.0f, 1e-5f);
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateBlendToNode));
  Tick(0.05f);
  EXPECT_NEAR(s.m_current.m_vPosition.x, 2.0f, 1e-5f);
  EXPECT_NEAR(s.m_current.m_mtxRotation.row[2].x, 1.0f, 1e-4f);  // faces the node's heading
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateFall));
  EXPECT_EQ(s.events.back(), AS::EVENT_FALL);
}

TEST_F(HumanActionTest, FallAndLabelingStartTheOrderPhysics) {
  s.m_pOrderDriver = new COrv7HumanOrderDriver(&s);
  COrv7Obj_Physics* pPhysics = s.GetPhysics();
  ASSERT_NE(pPhysics, nullptr);
  // The hit comes from +Z, so the fall pushes the body along -Z at 3 while lifting it at 2.
  s.RecordDamage({0.0f, 0.0f, 1.0f, 1.0f}, H::DAMAGE_SMG, H::DYING_FALL);
  s.m_action.Enter(AS::kStateFall);
  EXPECT_EQ(pPhysics->GetType(), COrv7Obj_Physics::kFalling);
  EXPECT_FLOAT_EQ(pPhysics->m_vVelocity.z, -3.0f);  // away from the hit
  EXPECT_FLOAT_EQ(pPhysics->m_vVelocity.y, 2.0f);
  EXPECT_FLOAT_EQ(pPhysics->m_fDropLength, 1.0f);

  s.m_action.EnterLabeling();
  EXPECT_EQ(s.events.back(), AS::EVENT_LABELING);
  EXPECT_EQ(pPhysics->GetType(), COrv7Obj_Physics::kLabeling);
  EXPECT_FLOAT_EQ(pPhysics->m_vVelocity.y, -5.0f);
  Tick();
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateLabeling));
  // Tick does not step the physics, so the touchdown is set by hand. The labeling state watches
  // this type and goes to landing once it is kStanding.
  pPhysics->SetType(COrv7Obj_Physics::kStanding);  // touched down
  Tick();
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateLanding));
  EXPECT_EQ(s.events.back(), AS::EVENT_LANDING);
  Tick();  // no "Latent" task runs
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateIdle));
}

TEST_F(HumanActionTest, OrderMoveWalksToThePointThenIdles) {
  ASSERT_TRUE(s.m_action.OrderMoveTo(2.0f, {0.0f, 0.0f, 3.0f, 1.0f}, 0));
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateOrderMove));
  // An order reports a run even at 2.0, a speed at which MoveTo would choose the walk.
  EXPECT_EQ(s.events.back(), AS::EVENT_RUN);
  // A second order during the move must replace the goal without entering the state again, which
  // would send its event twice.
  const int32_t nChanges = s.m_action.m_nStateChanges;
  s.m_action.OrderMoveTo(2.0f, {0.0f, 0.0f, 4.0f, 1.0f}, 0);  // only retargets
  EXPECT_EQ(s.m_action.m_nStateChanges, nChanges);
  for (int i = 0; i < 100 && s.m_action.IsIn(AS::kStateOrderMove); ++i) {
    s.m_vVelocity = {0.0f, 0.0f, s.m_fSpeed, 0.0f};
    Tick();
  }
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateIdle));
  EXPECT_NEAR(s.m_current.m_vPosition.z, 4.0f, 2.0f);
  EXPECT_FALSE(s.m_action.OrderMoveTo(std::nanf(""), {0.0f, 0.0f, 4.0f, 1.0f}, 0));
}

// An order's route search takes the name of the soldier's unit as its tag: it starts from that
// unit's node, not from another unit's nearer one.
TEST_F(HumanActionTest, TheOrderRouteTagIsTheNameOfTheSoldiersUnit) {
  EXPECT_EQ(s.m_action.UnitNodeTag(), 0u);  // no unit
  const NameHash uColumn = CalcCrc32("column");
  // An empty record with nothing but the name hash in it. The hash is copied in as bytes because a
  // byte buffer gives no promise about alignment at that offset.
  std::vector<uint8_t> record(kUnitRecordBytes, 0);
  std::memcpy(record.data() + COrv7Unit::kNameOffset, &uColumn, sizeof uColumn);
  COrv7Unit unit;
  unit.SetRecord(record.data(), record.size());
  COrv7UnitManager::GetInstance().SetUnit(5, &unit);
  const int32_t nUnitBefore = s.m_nUnitId;
  s.m_nUnitId = 5;
  EXPECT_EQ(s.m_action.UnitNodeTag(), uColumn);
  COrv7ScriptNodeRegistry registry;
  // The tag applies to the nodes added after it. The node of the other unit is ten times nearer, 5
  // against 50, so a search that ignored the tag would return sam_pit.
  registry.SetUnitTag(uColumn);
  registry.AddNode("column_road", 0.0f, 0.0f, 50.0f, 0.0f);
  registry.SetUnitTag(CalcCrc32("sam_site"));
  registry.AddNode("sam_pit", 0.0f, 0.0f, 5.0f, 0.0f);
  registry.SetUnitTag(0);
  const COrv7ScriptPathWalker walker(&registry);
  const COrv7ScriptNode* pNode = walker.FindNearestNode({0.0f, 0.0f, 0.0f, 1.0f}, s.m_action.UnitNodeTag());
  ASSERT_NE(pNode, nullptr);
  EXPECT_STREQ(pNode->m_szName, "column_road");
  unit.SetRecord(nullptr, 0);  // a unit without a record has no name
  EXPECT_EQ(s.m_action.UnitNodeTag(), 0u);
  // The unit manager outlives this test and the unit does not, so the slot has to be emptied.
  COrv7UnitManager::GetInstance().SetUnit(5, nullptr);
  s.m_nUnitId = nUnitBefore;
}

TEST_F(HumanActionTest, OrderDrivenSoldierStepsItsPhysicsInTheMovement) {
  s.UpdateMovement(0.1f);  // no order driver: nothing to step
  s.m_pOrderDriver = new COrv7HumanOrderDriver(&s);
  COrv7Obj_Physics* pPhysics = s.GetPhysics();
  ASSERT_EQ(pPhysics, s.m_orderControl.m_pPhysics);
  pPhysics->SetType(COrv7Obj_Physics::kFalling);
  pPhysics->Launch({0.0f, 0.0f, 0.0f, 0.0f}, 1.0f);
  s.UpdateMovement(0.5f);
  // Half a second of gravity from rest: -9.8 * 0.5 = -4.9. The physics was stepped once, by
  // UpdateMovement.
  EXPECT_FLOAT_EQ(pPhysics->m_vVelocity.y, -4.9f);
}

class GroundGunner : public COrv7ObjBase {
public:
  GroundGunner() { m_nKind = kObjKindGunnerGround; }
  void SetGroundParamB(float f) override { fYaw = f; }
  void SetGroundParamC(float f) override { fPitch = f; }
  void UpdateBonePose(float) override { ++nPoses; }
  // Both start at a value the aiming would not give here, so a yaw of 0 proves that the setter was
  // called.
  float fYaw = -9.0f, fPitch = -9.0f;
  int32_t nPoses = 0;
};

TEST_F(HumanActionTest, RidingTheGunTurretAimsTheVehicle) {
  GroundGunner vehicle;
  vehicle.m_current.m_mtxRotation.SetIdentity();
  vehicle.m_next.Assign(vehicle.m_current);
  vehicle.m_current.m_vPosition = vehicle.m_next.m_vPosition = {5.0f, 0.0f, 5.0f, 1.0f};
  ASSERT_EQ(m->RegisterObj(&vehicle, 6), 6);
  s.m_action.AttachToVehicle(&vehicle);
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateVehicle));
  EXPECT_EQ(s.events.back(), AS::EVENT_GUNTURRET);
  EXPECT_EQ(s.m_bInVehicle, 1);
  // No seat point on a vehicle without a model: the seat is the vehicle's position, 0.7 behind.
  EXPECT_NEAR(s.m_current.m_vPosition.z, 4.3f, 1e-5f);
  EXPECT_EQ(vehicle.nPoses, 0);  // no target yet
  COrv7ObjBase target;
  // The centre has the same x as the vehicle at 5 and lies 95 further along +Z and well above it.
  // So the yaw inside the vehicle is 0 and the pitch is positive.
  target.m_model.m_vCentre = {5.0f, 11.8f, 100.0f, 1.0f};
  target.m_model.UpdateWorldCentres(target.m_current);  // its model centre in the world (it stands at the origin)
  ASSERT_EQ(m->RegisterObj(&target, 7), 7);
  s.m_target.SetFromObject(&target);
  // The aiming happens in the movement update, not in the action tick: the target was set before,
  // and the vehicle's pose is updated once, by this call.
  s.UpdateMovement(0.1f);
  EXPECT_NEAR(vehicle.fYaw, 0.0f, 1e-5f);  // straight ahead in the vehicle
  EXPECT_GT(vehicle.fPitch, 0.0f);
  EXPECT_EQ(vehicle.nPoses, 1);
  s.m_target.Clear();
  m->UnregisterObj(&target, 7);
  m->UnregisterObj(&vehicle, 6);
}

TEST_F(HumanActionTest, AttachFollowsTheParentAtItsOffset) {
  COrv7ObjBase parent;
  parent.m_current.m_mtxRotation = COrv7ObjGround::YawRows(std::numbers::pi_v<float> * 0.5f);
  parent.m_current.m_vPosition = {10.0f, 0.0f, 0.0f, 1.0f};
  parent.m_next.Assign(parent.m_current);
  ASSERT_EQ(m->RegisterObj(&parent, 6), 6);
  // The offset is given in the parent's space. The parent is turned a quarter, so 2 forward
  // becomes 2 along +X: 10 + 2 = 12.
  s.m_action.Attach(&parent, {0.0f, 1.0f, 2.0f, 0.0f}, 0.0f);
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateAttached));
  EXPECT_NEAR(s.m_current.m_vPosition.x, 12.0f, 1e-5f);  // 2 along the parent's forward (+X)
  EXPECT_NEAR(s.m_current.m_vPosition.y, 1.0f, 1e-5f);
  // Moves the parent's next pose and leaves its current one. The soldier follows the next pose, 20
  // + 2 = 22, and so does not lag a frame behind.
  parent.m_next.m_vPosition.x = 20.0f;
  s.UpdateMovement(0.1f);
  EXPECT_NEAR(s.m_next.m_vPosition.x, 22.0f, 1e-5f);
  s.m_action.Attach(&s, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f);  // never to itself
  EXPECT_TRUE(s.m_action.IsIn(AS::kStateAttached));
  m->UnregisterObj(&parent, 6);
}

}  // namespace

namespace {

// These are globals because the lookups below are lambdas without captures, stored as plain
// functions. ~0u means that no item was asked for.
uint32_t g_uMissionItem = ~0u;
uint32_t g_uHangarItem = ~0u;

// The soldier's blend tree thins the pose of a soldier whose actor is not drawn (its culled flag):
// with the mission's control it evaluates on one frame in eight, the frame of the mission control's
// counter that matches the soldier's slot; a drawn soldier evaluates every frame.
TEST(ObjHumanMotionSetTest, AnUndrawnSoldiersPoseIsEvaluatedOnTheMissionFrameOfItsSlot) {
  // Remembered so that the manager is deleted at the end only if there was none before.
  const bool bHadManager = g_pMissionManager != nullptr;
  COrv7MissionManager* pManager = CreateMissionManager();
  COrv7MissionControl control;
  pManager->m_state.m_pMissionControl = &control;
  for (const bool bCulled : {true, false}) {
    COrv7ObjHuman h;
    h.m_nObjId = 13;
    COrv7Actor actor;
    actor.m_uFlags = bCulled ? COrv7Actor::kCulled : 0u;
    h.CreateScriptParts();
    ASSERT_NE(h.m_pSoldierRoot, nullptr);
    h.m_model.m_pActor = &actor;
    // Used up here, otherwise frame 0 would be evaluated as well and spoil the count for the
    // culled soldier.
    h.m_pSoldierRoot->CanSkipEvaluate();  // the first evaluation always runs
    std::vector<int32_t> evaluated;
    for (control.m_nFrameCounter = 0; control.m_nFrameCounter < 16; ++control.m_nFrameCounter)
      if (!h.m_pSoldierRoot->CanSkipEvaluate()) evaluated.push_back(control.m_nFrameCounter);
    EXPECT_EQ(evaluated.size(), bCulled ? 2u : 16u);
    // Slot 13 leaves 5 when divided by 8, so in 16 frames the matches are 5 and 5 + 8 = 13.
    if (bCulled) EXPECT_EQ(evaluated, (std::vector<int32_t>{5, 13}));
    // The actor is declared after h and so is destroyed first. The pointer is cleared while it is
    // still valid.
    h.m_model.m_pActor = nullptr;
    h.ReleaseScriptParts();
  }
  pManager->m_state.m_pMissionControl = nullptr;
  if (!bHadManager) DeleteMissionManager();
}

// The soldier motion set comes from the mission package in missions and from the hangar package
// outside them.
TEST(ObjHumanMotionSetTest, MissionOrHangarPackageGivesTheMotionSet) {
  g_uMissionItem = g_uHangarItem = ~0u;  // nothing asked yet in this run
  const MissionItemFinder pfnMission = MissionItemLookup(), pfnHangar = HangarItemLookup();
  // Both lookups note the item number and then report nothing found. The soldier still has to
  // build his script parts without a motion set.
  MissionItemLookup() = [](uint32_t u, size_t* n) -> void* { g_uMissionItem = u; *n = 0; return nullptr; };
  HangarItemLookup() = [](uint32_t u, size_t* n) -> void* { g_uHangarItem = u; *n = 0; return nullptr; };
  {
    COrv7ObjHuman h;
    h.CreateScriptParts();
    EXPECT_TRUE(h.HasScriptParts());
    h.ReleaseScriptParts();
  }
  EXPECT_EQ(g_uHangarItem, 2u);
  EXPECT_EQ(g_uMissionItem, ~0u);
  COrv7MissionManager mission;
  g_pMissionManager = &mission;
  {
    COrv7ObjHuman h;
    h.CreateScriptParts();
    h.ReleaseScriptParts();
  }
  // The manager is a local object, so the global pointer is cleared before it goes out of scope.
  g_pMissionManager = nullptr;
  EXPECT_EQ(g_uMissionItem, 26u);
  MissionItemLookup() = pfnMission;
  HangarItemLookup() = pfnHangar;
}

}  // namespace
