#include <gtest/gtest.h>

#include "game/mission/MissionControl.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionServices.h"
#include "game/mission/PlayMode.h"
#include "game/mission/SuspensionManager.h"

namespace {

constexpr float kMissionStateFrame = 1.0f / 60.0f;

// A control whose phase list is one play phase; its next phase ends the list.
class PlayPhaseControl : public COrv7MissionControl {
public:
  void BeginPhase() override { m_uPhaseFlags |= kPlayPhase; }
  void NextPhase() override { m_uPhaseFlags = 0; }
  int32_t m_nNext = 0;
};

// Services with settable input, player and online answers.
class TestServices : public COrv7MissionServices {
public:
  bool IsPauseRequested() override { return bPause; }
  uint32_t GetTriggeredActions() override { return uActions; }
  bool IsMenuOpen() override { return bMenuOpen; }
  void OpenMenu(int32_t nKind) override {
    // The base class records the menu kind and the counts that the tests read, so it is called
    // before the open flag changes.
    COrv7MissionServices::OpenMenu(nKind);
    bMenuOpen = true;
  }
  void CloseMenu() override {
    COrv7MissionServices::CloseMenu();
    bMenuOpen = false;
  }
  bool HasPlayer() override { return bPlayer; }
  bool IsPlayerDestroyed() override { return bDestroyed; }
  // 0 keeps the online start waiting and 1 lets it go on to play.
  int32_t StepSync() override { return nSync; }
  int32_t GetOnlinePhase() override { return nOnlinePhase; }
  void SetOnlinePhase(int32_t n) override { nOnlinePhase = n; }
  bool MayRespawn() override { return bMayRespawn; }
  int32_t nOnlinePhase = 0;
  bool bPause = false, bMenuOpen = false, bPlayer = true, bDestroyed = false, bMayRespawn = true;
  uint32_t uActions = 0;
  int32_t nSync = 0;
};

class MissionStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0);
    COrv7MissionServices::SetInstance(&services);
    COrv7MissionEvent::Create();
    COrv7MissionEventServices::Get().Clear();
    COrv7SuspensionManager::GetInstance().Clear();
    manager.m_state.m_pMissionControl = &control;
  }
  void TearDown() override {
    // The control is a member of the fixture, so the manager must let go of it before the members
    // are destroyed.
    manager.m_state.m_pMissionControl = nullptr;
    COrv7MissionEvent::Destroy();
    COrv7MissionServices::SetInstance(nullptr);
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0);
    // The pause state sets this lock on the global timer; a test that ends while paused would
    // leave it on for the next one.
    ORV::CGlobalTimer::GetInstance().m_bScaleLock = false;
  }
  // Start and step until the play state (5 frames: the init tick and four start-wait ticks).
  void StartToPlay() {
    manager.Start(0);
    for (int i = 0; i < 5; ++i) manager.Update(kMissionStateFrame);
    ASSERT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePlay));
  }
  TestServices services;
  PlayPhaseControl control;
  COrv7MissionManager manager;
};

