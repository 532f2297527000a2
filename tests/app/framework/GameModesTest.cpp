// The loading, game and interrupt modes, alone and through the real mode tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "MissionFixture.h"
#include "app/ModeTable.h"
#include "app/framework/GameModeHarness.h"
#include "app/framework/GameFramework.h"
#include "game/resource/CutsceneResourceManager.h"
#include "app/modes/ModeGame.h"
#include "app/modes/ModeTitle.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/arms/ArmsManager.h"
#include "game/flight/DFM.h"
#include "game/input/ControllerManager.h"
#include "game/mission/MissionCategory.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/info/AircraftInformation.h"
#include "game/object/core/ObjManager.h"
#include "game/resource/CinemaInfoManager.h"
#include "net/KelvNetwork2.h"
#include "online/NetGame.h"
#include "render/RenderPass.h"
#include "save/CurrentSetup.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "sound/SoundDirector.h"
#include "ui/UICtrlLoading.h"
#include "ui/UIManager.h"

namespace {

// The id packs 3 above bit 16 and 1 below it, giving 0x30001. SetUp writes it to the setup record,
// and it is the one id KnownAircraft accepts, so both uses have to change together.
constexpr int32_t kDemoAircraft = (3 << 16) | 1;
constexpr uint32_t kMissionDpl = 0x1234u;
constexpr uint32_t kAircraftDpl = 0xA1C0u;  // + package index

// Aircraft table with a single entry. SetUp does not install it, so a test sees no table until it
// passes the fixture's copy to SetInstance.
class KnownAircraft : public ORV::COrv7AircraftInformation {
public:
  bool Exists(uint32_t uId) const override { return uId == static_cast<uint32_t>(kDemoAircraft); }
  int32_t GetUnlockType(uint32_t) const override { return nUnlockType; }
  // Index 0 gives 0xA1C0 and index 1 gives 0xA1C1, the same two keys ProvideMissionPackages puts
  // into Player01. An unknown id gives 0.
  uint32_t GetResourceHash(uint32_t uId, int32_t n) const override {
    return Exists(uId) ? kAircraftDpl + static_cast<uint32_t>(n) : 0;
  }
  // With 0 the game mode builds its framework; the unavailable-aircraft test sets 10 to make it
  // abort although the id exists.
  int32_t nUnlockType = 0;
};

// Fresh game resource groups, holding as loaded (and empty) the packages that the mission's
// and the local player's requests name, so those requests are done at the first step. Requests
// and packages left by an earlier mission go.
void AddLoaded(const char* pszGroup, ORV::ResourceKey uKey) {
  ORV::COrv7ResourceManager* pGroup = ORV::COrv7ResourceManager::FindGroup(pszGroup);
  // A fatal assertion in a helper returns from that helper only, so the calling test carries on
  // after the failure is recorded.
  ASSERT_NE(pGroup, nullptr) << pszGroup;
  // Makes a repeated key harmless, for example when the mission category's list number equals one
  // of the fixed numbers 75, 13 or 14.
  if (pGroup->FindResource(uKey, true) != nullptr) return;
  ORV::COrv7ResourceDpl* r = new ORV::COrv7ResourceDpl();
  r->SetKey(uKey);
  r->SetLoaded(true);
  ASSERT_EQ(pGroup->AddResource(r), uKey);
}

void ProvideMissionPackages() {
  // The order matters: requests are cancelled before the groups they load into are cleared, and
  // every group is made before AddLoaded looks it up by name.
  GetGameResource().GetLoader()->CancelAll(false);
  ORV::COrv7ResourceManager& root = ORV::COrv7ResourceManager::GetRoot();
  root.ClearGroup(false);
  for (const char* psz : {"Mission", "Dd", "CutsceneCommon", "Cutscene1", "Cutscene2", "Hangar",
                          "ColorCustomizeInit1", "ColorCustomizeInit2", "ColorCustomizeInGame"})
    root.MakeGroup(psz);
  // Two digits are padded with zero, so the names run from Player01 to Player16. Each takes nine
  // bytes with its terminator and fits the buffer.
  for (int n = 1; n <= 16; ++n) {
    char sz[16];
    std::snprintf(sz, sizeof(sz), "Player%02d", n);
    root.MakeGroup(sz);
  }
  for (uint32_t uId : {kMissionDpl, 0xD0D2478Cu, 0x32903A97u}) AddLoaded("Mission", ORV::MakeDplResourceKey(uId));
  // The last number is asked for at run time, which is why SetUp installs the mission table and
  // the play record before it calls this function.
  for (uint32_t uList : {75u, 13u, 14u, static_cast<uint32_t>(GetMissionCategoryDplNumber())})
    AddLoaded("Mission", ORV::MakeDplListResourceKey(uList));
  for (uint32_t n = 0; n < 2; ++n) AddLoaded("Player01", ORV::MakeDplResourceKey(kAircraftDpl + n));
}

// Interrupt kinds in the order they were forwarded. Tests that loop over cases empty it themselves
// at the start of each pass.
std::vector<int32_t> g_forwarded;

using CTestManager = modetest::CGameModeHarness;
// While this is null the forwarder only records a kind; when it points at a test's manager the
// kind also becomes a mode request there.
CTestManager* g_pManager = nullptr;

// The modes read their input from process-wide singletons, so the fixture puts one known mission
// and an idle save system there before each test and takes them away afterwards. Play mode is not
// covered: a test that goes online has to switch back itself.
class GameModesTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7RenderPass::Create();
    // Mission id 1 with no flags. The 77 is the stage id that the loading tests later expect in
    // g_nLastStageId.
    blob = fwtest::OneMissionBlob(1, 0, kMissionDpl, 77);
    ASSERT_EQ(ORV::COrv7MissionInformation::GetInstance().SetTable(blob.data(), blob.size()), 0);
    COrv7Property& property = COrv7Property::GetInstance();
    property.m_nSequenceMode = 1;
    property.m_aPlay[0].nMissionId = 1;
    property.m_aPlay[0].nMapNumber = 0;
    ProvideMissionPackages();
    GetCurrentSetupRecord().anWord[5] = kDemoAircraft;
    g_forwarded.clear();
    // Save data idle, whatever request an earlier test left queued.
    GetSaveLoadManager().m_bBusy = 0;
    GetSaveLoadManager().m_nPendingJob = 0;
    GetSaveLoadManager().m_nJob = 0;
    // The lambda captures nothing and reaches the test through the two globals. It records first,
    // so the kind is kept whether or not a manager is listening.
    SetInterruptForwarder([](int32_t nKind) {
      g_forwarded.push_back(nKind);
      if (g_pManager) g_pManager->Request(nKind);
    });
  }
  void TearDown() override {
    // Goes first, so that nothing the later steps set off is recorded or turned into a request.
    SetInterruptForwarder(nullptr);
    GetGameResource().GetLoader()->CancelAll(false);
    ORV::COrv7ResourceManager::GetRoot().ClearGroup(false);
    // The installed table is a member of this fixture and dies with it, so the global pointer has
    // to be dropped here.
    ORV::COrv7AircraftInformation::SetInstance(nullptr);
    ORV::COrv7MissionInformation::GetInstance().ReleaseTable();
    GetProfileManager().m_anPendingEvent[0] = 0;
    COrv7RenderPass::Destroy();
    // Save data left idle for the next test, whatever request this one queued.
    GetSaveLoadManager().m_bBusy = 0;
    GetSaveLoadManager().m_nPendingJob = 0;
    GetSaveLoadManager().m_nJob = 0;
    GetSaveLoadManager().m_bCancel = 0;
    // Puts back the copy taken when the fixture was constructed, before SetUp or the test body
    // could change the live flags.
    COrv7Property::GetInstance().m_console = console;
  }
  // One frame of the main loop as far as these modes need it.
  static void Frame(CTestManager& m) {
    // The mode runs first so that requests it makes can be served by the resource updates of the
    // same frame. Interrupts come last: a kind held back by busy save data gets another chance
    // here, and the manager acts on it in a later Update.
    m.Update();
    GetGameResource().Update();
    COrv7CutsceneResourceManager::GetInstance().Update();
    GetProfileManager().ForwardInterrupt();
  }

  std::vector<uint8_t> blob;
  KnownAircraft aircraft;
  // The console flags (saving on, content refresh needed) as the process had them.
  COrv7PropertyConsole console = COrv7Property::GetInstance().m_console;
};

}  // namespace

