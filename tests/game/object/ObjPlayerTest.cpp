/*
 * Exercises the player object through a subclass with stubbed controls: input locks, mission end
 * codes, reset, checkpoints, transform commits, effects and targeting. The checkpoint tests share
 * a fixture that saves a record and then drains the player, so a restored value can be told from a
 * leftover one. Settings, play mode, difficulty, the effect bridge, the last sound request and the
 * current object manager are global state that outlives a test. Tests that depend on them set them
 * first, compare against a count taken beforehand, or put them back at the end.
 */
#include "game/object/ObjPlayer.h"

#include <gtest/gtest.h>

#include "engine/model/Actor.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "game/mission/PlayRecord.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "save/SettingParamList.h"
#include "sound/SoundCue.h"
#include "fakes/EquipmentSlotFake.h"
#include "fakes/ObjEffectBridgeFake.h"

namespace {

using ORV::COrv7ObjPlayer;

// The overrides do nothing, so vectors and locators passed to them stay unwritten and no test can
// read a control result from them.
class TestPlayer : public COrv7ObjPlayer {
public:
  void SetStandardControl(bool) override {}
  bool IsStandardControl() override { return true; }
  void GetControlVector(zylib::Vector4*) override {}
  void GetForwardAxis(zylib::Vector4*) override {}
  void GetAimLocator(zylib::CZyLocator*, int32_t, int32_t) override {}
  void SetEngineValue(float) override {}
  void SetGearDown(bool) override {}
  void ResetFlightEngine() override {}
};

TEST(ObjPlayerTest, ConstructionState) {
  TestPlayer p;
  EXPECT_EQ(p.GetKind(), ORV::kObjKindPlayer);
  EXPECT_EQ(p.m_uInputLock, 0u);
  EXPECT_EQ(p.m_nControlsEnabled, 1);
  EXPECT_EQ(p.m_nControlScheme, 2);
  EXPECT_EQ(p.m_startLocator.GetPosition().w, 1.0f);
  EXPECT_TRUE(p.IsPlayer());
  EXPECT_EQ(COrv7ObjPlayer::From(&p), &p);
  ORV::COrv7ObjBase other;
  EXPECT_EQ(COrv7ObjPlayer::From(&other), nullptr);
  EXPECT_EQ(COrv7ObjPlayer::From(nullptr), nullptr);
}

TEST(ObjPlayerTest, UnlockClearsWhatTheSameLockSet) {
  TestPlayer p;
  // The second argument accounts for bits 0x0E: with it the lock is 0x4F, and without it, in the
  // next block, 0x41.
  p.LockInput(false, true, true);
  EXPECT_EQ(p.m_uInputLock, 0x4Fu);
  p.UnlockInput(false, true, true);
  EXPECT_EQ(p.m_uInputLock, 0u);

  p.LockInput(false, false, true);
  EXPECT_EQ(p.m_uInputLock, 0x41u);
  // The throttle bit is raised by hand, outside the 0x41 that these arguments lock. Unlocking must
  // remove just that mask; zeroing the whole word would lose the throttle lock.
  p.m_uInputLock |= COrv7ObjPlayer::kLockThrottle;
  p.UnlockInput(false, false, true);
  EXPECT_EQ(p.m_uInputLock, COrv7ObjPlayer::kLockThrottle);  // bits no lock set stay
}

TEST(ObjPlayerTest, MissionEndCodes) {
  struct Case {
    int32_t nCode;
    uint32_t uLock;
    bool bDead;
  };
  // Codes 5, 9 and 12 lock the low four bits. Codes 14 and 16 add 0x10, while 15 and 17 add 0x20
  // instead and also kill the player. Other codes, including 13 between two valid ones and the
  // negative one, leave the player untouched.
  const Case cases[] = {{5, 0x0F, false},  {9, 0x0F, false},  {12, 0x0F, false}, {14, 0x1F, false},
                        {16, 0x1F, false}, {15, 0x2F, true},  {17, 0x2F, true},  {0, 0, false},
                        {13, 0, false},    {-1, 0, false}};
  for (const Case& c : cases) {
    // A new player for each code keeps lock bits or a death from the previous case out of this
    // one.
    TestPlayer p;
    p.OnMissionEnd(c.nCode);
    EXPECT_EQ(p.m_uInputLock, c.uLock) << c.nCode;
    EXPECT_EQ(p.m_life.IsDead(), c.bDead) << c.nCode;
    if (c.bDead) EXPECT_EQ(p.m_life.m_uFlags & COrv7ObjPlayer::kSelfDestructCause, 2107400u);
  }
}

TEST(ObjPlayerTest, ResetClearsTheWordsAndBindsThePartAnimationOnce) {
  TestPlayer p;
  ORV::COrv7Actor actor;
  // Starts at a mode other than the expected 0, so the check after the reset proves that the mode
  // was written.
  actor.m_nDisplayMode = 2;
  p.m_model.m_pActor = &actor;
  GetCurrentSettingParamList().Clear();
  p.m_uInputLock = 0x7FF;
  p.m_nControlsEnabled = 0;
  p.m_nKillCount = 4;
  p.m_fBothYawTime = 1.0f;
  p.m_anControlRecord[5] = 9;
  p.Reset();
  EXPECT_EQ(p.m_bResetDone, 1);
  // The first reset may bind more than once, so its count serves as the baseline for the later
  // comparisons.
  const int32_t nBinds = p.m_partAnimation.m_nBinds;
  EXPECT_GE(nBinds, 1);
  EXPECT_EQ(p.m_uInputLock, 0u);
  EXPECT_EQ(p.m_nControlsEnabled, 1);
  EXPECT_EQ(p.m_nKillCount, 0);
  EXPECT_EQ(p.m_fBothYawTime, 0.0f);
  EXPECT_EQ(p.m_anControlRecord[0], -1);
  EXPECT_EQ(p.m_anControlRecord[1], -1);
  EXPECT_EQ(p.m_anControlRecord[5], 0);
  // Setting 900 absent: display mode 0.
  EXPECT_EQ(actor.m_nDisplayMode, 0);

  // The second reset re-binds only through the display-mode step, not the first-reset binding.
  p.Reset();
  EXPECT_EQ(p.m_partAnimation.m_nBinds, nBinds + 1);
  p.m_model.m_pActor = nullptr;
  p.Reset();
  EXPECT_EQ(p.m_partAnimation.m_nBinds, nBinds + 1);  // no actor: no binding at all
}

TEST(ObjPlayerTest, DisplayModeFromParameterAndSetting) {
  struct Case {
    int32_t nParam0;
    int32_t nSetting;
    int32_t nMode;
  };
  // With a parameter of 0 or 4 the settings 1 and 2 pass through, and an absent, negative or
  // larger setting falls back to 0. Parameter 5 forces 0 whatever the setting says.
  const Case cases[] = {{0, COrv7SettingParamList::kAbsent, 0}, {0, 1, 1}, {0, 2, 2}, {0, 3, 0},
                        {0, -1, 0},  {5, 1, 0}, {5, 2, 0}, {4, 2, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(COrv7ObjPlayer::ChooseDisplayMode(c.nParam0, c.nSetting), c.nMode) << c.nParam0 << " " << c.nSetting;
  }

  TestPlayer p;
  ORV::COrv7Actor actor;
  p.m_model.m_pActor = &actor;
  GetCurrentSettingParamList().Clear();
  ASSERT_TRUE(GetCurrentSettingParamList().SetValue(COrv7ObjPlayer::kSettingDisplayMode, 2));
  p.Reset();
  EXPECT_EQ(actor.m_nDisplayMode, 2);
  GetCurrentSettingParamList().Clear();
}

int32_t Ammo(const COrv7ObjEquipment& slot) { return static_cast<int32_t>(slot.GetRemainingAmmo()); }

// The record is taken at 80 hit points with ammunition 40, 12 and 3, after which the player drops
// to 10 hit points and empty slots. A test can then see from each value whether it came back from
// the record.
class CheckpointTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::Set(true, true, false);
    gun.m_nWeaponType = 0;
    special.m_nWeaponType = 7;
    special.SetCount(3);
    third.SetCount(40);
    fourth.SetCount(12);
    p.m_weapons.m_pGun = &gun;
    p.m_weapons.m_pSpecial = &special;
    p.m_weapons.m_pMissile = &third;
    p.m_weapons.m_pFlare = &fourth;
    p.m_life.m_fHitPoints = 80.0f;
    // Must run before the values below are lowered, or the record would hold the drained state.
    p.SaveCheckpointState(&rec);
    p.m_life.m_fHitPoints = 10.0f;
    special.SetCount(0);
    third.SetCount(0);
    fourth.SetCount(0);
  }
  void TearDown() override {
    // Difficulty and play mode are global, so they are put back for the tests that run later.
    COrv7PlayRecord::SetDifficulty(1);
    COrv7PlayMode::Set(true, true, false);
  }
  TestPlayer p;
  // The missile slot is the third, the flare slot the fourth.
  CEquipmentSlotFake gun, special, third, fourth;
  COrv7ObjPlayer::CheckpointRecord rec{};
};

