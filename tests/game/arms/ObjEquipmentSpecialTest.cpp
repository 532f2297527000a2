/*
 * Sets up special weapon slots on fake launch points, fires them and checks requests, launcher and
 * entry flags, reloads, HUD output and launch matrices. A slot has launchers, the places shots
 * leave from, and entries, the rounds that load and reload; the two are counted apart. A press
 * turns loaded entries into a launch request, and entries reload after OnShotLaunched has reported
 * the shots as gone, which the tests do by hand through Landed. A local player's slot goes through
 * Ready before it fires, while the bot's fires in its first pressed frame. The last tests work out
 * launch matrices from owner, launch point and sub-point.
 */
#include <gtest/gtest.h>

#include "fakes/EquipmentFake.h"
#include "game/arms/Arms.h"
#include "game/arms/ObjEquipmentBullet.h"
#include "game/arms/ObjEquipmentMissile.h"
#include "game/arms/ObjEquipmentSpecial.h"
#include "game/object/core/ObjBase.h"

using namespace ORV;

namespace {

using Special = COrv7ObjEquipment_Special;

class ObjEquipmentSpecialTest : public ::testing::Test {
protected:
  void SetUp() override {
    world.pLocalPlayer = &player;
    for (int k = 0; k < 4; ++k) world.pointKeys.push_back(170 + k);  // variant 0
    for (int i = 0; i < 3; ++i) targets[i].m_nObjId = 5 + i;
  }
  static void Frame(COrv7ObjEquipment& slot, bool bPressed, float fDelta) {
    slot.ClearFireFlags();
    slot.m_bFirePressed = bPressed ? 1 : 0;
    slot.m_bFireHeld = bPressed ? 1 : 0;
    slot.Tick(fDelta);
  }
  // The local player's state needs one frame to report ready.
  void Ready(Special& slot) {
    slot.Initialize();
    slot.Select();
    Frame(slot, false, 0.0f);
  }
  // Reports the shot of one launcher as having left, which the slot waits for before it reloads.
  // Call it after the frame that made the request; the fake weapon lives only for the call.
  static void Landed(Special& slot, int32_t nLauncher) {
    CEquipmentShotWeapon weapon(slot.m_nWeaponType, nLauncher);
    slot.OnShotLaunched(nullptr, &weapon);
  }
  CEquipmentWorldFake world;
  COrv7ObjBase player;
  // Stands for an owner other than the local player, whose slot needs no Ready step before it
  // fires.
  COrv7ObjBase bot;
  COrv7ObjBase targets[3];
};

TEST_F(ObjEquipmentSpecialTest, SetupTakesTheVariantsLaunchPointsAndMeshGroup) {
  world.pointKeys = {182, 183, 185};  // variant 1: keys 182.., one missing
  world.weaponCount[1] = 6;
  Special slot(1, 10, &player);
  slot.Initialize();
  EXPECT_EQ(slot.m_nLauncherCount, 3);
  EXPECT_EQ(slot.m_nEntryCount, 6);
  // The missing key 184 leaves no gap: the points found are packed, so launcher 2 holds key 185.
  // The entries are counted apart, six on three launchers.
  EXPECT_EQ(slot.m_aLaunchers[2].pEntry, &world.entries[2]);  // key 185
  EXPECT_EQ(world.specialVariant, 1);
  EXPECT_EQ(world.meshGroups, (std::map<int32_t, bool>{{128, false}, {129, true}, {130, false}, {131, false}}));
  EXPECT_EQ(slot.m_uAmmo, 999u);

  Special none(2, 10, &player);  // no launch point at all: one, at the owner
  none.Initialize();
  EXPECT_EQ(none.m_nLauncherCount, 1);
  zylib::Matrix44 m;
  none.GetLauncherMatrix(&m, 0, -1);
  EXPECT_EQ(m.row[3].x, 0.0f);

  Special botSlot(0, 10, &bot);
  botSlot.Initialize();
  // The key list holds none of 170 to 173, yet four launchers and four entries result: for this
  // owner the counts do not depend on the points found.
  EXPECT_EQ(botSlot.m_nLauncherCount, 4);
  EXPECT_EQ(botSlot.m_nEntryCount, 4);
}

TEST_F(ObjEquipmentSpecialTest, SalvoOfFourWithThreeLocksIsOneRequestOfFourShotsAndThreeTargets) {
  world.locks = {&targets[0], &targets[1], &targets[2]};
  Special slot(0, 8, &player);
  Ready(slot);
  ASSERT_EQ(slot.m_nEntryCount, 4);
  Frame(slot, true, 0.1f);
  ASSERT_EQ(world.requests.size(), 1u);
  // Kind 8 fires its four entries as one request. The shot count need not match the three targets,
  // and the salvo costs one unit: 999 to 998.
  EXPECT_EQ(world.requests[0].nShotCount, 4);
  EXPECT_EQ(world.requests[0].nTargets, 3);
  EXPECT_EQ(world.requests[0].nSalvoBase, 0);
  EXPECT_EQ(world.requests[0].pSlot, &slot);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(slot.m_aEntries[j].uFlags, Special::kEntryInFlight) << j;
    EXPECT_EQ(slot.m_aEntries[j].nLauncher, j);
    EXPECT_EQ(slot.m_aLaunchers[j].uFlags, Special::kLauncherFired) << j;
  }
  EXPECT_EQ(slot.m_uAmmo, 998u);
  Frame(slot, true, 0.1f);  // nothing loaded
  EXPECT_EQ(world.requests.size(), 1u);
}

