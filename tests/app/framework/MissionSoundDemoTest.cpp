// The mission sound and the kill camera in the demo mission, through the hub and the game's
// services, nothing faked: the destroyed enemy fighter's debris sound, destruction cue and kill
// camera; a restart's full reset; the mission model set's life with the mission data.
#include <algorithm>
#include <chrono>
#include <thread>

#include "app/EngineHooks.h"
#include "app/framework/DemoMissionFixture.h"
#include "app/framework/GameFramework.h"
#include "audiokit/sim.h"
#include "com/com.h"
#include "app/modes/ModeGame.h"
#include "effector/cloud/CloudManager.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraManager.h"
#include "game/map/MapAreaTable.h"
#include "game/map/MapSet.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionModelSet.h"
#include "game/mission/MissionSound.h"
#include "game/mission/ObjHandle.h"
#include "game/mission/event/MissionEvent.h"
#include "game/object/core/ObjManager.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxTexture.h"
#include "engine/frontend/TestHost.h"
#include "engine/model/Actor.h"
#include "game/object/ObjAnimationTexture.h"
#include "game/object/ObjPlayerPlane.h"
#include "script/LuaState.h"
#include "sound/PlatformSound.h"
#include "sound/PlayerSound.h"
#include "sound/Sound.h"
#include "xaudio2/sim.h"
#include "file/dpl/AssignTable.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/arms/Arms.h"
#include "game/flight/ManeuverDataBase.h"
#include "game/object/ObjPlayerHeli.h"
#include "game/object/info/AircraftInformation.h"
#include "app/info/InfoTables.h"
#include "save/CurrentSetup.h"
#include "save/Property.h"

namespace {

class MissionSoundDemoTest : public demomission::CDemoMissionTest {
protected:
  void SetUp() override {
    demomission::CDemoMissionTest::SetUp();
    if (HasFatalFailure()) return;
    saved = COrv7MissionSound::GetHooks();
    InstallMissionSoundHooks();
    ORV::COrv7AircraftInformation::SetInstance(&aircraft);
    ORV::Lua::InitGlobalVM();
    COrv7MissionManager::SetStateMachineDriven(true);
  }
  void TearDown() override {
    delete pModes;
    COrv7MissionManager::SetStateMachineDriven(false);
    ORV::Lua::GetGlobalVM().Close();
    COrv7MissionSound::SetHooks(saved);
    demomission::CDemoMissionTest::TearDown();
  }
  // The campaign game of the demo mission, stepped until its flight phase plays.
  void StartPlay() {
    pModes = new modetest::CGameModeHarness();
    pModes->StartAt("LoadingCampaignGame");
    for (int32_t n = 0; n < 20000 && pModes->Current() != "CampaignGame"; ++n) Frame(*pModes);
    ASSERT_EQ(pModes->Current(), "CampaignGame")
        << "loading requests " << GetGameResource().GetLoader()->GetRequestState(1) << " "
        << GetGameResource().GetLoader()->GetRequestState(7);
    game = pModes->As<COrv7ModeGame>();
    while (game->m_pFramework == nullptr) Frame(*pModes);
    ASSERT_NE(game->m_pFramework, nullptr);
    pFlight = COrv7FlightMissionControl::GetCurrent();
    ASSERT_NE(pFlight, nullptr);
    for (int32_t n = 0; n < 60 && !(pFlight->m_uPhaseFlags & COrv7MissionControl::kPlayPhase); ++n) Step();
    ASSERT_TRUE(pFlight->m_uPhaseFlags & COrv7MissionControl::kPlayPhase);
  }
  void Step() {
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->BeginFrame();
    game->m_pFramework->Step(1.0f / 60.0f);
    GetGameResource().Update();
  }

