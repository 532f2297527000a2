// The game's hangar behind the aircraft-select screen: the real UI manager and controller over
// the installed hooks build the hangar framework, make, place and colour the aircraft, and wind
// everything down before the controller is released.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "app/EngineHooks.h"
#include "audiokit/cuesheet.h"
#include "audiokit/sim.h"
#include "com/com.h"
#include "sound/PlatformSound.h"
#include "sound/Sound.h"
#include "xaudio2/sim.h"
#include "app/HangarHooks.h"
#include "app/framework/DemoMission.h"
#include "app/framework/HangarFramework.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/cinema/CinemaManager.h"
#include "save/platform/Presence.h"
#include "save/CurrentSetup.h"
#include "app/settings/GfxSettings.h"
#include "app/HangarScene.h"
#include "game/cinema/Cinema.h"
#include "engine/model/Actor.h"
#include "game/camera/CameraManager.h"
#include "game/object/info/AircraftInformation.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "render/RenderPass.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "ui/UIColorCustomize.h"
#include "ui/UICtrlACSelect.h"
#include "ui/UIManager.h"

namespace {

std::vector<int32_t> g_forwarded;

class HangarHooksTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7Property::GetInstance() = COrv7Property{};
    COrv7RenderPass::Create();
    g_GraphicsSettings.m_fRenderAspect = 1.7777778f;
    // A release another test asked for (cut-scene or hangar) would clear the hangar's objects in
    // the first frame.
    const auto ReleasesDone = [] {
      for (int32_t n = 0; n < ORV::COrv7GameResourceReleaser::kSlots; ++n)
        if (!GetGameResource().GetReleaser()->IsReleaseDone(n)) return false;
      return true;
    };
    for (int32_t i = 0; i < 8 && !ReleasesDone(); ++i) GetGameResource().Update();
    ASSERT_TRUE(ReleasesDone());
    InstallHangarHooks();
    ui.Initialize(1);
    g_forwarded.clear();
    SetInterruptForwarder([](int32_t nKind) { g_forwarded.push_back(nKind); });
  }
  void TearDown() override {
    SetInterruptForwarder(nullptr);
    ui.Finalize();
    COrv7UICtrlACSelect::SetHangarHooks({});
    GetGameResource().GetLoader()->CancelAll(false);
    COrv7CameraManager::Destroy();
    COrv7RenderPass::Destroy();
  }
  // One game frame at 60 frames a second: the UI (and its controllers), then the game resource.
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      ui.BeginFrame();
      ui.Update();
      GetGameResource().Update();
    }
  }
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
};

