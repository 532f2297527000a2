/*
 * Takes hits through the weapon manager and checks who is hit, on which machine, and in what bytes
 * a hit travels. ReportHit applies the team, play type and mode rules and fills an impact record,
 * which reaches the victim's OnDamage. ApplyImpact, ApplyRemoteHit and StopGenerator take records
 * that name objects by handle and weapons or launchers by serial, and check the sending peer when
 * one is given. Unit keeps what arrives at the victim, while a call counter in the behavior shows
 * what reached the weapon.
 */
#include "game/arms/ArmsImpact.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "app/info/InfoTables.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsManager.h"
#include "game/mission/MissionArmsEvent.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "online/OnlineGameInfo.h"

using namespace ORV;

namespace {

class Unit : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return bPlayer; }
  bool IsOtherPlayer() const override { return bOther; }
  bool IsBot() const override { return bBot; }
  int32_t OnDamage(SArmsImpactData* p, int32_t nArg, int32_t nSender) override {
    // A copy is kept, so the record can be read after the call. The three vectors grow together:
    // index i is the same hit in each.
    impacts.push_back(*p);
    args.push_back(nArg);
    senders.push_back(nSender);
    return 0;
  }
  std::vector<SArmsImpactData> impacts;
  std::vector<int32_t> args, senders;
  bool bPlayer = false, bOther = false, bBot = false;
};

// Hits that reached the weapon's own behavior, counted apart from the damage that reached the
// victim, since a remote hit is checked on the weapon's side.
int32_t Impacts(const COrv7ArmsBehavior* b) { return b->m_anCalls[COrv7ArmsBehavior::kOnImpact]; }

class ArmsImpactTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(&objects);
    COrv7PlayMode::Setup();
    player.bPlayer = true;
    other.bOther = true;
    for (Unit* u : {&player, &other, &npc, &npc2, &ally}) ASSERT_GE(objects.AddObj(u), 0);
    objects.SetPlayer(&player);
    // Both NPCs are on one side, so the team rule refuses hits between them until a test moves one
    // or lifts the rule.
    npc.m_nSide = npc2.m_nSide = 1;
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
  }
  void TearDown() override {
    arms.Shutdown();
    COrv7ArmsManager::SetInstance(nullptr);
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::SetCurrentMissionId(-1);
    COrv7MissionInformation::GetInstance().ReleaseTable();
    COrv7PlayMode::Setup();
  }
  COrv7ArmsTemplate* Spawn(int32_t nType, Unit* pOwner) {
    COrv7ArmsSpawnInfo s;
    s.InitFromObject(nType, pOwner, nullptr);
    // The cast gives the tests access to the behavior's counters. It is unchecked and relies on
    // the spawned type being built on COrv7ArmsTemplate; null stays null.
    return static_cast<COrv7ArmsTemplate*>(arms.SpawnArms(s));
  }
  // A one-mission table of the play type, made current.
  void SetPlayType(int32_t nPlayType) {
    std::memset(table, 0, sizeof table);
    table[8] = 1;
    const int32_t nId = 42;
    std::memcpy(table + 12 + 0x20, &nId, 4);
    std::memcpy(table + 12 + 0x3C, &nPlayType, 4);
    // A test may change the play type several times, so the table of the last call is released
    // before a new one is set.
    COrv7MissionInformation::GetInstance().ReleaseTable();
    ASSERT_EQ(COrv7MissionInformation::GetInstance().SetTable(table, sizeof table), kInfoTableOk);
    COrv7PlayMode::SetCurrentMissionId(nId);
  }
  size_t Hit(int32_t nType, Unit* pOwner, Unit* pVictim) {
    COrv7Arms* p = Spawn(nType, pOwner);
    EXPECT_NE(p, nullptr);
    const size_t n = pVictim->impacts.size();
    arms.ReportHit(p, pVictim, 3, zylib::Vector4{1, 2, 3, 1}, 10.0f);
    // The difference is returned because a victim collects hits from many calls: 1 if this hit was
    // let through, 0 if it was refused.
    return pVictim->impacts.size() - n;
  }

  COrv7ObjManager objects;
  Unit player, other, npc, npc2, ally;
  COrv7ArmsManager arms;
  uint8_t table[12 + COrv7MissionInformation::kRecordSize];
};

