/*
 * Runs launchers frame by frame and checks in which frames they release weapons and what the spawn
 * records carry. A shot goes through CreateGenerator into the weapon manager's list, Update steps
 * the launchers there, and the weapons they spawn come back to the shooter through OnArmsFired,
 * which keeps the records for the tests to read. Fake equipment slots supply launch points,
 * ammunition and fire interval. The managers, play mode and tuning values are global, so the
 * fixture sets them before each test and puts them back after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/arms/Arms.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/arms/classes/ArmsTuner.h"
#include "fakes/EquipmentSlotFake.h"
#include "game/camera/CameraGameDirector.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;

namespace {

// An object that keeps the spawn records of its weapons.
class Shooter : public COrv7ObjBase {
public:
  // Keeps a copy, so a record can be read after its weapon is gone. Run relies on this vector too:
  // its growth is the sign that a frame fired.
  void OnArmsFired(COrv7Arms*, const COrv7ArmsSpawnInfo& s) override { spawns.push_back(s); }
  bool IsPlayer() const override { return bPlayer; }
  bool IsOtherPlayer() const override { return bOther; }
  bool IsBot() const override { return bBot; }
  bool IsInDfm() override { return bInDfm; }
  COrv7Obj_Dfm* GetDfm() override { return bHasDfm ? &dfm : nullptr; }
  std::vector<COrv7ArmsSpawnInfo> spawns;
  COrv7Obj_Dfm dfm;
  bool bPlayer = false, bOther = false, bBot = false, bInDfm = false, bHasDfm = false;
};

class ArmsGeneratorTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(&objects);
    COrv7PlayMode::Setup();
    player.bPlayer = true;
    for (Shooter* u : {&player, &npc, &other}) {
      ASSERT_GE(objects.AddObj(u), 0);
      // With an identity rotation the shooter's axes are the world's, so the flare test can read
      // the yaw straight from x and z.
      u->m_current.m_mtxRotation.SetIdentity();
    }
    other.bOther = true;
    objects.SetPlayer(&player);
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
    COrv7CameraGameDirector::SetInstance(&director);
    ResetArmsTunedValues();
  }
  void TearDown() override {
    arms.Shutdown();
    COrv7ArmsManager::SetInstance(nullptr);
    COrv7CameraGameDirector::SetInstance(nullptr);
    objects.SetPlayer(nullptr);
    // The shooters are members declared after the manager and die before it, so no slot may keep a
    // pointer to them.
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
    ResetArmsTunedValues();
    GetArmsGeneratorTuning() = SArmsGeneratorTuning{};
  }
  // A launcher of the kind for a shot of the type with a salvo of n.
  COrv7ArmsGenerator* Launch(int32_t nType, Shooter* pShooter, int32_t nSalvo = 1, int32_t nKind = -1,
                             void* pEquipment = nullptr) {
    COrv7ArmsLaunchInfo shot;
    shot.Init(nType, pShooter, nullptr);
    shot.nTargetCount = nSalvo;
    // With the default of -1 the weapon type decides which launcher is made; the calls of Launch
    // here all leave it so.
    shot.nLauncherKind = nKind;
    if (!arms.CreateGenerator(shot, pEquipment, nullptr)) return nullptr;
    // A new launcher is taken from the end of the list. The tests use the pointer only while the
    // launcher is still counted there.
    return arms.m_generators.At(arms.m_generators.GetCount() - 1);
  }
  // The frames (from 1) in which the shooter's spawn count grew.
  std::vector<int32_t> Run(Shooter& s, int32_t nFrames, float fDelta) {
    std::vector<int32_t> frames;
    for (int32_t f = 1; f <= nFrames; ++f) {
      // A frame counts once however many weapons it released: three gatling frames with two shots
      // each give 1, 2, 3 and six records. Frame numbers start at 1 again with each call.
      const size_t n = s.spawns.size();
      arms.Update(fDelta);
      if (s.spawns.size() != n) frames.push_back(f);
    }
    return frames;
  }

  COrv7ObjManager objects;
  COrv7ArmsManager arms;
  COrv7CameraGameDirector director;
  Shooter player, npc, other;
};

TEST_F(ArmsGeneratorTest, FlareSalvoWaitsTheFullIntervalAfterEachFlare) {
  // Frames of 0.15 s: the timer is set back to 0.2 after each flare, the overshoot is dropped.
  ASSERT_NE(Launch(58, &npc, 4), nullptr);
  // From 0.2 s one frame leaves 0.05 and a second -0.1, so a flare follows every second frame. The
  // last two frames show that nothing comes after the fourth.
  EXPECT_EQ(Run(npc, 9, 0.15f), (std::vector<int32_t>{1, 3, 5, 7}));
  EXPECT_EQ(arms.m_generators.GetCount(), 0);
  for (size_t i = 0; i < npc.spawns.size(); ++i) EXPECT_EQ(npc.spawns[i].nSalvoIndex, 0);
}

TEST_F(ArmsGeneratorTest, FlareEjectionIsTurnedAboutTheUpAxisWithinFifteenDegrees) {
  COrv7ArmsLaunchInfo shot;
  shot.Init(58, &npc, nullptr);
  // Along -z and down: yaw 0 and a horizontal speed of 20. A turn about y changes x and z but
  // keeps both the -5 and the 20.
  shot.vVelocity = zylib::Vector4{0.0f, -5.0f, -20.0f, 0.0f};
  shot.nTargetCount = 3;
  ASSERT_TRUE(arms.CreateGenerator(shot, nullptr, nullptr));
  Run(npc, 12, 0.25f);
  ASSERT_EQ(npc.spawns.size(), 3u);
  for (const COrv7ArmsSpawnInfo& s : npc.spawns) {
    EXPECT_FLOAT_EQ(s.vVelocity.y, -5.0f);  // the up axis is y
    EXPECT_NEAR(std::hypot(s.vVelocity.x, s.vVelocity.z), 20.0f, 1e-3f);
    // Both signs are turned so that the unturned direction -z gives 0; 0.017453292 is pi / 180 and
    // makes degrees of the result.
    const float fYaw = std::atan2(-s.vVelocity.x, -s.vVelocity.z) / 0.017453292f;
    EXPECT_LE(std::fabs(fYaw), 15.0001f);
  }
  // The yaw depends on the seed alone, so a second call must give the identical float. The seeds
  // include both ends of the 32-bit range.
  for (uint32_t seed : {0u, 1u, 77u, 0xFFFFFFFFu, 123456789u}) {
    const float f = GetFlareEjectYaw(seed);
    EXPECT_LE(std::fabs(f), 15.0f) << seed;
    EXPECT_EQ(f, GetFlareEjectYaw(seed));
  }
}

TEST_F(ArmsGeneratorTest, XmaSalvoReleasesOneMissilePerFrame) {
  CEquipmentSlotFake slot;
  slot.m_nLauncherCount = 4;
  ASSERT_NE(Launch(8, &player, 6, -1, &slot), nullptr);
  EXPECT_EQ(Run(player, 8, 0.02f), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(arms.m_generators.GetCount(), 0);
  ASSERT_EQ(player.spawns.size(), 6u);
  for (int32_t i = 1; i < 6; ++i) EXPECT_EQ(player.spawns[i].nSerial, player.spawns[0].nSerial + i);
}

TEST_F(ArmsGeneratorTest, RocketRippleReleasesEveryFifthOfASecond) {
  CEquipmentSlotFake slot;
  // The first rocket leaves at once, and two 0.1 s frames make up each 0.2 s interval. A fourth
  // would be due in frame 7, which stays empty because the count of three is used up.
  ASSERT_NE(Launch(18, &player, 3, -1, &slot), nullptr);
  // 0.1 s frames: the interval is added to the timer, so a rocket every second frame.
  EXPECT_EQ(Run(player, 7, 0.1f), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(arms.m_generators.GetCount(), 0);
  // Without equipment the player's ripple runs its count but releases nothing.
  ASSERT_NE(Launch(18, &player, 3), nullptr);
  EXPECT_TRUE(Run(player, 7, 0.1f).empty());
  EXPECT_EQ(arms.m_generators.GetCount(), 0);
}

TEST_F(ArmsGeneratorTest, GatlingAfterALongFrameFiresOnePairWithTheHitscanFactor) {
  CEquipmentSlotFake slot(2);
  // 1/16 s, like the frames of 1/32 and 1/4 s, is exact in binary, so comparisons with the
  // interval are not blurred by rounding.
  slot.m_fFireInterval = 0.0625f;
  COrv7ArmsGenerator* g = Launch(2, &player, 1, -1, &slot);
  ASSERT_NE(g, nullptr);
  arms.Update(0.03125f);
  ASSERT_EQ(player.spawns.size(), 2u);
  EXPECT_EQ(player.spawns[0].uFlag, 5);  // hit-scan from the sight
  EXPECT_EQ(player.spawns[0].fScale, 1.0f);
  EXPECT_EQ(player.spawns[1].uFlag, 2);  // tracer from the muzzle
  EXPECT_EQ(player.spawns[1].fScale, 1.0f);
  // The serial is the complement of the launcher's base plus a running shot number. With a base of
  // 100 the pair gets ~100 = -101 and ~101 = -102, and the sixth shot below ~105 = -106.
  EXPECT_EQ(player.spawns[0].nSerial, ~(g->m_nShotSerial + 0));
  EXPECT_EQ(player.spawns[1].nSerial, ~(g->m_nShotSerial + 1));
  // The timer is -1/32 s, within one interval: a pair without the factor; then a frame of
  // 0.25 s (four intervals) leaves it far below minus one interval.
  arms.Update(0.25f);
  ASSERT_EQ(player.spawns.size(), 4u);
  // The factor depends on how late the timer was when the frame began, not on the length of the
  // frame itself, so this long frame still gives 1.
  EXPECT_EQ(player.spawns[2].fScale, 1.0f);
  arms.Update(0.03125f);
  ASSERT_EQ(player.spawns.size(), 6u);  // one pair, not one per missed interval
  EXPECT_FLOAT_EQ(player.spawns[4].fScale, 1.89f);
  EXPECT_EQ(player.spawns[4].uFlag, 5);
  EXPECT_EQ(player.spawns[5].fScale, 1.0f);
  EXPECT_EQ(player.spawns[5].nSerial, ~(g->m_nShotSerial + 5));
  // The gun never finishes by itself.
  EXPECT_EQ(arms.m_generators.GetCount(), 1);
}

TEST_F(ArmsGeneratorTest, GatlingWithoutFireIntervalFiresEachFrame) {
  CEquipmentSlotFake slot;
  ASSERT_NE(Launch(2, &player, 1, -1, &slot), nullptr);
  EXPECT_EQ(Run(player, 3, 0.5f), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(player.spawns.size(), 6u);
}

TEST_F(ArmsGeneratorTest, PlayerGunFiresEachIntervalUntilTheAmmunitionIsOut) {
  CEquipmentSlotFake slot(0);
  slot.SetCount(10);
  slot.m_fFireInterval = 0.1f;
  ASSERT_NE(Launch(0, &player, 1, -1, &slot), nullptr);
  EXPECT_EQ(Run(player, 5, 0.05f), (std::vector<int32_t>{1, 3, 5}));
  slot.SetCount(0);
  // Frames count from 1 again, so this is the seventh frame overall and keeps the two-frame
  // rhythm. The shot that is due still leaves with the count at 0, and the launcher ends after it.
  EXPECT_EQ(Run(player, 3, 0.05f), (std::vector<int32_t>{2}));
  EXPECT_EQ(arms.m_generators.GetCount(), 0);
}

TEST_F(ArmsGeneratorTest, TwinGunFiresTwoInvertedSerialsAndDfmGunFiresTracerThenShot) {
  CEquipmentSlotFake twin(1);
  twin.SetCount(5);
  COrv7ArmsGenerator* g = Launch(1, &player, 1, -1, &twin);
  ASSERT_NE(g, nullptr);
  arms.Update(0.02f);
  ASSERT_EQ(player.spawns.size(), 2u);
  EXPECT_EQ(player.spawns[0].nSerial, ~g->m_nShotSerial);
  EXPECT_EQ(player.spawns[1].nSerial, ~(g->m_nShotSerial + 1));
  EXPECT_EQ(twin.m_nShotsReported, 2);  // each weapon goes back to its slot
  arms.Shutdown();
  arms.Init();
  player.spawns.clear();

  CEquipmentSlotFake gun(0);
  gun.SetCount(5);
  player.bHasDfm = true;
  player.dfm.m_uFlags = 0x20;
  ASSERT_NE(Launch(0, &player, 1, -1, &gun), nullptr);
  arms.Update(0.02f);
  ASSERT_EQ(player.spawns.size(), 2u);
  EXPECT_EQ(player.spawns[0].uFlag, 2);
  EXPECT_EQ(player.spawns[1].uFlag, 4);
  // Tracer and shot are one round and share a serial, unlike the twin gun's two rounds above,
  // which have one each.
  EXPECT_EQ(player.spawns[0].nSerial, player.spawns[1].nSerial);
  EXPECT_EQ(gun.m_nShotsReported, 1);  // the tracer is no round of the slot
}

TEST_F(ArmsGeneratorTest, EachShotCarriesTheMuzzleItLeft) {
  CEquipmentSlotFake twin(1);
  twin.SetCount(5);
  ASSERT_NE(Launch(1, &player, 1, -1, &twin), nullptr);
  arms.Update(0.02f);
  ASSERT_EQ(player.spawns.size(), 2u);
  EXPECT_EQ(player.spawns[0].uMuzzle, 0);
  EXPECT_EQ(player.spawns[1].uMuzzle, 1);
  arms.Shutdown();
  arms.Init();
  player.spawns.clear();

  // A gun fires from its current launcher, the tracer of a DFM pair as well.
  CEquipmentSlotFake gun(0);
  gun.SetCount(5);
  gun.m_nLauncherCount = 4;
  gun.m_nCurrentLauncher = 3;
  player.bHasDfm = true;
  player.dfm.m_uFlags = 0x20;
  ASSERT_NE(Launch(0, &player, 1, -1, &gun), nullptr);
  arms.Update(0.02f);
  ASSERT_EQ(player.spawns.size(), 2u);
  EXPECT_EQ(player.spawns[0].uMuzzle, 3);
  EXPECT_EQ(player.spawns[1].uMuzzle, 3);
  EXPECT_EQ(player.spawns[1].nSalvoIndex, 0) << "the muzzle leaves the launch index alone";
  arms.Shutdown();
  arms.Init();
  player.spawns.clear();

  // A ripple's shots take their launchers.
  CEquipmentSlotFake slot;
  slot.m_nLauncherCount = 3;
  COrv7ArmsLaunchInfo shot;
  shot.Init(18, &player, nullptr);
  shot.nTargetCount = 4;
  shot.nSalvoBase = 2;
  ASSERT_TRUE(arms.CreateGenerator(shot, &slot, nullptr));
  Run(player, 8, 0.1f);
  ASSERT_EQ(player.spawns.size(), 4u);
  // The launcher is (nSalvoBase + shot number) modulo the launcher count: 2 % 3 = 2, 3 % 3 = 0, 4
  // % 3 = 1, 5 % 3 = 2.
  const int32_t anLauncher[4] = {2, 0, 1, 2};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(player.spawns[i].uMuzzle, anLauncher[i]) << i;
}

TEST_F(ArmsGeneratorTest, UnlimitedGunKeepsFiring) {
  CEquipmentSlotFake gun(0);
  gun.SetAmmo(COrv7ObjEquipment::kUnlimited, COrv7ObjEquipment::kUnlimited);
  // Unlimited ammunition reads as 0 remaining, the same as an empty slot. This precondition makes
  // the test prove that the launcher tells the two apart.
  ASSERT_EQ(gun.GetRemainingAmmo(), 0u);
  ASSERT_NE(Launch(0, &player, 1, -1, &gun), nullptr);
  EXPECT_EQ(Run(player, 4, 0.05f), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(arms.m_generators.GetCount(), 1);
}

TEST_F(ArmsGeneratorTest, RippleTurnsThroughTheLaunchersFromTheFirstAndSlotsWithoutLaunchersUseTheShot) {
  CEquipmentSlotFake slot;
  slot.m_nLauncherCount = 3;
  // The launchers stand at x = 0, 10 and 20, so the x of a spawn names the launcher it came from.
  for (int32_t i = 0; i < 3; ++i) slot.m_aLaunchers[i].row[3] = zylib::Vector4{static_cast<float>(10 * i), 5.0f, 0.0f, 1.0f};
  COrv7ArmsLaunchInfo shot;
  shot.Init(18, &player, nullptr);
  shot.nTargetCount = 4;
  shot.nSalvoBase = 2;
  ASSERT_TRUE(arms.CreateGenerator(shot, &slot, nullptr));
  Run(player, 8, 0.1f);
  ASSERT_EQ(player.spawns.size(), 4u);
  const int32_t anLauncher[4] = {2, 0, 1, 2};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(player.spawns[i].locator.m_vPosition.x, 10.0f * static_cast<float>(anLauncher[i])) << i;
    EXPECT_FLOAT_EQ(player.spawns[i].locator.m_vPosition.y, 5.0f) << i;
    EXPECT_EQ(player.spawns[i].nSalvoIndex, anLauncher[i]) << i;  // each weapon knows its launcher
  }
  EXPECT_EQ(slot.m_nShotsReported, 4);

  // No launch points: the shot's own pose, no launcher index taken modulo 0.
  player.spawns.clear();
  slot.m_nLauncherCount = 0;
  // The x and z of this pose match no launcher's, so the fallback can be told from a leftover
  // launch point.
  player.m_current.m_vPosition = zylib::Vector4{7.0f, 8.0f, 9.0f, 1.0f};
  ASSERT_NE(Launch(18, &player, 2, -1, &slot), nullptr);
  Run(player, 4, 0.1f);
  ASSERT_EQ(player.spawns.size(), 2u);
  EXPECT_FLOAT_EQ(player.spawns[0].locator.m_vPosition.x, 7.0f);
  EXPECT_FLOAT_EQ(player.spawns[1].locator.m_vPosition.z, 9.0f);
}

TEST_F(ArmsGeneratorTest, OneshotWaitsItsDelayThenFiresOnce) {
  COrv7ArmsLaunchInfo shot;
  shot.Init(29, &npc, nullptr);
  shot.fLauncherValue = 0.1f;
  shot.nTargetCount = 3;
  ASSERT_TRUE(arms.CreateGenerator(shot, nullptr, nullptr));
  // The timer must fall below 0: at exactly 0 after two frames nothing fires yet.
  EXPECT_EQ(Run(npc, 4, 0.05f), (std::vector<int32_t>{3}));
  EXPECT_EQ(npc.spawns.size(), 1u);
  EXPECT_EQ(arms.m_generators.GetCount(), 0);
}

TEST_F(ArmsGeneratorTest, OneshotOfShipMissilesWaitsTheTunedValueWhileThePlayerIsInDfm) {
  GetArmsTunedValues().afValues[SArmsTunedValues::kOneshotValue] = 0.3f;
  player.bInDfm = true;
  ASSERT_NE(Launch(30, &npc), nullptr);
  ASSERT_NE(Launch(29, &npc), nullptr);  // other types keep the shot's delay
  // Frame 1 is type 29, which has no delay. Type 30 waits 0.3 s: two frames of 0.125 leave 0.05
  // and the third runs it out. What counts is that the player is in DFM; the shooter is an NPC.
  EXPECT_EQ(Run(npc, 6, 0.125f), (std::vector<int32_t>{1, 3}));
  player.bInDfm = false;
  npc.spawns.clear();
  ASSERT_NE(Launch(30, &npc), nullptr);
  EXPECT_EQ(Run(npc, 2, 0.125f), (std::vector<int32_t>{1}));
}

TEST_F(ArmsGeneratorTest, BombStringReleasesEachIntervalAndStopsHalfAnIntervalAfterTheRequest) {
  GetArmsGeneratorTuning().fBombInterval = 0.25f;
  CEquipmentSlotFake slot;
  ASSERT_NE(Launch(16, &player, 3, -1, &slot), nullptr);
  EXPECT_EQ(Run(player, 6, 0.125f), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(arms.m_generators.GetCount(), 0);

  player.spawns.clear();
  COrv7ArmsGenerator* g = Launch(16, &player, 4, -1, &slot);
  ASSERT_NE(g, nullptr);
  arms.Update(0.0625f);
  ASSERT_EQ(player.spawns.size(), 1u);
  // Bit 0x2 is the request to stop, the same bit that COrv7ArmsManager::StopGenerator raises for a
  // launcher of this type.
  g->m_uFlags |= 0x2u;
  arms.Update(0.0625f);  // the stop timer is below half an interval: the string goes on
  EXPECT_EQ(arms.m_generators.GetCount(), 1);
  arms.Update(0.0625f);  // now it reaches 0.125: ended before the second bomb
  EXPECT_EQ(arms.m_generators.GetCount(), 0);
  EXPECT_EQ(player.spawns.size(), 1u);
}

TEST_F(ArmsGeneratorTest, BombStringOfOtherShootersReleasesOnlyForAnotherPlayer) {
  ASSERT_NE(Launch(15, &npc, 2), nullptr);
  ASSERT_NE(Launch(15, &other, 2), nullptr);
  // Run counts the NPC's spawns only, but each update steps both launchers, so the other player's
  // bombs fall in the same three frames.
  Run(npc, 3, 0.02f);
  EXPECT_TRUE(npc.spawns.empty());
  EXPECT_EQ(other.spawns.size(), 2u);
  EXPECT_EQ(arms.m_generators.GetCount(), 0);
}

TEST_F(ArmsGeneratorTest, LauncherEndsWithoutShooterOrWhenTheShooterDies) {
  CEquipmentSlotFake slot;
  ASSERT_NE(Launch(2, &player, 1, -1, &slot), nullptr);
  ASSERT_NE(Launch(0, &other), nullptr);
  arms.Update(0.02f);
  EXPECT_EQ(arms.m_generators.GetCount(), 2);
  player.m_life.m_uFlags |= COrv7Obj_Life::kDead;
  arms.Update(0.02f);  // fires its last pair, then deactivates
  EXPECT_EQ(arms.m_generators.GetCount(), 1);
  // The object itself lives on; losing its registration is enough to end its launcher, and without
  // a last shot, unlike the dead player's above.
  objects.UnregisterObj(&other, other.m_nObjId);
  const size_t n = other.spawns.size();
  arms.Update(0.02f);
  EXPECT_EQ(arms.m_generators.GetCount(), 0);
  EXPECT_EQ(other.spawns.size(), n);
}

TEST_F(ArmsGeneratorTest, NoLauncherForWeaponTypeMinusOne) {
  EXPECT_EQ(Launch(-1, &npc), nullptr);
  EXPECT_EQ(arms.m_generators.GetCount(), 0);
}

}  // namespace