TEST_F(GameModesTest, EndCodesGiveResultKinds) {
  const std::vector<uint8_t> flag1 = fwtest::OneMissionBlob(1, 0x2u);
  // End code 1 is the one whose result depends on the surroundings. Sequence mode 4 gives 7 even
  // with the flag set and online; in mode 1 the flag gives 5, online gives 2 and neither gives 1;
  // in mode 2 the flag makes no difference and the result is 1.
  const struct {
    int32_t nCode, nSequence;
    bool bFlag1, bOnline;
    int32_t nKind;
  } cases[] = {{0, 1, false, false, 0}, {1, 4, true, true, 7},  {1, 1, true, false, 5}, {1, 2, true, false, 1},
               {1, 1, false, true, 2},  {1, 1, false, false, 1}, {2, 1, false, false, 3}, {3, 1, false, false, 4},
               {4, 1, false, false, 0}};
  for (const auto& c : cases) {
    // This copy lives for one pass, so the table is released at the end of the pass, before the
    // bytes go.
    std::vector<uint8_t> b = c.bFlag1 ? flag1 : blob;
    ORV::COrv7MissionInformation::GetInstance().SetTable(b.data(), b.size());
    COrv7Property& property = COrv7Property::GetInstance();
    property.m_nSequenceMode = c.nSequence;
    // All play records name mission 1, so the lookup finds the mission whichever record the
    // sequence mode selects.
    for (SOrv7PlayRecord& r : property.m_aPlay) r.nMissionId = 1;
    COrv7PlayMode::Set(true, true, c.bOnline);
    EXPECT_EQ(COrv7ModeGame::ResultKindOf(c.nCode), c.nKind) << c.nCode << " " << c.nSequence;
    ORV::COrv7MissionInformation::GetInstance().ReleaseTable();
  }
  COrv7PlayMode::Set(true, true, false);
}