TEST_F(ObjEquipmentSpecialTest, SalvoReloadsNothingUntilTheLastShotLeft) {
  Special slot(0, 8, &bot);
  slot.Initialize();
  slot.Select();
  Frame(slot, true, 0.1f);
  ASSERT_EQ(world.requests.size(), 1u);
  for (int i = 0; i < 3; ++i) Landed(slot, i);
  for (int i = 0; i < 4; ++i) Frame(slot, false, 0.5f);  // four reload times
  for (int j = 0; j < 4; ++j) EXPECT_FALSE(slot.m_aEntries[j].uFlags & Special::kEntryLoaded) << j;
  // A launcher whose shot has left is free at once, but the entries wait: the whole salvo starts
  // to reload when the fourth shot is reported.
  EXPECT_EQ(slot.m_aLaunchers[0].uFlags, 0u);
  Landed(slot, 3);
  Frame(slot, false, 0.25f);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(slot.m_aEntries[j].uFlags, Special::kEntryReloading) << j;
  // 0.25 s of the 0.5 s reload time.
  EXPECT_FLOAT_EQ(slot.GetReloadProgress(0), 0.5f);
  Frame(slot, false, 0.25f);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(slot.m_aEntries[j].uFlags, Special::kEntryLoaded) << j;
    EXPECT_TRUE(slot.IsLauncherReady(j)) << j;
  }
  Frame(slot, true, 0.1f);
  EXPECT_EQ(world.requests.size(), 2u);
}

TEST_F(ObjEquipmentSpecialTest, InvertedAttitudeLimitedBombIsNotReleased) {
  Special slot(0, 14, &player);
  Ready(slot);
  world.inverted = true;
  // Presses made while inverted are dropped, not stored: once upright, one more press gives one
  // request and not four.
  for (int i = 0; i < 3; ++i) Frame(slot, true, 0.1f);
  EXPECT_TRUE(world.requests.empty());
  world.inverted = false;
  Frame(slot, true, 0.1f);
  ASSERT_EQ(world.requests.size(), 1u);
  EXPECT_EQ(world.requests[0].nShotCount, 1);
  EXPECT_EQ(world.requests[0].nTargets, 0);

  // A salvo kind is not limited.
  Special salvo(0, 8, &player);
  Ready(salvo);
  world.inverted = true;
  Frame(salvo, true, 0.1f);
  EXPECT_EQ(world.requests.size(), 2u);
}