TEST(MissionStateMasksTest, MaskPairsOfEveryStateNumber) {
  struct Case {
    int32_t nNumber;
    uint32_t uUpdate, uDraw;
  } const cases[] = {{0, 0, 0},
                     {1, 0, 0},
                     {2, 0x1C1DF, 0x4000003F},
                     {3, 0x141DE, 0x4000001F},
                     {4, 0xC09E, 0x4000001F},
                     {5, 0x4090, 0x4000009F},
                     {6, 0x10080, 0x40000090},
                     {7, 0x1C09F, 0x4000003F},
                     {8, 0, 0},
                     {9, 0, 0},
                     {-1, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(COrv7MissionState::GetUpdateMask(c.nNumber), c.uUpdate) << c.nNumber;
    EXPECT_EQ(COrv7MissionState::GetDrawMask(c.nNumber), c.uDraw) << c.nNumber;
  }
}

TEST(MissionStateMasksTest, StepRuleOfStateNumberChanges) {
  struct Case {
    int32_t nBefore, nAfter, nMask;
    // The mask follows the state before the change, except from 2 to 4, where it follows the new
    // one. Stepping depends on the direction: 7 to 2 steps but 2 to 7 does not, and no row that
    // enters or leaves 5 steps.
    bool bSteps;
  } const cases[] = {{2, 2, 2, true},  {2, 4, 4, true},  {7, 2, 7, true},  {4, 2, 4, true},
                     {4, 7, 4, true},  {2, 5, 2, false}, {5, 2, 5, false}, {1, 2, 1, false},
                     {2, 8, 2, false}, {2, 7, 2, false}, {6, 2, 6, false}, {3, 3, 3, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(COrv7MissionState::MaskNumber(c.nBefore, c.nAfter), c.nMask) << c.nBefore << "->" << c.nAfter;
    EXPECT_EQ(COrv7MissionState::StepsSubsystems(c.nBefore, c.nAfter), c.bSteps) << c.nBefore << "->" << c.nAfter;
  }
}

TEST(MissionStateMasksTest, DdFramePacingAddsFloorOfSixtyFourTimesTheFrameLessTwo) {
  int32_t nCounter = 0;
  bool bToggle = true;
  // The toggle (set on the demo's entry) resets the counter first.
  EXPECT_EQ(COrv7MissionState::PaceDdFrames(&nCounter, &bToggle, 1.0f / 30.0f, false), 0);
  EXPECT_FALSE(bToggle);
  // 1/30 s: floor(2.13) - 2 = 0, no extra steps at 30 frames a second.
  EXPECT_EQ(COrv7MissionState::PaceDdFrames(&nCounter, &bToggle, 1.0f / 30.0f, false), 0);
  EXPECT_EQ(nCounter, 0);
  // 1/15 s: floor(4.27) - 2 = 2: one extra step of 1/30 s.
  EXPECT_EQ(COrv7MissionState::PaceDdFrames(&nCounter, &bToggle, 1.0f / 15.0f, false), 1);
  EXPECT_EQ(nCounter, 0);
  // 1/12 s: floor(5.33) - 2 = 3: one step, one left; at most two steps a tick.
  EXPECT_EQ(COrv7MissionState::PaceDdFrames(&nCounter, &bToggle, 1.0f / 12.0f, false), 1);
  EXPECT_EQ(nCounter, 1);
  // 9 would pay for four steps, but the limit of two leaves 9 - 4 = 5. A frame of 0 adds nothing;
  // by the formula it would have taken 2 away and left 3.
  nCounter = 9;
  EXPECT_EQ(COrv7MissionState::PaceDdFrames(&nCounter, &bToggle, 0.0f, false), 2);
  EXPECT_EQ(nCounter, 5);
  // 1/60 s: floor(1.07) - 2 = -1; beyond 1/12 s nothing is added; an idle scene resets.
  nCounter = 0;
  COrv7MissionState::PaceDdFrames(&nCounter, &bToggle, 1.0f / 60.0f, false);
  EXPECT_EQ(nCounter, -1);
  // 0.2 s would add floor(12.8) - 2 = 10. The counter staying at -1 shows that long frames are
  // left out altogether, not cut down to the limit.
  COrv7MissionState::PaceDdFrames(&nCounter, &bToggle, 0.2f, false);
  EXPECT_EQ(nCounter, -1);
  // The same frame time added 2 above; with the idle argument set, the counter goes to 0 instead.
  COrv7MissionState::PaceDdFrames(&nCounter, &bToggle, 1.0f / 15.0f, true);
  EXPECT_EQ(nCounter, 0);
}

TEST_F(MissionStateTest, StartWaitLeavesOnTheFourthTick) {
  manager.Start(0);
  EXPECT_EQ(manager.GetPhase(), 1);
  manager.Update(kMissionStateFrame);  // the init state's tick enters the start wait
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StateStartWait));
  // Three ticks stay in the wait and the fourth leaves it. With the init tick that makes the five
  // updates StartToPlay relies on.
  for (int i = 0; i < 3; ++i) {
    manager.Update(kMissionStateFrame);
    EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StateStartWait)) << "tick " << i + 1;
    EXPECT_EQ(manager.GetPhase(), 1);
  }
  manager.Update(kMissionStateFrame);
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePlay));
  EXPECT_EQ(manager.GetPhase(), 2);
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->m_state.GetCount(1), 1);
}

