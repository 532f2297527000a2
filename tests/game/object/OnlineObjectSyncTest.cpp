// The mirrored objects and the received unit, forecast, target, weapon, ASM and blend-level
// records over a small world: this machine is member 1 with its player aircraft; member 2 flies
// the other player's mirror; the host (member 0) has a bot mirror and a ground mirror.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/OnlineObjectSync.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"
#include "game/arms/ArmsImpact.h"
#include "game/arms/ArmsManager.h"
#include "online/MissionOnline.h"
#include "online/OnlineGameInfo.h"
#include "online/packets/ForecastData.h"
#include "online/packets/PacketAuthority.h"
#include "game/camera/CameraWreckSnapshot.h"
#include "fakes/ObjEffectBridgeFake.h"
#include "ActorGroupSlot.h"
#include "ObjTestSupport.h"

namespace {

using namespace ORV;
using namespace ORV::OnlineGame;

constexpr int32_t kHost = 0, kSelf = 1, kOther = 2, kStranger = 3;

uint32_t Handle(const COrv7ObjBase* p) {
  COrv7ObjHandle h;
  h.Set(p);
  uint32_t u;
  std::memcpy(&u, &h, 4);
  return u;
}

class OnlineObjectSyncTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateMissionManager();
    g_pMissionManager->m_fMissionTime = 10.0f;
    COrv7PlayMode::Set(false, true, true);
    COrv7PlayMode::SetHost(false);
    COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember = kHost;
    SetCurrentObjManager(&objects);
    objects.RegisterObj(&player, 40);
    objects.SetPlayer(&player);
    objects.RegisterObj(&other, 41);
    objects.RegisterObj(&bot, 42);
    objects.RegisterObj(&ground, 43);
    objects.m_apMembers[kSelf] = &player;
    objects.m_apMembers[kOther] = &other;
    player.online.m_nMemberIndex = kSelf;
    other.m_online.m_nMemberIndex = kOther;
    for (COrv7ObjBase* p : {static_cast<COrv7ObjBase*>(&other), static_cast<COrv7ObjBase*>(&bot),
                            static_cast<COrv7ObjBase*>(&ground)}) {
      p->Reset();
      p->m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    }
    InstallOnlineObjectSync();
    ResetRefusedOnlineRecords();
  }
  void TearDown() override {
    RemoveOnlineObjectSync();
    objects.m_apMembers[kSelf] = objects.m_apMembers[kOther] = nullptr;
    objects.UnregisterObj(&player, 40);
    objects.UnregisterObj(&other, 41);
    objects.UnregisterObj(&bot, 42);
    objects.UnregisterObj(&ground, 43);
    objects.SetPlayer(nullptr);
    SetCurrentObjManager(nullptr);
    COrv7MissionOnline::Reset();
    COrv7PlayMode::Clear();
    COrv7PlayMode::SetHost(false);
    DeleteMissionManager();
  }
  static bool Apply(int32_t nType, const void* p, uint32_t n, int32_t nSender, float fTime = 9.9f) {
    return COrv7MissionOnline::ApplyPacket(nType, static_cast<const uint8_t*>(p), n, fTime, nSender);
  }

  COrv7ObjManager objects;
  objtest::Player player;
  COrv7ObjOtherPlayerPlane other;
  COrv7ObjOnlineBotAircraft bot;
  COrv7ObjOnlineGround ground;
};

}  // namespace

TEST_F(OnlineObjectSyncTest, MirrorsAnswerTheirKindsAndResetTheirState) {
  EXPECT_FALSE(bot.IsOtherPlayer());
  EXPECT_TRUE(bot.IsBot());
  EXPECT_TRUE(other.IsOtherPlayer());
  EXPECT_TRUE(ground.IsOnlineMirror());
  EXPECT_EQ(other.m_pOnline, &other.m_online);
  other.m_nBlendLevel = 3;
  other.m_fBlendAge = 1.0f;
  other.Reset();
  EXPECT_FLOAT_EQ(other.GetRemoteStateAge(), 3600.0f);
  EXPECT_EQ(other.GetRemoteState(), 0);
  EXPECT_EQ(other.m_pending.uMode, 3);
  EXPECT_EQ(other.m_pending.uPlayer, 16);
}