TEST_F(GameModesTest, ResultKindsGiveFinishIndices) {
  // Columns are result kind, online and expected index. Kind 3 appears twice because being online
  // moves it from 0 to 1.
  const int32_t cases[][3] = {{3, 0, 0}, {3, 1, 1}, {4, 0, 2}, {8, 0, 0}, {1, 0, 1}, {2, 1, 1}, {5, 0, 1}, {7, 0, 1}};
  for (const auto& c : cases) {
    COrv7PlayMode::Set(true, true, c[1] != 0);
    EXPECT_EQ(COrv7ModeGame::FinishIndexOf(c[0]), c[2]) << c[0] << " online " << c[1];
  }
  COrv7PlayMode::Set(true, true, false);
}

// Content that is not installed gives the content load error and no framework.
TEST_F(GameModesTest, UnavailableAircraftRecordsInterruptSixAndBuildsNothing) {
  const struct {
    bool bTable;
    int32_t nUnlockType;
    bool bAborts;
  } cases[] = {{false, 0, true}, {true, 10, true}, {true, 0, false}};
  for (const auto& c : cases) {
    aircraft.nUnlockType = c.nUnlockType;
    ORV::COrv7AircraftInformation::SetInstance(c.bTable ? &aircraft : nullptr);
    g_forwarded.clear();
    {
      // Starts each case without the requests and packages of the previous one. The enclosing
      // scope destroys the mode before the mission manager is checked.
      ProvideMissionPackages();
      COrv7ModeGame mode;
      mode.Enter();
      // Completes the requests made by Enter. The packages are already marked loaded, so the
      // single Tick that follows can decide between aborting and building.
      GetGameResource().Update();
      mode.Tick();
      EXPECT_EQ(mode.GetState() == &COrv7ModeGame::StateAbort, c.bAborts) << c.nUnlockType;
      EXPECT_EQ(mode.m_pFramework != nullptr, !c.bAborts);
      EXPECT_EQ(g_forwarded, c.bAborts ? std::vector<int32_t>{6} : std::vector<int32_t>{});
      EXPECT_EQ(g_bAircraftUnavailable, c.bAborts ? 1 : 0);
    }
    EXPECT_EQ(g_pMissionManager, nullptr) << "the mode's destruction deletes its framework";
  }
}

