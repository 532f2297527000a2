// The player's shot reaches the gunner mission's script through the game's weapon reader and the
// mission event hub the world's services install; another shooter's does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/NameHash.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraGameDirector.h"
#include "game/hud/Hud.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/mission/MissionArmsEvent.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/object/core/ObjManager.h"
#include "game/world/ObjMissionEventServices.h"
#include "online/OnlineGameInfo.h"

using namespace ORV;

namespace {

class HubShooter : public COrv7ObjBase {
public:
  bool IsPlayer() const override { return bPlayer; }
  void NotifyThreat(int32_t /*nValue*/) override { ++nThreats; }
  bool bPlayer = false;
  int32_t nThreats = 0;
};

std::vector<int32_t> g_hubFired;

class ArmsFireHubTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(&objects);
    COrv7PlayMode::Setup();
    player.bPlayer = true;
    for (HubShooter* u : {&player, &npc, &target}) ASSERT_GE(objects.AddObj(u), 0);
    objects.SetPlayer(&player);
    target.m_nSide = 1;
    COrv7ArmsManager::SetInstance(&arms);
    arms.Init();
    COrv7CameraGameDirector::SetInstance(&director);
  }
  void TearDown() override {
    arms.Shutdown();
    COrv7ArmsManager::SetInstance(nullptr);
    COrv7CameraGameDirector::SetInstance(nullptr);
    objects.SetPlayer(nullptr);
    for (int32_t i = 0; i < COrv7ObjManager::kSlots; ++i) objects.m_apObjects[i] = nullptr;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
  }
  COrv7Arms* Spawn(int32_t nType, HubShooter* pOwner, HubShooter* pTarget = nullptr) {
    COrv7ArmsSpawnInfo s;
    s.InitFromObject(nType, pOwner, pTarget);
    return arms.SpawnArms(s);
  }

  COrv7ObjManager objects;
  HubShooter player, npc, target;
  COrv7ArmsManager arms;
  COrv7CameraGameDirector director;
};

}  // namespace

TEST_F(ArmsFireHubTest, APlayersShotReachesTheGunnerScriptThroughTheHub) {
  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent* pHub = COrv7MissionEvent::Create();
  COrv7MissionEvent::ScriptHooks hooks;
  hooks.pfnCallInt = [](const char* psz, int32_t n) {
    if (std::strcmp(psz, "OnPlayerFire") == 0) g_hubFired.push_back(n);
    return true;
  };
  COrv7MissionEvent::SetScriptHooks(hooks);
  g_hubFired.clear();
  COrv7PlayMode::SetWords(0, 0);
  ASSERT_NE(Spawn(4, &player), nullptr);
  ASSERT_NE(Spawn(4, &npc), nullptr);
  ASSERT_NE(Spawn(7, &player, &target), nullptr);
  EXPECT_EQ(g_hubFired, std::vector<int32_t>{2});
  (void)pHub;
  COrv7MissionEvent::SetScriptHooks({});
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);
}

// A flare the player releases marks the radio's flare release through the hub; another
// shooter's flare does not.
TEST_F(ArmsFireHubTest, APlayersFlareMarksTheRadiosFlareRelease) {
  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent::Create();
  COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  radio.m_situation.flareReleased = 0;
  COrv7PlayMode::SetWords(0, 0);
  ASSERT_NE(Spawn(58, &npc), nullptr);
  EXPECT_EQ(radio.m_situation.flareReleased, 0);
  ASSERT_NE(Spawn(72, &player), nullptr);
  EXPECT_EQ(radio.m_situation.flareReleased, 1);
  radio.m_situation.flareReleased = 0;
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);
}

