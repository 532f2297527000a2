// The mission flow on the demo data folder: the real mode manager from "LoadingCampaignGame",
// the real game resource loader reading the demo packages, with campaign mission 1 set.
#include <gtest/gtest.h>

#include "game/mission/RadioManager.h"
#include "game/mission/radio/RadioWorld.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>
#include <chrono>
#include <cmath>
#include <memory>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/EngineHooks.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "physics/collision/CollisionModel.h"
#include "app/info/InfoTables.h"
#include "app/ModeTable.h"
#include "app/framework/DemoMission.h"
#include "app/framework/DemoMissionFixture.h"
#include "app/framework/GameModeHarness.h"
#include "app/framework/GameFramework.h"
#include "app/framework/HangarFramework.h"
#include "engine/frontend/QxTexture.h"
#include "game/resource/CutsceneResourceManager.h"
#include "app/modes/ModeGame.h"
#include "core/Clock.h"
#include "save/StatsManager.h"
#include "save/SaveProperty.h"
#include "save/progression/SkillDataBase.h"
#include "save/progression/SkillManager.h"
#include "app/SaveHooks.h"
#include "save/CurrentSetup.h"
#include "core/NameHash.h"
#include "file/ContentPack.h"
#include "file/FileManager.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplPackage.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "app/ModeInit.h"
#include "file/dpl/AssignTable.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"
#include "game/camera/CameraTransition.h"
#include "game/input/Orv7Input.h"
#include "game/cinema/GunnerSceneCinema.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/GunnerScene.h"
#include "game/mission/MissionSound.h"
#include "game/arms/ArmsNpcTuner.h"
#include "game/flight/DFM.h"
#include "game/mission/event/MissionEvent.h"
#include "game/map/Map.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/ReplayManager.h"
#include "game/arms/ObjEquipment.h"
#include "game/object/ObjPlayer.h"
#include "game/mission/replay/ReplayWorld.h"
#include "save/SaveLoadManager.h"
#include "save/SaveLoadTestUtil.h"
#include "steam/remote_storage.h"
#include "steam/sim_storage.h"
#include "game/world/ObjReplayWorld.h"
#include "core/ProgramHeap.h"
#include "save/ReplayViewerInfo.h"
#include "game/object/info/AircraftInformation.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjAircraft.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/mission/ObjHandle.h"
#include "game/unit/UnitFactory.h"
#include "game/unit/UnitManager.h"
#include "render/CameraSet.h"
#include "render/RenderPass.h"
#include "render/ShadowMap.h"
#include "save/CurrentSetup.h"
#include "save/SettingParamList.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "physics/collision/CollisionHeightField.h"
#include "script/GameScript.h"
#include "script/LuaState.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxTexture.h"
#include "engine/frontend/TestHost.h"
#include "ui/UICtrlLoading.h"
#include "ui/UIManager.h"
#include "ui/VexilMovie.h"
#include "vexil/DisplayObjectRef.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "script/ScriptResource.h"

#include <lua.hpp>

namespace {
// Steps the save-load manager's job to its end (the fixture's stand-in answers its dialogs).
bool PumpSaves() { return savetest::Pump(400); }

using demomission::DemoAircraft;
using demomission::kDemoAircraftPackages;
using demomission::kGroups;

using CDemoManager = modetest::CGameModeHarness;
CDemoManager* g_pManager = nullptr;

class GameModesDemoTest : public demomission::CDemoMissionTest {
protected:
  void SetUp() override {
    demomission::CDemoMissionTest::SetUp();
    if (HasFatalFailure()) return;
    SetInterruptForwarder([](int32_t nKind) {
      g_forwarded.push_back(nKind);
      if (g_pManager) g_pManager->Request(nKind);
    });
    g_forwarded.clear();
  }
  void TearDown() override {
    g_pManager = nullptr;
    SetInterruptForwarder(nullptr);
    COrv7PlayMode::SetReplay(false);  // a replay mission leaves the play mode's replay bit set
    demomission::CDemoMissionTest::TearDown();
  }
  static void Sleep() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
  // Runs frames until the mode is reached (bounded); the modes seen on the way.
  static std::vector<std::string> RunTo(CDemoManager& m, const char* pszMode, int32_t nMaxFrames) {
    std::vector<std::string> seen{m.Current()};
    for (int32_t n = 0; n < nMaxFrames && m.Current() != pszMode; ++n) {
      Frame(m);
      if (m.Current() != seen.back()) seen.push_back(m.Current());
    }
    return seen;
  }
  static uint32_t HeldResources() {
    uint32_t n = 0;
    for (const char* psz : kGroups) n += ORV::COrv7ResourceManager::FindGroup(psz)->GetResourceCount();
    for (int i = 1; i <= 16; ++i) {
      char sz[16];
      std::snprintf(sz, sizeof(sz), "Player%02d", i);
      n += ORV::COrv7ResourceManager::FindGroup(sz)->GetResourceCount();
    }
    return n;
  }
  static bool IsLoaded(const char* pszGroup, uint32_t uDplId) {
    const ORV::COrv7Resource* r =
        ORV::COrv7ResourceManager::FindGroup(pszGroup)->FindResource(ORV::MakeDplResourceKey(uDplId), true);
    return r != nullptr && r->IsLoaded();
  }