// Past half its damage a mirror shows its damaged meshes: groups 253 and 276 drawn; its
// destruction hides them; group 279 is hidden every frame.
TEST_F(OnlineObjectSyncTest, AMirrorsDamageStatesSwitchItsMeshGroups) {
  objtest::ActorGroupSlot model({253, 276, 279});
  other.m_model.m_pActor = &model.Actor();
  for (int32_t g : {253, 276}) model.Actor().SetMeshGroupState(g, 0, -1);
  model.Actor().SetMeshGroupState(279, 1, -1);
  other.m_life.m_fMaxHp = 100.0f;
  other.m_life.m_fHitPoints = 60.0f;
  other.UpdateLogic(0.016f, 0);
  EXPECT_EQ(other.m_nDamageState, COrv7ObjOnlineAircraft::kDamageNone);
  EXPECT_EQ(model.Group(253), 0);
  EXPECT_EQ(model.Group(279), 0);
  other.m_life.m_fHitPoints = 40.0f;
  other.UpdateLogic(0.016f, 0);
  EXPECT_EQ(other.m_nDamageState, COrv7ObjOnlineAircraft::kDamaged);
  EXPECT_EQ(model.Group(253), 1);
  EXPECT_EQ(model.Group(276), 1);
  other.Destroy(0x1u, 1.0f);
  EXPECT_EQ(other.m_nDamageState, COrv7ObjOnlineAircraft::kDamageDestroyed);
  EXPECT_EQ(model.Group(253), 0);
  EXPECT_EQ(model.Group(276), 0);
  other.m_model.m_pActor = nullptr;
}

// A mirror shot down here smokes from its shot-down step; going out of play once destroyed it
// bursts (aircraft effect 2) and leaves its wreck's transform to the camera, once; a living
// mirror leaving play does neither.
TEST_F(OnlineObjectSyncTest, ADestroyedMirrorBurstsOnceAsItGoesOutOfPlay) {
  CObjEffectBridgeFake effects;
  CObjEffectBridgeInstall install(&effects);
  objtest::ActorGroupSlot model({253, 276, 279});
  other.m_model.m_pActor = &model.Actor();
  SObjTransformSnapshot& snap = GetCameraWreckSnapshot();
  snap = SObjTransformSnapshot();
  other.m_current.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
  other.Deactivate();
  EXPECT_FALSE(effects.Started(2));
  EXPECT_EQ(snap.abFlags[0], 0);
  other.m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
  other.OnShotDown();
  EXPECT_EQ(effects.Count(7), 1);
  ASSERT_TRUE(other.Destroy(0x1u, 1.0f));
  ASSERT_TRUE(other.m_life.IsDead());
  const int32_t nBursts = effects.Count(2);  // the destruction's own
  other.m_current.m_vPosition = {10.0f, 800.0f, 20.0f, 1.0f};
  other.m_vVelocity = {0.0f, -30.0f, 100.0f, 0.0f};
  other.Deactivate();
  ASSERT_EQ(effects.Count(2), nBursts + 1);
  EXPECT_EQ(effects.starts.back().nNumber, 2);
  EXPECT_EQ(effects.starts.back().pObj, &other);
  EXPECT_EQ(snap.position.y, 800.0f);
  EXPECT_EQ(snap.velocity.z, 100.0f);
  EXPECT_EQ(snap.abFlags[0] + snap.abFlags[1], 2);
  other.Deactivate();
  EXPECT_EQ(effects.Count(2), nBursts + 1) << "out of play it bursts no more";
  snap = SObjTransformSnapshot();
  other.m_model.m_pActor = nullptr;
}

