/*
 * Checks how a whole weapon set is built, supplied, switched and released, for the player and for
 * the helicopter bot. A test writes the fake world's fields first, since building and supplying
 * read them, then calls the set and reads the result from its slot pointers and from the calls the
 * fake recorded. m_apAll and m_apSelectable refer to the same slot objects as the named pointers,
 * so a rebuild or release invalidates them together. The last test puts the set on a player plane
 * and calls the default services past the fake, to reach the words kept on the plane.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fakes/EquipmentFake.h"
#include "game/arms/Arms.h"
#include "game/arms/ObjEquipmentBullet.h"
#include "game/arms/ObjEquipmentHeliBotUnit.h"
#include "game/arms/ObjEquipmentMissile.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/arms/ObjEquipmentSpecial.h"
#include "engine/model/Actor.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjPlayerPlane.h"

using namespace ORV;

namespace {

// unit is declared last and so destroyed first, while the player and the world its slots refer to
// still exist.
class ObjEquipmentUnitTest : public ::testing::Test {
protected:
  void SetUp() override { world.pLocalPlayer = &player; }
  // The category has to be written before BuildLoadout, which picks the slots by it. Calling this
  // again on the same unit replaces the earlier set, which the loops over categories rely on.
  void Build(int32_t nCategory) {
    world.category = nCategory;
    unit.BuildLoadout(&player);
  }
  CEquipmentWorldFake world;
  COrv7ObjBase player;
  COrv7ObjEquipmentPlayerUnit unit;
};

TEST_F(ObjEquipmentUnitTest, JetWithSpecialOneGetsAGunPodFedFromTheMissionEntry) {
  world.armsId = 1;
  // Index 2 of weapon type 1 becomes the slot's variant, and its model number is one higher, 3,
  // because model 0 belongs to the main slots.
  world.weaponIndex[1] = 2;
  Build(0);
  ASSERT_NE(unit.m_pSpecial, nullptr);
  EXPECT_EQ(unit.m_pSpecial->m_nKind, COrv7ObjEquipment::kGun);
  EXPECT_EQ(unit.m_pSpecial->m_nWeaponType, 1);
  EXPECT_EQ(unit.m_pSpecial->GetLoadoutVariant(), 2);
  EXPECT_EQ(unit.m_pSpecial->m_nWeaponModel, 3);
  EXPECT_EQ(unit.m_pGun->m_nWeaponType, 0);
  EXPECT_EQ(unit.m_pMissile->m_nWeaponType, 6);
  EXPECT_EQ(unit.m_pFlare->m_nWeaponType, 72);
  COrv7ObjEquipment* const expectAll[4] = {unit.m_pGun, unit.m_pMissile, unit.m_pSpecial, unit.m_pFlare};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(unit.m_apAll[i], expectAll[i]) << i;
  // The gun and the flare are missing from the selectable list: they are selected from the start
  // and fire beside whichever of missile and special is chosen.
  EXPECT_EQ(unit.m_apSelectable[0], unit.m_pMissile);
  EXPECT_EQ(unit.m_apSelectable[1], unit.m_pSpecial);
  EXPECT_EQ(unit.m_apSelectable[2], nullptr);
  EXPECT_TRUE(unit.m_pGun->m_bSelected && unit.m_pFlare->m_bSelected && unit.m_pMissile->m_bSelected);
  EXPECT_FALSE(unit.m_pSpecial->m_bSelected);

  world.missionId = 30;
  world.hasEntry = true;
  // Row 2 of the entry names type 1, the type of the special slot, whose count becomes this row's
  // 10. Missiles and flares have counts of their own; the gun takes none and stays unlimited.
  world.entry.anWeaponType[2] = 1;
  world.entry.anWeaponCount[2] = 10;
  world.entry.nMissileCount = 40;
  world.entry.nFlareCount = 1500;
  unit.ApplyMissionAmmo();
  EXPECT_EQ(unit.m_pSpecial->m_uAmmo, 10u);
  EXPECT_EQ(unit.m_pMissile->m_uAmmo, 40u);
  EXPECT_EQ(unit.m_pFlare->m_uAmmo, 999u);
  EXPECT_TRUE(unit.m_pGun->IsUnlimited());
}

TEST_F(ObjEquipmentUnitTest, LoadoutByCategory) {
  struct Case {
    int32_t nCategory;
    int32_t anAll[4];  // weapon types, -1 none
    int32_t anSelectable[3];
  };
  // Type 9 turns up only in the rows for categories 3 and 1; categories 4, 5 and 6 have fixed
  // types and ignore the chosen special.
  world.armsId = 9;
  const Case cases[] = {
      {6, {5, 4, 3, -1}, {5, 4, 3}},
      {4, {2, -1, -1, -1}, {2, -1, -1}},
      {3, {21, 22, 9, -1}, {22, 9, -1}},
      {5, {71, 17, 16, -1}, {17, 16, -1}},  // no mission
      {1, {0, 6, 9, 72}, {6, 9, -1}},
  };
  for (const Case& c : cases) {
    // The same unit is rebuilt for each row, so a slot left over from a larger set would show up
    // where the row says -1.
    Build(c.nCategory);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(unit.m_apAll[i] ? unit.m_apAll[i]->m_nWeaponType : -1, c.anAll[i]) << c.nCategory << " " << i;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(unit.m_apSelectable[i] ? unit.m_apSelectable[i]->m_nWeaponType : -1, c.anSelectable[i])
          << c.nCategory << " " << i;
    EXPECT_TRUE(unit.m_apSelectable[0]->m_bSelected) << c.nCategory;
  }
  // Without a mission entry the bomber's two slots still get different variants, 0 and 1.
  Build(5);
  EXPECT_EQ(unit.m_pMissile->GetLoadoutVariant(), 0);
  EXPECT_EQ(unit.m_pSpecial->GetLoadoutVariant(), 1);
}

TEST_F(ObjEquipmentUnitTest, BomberTakesTheMissionEntrysTypesAndUnknownIdsLeaveTheSlotEmpty) {
  world.missionId = 12;
  world.hasEntry = true;
  world.entry.anWeaponType[0] = 14;
  world.entry.anWeaponCount[0] = 30;
  // No weapon has this type, so the build leaves the special slot null and the set has to work
  // with the gap.
  world.entry.anWeaponType[1] = 4000;
  world.weaponIndex[14] = 2;
  Build(5);
  ASSERT_NE(unit.m_pMissile, nullptr);
  EXPECT_EQ(unit.m_pMissile->m_nWeaponType, 14);
  EXPECT_EQ(unit.m_pMissile->GetLoadoutVariant(), 2);
  EXPECT_EQ(unit.m_pSpecial, nullptr);
  EXPECT_EQ(unit.m_apAll[2], nullptr);
  // Restart supplies the ammunition itself: the count of 30 arrives without a call to
  // ApplyMissionAmmo.
  unit.Restart();
  EXPECT_EQ(unit.m_pMissile->m_uAmmo, 30u);
  unit.SelectSlot(1, false, false);  // no slot there
  EXPECT_EQ(unit.m_nSelected, 0);
}

TEST_F(ObjEquipmentUnitTest, EmptySlotIsRefusedExceptOnBombersAndGunships) {
  for (int32_t nCategory : {0, 3, 5, 6}) {
    // The fake is shared by all rounds of the loop, so the messages of the previous category have
    // to go first.
    world.hudMessages.clear();
    Build(nCategory);
    unit.m_apSelectable[1]->SetAmmo(0, 10);
    // On categories 0 and 3 the empty slot is refused: message 21 is sent once and slot 0 stays
    // selected. Categories 5 and 6 switch to it without a message.
    unit.SelectSlot(1, false, false);
    const bool bAllowed = nCategory == 5 || nCategory == 6;
    EXPECT_EQ(unit.m_nSelected, bAllowed ? 1 : 0) << nCategory;
    EXPECT_EQ(world.hudMessages, bAllowed ? std::vector<int32_t>{} : std::vector<int32_t>{21}) << nCategory;
    EXPECT_EQ(unit.m_apSelectable[0]->m_bSelected, bAllowed ? 0 : 1) << nCategory;
  }
}

TEST_F(ObjEquipmentUnitTest, SwitchRaisesCameraEventsPlaysCuesAndTellsTheLockon) {
  Build(0);
  unit.SelectSlot(1, false, false);
  unit.SelectSlot(0, true, false);
  world.inDfm = true;
  unit.SelectSlot(1, false, false);
  unit.SelectSlot(0, false, true);
  // Slot 1 raises 18 and slot 0 raises 19; in DFM both are 2 higher, giving 20 and 21.
  EXPECT_EQ(world.cameraEvents, (std::vector<int32_t>{18, 19, 20, 21}));
  // Four switches but three cues: the last call passed true as its third argument, which silences
  // the cue and nothing else. Cue 21 belongs to slot 1, cue 22 to slot 0.
  ASSERT_EQ(world.cues.size(), 3u);
  EXPECT_EQ(world.cues[0].nCue, 21);
  EXPECT_EQ(world.cues[1].nCue, 22);
  EXPECT_EQ(world.cues[0].nBank, 1);
  EXPECT_EQ(world.cues[0].nVolume, 100);
  EXPECT_EQ(world.weaponChanges, 4);
  EXPECT_EQ(world.lockonWeapons.size(), 4u);
  // The second argument of SelectSlot is handed on to the lock-on together with the weapon type.
  EXPECT_EQ(world.lockonWeapons[1], std::make_pair(6, true));
  EXPECT_EQ(world.lockonWeapons[2].first, 7);
  unit.SelectSlot(0, true, false);  // unchanged: only the lock-on hears of it
  EXPECT_EQ(world.cameraEvents.size(), 4u);
  EXPECT_EQ(world.lockonWeapons.size(), 5u);

  world.inDfm = false;
  Build(5);  // bombers switch silently
  unit.SelectSlot(1, false, false);
  EXPECT_EQ(world.cues.size(), 3u);
}

TEST_F(ObjEquipmentUnitTest, RestartReturnsToSlotZeroWithoutTheCue) {
  Build(0);
  world.missionId = 4;
  world.hasEntry = true;
  // An ordinary switch to an empty slot is refused on this category, so Restart must get past that
  // check.
  world.entry.nMissileCount = 0;  // even an empty first slot
  unit.SelectSlot(1, false, false);
  const size_t nCues = world.cues.size();
  unit.Restart();
  EXPECT_EQ(unit.m_nSelected, 0);
  EXPECT_EQ(world.cues.size(), nCues);
  // Only the cue is left out; the camera event for slot 0 is still raised.
  EXPECT_EQ(world.cameraEvents.back(), 19);
  EXPECT_EQ(world.lockonWeapons.back(), std::make_pair(6, true));
  EXPECT_TRUE(unit.m_pMissile->m_bSelected);
  EXPECT_FALSE(unit.m_pSpecial->m_bSelected);
  // The cast is unchecked and holds because category 0 builds its missile slot as this class.
  auto* pMissile = static_cast<COrv7ObjEquipment_Missile*>(unit.m_pMissile);
  EXPECT_EQ(pMissile->m_aRails[0].uFlags, COrv7ObjEquipment_Missile::kEmpty);
}

TEST_F(ObjEquipmentUnitTest, FollowOnMissionReadsTheNextMissionsEntryExceptForBombers) {
  world.missionId = 4;
  world.followOn = true;
  world.followingMission = 5;
  world.hasEntry = true;
  Build(0);
  unit.ApplyMissionAmmo();
  Build(5);
  unit.ApplyMissionAmmo();
  // The jet reads an entry only for its ammunition, and that of mission 5, the one that follows.
  // The bomber reads mission 4 twice, for its types and for its counts.
  EXPECT_EQ(world.entryMissions, (std::vector<int32_t>{5, 4, 4}));  // the bomber's build reads its types too
}

// Difficulty 0 uses the first factor, 1 none, 2 and 3 the second; fractions are dropped, so 21 *
// 0.5 = 10.5 gives 10. The skill then multiplies the result. A positive quantity that the skill
// brings to 0 becomes 1 (20 * 1.5 * 0.01 = 0.3), but an input of 0 or less stays 0. The rows with
// 1e30 need the cap of 999 before the conversion to an integer, which can't hold such a value.
TEST_F(ObjEquipmentUnitTest, ScaleAmmo) {
  struct Case {
    int32_t nDifficulty;
    float f0, f1;
    int32_t nClass;
    float fSkill;  // NAN: no skill applies
    int32_t n, nExpect;
  };
  const float kNone = NAN;
  const Case cases[] = {
      {0, 1.5f, 9.0f, 0, kNone, 20, 30},
      {1, 1.5f, 9.0f, 0, kNone, 20, 20},
      {2, 1.5f, 0.5f, 0, kNone, 20, 10},
      {3, 1.5f, 0.5f, 0, kNone, 21, 10},
      {0, 1.5f, 1.0f, 3, 0.01f, 20, 1},   // skill giving 0 gives 1
      {1, 1.0f, 1.0f, 4, 1.5f, 20, 30},
      {1, 1.0f, 1.0f, 2, 1.5f, 20, 20},   // a class without an effect
      {0, NAN, 1.0f, 0, kNone, 20, 20},   // bad factors count as 1
      {0, -2.0f, 1.0f, 0, kNone, 20, 20},
      {0, INFINITY, 1.0f, 0, kNone, 20, 20},
      {0, 1e30f, 1.0f, 0, kNone, 20, 999},
      {1, 1.0f, 1.0f, 5, 1e30f, 20, 999},
      {1, 1.0f, 1.0f, 0, kNone, 5000, 999},
      {1, 1.0f, 1.0f, 3, 2.0f, 0, 0},
      {1, 1.0f, 1.0f, 3, 2.0f, -4, 0},
  };
  // Skill effect read for each weapon class; classes 0 to 2 have none.
  static constexpr int32_t kEffect[7] = {0, 0, 0, 8, 10, 12, 16};
  world.missionId = 3;
  for (const Case& c : cases) {
    world.difficulty = c.nDifficulty;
    world.ammoFactors[0] = c.f0;
    world.ammoFactors[1] = c.f1;
    world.skills.clear();
    world.skillClass[6] = c.nClass;
    // NAN equals nothing, itself included, so the marker has to be tested with isnan.
    if (!std::isnan(c.fSkill)) {
      // For a class without an effect the skill is stored under 8 all the same, to show that
      // ScaleAmmo doesn't pick it up.
      if (c.nClass >= 3) world.skills[kEffect[c.nClass]] = c.fSkill;
      else world.skills[8] = c.fSkill;
    }
    EXPECT_EQ(unit.ScaleAmmo(c.n, 6), c.nExpect) << c.nDifficulty << " " << c.f0 << " " << c.n;
  }
  // The gun pod reads skill 4; without a mission no factor applies.
  world.skills = {{4, 2.0f}};
  world.difficulty = 0;
  world.ammoFactors[0] = 3.0f;
  // The factor of 3 must drop out here: 10 * 2 from the skill gives 20, not 60.
  world.missionId = -1;
  EXPECT_EQ(unit.ScaleAmmo(10, 1), 20);
  world.hasSkillManager = false;
  EXPECT_EQ(unit.ScaleAmmo(10, 1), 10);
}

TEST_F(ObjEquipmentUnitTest, BotHelicopterSet) {
  COrv7ObjBase bot;
  COrv7ObjEquipmentHeliBotUnit set;
  set.BuildLoadout(&bot);
  EXPECT_EQ(set.m_pGun->m_nWeaponType, 21);
  EXPECT_EQ(set.m_pSpecialA->m_nWeaponType, 22);
  EXPECT_EQ(set.m_pSpecialB->m_nWeaponType, 11);
  EXPECT_EQ(set.m_pSpecialB->GetLoadoutVariant(), 1);
  EXPECT_TRUE(set.m_pGun->m_bSelected && set.m_pSpecialA->m_bSelected);
  // The switch moves only between the two specials; the gun keeps its own selection.
  set.SelectSlot(1);
  EXPECT_FALSE(set.m_pSpecialA->m_bSelected);
  EXPECT_TRUE(set.m_pSpecialB->m_bSelected);
  set.m_pSpecialB->SetAmmo(3, 3);
  set.Restart();
  EXPECT_EQ(set.m_nSelected, 0);
  EXPECT_TRUE(set.m_pSpecialA->m_bSelected);
  // The 3 rounds set above are replaced: Restart refills the bot's special to 999.
  EXPECT_EQ(set.m_pSpecialB->m_uAmmo, 999u);
  EXPECT_TRUE(set.m_pGun->IsUnlimited());
  // The bot is not the local player, and its switches leave no cue and no lock-on call behind.
  EXPECT_TRUE(world.cues.empty());
  EXPECT_TRUE(world.lockonWeapons.empty());

  // Type 11 fires at the owner's own target.
  COrv7ObjBase target;
  target.m_nObjId = 9;
  world.ownerTarget = &target;
  // Restart went back to slot 0, so type 11 has to be chosen again before it may fire.
  set.SelectSlot(1);
  set.ClearFireFlags();
  set.m_pSpecialB->m_bFirePressed = 1;
  set.UpdateAll(0.1f);
  ASSERT_EQ(world.requests.size(), 1u);
  EXPECT_EQ(world.requests[0].nWeaponType, 11);
  EXPECT_EQ(world.requests[0].nTargets, 1);
}

TEST_F(ObjEquipmentUnitTest, SetOwnsItsFiveWeaponModelsAndPicksThemBySlot) {
  // Plain new without a matching delete: the set takes these actors over when it is built.
  for (COrv7Actor*& p : world.models) p = new COrv7Actor;
  // Keeps the first five pointers, since world.models is filled with new ones further down.
  COrv7Actor* const first[5] = {world.models[0], world.models[1], world.models[2], world.models[3], world.models[4]};
  world.armsId = 9;
  // Type 9 gets variant 2, hence weapon model 3 for the special slot.
  world.weaponIndex[9] = 2;
  Build(0);
  EXPECT_EQ(world.createdModels, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(unit.m_apWeaponModels[i], first[i]) << i;
  EXPECT_EQ(unit.GetWeaponModel(unit.m_pMissile), first[0]);  // a main slot: model 0
  EXPECT_EQ(unit.GetWeaponModel(unit.m_pSpecial), first[3]);  // variant 2: model 3
  EXPECT_EQ(unit.GetWeaponModel(nullptr), nullptr);
  // Models are numbered 0 to 4; 5 and -1 lie just outside at either end and give null.
  unit.m_pSpecial->m_nWeaponModel = 5;
  EXPECT_EQ(unit.GetWeaponModel(unit.m_pSpecial), nullptr);
  unit.m_pSpecial->m_nWeaponModel = -1;
  EXPECT_EQ(unit.GetWeaponModel(unit.m_pSpecial), nullptr);

  // A second build deletes the first models (the sanitizer run sees a leak or a double delete)
  // and takes new ones; a missing package leaves a model null.
  for (COrv7Actor*& p : world.models) p = new COrv7Actor;
  // The set never received this actor, so the test deletes it before leaving a gap.
  delete world.models[4];
  world.models[4] = nullptr;
  Build(0);
  EXPECT_EQ(unit.m_apWeaponModels[0], world.models[0]);
  EXPECT_EQ(unit.m_apWeaponModels[4], nullptr);
  // Releasing also nulls the pointers, so the set's destructor has nothing left to delete a second
  // time.
  unit.ReleaseSlots();
  for (COrv7Actor* p : unit.m_apWeaponModels) EXPECT_EQ(p, nullptr);
}

TEST(ObjEquipmentPlayerStateTest, WeaponWordsLiveOnThePlayerAndTheReportedCopyLags) {
  CEquipmentWorldFake fake;
  COrv7ObjPlayerPlane plane;
  fake.pLocalPlayer = &plane;
  fake.category = 0;
  plane.m_weapons.BuildLoadout(&plane);
  // The flare slot is the player's flare equipment (the tutorial's calls reach it).
  ASSERT_NE(plane.m_weapons.m_pFlare, nullptr);
  EXPECT_EQ(plane.m_pFlareEquipment, plane.m_weapons.m_pFlare);

  // The default services write the player's words; the set refreshes the reported copy after
  // its step.
  COrv7ObjEquipmentWorld& base = fake;
  // The qualified name bypasses virtual dispatch: the default implementation runs even though the
  // object is the fake.
  base.COrv7ObjEquipmentWorld::SetWeaponState(&plane, COrv7ObjEquipmentWorld::kStateMissile, 2);
  EXPECT_EQ(plane.m_anWeaponState[1], 2);
  EXPECT_EQ(base.COrv7ObjEquipmentWorld::GetReportedWeaponState(&plane, COrv7ObjEquipmentWorld::kStateMissile), 0);
  // A step of 0 s is enough, as the reported copy is refreshed on each update whatever time has
  // passed.
  plane.m_weapons.UpdateAll(0.0f);
  EXPECT_EQ(base.COrv7ObjEquipmentWorld::GetReportedWeaponState(&plane, COrv7ObjEquipmentWorld::kStateMissile), 2);
  base.COrv7ObjEquipmentWorld::SetWeaponState(&plane, 7, 2);  // no such word: nothing
  EXPECT_EQ(base.COrv7ObjEquipmentWorld::GetWeaponState(&plane, 7), 0);
  // An owner that is not a player plane has no weapon words: writing does nothing and reading
  // gives 0.
  COrv7ObjBase other;
  base.COrv7ObjEquipmentWorld::SetWeaponState(&other, 0, 2);
  EXPECT_EQ(base.COrv7ObjEquipmentWorld::GetWeaponState(&other, 0), 0);

  struct Case {
    uint32_t uFlags;
    int32_t nWhich, nVariant;
    bool bInhibited;
  };
  // 0x10000 and 0x20000 block weapons 0 and 1. Weapon 2 has the common bit 0x40000 and one bit for
  // each variant from 0 to 2, 0x80000 shifted left by the variant: variant 2 gives 0x200000.
  // Variant 3 has no bit of its own, so only the common one blocks it.
  const Case cases[] = {
      {0x10000, 0, 0, true},  {0x10000, 1, 0, false}, {0x20000, 1, 0, true},  {0x40000, 2, 3, true},
      {0x80000, 2, 0, true},  {0x80000, 2, 1, false}, {0x100000, 2, 1, true}, {0x200000, 2, 2, true},
      {0x200000, 2, 3, false}, {0, 2, 0, false},
  };
  for (const Case& c : cases) {
    plane.m_uWeaponInhibit = c.uFlags;
    EXPECT_EQ(base.COrv7ObjEquipmentWorld::IsWeaponInhibited(&plane, c.nWhich, c.nVariant), c.bInhibited)
        << std::hex << c.uFlags << " " << c.nWhich << " " << c.nVariant;
  }
  plane.m_weapons.ReleaseSlots();
  // The plane's second pointer to the flare slot has to be cleared with the slots, or it would
  // outlive the object.
  EXPECT_EQ(plane.m_pFlareEquipment, nullptr);
}

}  // namespace