  static std::vector<int32_t> g_forwarded;
};
std::vector<int32_t> GameModesDemoTest::g_forwarded;

// The demo aircraft is unknown without an aircraft table: its packages fail, the game mode
// records the content load error and the interrupt mode returns to the menu, every group
// released.
TEST_F(GameModesDemoTest, AnUnknownAircraftLeadsThroughTheContentLoadErrorToTheMenu) {
  CDemoManager m;
  g_pManager = &m;
  m.StartAt("LoadingCampaignGame");
  const std::vector<std::string> seen = RunTo(m, "MainMenuReturn", 3000);
  EXPECT_EQ(seen, (std::vector<std::string>{"LoadingCampaignGame", "CampaignGame", "InterruptShiftDLCLoadError",
                                            "MainMenuReturn"}));
  EXPECT_EQ(g_forwarded, std::vector<int32_t>{6});
  EXPECT_EQ(GetGameResource().GetLoader()->GetEntryCount(), 0);
  EXPECT_EQ(HeldResources(), 0u);
  EXPECT_EQ(g_pMissionManager, nullptr);
}

// The demo's loading screen over the real UI manager and loading controller: the kept render
// package gives the loading movie and the loading-image table; a mission's loading (kind 3, the
// aircraft-select images) picks the demo image, loads its package from the main pack, and once
// the movie shows it (after two seconds) its "img2" button draws the image's texture over the
// whole image, with "img1" the same image before it.
TEST_F(GameModesDemoTest, TheLoadingScreenShowsTheDemoLoadingImage) {
  // A device for the image's texture.
  enginetest::TestHost* pHost = enginetest::InstallTestHost();
  struct Device {
    enginetest::TestHost* pHost;
    ~Device() {
      QxSystemFinalize();
      QxSystemSetRenderHost(nullptr);
      delete pHost;
    }
  } device{pHost};
  ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
  ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
  ORV::COrv7ResourceManager& root = ORV::COrv7ResourceManager::GetRoot();
  root.MakeGroup("Kept");
  ORV::COrv7ResourceManager* pKept = ORV::COrv7ResourceManager::FindGroup("Kept");
  ASSERT_NE(pKept, nullptr);
  pKept->RequestDpl(COrv7UICtrlLoading::kTableDpl);
  pKept->BeginLoad();
  int32_t rc = 0;
  while ((rc = pKept->UpdateLoad()) == 0) Sleep();
  ASSERT_EQ(rc, 1);
  static double s_dNow = 100.0;
  COrv7UICtrlLoading::SetClock([] { return s_dNow; });
  COrv7UICtrlLoading::ResetSequence();
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  ui.Finalize();
  ui.Initialize(0);
  COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl();
  ASSERT_NE(pLoading, nullptr);
  pLoading->Start(3, COrv7UICtrlLoading::kAircraftSelect);
  const COrv7VexilMovie* pMovie = ui.GetPlayerMovie(ui.FindMovie(pLoading->GetMovie()));
  ASSERT_NE(pMovie, nullptr);
  const vexil::SpriteRef movieRoot{vexil::DisplayObjectRef(pMovie->GetPlayer()->GetRootObject())};
  for (int32_t n = 0; pLoading->GetKind() != 6; ++n) {  // frames until its images have loaded
    s_dNow += 1.0 / 60.0;
    ui.Advance(1.0f / 60.0f);
    Sleep();
    // Hidden until the movie is asked to show them.
    if (n == 60 && pLoading->GetKind() != 6) {
      EXPECT_FALSE(movieRoot.FindChild("img2").IsVisible());
    }
  }
  EXPECT_EQ(pLoading->GetKind(), 6);
  EXPECT_EQ(pLoading->GetSlot(0).nImage, 0);
  SOrv7VexilTexRef ref;
  for (const char* pszClip : {"img1", "img2"}) {
    ASSERT_EQ(pLoading->GetReplacement().GetReplacement(pszClip, &ref), 1) << pszClip;
    EXPECT_GT(ref.nTexture, 0) << pszClip;
    EXPECT_EQ(ref.afRect[0], 0.0f);
    EXPECT_EQ(ref.afRect[1], 0.0f);
    EXPECT_EQ(ref.afRect[2], 256.0f);
    EXPECT_EQ(ref.afRect[3], 144.0f);
  }
  // The root's buttons the renderer asks for replacements, shown with the panel.
  for (const char* pszClip : {"img1", "img2", "panel"}) {
    const vexil::DisplayObjectRef clip = movieRoot.FindChild(pszClip);
    ASSERT_FALSE(clip.IsNull()) << pszClip;
    EXPECT_TRUE(clip.IsVisible()) << pszClip;
    if (pszClip[0] == 'i') EXPECT_FALSE(vexil::ButtonRef(clip).IsNull()) << pszClip;
  }
  ui.Finalize();
  COrv7UICtrlLoading::SetClock(nullptr);
  COrv7UICtrlLoading::ResetSequence();
}

// The demo mission's unit table holds the player unit (and an enemy one): the framework makes the player plane its
// member 0, which appears at 3000 m heading north with the flight record of package B and flies
// on at its cruising speed; the mission's end takes units and plane away.
TEST_F(GameModesDemoTest, TheDemoMissionFliesThePlayerPlaneOfItsPlayerUnit) {
  const SMissionSoundHooks saved = COrv7MissionSound::GetHooks();
  InstallMissionSoundHooks();
  struct Restore {
    SMissionSoundHooks h;
    ~Restore() { COrv7MissionSound::SetHooks(h); }
  } restore{saved};
  DemoAircraft aircraft;
  ORV::COrv7AircraftInformation::SetInstance(&aircraft);
  CDemoManager m;
  g_pManager = &m;
  m.StartAt("LoadingCampaignGame");
  ASSERT_EQ(RunTo(m, "CampaignGame", 3000), (std::vector<std::string>{"LoadingCampaignGame", "CampaignGame"}));
  COrv7ModeGame* game = m.As<COrv7ModeGame>();
  while (game->m_pFramework == nullptr) Frame(m);
  ASSERT_NE(game->m_pFramework, nullptr);
  ORV::COrv7UnitManager& units = ORV::COrv7UnitManager::GetInstance();
  const ORV::COrv7Unit* pUnit = units.GetPlayerUnit();
  ASSERT_NE(pUnit, nullptr);
  EXPECT_EQ(units.GetCount(), 2);  // the player unit and the enemy fighter's
  // The mission's subsystem heaps share the process heap and take no place in the four-place
  // heap table: a heap of its own (the script's) can still be made.
  CProgramHeap* pOwn = nullptr;
  EXPECT_NE(CProgramHeap::CreateHeap(&pOwn, 0, 0, 0, "test"), 0u) << HeapTable.m_nCount << " heaps listed";
  CProgramHeap::Destroy(pOwn);
  ASSERT_NE(ORV::CurrentObjManager(), nullptr);
  ORV::COrv7ObjPlayerPlane* pPlane = ORV::COrv7ObjPlayerPlane::From(ORV::CurrentObjManager()->GetPlayerObj());
  ASSERT_NE(pPlane, nullptr);
  EXPECT_EQ(pPlane->m_nUnitId, pUnit->GetUnitId());
  EXPECT_EQ(pPlane->m_nMemberIndex, 0);
  EXPECT_TRUE(pPlane->HasState(ORV::COrv7ObjBase::kActive));
  EXPECT_FLOAT_EQ(pPlane->GetPosition().y, 3000.0f);
  // Read from the blob: its take-off speed gives the derived one (the built-in default is 300 km/h).
  EXPECT_FLOAT_EQ(pPlane->m_engine.m_params.gndSpeedTakeoffHigh, 220.0f * 0.2777778f * 1.25f);
  EXPECT_FLOAT_EQ(pPlane->GetMoveSpeed(), pPlane->m_engine.m_params.speedCrusing);
  // The demo map's environment record (item 2 of the mission's map package): its shadow part
  // holds no ranges (every word 0), so the map's load refuses it and the defaults of the play
  // hold: shadows on, two snapped-sphere splits.
  uint32_t uMapId = 0, uPartsId = 0;
  ASSERT_TRUE(GetMissionMapPackages(1, &uMapId, &uPartsId));
  const auto* pMapDpl = static_cast<const ORV::COrv7ResourceDpl*>(
      ORV::COrv7ResourceManager::GetMissionResourceGroup()->FindResource(ORV::MakeDplResourceKey(uMapId), true));
  ASSERT_NE(pMapDpl, nullptr);
  const CDplPackage* pMapPackage = pMapDpl->GetPackage();
  ASSERT_NE(pMapPackage, nullptr);
  const void* pEnvironment = pMapPackage->GetItemData(2);
  const uint32_t uEnvironmentSize = pMapPackage->GetItemSize(2);
  EXPECT_EQ(uEnvironmentSize, 1968u);  // with the cloud parameters of its effects
  SMapShadowRecord record;
  ASSERT_TRUE(COrv7ShadowMap::ReadMapShadowRecord(pEnvironment, uEnvironmentSize, &record));
  EXPECT_EQ(record.bEnabled, 0);
  EXPECT_FALSE(COrv7ShadowMap::IsUsableRecord(record));
  COrv7ShadowMap& shadows = *COrv7ShadowMap::GetInstance();
  shadows.m_settings.nFitMode = 2;
  shadows.ApplyEnvironment(pEnvironment, uEnvironmentSize);
  EXPECT_EQ(shadows.m_settings.bEnabled, 1);
  EXPECT_EQ(shadows.m_settings.nSplitCountMinusOne, 1);
  EXPECT_EQ(shadows.m_settings.nFitMode, 1);
  EXPECT_FLOAT_EQ(shadows.m_settings.aafRangeSet[0][0], -30.0f);
  const float fZ = pPlane->GetPosition().z;
  // A few frames with the game clock running (the mode pauses the framework from the seventh
  // frame without a controller).
  for (int32_t n = 0; n < 5; ++n) {
    Sleep();
    ORV::CGlobalTimer::GetInstance().Tick();
    Frame(m);
  }
  EXPECT_GT(pPlane->GetPosition().z, fZ);
  EXPECT_FLOAT_EQ(pPlane->GetPosition().y, 3000.0f);
  // The mission sound made the plane's sound set at the framework's set-up and feeds it the
  // player plane through the game's hooks.
  const COrv7PlayerSoundBase* pSound = COrv7MissionSound::Get().GetPlayerSound();
  ASSERT_NE(pSound, nullptr);
  EXPECT_EQ(pSound->GetClass(), COrv7PlayerSoundBase::kPlane);
  EXPECT_TRUE(pSound->GetInput().bHasPlayer);
  EXPECT_FLOAT_EQ(pSound->GetInput().position.y, 3000.0f);
  EXPECT_FLOAT_EQ(pSound->GetInput().fThrottle, pPlane->m_engine.m_netThrottle);
  // The demo radio's opening line (item 21, line 0) was scanned, queued and started. Its noises
  // play on the mixer's own clock (the common sound banks hold them), so after these few frames
  // it has either ended or is still held by a busy line player.
  COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  ASSERT_TRUE(radio.Set(1).IsLoaded());
  const SRadioLineState* pLine = radio.Set(1).State(0);
  EXPECT_EQ(pLine->playCount, 1);
  if (pLine->finished == 0) {
    EXPECT_EQ(pLine->playing, 1);
    int32_t nHolders = 0;
    for (int32_t i = 0; i < COrv7RadioManager::kPlayers; ++i)
      if (radio.Player(i).state == pLine && radio.Player(i).IsBusy()) ++nHolders;
    EXPECT_EQ(nHolders, 1);
  } else {
    EXPECT_EQ(pLine->playing, 0);
  }

  COrv7MissionEvent::GetInstance()->GetFramework()->SetEndCode(2);
  EXPECT_EQ(RunTo(m, "MainMenuReturn", 60), (std::vector<std::string>{"CampaignGame", "MainMenuReturn"}));
  EXPECT_EQ(units.GetCount(), 0);
  EXPECT_EQ(units.GetPlayerUnit(), nullptr);
  EXPECT_EQ(ORV::COrv7Unit_Factory::GetInstance().GetEntryCount(), 0);
}

// The radio lives on from one mission to the next in the same process: the second flight of the
// mission hears its opening line again, as the first did.
TEST_F(GameModesDemoTest, EachMissionStartsItsRadioAfresh) {
  const SMissionSoundHooks saved = COrv7MissionSound::GetHooks();
  InstallMissionSoundHooks();
  struct Restore {
    SMissionSoundHooks h;
    ~Restore() { COrv7MissionSound::SetHooks(h); }
  } restore{saved};
  DemoAircraft aircraft;
  ORV::COrv7AircraftInformation::SetInstance(&aircraft);
  for (int32_t nRun = 0; nRun < 2; ++nRun) {
    SCOPED_TRACE(nRun);
    CDemoManager m;
    g_pManager = &m;
    m.StartAt("LoadingCampaignGame");
    ASSERT_EQ(RunTo(m, "CampaignGame", 3000), (std::vector<std::string>{"LoadingCampaignGame", "CampaignGame"}));
    COrv7ModeGame* game = m.As<COrv7ModeGame>();
    while (game->m_pFramework == nullptr) Frame(m);
    ASSERT_NE(game->m_pFramework, nullptr);
    for (int32_t n = 0; n < 5; ++n) {
      Sleep();
      ORV::CGlobalTimer::GetInstance().Tick();
      Frame(m);
    }
    COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
    ASSERT_TRUE(radio.Set(1).IsLoaded());
    EXPECT_EQ(radio.Set(1).State(0)->playCount, 1);
    COrv7MissionEvent::GetInstance()->GetFramework()->SetEndCode(2);
    EXPECT_EQ(RunTo(m, "MainMenuReturn", 60), (std::vector<std::string>{"CampaignGame", "MainMenuReturn"}));
  }
}

// With the demo aircraft known its packages load with the mission's, the framework builds on
// the demo items, steps, and quitting mid-mission deletes it.
TEST_F(GameModesDemoTest, AKnownAircraftPlaysAndQuittingDeletesTheFramework) {
  DemoAircraft aircraft;
  ORV::COrv7AircraftInformation::SetInstance(&aircraft);
  CDemoManager m;
  g_pManager = &m;
  m.StartAt("LoadingCampaignGame");
  ASSERT_EQ(RunTo(m, "CampaignGame", 3000),
            (std::vector<std::string>{"LoadingCampaignGame", "CampaignGame"}));
  for (uint32_t uId : {0x4D534E01u, 0x32903A97u}) EXPECT_TRUE(IsLoaded("Mission", uId)) << std::hex << uId;
  for (uint32_t uId : {kDemoAircraftPackages[0], kDemoAircraftPackages[1]})
    EXPECT_TRUE(IsLoaded("Player01", uId)) << std::hex << uId;
  COrv7ModeGame* game = m.As<COrv7ModeGame>();
  while (game->m_pFramework == nullptr) Frame(m);
  ASSERT_NE(game->m_pFramework, nullptr);
  EXPECT_EQ(game->m_pFramework->GetMarkCount(), 21);
  EXPECT_STREQ(game->m_pFramework->GetMark(20), "RenderPass");
  // The map step built the ground queries' field over the demo terrain.
  ASSERT_TRUE(COrv7Map::Exists());
  ASSERT_TRUE(g_pMap->m_bTerrainLoaded);
  const COrv7CollisionHeightField& field = COrv7CollisionHeightField::GetGlobal();
  EXPECT_TRUE(field.HasBlocks());
  EXPECT_EQ(field.GetTable(), g_pMap->m_terrain.m_pHeightIndex);
  zylib::Vector4 plane{};
  EXPECT_EQ(field.GetPlaneAt(zylib::Vector4{100.0f, 0.0f, 100.0f, 1.0f}, &plane), 1);
  // The tuner's record is item 2 of its package: one word.
  EXPECT_EQ(COrv7ArmsNpcTuner::GetInstance().m_uLoadedSize, 4u);
  const int32_t nUpdates = COrv7DFM::GetCounts().nUpdates;
  for (int32_t n = 0; n < 5; ++n) Frame(m);
  EXPECT_EQ(COrv7DFM::GetCounts().nUpdates, nUpdates + 5);

  COrv7MissionEvent::GetInstance()->GetFramework()->SetEndCode(2);
  EXPECT_EQ(RunTo(m, "MainMenuReturn", 60), (std::vector<std::string>{"CampaignGame", "MainMenuReturn"}));
  EXPECT_EQ(g_pMissionManager, nullptr);
  EXPECT_EQ(COrv7MissionEvent::GetInstance(), nullptr);
  EXPECT_EQ(COrv7ArmsManager::GetInstance(), nullptr);
  EXPECT_FALSE(COrv7DFM::Exists());
  EXPECT_EQ(ORV::CurrentObjManager(), nullptr);
  EXPECT_FALSE(COrv7CollisionHeightField::GetGlobal().HasBlocks());
  EXPECT_TRUE(g_forwarded.empty());
  // The teardown's last step asks the releaser for slots 1 and 5.
  while (!(GetGameResource().GetReleaser()->IsReleaseDone(1) && GetGameResource().GetReleaser()->IsReleaseDone(5)))
    Frame(m);
  EXPECT_TRUE(GetGameResource().GetReleaser()->IsReleaseDone(1));
  EXPECT_TRUE(GetGameResource().GetReleaser()->IsReleaseDone(5));
}

// The demo's skill lists (common items 7 and 8) and a deck holding skill 1 (less damage taken,
// every aircraft category and play): the mission's skill manager reads the running game through
// the world the framework installs, so the skill applies to the demo player plane by its class.
TEST_F(GameModesDemoTest, TheSelectedDeckAppliesToTheDemoPlayerPlane) {
  struct Restore {
    // The lists point into the Info group's package, which the fixture's tear-down releases.
    ~Restore() { COrv7SkillDataBase::GetInstance().Unload(); }
  } restore;
  ORV::COrv7ResourceManager* pInfo = ORV::COrv7ResourceManager::FindGroup("Info");
  const ORV::ResourceKey uKey = pInfo->RequestDpl(0x0AC178BDu);
  pInfo->BeginLoad();
  int32_t rc = 0;
  for (int32_t n = 0; n < 5000 && (rc = pInfo->UpdateLoad()) == 0; ++n) Sleep();
  ASSERT_EQ(rc, 1);
  const CDplPackage* pCommon = static_cast<ORV::COrv7ResourceDpl*>(pInfo->FindResource(uKey, false))->GetPackage();
  ASSERT_GT(pCommon->GetItemCount(), 8u);
  ASSERT_TRUE(COrv7SkillDataBase::GetInstance().Load(pCommon->GetItemData(7), pCommon->GetItemSize(7),
                                                     pCommon->GetItemData(8), pCommon->GetItemSize(8)));
  COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  online.SetSelectedSkillDeck(0);
  online.SetDeckSkill(0, 0, 1);
  EXPECT_FALSE(COrv7SkillManager::Get().CheckEffect(38)) << "no mission, no player aircraft";

  DemoAircraft aircraft;
  ORV::COrv7AircraftInformation::SetInstance(&aircraft);
  CDemoManager m;
  g_pManager = &m;
  m.StartAt("LoadingCampaignGame");
  ASSERT_EQ(RunTo(m, "CampaignGame", 3000), (std::vector<std::string>{"LoadingCampaignGame", "CampaignGame"}));
  COrv7ModeGame* game = m.As<COrv7ModeGame>();
  for (int32_t n = 0; n < 3000 && game->m_pFramework == nullptr; ++n) Frame(m);
  ASSERT_NE(game->m_pFramework, nullptr);
  ASSERT_NE(ORV::CurrentObjManager(), nullptr);
  const ORV::COrv7ObjBase* pPlayer = ORV::CurrentObjManager()->GetPlayerObj();
  ASSERT_NE(pPlayer, nullptr);
  EXPECT_TRUE(pPlayer->m_nAircraftClass == 1 || pPlayer->m_nAircraftClass == 2 || pPlayer->m_nAircraftClass == 3)
      << pPlayer->m_nAircraftClass;
  COrv7SkillManager& skills = COrv7SkillManager::Get();
  EXPECT_EQ(skills.GetPlayMask(), COrv7SkillManager::kCampaign);
  ASSERT_TRUE(skills.CheckEffect(38));
  EXPECT_NEAR(skills.GetEffectValue(), 0.9f, 1e-5f);  // 1 + the skill's -0.1
  EXPECT_FALSE(skills.CheckEffect(4)) << "skill 2 is not in the deck";

  COrv7MissionEvent::GetInstance()->GetFramework()->SetEndCode(2);
  EXPECT_EQ(RunTo(m, "MainMenuReturn", 60), (std::vector<std::string>{"CampaignGame", "MainMenuReturn"}));
  EXPECT_FALSE(COrv7SkillManager::Get().CheckEffect(38)) << "the world leaves with the mission";
  for (int32_t n = 0; n < 3000 && !(GetGameResource().GetReleaser()->IsReleaseDone(1) &&
                                    GetGameResource().GetReleaser()->IsReleaseDone(5));
       ++n)
    Frame(m);
}

// A new campaign's check point gives the first mission's aircraft its set-up defaults: the six
// ratings come from the demo aircraft table (information tables, item 0) through the routines the
// save hooks install, into the play record, the current set-up and the campaign record.
TEST_F(GameModesDemoTest, ANewCampaignsAircraftTakesTheDemoTablesSixRatings) {
  struct Restore {
    ~Restore() {
      InstallAircraftTableRoutines(false);
      ORV::DestroyAircraftInformation();
    }
  } restore;
  ORV::COrv7ResourceManager* pInfo = ORV::COrv7ResourceManager::FindGroup("Info");
  const CDplPackage* pTables =
      static_cast<ORV::COrv7ResourceDpl*>(pInfo->FindResource(pInfo->RequestDpl(0xE82647A1u), false))->GetPackage();
  ASSERT_NE(pTables, nullptr);
  ORV::CreateAircraftInformation(pTables->GetItemData(0), pTables->GetItemSize(0));
  InstallAircraftTableRoutines(true);
  CDemoManager m;
  g_pManager = &m;
  m.StartAt("CampaignEntryPoint");
  const COrv7Property& property = COrv7Property::GetInstance();
  const COrv7SavePropertySelectAircraft& select = property.m_aPlay[0].aSelect[0];
  ASSERT_EQ(select.m_nAircraftId, demomission::kDemoAircraft);
  const auto ratings = [](const uint8_t* pBlock) {
    std::vector<int32_t> v(6);
    std::memcpy(v.data(), pBlock + 32, 24);
    return v;
  };
  const std::vector<int32_t> expected(6, 3);
  EXPECT_EQ(ratings(select.m_abCustomize), expected);
  EXPECT_EQ(ratings(GetCurrentSetupRecord().abPlayerSetup), expected);
  EXPECT_EQ(ratings(GetSaveRecord().GetCampaign().GetMissionSetup(1)), expected);
}

// The cameras' start-up data as the Init worker builds it from the demo packages: the camera
// parameter record (common item 5), the common pass table (camera-pass package item 0) and
// assign file 1 (common item 0). The camera manager then plays the mission's game camera.
TEST_F(GameModesDemoTest, TheGameCameraPlaysTheDemoChasePassBehindThePlayerPlane) {
  ORV::COrv7ResourceManager* pInfo = ORV::COrv7ResourceManager::FindGroup("Info");
  const ORV::ResourceKey uCommon = pInfo->RequestDpl(kDplCommonData);
  const ORV::ResourceKey uPasses = pInfo->RequestDpl(kDplCameraPass);
  pInfo->BeginLoad();
  int32_t rc = 0;
  while ((rc = pInfo->UpdateLoad()) == 0) Sleep();
  ASSERT_EQ(rc, 1);
  CDplPackage* pCommon = static_cast<ORV::COrv7ResourceDpl*>(pInfo->FindResource(uCommon, false))->GetPackage();
  CDplPackage* pPassPackage = static_cast<ORV::COrv7ResourceDpl*>(pInfo->FindResource(uPasses, false))->GetPackage();
  ASSERT_NE(pCommon, nullptr);
  ASSERT_NE(pPassPackage, nullptr);
  COrv7CameraParameter::Create()->Load(pCommon->GetItemData(5), pCommon->GetItemSize(5));
  ORV::COrv7CameraPassDataBase* pPasses = ORV::COrv7CameraPassDataBase::Create();
  pPasses->LoadCommonPasses(pPassPackage);
  ASSERT_EQ(pPasses->GetPassCount(), 8);
  ORV::COrv7GlobalAssignTable* pAssign = ORV::COrv7GlobalAssignTable::Create();
  ASSERT_TRUE(pAssign->SetFile(1, pCommon->GetItemData(0), pCommon->GetItemSize(0)));
  // Pass 0, the standard chase, is the table's fourth record.
  const CameraPassRecord* pChase = pPasses->GetPass(0);
  ASSERT_NE(pChase, nullptr);
  EXPECT_EQ(pChase, pPasses->GetCommonPass(3));
  EXPECT_EQ(pChase->GetKey(), 0x0DE0C010u);

  DemoAircraft aircraft;
  ORV::COrv7AircraftInformation::SetInstance(&aircraft);
  CDemoManager m;
  g_pManager = &m;
  m.StartAt("LoadingCampaignGame");
  ASSERT_EQ(RunTo(m, "CampaignGame", 3000), (std::vector<std::string>{"LoadingCampaignGame", "CampaignGame"}));
  COrv7ModeGame* game = m.As<COrv7ModeGame>();
  while (game->m_pFramework == nullptr) Frame(m);
  ASSERT_NE(game->m_pFramework, nullptr);
  ORV::COrv7ObjPlayerPlane* pPlane = ORV::COrv7ObjPlayerPlane::From(ORV::CurrentObjManager()->GetPlayerObj());
  ASSERT_NE(pPlane, nullptr);
  ORV::COrv7CameraGameDirector* pDirector = ORV::COrv7CameraGameDirector::GetInstance();
  ASSERT_NE(pDirector, nullptr);
  // The standard camera type: the chase pass.
  ASSERT_EQ(GetCurrentSettingParamList().GetValue(110), 0);
  // The enemy fighter leaves play: with a locked target the chase view would lean towards it
  // (the third-person relay's target tracking), and the player plane flies alone here.
  for (int32_t i = 0; i < ORV::COrv7ObjManager::kSlots; ++i)
    if (ORV::COrv7ObjBase* p = ORV::CurrentObjManager()->GetObj(i); p && p->m_nUnitId == 1) p->Deactivate();
  ASSERT_EQ(pPlane->GetTarget(), nullptr);
  const float fStartZ = pPlane->GetPosition().z;
  for (int32_t n = 0; n < 8; ++n) {
    Sleep();
    ORV::CGlobalTimer::GetInstance().Tick();
    Frame(m);
    const COrv7CameraGame* pCamera = pDirector->GetCurrentCamera();
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(pCamera->GetCameraNumber(), 0);
    EXPECT_EQ(pCamera->GetPassNumber(0), 0);
    ASSERT_NE(pCamera->GetView(), nullptr);
    EXPECT_EQ(pCamera->GetView()->GetPassData(0), pChase);
    // The view of this frame sits 25 m behind and 5 m above the plane and looks along its nose.
    const CameraView& view = COrv7CameraManager::GetInstance()->GetView();
    const zylib::Vector4 eye = view.GetWorldPosition();
    const zylib::Vector4 forward = view.GetForward();
    const zylib::Vector4 p = pPlane->GetPosition();
    EXPECT_NEAR(eye.x, p.x, 1e-3f) << n;
    EXPECT_NEAR(eye.y, p.y + 5.0f, 1e-3f) << n;
    EXPECT_NEAR(eye.z, p.z - 25.0f, 1e-3f) << n;
    // The camera looks down its negative Z axis: along the plane's nose, so the view matrix
    // puts the plane 25 m ahead and 5 m below.
    EXPECT_NEAR(forward.z, -1.0f, 1e-4f) << n;
    const zylib::Matrix44 mtxView = view.GetViewMatrix();
    float afSeen[3];
    for (int c = 0; c < 3; ++c)
      afSeen[c] = p.x * mtxView.At(0, c) + p.y * mtxView.At(1, c) + p.z * mtxView.At(2, c) + mtxView.At(3, c);
    EXPECT_NEAR(afSeen[0], 0.0f, 1e-2f) << n;
    EXPECT_NEAR(afSeen[1], -5.0f, 1e-2f) << n;
    EXPECT_NEAR(afSeen[2], -25.0f, 1e-2f) << n;
    // The framework's common update filled the render cameras from this view and its frame
    // set-up prepared them: camera 0 sits at the eye with the view's matrix, the current
    // view-projection puts the plane ahead, a little below the centre, inside frustum 0, and a
    // point behind the eye is culled.
    const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
    for (const zylib::Vector4& at : {cams.m_vCameraPosition, cams.m_aCameras[0].vPosition}) {
      EXPECT_NEAR(at.x, eye.x, 1e-3f) << n;
      EXPECT_NEAR(at.y, eye.y, 1e-3f) << n;
      EXPECT_NEAR(at.z, eye.z, 1e-3f) << n;
    }
    EXPECT_EQ(std::memcmp(&cams.m_aCameras[0].mtxView, &mtxView, sizeof(mtxView)), 0) << n;
    EXPECT_NEAR(cams.m_aCameras[0].vDirection.z, 1.0f, 1e-4f) << n;
    zylib::Vector4 clip = {p.x, p.y, p.z, 1.0f};
    cams.m_pViewProjection->TransformVector4(&clip);
    EXPECT_NEAR(clip.w, 25.0f, 1e-2f) << n;
    EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-3f) << n;
    EXPECT_LT(clip.y / clip.w, -0.1f) << n;
    // Its depth term is the standard depth: near 0, far 1.
    EXPECT_GT(clip.z / clip.w, 0.0f) << n;
    EXPECT_LT(clip.z / clip.w, 1.0f) << n;
    const float afPlane[4] = {p.x, p.y, p.z, 10.0f};
    const float afBehind[4] = {eye.x, eye.y, eye.z - 100.0f, 10.0f};
    EXPECT_NE(TestSphereInFrustum(cams, afPlane, 0), 0) << n;
    EXPECT_EQ(TestSphereInFrustum(cams, afBehind, 0), 0) << n;
  }
  EXPECT_GT(pPlane->GetPosition().z, fStartZ);