TEST_F(ArmsImpactTest, ImpactRecordGoldenBytes) {
  SArmsImpactData d;
  // Zeroes the fields that are not set below, since the golden bytes hold 0 for them.
  std::memset(static_cast<void*>(&d), 0, sizeof d);
  d.nFirst = 1;
  d.uKind = 7;
  d.auBytes[0] = 2;
  d.auBytes[1] = 3;
  d.attacker.m_nId = 0x0105;
  d.attacker.m_uGeneration = 0x09;
  d.nWeaponSerial = 0x11223344;
  d.fDamage = 1.0f;
  d.target.m_nId = 0x0203;
  d.target.m_uGeneration = 0x04;
  d.uWord = 0xAABBCCDD;
  d.fX = 2.0f;
  d.fY = -2.0f;
  d.fZ = 0.5f;
  d.uFlags = 0x13;
  // Values are little-endian: the serial 0x11223344 reads 44 33 22 11. A handle takes four bytes:
  // two of id, one of generation and a 0.
  const uint8_t golden[56] = {
      0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x02, 0x03, 0x05, 0x01, 0x09, 0x00, 0x00, 0x00,
      0x44, 0x33, 0x22, 0x11, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x03, 0x02, 0x04, 0x00,
      0xDD, 0xCC, 0xBB, 0xAA, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F,
      0x00, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00};
  uint8_t out[56];
  ArmsRecord::EncodeImpact(d, out);
  EXPECT_EQ(std::memcmp(out, golden, 56), 0);
  SArmsImpactData back;
  ASSERT_TRUE(ArmsRecord::DecodeImpact(golden, 56, &back));
  EXPECT_EQ(back.attacker.m_nId, 0x0105);
  EXPECT_EQ(back.attacker.m_uGeneration, 0x09);
  EXPECT_EQ(back.nWeaponSerial, 0x11223344);
  EXPECT_EQ(back.target.m_nId, 0x0203);
  EXPECT_EQ(back.uWord, 0xAABBCCDDu);
  EXPECT_EQ(back.fY, -2.0f);
  EXPECT_EQ(back.uFlags, 0x13);
  uint8_t again[56];
  ArmsRecord::EncodeImpact(back, again);
  // Encoding the decoded record must give the golden bytes again, which covers the fields not
  // compared one by one above.
  EXPECT_EQ(std::memcmp(again, golden, 56), 0);
  for (size_t n : {0u, 55u, 57u}) EXPECT_FALSE(ArmsRecord::DecodeImpact(golden, n, &back)) << n;
}