// The impact view the camera director starts reaches the mission sound through the hub with its
// pass as the sound event: pass 222 plays music entry 12; another pass plays nothing.
TEST_F(ArmsFireHubTest, TheImpactViewsPassIsTheMissionSoundsEvent) {
  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent::Create();
  COrv7MissionSound& sound = COrv7MissionSound::Get();
  sound.m_nLastEvent = sound.m_nMusicEntry = -1;
  CameraDirectorWorld* pWorld = director.World();
  ASSERT_NE(pWorld, nullptr);
  pWorld->ImpactCameraStart(&target, 17, false);
  EXPECT_EQ(sound.m_nLastEvent, 17);
  EXPECT_EQ(sound.m_nMusicEntry, -1);
  pWorld->ImpactCameraStart(&target, 222, true);
  EXPECT_EQ(sound.m_nLastEvent, 222);
  EXPECT_EQ(sound.m_nMusicEntry, 12);
  pWorld->ImpactCameraEnd();
  sound.m_nLastEvent = sound.m_nMusicEntry = -1;
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);
  // Without the hub nothing is heard.
  pWorld->ImpactCameraStart(&target, 222, true);
  EXPECT_EQ(sound.m_nLastEvent, -1);
}

// The event views' start and end the camera director tells reach the mission's camera part: in
// a pilot mission the player's controls are held and released with the view's hold kind, the
// mission sound follows the view and ends it.
TEST_F(ArmsFireHubTest, TheEventViewsStartAndEndReachTheMissionsCameraPart) {
  using S = COrv7MissionEventServices;
  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent::Create();
  S& s = S::Get();
  const auto count = [&](S::ECall e) { return s.CountCalls(e); };
  const int32_t nHold = count(S::kCallHoldControls), nRelease = count(S::kCallReleaseControls);
  const int32_t nView = count(S::kCallSoundView), nViewEnd = count(S::kCallSoundViewEnd);
  CameraDirectorWorld* pWorld = director.World();
  ASSERT_NE(pWorld, nullptr);
  ASSERT_TRUE(COrv7PlayMode::IsPilotMission());
  pWorld->CameraEventStartFlag(1, 1, 0);
  pWorld->CameraEventStart(0);
  EXPECT_EQ(count(S::kCallHoldControls), nHold + 2);
  EXPECT_EQ(count(S::kCallSoundView), nView + 2);
  pWorld->CameraEventFinish(1, 1, 0);
  pWorld->CameraEventEnd();
  EXPECT_EQ(count(S::kCallReleaseControls), nRelease + 2);
  EXPECT_EQ(count(S::kCallSoundViewEnd), nViewEnd + 2);
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);
  // Without the hub nothing is told.
  const int32_t nBefore = S::Get().CountCalls(S::kCallHoldControls);
  pWorld->CameraEventStartFlag(1, 1, 0);
  EXPECT_EQ(S::Get().CountCalls(S::kCallHoldControls), nBefore);
}

// The gaze view's pass reaches the mission sound through the hub as its event (pass 305 plays
// music entry 39); the director finds named objects of the object manager and their damage.
TEST_F(ArmsFireHubTest, TheGazeViewsPassIsTheMissionSoundsEventAndNamedObjectsAreFound) {
  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent::Create();
  COrv7MissionSound& sound = COrv7MissionSound::Get();
  sound.m_nLastEvent = sound.m_nMusicEntry = -1;
  CameraDirectorWorld* pWorld = director.World();
  ASSERT_NE(pWorld, nullptr);
  pWorld->GazeCameraStart(&target, 305);
  EXPECT_EQ(sound.m_nLastEvent, 305);
  EXPECT_EQ(sound.m_nMusicEntry, 39);
  pWorld->GazeCameraEnd();
  sound.m_nLastEvent = sound.m_nMusicEntry = -1;
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);

  float fDamage = -1.0f;
  EXPECT_EQ(pWorld->FindNamedObject("05_en_Halcyne_01_01"), nullptr);
  EXPECT_FALSE(pWorld->GetNamedObjectDamage("05_en_Halcyne_01_01", &fDamage));
  target.m_attribute.m_uNameKey = CalcCrc32("05_en_Halcyne_01_01");
  target.m_life.m_fMaxHp = 200.0f;
  target.m_life.m_fHitPoints = 150.0f;
  EXPECT_EQ(pWorld->FindNamedObject("05_en_Halcyne_01_01"), &target);
  ASSERT_TRUE(pWorld->GetNamedObjectDamage("05_en_Halcyne_01_01", &fDamage));
  EXPECT_FLOAT_EQ(fDamage, 25.0f);
  target.m_attribute.m_uNameKey = 0;
}