  // From a view 100 m off to the side to the chase view: the view change (transition 12, the
  // demo's fall-back pass 14 around the plane) and the eased move through the via pose (17,
  // pass 52 on the plane) start at the old view, end on the new one and stay inside the box of
  // the two views and the passes' poses around the plane, at 60 frames a second.
  ASSERT_NE(pPasses->GetPass(14), nullptr);
  ASSERT_NE(pPasses->GetPass(52), nullptr);
  const CameraView to = COrv7CameraManager::GetInstance()->GetView();
  CameraView from = to;
  from.m_locator.m_vPosition.x += 100.0f;
  const zylib::Vector4 plane = pPlane->GetPosition();
  struct Case {
    int32_t nTransition;
    float fLength;                   // seconds
    std::vector<zylib::Vector4> via;  // the passes' poses around the plane
  };
  const Case cases[] = {{12, 1.0f, {{0.0f, 5.0f, -25.0f, 0.0f}, {0.0f, 1.0f, 2.0f, 0.0f}}},
                        {17, 1.0f, {{0.0f, 10.0f, -40.0f, 0.0f}}}};
  for (const Case& c : cases) {
    std::unique_ptr<COrv7CameraTransition> pTransition(CreateCameraTransition(c.nTransition));
    ASSERT_NE(pTransition, nullptr);
    zylib::Vector4 lo = from.GetWorldPosition(), hi = lo;
    auto grow = [&](const zylib::Vector4& v) {
      lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z), 0.0f};
      hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z), 0.0f};
    };
    grow(to.GetWorldPosition());
    for (const zylib::Vector4& v : c.via) grow({plane.x + v.x, plane.y + v.y, plane.z + v.z, 0.0f});
    CameraView out = to;
    bool bDone = false;
    int32_t nFrames = 0;
    zylib::Vector4 first{};
    const zylib::Vector4 turn{plane.x + c.via.back().x, plane.y + c.via.back().y, plane.z + c.via.back().z, 0.0f};
    float fNearest = 1e9f;
    for (; nFrames < 600 && !bDone; ++nFrames) {
      bDone = pTransition->Step(1.0f / 60.0f, from, to, &out);
      const zylib::Vector4 eye = out.GetWorldPosition();
      if (nFrames == 0) first = eye;
      fNearest = std::min(fNearest, std::hypot(eye.x - turn.x, eye.y - turn.y, eye.z - turn.z));
      EXPECT_TRUE(eye.x >= lo.x - 0.01f && eye.x <= hi.x + 0.01f && eye.y >= lo.y - 0.01f &&
                  eye.y <= hi.y + 0.01f && eye.z >= lo.z - 0.01f && eye.z <= hi.z + 0.01f)
          << c.nTransition << " frame " << nFrames << ": " << eye.x << " " << eye.y << " " << eye.z;
    }
    EXPECT_TRUE(bDone) << c.nTransition;
    EXPECT_LT(fNearest, 1.5f) << c.nTransition << ": the path turns at the pass's last pose on the plane";
    EXPECT_NEAR(nFrames / 60.0f, c.fLength, 2.0f / 60.0f) << c.nTransition;
    // The first frame is within one frame's move of the old view.
    const zylib::Vector4 start = from.GetWorldPosition();
    EXPECT_LT(std::fabs(first.x - start.x) + std::fabs(first.y - start.y) + std::fabs(first.z - start.z), 8.0f)
        << c.nTransition;
    const zylib::Vector4 end = out.GetWorldPosition(), want = to.GetWorldPosition();
    EXPECT_NEAR(end.x, want.x, 1e-2f) << c.nTransition;
    EXPECT_NEAR(end.y, want.y, 1e-2f) << c.nTransition;
    EXPECT_NEAR(end.z, want.z, 1e-2f) << c.nTransition;
  }

  // The view-change button in the flight action map's pressed word: the director goes from the
  // chase to the cockpit view, the HUD view and back (the cockpit views play the aircraft
  // package's cockpit pass), the first change through the view-change transition.
  ASSERT_NE(pPasses->GetCockpitPass(0), nullptr);
  // The demo cockpit pass holds the free-look rows (15.5 s at 30 keys a second).
  EXPECT_EQ(pPasses->GetCockpitPass(0)->GetKeyCount(), 466);
  zylib::CZyUserInput& input = ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kFlight];
  for (int32_t nWant : {1, 2, 0}) {
    input.m_uPressed = 0x4000u;
    Sleep();
    ORV::CGlobalTimer::GetInstance().Tick();
    Frame(m);
    input.m_uPressed = 0;
    EXPECT_EQ(pDirector->GetCurrentCamera()->GetCameraNumber(), nWant);
    if (nWant == 1) {
      ASSERT_NE(pDirector->GetTransition(), nullptr);
      EXPECT_STREQ(pDirector->GetTransition()->m_szName, "ChangeView");
    }
    // The next press waits for the next frame.
    Sleep();
    ORV::CGlobalTimer::GetInstance().Tick();
    Frame(m);
    EXPECT_EQ(pDirector->GetCurrentCamera()->GetCameraNumber(), nWant);
    if (nWant != 1) continue;
    // In the cockpit the look stick (flight actions 12 and 13) turns the look off the nose and
    // back: held right for a second, the view turns right of the nose; held left, left of it;
    // let go, it comes back to the nose.
    auto yawOffNose = [&]() {
      const zylib::Vector4 f = COrv7CameraManager::GetInstance()->GetView().GetForward();
      const zylib::Vector4 n = pPlane->m_current.m_mtxRotation.row[2];
      const zylib::Vector4 r = pPlane->m_current.m_mtxRotation.row[0];
      // The camera looks down its negative z axis.
      return std::atan2(-(f.x * r.x + f.y * r.y + f.z * r.z), -(f.x * n.x + f.y * n.y + f.z * n.z)) * 57.29578f;
    };
    // Frames for that much frame time (the clock runs on the wall here).
    auto runFor = [&](float fSeconds) {
      float fRun = 0.0f;
      for (int32_t n = 0; n < 5000 && fRun < fSeconds; ++n) {
        Sleep();
        ORV::CGlobalTimer::GetInstance().Tick();
        Frame(m);
        fRun += ORV::CGlobalTimer::GetInstance().m_fFrameDelta;
      }
    };
    // The view change's transition ends first.
    for (int32_t n = 0; n < 5000 && pDirector->GetTransition() != nullptr; ++n) runFor(0.01f);
    ASSERT_EQ(pDirector->GetTransition(), nullptr);
    const float fRest = yawOffNose();
    EXPECT_NEAR(fRest, 0.0f, 1.0f);
    float afTurned[2] = {};
    for (int32_t nSide = 0; nSide < 3; ++nSide) {
      input.m_afAxis[13] = nSide == 0 ? 1.0f : (nSide == 1 ? -1.0f : 0.0f);
      runFor(1.0f);
      if (nSide < 2) afTurned[nSide] = yawOffNose();
      EXPECT_EQ(pDirector->GetCurrentCamera()->GetCameraNumber(), 1);
    }
    input.m_afAxis[13] = 0.0f;
    EXPECT_GT(std::fabs(afTurned[0]), 20.0f);
    EXPECT_GT(std::fabs(afTurned[1]), 20.0f);
    EXPECT_LT(afTurned[0] * afTurned[1], 0.0f) << "left and right turn the look to opposite sides";
    EXPECT_NEAR(yawOffNose(), fRest, 2.0f);
  }

  COrv7MissionEvent::GetInstance()->GetFramework()->SetEndCode(2);
  EXPECT_EQ(RunTo(m, "MainMenuReturn", 60), (std::vector<std::string>{"CampaignGame", "MainMenuReturn"}));
  ORV::COrv7GlobalAssignTable::Destroy();
  ORV::COrv7CameraPassDataBase::Destroy();
  COrv7CameraParameter::Destroy();
}

}  // namespace