TEST_F(CheckpointTest, RecordHoldsHitPointsThenThirdFourthAndSpecial) {
  EXPECT_EQ(rec.fHitPoints, 80.0f);
  // The order in the record differs from the order of the slots in the weapon set: missile, flare,
  // then special.
  EXPECT_EQ(rec.anAmmo[0], 40);
  EXPECT_EQ(rec.anAmmo[1], 12);
  EXPECT_EQ(rec.anAmmo[2], 3);
  TestPlayer bare;
  // Filled with fives so that the zeros below prove that saving writes an entry even for a slot
  // that does not exist.
  COrv7ObjPlayer::CheckpointRecord r{1.0f, {5, 5, 5}};
  bare.SaveCheckpointState(&r);
  EXPECT_EQ(r.anAmmo[0], 0);
  EXPECT_EQ(r.anAmmo[1], 0);
  EXPECT_EQ(r.anAmmo[2], 0);
  bare.RestoreCheckpointState(rec);  // missing slots are skipped
}

TEST_F(CheckpointTest, DifficultyDecidesWhatComesBack) {
  struct Case {
    int32_t nDifficulty;
    float fHp;
    int32_t nAmmo;
  };
  // Difficulty 0 and 4 restore nothing, 1 restores ammunition only, and 2 and 3 restore hit points
  // as well.
  const Case cases[] = {{0, 10.0f, 0}, {1, 10.0f, 40}, {2, 80.0f, 40}, {3, 80.0f, 40}, {4, 10.0f, 0}};
  for (const Case& c : cases) {
    // Drains the player again before each case. Otherwise the 80 hit points restored at difficulty
    // 3 would still be there at difficulty 4, where 10 is expected.
    SetUp();
    COrv7PlayRecord::SetDifficulty(c.nDifficulty);
    p.RestoreCheckpointState(rec);
    EXPECT_EQ(p.m_life.m_fHitPoints, c.fHp) << c.nDifficulty;
    EXPECT_EQ(Ammo(third), c.nAmmo) << c.nDifficulty;
  }
}