// A living mirror's effects take their frame step with its movement: its pull-up shows the
// manoeuvre's vapour (point group 27); a destroyed one's take none.
TEST_F(OnlineObjectSyncTest, ALivingMirrorsManoeuvreShowsItsVapour) {
  CObjEffectBridgeFake effects;
  CObjEffectBridgeInstall install(&effects);
  bot.Destroy(0x1u, 1.0f);
  ASSERT_TRUE(bot.m_life.IsDead());
  for (COrv7ObjOnlineAircraft* p : {static_cast<COrv7ObjOnlineAircraft*>(&other), static_cast<COrv7ObjOnlineAircraft*>(&bot)}) {
    effects.Clear();
    p->m_current.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    p->m_effect.m_vLastPosition = {0.0f, 1000.0f, 0.0f, 0.0f};
    p->m_current.m_mtxRotation.SetIdentity();
    p->UpdateMovement(0.016f);
    p->m_current.m_mtxRotation.row[1] = {0.0f, 0.866f, 0.5f, 0.0f};
    p->m_current.m_mtxRotation.row[2] = {0.0f, -0.5f, 0.866f, 0.0f};
    p->UpdateMovement(0.016f);
    EXPECT_EQ(effects.Started(27), p == &other) << (p == &other ? "alive" : "destroyed");
  }
}

TEST_F(OnlineObjectSyncTest, AsmRecordsStartAndEndARun) {
  for (COrv7ObjOtherPlayerPlane* p : {static_cast<COrv7ObjOtherPlayerPlane*>(&other),
                                      static_cast<COrv7ObjOtherPlayerPlane*>(&bot)}) {
    SOnlineAsmRecord r;
    r.uHandle = Handle(p);
    r.nKind = 3, r.nValueA = 7, r.nValueB = 9;
    EXPECT_FALSE(p->OnRemoteAsmPacket(r));  // without player-type bit 1 nothing is taken
    p->m_nPlayerType = 2;
    p->BindComponents();
    ASSERT_TRUE(p->OnRemoteAsmPacket(r));
    EXPECT_TRUE(p->IsInAsm());
    EXPECT_EQ(p->GetAsmValueA(), 7);
    EXPECT_TRUE(p->IsInDfm());
    r.nKind = 4;
    ASSERT_TRUE(p->OnRemoteAsmPacket(r));
    EXPECT_FALSE(p->IsInAsm());
    EXPECT_EQ(p->GetAsmValueA(), 0);
    EXPECT_EQ(p->GetAsmValueB(), 0);
    EXPECT_EQ(p->m_nAsmValueA, 0);
  }
  // Through the packet: only the aircraft's own member.
  uint8_t ab[16] = {};
  const uint32_t u = Handle(&other);
  std::memcpy(ab, &u, 4);
  ab[4] = 3;
  EXPECT_FALSE(Apply(20, ab, 16, kStranger));
  EXPECT_FALSE(other.IsInAsm());
  EXPECT_TRUE(Apply(20, ab, 16, kOther));
  EXPECT_TRUE(other.IsInAsm());
  ab[4] = 9;
  EXPECT_FALSE(Apply(20, ab, 16, kOther));  // no such kind
}