// The aircraft viewer: the hangar's cinema makes the hangar's object from its scene, the chosen
// aircraft stands 2 units above it (no stand on the model) in the record's colours once the scene
// plays, and closing ends the scene, removes the aircraft, ends the framework and waits for the
// hangar's release before the controller goes. This process has no hangar packages in its data
// folder (the scene is built in memory): their failed request is reported once as error 6 and does
// not hold the hangar.
TEST_F(HangarHooksTest, TheViewersHangarShowsTheColouredAircraftAndWindsDown) {
  hangartest::HangarScene scene(30);

  auto* ctrl = static_cast<COrv7UICtrlACSelect*>(ui.CreateCtrl(4));
  ASSERT_NE(ctrl, nullptr);
  ctrl->m_selectMode = 2;
  COrv7SavePropertySelectAircraft& record = ctrl->Select(0);
  record.m_nAircraftId = 0x50001;
  SColorBlock block = {};
  block.nSchemeId = 0x50001;
  block.auColour[0] = 0xFF800000u;
  block.auColour[2] = 0x00FF0000u;
  std::memcpy(record.m_abCustomize, &block, sizeof(block));

  for (int32_t i = 0; i < 60 && ctrl->m_hangarState != 2; ++i) Frames(1);
  ASSERT_NE(ctrl->m_hangarObjects, nullptr);
  EXPECT_EQ(ctrl->m_hangarObjects, GetRunningHangar());
  EXPECT_EQ(ctrl->m_hangarState, 2);
  EXPECT_EQ(ctrl->m_nMusicCue, 110);
  EXPECT_EQ(g_forwarded, (std::vector<int32_t>{6}));
  ASSERT_NE(g_pHangarCinema, nullptr);
  ORV::COrv7ObjManager* pObjects = ORV::GetObjManager(3);
  ASSERT_EQ(pObjects->GetObjCount(), 1);
  ORV::COrv7ObjBase* pHangar = nullptr;
  for (int32_t n = 0; n < ORV::COrv7ObjManager::kSlots && !pHangar; ++n) pHangar = pObjects->GetObj(n);
  pHangar->m_current.ResetAt(10.0f, 0.0f, 5.0f);

  COrv7HangarFramework* pFramework = GetRunningHangar();
  for (int32_t i = 0; i < 60 && !pFramework->GetAircraftObject(0); ++i) Frames(1);
  ORV::COrv7ObjBase* pAircraft = pFramework->GetAircraftObject(0);
  ASSERT_NE(pAircraft, nullptr);
  EXPECT_EQ(ctrl->m_slot[0].nShownAircraft, 0x50001);
  // The model's colour parameters: slots 0 and 2 in use, slot 1 not.
  auto* pActor = new ORV::COrv7Actor();
  const float afUsed[3] = {0.5f, 0.5f, 0.5f};
  std::memcpy(pActor->GetColourSlot(0), afUsed, sizeof(afUsed));
  std::memcpy(pActor->GetColourSlot(2), afUsed, sizeof(afUsed));
  pAircraft->m_model.SetActor(pActor);
  // Shown while the scene plays, past its cut's length (it jumps back).
  for (int32_t i = 0; i < 90; ++i) Frames(1);
  EXPECT_EQ(g_pHangarCinema->GetState(), COrv7Cinema::kStatePlay);

  EXPECT_TRUE(pAircraft->HasState(ORV::COrv7ObjBase::kActivated));
  EXPECT_FLOAT_EQ(pAircraft->m_current.GetPosition().x, 10.0f);
  EXPECT_FLOAT_EQ(pAircraft->m_current.GetPosition().y, 2.0f);
  EXPECT_FLOAT_EQ(pAircraft->m_current.GetPosition().z, 5.0f);
  EXPECT_FLOAT_EQ(pActor->GetColourSlot(0)[0], 1.0f);
  EXPECT_FLOAT_EQ(pActor->GetColourSlot(0)[1], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(pActor->GetColourSlot(0)[2], 0.0f);
  EXPECT_FLOAT_EQ(pActor->GetColourSlot(1)[0], 0.0f);
  EXPECT_FLOAT_EQ(pActor->GetColourSlot(2)[0], 0.0f);
  EXPECT_FLOAT_EQ(pActor->GetColourSlot(2)[1], 1.0f);
  // Shown and settled: the viewer's camera and presence.
  ctrl->SetViewKind(1);
  Frames(1);
  EXPECT_EQ(ctrl->m_viewBusy, 0);
  EXPECT_EQ(GetPresenceHolder().GetRequestedCode(), 64);

  EXPECT_EQ(ui.ReleaseCtrl(4), 0);  // the hangar still runs
  int32_t nFrames = 0;
  while (ui.FindCtrl(4) && nFrames < 120) {
    Frames(1);
    ++nFrames;
    if (ui.FindCtrl(4)) ui.ReleaseCtrl(4);
  }
  EXPECT_EQ(ui.FindCtrl(4), nullptr);
  EXPECT_GT(nFrames, 2);
  EXPECT_EQ(GetRunningHangar(), nullptr);
  EXPECT_EQ(g_pHangarCinema, nullptr);
  EXPECT_EQ(ORV::GetObjManager(3)->GetObjCount(), 0);
  EXPECT_TRUE(GetGameResource().GetReleaser()->IsReleaseDone(8));
  EXPECT_EQ(g_forwarded, (std::vector<int32_t>{6}));
}

// The viewer's hangar events choose by the type of the screen's aircraft (aircraft parameter 0 of
// the aircraft table): the first view of a bomber (5) or gunship (6) is camera 11, of a jet 2.
TEST_F(HangarHooksTest, TheViewersFirstViewFollowsTheAircraftsType) {
  hangartest::HangarScene scene(30);
  std::vector<ORV::SAircraftInfoRecord> records(3);
  const int32_t anType[3] = {5, 6, 0};
  std::vector<uint32_t> table(4 + records.size() * sizeof(ORV::SAircraftInfoRecord) / 4, 0u);
  table[2] = static_cast<uint32_t>(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].nAircraftId = 0x50001 + static_cast<int32_t>(i);
    records[i].anParam[0] = anType[i];
  }
  std::memcpy(&table[4], records.data(), records.size() * sizeof(ORV::SAircraftInfoRecord));
  ORV::COrv7AircraftInformation aircraft(table.data(), table.size() * 4);
  ASSERT_TRUE(aircraft.IsAttached());
  ORV::COrv7AircraftInformation::SetInstance(&aircraft);

  auto* ctrl = static_cast<COrv7UICtrlACSelect*>(ui.CreateCtrl(4));
  ASSERT_NE(ctrl, nullptr);
  ctrl->m_selectMode = 2;
  COrv7HangarFramework fw;
  ASSERT_TRUE(hangartest::BuildHangar(fw));
  COrv7CameraHangarDirector& d = COrv7CameraManager::GetInstance()->m_hangarDirector;
  for (int32_t i = 0; i < 3; ++i) {
    ctrl->Select(0).m_nAircraftId = records[i].nAircraftId;
    fw.OnHangarEvent(10);  // camera 1 between the cases
    fw.OnHangarEvent(1);
    EXPECT_EQ(d.GetMode(), i < 2 ? 11 : 2) << anType[i];
  }
  fw.Shutdown();
  ORV::COrv7AircraftInformation::SetInstance(nullptr);
}

