/*
 * Fires a two-rail missile slot in small time steps and checks launch requests, ammunition and
 * reload timers against a fake world. For the local player a press turns the weapon state active
 * and the missile leaves a frame later; for another owner it leaves in the frame of the press.
 * That is why many tests step one pressed and one released frame. Frames of zero length keep
 * reload time out of the result.
 */
#include <gtest/gtest.h>

#include "fakes/EquipmentFake.h"
#include "game/arms/ObjEquipmentMissile.h"
#include "game/object/core/ObjBase.h"

using namespace ORV;

namespace {

// Lock and locked target come from one pointer, so they cannot disagree. The reload time of 2 s is
// the base of the timer values in the tests.
class MissileWorld : public CEquipmentWorldFake {
public:
  bool HasLock(const COrv7ObjBase*) override { return pTarget != nullptr; }
  COrv7ObjBase* GetLockedTarget(const COrv7ObjBase*) override { return pTarget; }
  float GetMissileReloadTime(int32_t, const COrv7ObjBase*) override { return 2.0f; }
  bool IsFastReload() override { return bFast; }
  COrv7ObjBase* pTarget = nullptr;
  bool bFast = false;
};

class ObjEquipmentMissileTest : public ::testing::Test {
protected:
  void SetUp() override { world.pLocalPlayer = &owner; }
  static void Frame(COrv7ObjEquipment& slot, bool bPressed, float fDelta) {
    slot.ClearFireFlags();
    slot.m_bFirePressed = bPressed ? 1 : 0;
    slot.m_bFireHeld = bPressed ? 1 : 0;
    slot.Tick(fDelta);
  }
  MissileWorld world;
  COrv7ObjBase owner;
};

TEST_F(ObjEquipmentMissileTest, OneMissileSlotRegainsTwoAfterTwiceTheReloadTime) {
  COrv7ObjBase other;
  COrv7ObjEquipment_Missile slot(5, &other);
  slot.Initialize();
  slot.SetAmmo(1, 20);
  slot.Select();
  // One missile for two rails, so the second rail starts empty.
  EXPECT_EQ(slot.m_aRails[1].uFlags, COrv7ObjEquipment_Missile::kEmpty);
  Frame(slot, true, 0.1f);
  ASSERT_EQ(world.requests.size(), 1u);
  EXPECT_EQ(slot.m_uAmmo, 0u);
  // Firing the last missile sets both rails reloading at half rate: 2 s of reload take 2 / 0.5 = 4
  // s, and both rails come back together.
  EXPECT_EQ(slot.m_nPendingReloads, 2);
  for (const auto& r : slot.m_aRails) {
    EXPECT_EQ(r.uFlags, COrv7ObjEquipment_Missile::kReloading);
    EXPECT_EQ(r.fReloadRate, 0.5f);
  }
  for (int i = 0; i < 7; ++i) Frame(slot, false, 0.5f);  // 3.5 s
  EXPECT_EQ(slot.m_uAmmo, 0u);
  Frame(slot, false, 0.5f);  // 4 s: twice the reload time
  EXPECT_EQ(slot.m_uAmmo, 2u);
  EXPECT_EQ(slot.m_nPendingReloads, 0);
  EXPECT_TRUE(slot.IsLauncherReady(0));
  EXPECT_TRUE(slot.IsLauncherReady(1));
}

TEST_F(ObjEquipmentMissileTest, FireWithoutLockKeepsTheStateActiveFourSecondsAndFliesUntargeted) {
  COrv7ObjEquipment_Missile slot(5, &owner);
  slot.Initialize();
  EXPECT_EQ(world.meshGroups, (std::map<int32_t, bool>{{65, true}, {66, true}}));  // both rails shown
  slot.Select();
  Frame(slot, true, 0.5f);
  EXPECT_EQ(world.weaponState[1], 2);
  EXPECT_TRUE(world.requests.empty());  // the reported state follows a frame later
  Frame(slot, false, 0.5f);
  ASSERT_EQ(world.requests.size(), 1u);
  EXPECT_EQ(world.requests[0].nTargets, 0);
  EXPECT_EQ(world.requests[0].pSlot, &slot);
  EXPECT_EQ(world.requests[0].nSalvoBase, 0);
  EXPECT_EQ(slot.m_uAmmo, 998u);
  EXPECT_FLOAT_EQ(slot.m_aRails[0].fReloadTimer, 2.0f);
  // Seven released frames make 3.5 s, still inside the lock window; the next one reaches 4 s,
  // closes the window and drops the state to 0.
  for (int i = 0; i < 6; ++i) Frame(slot, false, 0.5f);  // 3.5 s after the press
  EXPECT_EQ(world.weaponState[1], 2);
  Frame(slot, false, 0.5f);
  EXPECT_EQ(world.weaponState[1], 0);
  EXPECT_EQ(slot.m_fLockWindow, 0.0f);
  EXPECT_EQ(world.weaponEffects, std::vector<int32_t>{40});  // once, when the state turned active
}

TEST_F(ObjEquipmentMissileTest, AtMostOneMissileAFrame) {
  COrv7ObjBase target;
  world.pTarget = &target;
  world.bFast = true;
  COrv7ObjEquipment_Missile slot(5, &owner);
  slot.Initialize();
  slot.Select();
  Frame(slot, true, 0.0f);  // rail 0 requested; the state turns active
  Frame(slot, true, 0.0f);  // rail 1 requested, rail 0 leaves
  EXPECT_EQ(world.requests.size(), 1u);
  EXPECT_EQ(world.requests[0].nTargets, 1);
  // The second press was kept although rail 0 left in that frame. Its missile goes now without a
  // new press and carries rail 1 as salvo base.
  Frame(slot, false, 0.0f);
  ASSERT_EQ(world.requests.size(), 2u);
  EXPECT_EQ(world.requests[1].nSalvoBase, 1);
  EXPECT_FLOAT_EQ(slot.m_aRails[1].fReloadTimer, 1.5f);  // setting 110: three quarters
  Frame(slot, false, 0.0f);
  EXPECT_EQ(world.requests.size(), 2u);
}

TEST_F(ObjEquipmentMissileTest, ReloadProgressAndReadiness) {
  COrv7ObjBase other;
  COrv7ObjEquipment_Missile slot(5, &other);
  slot.Initialize();
  slot.Select();
  Frame(slot, true, 0.0f);
  EXPECT_FALSE(slot.IsLauncherReady(0));
  EXPECT_FLOAT_EQ(slot.GetReloadProgress(0), 0.0f);
  Frame(slot, false, 0.5f);
  // 0.5 s of 2 s. A loaded rail reads 1, an index outside the rails 0.
  EXPECT_FLOAT_EQ(slot.GetReloadProgress(0), 0.25f);
  EXPECT_FLOAT_EQ(slot.GetReloadProgress(1), 1.0f);
  EXPECT_FLOAT_EQ(slot.GetReloadProgress(2), 0.0f);
  // FinishReload works on the current rail, so rail 0, the one that fired, is made current first.
  slot.m_nCurrentRail = 0;
  slot.FinishReload();
  EXPECT_TRUE(slot.IsLauncherReady(0));
  slot.SetLauncherReady(5, true);  // outside the rails: nothing
}

TEST_F(ObjEquipmentMissileTest, DfmLaunchModesFollowTheCircle) {
  COrv7ObjBase target;
  world.pTarget = &target;
  world.dfmActive = true;
  // What must follow from the circle bits. 0x1 alone gives mode 2, together with 0x8 mode 3; 0x8
  // without 0x1 changes nothing and leaves mode 1. Modes 2 and 3 vibrate and set a HUD flag; the
  // cue and the counted launch belong to mode 3.
  const struct {
    uint32_t uCircle;
    uint8_t uMode;
    size_t nVibrations;
    size_t nCues;
    size_t nHudFlags;
    int32_t nLaunches;
  } cases[] = {{0x0u, 1, 0, 0, 0, 0}, {0x8u, 1, 0, 0, 0, 0}, {0x1u, 2, 1, 0, 1, 0}, {0x9u, 3, 1, 1, 1, 1}};
  for (const auto& c : cases) {
    world.dfmState = c.uCircle;
    world.requests.clear();
    world.dfmVibrations.clear();
    world.cues.clear();
    world.hudDisplayFlags.clear();
    world.dfmLaunches = 0;
    // A new slot per case starts with both rails loaded. The world is shared, so its records are
    // cleared above.
    COrv7ObjEquipment_Missile slot(5, &owner);
    slot.Initialize();
    slot.Select();
    Frame(slot, true, 0.0f);
    Frame(slot, false, 0.0f);
    ASSERT_EQ(world.requests.size(), 1u) << c.uCircle;
    EXPECT_EQ(world.requests[0].uLaunchMode, c.uMode) << c.uCircle;
    ASSERT_EQ(world.dfmVibrations.size(), c.nVibrations) << c.uCircle;
    if (c.nVibrations) {
      EXPECT_EQ(world.dfmVibrations[0], c.uMode == 3);
    }
    ASSERT_EQ(world.cues.size(), c.nCues) << c.uCircle;
    if (c.nCues) {
      EXPECT_EQ(world.cues[0].nCue, 42);
    }
    ASSERT_EQ(world.hudDisplayFlags.size(), c.nHudFlags) << c.uCircle;
    if (c.nHudFlags) {
      EXPECT_EQ(world.hudDisplayFlags[0], c.uMode == 3 ? 2u : 1u);
    }
    EXPECT_EQ(world.dfmLaunches, c.nLaunches) << c.uCircle;
  }
  // Outside DFM, and for other owners, no launch mode.
  world.dfmActive = false;
  // dfmState still holds 0x9 from the last case, so mode 0 comes from dfmActive alone.
  world.requests.clear();
  COrv7ObjEquipment_Missile slot(5, &owner);
  slot.Initialize();
  slot.Select();
  Frame(slot, true, 0.0f);
  Frame(slot, false, 0.0f);
  ASSERT_EQ(world.requests.size(), 1u);
  EXPECT_EQ(world.requests[0].uLaunchMode, 0);
}

TEST_F(ObjEquipmentMissileTest, OnlineShotsAtPlayerHelicoptersCarryThePlayerTargetFlag) {
  COrv7ObjBase heli, plane;
  world.playerHeli = &heli;
  for (const bool bOnline : {false, true}) {
    for (COrv7ObjBase* pTarget : {&plane, &heli}) {
      world.online = bOnline;
      world.pTarget = pTarget;
      world.requests.clear();
      COrv7ObjEquipment_Missile slot(5, &owner);
      slot.Initialize();
      slot.Select();
      Frame(slot, true, 0.0f);
      Frame(slot, false, 0.0f);
      ASSERT_EQ(world.requests.size(), 1u);
      // One of the four combinations sets the flag: online and aimed at the player helicopter.
      EXPECT_EQ(world.requests[0].bPlayerTarget, bOnline && pTarget == &heli ? 1 : 0);
    }
  }
}

TEST_F(ObjEquipmentMissileTest, ReloadSkillSpeedsTheLocalPlayersRails) {
  world.skills[18] = 2.0f;
  COrv7ObjEquipment_Missile slot(5, &owner);
  slot.Initialize();
  slot.Select();
  Frame(slot, true, 0.0f);
  Frame(slot, false, 0.0f);  // rail 0 leaves: 2 s of reload
  ASSERT_EQ(world.requests.size(), 1u);
  Frame(slot, false, 0.5f);
  // At skill factor 2, half a second takes 1 s off the timer, so the 2 s reload ends after 1 s.
  EXPECT_FLOAT_EQ(slot.m_aRails[0].fReloadTimer, 1.0f);
  Frame(slot, false, 0.5f);
  EXPECT_TRUE(slot.IsLauncherReady(0));
}

}  // namespace