TEST_F(OnlineObjectSyncTest, ForecastStatesSteerOnlyTheOwnersMirror) {
  SForecastAircraft a;
  a.uHandle = Handle(&other);
  a.afPosition[0] = 1000.0f, a.afPosition[1] = 2000.0f, a.afPosition[2] = 3000.0f;
  a.afVelocity[2] = 200.0f;
  SObjForecastSerialize s;
  s.Set(a);
  EXPECT_FALSE(Apply(10, &s, sizeof(s), kStranger));
  EXPECT_FALSE(Apply(10, &s, sizeof(s), kHost));  // another player's aircraft is its own member's
  EXPECT_EQ(other.m_forecast.Incoming().nType, 0);
  ASSERT_TRUE(Apply(10, &s, sizeof(s), kOther));
  EXPECT_EQ(other.m_forecast.Incoming().nType, 10);
  EXPECT_NEAR(other.m_forecast.Incoming().vPosition.x, 1000.0f, 0.03f);
  EXPECT_NEAR(other.m_forecast.Incoming().fSpeed, 200.0f, 0.1f);

  // The host's batch: the bot's entry is taken, an empty entry skipped; a client's batch refused.
  SObjForecastHostAllControlNpc b;
  a.uHandle = Handle(&bot);
  b.aEntry[1].Set(a);
  EXPECT_FALSE(Apply(11, &b, sizeof(b), kOther));
  EXPECT_EQ(bot.m_forecast.Incoming().nType, 0);
  EXPECT_TRUE(Apply(11, &b, sizeof(b), kHost));
  EXPECT_EQ(bot.m_forecast.Incoming().nType, 10);

  // Plain forms with a non-finite value are refused and counted.
  SObjForecastData f;
  f.uHandle = Handle(&ground);
  f.afPosition[0] = std::numeric_limits<float>::infinity();
  const int32_t nBefore = GetRefusedOnlineRecords();
  EXPECT_FALSE(Apply(6, &f, sizeof(f), kHost));
  EXPECT_EQ(GetRefusedOnlineRecords(), nBefore + 1);
  f.afPosition[0] = 5.0f;
  EXPECT_TRUE(Apply(6, &f, sizeof(f), kHost));
  EXPECT_FALSE(Apply(6, &f, sizeof(f), kOther));
}

TEST_F(OnlineObjectSyncTest, TargetRecordsAndStaleTargets) {
  uint8_t ab[8];
  uint32_t u = Handle(&other);
  std::memcpy(ab, &u, 4);
  u = Handle(&bot);
  std::memcpy(ab + 4, &u, 4);
  EXPECT_FALSE(Apply(13, ab, 8, kStranger));
  EXPECT_EQ(other.GetTarget(), nullptr);
  ASSERT_TRUE(Apply(13, ab, 8, kOther));
  EXPECT_EQ(other.GetTarget(), &bot);
  // A target handle whose object is gone clears the target.
  objects.UnregisterObj(&bot, 42);
  ASSERT_TRUE(Apply(13, ab, 8, kOther));
  EXPECT_EQ(other.GetTarget(), nullptr);
  objects.RegisterObj(&bot, 42);
  // The local player's aircraft is nobody else's to steer.
  u = Handle(&player);
  std::memcpy(ab, &u, 4);
  EXPECT_FALSE(Apply(13, ab, 8, kHost));
}

// The appliers ask the packet authority table: a forged sender of a forecast, a batch and a blend
// level is refused, counted there by type, and changes nothing.
TEST_F(OnlineObjectSyncTest, ForgedSendersAreRefusedByTheTableAndCounted) {
  OnlineGame::ResetRefusedPackets();
  SForecastAircraft a;
  a.uHandle = Handle(&other);
  SObjForecastSerialize s;
  s.Set(a);
  EXPECT_FALSE(Apply(10, &s, sizeof(s), kHost));
  SObjForecastHostAllControlNpc b;
  a.uHandle = Handle(&bot);
  b.aEntry[0].Set(a);
  EXPECT_FALSE(Apply(11, &b, sizeof(b), kStranger));
  uint8_t ab[6] = {};
  const uint32_t u = Handle(&bot);
  std::memcpy(ab, &u, 4);
  EXPECT_FALSE(Apply(41, ab, 6, kOther));
  EXPECT_EQ(OnlineGame::GetRefusedPacketCount(10), 1);
  EXPECT_EQ(OnlineGame::GetRefusedPacketCount(11), 1);
  EXPECT_EQ(OnlineGame::GetRefusedPacketCount(41), 1);
  EXPECT_EQ(other.m_forecast.Incoming().nType, 0);
  EXPECT_EQ(bot.m_forecast.Incoming().nType, 0);
  EXPECT_EQ(bot.GetRemoteState(), 0);
  // The owner's own record passes the table.
  a.uHandle = Handle(&other);
  s.Set(a);
  EXPECT_TRUE(Apply(10, &s, sizeof(s), kOther));
  EXPECT_EQ(OnlineGame::GetRefusedPacketTotal(), 3);
}