TEST_F(ObjEquipmentSpecialTest, AmmunitionTwoOnFourPointsMarksTheFiredPointsEmpty) {
  Special slot(0, 10, &bot);
  slot.Initialize();
  slot.SetAmmo(2, 2);
  slot.Select();
  // Two units fill launchers 0 and 1; the other two start empty and stay so.
  EXPECT_EQ(slot.m_aLaunchers[2].uFlags, Special::kLauncherEmpty);
  EXPECT_EQ(slot.m_aEntries[2].uFlags, Special::kEntryEmpty);
  Frame(slot, true, 0.1f);
  Frame(slot, true, 0.1f);
  ASSERT_EQ(world.requests.size(), 2u);
  EXPECT_EQ(world.requests[1].nSalvoBase, 1);
  EXPECT_EQ(slot.m_uAmmo, 0u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(slot.m_aLaunchers[i].uFlags & Special::kLauncherEmpty) << i;
    EXPECT_TRUE(slot.m_aEntries[i].uFlags & Special::kEntryEmpty) << i;
  }
  for (int i = 0; i < 2; ++i) Landed(slot, i);
  // Four seconds with the trigger pressed: without ammunition no entry reloads, so no third
  // request comes.
  for (int i = 0; i < 4; ++i) Frame(slot, true, 1.0f);
  EXPECT_EQ(world.requests.size(), 2u);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(slot.IsLauncherReady(i)) << i;
}

TEST_F(ObjEquipmentSpecialTest, SalvoWithAmmunitionLeftKeepsLaunchersWhileSparesLast) {
  Special slot(0, 8, &bot);  // four entries on four points
  slot.Initialize();
  slot.SetAmmo(2, 2);
  slot.Select();
  Frame(slot, true, 0.1f);
  // The first salvo costs one of the two units. With one left the launchers are marked fired and
  // not empty, so they can serve again; the second salvo uses the last unit and marks them empty.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(slot.m_aLaunchers[i].uFlags, Special::kLauncherFired) << i;
  for (int i = 0; i < 4; ++i) Landed(slot, i);
  Frame(slot, false, 0.5f);
  Frame(slot, true, 0.1f);
  ASSERT_EQ(world.requests.size(), 2u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(slot.m_aLaunchers[i].uFlags & Special::kLauncherEmpty) << i;
    EXPECT_TRUE(slot.m_aEntries[i].uFlags & Special::kEntryEmpty) << i;
  }
}

TEST_F(ObjEquipmentSpecialTest, LocalPlayerWithoutAmmunitionGetsTheHudMessage) {
  Special slot(0, 10, &player);
  Ready(slot);
  slot.SetAmmo(0, 5);
  Frame(slot, true, 0.1f);
  EXPECT_TRUE(world.requests.empty());
  EXPECT_EQ(world.hudMessages, (std::vector<int32_t>{21}));
  // Without ammunition the state drops to 0, which is what lets the effect start a second time
  // when ammunition returns.
  EXPECT_EQ(world.weaponState[2], 0);
  EXPECT_EQ(world.weaponEffects, std::vector<int32_t>{48});  // when the state turned active
  slot.SetAmmo(3, 5);  // ready again: the effect starts again
  Frame(slot, false, 0.1f);
  EXPECT_EQ(world.weaponState[2], 2);
  EXPECT_EQ(world.weaponEffects, (std::vector<int32_t>{48, 48}));
}

