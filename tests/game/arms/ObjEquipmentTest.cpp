/*
 * Exercises single weapon slots and the services behind them. The fixture tests drive a slot
 * through Frame against a faked world that records fire requests, running generators, camera
 * events and vibrations, so the outcome is mostly read from those records. The later tests call a
 * plain COrv7ObjEquipmentWorld against small hand-built data: a mission table, a flag list,
 * vibration patterns and a skeleton blob. Some of that state is process-wide (mission table,
 * current mission control, vibration manager), so those tests release, reset or stop it at their
 * end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/info/InfoTables.h"
#include "game/mission/FlightMissionControl.h"
#include "core/math/Matrix.h"
#include "fakes/EquipmentFake.h"
#include "fakes/EquipmentSlotFake.h"
#include "fakes/FlightGroundFakes.h"
#include "fakes/HudRequestsFake.h"
#include "fakes/MissionFlagListFake.h"
#include "game/arms/ObjEquipment.h"
#include "game/object/Vibration.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjPlayerPlane.h"

using namespace ORV;

namespace {

// Slots are built with an owner only, yet what they fire lands in world. Each test holds its slots
// as locals, so they are destroyed before world and owner are.
class ObjEquipmentTest : public ::testing::Test {
protected:
  CEquipmentWorldFake world;
  COrv7ObjBase owner;

  // One frame: the set clears the flags, the input sets them, the slot steps.
  static void Frame(COrv7ObjEquipment& slot, bool bPressed, bool bHeld, float fDelta) {
    slot.ClearFireFlags();
    // Pressed and held are set apart so that a test can show the first frame of a hold (both), its
    // later frames (held only), a tap (pressed only) and a release (neither).
    slot.m_bFirePressed = bPressed ? 1 : 0;
    slot.m_bFireHeld = bHeld ? 1 : 0;
    // The step comes last because it runs the cooldown down by fDelta and then decides on firing
    // with the flags just set.
    slot.Tick(fDelta);
  }
};

// Both numbers are capped at 999 and the count also at its maximum: 1500 of 2000 gives 999 of 999,
// 50 of 20 gives 20 of 20. An unlimited maximum escapes the cap and makes the count unlimited too,
// while an unlimited count under a maximum of 30 is cut to 30 like any large number.
TEST_F(ObjEquipmentTest, SetAmmoCapsBothAndKeepsTheCountWithinTheMaximum) {
  struct {
    uint32_t uCount, uMax, uAmmo, uMaxAmmo;
  } const kCases[] = {
      {1500, 2000, 999, 999},
      {50, 20, 20, 20},
      {20, 50, 20, 50},
      {1000, 999, 999, 999},
      {0, 0, 0, 0},
      {5, COrv7ObjEquipment::kUnlimited, COrv7ObjEquipment::kUnlimited, COrv7ObjEquipment::kUnlimited},
      {COrv7ObjEquipment::kUnlimited, 30, 30, 30},
  };
  for (const auto& c : kCases) {
    // A new slot for each case, so an unlimited maximum from one row can't carry over into the
    // next.
    COrv7ObjEquipment slot;
    slot.SetAmmo(c.uCount, c.uMax);
    EXPECT_EQ(slot.m_uAmmo, c.uAmmo) << c.uCount << " " << c.uMax;
    EXPECT_EQ(slot.GetMaxAmmo(), c.uMaxAmmo) << c.uCount << " " << c.uMax;
  }
}

TEST_F(ObjEquipmentTest, AddAmmoStaysWithinZeroAndTheMaximum) {
  COrv7ObjEquipment slot;
  slot.SetAmmo(0, 10);
  slot.AddAmmo(-1);
  EXPECT_EQ(slot.m_uAmmo, 0u);  // no wrap refills the slot
  slot.AddAmmo(1);
  EXPECT_EQ(slot.m_uAmmo, 1u);
  // 1 + 20 would be 21; the sum stops at the maximum of 10.
  slot.AddAmmo(20);
  EXPECT_EQ(slot.m_uAmmo, 10u);
  // Under an unlimited maximum the count keeps the kUnlimited marker and a decrement changes
  // nothing. GetRemainingAmmo turns the marker into 0, so that 0 must not be read as an empty
  // slot.
  slot.SetAmmo(0, COrv7ObjEquipment::kUnlimited);
  slot.AddAmmo(-1);
  EXPECT_EQ(slot.m_uAmmo, COrv7ObjEquipment::kUnlimited);
  EXPECT_EQ(slot.GetRemainingAmmo(), 0u);
}

TEST_F(ObjEquipmentTest, UnlimitedCannonReportsNothingLeftWhileItFires) {
  COrv7ObjEquipment_Cannon cannon(30, &owner);
  cannon.Initialize();
  cannon.Select();
  EXPECT_EQ(cannon.m_nKind, COrv7ObjEquipment::kCannon);
  for (int i = 0; i < 3; ++i) {
    // No SetAmmo call was made, so the cannon still has its unlimited supply. A step of 0.6 s runs
    // the firing interval down within one frame, so each of the three frames fires.
    Frame(cannon, true, true, 0.6f);
    EXPECT_EQ(cannon.GetRemainingAmmo(), 0u);
  }
  EXPECT_EQ(world.requests.size(), 3u);
  EXPECT_EQ(world.requests[0].nWeaponType, 30);
  // A cannon shot is fire and forget: the request names no slot and asks for no handle, unlike the
  // gatling gun's, which needs both to stop its generator later.
  EXPECT_EQ(world.requests[0].pSlot, nullptr);
  EXPECT_FALSE(world.requests[0].bHandle);
}

TEST_F(ObjEquipmentTest, CannonPressedTwiceWithinItsIntervalFiresOnce) {
  COrv7ObjEquipment_Cannon cannon(30, &owner);
  cannon.Initialize();
  cannon.Select();
  Frame(cannon, true, true, 0.1f);
  Frame(cannon, false, false, 0.1f);
  // Only 0.2 s have been stepped since the shot, so this press is refused.
  Frame(cannon, true, true, 0.1f);
  EXPECT_EQ(world.requests.size(), 1u);
  Frame(cannon, false, false, 0.3f);  // 0.5 s have run down
  Frame(cannon, true, true, 0.1f);
  EXPECT_EQ(world.requests.size(), 2u);
}

TEST_F(ObjEquipmentTest, TheLocalPlayersCannonFiresFromItsGunLocator) {
  // The owner's position and the gun locator differ in each coordinate, so the request's x tells
  // the source: 1 is the owner, 7 the gun.
  owner.m_current.m_vPosition = zylib::Vector4{1.0f, 2.0f, 3.0f, 1.0f};
  world.hasGunLocator = true;
  world.gunLocatorPosition = zylib::Vector4{7.0f, 8.0f, 9.0f, 1.0f};
  COrv7ObjEquipment_Cannon cannon(30, &owner);
  cannon.Initialize();
  cannon.Select();
  Frame(cannon, true, true, 1.0f);  // another owner's cannon: its own locator
  // The same cannon changes its source after this line without being rebuilt, so the local player
  // is looked up when it fires and not when it is built.
  world.pLocalPlayer = &owner;
  Frame(cannon, true, true, 1.0f);
  ASSERT_EQ(world.requests.size(), 2u);
  EXPECT_EQ(world.requests[0].position.x, 1.0f);
  EXPECT_EQ(world.requests[1].position.x, 7.0f);
  EXPECT_EQ(world.requests[1].position.z, 9.0f);
}

TEST_F(ObjEquipmentTest, UnselectedOrEmptyCannonDoesNotFire) {
  COrv7ObjEquipment_Cannon cannon(30, &owner);
  cannon.Initialize();
  // Ammunition is there, but the slot isn't selected yet.
  Frame(cannon, true, true, 1.0f);
  cannon.Select();
  // The maximum has to be limited for a count of 0 to mean empty; with an unlimited one the cannon
  // would fire.
  cannon.SetAmmo(0, 5);
  Frame(cannon, true, true, 1.0f);
  EXPECT_TRUE(world.requests.empty());
}

TEST_F(ObjEquipmentTest, FlareNeedsACooldownOfExactlyZeroAndTheLastStartsNone) {
  COrv7ObjEquipment_Flare flare(72, &owner);
  flare.Initialize();
  flare.Select();
  flare.SetAmmo(2, 2);
  Frame(flare, true, false, 0.1f);
  ASSERT_EQ(world.requests.size(), 1u);
  // Type 72 asks for three shots in one request, which costs one round: a count of 2 allows two
  // such requests.
  EXPECT_EQ(world.requests[0].nShotCount, 3);
  EXPECT_EQ(world.requests[0].pSlot, &flare);
  // Still the full 0.5 after a step of 0.1: the cooldown is run down before the shot sets it, so
  // the firing frame doesn't shorten it.
  EXPECT_FLOAT_EQ(flare.m_fCooldown, 0.5f);
  Frame(flare, true, false, 0.25f);  // 0.25 left
  Frame(flare, true, false, 0.2f);   // 0.05 left
  EXPECT_EQ(world.requests.size(), 1u);
  // 0.05 - 0.1 would be negative; the cooldown stops at 0, which is the value that lets a press
  // through.
  Frame(flare, true, false, 0.1f);  // runs down to 0 this frame: fires
  ASSERT_EQ(world.requests.size(), 2u);
  EXPECT_EQ(flare.m_uAmmo, 0u);
  EXPECT_EQ(flare.m_fCooldown, 0.0f);  // the last flare starts no cooldown
  // The cooldown is 0 here, so it is the empty count that refuses this press.
  Frame(flare, true, false, 0.1f);
  EXPECT_EQ(world.requests.size(), 2u);

  // Type 71 asks for one shot per press. The requests of the first slot are still recorded, hence
  // the look at the last one.
  COrv7ObjEquipment_Flare other(71, &owner);
  other.Initialize();
  other.Select();
  Frame(other, true, false, 0.1f);
  EXPECT_EQ(world.requests.back().nShotCount, 1);
}

TEST_F(ObjEquipmentTest, GatlingGunRunsOneGeneratorWhileHeld) {
  COrv7ObjEquipment_GatlingGun gun(31, &owner);
  gun.Initialize();
  gun.Select();
  Frame(gun, true, true, 0.1f);
  // Still held: the generator from the first frame is running, so no second request is made.
  Frame(gun, false, true, 0.1f);
  ASSERT_EQ(world.requests.size(), 1u);
  EXPECT_TRUE(world.requests[0].bHandle);
  EXPECT_EQ(world.requests[0].pSlot, &gun);
  EXPECT_EQ(world.running.size(), 1u);
  Frame(gun, false, false, 0.1f);
  EXPECT_TRUE(world.running.empty());
  EXPECT_EQ(world.stops, 1);
  // Camera event 16 and vibration 3 are raised again on each held frame, event 17 once on the
  // release.
  EXPECT_EQ(world.cameraEvents, (std::vector<int32_t>{16, 16, 17}));
  EXPECT_EQ(world.vibrations, (std::vector<uint32_t>{3, 3}));
  // A launcher that ended by itself is started again.
  Frame(gun, false, true, 0.1f);
  // Emptying the list plays a generator that ended by itself while the trigger is held. The slot
  // has to notice that its handle no longer runs; the requests then number 3: the first hold, the
  // second hold and this restart.
  world.running.clear();
  Frame(gun, false, true, 0.1f);
  EXPECT_EQ(world.requests.size(), 3u);
  gun.SetAmmo(COrv7ObjEquipment::kUnlimited, COrv7ObjEquipment::kUnlimited);  // resets: stops it
  EXPECT_TRUE(world.running.empty());
}

// A sub slot reports the variant passed as its first argument; a main slot takes none and reports
// 0.
TEST_F(ObjEquipmentTest, SubSlotReportsItsVariant) {
  COrv7ObjEquipment_Sub sub(2, COrv7ObjEquipment::kSpecial, 7, &owner);
  EXPECT_EQ(sub.GetLoadoutVariant(), 2);
  COrv7ObjEquipment_Main main(COrv7ObjEquipment::kMissile, 5, &owner);
  EXPECT_EQ(main.GetLoadoutVariant(), 0);
  EXPECT_EQ(main.m_pOwner, &owner);
  main.Select();
  EXPECT_EQ(main.m_bSelected, 1);
  main.Deselect();
  EXPECT_EQ(main.m_bSelected, 0);
}

TEST(ObjEquipmentWorldTest, TheOwnersRootMatrixIsItsLocator) {
  COrv7ObjEquipmentWorld world;
  COrv7ObjBase owner;
  owner.m_current.m_mtxRotation.SetIdentity();
  // A quarter turn about y is not symmetric, so a transposed copy would show: the -1 would turn up
  // in row 2 instead of row 0.
  owner.m_current.m_mtxRotation.row[0] = zylib::Vector4{0.0f, 0.0f, -1.0f, 0.0f};
  owner.m_current.m_mtxRotation.row[2] = zylib::Vector4{1.0f, 0.0f, 0.0f, 0.0f};
  owner.m_current.m_vPosition = zylib::Vector4{10.0f, 20.0f, 30.0f, 1.0f};
  zylib::Matrix44 m;
  world.GetOwnerRootMatrix(&owner, &m);
  EXPECT_EQ(m.row[0].z, -1.0f);
  EXPECT_EQ(m.row[2].x, 1.0f);
  EXPECT_EQ(m.row[2].w, 0.0f);
  EXPECT_EQ(m.row[3].x, 10.0f);
  EXPECT_EQ(m.row[3].z, 30.0f);
  EXPECT_EQ(m.row[3].w, 1.0f);
  // Without an owner the matrix is overwritten with the identity; the 10 from the call before must
  // not stay in row 3.
  world.GetOwnerRootMatrix(nullptr, &m);
  EXPECT_EQ(m.row[3].x, 0.0f);
  EXPECT_EQ(m.row[0].x, 1.0f);
}

TEST(ObjEquipmentWorldTest, TheAmmunitionFactorsAreTheMissionRecordsTwoQuantityFloats) {
  // One mission record, id 12, with the factors 1.5 and 0.5 at bytes 68 and 72.
  const size_t kRec = COrv7MissionInformation::kRecordSize;
  // The blob is a header and one record. The literal 12 in the offsets below is where the record
  // starts and has to agree with kHeaderSize; the record count sits inside the header at byte 8.
  std::vector<uint8_t> blob(COrv7MissionInformation::kHeaderSize + kRec, 0);
  // Copies four bytes into the byte buffer, so the values passed have to be 32 bits wide. It
  // avoids writing through a pointer of the wrong type or alignment.
  const auto put = [&](size_t at, const void* p) { std::memcpy(&blob[at], p, 4); };
  const int32_t nCount = 1, nId = 12;
  const float f0 = 1.5f, f1 = 0.5f;
  put(8, &nCount);
  put(12 + 32, &nId);
  put(12 + 68, &f0);
  put(12 + 72, &f1);
  COrv7MissionInformation& info = COrv7MissionInformation::GetInstance();
  ASSERT_EQ(info.SetTable(blob.data(), blob.size()), kInfoTableOk);
  COrv7ObjEquipmentWorld world;
  float a = 0.0f, b = 0.0f;
  world.GetAmmoFactors(12, &a, &b);
  EXPECT_EQ(a, 1.5f);
  EXPECT_EQ(b, 0.5f);
  // An unknown mission writes 1 to both outputs instead of leaving 1.5 and 0.5 there, so
  // quantities stay unscaled.
  world.GetAmmoFactors(13, &a, &b);  // no such record
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 1.0f);
  // The instance lives on after this test but blob doesn't, so the table is let go first.
  info.ReleaseTable();
}

TEST(ObjEquipmentWorldTest, MessagesAndDisplayFlagsGoToTheHudRequests) {
  COrv7ObjEquipmentWorld world;
  world.RequestHudMessage(21);  // no HUD: nothing
  world.SetHudDisplayFlag(2u);
  fakes::RecordingHudRequests hud;
  world.RequestHudMessage(21);
  // The message sent before the HUD existed is dropped, not queued: only one id arrives.
  EXPECT_EQ(hud.ids, std::vector<int32_t>{21});
  world.SetHudDisplayFlag(1u);
  world.SetHudDisplayFlag(2u);
  // Display flags accumulate, 0x1 | 0x2 = 0x3. The mask 0x4003 shows that clearing 0x4000 takes
  // that bit away and leaves the other two.
  hud.flags |= 0x4000u;
  world.ClearHudParamFlag(0x4000u);
  EXPECT_EQ(hud.flags & 0x4003u, 0x3u);
}

// The classes don't follow ranges of types: 15 and 17 give 4 while 16 between them gives 1. The
// invalid type -1 gives 1 as well, so it yields a usable class.
TEST(ObjEquipmentWorldTest, TheSkillClassOfAWeaponIsItsSkillDatabaseCategory) {
  COrv7ObjEquipmentWorld world;
  const struct {
    int32_t nType, nClass;
  } kCases[] = {{0, 2}, {1, 2}, {21, 2}, {6, 3}, {14, 3}, {23, 3}, {25, 3}, {27, 3}, {15, 4}, {17, 4},
                {16, 1}, {18, 5}, {22, 5}, {19, 6}, {24, 7}, {2, 1}, {72, 1}, {-1, 1}};
  for (const auto& c : kCases) EXPECT_EQ(world.GetSkillWeaponClass(c.nType), c.nClass) << c.nType;
}

TEST(ObjEquipmentWorldTest, GunHeatIsSuppressedWhileTheMissionsFlagHoldsItsValue) {
  COrv7ObjEquipmentWorld world;
  EXPECT_FALSE(world.IsGunHeatSuppressed());  // no flight mission control
  COrv7FlightMissionControl control;
  MissionFlagListFake flagList;
  // The list holds a single flag, so 0 is the only valid index below.
  control.m_missionFlag.Build(flagList.Add(NameHash(7u)).Build(), 1);
  control.m_missionFlag.Reset();
  COrv7FlightMissionControl::SetCurrent(&control);
  EXPECT_FALSE(world.IsGunHeatSuppressed());  // no flag named
  control.SetMissionFlag(NameHash(7u), 0);
  // The first number is the flag's index and the second the value that suppresses the heat: flag 0
  // has to be 1. It is 0 now, so nothing is suppressed yet.
  control.m_overheatCancel = {0, 1, 0, 0};
  EXPECT_FALSE(world.IsGunHeatSuppressed());
  control.SetMissionFlag(NameHash(7u), 1);
  EXPECT_TRUE(world.IsGunHeatSuppressed());
  control.m_overheatCancel = {3, 1, 0, 0};  // an index outside the flags
  EXPECT_FALSE(world.IsGunHeatSuppressed());
  // control is a local, so the current pointer is taken back before it would dangle for later
  // tests.
  COrv7FlightMissionControl::SetCurrent(nullptr);
}

TEST(ObjEquipmentWorldTest, ThePlayersSpecialVariantAndGunLocator) {
  COrv7ObjEquipmentWorld world;
  COrv7ObjPlayerPlane plane;
  world.SetPlayerSpecialVariant(&plane, 2);
  EXPECT_EQ(plane.m_nSpecialVariant, 2);
  COrv7ObjBase other;
  world.SetPlayerSpecialVariant(&other, 3);  // not a player: nothing
  zylib::CZyLocator l;
  EXPECT_FALSE(world.GetPlayerGunLocator(&plane, &l));  // no gun
  CEquipmentSlotFake gun(0, COrv7ObjEquipment::kGun);
  // The locator's position comes from row 3 of launcher 0; the check on row 1 below shows that the
  // rotation is carried over too.
  gun.m_aLaunchers[0].row[3] = zylib::Vector4{4.0f, 5.0f, 6.0f, 1.0f};
  plane.m_weapons.m_pGun = &gun;
  ASSERT_TRUE(world.GetPlayerGunLocator(&plane, &l));
  EXPECT_EQ(l.m_vPosition.x, 4.0f);
  EXPECT_EQ(l.m_vPosition.z, 6.0f);
  EXPECT_EQ(l.m_mtxRotation.row[1].y, 1.0f);
  EXPECT_FALSE(world.GetPlayerGunLocator(&other, &l));
  // gun is destroyed before plane, so plane would otherwise hold a pointer to a dead slot while
  // its own destructor runs.
  plane.m_weapons.m_pGun = nullptr;
}

// Patterns 3, 46, 47 and 65, each looping one short curve set.
std::vector<int32_t> EquipmentVibrationBlob() {
  return {1, 1, 0, 1, 0, 8, 4, 3, 0, 1, 0, 0, 46, 0, 1, 0, 0, 47, 0, 1, 0, 0, 65, 0, 1, 0, 0, 0};
}

// Counts channels instead of returning a yes or no, so an expected 1 also rules out the same
// pattern running twice.
int32_t PlayingPattern(const COrv7VibrationManager& v, int32_t nPattern) {
  int32_t n = 0;
  for (int32_t i = 0; i < COrv7VibrationManager::kChannelCount; ++i)
    n += v.m_pChannels[i].m_bPlaying && v.m_anChannelPattern[i] == nPattern;
  return n;
}

TEST(ObjEquipmentWorldTest, VibrationPatternsAndCuesReachTheirManagers) {
  COrv7VibrationManager& v = COrv7VibrationManager::GetInstance();
  const std::vector<int32_t> blob = EquipmentVibrationBlob();
  // The size is given in bytes, four for each int32_t of the blob.
  ASSERT_TRUE(v.LoadPatterns(blob.data(), blob.size() * 4));
  // The manager is shared by the process; channels left playing by another test would spoil the
  // counts.
  v.StopAll();
  fakes::RecordingSound sound;
  COrv7ObjEquipmentWorld world;  // the default services

  // A held gatling gun plays pattern 3 through the default services (no arms manager here).
  COrv7ObjBase owner;
  COrv7ObjEquipment_GatlingGun gatling(3, &owner);
  gatling.Initialize();
  // The held flag alone is enough here, with neither a press nor Select.
  gatling.m_bFireHeld = 1;
  gatling.Tick(0.1f);
  EXPECT_EQ(PlayingPattern(v, 3), 1);

  // One call for each value of the flag: between them they start patterns 46 and 47, and the
  // special vibration starts 65.
  world.PlayDfmLaunchVibration(false);
  world.PlayDfmLaunchVibration(true);
  world.PlaySpecialVibration();
  EXPECT_EQ(PlayingPattern(v, 46), 1);
  EXPECT_EQ(PlayingPattern(v, 47), 1);
  EXPECT_EQ(PlayingPattern(v, 65), 1);
  world.PlaySoundCue(1, 42, 100);
  world.PlaySoundCue(1, 22, 100);
  ASSERT_EQ(sound.cues.size(), 2u);
  EXPECT_EQ(sound.cues[0].nBank, 1);
  EXPECT_EQ(sound.cues[0].nCue, 42);
  EXPECT_EQ(sound.cues[0].nVolume, 100);
  EXPECT_EQ(sound.cues[1].nCue, 22);
  v.StopAll();
}

// Node data of four nodes: 0 the root, 1 a launch point (key 170) whose two child entries 2 and
// 3 are its sub-points.
std::vector<uint8_t> LaunchPointNodes() {
  // Four tables lie back to back: four 4-byte values at 48, four 2-byte values at 64 and again at
  // 72, and four 20-byte entries at 80, ending at 80 + 4 * 20 = 160. A further node shifts the
  // later tables, so the offsets stored at bytes 24 to 36 and the buffer size have to change
  // together.
  std::vector<uint8_t> b(160, 0);
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put32(0, COrv7ActorSkeleton::kMagic);
  put32(8, 0xA0);
  put16(12, 4);
  put32(24, 48);
  put32(28, 64);
  put32(32, 72);
  put32(36, 80);
  for (uint16_t i = 0; i < 4; ++i) {
    put32(48 + 4 * i, 10u + i);
    put16(64 + 2 * i, static_cast<uint16_t>(i + 1));
    put16(80 + 20 * i, i);  // node index
  }
  put16(72, 0xFFFF);
  put16(74, 0);
  put16(76, 1);
  put16(78, 1);
  put16(80 + 20 + 2, 2);    // entry 1: two children
  put16(80 + 20 + 4, 2);    // from entry 2
  // The other entries keep key 0, so only entry 1 answers to 170.
  put16(80 + 20 + 14, 170);
  return b;
}

TEST(ObjEquipmentWorldTest, SubPointsAreTheLaunchPointsChildEntries) {
  std::vector<uint8_t> nodes = LaunchPointNodes();
  COrv7ActorSkeleton* k = COrv7ActorSkeleton::Create(nodes.data(), nodes.size(), nullptr);
  ASSERT_NE(k, nullptr);
  // Different z values tell the two sub-points apart: 2 for the first child, 3 for the second.
  k->GetLocalMatrix(2)->row[3] = {0.0f, 0.0f, 2.0f, 1.0f};
  k->GetLocalMatrix(3)->row[3] = {0.0f, 0.0f, 3.0f, 1.0f};
  COrv7Actor actor;
  COrv7ActorModel slot;
  COrv7ActorModelState state;
  state.m_pSkeleton = k;
  slot.m_pState = &state;
  slot.m_uFlags = COrv7ActorModel::kOwnState;
  actor.m_apSlots[0] = &slot;
  COrv7ObjBase owner;
  owner.m_model.m_pActor = &actor;
  COrv7ObjEquipmentWorld world;

  const MntNodeEntry* pEntry = world.GetLaunchPointEntry(&owner, 170);
  // The result points into the skeleton's own table and is no copy. GetLaunchSubPoint depends on
  // that, as the stray entry below shows.
  ASSERT_EQ(pEntry, k->GetAttachPoint(1));
  EXPECT_EQ(world.GetLaunchPointEntry(&owner, 171), nullptr);
  EXPECT_EQ(world.GetLaunchPointEntry(&owner, -1), nullptr);
  EXPECT_EQ(world.GetLaunchPointEntry(nullptr, 170), nullptr);
  zylib::Matrix44 m;
  ASSERT_TRUE(world.GetLaunchSubPoint(&owner, pEntry, 0, &m));
  EXPECT_FLOAT_EQ(m.row[3].z, 2.0f);
  ASSERT_TRUE(world.GetLaunchSubPoint(&owner, pEntry, 1, &m));
  EXPECT_FLOAT_EQ(m.row[3].z, 3.0f);
  // Beyond the child count, before it, without an entry, or an entry not of this model.
  EXPECT_FALSE(world.GetLaunchSubPoint(&owner, pEntry, 2, &m));
  EXPECT_FALSE(world.GetLaunchSubPoint(&owner, pEntry, -1, &m));
  EXPECT_FALSE(world.GetLaunchSubPoint(&owner, nullptr, 0, &m));
  // Same bytes at another address: an entry is recognised by its place in the model's table, not
  // by its content.
  const MntNodeEntry stray = *pEntry;
  EXPECT_FALSE(world.GetLaunchSubPoint(&owner, &stray, 0, &m));
  // Children that run past the entry table, or name no node, give none.
  uint8_t* pRaw = const_cast<uint8_t*>(pEntry->m_abBytes);
  pRaw[4] = 3;  // first child 3: the second child would be entry 4 of 4
  EXPECT_TRUE(world.GetLaunchSubPoint(&owner, pEntry, 0, &m));
  EXPECT_FALSE(world.GetLaunchSubPoint(&owner, pEntry, 1, &m));
  // Sub-point 0 now leads to entry 3, and 0xFFFF as its node index names no node, so the call that
  // succeeded above fails.
  uint8_t* pChild = const_cast<uint8_t*>(k->GetAttachPoint(3)->m_abBytes);
  pChild[0] = pChild[1] = 0xFF;
  EXPECT_FALSE(world.GetLaunchSubPoint(&owner, pEntry, 0, &m));

  // The links are cut before Destroy, because owner, actor and state are locals whose destructors
  // run after it and must not find the freed skeleton.
  owner.m_model.m_pActor = nullptr;
  actor.m_apSlots[0] = nullptr;
  state.m_pSkeleton = nullptr;
  COrv7ActorSkeleton::Destroy(k);
}

}  // namespace
