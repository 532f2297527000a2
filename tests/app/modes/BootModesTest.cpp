// The boot modes: "Init" and its worker, "Startup", the title and aircraft selection, and the
// engine's device hooks, against the real resource manager, file manager and mode tables.
#include <gtest/gtest.h>

#include <memory>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/EngineHooks.h"
#include "app/ModeInit.h"
#include "app/ModeManager.h"
#include "app/ModeTable.h"
#include "app/modes/ModeStartup.h"
#include "game/resource/CutsceneResourceManager.h"
#include "app/modes/ModeTitle.h"
#include "engine/model/TranslucentModelSet.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "file/ContentPack.h"
#include "file/FileManager.h"
#include "file/ProfileRecord.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplWriter.h"
#include "file/resource/ResourceManager.h"
#include "game/effect/Debris.h"
#include "game/map/MapSet.h"
#include "game/flight/ManeuverDataBase.h"
#include "physics/manager/DebrisManager.h"
#include "render/RenderPass.h"
#include "render/RenderTexturePool.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "save/SaveLoadTestUtil.h"
#include "save/SaveProperty.h"
#include "tests/file/DplTestPack.h"
#include "tests/file/MemoryFolderFile.h"
#include "ui/UICtrlMenuBG.h"
#include "ui/UIManager.h"
#include "ui/UiTestPackages.h"
#include "win32/misc.h"

using namespace ORV;