TEST_F(CheckpointTest, OnlineMissionRulesRestoreAmmunitionOnly) {
  COrv7PlayMode::Set(true, true, true);
  // Difficulty 0 restores nothing under the normal rules, so the ammunition coming back below is
  // due to the third mode flag alone.
  COrv7PlayRecord::SetDifficulty(0);
  p.RestoreCheckpointState(rec);
  EXPECT_EQ(p.m_life.m_fHitPoints, 10.0f);
  EXPECT_EQ(Ammo(third), 40);
  EXPECT_EQ(Ammo(fourth), 12);
  EXPECT_EQ(Ammo(special), 3);
}

TEST_F(CheckpointTest, SpecialSlotWithoutWeaponTypeIsSkipped) {
  // The record still holds 3 for this slot, yet its count stays 0, while the flare slot next to it
  // gets its 12 back.
  special.m_nWeaponType = -1;
  COrv7PlayRecord::SetDifficulty(2);
  p.RestoreCheckpointState(rec);
  EXPECT_EQ(Ammo(special), 0);
  EXPECT_EQ(Ammo(fourth), 12);
}

TEST(ObjPlayerTest, ControlHoldAndModelVisibility) {
  TestPlayer p;
  p.SetControlHold(false);
  EXPECT_FALSE(p.HasState(COrv7ObjPlayer::kControlHold));
  p.SetControlHold(true);
  EXPECT_TRUE(p.HasState(COrv7ObjPlayer::kControlHold));
  p.ClearControlHold(true);
  EXPECT_FALSE(p.HasState(COrv7ObjPlayer::kControlHold));

  p.SetModelVisible(false, true);
  EXPECT_EQ(p.m_bHidden, 1);
  EXPECT_TRUE(p.m_partAnimation.GetFlag(4));
  EXPECT_TRUE(p.m_partAnimation.GetFlag(9));
  p.SetModelVisible(true, false);
  EXPECT_EQ(p.m_bHidden, 0);
  EXPECT_FALSE(p.m_partAnimation.GetFlag(4));
  EXPECT_FALSE(p.m_partAnimation.GetFlag(9));
}

TEST(ObjPlayerTest, CommitStartTransformCopiesTheNextTransform) {
  TestPlayer p;
  // Only the next transform is filled in; the commit has to carry it to both the engine's locator
  // and the current position.
  p.m_next.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  p.m_next.GetMatrix().SetIdentity();
  p.CallCommitStartTransform();
  EXPECT_EQ(p.GetEngineLocatorB()->GetPosition().x, 1.0f);
  EXPECT_EQ(p.GetEngineLocatorB()->GetPosition().z, 3.0f);
  EXPECT_EQ(p.GetEngineLocatorB()->GetMatrix().row[0].x, 1.0f);
  EXPECT_EQ(p.GetPosition().y, 2.0f);
}