TEST_F(MissionStateTest, WithoutAPlayPhaseTheStartGoesToTheDemoAndBackToPlay) {
  class DemoFirst : public PlayPhaseControl {
  public:
    // No play flag here, only the one that announces a DD, so the start wait has to leave for the
    // demo. NextPhase then supplies the play phase.
    void BeginPhase() override { m_uPhaseFlags = kDdFollows; }
    void NextPhase() override { m_uPhaseFlags = kPlayPhase; }
  } demo;
  manager.m_state.m_pMissionControl = &demo;
  manager.Start(0);
  for (int i = 0; i < 5; ++i) manager.Update(kMissionStateFrame);
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StateDemo));
  // No DD cinema: the demo finds its DD done on its first tick and play begins.
  manager.Update(kMissionStateFrame);
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePlay));
  EXPECT_EQ(manager.m_state.m_dd.m_nSeamlessEvents, 1);
  // The demo control is local to this test, so the fixture's control goes back in before it is
  // destroyed. The checks above are EXPECTs, so this line is reached even when one fails.
  manager.m_state.m_pMissionControl = &control;
}

TEST_F(MissionStateTest, PlayStepsTheControlAndItsClock) {
  StartToPlay();
  // Taken as a starting point because the control may already have been stepped during the start.
  const int32_t nFrames = control.m_nFrameCounter;
  for (int i = 0; i < 60; ++i) manager.Update(kMissionStateFrame);
  EXPECT_EQ(control.m_nFrameCounter, nFrames + 60);
  // 60 frames of 1/60 s make one second, so the start ticks have added nothing to the mission
  // time. The tolerance covers the rounding of 60 float additions.
  EXPECT_NEAR(manager.GetMissionTime(), 1.0f, 1e-4f);
}

TEST_F(MissionStateTest, FailedDirectorLeadsToGameOverAndConfirmAfterOneSecond) {
  StartToPlay();
  EXPECT_TRUE(control.GameOver(1, 0));
  // Kind 1 (no tips table): a 40 s wait (skipped once it runs), then the 3 s close.
  ORV::CGlobalTimer::GetInstance().m_fFrameDelta = kMissionStateFrame;
  // The wait has to be running before it can be skipped, hence one tick between GameOver and the
  // skip.
  manager.Update(kMissionStateFrame);
  control.SkipFailedWait();
  // 200 ticks are about 3.3 s: enough for the 3 s close, far too few for the 40 s wait. If the
  // skip did nothing, the loop would end and the ASSERT below would fail.
  for (int i = 0; i < 200 && !manager.m_state.IsGameOver(); ++i) {
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = kMissionStateFrame;
    manager.Update(kMissionStateFrame);
  }
  ASSERT_TRUE(manager.m_state.IsGameOver());
  EXPECT_EQ(manager.GetPhase(), 5);
  // The confirm stays set from here on, so a press that is ignored in the first second is simply
  // seen again on a later tick.
  services.uActions = COrv7MissionServices::kConfirmBit;
  for (int i = 0; i < 59; ++i) manager.Update(kMissionStateFrame);
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(1), 0) << "the first second ignores the confirm";
  // 59 ticks are just under one second. Two more are run before the event is expected, because 60
  // float additions may land slightly below 1.0.
  manager.Update(kMissionStateFrame);
  manager.Update(kMissionStateFrame);
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(1), 1);
  // The confirm bit is still set, so only the state's own memory of having raised the event can
  // prevent a second one.
  manager.Update(kMissionStateFrame);
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(1), 1) << "once per game over";
}