// Pausing begins on the seventh qualifying frame, and never online.
TEST_F(GameModesTest, PausingBeginsOnTheSeventhQualifyingFrame) {
  ORV::COrv7AircraftInformation::SetInstance(&aircraft);
  // With 7, frames 1 to 6 must run unpaused and frames 7 to 9 paused.
  const struct {
    const char* pszWhat;
    bool bOnline;
    int32_t nPausedFrom;  // 0: never
  } cases[] = {{"profile event", false, 7}, {"busy save data", false, 7}, {"no controller", false, 7},
               {"profile event online", true, 0}};
  for (const auto& c : cases) {
    ProvideMissionPackages();
    COrv7ModeGame mode;
    mode.Enter();
    GetGameResource().Update();
    mode.Tick();
    ASSERT_NE(mode.m_pFramework, nullptr);
    // Switched only after the framework exists, so the online case differs from the first one in
    // the pause decision and not in how the game was built.
    COrv7PlayMode::Set(true, true, c.bOnline);
    const std::string what = c.pszWhat;
    for (int32_t nFrame = 1; nFrame <= 9; ++nFrame) {
      // All three conditions are written before each tick, with only the case's own one active, so
      // a pause can be put down to that condition.
      GetProfileManager().m_anPendingEvent[0] = what.rfind("profile", 0) == 0 ? 1 : 0;
      GetSaveLoadManager().m_bBusy = what == "busy save data" ? 1 : 0;
      CControllerManagerX360::GetInstance().m_bPollingOn = what == "no controller" ? 0 : 1;
      mode.Tick();
      const bool bExpected = c.nPausedFrom != 0 && nFrame >= c.nPausedFrom;
      EXPECT_EQ(mode.m_pFramework->IsPaused(), bExpected) << what << " frame " << nFrame;
    }
    GetProfileManager().m_anPendingEvent[0] = 0;
    GetSaveLoadManager().m_bBusy = 0;
    CControllerManagerX360::GetInstance().m_bPollingOn = 1;
    // One tick without a condition ends the pause and zeroes the counter, so separate short
    // disturbances do not add up to seven.
    mode.Tick();
    EXPECT_FALSE(mode.m_pFramework->IsPaused()) << what;
    EXPECT_EQ(mode.m_nPauseCounter, 0);
    COrv7PlayMode::Set(true, true, false);
  }
}

TEST_F(GameModesTest, RecordInterruptForwardsKindsTwoToSevenOnceSaveDataIsIdle) {
  CProfileManagerSteam& profile = GetProfileManager();
  // A set flag bit keeps the kind of the same number out, and the fixture does not reset these
  // bits.
  for (int32_t nKind = 2; nKind <= 7; ++nKind) profile.ClearFlag(nKind);  // flags an earlier test set
  for (int32_t nKind = 0; nKind <= 9; ++nKind) {
    g_forwarded.clear();
    // Save data is idle here, so recording forwards at once and no ForwardInterrupt call is
    // needed.
    profile.RecordInterrupt(nKind);
    const bool bTaken = nKind >= 2 && nKind <= 7;
    EXPECT_EQ(g_forwarded, bTaken ? std::vector<int32_t>{nKind} : std::vector<int32_t>{}) << nKind;
  }
  g_forwarded.clear();
  profile.SetFlag(6);
  profile.RecordInterrupt(6);
  EXPECT_TRUE(g_forwarded.empty()) << "flag bit 6 keeps kind 6 out";
  profile.ClearFlag(6);
  GetSaveLoadManager().m_bBusy = 1;
  profile.RecordInterrupt(6);
  profile.ForwardInterrupt();
  EXPECT_TRUE(g_forwarded.empty()) << "held while save data is busy";
  GetSaveLoadManager().m_bBusy = 0;
  // The first call delivers the held kind and uses it up; the second must add nothing, so the list
  // holds a single 6.
  profile.ForwardInterrupt();
  profile.ForwardInterrupt();
  EXPECT_EQ(g_forwarded, std::vector<int32_t>{6});
}

// The interrupt mode leaves the session step by step and finishes towards its row's target.
TEST_F(GameModesTest, TheInterruptModeLeavesTheSessionAndFinishes) {
  COrv7NetGame::Start();
  COrv7NetGame::SessionState& session = COrv7NetGame::GetSessionState();
  // Non-zero values for the leave steps to clear; the sum checked at the end is zero only if they
  // did.
  session.abFlag[0] = session.abFlag[2] = 1;
  session.anData[3] = 9;
  session.nLeaves = 0;  // counted across the whole program run
  // A starting value, because the test checks that the count rises by one and not what it totals.
  const int32_t nResets = COrv7NetGame::GetNetwork()->m_nSessionResets;
  CTestManager m;
  m.StartAt("InterruptShiftOnlineError");
  int32_t nFrames = 0;
  // The limit of 20 makes a mode that does not finish fail the checks below instead of hanging the
  // run.
  while (m.Current() == "InterruptShiftOnlineError" && nFrames < 20) {
    m.Update();
    ++nFrames;
  }
  EXPECT_EQ(m.Current(), "OnlineMenu");
  // Start tick, the eight leave steps, the end tick.
  EXPECT_EQ(nFrames, 10);
  EXPECT_EQ(session.nLeaves, 1);
  EXPECT_EQ(COrv7NetGame::GetNetwork()->m_nSessionResets, nResets + 1);
  EXPECT_EQ(session.abFlag[0] + session.abFlag[2] + session.anData[3], 0);
  EXPECT_EQ(g_bInterruptModeRan, 1);
}