  SMissionSoundHooks saved;
  demomission::DemoAircraft aircraft;
  modetest::CGameModeHarness* pModes = nullptr;
  COrv7ModeGame* game = nullptr;
  COrv7FlightMissionControl* pFlight = nullptr;
};

TEST_F(MissionSoundDemoTest, TheDestroyedFighterMakesItsDebrisSoundAndCue) {
  StartPlay();
  // The player plane and the enemy fighter, the member of unit 1 (held by handle: the wreck may
  // leave the manager).
  const ORV::COrv7ObjManager& objects = *ORV::CurrentObjManager();
  auto* pPlane = ORV::COrv7ObjPlayerPlane::From(objects.GetPlayerObj());
  ASSERT_NE(pPlane, nullptr);
  ORV::COrv7ObjHandle enemy;
  enemy.Set(objects.GetUnitMemberObj(1, 0));
  ASSERT_NE(enemy.Get(), nullptr);
  COrv7MissionSound& sound = COrv7MissionSound::Get();
  EXPECT_EQ(sound.m_bQuiet, 0) << "the first objective's start ends the quiet";
  const auto cues = [&sound] {
    return std::count_if(sound.m_played.begin(), sound.m_played.end(),
                         [](const COrv7MissionSound::PlayedCue& c) { return c.nBank == 2 && c.nCue == 6; });
  };
  const int32_t nDebrisBefore = sound.m_nDebrisSounds;
  const auto nCuesBefore = cues();
  int32_t nDestroyed = -1;
  for (int32_t n = 0; n < 60 * 20 && (nDestroyed < 0 || n < nDestroyed + 10); ++n) {
    if (n == 60) pPlane->m_uRequest |= ORV::COrv7ObjPlayerPlane::kReqFireCurrent;
    Step();
    const ORV::COrv7ObjBase* p = enemy.Get();
    if (nDestroyed < 0 && (!p || p->m_life.IsDead())) nDestroyed = n;
  }
  ASSERT_GE(nDestroyed, 0) << "the player's missile destroys the fighter";
  EXPECT_EQ(sound.m_nDebrisSounds, nDebrisBefore + 1) << "the fighter's debris sound";
  // The destruction cue (an aircraft of another class: 6); the wreck's explosion plays the same
  // cue through the effect bridge when it strikes.
  EXPECT_GE(cues(), nCuesBefore + 1) << "the fighter's destruction cue (an aircraft of another class: 6)";
  EXPECT_LE(cues(), nCuesBefore + 2);
}

// The player's missile destroys the fighter ahead of the chase view: the hit that kills it
// reaches the kill camera, which shows it (the impact event 28 with the fighter as the shot's
// target); a hit on the player asks the damage shake.
TEST_F(MissionSoundDemoTest, ThePlayersMissileKillShowsTheKillCamera) {
  StartPlay();
  const ORV::COrv7ObjManager& objects = *ORV::CurrentObjManager();
  auto* pPlane = ORV::COrv7ObjPlayerPlane::From(objects.GetPlayerObj());
  ASSERT_NE(pPlane, nullptr);
  ORV::COrv7ObjBase* pEnemy = objects.GetUnitMemberObj(1, 0);
  ASSERT_NE(pEnemy, nullptr);
  ORV::COrv7ObjHandle enemy;
  enemy.Set(pEnemy);
  ORV::COrv7CameraGameDirector* pDirector = ORV::COrv7CameraGameDirector::GetInstance();
  ASSERT_NE(pDirector, nullptr);
  // A hit on the player asks the damage shake, the gun form for a 25 mm round (type 3), the
  // missile form for an AAM (type 8); a hit on the fighter asks none.
  COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
  ASSERT_NE(pHub, nullptr);
  for (const int32_t nType : {3, 8}) {
    SMissionImpact hit;
    hit.nDamageKind = nType;
    hit.pAttacker = pEnemy;
    hit.pAircraft = pPlane;
    pHub->m_obj.OnObjDamage(pPlane, hit);
    EXPECT_EQ(pDirector->m_eventContext.damagePending, 1) << nType;
    EXPECT_EQ(pDirector->m_eventContext.damageGun, nType == 3 ? 1 : 0) << nType;
    pDirector->m_eventContext.damagePending = pDirector->m_eventContext.damageGun = 0;
  }
  SMissionImpact onEnemy;
  onEnemy.nDamageKind = 3;
  onEnemy.pAttacker = pPlane;
  onEnemy.pAircraft = pEnemy;
  pHub->m_obj.OnObjDamage(pEnemy, onEnemy);
  EXPECT_EQ(pDirector->m_eventContext.damagePending, 0);
  int32_t nDestroyed = -1;
  bool bShown = false;
  for (int32_t n = 0; n < 60 * 20 && (nDestroyed < 0 || n < nDestroyed + 2); ++n) {
    if (n == 60) pPlane->m_uRequest |= ORV::COrv7ObjPlayerPlane::kReqFireCurrent;
    // The frame's raised events alone.
    pDirector->m_nRaisedEvents = 0;
    Step();
    const ORV::COrv7ObjBase* p = enemy.Get();
    if (nDestroyed < 0 && (!p || p->m_life.IsDead())) {
      nDestroyed = n;
      // The frame of the kill: the event and the shot's target.
      const int32_t* pEvents = pDirector->m_anRaisedEvents;
      bShown = std::count(pEvents, pEvents + pDirector->m_nRaisedEvents, 28) == 1;
      EXPECT_EQ(pDirector->m_eventContext.target.Get(), pEnemy);
    }
  }
  ASSERT_GE(nDestroyed, 0) << "the player's missile destroys the fighter";
  EXPECT_TRUE(bShown) << "the kill raises the impact event once";
}

TEST_F(MissionSoundDemoTest, ARestartResetsTheMissionSoundWhole) {
  StartPlay();
  COrv7MissionSound& sound = COrv7MissionSound::Get();
  const int32_t nResets = sound.m_nFullResets;
  sound.m_nLastEvent = 106;
  COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
  ASSERT_NE(pHub, nullptr);
  pHub->Raise(COrv7MissionEvent::kRestart);
  EXPECT_EQ(sound.m_nFullResets, nResets + 1);
  EXPECT_EQ(sound.m_nLastEvent, -1);
  EXPECT_EQ(sound.m_bQuiet, 0);
  ASSERT_NE(sound.GetPlayerSound(), nullptr);
  EXPECT_TRUE(sound.GetPlayerSound()->IsStarted()) << "the player sound set is made anew and started";
  EXPECT_TRUE(sound.IsRunning());
}

// The player sound set reads, each frame of the running mission, the map's three weather
// intensities, the object cloud height and the camera's height it holds against it, and the
// player's state word with the surface mask under the player.
TEST_F(MissionSoundDemoTest, ThePlayerSoundSetReadsTheMapsWeatherCloudHeightAndSurface) {
  struct MapSetScope {  // the map environment set the start-up mode makes (this run starts past it)
    bool bOwn = COrv7MapSet::GetInstance() == nullptr;
    MapSetScope() { COrv7MapSet::Create(); }
    ~MapSetScope() {
      if (bOwn) COrv7MapSet::Destroy();
    }
  } mapSet;
  StartPlay();
  Step();
  const COrv7PlayerSoundBase* pSet = COrv7MissionSound::Get().GetPlayerSound();
  ASSERT_NE(pSet, nullptr);
  const SPlayerSoundInput& in = pSet->GetInput();
  const float* pBlock = COrv7MapSet::GetInstance()->GetParameterBlock(2, 1);
  EXPECT_TRUE(in.bHasWeather);
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(in.afWeather[k], pBlock[160 + 5 * k]) << k;
  EXPECT_GT(in.fCloudHeight, 0.0f);
  EXPECT_EQ(in.fCloudHeight, Effector::CCloudManager::Get().GetParameters()[14]);
  EXPECT_EQ(in.fCameraHeight, COrv7CameraManager::GetInstance()->GetView().GetWorldPosition().y);
  const ORV::COrv7ObjBase* pPlayer = ORV::CurrentObjManager()->GetPlayerObj();
  ASSERT_NE(pPlayer, nullptr);
  EXPECT_EQ(in.uStateFlags, pPlayer->m_life.m_uFlags);
  const int32_t nMarked = MapSurfaceMask::IsMarkedAt(in.position.x, in.position.z);
  EXPECT_GE(nMarked, 0) << "the demo map's surface mask lies under the player";
  EXPECT_EQ(in.bSurfaceMarked, nMarked == 1);
}

// The mission model set is loaded with the mission data (three entries of the package's item 13,
// which the demo mission leaves empty) and released with it.
using MissionModelSetDemoTest = MissionSoundDemoTest;
TEST_F(MissionModelSetDemoTest, TheSetIsLoadedWithTheMissionDataAndReleasedWithIt) {
  StartPlay();
  ORV::COrv7MissionModelSet* pSet = ORV::COrv7MissionModelSet::GetInstance();
  ASSERT_TRUE(pSet->IsLoaded());
  ASSERT_EQ(pSet->GetCount(), ORV::COrv7MissionModelSet::kEntries);
  EXPECT_EQ(pSet->GetEntry(0)->pInstance, nullptr) << "the demo package's item 13 holds no model";
  Step();
  EXPECT_TRUE(pSet->IsLoaded());
  delete pModes;
  pModes = nullptr;
  EXPECT_FALSE(pSet->IsLoaded()) << "the mission's end releases it";
  EXPECT_EQ(pSet->GetCount(), 0);
}

// The demo aircraft's cockpit (its actor's slot 1) carries the attitude indicator's face: the
// player's part animation binds the indicator's render target in its place, takes its size from
// the ball texture of the aircraft's pack (64 x 64) and draws the indicator into it.
class PlayerCockpitDemoTest : public MissionSoundDemoTest {
protected:
  // A device for the mission's textures and the render-texture pool's targets (made as a device
  // reset makes them).
  void SetUp() override {
    pHost = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
    OnDeviceResetHook();
    MissionSoundDemoTest::SetUp();
  }
  void TearDown() override {
    delete pModes;
    pModes = nullptr;
    OnDeviceLostHook();
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete pHost;
    MissionSoundDemoTest::TearDown();
  }
  enginetest::TestHost* pHost = nullptr;
};
TEST_F(PlayerCockpitDemoTest, TheAttitudeIndicatorIsBoundSizedAndDrawn) {
  StartPlay();
  auto* pPlane = ORV::COrv7ObjPlayerPlane::From(ORV::CurrentObjManager()->GetPlayerObj());
  ASSERT_NE(pPlane, nullptr);
  ORV::COrv7Actor* pActor = pPlane->GetActor();
  ASSERT_NE(pActor, nullptr);
  ASSERT_NE(pActor->GetSlot(1), nullptr) << "the cockpit's slot";
  const ORV::COrv7ObjAnimationTexture* pTexture = pPlane->m_partAnimation.GetTexture();
  ASSERT_NE(pTexture, nullptr);
  EXPECT_EQ(pTexture->m_pActor, pActor);
  EXPECT_EQ(pTexture->m_uFlags, ORV::COrv7ObjAnimationTexture::kBound | ORV::COrv7ObjAnimationTexture::kSized);
  EXPECT_EQ(pTexture->m_uWidth, 64u);
  EXPECT_EQ(pTexture->m_uHeight, 64u);
  EXPECT_GE(pTexture->m_nDraws, 1) << "drawn at the part animation's set-ups";
  // The face's swap for the render target is kept in the actor's memo.
  ASSERT_NE(pActor->m_pTextureSwaps, nullptr);
  const auto* pSwaps = pActor->m_pTextureSwaps;
  EXPECT_EQ(std::count_if(pSwaps, pSwaps + ORV::COrv7Actor::kTextureSwaps,
                          [](const ORV::COrv7Actor::TextureSwap& e) { return e.uFirst == 0x71000010u && e.uReplacement == 0x8910u; }),
            1);
}

// The mission on the real sound manager: the demo banks the mission loads hold the cues of the
// HUD's manoeuvre and warning tones (the mission-common bank, slot 1) and of the helicopter's bump
// (the player aircraft's bank, slot 3), and each call sounds its cue.
class MissionSoundBanksDemoTest : public MissionSoundDemoTest {
protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    xaudio2sim::Reset();
    audiokitsim::SetBufferingExecutions(1);
    ASSERT_EQ(SoundStartup(), 1);
    MissionSoundDemoTest::SetUp();
  }
  void TearDown() override {
    delete pModes;
    pModes = nullptr;
    // The mission sound outlives the manager: nothing of it may hold the manager's voices.
    COrv7MissionSound& sound = COrv7MissionSound::Get();
    for (COrv7SoundHandle& h : sound.m_aTones) h.Release();
    sound.DeletePlayerSound();
    COrv7Sound::Shutdown();
    audiokitsim::ClearFiles();
    xaudio2sim::Reset();
    CoUninitialize();
    MissionSoundDemoTest::TearDown();
  }
};