// The demo mission's flight recorded by the replay over the real objects, saved by its chunks,
// loaded by the viewer's whole check, mapped by a second run of the mission in replay play and
// played at the recorded frame times: the playback clock is the recorded one frame by frame, the
// player plane is put on its recorded locator and the enemy fighter on its recorded samples.
TEST_F(GameModesDemoTest, TheDemoFlightIsRecordedSavedLoadedAndPlayedBack) {
  DemoAircraft aircraft;
  ORV::COrv7AircraftInformation::SetInstance(&aircraft);
  ORV::InstallReplayWorld();
  COrv7ReplayViewerInfo::SetImageCheck(CheckReplayImage);
  // The state machine runs the mission clock.
  COrv7MissionManager::SetStateMachineDriven(true);
  constexpr float kDt = 1.0f / 60.0f;
  const auto startMission = [&](CDemoManager& m) -> COrv7ModeGame* {
    m.StartAt("LoadingCampaignGame");
    if (RunTo(m, "CampaignGame", 3000).back() != "CampaignGame") return nullptr;
    COrv7ModeGame* game = m.As<COrv7ModeGame>();
    while (game->m_pFramework == nullptr) Frame(m);
    return game->m_pFramework ? game : nullptr;
  };
  // One game frame at 60 Hz as the game mode steps it.
  const auto step = [](COrv7ModeGame* game) {
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->BeginFrame();
    game->m_pFramework->Step(kDt);
    GetGameResource().Update();
  };
  std::vector<float> headers;
  std::vector<uint8_t> image;
  std::string savedName;
  // The remote storage of this test, removed at its end.
  struct RemoteRoot {
    std::string dir;
    RemoteRoot() {
      char sz[] = "/tmp/orv-replay-remote-XXXXXX";
      if (mkdtemp(sz)) dir = sz;
      steamsim::SetRemoteRoot(dir.c_str());
    }
    ~RemoteRoot() {
      steamsim::SetRemoteRoot(nullptr);
      std::error_code e;
      if (!dir.empty()) std::filesystem::remove_all(dir, e);
    }
  } remote;
  ASSERT_FALSE(remote.dir.empty());
  std::vector<ORV::Replay::SReplayPlayerLocator> locators;
  std::vector<float> locatorTimes;
  // A free mission keeps the selected skill deck of the online record in its replay.
  COrv7Property& property = COrv7Property::GetInstance();
  property.m_aPlay[1] = property.m_aPlay[0];
  property.m_nSequenceMode = 2;
  COrv7SavePropertyOnline& online = GetSaveRecord().GetOnline();
  online.SetSelectedSkillDeck(1);
  online.SetDeckSkill(1, 0, 7);
  online.SetDeckSkill(1, 3, 12);
  // The enemy fighter's samples: time and position.
  int32_t nEnemyId = -1;
  std::vector<std::pair<float, std::array<float, 3>>> enemySamples;
  {
    CDemoManager m;
    g_pManager = &m;
    COrv7ModeGame* game = startMission(m);
    ASSERT_NE(game, nullptr);
    COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance();
    ASSERT_NE(pReplay, nullptr);
    ASSERT_TRUE(pReplay->GetData().HasBuffers());
    EXPECT_EQ(pReplay->GetData().m_nObjectCount, ORV::COrv7ObjManager::kSlots);
    ORV::COrv7ObjBase* pPlane = ORV::CurrentObjManager()->GetPlayerObj();
    ASSERT_NE(pPlane, nullptr);
    for (int32_t i = 0; i < ORV::COrv7ObjManager::kSlots && nEnemyId < 0; ++i)
      if (ORV::COrv7ObjBase* p = ORV::CurrentObjManager()->GetObj(i); p && p->m_nUnitId == 1) nEnemyId = p->m_nObjId;
    ASSERT_GE(nEnemyId, 0);
    pReplay->SetMode(COrv7ReplayManager::kRecording);
    std::vector<float> planeZ;
    for (int32_t k = 0; k < 300; ++k) {
      step(game);
      planeZ.push_back(pPlane->m_next.m_vPosition.z);
    }
    const COrv7ReplayData& data = pReplay->GetData();
    int32_t nSamples = 0;
    // The player plane's block D, recorded as the recording first sees it and whenever it changes:
    // its selected weapon slot and that slot's launcher, the reset's two words kept.
    std::vector<ORV::Replay::SReplayPlayerBlockD> blocks;
    for (const ORV::Replay::SReplayData* p = data.m_ring.Front(); p; p = data.m_ring.Next(p, 1)) {
      if (p->uKind == ORV::Replay::kKindFrame) headers.push_back(p->fTime);
      if (p->uKind == ORV::Replay::kKindSample && p->abPayload[12] == pPlane->m_nObjId) ++nSamples;
      if (p->uKind == ORV::Replay::kKindSample && p->abPayload[12] == nEnemyId) {
        ORV::Replay::SReplayObjSample e;
        std::memcpy(&e, p->abPayload, sizeof(e));
        enemySamples.push_back({p->fTime, {e.afPosition[0], e.afPosition[1], e.afPosition[2]}});
      }
      if (p->uKind == ORV::Replay::kKindPlayerD) {
        ORV::Replay::SReplayPlayerBlockD d;
        std::memcpy(&d, p->abPayload, sizeof(d));
        blocks.push_back(d);
      }
      if (p->uKind == ORV::Replay::kKindPlayerLocator) {
        ORV::Replay::SReplayPlayerLocator l;
        std::memcpy(&l, p->abPayload, sizeof(l));
        locators.push_back(l);
        locatorTimes.push_back(p->fTime);
      }
    }
    EXPECT_GE(headers.size(), 290u);
    EXPECT_GE(nSamples, 90);
    // The enemy fighter flies straight: its samples come once a second.
    EXPECT_GE(enemySamples.size(), 4u);
    EXPECT_GE(locators.size(), 140u);
    ASSERT_GE(blocks.size(), 1u);
    for (size_t i = 1; i < blocks.size(); ++i)
      EXPECT_NE(std::memcmp(&blocks[i], &blocks[i - 1], sizeof(blocks[i])), 0) << "block " << i << " repeats";
    const auto& weapons = static_cast<ORV::COrv7ObjPlayer*>(pPlane)->m_weapons;
    const COrv7ObjEquipment* pSlot = weapons.GetSelectedSlot();
    ASSERT_NE(pSlot, nullptr);
    EXPECT_EQ(blocks.back().nWord0, -1);
    EXPECT_EQ(blocks.back().nWord1, -1);
    EXPECT_EQ(blocks.back().nWeaponSlot, weapons.m_nSelected);
    EXPECT_EQ(blocks.back().nLauncher, pSlot->GetCurrentLauncher());
    for (size_t i = 1; i < headers.size(); ++i) EXPECT_GE(headers[i], headers[i - 1]);
    // The plane flew on while it was recorded; the recording covers 5 s of mission time.
    EXPECT_GT(planeZ.back(), planeZ.front() + 100.0f);
    EXPECT_GT(headers.back() - headers.front(), 4.5f);
    EXPECT_TRUE(pReplay->CanSave());
    pReplay->RefreshHeader();
    for (int32_t i = 0; i < data.GetSaveChunkCount(); ++i) {
      ORV::Replay::SReplaySaveChunk c{};
      data.GetSaveChunk(&c, i);
      const uint8_t* pBytes = static_cast<const uint8_t*>(c.pData);
      if (c.uSizeLow) image.insert(image.end(), pBytes, pBytes + c.uSizeLow);
    }
    EXPECT_EQ(static_cast<int64_t>(image.size()), data.GetImageSize());
    // The save system keeps it: its replay save ends the recording and writes the file into the
    // remote storage under the replay's name, whose mission and aircraft are this play's.
    COrv7SaveLoadManager& saves = GetSaveLoadManager();
    ASSERT_EQ(saves.Request(4), 1);
    ASSERT_TRUE(PumpSaves());
    ASSERT_EQ(saves.m_nResult, 0);
    EXPECT_EQ(pReplay->GetMode(), COrv7ReplayManager::kIdle);
    savedName = saves.GetSavedReplayName();
    ReplayFileInfo info{};
    ASSERT_EQ(COrv7SaveLoadManager::ParseReplayName(&info, savedName.c_str()), 1) << savedName;
    EXPECT_EQ(info.missionId, COrv7Property::GetInstance().GetCurrentPlay().nMissionId);
    EXPECT_EQ(info.length, static_cast<int32_t>(data.GetDuration()));
    ISteamRemoteStorage* pStorage = SteamRemoteStorage();
    ASSERT_NE(pStorage, nullptr);
    std::vector<uint8_t> stored(image.size() + 1);
    EXPECT_EQ(pStorage->FileRead(savedName.c_str(), stored.data(), static_cast<int32_t>(stored.size())),
              static_cast<int32_t>(image.size()));
    stored.resize(image.size());
    EXPECT_TRUE(stored == image);
    COrv7MissionEvent::GetInstance()->GetFramework()->SetEndCode(2);
    ASSERT_EQ(RunTo(m, "MainMenuReturn", 60).back(), "MainMenuReturn");
    EXPECT_EQ(COrv7ReplayManager::GetInstance(), nullptr);
  }
  // The save system's replay load reads the named file for the viewer, whose settings go to the
  // replay play record. The online record's deck changes: the playback takes the replay's.
  online.SetDeckSkill(1, 0, 3);
  COrv7Property::GetInstance().m_nSequenceMode = 4;
  ASSERT_TRUE(PumpSaves());  // the save the mission's end posted
  GetSaveLoadManager().SetSaveName(savedName.c_str());
  ASSERT_EQ(GetSaveLoadManager().Request(3), 1);
  ASSERT_TRUE(PumpSaves());
  ASSERT_EQ(GetSaveLoadManager().m_nResult, 0);
  ASSERT_EQ(GetReplayViewerInfo().GetImageSize(), static_cast<int32_t>(image.size()));
  EXPECT_EQ(std::memcmp(GetReplayViewerInfo().GetImage(), image.data(), image.size()), 0);
  {
    CDemoManager m;
    g_pManager = &m;
    COrv7ModeGame* game = startMission(m);
    ASSERT_NE(game, nullptr);
    COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance();
    ASSERT_NE(pReplay, nullptr);
    ASSERT_TRUE(pReplay->GetData().IsMapped());
    ORV::COrv7ObjBase* pPlane = ORV::CurrentObjManager()->GetPlayerObj();
    ASSERT_NE(pPlane, nullptr);
    const COrv7ReplayPlay& play = pReplay->GetPlay();
    // The mission's start state steps neither clock: the distinct clock values are compared.
    std::vector<float> recorded;
    for (float f : headers)
      if (recorded.empty() || f != recorded.back()) recorded.push_back(f);
    // The mission's replay state starts the playback (a loaded replay: type 3).
    for (int32_t k = 0; k < 60 && pReplay->GetMode() != COrv7ReplayManager::kPlaying; ++k) step(game);
    ASSERT_EQ(pReplay->GetMode(), COrv7ReplayManager::kPlaying);
    EXPECT_EQ(play.GetStartType(), 3);
    const COrv7SkillManager::PlayerRecord* pDeck = COrv7SkillManager::Get().GetRecord(0);
    ASSERT_NE(pDeck, nullptr);
    EXPECT_EQ(std::vector<int32_t>(pDeck->anSkill, pDeck->anSkill + 6), (std::vector<int32_t>{7, -1, -1, 12, -1, -1}));
    EXPECT_EQ(play.GetTime(), headers[0]);
    std::vector<float> played{play.GetTime()};
    size_t nOnLocator = 0, nOnSample = 0;
    ORV::COrv7ObjBase* pEnemy = ORV::CurrentObjManager()->GetObj(nEnemyId);
    ASSERT_NE(pEnemy, nullptr);
    for (size_t k = 1; k < headers.size() + 60 && played.size() < recorded.size() - 1; ++k) {
      step(game);
      ASSERT_EQ(pReplay->GetMode(), COrv7ReplayManager::kPlaying);
      if (play.GetTime() == played.back()) continue;
      played.push_back(play.GetTime());
      ASSERT_EQ(play.GetTime(), recorded[played.size() - 1]) << k;
      // The plane stands on the recorded locator of this time.
      for (size_t i = 0; i < locatorTimes.size(); ++i) {
        if (locatorTimes[i] != play.GetTime()) continue;
        EXPECT_EQ(pPlane->m_current.m_vPosition.z, locators[i].afPosition[2]) << k;
        ++nOnLocator;
      }
      // The enemy fighter is put on its recorded sample of this time (its next pose).
      for (const auto& [fTime, position] : enemySamples) {
        if (fTime != play.GetTime()) continue;
        const zylib::Vector4& v = pEnemy->m_next.m_vPosition;
        EXPECT_EQ(v.x, position[0]) << k;
        EXPECT_EQ(v.y, position[1]) << k;
        EXPECT_EQ(v.z, position[2]) << k;
        ++nOnSample;
      }
    }
    EXPECT_EQ(played.size(), recorded.size() - 1);
    EXPECT_GE(nOnLocator, 140u);
    EXPECT_GE(nOnSample + 1, enemySamples.size());
    COrv7MissionEvent::GetInstance()->GetFramework()->SetEndCode(2);
    ASSERT_EQ(RunTo(m, "MainMenuReturn", 60).back(), "MainMenuReturn");
  }
  COrv7MissionManager::SetStateMachineDriven(false);
  EXPECT_EQ(GetReplayViewerInfo().GetImage(), nullptr);  // released with the replay mission's data
  COrv7ReplayViewerInfo::SetImageCheck(nullptr);
  ORV::Replay::SetReplayWorld(nullptr);
}