TEST_F(GameModesTest, TheInterruptModeArgumentsChooseItsClearing) {
  const struct {
    const char* pszRow;
    bool bClearsUser, bSetsFlag, bReloads;
  } cases[] = {{"InterruptShiftInviteSelf", false, false, false}, {"InterruptShiftInviteOther", true, true, true},
               {"InterruptShiftDLCLoadError", false, true, false}, {"InterruptShiftLoginout", true, true, true},
               {"InterruptShiftOffline", false, true, true}};
  CTestManager m;
  for (const auto& c : cases) {
    GetProfileManager().SetSelectedIndex(0);
    g_bInterruptModeRan = 0;
    // This reference to the live flags hides the fixture's saved copy of the same name. TearDown
    // restores from that copy, so writing here is undone.
    COrv7PropertyConsole& console = COrv7Property::GetInstance().m_console;
    console.m_bSaveEnabled = 0;
    console.m_bContentRefreshNeeded = 0;
    const SModeDescriptor* d = m.FindModeByName(c.pszRow);
    COrv7ModeInterrupt mode;
    // No manager starts this mode, so the descriptor and argument are filled in by hand, and
    // before Enter, which chooses its clearing from them.
    mode.m_pDescriptor = d;
    mode.m_nArgument = d->nArgument;
    mode.Enter();
    // 0x7FFFFFFF is what the selected index reads once the user has been cleared; index 0 set
    // above stands for a user still chosen.
    EXPECT_EQ(GetProfileManager().GetSelectedIndex() == 0x7FFFFFFF, c.bClearsUser) << c.pszRow;
    EXPECT_EQ(g_bInterruptModeRan, c.bSetsFlag ? 1 : 0) << c.pszRow;
    EXPECT_EQ(console.m_bContentRefreshNeeded, c.bSetsFlag ? 1 : 0) << c.pszRow;
    EXPECT_EQ(GetSaveLoadManager().IsReloadFlagSet(), c.bReloads) << c.pszRow;
    EXPECT_EQ(console.m_bSaveEnabled, c.bReloads ? 1 : 0) << c.pszRow;
  }
}

// From the loading mode, an aircraft the table does not know leads through the content load
// error to the menu, and nothing stays requested.
TEST_F(GameModesTest, AnUnknownAircraftLeadsThroughTheContentLoadErrorToTheMenu) {
  CTestManager m;
  g_pManager = &m;
  m.StartAt("LoadingCampaignGame");
  // Starts with the first mode and grows only when the mode changes, so it holds the path taken
  // without one entry per frame.
  std::vector<std::string> seen{m.Current()};
  for (int32_t nFrame = 0; nFrame < 60 && m.Current() != "MainMenuReturn"; ++nFrame) {
    Frame(m);
    if (m.Current() != seen.back()) seen.push_back(m.Current());
  }
  g_pManager = nullptr;
  EXPECT_EQ(seen, (std::vector<std::string>{"LoadingCampaignGame", "CampaignGame", "InterruptShiftDLCLoadError",
                                            "MainMenuReturn"}));
  EXPECT_EQ(g_nLastStageId, 77);
  EXPECT_EQ(g_forwarded, std::vector<int32_t>{6});
  EXPECT_EQ(GetGameResource().GetLoader()->GetEntryCount(), 0);
  EXPECT_EQ(g_pMissionManager, nullptr);
}