// A guided missile that starts homing on the player raises the incoming-missile warning through
// the hub (HUD message 0xF0000004); one aimed at another object, an unguided shot and a missile
// without a hub warn of nothing.
TEST_F(ArmsFireHubTest, AMissileHomingOnThePlayerRaisesTheIncomingMissileWarning) {
  using S = COrv7MissionEventServices;
  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent::Create();
  COrv7PlayMode::SetWords(0, 0);
  const auto warnings = [] {
    const S& s = S::Get();
    return std::count(s.m_auHudMessages.begin(), s.m_auHudMessages.end(), 0xF0000004u);
  };
  const int32_t nBefore = COrv7MissionArmsEvent::s_nMissileWarnings;
  const auto nHud = warnings();
  COrv7Arms* p = Spawn(29, &npc, &player);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsHoming());
  EXPECT_EQ(COrv7MissionArmsEvent::s_nMissileWarnings, nBefore + 1);
  EXPECT_EQ(warnings(), nHud + 1);
  ASSERT_NE(Spawn(29, &npc, &target), nullptr);
  ASSERT_NE(Spawn(4, &npc), nullptr);
  EXPECT_EQ(COrv7MissionArmsEvent::s_nMissileWarnings, nBefore + 1);
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);
  ASSERT_NE(Spawn(29, &npc, &player), nullptr);
  EXPECT_EQ(COrv7MissionArmsEvent::s_nMissileWarnings, nBefore + 1);
}

// Online, the end of a gun burst this member fired and a weapon of its own that hits go to the
// others through the hub's packet channel (types 15 and 16), with the owner's handle and the
// shot's serial; a peer's launcher (a mirror's) and the own guns' bullets are not reported.
TEST_F(ArmsFireHubTest, OnlineTheEndsOfOwnLaunchesAndWeaponsGoToTheOthers) {
  using S = COrv7MissionEventServices;
  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent::Create();
  COrv7PlayMode::Set(false, true, true);
  COrv7PlayMode::SetHost(true);
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  const int32_t nOwn = info.m_nOwnMember, nAuthority = info.m_nAuthorityMember;
  info.m_nOwnMember = info.m_nAuthorityMember = 0;
  S& s = S::Get();
  const auto last = [&](int32_t nType) -> const std::vector<uint8_t>* {
    for (auto it = s.m_packets.rbegin(); it != s.m_packets.rend(); ++it)
      if (it->nType == nType) return &it->payload;
    return nullptr;
  };
  const auto word = [](const std::vector<uint8_t>& v, size_t at) {
    uint32_t u = 0;
    std::memcpy(&u, v.data() + at, 4);
    return u;
  };
  uint32_t uPlayer = 0;
  {
    COrv7ObjHandle h;
    h.Set(&player);
    std::memcpy(&uPlayer, &h, 4);
  }

  // A burst of the player's gun (type 0): its launch, then its end when the trigger lets go.
  COrv7ArmsLaunchInfo shot;
  shot.Init(0, &player, nullptr);
  shot.nSerialBase = 41;
  SArmsGeneratorHandle burst;
  const int32_t nEnds = s.CountPackets(15);
  ASSERT_TRUE(arms.CreateGenerator(shot, nullptr, &burst));
  EXPECT_EQ(s.CountPackets(15), nEnds);
  arms.FindGeneratorById(burst.nId)->m_uFlags &= ~1u;
  arms.Update(0.02f);
  ASSERT_EQ(s.CountPackets(15), nEnds + 1);
  ASSERT_EQ(last(15)->size(), 8u);
  EXPECT_EQ(word(*last(15), 0), uPlayer);
  EXPECT_EQ(word(*last(15), 4), 41u);
  // A launcher made from a peer's packet ends where its own packet says: nothing is sent.
  arms.CreateGenerator(shot, nullptr, &burst);
  COrv7ArmsGenerator* pMirror = arms.FindGeneratorById(burst.nId);
  ASSERT_NE(pMirror, nullptr);
  pMirror->m_bRemote = 1;
  pMirror->m_uFlags &= ~1u;
  arms.Update(0.02f);
  EXPECT_EQ(s.CountPackets(15), nEnds + 1);
  // A one-shot launcher (a missile, type 7) ends by itself on every side.
  COrv7ArmsLaunchInfo missile;
  missile.Init(7, &player, &target);
  arms.CreateGenerator(missile, nullptr, &burst);
  if (COrv7ArmsGenerator* g = arms.FindGeneratorById(burst.nId)) g->m_uFlags &= ~1u;
  arms.Update(0.02f);
  EXPECT_EQ(s.CountPackets(15), nEnds + 1);

  // The player's missile hits the target: the arms-destroy record goes out.
  COrv7Arms* pMissile = Spawn(7, &player, &target);
  ASSERT_NE(pMissile, nullptr);
  const int32_t nDestroys = s.CountPackets(16);
  arms.HitObject(pMissile, &target, zylib::Vector4{1.0f, 2.0f, 3.0f, 1.0f}, 5, 0.0f);
  ASSERT_EQ(s.CountPackets(16), nDestroys + 1);
  ASSERT_EQ(last(16)->size(), 36u);
  EXPECT_EQ(word(*last(16), 0), uPlayer);
  EXPECT_EQ(word(*last(16), 4), static_cast<uint32_t>(pMissile->m_nShotSerial));
  EXPECT_EQ(word(*last(16), 12), 5u);
  // One that hits nothing names slot -2, the mark of a record not to send again.
  COrv7Arms* pSecond = Spawn(7, &player, &target);
  ASSERT_NE(pSecond, nullptr);
  arms.HitObject(pSecond, nullptr, zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f}, 0, 0.0f);
  ASSERT_EQ(s.CountPackets(16), nDestroys + 2);
  int16_t nHitSlot = 0;
  std::memcpy(&nHitSlot, last(16)->data() + 8, 2);
  EXPECT_EQ(nHitSlot, -2);
  // The player's gun bullet (type 0) is flown on every side: no record.
  COrv7Arms* pBullet = Spawn(0, &player, &target);
  ASSERT_NE(pBullet, nullptr);
  arms.HitObject(pBullet, &target, zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f}, 0, 0.0f);
  EXPECT_EQ(s.CountPackets(16), nDestroys + 2);

  // Offline nothing goes out.
  COrv7PlayMode::Set(true, true, false);
  COrv7Arms* pOffline = Spawn(7, &player, &target);
  ASSERT_NE(pOffline, nullptr);
  arms.HitObject(pOffline, &target, zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f}, 0, 0.0f);
  EXPECT_EQ(s.CountPackets(16), nDestroys + 2);

  info.m_nOwnMember = nOwn;
  info.m_nAuthorityMember = nAuthority;
  COrv7PlayMode::SetHost(false);
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);
}