// The demo hangar package as the aircraft viewer's hangar request loads it: the game script runs
// its item 4, the hangar's script, through the game's own item lookup and calls its "OnInit"; the
// cinema's cut numbers reach its "OnCutJump", and its soldiers' motion script (item 3) runs.
TEST_F(GameModesDemoTest, TheDemoHangarsScriptRunsFromItsPackage) {
  ASSERT_EQ(g_pMissionManager, nullptr);
  ORV::Lua::InitGlobalVM();
  struct Restore {
    ~Restore() { ORV::Lua::GetGlobalVM().Close(); }
  } restore;
  constexpr uint32_t kHangarPackage = 0x8500BCBCu;
  ASSERT_EQ(ORV::COrv7GameResourceLoader::GetCurrentMissionSubDplId(), kHangarPackage);
  // A hangar that went before asked for its slot's release: that comes first, as in the menus.
  constexpr int32_t kHangarReleaseSlot = 8;
  ORV::COrv7GameResourceReleaser* pReleaser = GetGameResource().GetReleaser();
  ASSERT_NE(pReleaser, nullptr);
  while (!pReleaser->IsReleaseDone(kHangarReleaseSlot)) {
    GetGameResource().Update();
    Sleep();
  }
  ASSERT_TRUE(pReleaser->IsReleaseDone(kHangarReleaseSlot));
  GetGameResource().GetLoader()->Request(ORV::COrv7GameResourceLoader::kRequesterHangar);
  while (!IsLoaded("Hangar", kHangarPackage)) {
    GetGameResource().Update();
    Sleep();
  }
  ASSERT_TRUE(IsLoaded("Hangar", kHangarPackage));
  {
    COrv7GameScript script(ORV::Lua::GetGlobalVM());
    COrv7GameScript::SetInstance(&script);
    lua_State* L = script.GetMainLuaState();
    ASSERT_NE(L, nullptr);
    const auto global = [L](const char* pszName) {
      lua_getglobal(L, pszName);
      const lua_Integer n = lua_isnumber(L, -1) ? lua_tointeger(L, -1) : -100;
      lua_pop(L, 1);
      return n;
    };
    EXPECT_EQ(script.LoadHangarScript(), 0);
    EXPECT_EQ(global("hangar_inits"), 1);
    EXPECT_EQ(global("hangar_cut"), -1);
    EXPECT_TRUE(script.CallEventInt("OnCutJump", 3));
    EXPECT_EQ(global("hangar_cut"), 3);
    ASSERT_NE(script.GetScriptResource(), nullptr);
    const ORV::COrv7ObjHandle soldier;  // any key: the hangar keys its threads by soldier
    EXPECT_NE(script.GetScriptResource()->AssignMotionScript(reinterpret_cast<const ORV::COrv7ObjBase*>(&soldier), 0),
              nullptr);
    script.Terminate(true);
    COrv7GameScript::SetInstance(nullptr);
  }
  GetGameResource().GetLoader()->CancelAll(false);
}