// With the aircraft known the framework builds and steps; quitting mid-mission deletes it and
// returns to the menu.
TEST_F(GameModesTest, AKnownAircraftPlaysAndQuittingDeletesTheFramework) {
  ORV::COrv7AircraftInformation::SetInstance(&aircraft);
  CTestManager m;
  g_pManager = &m;
  m.StartAt("LoadingCampaignGame");
  for (int32_t nFrame = 0; nFrame < 10 && m.Current() != "CampaignGame"; ++nFrame) Frame(m);
  ASSERT_EQ(m.Current(), "CampaignGame");
  // The first frame spent in the game mode builds the framework, so the mode is looked at only
  // after it.
  Frame(m);
  COrv7ModeGame* game = m.As<COrv7ModeGame>();
  ASSERT_NE(game->m_pFramework, nullptr);
  EXPECT_EQ(game->m_pFramework->GetMarkCount(), 21);
  EXPECT_EQ(game->m_pFramework->GetLastResetKind(), 0);
  // The count is compared as a difference: five frames must add exactly five flight updates.
  const int32_t nUpdates = COrv7DFM::GetCounts().nUpdates;
  for (int32_t n = 0; n < 5; ++n) Frame(m);
  EXPECT_EQ(COrv7DFM::GetCounts().nUpdates, nUpdates + 5);
  // The quit of the pause menu.
  COrv7MissionEvent::GetInstance()->GetFramework()->SetEndCode(2);
  int32_t nFrames = 0;
  while (m.Current() == "CampaignGame" && nFrames < 30) {
    Frame(m);
    ++nFrames;
  }
  g_pManager = nullptr;
  EXPECT_EQ(m.Current(), "MainMenuReturn");
  EXPECT_EQ(nFrames, 8) << "the ending frame, six counted end steps and the finishing one";
  // These globals are set while a framework lives; finding them empty shows that leaving the mode
  // destroyed it and what it owned.
  EXPECT_EQ(g_pMissionManager, nullptr);
  EXPECT_EQ(COrv7MissionEvent::GetInstance(), nullptr);
  EXPECT_EQ(COrv7ArmsManager::GetInstance(), nullptr);
  EXPECT_FALSE(COrv7DFM::Exists());
  EXPECT_EQ(ORV::CurrentObjManager(), nullptr);
  EXPECT_TRUE(g_forwarded.empty());
}

// An interrupt during loading cancels the requests, releases slots 1 and 5 one step late, and
// leaves for the interrupt's row.
TEST_F(GameModesTest, AnInterruptDuringLoadingReleasesAndLeavesForTheInterruptRow) {
  CTestManager m;
  g_pManager = &m;
  m.StartAt("LoadingFreeMissionGame");
  // Goes straight to the manager, because RecordInterrupt takes only kinds 2 to 7 and would drop
  // 8. It is made before the first frame, while loading is still under way.
  m.Request(8);  // offline
  std::vector<std::string> seen{m.Current()};
  for (int32_t nFrame = 0; nFrame < 20 && m.Current() != "MainMenuReturn"; ++nFrame) {
    Frame(m);
    if (m.Current() != seen.back()) seen.push_back(m.Current());
  }
  g_pManager = nullptr;
  EXPECT_EQ(seen, (std::vector<std::string>{"LoadingFreeMissionGame", "InterruptShiftOffline", "MainMenuReturn"}));
  EXPECT_TRUE(GetGameResource().GetReleaser()->IsReleaseDone(1));
  EXPECT_TRUE(GetGameResource().GetReleaser()->IsReleaseDone(5));
  EXPECT_EQ(g_bInterruptModeRan, 1);
}

namespace {

// With the skip-loading flag set, the loading mode remembers the stage id and leaves on its
// first tick, showing no loading screen and requesting nothing.
TEST_F(GameModesTest, TheSkipLoadingFlagFinishesTheLoadingModeAtOnce) {
  COrv7CinemaInfoManager& cinemas = COrv7CinemaInfoManager::GetInstance();
  // Has to be set before StartAt, which already consumes it: the flag reads 0 again before any
  // Update has run.
  cinemas.m_bSkipLoading = 1;
  // Cleared so that the 77 checked below can only come from this start and not from an earlier
  // test.
  g_nLastStageId = 0;
  const int32_t nPrepares = COrv7SoundDirector::GetInstance().m_nPrepares;
  CTestManager m;
  m.StartAt("LoadingCampaignGame");
  EXPECT_EQ(cinemas.m_bSkipLoading, 0);
  EXPECT_EQ(g_nLastStageId, 77);
  const COrv7UICtrlLoading* pLoading = COrv7UIManager::GetInstance().GetLoadingCtrl();
  EXPECT_TRUE(pLoading == nullptr || pLoading->GetKind() == 0 || pLoading->GetKind() == 7);  // idle or closing
  // A plain Update instead of Frame: the mode has to leave without the resource managers being
  // stepped at all.
  m.Update();
  EXPECT_EQ(m.Current(), "CampaignGame");
  EXPECT_EQ(COrv7SoundDirector::GetInstance().m_nPrepares, nPrepares);
}

}  // namespace