namespace {

std::vector<int32_t> g_setBits;
void RecordFlag(int32_t nBit, bool bSet) {
  if (bSet) g_setBits.push_back(nBit);
}

void RegisterGameTables() {
  COrv7ModeManager& m = GetModeManager();
  m.RegisterModeTable(GetGameModeTable());
  m.RegisterTransitionTable(GetGameTransitionTable());
  m.RegisterInterruptTable(GetGameInterruptRecord());
}

const char* NextName(const COrv7Mode& mode) {
  return mode.m_pNextDescriptor ? mode.m_pNextDescriptor->pszName : "(none)";
}

// An empty packed package, as a DPL index entry.
TestPackage EmptyPackage(uint32_t uId, uint32_t uNumber) {
  DplBuildItem root;
  root.bPackage = true;
  DplBuiltPackage built;
  BuildDplPackage(root, built);
  TestPackage p;
  p.uId = uId;
  p.uNumber = uNumber;
  p.header = built.header;
  p.blocks = built.blocks;
  AppendLzSegments(p.data, built.stream.data(), static_cast<uint32_t>(built.stream.size()), 0x10000, -1);
  return p;
}

// Holds the file manager's worker in one request until released.
class HoldingFile : public COrv7File {
public:
  std::atomic<bool> bRelease{false};
  std::atomic<bool> bRunning{false};
  FileResult ExecuteRequest() override {
    bRunning = true;
    while (!bRelease) Sleep(1);
    return 0;
  }
  FileResult Start() {
    SetPriority(0);
    return Run(true);
  }
};

class BootModesTest : public ::testing::Test {
  savetest::Dialogs m_dialogs;
  std::unique_ptr<savetest::Scope> m_pSaves;

protected:
  // A frame of the mode; a save-load job it posted runs to its end before the next.
  static void TickWithSaves(COrv7Mode& mode) {
    mode.Tick();
    savetest::Pump(2000);
  }
  void SetUp() override {
    while (!IsInitWorkerDone()) Sleep(1);  // a worker another test started
    // Groups another test made (the standing groups its scenes need) go first: the counts below
    // are of what the init makes.
    COrv7ResourceManager::GetRoot().ClearGroup(false);
    GetDplList().Shutdown();
    FileSystemStart();
    RegisterGameTables();
    g_setBits.clear();
    COrv7UIManager::GetInstance().Finalize();
    // The title's save-load jobs answer themselves: a missing save is made anew.
    m_dialogs.nQuestionDefault = 1;
    m_dialogs.dAutoStep = 10.0;  // the minimum display times pass at once
    m_pSaves = std::make_unique<savetest::Scope>(m_dialogs);
    m_nCutsceneFlag = COrv7CutsceneResourceManager::GetInstance().m_nFlag;
  }
  void TearDown() override {
    // The start-up mode marks the process as started (the mission's cut-scene triggers read it):
    // a later test's mission must not begin loading cut-scenes this one's start-up allowed.
    COrv7CutsceneResourceManager::GetInstance().m_nFlag = m_nCutsceneFlag;
    SetProfileFlagObserver(nullptr);
    m_pSaves.reset();
    while (!IsInitWorkerDone()) Sleep(1);
    COrv7ResourceManager::GetRoot().ClearGroup(false);
    GetDplList().RemoveEntriesOfFile(&pack);
    GetDplList().ReleaseFile(&pack);
    FileSystemStop();
    COrv7UIManager::GetInstance().SetScript(nullptr);
    CModeStartup::SetProfileSource(nullptr);
    GetProfileManager().SetPendingInvite(0, 0);
  }
  int32_t m_nCutsceneFlag = 0;
  // The worker's six packages; uMissing (when not 0) is left out of the pack.
  void MountWorkerPackages(uint32_t uMissing = 0) {
    std::vector<TestPackage> packages;
    for (uint32_t i = 0; i < 6; ++i)
      if (kWorkerIds[i] != uMissing) packages.push_back(EmptyPackage(kWorkerIds[i], 300 + i));
    pack.files["pack"] = BuildDplIndex(packages);
    ASSERT_EQ(setup.MountFile(&pack, 600, false), 0);
  }
  static constexpr uint32_t kWorkerIds[6] = {kDplCommonData, kDplEffects[0], kDplEffects[1],
                                             kDplDebris,     kDplCameraPass, kDplInfoTables};
  CFileDplSetup setup;
  CMemoryFolderFile pack{kFileKindIO};
};

TEST_F(BootModesTest, InitAndStartupSetTheProfileFlagsInOrder) {
  SetProfileFlagObserver(RecordFlag);
  void* pSlot = nullptr;
  COrv7Mode* pInit = CreateModeInit(&pSlot);
  ASSERT_NE(pInit, nullptr);
  pInit->Enter();
  EXPECT_EQ(g_setBits, (std::vector<int32_t>{7, 2, 3, 4, 5}));
  DestroyModeInit(pSlot);

  g_setBits.clear();
  CModeStartup startup;
  startup.Enter();
  EXPECT_EQ(g_setBits, (std::vector<int32_t>{7, 2, 3, 4, 5}));
  EXPECT_EQ(GetProfileManager().GetSelectedIndex(), 0x7FFFFFFF);
  startup.Leave();
}

TEST_F(BootModesTest, InitCreatesTheTwentyEightStandingGroupsInOrder) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < kStandingGroupCount; ++i) names.push_back(GetStandingGroupName(i));
  std::vector<std::string> want = {"UserInterface", "Mission", "CutsceneCommonUI", "CutsceneCommon", "Cutscene1",
                                   "Cutscene2", "Hangar"};
  char sz[16];
  for (int i = 1; i <= 16; ++i) {
    std::snprintf(sz, sizeof(sz), "Player%02d", i);
    want.push_back(sz);
  }
  for (const char* p : {"ColorCustomizeInit1", "ColorCustomizeInit2", "ColorCustomizeInGame", "Dd", "DLCCheck"})
    want.push_back(p);
  EXPECT_EQ(names, want);
  EXPECT_EQ(GetStandingGroupName(kStandingGroupCount), nullptr);

  // The mode's group state makes them below the root, after the main pack's mount.
  void* pSlot = nullptr;
  CModeInit* pInit = static_cast<CModeInit*>(CreateModeInit(&pSlot));
  ASSERT_NE(pInit, nullptr);
  const uint32_t uBefore = COrv7ResourceManager::GetRoot().GetResourceCount();
  pInit->Enter();
  pInit->Tick();  // to the group state, which starts the mount
  while (pInit->GetState() != &CModeInit::StateApply) {
    pInit->Tick();
    Sleep(1);
  }
  ASSERT_EQ(pInit->GetState(), &CModeInit::StateApply);
  for (const std::string& name : want) EXPECT_NE(COrv7ResourceManager::FindGroup(name.c_str()), nullptr) << name;
  EXPECT_EQ(COrv7ResourceManager::GetPlayerResourceGroup(0), COrv7ResourceManager::FindGroup("Player01"));
  EXPECT_EQ(COrv7ResourceManager::GetPlayerResourceGroup(15), COrv7ResourceManager::FindGroup("Player16"));
  // Six render packages (the UI manager has no package of its own) and the 28 groups.
  EXPECT_EQ(COrv7ResourceManager::GetRoot().GetResourceCount(), uBefore + 6 + kStandingGroupCount);
  DestroyModeInit(pSlot);
}