// Offline, B on the game over quits to the menus (the in-game menu's quit event), after the same
// first second and once.
TEST_F(MissionStateTest, TheGameOversBackQuitsOnceAfterOneSecond) {
  StartToPlay();
  EXPECT_TRUE(control.GameOver(1, 0));
  ORV::CGlobalTimer::GetInstance().m_fFrameDelta = kMissionStateFrame;
  manager.Update(kMissionStateFrame);
  control.SkipFailedWait();
  for (int i = 0; i < 200 && !manager.m_state.IsGameOver(); ++i) {
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = kMissionStateFrame;
    manager.Update(kMissionStateFrame);
  }
  ASSERT_TRUE(manager.m_state.IsGameOver());
  services.uActions = COrv7MissionServices::kBackBit;
  for (int i = 0; i < 59; ++i) manager.Update(kMissionStateFrame);
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(4), 0) << "the first second ignores the press";
  manager.Update(kMissionStateFrame);
  manager.Update(kMissionStateFrame);
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(4), 1);
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(1), 0) << "no retry";
  // After the quit, both buttons are pressed together. Neither raises anything, so the quit also
  // rules out a later retry.
  services.uActions = COrv7MissionServices::kBackBit | COrv7MissionServices::kConfirmBit;
  manager.Update(kMissionStateFrame);
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(4), 1) << "once per game over";
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(1), 0);
}

TEST_F(MissionStateTest, OfflinePauseWaitsForTheMenu) {
  StartToPlay();
  services.bPause = true;
  manager.Update(kMissionStateFrame);
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePause));
  EXPECT_EQ(services.m_nLastMenu, 1);
  EXPECT_TRUE(ORV::CGlobalTimer::GetInstance().m_bScaleLock);
  // The pause request is withdrawn before the menu closes; if it still held, the return to play
  // could be followed at once by another pause.
  services.bPause = false;
  services.CloseMenu();
  manager.Update(kMissionStateFrame);
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePlay));
  EXPECT_FALSE(ORV::CGlobalTimer::GetInstance().m_bScaleLock);
}

TEST_F(MissionStateTest, DestroyedOnlineForFourSecondsGoesToCoopDownOrRespawn) {
  struct Case {
    // The mission rules bit in the mission word decides the case: with it the player goes to the
    // co-op down state, without it to the respawn state and menu 3.
    uint32_t uMission;
    bool bCoop;
  } const cases[] = {{COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, true}, {COrv7PlayMode::kPilot, false}};
  for (const Case& c : cases) {
    COrv7PlayMode::SetWords(c.uMission, COrv7PlayMode::kHost);
    services.nSync = 1;
    // The manager and services are used for both rounds, and the first round ends with the player
    // destroyed. Without this reset the second would start that way.
    services.bDestroyed = false;
    services.bMenuOpen = false;
    manager.Start(0);
    // One tick more than offline, because the online start state comes between the start wait and
    // play. The sync already answers 1, so it takes a single tick.
    for (int i = 0; i < 6; ++i) manager.Update(kMissionStateFrame);
    ASSERT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePlay)) << c.bCoop;
    services.bDestroyed = true;
    // 4.0 s at 60 Hz: the timer reaches 4.0 on the 240th frame (within float rounding).
    for (int i = 0; i < 238; ++i) manager.Update(kMissionStateFrame);
    EXPECT_FALSE(manager.m_state.IsIn(&COrv7MissionState::StateCoopDown));
    EXPECT_FALSE(manager.m_state.IsIn(&COrv7MissionState::StateRespawn));
    // 238 ticks are about 3.97 s and 242 about 4.03 s, so the change is bracketed without
    // depending on the exact tick.
    for (int i = 0; i < 4; ++i) manager.Update(kMissionStateFrame);
    if (c.bCoop) {
      EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StateCoopDown));
    } else {
      EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StateRespawn));
      EXPECT_EQ(services.m_nLastMenu, 3);
    }
    EXPECT_EQ(manager.GetPhase(), 2) << "the substates keep number 2";
    EXPECT_TRUE(manager.m_state.m_uFlags & COrv7MissionState::kRespawnRuns);
  }
}