// A commit with the velocity reset saves the player's pose; a plain commit leaves it.
TEST(ObjPlayerTest, ACommitWithTheVelocityResetSavesThePlayersPose) {
  TestPlayer p;
  p.m_next.GetMatrix().SetIdentity();
  // An x of 70000 lies beyond the limit of 65536, which shows that the pose is saved after
  // clamping and not from the raw next transform.
  p.m_next.m_vPosition = {70000.0f, 5.0f, -6.0f, 1.0f};
  p.CallCommitStartTransform();
  EXPECT_EQ(p.m_savedPose.GetPosition().x, 65536.0f);  // the committed, clamped pose
  EXPECT_EQ(p.m_savedPose.GetPosition().y, 5.0f);
  EXPECT_EQ(p.m_savedPose.GetMatrix().row[2].z, 1.0f);
  p.m_attribute.m_uFlags |= ORV::COrv7Obj_Attribute::kListed;
  p.m_next.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  // Without the velocity reset the object moves to x 1 while the saved pose keeps 65536.
  p.UpdateTransform(false);
  EXPECT_EQ(p.GetPosition().x, 1.0f);
  EXPECT_EQ(p.m_savedPose.GetPosition().x, 65536.0f);
  p.UpdateTransform(true);
  EXPECT_EQ(p.m_savedPose.GetPosition().z, 3.0f);
  // Another object has no saved pose.
  ORV::COrv7ObjBase other;
  EXPECT_EQ(other.GetSavedPose(), nullptr);
}

}  // namespace

TEST(ObjPlayerTest, ThePlayerRunsItsEffectsThroughAPlayerEffect) {
  TestPlayer p;
  ASSERT_NE(p.m_effect.m_pPlayerEffect, nullptr);
  EXPECT_EQ(p.m_effect.m_pPlayerEffect->m_pOwner, &p);
  // Other objects have none.
  ORV::COrv7ObjBase other;
  EXPECT_EQ(other.m_effect.m_pPlayerEffect, nullptr);
}

TEST(ObjPlayerTest, SelfDestructStartsItsEffectAndPlaysItsCueAtTheAircraft) {
  TestPlayer p;
  p.m_effect.SetOwner(&p);
  p.m_effect.CreatePlayerEffect(&p);
  ASSERT_NE(p.m_effect.m_pPlayerEffect, nullptr);
  p.m_current.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  // The request counter is shared by all tests in the process, so only the difference from this
  // value means anything.
  const int32_t nBefore = COrv7SoundCue::LastRequest().nCount;
  ORV::CObjEffectBridgeFake bridge;
  ORV::SetObjEffectBridge(&bridge);
  p.SelfDestruct();
  // The bridge is a local object, so the global pointer to it is removed before it goes out of
  // scope. The second self-destruct below runs without a bridge.
  ORV::SetObjEffectBridge(nullptr);
  EXPECT_TRUE(bridge.Started(85));
  EXPECT_NE(p.m_effect.m_pPlayerEffect->m_nEffect85, -1);
  const COrv7SoundCue::Request& r = COrv7SoundCue::LastRequest();
  EXPECT_EQ(r.nCount, nBefore + 1);
  EXPECT_EQ(r.nBank, 1);
  EXPECT_EQ(r.nCue, 57);
  EXPECT_EQ(r.nPriority, 0x7FFF);
  EXPECT_EQ(r.afPosition[2], 3.0f);

  // Not an aircraft: no cue.
  TestPlayer other;
  other.m_nCategory = 5;
  other.SelfDestruct();
  EXPECT_EQ(COrv7SoundCue::LastRequest().nCount, nBefore + 1);
}

TEST(ObjPlayerTest, TargetIsTheLockOnsTarget) {
  TestPlayer p;
  ORV::COrv7ObjManager manager;
  ORV::SetCurrentObjManager(&manager);
  ORV::COrv7ObjBase other;
  // SetTargetBySlot receives only an id, so the object has to be registered with the current
  // manager before it can be found.
  const int32_t nId = manager.RegisterObj(&other, ORV::kObjIdAnyFree);
  ASSERT_GE(nId, 0);
  p.SetTargetBySlot(nId);
  EXPECT_EQ(p.GetTarget(), &other);
  EXPECT_EQ(p.m_lockon.m_target.Get(), &other);
  p.SetTarget(nullptr);
  EXPECT_EQ(p.GetTarget(), nullptr);
  // Unregistered while both objects still exist; the global manager pointer is cleared next,
  // before the local manager is destroyed.
  manager.UnregisterObj(&other, nId);
  ORV::SetCurrentObjManager(nullptr);
}