TEST_F(BootModesTest, TheGroupStateWaitsForTheMainPackMount) {
  void* pSlot = nullptr;
  CModeInit* pInit = static_cast<CModeInit*>(CreateModeInit(&pSlot));
  ASSERT_NE(pInit, nullptr);
  HoldingFile hold;  // keeps the mount queued behind it
  ASSERT_EQ(hold.Start(), 0);
  while (!hold.bRunning) Sleep(1);
  const uint32_t uBefore = COrv7ResourceManager::GetRoot().GetResourceCount();
  pInit->Enter();
  pInit->Tick();
  ASSERT_EQ(pInit->GetState(), &CModeInit::StateGroup);
  for (int i = 0; i < 5; ++i) pInit->Tick();
  EXPECT_EQ(pInit->GetState(), &CModeInit::StateGroup);
  EXPECT_EQ(COrv7ResourceManager::GetRoot().GetResourceCount(), uBefore);
  EXPECT_EQ(pInit->m_anResourceKey[0], 0u);
  hold.bRelease = true;
  while (pInit->GetState() != &CModeInit::StateApply) {
    pInit->Tick();
    Sleep(1);
  }
  EXPECT_EQ(pInit->GetState(), &CModeInit::StateApply);
  EXPECT_EQ(pInit->m_anResourceKey[0], MakeDplResourceKey(kDplPostProcessTables));
  DestroyModeInit(pSlot);
}

struct InviteCase {
  int32_t nInvite;
  int32_t nSignIn;  // -1: no profile record
  const char* pszNext;
};

SOrv7ProfileUserRecord g_user{};
SOrv7ProfileRecord g_profile{};
const SOrv7ProfileRecord* TestProfile() { return g_user.nSignInState < 0 ? nullptr : &g_profile; }

TEST_F(BootModesTest, StartupGoesToMainMenuInvitedOnlyWithAnInvitationAndSignInStateTwo) {
  const InviteCase cases[] = {
      {0, 2, "MainMenuStart"}, {1, 2, "MainMenuInvited"}, {1, 1, "MainMenuStart"},
      {1, 0, "MainMenuStart"}, {1, -1, "MainMenuStart"},  {0, 1, "MainMenuStart"},
  };
  CModeStartup::SetProfileSource(TestProfile);
  g_profile.pUser = &g_user;
  for (const InviteCase& c : cases) {
    COrv7UIManager::GetInstance().SetScript("100000=0");
    GetProfileManager().SetPendingInvite(0, c.nInvite);
    g_user.nSignInState = c.nSignIn;
    CModeStartup mode;
    mode.m_pDescriptor = GetModeManager().FindModeByName("Startup");
    mode.Enter();
    for (int i = 0; i < 5 && !mode.m_bFinished; ++i) mode.Tick();
    ASSERT_TRUE(mode.m_bFinished) << c.nInvite << "/" << c.nSignIn;
    EXPECT_STREQ(NextName(mode), c.pszNext) << c.nInvite << "/" << c.nSignIn;
    mode.Leave();
  }
}

TEST_F(BootModesTest, StartupDecidesTheInvitationOnceAndWaitsForItsMovie) {
  CModeStartup::SetProfileSource(TestProfile);
  g_profile.pUser = &g_user;
  g_user.nSignInState = 2;
  COrv7UIManager::GetInstance().SetScript("");  // the start-up movie never reports
  CModeStartup mode;
  mode.m_pDescriptor = GetModeManager().FindModeByName("Startup");
  mode.Enter();
  for (int i = 0; i < 5; ++i) mode.Tick();
  EXPECT_EQ(mode.GetState(), &CModeStartup::StateWaitMovie);
  COrv7UIMovie* pMovie = COrv7UIManager::GetInstance().FindMovie(mode.m_uMovieHandle);
  ASSERT_NE(pMovie, nullptr);
  pMovie->bResultReported = 1;
  mode.Tick();
  ASSERT_EQ(mode.GetState(), &CModeStartup::StateLeave);
  GetProfileManager().SetPendingInvite(0, 1);  // too late: decided on entering the leave state
  mode.Tick();
  ASSERT_TRUE(mode.m_bFinished);
  EXPECT_STREQ(NextName(mode), "MainMenuStart");
  EXPECT_FALSE(COrv7UIManager::GetInstance().IsInitialized());
}

