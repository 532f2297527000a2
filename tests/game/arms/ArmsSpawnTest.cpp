/*
 * Drives weapon creation through the manager, from a launch or spawn record to the notice the
 * owner receives. A launch record describes a salvo and goes to a launcher, which emits
 * projectiles during Update; a spawn record describes one projectile and goes straight to
 * SpawnArms. New weapons wait in a pending list until Update admits them to the live one. The
 * tests also cover full tables, replay mode, finishing shots, area hits, network packets, weapon
 * handles and the launch velocity of the player's plane.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "game/arms/Arms.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsImpact.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraGameDirector.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionArmsEvent.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"
#include "online/OnlineArmsPackets.h"
#include "online/OnlineGameInfo.h"
#include "fakes/EquipmentSlotFake.h"

using namespace ORV;

namespace {

// An object that records what its weapons told it.
class Unit : public COrv7ObjBase {
public:
  // The pointer is null when a shot was refused, so a null entry in the list records a refusal,
  // while an empty list means nobody was told.
  void OnArmsFired(COrv7Arms* p, const COrv7ArmsSpawnInfo&) override { fired.push_back(p); }
  bool IsPlayer() const override { return bPlayer; }
  bool IsOtherPlayer() const override { return bOther; }
  bool IsInDfm() override { return bInDfm; }
  // Having the component and being in DFM are separate switches, because the finishing-shot rules
  // look at both.
  COrv7Obj_Dfm* GetDfm() override { return bHasDfm ? &dfm : nullptr; }
  int32_t OnDamage(SArmsImpactData* p, int32_t, int32_t) override {
    // Stores a copy so that a test can read the impact after the call has returned.
    impacts.push_back(*p);
    return 0;
  }
  std::vector<COrv7Arms*> fired;
  std::vector<SArmsImpactData> impacts;
  COrv7Obj_Dfm dfm;
  bool bPlayer = false, bOther = false, bInDfm = false, bHasDfm = false;
};

// Five registered units share one object manager: the player and two NPCs as shooters, and two
// targets on side 1. SetUp publishes pointers to fixture members as global instances, so TearDown
// has to clear them before the members are destroyed.
class ArmsSpawnTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(&objects);
    COrv7PlayMode::Setup();
    player.bPlayer = true;
    for (Unit* u : {&player, &npc, &npc2, &target, &target2}) ASSERT_GE(objects.AddObj(u), 0);
    objects.SetPlayer(&player);
    target.m_nSide = target2.m_nSide = 1;
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
    COrv7CameraGameDirector::SetInstance(&director);
    // The event counter is static and keeps its value from test to test, so tests compare against
    // this starting value.
    events0 = COrv7MissionArmsEvent::s_nArmsSpawned;
  }
  void TearDown() override {
    // Weapons are shut down first, while their owners are still registered and the manager is
    // still the current instance.
    arms.Shutdown();
    COrv7ArmsManager::SetInstance(nullptr);
    COrv7CameraGameDirector::SetInstance(nullptr);
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
  }
  // Fires a single projectile without a launcher. Building the record advances the owner's shot
  // counter by one; the result is null when the manager refuses the shot.
  COrv7Arms* Spawn(int32_t nType, Unit* pOwner, Unit* pTarget = nullptr) {
    COrv7ArmsSpawnInfo s;
    s.InitFromObject(nType, pOwner, pTarget);
    return arms.SpawnArms(s);
  }
  // Gives the object's slot a new generation, so old handles no longer resolve.
  static void Renew(COrv7ObjBase& o) { o.m_nGeneration = (o.m_nGeneration + 1) & 0xFF; }

  COrv7ObjManager objects;
  Unit player, npc, npc2, target, target2;
  COrv7ArmsManager arms;
  COrv7CameraGameDirector director;
  int32_t events0 = 0;
};

TEST_F(ArmsSpawnTest, ShotRecordStepsCounterBy64AndSpawnRecordBy1) {
  player.m_nShotCounter = 5;
  player.m_current.m_vPosition = zylib::Vector4{1, 2, 3, 1};
  COrv7ArmsLaunchInfo shot;
  shot.Init(7, &player, &target);
  EXPECT_EQ(shot.nSerialBase, 5);
  // A launch record reserves 64 serials at once: the base is 5 and the counter moves to 5 + 64 =
  // 69. The single spawn record below then takes 69 and leaves 70.
  EXPECT_EQ(player.m_nShotCounter, 69);
  // -1 means that the shot names no launcher kind, which leaves the choice to the weapon type.
  EXPECT_EQ(shot.nLauncherKind, -1);
  EXPECT_EQ(shot.nTargetCount, 1);
  EXPECT_EQ(shot.bHasTarget, 1);
  EXPECT_EQ(shot.bLocalShot, 1);
  EXPECT_EQ(shot.aTargets[0].Get(), &target);
  EXPECT_EQ(shot.locator.m_vPosition.y, 2.0f);
  COrv7ArmsLaunchInfo npcShot;
  npcShot.Init(29, &npc, nullptr);
  EXPECT_EQ(npcShot.bLocalShot, 0);
  EXPECT_EQ(npcShot.bHasTarget, 0);

  COrv7ArmsSpawnInfo s;
  s.InitFromObject(28, &player, nullptr);
  EXPECT_EQ(s.nSerial, 69);
  EXPECT_EQ(player.m_nShotCounter, 70);
  EXPECT_EQ(s.nTargetId, -1);
  EXPECT_EQ(s.fScale, 1.0f);

  // A salvo numbers its projectiles from the base, all with the salvo base as salvo index.
  shot.nSalvoBase = 3;
  shot.nTargetCount = 2;
  shot.aTargets[1].Set(&target2);
  for (int32_t n = 0; n < 2; ++n) {
    COrv7ArmsSpawnInfo p;
    p.InitFromShot(shot, n, 0);
    EXPECT_EQ(p.nSerial, 5 + n);
    EXPECT_EQ(p.nSalvoIndex, 3);
    EXPECT_EQ(p.nTargetId, n == 0 ? target.m_nObjId : target2.m_nObjId);
  }
  // Past the target count (or 12) there is no target.
  COrv7ArmsSpawnInfo p;
  // Two targets are set, so index 2 is the first one past the count.
  p.InitFromShot(shot, 2, 0);
  EXPECT_EQ(p.nTargetId, -1);
}

TEST_F(ArmsSpawnTest, EleventhLauncherFailsAndClearsHandle) {
  for (int32_t i = 0; i < 10; ++i) {
    COrv7ArmsLaunchInfo shot;
    shot.Init(29, &npc, nullptr);
    SArmsGeneratorHandle h;
    ASSERT_TRUE(arms.CreateGenerator(shot, nullptr, &h)) << i;
    EXPECT_EQ(h.bValid, 1);
    EXPECT_NE(arms.FindGeneratorById(h.nId), nullptr);
  }
  COrv7ArmsLaunchInfo shot;
  shot.Init(29, &npc, nullptr);
  // The handle starts out looking valid, so the zeros below prove that the failed call cleared it.
  SArmsGeneratorHandle h{77, 1};
  EXPECT_FALSE(arms.CreateGenerator(shot, nullptr, &h));
  EXPECT_EQ(h.nId, 0);
  EXPECT_EQ(h.bValid, 0);
  // No owner: false and the handle untouched.
  COrv7ArmsLaunchInfo none;
  none.Init(29, nullptr, nullptr);
  h = SArmsGeneratorHandle{5, 1};
  EXPECT_FALSE(arms.CreateGenerator(none, nullptr, &h));
  EXPECT_EQ(h.nId, 5);
  EXPECT_EQ(h.bValid, 1);
}

TEST_F(ArmsSpawnTest, LauncherKindTable) {
  struct Row {
    std::vector<int32_t> types;
    int32_t kind;
  };
  const Row rows[] = {{{0, 1, 3, 21, 74}, 1}, {{18, 22}, 2}, {{8, 9, 12, 13, 23, 25}, 3}, {{15, 16, 17}, 4},
                      {{2}, 5},           {{58, 59, 72}, 6}, {{4, 7, 24, 29, 75}, 0}};
  for (const Row& r : rows) {
    for (int32_t t : r.types) EXPECT_EQ(GetGeneratorKindForType(t), r.kind) << t;
  }
  // The factory makes the kind the table names, or the one the shot gives; none for type -1.
  COrv7ArmsLaunchInfo shot;
  shot.Init(16, &player, nullptr);
  COrv7ArmsGenerator* g = COrv7ArmsGeneratorFactory_Sender(&arms).Create(shot);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->m_nKind, kGeneratorBomb);
  EXPECT_NE(dynamic_cast<COrv7ArmsGenerator_Bomb*>(g), nullptr);
  // The launcher lives in a block owned by the manager, so it is destroyed by an explicit
  // destructor call and the block handed back afterwards, instead of using delete.
  g->~COrv7ArmsGenerator();
  arms.ReturnLauncherBlock(g);
  // The weapon type is still 16, whose own kind is 4, so getting a flare launcher shows that the
  // shot's kind wins over the table.
  shot.nLauncherKind = 6;
  g = COrv7ArmsGeneratorFactory_Sender(&arms).Create(shot);
  ASSERT_NE(g, nullptr);
  EXPECT_NE(dynamic_cast<COrv7ArmsGenerator_Flare*>(g), nullptr);
  g->~COrv7ArmsGenerator();
  arms.ReturnLauncherBlock(g);
  shot.nWeaponType = -1;
  // The shot still names kind 6, but an invalid weapon type stops creation before that matters.
  EXPECT_EQ(COrv7ArmsGeneratorFactory_Sender(&arms).Create(shot), nullptr);
}

TEST_F(ArmsSpawnTest, EquipKindTable) {
  const int32_t kExpected[25] = {-1, 28, 29, 30, 31, 33, 37, 38, 39, 40, 41, 36, 45,
                                 46, 47, 48, 49, 50, 51, 52, 53, 57, 60, 29, 29};
  for (int32_t k = 0; k <= 24; ++k) EXPECT_EQ(GetArmsTypeForEquipKind(k), kExpected[k]) << k;
  // Numbers outside 0 to 24 fall back to type 28, unlike kind 0, which is in range and gives -1.
  EXPECT_EQ(GetArmsTypeForEquipKind(25), 28);
  EXPECT_EQ(GetArmsTypeForEquipKind(-3), 28);
}

TEST_F(ArmsSpawnTest, SpawnLaunchesListsAndNotifies) {
  COrv7Arms* p = Spawn(7, &player, &target);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_nTypeId, 7);
  EXPECT_EQ(p->GetOwner(), &player);
  EXPECT_EQ(p->GetTarget(), &target);
  EXPECT_NE(p->m_uFlags & COrv7Arms::kLiveShot, 0u);
  EXPECT_NE(p->m_uFlags & COrv7Arms::kProbe, 0u);
  // The weapon is still pending at this point, yet the missile list and the last-missile pointer
  // already show it.
  EXPECT_EQ(arms.GetPendingCount(), 1);
  EXPECT_EQ(arms.GetMissileAt(0), p);
  EXPECT_EQ(arms.m_pLastMissile, p);
  ASSERT_EQ(player.fired.size(), 1u);
  EXPECT_EQ(player.fired[0], p);
  EXPECT_EQ(COrv7MissionArmsEvent::s_nArmsSpawned, events0 + 1);
  // An NPC missile at the player is tracked; a player's MUGB tells the bomber control.
  COrv7Arms* q = Spawn(29, &npc, &player);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(arms.GetTrackedArmsAt(0), q);
  COrv7FlightMissionControl control;
  // The control is a local object, so it is current only around this one spawn.
  COrv7FlightMissionControl::SetCurrent(&control);
  COrv7Arms* b = Spawn(16, &player);
  COrv7FlightMissionControl::SetCurrent(nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(arms.GetBombAt(0), b);
  EXPECT_EQ(arms.m_pLastBomb, b);
  EXPECT_EQ(control.m_bomber.m_nMugbReleases, 1);
  // Bombs probe only without mission rules.
  EXPECT_EQ(b->m_uFlags & COrv7Arms::kProbe, 0u);
  arms.Update(0.02f);
  // The missile, the NPC's missile and the bomb are all admitted by one update.
  EXPECT_EQ(arms.GetLiveCount(), 3);
  // A weapon is identified by its owner's object id together with its shot serial.
  EXPECT_EQ(arms.FindArms(player.m_nObjId, p->m_nShotSerial), p);
}

TEST_F(ArmsSpawnTest, ProjectileAtGoneTargetIsRefusedWhileSalvoFlies) {
  Unit third;
  ASSERT_GE(objects.AddObj(&third), 0);
  COrv7ArmsLaunchInfo shot;
  shot.Init(8, &player, &target);
  shot.nTargetCount = 3;
  shot.aTargets[1].Set(&target2);
  shot.aTargets[2].Set(&third);
  // The shot took its handle before this call, so target 1 goes stale while the other two still
  // resolve.
  Renew(target2);
  std::vector<COrv7Arms*> got;
  for (int32_t n = 0; n < 3; ++n) {
    COrv7ArmsSpawnInfo s;
    s.InitFromShot(shot, n, 0);
    got.push_back(arms.SpawnArms(s));
  }
  EXPECT_NE(got[0], nullptr);
  EXPECT_EQ(got[1], nullptr);
  EXPECT_NE(got[2], nullptr);
  ASSERT_EQ(player.fired.size(), 3u);
  EXPECT_EQ(player.fired[1], nullptr);
  // The refused projectile still uses up its number: with base B the survivors carry B and B + 2.
  EXPECT_EQ(got[2]->m_nShotSerial, shot.nSerialBase + 2);
  // This unit is local to the test, so it must leave the object manager before it goes out of
  // scope.
  objects.UnregisterObj(&third, third.m_nObjId);
}

TEST_F(ArmsSpawnTest, OwnerMinusOneNotifiesNobody) {
  COrv7ArmsSpawnInfo s;
  s.InitDefault();
  // The type is valid, which leaves the missing owner as the reason for the refusal. With no owner
  // there is nobody to tell, and no spawn event is counted either.
  s.nWeaponType = 28;
  EXPECT_EQ(arms.SpawnArms(s), nullptr);
  EXPECT_EQ(COrv7MissionArmsEvent::s_nArmsSpawned, events0);
  for (Unit* u : {&player, &npc, &target}) EXPECT_TRUE(u->fired.empty());
  EXPECT_EQ(arms.GetPendingCount(), 0);
}

TEST_F(ArmsSpawnTest, FullTablesRefuseNpcAndEvictForPlayer) {
  // No update runs in this loop, so all 256 weapons stay pending and fill that list.
  for (int32_t i = 0; i < 256; ++i) ASSERT_NE(Spawn(28, &npc), nullptr) << i;
  EXPECT_EQ(Spawn(28, &npc2), nullptr);
  ASSERT_FALSE(npc2.fired.empty());
  EXPECT_EQ(npc2.fired.back(), nullptr);
  // Pending is full: even a player's shot is refused until the weapons are admitted.
  EXPECT_EQ(Spawn(0, &player), nullptr);
  arms.Update(0.02f);
  EXPECT_EQ(arms.GetLiveCount(), 256);
  // Now the live list is full and pending is empty. An NPC is still refused, but the player's shot
  // below is accepted at the cost of a live weapon.
  EXPECT_EQ(Spawn(28, &npc2), nullptr);
  COrv7Arms* p = Spawn(0, &player);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(player.fired.back(), p);
  EXPECT_EQ(arms.GetPendingCount(), 1);
  arms.Update(0.02f);
  // 256 live weapons plus the player's new one, less the one evicted, leaves 256.
  EXPECT_EQ(arms.GetLiveCount(), 256);
}

TEST_F(ArmsSpawnTest, ReplaySpawnRaisesNoEventsAndKeepsBit2Clear) {
  arms.SetMode(COrv7ArmsManager::kReplay);
  COrv7Arms* p = Spawn(7, &player, &target);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_uFlags & COrv7Arms::kLiveShot, 0u);
  EXPECT_EQ(COrv7MissionArmsEvent::s_nArmsSpawned, events0);
  EXPECT_TRUE(player.fired.empty());
  // Refusals notify nobody either, and area hits are not spawned at all.
  Renew(target2);
  COrv7ArmsSpawnInfo s;
  s.InitFromObject(7, &player, nullptr);
  s.nTargetId = target2.m_nObjId;
  // One ahead of the slot's current generation, wrapped to eight bits, so the target cannot
  // resolve and the spawn is refused.
  s.nTargetGeneration = (target2.m_nGeneration + 1) & 0xFF;
  EXPECT_EQ(arms.SpawnArms(s), nullptr);
  EXPECT_TRUE(player.fired.empty());
  EXPECT_EQ(arms.SpawnAreaHit(&player, zylib::Vector4{0, 0, 0, 1}, nullptr, 7), nullptr);
}

TEST_F(ArmsSpawnTest, FinishingShotMarksTargetAndFollowsWeapon) {
  // One missile does 60 against 100 hit points and would not kill. Both projectiles aim at the
  // same target, so the predicted total of 120 does.
  SetArmsBaseDamage(7, 60.0f);
  director.m_bAcceptsFinishingShot = true;
  player.bHasDfm = true;
  player.dfm.m_uFlags = 0x2;
  player.SetTarget(&target);
  target.m_life.m_fHitPoints = 100.0f;
  COrv7ArmsLaunchInfo shot;
  shot.Init(7, &player, &target);
  shot.uLockKind = 2;
  shot.nTargetCount = 2;
  shot.aTargets[1].Set(&target);
  // A salvo launcher on the player's equipment: one missile a frame.
  shot.nLauncherKind = kGeneratorXMA;
  CEquipmentSlotFake slot;
  ASSERT_TRUE(arms.CreateGenerator(shot, &slot, nullptr));
  // Creating the launcher only announces the finishing shot: it sets mark 0x10 and starts the
  // timer at one second. When the first missile leaves, 0x10 gives way to 0x08 and the director
  // gets its event.
  EXPECT_NE(target.m_uLockMark & 0x10u, 0u);
  EXPECT_EQ(arms.GetFinishingShotTimer(), 1.0f);
  arms.Update(0.02f);
  ASSERT_GE(player.fired.size(), 1u);
  COrv7Arms* p = player.fired[0];
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->m_uFlags & COrv7Arms::kFinishingShot, 0u);
  EXPECT_TRUE(arms.IsFinishingShotRunning());
  EXPECT_EQ(target.m_uLockMark & 0x10u, 0u);
  EXPECT_NE(target.m_uLockMark & 0x08u, 0u);
  ASSERT_GE(director.m_nRaisedEvents, 1);
  EXPECT_EQ(director.m_anRaisedEvents[0], 23);
  // The second projectile of the salvo is no finishing shot.
  arms.Update(0.02f);
  ASSERT_EQ(player.fired.size(), 2u);
  EXPECT_EQ(player.fired[1]->m_uFlags & COrv7Arms::kFinishingShot, 0u);
  // Base damage is kept outside the fixture, so it is put back to zero for the tests that follow.
  SetArmsBaseDamage(7, 0.0f);
}

TEST_F(ArmsSpawnTest, FinishingShotNeedsEnoughDamageAndTheDirector) {
  SetArmsBaseDamage(7, 60.0f);
  player.bHasDfm = true;
  player.dfm.m_uFlags = 0x2;
  player.SetTarget(&target);
  target.m_life.m_fHitPoints = 100.0f;
  COrv7ArmsLaunchInfo shot;
  shot.Init(7, &player, &target);
  shot.uLockKind = 3;
  director.m_bAcceptsFinishingShot = true;
  // The launcher is created all the same; falling short of the target's hit points only withholds
  // the mark.
  ASSERT_TRUE(arms.CreateGenerator(shot, nullptr, nullptr));  // 60 < 100
  EXPECT_EQ(target.m_uLockMark, 0u);
  // Two missiles reach 120, which is enough, so this time it is the director's refusal that
  // withholds the mark.
  shot.nTargetCount = 2;
  shot.aTargets[1].Set(&target);
  director.m_bAcceptsFinishingShot = false;
  ASSERT_TRUE(arms.CreateGenerator(shot, nullptr, nullptr));
  EXPECT_EQ(target.m_uLockMark, 0u);
  EXPECT_EQ(arms.GetFinishingShotTimer(), 0.0f);
  // In DFM without the component's bit: the distinct targets that die are asked; the last
  // accepted keeps the mark.
  player.dfm.m_uFlags = 0;
  player.bInDfm = true;
  director.m_bAcceptsFinishingShot = true;
  // Each target now gets one missile of 60 damage. The first survives with 100 hit points, the
  // second dies with 50, so only the second is marked.
  target2.m_life.m_fHitPoints = 50.0f;
  shot.aTargets[1].Set(&target2);
  ASSERT_TRUE(arms.CreateGenerator(shot, nullptr, nullptr));
  EXPECT_EQ(target.m_uLockMark & 0x10u, 0u);
  EXPECT_NE(target2.m_uLockMark & 0x10u, 0u);
  EXPECT_EQ(arms.GetFinishingShotTimer(), 1.0f);
  SetArmsBaseDamage(7, 0.0f);
}

TEST_F(ArmsSpawnTest, PredictedDamageOnlyForSixTypes) {
  // Every type gets a damage value, so a false result cannot come from a zero entry.
  for (int32_t t = 0; t < kArmsTypeCount; ++t) SetArmsBaseDamage(t, 10.0f);
  // The range runs one past the table at both ends to cover invalid types as well.
  for (int32_t t = -1; t <= kArmsTypeCount; ++t) {
    float f = 0.0f;
    const bool bExpected = t == 6 || t == 7 || t == 8 || t == 9 || t == 12 || t == 13;
    EXPECT_EQ(arms.PredictedDamage(&player, &target, t, false, &f), bExpected) << t;
    if (bExpected) {
      EXPECT_EQ(f, 10.0f);
    }
  }
  float f = 0.0f;
  // From here one condition at a time is broken for type 7, which succeeded above: a shooter that
  // is not the player, then the target's hit mode, then its targetable flag.
  EXPECT_FALSE(arms.PredictedDamage(&npc, &target, 7, false, &f));
  target.m_uHitMode = 0x80;
  EXPECT_FALSE(arms.PredictedDamage(&player, &target, 7, false, &f));
  target.m_uHitMode = 0;
  target.m_uTargetable = 0;
  EXPECT_FALSE(arms.PredictedDamage(&player, &target, 7, false, &f));
  target.m_uTargetable = 1;
  GetArmsGeneralTuning().fLockFactor = 1.5f;
  EXPECT_TRUE(arms.PredictedDamage(&player, &target, 8, true, &f));
  // With the lock argument set, the damage is scaled by the lock factor: 10 * 1.5 = 15.
  EXPECT_FLOAT_EQ(f, 15.0f);
  GetArmsGeneralTuning() = SArmsGeneralTuning{};
  for (int32_t t = 0; t < kArmsTypeCount; ++t) SetArmsBaseDamage(t, 0.0f);
}

TEST_F(ArmsSpawnTest, AreaHitReportsCallersType) {
  COrv7Arms* p = arms.SpawnAreaHitAt(&npc, zylib::Vector4{4, 5, 6, 0}, 1.0f, 2.0f, 3.0f, 29, &target, 4.0f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_nTypeId, 29);
  // The position was passed with w = 0; the weapon has to hold it as a point, with w = 1.
  EXPECT_EQ(p->m_current.m_vPosition.w, 1.0f);
  EXPECT_EQ(p->m_current.m_mtxRotation.row[1].y, 1.0f);
  // The block is restored after the spawn.
  for (uint32_t w : GetAreaHitParams().auWords) EXPECT_EQ(w, 0u);
  // Its impacts report the missile's type.
  arms.ReportHit(p, &target2, 0, zylib::Vector4{0, 0, 0, 1}, 5.0f);
  ASSERT_EQ(target2.impacts.size(), 1u);
  EXPECT_EQ(target2.impacts[0].uKind, 29u);
  // A given block is the class's block after the spawn.
  SAreaHitParams block{};
  block.auWords[0] = 1;
  COrv7Arms* q = arms.SpawnAreaHit(&npc, zylib::Vector4{0, 0, 0, 1}, &block, 12);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->m_nTypeId, 12);
  // Unlike the call with separate values, which puts the old block back, a block passed by the
  // caller stays in place after the spawn.
  EXPECT_EQ(GetAreaHitParams().auWords[0], 1u);
  GetAreaHitParams() = SAreaHitParams{};
}

TEST_F(ArmsSpawnTest, SpawnPacketsAreCheckedAgainstTheSender) {
  COrv7Obj_Online onlineA, onlineB;
  // Each NPC belongs to one peer, npc to member 2 and npc2 to member 3. A packet is accepted only
  // if its sender matches the owner's member index.
  onlineA.m_nMemberIndex = 2;
  onlineB.m_nMemberIndex = 3;
  npc.m_pOnline = &onlineA;
  npc2.m_pOnline = &onlineB;
  SOnlineArmsSpawnPacket p;
  p.nWeaponType = 28;
  p.nOwnerId = npc.m_nObjId;
  p.nOwnerGeneration = npc.m_nGeneration;
  p.aafRotation[0][0] = p.aafRotation[1][1] = p.aafRotation[2][2] = 1.0f;
  p.nSender = 3;  // another peer's owner
  EXPECT_EQ(arms.SpawnFromPacket(p, 0), nullptr);
  EXPECT_TRUE(npc.fired.empty());
  p.nSender = 2;
  COrv7Arms* w = arms.SpawnFromPacket(p, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetOwner(), &npc);
  // Values out of range are refused.
  SOnlineArmsSpawnPacket bad = p;
  // Each bad packet starts as a copy of the accepted one, so a single changed field explains the
  // refusal. 76 is the first type number past the table.
  bad.nWeaponType = 76;
  EXPECT_EQ(arms.SpawnFromPacket(bad, 0), nullptr);
  bad = p;
  bad.afVelocity[1] = std::numeric_limits<float>::infinity();
  EXPECT_EQ(arms.SpawnFromPacket(bad, 0), nullptr);
  bad = p;
  bad.aafRotation[2][0] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(arms.SpawnFromPacket(bad, 0), nullptr);
  // The finishing-shot mark of the packet reaches the target only with an accepted record.
  bad = p;
  bad.nSender = 3;
  bad.uFlags = 0x2;
  bad.nTargetId = target.m_nObjId;
  bad.nTargetGeneration = target.m_nGeneration;
  EXPECT_EQ(arms.SpawnFromPacket(bad, 0), nullptr);
  EXPECT_EQ(target.m_uLockMark, 0u);

  SOnlineGeneratorPacket g;
  g.nWeaponType = 29;
  g.nOwnerId = static_cast<int16_t>(npc2.m_nObjId);
  g.uOwnerGeneration = static_cast<uint8_t>(npc2.m_nGeneration);
  // More targets than a shot can hold: the count is cut to 12 and the packet is not refused for
  // it.
  g.nTargetCount = 40;
  g.nSender = 2;
  EXPECT_FALSE(arms.CreateGeneratorFromPacket(g));
  EXPECT_EQ(arms.m_generators.GetCount(), 0);
  g.nSender = 3;
  // 7 lies just above the highest launcher kind in use here and -2 just below -1, the value that
  // leaves the kind to the weapon type. Each field is set right again before the next one is
  // broken.
  g.nLauncherKind = 7;
  EXPECT_FALSE(arms.CreateGeneratorFromPacket(g));
  g.nLauncherKind = -2;
  EXPECT_FALSE(arms.CreateGeneratorFromPacket(g));
  g.nLauncherKind = -1;
  g.nWeaponType = -1;
  EXPECT_FALSE(arms.CreateGeneratorFromPacket(g));
  g.nWeaponType = 29;
  ASSERT_TRUE(arms.CreateGeneratorFromPacket(g));
  ASSERT_EQ(arms.m_generators.GetCount(), 1);
  auto* pg = dynamic_cast<COrv7ArmsGeneratorBase*>(arms.m_generators.At(0));
  ASSERT_NE(pg, nullptr);
  EXPECT_EQ(pg->m_shot.nTargetCount, 12);
  EXPECT_EQ(pg->m_bRemote, 1);
  // A received launcher emits its projectiles here, from the sender's object, as the sender's
  // does there (no packet carries them).
  arms.Update(0.02f);
  EXPECT_FALSE(npc2.fired.empty());
  // The online components are locals of this test while the units belong to the fixture, so the
  // pointers are cleared before the components go away.
  npc.m_pOnline = npc2.m_pOnline = nullptr;
}

TEST_F(ArmsSpawnTest, ArmsHandleResolvesWhileWeaponFlies) {
  COrv7Arms* p = Spawn(28, &npc);
  ASSERT_NE(p, nullptr);
  COrv7ArmsHandle h;
  h.Set(p);
  EXPECT_EQ(h.Get(), p);
  arms.RemoveArms(p, false);
  EXPECT_EQ(h.Get(), nullptr);
  // The failed lookup also clears the handle's valid flag.
  EXPECT_EQ(h.bValid, 0);
  h.Set(nullptr);
  EXPECT_EQ(h.Get(), nullptr);
}

}  // namespace

namespace {

TEST(ArmsVelocityTest, PlayerPlaneAddsLaunchSpeedAlongItsStep) {
  COrv7ArmsManager arms;
  COrv7ObjPlayerPlane plane;
  ASSERT_TRUE(plane.IsPlayer());
  ASSERT_EQ(plane.m_nKind, kObjKindPlayerPlane);
  plane.m_fLaunchSpeedAddend = 10.0f;
  plane.m_current.m_vPosition = zylib::Vector4{0, 0, 0, 1};
  plane.m_next.m_vPosition = zylib::Vector4{0, 0, 2, 1};
  plane.m_vVelocity = zylib::Vector4{7, 7, 7, 0};
  arms.CommitTransforms(0.5f);  // the previous frame time
  zylib::Vector4 v;
  arms.GetObjectVelocity(&v, &plane);
  // The step of 2 along z over 0.5 s gives 4, and the launch addend of 10 goes on along the same
  // direction. The stored velocity of 7 is ignored while the plane moves.
  EXPECT_FLOAT_EQ(v.z, 14.0f);  // 4 m/s along z plus 10
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.w, 0.0f);
  // Standing still: the object's own velocity.
  plane.m_next.m_vPosition = plane.m_current.m_vPosition;
  arms.GetObjectVelocity(&v, &plane);
  // Without a step there is no direction for the addend, so the stored velocity comes back without
  // it.
  EXPECT_EQ(v.x, 7.0f);
  // Any other object: its velocity.
  COrv7ObjBase npc;
  npc.m_vVelocity = zylib::Vector4{1, 2, 3, 0};
  arms.GetObjectVelocity(&v, &npc);
  EXPECT_EQ(v.y, 2.0f);
}

}  // namespace
