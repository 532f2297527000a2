/*
 * Holds and releases the trigger of gun slots frame by frame and checks heat, ammunition, launch
 * requests and the gun state that a fake equipment world records. The fixture's owner is the local
 * player; a gun of another owner neither heats nor reports gun state. A held burst is one launch
 * request that keeps running until it is stopped. Heat and cool times can be set in global arms
 * parameter records, so the tests that write them also reset them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Matrix.h"
#include "fakes/EquipmentFake.h"
#include "game/arms/ObjEquipmentBullet.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/object/core/ObjBase.h"

using namespace ORV;

namespace {

class ObjEquipmentBulletTest : public ::testing::Test {
protected:
  void SetUp() override { world.pLocalPlayer = &owner; }
  // Clears the last fire flags first, then sets pressed and held alike, so a held trigger also
  // counts as pressed in each call.
  static void Frame(COrv7ObjEquipment& slot, bool bHeld, float fDelta) {
    slot.ClearFireFlags();
    slot.m_bFirePressed = bHeld ? 1 : 0;
    slot.m_bFireHeld = bHeld ? 1 : 0;
    slot.Tick(fDelta);
  }
  CEquipmentWorldFake world;
  COrv7ObjBase owner;
};

TEST_F(ObjEquipmentBulletTest, HeldFireOverheatsAndStaysSilentUntilReleasedAndCool) {
  COrv7ObjEquipment_Bullet gun(30, &owner);
  gun.Initialize();
  gun.SetAmmo(COrv7ObjEquipment::kUnlimited, COrv7ObjEquipment::kUnlimited);
  gun.Select();
  Frame(gun, true, 0.5f);
  ASSERT_EQ(world.requests.size(), 1u);
  EXPECT_EQ(world.requests[0].pSlot, &gun);
  EXPECT_EQ(world.weaponState[0], 2);
  for (int i = 1; i < 16; ++i) Frame(gun, true, 0.5f);  // 8 s of fire
  EXPECT_EQ(gun.m_bOverheated, 1);
  EXPECT_FLOAT_EQ(gun.GetHeat(), 1.0f);
  Frame(gun, true, 0.5f);
  EXPECT_TRUE(world.running.empty());  // stopped while overheated
  Frame(gun, false, 2.5f);             // released: half cooled
  Frame(gun, true, 0.1f);
  EXPECT_TRUE(world.running.empty());
  EXPECT_EQ(world.requests.size(), 1u);
  // 11 x 0.5 s is 5.5 s, longer than the whole 5 s cool time, so the gun is cool whatever the
  // press in between did to the earlier cooling.
  for (int i = 0; i < 11; ++i) Frame(gun, false, 0.5f);
  EXPECT_EQ(gun.m_bOverheated, 0);
  EXPECT_EQ(gun.GetHeat(), 0.0f);
  Frame(gun, true, 0.1f);
  EXPECT_EQ(world.requests.size(), 2u);
  // Firing was reported in the 16 frames of the first burst and in the last frame; the frames
  // spent overheated or cooling count as idle, 3 and then 11.
  EXPECT_EQ(world.gunFiring, 16 + 1);
  EXPECT_EQ(world.gunIdle, 3 + 11);
  // The gun effect starts each time the state turns active.
  EXPECT_EQ(world.weaponEffects, (std::vector<int32_t>{39, 39, 39}));
}

TEST_F(ObjEquipmentBulletTest, GunPodFiresTwoShotsPerUnit) {
  COrv7ObjEquipment_Bullet pod(1, &owner, 2);
  world.displayMode = 5;
  pod.Initialize();
  // The variant's pod is shown, the other three hidden, with display mode 0 while searching.
  EXPECT_EQ(world.meshGroups, (std::map<int32_t, bool>{{128, false}, {129, false}, {130, true}, {131, false}}));
  EXPECT_EQ(world.displayModes, (std::vector<int32_t>{0, 5}));
  pod.SetAmmo(10, 10);
  EXPECT_EQ(pod.GetLoadoutVariant(), 2);
  EXPECT_EQ(pod.GetLauncherCount(), 1);  // no launch point found: one barrel, from the owner
  int shots = 0;
  // 10 units at two shots each last for 20 shots; the limit of 100 ends the loop if nothing is
  // used up.
  while (pod.m_uAmmo != 0 && shots < 100) {
    pod.OnShotLaunched(nullptr, nullptr);
    ++shots;
  }
  EXPECT_EQ(shots, 20);
  pod.Select();
  Frame(pod, true, 0.1f);  // out of ammunition: no launcher
  EXPECT_TRUE(world.requests.empty());
  EXPECT_EQ(world.hudMessages, (std::vector<int32_t>{21}));
  EXPECT_EQ(world.gunFiring + world.gunIdle, 0);
}

TEST_F(ObjEquipmentBulletTest, GunWithoutLaunchPointsFiresFromTheOwner) {
  COrv7ObjEquipment_Bullet gun(30, &owner);
  gun.Initialize();
  // The gun reports 0 launchers here where the pod reports 1, so the current launcher has to stay
  // 0 without a modulo by this count.
  EXPECT_EQ(gun.GetLauncherCount(), 0);
  EXPECT_EQ(gun.GetMaxAmmo(), 0u);  // no point found: ammunition stays as set
  gun.SetAmmo(5, 5);
  gun.OnShotLaunched(nullptr, nullptr);
  EXPECT_EQ(gun.GetCurrentLauncher(), 0);
  EXPECT_EQ(gun.m_uAmmo, 4u);
  zylib::Matrix44 m;
  // Zeroed first, so the ones on the diagonal can come only from the slot.
  m.SetZero();
  gun.GetLauncherMatrix(&m, 0, 0);
  EXPECT_EQ(m.At(0, 0), 1.0f);
  EXPECT_EQ(m.At(3, 3), 1.0f);
}

TEST_F(ObjEquipmentBulletTest, OtherOwnersFireWithoutGunStateAndDoNotHeat) {
  COrv7ObjBase other;
  COrv7ObjEquipment_Bullet gun(30, &other);
  gun.Initialize();
  gun.SetAmmo(COrv7ObjEquipment::kUnlimited, COrv7ObjEquipment::kUnlimited);
  gun.Select();
  // 20 s of fire, well over the 8 s heat time: for this owner no heat builds up, and one request
  // covers it.
  for (int i = 0; i < 40; ++i) Frame(gun, true, 0.5f);
  EXPECT_EQ(world.requests.size(), 1u);
  EXPECT_EQ(gun.GetHeat(), 0.0f);
  Frame(gun, false, 0.1f);
  EXPECT_TRUE(world.running.empty());
}

TEST_F(ObjEquipmentBulletTest, HeatSkillScalesTheLocalPlayersHeatTime) {
  world.skills[3] = 0.5f;  // 4 s instead of 8
  COrv7ObjEquipment_Bullet gun(30, &owner);
  gun.Initialize();
  gun.SetAmmo(COrv7ObjEquipment::kUnlimited, COrv7ObjEquipment::kUnlimited);
  gun.Select();
  // 3.5 s, one frame short of 0.5 x 8 = 4 s.
  for (int i = 0; i < 7; ++i) Frame(gun, true, 0.5f);
  EXPECT_EQ(gun.m_bOverheated, 0);
  Frame(gun, true, 0.5f);
  EXPECT_EQ(gun.m_bOverheated, 1);
}

TEST_F(ObjEquipmentBulletTest, TheMissionsHeatSuppressionKeepsTheGunCool) {
  world.heatSuppressed = true;
  COrv7ObjEquipment_Bullet gun(30, &owner);
  gun.Initialize();
  gun.SetAmmo(COrv7ObjEquipment::kUnlimited, COrv7ObjEquipment::kUnlimited);
  gun.Select();
  for (int i = 0; i < 20; ++i) Frame(gun, true, 0.5f);  // 10 s of fire
  EXPECT_EQ(gun.m_bOverheated, 0);
  EXPECT_EQ(gun.GetHeat(), 0.0f);
  EXPECT_EQ(gun.m_fFiringTime, 0.0f);
  EXPECT_EQ(world.requests.size(), 1u);
  EXPECT_FALSE(world.running.empty());
}

// A player owner in DFM: the gun takes the record's second pair.
class DfmOwner : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return true; }
  bool IsInDfm() override { return true; }
};

TEST(ObjEquipmentGunHeatTest, HeatAndCoolTimesComeFromTheBulletRecord) {
  ResetArmsParamAreas();
  COrv7ObjEquipmentWorld world;  // the default services
  const COrv7ObjBase plain;
  struct Case {
    int32_t nType;
    float fHeat, fCool;
  };
  // Bullet kinds: the record's 8 and 6; the pod and the rail gun never heat; others 8 and 5.
  const Case cases[] = {{0, 8.0f, 6.0f}, {3, 8.0f, 6.0f}, {1, 0.0f, 6.0f}, {26, 0.0f, 6.0f},
                        {30, 8.0f, 5.0f}, {75, 8.0f, 5.0f}, {-1, 8.0f, 5.0f}, {200, 8.0f, 5.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(world.GetGunHeatTime(c.nType, &plain), c.fHeat) << c.nType;
    EXPECT_FLOAT_EQ(world.GetGunCoolTime(c.nType, nullptr), c.fCool) << c.nType;
  }
  // Words 16 and 17 of the block hold heat and cool time, words 18 and 19 the same pair for an
  // owner in DFM.
  SArmsParamArea* pArea = GetArmsParamArea(3);
  ASSERT_NE(pArea, nullptr);
  SetArmsWordFloat(pArea->Block(0), 16, 2.5f);
  SetArmsWordFloat(pArea->Block(0), 17, 1.5f);
  SetArmsWordFloat(pArea->Block(0), 18, 4.0f);
  SetArmsWordFloat(pArea->Block(0), 19, std::nanf(""));
  EXPECT_FLOAT_EQ(world.GetGunHeatTime(3, &plain), 2.5f);
  EXPECT_FLOAT_EQ(world.GetGunCoolTime(3, &plain), 1.5f);
  const DfmOwner dfm;
  EXPECT_FLOAT_EQ(world.GetGunHeatTime(3, &dfm), 4.0f);
  // The fallback is the general 5 s, not the 6 s this kind had from its untouched record.
  EXPECT_FLOAT_EQ(world.GetGunCoolTime(3, &dfm), 5.0f);  // not a number: the default
  // A negative time is refused and gives 8 s. Zero is a valid time, as kinds 1 and 26 show: it
  // means no heating.
  SetArmsWordFloat(pArea->Block(0), 16, -1.0f);
  EXPECT_FLOAT_EQ(world.GetGunHeatTime(3, &plain), 8.0f);
  ResetArmsParamAreas();
}

TEST_F(ObjEquipmentBulletTest, GunOverheatsAfterTheRecordsHeatTime) {
  ResetArmsParamAreas();
  // Cuts the heat time of kind 0 from 8 s to 2 s, so four frames of 0.5 s overheat it.
  SetArmsWordFloat(GetArmsParamArea(0)->Block(0), 16, 2.0f);
  COrv7ObjEquipment_Bullet gun(0, &owner);
  gun.Initialize();
  gun.SetAmmo(COrv7ObjEquipment::kUnlimited, COrv7ObjEquipment::kUnlimited);
  gun.Select();
  for (int i = 0; i < 3; ++i) Frame(gun, true, 0.5f);
  EXPECT_EQ(gun.m_bOverheated, 0);
  Frame(gun, true, 0.5f);  // 2 s of fire
  EXPECT_EQ(gun.m_bOverheated, 1);
  ResetArmsParamAreas();
}

}  // namespace