// Quitting while the worker still loads: the shutdown's wait (16 ms polls) lasts until the
// worker's whole run is over, and everything the run builds exists afterwards.
TEST_F(BootModesTest, QuittingWhileTheInitWorkerLoadsWaitsForItsWholeRun) {
  MountWorkerPackages();
  void* pSlot = nullptr;
  ASSERT_NE(CreateModeInit(&pSlot), nullptr);
  DestroyModeInit(pSlot);  // the worker record outlives the mode
  ASSERT_TRUE(HasInitWorker());

  HoldingFile hold;  // the file manager serves nothing until released
  ASSERT_EQ(hold.Start(), 0);
  while (!hold.bRunning) Sleep(1);
  StartInitResourceLoad();

  std::atomic<bool> bShutDown{false};
  std::thread shutdown([&] {
    while (!IsInitWorkerDone()) Sleep(16);
    bShutDown = true;
  });
  Sleep(150);
  EXPECT_FALSE(bShutDown);
  EXPECT_TRUE(HasInitWorker());
  hold.bRelease = true;
  shutdown.join();
  EXPECT_TRUE(bShutDown);
  EXPECT_FALSE(HasInitWorker());
  EXPECT_NE(VirtualGPU::GetLayeredDrawCallBack(), nullptr);
  ASSERT_NE(ORV::COrv7TranslucentModelSet::GetInstance(), nullptr);
  EXPECT_EQ(ORV::COrv7TranslucentModelSet::GetInstance()->GetCapacity(), 400);
  ASSERT_NE(COrv7DebrisManager::GetInstance(), nullptr);
  // The debris drawer holds the debris package's models and draws in slot 26.
  ASSERT_NE(COrv7Debris::GetInstance(), nullptr);
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance())
    EXPECT_NE(dynamic_cast<COrv7RenderingEvent<COrv7Debris>*>(pPass->PeekEvent(COrv7Debris::kRenderSlot)), nullptr);
  EXPECT_NE(COrv7MapSet::GetInstance(), nullptr);
  EXPECT_NE(ORV::COrv7MayaManeuverDataBase::GetInstance(), nullptr);
  EXPECT_TRUE(HasFullScreenQuad());
  for (uint32_t id : {kDplCommonData, kDplInfoTables}) {
    COrv7Resource* r = COrv7ResourceManager::GetRoot().FindResource(MakeDplResourceKey(id), true);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->IsLoaded());
  }
}

bool IsLoadedPackage(uint32_t uId) {
  COrv7Resource* r = COrv7ResourceManager::GetRoot().FindResource(MakeDplResourceKey(uId), true);
  return r && r->IsLoaded();
}

// The demo data's render packages without the shaders: the other five still load, and the mode
// waits in its apply state instead of going on towards "Startup".
TEST_F(BootModesTest, AMissingRenderPackageKeepsInitInItsApplyStateAndTheOthersLoad) {
  const uint32_t kLoaded[5] = {kDplPostProcessTables, kDplPostProcessCommands[0], kDplPostProcessCommands[1],
                               kDplPostProcessCommands[2], kDplKeptWithRender};
  std::vector<TestPackage> packages;
  for (uint32_t i = 0; i < 5; ++i) packages.push_back(EmptyPackage(kLoaded[i], 200 + i));
  pack.files["pack"] = BuildDplIndex(packages);
  ASSERT_EQ(setup.MountFile(&pack, 600, false), 0);

  void* pSlot = nullptr;
  CModeInit* pInit = static_cast<CModeInit*>(CreateModeInit(&pSlot));
  ASSERT_NE(pInit, nullptr);
  pInit->Enter();
  auto allLoaded = [&] {
    for (uint32_t id : kLoaded)
      if (!IsLoadedPackage(id)) return false;
    return true;
  };
  pInit->Tick();  // to the group state
  while (!pInit->m_bFinished && !allLoaded()) {
    pInit->Tick();
    Sleep(1);
  }
  for (int i = 0; i < 20; ++i) pInit->Tick();
  for (uint32_t id : kLoaded) EXPECT_TRUE(IsLoadedPackage(id)) << std::hex << id;
  EXPECT_FALSE(IsLoadedPackage(kDplShaders));
  EXPECT_EQ(pInit->GetState(), &CModeInit::StateApply);
  EXPECT_EQ(pInit->m_bFinished, 0) << NextName(*pInit);
  DestroyModeInit(pSlot);
}