// The screen's sounds on the real sound manager: the viewer's hangar starts its music (cue 110) on
// the first voice, and the hangar's wind-down stops it.
TEST_F(HangarHooksTest, TheViewersHangarPlaysItsMusicUntilItWindsDown) {
  hangartest::HangarScene scene(30);
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  xaudio2sim::Reset();
  audiokitsim::SetBufferingExecutions(1);
  ASSERT_EQ(SoundStartup(), 1);
  COrv7Sound* pSound = GetSoundManager();
  const std::vector<uint8_t> sheet = audiokit::WriteCueSheet(
      {{110, "hangar", -1, 0, 0, 0}, {138, "hangar2", -1, 0, 0, 0}, {COrv7UICtrlACSelect::kConfirmCue, "ok", -1, 0, 0, 0}});
  ASSERT_EQ(pSound->LoadBank(sheet.data(), static_cast<uint32_t>(sheet.size()), 0), 1);

  auto* ctrl = static_cast<COrv7UICtrlACSelect*>(ui.CreateCtrl(4));
  ASSERT_NE(ctrl, nullptr);
  ctrl->m_selectMode = 2;
  for (int32_t i = 0; i < 60 && ctrl->m_hangarState != 2; ++i) Frames(1);
  ASSERT_NE(ctrl->m_hangarObjects, nullptr);
  pSound->Update();
  EXPECT_EQ(pSound->GetCuePlayingCount(0, 110), 1);
  EXPECT_EQ(pSound->GetCuePlayingCount(0, 138), 0);

  ui.ReleaseCtrl(4);
  for (int32_t n = 0; n < 120 && ui.FindCtrl(4); ++n) {
    Frames(1);
    if (ui.FindCtrl(4)) ui.ReleaseCtrl(4);
  }
  EXPECT_EQ(ui.FindCtrl(4), nullptr);
  for (int32_t i = 0; i < 4; ++i) pSound->Update();
  EXPECT_EQ(pSound->GetCuePlayingCount(0, 110), 0);
  COrv7Sound::Shutdown();
  audiokitsim::ClearFiles();
  xaudio2sim::Reset();
  CoUninitialize();
}