TEST_F(OnlineObjectSyncTest, BlendLevelsFromTheHostOfLiveAircraft) {
  uint8_t ab[6] = {};
  const uint32_t u = Handle(&other);
  std::memcpy(ab, &u, 4);
  ab[4] = 2;
  EXPECT_FALSE(Apply(41, ab, 6, kOther));
  EXPECT_EQ(other.GetRemoteState(), 0);
  ASSERT_TRUE(Apply(41, ab, 6, kHost));
  EXPECT_EQ(other.GetRemoteState(), 2);
  EXPECT_FLOAT_EQ(other.GetRemoteStateAge(), 0.0f);
  other.m_life.m_uFlags |= COrv7Obj_Life::kDead;
  ab[4] = 5;
  EXPECT_FALSE(Apply(41, ab, 6, kHost));
  EXPECT_EQ(other.GetRemoteState(), 2);
}

TEST_F(OnlineObjectSyncTest, ImpactsAboutAnotherPlayersAircraftChangeNothing) {
  // Member 3 reports a lethal result for the other player's hit on the bot: refused.
  SArmsImpactData d;
  d.attacker.Set(&other);
  d.target.Set(&bot);
  d.fDamage = 1000.0f;
  d.fResult = 0.0f;
  d.uFlags = SArmsImpactData::kRemote | SArmsImpactData::kLethal;
  uint8_t ab[56];
  ArmsRecord::EncodeImpact(d, ab);
  COrv7ArmsManager arms;
  COrv7ArmsManager::SetInstance(&arms);
  const float fBefore = bot.m_life.m_fHitPoints;
  EXPECT_FALSE(Apply(17, ab, 56, kStranger));
  EXPECT_FALSE(Apply(17, ab, 56, kHost));  // the host does not fly the other player's aircraft
  EXPECT_EQ(bot.m_life.m_fHitPoints, fBefore);
  EXPECT_FALSE(bot.m_life.IsDead());
  // The attacker's own member reports it.
  EXPECT_TRUE(Apply(17, ab, 56, kOther));
  COrv7ArmsManager::SetInstance(nullptr);
}

// The other player's aircraft crashed into the ground on its member's machine: the lethal record
// it sends (no member's object behind it, the built-in neutral side as attacker) brings the
// mirror down here with no killer, from that member only.
TEST_F(OnlineObjectSyncTest, AMembersCrashIntoTheGroundDestroysItsMirror) {
  SArmsImpactData d;
  d.uKind = 1003;
  d.attacker.m_nId = static_cast<int16_t>(kObjIdNeutral);
  d.attacker.m_uGeneration = 0;
  d.target.Set(&other);
  d.fDamage = 10.0f;
  d.fDealt = 4.0f;
  d.fResult = 0.0f;
  d.uFlags = SArmsImpactData::kRemote | SArmsImpactData::kLethal;
  uint8_t ab[56];
  ArmsRecord::EncodeImpact(d, ab);
  COrv7ArmsManager arms;
  COrv7ArmsManager::SetInstance(&arms);
  arms.SetMode(COrv7ArmsManager::kClient);
  const float fBefore = other.m_life.m_fHitPoints;
  ASSERT_GT(fBefore, 4.0f);
  Apply(17, ab, 56, kStranger);
  EXPECT_EQ(other.m_life.m_fHitPoints, fBefore) << "a member that does not fly it";
  EXPECT_FALSE(other.m_life.IsDead());
  Apply(17, ab, 56, kOther);
  EXPECT_TRUE(other.m_life.IsDead());
  EXPECT_EQ(other.m_life.m_nKillerId, -1);
  // The record is about the sender's own aircraft only: the same crash told of this machine's
  // aircraft by member 2 changes nothing.
  d.target.Set(&player);
  ArmsRecord::EncodeImpact(d, ab);
  const float fPlayer = player.m_life.m_fHitPoints;
  Apply(17, ab, 56, kOther);
  EXPECT_EQ(player.m_life.m_fHitPoints, fPlayer);
  COrv7ArmsManager::SetInstance(nullptr);
}