// The worker without the debris package: the packages queued after it still load, and the
// worker finishes its run (quitting waits for it).
TEST_F(BootModesTest, AMissingCommonPackageLeavesTheWorkersOtherLoadsGoing) {
  MountWorkerPackages(kDplDebris);
  void* pSlot = nullptr;
  ASSERT_NE(CreateModeInit(&pSlot), nullptr);
  DestroyModeInit(pSlot);
  StartInitResourceLoad();
  while (!IsInitWorkerDone()) Sleep(16);
  ASSERT_FALSE(HasInitWorker());
  for (uint32_t id : kWorkerIds)
    if (id != kDplDebris) EXPECT_TRUE(IsLoadedPackage(id)) << std::hex << id;
  EXPECT_FALSE(IsLoadedPackage(kDplDebris));
  EXPECT_TRUE(HasFullScreenQuad());
}

TEST_F(BootModesTest, WithoutAWorkerRecordTheWorkerCountsAsDone) {
  ASSERT_TRUE(IsInitWorkerDone());
  StartInitResourceLoad();  // nothing to start
  EXPECT_FALSE(HasInitWorker());
  EXPECT_TRUE(IsInitWorkerDone());
}

// The title and the aircraft viewer, driven by scripted UI results.
struct TitleCase {
  const char* pszRow;
  const char* pszScript;
  const char* pszNext;  // null: still open after the ticks
};

TEST_F(BootModesTest, TitleAndViewerFinishByTheirMenuResults) {
  const TitleCase cases[] = {
      {"MainMenuStart", "101000=1,2000/5=4", "AircraftViewer"},
      {"MainMenuStart", "101000=0", "MainMenuStart"},          // no start pressed: the title again
      {"MainMenuReturn", "2000/5=2", "CampaignEntryPoint"},   // straight to the top menu
      {"MainMenuReturn", "2000/5=0", nullptr},                // 0 and -1 keep the menu open
      {"MainMenuStart", "101000=1", nullptr},
      {"AircraftViewer", "3000/5=1", "MainMenuReturn"},
  };
  for (const TitleCase& c : cases) {
    COrv7UIManager::GetInstance().SetScript(c.pszScript);
    ClearMenuResults();
    void* pSlot = nullptr;
    const SModeDescriptor* pRow = GetModeManager().FindModeByName(c.pszRow);
    ASSERT_NE(pRow, nullptr);
    COrv7Mode* pMode = pRow->pfnCreate(&pSlot);
    pMode->m_pDescriptor = pRow;
    pMode->m_nArgument = pRow->nArgument;
    pMode->Enter();
    for (int i = 0; i < 12 && !pMode->m_bFinished; ++i) TickWithSaves(*pMode);
    if (c.pszNext) {
      EXPECT_TRUE(pMode->m_bFinished) << c.pszRow << " " << c.pszScript;
      EXPECT_STREQ(NextName(*pMode), c.pszNext) << c.pszRow << " " << c.pszScript;
    } else {
      EXPECT_FALSE(pMode->m_bFinished) << c.pszRow << " " << c.pszScript;
      // The title's menus stand over the background's cut-scene.
      auto* pBg = static_cast<COrv7UICtrlMenuBG*>(COrv7UIManager::GetInstance().FindCtrl(10));
      ASSERT_NE(pBg, nullptr) << c.pszRow << " " << c.pszScript;
      EXPECT_EQ(pBg->m_nMode, 2) << c.pszRow << " " << c.pszScript;
    }
    pMode->Leave();
    pRow->pfnDestroy(pSlot);
  }
  EXPECT_EQ(GetProfileManager().GetFlags() & ((1u << 2) | (1u << 4)), 0u);
}