// The demo data folder behind the hangar: its main pack mounted, the resource groups made, the
// demo aircraft's table and the common package's cinema-information table in force, no mission
// chosen (the viewer's hangar, cinema "cd_hangar").
class HangarDemoTest : public HangarHooksTest {
protected:
  void SetUp() override {
    const char* pszError = demomission::EnterDemoMission(setup, ORV_DEMO_DATA, szOldDir, sizeof(szOldDir));
    ASSERT_EQ(pszError, nullptr) << pszError << " (" << ORV_DEMO_DATA << ")";
    GetCurrentSetupRecord().anWord[5] = 0;
    ORV::COrv7AircraftInformation::SetInstance(&aircraft);
    ORV::COrv7ResourceManager* pInfo = ORV::COrv7ResourceManager::FindGroup("Info");
    const ORV::ResourceKey uKey = pInfo->RequestDpl(0x0AC178BDu);
    pInfo->BeginLoad();
    int32_t rc = 0;
    while ((rc = pInfo->UpdateLoad()) == 0) Sleep();
    ASSERT_EQ(rc, 1);
    const CDplPackage* pCommon = static_cast<ORV::COrv7ResourceDpl*>(pInfo->FindResource(uKey, false))->GetPackage();
    ASSERT_GT(pCommon->GetItemCount(), 15u);
    ASSERT_TRUE(COrv7CinemaInfoManager::GetInstance().LoadInfoTable(pCommon->GetItemData(15), pCommon->GetItemSize(15)));
    HangarHooksTest::SetUp();
  }
  void TearDown() override {
    HangarHooksTest::TearDown();
    COrv7CinemaInfoManager::GetInstance().ResetTable();
    ORV::COrv7AircraftInformation::SetInstance(nullptr);
    ORV::COrv7MissionInformation::GetInstance().ReleaseTable();
    ORV::COrv7ResourceManager::GetRoot().ClearGroup(false);
    COrv7Property::GetInstance() = COrv7Property{};
    ORV::COrv7ResourceLoaderDpl::CloseStaleFiles();
    ORV::FileSystemStop();
    ORV::GetDplList().Shutdown();
    EXPECT_EQ(chdir(szOldDir), 0);
  }
  static void Sleep() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
  // Frames that also give the file thread a moment, until the condition holds (the test's
  // time-out guards against a hang).
  template <typename F>
  bool FramesUntil(F f) {
    while (!f()) {
      Frames(1);
      Sleep();
    }
    return f();
  }

  demomission::DemoAircraft aircraft;
  char szOldDir[4096] = {};
  ORV::CFileDplSetup setup;
};