// The hangar draws with the map's common textures, though it has no map: its build creates the
// texture packs of sub-packages 2, 5 and 6 of the DPL-list package 75 the hangar's load brought
// (the demo's common map textures) from their first ids, in the map's texture group.
TEST_F(GameModesDemoTest, TheHangarsBuildMakesTheCommonMapTexturesOfItsLoad) {
  constexpr uint32_t kHangarPackage = 0x8500BCBCu, kMapTextureGroup = 64;
  constexpr uint32_t kIds[] = {0x04010113u, 0x04010118u, 0x04010119u};
  // A device and a texture store for the textures.
  enginetest::TestHost* pHost = enginetest::InstallTestHost();
  struct Device {
    enginetest::TestHost* pHost;
    ~Device() {
      QxTextureReleaseGroup(kMapTextureGroup);
      QxSystemFinalize();
      QxSystemSetRenderHost(nullptr);
      delete pHost;
    }
  } device{pHost};
  ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
  ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
  QxTextureReleaseGroup(kMapTextureGroup);
  for (uint32_t uId : kIds) {
    uint32_t uWidth = 0, uHeight = 0;
    ASSERT_EQ(QxTextureGetSize(uId, &uWidth, &uHeight), 0) << std::hex << uId;
  }
  ORV::COrv7GameResourceReleaser* pReleaser = GetGameResource().GetReleaser();
  ASSERT_NE(pReleaser, nullptr);
  while (!pReleaser->IsReleaseDone(8)) {
    GetGameResource().Update();
    Sleep();
  }
  GetGameResource().GetLoader()->Request(ORV::COrv7GameResourceLoader::kRequesterHangar);
  while (!IsLoaded("Hangar", kHangarPackage)) {
    GetGameResource().Update();
    Sleep();
  }
  const uint32_t uCommon = ORV::GetDplList().GetDplIdByNumber(75);
  ASSERT_NE(uCommon, 0u);
  while (!IsLoaded("Hangar", uCommon)) {
    GetGameResource().Update();
    Sleep();
  }
  {
    COrv7HangarFramework fw;
    fw.Build();
    for (uint32_t uId : kIds) {
      uint32_t uWidth = 0, uHeight = 0;
      EXPECT_EQ(QxTextureGetSize(uId, &uWidth, &uHeight), 1) << std::hex << uId;
      EXPECT_GT(uWidth, 0u) << std::hex << uId;
    }
    EXPECT_GE(QxTextureGetGroupCount(kMapTextureGroup), 3u);
    fw.Shutdown();
  }
  GetGameResource().GetLoader()->CancelAll(false);
}