// The respawn menu's close is the player's choice, but the aircraft comes back only once the
// respawn control lets it (a joiner whose join has not reached play yet stays out).
TEST_F(MissionStateTest, TheRespawnWaitsAfterTheMenuClosesUntilThePlayerMayComeBack) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kClient);
  services.nSync = 1;
  manager.Start(0);
  for (int i = 0; i < 6; ++i) manager.Update(kMissionStateFrame);
  ASSERT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePlay));
  services.bDestroyed = true;
  // 242 ticks pass the four-second limit. Without the mission rules bit this leads to the respawn
  // state.
  for (int i = 0; i < 242; ++i) manager.Update(kMissionStateFrame);
  ASSERT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StateRespawn));
  // The player is no longer destroyed and the menu is closed, so the respawn permission is the one
  // condition left.
  services.bDestroyed = false;
  services.bMayRespawn = false;
  services.CloseMenu();
  // 600 ticks are 10 s, to show that the wait has no timeout of its own within that time.
  for (int i = 0; i < 600; ++i) manager.Update(kMissionStateFrame);
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StateRespawn));
  EXPECT_EQ(services.GetCount(COrv7MissionServices::kRespawnSent), 0);
  EXPECT_TRUE(manager.m_state.m_uFlags & COrv7MissionState::kRespawnRuns);
  services.bMayRespawn = true;
  // A single tick after the permission sends the respawn, clears the flag and returns to play.
  manager.Update(kMissionStateFrame);
  EXPECT_EQ(services.GetCount(COrv7MissionServices::kRespawnSent), 1);
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePlay));
  EXPECT_FALSE(manager.m_state.IsIn(&COrv7MissionState::StateRespawn));
  EXPECT_FALSE(manager.m_state.m_uFlags & COrv7MissionState::kRespawnRuns);
}

TEST_F(MissionStateTest, CoopClientIdleForSixtySecondsOpensTheOnlinePauseMenu) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kClient);
  services.nSync = 1;
  manager.Start(0);
  for (int i = 0; i < 6; ++i) manager.Update(kMissionStateFrame);
  ASSERT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePlay));
  control.m_nState = COrv7MissionControl::kFailed;
  // 3590 ticks are about 59.8 s, still without a menu; the 20 after them reach about 60.2 s. The
  // limit lies at 3600, with room on both sides for rounding.
  for (int i = 0; i < 3590; ++i) manager.Update(kMissionStateFrame);
  EXPECT_EQ(services.GetCount(COrv7MissionServices::kMenuOpened), 0);
  for (int i = 0; i < 20; ++i) manager.Update(kMissionStateFrame);
  // A count of exactly one shows that the menu is not opened again on the ticks that follow within
  // the window.
  EXPECT_EQ(services.GetCount(COrv7MissionServices::kMenuOpened), 1);
  EXPECT_EQ(services.m_nLastMenu, 2);
}

TEST_F(MissionStateTest, OnlineStartSynchronisesThenPlays) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kHost);
  manager.Start(0);
  for (int i = 0; i < 5; ++i) manager.Update(kMissionStateFrame);
  // The sync still answers 0, so the state machine stays here, with number 6, until the answer
  // changes.
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StateOnlineStart));
  EXPECT_EQ(manager.GetPhase(), 6);
  EXPECT_EQ(services.m_nLastSync, 2);
  services.nSync = 1;
  manager.Update(kMissionStateFrame);
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePlay));
  EXPECT_EQ(services.GetCount(COrv7MissionServices::kSyncEnded), 1);
}

TEST_F(MissionStateTest, NetworkProblemEndsTheOnlineMissionOncePhaseTwoOrFour) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kHost);
  services.nSync = 1;
  manager.Start(0);
  for (int i = 0; i < 6; ++i) manager.Update(kMissionStateFrame);
  ASSERT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePlay));
  // An online phase of 1 is enough to leave play, but the mission end event is not raised yet.
  services.nOnlinePhase = 1;
  manager.Update(kMissionStateFrame);
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StateNetworkLost));
  EXPECT_EQ(manager.GetPhase(), 5);
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(4), 0);
  services.nOnlinePhase = 2;
  manager.Update(kMissionStateFrame);
  EXPECT_EQ(services.nOnlinePhase, 6);
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(4), 1);
}