// From the viewer to the aircraft in its hangar over the demo data: the viewer's hangar request
// loads the hangar's packages from the pack, the hangar's cinema "cd_hangar" plays its scene and
// makes the hangar's object, the demo aircraft's packages load into "HangarPlayer1", and the
// aircraft is made, stands 2 units above the hangar's object (neither model has stands) and
// takes the record's colours in the colour slots its model uses. Closing winds everything down.
TEST_F(HangarDemoTest, TheViewersDemoAircraftStandsColouredInTheDemoHangar) {
  auto* ctrl = static_cast<COrv7UICtrlACSelect*>(ui.CreateCtrl(4));
  ASSERT_NE(ctrl, nullptr);
  ctrl->m_selectMode = 2;
  COrv7SavePropertySelectAircraft& record = ctrl->Select(0);
  record.m_nAircraftId = demomission::kDemoAircraft;
  SColorBlock block = {};
  block.nSchemeId = demomission::kDemoAircraft;
  block.auColour[1] = 0x20406000u;
  std::memcpy(record.m_abCustomize, &block, sizeof(block));

  ASSERT_TRUE(FramesUntil([&] { return ctrl->m_hangarState == 2; }));
  EXPECT_EQ(g_forwarded, std::vector<int32_t>{});  // every hangar package loaded
  ASSERT_NE(g_pHangarCinema, nullptr);
  EXPECT_STREQ(g_pHangarCinema->GetCinemaManager()->GetName(), "cd_hangar");
  ORV::COrv7ObjManager* pObjects = ORV::GetObjManager(3);
  ASSERT_EQ(pObjects->GetObjCount(), 1);
  ORV::COrv7ObjBase* pHangar = nullptr;
  for (int32_t n = 0; n < ORV::COrv7ObjManager::kSlots && !pHangar; ++n) pHangar = pObjects->GetObj(n);

  COrv7HangarFramework* pFramework = GetRunningHangar();
  ASSERT_TRUE(FramesUntil([&] { return pFramework->GetAircraftObject(0) != nullptr; }));
  ORV::COrv7ObjBase* pAircraft = pFramework->GetAircraftObject(0);
  EXPECT_EQ(ctrl->m_slot[0].nShownAircraft, demomission::kDemoAircraft);
  ASSERT_NE(pAircraft->GetActor(), nullptr);
  // Registered for drawing: the hangar manager's iteration snapshot, which the object renderer's
  // draw walks read, holds it beside the hangar's object.
  const ORV::COrv7ObjIterator& listed = pObjects->GetIterator();
  int32_t nListed = 0;
  for (int32_t i = 0; i < listed.GetCount(); ++i)
    nListed += listed.m_apList[i] == pAircraft || listed.m_apList[i] == pHangar ? 1 : 0;
  EXPECT_EQ(nListed, 2);
  // The demo model has no colour parameters: slot 1 is marked in use as a model's would be.
  float* afSlot = pAircraft->GetActor()->GetColourSlot(1);
  afSlot[0] = afSlot[1] = afSlot[2] = 1.0f;
  ASSERT_TRUE(FramesUntil([&] { return g_pHangarCinema->GetState() == COrv7Cinema::kStatePlay; }));
  Frames(2);

  EXPECT_TRUE(pAircraft->HasState(ORV::COrv7ObjBase::kActivated));
  const zylib::Vector4& at = pAircraft->m_current.GetPosition();
  const zylib::Vector4& hangar = pHangar->m_current.GetPosition();
  EXPECT_FLOAT_EQ(at.x, hangar.x);
  EXPECT_FLOAT_EQ(at.y, hangar.y + 2.0f);
  EXPECT_FLOAT_EQ(at.z, hangar.z);
  EXPECT_FLOAT_EQ(afSlot[0], 0x20 / 255.0f);
  EXPECT_FLOAT_EQ(afSlot[1], 0x40 / 255.0f);
  EXPECT_FLOAT_EQ(afSlot[2], 0x60 / 255.0f);
  EXPECT_EQ(pAircraft->GetActor()->GetColourSlot(0)[0], 0.0f);

  EXPECT_EQ(ui.ReleaseCtrl(4), 0);
  for (int32_t n = 0; n < 300 && ui.FindCtrl(4); ++n) {
    Frames(1);
    Sleep();
    if (ui.FindCtrl(4)) ui.ReleaseCtrl(4);
  }
  EXPECT_EQ(ui.FindCtrl(4), nullptr);
  EXPECT_EQ(GetRunningHangar(), nullptr);
  EXPECT_EQ(g_pHangarCinema, nullptr);
  EXPECT_EQ(ORV::GetObjManager(3)->GetObjCount(), 0);
}

}  // namespace