namespace {

// A helicopter that evades a missile has every live weapon aimed where that missile was drop its
// target before the hub hears of the avoidance; a weapon aimed elsewhere keeps its own.
TEST_F(ArmsFireHubTest, AHelicoptersEvasionDropsTheTargetOfTheWeaponsAimedWithTheMissile) {
  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent* pHub = COrv7MissionEvent::Create();
  ASSERT_NE(pHub, nullptr);
  COrv7Arms* pEvaded = Spawn(7, &npc, &target);
  COrv7Arms* pSame = Spawn(7, &npc, &target);
  COrv7Arms* pOther = Spawn(7, &target, &npc);
  ASSERT_TRUE(pEvaded && pSame && pOther);
  arms.Update(0.0f);  // the three are admitted among the live weapons
  const auto retargets = [](COrv7Arms* p) {
    auto* t = dynamic_cast<COrv7ArmsTemplate*>(p);
    return t ? t->GetBehavior()->m_anCalls[COrv7ArmsBehavior::kSetTarget] : -1;
  };
  const int32_t nEvaded = retargets(pEvaded), nSame = retargets(pSame), nOther = retargets(pOther);
  COrv7MissionEventSink::Get().OnHeliEvasion(&target, pEvaded, 0);
  EXPECT_EQ(retargets(pEvaded), nEvaded + 1);
  EXPECT_EQ(retargets(pSame), nSame + 1);
  EXPECT_EQ(retargets(pOther), nOther);
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);
}