// Campaign mission 1 of the demo data as the game plays it: its script's "OnObjectives01Start"
// runs once as the one flight phase begins; the enemy fighter of unit 1 appears 4 km ahead and
// flies at the player (its unit's engage order); the player plane's missile, fired 60 frames
// into the phase at the locked fighter, destroys it before the fighter is within its salvo's range; the script's "OnObjDestroyedEvent" handler (turned on by its
// first objective's handler) sets the flag "cleared", which clears and completes the mission, and
// when the clear's 300 s are over the last phase is done: event 6 ends the mission with end code
// 1, a cleared result.
TEST_F(GameModesDemoTest, TheDemoMissionsRuleClearsItAndTheLastPhaseEndsIt) {
  DemoAircraft aircraft;
  ORV::COrv7AircraftInformation::SetInstance(&aircraft);
  // The start-up's Lua bindings: the framework makes the mission's game script on their VM.
  ORV::Lua::InitGlobalVM();
  COrv7MissionManager::SetStateMachineDriven(true);
  struct Restore {
    ~Restore() {
      COrv7MissionManager::SetStateMachineDriven(false);
      ORV::Lua::GetGlobalVM().Close();
    }
  } restore;
  constexpr float kDt = 1.0f / 60.0f;
  CDemoManager m;
  g_pManager = &m;
  m.StartAt("LoadingCampaignGame");
  ASSERT_EQ(RunTo(m, "CampaignGame", 3000).back(), "CampaignGame");
  COrv7ModeGame* game = m.As<COrv7ModeGame>();
  while (game->m_pFramework == nullptr) Frame(m);
  ASSERT_NE(game->m_pFramework, nullptr);
  // The mission's reward tables (the DPL list 13 package, items 7 to 10) reached the statistics
  // manager's per-mission objects.
  {
    COrv7StatsManager& stats = COrv7StatsManager::GetInstance();
    ASSERT_NE(stats.GetExpManager(), nullptr);
    EXPECT_EQ(stats.GetExpManager()->GetParameter().Int(56), 1000);
    EXPECT_EQ(stats.GetExpManager()->GetMissionExpDataBase().GetCount(), 4);
    EXPECT_EQ(stats.GetExpManager()->GetMissionExpDataBase().Find(502).anValue[1], 700);
    EXPECT_EQ(stats.GetExpManager()->GetObjectExpDataBase().GetValue(2), 150);
    ASSERT_NE(stats.GetAchievement(), nullptr);
    EXPECT_EQ(stats.GetAchievement()->GetThreshold(21), 10);
  }
  COrv7FlightMissionControl* pFlight = COrv7FlightMissionControl::GetCurrent();
  ASSERT_NE(pFlight, nullptr);
  ASSERT_EQ(pFlight->GetPhaseCount(), 1);
  COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
  ASSERT_NE(pHub, nullptr);
  ASSERT_NE(game->m_pFramework->GetGameScript(), nullptr);
  const auto global = [game](const char* pszName) {
    lua_State* L = game->m_pFramework->GetGameScript()->GetState().GetLuaState();
    if (!L) return lua_Integer{-1};
    lua_getglobal(L, pszName);
    const lua_Integer n = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return n;
  };
  const auto started = [&global] { return global("objectives_started"); };
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  ASSERT_NE(pObjects, nullptr);
  ORV::COrv7ObjPlayerPlane* pPlane = ORV::COrv7ObjPlayerPlane::From(pObjects->GetPlayerObj());
  ASSERT_NE(pPlane, nullptr);
  // The enemy fighter: the member of unit 1, an AI aircraft of the other side.
  ORV::COrv7ObjBase* pEnemy = nullptr;
  for (int32_t i = 0; i < ORV::COrv7ObjManager::kSlots && !pEnemy; ++i)
    if (ORV::COrv7ObjBase* p = pObjects->GetObj(i); p && p->m_nUnitId == 1) pEnemy = p;
  ASSERT_NE(pEnemy, nullptr);
  EXPECT_EQ(pEnemy->GetCategory(), 4);
  EXPECT_NE(pEnemy->m_nSide, pPlane->m_nSide);
  // Its actor is model 0 of the mission's model set: an aircraft with its box mesh and its
  // collision box bound (the harness starts no render core: the mesh has no draw id here).
  const ORV::COrv7Actor* pEnemyActor = pEnemy->GetActor();
  ASSERT_NE(pEnemyActor, nullptr);
  EXPECT_EQ(pEnemyActor->m_nKind, 1);
  ASSERT_NE(pEnemyActor->GetSlot(0), nullptr);
  EXPECT_NE(pEnemyActor->GetSlot(0)->m_pMeshSet->m_pModel, nullptr);
  ASSERT_NE(pEnemyActor->GetSlot(0)->m_pState->m_pCollisionParts, nullptr);
  EXPECT_TRUE(pEnemyActor->GetSlot(0)->m_pState->m_pCollisionParts->IsBound());
  // Held by handle: the wreck may leave the manager.
  ORV::COrv7ObjHandle enemy;
  enemy.Set(pEnemy);
  // The radio tracks the player plane as actor 0 of the mission's set (an actor record with
  // neither talker nor unit key names the player) and keys its pilot records to it; the conditions below read the real radio,
  // its containers and the game's radio world.
  COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  ASSERT_TRUE(radio.Set(1).IsLoaded());
  const SRadioTrackedEntry* pActor = radio.m_containers[1].Entry(0);
  ASSERT_NE(pActor, nullptr);
  EXPECT_EQ(pActor->kind, 1);
  EXPECT_EQ(pActor->id, pPlane->m_nObjId);
  EXPECT_NE(radio.PilotDfm(pPlane->m_nObjId), nullptr);
  EXPECT_NE(radio.PilotAsm(pPlane->m_nObjId), nullptr);
  const auto relation = [&radio](uint32_t uKind) {
    SRadioLine line;
    SRadioLineState state;
    SRadioCondition cond;
    cond.op = 17;  // the relation kind with actor 0 as its subject
    cond.a = uKind;
    COrv7RadioCondition ctx(&radio, &radio.m_containers[1], &radio.Set(1));
    ctx.m_pLine = &line;
    ctx.m_pState = &state;
    ctx.EvaluateOne(cond);
    return ctx.Result() != 0;
  };
  EXPECT_FALSE(relation(3)) << "no shot yet";
  EXPECT_FALSE(relation(4)) << "no kill yet";
  int32_t nShotSeen = -1, nShotGone = -1, nLockHeld = 0, nKillSeen = -1;
  int32_t nCleared = -1, nFrames = 0, nPlayStart = -1, nDestroyed = -1, nKiller = -2, nWreckGone = -1;
  int32_t nWreckShots = 0;
  float fEnemyZ = 0.0f, fDeathY = 0.0f, fWreckY = 0.0f, fDeathSpeed = 0.0f, fWreckSpeed = 0.0f;
  for (; nFrames < 60 * 320 && pHub->GetRaiseCount(COrv7MissionEvent::kAllPhasesDone) == 0; ++nFrames) {
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->BeginFrame();
    if (nPlayStart >= 0 && nFrames == nPlayStart + 60) {
      pPlane->m_uRequest |= ORV::COrv7ObjPlayerPlane::kReqFireCurrent;
      // The player's lock-on holds the fighter as it fires, as the radio world reads it.
      if (ORV::COrv7ObjBase* p = enemy.Get())
        nLockHeld = COrv7RadioWorld::Get().LockOnHolds(pPlane->m_nObjId, p->m_nObjId);
    }
    game->m_pFramework->Step(kDt);
    // The missile's launch reaches the radio through the arms events and the game's services:
    // the player's actor holds the shot while the homing missile flies, and drops it at its end.
    const bool bShot = pActor->shots.Find([](const SRadioShotEvent& e) { return e.type == 0 && e.role == 0; });
    if (nShotSeen < 0 && bShot) {
      nShotSeen = nFrames;
      EXPECT_TRUE(relation(3)) << "a homing shot of the subject";
    }
    if (nShotSeen >= 0 && nShotGone < 0 && !bShot) nShotGone = nFrames;
    if (nKillSeen < 0 && relation(4)) nKillSeen = nFrames;
    GetGameResource().Update();
    if (nPlayStart < 0 && (pFlight->m_uPhaseFlags & COrv7MissionControl::kPlayPhase)) nPlayStart = nFrames;
    ORV::COrv7ObjBase* p = enemy.Get();
    if (p && nPlayStart >= 0 && nFrames == nPlayStart + 60) fEnemyZ = p->GetPosition().z;
    if (p && nDestroyed < 0 && p->m_life.IsDead()) {
      nDestroyed = nFrames;
      nKiller = p->m_life.m_nKillerId;
      fDeathY = p->GetPosition().y;
      fDeathSpeed = p->GetMoveSpeed();
    } else if (p && nDestroyed >= 0 && nWreckGone < 0) {
      // The wreck: no new weapon of its own, and it leaves play when it crashes or bursts.
      if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance())
        for (int32_t n = 0; n < pArms->GetLiveCount(); ++n)
          if (pArms->GetLiveAt(n) && pArms->GetLiveAt(n)->GetOwner() == p) ++nWreckShots;
      if (p->HasState(ORV::COrv7ObjBase::kActive)) {
        fWreckY = p->GetPosition().y;
        // The speed of the wreck's crash motion over the ground.
        if (const auto* pCrash = static_cast<const ORV::SAircraftCrashMotion*>(p->GetCrashMotion()))
          fWreckSpeed = std::sqrt(pCrash->vVelocity.x * pCrash->vVelocity.x + pCrash->vVelocity.z * pCrash->vVelocity.z);
      } else {
        nWreckGone = nFrames;
      }
    }
    if (nCleared < 0 && pFlight->m_nState == COrv7MissionControl::kCleared) {
      nCleared = nFrames;
      EXPECT_EQ(started(), 1) << "the handler ran before the clear";
      EXPECT_EQ(pHub->GetRaiseCount(COrv7MissionEvent::kMissionCleared), 1);
      EXPECT_EQ(pHub->GetRaiseCount(COrv7MissionEvent::kAllPhasesDone), 0);
    }
  }
  EXPECT_EQ(started(), 1) << "the first objective's handler ran once; frames " << nFrames << " play " << nPlayStart
                          << " cleared " << nCleared;
  EXPECT_EQ(pFlight->GetMissionFlag(CalcCrc32("cleared")), 1);
  EXPECT_EQ(pFlight->m_nState, COrv7MissionControl::kCleared);
  EXPECT_TRUE(pFlight->IsAllPhasesDone());
  EXPECT_EQ(pHub->GetRaiseCount(COrv7MissionEvent::kAllPhasesDone), 1);
  EXPECT_EQ(game->m_pFramework->m_nEndCode, 1);
  // The enemy flew at the player (heading south, to engage it) until the missile destroyed it,
  // within 6 s of the shot; the clear follows at once; the last phase is done when the clear's wait is over.
  ASSERT_GE(nPlayStart, 0);
  EXPECT_LT(fEnemyZ, 4000.0f);
  EXPECT_GT(fEnemyZ, 3900.0f);
  EXPECT_EQ(nKiller, pPlane->m_nObjId);
  EXPECT_EQ(global("enemies_destroyed"), 1);
  // The radio saw the lock, the shot from the frame of the fire request, its end with the hit,
  // and the kill in the frame of the destruction.
  EXPECT_EQ(nLockHeld, 1);
  EXPECT_GE(nShotSeen, nPlayStart + 60);
  EXPECT_LE(nShotSeen, nPlayStart + 61);
  EXPECT_GT(nShotGone, nShotSeen);
  EXPECT_LE(nShotGone, nDestroyed + 1);
  EXPECT_EQ(nKillSeen, nDestroyed);
  EXPECT_GE(nDestroyed - nPlayStart, 60 + 20);
  EXPECT_LE(nDestroyed - nPlayStart, 60 + 360);
  EXPECT_GE(nCleared, nDestroyed);
  EXPECT_LE(nCleared - nDestroyed, 2);
  // The shot-down fighter fires nothing; its wreck slows in the air, falls under gravity (more
  // than 70 m in its 4 s or more) and leaves play within its death time (5 to 10 s), not in the
  // frame it was hit; the player plane flies on.
  EXPECT_EQ(nWreckShots, 0);
  EXPECT_GT(nWreckGone - nDestroyed, 60 * 4);
  EXPECT_LE(nWreckGone - nDestroyed, 60 * 10 + 2);
  EXPECT_LT(fWreckSpeed, fDeathSpeed * 0.5f);
  EXPECT_LT(fWreckY, fDeathY - 70.0f);
  EXPECT_TRUE(pPlane->m_life.IsAlive());
  EXPECT_GE(nFrames - nCleared, 60 * 300);
  EXPECT_LT(nFrames - nCleared, 60 * 305);
  // The ended mission's game mode gives way; the campaign walks on from there.
  const std::vector<std::string> seen = RunTo(m, "MainMenuReturn", 600);
  EXPECT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.back(), "MainMenuReturn");
}