// A death sent on from a member's impact queue names whoever dealt it, here this machine's own
// aircraft: the member that flies the dead aircraft is taken, nobody else, and never about an
// aircraft flown here.
TEST_F(OnlineObjectSyncTest, AQueuedDeathIsTakenFromTheMemberThatFliesTheObjectOnly) {
  struct SArms {
    COrv7ArmsManager arms;
    SArms() { COrv7ArmsManager::SetInstance(&arms); }
    ~SArms() { COrv7ArmsManager::SetInstance(nullptr); }
  } installed;
  installed.arms.SetMode(COrv7ArmsManager::kClient);
  const auto Death = [](const COrv7ObjBase* pTarget, const COrv7ObjBase* pAttacker, uint8_t uFlags) {
    SArmsImpactData d;
    d.uKind = 8;
    d.attacker.Set(pAttacker);
    d.target.Set(pTarget);
    d.fDamage = 40.0f;
    d.fDealt = 3.0f;
    d.fResult = 0.0f;
    d.uFlags = uFlags;
    std::vector<uint8_t> ab(56);
    ArmsRecord::EncodeImpact(d, ab.data());
    return ab;
  };
  constexpr uint8_t kDeath = SArmsImpactData::kRemote | SArmsImpactData::kLethal | SArmsImpactData::kQueued;
  struct Case {
    const char* pszName;
    COrv7ObjBase* pTarget;
    COrv7ObjBase* pAttacker;
    uint8_t uFlags;
    int32_t nSender;
    bool bTaken;
  };
  const Case cases[] = {
      {"from a member that does not fly it", &other, &player, kDeath, kStranger, false},
      {"from the host, that does not fly it", &other, &player, kDeath, kHost, false},
      {"sent directly by another than the attacker's member", &other, &player,
       SArmsImpactData::kRemote | SArmsImpactData::kLethal, kOther, false},
      {"of this machine's aircraft", &player, &other, kDeath, kOther, false},
      {"of the host's bot from the host", &bot, &other, kDeath, kHost, true},
      {"from the member that flies it", &other, &player, kDeath, kOther, true},
  };
  for (const Case& c : cases) {
    c.pTarget->Reset();
    c.pTarget->m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    const float fBefore = c.pTarget->m_life.m_fHitPoints;
    ASSERT_GT(fBefore, 3.0f) << c.pszName;
    const std::vector<uint8_t> ab = Death(c.pTarget, c.pAttacker, c.uFlags);
    EXPECT_EQ(Apply(17, ab.data(), 56, c.nSender), c.bTaken) << c.pszName;
    EXPECT_EQ(c.pTarget->m_life.IsDead(), c.bTaken) << c.pszName;
    if (!c.bTaken) {
      EXPECT_EQ(c.pTarget->m_life.m_fHitPoints, fBefore) << c.pszName;
      continue;
    }
    EXPECT_EQ(c.pTarget->m_life.m_nKillerId, c.pAttacker->m_nObjId) << c.pszName;
    // The same record again finds the object down and changes nothing.
    EXPECT_TRUE(Apply(17, ab.data(), 56, c.nSender)) << c.pszName;
    EXPECT_TRUE(c.pTarget->m_life.IsDead()) << c.pszName;
  }
}