// A top menu whose movie the UI player refuses: the title records the content-load error (kind
// 6), whose interrupt leads it out; entered again from that error's interrupt mode, the refused
// menu records nothing and the title waits.
TEST_F(BootModesTest, ARefusedTopMenuTakesTheContentLoadErrorRouteOnce) {
  static std::vector<int32_t> s_kinds;
  static COrv7Mode* s_pMode = nullptr;
  s_kinds.clear();
  const InterruptForwarder pfnSaved = GetInterruptForwarder();
  SetInterruptForwarder([](int32_t nKind) {
    s_kinds.push_back(nKind);
    if (s_pMode) s_pMode->RequestInterrupt();
  });
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  ui.SetScript("");
  ui.Initialize(1);
  uitest::Bytes header{'V', 'X', 'R', ' '};
  for (int32_t v : {2000, 0, 0, 1, -1}) uitest::Put32(header, static_cast<uint32_t>(v));
  uitest::Bytes cut{'V', 'X', 'B', 0};
  cut.resize(80, 0);
  uitest::LoadedPackage pkg(uitest::Package({uitest::Package({uitest::Item(header), uitest::Item(cut)})}));
  ASSERT_TRUE(pkg.ok);
  ASSERT_EQ(ui.LoadUIData(&pkg.node, 0), 1);
  const SModeDescriptor* pRow = GetModeManager().FindModeByName("MainMenuReturn");
  const SModeDescriptor* pError = GetModeManager().FindModeByName("InterruptShiftDLCLoadError");
  ASSERT_NE(pRow, nullptr);
  ASSERT_NE(pError, nullptr);
  for (const SModeDescriptor* pPrevious : {static_cast<const SModeDescriptor*>(nullptr), pError}) {
    s_kinds.clear();
    void* pSlot = nullptr;
    COrv7Mode* pMode = pRow->pfnCreate(&pSlot);
    s_pMode = pMode;
    pMode->m_pDescriptor = pRow;
    pMode->m_pPrevDescriptor = pPrevious;
    pMode->m_nArgument = pRow->nArgument;
    testing::internal::CaptureStderr();
    pMode->Enter();
    for (int i = 0; i < 12 && !pMode->m_bFinished; ++i) TickWithSaves(*pMode);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("COrv7UIManager: movie 2000 refused by the UI player (80 bytes of movie data)"), std::string::npos)
        << err;
    EXPECT_EQ(ui.FindMovieByDataId(2000), nullptr);
    if (!pPrevious) {
      EXPECT_NE(err.find("MainMenuReturn: screen movie 2000 refused; content-load error"), std::string::npos) << err;
      EXPECT_EQ(s_kinds, std::vector<int32_t>{6});
      EXPECT_TRUE(pMode->m_bFinished);
    } else {
      EXPECT_NE(err.find("refused again after the content-load error, the screen waits"), std::string::npos) << err;
      EXPECT_TRUE(s_kinds.empty());
      EXPECT_FALSE(pMode->m_bFinished);
    }
    s_pMode = nullptr;
    pMode->Leave();
    pRow->pfnDestroy(pSlot);
    ui.Initialize(1);
    ASSERT_EQ(ui.LoadUIData(&pkg.node, 0), 1);
  }
  ui.Finalize();
  SetInterruptForwarder(pfnSaved);
}