TEST_F(MissionStateTest, OnlinePauseKeepsPlayingAndBlocksTheOfflinePause) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kHost);
  services.nSync = 1;
  manager.Start(0);
  for (int i = 0; i < 6; ++i) manager.Update(kMissionStateFrame);
  ASSERT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePlay));
  services.bPause = true;
  manager.Update(kMissionStateFrame);
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StateOnlinePause));
  EXPECT_EQ(services.m_nLastMenu, 2);
  // Unlike the offline pause, this one is a substate of play: the phase number stays 2 and the
  // control is stepped once per tick.
  const int32_t nFrames = control.m_nFrameCounter;
  manager.Update(kMissionStateFrame);
  EXPECT_EQ(control.m_nFrameCounter, nFrames + 1) << "the play goes on under the menu";
  EXPECT_TRUE(manager.m_state.m_uFlags & COrv7MissionState::kOnlinePauseThisFrame);
  EXPECT_EQ(manager.GetPhase(), 2);
  services.bPause = false;
  services.CloseMenu();
  manager.Update(kMissionStateFrame);
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePlay));
  EXPECT_FALSE(manager.m_state.IsIn(&COrv7MissionState::StateOnlinePause));
}

TEST_F(MissionStateTest, TutorialPauseTakenInPlayAndDroppedWhenFailed) {
  StartToPlay();
  manager.m_state.RequestTutorialPause(7, 0.5f);
  // The request is only stored; the next tick in play takes it up.
  manager.Update(kMissionStateFrame);
  EXPECT_TRUE(manager.m_state.IsTutorialPause());
  EXPECT_EQ(manager.GetPhase(), 5);
  // 0.5 s is 30 ticks. The 31st allows for rounding in the float timer.
  for (int i = 0; i < 31; ++i) manager.Update(kMissionStateFrame);
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePlay));
  EXPECT_FLOAT_EQ(manager.m_state.m_fTutorialPauseWait, 1.0f);
  // With the control failed, the request is thrown away and not kept for later: the pending number
  // is 0 after one tick.
  control.m_nState = COrv7MissionControl::kFailed;
  manager.m_state.RequestTutorialPause(8, 0.5f);
  manager.Update(kMissionStateFrame);
  EXPECT_FALSE(manager.m_state.IsTutorialPause());
  EXPECT_EQ(manager.m_state.m_nPendingTutorialPause, 0);
}

TEST_F(MissionStateTest, RestartRequestHoldsStateEightUntilTheNextStart) {
  StartToPlay();
  manager.RequestRestart();
  // The number changes inside the request itself, before any update.
  EXPECT_EQ(manager.GetPhase(), 8);
  EXPECT_TRUE(manager.IsRestartRequested());
  EXPECT_EQ(services.GetCount(COrv7MissionServices::kPadMotorsStopped), 1);
  const int32_t nFrames = control.m_nFrameCounter;
  // State 8 does not step the control, so the mission stands still until the next Start.
  manager.Update(kMissionStateFrame);
  EXPECT_EQ(control.m_nFrameCounter, nFrames);
  manager.Start(1);
  EXPECT_FALSE(manager.IsRestartRequested()) << "a retry lets the mission sounds resume";
  EXPECT_EQ(manager.GetPhase(), 1);
}

TEST_F(MissionStateTest, RaiseMissionEndKinds) {
  struct Case {
    bool bOnline;
    int32_t nKind, nEvent;
  } const cases[] = {{false, 1, 0}, {true, 1, 2}, {false, 2, 1}, {true, 2, 3}, {false, 3, 4}, {false, 4, 5}};
  for (const Case& c : cases) {
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, c.bOnline ? 1u : 0u);
    // The event object counts across all rows, so each row compares with the count just before its
    // call.
    const int32_t nBefore = COrv7MissionEvent::GetInstance()->GetRaiseCount(c.nEvent);
    EXPECT_EQ(manager.m_state.RaiseMissionEnd(c.nKind), c.nKind - 1);
    EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(c.nEvent), nBefore + 1) << c.nKind;
  }
  // A self-destruct the respawn control does not allow answers 0.
  EXPECT_EQ(manager.m_state.RaiseMissionEnd(5), 0);
  EXPECT_EQ(services.GetCount(COrv7MissionServices::kPlayerSelfDestruct), 0);
}