// The host runs its bots: a hit one dealt, sent directly, is the host's to tell, whatever member
// number the bot carries (here that of a member of the session, as a unit's member slot can be).
TEST_F(OnlineObjectSyncTest, ABotsHitIsTakenFromTheHostOnly) {
  COrv7ArmsManager arms;
  COrv7ArmsManager::SetInstance(&arms);
  arms.SetMode(COrv7ArmsManager::kClient);
  bot.m_online.m_nMemberIndex = kStranger;
  SArmsImpactData d;
  d.uKind = 8;
  d.attacker.Set(&bot);
  d.target.Set(&ground);
  d.fDamage = 40.0f;
  d.fDealt = 3.0f;
  d.fResult = 0.0f;
  d.uFlags = SArmsImpactData::kRemote | SArmsImpactData::kLethal;
  uint8_t ab[56];
  ArmsRecord::EncodeImpact(d, ab);
  struct Case {
    const char* pszName;
    int32_t nSender;
    bool bTaken;
  };
  const Case cases[] = {
      {"from a member that runs no bot", kOther, false},
      {"from the member whose number the bot carries", kStranger, false},
      {"from the host", kHost, true},
  };
  for (const Case& c : cases) {
    ground.Reset();
    ground.m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    const float fBefore = ground.m_life.m_fHitPoints;
    ASSERT_GT(fBefore, 3.0f) << c.pszName;
    Apply(17, ab, 56, c.nSender);
    EXPECT_EQ(ground.m_life.IsDead(), c.bTaken) << c.pszName;
    if (c.bTaken)
      EXPECT_EQ(ground.m_life.m_nKillerId, bot.m_nObjId) << c.pszName;
    else
      EXPECT_EQ(ground.m_life.m_fHitPoints, fBefore) << c.pszName;
  }
  COrv7ArmsManager::SetInstance(nullptr);
}

TEST_F(OnlineObjectSyncTest, UnitAndWeaponRecordsOutOfRangeAreRefused) {
  // Unit 309 is no unit.
  uint8_t unit[12] = {};
  unit[0] = 309 & 0xFF, unit[1] = 309 >> 8;
  EXPECT_FALSE(Apply(5, unit, 12, kHost));
  unit[0] = 0xFF, unit[1] = 0xFF;
  EXPECT_FALSE(Apply(1, unit, 6, kHost));
  EXPECT_FALSE(Apply(3, unit, 4, kHost));
  // More than 12 targets.
  uint8_t gen[80] = {};
  gen[20] = 13;
  const uint32_t u = Handle(&bot);
  std::memcpy(gen + 28, &u, 4);
  EXPECT_FALSE(Apply(14, gen, 80, kHost));
  // A record from a member outside the session.
  EXPECT_FALSE(Apply(13, gen, 8, 16));
  EXPECT_GE(GetRefusedOnlineRecords(), 5);
}

TEST_F(OnlineObjectSyncTest, StatePassSendsTheLocalAircraftToTheOtherPlayer) {
  player.m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
  player.m_current.m_vPosition = {100.0f, 500.0f, 200.0f, 1.0f};
  player.m_vVelocity = {0.0f, 0.0f, 250.0f, 0.0f};
  COrv7MissionOnline::GetLoopback().clear();
  COrv7MissionOnline::GetTimer(2 + kOther).fValue = 10.0f;
  g_pMissionManager->m_fMissionTime = 11.0f;
  EXPECT_EQ(COrv7MissionOnline::SendObjectStates(), 1);
  const auto& sent = COrv7MissionOnline::GetLoopback();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].nType, 10);
  EXPECT_EQ(sent[0].nMember, kOther);
  SObjForecastSerialize s;
  std::memcpy(&s, sent[0].auData, sizeof(s));
  EXPECT_EQ(s.uHandle, Handle(&player));
  float af[3];
  s.GetPosition(af);
  EXPECT_NEAR(af[1], 500.0f, 0.2f);
  COrv7MissionOnline::GetLoopback().clear();
}

TEST_F(OnlineObjectSyncTest, PendingTargetEntryAppliesOnceAndModeThreeNever) {
  COrv7ObjOtherPlayerHeli heli;
  heli.Reset();
  SOnlinePendingPacket p;
  p.uMode = 3;
  p.uTarget = Handle(&bot);
  heli.SetPendingRemotePacket(&p);
  heli.ApplyPendingRemotePacket();
  EXPECT_EQ(heli.GetTarget(), nullptr);
  p.uMode = 0;
  heli.SetPendingRemotePacket(&p);
  heli.ApplyPendingRemotePacket();
  EXPECT_EQ(heli.GetTarget(), &bot);
  EXPECT_EQ(heli.m_pending.uMode, 3);  // back at rest
  heli.ClearTarget();
  heli.ApplyPendingRemotePacket();
  EXPECT_EQ(heli.GetTarget(), nullptr);
}