// The demo's gunner-seat mission (mission 5) from its package: the play mode takes the campaign
// play of the mission, the player sits in the demo gunship's gun seat, the gunner control's
// sequencer plays the scene its mission's key names (the scene package the resource loader
// brought), the script plays its first section and, once the sequence has played its cut to the
// end, clears the mission.
TEST_F(GameModesDemoTest, TheDemoGunnerMissionPlaysTheSceneOfItsPackageToTheClear) {
  // The demo data's own aircraft table: the gunship (base 4) is a gun seat.
  ORV::COrv7ResourceManager* pInfo = ORV::COrv7ResourceManager::FindGroup("Info");
  ASSERT_NE(pInfo, nullptr);
  const auto* pTablesDpl =
      static_cast<ORV::COrv7ResourceDpl*>(pInfo->FindResource(ORV::MakeDplResourceKey(0xE82647A1u), false));
  ASSERT_NE(pTablesDpl, nullptr);
  const CDplPackage* pTables = pTablesDpl->GetPackage();
  ASSERT_NE(pTables, nullptr);
  ORV::CreateAircraftInformation(pTables->GetItemData(0), pTables->GetItemSize(0));
  constexpr int32_t kGunnerMission = 5;
  constexpr int32_t kGunship = (4 << 16) | 1;
  COrv7Property& property = COrv7Property::GetInstance();
  property.GetCurrentPlay().nMissionId = kGunnerMission;
  property.GetCurrentPlay().nMapNumber = ORV::COrv7MissionInformation::GetInstance().GetMapId(kGunnerMission);
  GetCurrentSetupRecord().anWord[5] = kGunship;
  ORV::Lua::InitGlobalVM();
  COrv7MissionManager::SetStateMachineDriven(true);
  struct Restore {
    ~Restore() {
      COrv7MissionManager::SetStateMachineDriven(false);
      ORV::Lua::GetGlobalVM().Close();
      ORV::DestroyAircraftInformation();
      COrv7PlayMode::Set(true, true, false);
    }
  } restore;
  CDemoManager m;
  g_pManager = &m;
  m.StartAt("LoadingCampaignGame");
  ASSERT_EQ(RunTo(m, "CampaignGame", 3000).back(), "CampaignGame");
  COrv7ModeGame* game = m.As<COrv7ModeGame>();
  while (game->m_pFramework == nullptr) Frame(m);
  ASSERT_NE(game->m_pFramework, nullptr);
  EXPECT_TRUE(COrv7PlayMode::IsGunnerMission());
  EXPECT_EQ(COrv7PlayMode::GetPlayKind(), 1);
  EXPECT_EQ(COrv7PlayMode::GetCurrentMissionId(), kGunnerMission);
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  ASSERT_NE(pObjects, nullptr);
  ASSERT_NE(pObjects->GetPlayerObj(), nullptr);
  EXPECT_EQ(pObjects->GetPlayerObj()->GetKind(), ORV::kObjKindGunshipGunner);
  COrv7GunnerMissionControl* pGunner = COrv7GunnerMissionControl::GetCurrent();
  ASSERT_NE(pGunner, nullptr);
  COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
  ASSERT_NE(pHub, nullptr);
  const auto global = [game](const char* pszName) {
    lua_State* L = game->m_pFramework->GetGameScript()->GetState().GetLuaState();
    if (!L) return lua_Integer{-1};
    lua_getglobal(L, pszName);
    const lua_Integer n = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return n;
  };
  ASSERT_NE(game->m_pFramework->GetGameScript(), nullptr);
  constexpr float kDt = 1.0f / 60.0f;
  int32_t nFrames = 0, nPlaying = -1, nFinished = -1, nCleared = -1;
  for (; nFrames < 60 * 60 && pHub->GetRaiseCount(COrv7MissionEvent::kAllPhasesDone) == 0; ++nFrames) {
    if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) pPass->BeginFrame();
    game->m_pFramework->Step(kDt);
    GetGameResource().Update();
    if (nPlaying < 0 && pGunner->GetSequencer().m_bPlaying) nPlaying = nFrames;
    if (nFinished < 0 && global("sequence_finished") > 0) nFinished = nFrames;
    if (nCleared < 0 && pHub->GetRaiseCount(COrv7MissionEvent::kMissionCleared) > 0) nCleared = nFrames;
  }
  // The sequencer's scene is the cinema of the mission's scene package, loaded and playing.
  auto* pScene = dynamic_cast<COrv7GunnerSceneCinema*>(COrv7GunnerScene::Get());
  ASSERT_NE(pScene, nullptr) << "frames " << nFrames << " playing " << nPlaying << " finished " << nFinished
                             << " cleared " << nCleared << " scene " << COrv7GunnerScene::Get();
  EXPECT_FALSE(pScene->IsFailed());
  EXPECT_EQ(pScene->GetState(), COrv7GunnerSceneCinema::kStatePlay);
  EXPECT_EQ(pScene->GetCinemaManager()->GetCinemaId(), 0x17BCA8F9u);
  EXPECT_STREQ(pScene->GetCinemaManager()->GetName(), "GS_01");
  EXPECT_EQ(pScene->GetCinemaManager()->GetSceneInfo().GetEntryCount(), 1u);
  EXPECT_EQ(pScene->GetCinemaObject().m_nCutId, 1);
  EXPECT_EQ(pScene->GetCinemaObject().m_bEnded, 1);
  // The script played the first section from its start; the sequence ran its 60-frame cut to the
  // end (2 s at 30 frames a second, the mission's frames at 60 a second), then the clear.
  ASSERT_GE(nPlaying, 0);
  ASSERT_GT(nFinished, nPlaying) << "frames " << nFrames;
  EXPECT_GE(nFinished - nPlaying, 110);
  EXPECT_LE(nFinished - nPlaying, 140);
  EXPECT_EQ(global("sequence_finished"), 1);
  EXPECT_GE(nCleared, nFinished);
  EXPECT_EQ(pGunner->m_nResult, COrv7GunnerMissionControl::kResultClear);
  EXPECT_EQ(pHub->GetRaiseCount(COrv7MissionEvent::kAllPhasesDone), 1);
}