// The HUD's weapon displays follow the weapons the hub hears of: the player's bomb gets the
// bomb sight's marker until it goes, an ECM weapon (anyone's) the radar's, another shooter's bomb
// none; a hit on the player's aircraft starts the HUD's damage flash.
TEST_F(ArmsFireHubTest, TheHudsWeaponDisplaysFollowTheWeaponsAndAHitFlashesTheHud) {
  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent* pHub = COrv7MissionEvent::Create();
  ASSERT_NE(pHub, nullptr);
  COrv7Hud::Create();
  COrv7Hud* pHud = COrv7Hud::GetInstance();
  ASSERT_NE(pHud, nullptr);
  COrv7PlayMode::SetWords(0, 0);
  const COrv7HudFlight& flight = pHud->GetFlight();
  const auto bombs = [&] { return flight.m_arms.m_bomb.m_bombs.ActiveCount(); };
  COrv7Arms* pBomb = Spawn(15, &player);
  ASSERT_NE(pBomb, nullptr);
  EXPECT_EQ(bombs(), 1);
  ASSERT_NE(Spawn(15, &npc), nullptr);
  EXPECT_EQ(bombs(), 1);
  COrv7Arms* pEcm = Spawn(19, &npc);
  ASSERT_NE(pEcm, nullptr);
  EXPECT_EQ(flight.m_nRadarObjects, 1);
  arms.RemoveArms(pBomb, true);
  arms.RemoveArms(pEcm, true);
  EXPECT_EQ(bombs(), 0);
  EXPECT_EQ(flight.m_nRadarObjects, 0);

  const COrv7HudParameter& param = pHud->GetParameter();
  ASSERT_FALSE(param.TestFlag(0x2000u));
  SArmsImpactData impact{};
  impact.uKind = 7;
  impact.target.Set(&player);
  impact.attacker.Set(&target);
  COrv7MissionEventSink::Get().OnArmsImpact(impact);
  EXPECT_TRUE(param.TestFlag(0x2000u));
  COrv7Hud::Destroy();
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);
}

}  // namespace

// A shot at an NPC warns it through the hub's threat notice as the weapon is made; a shot at the
// player, or with no target, warns nobody.
TEST_F(ArmsFireHubTest, AShotAtAnNpcIsItsThreatNotice) {
  COrv7ObjMissionEvents::Install(true);
  ASSERT_NE(COrv7MissionEvent::Create(), nullptr);
  COrv7PlayMode::SetWords(0, 0);
  struct Case {
    int32_t nType;
    HubShooter* pOwner;
    HubShooter* pTarget;
    HubShooter* pWarned;
  } const cases[] = {
      {7, &player, &target, &target},
      {7, &npc, &target, &target},
      {7, &npc, &player, nullptr},
      {4, &player, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    for (HubShooter* u : {&player, &npc, &target}) u->nThreats = 0;
    ASSERT_NE(Spawn(c.nType, c.pOwner, c.pTarget), nullptr) << c.nType;
    for (HubShooter* u : {&player, &npc, &target}) EXPECT_EQ(u->nThreats, u == c.pWarned ? 1 : 0) << c.nType;
  }
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);
}

// A destroyed object's blast weapon (kind 58) and a crashing aircraft's (kind 59) are launchers
// of the arms manager for that object.
TEST_F(ArmsFireHubTest, TheHubsDestructionAndCrashWeaponsAreLaunchersOfTheArmsManager) {
  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent* pHub = COrv7MissionEvent::Create();
  ASSERT_NE(pHub, nullptr);
  COrv7PlayMode::SetWords(0, 0);
  const auto launched = [&](int32_t nResult, int32_t nType) {
    ASSERT_EQ(nResult, 1) << nType;
    COrv7ArmsGenerator* g = arms.FindGeneratorById(arms.m_nNextGeneratorId - 1);
    ASSERT_NE(g, nullptr) << nType;
    EXPECT_EQ(g->m_nType, nType);
    EXPECT_EQ(g->m_owner.Get(), &npc);
  };
  launched(pHub->m_obj.FireDestructionWeapon(&npc), 58);
  launched(pHub->m_obj.FireCrashWeapon(&npc), 59);
  EXPECT_EQ(pHub->m_obj.FireDestructionWeapon(nullptr), 0);
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);
}