TEST_F(MissionSoundBanksDemoTest, TheHudTonesAndTheBumpSoundTheirDemoCues) {
  StartPlay();
  COrv7Sound* pSound = GetSoundManager();
  ASSERT_NE(pSound, nullptr);
  COrv7MissionSound& sound = COrv7MissionSound::Get();
  struct Case {
    void (*pfnTone)(int32_t);
    int32_t nKind;
    const char* pszCue;
    int32_t nCue;
  };
  const Case kCases[] = {
      {COrv7MissionSound::PlayDfmTone, 0, "MANOEUVRE_READY", 23},  {COrv7MissionSound::PlayDfmTone, 1, "MANOEUVRE_STEP", 24},
      {COrv7MissionSound::PlayDfmTone, 2, "MANOEUVRE_STEP_B", 31}, {COrv7MissionSound::PlayAsmTone, 0, "MANOEUVRE_READY", 23},
      {COrv7MissionSound::PlayAsmTone, 1, "MANOEUVRE_STEP", 24},   {COrv7MissionSound::PlayWarningTone, 0, "PURSUIT_WARNING", 27},
      {COrv7MissionSound::PlayWarningTone, 1, "PURSUIT_PRESSING", 28}, {COrv7MissionSound::PlayWarningTone, 2, "ESCAPE_CUE", 29},
      {COrv7MissionSound::PlayWarningTone, 3, "PURSUIT_WARNING_HIGH", 52},
      {COrv7MissionSound::PlayWarningTone, 4, "PURSUIT_WARNING_MAX", 30},
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(pSound->GetCueId(1, c.pszCue), c.nCue) << c.pszCue;
    const int32_t nBefore = pSound->GetCuePlayingCount(1, c.nCue);
    c.pfnTone(c.nKind);
    pSound->Update();
    EXPECT_EQ(pSound->GetCuePlayingCount(1, c.nCue), nBefore + 1) << c.pszCue << " of kind " << c.nKind;
  }
  // Kind 3 of the DFM tone and kind 5 of the warning only stop their channels.
  COrv7MissionSound::PlayDfmTone(3);
  COrv7MissionSound::PlayWarningTone(5);
  for (int32_t i = 0; i < 4; ++i) pSound->Update();
  EXPECT_FALSE(sound.m_aTones[COrv7MissionSound::kToneHud1].IsPlaying());
  EXPECT_FALSE(sound.m_aTones[COrv7MissionSound::kToneHud2].IsPlaying());

  // The bump: once into the alert handle; asked again at once it does not start anew.
  ASSERT_EQ(pSound->GetCueId(3, "BUMP"), 9);
  COrv7MissionSound::PlayBumpCue();
  pSound->Update();
  EXPECT_EQ(pSound->GetCuePlayingCount(3, 9), 1);
  EXPECT_TRUE(sound.m_aTones[COrv7MissionSound::kToneAlert].IsPlaying());
  const int32_t nStarts = audiokitsim::StartsOf("BUMP");
  COrv7MissionSound::PlayBumpCue();
  pSound->Update();
  EXPECT_EQ(audiokitsim::StartsOf("BUMP"), nStarts) << "a bump within 200 ms of the last one starts nothing";
  // With the HUD tones off no bump sounds.
  sound.m_aTones[COrv7MissionSound::kToneAlert].Stop(0);
  sound.m_bHudTonesOff = 1;
  COrv7MissionSound::PlayBumpCue();
  sound.m_bHudTonesOff = 0;
  EXPECT_EQ(audiokitsim::StartsOf("BUMP"), nStarts);
}