TEST_F(ObjEquipmentSpecialTest, ContinuousKindBooksShotsAndStopsOnRelease) {
  Special slot(0, 16, &bot);
  slot.Initialize();
  slot.SetAmmo(6, 6);
  slot.Select();
  Frame(slot, true, 0.1f);
  ASSERT_EQ(world.requests.size(), 1u);
  // The request asks for four shots at once, but ammunition is booked as the shots leave: three
  // reports take it from 6 to 3.
  EXPECT_EQ(world.requests[0].nShotCount, 4);
  EXPECT_TRUE(world.requests[0].bHandle);
  for (int i = 0; i < 3; ++i) Landed(slot, 0);
  EXPECT_EQ(slot.m_nShotsFired, 3);
  EXPECT_EQ(slot.m_uAmmo, 3u);
  EXPECT_EQ(slot.m_aEntries[0].uFlags, Special::kEntryReloading);
  EXPECT_EQ(slot.m_aEntries[2].uFlags, Special::kEntryEmpty);  // 4 left: at most the entry count
  Frame(slot, true, 0.1f);  // still held: no second request, nothing reloads
  EXPECT_EQ(world.requests.size(), 1u);
  EXPECT_EQ(slot.m_aEntries[0].uFlags, Special::kEntryReloading);
  Frame(slot, false, 0.1f);
  EXPECT_TRUE(world.running.empty());
}

TEST_F(ObjEquipmentSpecialTest, BomberStateFollowsTheAsmMode) {
  world.category = 5;
  Special slot(0, 17, &player);
  slot.Initialize();
  slot.Select();
  Frame(slot, false, 0.1f);
  // State 3 holds while asm flag 0x20 is clear. With the flag set the state becomes 1, read after
  // two frames.
  EXPECT_EQ(world.weaponState[2], 3);
  world.asmState = 0x20;
  Frame(slot, false, 0.1f);
  Frame(slot, false, 0.1f);
  EXPECT_EQ(world.weaponState[2], 1);
  EXPECT_EQ(world.specialVibrations, 0);  // from state 3, not 0
  // Makes the state start over, so the next change to 1 comes from 0 and gives the vibration that
  // the change from 3 did not.
  slot.ResetLaunchers();
  Frame(slot, false, 0.1f);
  EXPECT_EQ(world.specialVibrations, 1);
  EXPECT_EQ(world.clearedHudFlags.back(), 0x4000u);
  slot.Deselect();
  EXPECT_FALSE(slot.IsLauncherReady(0));
}