// Two new unlocks at the top menu: each message is queued (dialog type 0, priority 4) and
// waited for; an unanswered message marks nothing seen, and the save comes once both were
// answered.
TEST_F(BootModesTest, TheTopMenuShowsEachNewUnlockAndWaitsForItsAnswer) {
  COrv7SavePropertyUnlockList& unlocks = COrv7SavePropertyUnlockList::GetInstance();
  // Nothing earlier tests played or cleared raises further keys.
  GetSaveRecord().GetCampaign().Reset();
  GetSaveRecord().GetStats().Reset();
  unlocks.Clear();
  COrv7Property::GetInstance().m_console.m_bContentRefreshNeeded = 1;
  unlocks.Raise(54, 1);  // message 1006
  unlocks.Raise(2, 1);  // message 1001, announced first
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  ui.SetScript("");
  ClearMenuResults();
  GetSaveLoadManager().m_nLastRequest = 0;
  void* pSlot = nullptr;
  const SModeDescriptor* pRow = GetModeManager().FindModeByName("MainMenuReturn");
  ASSERT_NE(pRow, nullptr);
  CModeMainMenu* pTitle = static_cast<CModeMainMenu*>(pRow->pfnCreate(&pSlot));
  pTitle->m_pDescriptor = pRow;
  pTitle->m_nArgument = pRow->nArgument;
  pTitle->Enter();
  for (int i = 0; i < 12 && pTitle->GetState() != &CModeMainMenu::StateMenu; ++i) TickWithSaves(*pTitle);
  ASSERT_EQ(pTitle->GetState(), &CModeMainMenu::StateMenu);
  // The content refresh on the way saves what it changed; the announcements' save comes later.
  EXPECT_EQ(GetSaveLoadManager().GetLastRequest(), 2);
  GetSaveLoadManager().m_nLastRequest = 0;
  for (int i = 0; i < 10; ++i) TickWithSaves(*pTitle);

  COrv7UICtrlDlg* pDlg = ui.GetDlgCtrl();
  ASSERT_NE(pDlg, nullptr);
  ASSERT_TRUE(pDlg->IsDlgQueued(1001));
  EXPECT_EQ(pDlg->Find(1001)->nType, 0);
  EXPECT_EQ(pDlg->Find(1001)->nPriority, 4);
  EXPECT_EQ(pDlg->GetCount(), 1);  // one message at a time
  EXPECT_EQ(unlocks.CountNew(nullptr), 2);
  EXPECT_EQ(unlocks.GetLevel(2), 1);
  EXPECT_EQ(GetSaveLoadManager().GetLastRequest(), 0);  // no save yet

  ASSERT_TRUE(pDlg->AnswerDlg(1001, 1));
  for (int i = 0; i < 10; ++i) TickWithSaves(*pTitle);
  EXPECT_EQ(unlocks.GetLevel(2), 2);
  EXPECT_FALSE(pDlg->IsDlgQueued(1001));
  EXPECT_TRUE(pDlg->IsDlgQueued(1006));
  EXPECT_EQ(unlocks.GetLevel(54), 1);
  EXPECT_EQ(GetSaveLoadManager().GetLastRequest(), 0);

  ASSERT_TRUE(pDlg->AnswerDlg(1006, 1));
  for (int i = 0; i < 10; ++i) TickWithSaves(*pTitle);
  EXPECT_EQ(unlocks.CountNew(nullptr), 0);
  EXPECT_EQ(pDlg->GetCount(), 0);
  EXPECT_EQ(GetSaveLoadManager().GetLastRequest(), 2);
  EXPECT_FALSE(pTitle->m_bFinished);
  pTitle->Leave();
  pRow->pfnDestroy(pSlot);
  unlocks.Clear();
}

TEST_F(BootModesTest, DeviceLossWithoutAMapRecreatesOnlyTheRenderTexturePool) {
  COrv7RenderTexturePool& pool = GetRenderTexturePool();
  const SMapGeometryCalls before = GetMapGeometryCalls();
  const int32_t nRelease = pool.m_nReleaseCount, nCreate = pool.m_nCreateCount, nSetup = pool.m_nSetupCount;
  COrv7MapMesh::SetGeometryState(0);
  OnDeviceLostHook();
  OnDeviceResetHook();
  EXPECT_EQ(pool.m_nReleaseCount, nRelease + 1);
  EXPECT_EQ(pool.m_nSetupCount, nSetup + 1);
  EXPECT_EQ(pool.m_nCreateCount, nCreate + 1);
  EXPECT_EQ(GetMapGeometryCalls().nRelease, before.nRelease);
  EXPECT_EQ(GetMapGeometryCalls().nCreate, before.nCreate);
  EXPECT_EQ(GetMapGeometryCalls().nFill, before.nFill);
  EXPECT_EQ(COrv7MapMesh::GetGeometryState(), 0);

  // With map geometry the buffers go and come back, and are then filled.
  COrv7MapMesh::SetGeometryState(1);
  OnDeviceLostHook();
  OnDeviceResetHook();
  EXPECT_EQ(GetMapGeometryCalls().nRelease, before.nRelease + 1);
  EXPECT_EQ(GetMapGeometryCalls().nCreate, before.nCreate + 1);
  EXPECT_EQ(GetMapGeometryCalls().nFill, before.nFill + 1);
  EXPECT_EQ(COrv7MapMesh::GetGeometryState(), 2);
  COrv7MapMesh::SetGeometryState(0);

  ResetCameraAspectHook(1.25f);
  for (float f : COrv7CameraSet::GetInstance().m_afAspect) EXPECT_FLOAT_EQ(f, 1.25f);
  EXPECT_EQ(GetStartupErrorCode(), 0);
}

}  // namespace