TEST_F(ArmsImpactTest, HitAndLauncherEventGoldenBytes) {
  SArmsHitEvent h;
  h.owner.m_nId = 7;
  h.owner.m_uGeneration = 1;
  h.nShotSerial = 0x40;
  // An id of -1 goes out as FF FF and must come back as -1, not 65535, so the decoder has to keep
  // the sign of the 16 bits.
  h.object.m_nId = -1;
  h.object.m_uGeneration = 0xFF;
  h.nValue = -2;
  h.fValue = 1.0f;
  h.nWeaponType = 255;
  h.afPosition[0] = 2.0f;
  const uint8_t golden[36] = {0x07, 0x00, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00,
                              0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0xFF, 0x00, 0x00, 0x00,
                              0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  uint8_t out[36];
  ArmsRecord::EncodeHitEvent(h, out);
  EXPECT_EQ(std::memcmp(out, golden, 36), 0);
  SArmsHitEvent back;
  ASSERT_TRUE(ArmsRecord::DecodeHitEvent(golden, 36, &back));
  EXPECT_EQ(back.object.m_nId, -1);
  EXPECT_EQ(back.nValue, -2);
  ArmsRecord::EncodeHitEvent(back, out);
  EXPECT_EQ(std::memcmp(out, golden, 36), 0);
  EXPECT_FALSE(ArmsRecord::DecodeHitEvent(golden, 35, &back));

  SArmsGeneratorEvent s;
  s.owner.m_nId = 0x0302;
  s.owner.m_uGeneration = 5;
  s.nShotSerial = 129;
  const uint8_t g2[8] = {0x02, 0x03, 0x05, 0x00, 0x81, 0x00, 0x00, 0x00};
  uint8_t o2[8];
  ArmsRecord::EncodeGeneratorEvent(s, o2);
  EXPECT_EQ(std::memcmp(o2, g2, 8), 0);
  SArmsGeneratorEvent b2;
  ASSERT_TRUE(ArmsRecord::DecodeGeneratorEvent(g2, 8, &b2));
  EXPECT_EQ(b2.owner.m_nId, 0x0302);
  EXPECT_EQ(b2.nShotSerial, 129);
  EXPECT_FALSE(ArmsRecord::DecodeGeneratorEvent(g2, 9, &b2));
}

// The launch request's 80 bytes: the scalar fields, the owner and as many targets as counted
// (cut to 12), zero elsewhere.
TEST_F(ArmsImpactTest, GeneratorCreateRecordLayout) {
  COrv7ArmsLaunchInfo shot;
  shot.nLauncherKind = 3;
  shot.nWeaponType = 6;
  shot.uLockKind = 2;
  shot.nSerialBase = 0x01020304;
  // Only the low byte goes into the record: 0x105 arrives as 5.
  shot.nSalvoBase = 0x105;
  shot.nPacketValue = -2;
  shot.owner.m_nId = 0x0102;
  shot.owner.m_uGeneration = 7;
  shot.nTargetCount = 2;
  shot.aTargets[0].m_nId = 9;
  shot.aTargets[0].m_uGeneration = 1;
  shot.aTargets[1].m_nId = -1;
  shot.aTargets[1].m_uGeneration = 255;
  uint8_t o[ArmsRecord::kGeneratorCreateBytes];
  // The buffer starts as 0xAA, so a byte the encoder failed to write would show in the comparison.
  std::memset(o, 0xAA, sizeof o);
  ArmsRecord::EncodeGeneratorCreate(shot, o);
  uint8_t g[80] = {3, 0, 0, 0, 6, 0, 0, 0, 2, 0, 0, 0, 4, 3, 2, 1, 5, 0, 0, 0, 2, 0, 0, 0,
                   0xFE, 0xFF, 0xFF, 0xFF, 0x02, 0x01, 7, 0, 9, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0};
  EXPECT_EQ(std::memcmp(o, g, 80), 0);
  // The targets begin at byte 32 and take 4 bytes each, so 12 of them end exactly at 80. A count
  // of 40 is therefore written as 12.
  shot.nTargetCount = 40;
  ArmsRecord::EncodeGeneratorCreate(shot, o);
  EXPECT_EQ(o[20], 12);
}

TEST_F(ArmsImpactTest, ReportHitFillsTheRecord) {
  COrv7Arms* p = Spawn(7, &player);
  ASSERT_NE(p, nullptr);
  p->m_uFlags |= COrv7Arms::kFinishingShot | COrv7Arms::kImpactBit;
  arms.ReportHit(p, &npc, 9, zylib::Vector4{1, 2, 3, 1}, 25.0f);
  ASSERT_EQ(npc.impacts.size(), 1u);
  const SArmsImpactData& d = npc.impacts[0];
  EXPECT_EQ(d.nFirst, player.m_nSide);
  EXPECT_EQ(d.uKind, 7u);
  EXPECT_EQ(d.attacker.Get(), &player);
  EXPECT_EQ(d.target.Get(), &npc);
  EXPECT_EQ(d.nWeaponSerial, p->m_nShotSerial);
  EXPECT_EQ(d.fDamage, 25.0f);
  EXPECT_EQ(d.uWord, 9u);
  EXPECT_EQ(d.fZ, 3.0f);
  EXPECT_EQ(d.uFlags, 0x3);
  EXPECT_EQ(npc.args[0], 0);
}

TEST_F(ArmsImpactTest, FriendlyFireAndPlayTypes) {
  ally.m_nSide = player.m_nSide;
  Unit special;
  special.m_nTypeId = 1159;
  special.m_nSide = 1;
  ASSERT_GE(objects.AddObj(&special), 0);
  // Never the own owner, except type 24.
  EXPECT_EQ(Hit(28, &npc, &npc), 0u);
  EXPECT_EQ(Hit(24, &player, &player), 1u);
  // Same team: no hit, but a special NPC is always hit; area hits spare only the player.
  EXPECT_EQ(Hit(28, &npc, &npc2), 0u);
  EXPECT_EQ(Hit(28, &npc, &special), 1u);
  EXPECT_EQ(Hit(75, &npc, &npc2), 1u);
  EXPECT_EQ(Hit(75, &ally, &player), 0u);
  // Type 24: with mission rules only players and bots of the team; without, any.
  EXPECT_EQ(Hit(24, &npc, &npc2), 0u);
  EXPECT_EQ(Hit(24, &ally, &player), 1u);
  // With the mission rules off, the hit between the same two NPCs that was refused above goes
  // through. Setup then puts the rules back for the cases that follow.
  COrv7PlayMode::Set(false, false, false);
  EXPECT_EQ(Hit(24, &npc, &npc2), 1u);
  COrv7PlayMode::Setup();
  // Five NPC kinds never hit the player.
  for (int32_t t : {49, 50, 52, 56, 75}) EXPECT_EQ(Hit(t, &npc, &player), 0u) << t;
  EXPECT_EQ(Hit(29, &npc, &player), 1u);
  // Play type 3 lets them through; 4 and 5 skip the team test too.
  SetPlayType(3);
  for (int32_t t : {49, 50, 52, 56, 75}) EXPECT_EQ(Hit(t, &npc, &player), 1u) << t;
  EXPECT_EQ(Hit(28, &npc, &npc2), 0u);
  for (int32_t nPlay : {4, 5}) {
    SetPlayType(nPlay);
    EXPECT_EQ(Hit(28, &npc, &npc2), 1u) << nPlay;
    EXPECT_EQ(Hit(75, &ally, &player), 1u) << nPlay;
    // Play types 4 and 5 drop the team test but not the owner test.
    EXPECT_EQ(Hit(28, &npc, &npc), 0u) << nPlay;
  }
  // A mission with another play type brings the usual rule back, so it is the type that lifts it
  // and not the presence of a table.
  SetPlayType(2);
  EXPECT_EQ(Hit(75, &npc, &player), 0u);
  // special is a local and goes out of scope before TearDown clears the slots, so it has to leave
  // the manager here.
  objects.UnregisterObj(&special, special.m_nObjId);
}

TEST_F(ArmsImpactTest, WhoAppliesByMode) {
  // Rows attacker P, O, N; columns victim P, O, N; in host and client.
  Unit* sides[3] = {&player, &other, &npc};
  // The two tables differ in a single cell, NPC on NPC, which only the host applies. The other
  // player's row is all false: its hits come in as records from its own peer. An NPC's hit on the
  // own player is applied in both modes, one on the other player in neither.
  const bool host[3][3] = {{false, true, true}, {false, false, false}, {true, false, true}};
  const bool client[3][3] = {{false, true, true}, {false, false, false}, {true, false, false}};
  for (int32_t mode : {COrv7ArmsManager::kHost, COrv7ArmsManager::kClient}) {
    arms.SetMode(mode);
    for (int32_t a = 0; a < 3; ++a) {
      for (int32_t v = 0; v < 3; ++v) {
        const bool bExpected = (mode == COrv7ArmsManager::kHost ? host : client)[a][v];
        EXPECT_EQ(arms.ShouldProcessImpact(sides[a], sides[v]), bExpected) << mode << a << v;
      }
    }
    // These hold in both modes: an NPC's hit without a victim is processed, and a hit without an
    // attacker is processed against the other player but not against the own one.
    EXPECT_TRUE(arms.ShouldProcessImpact(&npc, nullptr));
    EXPECT_TRUE(arms.ShouldProcessImpact(nullptr, &other));
    EXPECT_FALSE(arms.ShouldProcessImpact(nullptr, &player));
  }
  arms.SetMode(COrv7ArmsManager::kOffline);
  EXPECT_TRUE(arms.ShouldProcessImpact(&other, &player));
  arms.SetMode(COrv7ArmsManager::kReplay);
  EXPECT_FALSE(arms.ShouldProcessImpact(&player, &npc));
  // A host applies an NPC's hit on an NPC; a client does not; replay never reports.
  npc2.m_nSide = 2;
  arms.SetMode(COrv7ArmsManager::kHost);
  COrv7Arms* p = Spawn(28, &npc);
  ASSERT_NE(p, nullptr);
  arms.ReportHit(p, &npc2, 0, zylib::Vector4{0, 0, 0, 1}, 1.0f);
  EXPECT_EQ(npc2.impacts.size(), 1u);
  arms.SetMode(COrv7ArmsManager::kClient);
  arms.ReportHit(p, &npc2, 0, zylib::Vector4{0, 0, 0, 1}, 1.0f);
  EXPECT_EQ(npc2.impacts.size(), 1u);
  arms.SetMode(COrv7ArmsManager::kReplay);
  arms.ReportHit(p, &npc2, 0, zylib::Vector4{0, 0, 0, 1}, 1.0f);
  EXPECT_EQ(npc2.impacts.size(), 1u);
  // Type 24 hurts its own player online even though the table refuses P on P.
  arms.SetMode(COrv7ArmsManager::kClient);
  COrv7Arms* e = Spawn(24, &player);
  ASSERT_NE(e, nullptr);
  arms.ReportHit(e, &player, 0, zylib::Vector4{0, 0, 0, 1}, 1.0f);
  EXPECT_EQ(player.impacts.size(), 1u);
}

TEST_F(ArmsImpactTest, ApplyImpactDropsDeadVictimWithBit4AndEndsOtherPlayersBullet) {
  SArmsImpactData d;
  d.target.Set(&npc);
  d.uFlags = ArmsRecord::kImpactDropIfDead;
  // Death alone does not stop a record: with the flag it is dropped, and without it the same
  // record reaches OnDamage, with the 4 passed on as its argument.
  npc.m_life.m_uFlags = COrv7Obj_Life::kDead;
  arms.ApplyImpact(d, 4);
  EXPECT_TRUE(npc.impacts.empty());
  d.uFlags = 0;
  arms.ApplyImpact(d, 4);
  ASSERT_EQ(npc.impacts.size(), 1u);
  EXPECT_EQ(npc.args[0], 4);
  npc.m_life.m_uFlags = 0;
  // The other player's bullet hits here too (online only).
  COrv7ArmsTemplate* b = Spawn(0, &other);
  ASSERT_NE(b, nullptr);
  d.attacker.Set(&other);
  d.uKind = 0;
  d.nWeaponSerial = b->m_nShotSerial;
  arms.ApplyImpact(d, 0);
  EXPECT_EQ(Impacts(b->GetBehaviorBase()), 0);
  arms.SetMode(COrv7ArmsManager::kClient);
  arms.ApplyImpact(d, 0);
  EXPECT_EQ(Impacts(b->GetBehaviorBase()), 1);
}

TEST_F(ArmsImpactTest, PeerRecordsApplyOnlyFromTheOwnersPeer) {
  COrv7Obj_Online a, c;
  a.m_nMemberIndex = 2;
  c.m_nMemberIndex = 3;
  // Gives the other player a member index of 2, so records of that player are accepted from sender
  // 2 and refused from 3.
  other.m_pOnline = &a;
  arms.SetMode(COrv7ArmsManager::kClient);
  SArmsImpactData d;
  d.attacker.Set(&other);
  d.target.Set(&npc);
  arms.ApplyImpact(d, 0, 3);
  EXPECT_TRUE(npc.impacts.empty());
  arms.ApplyImpact(d, 0, 2);
  ASSERT_EQ(npc.impacts.size(), 1u);
  EXPECT_EQ(npc.senders[0], 2);
  // An NPC's record only from the session's authority.
  d.attacker.Set(&npc2);
  // npc2 has no online part, so the sender is compared with the authority member 5 instead; 2,
  // which is right for the other player, is refused.
  COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember = 5;
  arms.ApplyImpact(d, 0, 2);
  EXPECT_EQ(npc.impacts.size(), 1u);
  arms.ApplyImpact(d, 0, 5);
  EXPECT_EQ(npc.impacts.size(), 2u);
  // With the authority back at 0, sender 0 would be accepted for this NPC, so only the NaN
  // coordinate can be what drops the record.
  COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember = 0;
  d.fY = std::numeric_limits<float>::quiet_NaN();
  arms.ApplyImpact(d, 0, 0);
  EXPECT_EQ(npc.impacts.size(), 2u);

  // Hit events: the weapon of the owner, on the object of the record's handle.
  COrv7ArmsTemplate* w = Spawn(7, &other);
  ASSERT_NE(w, nullptr);
  SArmsHitEvent h;
  h.owner.Set(&other);
  h.nShotSerial = w->m_nShotSerial;
  h.object.Set(&npc);
  arms.ApplyRemoteHit(h, 3);
  EXPECT_EQ(Impacts(w->GetBehaviorBase()), 0);
  arms.ApplyRemoteHit(h, 2);
  EXPECT_EQ(Impacts(w->GetBehaviorBase()), 1);

  // Launcher stops.
  COrv7ArmsLaunchInfo shot;
  shot.Init(16, &other, nullptr);
  ASSERT_TRUE(arms.CreateGenerator(shot, nullptr, nullptr));
  SArmsGeneratorEvent s;
  s.owner.Set(&other);
  s.nShotSerial = shot.nSerialBase;
  arms.StopGenerator(s, 3);
  COrv7ArmsGenerator* g = arms.m_generators.At(0);
  EXPECT_EQ(g->m_uFlags & 0x2u, 0u);
  arms.StopGenerator(s, 2);
  EXPECT_NE(g->m_uFlags & 0x2u, 0u);
  // Bit 0x1 stays set: this launcher runs on until its stop timer is through, instead of ending at
  // once.
  EXPECT_NE(g->m_uFlags & 0x1u, 0u);
  // a is a local, so its address must not stay in the fixture's object.
  other.m_pOnline = nullptr;
}

TEST_F(ArmsImpactTest, RemoteHitResolvesTheObjectByGeneration) {
  Unit gone;
  ASSERT_GE(objects.AddObj(&gone), 0);
  COrv7ArmsTemplate* w = Spawn(7, &npc);
  ASSERT_NE(w, nullptr);
  SArmsHitEvent h;
  h.owner.Set(&npc);
  h.nShotSerial = w->m_nShotSerial;
  h.object.Set(&gone);
  // A new generation makes the handle stale, as if the slot had been given to another object. It
  // wraps at 0xFF because the record has one byte for it. The weapon is still hit, but with a null
  // object.
  gone.m_nGeneration = (gone.m_nGeneration + 1) & 0xFF;
  arms.ApplyRemoteHit(h);
  EXPECT_EQ(Impacts(w->GetBehaviorBase()), 1);
  EXPECT_EQ(w->GetBehaviorBase()->m_pLastImpactObject, nullptr);
  h.object.Set(&npc2);
  arms.ApplyRemoteHit(h);
  EXPECT_EQ(w->GetBehaviorBase()->m_pLastImpactObject, &npc2);
  objects.UnregisterObj(&gone, gone.m_nObjId);
}

TEST_F(ArmsImpactTest, StopGeneratorStopsMugbItsWayAndEndsOthers) {
  COrv7ArmsLaunchInfo mugb, gun;
  mugb.Init(16, &npc, nullptr);
  gun.Init(28, &npc, nullptr);
  ASSERT_TRUE(arms.CreateGenerator(mugb, nullptr, nullptr));
  ASSERT_TRUE(arms.CreateGenerator(gun, nullptr, nullptr));
  COrv7ArmsGenerator* a = arms.m_generators.At(0);
  COrv7ArmsGenerator* b = arms.m_generators.At(1);
  SArmsGeneratorEvent s;
  s.owner.Set(&npc);
  s.nShotSerial = mugb.nSerialBase;
  arms.StopGenerator(s);
  s.nShotSerial = gun.nSerialBase;
  arms.StopGenerator(s);
  // No Update runs in this test, so both launchers are still in the list and can be read. Type 16
  // has the request added to its flags, while the other's flags are cleared at once.
  EXPECT_EQ(a->m_uFlags, 0x3u);
  EXPECT_EQ(b->m_uFlags, 0x0u);
  s.nShotSerial = 12345;
  arms.StopGenerator(s);  // none: nothing
}

TEST_F(ArmsImpactTest, HitObjectRaisesTheHitEvent) {
  COrv7ArmsTemplate* w = Spawn(7, &npc);
  ASSERT_NE(w, nullptr);
  // The counter is static and carries over from other tests, so it is compared with its value at
  // the start.
  const int32_t n = COrv7MissionArmsEvent::s_nArmsHits;
  EXPECT_EQ(arms.HitObject(w, &player, zylib::Vector4{0, 0, 0, 1}, 1, 2.0f), 1);
  EXPECT_EQ(COrv7MissionArmsEvent::s_nArmsHits, n + 1);
  EXPECT_EQ(Impacts(w->GetBehaviorBase()), 1);
  arms.SetMode(COrv7ArmsManager::kReplay);
  EXPECT_EQ(arms.HitObject(w, &player, zylib::Vector4{0, 0, 0, 1}, 1, 2.0f), 0);
  EXPECT_EQ(COrv7MissionArmsEvent::s_nArmsHits, n + 1);
  EXPECT_EQ(Impacts(w->GetBehaviorBase()), 1);
}

}  // namespace
