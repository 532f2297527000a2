#include <gtest/gtest.h>

#include "core/math/Matrix.h"
#include "fakes/EquipmentFake.h"
#include "game/arms/ObjEquipmentBullet.h"
#include "game/object/ObjBase.h"

using namespace ORV;

namespace {

class ObjEquipmentBulletTest : public ::testing::Test {
protected:
  void SetUp() override { world.pLocalPlayer = &owner; }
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
  EXPECT_EQ(gun.m_nGunState, 2);
  for (int i = 1; i < 16; ++i) Frame(gun, true, 0.5f);  // 8 s of fire
  EXPECT_EQ(gun.m_bOverheated, 1);
  EXPECT_FLOAT_EQ(gun.GetHeat(), 1.0f);
  Frame(gun, true, 0.5f);
  EXPECT_TRUE(world.running.empty());  // stopped while overheated
  Frame(gun, false, 2.5f);             // released: half cooled
  Frame(gun, true, 0.1f);
  EXPECT_TRUE(world.running.empty());
  EXPECT_EQ(world.requests.size(), 1u);
  for (int i = 0; i < 11; ++i) Frame(gun, false, 0.5f);
  EXPECT_EQ(gun.m_bOverheated, 0);
  EXPECT_EQ(gun.GetHeat(), 0.0f);
  Frame(gun, true, 0.1f);
  EXPECT_EQ(world.requests.size(), 2u);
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
  EXPECT_EQ(gun.GetLauncherCount(), 0);
  EXPECT_EQ(gun.GetMaxAmmo(), 0u);  // no point found: ammunition stays as set
  gun.SetAmmo(5, 5);
  gun.OnShotLaunched(nullptr, nullptr);
  EXPECT_EQ(gun.GetCurrentLauncher(), 0);
  EXPECT_EQ(gun.m_uAmmo, 4u);
  zylib::Matrix44 m;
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

}  // namespace