TEST_F(MissionStateTest, DestructionReachesTheControlOnlyInPlay) {
  SOrv7ScoreObject attacker, victim;
  attacker.bPlayerSide = true;
  victim.uSide = 1;
  victim.uAttributes = SOrv7ScoreObject::kScoringAttribute;
  victim.nScoreValue = 300;
  manager.Start(0);
  // The mission is still in its start phase here, so this destruction is dropped. The same pair is
  // sent again in play and scores 300, which leaves the state as the only difference.
  manager.OnObjDestroyed(&attacker, &victim, nullptr);
  EXPECT_EQ(control.m_score.m_nTotal, 0);
  for (int i = 0; i < 5; ++i) manager.Update(kMissionStateFrame);
  manager.OnObjDestroyed(&attacker, &victim, nullptr);
  EXPECT_EQ(control.m_score.m_nTotal, 300);
}

}  // namespace

namespace {

// Uses no fixture, so it sets up and puts back the globals itself. The manager gets no control,
// and the plain services class supplies the answers.
TEST(MissionStateReplayTest, AReplayPlayGoesToTheReplayStateAndEndsWhenPlaybackFinishes) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules | COrv7PlayMode::kReplay, 0);
  COrv7MissionEvent::Create();
  COrv7MissionEventServices::Get().Clear();
  COrv7MissionServices services;
  COrv7MissionServices::SetInstance(&services);
  COrv7MissionManager manager;
  manager.Start(0);
  for (int i = 0; i < 5; ++i) manager.Update(kMissionStateFrame);
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StateReplay));
  EXPECT_EQ(manager.GetPhase(), 3);
  EXPECT_EQ(manager.m_state.m_replay.m_nMode, 3);
  EXPECT_EQ(services.m_nLastMenu, 4);
  manager.Update(kMissionStateFrame);
  EXPECT_EQ(COrv7MissionEvent::GetInstance()->GetRaiseCount(4), 1) << "the failed playback start ends the replay";
  // The services object is local, so the global pointer to it is cleared before the test returns.
  COrv7MissionServices::SetInstance(nullptr);
  COrv7MissionEvent::Destroy();
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0);
}

}  // namespace

namespace {

TEST(MissionManagerLifeTest, CreateKeepsTheManagerAndScriptInitTakesZeroOrOne) {
  // Create keeps a manager that is already there, so the test would be working on a foreign one if
  // this were not null.
  ASSERT_EQ(g_pMissionManager, nullptr);
  COrv7MissionManager* p = COrv7MissionManager::Create();
  EXPECT_EQ(COrv7MissionManager::Create(), p) << "a second create keeps the manager";
  p->CallScriptInit(1);  // no control: nothing
  COrv7MissionControl control;
  p->m_state.m_pMissionControl = &control;
  // A value other than 0 is passed on as 1, so 2 arrives as 1. The total of two inits further down
  // counts this call and the one with 0.
  p->CallScriptInit(2);
  EXPECT_EQ(control.m_nLastScriptInitFlag, 1);
  p->CallScriptInit(0);
  EXPECT_EQ(control.m_nLastScriptInitFlag, 0);
  EXPECT_EQ(control.m_nScriptInits, 2);
  EXPECT_EQ(p->GetMissionScore(), &control.m_score);
  // The control lives on the stack, so it is taken out before the manager is destroyed.
  p->m_state.m_pMissionControl = nullptr;
  COrv7MissionManager::Destroy();
  EXPECT_EQ(g_pMissionManager, nullptr);
}

}  // namespace