TEST_F(ObjEquipmentSpecialTest, DfmLaunchModesOfTheLockingMissileKinds) {
  world.dfmActive = true;
  // What must follow from kind, circle bits and number of locks. With a lock, kinds 7 and 8 give
  // mode 2 when bit 0x1 is set; mode 3 of the missile slot does not occur here. Kind 7 also sets a
  // HUD flag, 1 or with bit 0x8 2, and bit 0x8 adds a counted launch. Kind 10, or kind 7 without a
  // lock, gives mode 0.
  const struct {
    int32_t nType;
    uint32_t uCircle;
    size_t nTargets;
    uint8_t uMode;
    size_t nHudFlags;
    int32_t nLaunches;
  } cases[] = {{7, 0x0u, 1, 1, 0, 0}, {7, 0x1u, 1, 2, 1, 0}, {7, 0x9u, 1, 2, 1, 1},
               {8, 0x9u, 1, 2, 0, 0}, {10, 0x9u, 1, 0, 0, 0}, {7, 0x9u, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    world.locks.clear();
    for (size_t i = 0; i < c.nTargets; ++i) world.locks.push_back(&targets[i]);
    world.dfmState = c.uCircle;
    world.requests.clear();
    world.hudDisplayFlags.clear();
    world.dfmLaunches = 0;
    Special slot(0, c.nType, &player);
    Ready(slot);
    Frame(slot, true, 0.1f);
    ASSERT_EQ(world.requests.size(), 1u) << c.nType << " " << c.uCircle;
    EXPECT_EQ(world.requests[0].uLaunchMode, c.uMode) << c.nType << " " << c.uCircle;
    ASSERT_EQ(world.hudDisplayFlags.size(), c.nHudFlags) << c.nType << " " << c.uCircle;
    if (c.nHudFlags) {
      EXPECT_EQ(world.hudDisplayFlags[0], (c.uCircle & 0x8u) ? 2u : 1u);
    }
    EXPECT_EQ(world.dfmLaunches, c.nLaunches) << c.nType << " " << c.uCircle;
    EXPECT_TRUE(world.dfmVibrations.empty());
  }
}

TEST_F(ObjEquipmentSpecialTest, OnlineShotsAtALockedHelicopterCarryThePlayerTargetFlag) {
  world.online = true;
  targets[0].m_nCategory = kObjCategoryHeli;
  world.locks = {&targets[0]};
  for (const int32_t nType : {10, 18, 22}) {
    world.requests.clear();
    Special slot(0, nType, &player);
    Ready(slot);
    Frame(slot, true, 0.1f);
    ASSERT_EQ(world.requests.size(), 1u) << nType;
    // The target and the online world are the same for the three kinds; of these, kind 10 sets the
    // flag, and offline it does not either.
    EXPECT_EQ(world.requests[0].bPlayerTarget, nType == 10 ? 1 : 0) << nType;
  }
  world.online = false;
  world.requests.clear();
  Special slot(0, 10, &player);
  Ready(slot);
  Frame(slot, true, 0.1f);
  ASSERT_EQ(world.requests.size(), 1u);
  EXPECT_EQ(world.requests[0].bPlayerTarget, 0);
}


TEST_F(ObjEquipmentSpecialTest, SubPointsTurnHalfAboutYOnTheirLaunchPoint) {
  // Launch point 0 sits at x 170 of the model (its key), the owner at x 100.
  player.m_current.m_mtxRotation.SetIdentity();
  player.m_current.m_vPosition = {100.0f, 0.0f, 0.0f, 1.0f};
  zylib::Matrix44 sub;
  sub.SetIdentity();
  sub.row[3] = {0.0f, 1.0f, 5.0f, 1.0f};
  world.subPoints[{&world.entries[0], 1}] = sub;
  Special slot(0, 10, &player);
  slot.Initialize();
  ASSERT_EQ(slot.m_aLaunchers[0].pEntry, &world.entries[0]);

  zylib::Matrix44 m;
  slot.GetLauncherMatrix(&m, 0, 1);  // sub x half turn x launch point x root
  // x is 170 on the model plus 100 for the owner; the sub-point adds 0. The half turn about Y
  // negates x and z, so z 5 becomes -5 and the axes in rows 0 and 2 flip, while y stays 1.
  EXPECT_FLOAT_EQ(m.row[3].x, 270.0f);
  EXPECT_FLOAT_EQ(m.row[3].y, 1.0f);
  EXPECT_FLOAT_EQ(m.row[3].z, -5.0f);
  EXPECT_FLOAT_EQ(m.row[0].x, -1.0f);
  EXPECT_FLOAT_EQ(m.row[1].y, 1.0f);
  EXPECT_FLOAT_EQ(m.row[2].z, -1.0f);

  // No sub index, or one the launch point lacks: the launch point itself.
  for (int32_t nSub : {-1, 0, 7}) {
    slot.GetLauncherMatrix(&m, 0, nSub);
    EXPECT_FLOAT_EQ(m.row[3].x, 270.0f) << nSub;
    EXPECT_FLOAT_EQ(m.row[3].z, 0.0f) << nSub;
    EXPECT_FLOAT_EQ(m.row[0].x, 1.0f) << nSub;
  }
  // A launcher outside the slot's points: the owner's locator, never a null matrix.
  for (int32_t nLauncher : {-1, 4, 12, 40}) {
    // 4 is the first index past the four points. Sub index 1 exists on launch point 0 and must not
    // be picked up here.
    slot.GetLauncherMatrix(&m, nLauncher, 1);
    EXPECT_FLOAT_EQ(m.row[3].x, 100.0f) << nLauncher;
  }
}

TEST_F(ObjEquipmentSpecialTest, SlotWithoutLaunchPointsFiresFromTheOwner) {
  // Must come before Ready, because Initialize looks the points up.
  world.pointKeys.clear();
  player.m_current.m_mtxRotation.SetIdentity();
  player.m_current.m_vPosition = {-40.0f, 3.0f, 0.0f, 1.0f};
  Special slot(0, 10, &player);
  Ready(slot);
  EXPECT_EQ(slot.m_nLauncherCount, 1);
  EXPECT_EQ(slot.m_aLaunchers[0].pMatrix, nullptr);
  EXPECT_EQ(slot.m_aLaunchers[0].pEntry, nullptr);
  zylib::Matrix44 m;
  // With neither matrix nor entry on the launcher, the owner's locator is used and sub index 2 has
  // nothing to apply to.
  slot.GetLauncherMatrix(&m, 0, 2);
  EXPECT_FLOAT_EQ(m.row[3].x, -40.0f);
  EXPECT_FLOAT_EQ(m.row[3].y, 3.0f);
  for (int i = 0; i < 3; ++i) {
    Frame(slot, true, 0.1f);
    Frame(slot, false, 10.0f);  // reloaded
  }
  EXPECT_EQ(world.requests.size(), 3u);
  EXPECT_EQ(slot.m_nCurrentLauncher, 0);  // (0 + 1) mod 1
}

TEST_F(ObjEquipmentSpecialTest, LaunchPointsTurnWithTheOwner) {
  // The owner turned a quarter about Y: its x axis points along -z.
  player.m_current.m_mtxRotation.row[0] = {0.0f, 0.0f, -1.0f, 0.0f};
  player.m_current.m_mtxRotation.row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  player.m_current.m_mtxRotation.row[2] = {1.0f, 0.0f, 0.0f, 0.0f};
  player.m_current.m_vPosition = {100.0f, 0.0f, 0.0f, 1.0f};
  world.pointKeys = {64, 65, 170};  // each point sits at x = its key on the model
  COrv7ObjEquipment_Bullet gun(0, &player);
  COrv7ObjEquipment_Missile missile(6, &player);
  Special special(0, 10, &player);
  zylib::Matrix44 sub;
  sub.SetIdentity();
  sub.row[3] = {0.0f, 0.0f, 5.0f, 1.0f};
  world.subPoints[{&world.entries[2], 0}] = sub;
  struct Case {
    COrv7ObjEquipment* pSlot;
    int32_t nSub;
    float fX, fZ;
  };
  // Sub-point 0 of key 170 lies 5 along the launch point's z, turned half about Y: -5 along the
  // owner's x axis, which points along world x after the quarter turn of its z axis.
  const Case cases[] = {
      {&gun, -1, 100.0f, -64.0f}, {&missile, -1, 100.0f, -65.0f}, {&special, -1, 100.0f, -170.0f},
      {&special, 0, 95.0f, -170.0f}};
  for (const Case& c : cases) {
    c.pSlot->Initialize();
    zylib::Matrix44 m;
    c.pSlot->GetLauncherMatrix(&m, 0, c.nSub);
    // Points are row vectors: model x 64 goes to 64 * row 0 = (0, 0, -64), plus the owner's 100 on
    // x. The sub-point's z of -5 goes to -5 * row 2 = (-5, 0, 0), which gives x 95 at z -170.
    EXPECT_FLOAT_EQ(m.row[3].x, c.fX) << c.fZ << " " << c.nSub;
    EXPECT_FLOAT_EQ(m.row[3].z, c.fZ) << c.fZ << " " << c.nSub;
    // The half turn of a sub-point reverses its x axis, from -z to +z.
    EXPECT_FLOAT_EQ(m.row[0].z, c.nSub < 0 ? -1.0f : 1.0f) << c.fZ << " " << c.nSub;
  }
}

}  // namespace