// The demo's helicopter mission on the real sound manager: the demo helicopter hovers on the
// eastern hillside with its tail up the slope; the SAM site's missile is the weapon it evades, and
// the evasion (the demo manoeuvre table's kind 30: 15 m back, 10 m aside) backs it up the slope
// until its tail probe meets the ground: a contact of the probe while it manoeuvres, which sounds
// the bump of its bank once (the next ones within 200 ms start nothing) and holds it in place.
TEST_F(MissionSoundBanksDemoTest, TheDemoHelicoptersEvasionUpTheSlopeTouchesItAndSoundsTheBump) {
  // The demo data's own aircraft table (the helicopter, base 5) and the common package's manoeuvre
  // table with its assign file (file 3: kinds 30 and 31), as the start-up's worker loads them.
  ORV::COrv7ResourceManager* pInfo = ORV::COrv7ResourceManager::FindGroup("Info");
  ASSERT_NE(pInfo, nullptr);
  const auto* pTablesDpl =
      static_cast<ORV::COrv7ResourceDpl*>(pInfo->FindResource(ORV::MakeDplResourceKey(0xE82647A1u), false));
  ASSERT_NE(pTablesDpl, nullptr);
  const CDplPackage* pTables = pTablesDpl->GetPackage();
  ASSERT_NE(pTables, nullptr);
  ORV::CreateAircraftInformation(pTables->GetItemData(0), pTables->GetItemSize(0));
  const ORV::ResourceKey uCommon = pInfo->RequestDpl(0x0AC178BDu);
  pInfo->BeginLoad();
  int32_t rc = 0;
  while ((rc = pInfo->UpdateLoad()) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(rc, 1) << "the common package loads";
  const CDplPackage* pCommon = static_cast<ORV::COrv7ResourceDpl*>(pInfo->FindResource(uCommon, false))->GetPackage();
  ASSERT_NE(pCommon, nullptr);
  const bool bHadAssign = ORV::COrv7GlobalAssignTable::Exists();
  ORV::COrv7GlobalAssignTable* pAssign = ORV::COrv7GlobalAssignTable::Create();
  ORV::CreateManeuverDataBase();
  struct Restore {
    bool bHadAssign;
    ~Restore() {
      ORV::DestroyManeuverDataBase();
      if (bHadAssign) ORV::COrv7GlobalAssignTable::GetInstance()->SetFile(3, nullptr, 0);
      else ORV::COrv7GlobalAssignTable::Destroy();
      ORV::DestroyAircraftInformation();
    }
  } restore{bHadAssign};
  ASSERT_TRUE(ORV::COrv7MayaManeuverDataBase::GetInstance()->LoadTable(pCommon));
  ASSERT_TRUE(pAssign->SetFile(3, pCommon->GetItemData(2), pCommon->GetItemSize(2)));
  constexpr int32_t kHeliMission = 7;
  COrv7Property& property = COrv7Property::GetInstance();
  property.GetCurrentPlay().nMissionId = kHeliMission;
  property.GetCurrentPlay().nMapNumber = ORV::COrv7MissionInformation::GetInstance().GetMapId(kHeliMission);
  GetCurrentSetupRecord().anWord[5] = (5 << 16) | 1;

  StartPlay();
  auto* pHeli = ORV::COrv7ObjPlayerHeli::Cast(ORV::CurrentObjManager()->GetPlayerObj());
  ASSERT_NE(pHeli, nullptr) << "the helicopter mission is flown in the demo helicopter";
  EXPECT_EQ(pHeli->m_data.fProbeLength, 20.0f) << "its data record";
  COrv7Sound* pSound = GetSoundManager();
  ASSERT_NE(pSound, nullptr);
  ASSERT_EQ(pSound->GetCueId(3, "BUMP"), 9) << "its bank is the demo aircraft's";
  // The pilot's press of the evasion (helicopter control 8, the flight map's action 23) while the
  // SAM site's missile comes in within the evasion window.
  zylib::CZyUserInput press;
  press.Reset();
  press.m_uCurrent = press.m_uPressed = 1u << 23;
  const int32_t nBumpsBefore = COrv7MissionSound::s_nBumpCues;
  const int32_t nStartsBefore = audiokitsim::StartsOf("BUMP");
  int32_t nEvaded = -1, nTouched = -1, nBumpsAtPress = -1;
  zylib::Vector4 held = {};
  for (int32_t n = 0; n < 60 * 30 && (nTouched < 0 || n < nTouched + 30); ++n) {
    const bool bPress = nEvaded < 0 && pHeli->CanEvade();
    if (bPress) nBumpsAtPress = COrv7MissionSound::s_nBumpCues;
    pHeli->m_pInputMap = bPress ? &press : nullptr;
    Step();
    pSound->Update();
    pHeli->m_pInputMap = nullptr;
    if (bPress && pHeli->m_maneuver.IsPlaying()) nEvaded = n;
    if (nEvaded >= 0 && nTouched < 0 && (pHeli->m_uContacts & 0x2u) != 0) {
      nTouched = n;
      held = pHeli->m_current.m_vPosition;
    }
  }
  ASSERT_GE(nEvaded, 0) << "the press evades the incoming missile";
  EXPECT_EQ(nBumpsAtPress, nBumpsBefore) << "the probe touched nothing before the evasion";
  ASSERT_GT(nTouched, nEvaded) << "the evasion backs the tail probe into the slope";
  EXPECT_GT(COrv7MissionSound::s_nBumpCues, nBumpsBefore);
  EXPECT_EQ(audiokitsim::StartsOf("BUMP"), nStartsBefore + 1) << "the bump sounds once";
  EXPECT_LT(held.x, 5535.0f) << "held where the probe touched, short of the evasion's 15 m";
}

}  // namespace
